/*
 * Prepares what an order is built and saved with: the station's switches, the in-memory lists and
 * the SQL text of the order statements. The constructor sets only the statements; DataModuleCreate
 * must follow, since it reads the switches and creates the lists. From then on a save of the
 * parameters reads the switches again, while the lists keep their rows. Each post on cdsItem or
 * Item passes through a before-post rule that works out the line's amounts, so code that changes a
 * line need not compute its total. The insert and update texts come from shared column lists,
 * whose names are also the parameter names.
 */
#include "sales/dmpedido.h"

#include "core/Parametros.h"
#include "core/dm.h"
#include "platform/db/Insert.h"
#include "platform/rtl/Strings.h"
#include "sales/CalculosPedido.h"

namespace sales {

// Null until the program assigns it; constructing a Tdmpedido does not set it.
Tdmpedido* dmpedido = nullptr;

namespace {

using db::TFieldType;

// Has to stay equal to kTipoComposicao in ProdutoPedido.h, because it is compared with the
// TIPO_PRODUTO of the item rows.
constexpr int kComposicao = 8;  // composition products go to the kitchen ticket

// The letter is the key compared with TIPO_PEDIDO. The table-order query in DefinirComandos spells
// out 'R' itself, so a change of that letter is needed in both places.
constexpr TTipoPedido kTipos[] = {
    {"O", "DAV-OS", "Ordem de Serviços"},
    {"D", "DAV", "DAV - Orçamento"},
    {"P", "PREVENDA", "Pré-Venda"},
    {"R", "RESTAURANTE", "Controle de Mesas / Conta / Delivery"},
};


// Builds the SET part of an update with each parameter named after its column: KM and OBS give "KM
// = :KM, OBS = :OBS". The names go into the SQL as they are, so pass only fixed column names, and
// at least one of them.
std::string Atribuicoes(const std::vector<std::string>& colunas) {
  std::vector<std::string> sets;
  for (const std::string& c : colunas) sets.push_back(c + " = :" + c);
  return rtl::Join(sets, ", ");
}

// Changes only how the fields are shown, with two decimals; the stored values keep their own
// precision.
void DefinirMoeda(db::TDataSet& lista, std::initializer_list<const char*> campos) {
  for (const char* campo : campos) lista.FieldByName(campo).DisplayFormat = "###,###,##0.00";
}

}  // namespace

// The reference points into dm, so it must not be kept longer than dm lives.
db::TConnection& Comandos(core::Tdm& dm) { return dm.RESTDataBase.StatementConnection(); }

// The comparison is exact, so "o" or an empty type gives null and callers must test for it. The
// pointer leads into the constant table: it stays valid for the whole run and is never freed.
const TTipoPedido* TipoPedido(const std::string& tipo) {
  for (const TTipoPedido& t : kTipos)
    if (tipo == t.Tipo) return &t;
  return nullptr;
}

// Each query is bound to the main module's RESTDataBase, and dm_ keeps a reference, so dm must
// outlive this object. No list exists yet after construction.
Tdmpedido::Tdmpedido(core::Tdm& dm)
    : sqlPedido(dm.RESTDataBase, "sqlPedido"),
      sqlItem(dm.RESTDataBase, "sqlItem"),
      sqlPedidoItem(dm.RESTDataBase, "sqlPedidoItem"),
      sqlGetIDMesa(dm.RESTDataBase, "sqlGetIDMesa"),
      sqlGetVendedor(dm.RESTDataBase, "sqlGetVendedor"),
      sqlVendedor(dm.RESTDataBase, "sqlVendedor"),
      sqlTemp(dm.RESTDataBase, "sqlTemp"),
      qrySalvarPedido(dm.RESTDataBase, "qrySalvarPedido"),
      qryUpdatePedido(dm.RESTDataBase, "qryUpdatePedido"),
      qrySalvarPedidoItem(dm.RESTDataBase, "qrySalvarPedidoItem"),
      QryAtualizaPedidoItem(dm.RESTDataBase, "QryAtualizaPedidoItem"),
      qrySalvaPedidoFPG(dm.RESTDataBase, "qrySalvaPedidoFPG"),
      qrySalvaPedidoCheque(dm.RESTDataBase, "qrySalvaPedidoCheque"),
      InsertCF_Bandeiras(dm.RESTDataBase, "InsertCF_Bandeiras"),
      sqlVeiculo(dm.RESTDataBase, "sqlVeiculo"),
      sqlVeiculoCliente(dm.RESTDataBase, "sqlVeiculoCliente"),
      dm_(dm) {
  DefinirComandos();
}

void Tdmpedido::DataModuleCreate() {
  LerParametros();
  // The handler captures this, so its registration is held in a member and ends with the object.
  // That member is declared last and therefore destroyed first, before the switches the handler
  // writes to. Other kinds of alteration are ignored.
  avisoParametros_ = dm_.AoAlterar([this](core::Tdm::TAlteracao alteracao) {
    if (alteracao == core::Tdm::TAlteracao::Parametros) LerParametros();
  });
  DefinirListas();
}

// Assigns every switch afresh from the parameter file. A value set directly on one of these public
// fields therefore lasts only until the next save of the parameters.
void Tdmpedido::LerParametros() {
  namespace p = core::parametros;
  const core::TParametros params(dm_.ArquivoParams());
  FDeposito = static_cast<int>(params.Inteiro(p::DEPOSITOPV));
  FPEDIDOPDV = params.Ligado(p::PEDIDOPDV);
  FNaoVendedorPV = params.Ligado(p::NAOVENDEDORPV);
  FCaixaturnoPV = params.Ligado(p::CAIXATURNOPV);
  FNaoImprimirPV = params.Ligado(p::NAOIMPRIMIRPV);
  FImpressoraGaveta = params.Texto(p::IMPRESSORAGAVETA);
  FNaoguilhotina = params.Ligado(p::NAOGUILHOTINA);
  FGaveta = params.Ligado(p::USAGAVETA);
  FUsaECF = params.Ligado(p::USAECF);
  FImprimirCupom = params.Ligado(p::IMPRIMIRCUPOMPOSPEDIDO);
  FFORMCONTINUO = params.Ligado(p::FORMCONTINUO);
  FPRAZOSOS = params.Ligado(p::PRAZOSOS);
  FVALIDAESTOQUEPV = params.Ligado(p::VALIDAESTOQUEPV);
  FAlterarPrecoPedido = params.Ligado(p::ALTERAPRECOPEDIDO);
  FValidadeDAV = params.Ligado(p::UVALIDADEDAV);
  FOcultaCampos = params.Ligado(p::OCULTADADOSP);
}

void Tdmpedido::DefinirListas() {
  // Fields that are not in ColunasItem, such as NOMEVENDEDOR, flag_cozinha and FLAG, live on the
  // list only; the item statements do not write them.
  db::TFieldDefs& item = cdsItem.FieldDefs();
  item.Clear();
  item.Add("ID_LOJA", TFieldType::Integer);
  item.Add("ID_PRODUTO", TFieldType::Integer);
  item.Add("ITEM", TFieldType::Integer);
  item.Add("TIPO_PEDIDO", TFieldType::String, 1);
  item.Add("QTD", TFieldType::Float);
  item.Add("UN", TFieldType::String, 6);
  item.Add("VALOR", TFieldType::Currency);
  item.Add("DESCONTO", TFieldType::Currency);
  item.Add("ACRESCIMO", TFieldType::Currency);
  item.Add("TOTAL", TFieldType::Currency);
  item.Add("CANCELADO", TFieldType::String, 1);
  item.Add("COO", TFieldType::Integer);
  item.Add("SERIAL", TFieldType::String, 60);
  item.Add("ID_VENDEDOR", TFieldType::Integer);
  item.Add("MESA_ORIGEM", TFieldType::String, 30);
  item.Add("PEDIDO_ORIGEM", TFieldType::Integer);
  item.Add("ITEM_ORIGEM", TFieldType::Integer);
  item.Add("TIPO_PRODUTO", TFieldType::Integer);
  item.Add("DESCRICAO", TFieldType::String, 200);
  item.Add("STB", TFieldType::String, 1);
  item.Add("ALIQUOTA", TFieldType::Float);
  item.Add("BARRAS", TFieldType::String, 50);
  item.Add("ID", TFieldType::Integer);
  item.Add("DESCONTO_RAT", TFieldType::Currency);
  item.Add("ACRESCIMO_RAT", TFieldType::Currency);
  // These two are derived on each post as line amount plus apportioned amount: a DESCONTO of 2.00
  // with a DESCONTO_RAT of 0.50 gives a vDESCONTO of 2.50.
  item.Add("vDESCONTO", TFieldType::Currency);
  item.Add("vACRESCIMO", TFieldType::Currency);
  item.Add("NOMEVENDEDOR", TFieldType::String, 50);
  item.Add("flag_cozinha", TFieldType::String, 1);
  item.Add("ID_GRADE", TFieldType::String, 20);
  item.Add("DESCRICAO_ADIC", TFieldType::String, 100);
  item.Add("DATA_GARANTIA", TFieldType::DateTime);
  item.Add("KM_I", TFieldType::Integer);
  item.Add("KM_F", TFieldType::Integer);
  item.Add("DATA_QUIT", TFieldType::DateTime);
  item.Add("ID_USUARIO_QUIT", TFieldType::Integer);
  item.Add("V_CUSTO", TFieldType::Currency);
  item.Add("ID_FORNECEDOR", TFieldType::Integer);
  item.Add("VL_CUSTO", TFieldType::Currency);
  item.Add("FLAG", TFieldType::String, 1);
  cdsItem.SetIndexFieldNames("ITEM");
  cdsItem.BeforePost = &Tdmpedido::cdsItemBeforePost;
  cdsItem.CreateDataSet();
  // VALOR gets the two-place format here and loses it in the statement that follows, so the order
  // of the two matters: reversed, 6.199 would be shown as 6.20.
  DefinirMoeda(cdsItem, {"VALOR", "DESCONTO", "ACRESCIMO", "TOTAL", "DESCONTO_RAT", "ACRESCIMO_RAT",
                         "vDESCONTO", "vACRESCIMO", "VL_CUSTO"});
  // A fuel is priced per litre with three places (6,199); the other prices keep two.
  cdsItem.FieldByName("VALOR").DisplayFormat = "###,###,##0.00#";

  db::TFieldDefs& forma = cdsForma.FieldDefs();
  forma.Clear();
  forma.Add("COO", TFieldType::Integer);
  forma.Add("SERIAL", TFieldType::String, 50);
  forma.Add("ITEM", TFieldType::Integer);
  forma.Add("VALOR", TFieldType::Currency);
  forma.Add("INDICE", TFieldType::String, 10);
  forma.Add("DESCRICAO", TFieldType::String, 50);
  forma.Add("CANCELADO", TFieldType::String, 1);
  forma.Add("ID_CAIXA", TFieldType::Integer);
  forma.Add("BANCO", TFieldType::String, 10);
  forma.Add("AGENCIA", TFieldType::String, 20);
  forma.Add("CONTA", TFieldType::String, 30);
  forma.Add("CHEQUE", TFieldType::String, 30);
  forma.Add("DATA_CHEQUE", TFieldType::Date);
  forma.Add("PRAZO", TFieldType::Integer);
  forma.Add("QTD", TFieldType::Integer);
  forma.Add("NOME_BANDEIRA", TFieldType::String, 50);
  forma.Add("ID_BANDEIRA", TFieldType::Integer);
  cdsForma.CreateDataSet();
  DefinirMoeda(cdsForma, {"VALOR"});

  db::TFieldDefs& bandeiras = cdsBandeiras.FieldDefs();
  bandeiras.Clear();
  bandeiras.Add("COO", TFieldType::Integer);
  bandeiras.Add("SERIAL", TFieldType::String, 50);
  bandeiras.Add("ID_BANDEIRA", TFieldType::Integer);
  bandeiras.Add("NOME_BANDEIRA", TFieldType::String, 50);
  bandeiras.Add("NSU", TFieldType::String, 50);
  bandeiras.Add("REDE", TFieldType::String, 50);
  bandeiras.Add("HOST", TFieldType::String, 50);
  bandeiras.Add("DTHORA_TEF", TFieldType::DateTime);
  bandeiras.Add("Valor", TFieldType::Currency);
  bandeiras.Add("Desconto", TFieldType::Currency);
  bandeiras.Add("QTD", TFieldType::Integer);
  bandeiras.Add("PRAZO", TFieldType::Integer);

  db::TFieldDefs& volta = Item.FieldDefs();
  volta.Clear();
  volta.Add("ID_PRODUTO", TFieldType::Integer);
  volta.Add("ITEM", TFieldType::Integer);
  volta.Add("DESCRICAO", TFieldType::String, 200);
  // QTD2 is the quantity sold and QTD the quantity being taken back now. ItemBeforePost compares
  // the two, so both must be filled before a row is posted.
  volta.Add("QTD2", TFieldType::Float);
  volta.Add("QTD_DEVOLVIDA", TFieldType::Float);  // returned before
  volta.Add("QTD", TFieldType::Float);
  volta.Add("VALOR", TFieldType::Currency);
  volta.Add("TOTAL", TFieldType::Currency);
  volta.Add("CANCELADO", TFieldType::String, 1);
  volta.Add("DESCONTO", TFieldType::Currency);
  volta.Add("ACRESCIMO", TFieldType::Currency);
  volta.Add("COO", TFieldType::Integer);
  volta.Add("SERIAL", TFieldType::String, 50);
  volta.Add("ID_PEDIDO", TFieldType::Integer);
  volta.Add("TIPO_PEDIDO", TFieldType::String, 3);
  volta.Add("ID_GRADE", TFieldType::String, 20);
  volta.Add("DESCRICAO_ADIC", TFieldType::String, 100);
  volta.Add("ID", TFieldType::Integer);
  Item.BeforePost = &Tdmpedido::ItemBeforePost;
  Item.CreateDataSet();
  DefinirMoeda(Item, {"VALOR", "TOTAL", "DESCONTO", "ACRESCIMO"});
}

// COO and DATA_PAG are left out on purpose of the key rule: an order is open while both are null,
// and the head statements here test them but never write them. A new column that may change later
// must also be added to the update in DefinirComandos.
const std::vector<std::string>& Tdmpedido::ColunasCabecalho() {
  static const std::vector<std::string> colunas = {
      "ID",          "TIPO_PEDIDO", "ID_LOJA",    "ID_CONTRIBUINTE", "DATA_CADASTRO", "DATA_ABERTURA",
      "ID_VENDEDOR", "ID_CLIENTE",  "CANCELADO",  "OBS",             "KM",            "CPF_CNPJ",
      "NOME",        "ENDERECO",    "NUMERO",     "COMPLEMENTO",     "BAIRRO",        "CIDADE",
      "CEP",         "UF",          "FONE1",      "FONE2",           "EMAIL",         "PLACA",
      "RENAVAN",     "ANO",         "MARCA",      "MODELO",          "SERIAL_CUPOM",  "MARCA_CUPOM",
      "MODELO_CUPOM", "MESA",       "ID_CAIXA",   "DT_VALIDADE"};
  return colunas;
}

// Feeds both the item insert and the item update, so a column added here reaches both. ID_CAIXA,
// ID_CONTRIBUINTE and ID_DEPOSITO have no field in cdsItem; whoever fills the parameters has to
// take them from elsewhere.
const std::vector<std::string>& Tdmpedido::ColunasItem() {
  static const std::vector<std::string> colunas = {
      "ID",           "ID_LOJA",      "ID_PRODUTO", "ITEM",        "TIPO_PEDIDO",  "QTD",
      "UN",           "VALOR",        "DESCONTO",   "ACRESCIMO",   "TOTAL",        "CANCELADO",
      "ID_VENDEDOR",  "TIPO_PRODUTO", "STB",        "ALIQUOTA",    "DESCONTO_RAT", "ACRESCIMO_RAT",
      "ID_GRADE",     "DESCRICAO_ADIC", "DESCRICAO", "KM_I",       "KM_F",         "DATA_GARANTIA",
      "VL_CUSTO",     "ID_CAIXA",     "ID_CONTRIBUINTE", "ID_DEPOSITO"};
  return colunas;
}

void Tdmpedido::DefinirComandos() {
  // The left join keeps items without a seller, or whose seller no longer exists; their
  // NOMEVENDEDOR is null.
  sqlItem.SetSQL(
      "SELECT I.*, V.NOME AS NOMEVENDEDOR FROM QX_PEDIDO_ITEM I "
      "LEFT JOIN VENDEDOR V ON V.ID = I.ID_VENDEDOR "
      "WHERE I.ID = :ID AND I.TIPO_PEDIDO = :TIPO ORDER BY I.ITEM");
  // The order by ID decides which order GetIDMesa returns when a table has several open ones: of
  // 12 and 15 it is 12.
  sqlGetIDMesa.SetSQL(
      "SELECT ID FROM QX_PEDIDO WHERE TIPO_PEDIDO = 'R' AND MESA = :MESA AND COO IS NULL "
      "AND DATA_PAG IS NULL ORDER BY ID");
  sqlGetVendedor.SetSQL("SELECT NOME FROM VENDEDOR WHERE ID = :ID");
  // A null INATIVO counts as active; without the COALESCE the comparison would be null and the
  // seller would drop out of the list.
  sqlVendedor.SetSQL(
      "SELECT ID, NOME, SENHA FROM VENDEDOR WHERE COALESCE(INATIVO, 'N') <> 'S' ORDER BY NOME");
  sqlVeiculo.SetSQL("SELECT * FROM CLIENTES_VEICULO WHERE UPPER(PLACA) = UPPER(:PLACA)");
  sqlVeiculoCliente.SetSQL("SELECT * FROM CLIENTES_VEICULO WHERE ID_CLIENTE = :ID_CLIENTE ORDER BY PLACA");

  // The insert takes all 34 head columns, the update that follows only 26. When the order is
  // already paid or has a COO, the update matches no row and raises no error, so a caller that
  // must know has to look at the number of rows changed.
  qrySalvarPedido.SetSQL(db::InsertSql("QX_PEDIDO", ColunasCabecalho()));
  // An alteration keeps the seller, dates and cashier of the head, and
  // changes an open order only.
  qryUpdatePedido.SetSQL(
      "UPDATE QX_PEDIDO SET " +
      Atribuicoes({"ID_CLIENTE", "CANCELADO", "OBS", "KM", "CPF_CNPJ", "NOME", "ENDERECO", "NUMERO",
                   "COMPLEMENTO", "BAIRRO", "CIDADE", "CEP", "UF", "FONE1", "FONE2", "EMAIL", "PLACA",
                   "RENAVAN", "ANO", "MARCA", "MODELO", "SERIAL_CUPOM", "MARCA_CUPOM", "MODELO_CUPOM",
                   "MESA", "DT_VALIDADE"}) +
      " WHERE ID = :ID AND TIPO_PEDIDO = :TIPO_PEDIDO AND DATA_PAG IS NULL AND COO IS NULL");
  qrySalvarPedidoItem.SetSQL(db::InsertSql("QX_PEDIDO_ITEM", ColunasItem()));
  std::vector<std::string> alteraveis;
  // The five columns skipped here form the key in the WHERE below. They identify the line and
  // cannot be altered by this update: another product on a line needs another row.
  for (const std::string& c : ColunasItem())
    if (c != "ID" && c != "ID_LOJA" && c != "ID_PRODUTO" && c != "ITEM" && c != "TIPO_PEDIDO")
      alteraveis.push_back(c);
  QryAtualizaPedidoItem.SetSQL("UPDATE QX_PEDIDO_ITEM SET " + Atribuicoes(alteraveis) +
                               " WHERE ID = :ID AND ID_LOJA = :ID_LOJA AND ID_PRODUTO = :ID_PRODUTO AND "
                               "ITEM = :ITEM AND TIPO_PEDIDO = :TIPO_PEDIDO");
  // A tender and its cheque data carry the same ID, TIPO_PEDIDO and ITEM, so the cheque row must
  // be given the ITEM of its tender.
  qrySalvaPedidoFPG.SetSQL(db::InsertSql(
      "QX_PEDIDO_FPG", {"ID", "TIPO_PEDIDO", "ITEM", "DESCRICAO", "VALOR", "ID_CAIXA"}));
  qrySalvaPedidoCheque.SetSQL(db::InsertSql(
      "QX_PEDIDO_FPG_CHEQUE", {"ID", "TIPO_PEDIDO", "ITEM", "BANCO", "AGENCIA", "CONTA", "CHEQUE", "DATA_CHEQUE"}));
  // PARCELA, VENCIMENTO and VALOR_ORIG have no field of that name in cdsBandeiras, so the caller
  // has to supply them for each slip.
  InsertCF_Bandeiras.SetSQL(db::InsertSql(
      "CF_BANDEIRAS_FPG", {"ID", "COO", "SERIAL", "ID_BANDEIRA", "NOME_BANDEIRA", "NSU", "REDE", "HOST",
                           "DTHORA_TEF", "VALOR", "PARCELA", "VENCIMENTO", "VALOR_ORIG", "ID_CONTRIBUINTE"}));
}

// The first Close matters after a failure: if Open raises, the last Close is skipped and the query
// is left as it was. The result 0 stands for no order, so the ID is read before the query is
// closed.
std::int64_t Tdmpedido::GetIDMesa(const std::string& mesa) {
  sqlGetIDMesa.Close();
  sqlGetIDMesa.ParamByName("MESA").SetAsString(mesa);
  sqlGetIDMesa.Open();
  const std::int64_t id = sqlGetIDMesa.IsEmpty() ? 0 : sqlGetIDMesa.Fields(0).AsInteger();
  sqlGetIDMesa.Close();
  return id;
}

// The query does not look at INATIVO, unlike sqlVendedor, so the name of a seller who has since
// become inactive is still found for older orders.
std::string Tdmpedido::GetVendedor(std::int64_t id) {
  sqlGetVendedor.Close();
  sqlGetVendedor.ParamByName("ID").SetAsInteger(id);
  sqlGetVendedor.Open();
  std::string nome = sqlGetVendedor.IsEmpty() ? std::string() : sqlGetVendedor.Fields(0).AsString();
  sqlGetVendedor.Close();
  return nome;
}

// Does nothing on an empty list. The row is kept with its quantity and prices, and Post computes
// its TOTAL as usual, so code that adds up the list has to leave out rows whose CANCELADO is "S".
void Tdmpedido::CancelarItemAtual() {
  if (cdsItem.IsEmpty()) return;
  cdsItem.Edit();
  cdsItem.FieldByName("CANCELADO").SetAsString("S");
  if (cdsItem.FieldByName("TIPO_PRODUTO").AsInteger() == kComposicao) cdsItem.FieldByName("flag_cozinha").SetAsString("S");
  // Only "X" turns into "A". A row marked "I" keeps its mark, because it was added here and has no
  // stored line that an update could find.
  if (cdsItem.FieldByName("FLAG").AsString() == kItemCarregado) cdsItem.FieldByName("FLAG").SetAsString(kItemAlterado);
  cdsItem.Post();
}

// Runs before each post of cdsItem and overwrites TOTAL, vDESCONTO and vACRESCIMO, so a value put
// there by hand is lost. It works only on the DataSet passed in, which lets it be static.
void Tdmpedido::cdsItemBeforePost(db::TDataSet& DataSet) {
  const auto moeda = [&DataSet](const char* campo) { return DataSet.FieldByName(campo).AsCurrency(); };
  const rtl::Currency desconto = moeda("DESCONTO") + moeda("DESCONTO_RAT");
  const rtl::Currency acrescimo = moeda("ACRESCIMO") + moeda("ACRESCIMO_RAT");
  // The surcharges go before the discounts here. All four are Currency values, so a swap would
  // compile and give wrong totals.
  DataSet.FieldByName("TOTAL").SetAsCurrency(TotalLinha(DataSet.FieldByName("QTD").AsFloat(), moeda("VALOR"),
                                                        moeda("ACRESCIMO"), moeda("ACRESCIMO_RAT"),
                                                        moeda("DESCONTO"), moeda("DESCONTO_RAT")));
  DataSet.FieldByName("vDESCONTO").SetAsCurrency(desconto);
  DataSet.FieldByName("vACRESCIMO").SetAsCurrency(acrescimo);
}

void Tdmpedido::ItemBeforePost(db::TDataSet& DataSet) {
  // What earlier returns took back is not there to return again.
  const double vendida = DataSet.FieldByName("QTD2").AsFloat();
  // The small margin absorbs floating-point error in fractional quantities. With 5 sold and 2
  // returned before, 3 passes and 3.5 throws; the throw comes before TOTAL is touched.
  if (DataSet.FieldByName("QTD").AsFloat() > vendida - DataSet.FieldByName("QTD_DEVOLVIDA").AsFloat() + 0.000001)
    throw EQuantidadeDevolvida();
  // Takes the quantity sold as well as the one returned, in that order, and the discount before
  // the surcharge, the reverse of TotalLinha.
  DataSet.FieldByName("TOTAL").SetAsCurrency(TotalDevolucao(
      DataSet.FieldByName("QTD2").AsFloat(), DataSet.FieldByName("QTD").AsFloat(),
      DataSet.FieldByName("VALOR").AsCurrency(), DataSet.FieldByName("DESCONTO").AsCurrency(),
      DataSet.FieldByName("ACRESCIMO").AsCurrency()));
}

}  // namespace sales
