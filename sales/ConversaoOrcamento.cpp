/*
 * Turns a budget into a pre-sale or a service order in the order tables. DestinoConversao picks
 * the letter, the number sequence and the label, and that value goes into RecusaConversao and
 * ConverterOrcamento. ConverterOrcamento asks RecusaConversao first, then opens a transaction,
 * draws the new number, copies head and items through CopiarLinhas and last marks the budget with
 * that number. COO_CONF of the budget row is the shared state: null means it can still be
 * converted.
 */
#include "sales/ConversaoOrcamento.h"

#include <stdexcept>
#include <vector>

#include "core/Numerador.h"
#include "platform/db/Connection.h"
#include "platform/db/Insert.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace sales {

namespace {

// Inserts a copy of each row of `tabela` of the budget with the columns of
// `trocas` replaced; every other column keeps its value.
void CopiarLinhas(db::TConnection& conexao, const std::string& tabela, long long id, const db::TParamValues& trocas) {
  db::TQuery origem(conexao, "sqlOrigem");
  origem.SetSQL("SELECT * FROM " + tabela + " WHERE ID = :ID AND TIPO_PEDIDO = 'D'");
  origem.ParamByName("ID").SetValue(id);
  origem.Open();
  for (origem.First(); !origem.Eof(); origem.Next()) {
    db::TParamValues colunas;
    for (int i = 0; i < origem.FieldCount(); ++i) {
      const db::TField& campo = origem.Fields(i);
      rtl::Variant valor = campo.Value();
      // A name in `trocas` that the row does not have is passed over without an error, as the walk
      // goes over the row's own columns.
      for (const auto& [nome, troca] : trocas)
        if (nome == campo.FieldName()) valor = troca;
      colunas.emplace_back(campo.FieldName(), valor);
    }
    db::InsertRow(conexao, tabela, colunas);
  }
}

}  // namespace

TConversaoOrcamento DestinoConversao(int ramo) {
  if (ramo == 4) return {"O", "DAV-OS", "OS"};
  return {"P", "PREVENDA", "Pré-venda"};
}

std::string RecusaConversao(db::TConnection& conexao, long long id, const TConversaoOrcamento& destino) {
  db::TQuery q(conexao, "sqlOrcamento");
  q.SetSQL("SELECT DATA_PAG, COO, COO_CONF FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = 'D'");
  q.ParamByName("ID").SetValue(id);
  q.Open();
  if (q.IsEmpty()) return "Favor selecionar um pedido!";
  if (!q.FieldByName("DATA_PAG").IsNull() || !q.FieldByName("COO").IsNull()) return "Pedido já foi Fechado!";
  if (!q.FieldByName("COO_CONF").IsNull())
    return std::string(destino.Tipo == "O" ? "Pedido já foi convertido na OS número: "
                                           : "Pedido já foi convertido na pré-venda número: ") +
           q.FieldByName("COO_CONF").AsString();
  return {};
}

long long ConverterOrcamento(db::TConnection& conexao, long long id, const TConversaoOrcamento& destino) {
  // This check supplies the message for the user; it runs before the transaction opens, so the
  // UPDATE below tests COO_CONF again.
  const std::string recusa = RecusaConversao(conexao, id, destino);
  if (!recusa.empty()) throw std::runtime_error(recusa);
  db::TTransaction transacao(conexao);
  const long long numero = core::TNumerador::CreateID(conexao, destino.Sequencia);
  // The copied head gets the budget's id in COO_CONF: budget 15 copied as 80 gives row 80 with
  // COO_CONF 15, and the UPDATE then puts 80 on row 15.
  CopiarLinhas(conexao, "QX_PEDIDO", id, {{"ID", numero}, {"TIPO_PEDIDO", destino.Tipo}, {"COO_CONF", id}});
  CopiarLinhas(conexao, "QX_PEDIDO_ITEM", id, {{"ID", numero}, {"TIPO_PEDIDO", destino.Tipo}});
  // Only a budget not converted yet takes the link: two stations never both convert it.
  if (conexao.ExecSQL("UPDATE QX_PEDIDO SET COO_CONF = :N WHERE ID = :ID AND TIPO_PEDIDO = 'D' AND COO_CONF IS NULL",
                      {{"N", numero}, {"ID", id}}) != 1)
    throw std::runtime_error("Pedido já foi convertido por outra estação.");
  transacao.Commit();
  return numero;
}

}  // namespace sales
