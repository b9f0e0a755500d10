/*
 * A single conditional update on the note's row decides whether anything happens; if it changes a
 * row, the item rows and then the tank rows are turned into calls to registrations::MoverEstoque
 * with a signed quantity. Mark and moves share one transaction, committed only at the end, so an
 * exception on the way commits neither.
 */
#include "invoicing/EstoqueEntrada.h"

#include <stdexcept>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "registrations/EstoqueProduto.h"

namespace invoicing {

bool MoverEstoqueDaEntrada(db::TConnection& conexao, std::int64_t handle, bool lancar) {
  db::TTransaction transacao(conexao);
  const std::string marca = lancar ? "ESTOQUE_ENTRADA = 'S' WHERE HANDLE = :H AND ESTOQUE_ENTRADA IS NULL"
                                   : "ESTOQUE_ENTRADA = NULL WHERE HANDLE = :H AND ESTOQUE_ENTRADA = 'S'";
  // The WHERE tests the state being left, so a second call in the same direction matches no row
  // and moves nothing.
  if (conexao.ExecSQL("UPDATE TNOTA SET " + marca, {{"H", handle}}) == 0) return false;
  // An item of 10 moves the stock by 10 on entry and by -10 when taken back.
  const double sinal = lancar ? 1 : -1;
  db::TQuery itens(conexao);
  itens.SetSQL("SELECT FK_PRODUTO, ID_GRADE, NQTDECOMERCIALIZADA FROM TNOTAITEM WHERE TNOTA = :H AND "
               "FK_PRODUTO IS NOT NULL ORDER BY HANDLE");
  itens.ParamByName("H").SetAsInteger(handle);
  itens.Open();
  for (itens.First(); !itens.Eof(); itens.Next())
    registrations::MoverEstoque(conexao, {itens.FieldByName("FK_PRODUTO").AsInteger(),
                                          rtl::Trim(itens.FieldByName("ID_GRADE").AsString()), 0,
                                          sinal * itens.FieldByName("NQTDECOMERCIALIZADA").AsFloat()});
  db::TQuery tanques(conexao);
  tanques.SetSQL("SELECT NRTANQUE, QTD FROM TNOTATANQUE WHERE TNOTA = :H ORDER BY NRTANQUE");
  tanques.ParamByName("H").SetAsInteger(handle);
  tanques.Open();
  for (tanques.First(); !tanques.Eof(); tanques.Next()) {
    const std::string numero = rtl::Trim(tanques.FieldByName("NRTANQUE").AsString());
    // Text that is no number becomes 0 and is refused like a zero or negative tank.
    const long long tanque = rtl::StrToIntDef(numero, 0);
    if (tanque <= 0) throw std::runtime_error("A nota traz volume para o tanque \"" + numero + "\", que não existe.");
    registrations::MoverEstoque(conexao, {0, {}, static_cast<int>(tanque),
                                          sinal * tanques.FieldByName("QTD").AsFloat()});
  }
  transacao.Commit();
  return true;
}

}  // namespace invoicing
