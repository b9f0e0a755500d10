/*
 * Supplies product rules as free functions that keep no changing state: lists built on first use
 * and returned by reference, and small calculations. ValoresDaClassificacao walks the list from
 * ColunasFiscaisProduto, so a column added there is also read from the classification and must
 * exist in it. ProximoCodigoGrade is the one that queries the database.
 */
#include "registrations/ProdutoCadastro.h"

#include <algorithm>

#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"

namespace registrations {

const std::vector<std::string>& ItensTipoProduto() {
  static const std::vector<std::string> itens = {
      "",         "1-PADRÃO",          "2-COMBUSTÍVEL",  "3-SERVIÇO",      "4-BALANÇA",
      "5-BALANÇA-CARGA", "6-CONTÉM GRADE", "7-CONTÉM SERIAL", "8-COMPOSIÇÃO", "9-COLOR SERVICE",
      "10-DERIVADO DE PETRÓLEO"};
  return itens;
}

// Position and code agree from 00 to 10 only; "99-Outras" breaks the run, so a position must not
// be taken for the code.
const std::vector<std::string>& ItensTipoItem() {
  static const std::vector<std::string> itens = {
      "00-Mercadoria para Revenda", "01-Matéria-Prima",         "02-Embalagem", 
      "03-Produto em Processo",     "04-Produto Acabado",       "05-Subproduto",
      "06-Produto Intermediário",   "07-Material de Uso e Consumo", "08-Ativo Imobilizado",
      "09-Serviços",                "10-Outros insumos",        "99-Outras"};
  return itens;
}

bool TipoComANP(int tipo) { return tipo == 2 || tipo == 10; }

const std::vector<std::string>& ColunasFiscaisProduto() {
  static const std::vector<std::string> colunas = {
      "ICMS_ORIG",    "SIMPLES_CSOSN",   "ICMS_CST",          "ICMS_MODBC",       "ICMSST_MODBC",
      "PIS_CST",      "PIS_CST_E",       "COFINS_CST",        "COFINS_CST_E",     "IPI_CST",
      "IPI_CNPJPROD", "IPI_CODSELO",     "IPI_CLENQ",         "IPI_CODENQ",       "ICMS_STB",
      "ICMS_IPPT",    "ICMS_IAT",        "ICMS_ALIQ",         "ICMS_ALIQRED",     "ICMSST_ALIQRED",
      "ICMSST_ALIQ",  "ICMSST_MVA",      "SIMPLES_ALIQCRED",  "SIMPLES_VLICMSCRED", "SIMPLES_ICMS_RET",
      "PIS_ALIQ",     "PISST_ALIQ",      "PISST_VALIQPROD",   "PIS_ALIQ_E",       "PISST_ALIQ_E",
      "PISST_VALIQPROD_E", "COFINS_ALIQ", "COFINSST_ALIQ",    "COFINSST_ALIQPROD", "COFINS_ALIQ_E",
      "COFINSST_ALIQ_E", "COFINSST_ALIQPROD_E", "IPI_ALIQ"};
  return colunas;
}

TColunasValores ValoresDaClassificacao(const db::TDataSet& classificacao) {
  TColunasValores valores;
  for (const std::string& coluna : ColunasFiscaisProduto())
    valores.emplace_back(coluna, classificacao.FieldByName(coluna).Value());
  return valores;
}

std::optional<double> CalcularPrecoVenda(double custo, double margem) {
  // Nothing is returned rather than 0, so that a caller can tell "no price" from a price. A cost
  // of 12.50 with a margin of 30 gives 12.50 + 3.75 = 16.25.
  if (custo <= 0 || margem <= 0) return std::nullopt;
  return rtl::RoundTo(custo + custo * margem / 100.0, 2);
}

std::string ProximoCodigoGrade(db::TCustomConnection& conexao, std::int64_t produto) {
  const std::string prefixo = std::to_string(produto);
  db::TQuery grades(conexao);
  grades.SetSQL("SELECT ID_GRADE FROM PRODUTOS_GRADE WHERE ID_PRODUTO = :ID_PRODUTO");
  grades.ParamByName("ID_PRODUTO").SetAsInteger(produto);
  grades.Open();
  long long maior = 0;
  for (; !grades.Eof(); grades.Next()) {
    const std::string codigo = grades.Fields(0).AsString();
    // Codes that do not begin with the product's number, or have nothing after it, do not take
    // part. For product 12, "12000003" counts as 3.
    if (codigo.size() <= prefixo.size() || codigo.compare(0, prefixo.size(), prefixo) != 0) continue;
    long long numero = 0;
    // A suffix that is not a number is passed over and leaves the highest unchanged.
    if (rtl::TryStrToInt(codigo.substr(prefixo.size()), numero)) maior = std::max(maior, numero);
  }
  std::string numero = std::to_string(maior + 1);
  // Pads to six digits; past 999999 the number simply grows to seven, as nothing is cut off.
  if (numero.size() < 6) numero.insert(0, 6 - numero.size(), '0');
  return prefixo + numero;
}

}  // namespace registrations
