#!/usr/bin/env bash
# O cache de ~/.cache/orbe-windows guarda só os prefixos em uso: os que estas construções usam
# agora (marcados a cada uso) e os que outra construção desta máquina usou nas últimas 24 horas
# (outro ramo, outra cópia do projeto); os outros prefixo-*, qt-* e construcao-* saem.
# Uso: limpar-cache.sh PREFIXO_EM_USO...
set -euo pipefail
source "$(dirname "$0")/comum.sh"
[ $# -gt 0 ] || { avisar "Uso: $0 PREFIXO_EM_USO..."; exit 2; }

for prefixo in "$@"; do
    touch "$prefixo/.usado"
done
shopt -s nullglob
for pasta in "$ORBE_CACHE"/prefixo-* "$ORBE_CACHE"/qt-* "$ORBE_CACHE"/construcao-*; do
    [ -L "$pasta" ] && continue  # qt-atual e atual são ligações para o de agora
    em_uso=0
    for prefixo in "$@"; do
        [ "$(realpath "$pasta")" = "$(realpath "$prefixo")" ] && em_uso=1
    done
    [ "$em_uso" -eq 1 ] && continue
    # Marcado há menos de um dia: outra construção ainda o usa. Uma pasta sem marca (de antes
    # desta limpeza, ou uma construção interrompida) conta pela data dela.
    marca="$pasta/.usado"
    [ -e "$marca" ] || marca="$pasta"
    if [ -z "$(find "$marca" -maxdepth 0 -mmin -1440)" ]; then
        avisar "Cache: $(basename "$pasta") não é usado há mais de um dia; removido"
        rm -rf "$pasta"
    fi
done
