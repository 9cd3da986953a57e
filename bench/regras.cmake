add_executable(bench_regras ${CMAKE_CURRENT_LIST_DIR}/regras_bench.cpp)
target_link_libraries(bench_regras PRIVATE orbe_rules orbe_base orbe_avisos benchmark::benchmark)
