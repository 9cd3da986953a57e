; Instalador por usuário, 64 bits, sem pedir administrador: vai para
; %LOCALAPPDATA%\Programs\ORBE Validador, com atalho no menu Iniciar e desinstalador.
; makensis -INPUTCHARSET UTF8 -DVERSAO=1.0 -DARQUIVOS=a.nsh -DICONE=i.ico -DFIGURA=f.bmp
;          -DPUBLICADOR=ORBE -DSAIDA=x.exe instalador.nsi
; ARQUIVOS (gerado por empacotar.sh) define as macros com as linhas de instalar, de conferir e de
; apagar; ICONE é o ícone do instalador; FIGURA, o logotipo da página final (BMP 164x314).
; Com o programa aberto nada é instalado: a janela perguntaria, /S sai com o código 2.

Target amd64-unicode
Unicode true
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!define NOME "ORBE Validador"
!define CHAVE_DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\OrbeValidador"
!define ATALHO "$SMPROGRAMS\ORBE Validação.lnk"
; A pasta do programa instalado: a de dados do usuário (o programa a semeia com as listas que
; ficam ao lado dele e, numa versão nova, troca as que o usuário nunca mudou).
!define PASTA_USUARIO "$LOCALAPPDATA\OrbeValidador"
; O mutex que a janela cria enquanto está aberta (base/marca_programa.h).
!define MARCA_JANELA "Local\OrbeValidacao.JanelaAberta"

Name "${NOME} ${VERSAO}"
OutFile "${SAIDA}"
InstallDir "$LOCALAPPDATA\Programs\${NOME}"
InstallDirRegKey HKCU "${CHAVE_DESINSTALAR}" "InstallLocation"
BrandingText "${NOME} ${VERSAO}"

!include "${ARQUIVOS}"
!macro MUDAR_PADRAO PADRAO
    Push "${PADRAO}"
    Call MudarDaPastaAntiga
!macroend
!include "LogicLib.nsh"
!include "MUI2.nsh"
!include "FileFunc.nsh"
!define MUI_ICON "${ICONE}"
!define MUI_UNICON "${ICONE}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${FIGURA}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${FIGURA}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\orbe-validacao.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Abrir o ORBE Validação agora"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
Var ArquivosDoUsuario
!define MUI_UNCONFIRMPAGE_TEXT_TOP "$ArquivosDoUsuario"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Var Ocupado

; Um arquivo que existe e não abre para gravação está preso por outro programa.
!macro CONFERIR_LIVRE ARQUIVO
    ${If} $Ocupado == ""
    ${AndIf} ${FileExists} "${ARQUIVO}"
        ClearErrors
        FileOpen $1 "${ARQUIVO}" a
        ${If} ${Errors}
            StrCpy $Ocupado "o arquivo ${ARQUIVO} está em uso por outro programa"
        ${Else}
            FileClose $1
        ${EndIf}
    ${EndIf}
!macroend

; $Ocupado fica com o que impede instalar (ou desinstalar) agora, ou vazio: a janela aberta
; (o mutex dela) ou um arquivo da instalação que outro programa segura (um orbe-validar.exe
; rodando, uma DLL aberta): o Windows não deixaria regravá-lo, e a instalação ficaria misturada.
!macro CONFERIR_OCUPADO PREFIXO
Function ${PREFIXO}ConferirOcupado
    StrCpy $Ocupado ""
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${MARCA_JANELA}") p .r0'
    ${If} $0 P<> 0
        System::Call 'kernel32::CloseHandle(p r0)'
        StrCpy $Ocupado "o ORBE Validação está aberto"
        Return
    ${EndIf}
    !insertmacro ARQUIVOS_CONFERIR
FunctionEnd

; Interativo: pede para fechar e tenta de novo; Cancelar (ou /S) sai sem mudar nada, código 2.
Function ${PREFIXO}EsperarLivre
    tentar:
    Call ${PREFIXO}ConferirOcupado
    StrCmp $Ocupado "" livre
    IfSilent sair
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Não é possível continuar: $Ocupado.$\r$\n$\r$\nFeche o ORBE Validação (e o orbe-validar, se estiver rodando) e clique em Repetir. Cancelar sai sem mudar nada." IDRETRY tentar
    sair:
    SetErrorLevel 2
    Quit
    livre:
FunctionEnd
!macroend
!insertmacro CONFERIR_OCUPADO ""
!insertmacro CONFERIR_OCUPADO "un."

Function .onInit
    Call EsperarLivre
