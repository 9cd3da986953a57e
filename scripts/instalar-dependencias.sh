#!/usr/bin/env bash
# Instala os pacotes Debian de que o projeto precisa, apenas os que faltam, e gera o locale
# pt_BR.UTF-8. Como root faz tudo; como outro usuário diz o comando que o faz (com sudo, ou
# com su num Debian mínimo, que não tem sudo) e, se faltam pacotes, sai com erro. Só o locale
# faltando não impede os testes: os que precisam dele são pulados e o make test diz quais.
set -euo pipefail
este_script="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"

# O comando que roda este script como root, do jeito que existe nesta máquina.
como_root() {
    local comando
    comando="bash $(printf '%q' "$este_script")"
    if command -v sudo >/dev/null 2>&1; then
        echo "sudo $comando"
    else
        case "$comando" in
            *"'"*) echo "su -c $(printf '%q' "$comando")" ;;
            *) echo "su -c '$comando'" ;;
        esac
    fi
}

# --como-root: só diz o comando (o resumo do make test o repete).
if [ "${1:-}" = "--como-root" ]; then
    como_root
    exit 0
fi

pacotes=(
    g++ cmake ninja-build pkg-config make
    qt6-base-dev qt6-qpa-plugins libzip-dev libisal-dev libexpat1-dev zlib1g-dev libssl-dev
    qt6-translations-l10n libxlsxwriter-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth fonts-dejavu-core fonts-liberation
    locales
    # a suíte roda também no fuso de São Paulo
    tzdata
    # o teste que abre a planilha marcada num programa de planilhas
    libreoffice-calc-nogui
    python3-openpyxl
)

faltando=()
for p in "${pacotes[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        faltando+=("$p")
    fi
done

# Um locale de vírgula decimal, para o teste que prova que o texto das células não depende
# do locale do processo (sem ele o teste seria pulado).
# O locale-gen não aceita o nome como argumento: gera os ativos em /etc/locale.gen.
gerar_locale() {
    locale -a 2>/dev/null | grep -qi '^pt_BR\.utf-\?8$' && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Falta o locale pt_BR.UTF-8: os testes que precisam dele serão pulados." >&2
        echo "Para gerá-lo (ativa pt_BR.UTF-8 em /etc/locale.gen e roda locale-gen), como root:" >&2
        echo "  $(como_root)" >&2
        return 0
    fi
    sed -i 's/^# *\(pt_BR\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^pt_BR\.UTF-8 UTF-8' /etc/locale.gen || echo 'pt_BR.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
}

if [ ${#faltando[@]} -eq 0 ]; then
    gerar_locale
    exit 0
fi

linha="apt-get install -y ${faltando[*]}"
if [ "$(id -u)" -eq 0 ]; then
    echo "Instalando: ${faltando[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    $linha
    gerar_locale
else
    echo "Faltam os pacotes: ${faltando[*]}" >&2
    echo "Para instalá-los (apt-get update e install, e o locale pt_BR.UTF-8), como root:" >&2
    echo "  $(como_root)" >&2
    echo "(num contêiner ou chroot sem senha de root, entre nele como root e rode o mesmo bash)" >&2
    exit 1
fi
