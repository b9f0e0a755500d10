/*
 * Loads what can still be returned of a sale and saves the return. CarregarVendaPedido and
 * CarregarVendaNFCe run different queries that yield the same column names, and Carregar turns
 * either result into rows of the list `Item`, which holds the state between search and save.
 * GravarDevolucao then walks that list inside one transaction: it inserts the credit note, and for
 * each row with a quantity calls DevolverEstoque and RegistrarLinhas. Exigir turns a refused line
 * into ERecusaDevolucao, which leaves before the commit.
 */
#include "sales/Devolucao.h"

#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "registrations/EstoqueProduto.h"
#include "sales/CalculosPedido.h"
#include "sales/dmpedido.h"

namespace sales {

namespace {

// Quantities are compared with this slack, as they are stored as doubles.
constexpr double kFolga = 0.000001;

// The columns every search reads, in the order the rows are filled.
constexpr const char* kColunasVenda =
    "I.ID_PRODUTO, I.ITEM, I.QTD, I.VALOR, "
    "COALESCE(I.DESCONTO, 0) + COALESCE(I.DESCONTO_RAT, 0) AS VDESCONTO, "
    "COALESCE(I.ACRESCIMO, 0) + COALESCE(I.ACRESCIMO_RAT, 0) AS VACRESCIMO, COALESCE(I.CANCELADO, 'N') AS CANCELADO, "
    "I.COO, I.SERIAL, ";

// Fills `Item` from the open sale lines; returns how many there were.
int Carregar(db::TQuery& venda, db::TClientDataSet& item, std::int64_t idPedido, const std::string& tipoPedido) {
  if (venda.IsEmpty()) return 0;  // not found: the list stays as it was
  item.EmptyDataSet();
  int linhas = 0;
  for (venda.First(); !venda.Eof(); venda.Next()) {
    ++linhas;
    const double vendida = venda.FieldByName("QTD").AsFloat();
    const double devolvida = venda.FieldByName("QTD_DEVOLVIDA").AsFloat();
    // A line with nothing left is counted but gets no row. Of 5 sold and 2 returned the row
    // proposes 3; of 5 sold and 5 returned it is passed over, and the slack keeps a rest like
    // 0.0000000001 from showing up.
    if (devolvida >= vendida - kFolga) continue;
    item.Append();
    item.FieldByName("ID_PRODUTO").SetAsInteger(venda.FieldByName("ID_PRODUTO").AsInteger());
    item.FieldByName("ITEM").SetAsInteger(venda.FieldByName("ITEM").AsInteger());
    item.FieldByName("DESCRICAO").SetAsString(venda.FieldByName("DESCRICAO").AsString());
    // QTD2 keeps the quantity sold, which RegistrarLinhas later uses as the bound of a coupon
    // line, while QTD holds what is being returned.
    item.FieldByName("QTD2").SetAsFloat(vendida);
    item.FieldByName("QTD_DEVOLVIDA").SetAsFloat(devolvida);
    item.FieldByName("QTD").SetAsFloat(vendida - devolvida);
    item.FieldByName("VALOR").SetAsCurrency(venda.FieldByName("VALOR").AsCurrency());
    item.FieldByName("DESCONTO").SetAsCurrency(venda.FieldByName("VDESCONTO").AsCurrency());
    item.FieldByName("ACRESCIMO").SetAsCurrency(venda.FieldByName("VACRESCIMO").AsCurrency());
    item.FieldByName("CANCELADO").SetAsString(venda.FieldByName("CANCELADO").AsString());
    item.FieldByName("COO").SetAsInteger(venda.FieldByName("COO").AsInteger());
    item.FieldByName("SERIAL").SetAsString(venda.FieldByName("SERIAL").AsString());
    item.FieldByName("ID_GRADE").SetAsString(venda.FieldByName("ID_GRADE").AsString());
    item.FieldByName("DESCRICAO_ADIC").SetAsString(venda.FieldByName("DESCRICAO_ADIC").AsString());
    // A row without ID_PEDIDO marks a sale found by its coupon; RegistrarLinhas chooses its way by
    // that.
    if (idPedido > 0) {
      item.FieldByName("ID_PEDIDO").SetAsInteger(idPedido);
      item.FieldByName("TIPO_PEDIDO").SetAsString(tipoPedido);
    }
    item.Post();
  }
  item.First();
  return linhas;
}

// The return columns of a sold line, raised by this return.
struct TRegistroDevolucao {
  double Qtd = 0;
  rtl::Currency Valor;
  double EstoqueAntes = 0;
  rtl::TDateTime Data;
  int Usuario = 0;

