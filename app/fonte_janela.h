#pragma once
// A fonte do formulário: Tahoma onde estiver instalada; senão a família instalada de medidas
// mais próximas (as larguras dos rótulos foram desenhadas para a Tahoma).

#include <QFont>
#include <QString>

// A família escolhida; vazia quando nenhuma das conhecidas existe (fica a sem serifa padrão).
QString familiaParecidaComTahoma();

QFont fonteFormulario(int pontos);
