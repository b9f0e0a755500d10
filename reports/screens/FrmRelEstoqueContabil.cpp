/*
 * Works out each product's book stock over a period: opening quantity plus purchases and transfers
 * in, less sales and transfers out, along with cost, sales value and margin. kMovimento sums each
 * kind of movement per product, and MontarLista joins those sums to PRODUTOS, applies the filters
 * and opens sqlRelatorio, either per product or summed per sub-group. ImprimirRelatorio has the
 * stock snapshot saved, calls MontarLista and lays out the chosen form. Typing in the description
 * box also runs MontarLista, so the dataset follows the text before printing.
 */
#include "reports/screens/FrmRelEstoqueContabil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/dm.h"
#include "platform/report/Band.h"
#include "platform/report/Group.h"

namespace reports {

namespace {

// Per product: the period's coupon and order sales, purchases into the
// company, transfers, the opening snapshot and the worksheet's sales; the
// company's rows wherever a table carries the company.
const char* const kMovimento = R"(
 LEFT JOIN (SELECT I.ID_PRODUTO, SUM(COALESCE(I.QTD, 0)) AS QTD, SUM(COALESCE(I.VALOR_LIQ, 0)) AS VALOR,
   SUM(COALESCE(I.VL_CUSTO, 0) * COALESCE(I.QTD, 0)) AS CUSTO,
   SUM(CASE WHEN I.QTD > 0 AND I.VALOR_LIQ > 0 THEN I.VALOR_LIQ END) AS VP,
   SUM(CASE WHEN I.QTD > 0 AND I.VALOR_LIQ > 0 THEN I.QTD END) AS QP,
   AVG(CASE WHEN I.QTD > 0 AND I.VALOR_LIQ > 0 THEN I.VL_CUSTO END) AS CM
   FROM CF_CUPOM_ITEM I INNER JOIN CF_CUPOM C ON C.COO = I.COO AND C.SERIAL = I.SERIAL
   INNER JOIN CAIXA X ON X.ID = C.ID_CAIXA
   WHERE COALESCE(C.CANCELADO, 'N') <> 'S' AND COALESCE(I.CANCELADO, 'N') <> 'S'
   AND C.DATA_MOVIMENTO BETWEEN :D1 AND :D2 AND X.ID_CONTRIBUINTE = :EMPRESA
   GROUP BY I.ID_PRODUTO) CV ON CV.ID_PRODUTO = P.ID
 LEFT JOIN (SELECT I.ID_PRODUTO, SUM(COALESCE(I.QTD, 0)) AS QTD, SUM(COALESCE(I.TOTAL, 0)) AS VALOR,
   SUM(COALESCE(I.VL_CUSTO, 0) * COALESCE(I.QTD, 0)) AS CUSTO,
   SUM(CASE WHEN I.QTD > 0 AND I.VALOR > 0 THEN I.TOTAL END) AS VP,
   SUM(CASE WHEN I.QTD > 0 AND I.VALOR > 0 THEN I.QTD END) AS QP,
   AVG(CASE WHEN I.QTD > 0 AND I.TOTAL > 0 THEN I.VL_CUSTO END) AS CM
   FROM QX_PEDIDO_ITEM I INNER JOIN QX_PEDIDO Q ON Q.ID = I.ID AND Q.TIPO_PEDIDO = I.TIPO_PEDIDO
   WHERE COALESCE(Q.CANCELADO, 'N') <> 'S' AND COALESCE(I.CANCELADO, 'N') <> 'S' AND Q.DATA_EMISSAO IS NULL
   AND Q.DATA_PAG >= :T1 AND Q.DATA_PAG < :T2 AND Q.ID_CONTRIBUINTE = :EMPRESA
   GROUP BY I.ID_PRODUTO) PV ON PV.ID_PRODUTO = P.ID
 LEFT JOIN (SELECT I.FK_PRODUTO, SUM(I.NQTDECOMERCIALIZADA) AS QTD
   FROM TNOTAITEM I INNER JOIN TNOTA N ON N.HANDLE = I.TNOTA
   WHERE N.CTIPONFE = '2' AND N.DDATAENTSAIDA >= :T1 AND N.DDATAENTSAIDA < :T2 AND N.ID_CONTRIBUINTE = :EMPRESA
   GROUP BY I.FK_PRODUTO) CO ON CO.FK_PRODUTO = P.ID
 LEFT JOIN (SELECT ID_PRODUTO, SUM(CASE WHEN ORIGEM = 'LOJA' THEN QTD_TRANSF END) AS SAIDA,
   SUM(CASE WHEN DESTINO = 'LOJA' THEN QTD_TRANSF END) AS ENTRADA
   FROM PRODUTOS_TRANSF WHERE DATA >= :T1 AND DATA < :T2 GROUP BY ID_PRODUTO) TR ON TR.ID_PRODUTO = P.ID
 LEFT JOIN (SELECT ID_PRODUTO, AVG(QTD_ESTOQUE) AS QTD FROM PRODUTOS_MES WHERE DATA = :D1
   GROUP BY ID_PRODUTO) SN ON SN.ID_PRODUTO = P.ID
 LEFT JOIN (SELECT ID_PRODUTO, SUM(COALESCE(QTD, 0)) AS QTD, SUM(COALESCE(TOTAL, 0)) AS VALOR FROM VENDAS_POSTO
   WHERE DATA >= :T1 AND DATA < :T2 AND ID_CONTRIBUINTE = :EMPRESA GROUP BY ID_PRODUTO) W ON W.ID_PRODUTO = P.ID
)";

// The average of the two groups' averages that have a value.
std::string MediaDe(const std::string& a, const std::string& b) {
  // Adds the values present and divides by how many there are: 10 and 14 give 12, 10 and NULL give
  // 10, and two NULLs give NULL, since NULLIF turns the zero divisor into NULL. Each argument is
  // pasted in front of IS NULL without brackets, so it must bind tighter than IS, as a division
  // does.
  return "((COALESCE(" + a + ", 0) + COALESCE(" + b + ", 0)) / NULLIF(CASE WHEN " + a +
         " IS NULL THEN 0 ELSE 1 END + CASE WHEN " + b + " IS NULL THEN 0 ELSE 1 END, 0))";
}

// A line of captions over the band's sums, one per total column in order;
// the sums and what sits beside them move down under it.
void RotularSomas(report::TBand& resumo, const std::vector<TColuna>& colunas, const std::vector<const char*>& rotulos) {
  constexpr double kLinha = 5;
  // This move comes before the captions are added, or they would be pushed down too. Line elements
  // keep their place.
  for (const auto& e : resumo.Elements())
    if (e->Kind() != report::TElementKind::Line) e->Bounds.Top += kLinha;
  resumo.Height += kLinha;
  auto rotulo = rotulos.begin();
  for (const TColuna& c : colunas) {
    // Captions are used up in column order by the columns that carry a total. In the simple layout
    // those are Total Custo, Total Venda and Lucro, with % Lucro passed over; once the captions
    // run out, further totals get none.
    if (!c.Total || rotulo == rotulos.end()) continue;
    report::TTextElement& t = resumo.AddText({c.X, 0.5, c.Largura, kLinha}, *rotulo++);
    t.Font.Size = 8;
    t.Font.Bold = true;
    t.HAlign = report::THAlign::Right;
    // A caption wider than its sum's column takes a smaller font, on its line.
    t.ShrinkToFit = true;
  }
}

}  // namespace

