#!/usr/bin/env bash
# Confere, lidos de volta do arquivo construído (.exe, ou o objeto do .rc compilado sozinho),
# os recursos de um programa de Windows: o ícone em todos os tamanhos, a versão em português
# do Brasil e o manifesto; e, num .exe, o subsistema (janela ou console).
# Uso: conferir-recursos.sh ARQUIVO NOME_ORIGINAL VERSAO [janela|console]
set -euo pipefail
# A saída do objdump em inglês, como o script a lê (com pt_BR ele traduz "DLL Name").
export LC_ALL=C
arquivo="${1:?Uso: $0 ARQUIVO NOME_ORIGINAL VERSAO [janela|console]}"
original="${2:?falta o nome original}"
versao="${3:?falta a versão}"
subsistema="${4:-}"
windres="${WINDRES:-x86_64-w64-mingw32-windres}"
objdump="${OBJDUMP:-x86_64-w64-mingw32-objdump}"

temporaria="$(mktemp -d)"
trap 'rm -rf "$temporaria"' EXIT
falhas=0
falhar() { echo "FALHOU: $*" >&2; falhas=$((falhas + 1)); }
tem() { grep -qxF -- "$1" "$temporaria/recursos.txt" || falhar "$2 (falta \"$1\")"; }

"$windres" -J coff -i "$arquivo" -O res -o "$temporaria/recursos.res"
perl "$(dirname "$0")/ler_recursos.pl" "$temporaria/recursos.res" "$temporaria/manifesto.xml" > "$temporaria/recursos.txt"
cat "$temporaria/recursos.txt"

tem "grupo IDI_ICON1" "o ícone com o nome que o Qt procura para as janelas"
for lado in 16 24 32 48 256; do
    tem "icone ${lado}x${lado} 32 png" "ícone de $lado px"
done
if grep -q '^icone .* ausente$' "$temporaria/recursos.txt"; then falhar "imagem do ícone sem dados"; fi

partes=(${versao//./ } 0 0 0)
versao4="${partes[0]}.${partes[1]}.${partes[2]}.${partes[3]}"
tem "versao ArquivoFixo=$versao4" "versão fixa do arquivo"
tem "versao ProdutoFixo=$versao4" "versão fixa do produto"
tem "versao TipoFixo=1" "tipo aplicativo (VFT_APP)"
tem "traducao 0416 1200" "tradução português do Brasil, UTF-16"
bloco="versao 041604B0"
tem "$bloco/FileVersion=$versao" "versão do arquivo em texto"
tem "$bloco/ProductVersion=$versao" "versão do produto em texto"
tem "$bloco/OriginalFilename=$original" "nome original"
for chave in CompanyName FileDescription ProductName LegalCopyright; do
    grep -q "^$bloco/$chave=..*" "$temporaria/recursos.txt" || falhar "texto $chave vazio ou ausente"
done
# Os acentos chegam inteiros ao UTF-16 do recurso (o .rc é lido como UTF-8).
grep -q "^$bloco/FileDescription=.*Validação" "$temporaria/recursos.txt" || falhar "descrição sem o \"Validação\" acentuado"

manifesto="$temporaria/manifesto.xml"
if [ ! -s "$manifesto" ]; then
    falhar "sem manifesto (RT_MANIFEST 1)"
elif ! xmllint --noout "$manifesto"; then
    falhar "manifesto não é XML bem formado (o Windows recusaria iniciar o programa)"
else
    valor() { xmllint --xpath "string($1)" "$manifesto"; }
    configuracao() { valor "//*[local-name()='windowsSettings']/*[local-name()='$1']"; }
    [ "$(configuracao longPathAware)" = true ] || falhar "manifesto sem longPathAware true"
    [ "$(configuracao dpiAwareness)" = PerMonitorV2 ] || falhar "manifesto sem dpiAwareness PerMonitorV2 (o que o Qt pede)"
    [ "$(configuracao dpiAware)" = true/pm ] || falhar "manifesto sem dpiAware true/pm"
    controles="//*[local-name()='dependentAssembly']/*[local-name()='assemblyIdentity'][@name='Microsoft.Windows.Common-Controls']"
    [ "$(valor "$controles/@version")" = 6.0.0.0 ] || falhar "manifesto sem os controles comuns 6"
    [ "$(valor "//*[local-name()='supportedOS']/@Id")" = '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' ] ||
        falhar "manifesto sem o Windows 10/11 entre os sistemas suportados"
    [ "$(valor "//*[local-name()='requestedExecutionLevel']/@level")" = asInvoker ] || falhar "manifesto sem asInvoker"
fi

if [ -n "$subsistema" ]; then
    case "$subsistema" in janela) esperado='(Windows GUI)' ;; console) esperado='(Windows CUI)' ;;
        *) echo "subsistema desconhecido: $subsistema" >&2; exit 2 ;; esac
    linha="$("$objdump" -p "$arquivo" | awk '/^Subsystem/ && !visto {print; visto = 1}')"
    echo "$linha"
    [[ "$linha" == *"$esperado"* ]] || falhar "subsistema $subsistema esperado, veio: $linha"
fi
[ "$falhas" -eq 0 ]
