/*
 * Stores and recomputes fuel-book pages: a head in LMC with opening, closing, receipt and nozzle
 * rows in four tables under the same CODIGO_LMC and company. In editing, a row passes RegrasLinha
 * before it is saved; then the head is posted again, which recalculates its totals from the stored
 * rows and carries the month-to-date figures on to later pages. In generation, GerarPaginas walks
 * the fuels, and GerarPagina builds a page in memory from the previous page, the nozzle readings
 * and the inbound notes, inserts it and hands it to CalcularLMCNew. The cursor of Produtos is
 * shared state: several methods take "the product" from the row it stands on.
 */
#include "fuel/DMLMC.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "core/dm.h"
#include "fuel/Formatos.h"
#include "platform/db/Connection.h"
#include "platform/db/Params.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace fuel {

TDMLMC* DMLMC = nullptr;

namespace {

// A null and a field the dataset lacks both read as 0, so a misspelt column name gives 0 here and
// raises nothing.
double Num(const db::TDataSet& ds, const char* campo) {
  const db::TField* f = ds.FindField(campo);
  return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

std::string Txt(const db::TDataSet& ds, const char* campo) {
  const db::TField* f = ds.FindField(campo);
  return f ? f->AsString() : std::string();
}

// MAX, MIN and SUM over no rows return NULL, which the callers want as 0.
double Valor(const rtl::Variant& v) { return v.IsNull() ? 0.0 : v.AsFloat(); }

std::string Dia(rtl::TDateTime d) { return rtl::DateToStr(d); }

// Reads each row of a statement.
template <class F>
void Cada(db::TConnection& con, const std::string& sql, const db::TParamValues& params, F f) {
  // The query lives for this call alone: the callback must copy what it needs out of the row
  // before it returns.
  db::TQuery q(con);
  q.SetSQL(sql);
  for (const auto& [nome, valor] : params) q.ParamByName(nome).SetValue(valor);
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) f(q);
}

}  // namespace

// Sets up the SQL, keys and events of the datasets, so that saving a row anywhere runs the same
// rules. The handlers capture this, so the object must stay at its address while the datasets can
// still fire.
TDMLMC::TDMLMC(core::Tdm& dm)
    : Produtos(dm.RESTDataBase, "Produtos"),
      sqlLMC(dm.RESTDataBase, "sqlLMC"),
      SqlLMCNovo(dm.RESTDataBase, "SqlLMCNovo"),
      LMC_ABERTURA(dm.RESTDataBase, "LMC_ABERTURA"),
      LMC_FECHAMENTO(dm.RESTDataBase, "LMC_FECHAMENTO"),
      LMC_COMPRAS(dm.RESTDataBase, "LMC_COMPRAS"),
      LMC_VENDA(dm.RESTDataBase, "LMC_VENDA"),
      LMCPrincipal(dm.RESTDataBase, "LMCPrincipal"),
      LMC_TERMOS(dm.RESTDataBase, "LMC_TERMOS"),
      CONTRIBUINTE(dm.RESTDataBase, "CONTRIBUINTE"),
      dm_(dm) {
  // COALESCE makes an empty SEM_LMC or INATIVO count as 'N'; without it, a null would fail the <>
  // test and the fuel would drop out of the list.
  Produtos.SetSQL(
      "SELECT ID AS CODIGO, DESCRICAO AS NOME, VALOR_VENDA AS PRECO_CONS FROM PRODUTOS WHERE TIPO = '2' "
      "AND COALESCE(SEM_LMC, 'N') <> 'S' AND COALESCE(INATIVO, 'N') <> 'S' ORDER BY ID");
  ConfigurarDetalhe(LMC_ABERTURA, "LMC_ABERTURA", "CODIGO_LMC;NRTANQUE;ID_CONTRIBUINTE", "NRTANQUE");
  ConfigurarDetalhe(LMC_FECHAMENTO, "LMC_FECHAMENTO", "CODIGO_LMC;NRTANQUE;ID_CONTRIBUINTE", "NRTANQUE");
  ConfigurarDetalhe(LMC_COMPRAS, "LMC_COMPRA", "CODIGO_LMC;NOTA;NRTANQUE;DATA;ID_CONTRIBUINTE", "DATA, NOTA, NRTANQUE");
  ConfigurarDetalhe(LMC_VENDA, "LMC_VENDA", "CODIGO_LMC;NRTANQUE;NRBICO;ID_CONTRIBUINTE", "NRTANQUE, NRBICO");
  // The rules run before the row is stored, so an exception from RegrasLinha stops the save, and
  // the derived columns are written together with the typed ones.
  LMC_ABERTURA.BeforePost = [this](db::TDataSet& d) { RegrasLinha(d, 'A'); };
  LMC_FECHAMENTO.BeforePost = [this](db::TDataSet& d) { RegrasLinha(d, 'F'); };
  LMC_COMPRAS.BeforePost = [this](db::TDataSet& d) { RegrasLinha(d, 'C'); };
  LMC_VENDA.BeforePost = [this](db::TDataSet& d) { RegrasLinha(d, 'V'); };
  // The head follows every saved or deleted row; the warning of the row
  // just saved (opening or closing) becomes the page's.
  LMC_ABERTURA.AfterPost = [this](db::TDataSet& d) { AtualizarCabecalho(Txt(d, "AVISO"), true); };
  LMC_FECHAMENTO.AfterPost = [this](db::TDataSet& d) { AtualizarCabecalho(Txt(d, "AVISO"), true); };
  // A deleted row has no warning to hand over, so the head is recalculated and its MSG is left as
  // it was.
  for (db::TQuery* q : {&LMC_ABERTURA, &LMC_FECHAMENTO}) q->AfterDelete = [this](db::TDataSet&) { AtualizarCabecalho({}, false); };
  for (db::TQuery* q : {&LMC_COMPRAS, &LMC_VENDA}) {
    q->AfterPost = [this](db::TDataSet&) { AtualizarCabecalho({}, false); };
    q->AfterDelete = [this](db::TDataSet&) { AtualizarCabecalho({}, false); };
  }

  LMCPrincipal.SetSQL("SELECT * FROM LMC WHERE CODIGO_LMC = :CODIGO_LMC AND ID_CONTRIBUINTE = :ID_CONTRIBUINTE");
  LMCPrincipal.SetUpdateTable("LMC", "CODIGO_LMC;ID_CONTRIBUINTE");
  // These three are not columns of LMC: CalcularCampos fills them from a sum over the month's
  // pages.
  for (const char* campo : {"SOMAPERDAS", "SOMASOBRAS", "RESULTADO"})
    LMCPrincipal.AddCalcField(campo, db::TFieldType::Float);
  LMCPrincipal.OnCalcFields = [this](db::TDataSet& d) { CalcularCampos(d); };
  // The totals are worked out again at each save of the head, so a value put by hand into one of
  // those columns is overwritten.
  LMCPrincipal.BeforePost = [this](db::TDataSet& d) { AplicarTotais(d); };
  // This has to wait until the head is stored, because AtualizarAcumulados reads the day's value
  // and litres back from LMC.
  LMCPrincipal.AfterPost = [this](db::TDataSet& d) {
    AtualizarAcumulados(static_cast<int>(d.FieldByName("PRODUTO").AsInteger()),
                        d.FieldByName("DATA").AsDateTime());
  };

  LMC_TERMOS.SetSQL(
      "SELECT * FROM LMC_TERMOS WHERE ID_CONTRIBUINTE = :ID_CONTRIBUINTE AND MES = :MES AND ANO = :ANO "
      "AND TERMO_LMC = :TERMO_LMC AND ID_PRODUTO = :ID_PRODUTO");
  LMC_TERMOS.SetUpdateTable("LMC_TERMOS", "ID");
  CONTRIBUINTE.SetSQL("SELECT * FROM CONTRIBUINTE WHERE ID = :ID");
}

