# The browser build: the engine, the game and the web platform compiled by
# Emscripten into a page folder (build-web/page) with the assets packed
# beside it. The desktop-only libraries (SDL, SQLite, curl) are not built.

# Debian's emcc runs its JavaScript optimiser with node; a node that is not
# Debian's own finds the modules only through NODE_PATH.
foreach(dir /usr/share/nodejs /usr/lib/nodejs)
  if(EXISTS ${dir}/acorn)
    set(KEL_NODE_PATH ${dir})
    break()
  endif()
endforeach()
if(KEL_NODE_PATH)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${KEL_NODE_PATH})
endif()

# nlohmann-json is header-only: the compiler sees its headers and nothing
# else of the host's /usr/include.
find_path(KEL_NLOHMANN_ROOT nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT KEL_NLOHMANN_ROOT)
  message(FATAL_ERROR "nlohmann-json headers not found (apt install nlohmann-json3-dev)")
endif()
file(COPY ${KEL_NLOHMANN_ROOT}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/json-include)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/json-include)

# The engine's partly listed draw-call initialisers leave the rest value-
# initialised, as meant; the page's build does not repeat that warning.
# pugixml (the feed's XML reader) compiled for the browser from Debian's
# source package of it; find_package(pugixml) then finds this build.
set(KEL_PUGIXML ${CMAKE_BINARY_DIR}/pugixml)
if(NOT EXISTS ${KEL_PUGIXML}/pugixml.cpp)
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/tools/web-pugixml.sh ${KEL_PUGIXML} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pugixml's source could not be fetched (tools/web-pugixml.sh)")
  endif()
endif()
add_library(kel_pugixml STATIC ${KEL_PUGIXML}/pugixml.cpp)
target_include_directories(kel_pugixml SYSTEM PUBLIC ${KEL_PUGIXML})
target_compile_options(kel_pugixml PRIVATE -w -fwasm-exceptions)
file(WRITE ${CMAKE_BINARY_DIR}/pugixml-config/pugixml-config.cmake
  "if(NOT TARGET pugixml::pugixml)\n  add_library(pugixml::pugixml ALIAS kel_pugixml)\nendif()\n")
set(pugixml_DIR ${CMAKE_BINARY_DIR}/pugixml-config CACHE PATH "pugixml built for the browser" FORCE)

add_compile_options(-fwasm-exceptions -Wno-missing-field-initializers)
add_link_options(-fwasm-exceptions)

add_subdirectory(src/engine)
add_subdirectory(src/platform/ads)
add_subdirectory(src/platform/web)
include(cmake/GameFolders.cmake)

# The packed assets: the asset folder plus the sounds, synthesised by the
# same generator as the desktop's, compiled for the build machine.
find_program(KEL_MSGFMT msgfmt PATHS /usr/bin NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(KEL_HOST_CXX NAMES c++ g++ clang++ PATHS /usr/bin NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(KEL_PACK ${CMAKE_BINARY_DIR}/pack)
set(KEL_PAGE ${CMAKE_BINARY_DIR}/page)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/host/soundgen
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
  COMMAND ${KEL_HOST_CXX} -std=c++20 -O2 ${PROJECT_SOURCE_DIR}/tools/soundgen/soundgen.cpp
          -o ${CMAKE_BINARY_DIR}/host/soundgen
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/soundgen/soundgen.cpp
  COMMENT "Building the sound generator for the build machine")
file(GLOB_RECURSE KEL_ASSET_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
# The sounds are files of their own beside the page, fetched after the first
# frame: the title does not wait for a megabyte of sound.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/pack.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KEL_PACK} ${KEL_PAGE}/Sounds
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/assets ${KEL_PACK}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KEL_PACK}/locale/en/LC_MESSAGES
  COMMAND ${KEL_MSGFMT} --check -o ${KEL_PACK}/locale/en/LC_MESSAGES/kelvarro.mo ${PROJECT_SOURCE_DIR}/po/en.po
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KEL_PAGE}/Sounds
  COMMAND ${CMAKE_BINARY_DIR}/host/soundgen ${KEL_PAGE}/Sounds
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/pack.stamp
  DEPENDS ${CMAKE_BINARY_DIR}/host/soundgen ${KEL_ASSET_FILES} ${PROJECT_SOURCE_DIR}/po/en.po
  COMMENT "Packing the assets, the catalogues and the sounds for the page")
add_custom_target(pack DEPENDS ${CMAKE_BINARY_DIR}/pack.stamp)

