// A mesma interface de base/sistema.h sobre a API do Windows (a de POSIX é base/sistema.cpp).
// Caminhos vão ao sistema sempre em UTF-16 (as funções ...W), nunca pela página ANSI.

#include "base/sistema.h"

#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <thread>

#include "base/erro.h"

namespace orbe::sistema {

namespace {

// Códigos do Windows que têm equivalente POSIX viram std::errc: o vocabulário em português e
// quem compara com std::errc não precisam saber de qual sistema veio o erro.
std::error_code erroDoWindows(DWORD codigo) {
    using std::errc;
    auto generico = [](errc e) { return std::make_error_code(e); };
    switch (codigo) {
        case ERROR_SUCCESS: return {};
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return generico(errc::no_such_file_or_directory);
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT: return generico(errc::permission_denied);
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

// Um arquivo que outro programa abriu sem partilhar: o Windows não deixa gravá-lo nem trocá-lo.
bool codigoDeArquivoAberto(DWORD codigo) {
    return codigo == ERROR_SHARING_VIOLATION || codigo == ERROR_LOCK_VIOLATION || codigo == ERROR_USER_MAPPED_FILE;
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

bool existe(const std::filesystem::path& caminho) {
    return ::GetFileAttributesW(larga(caminho).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ehPasta(const std::filesystem::path& caminho) {
    const DWORD atributos = ::GetFileAttributesW(larga(caminho).c_str());
    return atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY);
}

bool arquivoDeTravaAoLado(const std::filesystem::path& caminho) {
    const auto pasta = caminho.parent_path();
    const std::wstring nome = caminho.filename().native();
    return existe(pasta / (L".~lock." + nome + L"#")) || existe(pasta / (L"~$" + nome));
}

// Outro processo segura uma trava de intervalo (LockFileEx) sobre o arquivo? A prova pede a
// trava exclusiva do arquivo inteiro, sem esperar, e a solta logo.
bool travaDeOutro(HANDLE h) {
    OVERLAPPED inicio{};
    if (::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &inicio)) {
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

bool escreverTudo(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD parte = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        DWORD escritos = 0;
        if (!::WriteFile(h, bytes.data(), parte, &escritos, nullptr)) return false;
        bytes.remove_prefix(escritos);
    }
    return true;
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

bool arquivoEmUso(const std::filesystem::path& caminho) {
    const DWORD atributos = ::GetFileAttributesW(larga(caminho).c_str());
    if (atributos == INVALID_FILE_ATTRIBUTES) return false;
    // Uma pasta não abre para leitura e escrita (como no POSIX).
    if (atributos & FILE_ATTRIBUTE_DIRECTORY) return true;
    // Partilhando tudo: um leitor de passagem (antivírus, indexação) não conta, mas um programa
    // que abriu o arquivo negando escrita (a planilha aberta para edição) faz a abertura falhar
    // por violação de partilha.
    Alca h = abrir(caminho, GENERIC_READ | GENERIC_WRITE, kPartilhaTotal, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (!h.valida()) return true;
    return travaDeOutro(h.get()) || arquivoDeTravaAoLado(caminho);
}

DataHora horaGravacaoUtc(const std::filesystem::path& caminho) {
    WIN32_FILE_ATTRIBUTE_DATA dados{};
    SYSTEMTIME utc{};
    if (!::GetFileAttributesExW(larga(caminho).c_str(), GetFileExInfoStandard, &dados) ||
        !::FileTimeToSystemTime(&dados.ftLastWriteTime, &utc)) {
        throw Erro("Não foi possível obter a hora de gravação de \"" + utf8DoCaminho(caminho) + "\": " +
                   motivoEmPortugues(erroAtual()) + ".");
    }
    return dataHoraDeSystemTime(utc);
}

std::optional<Identidade> identidadeArquivo(const std::filesystem::path& caminho) {
    // Só atributos: não conflita com quem tem o arquivo aberto, seja qual for a partilha dele.
    Alca h = abrir(caminho, FILE_READ_ATTRIBUTES, kPartilhaTotal, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!h.valida() || !::GetFileInformationByHandle(h.get(), &info)) return std::nullopt;
    Identidade id;
    id.tamanho = (static_cast<std::uintmax_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    id.modificacaoNs = nanossegundos(info.ftLastWriteTime);
    id.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return id;
}

void substituirArquivo(const std::filesystem::path& origem, const std::filesystem::path& destino) {
    const std::wstring de = larga(origem);
    const std::wstring para = larga(destino);
    DWORD codigo = ERROR_SUCCESS;
    // Antivírus e indexação abrem o arquivo recém-gravado por instantes: umas poucas tentativas
    // separam isso de um programa que o mantém aberto.
    for (int tentativa = 0; tentativa < 10; ++tentativa) {
        if (::MoveFileExW(de.c_str(), para.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
        codigo = ::GetLastError();
        if (codigo != ERROR_ACCESS_DENIED && !codigoDeArquivoAberto(codigo)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // O destino aberto por outro programa sem partilhar a remoção (o relatório no navegador, a
    // cópia CSV na planilha): o Windows não deixa trocá-lo, e o arquivo anterior fica como está.
    bool abertoPorOutro = codigoDeArquivoAberto(codigo);
    if (codigo == ERROR_ACCESS_DENIED && existe(destino) && !ehPasta(destino)) {
        Alca prova = abrir(destino, DELETE, kPartilhaTotal, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
        abertoPorOutro = !prova.valida() && codigoDeArquivoAberto(::GetLastError());
    }
    if (abertoPorOutro) {
        throw Erro("Não foi possível substituir o arquivo \"" + utf8DoCaminho(destino) +
                   "\": ele está aberto em outro programa. Feche-o e tente de novo.");
    }
    throw Erro("Não foi possível substituir o arquivo \"" + utf8DoCaminho(destino) + "\": " +
               motivoEmPortugues(erroDoWindows(codigo)) + ".");
}

std::error_code gravarNovoSincronizado(const std::filesystem::path& caminho, std::string_view bytes) {
    return gravarNovoSincronizado(caminho, [bytes](const EscreverParte& escrever) { escrever(bytes); });
}

std::error_code gravarNovoSincronizado(const std::filesystem::path& caminho,
                                       const std::function<void(const EscreverParte&)>& produzir) {
    Alca h = abrir(caminho, GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    if (!h.valida()) return erroAoAbrir(caminho);
    const std::wstring nome = larga(caminho);
    std::error_code erro;
    try {
        produzir([&](std::string_view parte) {
            if (!erro && !escreverTudo(h.get(), parte)) erro = erroAtual();
        });
    } catch (...) {
        h.fechar();
        ::DeleteFileW(nome.c_str());
        throw;
    }
    if (!erro && !::FlushFileBuffers(h.get())) erro = erroAtual();
    if (const auto aoFechar = h.fechar(); !erro) erro = aoFechar;
    if (erro) ::DeleteFileW(nome.c_str());
    return erro;
}

// No Windows a entrada de pasta não se força à parte: MOVEFILE_WRITE_THROUGH já espera a troca.
void sincronizarPasta(const std::filesystem::path&) {}

namespace {

// Leitura partilhando tudo: a planilha aberta no programa de planilhas continua legível.
std::error_code abrirParaLer(const std::filesystem::path& caminho, Alca& h, std::size_t& tamanho) {
    if (ehPasta(caminho)) return std::make_error_code(std::errc::is_a_directory);
    h = abrir(caminho, GENERIC_READ, kPartilhaTotal, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
    if (!h.valida()) return erroAoAbrir(caminho);
    tamanho = 0;
    LARGE_INTEGER t{};
    if (::GetFileType(h.get()) == FILE_TYPE_DISK && ::GetFileSizeEx(h.get(), &t)) tamanho = static_cast<std::size_t>(t.QuadPart);
    return {};
}

std::error_code lerPedacos(HANDLE h, const std::function<void(std::string_view)>& aoLer) {
    static constexpr DWORD kBloco = 65536;
    std::unique_ptr<char[]> bloco(new char[kBloco]);
    for (;;) {
        DWORD lidos = 0;
        if (!::ReadFile(h, bloco.get(), kBloco, &lidos, nullptr)) {
            if (::GetLastError() == ERROR_BROKEN_PIPE) return {};
            return erroAtual();
        }
        if (lidos == 0) return {};
        aoLer(std::string_view(bloco.get(), lidos));
    }
}

}  // namespace

std::error_code lerConteudo(const std::filesystem::path& caminho, std::string& saida) {
    saida.clear();
    Alca h;
    std::size_t tamanho = 0;
    if (const auto erro = abrirParaLer(caminho, h, tamanho)) return erro;
    saida.reserve(tamanho);
    const auto erro = lerPedacos(h.get(), [&saida](std::string_view pedaco) { saida += pedaco; });
    if (erro) saida.clear();
    return erro;
}

std::error_code lerEmPedacos(const std::filesystem::path& caminho,
                             const std::function<void(std::string_view pedaco)>& aoLer) {
    Alca h;
    std::size_t tamanho = 0;
    if (const auto erro = abrirParaLer(caminho, h, tamanho)) return erro;
    return lerPedacos(h.get(), aoLer);
}

std::string motivoEmPortugues(std::error_code erro) {
    using std::errc;
    if (erro.category() == std::system_category() && codigoDeArquivoAberto(static_cast<DWORD>(erro.value())))
        return "o arquivo está aberto em outro programa";
    if (erro.category() == std::system_category()) {
        // Códigos do Windows que chegam por outro caminho (std::filesystem) vão à mesma tabela.
        const std::error_code portavel = erroDoWindows(static_cast<DWORD>(erro.value()));
        if (portavel.category() != std::system_category()) erro = portavel;
    }
    if (erro == errc::no_such_file_or_directory) return "arquivo ou pasta não encontrado";
    if (erro == errc::permission_denied || erro == errc::operation_not_permitted) return "permissão negada";
    if (erro == errc::is_a_directory) return "o caminho é uma pasta";
    if (erro == errc::not_a_directory) return "parte do caminho não é uma pasta";
    if (erro == errc::no_space_on_device) return "não há espaço no disco";
    if (erro == errc::read_only_file_system) return "o disco só permite leitura";
    if (erro == errc::file_exists) return "o arquivo já existe";
    if (erro == errc::too_many_files_open || erro == errc::too_many_files_open_in_system)
        return "arquivos abertos demais";
    if (erro == errc::filename_too_long) return "nome de arquivo longo demais";
    if (erro == errc::device_or_resource_busy || erro == errc::text_file_busy) return "o arquivo está em uso";
    if (erro == errc::io_error) return "erro de leitura ou gravação no dispositivo";
    if (erro == errc::cross_device_link) return "origem e destino ficam em discos diferentes";
    if (erro == errc::too_many_symbolic_link_levels) return "ligações simbólicas demais no caminho";
    if (erro == errc::file_too_large) return "arquivo grande demais";
    if (erro == errc::directory_not_empty) return "a pasta não está vazia";
    return "erro do sistema número " + std::to_string(erro.value());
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

ConsoleUtf8::ConsoleUtf8() : paginaAnterior_(::GetConsoleOutputCP()) {
    if (paginaAnterior_ != 0 && paginaAnterior_ != CP_UTF8) ::SetConsoleOutputCP(CP_UTF8);
}

ConsoleUtf8::~ConsoleUtf8() {
    if (paginaAnterior_ != 0 && paginaAnterior_ != CP_UTF8) ::SetConsoleOutputCP(paginaAnterior_);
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

std::FILE* criarArquivoNovo(const std::filesystem::path& caminho, std::error_code& erro) {
    // _wsopen_s: criação exclusiva pelo nome UTF-16; as permissões só pedem leitura e escrita.
    int fd = -1;
    const errno_t e = ::_wsopen_s(&fd, larga(caminho).c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                                  _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (e != 0 || fd < 0) {
        erro = std::error_code(e != 0 ? e : EINVAL, std::generic_category());
        return nullptr;
    }
    std::FILE* arquivo = ::_fdopen(fd, "w+b");
    if (arquivo == nullptr) {
        erro = erroDaBibliotecaC();
        ::_close(fd);
        ::DeleteFileW(larga(caminho).c_str());
        return nullptr;
    }
    erro.clear();
    return arquivo;
}

std::error_code erroDaBibliotecaC() { return {errno, std::generic_category()}; }

bool pastaPermiteGravar(const std::filesystem::path& pasta) {
    const auto prova = pasta / (L".orbe-prova-gravacao." + std::to_wstring(::GetCurrentProcessId()) + L".tmp");
    // Apagado ao fechar: nada fica para trás nem se o programa cair no meio.
    Alca h = abrir(prova, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
    return h.valida() || ::GetLastError() == ERROR_FILE_EXISTS;
}

}  // namespace orbe::sistema

namespace orbe {

DataHora RelogioDoSistema::agora() const {
    SYSTEMTIME local{};
    ::GetLocalTime(&local);
    return sistema::dataHoraDeSystemTime(local);
}

}  // namespace orbe