db::TConnection& TDMLMC::Con() { return dm_.RESTDataBase.StatementConnection(); }

void TDMLMC::DataModuleCreate() {
  Produtos.Open();
  CONTRIBUINTE.Close();
  CONTRIBUINTE.ParamByName("ID").SetAsInteger(Empresa());
  CONTRIBUINTE.Open();
}

// Without a chosen company the lowest registered ID is used, or 0 when there is none. That
// fallback runs a query on each call, which is why some methods keep the result in a local.
int TDMLMC::Empresa() {
  if (dm_.FEmpresa > 0) return dm_.FEmpresa;
  const rtl::Variant menor = Con().ExecScalar("SELECT MIN(ID) FROM CONTRIBUINTE");
  return menor.IsNull() ? 0 : static_cast<int>(menor.AsInteger());
}

// ---------------------------------------------------------------- products

void TDMLMC::RelerProdutos() {
  Produtos.Close();
  Produtos.Open();
}

// A miss reloads the list and tries once more, which finds a fuel registered after the list was
// opened. A fuel the list's filter leaves out still gives false.
bool TDMLMC::LocalizarProduto(int produto) {
  if (!Produtos.Active()) Produtos.Open();
  if (Produtos.Locate("CODIGO", {produto})) return true;
  RelerProdutos();
  return Produtos.Locate("CODIGO", {produto});
}

// Depends on where the cursor of Produtos stands; 0 means the list is closed or empty.
int TDMLMC::ProdutoAtual() const {
  return Produtos.Active() && !Produtos.IsEmpty() ? static_cast<int>(Produtos.FieldByName("CODIGO").AsInteger()) : 0;
}

std::string TDMLMC::NomeProduto() const {
  return Produtos.Active() && !Produtos.IsEmpty() ? Produtos.FieldByName("NOME").AsString() : std::string();
}

double TDMLMC::PrecoProduto() const { return Produtos.Active() && !Produtos.IsEmpty() ? Num(Produtos, "PRECO_CONS") : 0.0; }

// ---------------------------------------------------------------- lists

namespace {

// Ends inside the WHERE clause on purpose: each list appends its own " AND ..." conditions and its
// order.
const std::string kCabecalhos =
    "SELECT L.CODIGO_LMC, L.FOLHA, L.DATA, L.PRODUTO, L.PRODUTOTUDO, L.ESTOQUEABERTURA, L.TOTALRECEBIDO, "
    "L.VOLUMEDISPONIVEL, L.VENDASNODIA, L.ESTOQUEESCRITURAL, L.ESTOQUEFECHAMENTO, L.PERDASGANHOS, L.VENDASVALOR, "
    "L.VALORACUMULADO, L.LITROSACUMULADO, L.OBSERVACAO, L.MSG FROM LMC L WHERE L.ID_CONTRIBUINTE = :EMPRESA";

void Abrir(db::TQuery& q, const std::string& sql, const db::TParamValues& params) {
  q.Close();
  q.SetSQL(sql);
  for (const auto& [nome, valor] : params) q.ParamByName(nome).SetValue(valor);
  q.Open();
  // The formats are put on again after each opening, since the SQL and its fields may have just
  // been replaced. FindField lets a list lack some of the columns.
  for (const char* campo : {"ESTOQUEABERTURA", "TOTALRECEBIDO", "VOLUMEDISPONIVEL", "VENDASNODIA", "ESTOQUEESCRITURAL",
                            "ESTOQUEFECHAMENTO", "PERDASGANHOS", "LITROSACUMULADO"})
    if (db::TField* f = q.FindField(campo)) f->DisplayFormat = kQtd;
  for (const char* campo : {"VENDASVALOR", "VALORACUMULADO"})
    if (db::TField* f = q.FindField(campo)) f->DisplayFormat = "###,###,##0.00";
}

// A month or year that makes no date, such as month 13, gives 1 January 1900 instead of an
// exception, so the lists then look at that month.
rtl::TDateTime InicioMes(int mes, int ano) {
  rtl::TDateTime d;
  return rtl::TDateTime::TryEncodeDate(ano, mes, 1, d) ? d : rtl::TDateTime::EncodeDate(1900, 1, 1);
}

}  // namespace

void TDMLMC::CarregarPaginasMes(int mes, int ano) {
  const rtl::TDateTime inicio = InicioMes(mes, ano);
  // The range takes the first day and stops before the first day of the next month: for 2/2024,
  // from 1 February up to but not including 1 March. No month length is needed, and a time of day
  // on the last day still falls inside.
  Abrir(SqlLMCNovo, kCabecalhos + " AND L.DATA >= :INICIO AND L.DATA < :FIM ORDER BY L.DATA DESC, L.PRODUTO, L.CODIGO_LMC",
        {{"EMPRESA", Empresa()}, {"INICIO", inicio}, {"FIM", inicio.IncMonth(1)}});
}

void TDMLMC::CarregarPaginasProduto(int mes, int ano) {
  const rtl::TDateTime inicio = InicioMes(mes, ano);
  // CarregarPaginasData and CarregarPagina load the same sqlLMC, so each of the three calls
  // replaces the rows of the one before.
  Abrir(sqlLMC,
        kCabecalhos + " AND L.PRODUTO = :PRODUTO AND L.DATA >= :INICIO AND L.DATA < :FIM ORDER BY L.DATA, L.CODIGO_LMC",
        {{"EMPRESA", Empresa()}, {"PRODUTO", ProdutoAtual()}, {"INICIO", inicio}, {"FIM", inicio.IncMonth(1)}});
}

void TDMLMC::CarregarPaginasData(rtl::TDateTime dia) {
  Abrir(sqlLMC, kCabecalhos + " AND L.DATA = :DIA ORDER BY L.PRODUTO, L.CODIGO_LMC",
        {{"EMPRESA", Empresa()}, {"DIA", dia.DateOnly()}});
}

void TDMLMC::CarregarPagina(int codigo) {
  Abrir(sqlLMC, kCabecalhos + " AND L.CODIGO_LMC = :CODIGO", {{"EMPRESA", Empresa()}, {"CODIGO", codigo}});
}

// ---------------------------------------------------------------- one page

void TDMLMC::ConfigurarDetalhe(db::TQuery& detalhe, const std::string& tabela, const std::string& chave,
                               const std::string& ordem) {
  // Table and column names cannot be bound as parameters, so they are joined into the text; the
  // constructor passes fixed literals.
  detalhe.SetSQL("SELECT * FROM " + tabela +
                 " WHERE CODIGO_LMC = :CODIGO_LMC AND ID_CONTRIBUINTE = :ID_CONTRIBUINTE ORDER BY " + ordem);
  detalhe.SetUpdateTable(tabela, chave);
  // A new row takes its page from pagina_, so AbrirPagina must have run first; after FecharPagina
  // that number is 0.
  detalhe.OnNewRecord = [this](db::TDataSet& d) {
    d.FieldByName("CODIGO_LMC").SetAsInteger(pagina_);
    d.FieldByName("ID_CONTRIBUINTE").SetAsInteger(Empresa());
  };
}

