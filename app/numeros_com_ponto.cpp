#include "app/numeros_com_ponto.h"

#include <clocale>
#include <memory>
#include <string>

#ifdef _WIN32
// Regional por linha de execução: trocá-la aqui não muda a das outras linhas.
struct NumerosComPonto::Anterior {
    int modo;
    std::string numeros;
};

NumerosComPonto::NumerosComPonto() : anterior_(std::make_unique<Anterior>(Anterior{_configthreadlocale(_ENABLE_PER_THREAD_LOCALE), {}})) {
    if (const char* atual = std::setlocale(LC_NUMERIC, nullptr)) anterior_->numeros = atual;
    std::setlocale(LC_NUMERIC, "C");
}

NumerosComPonto::~NumerosComPonto() {
    if (!anterior_->numeros.empty()) std::setlocale(LC_NUMERIC, anterior_->numeros.c_str());
    _configthreadlocale(anterior_->modo);
}
#else
#include <locale.h>

struct NumerosComPonto::Anterior {
    locale_t usada;  // a da linha de execução antes (pode ser LC_GLOBAL_LOCALE)
    locale_t propria;
};

NumerosComPonto::NumerosComPonto() : anterior_(std::make_unique<Anterior>(Anterior{uselocale(static_cast<locale_t>(nullptr)), {}})) {
    locale_t copia = duplocale(anterior_->usada);
    anterior_->propria = copia ? newlocale(LC_NUMERIC_MASK, "C", copia) : static_cast<locale_t>(nullptr);
    if (!anterior_->propria && copia) freelocale(copia);
    if (anterior_->propria) uselocale(anterior_->propria);
}

NumerosComPonto::~NumerosComPonto() {
    if (anterior_->propria) {
        uselocale(anterior_->usada);
        freelocale(anterior_->propria);
    }
}
#endif

void numerosComPontoNoPrograma() { std::setlocale(LC_NUMERIC, "C"); }
