# Recursos dos programas de Windows (compilados pelo windres do mingw-w64): o ícone feito do
# logotipo da janela na hora da construção, VERSIONINFO da versão do projeto e o manifesto.
set(ORBE_PRODUTO "ORBE Validador")
set(ORBE_PUBLICADOR "ORBE")
set(ORBE_DIR_RECURSOS_WINDOWS "${CMAKE_CURRENT_LIST_DIR}")
set(ORBE_LOGOTIPO_JANELA "${PROJECT_SOURCE_DIR}/app/recursos/orbe.jpg")

# orbe_recursos_windows(ALVO ARQUIVO INTERNO DESCRICAO): o .rc de ARQUIVO (o nome do .exe) entra
# nas fontes de ALVO, com o ícone e o manifesto gerados na pasta de construção.
function(orbe_recursos_windows alvo arquivo interno descricao)
    set(pasta "${CMAKE_CURRENT_BINARY_DIR}/recursos-${interno}")
    set(ORBE_RECURSO_ARQUIVO "${arquivo}")
    set(ORBE_RECURSO_INTERNO "${interno}")
    set(ORBE_RECURSO_DESCRICAO "${descricao}")
    set(ORBE_RECURSO_ICONE "${pasta}/orbe.ico")
    set(ORBE_RECURSO_MANIFESTO "${pasta}/programa.manifest")
    set(patch "${PROJECT_VERSION_PATCH}")
    if(patch STREQUAL "")
        set(patch 0)
    endif()
    set(ORBE_VERSAO_VIRGULAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${patch},0")
    set(ORBE_VERSAO_4 "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${patch}.0")
    configure_file("${ORBE_DIR_RECURSOS_WINDOWS}/programa.manifest.in" "${ORBE_RECURSO_MANIFESTO}" @ONLY)
    configure_file("${ORBE_DIR_RECURSOS_WINDOWS}/recursos.rc.in" "${pasta}/recursos.rc" @ONLY)
    add_custom_command(OUTPUT "${ORBE_RECURSO_ICONE}"
        COMMAND bash "${ORBE_DIR_RECURSOS_WINDOWS}/gerar-icone.sh" "${ORBE_LOGOTIPO_JANELA}" "${ORBE_RECURSO_ICONE}"
        DEPENDS "${ORBE_LOGOTIPO_JANELA}" "${ORBE_DIR_RECURSOS_WINDOWS}/gerar-icone.sh"
                "${ORBE_DIR_RECURSOS_WINDOWS}/icone_png.pl"
        COMMENT "Ícone de ${arquivo} a partir do logotipo"
        VERBATIM)
    target_sources(${alvo} PRIVATE "${pasta}/recursos.rc")
    set_source_files_properties("${pasta}/recursos.rc" PROPERTIES
        OBJECT_DEPENDS "${ORBE_RECURSO_ICONE};${ORBE_RECURSO_MANIFESTO}")
endfunction()

# Os dois programas, com os textos de cada um; a janela também pode ter só os recursos num
# objeto à parte (o CI, que não constrói o Qt, confere assim o .rc da janela).
function(orbe_recursos_janela alvo)
    orbe_recursos_windows(${alvo} orbe-validacao.exe orbe-validacao
        "ORBE Validação – Validação de Planilhas de Pesquisa de Satisfação de Passageiros")
endfunction()

function(orbe_recursos_linha_comando alvo)
    orbe_recursos_windows(${alvo} orbe-validar.exe orbe-validar
        "ORBE Validação – linha de comando (orbe-validar)")
endfunction()