void TDMLMC::AbrirPagina(int codigo) {
  pagina_ = codigo;
  const int empresa = Empresa();
  // The four row sets and the head take the same two parameters and must move together, as the
  // head's totals are worked out from the rows of its own page.
  for (db::TQuery* q : {&LMC_ABERTURA, &LMC_FECHAMENTO, &LMC_COMPRAS, &LMC_VENDA, &LMCPrincipal}) {
    q->Close();
    q->ParamByName("CODIGO_LMC").SetAsInteger(codigo);
    q->ParamByName("ID_CONTRIBUINTE").SetAsInteger(empresa);
    q->Open();
  }
  // Puts the Produtos cursor on the page's fuel, because RegrasLinha writes ProdutoAtual into each
  // nozzle row saved.
  if (!LMCPrincipal.IsEmpty()) LocalizarProduto(static_cast<int>(LMCPrincipal.FieldByName("PRODUTO").AsInteger()));
}

void TDMLMC::RelerTotaisPagina() {
  // These are the two sets that CalcularLMCNew changes by direct SQL, so their open copies are out
  // of date after it. The parameters stay as AbrirPagina set them.
  for (db::TQuery* q : {&LMC_FECHAMENTO, &LMCPrincipal}) {
    q->Close();
    q->Open();
  }
}

void TDMLMC::FecharPagina() {
  for (db::TQuery* q : {&LMC_ABERTURA, &LMC_FECHAMENTO, &LMC_COMPRAS, &LMC_VENDA, &LMCPrincipal}) q->Close();
  pagina_ = 0;
}

double TDMLMC::CapacidadeTanque(const std::string& tanque) {
  // The number goes in as an integer, so "007" looks for tank 7. Text that is no number looks for
  // tank 0, and a tank that is not found gives 0.
  return Valor(Con().ExecScalar("SELECT MAX(VOLUME) FROM TANQUES WHERE NRTANQUE = :N AND ID_CONTRIBUINTE = :E",
                                {{"N", static_cast<int>(rtl::StrToIntDef(tanque, 0))}, {"E", Empresa()}}));
}

double TDMLMC::NivelTanque(const std::string& tanque) {
  return Valor(Con().ExecScalar("SELECT MAX(QTD_ESTOQUE) FROM TANQUES WHERE NRTANQUE = :N AND ID_CONTRIBUINTE = :E",
                                {{"N", static_cast<int>(rtl::StrToIntDef(tanque, 0))}, {"E", Empresa()}}));
}

// The registered level already holds the litres the inbound notes put into
// the tank from that day on: they are the page's receipts, or later ones. A
// level read in below them is taken as an empty tank.
double TDMLMC::NivelNaAbertura(const std::string& tanque, rtl::TDateTime dia) {
  // The sum has no upper date, because the registered level is today's and includes later
  // deliveries too. With a level of 5000 and notes of 3000 on the day and 1000 after it, the
  // opening is 1000; with a level of 2000 it is 0 rather than -2000.
  double recebidos = 0;
  Cada(Con(),
       "SELECT T.NRTANQUE, T.QTD FROM TNOTA N INNER JOIN TNOTATANQUE T ON T.TNOTA = N.HANDLE "
       "WHERE N.ID_CONTRIBUINTE = :E AND N.CTIPONFE = '2' AND N.DDATAENTSAIDA >= :D",
       {{"E", Empresa()}, {"D", dia}}, [&](db::TQuery& q) {
         // Both sides must be in the three-digit form, so `tanque` has to come from NumeroTanque;
         // a note that stores "7" then matches "007".
         if (NumeroTanque(q.FieldByName("NRTANQUE").AsString()) == tanque) recebidos += Num(q, "QTD");
       });
  return std::max(0.0, NivelTanque(tanque) - recebidos);
}

// `tipo` names the kind of row: A opening, F closing, C receipt, V nozzle. The method fills the
// derived columns, brings the tank number to its stored form and throws when the row cannot be
// accepted.
void TDMLMC::RegrasLinha(db::TDataSet& linha, char tipo) {
  linha.FieldByName("ID_CONTRIBUINTE").SetAsInteger(Empresa());
  // A closing measured at 980 against a book stock of 1000 stores -20. CalcularTanques later keeps
  // this difference and rebuilds the measured stock from it, so it must be right before the row is
  // saved.
  if (tipo == 'F') linha.FieldByName("PERDAS").SetAsFloat(Num(linha, "QTD") - Num(linha, "QTD_E"));
  if (tipo == 'V') {
    TVendaLMC venda;
    venda.FECHAMENTO = Num(linha, "FECHAMENTO");
    venda.ABERTURA = Num(linha, "ABERTURA");
    venda.AFERICOES = Num(linha, "AFERICOES");
    // Comes before VENDABICO is set, so a nozzle with negative sales is refused and not stored. A
    // closing of 1500, an opening of 1200 and 20 of calibrations pass and give 280.
    ValidarVendaBico(venda);
    linha.FieldByName("VENDABICO").SetAsFloat(VendaBico(venda));
    linha.FieldByName("CODIGO").SetAsInteger(ProdutoAtual());
  }
  // The typed text is kept apart because the label uses it as typed: "7" is stored as NRTANQUE
  // "007" but NOME "TQ. 7".
  const std::string digitado = rtl::Trim(Txt(linha, "NRTANQUE"));
  const std::string tanque = NumeroTanque(digitado);
  if (tipo == 'A' || tipo == 'F') linha.FieldByName("NOME").SetAsString(NomeTanque(digitado));
  linha.FieldByName("NRTANQUE").SetAsString(tanque);
  if (tipo == 'A' || tipo == 'F')
    linha.FieldByName("AVISO").SetAsString(
        AvisoCapacidade(tipo == 'A' ? "ABERTURA" : "FECHAMENTO", tanque, Num(linha, "QTD"), CapacidadeTanque(tanque)));
  if (tanque == "000") {
    static const std::map<char, std::string> rotulos = {
        {'A', "ABERTURA"}, {'F', "FECHAMENTO"}, {'C', "COMPRAS"}, {'V', "MOVIMENTO"}};
    throw std::runtime_error("NR. TANQUE: 000 " + rotulos.at(tipo) + " INVÁLIDO.");
  }
  // A volume left empty reads as 0 and is refused like a negative one.
  if (tipo == 'C' && Num(linha, "VOLUME") <= 0) throw std::runtime_error("FAVOR INFORMAR O VOLUME.");
}

// Saving the head is what triggers the recalculation: Post runs AplicarTotais and then
// AtualizarAcumulados, even when no field was changed here. It must be called after the row is
// stored, since the totals are read from the tables.
void TDMLMC::AtualizarCabecalho(const std::string& mensagem, bool temMensagem) {
  if (!LMCPrincipal.Active() || LMCPrincipal.IsEmpty()) return;
  LMCPrincipal.Edit();
  // An empty message is written as well, so saving a row that fits its tank clears the warning
  // left by an earlier one.
  if (temMensagem) LMCPrincipal.FieldByName("MSG").SetAsString(mensagem);
  LMCPrincipal.Post();
}