  db::TParamValues Parametros() const {
    return {{"QTD", Qtd}, {"VALOR", Valor}, {"ESTOQUE", EstoqueAntes}, {"DATA", Data}, {"USUARIO", Usuario}};
  }
};

// The returned quantity and value add up over several returns, while date, user and stock hold
// those of the latest. The text begins and ends with a blank because it is joined between the
// table name and WHERE.
constexpr const char* kRegistrar =
    " SET DATA_DEVOLUCAO = :DATA, ID_USUARIO_DEV = :USUARIO, QTD_DEVOLUCAO = COALESCE(QTD_DEVOLUCAO, 0) + :QTD, "
    "VALOR_DEVOLUCAO = COALESCE(VALOR_DEVOLUCAO, 0) + :VALOR, ESTOQUE_I = :ESTOQUE ";
// Keeps a line from being returned beyond what was sold, also against a
// return saved meanwhile on another station.
constexpr const char* kDentroDoVendido = " AND COALESCE(QTD_DEVOLUCAO, 0) + :QTD <= QTD + 0.000001";

void Exigir(bool dentro) {
  if (!dentro) throw ERecusaDevolucao("Quantidade não pode ser maior que a vendida!");
}

// Records the return of a coupon line beside it; `vendida` >= 0 bounds the
// line's returns by it (false when it would pass it).
bool RegistrarCupom(db::TConnection& c, const db::TParamValues& p, double qtd, double vendida) {
  // A negative `vendida` leaves the bound out of the statement; a bound of 0 still counts.
  const std::string limite = vendida >= 0 ? " AND COALESCE(QTD_DEVOLUCAO, 0) + :QTD <= :VENDIDA + 0.000001" : "";
  db::TParamValues q = p;
  q.push_back({"VENDIDA", vendida});
  if (c.ExecSQL(std::string("UPDATE CF_CUPOM_ITEM_DEV") + kRegistrar +
                    "WHERE COO = :COO AND SERIAL = :SERIAL AND ITEM = :ITEM" + limite,
                q) > 0)
    return true;
  // The UPDATE touched no row for one of two reasons: the line has no return yet, or the bound
  // refused it. An existing row means the bound, so the answer is false; otherwise the first
  // return is inserted below.
  const bool existe =
      c.ExecScalar("SELECT COUNT(*) FROM CF_CUPOM_ITEM_DEV WHERE COO = :COO AND SERIAL = :SERIAL AND ITEM = :ITEM", q)
          .AsInteger() > 0;
  if (existe) return false;
  // The INSERT has no WHERE to hold the bound, so the first return is tested here: 6 of 5 sold is
  // refused.
  if (vendida >= 0 && qtd > vendida + kFolga) return false;
  c.ExecSQL("INSERT INTO CF_CUPOM_ITEM_DEV (COO, SERIAL, ITEM, DATA_DEVOLUCAO, ID_USUARIO_DEV, QTD_DEVOLUCAO, "
            "VALOR_DEVOLUCAO, ESTOQUE_I) VALUES (:COO, :SERIAL, :ITEM, :DATA, :USUARIO, :QTD, :VALOR, :ESTOQUE)",
            q);
  return true;
}

// Records the row's return on its sold lines.
void RegistrarLinhas(db::TConnection& c, const db::TDataSet& item, const TRegistroDevolucao& r) {
  db::TParamValues p = r.Parametros();
  p.push_back({"PRODUTO", item.FieldByName("ID_PRODUTO").AsInteger()});
  p.push_back({"ITEM", item.FieldByName("ITEM").AsInteger()});
  const std::int64_t pedido = item.FieldByName("ID_PEDIDO").AsInteger();
  const std::int64_t coo = item.FieldByName("COO").AsInteger();
  if (pedido > 0) {
    db::TParamValues linha = p;
    linha.push_back({"ID", pedido});
    linha.push_back({"TIPO", item.FieldByName("TIPO_PEDIDO").AsString()});
    // No row updated means either that the line was not found or that the bound in
    // kDentroDoVendido failed; both refuse the save.
    Exigir(c.ExecSQL(std::string("UPDATE QX_PEDIDO_ITEM") + kRegistrar +
                         "WHERE ID = :ID AND TIPO_PEDIDO = :TIPO AND ID_PRODUTO = :PRODUTO AND ITEM = :ITEM" +
                         kDentroDoVendido,
                     linha) > 0);
  }
  if (coo < 1) return;
  p.push_back({"COO", coo});
  p.push_back({"SERIAL", item.FieldByName("SERIAL").AsString()});
  // For an order line the bound was already kept by the UPDATE above, so -1 is passed and the
  // coupon's record just follows it. For a coupon sale the quantity sold from the row is the
  // bound.
  const bool cupomVendido = RegistrarCupom(c, p, r.Qtd, pedido > 0 ? -1 : item.FieldByName("QTD2").AsFloat());
  if (pedido > 0) return;
  Exigir(cupomVendido);
  // The same return is written on the order that carries this coupon, if there is one. The count
  // of rows is not tested, as a coupon without an order is accepted here.
  c.ExecSQL(std::string("UPDATE QX_PEDIDO_ITEM") + kRegistrar +
                "WHERE ID_PRODUTO = :PRODUTO AND ITEM = :ITEM AND EXISTS (SELECT 1 FROM QX_PEDIDO P WHERE "
                "P.ID = QX_PEDIDO_ITEM.ID AND P.TIPO_PEDIDO = QX_PEDIDO_ITEM.TIPO_PEDIDO AND P.COO = :COO AND "
                "P.SERIAL = :SERIAL)",
            p);
}

// Puts the row's quantity back into stock; returns the stock before.
double DevolverEstoque(db::TConnection& c, const db::TDataSet& item) {
  const std::int64_t produto = item.FieldByName("ID_PRODUTO").AsInteger();
  const std::string grade = item.FieldByName("ID_GRADE").AsString();
  // The stock must be read before MoverEstoque changes it. An item with an ID_GRADE is looked up
  // in PRODUTOS_GRADE, not in PRODUTOS.
  const double antes =
      grade.empty()
          ? c.ExecScalar("SELECT COALESCE(ESTOQUE, 0) FROM PRODUTOS WHERE ID = :PRODUTO", {{"PRODUTO", produto}}).AsFloat()
          : c.ExecScalar("SELECT COALESCE(ESTOQUE, 0) FROM PRODUTOS_GRADE WHERE ID_PRODUTO = :PRODUTO AND "
                         "ID_GRADE = :GRADE",
                         {{"PRODUTO", produto}, {"GRADE", grade}})
                .AsFloat();
  registrations::MoverEstoque(c, {produto, grade, 0, item.FieldByName("QTD").AsFloat()});
  return antes;
}

// Gives null for 0 and below, so that a note without a coupon or an order stores no number at all.
rtl::Variant AcimaDeZero(std::int64_t valor) { return valor >= 1 ? rtl::Variant(valor) : rtl::Variant(); }

}  // namespace

int CarregarVendaPedido(Tdmpedido& pedido, std::int64_t id, const std::string& tipoPedido) {
  db::TQuery venda(pedido.Dm().Conexao);
  // Only an order that was paid or has a coupon number can be found, and cancelled lines are left
  // out before Carregar counts them.
  venda.SetSQL(std::string("SELECT ") + kColunasVenda +
               "COALESCE(I.QTD_DEVOLUCAO, 0) AS QTD_DEVOLVIDA, COALESCE(PR.DESCRICAO, I.DESCRICAO) AS DESCRICAO, "
               "I.ID_GRADE, I.DESCRICAO_ADIC "
               "FROM QX_PEDIDO_ITEM I JOIN QX_PEDIDO P ON P.ID = I.ID AND P.TIPO_PEDIDO = I.TIPO_PEDIDO "
               "LEFT JOIN PRODUTOS PR ON PR.ID = I.ID_PRODUTO "
               "WHERE I.ID = :ID AND I.TIPO_PEDIDO = :TIPO AND (P.DATA_PAG IS NOT NULL OR P.COO IS NOT NULL) "
               "AND COALESCE(I.CANCELADO, 'N') <> 'S' ORDER BY I.ITEM");
  venda.ParamByName("ID").SetAsInteger(id);
  venda.ParamByName("TIPO").SetAsString(tipoPedido);
  venda.Open();
  return Carregar(venda, pedido.Item, id, tipoPedido);
}

int CarregarVendaNFCe(Tdmpedido& pedido, std::int64_t numero, std::int64_t serie) {
  db::TQuery venda(pedido.Dm().Conexao);
  // Earlier returns of a coupon line live in CF_CUPOM_ITEM_DEV; the LEFT JOIN keeps lines never
  // returned, with 0 as returned.
  venda.SetSQL(std::string("SELECT ") + kColunasVenda +
               "COALESCE(D.QTD_DEVOLUCAO, 0) AS QTD_DEVOLVIDA, I.DESCRICAO, I.GRADE AS ID_GRADE, '' AS DESCRICAO_ADIC "
               "FROM CF_CUPOM_ITEM I JOIN CF_CUPOM C ON C.COO = I.COO AND C.SERIAL = I.SERIAL "
               "LEFT JOIN CF_CUPOM_ITEM_DEV D ON D.COO = I.COO AND D.SERIAL = I.SERIAL AND D.ITEM = I.ITEM "
               "WHERE C.NUMERONFCE = :NUMERO AND C.SERIENFCE = :SERIE AND COALESCE(I.CANCELADO, 'N') <> 'S' "
               "ORDER BY I.ITEM");
  venda.ParamByName("NUMERO").SetAsInteger(numero);
  venda.ParamByName("SERIE").SetAsInteger(serie);
  venda.Open();
  return Carregar(venda, pedido.Item, 0, "");
}

rtl::Currency TotalDevolvido(db::TDataSet& item) {
  item.CheckBrowseMode();
  rtl::Currency total;
  for (item.First(); !item.Eof(); item.Next()) total += item.FieldByName("TOTAL").AsCurrency();
  return total;
}

std::int64_t GravarDevolucao(Tdmpedido& pedido, std::int64_t cliente, rtl::Currency valor) {
  core::Tdm& dm = pedido.Dm();
  db::TDataSet& item = pedido.Item;
  item.CheckBrowseMode();
  if (item.IsEmpty()) throw ERecusaDevolucao("Valor não pode ser menor 0(zero)!");
  dm.LerDataHoje();
  dm.LerHoraHoje();
  db::TConnection& c = Comandos(dm);
  db::TTransaction unidade(dm.Conexao);
  // The note takes its coupon and order from the current row, so the list must stand on the first
  // one.
  item.First();
  // SALDO starts out equal to VALOR, both from `valor` as passed in.
  const std::int64_t id =
      c.ExecScalar("INSERT INTO NOTA_CREDITO (ID_CLIENTE, COO, SERIAL, ID_PEDIDO, TIPOa_PEDIDO, VALOR, DATA, HORA, "
                   "ID_USUARIO, SALDO) VALUES (:CLIENTE, :COO, :SERIAL, :PEDIDO, :TIPO, :VALOR, :DATA, :HORA, "
                   ":USUARIO, :VALOR)" +
                       c.SQLDialect().Returning("ID"),
                   {{"CLIENTE", cliente > 0 ? rtl::Variant(cliente) : rtl::Variant()},
                    {"COO", AcimaDeZero(item.FieldByName("COO").AsInteger())},
                    {"SERIAL", item.FieldByName("SERIAL").AsString()},
                    {"PEDIDO", AcimaDeZero(item.FieldByName("ID_PEDIDO").AsInteger())},
                    {"TIPO", item.FieldByName("TIPO_PEDIDO").AsString()},
                    {"VALOR", valor.ToDouble()},
                    {"DATA", dm.sqlDataHojedata().AsDateTime()},
                    {"HORA", dm.sqlHoraHojehora().AsDateTime()},
                    {"USUARIO", dm.FIDUsuario}})
          .AsInteger();
  for (item.First(); !item.Eof(); item.Next()) {
    // A row with quantity 0 moves no stock and is not recorded on the sold lines, yet it gets the
    // note's number at the end.
    if (item.FieldByName("QTD").AsFloat() <= 0) continue;
    TRegistroDevolucao r;
    r.Qtd = item.FieldByName("QTD").AsFloat();
    r.Valor = item.FieldByName("TOTAL").AsCurrency();
    r.Data = dm.sqlDataHojedata().AsDateTime();
    r.Usuario = dm.FIDUsuario;
    // Must run before RegistrarLinhas, which writes this earlier stock into ESTOQUE_I: with 10 in
    // stock and 3 returned, 10 is recorded.
    r.EstoqueAntes = DevolverEstoque(c, item);
    RegistrarLinhas(c, item, r);
  }
  unidade.Commit();
  // The rows carry the note's number for its print.
  for (item.First(); !item.Eof(); item.Next()) {
    // Done after the commit, so a refused save leaves the rows without the new number.
    item.Edit();
    item.FieldByName("ID").SetAsInteger(id);
    item.Post();
  }
  item.First();
  return id;
}

}  // namespace sales
