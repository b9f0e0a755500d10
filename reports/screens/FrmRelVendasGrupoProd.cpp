/*
 * Sales of a period from coupon items and paid orders are brought together in one UNION ALL, which
 * three layouts then sum per product, per sub-group or per day. FormShow refills the group lists
 * and sets the discount back to 0, and Ctrl+F5 changes that discount for the prints that follow.
 * ImprimirRelatorio turns the filter fields into SQL conditions, binds them, opens sqlRelatorio
 * and sums its TOTAL. Only then does it build the layout and hand over to the filter form's print,
 * since the daily percentages need that sum as the report variable FTOTAL.
 */
#include "reports/screens/FrmRelVendasGrupoProd.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/Exec.h"
#include "core/dm.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/InputQuery.h"

namespace reports {

namespace {

// The first entry is blank and carries an invalid QVariant, which ImprimirRelatorio reads through
// isValid() as "no filter". The statement must return DESCRICAO and the column named by chave,
// whose integer value becomes the item data.
void CarregarCombo(core::Tdm& dm, QComboBox* combo, const std::string& sql, const char* chave) {
  combo->clear();
  combo->addItem(QString(), QVariant());
  db::TQuery lista(dm.RESTDataBase);
  lista.SetSQL(sql);
  lista.Open();
  for (lista.First(); !lista.Eof(); lista.Next())
    combo->addItem(QString::fromStdString(lista.FieldByName("DESCRICAO").AsString()),
                   QVariant::fromValue(static_cast<qlonglong>(lista.FieldByName(chave).AsInteger())));
}

}  // namespace

TFrmRelVendasGrupoProd::TFrmRelVendasGrupoProd(core::Tdm& dm, QWidget* parent) : TRelatorioGerencial(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de rangking de vendas por grupo"));
  // These go before the shared titles of TituloDoCampo, which would label DESCRICAO as "Descrição"
  // and has no entry for DESCRICAO_2.
  TitulosProprios({{"DESCRICAO", "Produto"}, {"DESCRICAO_2", "Grupo"}});
  AdicionarPeriodo();
  const auto rotulo = [this](const char* texto) { return new QLabel(QString::fromUtf8(texto), pFiltro); };
  const auto combo = [this](const char* nome, QStringList itens) {
    auto* c = new QComboBox(pFiltro);
    c->setObjectName(nome);
    c->addItems(itens);
    return c;
  };
  EditCaixa = NovaCaixa("EditCaixa", false, 80);
  btnPesquisaCliente = NovoBotaoFiltro("btnPesquisaCliente", "F2");
  LigarPesquisaCaixa(EditCaixa, btnPesquisaCliente);
  // The position of each entry is its meaning: ImprimirRelatorio compares the index with 0 and 1
  // and takes any other as "Por Dia". New entries or another order need the same change there.
  opRel = combo("opRel", {QStringLiteral("Detalhado"), QStringLiteral("Simples"), QStringLiteral("Por Dia")});
  opRel->setCurrentIndex(1);
  // The entries stand in the order of the ordem array in ImprimirRelatorio, which is indexed by
  // the position chosen here.
  cbxOrdem = combo("cbxOrdem", {QStringLiteral("Mais Vendido"), QString::fromUtf8("Código"),
                                QString::fromUtf8("Descrição")});
  for (QWidget* w : std::initializer_list<QWidget*>{rotulo("N° Caixa"), EditCaixa, btnPesquisaCliente,
                                                    rotulo("Opção de Relatório"), opRel, rotulo("Ordenar Por"),
                                                    cbxOrdem})
    LayoutFiltro->addWidget(w);
  LayoutFiltro->addStretch();
  QHBoxLayout* segunda = NovaLinhaFiltro();
  // Both lists start empty because FormShow loads them from the database each time the screen is
  // shown.
  cbxGrupoGeral = combo("cbxGrupoGeral", {});
  cbxGrupo = combo("cbxGrupo", {});
  for (QWidget* w : std::initializer_list<QWidget*>{rotulo("Grupo"), cbxGrupoGeral, rotulo("Sub-Grupo"), cbxGrupo})
    segunda->addWidget(w);
  segunda->addStretch();
}

// Reloading the lists also puts both back on their blank first entry, so a reopened screen starts
// with no group filter and no discount.
void TFrmRelVendasGrupoProd::FormShow() {
  TRelatorioGerencial::FormShow();
  FDesconto = 0;
  CarregarCombo(dm_, cbxGrupoGeral, "SELECT ID, DESCRICAO FROM GRUPOSGERAL ORDER BY DESCRICAO", "ID");
  CarregarCombo(dm_, cbxGrupo, "SELECT CODIGO, DESCRICAO FROM GRUPOS ORDER BY DESCRICAO", "CODIGO");
}

// The base class goes first because it answers F2 for the cashier opening; a key it has handled is
// not looked at again. Ctrl may be held together with other modifiers.
void TFrmRelVendasGrupoProd::FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) {
  TRelatorioGerencial::FormKeyDown(Key, Shift, Handled);
  if (Handled || Key != kF5 || !(Shift & Qt::ControlModifier)) return;
  Handled = true;
  InformarDesconto();
}