FunctionEnd

Function un.onInit
    StrCpy $ArquivosDoUsuario "Os seus arquivos (vrt.dll, as listas, os arquivos de críticas, os relatórios e as cópias CSV) não são apagados: ficam em ${PASTA_USUARIO}"
    ; Os de uma instalação 1.0 que nunca foi atualizada ainda estão na pasta de instalação.
    ${If} ${FileExists} "$INSTDIR\vrt.dll"
        StrCpy $ArquivosDoUsuario "$ArquivosDoUsuario e em $INSTDIR"
    ${EndIf}
    StrCpy $ArquivosDoUsuario "$ArquivosDoUsuario."
    Call un.EsperarLivre
FunctionEnd

VIProductVersion "${VERSAO}.0.0"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "ProductName" "${NOME}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "FileDescription" "Instalador do ${NOME}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "FileVersion" "${VERSAO}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "ProductVersion" "${VERSAO}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "LegalCopyright" "${PUBLICADOR}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "CompanyName" "${PUBLICADOR}"

; Até a 1.0 o programa instalado guardava os arquivos do usuário na pasta de instalação (que
; então não tinha o manifesto das listas): eles passam para a pasta de dados do usuário antes de
; as listas do pacote serem gravadas ali. Um arquivo que a pasta de dados já tem não é tocado.
Function MudarDaPastaAntiga
    Exch $R0  ; o padrão dos nomes
    Push $R1
    Push $R2
    FindFirst $R1 $R2 "$INSTDIR\$R0"
  proximo:
    StrCmp $R2 "" fim
    IfFileExists "${PASTA_USUARIO}\$R2" pular
    Rename "$INSTDIR\$R2" "${PASTA_USUARIO}\$R2"
  pular:
    FindNext $R1 $R2
    Goto proximo
  fim:
    FindClose $R1
    Pop $R2
    Pop $R1
    Pop $R0
FunctionEnd

Function ArquivosDoUsuarioParaAPastaDeDados
    IfFileExists "$INSTDIR\listas-do-pacote.txt" fim
    IfFileExists "$INSTDIR\vrt*.dll" 0 fim
    CreateDirectory "${PASTA_USUARIO}"
    !insertmacro MUDAR_PADRAO "vrt*.dll"
    !insertmacro MUDAR_PADRAO "*.vrt"
    !insertmacro MUDAR_PADRAO "*.html"
    !insertmacro MUDAR_PADRAO "*.csv"
    !insertmacro MUDAR_PADRAO "orbe.jpg"
  fim:
FunctionEnd

Section "Programa"
    SetShellVarContext current
    ; De novo com a pasta escolhida: os arquivos que já estão lá também têm de estar livres,
    ; antes de qualquer mudança (nem os arquivos de uma 1.0 mudam de pasta com o programa aberto).
    Call EsperarLivre
    Call ArquivosDoUsuarioParaAPastaDeDados
    !insertmacro ARQUIVOS_INSTALAR
    WriteUninstaller "$INSTDIR\desinstalar.exe"
    CreateShortCut "${ATALHO}" "$INSTDIR\orbe-validacao.exe" "" "$INSTDIR\orbe-validacao.exe" 0
    WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "DisplayName" "${NOME}"
    WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "DisplayVersion" "${VERSAO}"
    WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "DisplayIcon" "$INSTDIR\orbe-validacao.exe,0"
    WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "Publisher" "${PUBLICADOR}"
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKCU "${CHAVE_DESINSTALAR}" "EstimatedSize" "$0"
    WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "UninstallString" '"$INSTDIR\desinstalar.exe"'
    WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "QuietUninstallString" '"$INSTDIR\desinstalar.exe" /S'
    WriteRegDWORD HKCU "${CHAVE_DESINSTALAR}" "NoModify" 1
    WriteRegDWORD HKCU "${CHAVE_DESINSTALAR}" "NoRepair" 1
SectionEnd

; Apaga só o que o instalador pôs (também as listas do pacote e o manifesto delas); a pasta de
; dados do usuário, com vrt.dll, as listas dele, os arquivos de críticas, os relatórios e as
; cópias CSV, fica (a pasta de instalação só some se ficar vazia).
Section "Uninstall"
    SetShellVarContext current
    !insertmacro ARQUIVOS_APAGAR
    Delete "$INSTDIR\desinstalar.exe"
    Delete "${ATALHO}"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${CHAVE_DESINSTALAR}"
    DetailPrint "$ArquivosDoUsuario"
SectionEnd