// Sums the product's pages from the first of the month up to the day before `dia`. On the 1st both
// limits are the same date, so nothing matches and both figures are 0.
void TDMLMC::AnteriorNoMes(int produto, rtl::TDateTime dia, double& valor, double& litros) {
  valor = litros = 0;
  Cada(Con(),
       "SELECT SUM(VENDASVALOR) AS VALOR, SUM(VENDASNODIA) AS LITROS FROM LMC WHERE ID_CONTRIBUINTE = :E "
       "AND PRODUTO = :P AND DATA >= :INICIO AND DATA < :DIA",
       {{"E", Empresa()}, {"P", produto}, {"INICIO", dia.DateOnly().StartOfMonth()}, {"DIA", dia.DateOnly()}},
       [&](db::TQuery& q) {
         valor = Num(q, "VALOR");
         litros = Num(q, "LITROS");
       });
}

namespace {

// Asks the table by ID and not the Produtos list, so the price does not depend on the cursor or on
// the list's filter.
double PrecoDe(db::TConnection& con, int produto) {
  return Valor(con.ExecScalar("SELECT VALOR_VENDA FROM PRODUTOS WHERE ID = :P", {{"P", produto}}));
}

}  // namespace

// Unlike CalcularLMCNew, this leaves the tanks' closing rows as they are and works out the head
// alone.
void TDMLMC::AplicarTotais(db::TDataSet& cabecalho) {
  const int codigo = static_cast<int>(cabecalho.FieldByName("CODIGO_LMC").AsInteger());
  TPaginaLMC pagina = LerPagina(codigo);
  // LerPagina returns the stored head, while the one being saved may carry a new fuel or date.
  // Both are taken from the record, so that the price and the earlier days of the month belong to
  // what is about to be stored.
  pagina.PRODUTO = static_cast<int>(cabecalho.FieldByName("PRODUTO").AsInteger());
  pagina.DATA = cabecalho.FieldByName("DATA").AsDateTime();
  double valor = 0, litros = 0;
  AnteriorNoMes(pagina.PRODUTO, pagina.DATA, valor, litros);
  CalcularTotais(pagina, PrecoDe(Con(), pagina.PRODUTO), valor, litros);
  const TTotaisLMC& t = pagina.Totais;
  cabecalho.FieldByName("ID_CONTRIBUINTE").SetAsInteger(Empresa());
  const std::vector<std::pair<const char*, double>> campos = {
      {"ESTOQUEABERTURA", t.ESTOQUEABERTURA}, {"TOTALRECEBIDO", t.TOTALRECEBIDO},
      {"VOLUMEDISPONIVEL", t.VOLUMEDISPONIVEL}, {"VENDASNODIA", t.VENDASNODIA},
      {"ESTOQUEESCRITURAL", t.ESTOQUEESCRITURAL}, {"ESTOQUEFECHAMENTO", t.ESTOQUEFECHAMENTO},
      {"PERDASGANHOS", t.PERDASGANHOS}, {"VENDASVALOR", t.VENDASVALOR},
      {"VALORACUMULADO", t.VALORACUMULADO}, {"LITROSACUMULADO", t.LITROSACUMULADO}};
  for (const auto& [campo, v] : campos) cabecalho.FieldByName(campo).SetAsFloat(v);
}

// Losses and gains are added apart, from the first of the month through this page's day inclusive.
// Losses keep their minus sign, so the result is a plain sum: -30 and 12 give -18. A head without
// a date shows zeros.
void TDMLMC::CalcularCampos(db::TDataSet& cabecalho) {
  double perdas = 0, sobras = 0;
  if (!cabecalho.FieldByName("DATA").IsNull()) {
    const rtl::TDateTime dia = cabecalho.FieldByName("DATA").AsDateTime().DateOnly();
    Cada(Con(),
         "SELECT SUM(CASE WHEN PERDASGANHOS < 0 THEN PERDASGANHOS ELSE 0 END) AS PERDA, "
         "SUM(CASE WHEN PERDASGANHOS > 0 THEN PERDASGANHOS ELSE 0 END) AS SOBRA FROM LMC "
         "WHERE ID_CONTRIBUINTE = :E AND PRODUTO = :P AND DATA >= :INICIO AND DATA <= :DIA",
         {{"E", Empresa()}, {"P", static_cast<int>(cabecalho.FieldByName("PRODUTO").AsInteger())},
          {"INICIO", dia.StartOfMonth()}, {"DIA", dia}},
         [&](db::TQuery& q) {
           perdas = Num(q, "PERDA");
           sobras = Num(q, "SOBRA");
         });
  }
  cabecalho.FieldByName("SOMAPERDAS").SetAsFloat(perdas);
  cabecalho.FieldByName("SOMASOBRAS").SetAsFloat(sobras);
  cabecalho.FieldByName("RESULTADO").SetAsFloat(perdas + sobras);
}

// Reads the page from the tables and not from the open datasets, so edits that are not yet posted
// are not seen. Totais is left at zero for CalcularTotais to fill, and an unknown code gives a
// page without rows.
TPaginaLMC TDMLMC::LerPagina(int codigo) {
  TPaginaLMC p;
  p.CODIGO_LMC = codigo;
  const db::TParamValues chave = {{"C", codigo}, {"E", Empresa()}};
  Cada(Con(), "SELECT PRODUTO, DATA, FOLHA, PRODUTOTUDO FROM LMC WHERE CODIGO_LMC = :C AND ID_CONTRIBUINTE = :E", chave,
       [&](db::TQuery& q) {
         p.PRODUTO = static_cast<int>(q.FieldByName("PRODUTO").AsInteger());
         p.DATA = q.FieldByName("DATA").AsDateTime();
         p.FOLHA = static_cast<int>(q.FieldByName("FOLHA").AsInteger());
         p.PRODUTOTUDO = q.FieldByName("PRODUTOTUDO").AsString();
       });
  Cada(Con(), "SELECT * FROM LMC_ABERTURA WHERE CODIGO_LMC = :C AND ID_CONTRIBUINTE = :E ORDER BY NRTANQUE", chave,
       [&](db::TQuery& q) { p.Aberturas.push_back({Txt(q, "NRTANQUE"), Txt(q, "NOME"), Txt(q, "AVISO"), Num(q, "QTD")}); });
  Cada(Con(), "SELECT * FROM LMC_FECHAMENTO WHERE CODIGO_LMC = :C AND ID_CONTRIBUINTE = :E ORDER BY NRTANQUE", chave,
       [&](db::TQuery& q) {
         // The values are matched to the struct by position (QTD, PERDAS, QTD_E), so a change in
         // the order of TFechamentoLMC's fields would swap figures without a compile error.
         p.Fechamentos.push_back(
             {Txt(q, "NRTANQUE"), Txt(q, "NOME"), Txt(q, "AVISO"), Num(q, "QTD"), Num(q, "PERDAS"), Num(q, "QTD_E")});
       });
  Cada(Con(), "SELECT * FROM LMC_COMPRA WHERE CODIGO_LMC = :C AND ID_CONTRIBUINTE = :E ORDER BY DATA, NOTA, NRTANQUE",
       chave, [&](db::TQuery& q) {
         p.Compras.push_back({Txt(q, "NOTA"), Txt(q, "NRTANQUE"), q.FieldByName("DATA").AsDateTime(), Num(q, "VOLUME")});
       });
  Cada(Con(), "SELECT * FROM LMC_VENDA WHERE CODIGO_LMC = :C AND ID_CONTRIBUINTE = :E ORDER BY NRTANQUE, NRBICO", chave,
       [&](db::TQuery& q) {
         TVendaLMC v;
         v.NRTANQUE = Txt(q, "NRTANQUE");
         v.NRBICO = Txt(q, "NRBICO");
         v.CODIGO = static_cast<int>(Num(q, "CODIGO"));
         v.FECHAMENTO = Num(q, "FECHAMENTO");
         v.ABERTURA = Num(q, "ABERTURA");
         v.AFERICOES = Num(q, "AFERICOES");
         v.VENDABICO = Num(q, "VENDABICO");
         v.PRECO = Num(q, "PRECO");
         p.Vendas.push_back(v);
       });
  return p;
}

