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

Name "${NOME} ${VERSAO}"
OutFile "${SAIDA}"
InstallDir "$LOCALAPPDATA\Programs\${NOME}"
InstallDirRegKey HKCU "${CHAVE_DESINSTALAR}" "InstallLocation"
BrandingText "${NOME} ${VERSAO}"

!include "${ARQUIVOS}"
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

Section "Programa"
    SetShellVarContext current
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

; Apaga só o que o instalador pôs; as listas, vrt.dll, os arquivos de críticas, os relatórios e
; as cópias CSV são do usuário e ficam (a pasta só some se ficar vazia).
Section "Uninstall"
    SetShellVarContext current
    !insertmacro ARQUIVOS_APAGAR
    Delete "$INSTDIR\desinstalar.exe"
    Delete "${ATALHO}"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${CHAVE_DESINSTALAR}"
SectionEnd
