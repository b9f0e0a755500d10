/*
 * Covers the steps of a cash bleeding that need no screen: it reads the company's record, supplies
 * the payment forms offered, turns a typed amount into a number and lays out the receipt as text
 * lines. Nothing here writes to the database. The receipt builder takes the company data as an
 * argument, so one read can serve both copies.
 */
#include "cashier/Sangria.h"

#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace cashier {

namespace {

const std::string kTracosRecibo(48, '-');

}  // namespace

TEmpresaRecibo LerEmpresaRecibo(core::Tdm& dm) {
  db::TQuery consulta(dm.RESTDataBase);
  // The WHERE text and the parameter below hang on the same test and must change together, or the
  // query and its parameters no longer match. With FEmpresa at 0 the rows are unfiltered and the
  // lowest ID comes first.
  consulta.SetSQL(std::string("SELECT * FROM CONTRIBUINTE") + (dm.FEmpresa > 0 ? " WHERE ID = :ID" : "") +
                  " ORDER BY ID");
  if (dm.FEmpresa > 0) consulta.ParamByName("ID").SetAsInteger(dm.FEmpresa);
  consulta.Open();
  const auto campo = [&consulta](const char* nome) {
    const db::TField* f = consulta.FindField(nome);
    return f ? f->AsString() : std::string();
  };
  return {campo("NOMEFANTASIA"), campo("RAZAOSOCIAL"), campo("CNPJ"),   campo("IE"),
          campo("ENDERECO"),     campo("NUMERO"),      campo("COMPLEMENTO"), campo("BAIRRO"),
          campo("CIDADE"),       campo("UF"),          campo("FONE1"),  campo("CEP"),
          campo("EMAIL")};
}

const std::vector<std::string>& FormasSangria() {
  static const std::vector<std::string> formas = {
      "DINHEIRO", "CHEQUE", "DESPESA", "VALE", "CTF", "MOEDAS", "TRANSFERENCIA / PIX", "NOTAS PAGAS",
      "RACARGA CELULAR"};
  return formas;
}

double ValorSangria(const std::string& texto) {
  // Dots go before parsing: "1.250,00" becomes "1250,00", and "12.50" becomes "1250", so a dot
  // never marks decimals.
  const std::string semGrupos = rtl::ReplaceAll(rtl::Trim(texto), ".", "");
  double valor = 0;
  return rtl::TryStrToFloat(semGrupos, valor) ? valor : 0.0;
}

std::vector<std::string> ReciboSangria(const TEmpresaRecibo& empresa, int via, rtl::TDateTime emissao, int caixa,
                                       double valor, const std::string& forma) {
  // A via other than 1 gets the seller's heading.
  const bool envelope = via == 1;
  return {
      empresa.NomeFantasia,
      empresa.RazaoSocial,
      "CNPJ: " + empresa.Cnpj + "  IE:" + empresa.Ie,
      empresa.Endereco + ", " + empresa.Numero + " " + empresa.Complemento,
      empresa.Bairro + "-" + empresa.Cidade + "-" + empresa.Uf,
      "FONE: " + empresa.Fone,
      "",
      kTracosRecibo,
      "<n>                   SANGRIA</n>",
      envelope ? "<n>               1ª VIA ENVELOPE</n>" : "<n>               2ª VIA VENDEDOR</n>",
      kTracosRecibo,
      "",
      "Emissão: " + rtl::DateTimeToStr(emissao),
      (envelope ? "Caixa Nº:" : "Caixa Nº: ") + std::to_string(caixa),
      "<e><n>Valor: " + rtl::FormatFloat("###,###,##0.00", valor) + "</e></n>",
      "<e><n>Forma: " + forma + "</e></n>",
      "",
      kTracosRecibo,
      "",
  };
}

}  // namespace cashier
