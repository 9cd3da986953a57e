#!/usr/bin/env python3
"""Gera sheet/xls/xls_paginas_codigo_tabelas.inc: a metade alta (bytes 80 a FF) das páginas de
código de um byte que o registro CODEPAGE de uma pasta Excel 5.0/95 pode nomear, pelas tabelas
do próprio Python. Byte sem caractere na página: U+FFFD. Rodar na raiz do projeto:
    python3 scripts/gerar_paginas_codigo.py"""

PAGINAS = [  # (número no CODEPAGE, codec do Python)
    (437, "cp437"), (737, "cp737"), (775, "cp775"), (850, "cp850"), (852, "cp852"), (855, "cp855"),
    (857, "cp857"), (858, "cp858"), (860, "cp860"), (861, "cp861"), (862, "cp862"), (863, "cp863"),
    (864, "cp864"), (865, "cp865"), (866, "cp866"), (869, "cp869"), (874, "cp874"),
    (1250, "cp1250"), (1251, "cp1251"), (1252, "cp1252"), (1253, "cp1253"), (1254, "cp1254"),
    (1255, "cp1255"), (1256, "cp1256"), (1257, "cp1257"), (1258, "cp1258"),
    (10000, "mac_roman"), (32768, "mac_roman"), (32769, "cp1252"),
]


def metade_alta(codec):
    r = []
    for b in range(0x80, 0x100):
        try:
            c = bytes([b]).decode(codec)
        except UnicodeDecodeError:
            c = "\ufffd"
        r.append(ord(c) if len(c) == 1 and ord(c) <= 0xFFFF else 0xFFFD)
    return r


def main():
    linhas = ["// Gerado por scripts/gerar_paginas_codigo.py; não editar à mão.",
              "// {número da página, caracteres dos bytes 80 a FF}"]
    for numero, codec in PAGINAS:
        valores = metade_alta(codec)
        corpo = ",".join("0x%04X" % v for v in valores)
        linhas.append("{%d, {%s}}," % (numero, corpo))
    with open("sheet/xls/xls_paginas_codigo_tabelas.inc", "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(linhas) + "\n")


if __name__ == "__main__":
    main()
