// A mesma interface de base/sistema.h sobre a API do Windows (a de POSIX é base/sistema.cpp).
// Caminhos vão ao sistema sempre em UTF-16 (as funções ...W), nunca pela página ANSI; os erros
// voltam como std::errc ou FalhaArquivo, e o texto deles sai de base/falhas_sistema.cpp.

#include "base/sistema.h"
#include "base/saida_padrao_fechada.h"
#include "base/temporario_anonimo.h"

#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <thread>
#include <vector>

#include "base/erro.h"
#include "base/sistema_proprio.h"

namespace orbe::sistema {

namespace {

// Um arquivo que outro programa abriu sem partilhar: o Windows não deixa gravá-lo nem trocá-lo.
bool codigoDeArquivoAberto(DWORD codigo) {
    return codigo == ERROR_SHARING_VIOLATION || codigo == ERROR_LOCK_VIOLATION || codigo == ERROR_USER_MAPPED_FILE;
}

// Códigos do Windows que têm equivalente POSIX viram std::errc (os de arquivo aberto por outro,
// FalhaArquivo::emUso): o vocabulário em português e quem compara com std::errc não precisam
// saber de qual sistema veio o erro.
std::error_code erroDoWindows(DWORD codigo) {
    using std::errc;
    auto generico = [](errc e) { return std::make_error_code(e); };
    if (codigoDeArquivoAberto(codigo)) return FalhaArquivo::emUso;
    switch (codigo) {
        case ERROR_SUCCESS: return {};
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return generico(errc::no_such_file_or_directory);
        case ERROR_ACCESS_DENIED: return generico(errc::permission_denied);
        case ERROR_WRITE_PROTECT: return generico(errc::read_only_file_system);
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return generico(errc::file_exists);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return generico(errc::no_space_on_device);
        case ERROR_TOO_MANY_OPEN_FILES: return generico(errc::too_many_files_open);
        case ERROR_FILENAME_EXCED_RANGE: return generico(errc::filename_too_long);
        case ERROR_DIRECTORY: return generico(errc::not_a_directory);
        case ERROR_NOT_SAME_DEVICE: return generico(errc::cross_device_link);
        case ERROR_DIR_NOT_EMPTY: return generico(errc::directory_not_empty);
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_GEN_FAILURE: return generico(errc::io_error);
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return generico(errc::not_enough_memory);
        case ERROR_INVALID_NAME: return generico(errc::invalid_argument);
        case ERROR_OPERATION_ABORTED: return generico(errc::interrupted);
        default: return {static_cast<int>(codigo), std::system_category()};
    }
}

std::error_code erroAtual() { return erroDoWindows(::GetLastError()); }

// "Caminho não encontrado" quando parte do caminho é um arquivo: o motivo certo é esse, como
// o ENOTDIR do POSIX.
std::error_code erroAoAbrir(const std::filesystem::path& caminho) {
    const DWORD codigo = ::GetLastError();
    if (codigo == ERROR_PATH_NOT_FOUND || codigo == ERROR_DIRECTORY) {
        for (auto acima = caminho.parent_path(); !acima.empty() && acima != acima.parent_path();
             acima = acima.parent_path()) {
            const DWORD atributos = ::GetFileAttributesW(acima.c_str());
            if (atributos == INVALID_FILE_ATTRIBUTES) continue;
            if (!(atributos & FILE_ATTRIBUTE_DIRECTORY)) return std::make_error_code(std::errc::not_a_directory);
            break;
        }
    }
    return erroDoWindows(codigo);
}

// Caminhos longos (mais de MAX_PATH) só passam com o prefixo \\?\, que pede um caminho
// absoluto com barras invertidas e sem "." nem "..".
std::wstring larga(const std::filesystem::path& caminho) {
    const std::wstring& nativo = caminho.native();
    if (nativo.size() < 240 || nativo.starts_with(L"\\\\?\\")) return nativo;
    std::error_code erro;
    std::filesystem::path absoluto = std::filesystem::absolute(caminho, erro);
    if (erro) return nativo;
    absoluto = absoluto.lexically_normal();
    absoluto.make_preferred();
    const std::wstring& a = absoluto.native();
    if (a.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + a.substr(2);
    return L"\\\\?\\" + a;
}

// HANDLE com fechamento garantido.
class Alca {
public:
    explicit Alca(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    Alca(const Alca&) = delete;
    Alca& operator=(const Alca&) = delete;
    Alca(Alca&& outra) noexcept : h_(outra.h_) { outra.h_ = INVALID_HANDLE_VALUE; }
    Alca& operator=(Alca&& outra) noexcept {
        if (this != &outra) {
            fechar();
            h_ = outra.h_;
            outra.h_ = INVALID_HANDLE_VALUE;
        }
        return *this;
    }
    ~Alca() { fechar(); }
    HANDLE get() const { return h_; }
    bool valida() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    std::error_code fechar() {
        if (!valida()) return {};
        const BOOL ok = ::CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
        return ok ? std::error_code{} : erroAtual();
    }

private:
    HANDLE h_;
};

constexpr DWORD kPartilhaTotal = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Alca abrir(const std::filesystem::path& caminho, DWORD acesso, DWORD partilha, DWORD disposicao, DWORD atributos) {
    return Alca(::CreateFileW(larga(caminho).c_str(), acesso, partilha, nullptr, disposicao, atributos, nullptr));
}

DWORD atributosDe(const std::filesystem::path& caminho) { return ::GetFileAttributesW(larga(caminho).c_str()); }


// O tipo de uma alça que não é arquivo comum em disco, como motivo de recusa.
std::error_code recusaPeloTipo(HANDLE h) {
    switch (::GetFileType(h)) {
        case FILE_TYPE_DISK: return {};
        case FILE_TYPE_PIPE: return FalhaArquivo::canal;
        default: return FalhaArquivo::dispositivo;
    }
}

// Marca de vida de um temporário ou de uma trava: a trava exclusiva de um byte muito além de
// qualquer conteúdo (as travas do Windows são obrigatórias: sobre os dados, impediriam a
// leitura e a gravação por outra alça, como a da biblioteca que grava a exportação).
constexpr DWORD kMarcaBaixa = 0xFFFFFFF0u;
constexpr DWORD kMarcaAlta = 0x7FFFFFFFu;

bool tomarMarca(HANDLE h) {
    OVERLAPPED onde{};
    onde.Offset = kMarcaBaixa;
    onde.OffsetHigh = kMarcaAlta;
    return ::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &onde) != 0;
}

// Apaga pelo próprio arquivo aberto (não por um nome que outro pode ter tomado): com a semântica
// POSIX do Windows 10 o nome some já; sem ela, quando a última alça fechar.
bool apagarAberto(HANDLE h) {
    FILE_DISPOSITION_INFO_EX posix{};
    posix.Flags = FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS;
    // FileDispositionInfoEx (21): o mingw só o declara para um _WIN32_WINNT que não existe.
    constexpr auto kDisposicaoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
    if (::SetFileInformationByHandle(h, kDisposicaoEx, &posix, sizeof posix)) return true;
    FILE_DISPOSITION_INFO classico{};
    classico.DeleteFile = TRUE;
    return ::SetFileInformationByHandle(h, FileDispositionInfo, &classico, sizeof classico) != 0;
}

bool pendenteDeRemocao(HANDLE h) {
    FILE_STANDARD_INFO info{};
    return ::GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info) && info.DeletePending;
}

// Outro segura uma trava exclusiva (LockFileEx) em algum trecho do arquivo? O Windows não
// lista as travas: a prova pede uma trava partilhada do arquivo inteiro, sem esperar, e a solta
// logo. Partilhada não choca com a de outra consulta ao mesmo tempo (duas execuções não se
// acusam), só com a exclusiva de quem tem o arquivo.
bool travadoPorOutro(HANDLE h) {
    OVERLAPPED inicio{};
    if (::LockFileEx(h, LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &inicio)) {
        OVERLAPPED solta{};
        ::UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &solta);
        return false;
    }
    return ::GetLastError() == ERROR_LOCK_VIOLATION;
}

// FILETIME (intervalos de 100 ns desde 1601) em nanossegundos desde 1970, como no POSIX.
std::int64_t nanossegundos(const FILETIME& t) {
    constexpr std::int64_t kDe1601a1970 = 116444736000000000;
    const std::uint64_t intervalos = (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    return (static_cast<std::int64_t>(intervalos) - kDe1601a1970) * 100;
}

DataHora dataHoraDeSystemTime(const SYSTEMTIME& t) {
    DataHora dh;
    dh.data = {t.wYear, t.wMonth, t.wDay};
    dh.hora = t.wHour;
    dh.minuto = t.wMinute;
    dh.segundo = t.wSecond > 59 ? 59 : t.wSecond;
    dh.milissegundo = t.wMilliseconds;
    return dh;
}

Identidade identidadeDe(const BY_HANDLE_FILE_INFORMATION& info) {
    Identidade id;
    id.tamanho = (static_cast<std::uintmax_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    id.modificacaoNs = nanossegundos(info.ftLastWriteTime);
    id.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id.dispositivo = info.dwVolumeSerialNumber;
    return id;
}

// Gravação e leitura numa posição dada, como pwrite e pread.
bool escreverEm(HANDLE h, std::uint64_t posicao, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD parte = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        OVERLAPPED onde{};
        onde.Offset = static_cast<DWORD>(posicao);
        onde.OffsetHigh = static_cast<DWORD>(posicao >> 32);
        DWORD escritos = 0;
        if (!::WriteFile(h, bytes.data(), parte, &escritos, &onde)) return false;
        bytes.remove_prefix(escritos);
        posicao += escritos;
    }
    return true;
}

std::error_code lerNaPosicao(HANDLE h, std::uint64_t posicao, char* destino, std::size_t tamanho, std::size_t& lidos) {
    lidos = 0;
    while (lidos < tamanho) {
        const std::size_t falta = tamanho - lidos;
        const DWORD parte = falta > (1u << 30) ? (1u << 30) : static_cast<DWORD>(falta);
        OVERLAPPED onde{};
        const std::uint64_t em = posicao + lidos;
        onde.Offset = static_cast<DWORD>(em);
        onde.OffsetHigh = static_cast<DWORD>(em >> 32);
        DWORD n = 0;
        if (!::ReadFile(h, destino + lidos, parte, &n, &onde)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            return erroAtual();
        }
        if (n == 0) break;
        lidos += n;
    }
    return {};
}

std::wstring largaDeUtf8(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring r(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), r.data(), n);
    return r;
}

std::string utf8DeLarga(std::wstring_view larga) {
    if (larga.empty()) return {};
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, larga.data(), static_cast<int>(larga.size()), nullptr, 0, nullptr, nullptr);
    std::string r(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, larga.data(), static_cast<int>(larga.size()), r.data(), n, nullptr, nullptr);
    return r;
}

