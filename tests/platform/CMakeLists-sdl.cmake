# Desktop platform tests; they draw off screen, so no display is needed.
include(GoogleTest)

# The tests read surfaces the rasteriser hands back.
pkg_check_modules(KEL_TEST_SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_executable(sdl_test ${CMAKE_CURRENT_LIST_DIR}/sdl_test.cpp)
target_link_libraries(sdl_test PRIVATE kel_platform_sdl kel_platform_files GTest::gtest_main PkgConfig::KEL_TEST_SDL2)
# The shipped rasters are checked against the built assets.
target_compile_definitions(sdl_test PRIVATE KEL_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(sdl_test baked_pictures)
gtest_discover_tests(sdl_test DISCOVERY_MODE PRE_TEST)