TFrmRelEstoqueContabil::TFrmRelEstoqueContabil(core::Tdm& dm, QWidget* parent) : TRelatorioGerencial(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de Estoque Contábil"));
  AdicionarPeriodo();
  const auto rotulo = [this](const char* texto) { return new QLabel(QString::fromUtf8(texto), pFiltro); };
  const auto combo = [this](const char* nome, QStringList itens) {
    auto* c = new QComboBox(pFiltro);
    c->setObjectName(nome);
    c->addItems(itens);
    return c;
  };
  // This box and OpTipo are read by index: 1 is PLANILHA here and SIMPLES there, so the order of
  // the items is part of the logic.
  opRef = combo("opRef", {QStringLiteral("CUPOM"), QStringLiteral("PLANILHA")});
  OpTipo = combo("OpTipo", {QStringLiteral("DETALHADO"), QStringLiteral("SIMPLES")});
  CheckImprimeTudo = new QCheckBox(QStringLiteral("Imprimir Todos"), pFiltro);
  CheckImprimeTudo->setObjectName("CheckImprimeTudo");
  for (QWidget* w : std::initializer_list<QWidget*>{rotulo("Referência"), opRef, rotulo("Relatório"), OpTipo,
                                                    CheckImprimeTudo})
    LayoutFiltro->addWidget(w);
  LayoutFiltro->addStretch();
  QHBoxLayout* segunda = NovaLinhaFiltro();
  cbxGrupoGeral = combo("cbxGrupoGeral", {});
  cbxGrupo = combo("cbxGrupo", {});
  eDITprODUTO = NovaCaixa("eDITprODUTO", false, 240);
  for (QWidget* w : std::initializer_list<QWidget*>{rotulo("Grupo"), cbxGrupoGeral, rotulo("Sub-Grupo"), cbxGrupo,
                                                    rotulo("Descriçâo"), eDITprODUTO})
    segunda->addWidget(w);
  segunda->addStretch();
  // textEdited comes from the user's typing, not from setText, and each change runs the whole
  // query again as the detailed list.
  connect(eDITprODUTO, &QLineEdit::textEdited, this, [this] { MontarLista(false); });
  Paisagem();
}

