/*
 * Works out the profit of a period and prints it: fuel and product margins, less expenses and card
 * fees. LerLucro first refreshes the average costs in PRODUTOS through AtualizarCustoMedio, then
 * fills a TLucroPeriodo from one query per section; PrepararLucro lays out the sections and the
 * closing summary. Printing this report therefore also writes to the database. The form itself
 * supplies only the two dates and a shortcut to the screen where card brands are kept.
 */
#include "fuel/screens/FrmRelVendasGeralPlanilha.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <cstdint>
#include <map>

#include "cashier/LinhasRelatorio.h"
#include "cashier/screens/PecasTela.h"
#include "core/dm.h"
#include "fuel/Formatos.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/ui/Datas.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/Seams.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/FormCadBandeiras.h"

namespace fuel {

namespace {

// Unit prices are shown with four decimals, since rounding to cents would hide small differences
// between them.
std::string P4(double v) { return rtl::FormatFloat("###,###,####0.0000", v); }

// The upper bound reaches about 23:59:59 of the last day, so rows with a time on that day are
// counted. LerLucro builds separate sets for the queries that do not use ID_CONTRIBUINTE.
db::TParams ParametrosDoPeriodo(rtl::TDateTime d1, rtl::TDateTime d2, int empresa) {
  db::TParams p;
  p.Add("D1").SetAsDateTime(d1.DateOnly());
  p.Add("D2").SetAsDateTime(d2.DateOnly() + 0.99999);
  p.Add("ID_CONTRIBUINTE").SetAsInteger(empresa);
  return p;
}

// The columns named in reais are declared as Float before Open, so computed columns such as SUM
// and AVG are read as numbers. A new numeric column in one of these queries has to be added to its
// list too.
void Abrir(db::TQuery& q, const std::string& sql, const db::TParams& p, std::vector<const char*> reais) {
  q.SetSQL(sql);
  q.Params() = p;
  for (const char* campo : reais) q.SetFieldType(campo, db::TFieldType::Float);
  q.Open();
}

std::vector<TLucroCombustivel> LerCombustiveis(core::Tdm& dm, const db::TParams& p) {
  db::TQuery q(dm.Conexao);
  // Per nozzle, tank and fuel; then per fuel, averaging the prices.
  Abrir(q,
        "SELECT M.DESCRICAO, AVG(COALESCE(C.VALOR_CUSTO_MEDIO, 0)) AS PRECO_COMPRA, AVG(M.PRECO) AS PRECO_VENDA, "
        "SUM(M.VENDAS_LITRO) AS LITROS FROM BICOS_MOVIMENTO M "
        "LEFT JOIN TANQUES T ON T.NRTANQUE = CAST(M.TANQUE AS INTEGER) AND T.ID_CONTRIBUINTE = M.ID_CONTRIBUINTE "
        "LEFT JOIN PRODUTOS C ON C.ID = T.ID_PRODUTO "
        "WHERE M.DATA BETWEEN :D1 AND :D2 AND M.ID_CONTRIBUINTE = :ID_CONTRIBUINTE "
        "GROUP BY M.BICO, M.TANQUE, M.DESCRICAO ORDER BY M.DESCRICAO",
        p, {"PRECO_COMPRA", "PRECO_VENDA", "LITROS"});
  // The map gathers the rows of one fuel under its description and hands them back in alphabetical
  // order.
  std::map<std::string, std::vector<TLucroCombustivel>> porCombustivel;
  for (q.First(); !q.Eof(); q.Next()) {
    TLucroCombustivel c;
    c.DESCRICAO = q.FieldByName("DESCRICAO").AsString();
    c.PRECO_COMPRA = F(q, "PRECO_COMPRA");
    c.PRECO_VENDA = F(q, "PRECO_VENDA");
    c.MEDIA_LUCRO = c.PRECO_VENDA - c.PRECO_COMPRA;
    c.LITROS = F(q, "LITROS");
    // Profit is worked out per row, before the rows of a fuel are merged, so each nozzle's litres
    // are weighed with its own margin.
    c.LUCRO = c.MEDIA_LUCRO * c.LITROS;
    porCombustivel[c.DESCRICAO].push_back(c);
  }
  std::vector<TLucroCombustivel> saida;
  for (const auto& [descricao, bicos] : porCombustivel) {
    TLucroCombustivel t;
    t.DESCRICAO = descricao;
    // Prices and margins are plain averages, while litres and profit are sums. Margins of 1.00 on
    // 100 litres and 0.50 on 300 litres give an average of 0.75, 400 litres and a profit of 250,
    // not 0.75 x 400 = 300. The divisor is never zero, since each map entry was created by adding
    // a row to it.
    for (const TLucroCombustivel& b : bicos) {
      t.PRECO_COMPRA += b.PRECO_COMPRA / static_cast<double>(bicos.size());
      t.PRECO_VENDA += b.PRECO_VENDA / static_cast<double>(bicos.size());
      t.MEDIA_LUCRO += b.MEDIA_LUCRO / static_cast<double>(bicos.size());
      t.LITROS += b.LITROS;
      t.LUCRO += b.LUCRO;
    }
    saida.push_back(t);
  }
  return saida;
}

std::vector<TLucroProduto> LerProdutos(core::Tdm& dm, const db::TParams& p) {
  db::TQuery q(dm.Conexao);
  // The average cost is used when it is above zero, otherwise the registered cost, otherwise 0.
  // The same expression feeds the cost, the profit and the mean cost, so the columns agree: 3
  // units sold for 9.00 at a cost of 2.00 give a cost of 6.00 and a profit of 3.00.
  const std::string custo =
      "CASE WHEN COALESCE(P.VALOR_CUSTO_MEDIO, 0) > 0 THEN P.VALOR_CUSTO_MEDIO ELSE COALESCE(P.VALOR_CUSTO, 0) END";
  Abrir(q,
        "SELECT COALESCE(G.DESCRICAO, '') AS GRUPO, V.ID_PRODUTO, P.DESCRICAO, SUM(V.QTD) AS QTD, SUM(" + custo +
            " * V.QTD) AS VALOR_CUSTO, SUM(V.TOTAL) AS VALOR_VENDA, SUM(V.TOTAL - " + custo +
            " * V.QTD) AS LUCRO, AVG(" + custo + ") AS CUSTO_MEDIO, AVG(V.VALOR) AS VENDA_MEDIA "
            "FROM VENDAS_POSTO V INNER JOIN TURNO_MOVIMENTO T ON T.ID = V.ID_TURNO "
            "INNER JOIN PRODUTOS P ON P.ID = V.ID_PRODUTO LEFT JOIN GRUPOS G ON G.CODIGO = P.ID_GRUPO "
            "WHERE T.DATA BETWEEN :D1 AND :D2 AND COALESCE(P.TIPO, '') <> '2' "
            "GROUP BY G.DESCRICAO, V.ID_PRODUTO, P.DESCRICAO ORDER BY G.DESCRICAO, P.DESCRICAO",
        p, {"QTD", "VALOR_CUSTO", "VALOR_VENDA", "LUCRO", "CUSTO_MEDIO", "VENDA_MEDIA"});
  std::vector<TLucroProduto> saida;
  // The values are matched to the fields of TLucroProduto by position, so their order here must
  // follow the struct. The query's order by group matters as well, because PrepararLucro starts a
  // new block whenever the group changes.
  for (q.First(); !q.Eof(); q.Next())
    saida.push_back({q.FieldByName("GRUPO").AsString(), static_cast<int>(q.FieldByName("ID_PRODUTO").AsInteger()),
                     q.FieldByName("DESCRICAO").AsString(), F(q, "QTD"), F(q, "VALOR_CUSTO"), F(q, "VALOR_VENDA"),
                     F(q, "LUCRO"), F(q, "CUSTO_MEDIO"), F(q, "VENDA_MEDIA")});
  return saida;
}

// Serves any query that names its two columns NOME and VALOR; the expenses and the card fees both
// use it.
std::vector<TValorNomeado> LerValores(core::Tdm& dm, const std::string& sql, const db::TParams& p) {
  db::TQuery q(dm.Conexao);
  Abrir(q, sql, p, {"VALOR"});
  std::vector<TValorNomeado> saida;
  for (q.First(); !q.Eof(); q.Next()) saida.push_back({q.FieldByName("NOME").AsString(), F(q, "VALOR")});
  return saida;
}

// Campo is a pointer to a member, so one loop can total any numeric field of any row type. An
// empty list gives 0.
template <class T, class Campo>
double Somar(const std::vector<T>& linhas, Campo campo) {
  double s = 0;
  for (const T& l : linhas) s += l.*campo;
  return s;
}

}  // namespace

// The totals are summed from the lists at each call and not stored, so they always follow the
// rows.
double TLucroPeriodo::TotalCombustiveis() const { return Somar(Combustiveis, &TLucroCombustivel::LUCRO); }
double TLucroPeriodo::TotalProdutos() const { return Somar(Produtos, &TLucroProduto::Lucro); }
double TLucroPeriodo::TotalDespesas() const { return Somar(Despesas, &TValorNomeado::Valor); }
double TLucroPeriodo::TotalTaxas() const { return Somar(Taxas, &TValorNomeado::Valor); }

// Sets each product's average cost to what the period's notes charged, tax included, divided by
// the quantity: 1000 plus 50 of tax over 200 units gives 5.25. Products without such notes are not
// touched. Returns how many products had a cost to write.
int AtualizarCustoMedio(core::Tdm& dm, rtl::TDateTime d1, rtl::TDateTime d2) {
  db::TParams p = ParametrosDoPeriodo(d1, d2, dm.FEmpresa);
  db::TQuery q(dm.Conexao);
  // A product whose notes bring no quantity has no cost to take: it keeps its own.
  Abrir(q,
        "SELECT I.FK_PRODUTO, SUM(I.NVLRBRUTOPRODUTO + COALESCE(I.NICMS_VICMSST, 0)) / "
        "NULLIF(SUM(I.NQTDECOMERCIALIZADA), 0) AS CUSTO FROM TNOTAITEM I "
        "INNER JOIN TNOTA N ON N.HANDLE = I.TNOTA INNER JOIN PRODUTOS P ON P.ID = I.FK_PRODUTO "
        "WHERE P.TIPO = '2' AND N.CTIPONFE = '2' AND N.DDATAEMIT BETWEEN :D1 AND :D2 "
        "AND P.ID_CONTRIBUINTE = :ID_CONTRIBUINTE GROUP BY I.FK_PRODUTO",
        p, {"CUSTO"});
  // The costs are collected and the query closed before the transaction starts, so no update runs
  // while the result is still being read.
  std::vector<std::pair<std::int64_t, double>> custos;
  for (q.First(); !q.Eof(); q.Next())
    if (!q.FieldByName("CUSTO").IsNull())
      custos.emplace_back(q.FieldByName("FK_PRODUTO").AsInteger(), F(q, "CUSTO"));
  q.Close();
  db::TTransaction transacao(dm.Conexao);
  for (const auto& [produto, custo] : custos)
    dm.Conexao.ExecSQL("UPDATE PRODUTOS SET VALOR_CUSTO_MEDIO = :VALOR WHERE ID = :ID AND ID_CONTRIBUINTE = :EMPRESA",
                       {{"VALOR", custo}, {"ID", produto}, {"EMPRESA", dm.FEmpresa}});
  // Reached only if every update went through; an exception in the loop skips the commit.
  transacao.Commit();
  return static_cast<int>(custos.size());
}

TLucroPeriodo LerLucro(core::Tdm& dm, rtl::TDateTime d1, rtl::TDateTime d2) {
  const db::TParams p = ParametrosDoPeriodo(d1, d2, dm.FEmpresa);
  // Has to come before the fuel and product queries, because both read the VALOR_CUSTO_MEDIO
  // written here. Moved below them, the report would show the costs left by an earlier run.
  AtualizarCustoMedio(dm, d1, d2);
  TLucroPeriodo l;
  l.Posto = dm.Conexao.ExecScalar("SELECT RAMO FROM CONTRIBUINTE WHERE ID = :ID", {{"ID", dm.FEmpresa}}).AsInteger() == 2;
  l.Combustiveis = LerCombustiveis(dm, p);
  db::TParams todas;  // every company's shifts
  todas.Add("D1").SetAsDateTime(d1.DateOnly());
  todas.Add("D2").SetAsDateTime(d2.DateOnly() + 0.99999);
  l.Produtos = LerProdutos(dm, todas);
  // Only entries of the group DESPESA are taken, and only those of the current company, one line
  // per entry.
  l.Despesas = LerValores(dm,
                   "SELECT DESCRICAO AS NOME, VALOR FROM CONTAS_POSTO WHERE DATA BETWEEN :D1 AND :D2 AND "
                   "GRUPO = 'DESPESA' AND ID_CONTRIBUINTE = :ID_CONTRIBUINTE ORDER BY DATA, DESCRICAO, ID",
                   p);
  // The fee of each payment received from a brand's acquirer; a receipt
  // records the amount applied in NVALOR.
  db::TParams datas;
  // The receipts are compared by date alone, so these bounds are set as dates, without the
  // end-of-day fraction.
  datas.Add("D1").SetAsDate(d1);
  datas.Add("D2").SetAsDate(d2);
  // TAXA is a percentage: 2.5 on a receipt of 200.00 gives 5.00. Each fee is cut to two decimals
  // before the sum, so the total is that of the single fees in cents. VALOR_PAG_ULT is preferred,
  // with NVALOR used when it is null. The inner join leaves out receipts whose client belongs to
  // no brand.
  l.Taxas = LerValores(dm,
                "SELECT B.DESCRICAO AS NOME, SUM(CAST((COALESCE(B.TAXA, 0) / 100) * COALESCE(R.VALOR_PAG_ULT, R.NVALOR, 0) "
                "AS NUMERIC(15,2))) AS VALOR FROM TNOTADUPLICATA_REC R INNER JOIN CF_BANDEIRA B ON "
                "R.FK_CLIENTE = B.ID_CLIENTE WHERE R.DATA_PAG_ULT BETWEEN :D1 AND :D2 GROUP BY B.DESCRICAO "
                "ORDER BY B.DESCRICAO",
                datas);
  return l;
}

// All sections share one grid of eight columns, so the amounts line up down the page; rows with
// fewer values pass empty cells to keep their place. Sections without rows still print their total
// line.
report::TPreparedReport PrepararLucro(const TLucroPeriodo& l, rtl::TDateTime d1, rtl::TDateTime d2) {
  cashier::TLinhasRelatorio r({52, 18, 20, 22, 22, 22, 22, 22});
  r.Titulo("Relatório de Lucro  de " + rtl::DateToStr(d1) + " até " + rtl::DateToStr(d2));
  r.Branco();
  r.Titulo("COMBUSTÍVEIS");
  r.Linha({"Descrição", "", "", "P. Compra", "P. Venda", "Média Lucro", "Litros", "Lucro"}, true);
  double litros = 0;
  for (const TLucroCombustivel& c : l.Combustiveis) {
    r.Linha({c.DESCRICAO, "", "", P4(c.PRECO_COMPRA), P4(c.PRECO_VENDA), P4(c.MEDIA_LUCRO), L(c.LITROS), R(c.LUCRO)});
    litros += c.LITROS;
  }
  r.Linha({"TOTAL COMBUSTÍVEIS", "", "", "", "", "", L(litros), R(l.TotalCombustiveis())}, true);
  std::string grupo;
  bool aberto = false;
  double custoG = 0, vendaG = 0, lucroG = 0;
  // Captures by reference, so it prints the sums as they stand when called. Before the first group
  // is open it writes nothing.
  const auto fecharGrupo = [&] {
    if (aberto) r.Linha({"Totais por Grupo", "", "", "", R(custoG), "", R(vendaG), R(lucroG)}, true);
  };
  for (const TLucroProduto& p : l.Produtos) {
    // The aberto test is needed for the first row: a product without a group has an empty name,
    // which equals the initial value of grupo and would otherwise get no heading.
    if (!aberto || p.Grupo != grupo) {
      fecharGrupo();
      r.Branco();
      r.Titulo("Grupo: " + p.Grupo);
      r.Linha({"Descrição", "Código", "Qtde.", "V. Custo", "Total Custo", "V. Venda", "Total Venda", "Lucro"}, true);
      grupo = p.Grupo;
      aberto = true;
      // The sums are reset only after fecharGrupo has printed the group before.
      custoG = vendaG = lucroG = 0;
    }
    r.Linha({p.Descricao, std::to_string(p.Produto), L(p.QTD), R(p.PrecoMedioCusto), R(p.VALOR_CUSTO),
             R(p.PrecoMedioVenda), R(p.VALOR_VENDA), R(p.Lucro)});
    custoG += p.VALOR_CUSTO;
    vendaG += p.VALOR_VENDA;
    lucroG += p.Lucro;
  }
  // The last group has no following row to close it, so it is closed here. With no products at all
  // this does nothing.
  fecharGrupo();
  // Summed again from all the rows, so the general totals do not depend on the group breaks above.
  r.Linha({"Totais Gerais", "", "", "", R(Somar(l.Produtos, &TLucroProduto::VALOR_CUSTO)), "",
           R(Somar(l.Produtos, &TLucroProduto::VALOR_VENDA)), R(l.TotalProdutos())},
          true);
  r.Branco();
  r.Titulo("DESPESAS");
  for (const TValorNomeado& d : l.Despesas) r.Linha({d.Nome, "", "", "", "", "", "", R(d.Valor)});
  r.Linha({"TOTAL DESPESAS GERAL", "", "", "", "", "", "", R(l.TotalDespesas())}, true);
  r.Branco();
  r.Linha({"BANDEIRA", "", "", "", "", "", "", "VALOR"}, true);
  for (const TValorNomeado& t : l.Taxas) r.Linha({t.Nome, "", "", "", "", "", "", R(t.Valor)});
  r.Linha({"TOTAL CARTÕES", "", "", "", "", "", "", R(l.TotalTaxas())}, true);
  r.Branco();
  const double combustiveis = l.TotalCombustiveis(), produtos = l.TotalProdutos();
  // Posto, set when the company's RAMO is 2, decides only whether this line is shown; the sums
  // below include combustiveis in either case.
  if (l.Posto) r.Linha({"(+)LUCRO COMBUSTIVEIS ", "", "", "", "", "", "", R(combustiveis)}, true);
  r.Linha({"(+)LUCRO PRODUTOS", "", "", "", "", "", "", R(produtos)}, true);
  r.Linha({"(=)LUCRO BRUTO ", "", "", "", "", "", "", R(combustiveis + produtos)}, true);
  r.Linha({"(-)TOTAL DESPESAS", "", "", "", "", "", "", R(l.TotalDespesas())}, true);
  r.Linha({"(-)TOTAL TAXAS CARTÕES", "", "", "", "", "", "", R(l.TotalTaxas())}, true);
  // Expenses and fees are kept as positive amounts and subtracted here. Fuel 250 and products 100
  // give a gross profit of 350; with expenses of 80 and fees of 20 the net profit is 250.
  r.Linha({"(=)LUCRO LÍQUIDO", "", "", "", "", "", "",
           R(combustiveis + produtos - (l.TotalDespesas() + l.TotalTaxas()))},
          true);
  return r.Preparar();
}

TFrmRelVendasGeralPlanilha::TFrmRelVendasGeralPlanilha(core::Tdm& dm, QWidget* parent)
    : TfrmFiltroRelatorio(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório Geral de Vendas"));
  auto* layout = new QHBoxLayout(pFiltro);
  Data1 = new ui::TDateEdit(QDate::currentDate(), pFiltro);
  data2 = new ui::TDateEdit(QDate::currentDate(), pFiltro);
  Data1->setObjectName("Data1");
  data2->setObjectName("data2");
  btnTaxaCartoes = cashier::NovoBotao(pFiltro, "Taxa Cartões", "btnTaxaCartoes");
  layout->addWidget(new QLabel(QString::fromUtf8("Período de"), pFiltro));
  layout->addWidget(Data1);
  layout->addWidget(new QLabel(QString::fromUtf8("Até"), pFiltro));
  layout->addWidget(data2);
  layout->addWidget(btnTaxaCartoes);
  layout->addStretch();
  connect(btnTaxaCartoes, &QPushButton::clicked, this, &TFrmRelVendasGeralPlanilha::TaxaCartoesClick);
}

void TFrmRelVendasGeralPlanilha::TaxaCartoesClick() {
  // The brand screen needs the shared registrations module; while that pointer is null, the button
  // does nothing.
  if (!registrations::dmCadastros) return;
  registrations::TFormCadBandeiras bandeiras(dm_, *registrations::dmCadastros, this);
  // Rates changed in this window count from the next print on, since LerLucro reads TAXA from the
  // database each time.
  ui::ShowModal(bandeiras);
}

// There is no check for an empty result: a period without movement prints the full frame with zero
// totals. The same d1 and d2 feed the title, the queries and the pages, so all three name one
// period.
void TFrmRelVendasGeralPlanilha::ImprimirRelatorio() {
  const rtl::TDateTime d1 = ui::DataDe(Data1->date()), d2 = ui::DataDe(data2->date());
  QrTitulo->Text = "Relatório de Lucro  de " + rtl::DateToStr(d1) + " até " + rtl::DateToStr(d2);
  report::TPreparedReport paginas = PrepararLucro(LerLucro(dm_, d1, d2), d1, d2);
  EnviarPaginas(paginas);
}

}  // namespace fuel
