# Desktop platform tests; they draw off screen, so no display is needed.
include(GoogleTest)

add_executable(sdl_test ${CMAKE_CURRENT_LIST_DIR}/sdl_test.cpp)
target_link_libraries(sdl_test PRIVATE kel_platform_sdl kel_platform_files GTest::gtest_main)
gtest_discover_tests(sdl_test DISCOVERY_MODE PRE_TEST)
