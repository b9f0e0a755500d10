#pragma once
// The change of a coupon tender to another kind (cash, card, credit,
// cheque, digital wallet), or the addition of a tender: the tender row, the
// side row of the new kind, the offer to delete the side rows of the old
// kind and the change log, as one unit of work.
//
// In add mode there is no old tender: nothing of another tender is checked
// against, asked about or deleted.

#include <functional>
#include <optional>
#include <string>

#include "cashier/FormasCupom.h"
#include "platform/rtl/DateTime.h"

namespace core {
class Tdm;
}

namespace cashier {

enum class TDestinoForma { Dinheiro, Cartao, Vale, Cheque, Carteira };

// What a target kind writes and says.
struct TRegraDestino {
  std::string Recusa;       // shown when the old tender is of the target's own class
  bool VerificaTEF;         // an old card tender with a terminal entry cannot become this
  std::string Padrao;       // TIPOS_PAG pattern of the tender's INDICE
  std::string Descricao;    // the tender's new DESCRICAO
  std::string Cancelado;    // shown when the kind's dialog is closed without OK
};
const TRegraDestino& Regra(TDestinoForma destino);

// The old tender is of the target's own class.
bool MesmaClasse(TDestinoForma destino, const std::string& descricaoAntiga);

struct TCupomForma {
  TChaveCupom Chave;
  int IdCaixa = 0;
  rtl::TDateTime DataMovimento;
  rtl::TDateTime DataHora;
};

struct TFormaAntiga {
  std::string Descricao;
  double Valor = 0;
};

struct TDadosCartao {
  std::string Rede;
  int IdBandeira = 0;
  std::string Bandeira;
  int Prazo = 0;
  double Taxa = 0;  // percent
  std::string NumDoc, NumAut;
  rtl::TDateTime Hora;  // time of day
};

struct TDadosCheque {
  std::string Banco, Agencia, Conta, Cheque, Nome;
  rtl::TDateTime Data;  // the cheque's date
};

struct TDadosVale {
  std::string NumeroVale, Placa, Km;
  int IdCliente = 0;
  std::string RazaoSocial, CpfCnpj;
  int Dias = 0;
};

struct TDadosForma {
  std::string Carteira;
  TDadosCartao Cartao;
  TDadosCheque Cheque;
  TDadosVale Vale;
};

class TTrocaForma {
public:
  // A question of the change ("SIM" answers true).
  using TPergunta = std::function<bool(const std::string& texto)>;

  TTrocaForma(core::Tdm& dm, TPergunta perguntar);

  // Writes the change in one transaction and gives the tender's item
  // (new in add mode, `item` < 1). Raises on failure, leaving nothing.
  int Gravar(const TCupomForma& cupom, int item, const std::optional<TFormaAntiga>& antiga,
             TDestinoForma destino, double valor, const TDadosForma& dados);

  // A whole number from 0 to 9998 for the wallet's sale id; replaceable for tests.
  std::function<int()> Sorteio;

private:
  int GravarForma(const TCupomForma& cupom, int item, TDestinoForma destino, double valor);
  void PerguntaVale(const TCupomForma& cupom, const std::optional<TFormaAntiga>& antiga);
  void PerguntaCartao(const TCupomForma& cupom, const std::optional<TFormaAntiga>& antiga);
  void PerguntaCheque(const TCupomForma& cupom, const std::optional<TFormaAntiga>& antiga);
  void InserirCarteira(const TCupomForma& cupom, double valor, const std::string& carteira);
  void InserirCartao(const TCupomForma& cupom, double valor, const TDadosCartao& cartao);
  void InserirCheque(const TCupomForma& cupom, double valor, const TDadosCheque& cheque);
  void InserirVale(const TCupomForma& cupom, double valor, const TDadosVale& vale);

  core::Tdm& dm_;
  TPergunta perguntar_;
};

}  // namespace cashier
