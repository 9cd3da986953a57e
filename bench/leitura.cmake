# Leitura de .xlsx: bench_leitura, com as pastas geradas uma vez na pasta de build.
add_library(orbe_bench_gerador STATIC ${CMAKE_CURRENT_LIST_DIR}/gerador_pesquisa.cpp)
target_include_directories(orbe_bench_gerador PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(orbe_bench_gerador PRIVATE orbe_avisos PkgConfig::XLSXWRITER PkgConfig::LIBZIP)
add_executable(bench_leitura ${CMAKE_CURRENT_LIST_DIR}/leitura_bench.cpp)
target_link_libraries(bench_leitura PRIVATE orbe_sheet orbe_bench_gerador orbe_avisos benchmark::benchmark EXPAT::EXPAT)
# Mede o leitor por dentro (zip, partes), com limites de medição.
target_include_directories(bench_leitura PRIVATE ${PROJECT_SOURCE_DIR}/sheet)
target_compile_definitions(bench_leitura PRIVATE ORBE_BENCH_DADOS="${CMAKE_CURRENT_BINARY_DIR}/dados_leitura")
