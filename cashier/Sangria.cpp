#include "cashier/Sangria.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace cashier {

namespace {

const std::string kTracos(48, '-');

}  // namespace

const std::vector<std::string>& FormasSangria() {
  static const std::vector<std::string> formas = {
      "DINHEIRO", "CHEQUE", "DESPESA", "VALE", "CTF", "MOEDAS", "TRANSFERENCIA / PIX", "NOTAS PAGAS",
      "RACARGA CELULAR"};
  return formas;
}

double ValorSangria(const std::string& texto) {
  const std::string semGrupos = rtl::ReplaceAll(rtl::Trim(texto), ".", "");
  double valor = 0;
  return rtl::TryStrToFloat(semGrupos, valor) ? valor : 0.0;
}

std::vector<std::string> ReciboSangria(const TEmpresaRecibo& empresa, int via, rtl::TDateTime emissao, int caixa,
                                       double valor, const std::string& forma) {
  const bool envelope = via == 1;
  return {
      empresa.NomeFantasia,
      empresa.RazaoSocial,
      "CNPJ: " + empresa.Cnpj + "  IE:" + empresa.Ie,
      empresa.Endereco + ", " + empresa.Numero + " " + empresa.Complemento,
      empresa.Bairro + "-" + empresa.Cidade + "-" + empresa.Uf,
      "FONE: " + empresa.Fone,
      "",
      kTracos,
      "<n>                   SANGRIA</n>",
      envelope ? "<n>               1ª VIA ENVELOPE</n>" : "<n>               2ª VIA VENDEDOR</n>",
      kTracos,
      "",
      "Emissão: " + rtl::DateTimeToStr(emissao),
      (envelope ? "Caixa Nº:" : "Caixa Nº: ") + std::to_string(caixa),
      "<e><n>Valor: " + rtl::FormatFloat("###,###,##0.00", valor) + "</e></n>",
      "<e><n>Forma: " + forma + "</e></n>",
      "",
      kTracos,
      "",
  };
}

}  // namespace cashier
