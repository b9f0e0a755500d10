/*
 * Lays out three printouts as fixed-width text: kitchen ticket, closing receipt and table bill.
 * Each function takes filled structs and returns the lines in print order, without reaching a
 * database or printer. Columns line up because descriptions are cut before they are padded. The
 * ticket and the bill keep cancelled items with a note beneath, while the receipt drops them. Sums
 * are kept in Currency; the service charge and the share per person pass through double.
 */
#include "sales/ImpressosPedido.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "sales/CalculosPedido.h"

namespace sales {

namespace {

const std::string kTracos(39, '-');

std::string Item3(int item) { return rtl::PadLeft(std::to_string(item), 3, '0'); }

// Right-aligns the formatted amount, so decimals line up as long as the text fits in largura.
std::string Moeda(rtl::Currency valor, std::size_t largura) { return rtl::PadLeft(FormatarMoeda(valor), largura); }

}  // namespace

std::vector<std::string> LinhasCozinha(const TCabecalhoCozinha& cabecalho,
                                       const std::vector<TLinhaCozinha>& linhas) {
  std::vector<std::string> texto = {
      "PEDIDO COZINHA",
      "TERMINAL: " + cabecalho.Terminal,
      "DATA/HORA PEDIDO: " + rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", cabecalho.DataHora),
      cabecalho.TipoRestaurante + ": " + cabecalho.Mesa,
      kTracos,
      "Nº DESCRICAO             QTD Atendente",
  };
  for (const TLinhaCozinha& linha : linhas) {
    // The widths add up to the dashed rule: 3 + 1 + 21 + 1 + 3 + 1 + 9 = 39. Widening one column
    // means narrowing another.
    texto.push_back(Item3(linha.Item) + " " + rtl::PadRight(rtl::Utf8Left(linha.Descricao, 21), 21) + " " +
                    rtl::PadRight(rtl::FloatToStr(linha.Qtd), 3) + " " + rtl::Utf8Left(linha.Vendedor, 9));
    // Both notes can follow the same item, the transfer first; each repeats the item number so it
    // can be matched to its line.
    if (!linha.MesaOrigem.empty())
      texto.push_back("  ITEM: " + Item3(linha.Item) + " Transf. da Mesa " + linha.MesaOrigem);
    if (linha.Cancelado) texto.push_back("  ITEM: " + Item3(linha.Item) + " - CANCELADO");
  }
  texto.push_back(kTracos);
  return texto;
}

std::vector<std::string> LinhasRecibo(const TCabecalhoRecibo& cabecalho, const std::vector<TItemRecibo>& itens,
                                      const std::vector<TFormaRecibo>& formas) {
  std::vector<std::string> texto = {
      cabecalho.Empresa,
      "Fone: " + cabecalho.Fone,
      "DATA/HORA: " + rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", cabecalho.DataHora),
      "CAIXA: " + cabecalho.Caixa,
      "N PEDIDO: " + std::to_string(cabecalho.Pedido),
      "CLIENTE: " + cabecalho.Cliente,
      kTracos,
      "CODIGO DESCRICAO       QTD Preco   Total",
  };
  rtl::Currency subtotal, desconto, total;
  for (const TItemRecibo& item : itens) {
    // Skipping here keeps a cancelled item out of the printed lines and of all three sums.
    if (item.Cancelado) continue;
    texto.push_back(rtl::PadLeft(std::to_string(item.Produto), 6, '0') + " " + item.Descricao);
    if (!item.DescricaoAdic.empty()) texto.push_back("  " + item.DescricaoAdic);
    if (!item.Referencia.empty()) texto.push_back("REF: " + item.Referencia);
    texto.push_back(std::string(23, ' ') + rtl::PadRight(rtl::FloatToStr(item.Qtd), 3) + " " + Moeda(item.Valor, 7) +
                    " " + Moeda(item.Total, 8));
    // The subtotal is price times quantity before discounts, while the total adds up each item's
    // own Total and is not derived from the other two. Two units at 10.00 with 1.50 off and a
    // Total of 18.50 print 20.00, 1.50 and 18.50.
    subtotal += item.Valor * item.Qtd;
    desconto += item.Desconto + item.DescontoRat;
    total += item.Total;
  }
  texto.push_back(kTracos);
  // Each label and its blanks take 33 characters (9 + 24, 8 + 25, 5 + 28), so the 10-wide amounts
  // end at column 43, under the item totals.
  texto.push_back("SUBTOTAL:" + std::string(24, ' ') + Moeda(subtotal, 10));
  texto.push_back("DESCONTO" + std::string(25, ' ') + Moeda(desconto, 10));
  texto.push_back("TOTAL" + std::string(28, ' ') + Moeda(total, 10));
  texto.push_back("");
  texto.push_back("FORMA DE PAGAMENTO       VALOR         ");
  texto.push_back(kTracos);
  for (const TFormaRecibo& forma : formas)
    texto.push_back(rtl::PadRight(rtl::Utf8Left(forma.Descricao, 24), 24) + " " + Moeda(forma.Valor, 8));
  return texto;
}

std::string DuracaoMesa(rtl::TDateTime abertura, rtl::TDateTime agora) {
  const double dias = agora - abertura;
  // The difference is in days, and adding 0.5 rounds to the nearest second, since a plain cast
  // could turn 26:30:00 into 26:29:59. For 26.5 hours this gives 95400 seconds: 95400 / 3600 = 26,
  // 1590 % 60 = 30 and 0 seconds.
  const long long segundos = dias > 0 ? static_cast<long long>(dias * 86400.0 + 0.5) : 0;
  const auto dois = [](long long n) { return rtl::PadLeft(std::to_string(n), 2, '0'); };
  return dois(segundos / 3600) + ":" + dois(segundos / 60 % 60) + ":" + dois(segundos % 60);
}

std::vector<std::string> LinhasConferenciaMesa(const TContaMesa& conta) {
  std::vector<std::string> texto = {
      "CONFERENCIA " + conta.TipoRestaurante,
      "ABERTURA: " + rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", conta.Abertura),
      "DURACAO: " + DuracaoMesa(conta.Abertura, conta.Agora),
      conta.TipoRestaurante + ": " + conta.Mesa,
      kTracos,
      "Nº DESCRICAO       QTD Preco   Total",
  };
  rtl::Currency subtotal;
  for (const TLinhaConta& linha : conta.Linhas) {
    texto.push_back(Item3(linha.Item) + " " + rtl::PadRight(rtl::Utf8Left(linha.Descricao, 15), 15) + " " +
                    rtl::PadRight(rtl::FloatToStr(linha.Qtd), 3) + " " + Moeda(linha.Valor, 7) + " " +
                    Moeda(linha.Total, 8));
    // A cancelled line still prints its amounts above the note; only the others reach the
    // subtotal, and through it the service charge and the split.
    if (linha.Cancelado)
      texto.push_back("  ITEM: " + Item3(linha.Item) + " - CANCELADO");
    else
      subtotal += linha.Total;
  }
  // The charge returns to Currency before it is added: 85.00 gives 8.50 and a total of 93.50.
  const rtl::Currency servico = rtl::Currency::FromDouble(subtotal.ToDouble() * 0.1);
  const rtl::Currency total = subtotal + servico;
  texto.push_back(kTracos);
  texto.push_back("SUB-TOTAL:                    " + Moeda(subtotal, 10));
  texto.push_back("TAXA DE SERVICO:              " + Moeda(servico, 10));
  texto.push_back("TOTAL:                        " + Moeda(total, 10));
  texto.push_back("");
  // The share includes the service charge, so 93.50 for two people is 46.75 each. The test also
  // keeps a zero Pessoas out of the division.
  if (conta.Pessoas > 1)
    texto.push_back(rtl::PadRight("RATEIO PARA " + rtl::FloatToStr(conta.Pessoas) + " PESSOA(S) ", 30) +
                    Moeda(rtl::Currency::FromDouble(total.ToDouble() / conta.Pessoas), 10));
  return texto;
}

}  // namespace sales
