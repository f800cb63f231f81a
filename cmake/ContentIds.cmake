# The numbers the game's code names, made from the content lists
# (assets/content.json) when the build is configured: the lists are the one
# place an area, switch, item or escape object is declared, and the code's
# enumerations are read off them. The build reconfigures when the lists change.
set(KEL_CONTENT_FILE ${PROJECT_SOURCE_DIR}/assets/content.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KEL_CONTENT_FILE})
file(READ ${KEL_CONTENT_FILE} kel_content)

# X(NAME, NUMBER) for every entry of the list `section`, numbered by `key`.
function(kel_content_list section key out_var)
  string(JSON count LENGTH "${kel_content}" ${section})
  set(text "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${kel_content}" ${section} ${i} name)
    string(JSON number GET "${kel_content}" ${section} ${i} ${key})
    string(APPEND text " \\\n    X(${name}, ${number})")
  endforeach()
  set(${out_var} "${text}" PARENT_SCOPE)
  set(${out_var}_COUNT ${count} PARENT_SCOPE)
endfunction()

kel_content_list(areas no kel_areas)
kel_content_list(switches no kel_switches)
kel_content_list(items no kel_items)
kel_content_list(objects id kel_objects)
math(EXPR kel_item_max "${kel_items_COUNT} + 1")

set(KEL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(CONFIGURE OUTPUT ${KEL_GENERATED_DIR}/content/ContentIds.h CONTENT
"// Made by the build from assets/content.json; edit the lists, not this file.
// The enumerations the code names, X(NAME, NUMBER) per entry.
#pragma once

#define KEL_AREA_NO_LIST(X)@kel_areas@

#define KEL_EVENTSWITCH_LIST(X)@kel_switches@

#define KEL_ITEM_NO_LIST(X) \\
    X(ITEM_NON, 0)@kel_items@

#define KEL_OBJ_ID_LIST(X)@kel_objects@

// The shipped game's counts; what a run plays with comes from the lists it loaded.
#define KEL_SHIPPED_EVSW_COUNT @kel_switches_COUNT@
#define KEL_SHIPPED_ITEM_COUNT @kel_item_max@
" @ONLY)
