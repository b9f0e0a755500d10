#pragma once
// The purchase import's three steps without their screens: the counterpart
// (found by its document's digits, registered or refreshed), the items
// (matched through the supplier's codes, converted by the product's factor,
// costed, priced, their CFOP mapped, fuel split into tanks) and the write of
// the purchase note with its items, instalments, payables, tank volumes and
// the product costs, stock and prices, as one unit of work.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "finance/receivables/Duplicatas.h"

namespace finance {
class Tdmdespesas;
}
#include "purchasing/inbound/ImportacaoNFe.h"

namespace db {
class TConnection;
}

namespace purchasing {

// ------------------------------------------------------------ supplier step

// The CLIENTES id of the counterpart (a supplier, or a customer for the
// company's own note) whose document has the head's digits; 0 when none.
int LocalizarContraparte(db::TConnection& conexao, const TEmitenteImportacao& e);

// The key, number and series as the user left them: checked, then used.
void AplicarDadosNota(TEmitenteImportacao& e, const std::string& chave, const std::string& numero,
                      const std::string& serie);

// Registers the counterpart (TCLIENTE 0) or refreshes its row, the document
// stored as digits; sets TCLIENTE. Isento: the state registration is exempt.
void GravarContraparte(db::TConnection& conexao, TEmitenteImportacao& e, bool Isento);

// ------------------------------------------------------------ products step

struct TProdutoCompra {
  int ID = 0;
  std::string DESCRICAO, EAN, NCM, EX_TIPI, TIPO;
  double VALOR_VENDA = 0, VALOR_CUSTO = 0, VALOR_CUSTO_ANT = 0, VALOR_CUSTO_MEDIO = 0, MARGEM = 0;
  double ESTOQUE = 0;
  int ID_FATOR = 0;
};

enum class TOperacaoFator { Multiplicacao = 1, Divisao = 2, Soma = 3, Subtracao = 4 };

// A quantity converted by a factor; any other operation keeps it.
double AplicarFator(double quantidade, int operacao, double valor);

class TPassoProdutos {
public:
  TPassoProdutos(db::TConnection& conexao, TImportacaoNFe& importacao);

  // Opening: every item matched through the supplier's codes, converted,
  // costed, its CFOP mapped (not for the company's own note) and priced.
  void Preparar();
  // Hand association: the item gets the product (and grade); the supplier's
  // code is remembered for the next note.
  void Associar(std::size_t item, int produto, const std::string& grade = {},
                const std::string& descricaoGrade = {});
  // "Cancelar Associação": forgets the supplier's code and the item's product.
  void CancelarAssociacao(std::size_t item);
  void CalcularFator(std::size_t item);                         // the product's own factor
  void FazerCalculo(std::size_t item, int tipo, double valor);  // a typed factor (tipo 0-3)
  void ZerarCusto();
  // Leaving the cost, margin or suggested price.
  void RecalcularPrecoSugerido(std::size_t item);
  void RecalcularMargem(std::size_t item);
  // Proposes one tank row per tank that a nozzle of the item's product
  // draws from (the only tank takes the whole quantity).
  void InformarTanques();
  // The checks of "Avançar" over every item; raises EImportacao with the
  // first failure (Item() says which one).
  void Avancar();
  std::size_t ItemComFalha() const { return itemFalha_; }

  // "Não importar custo" (NAOIMPORTACUSTO): costs are not changed.
  bool NaoAtualizaCusto = false;

  const TProdutoCompra* Produto(int id) const;
  std::vector<std::string> TanquesDoProduto(int produto) const;
  // Tanks are found through the nozzles: a fuel of the note whose product
  // has tanks but no nozzle drawing from them gets none proposed. What the
  // step says about them (empty when every fuel's tanks have nozzles).
  std::string AvisoTanquesSemBico() const;

private:
  void Recalcular(TProdImportacao& p, double quantidade);
  void ComporPreco(TProdImportacao& p);
  void CarregarProdutos();
  std::optional<std::pair<int, std::string>> CodigoFornecedor(const std::string& cProd) const;

  db::TConnection& conexao_;
  TImportacaoNFe& imp_;
  std::map<int, TProdutoCompra> produtos_;
  std::size_t itemFalha_ = 0;
};

// ------------------------------------------------------------ the write

struct TOpcoesGravacao {
  int Empresa = 0;            // ID_CONTRIBUINTE and FK_EMITENTE
  int RegimeTributario = 0;
  // "Lançar na Despesa": the expense every instalment becomes, as the expense dialog gives it.
  std::optional<finance::TDespesaDuplicatas> Despesa;
  int HandleGarantia = 0;     // the warranty note this import returns
  int HandleSubstituida = 0;  // "Associar Pedido": the recorded note replaced
  bool NaoAtualizaCusto = false;
  // The expense module whose audited payables table takes the instalments
  // of "Lançar na Despesa" (required with Despesa); its connection is the
  // one the note is written on.
  finance::Tdmdespesas* Despesas = nullptr;
};

// Registers the note's carrier when its document is not registered yet (as
// a person for 11 digits, a firm otherwise) and sets TTRANSP.
void GravarTransportadora(db::TConnection& conexao, TEmitenteImportacao& e, bool Isento);
// The carrier's id by its document's digits; 0 when none.
int LocalizarTransportadora(db::TConnection& conexao, const std::string& documento);

// Writes the purchase note and puts its goods into stock (each item's
// quantity for stock into its product and variant, each tank row's litres
// into the tank); "Associar Pedido" first takes back what the replaced note
// put in. Returns its HANDLE. Everything is one transaction: on any failure
// nothing stays (the sequence numbers drawn are given back) and EImportacao
// carries "Erro ao importar a nota: " and the reason.
std::int64_t GravarNotaImportada(db::TConnection& conexao, const TImportacaoNFe& imp, const TOpcoesGravacao& op);

// The recorded notes that "Associar Pedido" may replace: inbound and without
// an authorisation protocol.
bool NotaSubstituivel(db::TConnection& conexao, int handle);

}  // namespace purchasing
