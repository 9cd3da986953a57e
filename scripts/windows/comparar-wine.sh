#!/usr/bin/env bash
# orbe-validar do Linux e orbe-validar.exe sob o wine nas mesmas entradas, caso a caso: cada lado
# numa pasta do programa própria, com as mesmas listas; depois de cada execução o código de
# saída, as mensagens, a lista de arquivos da pasta e cada arquivo (críticas, relatório, cópias
# CSV, vrt.dll, logotipo) têm de ser iguais byte a byte. Só o momento do processamento e a grafia
# das pastas (/tmp/... no Linux, Z:\tmp\... no wine) são normalizados antes de comparar.
# Uso: comparar-wine.sh ORBE_VALIDAR_LINUX ORBE_VALIDAR_EXE ORBE_GERAR_PESQUISA
# O ambiente do wine (WINEPREFIX, WINEPATH...) vem de quem chama (testar-wine.sh).
set -euo pipefail
source "$(dirname "$0")/comum.sh"

LINUX=$(realpath "${1:?Uso: $0 ORBE_VALIDAR_LINUX ORBE_VALIDAR_EXE ORBE_GERAR_PESQUISA}")
EXE=$(realpath "${2:?falta orbe-validar.exe}")
GERADOR=$(realpath "${3:?falta orbe-gerar-pesquisa}")
RAIZ=$(cd "$(dirname "$0")/../.." && pwd)
FIXTURES="$RAIZ/tests/fixtures"
EXEMPLO="$RAIZ/exemplo"

T=$(mktemp -d /tmp/orbe-wine.XXXXXX)
trap 'rm -rf "$T"' EXIT
ENTRADA="$T/entrada"
mkdir -p "$ENTRADA" "$T/linux" "$T/wine" "$T/modelos"
falhas=0
casos=0

# Pastas-modelo: as listas do exemplo, com e sem o código do aeroporto (vrt.dll).
mkdir -p "$T/modelos/listas" "$T/modelos/sem_codigo"
cp "$EXEMPLO"/vrt*.dll "$T/modelos/listas/"
cp "$EXEMPLO"/vrt[1-4].dll "$T/modelos/sem_codigo/"

