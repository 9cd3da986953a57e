#!/usr/bin/env python3
"""Sementes dos alvos que não leem pastas de trabalho (as pastas vêm de tests/fixtures).

Uso: python3 fuzz/gerar_sementes.py   (grava em fuzz/corpus/<alvo>/semente-*)
"""
import pathlib
import shutil
import struct
import zipfile

CORPUS = pathlib.Path(__file__).resolve().parent / "corpus"
FIXTURES = pathlib.Path(__file__).resolve().parent.parent / "tests" / "fixtures"
# As bombas e a cópia gigante levam meio segundo cada: como sementes, só atrasariam a corrida.
HOSTIS_LENTOS = {"bomba_zip_textos.xlsx", "bomba_zip_planilha.xlsx", "texto_gigante.xlsx",
                 "copia_csv_gigante.xlsx"}


def gravar(alvo, nome, dados):
    pasta = CORPUS / alvo
    pasta.mkdir(parents=True, exist_ok=True)
    (pasta / ("semente-" + nome)).write_bytes(dados)


def bloco(b):
    return struct.pack(">H", len(b)) + b


def texto(b):
    return bytes([len(b)]) + b


def w(s):
    return s.encode("cp1252")


def pergunta(regra, a, b, conexao, campo, outro=b""):
    return bytes([regra, a, b, conexao]) + texto(campo) + texto(outro)


def criticas():
    # Primeiro byte par: código SBXX e mês 03/2020 fixos; ímpar: vêm da entrada.
    gravar("arquivo_criticas", "com-criticas", b"\x00" + w(
        "\r\n15/03/2020 10:00:00\r\n1.234\r\n03/2020\r\n2\r\n"
        "15/03/2020;09:05;Ana;2;SEXO;Valor [X] não esperado para sexo.\r\n"
        "01/03/2020;;;1;ITEM_8;Cabeçalho não está de acordo;com ponto e vírgula\r\n"))
    gravar("arquivo_criticas", "sem-criticas",
           b"\x00" + b"0123456789ABCDEF0123\r\n15/03/2020 10:00:00\r\n5\r\n03/2020\r\n0\r\n")
    gravar("arquivo_criticas", "utf16",
           b"\x00" + "\ufeff\r\n15/03/2020 10:00:00\r\n5\r\n03/2020\r\n1\r\na;b;c;d;e;f\r\n".encode("utf-16-le"))
    gravar("arquivo_criticas", "curto", b"\x00" + b"linha\nsozinha")
    gravar("arquivo_criticas", "mes-invalido", b"\x01" + texto(b"SBGR") + texto(b"13/2020") + b"\r\n\r\n\r\n\r\n0\r\n")
    gravar("arquivo_criticas", "codigo-caminho", b"\x01" + texto(b"../SB") + texto(b"02/2020") + b"x\r\n")


def listas():
    entrada = b"\x0f" + bloco(b"TAM\r\nGLO\r\nAZU") + bloco(b" SP \r\nRJ\n") + \
        bloco(b"\xef\xbb\xbfBRA\rARG\r\n") + bloco(b"SBGR;5\r\nSBXX;9\r\nSBKP;x\r\n")
    entrada += bytes([0]) + texto(b"TAM") + bytes([1]) + texto(b"SP") + bytes([2]) + texto(b"BRA")
    entrada += bytes([0]) + texto(b"XYZ")
    gravar("listas_referencia", "listas", entrada)
    gravar("listas_referencia", "classe-invalida",
           b"\x08" + bloco(b"") * 3 + bloco(b"SBKP;x\r\n") + texto(b"SBKP"))
    gravar("listas_referencia", "utf16-editada",
           b"\x01" + bloco("\ufeffTAM\r\nGLO".encode("utf-16-le")) + bloco(b"") * 3 +
           bytes([0]) + texto(b"GLO") + texto(b"SBGR") + bloco(b"ABC\r\nDEF\r\n") + bytes([0]) + texto(b"ABC"))