// Um argumento na linha de comando que CommandLineToArgvW (e o C runtime) leem de volta
// igual: aspas em volta quando preciso, barras invertidas antes de aspas dobradas.
void acrescentarArgumento(std::wstring& linha, std::wstring_view argumento) {
    if (!linha.empty()) linha += L' ';
    if (!argumento.empty() && argumento.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
        linha += argumento;
        return;
    }
    linha += L'"';
    std::size_t barras = 0;
    for (wchar_t c : argumento) {
        if (c == L'\\') {
            ++barras;
            continue;
        }
        if (c == L'"') linha.append(barras * 2 + 1, L'\\');
        else linha.append(barras, L'\\');
        barras = 0;
        linha += c;
    }
    linha.append(barras * 2, L'\\');  // as do fim não podem escapar a aspa que fecha
    linha += L'"';
}

}  // namespace

std::filesystem::path pastaDoExecutavel() {
    std::wstring nome(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, nome.data(), static_cast<DWORD>(nome.size()));
        if (n == 0) {
            throw Erro("Não foi possível localizar a pasta do programa: " + motivoEmPortugues(erroAtual()) + ".");
        }
        if (n < nome.size()) {
            nome.resize(n);
            return std::filesystem::path(nome).parent_path();
        }
        nome.resize(nome.size() * 2);
    }
}

