# A execução inteira por orbe-validar (bench_execucao), os seus processos de referência,
# o gerador das pesquisas medidas e o gerador da planilha de exemplo.
add_executable(orbe-gerar-exemplo ${CMAKE_CURRENT_LIST_DIR}/execucao_exemplo.cpp)
target_link_libraries(orbe-gerar-exemplo PRIVATE orbe_rules orbe_avisos PkgConfig::XLSXWRITER)

add_executable(bench_execucao ${CMAKE_CURRENT_LIST_DIR}/execucao_bench.cpp)
target_link_libraries(bench_execucao PRIVATE orbe_avisos PkgConfig::LIBZIP benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_execucao PRIVATE
    ORBE_BENCH_DADOS="${CMAKE_CURRENT_BINARY_DIR}/dados_execucao"
    ORBE_EXEMPLO="${PROJECT_SOURCE_DIR}/exemplo"
    ORBE_VALIDAR="$<TARGET_FILE:orbe-validar>"
    ORBE_PISO="$<TARGET_FILE:orbe-piso-leitura>"
    ORBE_GERAR="$<TARGET_FILE:orbe-gerar-pesquisa>")
add_dependencies(bench_execucao orbe-validar orbe-piso-leitura orbe-gerar-pesquisa)

# Pesquisas classe V com textos compartilhados, sem falhas ou com 1% das células recusadas.
add_executable(orbe-gerar-pesquisa ${CMAKE_CURRENT_LIST_DIR}/execucao_gerador.cpp)
target_link_libraries(orbe-gerar-pesquisa PRIVATE orbe_bench_gerador orbe_rules orbe_avisos PkgConfig::LIBZIP)

# Os processos de referência: o piso (inflate + expat vazio), os dois inflates sozinhos (zlib
# e ISA-L) e a camada de planilhas sozinha.
add_executable(orbe-piso-leitura ${CMAKE_CURRENT_LIST_DIR}/execucao_piso.cpp)
target_link_libraries(orbe-piso-leitura PRIVATE orbe_sheet orbe_avisos PkgConfig::LIBZIP PkgConfig::ISAL EXPAT::EXPAT)
