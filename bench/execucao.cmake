# A execução inteira por orbe-validar (bench_execucao) e o gerador da planilha de exemplo.
add_executable(orbe-gerar-exemplo ${CMAKE_CURRENT_LIST_DIR}/execucao_exemplo.cpp)
target_link_libraries(orbe-gerar-exemplo PRIVATE orbe_rules orbe_avisos PkgConfig::XLSXWRITER)

add_executable(bench_execucao ${CMAKE_CURRENT_LIST_DIR}/execucao_bench.cpp)
target_link_libraries(bench_execucao PRIVATE orbe_sheet orbe_base orbe_bench_gerador orbe_avisos
    benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_execucao PRIVATE
    ORBE_BENCH_DADOS="${CMAKE_CURRENT_BINARY_DIR}/dados_execucao"
    ORBE_EXEMPLO="${PROJECT_SOURCE_DIR}/exemplo"
    ORBE_VALIDAR="$<TARGET_FILE:orbe-validar>")
add_dependencies(bench_execucao orbe-validar)
