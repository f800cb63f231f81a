# The save store's benchmark: how long one save of the progress record takes.
find_package(benchmark REQUIRED)

add_executable(bench_store ${CMAKE_CURRENT_LIST_DIR}/bench_store.cpp)
target_link_libraries(bench_store PRIVATE kel_store benchmark::benchmark benchmark::benchmark_main)