void TFrmRelEstoqueContabil::CarregarGrupos() {
  const auto carregar = [this](QComboBox* combo, const std::string& sql, const char* chave) {
    // Emptied first, because FormShow calls this at each showing. The blank entry has an invalid
    // QVariant, for which MontarLista adds no clause.
    combo->clear();
    combo->addItem(QString(), QVariant());
    db::TQuery lista(dm_.RESTDataBase);
    lista.SetSQL(sql);
    lista.Open();
    for (lista.First(); !lista.Eof(); lista.Next())
      combo->addItem(QString::fromStdString(lista.FieldByName("DESCRICAO").AsString()),
                     QVariant::fromValue(static_cast<qlonglong>(lista.FieldByName(chave).AsInteger())));
  };
  carregar(cbxGrupoGeral, "SELECT ID, DESCRICAO FROM GRUPOSGERAL ORDER BY DESCRICAO", "ID");
  carregar(cbxGrupo, "SELECT CODIGO, DESCRICAO FROM GRUPOS ORDER BY DESCRICAO", "CODIGO");
}

void TFrmRelEstoqueContabil::FormShow() {
  TRelatorioGerencial::FormShow();
  CarregarGrupos();
}

// The text is built from the inside out: movements joined to products, then the derived columns,
// then for simples the sums per sub-group. Each subquery in kMovimento is grouped by product, so
// joining it adds no rows; joining the movement rows directly would multiply sales, purchases and
// transfers with one another.
void TFrmRelEstoqueContabil::MontarLista(bool simples) {
  const bool planilha = opRef->currentIndex() == 1;
  // PLANILHA takes the sales from VENDAS_POSTO, while CUPOM adds coupon and order sales. COALESCE
  // gives 0 for a source in which the product has no row, as one NULL would otherwise make the
  // whole sum NULL.
  const std::string vendas = planilha ? "COALESCE(W.QTD, 0)" : "COALESCE(CV.QTD, 0) + COALESCE(PV.QTD, 0)";
  const std::string valor = planilha ? "COALESCE(W.VALOR, 0)" : "COALESCE(CV.VALOR, 0) + COALESCE(PV.VALOR, 0)";
  // Each source's price is value over quantity, and the two prices then weigh the same: coupons at
  // 100 for 10 and orders at 60 for 5 give 10 and 12, so 11. When the result is not above zero the
  // query falls back to the product's own VALOR_VENDA.
  const std::string preco = MediaDe("CV.VP / NULLIF(CV.QP, 0)", "PV.VP / NULLIF(PV.QP, 0)");
  // The outer SELECT is needed because a select list cannot build on aliases of its own level.
  // With Inicial 10, EQTD_TRANSF 2, Compras 5, Vendas 4 and QTD_TRANSF 1, Estoque is 10 + 2 + 5 -
  // (4 + 1) = 12. A cost of 8 and a price of 10 give a margem of 25; without a cost above zero it
  // is 0, which also avoids dividing by zero.
  std::string sql =
      "SELECT L.*, COALESCE(Inicial, 0) + EQTD_TRANSF + Compras - (Vendas + QTD_TRANSF) AS Estoque,"
      " CASE WHEN COALESCE(VALOR_CUSTO_MEDIO, 0) > 0 THEN (VALOR_VENDA - VALOR_CUSTO_MEDIO) * 100.0 /"
      " VALOR_CUSTO_MEDIO ELSE 0 END AS margem, VendasVALOR - VendasCUSTO AS VendasLUCRO FROM ("
      "SELECT P.ID_GRUPO AS id_grupo, P.ID_GRUPO_GERAL AS id_grupo_geral, G.DESCRICAO AS DESC_SUBG,"
      " GG.DESCRICAO AS DESC_GRUPO, P.ID, P.DESCRICAO, P.REFERENCIA,"
      " CASE WHEN COALESCE(P.ENTRADA, 'LOJA') = 'LOJA' THEN COALESCE(CO.QTD, 0) ELSE 0 END AS Compras,"
      " SN.QTD AS Inicial, " + vendas + " AS Vendas, COALESCE(TR.SAIDA, 0) AS QTD_TRANSF,"
      " COALESCE(TR.ENTRADA, 0) AS EQTD_TRANSF,"
      " CASE WHEN COALESCE(" + preco + ", 0) > 0 THEN " + preco + " ELSE P.VALOR_VENDA END AS VALOR_VENDA, " +
      MediaDe("CV.CM", "PV.CM") + " AS VALOR_CUSTO_MEDIO, " + valor + " AS VendasVALOR,"
      " COALESCE(CV.CUSTO, 0) + COALESCE(PV.CUSTO, 0) AS VendasCUSTO"
      " FROM PRODUTOS P LEFT JOIN GRUPOSGERAL GG ON GG.ID = P.ID_GRUPO_GERAL"
      " LEFT JOIN GRUPOS G ON G.CODIGO = P.ID_GRUPO" +
      kMovimento + " WHERE P.ID IS NOT NULL AND COALESCE(P.TIPO, '') <> '2'";
  const QVariant grupo = cbxGrupoGeral->currentData(), subGrupo = cbxGrupo->currentData();
  if (subGrupo.isValid()) sql += " AND P.ID_GRUPO = :SUBGRUPO";
  if (grupo.isValid()) sql += " AND P.ID_GRUPO_GERAL = :GRUPO";
  const std::string descricao = eDITprODUTO->text().toUpper().toStdString();
  if (!descricao.empty()) sql += " AND UPPER(P.DESCRICAO) LIKE :DESCRICAO ESCAPE '\\'";
  // Unless all products are wanted, a product needs some movement: a worksheet row for PLANILHA,
  // otherwise a coupon, order, purchase or transfer. An opening quantity alone does not bring it
  // in.
  if (!CheckImprimeTudo->isChecked())
    sql += planilha ? " AND W.ID_PRODUTO IS NOT NULL"
                    : " AND (CV.ID_PRODUTO IS NOT NULL OR PV.ID_PRODUTO IS NOT NULL OR CO.FK_PRODUTO IS NOT NULL"
                      " OR TR.ID_PRODUTO IS NOT NULL)";
  sql += ") L";
  // The per-product query becomes the inner table, and the sums keep its column names. margem is a
  // plain average over the products: 20 and 40 give 30 whatever each one sold. The detailed form's
  // ORDER BY is added only in the other branch, since here the query is nested.
  if (simples)
    sql = "SELECT DESC_GRUPO, DESC_SUBG, SUM(Compras) AS Compras, SUM(Inicial) AS Inicial,"
          " SUM(QTD_TRANSF) AS QTD_TRANSF, SUM(EQTD_TRANSF) AS EQTD_TRANSF, SUM(Vendas) AS Vendas,"
          " SUM(Estoque) AS Estoque, SUM(VendasCUSTO) AS VendasCUSTO, SUM(VendasVALOR) AS VendasVALOR,"
          " SUM(VendasLUCRO) AS VendasLUCRO, AVG(margem) AS margem FROM (" +
          sql + ") S GROUP BY DESC_GRUPO, DESC_SUBG ORDER BY DESC_GRUPO, DESC_SUBG";
  else
    sql += " ORDER BY id_grupo_geral, id_grupo, DESCRICAO, ID";

  sqlRelatorio.Close();
  sqlRelatorio.SetSQL(sql);
  // These five parameters are in the text with every filter setting, so they are bound without a
  // test. D1 and D2 are both inside the period, and D1 also picks the opening snapshot by
  // equality; T1 and T2 serve the columns compared with >= and <.
  sqlRelatorio.ParamByName("D1").SetAsDate(Inicio());
  sqlRelatorio.ParamByName("D2").SetAsDate(DataDe(data2->date()));
  sqlRelatorio.ParamByName("T1").SetAsDateTime(Inicio());
  sqlRelatorio.ParamByName("T2").SetAsDateTime(FimExclusivo());
  sqlRelatorio.ParamByName("EMPRESA").SetAsInteger(dm_.FEmpresa);
  if (subGrupo.isValid()) sqlRelatorio.ParamByName("SUBGRUPO").SetAsInteger(subGrupo.toLongLong());
  if (grupo.isValid()) sqlRelatorio.ParamByName("GRUPO").SetAsInteger(grupo.toLongLong());
  if (!descricao.empty()) sqlRelatorio.ParamByName("DESCRICAO").SetAsString(LikeInicio(descricao));
  sqlRelatorio.Open();
}