void TDMLMC::CalcularLMCNew(int codigo) {
  // GerarPagina calls this method while the transaction of GerarPaginas is already open, so it
  // must work nested as well as alone.
  db::TTransaction transacao(dm_.Conexao);
  TPaginaLMC pagina = LerPagina(codigo);
  // Keeps the tank numbers as stored: the UPDATE finds each row by its old number even if the
  // calculation wrote a new one. This pairs the lists by index, so CalcularTanques must not add,
  // drop or reorder closing rows.
  const std::vector<TFechamentoLMC> antes = pagina.Fechamentos;
  CalcularTanques(pagina);
  const int empresa = Empresa();
  for (std::size_t i = 0; i < pagina.Fechamentos.size(); ++i) {
    const TFechamentoLMC& f = pagina.Fechamentos[i];
    try {
      Con().ExecSQL(
          "UPDATE LMC_FECHAMENTO SET NRTANQUE = :NRTANQUE, NOME = :NOME, QTD = :QTD, PERDAS = :PERDAS, QTD_E = :QTD_E, "
          "AVISO = :AVISO WHERE CODIGO_LMC = :C AND NRTANQUE = :ANTERIOR AND ID_CONTRIBUINTE = :E",
          {{"NRTANQUE", f.NRTANQUE}, {"NOME", f.NOME}, {"QTD", f.QTD}, {"PERDAS", f.PERDAS}, {"QTD_E", f.QTD_E},
           {"AVISO", f.AVISO}, {"C", codigo}, {"ANTERIOR", antes[i].NRTANQUE}, {"E", empresa}});
    } catch (const std::exception& e) {
      // The database error alone would not tell which tank or day failed, so both are put in front
      // of it.
      throw std::runtime_error("Erro ao calcular o tanque " + f.NRTANQUE + " do dia " + Dia(pagina.DATA) + ": " +
                               e.what());
    }
  }
  double valor = 0, litros = 0;
  AnteriorNoMes(pagina.PRODUTO, pagina.DATA, valor, litros);
  // Uses the page just recalculated in memory, so the head's closing stock and losses agree with
  // the tank rows written above.
  CalcularTotais(pagina, PrecoDe(Con(), pagina.PRODUTO), valor, litros);
  const TTotaisLMC& t = pagina.Totais;
  Con().ExecSQL(
      "UPDATE LMC SET ESTOQUEABERTURA = :EA, TOTALRECEBIDO = :TR, VENDASNODIA = :VD, ESTOQUEFECHAMENTO = :EF, "
      "VOLUMEDISPONIVEL = :VO, VENDASVALOR = :VV, ESTOQUEESCRITURAL = :EE, VALORACUMULADO = :VA, "
      "LITROSACUMULADO = :LA, PERDASGANHOS = :PG WHERE CODIGO_LMC = :C AND ID_CONTRIBUINTE = :E",
      {{"EA", t.ESTOQUEABERTURA}, {"TR", t.TOTALRECEBIDO}, {"VD", t.VENDASNODIA}, {"EF", t.ESTOQUEFECHAMENTO},
       {"VO", t.VOLUMEDISPONIVEL}, {"VV", t.VENDASVALOR}, {"EE", t.ESTOQUEESCRITURAL}, {"VA", t.VALORACUMULADO},
       {"LA", t.LITROSACUMULADO}, {"PG", t.PERDASGANHOS}, {"C", codigo}, {"E", empresa}});
  // The direct UPDATE does not go through LMCPrincipal and its AfterPost, so the later pages have
  // to be brought up to date here, after the day's new figures are in the table.
  AtualizarAcumulados(pagina.PRODUTO, pagina.DATA);
  transacao.Commit();
}

// Rewrites the month-to-date figures of the product's pages after `dia` in the same month. With
// values of 100, 50 and 70 on days 1, 2 and 3 and `dia` on day 2, day 3 gets 150 + 70 = 220; days
// 1 and 2 are read but not written.
void TDMLMC::AtualizarAcumulados(int produto, rtl::TDateTime dia) {
  const rtl::TDateTime inicio = dia.DateOnly().StartOfMonth();
  struct TLinha {
    int codigo;
    rtl::TDateTime data;
    double valor, litros;
  };
  std::vector<TLinha> paginas;
  Cada(Con(),
       "SELECT CODIGO_LMC, DATA, VENDASVALOR, VENDASNODIA FROM LMC WHERE ID_CONTRIBUINTE = :E AND PRODUTO = :P "
       "AND DATA >= :INICIO AND DATA < :FIM ORDER BY DATA, CODIGO_LMC",
       {{"E", Empresa()}, {"P", produto}, {"INICIO", inicio}, {"FIM", inicio.IncMonth(1)}}, [&](db::TQuery& q) {
         paginas.push_back({static_cast<int>(q.FieldByName("CODIGO_LMC").AsInteger()),
                            q.FieldByName("DATA").AsDateTime().DateOnly(), Num(q, "VENDASVALOR"), Num(q, "VENDASNODIA")});
       });
  // Each page adds the pages of the earlier days of the month.
  double valorAntes = 0, litrosAntes = 0, valorDia = 0, litrosDia = 0;
  rtl::TDateTime diaAtual;
  for (const TLinha& p : paginas) {
    // A day's sums join the earlier ones when the date changes, so two pages of one day do not
    // count each other. AnteriorNoMes follows the same rule by stopping before the day.
    if (!(p.data == diaAtual)) {
      valorAntes += valorDia;
      litrosAntes += litrosDia;
      valorDia = litrosDia = 0;
      diaAtual = p.data;
    }
    valorDia += p.valor;
    litrosDia += p.litros;
    // The skip comes after the page has been added: earlier days must still count in the sums of
    // the later ones.
    if (p.data <= dia.DateOnly()) continue;
    Con().ExecSQL("UPDATE LMC SET VALORACUMULADO = :VA, LITROSACUMULADO = :LA WHERE CODIGO_LMC = :C AND ID_CONTRIBUINTE = :E",
                  {{"VA", valorAntes + p.valor}, {"LA", litrosAntes + p.litros}, {"C", p.codigo}, {"E", Empresa()}});
  }
}

// ---------------------------------------------------------------- generation

