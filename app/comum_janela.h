#pragma once
// O que as partes da janela (o formulário, os tratadores, as exportações) usam em comum:
// a conversão de textos na fronteira com o Qt, os rótulos que se ajustam ao texto e os
// comandos cujo erro vai para a caixa de erro.

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "run/janela_validacao.h"

class QLabel;

namespace janela {

QString deWin1252(std::string_view texto);
std::string paraWin1252(const QString& texto);
QString deUtf8(std::string_view texto);

// Os rótulos se ajustam ao texto, como no formulário desenhado; as larguras desenhadas são
// as da Tahoma, e outra fonte pode pedir um pouco mais (nunca menos que o desenhado).
void ajustarAoTexto(QLabel* rotulo);
void definirTexto(QLabel* rotulo, const QString& texto);

// Roda o comando; um erro imprevisto volta como a sua mensagem.
std::optional<std::string> falhaDe(const std::function<void()>& comando);

// O cursor de espera durante um comando da janela, devolvido em qualquer saída.
class CursorOcupadoNoComando {
public:
    explicit CursorOcupadoNoComando(orbe::JanelaValidacao& janela) : janela_(janela) {
        janela_.cursorOcupado(true);
    }
    ~CursorOcupadoNoComando() { janela_.cursorOcupado(false); }
    CursorOcupadoNoComando(const CursorOcupadoNoComando&) = delete;
    CursorOcupadoNoComando& operator=(const CursorOcupadoNoComando&) = delete;

private:
    orbe::JanelaValidacao& janela_;
};

}  // namespace janela
