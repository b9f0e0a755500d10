/*
 * Builds the master-data module: it gives the direct tables their keys, orders and filters, writes
 * the SQL of the select, insert, update and delete queries, and loads the tax-rate file into an
 * in-memory table. The constructor only defines and wires things up; DataModuleCreate then loads
 * the rates and opens the few tables needed at start. Detail tables get their filter parameters
 * from their master through the links, so moving Produtos or Clientes to another row moves their
 * details too. Event handlers are stacked in a fixed order: audit first, then the new-row
 * follower, then the business rules.
 */
#include "registrations/dmCadastros.h"

#include <cctype>
#include <functional>
#include <initializer_list>

#include "core/Exec.h"
#include "core/dm.h"
#include "platform/db/Insert.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"
#include "registrations/DetailLink.h"
#include "registrations/FiscIBPTax.h"
#include "registrations/ProdutoCadastro.h"
#include "registrations/RegrasCadastro.h"

namespace registrations {

// The destructor resets this pointer only while it still refers to the module being destroyed. It
// is null until something sets it, so check it before use.
TdmCadastros* dmCadastros = nullptr;

namespace {

using Colunas = std::vector<std::string>;
// Column and parameter of a key condition (the parameter of a key that can
// change carries the row's old value: ID_PRODUTOW, CONTA1, ...).
using Chave = std::vector<std::pair<std::string, std::string>>;


// Joins the pairs with AND: {ID_CLIENTE, ID_CLIENTE1} and {PLACA, PLACA1} give "ID_CLIENTE =
// :ID_CLIENTE1 AND PLACA = :PLACA1". The key needs at least one pair, because the callers put
// WHERE in front whatever comes back. The text ends in a plain condition, which lets a caller
// append a further " AND ...".
std::string Condicao(const Chave& chave) {
  std::vector<std::string> partes;
  for (const auto& [coluna, parametro] : chave) partes.push_back(coluna + " = :" + parametro);
  return rtl::Join(partes, " AND ");
}

// For VEICULOS with MARCA and MODELO and the key ID this gives "UPDATE VEICULOS SET MARCA =
// :MARCA, MODELO = :MODELO WHERE ID = :ID". When a key column is also among the columns set, the
// key must name another parameter if the row is to change its key; with one shared name the new
// and old value are the same and the key stays as it is. Table and column names go into the text
// as given, so they come from constants; values travel as parameters.
std::string Alteracao(const std::string& tabela, const Colunas& colunas, const Chave& chave) {
  std::vector<std::string> sets;
  for (const std::string& c : colunas) sets.push_back(c + " = :" + c);
  return "UPDATE " + tabela + " SET " + rtl::Join(sets, ", ") + " WHERE " + Condicao(chave);
}

// Takes the same kind of key as Alteracao, and likewise needs at least one pair, since the key is
// the only thing that limits which rows go.
std::string Exclusao(const std::string& tabela, const Chave& chave) {
  return "DELETE FROM " + tabela + " WHERE " + Condicao(chave);
}

// For keys that are looked up by their present value: {"CODIGO"} becomes the pair CODIGO, CODIGO
// and so the condition "CODIGO = :CODIGO". Keys that may be rewritten spell out their pairs by
// hand instead.
Chave PorColunas(const Colunas& colunas) {
  Chave chave;
  for (const std::string& c : colunas) chave.emplace_back(c, c);
  return chave;
}

// Where a table has both an insert and an update, one list feeds the two statements, so a column
// added here reaches both and needs a parameter value in both. This list holds the key columns as
// well, because a vehicle's plate can be corrected.
const Colunas kClientesVeiculo = {"ID_CLIENTE", "PLACA",   "RENAVAN",   "ANO",    "MARCA",
                                  "MODELO",     "MAQUINA", "NUM_SERIE", "ANO_MAQ"};
// Used by the insert alone; an occurrence has no update statement, only a delete by ID.
const Colunas kClientesOcorrencia = {"ID_CLIENTE", "FONE", "DATA", "HORA", "SITUACAO", "RESUMO"};
// SENHA must stay in this list under that name: the seller update looks for its assignment in the
// generated text and replaces it.
const Colunas kVendedor = {"NOME", "CPF",      "RG",    "FONE1",   "FONE2",          "EMAIL",
                           "META", "COMISSAO", "SENHA", "INATIVO", "ID_CONTRIBUINTE"};
// Holds the cancellation columns too, so the general card update writes DATA_CANC and MOTIVO along
// with the number, and its parameters must be filled accordingly.
const Colunas kCartaoID = {"ID_VENDEDOR", "IDENTFID", "DATA_CANC", "MOTIVO"};
const Colunas kProdutosGrade = {"ID_PRODUTO", "ID_GRADE", "DESCRICAO",   "VALOR",
                                "ESTOQUE",    "DEPOSITO", "GRADE_BARRAS"};
const Colunas kProdutosFicha = {"ID_FICHA", "ID_PRODUTO", "CAMPO", "VALOR", "ORDEM"};
// Feeds the insert of a stock transfer. The family has a select and a delete beside it but no
// update, so a recorded transfer is not rewritten through these queries.
const Colunas kProdutosTransf = {"DATA",       "HORA",       "USUARIO",         "ESTOQUE_ANT",
                                 "QTD_TRANSF", "ESTOQUE_ATUAL", "ID_PRODUTO",   "DESCRICAO",
                                 "ORIGEM",     "DESTINO",    "ID_CONTRIBUINTE", "ID_CONTRIBUINTED",
                                 "ID_DEPOSITO", "ID_DEPOSITOD", "ID_GRADE",     "V_CUSTO",
                                 "V_VENDA",    "N_PEDIDO",   "ID_INVENTARIO"};
// Shared by the insert and update of PRODUTOS_CLASSFISC. The row's ID is left out, as it is the
// key of the update.
const Colunas kClassificacao = {
    "DESCRICAO",       "IPI_CLENQ",        "IPI_CNPJPROD",      "IPI_CODSELO",    "IPI_CODENQ",
    "IPI_CST",         "IPI_ALIQ",         "IPI_TIPOCALC",      "PIS_CST",        "PIS_ALIQ",
    "PIS_ALIQPROD",    "PISST_ALIQ",       "PISST_VALIQPROD",   "COFINS_CST",     "COFINS_ALIQ",
    "COFINS_ALIQPROD", "COFINSST_ALIQ",    "COFINSST_ALIQPROD", "ICMS_ORIG",      "ICMS_CST",
    "ICMS_ALIQ",       "ICMS_STB",         "ICMS_IPPT",         "ICMS_IAT",       "ICMS_MODBC",
    "ICMS_ALIQRED",    "ICMSST_CST",       "ICMSST_ALIQ",       "ICMSST_MODBC",   "ICMSST_ALIQRED",
    "ICMSST_MVA",      "SIMPLES_ALIQCRED", "SIMPLES_VLICMSCRED", "SIMPLES_ICMS_RET", "SIMPLES_CSOSN",
    "PIS_CST_E",       "PIS_ALIQ_E",       "PIS_ALIQPROD_E",    "PISST_ALIQ_E",   "PISST_VALIQPROD_E",
    "COFINS_CST_E",    "COFINS_ALIQ_E",    "COFINS_ALIQPROD_E", "COFINSST_ALIQ_E", "COFINSST_ALIQPROD_E"};
const Colunas kTabelaPrecoProd = {"ID_PRODUTO", "ID_TABELA", "VALOR", "TIPO", "PERCENTUAL"};
const Colunas kContas = {"DESCRICAO",    "BANCO",       "AGENCIA",  "DAC_AGENCIA", "CONTA",
                         "DAC_CONTA",    "ESPECIE_DOC", "ACEITE",   "CARTEIRA",    "SEQUENCIAL",
                         "COD_CEDENTE",  "CEDENTE",     "CONT_REMESSA", "LOCAL_PAG", "INSTRUCAO1",
                         "INSTRUCAO2"};
const Colunas kPlanoContas = {"CONTA",      "DESCRICAO",     "TIPO_CONTA", "NATUREZA",
                              "COD_NAT_CC", "DATA_INCLUSAO", "NIVEL"};
// These three columns are the whole key of the table, which is why the delete uses the same list
// and there is no update: a change is a delete and an insert.
const Colunas kPlanoContasConfig = {"CONTA", "BLOCO", "TIPO_SPED"};

// Key texts of the audit rows.
std::string Campo(const db::TDataSet& ds, const char* nome) { return ds.FieldByName(nome).AsString(); }
// A row with ID 57 gives "ID: 57". Fits only tables with a field named ID; the others get a key
// text of their own in LigarEventos.
std::string PorID(const db::TDataSet& ds) { return "ID: " + Campo(ds, "ID"); }

// Sets the four properties that define a direct table. Several key columns are separated by
// semicolons, as in "ID_PRODUTO;ID_GRADE". The order and filter are set even when left out, so
// they end up empty rather than at an earlier value. Parameters in the filter are filled later, by
// a master link or by AbrirNaLinha.
void Tabela(db::TTable& t, const char* tabela, const char* chave, const char* ordem = "",
            const char* filtro = "") {
  t.SetTableName(tabela);
  t.SetKeyFields(chave);
  t.SetOrderBy(ordem);
  t.SetFilterSQL(filtro);
}

// A table kept on one row: its filter names the row's ID as `parametro`.
bool AbrirNaLinha(db::TTable& t, const char* parametro, std::int64_t id) {
  // Has to come before the parameter is touched, while the table is still on the old row. It also
  // comes before the comparison below, because posting a new row moves the parameter to that row's
  // ID.
  t.CheckBrowseMode();
  db::TParam& linha = t.ParamByName(parametro);
  const rtl::Variant valor(static_cast<long long>(id));
  // Asking for the row already held only reads it again: with the table open on 57, a call for 57
  // refreshes, while a call for 58 closes, sets 58 and opens.
  if (t.Active() && linha.Value() == valor) {
    t.Refresh();
  } else {
    // The table is closed before the parameter changes, so that the rows it shows and the ID its
    // filter names do not disagree, and the open reads with the new value.
    t.Close();
    linha.SetValue(valor);
    t.Open();
  }
  // False means the filter let no row through: an ID that does not exist or, for Produtos, also a
  // product whose INATIVO is "S". The table is then open but empty.
  return !t.IsEmpty();
}

// A row just inserted stays the table's row when the table is read again.
void SeguirNovaLinha(db::TTable& t, const char* parametro) {
  // Takes over the handler already installed and calls it from the new one, so the audit work of
  // LigarEventos is kept. Installing in the other order would depend on the later handler doing
  // the same.
  auto depois = std::move(t.AfterPost);
  // The handler keeps a reference to the table and the bare parameter pointer, so the table must
  // live as long as its event and the name must be a string literal. The parameter is set before
  // the earlier handler runs, so a re-read from there already finds the new row.
  t.AfterPost = [&t, parametro, depois = std::move(depois)](db::TDataSet& ds) {
    // Without this the filter would still name the row held before the insert, or none, and the
    // next read would lose the new row. It relies on the ID field being filled by the time the
    // post is done. After an ordinary edit it sets the same ID again.
    t.ParamByName(parametro).SetValue(ds.FieldByName("ID").Value());
    if (depois) depois(ds);
  };
}

}  // namespace

// ---------------------------------------------------------------- column lists

const std::vector<std::string>& TdmCadastros::ColunasProdutos() {
  // The columns the product screen writes, then the tax columns it copies
  // from the classification. The stock buckets are not among them: stock
  // moves only through the stock routines.
  static const Colunas colunas = [] {
    // Built once, at the first call, and the reference returned stays valid for the rest of the
    // program. ID is absent because the database numbers products and the update uses it as key.
    Colunas c = {"TIPO", "EAN", "SEM_LMC", "INATIVO", "DESCRICAO", "COMPLEMENTO", "REFERENCIA",
                 "LOCALIZACAO", "COMISSAO", "KM_GARANTIA", "DT_GARANTIA", "ID_FICHA", "ID_GRUPO_GERAL",
                 "ID_GRUPO", "ENTRADA", "UNIDADE", "ID_FATOR", "ESTOQUE_MIN", "VALOR_CUSTO", "MARGEM",
                 "VALOR_VENDA", "VL_ATACADO", "ID_VENDEDOR", "ID_CLASSFISC", "TIPO_ITEM", "COD_NATUREZA",
                 "CODIGOCFOP", "NCM", "CODIGO_CEST", "ISS_ALIQ", "ISS_CODSERV", "ISS_ITEMSERV", "CODANP",
                 "UF_ANP", "CODIF", "ALIQCIDE", "QTEMP_ANP", "VALOR_PART", "COD_SAC"};
    // Appending the shared tax list keeps the product insert and update in step with it: a tax
    // column added there appears in both without a change here.
    for (const std::string& fiscal : ColunasFiscaisProduto()) c.push_back(fiscal);
    return c;
  }();
  return colunas;
}

// Used for both the insert and the update of CLIENTES, so each column needs a parameter in both.
// ID is left out, since it is only the key of the update.
const std::vector<std::string>& TdmCadastros::ColunasClientes() {
  static const Colunas colunas = {
      "TIPO_CAD", "PESSOA",   "CPF_CNPJ", "RG",         "IE",          "ISENTO_IE", "IM",
      "CNAE",     "RAZAOSOCIAL", "NOMEFANTASIA", "DATA_NASC", "DATA_CAD", "CEP",     "ENDERECO",
      "NUMERO",   "COMPLEMENTO", "BAIRRO", "CIDADE",     "UF",          "CODMUN",    "FONE1",
      "FONE2",    "EMAIL",    "TABELA",   "ID_TIPO",    "OBS",         "LIMITE",    "DIA_VENC",
      "DIAS",     "DESCONTO", "INATIVO",  "INSTPAG",    "ORGPUBLI"};
  return colunas;
}

// ---------------------------------------------------------------- creation

TdmCadastros::TdmCadastros(core::Tdm& dm) : dm_(dm), direta_(dm.Conexao), rest_(dm.RESTDataBase) {
  // The order of these calls matters. Tables come first because links and events attach to them,
  // and DefinirConsultas comes before DefinirFamilias because one query there copies its SQL from
  // here.
  DefinirTabelas();
  DefinirConsultas();
  DefinirFamilias();
  DefinirTabelaIBPT();
  DefinirConsultaWeb();
  LigarMestres();
  // Audit handlers go in first; the calls below wrap or surround them, so moving this line down
  // would change the order in which post events run.
  LigarEventos();
  SeguirNovaLinha(Produtos, "ID_PRODUTO");
  SeguirNovaLinha(Clientes, "ID_CLIENTE");
  // Comes after the audit handlers, which the rules are bound around, and before any of the tables
  // is opened, because the rules declare calculated fields and that needs closed datasets.
  regras_ = std::make_unique<TRegrasCadastro>(*this, dm_);
  // Lends the main module a pointer to this table. The module does not own it, so the destructor
  // has to take it back.
  dm_.ContribuinteCadastros = &Contribuinte;
}

TdmCadastros::~TdmCadastros() {
  // Withdrawn only if it still points here; another instance may have put its own table in its
  // place, and that one must not be cut off.
  if (dm_.ContribuinteCadastros == &Contribuinte) dm_.ContribuinteCadastros = nullptr;
  // The links refer to the master and detail tables, so they are dropped explicitly while those
  // tables still exist instead of leaving it to the order of the members.
  links_.clear();
  if (dmCadastros == this) dmCadastros = nullptr;
}

// A filter parameter must bear the name that LigarMestres or AbrirNaLinha uses for it; renaming
// one here means renaming it there. Defining a table reads nothing, the rows come when it is
// opened.
void TdmCadastros::DefinirTabelas() {
  // The table is read by ID, so the current company is the one with the lowest.
  Tabela(Contribuinte, "CONTRIBUINTE", "ID", "ID");
  // A second, independent cursor on the company table, so moving through LOJA does not move
  // Contribuinte off the current company.
  Tabela(LOJA, "CONTRIBUINTE", "ID", "ID");
  Tabela(DEPOSITO, "DEPOSITO", "ID");
  Tabela(USUARIO, "USUARIO", "ID");
  Tabela(GRUPOSGERAL, "GRUPOSGERAL", "ID", "DESCRICAO");
  Tabela(TIPOS_CLIENTE, "TIPOS_CLIENTE", "ID");
  // The detail of GRUPOSGERAL: ID_PAI holds the general group's ID, while the row's own key is
  // CODIGO.
  Tabela(Grupos, "GRUPOS", "CODIGO", "DESCRICAO", "ID_PAI = :ID");
  // One active product at a time (an empty INATIVO counting as "N"): the
  // table holds the row its users work on, never the whole registry.
  Tabela(Produtos, "PRODUTOS", "ID", "DESCRICAO", "ID = :ID_PRODUTO AND COALESCE(INATIVO, 'N') <> 'S'");
  // Unlike Produtos there is no test of INATIVO, so an inactive customer can still be opened.
  Tabela(Clientes, "CLIENTES", "ID", "RAZAOSOCIAL", "ID = :ID_CLIENTE");  // likewise one customer
  Tabela(CLIENTES_VEICULO, "CLIENTES_VEICULO", "ID_CLIENTE;PLACA", "", "ID_CLIENTE = :ID");
  Tabela(CLIENTES_OCORENCIA, "CLIENTES_OCORRENCIA", "ID", "HORA", "ID_CLIENTE = :ID");
  Tabela(TNOTADUPLICATA, "TNOTADUPLICATA", "HANDLE", "DVENCIMENTO",
         "FK_CLIENTE = :ID AND SALDO > 0");  // partly paid ones are open too
  // Only credit notes with something left to use are listed; one whose SALDO has fallen to zero
  // drops out at the next read.
  Tabela(NOTA_CREDITO, "NOTA_CREDITO", "ID", "ID", "ID_CLIENTE = :ID AND SALDO > 0");
  Tabela(VENDEDOR, "VENDEDOR", "ID");
  Tabela(CARTAO_ID, "CARTAO_ID", "ID", "", "ID_VENDEDOR = :ID");
  Tabela(TABELA_PRECO, "TABELA_PRECO", "ID");
  Tabela(TANQUES, "TANQUES", "NRTANQUE");
  Tabela(BOMBAS, "BOMBAS", "NRBOMBA");
  Tabela(BICOS, "BICOS", "NRBICO");
  Tabela(TIPOS_PAG, "TIPOS_PAG", "ID");
  Tabela(VEICULOS, "VEICULOS", "ID", "MODELO");
  Tabela(FICHA, "FICHA", "ID");
  Tabela(FICHA_ITEM, "FICHA_ITEM", "ID_FICHA;CAMPO", "ORDEM", "ID_FICHA = :ID");
  // Filtered by sheet and product together, so values stored under a sheet the product no longer
  // uses stay in the table but are not shown.
  Tabela(produtos_ficha, "PRODUTOS_FICHA", "ID_FICHA;ID_PRODUTO;CAMPO", "ORDEM",
         "ID_FICHA = :ID_FICHA AND ID_PRODUTO = :ID");
  Tabela(produtos_transf, "PRODUTOS_TRANSF", "ID", "", "ID_PRODUTO = :ID");
  Tabela(PRODUTOS_DEPOSITO, "PRODUTOS_DEPOSITO", "ID_PRODUTO;ID_DEPOSITO", "", "ID_PRODUTO = :ID");
  Tabela(PRODUTOS_COMP, "PRODUTOS_COMP", "ID_PRODUTO;ID_PRODUTO_COMP", "", "ID_PRODUTO = :ID");
  Tabela(PRODUTOS_GRADE, "PRODUTOS_GRADE", "ID_PRODUTO;ID_GRADE", "DESCRICAO", "ID_PRODUTO = :ID");
  Tabela(PRODUTOS_APLIC, "PRODUTOS_APLIC", "ID_PRODUTO;ID_VEICULO;DESCRICAO", "", "ID_PRODUTO = :ID");
  Tabela(PRODUTOS_SIMILAR, "PRODUTOS_SIMILAR", "ID_PRODUTO;ID_SIMILAR", "", "ID_PRODUTO = :ID");
  Tabela(CONTABILISTA, "CONTABILISTA", "CODIGO");
  Tabela(PERFIL, "PERFIL", "CODIGO", "CODIGO");
  Tabela(UNIDADES, "UNIDADES", "UNIDADE");
  Tabela(CF_BANDEIRA, "CF_BANDEIRA", "ID");
  Tabela(FATOR, "FATOR", "ID");
  Tabela(Cheques_local, "CHEQUES", "ID");
  Tabela(CONTAS, "CONTAS", "ID");
  Tabela(TCFOP, "TCFOP", "HANDLE");
  Tabela(PLANO_CONTAS, "PLANO_CONTAS", "CONTA");
  Tabela(PLANO_CONTAS_CONFIG, "PLANO_CONTAS_CONFIG", "CONTA;BLOCO;TIPO_SPED", "", "CONTA = :CONTA");
  // Keyed by product and price list but filtered by product alone, so it shows the current
  // product's price in each list that has one.
  Tabela(TABELA_PRODUTO, "TABELA_PRECO_PROD", "ID_PRODUTO;ID_TABELA", "", "ID_PRODUTO = :ID");
  Tabela(MAPA_GAS, "MAPA_GAS", "MES;ANO;ID_PRODUTO");
  Tabela(MAPA_GAS_ENTRADA, "MAPA_GAS_ENTRADA", "ID", "",
         "MES = :MES AND ANO = :ANO AND ID_PRODUTO = :ID_PRODUTO");
  Tabela(MAPA_GAS_SAIDA, "MAPA_GAS_SAIDA", "ID", "",
         "MES = :MES AND ANO = :ANO AND ID_PRODUTO = :ID_PRODUTO");
  // The same table as Produtos but with no filter: opening it reads the whole registry, inactive
  // products included, so DataModuleCreate leaves it closed.
  Tabela(ProdutosRapida, "PRODUTOS", "ID", "DESCRICAO");
}

void TdmCadastros::LigarMestres() {
  // Each pair names a master field and the detail's filter parameter, here the same name twice.
  // With Clientes on ID 12, CLIENTES_VEICULO is filtered by ID_CLIENTE = 12. The links are owned
  // by links_ and live until the destructor.
  auto ligar = [this](db::TDataSet& mestre, db::TSQLDataSet& detalhe,
                      std::vector<std::pair<std::string, std::string>> campos) {
    links_.push_back(std::make_unique<TDetailLink>(mestre, detalhe, std::move(campos)));
  };
  ligar(GRUPOSGERAL, Grupos, {{"ID", "ID"}});
  ligar(Clientes, CLIENTES_VEICULO, {{"ID", "ID"}});
  ligar(Clientes, CLIENTES_OCORENCIA, {{"ID", "ID"}});
  ligar(Clientes, TNOTADUPLICATA, {{"ID", "ID"}});
  ligar(Clientes, NOTA_CREDITO, {{"ID", "ID"}});
  ligar(VENDEDOR, CARTAO_ID, {{"ID", "ID"}});
  ligar(FICHA, FICHA_ITEM, {{"ID", "ID"}});
  // Two fields are linked, so the values shown depend on the product's ID_FICHA as well as on its
  // ID.
  ligar(Produtos, produtos_ficha, {{"ID_FICHA", "ID_FICHA"}, {"ID", "ID"}});
  ligar(Produtos, produtos_transf, {{"ID", "ID"}});
  ligar(Produtos, PRODUTOS_DEPOSITO, {{"ID", "ID"}});
  ligar(Produtos, PRODUTOS_COMP, {{"ID", "ID"}});
  ligar(Produtos, PRODUTOS_GRADE, {{"ID", "ID"}});
  ligar(Produtos, PRODUTOS_APLIC, {{"ID", "ID"}});
  ligar(Produtos, PRODUTOS_SIMILAR, {{"ID", "ID"}});
  ligar(Produtos, TABELA_PRODUTO, {{"ID", "ID"}});
  ligar(PLANO_CONTAS, PLANO_CONTAS_CONFIG, {{"CONTA", "CONTA"}});
  // The fuel map has no single ID; month, year and product together pick its entries, and the
  // exits below likewise.
  ligar(MAPA_GAS, MAPA_GAS_ENTRADA, {{"MES", "MES"}, {"ANO", "ANO"}, {"ID_PRODUTO", "ID_PRODUTO"}});
  ligar(MAPA_GAS, MAPA_GAS_SAIDA, {{"MES", "MES"}, {"ANO", "ANO"}, {"ID_PRODUTO", "ID_PRODUTO"}});
}

void TdmCadastros::DefinirConsultas() {
  // sqlReserva (reserved quantity of open orders), sqlTemp3 and sqlTemp4
  // take their statements from the rules and screens that run them.
  sqlValidaCliente.SetSQL(
      "SELECT ID, RAZAOSOCIAL FROM CLIENTES WHERE CPF_CNPJ = :CPF_CNPJ AND COALESCE(TIPO_CAD, 0) = :TIPO_CAD");
  // A plain equality, so products with a null REFERENCIA are not found and an absent reference
  // does not count as a duplicate.
  sqlValidaReferencia.SetSQL("SELECT ID FROM PRODUTOS WHERE REFERENCIA = :REFERENCIA");
  sqlgetTabela.SetSQL("SELECT DESCRICAO FROM TABELA_PRECO WHERE ID = :ID");
  sqlProdComp.SetSQL("SELECT DESCRICAO FROM PRODUTOS WHERE ID = :ID");
  // Left joins keep a supplier's code in the list even when its grade or its supplier record is
  // missing; GRADE or RAZAOSOCIAL is then null.
  sqlProdutosFornecedor.SetSQL(
      "SELECT T.CODIGO, T.EAN_CODIGO, T.DESCRICAO, T.UNIDADE, T.ID_GRADE, G.DESCRICAO AS GRADE, "
      "T.FK_PRODUTO, T.FK_PESSOA, C.RAZAOSOCIAL "
      "FROM TPRODFORNEC T "
      "LEFT JOIN PRODUTOS_GRADE G ON G.ID_PRODUTO = T.FK_PRODUTO AND G.ID_GRADE = T.ID_GRADE "
      "LEFT JOIN CLIENTES C ON C.ID = T.FK_PESSOA "
      "WHERE T.FK_PRODUTO = :ID_PRODUTO");
  // BETWEEN includes both D1 and D2. The left join keeps a credit note whose customer is missing,
  // with a null RAZAOSOCIAL.
  sqlNotaCredito.SetSQL(
      "SELECT N.*, C.RAZAOSOCIAL FROM NOTA_CREDITO N LEFT JOIN CLIENTES C ON C.ID = N.ID_CLIENTE "
      "WHERE N.DATA BETWEEN :D1 AND :D2");
}

void TdmCadastros::DefinirFamilias() {

  qryClienteI.SetSQL(db::InsertSql("CLIENTES", ColunasClientes()));
  qryClienteE.SetSQL(Alteracao("CLIENTES", ColunasClientes(), {{"ID", "ID"}}));

  qryClienteVeiculo.SetSQL("SELECT * FROM CLIENTES_VEICULO");
  qryClienteVeiculoI.SetSQL(db::InsertSql("CLIENTES_VEICULO", kClientesVeiculo));
  // To correct a plate, PLACA carries the new one and PLACA1 the one stored. The delete uses the
  // same key, so it too expects ID_CLIENTE1 and PLACA1, not the plain names.
  const Chave veiculo = {{"ID_CLIENTE", "ID_CLIENTE1"}, {"PLACA", "PLACA1"}};
  qryClienteVeiculoE.SetSQL(Alteracao("CLIENTES_VEICULO", kClientesVeiculo, veiculo));
  qryClienteVeiculoD.SetSQL(Exclusao("CLIENTES_VEICULO", veiculo));

  qryClienteOcorrencia.SetSQL("SELECT * FROM CLIENTES_OCORRENCIA");
  qryClienteOcorrenciaI.SetSQL(db::InsertSql("CLIENTES_OCORRENCIA", kClientesOcorrencia));
  qryClienteOcorrenciaD.SetSQL(Exclusao("CLIENTES_OCORRENCIA", {{"ID", "ID"}}));

  qryTipoCli.SetSQL("SELECT * FROM TIPOS_CLIENTE");
  qryTipoCliI.SetSQL(db::InsertSql("TIPOS_CLIENTE", {"DESCRICAO"}));
  qryTipoCliE.SetSQL(Alteracao("TIPOS_CLIENTE", {"DESCRICAO"}, {{"ID", "ID"}}));

  qryVeiculos.SetSQL("SELECT * FROM VEICULOS ORDER BY MODELO");
  qryVeiculosI.SetSQL(db::InsertSql("VEICULOS", {"MARCA", "MODELO"}));
  qryVeiculosE.SetSQL(Alteracao("VEICULOS", {"MARCA", "MODELO"}, {{"ID", "ID"}}));

  qryVendedorI.SetSQL(db::InsertSql("VENDEDOR", kVendedor));
  // A null SENHA (the password editor left empty) keeps the stored hash.
  qryVendedorE.SetSQL(rtl::ReplaceAll(Alteracao("VENDEDOR", kVendedor, {{"ID", "ID"}}),
                                      "SENHA = :SENHA", "SENHA = COALESCE(:SENHA, SENHA)"));

  // Cancelled cards stay as history and may share the number of the active
  // one: changes and cancellations touch the active card only.
  qryCartaoID.SetSQL(
      "SELECT IDENTFID AS Cartao, DATA_CANC AS Cancelamento, MOTIVO AS Motivo FROM CARTAO_ID "
      "WHERE ID_VENDEDOR = :ID_VENDEDOR");
  qryCartaoIDI.SetSQL(db::InsertSql("CARTAO_ID", kCartaoID));
  // Moves or renumbers a card: ID_VENDEDORW and IDENTFIDW find it, the plain names are written.
  // The condition added at the end relies on Alteracao finishing with its WHERE clause.
  qryCartaoIDE.SetSQL(Alteracao("CARTAO_ID", kCartaoID,
                                {{"ID_VENDEDOR", "ID_VENDEDORW"}, {"IDENTFID", "IDENTFIDW"}}) +
                      " AND DATA_CANC IS NULL");
  // Cancelling writes the date and reason instead of removing the row. A second cancellation finds
  // no row with a null DATA_CANC, so the first date and reason stay.
  qryCartaoIDD.SetSQL(Alteracao("CARTAO_ID", {"DATA_CANC", "MOTIVO"}, PorColunas({"ID_VENDEDOR", "IDENTFID"})) +
                      " AND DATA_CANC IS NULL");

  // The product screen writes through these with the columns it changed.
  qryProdutosI.SetSQL(db::InsertSql("PRODUTOS", ColunasProdutos()));
  qryProdutosE.SetSQL(Alteracao("PRODUTOS", ColunasProdutos(), {{"ID", "ID"}}));

  qryProdGradeI.SetSQL(db::InsertSql("PRODUTOS_GRADE", kProdutosGrade));
  // The grade can be changed to another ID_GRADE, hence the old values in ID_PRODUTOW and
  // ID_GRADEW; the delete below takes the plain names.
  qryProdGradeE.SetSQL(Alteracao("PRODUTOS_GRADE", kProdutosGrade,
                                 {{"ID_PRODUTO", "ID_PRODUTOW"}, {"ID_GRADE", "ID_GRADEW"}}));
  qryProdGradeD.SetSQL(Exclusao("PRODUTOS_GRADE", PorColunas({"ID_PRODUTO", "ID_GRADE"})));

  // Neither key column is in the update, which sets QTD alone. Replacing one component by another
  // therefore takes a delete and an insert.
  const Chave componente = PorColunas({"ID_PRODUTO", "ID_PRODUTO_COMP"});
  qryProdCompI.SetSQL(db::InsertSql("PRODUTOS_COMP", {"ID_PRODUTO", "ID_PRODUTO_COMP", "QTD"}));
  qryProdCompE.SetSQL(Alteracao("PRODUTOS_COMP", {"QTD"}, componente));
  qryProdCompD.SetSQL(Exclusao("PRODUTOS_COMP", componente));

  // The left join keeps an application whose vehicle is missing. VEICULO is then null, as it is
  // when MARCA or MODELO is null, because joining text with null gives null.
  qryProdAplic.SetSQL(
      "SELECT A.ID_PRODUTO, A.ID_VEICULO, A.DESCRICAO, V.MARCA || ' - ' || V.MODELO AS VEICULO "
      "FROM PRODUTOS_APLIC A LEFT JOIN VEICULOS V ON V.ID = A.ID_VEICULO "
      "WHERE A.ID_PRODUTO = :ID_PRODUTO");
  qryProdAplicI.SetSQL(db::InsertSql("PRODUTOS_APLIC", {"ID_PRODUTO", "ID_VEICULO", "DESCRICAO"}));
  qryProdAplicD.SetSQL(Exclusao("PRODUTOS_APLIC", PorColunas({"ID_VEICULO", "ID_PRODUTO", "DESCRICAO"})));

  // An inner join, unlike the application list above: a similar product that no longer exists in
  // PRODUTOS is left out, since there would be no description to show.
  qryProdSimilar.SetSQL(
      "SELECT S.ID_PRODUTO, S.ID_SIMILAR, S.OBS, P.DESCRICAO "
      "FROM PRODUTOS_SIMILAR S JOIN PRODUTOS P ON P.ID = S.ID_SIMILAR "
      "WHERE S.ID_PRODUTO = :ID_PRODUTO");
  qryProdSimilarI.SetSQL(db::InsertSql("PRODUTOS_SIMILAR", {"ID_PRODUTO", "ID_SIMILAR", "OBS"}));
  qryProdSimilarD.SetSQL(Exclusao("PRODUTOS_SIMILAR", PorColunas({"ID_PRODUTO", "ID_SIMILAR"})));

  // Copies the text as it stands now, so DefinirConsultas must already have run; a later change to
  // sqlProdutosFornecedor does not reach this query.
  qryProdFornec.SetSQL(sqlProdutosFornecedor.SQL());
  // The key is the supplier's code and the supplier, not the product, so the caller must supply
  // FK_PESSOA along with CODIGO.
  qryProdFornecD.SetSQL(Exclusao("TPRODFORNEC", PorColunas({"CODIGO", "FK_PESSOA"})));

  // A product's values are one row per field: the update finds its field too.
  const Chave valorFicha = PorColunas({"ID_FICHA", "ID_PRODUTO", "CAMPO"});
  qryProdFicha.SetSQL(
      "SELECT * FROM PRODUTOS_FICHA WHERE ID_FICHA = :ID_FICHA AND ID_PRODUTO = :ID_PRODUTO ORDER BY ORDEM");
  qryProdFichaI.SetSQL(db::InsertSql("PRODUTOS_FICHA", kProdutosFicha));
  // The key columns are also in the SET list under the same parameter names, so they are written
  // back unchanged; in effect the update alters VALOR and ORDEM.
  qryProdFichaE.SetSQL(Alteracao("PRODUTOS_FICHA", kProdutosFicha, valorFicha));
  qryProdFichaD.SetSQL(Exclusao("PRODUTOS_FICHA", valorFicha));

  qryProdTransf.SetSQL("SELECT * FROM PRODUTOS_TRANSF WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY ID");
  qryProdTransfD.SetSQL(Exclusao("PRODUTOS_TRANSF", {{"ID", "ID"}}));
  sqltransf.SetSQL(db::InsertSql("PRODUTOS_TRANSF", kProdutosTransf));

  qryClassificacaoI.SetSQL(db::InsertSql("PRODUTOS_CLASSFISC", kClassificacao));
  qryClassificacaoE.SetSQL(Alteracao("PRODUTOS_CLASSFISC", kClassificacao, {{"ID", "ID"}}));

  qryTabelaPI.SetSQL(db::InsertSql("TABELA_PRECO", {"DESCRICAO"}));
  qryTabelaPE.SetSQL(Alteracao("TABELA_PRECO", {"DESCRICAO"}, {{"ID", "ID"}}));

  // Preco is the product's ordinary sale price and Tabela the price in this list. The aliases
  // become the field names, so code reading the result depends on them. The join drops list rows
  // whose product is missing.
  qryTabelaPP.SetSQL(
      "SELECT TABELA_PRECO_PROD.ID_PRODUTO AS Cod, PRODUTOS.DESCRICAO AS Descricao, "
      "PRODUTOS.VALOR_VENDA AS Preco, TABELA_PRECO_PROD.VALOR AS Tabela, "
      "TABELA_PRECO_PROD.PERCENTUAL AS Percentual, TABELA_PRECO_PROD.TIPO AS Tipo "
      "FROM TABELA_PRECO_PROD, PRODUTOS "
      "WHERE PRODUTOS.ID = TABELA_PRECO_PROD.ID_PRODUTO AND ID_TABELA = :ID_TABELA");
  qryTabelaPPI.SetSQL(db::InsertSql("TABELA_PRECO_PROD", kTabelaPrecoProd));
  // ID_PRODUTOW and ID_TABELAW find the stored row, so a price can be moved to another product or
  // list in one update.
  qryTabelaPPE.SetSQL(Alteracao("TABELA_PRECO_PROD", kTabelaPrecoProd,
                                {{"ID_PRODUTO", "ID_PRODUTOW"}, {"ID_TABELA", "ID_TABELAW"}}));
  qryTabelaPPD.SetSQL(Exclusao("TABELA_PRECO_PROD", PorColunas({"ID_PRODUTO", "ID_TABELA"})));

  qryGruposI.SetSQL(db::InsertSql("GRUPOSGERAL", {"DESCRICAO"}));
  qryGruposE.SetSQL(Alteracao("GRUPOSGERAL", {"DESCRICAO"}, {{"ID", "ID"}}));

  qrySubGrupo.SetSQL("SELECT CODIGO, DESCRICAO FROM GRUPOS WHERE ID_PAI = :ID_PAI");
  qrySubGrupoI.SetSQL(db::InsertSql("GRUPOS", {"DESCRICAO", "IMG", "ID_PAI"}));
  // ID_PAI is among the columns set, so an update can move a subgroup to another general group;
  // CODIGO keeps identifying it.
  qrySubGrupoE.SetSQL(Alteracao("GRUPOS", {"DESCRICAO", "IMG", "ID_PAI"}, {{"CODIGO", "CODIGO"}}));

  // UNIDADE is the key; the old description takes part as well, null or not.
  qryUnidadesI.SetSQL(db::InsertSql("UNIDADES", {"UNIDADE", "DESCRICAO"}));
  // Both sides turn null into the same text, so a unit stored without a description is found when
  // DESCRICAOW is null; a plain equality would match no row. If the description has changed since
  // it was read, the update touches nothing. The CAST gives the parameter a definite type inside
  // COALESCE.
  qryUnidadesE.SetSQL(
      "UPDATE UNIDADES SET UNIDADE = :UNIDADE, DESCRICAO = :DESCRICAO WHERE UNIDADE = :UNIDADEW "
      "AND COALESCE(DESCRICAO, '') = COALESCE(CAST(:DESCRICAOW AS VARCHAR(50)), '')");

  qryFatorI.SetSQL(db::InsertSql("FATOR", {"FATOR", "VALOR", "DESCRICAO"}));
  qryFatorE.SetSQL(Alteracao("FATOR", {"FATOR", "VALOR", "DESCRICAO"}, {{"ID", "ID"}}));

  sqlDespesas.SetSQL("SELECT * FROM DESPESAS ORDER BY CODIGO");
  sqlDespesasI.SetSQL(db::InsertSql("DESPESAS", {"DESCRICAO", "GRUPO", "TIPO"}));
  sqlDespesasE.SetSQL(Alteracao("DESPESAS", {"DESCRICAO", "GRUPO", "TIPO"}, {{"CODIGO", "CODIGO"}}));

  sqlContas.SetSQL("SELECT * FROM CONTAS ORDER BY ID");
  sqlContasI.SetSQL(db::InsertSql("CONTAS", kContas));
  sqlContasE.SetSQL(Alteracao("CONTAS", kContas, {{"ID", "ID"}}));

  qryTiposPag.SetSQL("SELECT * FROM TIPOS_PAG ORDER BY ID");
  qryTiposPagI.SetSQL(db::InsertSql("TIPOS_PAG", {"DESCRICAO", "ID_CONTA"}));
  qryTiposPagE.SetSQL(Alteracao("TIPOS_PAG", {"DESCRICAO", "ID_CONTA"}, {{"ID", "ID"}}));

  qryContasCont.SetSQL("SELECT * FROM PLANO_CONTAS ORDER BY CONTA");
  qryContasContI.SetSQL(db::InsertSql("PLANO_CONTAS", kPlanoContas));
  // CONTA is both the key and a column that may be rewritten: CONTA1 finds the account, CONTA is
  // its new code.
  qryContasContE.SetSQL(Alteracao("PLANO_CONTAS", kPlanoContas, {{"CONTA", "CONTA1"}}));

  qryContasContConfig.SetSQL("SELECT * FROM PLANO_CONTAS_CONFIG WHERE CONTA = :CONTA");
  qryContasContConfigI.SetSQL(db::InsertSql("PLANO_CONTAS_CONFIG", kPlanoContasConfig));
  qryContasContConfigD.SetSQL(Exclusao("PLANO_CONTAS_CONFIG", PorColunas(kPlanoContasConfig)));

  qryCentroCusto.SetSQL("SELECT * FROM CENTROCUSTO");
  qryCentroCustoI.SetSQL(db::InsertSql("CENTROCUSTO", {"DESCRICAO"}));
  qryCentroCustoE.SetSQL(Alteracao("CENTROCUSTO", {"DESCRICAO"}, {{"CODIGO", "CODIGO"}}));

  qryCFOP.SetSQL("SELECT * FROM TCFOP");
  qryCFOPI.SetSQL(db::InsertSql("TCFOP", {"CFOP", "CDESCRICAO", "BATIVO", "TIPO"}));
  qryCFOPE.SetSQL(Alteracao("TCFOP", {"CFOP", "CDESCRICAO", "BATIVO", "TIPO"}, {{"HANDLE", "HANDLE"}}));

  // The statements of the single-phase fuels are built from the columns saved.
  qryAnpMonoI.SetSQL(db::InsertSql("COD_ANP_MONO", {"COD", "PRODUTO", "ICMS", "UNIDADE", "VIGENCIA_INICIO", "NORMA"}));
  // COD_W carries the code as stored, so that COD can be corrected in the same statement.
  qryAnpMonoE.SetSQL(Alteracao("COD_ANP_MONO", {"COD", "PRODUTO", "ICMS", "UNIDADE", "VIGENCIA_INICIO", "NORMA"},
                               {{"COD", "COD_W"}}));

  qryFichaI.SetSQL(db::InsertSql("FICHA", {"DESCRICAO"}));
  qryFichaE.SetSQL(Alteracao("FICHA", {"DESCRICAO"}, {{"ID", "ID"}}));

  // A field is renamed within its own sheet only.
  qryFichaItem.SetSQL("SELECT ORDEM, CAMPO FROM FICHA_ITEM WHERE ID_FICHA = :ID_FICHA");
  qryFichaItemI.SetSQL(db::InsertSql("FICHA_ITEM", {"ID_FICHA", "CAMPO", "ORDEM"}));
  // ID_FICHA shares one parameter between SET and WHERE, so the field stays in its sheet. Renaming
  // "COR" to "TOM" passes "TOM" in CAMPO and "COR" in CAMPOW.
  qryFichaItemE.SetSQL(Alteracao("FICHA_ITEM", {"ID_FICHA", "CAMPO", "ORDEM"},
                                 {{"ID_FICHA", "ID_FICHA"}, {"CAMPO", "CAMPOW"}}));
  qryFichaItemD.SetSQL(Exclusao("FICHA_ITEM", PorColunas({"ID_FICHA", "CAMPO"})));

  // Keeps to the same rule as the TNOTADUPLICATA table, a balance above zero in order of due date,
  // so the two must be changed together.
  qryNotaDuplicata.SetSQL(
      "SELECT * FROM TNOTADUPLICATA WHERE FK_CLIENTE = :ID AND SALDO > 0 ORDER BY DVENCIMENTO");
}

void TdmCadastros::LigarEventos() {
  // The audit trail of the direct tables: each change commits with its audit
  // rows. Each table's checks and derived columns run in the same events,
  // before the audit rows are prepared (before post) and after the change
  // and its rows are saved (after post).
  using TChave = std::function<std::string(const db::TDataSet&)>;
  // Hands each table to the main module with a function that builds the key text of its audit
  // rows. The text is worked out from the row at hand when the function is called, not now.
  auto auditar = [this](db::TDataSet& ds, TChave chave) { dm_.AuditarTabela(ds, std::move(chave)); };
  for (db::TTable* t : {&Contribuinte, &LOJA, &DEPOSITO, &GRUPOSGERAL, &Produtos, &Clientes, &VENDEDOR,
                        &TABELA_PRECO, &VEICULOS, &CF_BANDEIRA, &FATOR, &Cheques_local, &CONTAS})
    auditar(*t, PorID);
  // The audit text carries the card number from IDENTFID, not the row's ID, although the label
  // reads "ID: ".
  auditar(CARTAO_ID, [](const db::TDataSet& d) { return "ID: " + Campo(d, "IDENTFID"); });
  auditar(UNIDADES, [](const db::TDataSet& d) { return "ID: " + Campo(d, "UNIDADE"); });
  auditar(Grupos, [](const db::TDataSet& d) { return "CODIGO: " + Campo(d, "CODIGO"); });
  auditar(TNOTADUPLICATA, [](const db::TDataSet& d) { return "HANDLE: " + Campo(d, "HANDLE"); });
  // The row has no single ID, so both parts are given: product 57 in list 2 reads "ID PROD.: 57,
  // ID: 2".
  auditar(TABELA_PRODUTO, [](const db::TDataSet& d) {
    return "ID PROD.: " + Campo(d, "ID_PRODUTO") + ", ID: " + Campo(d, "ID_TABELA");
  });
  auditar(PRODUTOS_GRADE, [](const db::TDataSet& d) {
    return "ID PROD.: " + Campo(d, "ID_PRODUTO") + ", ID GRADE: " + Campo(d, "ID_GRADE");
  });
  auditar(MAPA_GAS, [](const db::TDataSet& d) {
    return "MES/ANO: " + Campo(d, "MES") + "/" + Campo(d, "ANO");
  });
}

// Kept apart from the constructor because the rules need closed datasets while they declare their
// calculated fields. Call it once the module is built; it reads from the database and may show a
// message if the rate file cannot be loaded.
void TdmCadastros::DataModuleCreate() {
  CarregaTabelaIBPT();
  // These tables stay open from here on. Contribuinte is ordered by ID, so its first row is the
  // current company.
  for (db::TDataSet* ds : std::initializer_list<db::TDataSet*>{&Contribuinte, &LOJA, &DEPOSITO, &PERFIL, &USUARIO})
    ds->Open();

  // Open on no product and no customer until one is asked for.
  Produtos.Open();
  // The database numbers new products.
  Produtos.FieldByName("ID").ReadOnly = true;

  // The details of the (empty) product and customer tables: no rows either.
  for (db::TTable* t : {&Clientes, &CLIENTES_VEICULO, &CLIENTES_OCORENCIA, &TNOTADUPLICATA, &NOTA_CREDITO,
                        &produtos_ficha, &produtos_transf, &PRODUTOS_DEPOSITO, &PRODUTOS_COMP, &PRODUTOS_GRADE,
                        &PRODUTOS_APLIC, &PRODUTOS_SIMILAR})
    t->Open();
  // The other registries (cheques, accounts, CFOPs, the chart of accounts,
  // sellers, units, groups ...) are read by the screens and rules that use them,
  // when they use them: a start reads none of their rows.
}

// The parameter name must match the filter in DefinirTabelas and the one given to SeguirNovaLinha.
// An inactive product gives false, just like an unknown ID, so the caller cannot tell the two
// apart from the result.
bool TdmCadastros::AbrirProduto(std::int64_t id) { return AbrirNaLinha(Produtos, "ID_PRODUTO", id); }
// Here false means simply that no customer has this ID, as the filter tests nothing else.
bool TdmCadastros::AbrirCliente(std::int64_t id) { return AbrirNaLinha(Clientes, "ID_CLIENTE", id); }

// A list kept by hand: a query added to the module must be added here too, or callers that go
// through the list will miss it. Some entries, such as sqlTemp3, qryProdutos and qryProdAplicE,
// get no SQL in this module's set-up, so do not assume that each one is ready to run. The pointers
// are valid only while the module lives.
std::vector<db::TQuery*> TdmCadastros::Consultas() {
  return {&sqlReserva, &sqlValidaCliente, &sqlValidaReferencia, &sqlgetTabela, &sqlProdComp,
          &sqlTemp3, &sqlTemp4, &sqlProdutosFornecedor, &sqlNotaCredito, &qryCliente,
          &qryClienteI, &qryClienteE, &qryClienteVeiculo, &qryClienteVeiculoI,
          &qryClienteVeiculoE, &qryClienteVeiculoD, &qryClienteOcorrencia,
          &qryClienteOcorrenciaI, &qryClienteOcorrenciaD, &qryTipoCli, &qryTipoCliI,
          &qryTipoCliE, &qryVeiculos, &qryVeiculosI, &qryVeiculosE, &qryVendedor, &qryVendedorI,
          &qryVendedorE, &qryCartaoID, &qryCartaoIDI, &qryCartaoIDE, &qryCartaoIDD, &qryProdutos,
          &qryProdutosI, &qryProdutosE, &qryProdGrade, &qryProdGradeI, &qryProdGradeE,
          &qryProdGradeD, &qryProdComp, &qryProdCompI, &qryProdCompE, &qryProdCompD,
          &qryProdAplic, &qryProdAplicI, &qryProdAplicE, &qryProdAplicD, &qryProdSimilar,
          &qryProdSimilarI, &qryProdSimilarE, &qryProdSimilarD, &qryProdFornec, &qryProdFornecD,
          &qryProdFicha, &qryProdFichaI, &qryProdFichaE, &qryProdFichaD, &qryProdTransf,
          &qryProdTransfD, &sqltransf, &qryClassificacao, &qryClassificacaoI, &qryClassificacaoE,
          &qryTabelaP, &qryTabelaPI, &qryTabelaPE, &qryTabelaPP, &qryTabelaPPI, &qryTabelaPPE,
          &qryTabelaPPD, &qryGrupos, &qryGruposI, &qryGruposE, &qrySubGrupo, &qrySubGrupoI,
          &qrySubGrupoE, &qryUnidades, &qryUnidadesI, &qryUnidadesE, &qryFator, &qryFatorI,
          &qryFatorE, &sqlDespesas, &sqlDespesasI, &sqlDespesasE, &sqlContas, &sqlContasI,
          &sqlContasE, &qryTiposPag, &qryTiposPagI, &qryTiposPagE, &qryContasCont,
          &qryContasContI, &qryContasContE, &qryContasContConfig, &qryContasContConfigI,
          &qryContasContConfigD, &qryCentroCusto, &qryCentroCustoI, &qryCentroCustoE, &qryCFOP,
          &qryCFOPI, &qryCFOPE, &qryAnpMonoI, &qryAnpMonoE, &qryFicha, &qryFichaI, &qryFichaE, &qryFichaItem, &qryFichaItemI,
          &qryFichaItemE, &qryFichaItemD, &qryNotaDuplicata, &sqlGetSaldo};
}

// ---------------------------------------------------------------- IBPT table

void TdmCadastros::DefinirTabelaIBPT() {
  // Creating the dataset now, still empty, means that a lookup made before the load, or after one
  // that failed, finds no row instead of a table without fields. The names must match those
  // CarregaTabelaIBPT fills.
  db::TFieldDefs& defs = tmpCadastro.FieldDefs();
  // Wide enough for the 9-digit service codes that the tables also list.
  defs.Add("NCM", db::TFieldType::String, 10);
  defs.Add("Ex", db::TFieldType::Integer);
  defs.Add("Tabela", db::TFieldType::Integer);
  defs.Add("AliqFederal", db::TFieldType::Float);
  defs.Add("AliqInternacional", db::TFieldType::Float);
  defs.Add("AliqEstadual", db::TFieldType::Float);
  defs.Add("AliqMunicipal", db::TFieldType::Float);
  tmpCadastro.CreateDataSet();
}

// Returns an empty path when the company's state is not usable, which the loader takes as nothing
// to load. A company without a state, or no company row at all, is accepted and leads to the file
// name with no state in it.
std::string TdmCadastros::ArquivoTabelaIBPT() const {
  db::TQuery& empresa = dm_.Contribuinte;
  // Uses the main module's company query, not this module's Contribuinte table, which is not open
  // yet when DataModuleCreate loads the rates. If the query had to be opened it is left open.
  if (!empresa.Active()) empresa.Open();
  // Trimming and upper-casing come before the check, so " sp" becomes "SP" and leads to
  // IBPT/TabelaIBPTaxSP.csv, while "S1" or "SPO" is refused.
  const std::string uf = rtl::UpperCase(rtl::Trim(empresa.IsEmpty() ? "" : empresa.FieldByName("UF").AsString()));
  // The state becomes part of a file name: two letters or nothing.
  const bool valida = uf.empty() || (uf.size() == 2 && std::isalpha(static_cast<unsigned char>(uf[0])) &&
                                     std::isalpha(static_cast<unsigned char>(uf[1])));
  if (!valida) return {};
  return rtl::PathJoin(dm_.vCaminho, "IBPT/TabelaIBPTax" + uf + ".csv");
}

// Reads the whole file before touching the table, so a file that cannot be read leaves the rates,
// ChaveIBPT and FonteIBPT as they were. Only the reader's own EFiscIBPTax is turned into a
// message; other exceptions go on to the caller.
void TdmCadastros::CarregaTabelaIBPT() {
  const std::string arquivo = ArquivoTabelaIBPT();
  if (arquivo.empty()) return;
  TFiscIBPTax leitor;
  try {
    leitor.AbrirTabela(arquivo);
  } catch (const EFiscIBPTax& e) {
    // The table stays as it was; items then find no rate until the file is fixed.
    core::TExec::ShowMess(std::string("Tabela IBPT não carregada: ") + e.what(), "Aviso", {"OK"},
                          core::MessAviso);
    return;
  }
  // A file with no records also keeps the earlier contents, and the check is what makes front()
  // below valid.
  if (leitor.Registros.empty()) return;
  // Key and source are taken from the first record and stand for the whole table; the later
  // records are not compared with it.
  ChaveIBPT = leitor.Registros.front().Chave;
  FonteIBPT = leitor.Registros.front().Fonte;

  // Keeps bound controls from following each of the many rows appended. Each call needs its
  // EnableControls, so both ways out of the block below make one.
  tmpCadastro.DisableControls();
  try {
    // Starts again from the same field definitions, so that a second load replaces the rows
    // instead of adding to them.
    tmpCadastro.CreateDataSet();
    for (const TRegistroIBPT& r : leitor.Registros) {
      tmpCadastro.Append();
      tmpCadastro.FieldByName("NCM").SetAsString(r.NCM);
      // A record without Ex leaves the field null, which keeps it distinct from one whose Ex is 0.
      if (r.Ex) tmpCadastro.FieldByName("Ex").SetAsInteger(*r.Ex);
      tmpCadastro.FieldByName("Tabela").SetAsInteger(r.Tabela);
      tmpCadastro.FieldByName("AliqFederal").SetAsFloat(r.AliqFederal);
      tmpCadastro.FieldByName("AliqInternacional").SetAsFloat(r.AliqInternacional);
      tmpCadastro.FieldByName("AliqEstadual").SetAsFloat(r.AliqEstadual);
      tmpCadastro.FieldByName("AliqMunicipal").SetAsFloat(r.AliqMunicipal);
      tmpCadastro.Post();
    }
    // Appending leaves the cursor on the last row; this puts it back at the start before the
    // controls look at the table again.
    tmpCadastro.First();
  } catch (...) {
    // Without this an error in the loop would leave the controls disabled for good. The error is
    // then passed on unchanged.
    tmpCadastro.EnableControls();
    throw;
  }
  tmpCadastro.EnableControls();
}

}  // namespace registrations
