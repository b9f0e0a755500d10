/*
 * Gives an order a discount or a surcharge by writing shares of it to the item rows. Desconto,
 * Acrescimo and ValorFinal run the same path: ZerarRateio wipes the earlier shares and redraws,
 * the user is asked for an amount, and Ratear splits it. The redraw has to come before the
 * question, because total_() gives the total as last drawn. An answer that is cancelled or refused
 * therefore leaves the order with no adjustment.
 */
#include "sales/screens/AjustesPedido.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/db/ClientDataSet.h"
#include "platform/rtl/Strings.h"
#include "sales/CalculosPedido.h"
#include "sales/screens/PecasPedido.h"

namespace sales {

using rtl::Currency;

namespace {

// The amount typed for an order adjustment: "R$" as it is, "%" of the total.
std::optional<Currency> ValorDoAjuste(QWidget* tela, const std::string& rotulo, double total) {
  // Pergunta gives the index of the chosen button, so 1 is the percentage. Typing 10 on a total of
  // 250.00 then yields 25.00, while the same 10 as a value stays 10.00.
  const bool percentual = Pergunta("Forma do " + rotulo + "?", {"&1. VALOR", "&2 PERCENTUAL"}) == 1;
  const std::string tipo = percentual ? "%" : "R$";
  const std::string nome = rtl::UpperCase(rotulo);
  const std::optional<std::string> resposta =
      Perguntar(tela, "Informe " + tipo + " " + nome + ".", "Informe " + tipo + " " + nome, "0,00");
  if (!resposta) return std::nullopt;
  double valor = 0;
  if (!LerNumero(*resposta, valor) || valor < 0) {
    Erro("Valor inválido!");
    return std::nullopt;
  }
  return Currency::FromDouble(percentual ? valor / 100.0 * total : valor);
}

}  // namespace

bool DescontoCabe(double percentual, Currency valor, Currency total) {
  // With 10% of 59.90 the ceiling is 5.99: a discount of 5.99 fits and 6.00 does not.
  return Centavos(valor) <= Centavos(total * (percentual / 100.0));
}

TAjustesPedido::TAjustesPedido(QWidget* tela, db::TClientDataSet& itens, std::function<double()> total,
                               std::function<void()> redesenhar)
    : tela_(tela), itens_(itens), total_(std::move(total)), redesenhar_(std::move(redesenhar)) {}

void TAjustesPedido::ZerarRateio() {
  itens_.DisableControls();
  for (itens_.First(); !itens_.Eof(); itens_.Next()) {
    // Rows with no share are skipped, so LinhaAlterada does not mark them as changed.
    if (itens_.FieldByName("DESCONTO_RAT").AsCurrency() == Currency() &&
        itens_.FieldByName("ACRESCIMO_RAT").AsCurrency() == Currency())
      continue;
    itens_.Edit();
    itens_.FieldByName("DESCONTO_RAT").SetAsCurrency({});
    itens_.FieldByName("ACRESCIMO_RAT").SetAsCurrency({});
    if (LinhaAlterada) LinhaAlterada();
    itens_.Post();
  }
  itens_.EnableControls();
  redesenhar_();
}

void TAjustesPedido::Desconto() {
  ZerarRateio();
  const std::optional<Currency> valor = ValorDoAjuste(tela_, "desconto", total_());
  if (!valor) return;
  if (Centavos(*valor) <= Centavos(total_()))
    Ratear('D', Centavos(*valor));
  else
    Aviso("Desconto inválido!");
}

void TAjustesPedido::Acrescimo() {
  ZerarRateio();
  const std::optional<Currency> valor = ValorDoAjuste(tela_, "acréscimo", total_());
  if (!valor) return;
  if (Centavos(*valor) <= Centavos(total_()))
    Ratear('A', Centavos(*valor));
  else
    Aviso("Acréscimo inválido!");
}

void TAjustesPedido::ValorFinal() {
  ZerarRateio();
  const std::optional<std::string> resposta = Perguntar(tela_, "Informe o valor Final.", "Informe o valor final",
                                                        FormatarMoeda(Currency::FromDouble(total_())));
  if (!resposta) return;
  double final = 0;
  if (!LerNumero(*resposta, final) || final < 0) {
    Erro("Valor inválido!");
    return;
  }
  // A total of 100.00 brought to 90.00 leaves 10.00 for a discount; brought to 105.00 it leaves
  // -5.00, handed on as a surcharge of 5.00. An equal value spreads nothing.
  const Currency diferenca = Centavos(total_()) - Centavos(final);
  if (diferenca > Currency())
    Ratear('D', diferenca);
  else if (diferenca < Currency())
    Ratear('A', -diferenca);
}

bool TAjustesPedido::Ratear(char tipo, Currency valor) {
  // Asked before any row is touched, so a refusal leaves the shares as they are.
  if (tipo == 'D' && LiberarDesconto && !LiberarDesconto(valor, Centavos(total_()))) return false;
  std::vector<TLinhaRateio> linhas;
  // Cancelled rows are listed too, with their flag set, so that the index i below meets the same
  // row in the second pass.
  for (itens_.First(); !itens_.Eof(); itens_.Next())
    linhas.push_back({itens_.FieldByName("TOTAL").AsCurrency(), itens_.FieldByName("CANCELADO").AsString() != "N"});
  const std::vector<Currency> partes = RatearValor(linhas, valor);
  const char* campo = tipo == 'D' ? "DESCONTO_RAT" : "ACRESCIMO_RAT";
  itens_.DisableControls();
  std::size_t i = 0;
  for (itens_.First(); !itens_.Eof(); itens_.Next(), ++i) {
    if (itens_.FieldByName(campo).AsCurrency() == partes[i]) continue;
    itens_.Edit();
    itens_.FieldByName(campo).SetAsCurrency(partes[i]);
    if (LinhaAlterada) LinhaAlterada();
    itens_.Post();
  }
  itens_.EnableControls();
  redesenhar_();
  return true;
}

}  // namespace sales
