/*
 * Prints a period's fuel, product, expense and card sections, closed by a profit statement, or
 * writes the same rows to a spreadsheet. The constructor builds the filter and the layout once; a
 * print then reads the hours, reopens the queries, totals them and hands the totals to the
 * summary. The order matters: LerHorario sets the hour fields that AbrirSecoes binds, and
 * CalcularResultado needs the section queries open and leaves its totals in resultado_ for the
 * spreadsheet. A separate button recalculates costs for the period with its own progress bar.
 */
#include "reports/screens/FrmRelVendasGeral.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>

#include <cmath>
#include <functional>

#include "core/Exec.h"
#include "core/dm.h"
#include "platform/db/Dialect.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/MemoryDataSource.h"
#include "platform/report/Section.h"
#include "platform/report/XlsxExport.h"
#include "platform/rtl/Format.h"

namespace reports {

namespace {

constexpr const char* kCusto4 = "###,###,####0.0000";

// A fuelling's sale: the net amount when there is one, else the amount due.
constexpr const char* kVendaAbastecimento =
    "CASE WHEN COALESCE(H.TOTAL_LIQUIDO, 0) > 0 THEN H.TOTAL_LIQUIDO ELSE H.TOTAL_PAGAR END";

// Builds SQL for the seconds since midnight of a time column, so 01:02:03 gives 1 * 3600 + 2 * 60
// + 3 = 3723. The outer parentheses keep the sum whole when a comparison follows. The result is
// compared with :S1 and :S2, which AbrirSecoes computes in the same unit.
std::string Segundos(const db::Dialect& d, const std::string& campo) {
  return "(" + d.DatePart(db::TDatePart::Hour, campo) + " * 3600 + " + d.DatePart(db::TDatePart::Minute, campo) +
         " * 60 + " + d.DatePart(db::TDatePart::Second, campo) + ")";
}

// Sets the parameters a statement has among those of the print.
using TParametros = std::vector<std::pair<const char*, std::function<void(db::TParam&)>>>;
void Parametros(db::TQuery& q, const TParametros& valores) {
  // A name the statement lacks is skipped, so one list can serve statements whose optional
  // conditions come and go. A parameter missing from the list would stay unset, so a new one in
  // the SQL needs an entry there too.
  for (const auto& [nome, definir] : valores)
    if (db::TParam* p = q.Params().FindParam(nome)) definir(*p);
}

QLabel* Rotulo(QWidget* pai, const char* texto) { return new QLabel(QString::fromUtf8(texto), pai); }

}  // namespace

TFrmRelVendasGeral::TFrmRelVendasGeral(core::Tdm& dm, QWidget* parent)
    : TRelatorioGerencial(dm, parent),
      sqlCombustiveis(dm.RESTDataBase, "sqlCombustiveis"),
      sqlVendasGrupo(dm.RESTDataBase, "sqlVendasGrupo"),
      sqldespesas(dm.RESTDataBase, "sqldespesas"),
      sqlCartoes(dm.RESTDataBase, "sqlCartoes") {
  setWindowTitle(QString::fromUtf8("Relatório Geral de Vendas"));
  AdicionarPeriodo();
  EditHoraI = NovaCaixa("EditHoraI", false, 70);
  EditHoraF = NovaCaixa("EditHoraF", false, 70);
  // Even when nothing is typed, the mask leaves its colons in the text, which is why LerHorario
  // strips them before testing for an empty box.
  for (QLineEdit* hora : {EditHoraI, EditHoraF}) hora->setInputMask(QStringLiteral("99:99:99;_"));
  LayoutFiltro->addWidget(Rotulo(pFiltro, "Horário de"));
  LayoutFiltro->addWidget(EditHoraI);
  LayoutFiltro->addWidget(Rotulo(pFiltro, "Até"));
  LayoutFiltro->addWidget(EditHoraF);
  chkDespesaPDV = new QCheckBox(QStringLiteral("Incluir Despesas do PDV"), pFiltro);
  chkDespesaPDV->setObjectName("chkDespesaPDV");
  LayoutFiltro->addWidget(chkDespesaPDV);
  btncusto = NovoBotaoFiltro("btncusto", "Calcular Custos");
  LayoutFiltro->addWidget(btncusto);
  LayoutFiltro->addStretch();

  QHBoxLayout* segunda = NovaLinhaFiltro();
  EditGrupo = NovaCaixa("EditGrupo", true, 60);
  EditDescGrupo = NovaCaixa("EditDescGrupo", true, 180);
  btnGrupo = NovoBotaoFiltro("btnGrupo", "...");
  btnLimpaGrupo = NovoBotaoFiltro("btnLimpaGrupo", "X");
  EditSubGrupo = NovaCaixa("EditSubGrupo", true, 60);
  EditDescSub = NovaCaixa("EditDescSub", true, 180);
  btnSubGrupo = NovoBotaoFiltro("btnSubGrupo", "...");
  btnLimpaSubGrupo = NovoBotaoFiltro("btnLimpaSubGrupo", "X");
  EditDespesa = NovaCaixa("EditDespesa", true, 60);
  EditDescDesp = NovaCaixa("EditDescDesp", true, 180);
  btnDespesa = NovoBotaoFiltro("btnDespesa", "...");
  btnLimpaDespesa = NovoBotaoFiltro("btnLimpaDespesa", "X");
  for (QWidget* w : std::initializer_list<QWidget*>{
           Rotulo(pFiltro, "Grupo"), EditGrupo, EditDescGrupo, btnGrupo, btnLimpaGrupo, Rotulo(pFiltro, "SubGrupo"),
           EditSubGrupo, EditDescSub, btnSubGrupo, btnLimpaSubGrupo, Rotulo(pFiltro, "Despesa"), EditDespesa,
           EditDescDesp, btnDespesa, btnLimpaDespesa})
    segunda->addWidget(w);
  segunda->addStretch();
  // The bar stays hidden until btncustoClick shows it.
  ProgressBar1 = new QProgressBar(pFiltro);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setVisible(false);
  NovaLinhaFiltro()->addWidget(ProgressBar1);

  // The click handlers below copy this lambda, since they run long after the constructor's locals
  // are gone.
  const auto limpar = [](QLineEdit* a, QLineEdit* b) { a->clear(), b->clear(); };
  connect(btnGrupo, &QPushButton::clicked, this, [this] { PesquisaGrupoGeral(EditGrupo, EditDescGrupo); });
  connect(btnSubGrupo, &QPushButton::clicked, this,
          [this] { PesquisaSubGrupoDe(EditGrupo, EditSubGrupo, EditDescSub); });
  connect(btnDespesa, &QPushButton::clicked, this, &TFrmRelVendasGeral::PesquisaDespesa);
  connect(btnLimpaGrupo, &QPushButton::clicked, this, [=, this] { limpar(EditGrupo, EditDescGrupo); });
  connect(btnLimpaSubGrupo, &QPushButton::clicked, this, [=, this] { limpar(EditSubGrupo, EditDescSub); });
  connect(btnLimpaDespesa, &QPushButton::clicked, this, [=, this] { limpar(EditDespesa, EditDescDesp); });
  connect(btncusto, &QPushButton::clicked, this, &TFrmRelVendasGeral::btncustoClick);

  // This main query yields the company's row, which carries the four sections. Its :ID is bound at
  // each print.
  sqlRelatorio.SetSQL("SELECT ID, RAZAOSOCIAL FROM CONTRIBUINTE WHERE ID = :ID");
  // Landscape is set before the sections are built, because their columns are placed from
  // Largura().
  Paisagem();
  MontarSecoes();
}

// Offers the same DESPESAS group that the expense section is limited to, so a code picked here can
// match rows there.
void TFrmRelVendasGeral::PesquisaDespesa() {
  Escolher("SELECT CODIGO, DESCRICAO FROM DESPESAS WHERE GRUPO = 'DESPESAS' ORDER BY DESCRICAO", {},
           "Pesquisa Despesas", "CODIGO", "DESCRICAO", EditDespesa, EditDescDesp);
}

// Reads the two time boxes into hora1_ and hora2_ and returns false only when a time is invalid,
// which stops the print. If either box is empty it returns true with horario_ false, and the
// report covers whole days.
bool TFrmRelVendasGeral::LerHorario() {
  // Cleared first so that the hours of an earlier print do not carry over when the boxes have
  // since been emptied.
  horario_ = false;
  const auto texto = [](QLineEdit* e) { return e->text().remove(':').trimmed(); };
  if (texto(EditHoraI).isEmpty() || texto(EditHoraF).isEmpty()) return true;
  // A half-typed time such as 08:30 without seconds is not empty, yet does not fit the pattern, so
  // it ends in the message below.
  const QTime h1 = QTime::fromString(EditHoraI->text(), QStringLiteral("hh:mm:ss"));
  const QTime h2 = QTime::fromString(EditHoraF->text(), QStringLiteral("hh:mm:ss"));
  for (auto [hora, edit] : {std::pair{h1, EditHoraI}, {h2, EditHoraF}}) {
    if (hora.isValid()) continue;
    core::TExec::ShowMess("Horário inválido: " + edit->text().toStdString(), "Aviso", {"OK"}, core::MessAviso);
    edit->setFocus();
    return false;
  }
  horario_ = true;
  // A date-time counts days, with the time as a fraction: 06:00:00 adds 0.25. The start time
  // belongs to the first day and the end time to the last, so 06:00 to 18:00 over three days is
  // one unbroken span, not a window repeated daily.
  hora1_ = Inicio() + rtl::TDateTime::EncodeTime(h1.hour(), h1.minute(), h1.second()).Value();
  hora2_ = DataDe(data2->date()) + rtl::TDateTime::EncodeTime(h2.hour(), h2.minute(), h2.second()).Value();
  return true;
}

// Puts together the SQL of the four sections from the current filters, then binds and opens them.
// LerHorario must have run before, as horario_ decides which time conditions go in.
void TFrmRelVendasGeral::AbrirSecoes() {
  const db::Dialect& dialeto = dm_.RESTDataBase.StatementConnection().SQLDialect();
  const bool grupo = !EditGrupo->text().isEmpty(), subGrupo = !EditSubGrupo->text().isEmpty(),
             despesa = !EditDespesa->text().isEmpty();
  // The conditions refer to PRODUTOS by the alias P, so a statement that takes this text must join
  // the table under that name.
  std::string produto;
  if (subGrupo) produto += " AND P.ID_GRUPO = :SUBGRUPO";
  if (grupo) produto += " AND P.ID_GRUPO_GERAL = :GRUPO";

  // Every section covers the same span: the period's days, or from the first
  // day's start time to the last day's end time.
  const std::string horaAbastecimento =
      horario_ ? " AND (H.DATA > :D1 OR " + Segundos(dialeto, "H.HORA") + " >= :S1) AND (H.DATA < :D2 OR " +
                     Segundos(dialeto, "H.HORA") + " <= :S2)"
               : "";
  // Coupons and orders hold date and time in one column, so two comparisons are enough. Fuellings
  // keep them apart, so the condition above tests the time only on the boundary days: for days 1
  // to 3 from 06:00, :S1 is 21600, a fuelling at 05:00 (18000) on day 1 is left out, and one at
  // 05:00 on day 2 passes because its date is past :D1.
  const std::string horaCupom = horario_ ? " AND C.DATAHORA >= :H1 AND C.DATAHORA <= :H2" : "";
  const std::string horaPedido = horario_ ? " AND Q.DATA_ABERTURA >= :H1 AND Q.DATA_ABERTURA <= :H2" : "";

  sqlCombustiveis.Close();
  // The tank number is part of the description, so a product held in two tanks gives two rows.
  // ENTRADA is already a total per tank and repeats on every fuelling joined to it, so it is
  // grouped and not summed: 5000 litres received and 200 fuellings would otherwise become
  // 1,000,000. NULLIF turns a zero divisor into null instead of a division error. Sales of 1000
  // with a cost of 800 give a profit of 200 and a margin of 20.
  sqlCombustiveis.SetSQL(
      "SELECT ID, descricao, COALESCE(ENTRADA, 0) AS ENTRADA, SUM(CUSTO) AS VALOR_CUSTO, SUM(VENDA) AS VALOR_VENDA,"
      " SUM(VENDA - CUSTO) AS Lucro, SUM(VENDA - CUSTO) * 100.0 / NULLIF(SUM(VENDA), 0) AS Lucro_Percent,"
      " AVG(VL_CUSTO) AS PrecoMedioCusto, AVG(PRECO) AS PrecoMedioVenda, SUM(LITROS) AS QTD FROM ("
      " SELECT P.ID, 'TQ.  ' || CAST(B.NRTANQUE AS VARCHAR(10)) || ' - ' || P.DESCRICAO AS descricao,"
      " E.ENTRADA, " + std::string(kVendaAbastecimento) + " AS VENDA,"
      " COALESCE(H.VL_CUSTO, 0) * H.TOTAL_LITROS_AJUSTADO AS CUSTO, H.VL_CUSTO,"
      " " + kVendaAbastecimento + " / NULLIF(H.TOTAL_LITROS_AJUSTADO, 0) AS PRECO,"
      " H.TOTAL_LITROS_AJUSTADO AS LITROS"
      " FROM BICOSABASTHIST H INNER JOIN BICOS B ON B.NRBICO = H.NRBICO"
      " INNER JOIN PRODUTOS P ON P.ID = B.CODIGO"
      " LEFT JOIN (SELECT T.NRTANQUE, SUM(T.QTD) AS ENTRADA FROM TNOTATANQUE T"
      " INNER JOIN TNOTA N ON N.HANDLE = T.TNOTA WHERE N.ID_CONTRIBUINTE = :ID_CONTRIBUINTE"
      " AND N.DDATAEMIT >= :T1 AND N.DDATAEMIT < :T2 GROUP BY T.NRTANQUE) E"
      " ON E.NRTANQUE = " + db::Dialect::ThreeDigits("B.NRTANQUE") +
      " WHERE H.DATA BETWEEN :D1 AND :D2 AND COALESCE(H.CUPOM, '') <> 'F'"
      " AND B.ID_CONTRIBUINTE = :ID_CONTRIBUINTE" + produto + horaAbastecimento +
      ") X GROUP BY ID, descricao, ENTRADA ORDER BY descricao");

  // Items of products deleted since keep their sale, under the item's own
  // description; fuels stay out.
  const auto parteVendas = [&](const char* itens, const char* liquido, const char* descricao,
                               const std::string& condicoes) {
    // Makes one half of the product query. Rows are split by unit cost and unit price, which the
    // outer query then merges. The conditions passed in must start with AND, as they follow a
    // WHERE already begun. The LEFT JOIN keeps items whose product is gone, but a chosen group or
    // subgroup removes them, because their P columns are null.
    return std::string("SELECT I.ID_PRODUTO AS ID, G.DESCRICAO AS desc_grupo, COALESCE(P.DESCRICAO, ") + descricao +
           ") AS descricao, I.VL_CUSTO, I.VALOR, SUM(" + liquido + ") AS LIQUIDO, SUM(I.QTD) AS QTD,"
           " SUM(COALESCE(I.VL_CUSTO, 0) * I.QTD) AS CUSTO " +
           itens +
           " LEFT JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO LEFT JOIN GRUPOS G ON G.CODIGO = P.ID_GRUPO"
           " WHERE COALESCE(P.TIPO, '') <> '2' AND COALESCE(I.CANCELADO, 'N') <> 'S'" +
           condicoes + produto +
           " GROUP BY I.ID_PRODUTO, G.DESCRICAO, COALESCE(P.DESCRICAO, " + descricao + "), I.VL_CUSTO, I.VALOR";
  };
  sqlVendasGrupo.Close();
  // A product sold on coupons and on orders ends up in one row. The averages are taken over the
  // inner rows and not weighted by quantity: 10 units at cost 2 and price 3 plus 1 unit at cost 4
  // and price 5 show an average cost of 3 and an average price of 4, while the total cost is 24.
  // Sorting by group description first keeps each report group together.
  sqlVendasGrupo.SetSQL(
      "SELECT ID, desc_grupo, descricao, SUM(CUSTO) AS VALOR_CUSTO, SUM(QTD) AS QTD, SUM(LIQUIDO) AS VALOR_VENDA,"
      " SUM(LIQUIDO) - SUM(CUSTO) AS Lucro, (SUM(LIQUIDO) - SUM(CUSTO)) * 100.0 / NULLIF(SUM(LIQUIDO), 0)"
      " AS Lucro_Percent, AVG(VL_CUSTO) AS PrecoMedioCusto, AVG(LIQUIDO / NULLIF(QTD, 0)) AS PrecoMedioVenda"
      " FROM (" +
      parteVendas("FROM CF_CUPOM_ITEM I INNER JOIN CF_CUPOM C ON C.COO = I.COO AND C.SERIAL = I.SERIAL"
                  " INNER JOIN CAIXA X ON X.ID = C.ID_CAIXA",
                  "I.VALOR_LIQ", "I.DESCRICAO",
                  " AND COALESCE(C.CANCELADO, 'N') <> 'S' AND C.DATA_MOVIMENTO BETWEEN :D1 AND :D2"
                  " AND X.ID_CONTRIBUINTE = :ID_CONTRIBUINTE" + horaCupom) +
      " UNION ALL " +
      parteVendas("FROM QX_PEDIDO_ITEM I INNER JOIN QX_PEDIDO Q ON Q.ID = I.ID AND Q.TIPO_PEDIDO = I.TIPO_PEDIDO",
                  "I.TOTAL", "I.DESCRICAO",
                  " AND COALESCE(Q.CANCELADO, 'N') <> 'S' AND Q.DATA_PAG >= :T1 AND Q.DATA_PAG < :T2"
                  " AND Q.DATA_EMISSAO IS NULL AND Q.ID_CONTRIBUINTE = :ID_CONTRIBUINTE"
                  " AND I.ID_CONTRIBUINTE = :ID_CONTRIBUINTE" + horaPedido) +
      ") X GROUP BY ID, desc_grupo, descricao ORDER BY desc_grupo, descricao, ID");

  // PDV expenses join under the fixed code 999999 and one description, so they print as a group of
  // their own. The columns must keep the number and order of the first SELECT, with HISTORICO
  // standing in for REFERENCIA.
  std::string pdv;
  if (chkDespesaPDV->isChecked())
    pdv = " UNION ALL SELECT 999999, 'LANÇAMENTOS NO PDV', F.DATA, F.HISTORICO, F.VALOR, ' '"
          " FROM CF_DESPESAS F WHERE F.ID_CONTRIBUINTE = :ID_CONTRIBUINTE AND F.DATA >= :T1 AND F.DATA < :T2"
          " AND F.TIPO = 'DESPESA'";
  sqldespesas.Close();
  // The chosen expense narrows the DESPESAS_MOVIMENTO half alone; PDV entries depend on their
  // check box. The outer SELECT lets one ORDER BY cover both halves, and sorting by description
  // serves the report's grouping.
  sqldespesas.SetSQL("SELECT CODIGO, DESCRICAO, DATA, REFERENCIA, VALOR, NOME FROM ("
                     "SELECT D.CODIGO, D.DESCRICAO, M.DATA, M.REFERENCIA, M.VALOR, M.NOME"
                     " FROM DESPESAS_MOVIMENTO M INNER JOIN DESPESAS D ON D.CODIGO = M.COD_DESPESA"
                     " WHERE D.GRUPO = 'DESPESAS' AND M.DATA BETWEEN :D1 AND :D2"
                     " AND M.ID_CONTRIBUINTE = :ID_CONTRIBUINTE" +
                     std::string(despesa ? " AND D.CODIGO = :DESPESA" : "") + pdv +
                     ") X ORDER BY DESCRICAO, DATA");

  // With a group chosen, a card payment counts when its coupon has at least one matching item, and
  // then with its full value. EXISTS keeps the payment to one row; a join would count it three
  // times for a coupon with three matching items.
  std::string cartoes;
  if (grupo)
    cartoes = " AND EXISTS (SELECT 1 FROM CF_CUPOM_ITEM I INNER JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO"
              " WHERE I.COO = C.COO AND I.SERIAL = C.SERIAL" + produto + ")";
  sqlCartoes.Close();
  // The typed end time is itself included, hence <= :H2. Without hours :T2 is the exclusive end of
  // the period, hence the strict comparison.
  sqlCartoes.SetSQL("SELECT B.REDE, B.HOST AS DESCRICAO, SUM(B.DESC_TAXA) AS TAXA_CARTAO,"
                    " SUM(B.SALDO_TAXA) AS VALOR_RECEBER, SUM(B.VALOR) AS SALDO, COUNT(B.COO) AS QTD"
                    " FROM CF_BANDEIRAS_FPG B INNER JOIN CF_CUPOM C ON C.COO = B.COO AND C.SERIAL = B.SERIAL"
                    " WHERE COALESCE(C.CANCELADO, 'N') <> 'S' AND B.ID_CONTRIBUINTE = :ID_CONTRIBUINTE" +
                    std::string(horario_ ? " AND B.DTHORA_TEF >= :H1 AND B.DTHORA_TEF <= :H2"
                                         : " AND B.DTHORA_TEF >= :T1 AND B.DTHORA_TEF < :T2") +
                    cartoes + " GROUP BY B.REDE, B.HOST ORDER BY B.REDE, B.HOST");

  // These helpers wrap a value in a setter that holds its own copy, so values of different types
  // can share one list.
  const auto data = [](rtl::TDateTime t) { return [t](db::TParam& p) { p.SetAsDate(t); }; };
  const auto dataHora = [](rtl::TDateTime t) { return [t](db::TParam& p) { p.SetAsDateTime(t); }; };
  const auto inteiro = [](long long v) { return [v](db::TParam& p) { p.SetAsInteger(v); }; };
  // Turns the time part of a date-time into seconds, dropping the whole days. Rounding is needed
  // because most times have no exact binary fraction: 06:30:00 is about 0.2708333 of a day and
  // must give 23400, not 23399.
  const auto segundos = [](rtl::TDateTime t) {
    return static_cast<long long>(std::llround((t.Value() - std::floor(t.Value())) * 86400));
  };
  // The list holds every value whether or not its filter is on. An empty box converts to 0 and the
  // hour values may be left from an earlier print, but the conditions that would use them are then
  // absent from the SQL, so Parametros passes them over.
  const TParametros valores{{"ID_CONTRIBUINTE", inteiro(dm_.FEmpresa)},
                            {"D1", data(Inicio())},
                            {"D2", data(DataDe(data2->date()))},
                            {"T1", dataHora(Inicio())},
                            {"T2", dataHora(FimExclusivo())},
                            {"H1", dataHora(hora1_)},
                            {"H2", dataHora(hora2_)},
                            {"S1", inteiro(segundos(hora1_))},
                            {"S2", inteiro(segundos(hora2_))},
                            {"GRUPO", inteiro(EditGrupo->text().toLongLong())},
                            {"SUBGRUPO", inteiro(EditSubGrupo->text().toLongLong())},
                            {"DESPESA", inteiro(EditDespesa->text().toLongLong())}};
  for (db::TQuery* q : {&sqlCombustiveis, &sqlVendasGrupo, &sqldespesas, &sqlCartoes}) {
    Parametros(*q, valores);
    q->Open();
  }
}

// Lays out the four sections and the closing statement, once, from the constructor. The main
// section prints no detail of its own, hence the zero height; it is there to hold the subsections.
void TFrmRelVendasGeral::MontarSecoes() {
  const double w = Largura();
  report::TSection& empresa = SecaoDados();
  empresa.ColumnHeader = report::TBand();
  empresa.Detail = report::TBand();
  empresa.Detail.Height = 0;
  // The names given here are the ones the subsections below ask for, so the two must stay the
  // same.
  ppReport1.AddDataSet("sqlCombustiveis", std::make_unique<report::TDataSetSource>(sqlCombustiveis));
  ppReport1.AddDataSet("sqlVendasGrupo", std::make_unique<report::TDataSetSource>(sqlVendasGrupo));
  ppReport1.AddDataSet("sqldespesas", std::make_unique<report::TDataSetSource>(sqldespesas));
  ppReport1.AddDataSet("sqlCartoes", std::make_unique<report::TDataSetSource>(sqlCartoes));

  // Adds one subsection fed by the named data set, with its columns, its grand total and, if the
  // layout names a group key, a group with heading and totals. It returns the section so that the
  // card section can be altered afterwards.
  const auto secao = [&](const char* dados, const TLayout& layout) -> report::TSection& {
    report::TSection& s = empresa.AddSubSection(dados);
    s.Name = dados;
    MontarColunas(s, layout.Colunas);
    Somas(layout, s.Footer, layout.Resumo);
    s.Footer.Height += 3;
    if (!layout.Grupo.empty()) {
      report::TGroup& g = s.AddGroup(layout.Grupo);
      g.Header.Height = 6;
      g.Header.AddExpression({0, 0.5, w, 5}, layout.CabecalhoGrupo).Font.Bold = true;
      Somas(layout, g.Footer, layout.RodapeGrupo);
    }
    return s;
  };

  // The last column is given w - 254 from position 254, so it ends at the right edge whatever the
  // page width.
  secao("sqlCombustiveis", {{{"Descrição", "descricao", 0, 70},
                             {"Entradas", "ENTRADA", 72, 22, kMascaraValor, true, true},
                             {"Saídas", "QTD", 96, 22, kMascaraValor, true, true},
                             {"V. Custo", "PrecoMedioCusto", 120, 24, kCusto4, true},
                             {"Total Custo", "VALOR_CUSTO", 146, 26, kMascaraValor, true, true},
                             {"V. Venda", "PrecoMedioVenda", 174, 22, kMascaraValor, true},
                             {"Total Venda", "VALOR_VENDA", 198, 26, kMascaraValor, true, true},
                             {"Lucro R$", "Lucro", 226, 26, kMascaraValor, true, true},
                             {"Margem %", "Lucro_Percent", 254, w - 254, kMascaraValor, true}},
                            {}, {}, {}, {}, "TOTAL COMBUSTÍVEIS"});
  // Grouping by desc_grupo relies on the query being sorted by it; otherwise a group could break
  // into several pieces.
  secao("sqlVendasGrupo", {{{"Código", "ID", 0, 18},
                            {"Descrição", "descricao", 20, 70},
                            {"Qtde.", "QTD", 92, 22, kMascaraValor, true, true},
                            {"V. Custo", "PrecoMedioCusto", 116, 22, kMascaraValor, true},
                            {"Total Custo", "VALOR_CUSTO", 140, 26, kMascaraValor, true, true},
                            {"V. Venda", "PrecoMedioVenda", 168, 22, kMascaraValor, true},
                            {"Total Venda", "VALOR_VENDA", 192, 26, kMascaraValor, true, true},
                            {"Lucro R$", "Lucro", 220, 26, kMascaraValor, true, true},
                            {"Margem %", "Lucro_Percent", 248, w - 248, kMascaraValor, true}},
                           "desc_grupo", "'Grupo: ' + desc_grupo", "Totais por Grupo", {}, "Totais Gerais"});
  secao("sqldespesas", {{{"ID", "CODIGO", 0, 20},
                         {"DATA", "DATA", 22, 24, "dd/mm/yyyy"},
                         {"FORNECEDOR", "NOME", 48, 80},
                         {"HISTÓRICO", "REFERENCIA", 130, 100},
                         {"VALOR", "VALOR", w - 40, 40, kMascaraValor, true, true}},
                        "DESCRICAO", "'Despesa: ' + DESCRICAO", "TOTAL DESPESAS", {}, "TOTAL DESPESAS GERAL"});
  report::TSection& cartoes = secao("sqlCartoes", {{{"BANDEIRA", "DESCRICAO", 0, 80},
                                                    {"TOTAL VENDIDO", "SALDO", 90, 40, kMascaraValor, true, true},
                                                    {"TOTAL DESCONTO", "TAXA_CARTAO", 135, 40, kMascaraValor, true, true},
                                                    {"TOTAL À RECEBER", "VALOR_RECEBER", 180, 40, kMascaraValor, true, true}},
                                                   {}, {}, {}, {}, "TOTAL CARTÕES"});
  // The cards' heading above their columns.
  report::TBand cabecalho = std::move(cartoes.ColumnHeader);
  // The finished header is moved out and built anew, 7 units taller, to make room for the title
  // line above the column names.
  cartoes.ColumnHeader = report::TBand();
  cartoes.ColumnHeader.Height = 7 + cabecalho.Height;
  cartoes.ColumnHeader.AddText({0, 0.5, w, 6}, "Vendas em Cartão").Font.Bold = true;
  // Text elements are copied 7 units lower, so one at 1 goes to 8. Font and alignment are carried
  // over by hand, and any further property given to the column titles would have to be copied here
  // as well. Other elements are not copied, which is why the rule under the header is drawn again
  // after the loop.
  for (const auto& e : cabecalho.Elements()) {
    if (auto* t = dynamic_cast<report::TTextElement*>(e.get())) {
      report::TTextElement& copia = cartoes.ColumnHeader.AddText({t->Bounds.Left, t->Bounds.Top + 7, t->Bounds.Width,
                                                                  t->Bounds.Height},
                                                                 t->Text);
      copia.Font = t->Font;
      copia.HAlign = t->HAlign;
    }
  }
  cartoes.ColumnHeader.AddLine({0, cartoes.ColumnHeader.Height - 0.5, w, 0});

  report::TBand& resumo = ppReport1.Summary;
  resumo = report::TBand();
  // Six lines of 6 units below a top margin of 4 make 40. The lines start at 4, 10, 16, 22, 28 and
  // 34, and the last one ends at 39.5.
  resumo.Height = 6 * 6 + 4;
  const std::pair<const char*, const char*> linhas[] = {
      {"(+)LUCRO COMBUSTIVEIS ", "LUCRO_COMBUSTIVEIS"}, {"(+)LUCRO PRODUTOS", "LUCRO_PRODUTOS"},
      {"(=)LUCRO BRUTO ", "LUCRO_BRUTO"},               {"(-)TOTAL DESPESAS", "TOTAL_DESPESAS"},
      {"(-)TOTAL DESCONTOS/TAXA CARTÕES", "TAXAS_CARTOES"}, {"(=)LUCRO LÍQUIDO", "LUCRO_LIQUIDO"}};
  double topo = 4;
  for (const auto& [rotulo, variavel] : linhas) {
    report::TTextElement& texto = resumo.AddText({w - 150, topo, 90, 5.5}, rotulo);
    texto.Font.Bold = true;
    report::TExpressionElement& valor = resumo.AddExpression({w - 60, topo, 60, 5.5}, variavel, kMascaraValor);
    valor.Font.Bold = true;
    valor.HAlign = report::THAlign::Right;
    // The test picks out the first line, which must stay the fuel profit: CalcularResultado finds
    // it by these names to show or hide it, and the spreadsheet checks it too.
    if (topo == 4) texto.Name = "lblLucroCombustiveis", valor.Name = "vlLucroCombustiveis";
    // Gives the variable a starting value of zero, which CalcularResultado replaces before each
    // print.
    ppReport1.SetVariable(variavel, rtl::Variant(0.0));
    topo += 6;
  }
}

// Totals the open section queries into resultado_ and passes the figures to the summary's
// variables, whose names must match those in MontarSecoes.
void TFrmRelVendasGeral::CalcularResultado() {
  const auto soma = [](db::TQuery& q, const char* campo) {
    double total = 0;
    for (q.First(); !q.Eof(); q.Next()) total += q.FieldByName(campo).AsFloat();
    // Rewinds the query so that whatever reads it next starts at the first row and not at the end.
    q.First();
    return total;
  };
  TResultado& r = resultado_;
  r.LucroCombustiveis = soma(sqlCombustiveis, "Lucro");
  r.LucroProdutos = soma(sqlVendasGrupo, "Lucro");
  // With 500 from fuels and 300 from products the gross profit is 800; expenses of 200 and card
  // fees of 50 then leave a net profit of 550.
  r.LucroBruto = r.LucroCombustiveis + r.LucroProdutos;
  r.Despesas = soma(sqldespesas, "VALOR");
  r.TaxasCartoes = soma(sqlCartoes, "TAXA_CARTAO");
  r.LucroLiquido = r.LucroBruto - (r.Despesas + r.TaxasCartoes);
  for (const auto& [variavel, valor] : {std::pair{"LUCRO_COMBUSTIVEIS", r.LucroCombustiveis},
                                        {"LUCRO_PRODUTOS", r.LucroProdutos},
                                        {"LUCRO_BRUTO", r.LucroBruto},
                                        {"TOTAL_DESPESAS", r.Despesas},
                                        {"TAXAS_CARTOES", r.TaxasCartoes},
                                        {"LUCRO_LIQUIDO", r.LucroLiquido}})
    ppReport1.SetVariable(variavel, rtl::Variant(valor));
  // The fuel line is a station's only.
  const bool posto = dm_.Contribuinte.Active() && !dm_.Contribuinte.IsEmpty() &&
                     dm_.Contribuinte.FieldByName("RAMO").AsInteger() == 2;
  // This changes only what is shown: a hidden fuel profit is still part of the gross profit.
  // Without an open, non-empty company record the line is hidden.
  for (const char* nome : {"lblLucroCombustiveis", "vlLucroCombustiveis"})
    if (report::TReportObject* o = ppReport1.FindObject(nome)) o->Visible = posto;
}

void TFrmRelVendasGeral::ImprimirRelatorio() {
  // LerHorario has already told the user what is wrong, so the print just ends.
  if (!LerHorario()) return;
  sqlRelatorio.Close();
  sqlRelatorio.ParamByName("ID").SetAsInteger(dm_.FEmpresa);
  sqlRelatorio.Open();
  AbrirSecoes();
  // CalcularResultado reads the company's RAMO from this data set and would hide the fuel line if
  // it were closed.
  if (!dm_.Contribuinte.Active()) dm_.Contribuinte.Open();
  CalcularResultado();

  // In this format minutes are nn, because mm stands for the month.
  const auto comHora = [this](const std::string& data, rtl::TDateTime hora) {
    return horario_ ? data + " " + rtl::FormatDateTime("hh:nn:ss", hora) : data;
  };
  QrTitulo->Text = "Relatório Geral de Vendas de " + comHora(TextoData1(), hora1_) + " até " +
                   comHora(TextoData2(), hora2_);
  std::string filtro;
  if (!EditGrupo->text().isEmpty()) filtro = "Grupo: " + EditDescGrupo->text().toStdString();
  if (!EditSubGrupo->text().isEmpty()) filtro += " Sub-Grupo: " + EditDescSub->text().toStdString();
  if (!EditDespesa->text().isEmpty())
    filtro += (filtro.empty() ? "" : " ") + std::string("Grupo Despesa: ") + EditDescDesp->text().toStdString();
  LinhaFiltro(filtro);

  // The spreadsheet is written here from the queries and bypasses the base class's print. When the
  // company query finds no row, the base class takes over even for Excel.
  if (xpTipo == "Excel" && !sqlRelatorio.IsEmpty()) {
    ExportarPlanilha();
    return;
  }
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

// Puts the four sections and the closing statement into a single table of 14 columns. Each row
// added below must give 14 values in the order of colunas, with nada where a section has nothing
// for a column. It relies on ImprimirRelatorio having opened the queries and computed the result.
void TFrmRelVendasGeral::ExportarPlanilha() {
  // The report's lines, section by section, and the closing statement.
  // Its columns, headed with the words the user reads.
  const std::pair<const char*, const char*> colunas[] = {
      {"SECAO", "Seção"},           {"GRUPO", "Grupo"},           {"CODIGO", "Código"},
      {"DESCRICAO", "Descrição"},   {"DATA", "Data"},             {"ENTRADA", "Entradas"},
      {"QTD", "Quantidade"},        {"CUSTO_MEDIO", "Custo médio"}, {"VALOR_CUSTO", "Total de custo"},
      {"PRECO_MEDIO", "Preço médio"}, {"VALOR_VENDA", "Total de venda"}, {"LUCRO", "Lucro"},
      {"MARGEM", "Margem %"},       {"VALOR", "Valor"}};
  std::vector<std::string> nomes;
  for (const auto& coluna : colunas) nomes.emplace_back(coluna.first);
  report::TMemoryDataSource linhas(std::move(nomes));
  // The labels are matched to the fields by position, so a column is added or moved in colunas and
  // then in each AddRow.
  for (int i = 0; i < linhas.FieldCount(); ++i) linhas.SetLabel(i, colunas[i].second);
  const auto campo = [](db::TQuery& q, const char* nome) { return q.FieldByName(nome).Value(); };
  const rtl::Variant nada;
  // Each loop starts with First(), so it does not depend on where an earlier pass left the query.
  for (sqlCombustiveis.First(); !sqlCombustiveis.Eof(); sqlCombustiveis.Next()) {
    db::TQuery& q = sqlCombustiveis;
    linhas.AddRow({rtl::Variant("COMBUSTÍVEIS"), nada, campo(q, "ID"), campo(q, "descricao"), nada,
                   campo(q, "ENTRADA"), campo(q, "QTD"), campo(q, "PrecoMedioCusto"), campo(q, "VALOR_CUSTO"),
                   campo(q, "PrecoMedioVenda"), campo(q, "VALOR_VENDA"), campo(q, "Lucro"), campo(q, "Lucro_Percent"),
                   nada});
  }
  for (sqlVendasGrupo.First(); !sqlVendasGrupo.Eof(); sqlVendasGrupo.Next()) {
    db::TQuery& q = sqlVendasGrupo;
    linhas.AddRow({rtl::Variant("PRODUTOS"), campo(q, "desc_grupo"), campo(q, "ID"), campo(q, "descricao"), nada, nada,
                   campo(q, "QTD"), campo(q, "PrecoMedioCusto"), campo(q, "VALOR_CUSTO"), campo(q, "PrecoMedioVenda"),
                   campo(q, "VALOR_VENDA"), campo(q, "Lucro"), campo(q, "Lucro_Percent"), nada});
  }
  for (sqldespesas.First(); !sqldespesas.Eof(); sqldespesas.Next()) {
    db::TQuery& q = sqldespesas;
    // The expense's own description goes under Grupo and its reference under Descrição, which
    // mirrors the grouping of the printed section.
    linhas.AddRow({rtl::Variant("DESPESAS"), campo(q, "DESCRICAO"), campo(q, "CODIGO"), campo(q, "REFERENCIA"),
                   campo(q, "DATA"), nada, nada, nada, nada, nada, nada, nada, nada, campo(q, "VALOR")});
  }
  for (sqlCartoes.First(); !sqlCartoes.Eof(); sqlCartoes.Next()) {
    db::TQuery& q = sqlCartoes;
    // Card rows borrow columns with other headings: the fee goes under total cost, the amount sold
    // under total sale and the amount to receive under Valor.
    linhas.AddRow({rtl::Variant("CARTÕES"), campo(q, "REDE"), nada, campo(q, "DESCRICAO"), nada, nada,
                   campo(q, "QTD"), nada, campo(q, "TAXA_CARTAO"), nada, campo(q, "SALDO"), nada, nada,
                   campo(q, "VALOR_RECEBER")});
  }
  const TResultado& r = resultado_;
  std::vector<std::pair<const char*, double>> resultado{{"(+)LUCRO PRODUTOS", r.LucroProdutos},
                                                        {"(=)LUCRO BRUTO", r.LucroBruto},
                                                        {"(-)TOTAL DESPESAS", r.Despesas},
                                                        {"(-)TOTAL DESCONTOS/TAXA CARTÕES", r.TaxasCartoes},
                                                        {"(=)LUCRO LÍQUIDO", r.LucroLiquido}};
  // The object is named in MontarSecoes and its visibility was set by CalcularResultado, so the
  // spreadsheet shows the fuel line exactly when the paper report does. It is inserted at the
  // front to keep the printed order.
  if (ppReport1.FindObject("vlLucroCombustiveis")->Visible)
    resultado.insert(resultado.begin(), {"(+)LUCRO COMBUSTIVEIS", r.LucroCombustiveis});
  for (const auto& [rotulo, valor] : resultado)
    linhas.AddRow({rtl::Variant("RESULTADO"), nada, nada, rtl::Variant(rotulo), nada, nada, nada, nada, nada, nada,
                   nada, nada, nada, rtl::Variant(valor)});
  report::TXlsxOptions opcoes;
  opcoes.Title = QrTitulo->Text;
  report::ExportXlsx(linhas, ArquivoExcel(), opcoes);
  // The callback is optional; when none is set the file is written but not opened.
  if (AbrirArquivo) AbrirArquivo(ArquivoExcel());
}

void TFrmRelVendasGeral::btncustoClick() {
  // The answer is the position of the button in the list, so 0 is SIM and anything else leaves the
  // costs as they are.
  if (core::TExec::ShowMess("Confirma alteração do preço de custo no período?", "Pergunta", {"SIM", "NÃO"},
                            core::MessPergunta) != 0)
    return;
  ProgressBar1->setValue(0);
  ProgressBar1->setVisible(true);
  try {
    // Recalculates by whole days; the time boxes play no part. The callback reports steps done and
    // the total, and the maximum is set first so that the value falls within the bar's range. If
    // the calculation throws, the assignment does not happen and cdsCusto keeps its earlier
    // content.
    cdsCusto = CalcularCustos(dm_.Conexao, dm_.FEmpresa, Inicio(), DataDe(data2->date()), [this](int feitos, int total) {
      ProgressBar1->setMaximum(total);
      ProgressBar1->setValue(feitos);
    });
  } catch (const std::exception& e) {
    // The bar is hidden on this path too, before the message appears, so it does not stay on
    // screen after a failure.
    ProgressBar1->setVisible(false);
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
    return;
  }
  ProgressBar1->setVisible(false);
  core::TExec::ShowMess("Custo atualizado com sucesso!", "Informação", {"OK"}, core::MessConfirma);
}

}  // namespace reports
