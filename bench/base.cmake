add_executable(bench_base ${CMAKE_CURRENT_LIST_DIR}/leituras_regionais_bench.cpp)
target_link_libraries(bench_base PRIVATE orbe_base orbe_avisos benchmark::benchmark benchmark::benchmark_main)
