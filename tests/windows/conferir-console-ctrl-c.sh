#!/usr/bin/env bash
# O Ctrl+C no meio de um programa com ConsoleUtf8 devolve a página anterior do console (850),
# antes de o programa acabar. Sob o wine só um terminal de verdade dá console e Ctrl+C:
# o script(1) dá o pseudoterminal, e o byte 0x03 nele é o Ctrl+C do usuário.
# Uso: conferir-console-ctrl-c.sh PROGRAMA_DE_APOIO.exe   (o ambiente do wine vem de quem chama)
set -euo pipefail
programa="${1:?Uso: $0 PROGRAMA_DE_APOIO.exe}"
saida="$(mktemp)"
trap 'rm -f "$saida"' EXIT
# Sem as sequências de controle do terminal (o console do wine as põe em volta de cada letra).
limpar() { sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$saida" | tr -d '\r'; }
# O Ctrl+C só depois de o programa dizer que está pronto (ConsoleUtf8 em vigor).
{
    for _ in $(seq 1 600); do
        limpar | grep -aq 'ConsoleUtf8:' && break
        sleep 0.1
    done
    printf '\003'
    sleep 2
} | script -qec "wine '$programa'" /dev/null > "$saida" 2>&1 || true
limpa="$(limpar)"
grep -a 'ConsoleUtf8\|Sinal\|SemConsole' <<< "$limpa" || true
grep -aq 'ConsoleUtf8:65001' <<< "$limpa" || { echo "FALHOU: ConsoleUtf8 não pôs o console em UTF-8" >&2; exit 1; }
grep -aq 'DepoisDoSinal:850' <<< "$limpa" || { echo "FALHOU: depois do Ctrl+C o console não voltou à página 850" >&2; exit 1; }
