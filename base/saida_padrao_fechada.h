#pragma once
// Um programa iniciado com a saída padrão fechada (`>&-`) escreveria o que for dela no primeiro
// arquivo que abrisse depois (ele ganha o descritor 1). Quem escreve na saída padrão chama isto
// no começo: o descritor vazio passa a ser /dev/null, e a resposta diz que a saída não existe.

namespace orbe::sistema {

// Falso quando a saída padrão estava fechada (e agora vai para /dev/null).
bool protegerSaidaPadrao();

}  // namespace orbe::sistema