# Troca, num arquivo (bytes quaisquer), a grafia da pasta de cada lado por um marcador, nas
# formas UTF-8 e windows-1252 (o que não cabe nele vira "?", ou no relatório a referência
# numérica), e
# o momento do processamento (linha 2 do arquivo de críticas, "Data Processamento" do relatório).
normalizar() {
    local arquivo=$1 lado=$2 pasta=$3
    local pasta_lado entrada_lado
    if [ "$lado" = wine ]; then
        pasta_lado=$(caminho_wine "$pasta")
        entrada_lado=$(caminho_wine "$ENTRADA")
    else
        pasta_lado=$pasta
        entrada_lado=$ENTRADA
    fi
    PASTA="$pasta_lado" ENTRADA_LADO="$entrada_lado" perl -0777 -i -pe '
        BEGIN {
            use Encode qw(decode encode);
            sub w1252 { my $t = decode("UTF-8", $_[0]);
                        return join "", map { my $c = encode("cp1252", $_, sub { "?" }); $c } split //, $t; }
            # O relatório escreve o que o windows-1252 não tem como referência numérica.
            sub referencias { my $t = decode("UTF-8", $_[0]);
                              return encode("cp1252", $t, sub { sprintf "&#%d;", $_[0] }); }
            @trocas = ([$ENV{PASTA}, "<PASTA>"], [w1252($ENV{PASTA}), "<PASTA>"], [referencias($ENV{PASTA}), "<PASTA>"],
                       [$ENV{ENTRADA_LADO}, "<ENTRADA>"], [w1252($ENV{ENTRADA_LADO}), "<ENTRADA>"],
                       [referencias($ENV{ENTRADA_LADO}), "<ENTRADA>"]);
        }
        for my $t (@trocas) { my $de = quotemeta $t->[0]; s/$de/$t->[1]/g; }
        s{(<PASTA>|<ENTRADA>)\\}{$1/}g;
        s{(Data Processamento: <b>\r?\n)\d\d/\d\d/\d{4} \d\d:\d\d:\d\d}{$1<MOMENTO>};
        s{\A([^\r\n]*\r\n)\d\d/\d\d/\d{4} \d\d:\d\d:\d\d(?=\r\n)}{$1<MOMENTO>} if $ARGV =~ /\.vrt$/;
        s/\r\n/\n/g if $ARGV =~ /\.(saida|erros)$/;
    ' "$arquivo"
}

# A pasta do programa de volta como estava antes da execução do wine (a cópia em $T/antes).
restaurar_pasta() {
    rm -rf "$PASTA_REFEITA"
    cp -a "$T/antes" "$PASTA_REFEITA"
}

# executar LADO PASTA PLANILHA [opções]: roda um lado e guarda saída, erros e código.
# Do lado do wine, uma falha fora do programa leva a outra tentativa (tentar_wine, em comum.sh),
# com a pasta do programa restaurada.
executar() {
    local lado=$1 pasta=$2 planilha=$3
    shift 3
    local codigo=0
    if [ "$lado" = wine ]; then
        local pasta_wine planilha_wine
        pasta_wine=$(caminho_wine "$pasta")
        planilha_wine=$(caminho_wine "$planilha")
        rm -rf "$T/antes"
        cp -a "$pasta" "$T/antes"
        PASTA_REFEITA=$pasta
        tentar_wine "$pasta.saida" "$pasta.erros" restaurar_pasta \
            "$EXE" --pasta "$pasta_wine" "$@" "$planilha_wine" </dev/null || codigo=$?
    else
        "$LINUX" --pasta "$pasta" "$@" "$planilha" >"$pasta.saida" 2>"$pasta.erros" </dev/null || codigo=$?
    fi
    echo "$codigo" >"$pasta.codigo"
}

# Uma foto da pasta (e da saída) já normalizada, para comparar com a do outro lado.
fotografar() {
    local lado=$1 pasta=$2 destino=$3
    rm -rf "$destino"
    mkdir -p "$destino/arquivos"
    cp -a "$pasta"/. "$destino/arquivos/"
    (cd "$pasta" && find . -mindepth 1 | LC_ALL=C sort) >"$destino/lista"
    cp "$pasta.saida" "$destino/saida.saida"
    cp "$pasta.erros" "$destino/erros.erros"
    cp "$pasta.codigo" "$destino/codigo"
    local f
    for f in "$destino"/arquivos/* "$destino"/saida.saida "$destino"/erros.erros; do
        [ -f "$f" ] && normalizar "$f" "$lado" "$pasta"
    done
}

# passo NOME_CASO PASTA_RELATIVA PLANILHA [opções]: os dois lados, depois a comparação.
passo() {
    local nome=$1 pasta=$2 planilha=$3
    shift 3
    casos=$((casos + 1))
    executar linux "$T/linux/$pasta" "$planilha" "$@"
    executar wine "$T/wine/$pasta" "$planilha" "$@"
    fotografar linux "$T/linux/$pasta" "$T/foto/linux"
    fotografar wine "$T/wine/$pasta" "$T/foto/wine"
    if diff -r "$T/foto/linux" "$T/foto/wine" >"$T/diferencas" 2>&1; then
        printf '  igual  %-46s saída %s\n' "$nome" "$(cat "$T/linux/$pasta.codigo")"
    else
        falhas=$((falhas + 1))
        printf '  DIFERENTE  %s\n' "$nome"
        head -n 40 "$T/diferencas" | sed 's/^/      /'
        local f
        for f in saida.saida erros.erros codigo; do
            echo "      --- $f (Linux | wine)"
            paste -d'|' "$T/foto/linux/$f" "$T/foto/wine/$f" | head -n 8 | sed 's/^/      /'
        done
    fi
}

# caso NOME MODELO PLANILHA [opções]: pasta nova de cada lado a partir do modelo, um passo.
caso() {
    local nome=$1 modelo=$2 planilha=$3
    shift 3
    local lado
    for lado in linux wine; do
        rm -rf "${T:?}/$lado/$nome"
        mkdir -p "$T/$lado/$nome"
        cp -a "$T/modelos/$modelo"/. "$T/$lado/$nome/"
    done
    passo "$nome" "$nome" "$planilha" "$@"
}

echo "Comparação de ponta a ponta: $LINUX x wine $EXE"

# O exemplo; depois a segunda execução do mesmo mês, cancelada e confirmada.
cp "$EXEMPLO/pesquisa_exemplo.xlsx" "$ENTRADA/"
caso exemplo listas "$ENTRADA/pesquisa_exemplo.xlsx" --mes 03/2020
passo "exemplo, de novo, cancelada" exemplo "$ENTRADA/pesquisa_exemplo.xlsx" --mes 03/2020
passo "exemplo, de novo, confirmada" exemplo "$ENTRADA/pesquisa_exemplo.xlsx" --mes 03/2020 --sobrescrever
# Primeira vez (sem vrt.dll): sem resposta nada se grava; com --aeroporto o código é gravado.
caso "primeira vez sem --aeroporto" sem_codigo "$ENTRADA/pesquisa_exemplo.xlsx" --mes 03/2020
caso "primeira vez com --aeroporto" sem_codigo "$ENTRADA/pesquisa_exemplo.xlsx" --mes 03/2020 --aeroporto sbgr
caso "mês incompleto" listas "$ENTRADA/pesquisa_exemplo.xlsx" --mes "03/    "
caso "planilha ausente" listas "$ENTRADA/nao_existe.xlsx" --mes 03/2020

# Sem nenhuma crítica: código de validação (MD5 da planilha), cópias CSV de cada planilha.
"$GERADOR" "$ENTRADA/sem_erros.xlsx" 300 0 >/dev/null
caso "pesquisa gerada sem erros (300 linhas)" listas "$ENTRADA/sem_erros.xlsx" --mes 03/2020
"$GERADOR" "$ENTRADA/gerada.xlsx" 4000 10 >/dev/null
caso "pesquisa gerada com 1% de falhas (4000 linhas)" listas "$ENTRADA/gerada.xlsx" --mes 03/2020

# As pastas de trabalho de outros programas, as quebradas, as protegidas por senha e as hostis.
for f in "$FIXTURES"/*.xlsx "$FIXTURES"/*.xls "$FIXTURES"/*.ods "$FIXTURES"/hostis/*.xlsx "$FIXTURES"/hostis/*.xls; do
    nome=$(basename "$f")
    [ "${f%/hostis/*}" != "$f" ] && nome="hostis_$nome"
    cp "$f" "$ENTRADA/$nome"
    caso "$nome" listas "$ENTRADA/$nome" --mes 03/2020 --sobrescrever
done

# Nomes fora do windows-1252: a pasta do programa, a pasta e o nome da planilha.
unicode="Łódź 東京"
mkdir -p "$ENTRADA/$unicode"
cp "$EXEMPLO/pesquisa_exemplo.xlsx" "$ENTRADA/$unicode/pesquisa $unicode.xlsx"
caso "$unicode" listas "$ENTRADA/$unicode/pesquisa $unicode.xlsx" --mes 03/2020
"$GERADOR" "$ENTRADA/$unicode/sem erros $unicode.xlsx" 50 0 >/dev/null
caso "$unicode, sem erros" listas "$ENTRADA/$unicode/sem erros $unicode.xlsx" --mes 03/2020

# Planilhas (abas) com nomes fora do windows-1252 e que só diferem em maiúsculas: as cópias
# CSV levam os nomes inteiros, e os mesmos nos dois sistemas.
com_abas="$T/com_abas"
mkdir -p "$com_abas"
"$GERADOR" "$com_abas/base.xlsx" 20 0 >/dev/null
(
    cd "$com_abas" && mkdir d && cd d && unzip -q ../base.xlsx
    folhas="" relacoes="" tipos="" n=2
    for aba in "東京 Łódź" "ŁÓDŹ" "łódź" "Дата"; do
        printf '%s' '<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>'"$aba"'</t></is></c></row></sheetData></worksheet>' \
            > "xl/worksheets/sheet$n.xml"
        folhas+="<sheet name=\"$aba\" sheetId=\"$n\" r:id=\"rIdA$n\"/>"
        relacoes+="<Relationship Id=\"rIdA$n\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet$n.xml\"/>"
        tipos+="<Override PartName=\"/xl/worksheets/sheet$n.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        n=$((n + 1))
    done
    sed -i "s|</sheets>|$folhas</sheets>|" xl/workbook.xml
    sed -i "s|</Relationships>|$relacoes</Relationships>|" xl/_rels/workbook.xml.rels
    sed -i "s|</Types>|$tipos</Types>|" "[Content_Types].xml"
    zip -q -X -r "$ENTRADA/abas $unicode.xlsx" .
)
caso "$unicode, nomes das abas" listas "$ENTRADA/abas $unicode.xlsx" --mes 03/2020

# --conferir, pelos nomes na pasta atual (sem pasta do programa nem caminho a normalizar): a
# planilha sem erros renomeada com o seu código, uma cópia alterada depois e uma que não existe.
conferir="$T/conferir"
mkdir -p "$conferir"
codigo=$(head -n 1 "$T/linux/$unicode, sem erros/SBGR202003.vrt" | tr -d '\r')
cp "$ENTRADA/$unicode/sem erros $unicode.xlsx" "$conferir/ORBE-$codigo $unicode.xlsx"
cp "$ENTRADA/$unicode/sem erros $unicode.xlsx" "$conferir/alterada ORBE-$codigo.xlsx"
printf ' ' >>"$conferir/alterada ORBE-$codigo.xlsx"
nomes=("ORBE-$codigo $unicode.xlsx" "alterada ORBE-$codigo.xlsx" "ausente ORBE-$codigo.xlsx" "sem código.xlsx")
cp "$conferir/alterada ORBE-$codigo.xlsx" "$conferir/sem código.xlsx"
casos=$((casos + 1))
codigo_linux=0
(cd "$conferir" && "$LINUX" --conferir "${nomes[@]}" >"$T/conferir.linux.saida" 2>"$T/conferir.linux.erros") ||
    codigo_linux=$?
codigo_wine=0
(cd "$conferir" && tentar_wine "$T/conferir.wine.saida" "$T/conferir.wine.erros" "" "$EXE" --conferir "${nomes[@]}") ||
    codigo_wine=$?
if [ "$codigo_linux" = "$codigo_wine" ] &&
    diff <(cat "$T/conferir.linux.saida" "$T/conferir.linux.erros") \
        <(cat "$T/conferir.wine.saida" "$T/conferir.wine.erros" | tr -d '\r') >"$T/diferencas"; then
    printf '  igual  %-46s saída %s\n' "--conferir" "$codigo_linux"
else
    falhas=$((falhas + 1))
    printf '  DIFERENTE  --conferir (saída %s | %s)\n' "$codigo_linux" "$codigo_wine"
    sed 's/^/      /' "$T/diferencas"
fi

echo "$casos passos comparados, $falhas diferentes."
[ "$falhas" -eq 0 ]
