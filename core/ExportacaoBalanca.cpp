/*
 * Builds the scale file in memory from the type 5 products, one fixed-layout line each, and then
 * writes it in one step. A query that fails midway therefore leaves an existing file untouched.
 */
#include "core/ExportacaoBalanca.h"

#include <stdexcept>

#include "platform/rtl/FileReplace.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace core {

std::string TExportacaoBalanca::Linha(long long id, const std::string& descricao,
                                      rtl::Currency valorVenda) {
  // A price of 12.5 becomes 12.50 and is padded to 0012.50 below; 1234.5 loses its comma and fills
  // the 7 places as 1234.50.
  const std::string preco = rtl::ReplaceAll(rtl::FormatCurr("###,###,##0.00", valorVenda), ",", "");
  return rtl::FormatFloat("000000", static_cast<double>(id)) + "P" +
         rtl::PadRight(rtl::Utf8Left(descricao, 22), 22) + rtl::PadLeft(preco, 7, '0');
}

void TExportacaoBalanca::Gerar(db::TCustomConnection& rest, const std::string& arquivo) {
  db::TQuery produtos(rest, "sqlBalanca");
  produtos.SetSQL("SELECT ID, DESCRICAO, VALOR_VENDA FROM PRODUTOS WHERE TIPO = '5'");
  produtos.Open();

  std::string texto;
  for (produtos.First(); !produtos.Eof(); produtos.Next()) {
    texto += rtl::Utf8ToLatin1(Linha(produtos.FieldByName("ID").AsInteger(),
                                     produtos.FieldByName("DESCRICAO").AsString(),
                                     produtos.FieldByName("VALOR_VENDA").AsCurrency())) +
             "\r\n";
  }
  rtl::ReplaceFile(arquivo, texto);
}

}  // namespace core
