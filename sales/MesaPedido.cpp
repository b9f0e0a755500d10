/*
 * Reads the lines of a restaurant table's order (type 'R') into client datasets and moves chosen
 * lines to another table's order. The bill and the transfer list are both filled by one copying
 * routine, which appends, so its callers empty the dataset first. For a transfer, the list is
 * created, loaded from the origin, ticked by the user and then handed over for writing. The
 * database changes only in that last step, where moved lines are added to the destination and
 * marked cancelled in the origin.
 */
#include "sales/MesaPedido.h"

#include "core/dm.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Strings.h"
#include "sales/GravacaoPedido.h"
#include "sales/dmpedido.h"

namespace sales {

namespace {

// The item columns a table's lines carry into the lists.
constexpr const char* kColunasItem[] = {
    "ID_LOJA",   "ID_PRODUTO",  "ITEM",         "TIPO_PEDIDO",   "QTD",      "UN",         "VALOR",
    "DESCONTO",  "ACRESCIMO",   "TOTAL",        "CANCELADO",     "ID_VENDEDOR", "TIPO_PRODUTO", "DESCRICAO",
    "STB",       "ALIQUOTA",    "DESCONTO_RAT", "ACRESCIMO_RAT", "ID_GRADE", "DESCRICAO_ADIC", "DATA_GARANTIA",
    "KM_I",      "KM_F",        "VL_CUSTO"};

// The lines of table order `id` copied into `destino` (FLAG "X").
void CopiarLinhas(core::Tdm& dm, std::int64_t id, const std::string& condicao, db::TDataSet& destino) {
  // The inner join leaves out lines whose product does not exist, while the LEFT JOIN keeps lines
  // without a seller. `condicao` is pasted into the statement as it comes, so it must be fixed SQL
  // beginning with AND.
  db::TQuery linhas(dm.RESTDataBase);
  linhas.SetSQL("SELECT I.*, V.NOME AS NOMEVENDEDOR FROM QX_PEDIDO_ITEM I JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO "
                "LEFT JOIN VENDEDOR V ON V.ID = I.ID_VENDEDOR WHERE I.ID = :ID AND I.TIPO_PEDIDO = 'R'" +
                condicao + " ORDER BY I.ITEM");
  linhas.ParamByName("ID").SetAsInteger(id);
  linhas.Open();
  for (linhas.First(); !linhas.Eof(); linhas.Next()) {
    destino.Append();
    for (const char* coluna : kColunasItem) destino.FieldByName(coluna).SetValue(linhas.FieldByName(coluna).Value());
    destino.FieldByName("NOMEVENDEDOR").SetAsString(linhas.FieldByName("NOMEVENDEDOR").AsString());
    destino.FieldByName("FLAG").SetAsString(kItemCarregado);
    // Only the transfer list has this column; cdsItem is filled by the same loop without it, hence
    // FindField and the null test.
    if (db::TField* tique = destino.FindField("SELECIONAR")) tique->SetAsBoolean(false);
    destino.Post();
  }
  destino.First();
}

// Used to compare table names only: " a1 " and "A1" are the same table.
std::string Rotulo(const std::string& mesa) { return rtl::UpperCase(rtl::Trim(mesa)); }

}  // namespace

TContaMesa CarregarMesa(Tdmpedido& pedido, std::int64_t id) {
  core::Tdm& dm = pedido.Dm();
  TContaMesa conta;
  conta.TipoRestaurante =
      Comandos(dm).ExecScalar("SELECT TIPO_RESTAURANTE FROM CONTRIBUINTE WHERE ID = :ID", {{"ID", dm.EmpresaAtual()}})
          .AsString();
  conta.Agora = rtl::TDateTime::Now();
  db::TQuery cabecalho(dm.RESTDataBase);
  cabecalho.SetSQL("SELECT MESA, DATA_ABERTURA FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = 'R'");
  cabecalho.ParamByName("ID").SetAsInteger(id);
  cabecalho.Open();
  // With no such order, Mesa and Abertura keep their defaults and the bill ends up without lines.
  if (!cabecalho.IsEmpty()) {
    conta.Mesa = cabecalho.FieldByName("MESA").AsString();
    conta.Abertura = cabecalho.FieldByName("DATA_ABERTURA").AsDateTime();
  }
  db::TClientDataSet& itens = pedido.cdsItem;
  itens.EmptyDataSet();
  CopiarLinhas(dm, id, "", itens);
  // Cancelled lines come too, since no condition was given above; the last member of each line
  // tells them apart.
  for (itens.First(); !itens.Eof(); itens.Next())
    conta.Linhas.push_back({static_cast<int>(itens.FieldByName("ITEM").AsInteger()),
                            itens.FieldByName("DESCRICAO").AsString(), itens.FieldByName("QTD").AsFloat(),
                            itens.FieldByName("VALOR").AsCurrency(), itens.FieldByName("TOTAL").AsCurrency(),
                            itens.FieldByName("CANCELADO").AsString() == "S"});
  itens.First();
  return conta;
}

void CriarItensTransf(Tdmpedido& pedido, db::TClientDataSet& itens) {
  // The columns must be defined before CreateDataSet. Taking them from cdsItem gives the list
  // every column that the copy writes by name.
  itens.FieldDefs() = pedido.cdsItem.FieldDefs();
  itens.FieldDefs().Add("SELECIONAR", db::TFieldType::Boolean);
  itens.SetIndexFieldNames("ITEM");
  itens.CreateDataSet();
}

void CarregarItensMesa(Tdmpedido& pedido, std::int64_t id, db::TClientDataSet& itens) {
  itens.EmptyDataSet();
  // A null CANCELADO counts as live here.
  CopiarLinhas(pedido.Dm(), id, " AND COALESCE(I.CANCELADO, 'N') <> 'S'", itens);
}

void TransferirItensMesa(Tdmpedido& pedido, const std::string& origem, const std::string& destino,
                         db::TClientDataSet& itens) {
  core::Tdm& dm = pedido.Dm();
  // Ends an edit still in progress, so that the last tick is posted before the lines are read.
  itens.CheckBrowseMode();
  const std::int64_t idOrigem = pedido.GetIDMesa(origem);
  std::int64_t idDestino = pedido.GetIDMesa(destino);
  // Two different names may still lead to one order, so the ids are compared as well. The test for
  // > 0 keeps two tables without an open order from passing for the same one.
  if (Rotulo(origem) == Rotulo(destino) || (idDestino > 0 && idDestino == idOrigem))
    throw ERecusaPedido("A mesa de destino deve ser diferente da mesa de origem!");

  // The ticked lines, numbered on after the destination's last one.
  db::TClientDataSet movidas("cdsItemDestino");
  movidas.FieldDefs() = pedido.cdsItem.FieldDefs();
  movidas.CreateDataSet();
  // Cancelled lines count in the maximum, so their numbers are not used again: after a last ITEM
  // of 5 the moved lines become 6, 7 and so on. A new order starts at 1.
  int proximo = idDestino > 0 ? static_cast<int>(Comandos(dm)
                                                     .ExecScalar("SELECT COALESCE(MAX(ITEM), 0) FROM QX_PEDIDO_ITEM "
                                                                 "WHERE ID = :ID AND TIPO_PEDIDO = 'R'",
                                                                 {{"ID", idDestino}})
                                                     .AsInteger())
                              : 0;
  std::vector<std::pair<std::int64_t, std::int64_t>> canceladas;  // ITEM, ID_PRODUTO of the origin
  for (itens.First(); !itens.Eof(); itens.Next()) {
    if (!itens.FieldByName("SELECIONAR").AsBoolean()) continue;
    movidas.Append();
    for (const char* coluna : kColunasItem) movidas.FieldByName(coluna).SetValue(itens.FieldByName(coluna).Value());
    movidas.FieldByName("ITEM").SetAsInteger(++proximo);
    movidas.FieldByName("FLAG").SetAsString(kItemIncluido);
    movidas.Post();
    // Keeps the origin's own ITEM, read from `itens`, because the copy in `movidas` has just been
    // renumbered.
    canceladas.emplace_back(itens.FieldByName("ITEM").AsInteger(), itens.FieldByName("ID_PRODUTO").AsInteger());
  }
  if (canceladas.empty()) throw ERecusaPedido("Nenhum item foi marcado para a transferência!");

  dm.LerDataHoje();
  dm.LerHoraHoje();
  // Begun only after the refusals above. Adding to the destination, cancelling in the origin and
  // closing it share this unit, so a line does not end up live on both tables or on neither.
  db::TTransaction unidade(dm.Conexao);
  if (idDestino > 0) {
    AcrescentarItens(pedido, idDestino, "R", movidas);
  } else {
    TCabecalhoPedido cabecalho;
    cabecalho.TipoPedido = "R";
    cabecalho.Mesa = destino;
    GravarPedido(pedido, cabecalho, movidas);
  }
  db::TConnection& c = Comandos(dm);
  // The origin's lines are marked, not deleted. ID_PRODUTO is matched along with ITEM, so a number
  // that now belongs to another product is left alone.
  for (const auto& [item, produto] : canceladas)
    c.ExecSQL("UPDATE QX_PEDIDO_ITEM SET CANCELADO = 'S' WHERE ID = :ID AND TIPO_PEDIDO = 'R' AND ITEM = :ITEM "
              "AND ID_PRODUTO = :PRODUTO",
              {{"ID", idOrigem}, {"ITEM", item}, {"PRODUTO", produto}});
  // The count is of the lines in `itens`, not of those in the database: with 3 listed, moving 3
  // closes the origin and moving 2 leaves it open. Lines cancelled earlier are not loaded into the
  // list, so they do not hold the order open.
  if (static_cast<int>(canceladas.size()) == itens.RecordCount())
    c.ExecSQL("UPDATE QX_PEDIDO SET DATA_PAG = :DATA, HORA_PAG = :HORA, CANCELADO = 'S' WHERE ID = :ID AND "
              "TIPO_PEDIDO = 'R'",
              {{"DATA", dm.sqlDataHojedata().AsDateTime()}, {"HORA", dm.sqlHoraHojehora().AsDateTime()},
               {"ID", idOrigem}});
  unidade.Commit();
}

}  // namespace sales