int TDMLMC::NovoCodigo() {
  // The sequence never hands out an id a stored page already has.
  const rtl::Variant id = Con().ExecScalar(
      "UPDATE NUMERADOR SET SEQUENCIAL = CASE WHEN SEQUENCIAL >= (SELECT COALESCE(MAX(CODIGO_LMC), 0) FROM LMC) "
      "THEN SEQUENCIAL ELSE (SELECT COALESCE(MAX(CODIGO_LMC), 0) FROM LMC) END + 1 WHERE TABELA = 'LMC' "
      "RETURNING SEQUENCIAL");
  // The update returns no row when NUMERADOR has no line for 'LMC'. Otherwise it gives one more
  // than the larger of the two numbers: a sequence at 10 with pages up to 15 gives 16, and at 20
  // it gives 21.
  if (id.IsNull()) throw std::runtime_error("A sequência \"LMC\" não está cadastrada na tabela NUMERADOR");
  return static_cast<int>(id.AsInteger());
}

void TDMLMC::ApagarPagina(int codigo) {
  // The rows go before their head. The method opens no transaction, so the caller must hold one or
  // a failure halfway would leave part of a page.
  for (const char* tabela : {"LMC_COMPRA", "LMC_VENDA", "LMC_ABERTURA", "LMC_FECHAMENTO", "LMC"})
    Con().ExecSQL(std::string("DELETE FROM ") + tabela + " WHERE CODIGO_LMC = :C AND ID_CONTRIBUINTE = :E",
                  {{"C", codigo}, {"E", Empresa()}});
}

// Expects the id, the totals and the three-digit numbers to be filled in already: the inserts
// bypass the datasets, so RegrasLinha does not run. Like ApagarPagina, it relies on the caller's
// transaction.
void TDMLMC::InserirPagina(const TPaginaLMC& p) {
  const int e = Empresa();
  for (const TAberturaLMC& a : p.Aberturas)
    Con().ExecSQL(
        "INSERT INTO LMC_ABERTURA (CODIGO_LMC, NRTANQUE, NOME, QTD, AVISO, ID_CONTRIBUINTE) VALUES (:C, :T, :N, :Q, :A, :E)",
        {{"C", p.CODIGO_LMC}, {"T", a.NRTANQUE}, {"N", a.NOME}, {"Q", a.QTD}, {"A", a.AVISO}, {"E", e}});
  for (const TFechamentoLMC& f : p.Fechamentos)
    Con().ExecSQL(
        "INSERT INTO LMC_FECHAMENTO (CODIGO_LMC, NRTANQUE, NOME, QTD, PERDAS, QTD_E, AVISO, ID_CONTRIBUINTE) "
        "VALUES (:C, :T, :N, :Q, :P, :QE, :A, :E)",
        {{"C", p.CODIGO_LMC}, {"T", f.NRTANQUE}, {"N", f.NOME}, {"Q", f.QTD}, {"P", f.PERDAS}, {"QE", f.QTD_E},
         {"A", f.AVISO}, {"E", e}});
  for (const TCompraLMC& c : p.Compras)
    Con().ExecSQL(
        "INSERT INTO LMC_COMPRA (CODIGO_LMC, NOTA, NRTANQUE, DATA, VOLUME, ID_CONTRIBUINTE) VALUES (:C, :N, :T, :D, :V, :E)",
        {{"C", p.CODIGO_LMC}, {"N", c.NOTA}, {"T", c.NRTANQUE}, {"D", c.DATA}, {"V", c.VOLUME}, {"E", e}});
  for (const TVendaLMC& v : p.Vendas)
    Con().ExecSQL(
        "INSERT INTO LMC_VENDA (CODIGO_LMC, NRTANQUE, NRBICO, CODIGO, FECHAMENTO, ABERTURA, AFERICOES, VENDABICO, "
        "PRECO, ID_CONTRIBUINTE) VALUES (:C, :T, :B, :P, :F, :A, :AF, :V, :PR, :E)",
        {{"C", p.CODIGO_LMC}, {"T", v.NRTANQUE}, {"B", v.NRBICO}, {"P", v.CODIGO}, {"F", v.FECHAMENTO},
         {"A", v.ABERTURA}, {"AF", v.AFERICOES}, {"V", v.VENDABICO}, {"PR", v.PRECO}, {"E", e}});
  const TTotaisLMC& t = p.Totais;
  Con().ExecSQL(
      "INSERT INTO LMC (CODIGO_LMC, PRODUTO, DATA, PRODUTOTUDO, FOLHA, ESTOQUEABERTURA, TOTALRECEBIDO, "
      "VOLUMEDISPONIVEL, VENDASNODIA, ESTOQUEESCRITURAL, ESTOQUEFECHAMENTO, PERDASGANHOS, VENDASVALOR, "
      "VALORACUMULADO, LITROSACUMULADO, OBSERVACAO, MSG, ID_CONTRIBUINTE) VALUES (:C, :P, :D, :PT, :F, :EA, :TR, "
      ":VO, :VD, :EE, :EF, :PG, :VV, :VA, :LA, '', '', :E)",
      {{"C", p.CODIGO_LMC}, {"P", p.PRODUTO}, {"D", p.DATA}, {"PT", p.PRODUTOTUDO}, {"F", p.FOLHA},
       {"EA", t.ESTOQUEABERTURA}, {"TR", t.TOTALRECEBIDO}, {"VO", t.VOLUMEDISPONIVEL}, {"VD", t.VENDASNODIA},
       {"EE", t.ESTOQUEESCRITURAL}, {"EF", t.ESTOQUEFECHAMENTO}, {"PG", t.PERDASGANHOS}, {"VV", t.VENDASVALOR},
       {"VA", t.VALORACUMULADO}, {"LA", t.LITROSACUMULADO}, {"E", e}});
}

void TDMLMC::GerarPaginas(rtl::TDateTime dia, int folha, int mes, int ano, const TProgresso& progresso) {
  // The time of day is dropped first, because the queries below compare `dia` with stored dates
  // and build the day's range from it.
  dia = dia.DateOnly();
  if (dia.Year() != ano)
    throw ERecusaLMC("Data " + Dia(dia) + " Diferente do Ano Escolhido " + std::to_string(ano));
  if (dia.Month() != mes)
    throw ERecusaLMC("Data " + Dia(dia) + " Diferente do Mês Escolhido " + std::to_string(mes));
  RelerProdutos();
  // Without a fuel there is no page to write: saying the pages were made would mislead.
  if (Produtos.IsEmpty()) throw ERecusaLMC("Nenhum combustível cadastrado para o LMC: nenhuma página foi gerada.");
  // The loop moves the cursor of Produtos, which other methods read as the current product, so the
  // position is noted here and put back afterwards.
  const db::TBookmark atual = Produtos.GetBookmark();
  // One transaction spans all the fuels: the commit comes after the last one, so a refusal for the
  // third fuel also leaves the first two uncommitted.
  db::TTransaction transacao(dm_.Conexao);
  for (Produtos.First(); !Produtos.Eof(); Produtos.Next()) GerarPagina(dia, folha, progresso);
  transacao.Commit();
  if (!atual.Empty() && Produtos.BookmarkValid(atual)) Produtos.GotoBookmark(atual);
}

