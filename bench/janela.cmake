# A grade da janela com 500 000 linhas: recarregar, rolar e pintar (bench_janela, offscreen).
if(ORBE_JANELA)
    add_executable(bench_janela ${CMAKE_CURRENT_LIST_DIR}/janela_grade_bench.cpp)
    target_link_libraries(bench_janela PRIVATE orbe_app orbe_avisos benchmark::benchmark)

    # Uma execução inteira de 100 000 linhas e 10% de falhas na janela real, fase a fase
    # (bench_janela_execucao), e a imagem da janela depois dela (orbe-captura-janela, num X).
    add_library(orbe_bench_janela_medida STATIC ${CMAKE_CURRENT_LIST_DIR}/janela_execucao_medida.cpp)
    target_include_directories(orbe_bench_janela_medida PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(orbe_bench_janela_medida PUBLIC orbe_app PRIVATE orbe_avisos)
    set(ORBE_JANELA_DADOS
        ORBE_BENCH_DADOS="${CMAKE_CURRENT_BINARY_DIR}/dados_janela"
        ORBE_EXEMPLO="${PROJECT_SOURCE_DIR}/exemplo"
        ORBE_GERAR="$<TARGET_FILE:orbe-gerar-pesquisa>")

    add_executable(bench_janela_execucao ${CMAKE_CURRENT_LIST_DIR}/janela_execucao_bench.cpp)
    target_link_libraries(bench_janela_execucao PRIVATE orbe_bench_janela_medida orbe_avisos benchmark::benchmark)
    target_compile_definitions(bench_janela_execucao PRIVATE ${ORBE_JANELA_DADOS})
    add_dependencies(bench_janela_execucao orbe-gerar-pesquisa)

    add_executable(orbe-captura-janela ${CMAKE_CURRENT_LIST_DIR}/janela_captura.cpp)
    target_link_libraries(orbe-captura-janela PRIVATE orbe_bench_janela_medida orbe_avisos)
    target_compile_definitions(orbe-captura-janela PRIVATE ${ORBE_JANELA_DADOS})
    add_dependencies(orbe-captura-janela orbe-gerar-pesquisa)
endif()
