# Leitura de .xlsx: bench_leitura, com as pastas geradas uma vez na pasta de build.
add_library(orbe_bench_gerador STATIC ${CMAKE_CURRENT_LIST_DIR}/gerador_pesquisa.cpp)
target_include_directories(orbe_bench_gerador PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(orbe_bench_gerador PRIVATE orbe_avisos PkgConfig::XLSXWRITER PkgConfig::LIBZIP)
add_executable(bench_leitura ${CMAKE_CURRENT_LIST_DIR}/leitura_bench.cpp)
target_link_libraries(bench_leitura PRIVATE orbe_sheet orbe_bench_gerador orbe_avisos benchmark::benchmark EXPAT::EXPAT)
target_compile_definitions(bench_leitura PRIVATE ORBE_BENCH_DADOS="${CMAKE_CURRENT_BINARY_DIR}/dados_leitura")
