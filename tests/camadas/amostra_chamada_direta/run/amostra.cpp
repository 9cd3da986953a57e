// Amostra para o teste da conferência: cada linha abaixo é uma chamada que ela tem de recusar.
#include <filesystem>
bool a(const std::filesystem::path& p) { return std::filesystem::exists(p); }
std::string b(const std::filesystem::path& p) { return p.string(); }
// std::filesystem::remove(p) num comentário não conta
