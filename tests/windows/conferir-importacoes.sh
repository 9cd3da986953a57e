#!/usr/bin/env bash
# Confere que um .exe só importa DLLs do próprio Windows: copiado sozinho para outra máquina,
# ele roda. Uma DLL do GCC, da winpthread, da zlib ou de qualquer dependência falha o teste.
# Uso: conferir-importacoes.sh ARQUIVO.exe
set -euo pipefail
# A saída do objdump em inglês, como o script a lê (com pt_BR ele traduz "DLL Name").
export LC_ALL=C
arquivo="${1:?Uso: $0 ARQUIVO.exe}"
objdump="${OBJDUMP:-x86_64-w64-mingw32-objdump}"
# As que o Windows 10/11 traz em System32 (o msvcrt.dll é o C do próprio sistema).
do_windows=" $(echo advapi32 bcrypt comdlg32 crypt32 gdi32 kernel32 msvcrt ntdll ole32 oleaut32 \
    rpcrt4 secur32 shell32 shlwapi user32 userenv version ws2_32 | sed 's/\([a-z0-9]*\)/\1.dll/g') "
importadas="$("$objdump" -p "$arquivo" | sed -n 's/^[[:space:]]*DLL Name: //p')"
[ -n "$importadas" ] || { echo "FALHOU: nenhuma importação lida de $arquivo" >&2; exit 1; }
falhas=0
while read -r dll; do
    minuscula="${dll,,}"
    if [[ "$do_windows" == *" $minuscula "* || "$minuscula" == api-ms-win-* ]]; then
        echo "do Windows: $dll"
    else
        echo "FALHOU: $dll não é do Windows (teria de ir ao lado do .exe)" >&2
        falhas=$((falhas + 1))
    fi
done <<< "$importadas"
[ "$falhas" -eq 0 ]
