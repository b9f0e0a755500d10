#include "sales/ImpressosPedido.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace sales {

namespace {

const std::string kTracos(39, '-');

std::string Item3(int item) { return rtl::PadLeft(std::to_string(item), 3, '0'); }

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
    texto.push_back(Item3(linha.Item) + " " + rtl::PadRight(rtl::Utf8Left(linha.Descricao, 21), 21) + " " +
                    rtl::PadRight(rtl::FloatToStr(linha.Qtd), 3) + " " + rtl::Utf8Left(linha.Vendedor, 9));
    if (!linha.MesaOrigem.empty())
      texto.push_back("  ITEM: " + Item3(linha.Item) + " Transf. da Mesa " + linha.MesaOrigem);
    if (linha.Cancelado) texto.push_back("  ITEM: " + Item3(linha.Item) + " - CANCELADO");
  }
  texto.push_back(kTracos);
  return texto;
}

}  // namespace sales
