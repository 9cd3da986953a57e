// Os processos de referência da medição da execução, sobre a mesma pasta .xlsx:
//   orbe-piso-leitura piso PASTA.xlsx    só libzip (inflate) + expat com manipuladores vazios,
//                                         das partes que a leitura descompacta;
//   orbe-piso-leitura zlib PASTA.xlsx    só o inflate da zlib (pela libzip) das mesmas partes;
//   orbe-piso-leitura isal PASTA.xlsx    só o inflate da ISA-L (com o CRC, como a leitura o faz)
//                                         sobre os bytes compactados das mesmas partes;
//   orbe-piso-leitura leitor PASTA.xlsx  a camada de planilhas sozinha: o texto de cada célula,
//                                         uma vez, da linha 1 à última, colunas 1 a 49.
// Cada um roda num processo próprio, como orbe-validar, para que partida e saída entrem na conta.

#include <expat.h>
#include <isa-l/igzip_lib.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/pasta_trabalho.h"

namespace {

constexpr int kColunas = 49;

struct FecharZip {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FecharParte {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct LiberarExpat {
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

void XMLCALL inicioVazio(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL fimVazio(void*, const XML_Char*) {}
void XMLCALL textoVazio(void*, const XML_Char*, int) {}

// Inflate + expat vazio de uma parte; false se a parte falta ou o XML é recusado.
bool analisarParte(zip_t* zip, const char* nome, std::vector<char>& buf) {
    std::unique_ptr<zip_file_t, FecharParte> parte(zip_fopen(zip, nome, 0));
    if (!parte) return false;
    std::unique_ptr<XML_ParserStruct, LiberarExpat> xml(XML_ParserCreate(nullptr));
    XML_SetElementHandler(xml.get(), inicioVazio, fimVazio);
    XML_SetCharacterDataHandler(xml.get(), textoVazio);
    for (;;) {
        zip_int64_t n = zip_fread(parte.get(), buf.data(), buf.size());
        if (n < 0) return false;
        if (XML_Parse(xml.get(), buf.data(), static_cast<int>(n), n == 0) != XML_STATUS_OK) return false;
        if (n == 0) return true;
    }
}

// Só o inflate da zlib de uma parte, sem XML.
bool inflarZlib(zip_t* zip, const char* nome, std::vector<char>& buf) {
    std::unique_ptr<zip_file_t, FecharParte> parte(zip_fopen(zip, nome, 0));
    if (!parte) return false;
    for (;;) {
        const zip_int64_t n = zip_fread(parte.get(), buf.data(), buf.size());
        if (n < 0) return false;
        if (n == 0) return true;
    }
}

// Só o inflate da ISA-L de uma parte em deflate, sobre os bytes compactados que a libzip entrega.
bool inflarIsal(zip_t* zip, const char* nome, std::vector<char>& buf) {
    std::unique_ptr<zip_file_t, FecharParte> parte(zip_fopen(zip, nome, ZIP_FL_COMPRESSED));
    if (!parte) return false;
    std::vector<std::uint8_t> compactado(64 * 1024);
    inflate_state estado;
    isal_inflate_init(&estado);
    estado.crc_flag = ISAL_GZIP_NO_HDR;
    bool acabou = false;
    for (;;) {
        if (estado.avail_in == 0 && !acabou) {
            const zip_int64_t n = zip_fread(parte.get(), compactado.data(), compactado.size());
            if (n < 0) return false;
            acabou = n == 0;
            estado.next_in = compactado.data();
            estado.avail_in = static_cast<std::uint32_t>(n);
        }
        const auto capacidade = static_cast<std::uint32_t>(buf.size());
        estado.next_out = reinterpret_cast<std::uint8_t*>(buf.data());
        estado.avail_out = capacidade;
        const int r = isal_inflate(&estado);
        if (r != ISAL_DECOMP_OK && r != ISAL_END_INPUT && r != ISAL_OUT_OVERFLOW) return false;
        if (estado.block_state == ISAL_BLOCK_FINISH) return true;
        // Sem entrada e nada saiu: a parte acaba no meio do deflate.
        if (acabou && estado.avail_in == 0 && estado.avail_out == capacidade) return false;
    }
}

using Passo = bool (*)(zip_t*, const char*, std::vector<char>&);

// O passo sobre a planilha e a tabela de textos, como a leitura as descompacta.
int sobreAsPartes(const char* arquivo, Passo passo) {
    int erro = 0;
    std::unique_ptr<zip_t, FecharZip> zip(zip_open(arquivo, ZIP_RDONLY, &erro));
    if (!zip) return 1;
    std::vector<char> buf(256 * 1024);
    if (!passo(zip.get(), "xl/worksheets/sheet1.xml", buf)) return 1;
    if (zip_name_locate(zip.get(), "xl/sharedStrings.xml", 0) >= 0 && !passo(zip.get(), "xl/sharedStrings.xml", buf))
        return 1;
    return 0;
}

int piso(const char* arquivo) { return sobreAsPartes(arquivo, analisarParte); }

int leitor(const char* arquivo) {
    try {
        auto pasta = orbe::planilha::abrirPastaTrabalho(arquivo);
        std::size_t bytes = 0;
        int vazias = 0;
        // Até a primeira linha toda vazia: a planilha não diz o seu tamanho por esta interface.
        for (int l = 1; vazias == 0; ++l) {
            std::size_t antes = bytes;
            for (int c = 1; c <= kColunas; ++c) bytes += pasta->texto(l, c).size();
            if (bytes == antes) ++vazias;
        }
        std::printf("%zu\n", bytes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "piso") return piso(argv[2]);
    if (argc == 3 && std::string_view(argv[1]) == "leitor") return leitor(argv[2]);
    if (argc == 3 && std::string_view(argv[1]) == "zlib") return sobreAsPartes(argv[2], inflarZlib);
    if (argc == 3 && std::string_view(argv[1]) == "isal") return sobreAsPartes(argv[2], inflarIsal);
    std::fprintf(stderr, "Uso: %s piso|zlib|isal|leitor PASTA.xlsx\n", argv[0]);
    return 64;
}