// Builds and stores one fuel's page. The caller must have placed Produtos on that fuel, dropped
// the time from `dia` and opened a transaction.
void TDMLMC::GerarPagina(rtl::TDateTime dia, int folha, const TProgresso& progresso) {
  const int e = Empresa();
  const int produto = ProdutoAtual();
  const std::string nome = NomeProduto();
  const auto passo = [&](const std::string& texto) {
    if (progresso) progresso(texto + std::to_string(folha) + " " + nome);
  };
  const auto nomeado = [&](const std::string& texto) {
    if (progresso) progresso(texto + nome);
  };

  // The next check would also catch this case, but this one runs first so that the message can
  // name the page number.
  if (Valor(Con().ExecScalar("SELECT COUNT(*) FROM LMC WHERE ID_CONTRIBUINTE = :E AND PRODUTO = :P AND FOLHA = :F AND DATA = :D",
                             {{"E", e}, {"P", produto}, {"F", folha}, {"D", dia}})) > 0)
    throw ERecusaLMC("Páginas Nº: " + std::to_string(folha) + " Já Existem!");
  // One page per fuel and day: a second one would count the day twice in the month.
  if (Valor(Con().ExecScalar("SELECT COUNT(*) FROM LMC WHERE ID_CONTRIBUINTE = :E AND PRODUTO = :P AND DATA = :D",
                             {{"E", e}, {"P", produto}, {"D", dia}})) > 0)
    throw ERecusaLMC("Páginas da Data " + Dia(dia) + " Já Existem!");
  passo("Criando Página Nº ");

  // The previous page: the product's latest before this day.
  TPaginaLMC anterior;
  // The latest earlier page may be several days back or in another month: its closing figures
  // carry over whatever the gap. If a day has two pages, the higher id wins.
  const rtl::Variant codigoAnterior = Con().ExecScalar(
      "SELECT CODIGO_LMC FROM LMC WHERE ID_CONTRIBUINTE = :E AND PRODUTO = :P AND DATA < :D ORDER BY DATA DESC, "
      "CODIGO_LMC DESC" + Con().SQLDialect().Limit(1),
      {{"E", e}, {"P", produto}, {"D", dia}});
  // With no earlier page `anterior` stays empty, which is what sends the openings, closings and
  // nozzle readings below to their other sources.
  if (!codigoAnterior.IsNull()) anterior = LerPagina(static_cast<int>(codigoAnterior.AsInteger()));

  TPaginaLMC p;
  p.CODIGO_LMC = NovoCodigo();
  // NovoCodigo compares ids with LMC alone, so rows left in the other four tables under this
  // number are removed before the new ones go in.
  ApagarPagina(p.CODIGO_LMC);
  passo("Inserindo Página Nº ");
  p.PRODUTO = produto;
  p.DATA = dia;
  p.FOLHA = folha;
  p.PRODUTOTUDO = ProdutoTudo(produto, nome);

  struct TBico {
    std::string NrBico, NrTanque;
  };
  std::vector<TBico> bicos;
  Cada(Con(), "SELECT NRBICO, NRTANQUE FROM BICOS WHERE CODIGO = :P AND ID_CONTRIBUINTE = :E ORDER BY NRBICO",
       {{"P", produto}, {"E", e}}, [&](db::TQuery& q) {
         // Nozzle numbers are brought to the same three-digit form as tanks, so the comparison
         // with the previous page's rows works on equal text.
         bicos.push_back({NumeroTanque(q.FieldByName("NRBICO").AsString()), NumeroTanque(q.FieldByName("NRTANQUE").AsString())});
       });

  nomeado("Inserindo Abertura ");
  // Each tank opens once: if the previous page has both "7" and "007", the first row counts and
  // the second is dropped.
  std::set<std::string> tanques;
  for (const TFechamentoLMC& f : anterior.Fechamentos)
    if (tanques.insert(NumeroTanque(f.NRTANQUE)).second)
      p.Aberturas.push_back({NumeroTanque(f.NRTANQUE), NomeTanque(f.NRTANQUE), {}, f.QTD});
  // The first page of a fuel opens its tanks with the levels registered for
  // them, before the day's receipts.
  if (p.Aberturas.empty())
    for (const TBico& b : bicos)
      if (tanques.insert(b.NrTanque).second)
        p.Aberturas.push_back({b.NrTanque, NomeTanque(b.NrTanque), {}, NivelNaAbertura(b.NrTanque, dia)});

  nomeado("Inserindo Fechamento ");
  for (const TFechamentoLMC& f : anterior.Fechamentos) {
    // A starting value, with physical and book stock equal and no loss. CalcularLMCNew replaces it
    // for tanks that have nozzle rows: 8000 carried over, 5000 received and 1200 sold give 11800
    // for both. A tank without nozzle rows keeps the carried stock.
    TFechamentoLMC novo{NumeroTanque(f.NRTANQUE), NomeTanque(f.NRTANQUE), {}, f.QTD, 0, f.QTD};
    if (std::none_of(p.Fechamentos.begin(), p.Fechamentos.end(),
                     [&](const TFechamentoLMC& x) { return x.NRTANQUE == novo.NRTANQUE; }))
      p.Fechamentos.push_back(novo);
  }
  if (p.Fechamentos.empty())
    for (const TAberturaLMC& a : p.Aberturas) p.Fechamentos.push_back({a.NRTANQUE, a.NOME, {}, 0, 0, 0});

  // Receipts: the inbound notes entered on the day into this fuel's tanks.
  std::set<std::string> tanquesBicos;
  for (const TBico& b : bicos) tanquesBicos.insert(b.NrTanque);
  // The same tank, volume, note and issue date count once, so a delivery that the join returns
  // twice does not double the receipts.
  std::set<std::tuple<std::string, double, std::string, double>> vistas;
  Cada(Con(),
       "SELECT T.NRTANQUE, T.QTD, N.NUMERONF, N.DDATAEMIT FROM TNOTA N INNER JOIN TNOTATANQUE T ON T.TNOTA = N.HANDLE "
       "WHERE N.ID_CONTRIBUINTE = :E AND N.CTIPONFE = '2' AND N.DDATAENTSAIDA >= :D1 AND N.DDATAENTSAIDA < :D2 "
       "ORDER BY N.DDATAEMIT, N.NUMERONF, T.NRTANQUE",
       {{"E", e}, {"D1", dia}, {"D2", dia.IncDay(1)}}, [&](db::TQuery& q) {
         const std::string tanque = NumeroTanque(q.FieldByName("NRTANQUE").AsString());
         // The query returns the day's notes for every fuel; the tanks fed to this fuel's nozzles
         // decide which belong to the page.
         if (!tanquesBicos.count(tanque)) return;
         // The day is chosen by the note's entry date, but the row keeps its issue date, so DATA
         // may be earlier than the page's.
         TCompraLMC c{q.FieldByName("NUMERONF").AsString(), tanque, q.FieldByName("DDATAEMIT").AsDateTime(), Num(q, "QTD")};
         if (vistas.insert({c.NRTANQUE, c.VOLUME, c.NOTA, c.DATA.Value()}).second) p.Compras.push_back(c);
       });
  if (!p.Compras.empty()) nomeado("Inserindo Compras ");

  nomeado("Inserindo Vendas ");
  // CAIXA.DATA and CAIXA_BICOS.DATA are dates: their parameters are dates too.
  const auto parametros = [&](int bico, const rtl::Variant& caixa) {
    // B and CX are added when they are given, because the statements that share this helper do not
    // all have those two placeholders.
    db::TParams params;
    params.Add("E").SetAsInteger(e);
    params.Add("D").SetAsDate(dia);
    if (bico > 0) params.Add("B").SetAsInteger(bico);
    if (!caixa.IsNull()) params.Add("CX").SetValue(caixa);
    return params;
  };
  // The day's lowest CAIXA id; its readings set the nozzle price, while opening, closing and
  // calibrations look at all the day's readings.
  const rtl::Variant primeiroCaixa =
      Con().ExecScalar("SELECT MIN(ID) FROM CAIXA WHERE ID_CONTRIBUINTE = :E AND DATA = :D", parametros(0, {}));
  const std::string leiturasDoDia =
      " FROM CAIXA_BICOS L INNER JOIN CAIXA C ON C.ID = L.ID_CAIXA WHERE C.ID_CONTRIBUINTE = :E AND L.DATA = :D "
      "AND L.NRBICO = :B";
  for (const TBico& b : bicos) {
    TVendaLMC v;
    v.NRBICO = b.NrBico;
    v.NRTANQUE = b.NrTanque;
    v.CODIGO = produto;
    // The meter goes on from where the previous page left it. A nozzle that page does not have
    // stays at 0 and takes its opening from the readings below.
    for (const TVendaLMC& a : anterior.Vendas)
      if (NumeroTanque(a.NRBICO) == b.NrBico) v.ABERTURA = a.FECHAMENTO;
    const int numero = static_cast<int>(rtl::StrToIntDef(b.NrBico, 0));
    const db::TParams bico = parametros(numero, {});
    double preco = 0;
    if (!primeiroCaixa.IsNull())
      preco = Valor(Con().ExecScalar("SELECT MAX(L.PRECO)" + leiturasDoDia + " AND L.ID_CAIXA = :CX",
                                     parametros(numero, primeiroCaixa)));
    // The price falls back to the product's registered one when the day has no CAIXA or its
    // readings give no price above 0.
    v.PRECO = preco > 0 ? preco : PrecoProduto();
    // Readings of 0 are left out, otherwise one empty reading would become the opening and the
    // whole meter count would appear as sold.
    if (v.ABERTURA == 0) v.ABERTURA = Valor(Con().ExecScalar("SELECT MIN(L.EI)" + leiturasDoDia + " AND L.EI > 0", bico));
    v.FECHAMENTO = Valor(Con().ExecScalar("SELECT MAX(L.EF)" + leiturasDoDia, bico));
    // Without a usable closing the meter is taken as not having moved: an opening of 1500 with no
    // reading, or with one of 1400, closes at 1500, so the difference is 0 and not negative.
    if (v.FECHAMENTO == 0 || v.FECHAMENTO < v.ABERTURA) v.FECHAMENTO = v.ABERTURA;
    v.AFERICOES = Valor(Con().ExecScalar("SELECT SUM(L.AFERICAO)" + leiturasDoDia, bico));
    // Has to come after the closing is corrected and the calibrations are read, as it works from
    // those three fields.
    v.VENDABICO = VendaBico(v);
    p.Vendas.push_back(v);
  }

  double valor = 0, litros = 0;
  AnteriorNoMes(produto, dia, valor, litros);
  // First totals, worked out on the provisional closing rows so that the head can be inserted
  // complete; the call at the end does them again with the final tank stock.
  CalcularTotais(p, PrecoProduto(), valor, litros);
  InserirPagina(p);
  passo("Finalizando Página Nº ");
  // Reads the page back from the tables, so it must follow the insert. It also updates later pages
  // of the month when a day is generated out of order.
  CalcularLMCNew(p.CODIGO_LMC);
}