// The prompt starts at 0,00 and not at the percentage in force, so confirming it unchanged takes
// the discount away.
void TFrmRelVendasGrupoProd::InformarDesconto() {
  QString texto = QStringLiteral("0,00");
  if (!ui::InputQuery(QStringLiteral("Informar Desconto"), QStringLiteral("Percentual do Desconto (%)"), texto, this))
    return;
  double percentual = 0;
  FDesconto = rtl::TryStrToFloat(rtl::Trim(texto.toStdString()), percentual) ? percentual : 0;
}

// All three layouts read the same union under the alias U and differ only in grouping, order and
// columns. An invalid cashier number stops the print before any query is touched.
void TFrmRelVendasGrupoProd::ImprimirRelatorio() {
  long long caixa = 0;
  const std::string textoCaixa = rtl::Trim(EditCaixa->text().toStdString());
  // An empty field means all cashier openings; only a text that is filled and not a whole number
  // is refused.
  if (!textoCaixa.empty() && !Numero(EditCaixa->text(), caixa)) {
    core::TExec::ShowMess("N° Caixa inválido: " + textoCaixa, "Aviso", {"OK"}, core::MessAviso);
    EditCaixa->setFocus();
    return;
  }
  const QVariant grupo = cbxGrupoGeral->currentData(), subGrupo = cbxGrupo->currentData();
  std::string grupos;
  // The text is appended to both halves of the union, so coupons and orders are limited alike. The
  // parameter exists in the statement only when the group is chosen, which is why it is bound
  // under the same test further down.
  if (grupo.isValid()) grupos += " AND P.ID_GRUPO_GERAL = :GRUPO";
  if (subGrupo.isValid()) grupos += " AND P.ID_GRUPO = :SUBGRUPO";
  // One cashier opening limits coupons and orders alike, each by its own.
  const std::string caixaCupom = textoCaixa.empty() ? "" : " AND C.ID_CAIXA = :CAIXA";
  const std::string caixaPedido = textoCaixa.empty() ? "" : " AND Q.ID_CAIXA = :CAIXA";
  const std::string colunas =
      "P.ID, P.DESCRICAO, P.ID_GRUPO_GERAL, GG.DESCRICAO AS DESC_GERAL, P.ID_GRUPO, G.DESCRICAO AS DESCRICAO_2";
  // The LEFT JOINs keep sales of products that have no group or sub-group; INNER JOINs there would
  // drop them from the totals.
  const std::string produto =
      " INNER JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO LEFT JOIN GRUPOSGERAL GG ON GG.ID = P.ID_GRUPO_GERAL"
      " LEFT JOIN GRUPOS G ON G.CODIGO = P.ID_GRUPO";
  // The first SELECT names the columns DIA, VALOR and QTD for both halves, so the second must keep
  // the same order. UNION ALL is needed because a plain UNION would merge equal sale lines into
  // one. The discount touches coupon items only: with 10 percent, a VALOR_LIQ of 200 gives 200 -
  // 10 / 100 * 200 = 180. Orders are those without DATA_EMISSAO, placed on the day of DATA_PAG.
  const std::string uniao =
      "SELECT " + colunas + ", C.DATA_MOVIMENTO AS DIA,"
      " I.VALOR_LIQ - CAST(:DESCONTO AS DOUBLE PRECISION) / 100 * I.VALOR_LIQ AS VALOR, I.QTD"
      " FROM CF_CUPOM_ITEM I INNER JOIN CF_CUPOM C ON C.COO = I.COO AND C.SERIAL = I.SERIAL"
      " INNER JOIN CAIXA X ON X.ID = C.ID_CAIXA" + produto +
      " WHERE COALESCE(C.CANCELADO, 'N') <> 'S' AND COALESCE(I.CANCELADO, 'N') <> 'S'"
      " AND C.DATA_MOVIMENTO BETWEEN :D1 AND :D2 AND X.ID_CONTRIBUINTE = :EMPRESA" + caixaCupom + grupos +
      " UNION ALL SELECT " + colunas + ", " + dm_.Conexao.SQLDialect().DateOf("Q.DATA_PAG") +
      ", I.TOTAL, I.QTD FROM QX_PEDIDO_ITEM I INNER JOIN QX_PEDIDO Q ON Q.ID = I.ID AND Q.TIPO_PEDIDO = I.TIPO_PEDIDO" +
      produto +
      " WHERE COALESCE(Q.CANCELADO, 'N') <> 'S' AND COALESCE(I.CANCELADO, 'N') <> 'S' AND Q.DATA_EMISSAO IS NULL"
      " AND Q.DATA_PAG >= :T1 AND Q.DATA_PAG < :T2 AND Q.ID_CONTRIBUINTE = :EMPRESA" + caixaPedido + grupos;

  const std::string prefixo = textoCaixa.empty() ? "" : "N° CAIXA " + textoCaixa + " ";
  const std::string periodo = prefixo + "de " + TextoData1() + " até " + TextoData2();
  const double w = Largura();
  const int opcao = opRel->currentIndex();
  std::string sql;
  TLayout layout;
  if (opcao == 0) {
    // Indexed by cbxOrdem, with std::max turning "nothing selected" (-1) into the first order. The
    // choice sorts only within a sub-group, as the group names lead the ORDER BY, and ID settles
    // ties. This layout alone leaves out products whose summed quantity is not above zero, so its
    // totals can differ from the other two.
    const char* ordem[] = {"QTD DESC, ID", "ID", "DESCRICAO, ID"};
    // One line per product, its coupon and order sales together.
    sql = "SELECT ID, DESCRICAO, ID_GRUPO_GERAL, DESC_GERAL, ID_GRUPO, DESCRICAO_2, SUM(QTD) AS QTD,"
          " SUM(VALOR) AS TOTAL FROM (" + uniao +
          ") U GROUP BY ID, DESCRICAO, ID_GRUPO_GERAL, DESC_GERAL, ID_GRUPO, DESCRICAO_2 HAVING SUM(QTD) > 0"
          " ORDER BY DESC_GERAL, DESCRICAO_2, " + ordem[std::max(0, cbxOrdem->currentIndex())];
    QrTitulo->Text = "Relatório de vendas por grupo " + periodo;
    // The group expression joins both names, so sub-groups of the same name under different groups
    // still break apart. It works because the statement is sorted by the same two names.
    layout = {{{"Código", "ID", 0, 20},
               {"Descrição", "DESCRICAO", 22, 100},
               {"Quantidade", "QTD", 125, 30, kMascaraComSinal, true, true},
               {"Total Venda", "TOTAL", w - 35, 35, kMascaraComSinal, true, true}},
              "DESC_GERAL + ' / ' + DESCRICAO_2",
              "'Grupo: ' + DESC_GERAL + '     Sub-Grupo: ' + DESCRICAO_2",
              "Totais por Grupo", kMascaraComSinal, "Totais Gerais"};
  } else if (opcao == 1) {
    // ID_GRUPO takes part in the grouping but is not shown, so two sub-groups with the same name
    // stay two lines.
    sql = "SELECT ID_GRUPO_GERAL, DESC_GERAL, DESCRICAO_2, SUM(QTD) AS QTD, SUM(VALOR) AS TOTAL FROM (" + uniao +
          ") U GROUP BY ID_GRUPO_GERAL, DESC_GERAL, ID_GRUPO, DESCRICAO_2 ORDER BY DESC_GERAL, DESCRICAO_2";
    QrTitulo->Text = "Relatório de vendas por grupo Simples " + periodo;
    // The leading "=" makes the column an expression over two fields. The three empty entries mean
    // no group heading and no group footer, only the grand total.
    layout = {{{"Código", "ID_GRUPO_GERAL", 0, 20},
               {"Grupo", "=DESC_GERAL + ' ' + DESCRICAO_2", 22, 100},
               {"Quantidade", "QTD", 125, 30, kMascaraComSinal, true, true},
               {"Total Venda", "TOTAL", w - 35, 35, kMascaraComSinal, true, true}},
              {}, {}, {}, kMascaraComSinal, "Totais Gerais"};
  } else {
    const db::Dialect& d = dm_.Conexao.SQLDialect();
    // The array position is the weekday number the CASE compares with, so DatePart must count from
    // 0 for Sunday: 0 gives "Domingo", 6 gives "Sábado".
    std::string dia = "CASE " + d.DatePart(db::TDatePart::DayOfWeek, "DIA");
    const char* nomes[] = {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};
    for (int i = 0; i < 7; ++i) dia += " WHEN " + std::to_string(i) + " THEN '" + nomes[i] + "'";
    // Sorting by position 1 uses the date. The name DIA now also stands for the weekday text,
    // which would sort by its letters.
    sql = "SELECT DIA AS DATA_MOVIMENTO, " + dia + " END AS DIA, SUM(QTD) AS QTD, SUM(VALOR) AS TOTAL FROM (" + uniao +
          ") U GROUP BY DIA ORDER BY 1";
    QrTitulo->Text = "Relatório de vendas por dia " + periodo;
    // The percentage is the day's share of FTOTAL: 250 out of 1000 gives 250 * 100 / 1000 = 25.
    // The test for FTOTAL > 0 avoids a division by zero when nothing was sold.
    layout = {{{"Data", "DATA_MOVIMENTO", 0, 25, "dd/mm/yyyy"},
               {"Dia", "DIA", 27, 30},
               {"Quantidade", "QTD", 70, 30, kMascaraComSinal, true, true},
               {"Total Venda", "TOTAL", 105, 35, kMascaraComSinal, true, true},
               {"Percentual", "=IIf(FTOTAL > 0, FormatFloat('###,###,##0.00', TOTAL * 100 / FTOTAL), '0,00') + '%'",
                145, 35, {}, true}},
              {}, {}, {}, kMascaraComSinal, "Totais Gerais"};
  }
  sqlRelatorio.Close();
  sqlRelatorio.SetSQL(sql);
  // Coupons are compared by date with both ends included, orders by moment with the end excluded.
  // For the 1st to the 3rd, D2 is the 3rd and T2 is the 4th at midnight, so an order paid on the
  // 3rd at 18:00 still counts.
  sqlRelatorio.ParamByName("D1").SetAsDate(Inicio());
  sqlRelatorio.ParamByName("D2").SetAsDate(DataDe(data2->date()));
  sqlRelatorio.ParamByName("T1").SetAsDateTime(Inicio());
  sqlRelatorio.ParamByName("T2").SetAsDateTime(FimExclusivo());
  sqlRelatorio.ParamByName("EMPRESA").SetAsInteger(dm_.FEmpresa);
  sqlRelatorio.ParamByName("DESCONTO").SetAsFloat(FDesconto);
  // These three parameters are bound under the same tests that put them in the statement.
  if (!textoCaixa.empty()) sqlRelatorio.ParamByName("CAIXA").SetAsInteger(caixa);
  if (grupo.isValid()) sqlRelatorio.ParamByName("GRUPO").SetAsInteger(grupo.toLongLong());
  if (subGrupo.isValid()) sqlRelatorio.ParamByName("SUBGRUPO").SetAsInteger(subGrupo.toLongLong());
  sqlRelatorio.Open();
  // The sum is taken in a pass of its own because every daily line already needs it for its
  // percentage. The query then goes back to its first row for the report.
  double total = 0;
  for (sqlRelatorio.First(); !sqlRelatorio.Eof(); sqlRelatorio.Next()) total += sqlRelatorio.FieldByName("TOTAL").AsFloat();
  sqlRelatorio.First();
  ppReport1.SetVariable("FTOTAL", rtl::Variant(total));
  MontarLayout(layout);
  if (opcao == 2) {
    // Added after MontarLayout, which replaces the summary band and would discard it. Position and
    // width are those of the "Percentual" column.
    report::TBand& resumo = ppReport1.Summary;
    resumo.AddText({145, 0.5, 35, 5}, "100%").HAlign = report::THAlign::Right;
  }
  std::string filtro;
  if (grupo.isValid()) filtro = "GRUPO: " + cbxGrupoGeral->currentText().toStdString();
  if (subGrupo.isValid()) filtro += " SUB-GRUPO: " + cbxGrupo->currentText().toStdString();
  // Trim removes the leading blank when only the sub-group is chosen. An empty text is passed on
  // as well, so the filter of an earlier print does not stay in the title.
  LinhaFiltro(rtl::Trim(filtro));
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

}  // namespace reports
