# A execução inteira por orbe-validar (bench_execucao) e o gerador da planilha de exemplo.
add_executable(orbe-gerar-exemplo ${CMAKE_CURRENT_LIST_DIR}/execucao_exemplo.cpp)
target_link_libraries(orbe-gerar-exemplo PRIVATE orbe_rules orbe_avisos PkgConfig::XLSXWRITER)