void TDMLMC::ExcluirPaginas(rtl::TDateTime dia) {
  // The codes are collected first, so the deletes do not run while the list is still being read.
  // Pages of every fuel on that day go together.
  std::vector<int> codigos;
  Cada(Con(), "SELECT CODIGO_LMC FROM LMC WHERE ID_CONTRIBUINTE = :E AND DATA = :D", {{"E", Empresa()}, {"D", dia.DateOnly()}},
       [&](db::TQuery& q) { codigos.push_back(static_cast<int>(q.FieldByName("CODIGO_LMC").AsInteger())); });
  db::TTransaction transacao(dm_.Conexao);
  for (int codigo : codigos) ApagarPagina(codigo);
  transacao.Commit();
}

// ---------------------------------------------------------------- terms

void TDMLMC::AbrirTermo(int mes, int ano, int tipo) {
  LMC_TERMOS.Close();
  LMC_TERMOS.ParamByName("ID_CONTRIBUINTE").SetAsInteger(Empresa());
  LMC_TERMOS.ParamByName("MES").SetAsInteger(mes);
  LMC_TERMOS.ParamByName("ANO").SetAsInteger(ano);
  LMC_TERMOS.ParamByName("TERMO_LMC").SetAsInteger(tipo);
  // The term belongs to the fuel under the Produtos cursor, so the product must be chosen before
  // this is called.
  LMC_TERMOS.ParamByName("ID_PRODUTO").SetAsInteger(ProdutoAtual());
  LMC_TERMOS.Open();
}

void TDMLMC::PrepararTermos(int mes, int ano, int paginas) {
  // Adds up the volumes of all the fuel's tanks; a fuel without tanks gives 0.
  const double capacidade = Valor(Con().ExecScalar(
      "SELECT SUM(VOLUME) FROM TANQUES WHERE ID_PRODUTO = :P AND ID_CONTRIBUINTE = :E", {{"P", ProdutoAtual()}, {"E", Empresa()}}));
  for (int tipo : {1, 2}) {
    AbrirTermo(mes, ano, tipo);
    // An existing term is edited instead of added again, so preparing a month twice refreshes the
    // name, capacity and page count and leaves NORDEM as it was.
    if (LMC_TERMOS.IsEmpty()) {
      LMC_TERMOS.Append();
      LMC_TERMOS.FieldByName("MES").SetAsInteger(mes);
      LMC_TERMOS.FieldByName("ANO").SetAsInteger(ano);
      // The month and year are joined as text without padding: 3 and 2024 give 32024, 12 and 2024
      // give 122024.
      LMC_TERMOS.FieldByName("NORDEM").SetAsInteger(rtl::StrToIntDef(std::to_string(mes) + std::to_string(ano), 0));
      LMC_TERMOS.FieldByName("ID_CONTRIBUINTE").SetAsInteger(Empresa());
      LMC_TERMOS.FieldByName("ID_PRODUTO").SetAsInteger(ProdutoAtual());
    } else {
      LMC_TERMOS.Edit();
    }
    LMC_TERMOS.FieldByName("TERMO_LMC").SetAsInteger(tipo);
    LMC_TERMOS.FieldByName("PRODUTO").SetAsString(NomeProduto());
    LMC_TERMOS.FieldByName("CAPACIDADE_NOMINAL").SetAsString(rtl::FloatToStr(capacidade));
    LMC_TERMOS.FieldByName("FOLHAS").SetAsInteger(paginas);
    LMC_TERMOS.Post();
  }
  // The loop already ended on type 2; opening it again reads the row back as stored and leaves
  // that term as the current one.
  AbrirTermo(mes, ano, 2);
}

}  // namespace fuel
