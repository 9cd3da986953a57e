# A grade da janela com 500 000 linhas: recarregar, rolar e pintar (bench_janela, offscreen).
if(ORBE_JANELA)
    add_executable(bench_janela ${CMAKE_CURRENT_LIST_DIR}/janela_grade_bench.cpp)
    target_link_libraries(bench_janela PRIVATE orbe_app orbe_avisos benchmark::benchmark)
endif()