# The page's Japanese font: the system's IPA Gothic, whose licence allows
# shipping it with its licence text beside it, cut to the characters the
# game can show (tools/web-glyphs.py says which). What else a page shows
# (the feed's captions) falls back to the browser's own font.
find_program(KEL_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(KEL_PYFTSUBSET pyftsubset PATHS /usr/bin NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(KEL_RSVG rsvg-convert PATHS /usr/bin NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(KEL_WEB_FONT /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf)
set(KEL_WEB_FONT_LICENCE /usr/share/doc/fonts-ipafont-gothic/copyright)
file(GLOB_RECURSE KEL_TEXT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
  ${PROJECT_SOURCE_DIR}/assets/*.json ${PROJECT_SOURCE_DIR}/po/*.po)
add_custom_command(OUTPUT ${KEL_PAGE}/kelgothic.woff2 ${KEL_PAGE}/ipag-licence.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KEL_PAGE}
  COMMAND ${KEL_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/web-glyphs.py ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/glyphs.txt
  COMMAND ${KEL_PYFTSUBSET} ${KEL_WEB_FONT} --text-file=${CMAKE_BINARY_DIR}/glyphs.txt --flavor=woff2
          --output-file=${KEL_PAGE}/kelgothic.woff2
  COMMAND ${CMAKE_COMMAND} -E copy ${KEL_WEB_FONT_LICENCE} ${KEL_PAGE}/ipag-licence.txt
  DEPENDS ${KEL_TEXT_SOURCES} ${PROJECT_SOURCE_DIR}/tools/web-glyphs.py
  COMMENT "Cutting the page's font to the game's characters")
# English is drawn in DejaVu Sans (free to ship with its licence), cut the
# same way: the English catalogue's characters are in the list.
set(KEL_WEB_LATIN_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(KEL_WEB_LATIN_LICENCE /usr/share/doc/fonts-dejavu-core/copyright)
add_custom_command(OUTPUT ${KEL_PAGE}/kelsans.woff2 ${KEL_PAGE}/dejavu-licence.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KEL_PAGE}
  COMMAND ${KEL_PYFTSUBSET} ${KEL_WEB_LATIN_FONT} --text-file=${CMAKE_BINARY_DIR}/glyphs.txt --flavor=woff2
          --output-file=${KEL_PAGE}/kelsans.woff2
  COMMAND ${CMAKE_COMMAND} -E copy ${KEL_WEB_LATIN_LICENCE} ${KEL_PAGE}/dejavu-licence.txt
  DEPENDS ${KEL_PAGE}/kelgothic.woff2
  COMMENT "Cutting the page's Latin font to the game's characters")

# The app icons, drawn as SVG and rasterised at the sizes an installed page asks for.
set(KEL_WEB_ICONS ${KEL_PAGE}/icon-192.png ${KEL_PAGE}/icon-512.png ${KEL_PAGE}/icon-maskable-512.png)
set(web ${PROJECT_SOURCE_DIR}/src/app/web)
add_custom_command(OUTPUT ${KEL_WEB_ICONS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KEL_PAGE}
  COMMAND ${KEL_RSVG} -w 192 -h 192 -o ${KEL_PAGE}/icon-192.png ${web}/icon.svg
  COMMAND ${KEL_RSVG} -w 512 -h 512 -o ${KEL_PAGE}/icon-512.png ${web}/icon.svg
  COMMAND ${KEL_RSVG} -w 512 -h 512 -o ${KEL_PAGE}/icon-maskable-512.png ${web}/icon-maskable.svg
  DEPENDS ${web}/icon.svg ${web}/icon-maskable.svg
  COMMENT "Rasterising the page's icons")

add_subdirectory(src/app/web)

# The finished page: its own files beside the game, the service worker's
# list of them under a name that changes with every build, and a gzip and
# a brotli copy of every file that compresses.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/page.stamp
  COMMAND bash ${PROJECT_SOURCE_DIR}/tools/web-page.sh ${web} ${KEL_PAGE}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/page.stamp
  DEPENDS kelvarro ${KEL_PAGE}/kelgothic.woff2 ${KEL_PAGE}/kelsans.woff2 ${KEL_WEB_ICONS} ${CMAKE_BINARY_DIR}/pack.stamp
          ${PROJECT_SOURCE_DIR}/tools/web-page.sh ${web}/index.html ${web}/sw.js ${web}/manifest.webmanifest
          ${web}/icon.svg
  COMMENT "Finishing the page: service worker list, compressed copies")
add_custom_target(page ALL DEPENDS ${CMAKE_BINARY_DIR}/page.stamp)
