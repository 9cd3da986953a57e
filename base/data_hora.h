#pragma once
// Data e hora do calendário gregoriano proléptico (anos 1 a 9999), sem fuso.

#include <compare>
#include <cstdint>

namespace orbe {

struct Data {
    int ano = 1;
    int mes = 1;
    int dia = 1;
    friend auto operator<=>(const Data&, const Data&) = default;
};

struct DataHora {
    Data data;
    int hora = 0;
    int minuto = 0;
    int segundo = 0;
    int milissegundo = 0;
    friend auto operator<=>(const DataHora&, const DataHora&) = default;
};

bool anoBissexto(int ano);
int diasNoMes(int ano, int mes);
bool dataValida(int ano, int mes, int dia);

// Número de série de planilha (dias desde 30/12/1899, fração = hora do dia) e volta.
// A hora do dia é arredondada ao milissegundo mais próximo.
DataHora dataHoraDeSerial(double serial);
double serialDeDataHora(const DataHora& dh);

// Um instante em nanossegundos desde 01/01/1970 00:00 UTC (como o sistema guarda a hora de
// gravação de um arquivo), em data e hora UTC com os milissegundos.
DataHora dataHoraUtcDeNanossegundos(std::int64_t nanossegundos);

// O relógio chega a quem precisa pelo construtor; os testes fixam a hora.
class Relogio {
public:
    virtual ~Relogio() = default;
    virtual DataHora agora() const = 0;  // hora local
};

class RelogioDoSistema : public Relogio {
public:
    DataHora agora() const override;
};

}  // namespace orbe
