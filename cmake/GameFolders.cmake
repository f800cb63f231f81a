# The game, bottom up: the same folders in the desktop and the browser build.
add_subdirectory(src/state)
add_subdirectory(src/services)
add_subdirectory(src/inventory)
add_subdirectory(src/scene)
add_subdirectory(src/objects)
add_subdirectory(src/screens)
