# Leitura de .ods linha a linha e cópia CSV (bench_ods_csv), com a pasta gerada uma vez na pasta de build.
add_executable(bench_ods_csv ${CMAKE_CURRENT_LIST_DIR}/planilha_ods_csv_bench.cpp)
target_link_libraries(bench_ods_csv PRIVATE orbe_sheet orbe_avisos benchmark::benchmark PkgConfig::LIBZIP)
# Mede o leitor de .ods e o escritor CSV por dentro, com limites de medição.
target_include_directories(bench_ods_csv PRIVATE ${PROJECT_SOURCE_DIR}/sheet)
target_compile_definitions(bench_ods_csv PRIVATE ORBE_BENCH_DADOS="${CMAKE_CURRENT_BINARY_DIR}/dados_ods_csv")