bool proprio::presoPorOutro(const std::filesystem::path& caminho, Sonda* sonda) {
    if (sondar(sonda, Operacao::abrir, caminho)) return true;
    const DWORD atributos = atributosDe(caminho);
    // Partilhando tudo: um leitor de passagem (antivírus, indexação, outra consulta) não conta,
    // mas um programa que abriu o arquivo negando a escrita (a planilha aberta para edição)
    // faz a abertura falhar por violação de partilha. Uma pasta não abre para ler e gravar.
    Alca h = (atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY))
                 ? Alca()
                 : abrir(caminho, GENERIC_READ | GENERIC_WRITE, kPartilhaTotal, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    return !h.valida() || travadoPorOutro(h.get());
}

DataHora horaGravacaoUtc(const std::filesystem::path& caminho) {
    WIN32_FILE_ATTRIBUTE_DATA dados{};
    SYSTEMTIME utc{};
    if (!::GetFileAttributesExW(larga(caminho).c_str(), GetFileExInfoStandard, &dados) ||
        !::FileTimeToSystemTime(&dados.ftLastWriteTime, &utc)) {
        throw Erro("Não foi possível obter a hora de gravação de \"" + caminhoParaMensagem(caminho) + "\": " +
                   motivoEmPortugues(erroAtual()) + ".");
    }
    return dataHoraDeSystemTime(utc);
}

std::optional<Identidade> identidadeArquivo(const std::filesystem::path& caminho, Sonda* sonda) {
    if (sondar(sonda, Operacao::consultar, caminho)) return std::nullopt;
    // Só atributos: não conflita com quem tem o arquivo aberto, seja qual for a partilha dele.
    Alca h = abrir(caminho, FILE_READ_ATTRIBUTES, kPartilhaTotal, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!h.valida() || !::GetFileInformationByHandle(h.get(), &info)) return std::nullopt;
    return identidadeDe(info);
}