def regras():
    todas = [
        pergunta(0, 1, 5, 0, b"3"), pergunta(0, 30, 5, 1, b" 7"), pergunta(1, 0, 0, 0, b"d"),
        pergunta(2, 0, 0, 0, b""), pergunta(3, 0, 0, 0, b"4"), pergunta(4, 0, 0, 0, b"a"),
        pergunta(5, 0, 0, 0, b"12"), pergunta(6, 0, 0, 0, b"$A"), pergunta(7, 0, 0, 0, b"0x1F"),
        pergunta(8, 0, 0, 0, b"G31234"), pergunta(9, 0, 0, 0, b"sbgr", b"SBGR"),
        pergunta(10, 0, 0, 0, b"tam"), pergunta(11, 0, 0, 0, b"15/03/2020", b"032020"),
        pergunta(11, 0, 0, 0, b"ND", b"032020"), pergunta(12, 0, 0, 0, b"9:05"),
        pergunta(12, 0, 0, 0, b"25:00"), pergunta(13, 0, 0, 0, b"Sala"),
        pergunta(14, 1, 0, 0, w("d'Ávila \"x\" \\")), pergunta(14, 4, 0, 0, b"sp"),
        pergunta(15, 0, 0, 0, b"s"), pergunta(16, 49, 0, 0, b""), pergunta(17, 5, 10, 1, b"x"),
    ]
    gravar("regras_campo", "todas-as-regras", b"".join(todas))
    gravar("regras_campo", "textos-longos",
           pergunta(11, 0, 0, 0, b"9" * 255, b"0" * 16) + pergunta(8, 0, 0, 0, b"\xff" * 255) +
           pergunta(14, 2, 0, 0, b" " * 255))


def pastas_pequenas():
    # As pastas do gerador de hostis são de 1 a 3 KB: mutá-las custa menos que as dos produtores.
    for arquivo in sorted((FIXTURES / "hostis").iterdir()):
        if arquivo.name in HOSTIS_LENTOS or arquivo.suffix not in (".xlsx", ".xls"):
            continue
        alvo = "xls" if arquivo.suffix == ".xls" else "xlsx"
        shutil.copy(arquivo, CORPUS / alvo / ("semente-hostil-" + arquivo.name))


# Pastas pequenas de tests/fixtures com formas que as dos produtores não têm.
FIXTURES_PEQUENAS = ["formula_sem_resultado.xlsx", "xls_formula_sem_resultado.xls", "xls_sistema_1904.xls",
                     "xls95_valores_especiais.xls", "xls_datas_1900.xls"]


def fixtures_pequenas():
    for nome in FIXTURES_PEQUENAS:
        alvo = "xls" if nome.endswith(".xls") else "xlsx"
        shutil.copy(FIXTURES / nome, CORPUS / alvo / ("semente-" + nome))


def partes_xlsx():
    # Entrada do alvo xlsx_partes: textos compartilhados, estilos e planilha de cada produtor.
    for arquivo in sorted(FIXTURES.glob("*.xlsx")):
        try:
            z = zipfile.ZipFile(arquivo)
        except zipfile.BadZipFile:
            continue
        nomes = z.namelist()
        if "xl/worksheets/sheet1.xml" not in nomes:
            continue
        textos = z.read("xl/sharedStrings.xml") if "xl/sharedStrings.xml" in nomes else b""
        estilos = z.read("xl/styles.xml") if "xl/styles.xml" in nomes else b""
        gravar("xlsx_partes", arquivo.stem, bloco(textos) + bloco(estilos) + z.read("xl/worksheets/sheet1.xml"))


def partes_xlsb():
    # Entrada do alvo xlsb: textos compartilhados, estilos, pasta e planilha de cada .xlsb.
    for arquivo in sorted(FIXTURES.glob("*.xlsb")):
        z = zipfile.ZipFile(arquivo)
        nomes = z.namelist()
        def parte(nome):
            return z.read(nome) if nome in nomes else b""
        gravar("xlsb", arquivo.stem, bloco(parte("xl/sharedStrings.bin")) + bloco(parte("xl/styles.bin")) +
               bloco(parte("xl/workbook.bin")) + parte("xl/worksheets/sheet1.bin"))
    # A pasta fixa do alvo, com a planilha da pesquisa.
    z = zipfile.ZipFile(FIXTURES / "pesquisa_v_binaria.xlsb")
    gravar("xlsb", "pasta-fixa", bloco(z.read("xl/sharedStrings.bin")) + bloco(z.read("xl/styles.bin")) + bloco(b"") +
           z.read("xl/worksheets/sheet1.bin"))


if __name__ == "__main__":
    pastas_pequenas()
    fixtures_pequenas()
    partes_xlsx()
    partes_xlsb()
    criticas()
    listas()
    regras()
