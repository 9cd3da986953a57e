#pragma once
// Falhas de verdade do sistema de arquivos, sem tocar na máquina: num processo filho, um
// espaço de montagens só dele (unshare), onde uma pasta ou um arquivo fica somente leitura
// (bind + remount ro; como root os bits de permissão não impedem nada) ou uma pasta vira um
// tmpfs pequeno (disco cheio). Tudo some quando o filho termina.

#include <cstddef>
#include <filesystem>
#include <string>

namespace orbe::teste {

// Diz, testando num filho, se este sistema deixa criar montagens próprias (root com
// CAP_SYS_ADMIN, sem seccomp que proíba). Sem isso os testes de falha são pulados.
bool montagensPropriasDisponiveis(std::string& motivo);

// Só no filho. Lançam std::runtime_error com o motivo.
void criarMontagensProprias();
void montarSomenteLeitura(const std::filesystem::path& alvo);
void montarTmpfs(const std::filesystem::path& pasta, std::size_t bytes);

// Só no filho, num tmpfs: um arquivo que ocupa o espaço livre menos `deixarLivres` bytes.
void encherDisco(const std::filesystem::path& pasta, std::size_t deixarLivres);

}  // namespace orbe::teste