TipoCaminho tipoDoCaminho(const std::filesystem::path& caminho, std::error_code& erro, bool seguirLigacoes) {
    erro.clear();
    DWORD atributos = atributosDe(caminho);
    if (atributos == INVALID_FILE_ATTRIBUTES) {
        const DWORD codigo = ::GetLastError();
        if (codigo != ERROR_FILE_NOT_FOUND && codigo != ERROR_PATH_NOT_FOUND && codigo != ERROR_INVALID_NAME)
            erro = erroDoWindows(codigo);
        return TipoCaminho::Nenhum;
    }
    if (atributos & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (!seguirLigacoes) return TipoCaminho::Ligacao;
        // O alvo da ligação: sem ele, o caminho não leva a nada.
        Alca h = abrir(caminho, FILE_READ_ATTRIBUTES, kPartilhaTotal, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
        BY_HANDLE_FILE_INFORMATION info{};
        if (!h.valida() || !::GetFileInformationByHandle(h.get(), &info)) return TipoCaminho::Nenhum;
        atributos = info.dwFileAttributes;
    }
    if (atributos & FILE_ATTRIBUTE_DIRECTORY) return TipoCaminho::Pasta;
    if (atributos & FILE_ATTRIBUTE_DEVICE) return TipoCaminho::Outro;
    return TipoCaminho::Arquivo;
}

std::error_code listarPasta(const std::filesystem::path& pasta, std::vector<std::filesystem::path>& itens,
                            Sonda* sonda) {
    itens.clear();
    if (const auto falha = sondar(sonda, Operacao::listar, pasta)) return falha;
    WIN32_FIND_DATAW achado{};
    const std::wstring procura = larga(pasta.empty() ? std::filesystem::path(L".") : pasta) + L"\\*";
    HANDLE busca = ::FindFirstFileExW(procura.c_str(), FindExInfoBasic, &achado, FindExSearchNameMatch, nullptr, 0);
    if (busca == INVALID_HANDLE_VALUE) {
        if (::GetLastError() == ERROR_FILE_NOT_FOUND) return {};  // pasta vazia (nem "." numa raiz)
        return erroAoAbrir(pasta);
    }
    std::error_code erro;
    do {
        const std::wstring_view nome(achado.cFileName);
        if (nome == L"." || nome == L"..") continue;
        itens.push_back(pasta / std::filesystem::path(std::wstring(nome)));
    } while (::FindNextFileW(busca, &achado));
    if (::GetLastError() != ERROR_NO_MORE_FILES) erro = erroAtual();
    ::FindClose(busca);
    return erro;
}

std::error_code criarPastas(const std::filesystem::path& pasta) {
    if (pasta.empty() || ehPasta(pasta)) return {};
    const auto acima = pasta.parent_path();
    if (acima != pasta && !acima.empty() && acima != acima.root_path())
        if (const auto erro = criarPastas(acima)) return erro;
    if (::CreateDirectoryW(larga(pasta).c_str(), nullptr) || (::GetLastError() == ERROR_ALREADY_EXISTS && ehPasta(pasta)))
        return {};
    return erroAoAbrir(pasta);
}

std::error_code apagarArquivo(const std::filesystem::path& caminho, Sonda* sonda) {
    if (const auto falha = sondar(sonda, Operacao::apagar, caminho)) return falha;
    if (::DeleteFileW(larga(caminho).c_str())) return {};
    const DWORD codigo = ::GetLastError();
    if (codigo == ERROR_FILE_NOT_FOUND) return {};
    return erroDoWindows(codigo);
}

std::filesystem::path caminhoAbsoluto(const std::filesystem::path& caminho) {
    const std::wstring& nativo = caminho.native();
    std::wstring absoluto(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFullPathNameW(nativo.c_str(), static_cast<DWORD>(absoluto.size()), absoluto.data(), nullptr);
        if (n == 0) return caminho;
        if (n < absoluto.size()) {
            absoluto.resize(n);
            return std::filesystem::path(absoluto);
        }
        absoluto.resize(n);
    }
}

std::filesystem::path pastaTemporariaDoSistema() {
    std::wstring pasta(MAX_PATH + 1, L'\0');
    const DWORD n = ::GetTempPathW(static_cast<DWORD>(pasta.size()), pasta.data());
    if (n == 0 || n >= pasta.size()) return {};
    pasta.resize(n);
    return ehPasta(pasta) ? std::filesystem::path(pasta) : std::filesystem::path();
}

// ---- ArquivoLeitura ----

struct ArquivoLeitura::Estado {
    Alca h;
    std::filesystem::path caminho;  // para a sonda
};

ArquivoLeitura::ArquivoLeitura(const std::filesystem::path& caminho, std::error_code& erro, Sonda* sonda)
    : sonda_(sonda) {
    erro.clear();
    if ((erro = sondar(sonda_, Operacao::abrir, caminho))) return;
    if (ehPasta(caminho)) {
        erro = std::make_error_code(std::errc::is_a_directory);
        return;
    }
    // Partilhando tudo: a planilha aberta no programa de planilhas continua legível, e salvá-la
    // lá (trocar o arquivo) não é impedido; esta alça continua no arquivo que abriu.
    Alca h = abrir(caminho, GENERIC_READ, kPartilhaTotal, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
    if (!h.valida()) {
        erro = erroAoAbrir(caminho);
        return;
    }
    if ((erro = recusaPeloTipo(h.get()))) return;
    estado_ = std::make_unique<Estado>(Estado{std::move(h), sonda_ ? caminho : std::filesystem::path()});
}

ArquivoLeitura::~ArquivoLeitura() = default;
ArquivoLeitura::ArquivoLeitura(ArquivoLeitura&&) noexcept = default;
ArquivoLeitura& ArquivoLeitura::operator=(ArquivoLeitura&&) noexcept = default;

std::error_code ArquivoLeitura::identidade(Identidade& saida) const {
    if (!estado_) return std::make_error_code(std::errc::bad_file_descriptor);
    if (const auto falha = sondar(sonda_, Operacao::consultar, estado_->caminho)) return falha;
    // Apagado por outro enquanto aberto: o nome ainda pode mostrá-lo até esta alça fechar, mas
    // o arquivo já não é o da pasta.
    if (pendenteDeRemocao(estado_->h.get())) return std::make_error_code(std::errc::no_such_file_or_directory);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(estado_->h.get(), &info)) return erroAtual();
    saida = identidadeDe(info);
    return {};
}

std::error_code ArquivoLeitura::tamanho(std::uint64_t& saida) const {
    if (!estado_) return std::make_error_code(std::errc::bad_file_descriptor);
    LARGE_INTEGER t{};
    if (!::GetFileSizeEx(estado_->h.get(), &t)) return erroAtual();
    saida = static_cast<std::uint64_t>(t.QuadPart);
    return {};
}

// ---- Gravação por substituição ----

std::error_code conferirDestino(const std::filesystem::path& destino, Sonda* sonda) {
    if (const auto falha = sondar(sonda, Operacao::consultar, destino)) return falha;
    const DWORD atributos = atributosDe(destino);
    if (atributos == INVALID_FILE_ATTRIBUTES) {
        const DWORD codigo = ::GetLastError();
        if (codigo == ERROR_FILE_NOT_FOUND) return {};
        if (codigo != ERROR_PATH_NOT_FOUND) return erroDoWindows(codigo);
        ::SetLastError(codigo);
        return erroAoAbrir(destino);
    }
    if (atributos & FILE_ATTRIBUTE_DIRECTORY) return std::make_error_code(std::errc::is_a_directory);
    if (atributos & FILE_ATTRIBUTE_READONLY) return FalhaArquivo::somenteLeitura;
    // Um dispositivo ("NUL", "COM1") no lugar do arquivo.
    Alca h = abrir(destino, FILE_READ_ATTRIBUTES, kPartilhaTotal, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (h.valida()) return recusaPeloTipo(h.get());
    return {};
}

std::error_code criarArquivoVazio(const std::filesystem::path& caminho, Sonda* sonda) {
    if (const auto falha = sondar(sonda, Operacao::criar, caminho)) return falha;
    Alca h = abrir(caminho, GENERIC_WRITE, kPartilhaTotal, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    return h.valida() ? std::error_code{} : erroAoAbrir(caminho);
}

struct ArquivoTemporario::Estado {
    Alca h;
    std::filesystem::path caminho;
    std::uint64_t fim = 0;
    bool entregue = false;
};

namespace {

// Cria o arquivo novo com a marca de vida; em erro nada fica no disco. Sem pedir o acesso de
// remoção: o C runtime (a biblioteca que grava a exportação pelo nome) abre sem partilhá-lo,
// e o recusaria; o temporário sai pelo nome.
// Oculto enquanto é temporário: não aparece no Explorer durante a execução.
std::error_code criarComMarca(const std::filesystem::path& caminho, Alca& h) {
    h = abrir(caminho, GENERIC_READ | GENERIC_WRITE, kPartilhaTotal, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN);
    if (!h.valida()) {
        std::error_code erro = erroAoAbrir(caminho);
        // Criar na pasta negado: é a pasta que não aceita arquivos.
        if (erro == std::errc::permission_denied) erro = FalhaArquivo::pastaSemGravacao;
        return erro;
    }
    if (!tomarMarca(h.get())) {
        const auto erro = erroAtual();
        h.fechar();
        ::DeleteFileW(larga(caminho).c_str());
        return erro;
    }
    return {};
}

// Tira o atributo oculto pela alça: antes da troca (o destino o herdaria) e antes de uma
// biblioteca abrir o temporário pelo nome (o Windows recusa recriar um arquivo oculto).
bool tirarOculto(HANDLE h) {
    FILE_BASIC_INFO basico{};  // datas em zero: ficam como estão
    basico.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return ::SetFileInformationByHandle(h, FileBasicInfo, &basico, sizeof basico) != 0;
}

// O temporário não entregue sai: fecha (a marca vai junto) e apaga pelo nome, que só ele usa.
void descartar(Alca& h, const std::filesystem::path& caminho, Sonda* sonda) {
    h.fechar();
    if (!sondar(sonda, Operacao::apagar, caminho)) ::DeleteFileW(larga(caminho).c_str());
}

// O destino aberto por outro programa sem partilhar a remoção (o relatório no navegador, a
// cópia CSV na planilha): o Windows não deixa trocá-lo. Antivírus e indexação o abrem por
// instantes: umas poucas tentativas separam isso de um programa que o mantém aberto.
// A troca com a semântica POSIX (Windows 10 1709 em diante, NTFS): o destino aberto por quem
// partilha a remoção (a grade da própria janela lendo o arquivo de críticas) é trocado como no
// Linux, e quem o tinha aberto continua no arquivo antigo. Falso se o sistema não a tem.
bool trocarComSemanticaPosix(const std::wstring& de, const std::wstring& para, DWORD& codigo) {
    Alca origem(::CreateFileW(de.c_str(), DELETE | SYNCHRONIZE, kPartilhaTotal, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!origem.valida()) {
        codigo = ::GetLastError();
        return false;
    }
    // FILE_RENAME_INFO com Flags no lugar de ReplaceIfExists (FileRenameInfoEx, 22); o mingw
    // não declara a forma nova.
    struct Renomeacao {
        DWORD flags;
        HANDLE pastaRaiz;
        DWORD bytesNome;
        WCHAR nome[1];
    };
    constexpr DWORD kSubstituir = 0x1;       // FILE_RENAME_FLAG_REPLACE_IF_EXISTS
    constexpr DWORD kSemanticaPosix = 0x2;   // FILE_RENAME_FLAG_POSIX_SEMANTICS
    const std::wstring completo = para.starts_with(LR"(\\?\)") ? para : LR"(\\?\)" + para;
    std::vector<unsigned char> bloco(sizeof(Renomeacao) + completo.size() * sizeof(WCHAR));
    auto* info = reinterpret_cast<Renomeacao*>(bloco.data());
    info->flags = kSubstituir | kSemanticaPosix;
    info->pastaRaiz = nullptr;
    info->bytesNome = static_cast<DWORD>(completo.size() * sizeof(WCHAR));
    std::memcpy(info->nome, completo.c_str(), (completo.size() + 1) * sizeof(WCHAR));
    constexpr auto kRenomeacaoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
    if (::SetFileInformationByHandle(origem.get(), kRenomeacaoEx, info, static_cast<DWORD>(bloco.size()))) return true;
    codigo = ::GetLastError();
    return false;
}

// A troca pelo nome com MOVEFILE_WRITE_THROUGH vem primeiro: é ela que leva a entrada da pasta ao
// disco antes de voltar (o Windows não força pastas à parte). `direta` diz se foi ela.
std::error_code trocarPeloDestino(const std::filesystem::path& origem, const std::filesystem::path& destino,
                                  bool& direta) {
    constexpr DWORD kModoTroca = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    direta = false;
    const std::wstring de = larga(origem);
    const std::wstring para = larga(destino);
    // O caminho absoluto, para a troca pela alça (que não resolve nomes relativos).
    std::error_code semAbsoluto;
    const std::wstring paraAbsoluto = larga(std::filesystem::absolute(destino, semAbsoluto).lexically_normal().make_preferred());
    DWORD codigo = ERROR_SUCCESS;
    for (int tentativa = 0; tentativa < 10; ++tentativa) {
        if (::MoveFileExW(de.c_str(), para.c_str(), kModoTroca)) {
            direta = (kModoTroca & MOVEFILE_WRITE_THROUGH) != 0;
            return {};
        }
        codigo = ::GetLastError();
        // O destino aberto por quem partilha a remoção (a grade da janela lendo o arquivo de
        // críticas) só se troca com a semântica POSIX; o motivo que vale é o do MoveFileExW.
        DWORD codigoPosix = ERROR_SUCCESS;
        if (!semAbsoluto && trocarComSemanticaPosix(de, paraAbsoluto, codigoPosix)) return {};
        if (codigo != ERROR_ACCESS_DENIED && !codigoDeArquivoAberto(codigo)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (codigo == ERROR_ACCESS_DENIED && existe(destino) && !ehPasta(destino)) {
        // "Acesso negado" do MoveFileExW também é o destino aberto sem partilhar a remoção.
        Alca prova = abrir(destino, DELETE, kPartilhaTotal, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
        if (!prova.valida() && codigoDeArquivoAberto(::GetLastError())) return FalhaArquivo::emUso;
    }
    return erroDoWindows(codigo);
}

}  // namespace

ArquivoTemporario::ArquivoTemporario(const std::filesystem::path& caminho, std::error_code& erro, Sonda* sonda)
    : sonda_(sonda) {
    Alca h;
    if ((erro = sondar(sonda_, Operacao::criar, caminho))) return;
    erro = criarComMarca(caminho, h);
    if (erro) return;
    estado_ = std::make_unique<Estado>(Estado{std::move(h), caminho, 0, false});
}

ArquivoTemporario::~ArquivoTemporario() {
    if (estado_ && !estado_->entregue) descartar(estado_->h, estado_->caminho, sonda_);
}

ArquivoTemporario::ArquivoTemporario(ArquivoTemporario&&) noexcept = default;
ArquivoTemporario& ArquivoTemporario::operator=(ArquivoTemporario&& outro) noexcept {
    if (this != &outro) {
        if (estado_ && !estado_->entregue) descartar(estado_->h, estado_->caminho, sonda_);
        estado_ = std::move(outro.estado_);
        sonda_ = outro.sonda_;
    }
    return *this;
}

const std::filesystem::path& ArquivoTemporario::caminho() const {
    static const std::filesystem::path nenhum;
    return estado_ ? estado_->caminho : nenhum;
}

std::error_code ArquivoTemporario::escrever(std::string_view bytes) {
    if (!estado_ || estado_->entregue) return std::make_error_code(std::errc::bad_file_descriptor);
    return pelaSonda(sonda_, Operacao::escrever, estado_->caminho, [&]() -> std::error_code {
        // Acrescenta no fim de verdade: outra alça (a da biblioteca) pode ter gravado o arquivo.
        LARGE_INTEGER tamanho{};
        if (::GetFileSizeEx(estado_->h.get(), &tamanho)) estado_->fim = static_cast<std::uint64_t>(tamanho.QuadPart);
        if (!escreverEm(estado_->h.get(), estado_->fim, bytes)) return erroAtual();
        estado_->fim += bytes.size();
        return {};
    });
}

std::error_code ArquivoTemporario::ler(std::uint64_t posicao, char* destino, std::size_t tamanho,
                                       std::size_t& lidos) {
    lidos = 0;
    if (!estado_ || estado_->entregue) return std::make_error_code(std::errc::bad_file_descriptor);
    return lerNaPosicao(estado_->h.get(), posicao, destino, tamanho, lidos);
}

std::error_code ArquivoTemporario::mostrar() {
    if (!estado_ || estado_->entregue) return std::make_error_code(std::errc::bad_file_descriptor);
    return tirarOculto(estado_->h.get()) ? std::error_code{} : erroAtual();
}

std::error_code ArquivoTemporario::substituir(const std::filesystem::path& destino) {
    if (const auto erro = mostrar()) return erro;
    if (const auto erro = pelaSonda(sonda_, Operacao::forcar, estado_->caminho, [&] {
            return ::FlushFileBuffers(estado_->h.get()) ? std::error_code{} : erroAtual();
        }))
        return erro;
    bool direta = false;
    if (const auto erro = pelaSonda(sonda_, Operacao::renomear, destino,
                                    [&] { return trocarPeloDestino(estado_->caminho, destino, direta); }))
        return erro;
    estado_->entregue = true;
    estado_->h.fechar();
    // A troca direta já levou a pasta ao disco: é o passo que no POSIX é o fsync da pasta.
    if (direta) (void)sondar(sonda_, Operacao::sincronizarPasta, destino.parent_path());
    return {};
}

bool removerTemporarioAbandonado(const std::filesystem::path& caminho) {
    Alca h = abrir(caminho, GENERIC_READ | DELETE, kPartilhaTotal, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
    if (!h.valida() || recusaPeloTipo(h.get()) || ehPasta(caminho)) return false;
    // Quem grava segura a marca até o fim: conseguir tomá-la quer dizer que ninguém mais grava.
    if (!tomarMarca(h.get())) return false;
    return apagarAberto(h.get());
}

// ---- TravaExclusiva ----

struct TravaExclusiva::Estado {
    Alca h;
};

TravaExclusiva::TravaExclusiva(const std::filesystem::path& arquivo, std::error_code& erro, Sonda* sonda) {
    erro.clear();
    if ((erro = sondar(sonda, Operacao::criar, arquivo)) || (erro = sondar(sonda, Operacao::travar, arquivo))) return;
    // Quem solta apaga o arquivo: um arquivo pendente de remoção não serve, e a tentativa
    // recomeça com o que estiver no nome.
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
        // Oculta quando criada aqui (uma trava que já existe fica como está).
        Alca h = abrir(arquivo, GENERIC_READ | GENERIC_WRITE | DELETE, kPartilhaTotal, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_HIDDEN);
        if (!h.valida()) {
            // Acesso negado enquanto o arquivo anterior ainda está pendente de remoção.
            if (::GetLastError() == ERROR_ACCESS_DENIED && tentativa < 15 && !ehPasta(arquivo)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            erro = erroAoAbrir(arquivo);
            return;
        }
        // A limpeza de outro processo segura a marca de um arquivo abandonado por um instante:
        // umas poucas tentativas curtas a distinguem de uma execução viva, que a segura até o fim.
        for (int tentativaTrava = 0; !tomarMarca(h.get()); ++tentativaTrava) {
            if (::GetLastError() != ERROR_LOCK_VIOLATION || tentativaTrava == 4) {
                erro = ::GetLastError() == ERROR_LOCK_VIOLATION ? std::error_code(FalhaArquivo::travado) : erroAtual();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if ((erro = sondar(sonda, Operacao::consultar, arquivo))) return;
        if (!pendenteDeRemocao(h.get())) {
            estado_ = std::make_unique<Estado>(Estado{std::move(h)});
            return;
        }
    }
    erro = FalhaArquivo::travado;
}

TravaExclusiva::~TravaExclusiva() {
    // Apaga antes de soltar (a marca sai quando a alça fecha).
    if (estado_) apagarAberto(estado_->h.get());
}

TravaExclusiva::TravaExclusiva(TravaExclusiva&&) noexcept = default;
TravaExclusiva& TravaExclusiva::operator=(TravaExclusiva&& outra) noexcept {
    if (this != &outra) {
        TravaExclusiva soltar(std::move(*this));
        estado_ = std::move(outra.estado_);
    }
    return *this;
}

std::size_t ArquivoLeitura::lerEm(std::uint64_t posicao, char* destino, std::size_t n, std::error_code& erro) const {
    std::size_t lidos = 0;
    if (!estado_) {
        erro = std::make_error_code(std::errc::bad_file_descriptor);
        return 0;
    }
    if ((erro = sondar(sonda_, Operacao::ler, estado_->caminho))) return 0;
    if (const auto falha = lerNaPosicao(estado_->h.get(), posicao, destino, n, lidos)) erro = falha;
    return lidos;
}

bool iniciarPrograma(const std::string& programa, const std::filesystem::path& argumento) {
    std::wstring linha;
    acrescentarArgumento(linha, largaDeUtf8(programa));
    acrescentarArgumento(linha, argumento.native());
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION processo{};
    // Sem herdar alças; o programa é procurado como o CreateProcessW procura (pasta do
    // executável, pasta atual, pastas do sistema, PATH), com ".exe" quando falta extensão.
    if (!::CreateProcessW(nullptr, linha.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, nullptr,
                          nullptr, &inicio, &processo)) {
        return false;
    }
    // Sem esperar: o Windows não deixa zumbis, basta largar as alças.
    ::CloseHandle(processo.hThread);
    ::CloseHandle(processo.hProcess);
    return true;
}

bool abrirComProgramaDoAmbiente(const std::filesystem::path& caminho) {
    // O ShellExecute pode precisar de COM nesta thread; S_FALSE/RPC_E_CHANGED_MODE servem igual.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const HINSTANCE r = ::ShellExecuteW(nullptr, L"open", caminho.native().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (SUCCEEDED(com)) ::CoUninitialize();
    return reinterpret_cast<INT_PTR>(r) > 32;
}

// A vigia: uma leitura assíncrona de ReadDirectoryChangesW sempre pendente sobre a pasta; cada
// consulta só olha, sem esperar, se ela terminou (e pede a próxima).
struct VigiaArquivos::Estado {
    Alca pasta;
    Alca evento{nullptr};
    OVERLAPPED pedido{};
    bool pendente = false;
    bool confiavel = false;
    std::vector<std::wstring> nomes;
    alignas(DWORD) unsigned char eventos[64 * 1024];

    static constexpr DWORD kFiltro = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                     FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                     FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_CREATION;

    bool pedir() {
        ::ResetEvent(evento.get());
        pedido = {};
        pedido.hEvent = evento.get();
        pendente = ::ReadDirectoryChangesW(pasta.get(), eventos, sizeof eventos, FALSE, kFiltro, nullptr, &pedido,
                                           nullptr) != 0;
        return pendente;
    }

    bool nomeVigiado(std::wstring_view nome) const {
        if (nomes.empty()) return true;
        // Nomes no Windows não distinguem maiúsculas: "VRT1.DLL" é a mesma lista.
        for (const std::wstring& vigiado : nomes)
            if (::CompareStringOrdinal(nome.data(), static_cast<int>(nome.size()), vigiado.data(),
                                       static_cast<int>(vigiado.size()), TRUE) == CSTR_EQUAL)
                return true;
        return false;
    }

    // Verdadeiro se algum evento entregue toca um nome vigiado.
    bool examinar(DWORD bytes) const {
        if (bytes == 0) return true;  // a fila transbordou: não há como saber o que mudou
        bool mudou = false;
        for (DWORD pos = 0;;) {
            FILE_NOTIFY_INFORMATION info;
            std::memcpy(&info, eventos + pos, offsetof(FILE_NOTIFY_INFORMATION, FileName));
            std::wstring nome(info.FileNameLength / sizeof(wchar_t), L'\0');
            std::memcpy(nome.data(), eventos + pos + offsetof(FILE_NOTIFY_INFORMATION, FileName), info.FileNameLength);
            if (nomeVigiado(nome)) mudou = true;
            if (info.NextEntryOffset == 0) break;
            pos += info.NextEntryOffset;
            if (pos + offsetof(FILE_NOTIFY_INFORMATION, FileName) > bytes) break;
        }
        return mudou;
    }

    ~Estado() {
        if (pendente && pasta.valida()) {
            ::CancelIoEx(pasta.get(), &pedido);
            DWORD ignorado = 0;
            ::GetOverlappedResult(pasta.get(), &pedido, &ignorado, TRUE);
        }
    }
};

VigiaArquivos::VigiaArquivos(const std::filesystem::path& pasta, std::vector<std::string> nomes)
    : estado_(std::make_unique<Estado>()) {
    Estado& e = *estado_;
    for (const std::string& n : nomes) e.nomes.push_back(largaDeUtf8(n));
    e.pasta = abrir(pasta, FILE_LIST_DIRECTORY, kPartilhaTotal, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED);
    e.evento = Alca(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!e.pasta.valida() || !e.evento.valida()) return;
    e.confiavel = e.pedir();
}

VigiaArquivos::~VigiaArquivos() = default;

void VigiaArquivos::vigiar(const std::filesystem::path& arquivo) {
    // A vigia da pasta já vê o arquivo; uma ligação que leva a outra pasta escaparia dela, e
    // então não há como saber: toda consulta responde "mudou".
    std::error_code erro;
    if (!std::filesystem::is_symlink(arquivo, erro)) return;
    const auto alvo = std::filesystem::canonical(arquivo, erro);
    const auto pasta = std::filesystem::canonical(arquivo.parent_path(), erro);
    if (erro || alvo.parent_path() != pasta || alvo.filename() != arquivo.filename()) estado_->confiavel = false;
}

bool VigiaArquivos::houveMudanca() {
    Estado& e = *estado_;
    if (!e.confiavel) return true;
    bool mudou = false;
    for (;;) {
        DWORD bytes = 0;
        if (!::GetOverlappedResult(e.pasta.get(), &e.pedido, &bytes, FALSE)) {
            if (::GetLastError() == ERROR_IO_INCOMPLETE) return mudou;
            // A pasta sumiu ou foi trocada: dali em diante não há como saber.
            e.pendente = false;
            e.confiavel = false;
            return true;
        }
        e.pendente = false;
        if (e.examinar(bytes)) mudou = true;
        if (!e.pedir()) {
            e.confiavel = false;
            return true;
        }
    }
}

std::filesystem::path caminhoDeUtf8(std::string_view utf8) { return std::filesystem::path(largaDeUtf8(utf8)); }

std::string utf8DoCaminho(const std::filesystem::path& caminho) { return utf8DeLarga(caminho.native()); }

std::vector<std::string> argumentosDoPrograma(int argc, char** argv) {
    int quantos = 0;
    LPWSTR* largos = ::CommandLineToArgvW(::GetCommandLineW(), &quantos);
    if (largos == nullptr) return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
    std::vector<std::string> argumentos;
    for (int i = 1; i < quantos; ++i) argumentos.push_back(utf8DeLarga(largos[i]));
    ::LocalFree(largos);
    return argumentos;
}

namespace {

// A página do console antes do programa, para o tratador de Ctrl+C e do fechamento do console:
// o Windows chama o tratador numa linha de execução sua, sem argumento nosso, então ela fica
// aqui (uma por processo, como o próprio console).
std::atomic<unsigned> paginaParaRestaurar{0};

BOOL WINAPI restaurarPaginaNoSinal(DWORD) {
    if (const unsigned pagina = paginaParaRestaurar.load(); pagina != 0) ::SetConsoleOutputCP(pagina);
    return FALSE;  // o tratador seguinte (o do sistema, no fim) encerra o programa como sempre
}

}  // namespace

// Ctrl+C, Ctrl+Break ou o console fechado encerram o programa sem passar pelo destrutor: o
// tratador devolve a página antes, e o prompt do usuário não fica em 65001.
ConsoleUtf8::ConsoleUtf8() : paginaAnterior_(::GetConsoleOutputCP()) {
    if (paginaAnterior_ == 0 || paginaAnterior_ == CP_UTF8) return;
    paginaParaRestaurar.store(paginaAnterior_);
    ::SetConsoleCtrlHandler(restaurarPaginaNoSinal, TRUE);
    ::SetConsoleOutputCP(CP_UTF8);
}

ConsoleUtf8::~ConsoleUtf8() {
    if (paginaAnterior_ == 0 || paginaAnterior_ == CP_UTF8) return;
    ::SetConsoleOutputCP(paginaAnterior_);
    ::SetConsoleCtrlHandler(restaurarPaginaNoSinal, FALSE);
    paginaParaRestaurar.store(0);
}

std::filesystem::path pastaDoUsuario() {
    PWSTR local = nullptr;
    std::filesystem::path base;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &local)) && local) {
        base = std::filesystem::path(local);
    } else if (const wchar_t* variavel = ::_wgetenv(L"LOCALAPPDATA"); variavel && variavel[0] != L'\0') {
        base = std::filesystem::path(variavel);
    }
    ::CoTaskMemFree(local);
    if (base.empty()) throw Erro("Não foi possível achar a pasta de dados do usuário (LOCALAPPDATA).");
    return base / L"OrbeValidador";
}

bool pastaPermiteGravar(const std::filesystem::path& pasta) {
    const auto prova = pasta / (L".orbe-prova-gravacao." + std::to_wstring(::GetCurrentProcessId()) + L".tmp");
    // Apagado ao fechar: nada fica para trás nem se o programa cair no meio.
    Alca h = abrir(prova, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE);
    return h.valida() || ::GetLastError() == ERROR_FILE_EXISTS;
}

// O Windows não limita o espaço de endereços de um processo assim.
bool enderecosLimitados() { return false; }

int processadoresDisponiveis() {
    DWORD_PTR doProcesso = 0, doSistema = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &doProcesso, &doSistema)) return 0;
    int n = 0;
    for (; doProcesso != 0; doProcesso &= doProcesso - 1) ++n;
    return n;
}

// ---- Temporários sem nome e a saída padrão fechada ----

std::filesystem::path pastaTemporariaDoUsuario() {
    wchar_t pasta[MAX_PATH + 2] = {};
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, pasta);
    return n > 0 ? std::filesystem::path(std::wstring(pasta, n)) : std::filesystem::path(L".");
}

std::error_code copiarTemporarioParaSaidaPadrao(std::FILE* temporario, std::uint64_t inicio, bool& naLeitura) {
    naLeitura = true;
    const auto erroDoC = [] { return std::error_code(errno ? errno : EIO, std::generic_category()); };
    if (std::fflush(temporario) != 0 || ::_fseeki64(temporario, static_cast<long long>(inicio), SEEK_SET) != 0)
        return erroDoC();
    // Pela stdout do C, como o resto do documento: o mesmo modo (texto ou binário) da saída.
    std::vector<char> bloco(1 << 20);
    while (const std::size_t lidos = std::fread(bloco.data(), 1, bloco.size(), temporario)) {
        if (std::fwrite(bloco.data(), 1, lidos, stdout) != lidos || std::fflush(stdout) != 0) {
            naLeitura = false;
            return erroDoC();
        }
    }
    if (std::ferror(temporario)) return erroDoC();
    return {};
}

ArquivoC criarTemporarioAnonimo(std::error_code& erro) {
    erro.clear();
    const std::wstring pasta = pastaTemporariaDoUsuario().native();
    const auto base = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                      (static_cast<unsigned long long>(::GetCurrentProcessId()) << 40);
    // Apagado pelo sistema quando o último descritor fecha, também se o processo morrer.
    for (unsigned tentativa = 0; tentativa < 16; ++tentativa) {
        const std::wstring nome = pasta + L".orbe-" + std::to_wstring(base + tentativa) + L".tmp";
        HANDLE h = ::CreateFileW(nome.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD codigo = ::GetLastError();
            if (codigo == ERROR_FILE_EXISTS || codigo == ERROR_ALREADY_EXISTS) continue;
            erro = erroDoWindows(codigo);
            return nullptr;
        }
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
        if (fd < 0) {
            ::CloseHandle(h);
            erro = std::make_error_code(std::errc::too_many_files_open);
            return nullptr;
        }
        ArquivoC arquivo(::_fdopen(fd, "w+b"));
        if (!arquivo) {
            ::_close(fd);
            erro = std::make_error_code(std::errc::too_many_files_open);
        }
        return arquivo;
    }
    erro = std::make_error_code(std::errc::file_exists);
    return nullptr;
}

// No Windows os descritores da biblioteca C não são reaproveitados assim: basta dizer se há saída.
bool protegerSaidaPadrao() {
    const HANDLE h = ::GetStdHandle(STD_OUTPUT_HANDLE);
    return h != nullptr && h != INVALID_HANDLE_VALUE;
}

}  // namespace orbe::sistema

namespace orbe {

DataHora RelogioDoSistema::agora() const {
    SYSTEMTIME local{};
    ::GetLocalTime(&local);
    return sistema::dataHoraDeSystemTime(local);
}

}  // namespace orbe
