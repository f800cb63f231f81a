# Runs one drive script headless on a fresh data folder. A file beside the
# script named STEM.save.json is written into the save store first, so a
# script can start from any progress.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# A share saves its picture in the run's own folder, never the tester's.
set(ENV{XDG_PICTURES_DIR} ${WORK}/Pictures)
get_filename_component(dir ${SCRIPT} DIRECTORY)
get_filename_component(stem ${SCRIPT} NAME_WE)
# --offline: no script here is about the house-ad feed, and no test asks
# the network anything but a server of its own on 127.0.0.1.
set(args --data-dir ${WORK}/data --offline)
if(EXISTS ${dir}/${stem}.args)
  file(READ ${dir}/${stem}.args extra)
  string(STRIP "${extra}" extra)
  # @DIR@ names the script's own folder, for files that lie beside it.
  string(REPLACE "@DIR@" "${dir}" extra "${extra}")
  separate_arguments(extra UNIX_COMMAND "${extra}")
  list(APPEND args ${extra})
endif()
if(EXISTS ${dir}/${stem}.save.json)
  execute_process(COMMAND ${GAME} ${args} --write-save ${dir}/${stem}.save.json RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "--write-save failed (${rc})")
  endif()
endif()
execute_process(COMMAND ${GAME} ${args} --script ${SCRIPT} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "drive script ${SCRIPT} failed (exit ${rc})")
endif()
