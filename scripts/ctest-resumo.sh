#!/usr/bin/env bash
# O ctest do make test, e no fim o que não foi conferido nesta máquina.
#   ctest-resumo.sh rodar PASTA_BUILD NOME [argumentos do ctest]
#     roda o ctest e guarda o relatório JUnit em PASTA_BUILD/Testing/junit-NOME.xml. Com o
#     locale pt_BR.UTF-8 instalado, os testes que precisam dele falham em vez de pular
#     (ORBE_EXIGIR_LOCALE): na CI ele sempre está.
#   ctest-resumo.sh resumo PASTA_BUILD...
#     lista os testes pulados nesses relatórios, agrupados pelo motivo, e o que fazer.
set -euo pipefail

locale_instalado() { locale -a 2>/dev/null | grep -qi '^pt_BR\.utf-\?8$'; }

rodar() {
    local build nome
    build="$(cd "$1" && pwd)"
    nome="$2"
    shift 2
    mkdir -p "$build/Testing"
    if locale_instalado; then export ORBE_EXIGIR_LOCALE=1; else unset ORBE_EXIGIR_LOCALE; fi
    ctest --test-dir "$build" --output-on-failure --output-junit "$build/Testing/junit-$nome.xml" "$@"
}

# "motivo<TAB>teste" de cada teste pulado: o motivo é a linha depois de "arquivo:linha: Skipped"
# na saída do gtest (ou a razão do ctest, quando o teste nem rodou).
pulados() {
    awk '
        function desfazer(t) {
            gsub(/&lt;/, "<", t); gsub(/&gt;/, ">", t); gsub(/&quot;/, "\"", t); gsub(/&apos;/, "\047", t)
            gsub(/&amp;/, "\\&", t); return t
        }
        /<testcase / {
            nome = $0; sub(/.*<testcase name="/, "", nome); sub(/".*/, "", nome)
            pulado = 0; motivo = ""; depois = 0; next
        }
        /<skipped/ { pulado = 1; m = $0; sub(/.*message="/, "", m); sub(/".*/, "", m); razao = m; next }
        depois && motivo == "" { motivo = $0; depois = 0 }
        /: Skipped$/ { depois = 1 }
        /<\/testcase>/ {
            if (pulado) {
                if (motivo == "") motivo = razao
                sub(/^<system-out>/, "", motivo)
                printf "%s\t%s\n", desfazer(motivo), nome
            }
            pulado = 0
        }
    ' "$@"
}

resumo() {
    local relatorios=() build
    for build in "$@"; do
        for r in "$build"/Testing/junit-*.xml; do [ -f "$r" ] && relatorios+=("$r"); done
    done
    [ ${#relatorios[@]} -gt 0 ] || return 0
    local lista
    lista="$(pulados "${relatorios[@]}" | sort -u)"
    if [ -z "$lista" ]; then
        echo "== Nenhum teste pulado: tudo foi conferido nesta máquina."
        return 0
    fi
    echo
    echo "== Testes pulados (não conferidos nesta máquina): $(cut -f2 <<<"$lista" | sort -u | wc -l)"
    local motivo
    while IFS= read -r motivo; do
        echo "  $motivo:"
        awk -F'\t' -v m="$motivo" '$1 == m { print "    " $2 }' <<<"$lista"
    done < <(cut -f1 <<<"$lista" | sort -u)
    if grep -q 'montagens' <<<"$lista"; then
        echo "  As falhas de gravação são montadas num espaço de montagens próprio: precisam de root com o"
        echo "  direito de montar e de uma raiz que seja ponto de montagem. Como usuário comum, ou num"
        echo "  contêiner sem esse direito, ficam de fora; num chroot (a raiz de um debootstrap), monte a"
        echo "  raiz sobre ela mesma antes de entrar: mount --bind RAIZ RAIZ."
    fi
    if grep -qi 'locale' <<<"$lista"; then
        echo "  Para o locale pt_BR.UTF-8 (ativa-o em /etc/locale.gen e roda locale-gen), como root:"
        echo "    $(bash "$(dirname "$0")/instalar-dependencias.sh" --como-root)"
    fi
}

case "${1:-}" in
    rodar) shift; rodar "$@" ;;
    resumo) shift; resumo "$@" ;;
    *) echo "uso: $0 rodar PASTA_BUILD NOME [argumentos do ctest] | resumo PASTA_BUILD..." >&2; exit 64 ;;
esac
