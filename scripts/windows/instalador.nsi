; Instalador por usuário, 64 bits, sem pedir administrador: vai para
; %LOCALAPPDATA%\Programs\ORBE Validador, com atalho no menu Iniciar e desinstalador.
; makensis -INPUTCHARSET UTF8 -DVERSAO=1.0 -DARQUIVOS=a.nsh -DICONE=i.ico -DSAIDA=x.exe instalador.nsi
; ARQUIVOS (gerado por empacotar.sh) define as macros com as linhas de instalar e de apagar;
; ICONE é o ícone do instalador.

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
!include "MUI2.nsh"
!define MUI_ICON "${ICONE}"
!define MUI_UNICON "${ICONE}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\orbe-validacao.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Abrir o ORBE Validação agora"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

VIProductVersion "${VERSAO}.0.0"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "ProductName" "${NOME}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "FileDescription" "Instalador do ${NOME}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "FileVersion" "${VERSAO}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "ProductVersion" "${VERSAO}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "LegalCopyright" "${NOME}"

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
    Call ArquivosDoUsuarioParaAPastaDeDados
    !insertmacro ARQUIVOS_INSTALAR
    WriteUninstaller "$INSTDIR\desinstalar.exe"
    CreateShortCut "${ATALHO}" "$INSTDIR\orbe-validacao.exe" "" "$INSTDIR\orbe-validacao.exe" 0
    WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "DisplayName" "${NOME}"
    WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "DisplayVersion" "${VERSAO}"
    WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "DisplayIcon" "$INSTDIR\orbe-validacao.exe"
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
SectionEnd