void TFrmRelEstoqueContabil::ImprimirRelatorio() {
  // A period starting today needs today's snapshot.
  dm_.SalvarEstoque();
  // The spreadsheet takes the detailed list, whatever "Relatório" says.
  const bool simples = OpTipo->currentIndex() == 1 && xpTipo != "Excel";
  // The query is opened again even if typing already opened it, so the print uses the boxes as
  // they stand now. It must follow SalvarEstoque, because the opening quantity is read from
  // PRODUTOS_MES at this point.
  MontarLista(simples);
  const double w = Largura();
  if (simples) {
    QrTitulo->Text = "Relatório Estoque Contábil Simples de " + TextoData1() + " até " + TextoData2();
    const TLayout layout{{{"Grupo", "=DESC_GRUPO + ' ' + DESC_SUBG", 0, 80},
                          {"Entrada", "Compras", 82, 22, kMascaraValor, true},
                          {"Inicial", "Inicial", 106, 22, kMascaraValor, true},
                          {"Saidas", "Vendas", 130, 22, kMascaraValor, true},
                          {"Final", "Estoque", 154, 22, kMascaraValor, true},
                          {"Total Custo", "VendasCUSTO", 178, 26, kMascaraComSinal, true, true},
                          {"Total Venda", "VendasVALOR", 206, 26, kMascaraComSinal, true, true},
                          {"% Lucro", "margem", 234, 20, kMascaraComSinal, true},
                          {"Lucro", "VendasLUCRO", 256, w - 256, kMascaraComSinal, true, true}},
                         {}, {}, {}, kMascaraValor, "Total Geral"};
    MontarLayout(layout);
    ppReport1.Summary.AddExpression({60, 0.5, 60, 5}, "'Quantide Geral: ' + Count()").Font.Size = 8;
    // Called after the count is added, so that RotularSomas moves it down together with the sums
    // and they stay level.
    RotularSomas(ppReport1.Summary, layout.Colunas, {"R$ TOTAL CUSTO", "R$ TOTAL VENDA", "R$ TOTAL LUCRO"});
  } else {
    QrTitulo->Text = "Relatório Estoque Contábil de " + TextoData1() + " até " + TextoData2();
    std::vector<TColuna> colunas;
    double x = 0;
    // Places columns from left to right with a gap of 1: ID at 0 is 14 wide, so DESCRICAO starts
    // at 15 and, being 56 wide, puts Compras at 72. x is held by reference, so the calls below
    // must stay in printing order.
    const auto coluna = [&](const char* titulo, const char* campo, double largura, const char* mascara = "",
                            bool total = false) {
      colunas.emplace_back(titulo, campo, x, largura, mascara, *mascara != 0, total);
      x += largura + 1;
    };
    coluna("Código", "ID", 14);
    coluna("Produto", "DESCRICAO", 56);
    coluna("Entrada", "Compras", 16, kMascaraValor);
    coluna("Inicial", "Inicial", 16, kMascaraValor);
    coluna("- Transf", "QTD_TRANSF", 16, kMascaraValor);
    coluna("+ Transf", "EQTD_TRANSF", 16, kMascaraValor);
    coluna("Saidas", "Vendas", 16, kMascaraValor);
    coluna("Final", "Estoque", 16, kMascaraValor);
    coluna("V. Custo", "VALOR_CUSTO_MEDIO", 16, kMascaraComSinal);
    coluna("Total Custo", "VendasCUSTO", 19, kMascaraComSinal, true);
    coluna("V. Venda", "VALOR_VENDA", 16, kMascaraComSinal);
    coluna("Total Venda", "VendasVALOR", 19, kMascaraComSinal, true);
    coluna("% Lucro", "margem", 14, kMascaraComSinal);
    // Takes what is left of the page: the thirteen columns before it leave x at 263, so widening
    // one of them narrows this one, and w must stay above 263.
    coluna("Lucro", "VendasLUCRO", w - x, kMascaraComSinal, true);
    // The break watches the group names while the rows are sorted by the group ids, which brings a
    // sub-group's products together under one heading.
    MontarLayout({colunas, "DESC_GRUPO + ' / ' + DESC_SUBG",
                  "'Grupo: ' + DESC_GRUPO + '     Sub-Grupo: ' + DESC_SUBG", "Total por Grupo", kMascaraValor, "Total Geral"});
    Grupo().Footer.AddExpression({60, 0.5, 60, 5}, "'Quantidade por Grupo: ' + Count()").Font.Size = 8;
    ppReport1.Summary.AddExpression({60, 0.5, 60, 5}, "'Quantide Geral: ' + Count()").Font.Size = 8;
  }
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

}  // namespace reports
