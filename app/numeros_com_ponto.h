#pragma once
// Enquanto vive, as funções de número da biblioteca C (printf, strtod) desta linha de execução
// usam o ponto decimal, qualquer que seja a regional do usuário. O Qt põe a regional do ambiente
// na biblioteca C (no Linux), e quem grava XML por printf (a libxlsxwriter) escreveria "0,7"
// onde o formato pede "0.7": a planilha gravada não abriria.

#include <memory>

class NumerosComPonto {
public:
    NumerosComPonto();
    ~NumerosComPonto();
    NumerosComPonto(const NumerosComPonto&) = delete;
    NumerosComPonto& operator=(const NumerosComPonto&) = delete;

private:
    struct Anterior;
    std::unique_ptr<Anterior> anterior_;
};

// Para o programa todo, logo depois de criar a aplicação Qt: só a parte dos números volta
// ao padrão C; textos, datas e o resto da regional continuam os do usuário.
void numerosComPontoNoPrograma();
