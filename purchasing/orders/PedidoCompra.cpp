/*
 * Reads and writes purchase orders, with the order module's cdsItem as the list of items in
 * memory. An alteration comes in through CarregarCompra, which fills cdsItem, and goes out through
 * GravarCompra, which replaces the stored items with what the list then holds. Both walk kDaLinha,
 * so a column added there is loaded and saved alike, provided that cdsItem and QX_COMPRA_ITEM both
 * have it. The remaining functions serve the screens: two queries for their grids, the last price
 * paid and the quantity for an amount.
 */
#include "purchasing/orders/PedidoCompra.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "sales/dmpedido.h"

namespace purchasing {

namespace {

// The item columns a save writes from the memory row, as they are named there.
const std::vector<const char*> kDaLinha = {"ID_PRODUTO", "QTD",           "UN",          "VALOR",      "DESCONTO",
                                           "ACRESCIMO",  "DESCONTO_RAT",  "ACRESCIMO_RAT", "TOTAL",    "ID_VENDEDOR",
                                           "TIPO_PRODUTO", "STB",         "ALIQUOTA",    "ID_GRADE",   "DESCRICAO_ADIC",
                                           "DESCRICAO",  "KM_I",          "KM_F",        "DATA_GARANTIA", "ID_FORNECEDOR"};

// Joined into the UPDATE of an existing order, so each alteration empties these columns. It has to
// stay a plain list of assignments without a comma at the end, because the WHERE follows directly.
constexpr const char* kLimparCabecalho =
    "ID_CLIENTE = NULL, COO = NULL, SERIAL = NULL, CONTRZ = NULL, CPF_CNPJ = NULL, ENDERECO = NULL, NOME = NULL, "
    "BAIRRO = NULL, CIDADE = NULL, CEP = NULL, UF = NULL, FONE1 = NULL, FONE2 = NULL, EMAIL = NULL, "
    "DESCONTO = NULL, ACRESCIMO = NULL, PLACA = NULL, RENAVAN = NULL, ANO = NULL, MARCA = NULL, MODELO = NULL, "
    "MESA = NULL, KM = NULL";

// Called with "" for the column names and with ":" for the parameters, so the two lists of the
// INSERT keep the same order: "ID_PRODUTO, QTD" and ":ID_PRODUTO, :QTD".
std::string ListaColunas(const std::vector<const char*>& colunas, const char* prefixo) {
  std::string texto;
  for (const char* c : colunas) texto += std::string(texto.empty() ? "" : ", ") + prefixo + c;
  return texto;
}

}  // namespace

void CarregarCompras(db::TQuery& lista, std::optional<std::int64_t> numero, rtl::TDateTime inicio,
                     rtl::TDateTime fim) {
  // SUM over no rows is NULL, so an order without live items has a null TOTAL and not 0. The
  // head's own CANCELADO is not tested, so cancelled orders are listed too.
  std::string sql =
      "SELECT C.*, (SELECT SUM(I.TOTAL) FROM QX_COMPRA_ITEM I WHERE I.ID = C.ID AND I.TIPO_PEDIDO = C.TIPO_PEDIDO "
      "AND I.ID_LOJA = C.ID_LOJA AND I.CANCELADO = 'N') AS TOTAL FROM QX_COMPRA C WHERE C.TIPO_PEDIDO = :TIPO";
  sql += numero ? " AND C.ID = :ID" : " AND C.DATA_CADASTRO >= :D1 AND C.DATA_CADASTRO < :D2";
  lista.Close();
  lista.SetSQL(sql + " ORDER BY C.ID");
  lista.ParamByName("TIPO").SetAsString(kTipoCompra);
  if (numero) {
    lista.ParamByName("ID").SetAsInteger(*numero);
  } else {
    lista.ParamByName("D1").SetValue(inicio.DateOnly());
    // With a last day of the 10th the limit is the start of the 11th, and "<" lets in any hour of
    // the 10th.
    lista.ParamByName("D2").SetValue(fim.DateOnly().IncDay(1));
  }
  lista.Open();
}

void CarregarItensCompra(db::TQuery& itens, std::int64_t id) {
  itens.Close();
  // Cancelled items are returned as well; CarregarCompra leaves them out on its own.
  itens.SetSQL("SELECT * FROM QX_COMPRA_ITEM WHERE ID = :ID AND TIPO_PEDIDO = :TIPO ORDER BY ITEM");
  itens.ParamByName("ID").SetAsInteger(id);
  itens.ParamByName("TIPO").SetAsString(kTipoCompra);
  itens.Open();
}

std::optional<TUltimaCompra> UltimaCompra(db::TCustomConnection& conexao, std::int64_t produto) {
  db::TQuery q(conexao, "sqltemp3");
  // The way to limit rows differs between databases, so the connection's dialect supplies that
  // text, and it has to come after the ORDER BY. HANDLE settles the order of notes issued on the
  // same date.
  q.SetSQL(
      "SELECT I.NVLRUNITCOMERCIALIZACAO, N.FK_CLIENTE FROM TNOTAITEM I JOIN TNOTA N ON N.HANDLE = I.TNOTA "
      "WHERE I.FK_PRODUTO = :PRODUTO AND N.CTIPONFE = '2' ORDER BY N.DDATAEMIT DESC, N.HANDLE DESC" +
      conexao.StatementConnection().SQLDialect().Limit(1));
  q.ParamByName("PRODUTO").SetAsInteger(produto);
  q.Open();
  if (q.IsEmpty()) return std::nullopt;
  return TUltimaCompra{q.FieldByName("NVLRUNITCOMERCIALIZACAO").AsFloat(), q.FieldByName("FK_CLIENTE").AsInteger()};
}

double QuantidadeDoValor(double valor, double preco) {
  // A price of 0 would divide by zero below; a price or amount that is not positive buys nothing.
  if (preco <= 0 || valor <= 0) return 0;
  // A millesimal tolerance keeps 10.00 / 2.50 at 4.000, not 3.999.
  const double milesimos = std::floor(valor * 1000.0 / preco + 1e-6);
  // For 10.00 at 3.00 the floor gives 3333 thousandths, so 3.333, worth 9.999. At a high price the
  // tolerance can lift the result just past the amount; the loop then takes off a thousandth at a
  // time, and the last rounding removes the binary residue of those steps.
  double qtd = milesimos / 1000.0;
  while (qtd > 0 && std::round(qtd * 1000.0) / 1000.0 * preco > valor + 1e-9) qtd -= 0.001;
  return std::round(qtd * 1000.0) / 1000.0;
}

std::optional<std::string> CarregarCompra(core::Tdm& dm, sales::Tdmpedido& pedido, std::int64_t id) {
  db::TQuery cabecalho(dm.RESTDataBase, "sqlCompra");
  cabecalho.SetSQL("SELECT OBS FROM QX_COMPRA WHERE ID = :ID AND TIPO_PEDIDO = :TIPO");
  cabecalho.ParamByName("ID").SetAsInteger(id);
  cabecalho.ParamByName("TIPO").SetAsString(kTipoCompra);
  cabecalho.Open();
  // Leaves before cdsItem is touched, so an unknown number does not cost the caller its list.
  if (cabecalho.IsEmpty()) return std::nullopt;
  db::TQuery itens(dm.RESTDataBase, "sqlCompraItem");
  CarregarItensCompra(itens, id);
  db::TClientDataSet& lista = pedido.cdsItem;
  lista.EmptyDataSet();
  for (; !itens.Eof(); itens.Next()) {
    // Items skipped here are not in the list, so the next save, which deletes and inserts again,
    // does not write them back.
    if (itens.FieldByName("CANCELADO").AsString() == "S") continue;
    lista.Append();
    for (const char* c : kDaLinha) lista.FieldByName(c).SetValue(itens.FieldByName(c).Value());
    lista.FieldByName("ITEM").SetValue(itens.FieldByName("ITEM").Value());
    // The rows carry no order number of their own; GravarCompra binds the number to each one when
    // it saves.
    lista.FieldByName("ID").SetAsInteger(0);
    lista.FieldByName("ID_LOJA").SetAsInteger(1);
    lista.FieldByName("CANCELADO").SetAsString("N");
    lista.FieldByName("FLAG").SetAsString(sales::kItemCarregado);
    lista.Post();
  }
  return cabecalho.FieldByName("OBS").AsString();
}

std::int64_t GravarCompra(core::Tdm& dm, sales::Tdmpedido& pedido, std::int64_t id, const std::string& obs) {
  // The two reads fill the fields that the next lines take the date and time from, so they have to
  // run first.
  dm.LerDataHoje();
  dm.LerHoraHoje();
  const rtl::TDateTime data = dm.sqlDataHojedata().AsDateTime();
  const rtl::TDateTime hora = dm.sqlHoraHojehora().AsDateTime();
  const int caixa = dm.GetCaixaAbertoDia(dm.FIDUsuario);
  const int empresa = dm.EmpresaAtual();
  db::TConnection& c = dm.RESTDataBase.StatementConnection();
  // Opened before the number is drawn, so that an exception anywhere before Commit undoes the
  // number together with the rows.
  db::TTransaction unidade(dm.Conexao);
  const std::int64_t numero = id > 0 ? id : dm.CreateID("COMPRAS");
  if (id > 0) {
    // The count of changed rows doubles as the check that the order still exists. CANCELADO goes
    // back to 'N', so altering a cancelled order makes it live again, while DATA_CADASTRO is left
    // alone and keeps the day of registration.
    const std::int64_t alterados =
        c.ExecSQL(std::string("UPDATE QX_COMPRA SET CANCELADO = 'N', OBS = :OBS, ") + kLimparCabecalho +
                      " WHERE ID = :ID AND TIPO_PEDIDO = :TIPO",
                  {{"OBS", obs}, {"ID", numero}, {"TIPO", kTipoCompra}});
    if (alterados == 0) throw std::runtime_error("o pedido " + std::to_string(numero) + " não existe mais");
    c.ExecSQL("DELETE FROM QX_COMPRA_ITEM WHERE ID = :ID AND TIPO_PEDIDO = :TIPO",
              {{"ID", numero}, {"TIPO", kTipoCompra}});
  } else {
    c.ExecSQL(
        "INSERT INTO QX_COMPRA (ID, TIPO_PEDIDO, ID_LOJA, DATA_CADASTRO, DATA_ABERTURA, CANCELADO, OBS, ID_CAIXA, "
        "ID_CONTRIBUINTE) VALUES (:ID, :TIPO, 1, :DATA, :HORA, 'N', :OBS, :CAIXA, :EMPRESA)",
        {{"ID", numero}, {"TIPO", kTipoCompra}, {"DATA", data}, {"HORA", hora}, {"OBS", obs}, {"CAIXA", caixa},
         {"EMPRESA", empresa}});
  }
  const std::string insercao = std::string("INSERT INTO QX_COMPRA_ITEM (ID, TIPO_PEDIDO, ITEM, ID_LOJA, CANCELADO, "
                                           "ID_CAIXA, ID_CONTRIBUINTE, ID_DEPOSITO, ") +
                               ListaColunas(kDaLinha, "") +
                               ") VALUES (:ID, :TIPO, :ITEM, 1, 'N', :CAIXA, :EMPRESA, :DEPOSITO, " +
                               ListaColunas(kDaLinha, ":") + ")";
  db::TClientDataSet& lista = pedido.cdsItem;
  int item = 0;
  for (lista.First(); !lista.Eof(); lista.Next()) {
    // Items are numbered anew from 1 in list order, so loaded items 1 and 3 are stored as 1 and 2.
    db::TParamValues p = {{"ID", numero},      {"TIPO", kTipoCompra},   {"ITEM", ++item},
                          {"CAIXA", caixa},    {"EMPRESA", empresa},    {"DEPOSITO", pedido.FDeposito}};
    for (const char* coluna : kDaLinha) p.emplace_back(coluna, lista.FieldByName(coluna).Value());
    c.ExecSQL(insercao, p);
  }
  unidade.Commit();
  return numero;
}

}  // namespace purchasing
