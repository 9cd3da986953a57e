#!/usr/bin/env bash
# Instala os pacotes Debian de que o projeto precisa, apenas os que faltam.
# Como root instala; como outro usuário imprime a linha do apt-get e sai com erro.
set -euo pipefail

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
)

faltando=()
for p in "${pacotes[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        faltando+=("$p")
    fi
done

# Um locale de vírgula decimal, para o teste que prova que o texto das células não depende
# do locale do processo (sem ele o teste seria pulado).
gerar_locale() {
    locale -a 2>/dev/null | grep -qi '^pt_BR\.utf-\?8$' && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Falta o locale pt_BR.UTF-8. Rode como root: sudo locale-gen pt_BR.UTF-8" >&2
        return 1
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
    echo "Faltam pacotes. Rode como root:" >&2
    echo "  sudo apt-get update && sudo $linha" >&2
    exit 1
fi
