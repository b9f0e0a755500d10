/*
 * Stores a stock transfer in three stages: the choice is validated and the item list copied to
 * memory, then one transaction draws the number and handles each line, and finally the open
 * product data sets are refreshed. For each line the origin balance is read, the log row written
 * and the stock moved, in that order, because the log records the balance before the move.
 */
#include "purchasing/transfers/TransferenciaEstoque.h"

#include <vector>

#include "core/dm.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Strings.h"
#include "registrations/EstoqueProduto.h"
#include "registrations/dmCadastros.h"

namespace purchasing {

// Equality is tested first, so -1 and -1 gets the message about different places, while 1 and -1
// gets the second one. Upper bounds are not checked: callers must pass indexes that exist in the
// two lists.
std::string ValidarTransferencia(int origem, int destino) {
  if (origem == destino) return "Favor informar origem e destinos diferentes!";
  if (origem < 0 || destino < 0) return "Favor informar origem e destinos!";
  return {};
}

namespace {

struct TLinhaTransf {
  std::int64_t Produto = 0;
  double Qtd = 0;
  std::string Grade, Descricao;
  rtl::Variant Custo, Venda;
};

// The live rows of the list, read before the unit of work starts.
std::vector<TLinhaTransf> Linhas(db::TDataSet& itens) {
  std::vector<TLinhaTransf> linhas;
  for (itens.First(); !itens.Eof(); itens.Next()) {
    if (itens.FieldByName("CANCELADO").AsString() == "S") continue;
    TLinhaTransf l;
    l.Produto = itens.FieldByName("ID_PRODUTO").AsInteger();
    l.Qtd = itens.FieldByName("QTD").AsFloat();
    // An empty grade selects the product's own balance instead of a variant's, so blanks must not
    // count as a grade.
    l.Grade = rtl::Trim(itens.FieldByName("ID_GRADE").AsString());
    l.Descricao = rtl::Trim(itens.FieldByName("DESCRICAO").AsString() + " " +
                            itens.FieldByName("DESCRICAO_ADIC").AsString());
    l.Custo = itens.FieldByName("V_CUSTO").Value();
    l.Venda = itens.FieldByName("VALOR").Value();
    linhas.push_back(std::move(l));
  }
  return linhas;
}

// Column names cannot be bound as parameters, so they come from the bucket's descriptor, while the
// ids are bound. A null balance counts as 0: moving 5 from it logs 0 and then -5.
double BaldeAntes(db::TConnection& c, const registrations::TBaldeEstoque& origem, const TLinhaTransf& l) {
  const rtl::Variant v =
      l.Grade.empty()
          ? c.ExecScalar(std::string("SELECT ") + origem.Produto + " FROM PRODUTOS WHERE ID = :P", {{"P", l.Produto}})
          : c.ExecScalar(std::string("SELECT ") + origem.Variante +
                             " FROM PRODUTOS_GRADE WHERE ID_PRODUTO = :P AND ID_GRADE = :G",
                         {{"P", l.Produto}, {"G", l.Grade}});
  return v.IsNull() ? 0.0 : v.AsFloat();
}

}  // namespace

std::int64_t GravarTransferencia(core::Tdm& dm, registrations::TdmCadastros& cad, const TTransferencia& t,
                                 db::TDataSet& itens) {
  // Must precede the array lookups below, where -1 would index before the first element.
  const std::string erro = ValidarTransferencia(t.Origem, t.Destino);
  if (!erro.empty()) throw std::invalid_argument(erro);
  const registrations::TBaldeEstoque* origem = registrations::BaldeEstoque(kOrigensTransf[t.Origem]);
  const bool outros = t.Destino == kDestinoOutros;
  // Goods leaving for a third party have no bucket to credit, so the destination stays null and
  // the label is the customer's name.
  const registrations::TBaldeEstoque* destino = outros ? nullptr : registrations::BaldeEstoque(kDestinosTransf[t.Destino]);
  const std::string rotuloDestino = outros ? t.Razao.substr(0, 50) : kDestinosTransf[t.Destino];
  const std::vector<TLinhaTransf> linhas = Linhas(itens);

  dm.LerDataHoje();
  const rtl::TDateTime data = dm.sqlDataHojedata().AsDateTime();
  db::TConnection& c = dm.RESTDataBase.StatementConnection();
  db::TTransaction unidade(dm.Conexao);
  const std::int64_t numero = dm.CreateID("TRANSFERENCIA");
  db::TQuery& log = cad.sqltransf;
  for (const TLinhaTransf& l : linhas) {
    // Read inside the loop, after the previous line's move: a product listed twice with 3 and 2,
    // starting at 10, logs 10 to 7 and then 7 to 5.
    const double antes = BaldeAntes(c, *origem, l);
    const auto por = [&log](const char* p, const rtl::Variant& v) { log.ParamByName(p).SetValue(v); };
    por("DATA", data);
    por("HORA", rtl::TDateTime::Now());
    por("USUARIO", dm.FNomeUsuario);
    por("ESTOQUE_ANT", antes);
    por("QTD_TRANSF", l.Qtd);
    por("ESTOQUE_ATUAL", antes - l.Qtd);
    por("ID_PRODUTO", l.Produto);
    por("DESCRICAO", l.Descricao);
    por("ORIGEM", kOrigensTransf[t.Origem]);
    por("DESTINO", rotuloDestino);
    por("ID_CONTRIBUINTED", outros && t.Cliente > 0 ? rtl::Variant(t.Cliente) : rtl::Variant());
    por("ID_GRADE", l.Grade.empty() ? rtl::Variant() : rtl::Variant(l.Grade));
    por("N_PEDIDO", numero);
    por("V_CUSTO", l.Custo);
    por("V_VENDA", l.Venda);
    // The query belongs to cad and is reused for each line, so the unused columns are explicitly
    // set to null.
    for (const char* vazio : {"ID_CONTRIBUINTE", "ID_DEPOSITO", "ID_DEPOSITOD", "ID_INVENTARIO"}) por(vazio, {});
    log.ExecSQL();
    // The destination comes before the origin in this call; swapping them would reverse the move.
    registrations::MoverEstoque(c, l.Produto, l.Grade, destino, origem, l.Qtd);
  }
  unidade.Commit();
  // Runs after the commit, so an error while refreshing reaches the caller with the transfer
  // already stored.
  for (db::TDataSet* ds : {static_cast<db::TDataSet*>(&cad.Produtos), static_cast<db::TDataSet*>(&cad.produtos_transf),
                           static_cast<db::TDataSet*>(&cad.PRODUTOS_GRADE)})
    if (ds->Active()) ds->Refresh();
  return numero;
}

}  // namespace purchasing
