/*
 * Three queries over the same period feed one report: products sold, sales per seller and totals
 * per tender. The constructor adds the sections for sellers and tenders once, while the product
 * layout goes into the main section at every print. ImprimirRelatorio sets and opens all three
 * queries, then SomarPagos walks the tenders to work out the net total, which reaches the footer
 * through the report variable TOTAL_LIQUIDO. A cashier opening limits products and sellers but not
 * tenders.
 */
#include "reports/screens/FrmRelVendasOS.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cctype>
#include <memory>

#include "core/Exec.h"
#include "core/dm.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Section.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Strings.h"
#include "reports/screens/FrmRelComissaoOS.h"
#include "sales/dmpedido.h"

namespace reports {

namespace {

// A tender paid with a credit note, in any letter case.
bool PagoComNota(const std::string& descricao) {
  // Only the first four letters count, so "Nota de Crédito" matches and so does any other
  // description that begins this way. substr accepts shorter and empty texts, which simply do not
  // match.
  std::string inicio = descricao.substr(0, 4);
  // Accented letters can be negative as char, and std::toupper is undefined for such values; hence
  // the step through unsigned char.
  for (char& c : inicio) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return inicio == "NOTA";
}

}  // namespace

TFrmRelVendasOS::TFrmRelVendasOS(core::Tdm& dm, QWidget* parent)
    : TRelatorioGerencial(dm, parent), sqlvendedor(dm.RESTDataBase, "sqlvendedor"), sqlPagos(dm.RESTDataBase, "sqlPagos") {
  setWindowTitle(QString::fromUtf8("Relatório de Vendas"));
  AdicionarPeriodo();
  lblCaixa = new QLabel(QString::fromUtf8("Nº Caixa"), pFiltro);
  EditCaixa = NovaCaixa("EditCaixa", false, 80);
  btnPesquisaCliente = NovoBotaoFiltro("btnPesquisaCliente", "F2");
  for (QWidget* w : std::initializer_list<QWidget*>{lblCaixa, EditCaixa, btnPesquisaCliente}) LayoutFiltro->addWidget(w);
  LayoutFiltro->addStretch();
  // Connects the button and also gives the base class the field its F2 key fills.
  LigarPesquisaCaixa(EditCaixa, btnPesquisaCliente);
  MontarSecoes();
}

// The opening field is used only when the order module exists and FCaixaturnoPV is set. It is
// cleared before that is decided, because ImprimirRelatorio reads its text even while it is
// hidden, and an old number would go on filtering.
void TFrmRelVendasOS::FormShow() {
  TRelatorioGerencial::FormShow();
  const bool porTurno = sales::dmpedido && sales::dmpedido->FCaixaturnoPV;
  for (QWidget* w : std::initializer_list<QWidget*>{lblCaixa, EditCaixa, btnPesquisaCliente}) w->setVisible(porTurno);
  EditCaixa->clear();
  if (!porTurno) return;
  const int caixa = dm_.GetCaixaAberto(dm_.FIDUsuario);
  // Proposes the opening found for the current user; a result of 0 or less leaves the field empty,
  // which means all openings.
  if (caixa > 0) EditCaixa->setText(QString::number(caixa));
}

// Runs once, from the constructor, since every call would add the two sections again. The data
// sets are registered first, under the names the sections refer to.
void TFrmRelVendasOS::MontarSecoes() {
  const double w = Largura();
  ppReport1.AddDataSet("sqlvendedor", std::make_unique<report::TDataSetSource>(sqlvendedor));
  ppReport1.AddDataSet("sqlPagos", std::make_unique<report::TDataSetSource>(sqlPagos));
  // Uses only the columns and the Resumo title of the layout; the group entries are ignored here.
  // Somas puts the totals in the section's own footer, not in the report summary.
  const auto secao = [&](const char* dados, const TLayout& layout) -> report::TSection& {
    report::TSection& s = ppReport1.AddSection(dados);
    s.Name = dados;
    MontarColunas(s, layout.Colunas);
    // Apart from the section above.
    s.ColumnHeader.Height += 4;
    // The elements move down by the 4 the band has grown, so the extra space lies above the
    // titles.
    for (const auto& e : s.ColumnHeader.Elements()) e->Bounds.Top += 4;
    Somas(layout, s.Footer, layout.Resumo);
    return s;
  };
  // "Qtd." and "Trocas" lack the final true, so the footer sums only TOTAL.
  secao("sqlvendedor", {{{"Código", "ID", 0, 20},
                         {"Vendedor", "NOME", 22, 90},
                         {"Qtd.", "QTD", 115, 22, kMascaraValor, true},
                         {"Trocas", "TROCAS", 140, 25, kMascaraValor, true},
                         {"TOTAL", "TOTAL", w - 30, 30, kMascaraValor, true, true}},
                        {}, {}, {}, {}, "TOTAL"});
  report::TSection& pagos = secao("sqlPagos", {{{"Descrição", "DESCRICAO", 0, 100},
                                                {"TOTAL", "TOTAL", w - 30, 30, kMascaraValor, true, true}},
                                               {}, {}, {}, {}, "TOTAL"});
  // The net line goes below the sums, so it must be added after Somas, which starts the band anew.
  // Somas leaves a height of 6; the line starts at 7 and the band ends at 13.
  report::TBand& rodape = pagos.Footer;
  const double topo = rodape.Height + 1;
  rodape.AddText({0, topo, 100, 5}, "TOTAL LIQUIDO - DEVOLUÇÕES").Font.Bold = true;
  report::TExpressionElement& liquido = rodape.AddExpression({w - 40, topo, 40, 5}, "TOTAL_LIQUIDO", kMascaraValor);
  liquido.Name = "vlTotalLiquido";
  liquido.Font.Bold = true;
  liquido.HAlign = report::THAlign::Right;
  rodape.Height = topo + 6;
  // Gives the footer expression a value before SomarPagos sets the real one.
  ppReport1.SetVariable("TOTAL_LIQUIDO", rtl::Variant(0.0));
}

// Reads sqlPagos, which must be open, and leaves it on its first row for the report. With
// "Dinheiro" 100 and "Nota de Crédito" 30, FTotalGeral is 130, FValorNota 30 and TOTAL_LIQUIDO
// 100. Adding in Currency keeps the rounding errors of double out of the sums.
void TFrmRelVendasOS::SomarPagos() {
  rtl::Currency geral, nota;
  for (sqlPagos.First(); !sqlPagos.Eof(); sqlPagos.Next()) {
    const rtl::Currency total = rtl::Currency::FromDouble(sqlPagos.FieldByName("TOTAL").AsFloat());
    geral += total;
    if (PagoComNota(sqlPagos.FieldByName("DESCRICAO").AsString())) nota += total;
  }
  sqlPagos.First();
  FTotalGeral = geral.ToDouble();
  FValorNota = nota.ToDouble();
  ppReport1.SetVariable("TOTAL_LIQUIDO", rtl::Variant((geral - nota).ToDouble()));
}

// Prepares the three statements, binds them in one loop, and adds up the tenders before printing.
// An opening that is not a number ends the print with a message and leaves the previous results as
// they were.
void TFrmRelVendasOS::ImprimirRelatorio() {
  long long caixa = 0;
  const std::string textoCaixa = rtl::Trim(EditCaixa->text().toStdString());
  if (!textoCaixa.empty() && !Numero(EditCaixa->text(), caixa)) {
    core::TExec::ShowMess("Nº Caixa inválido: " + textoCaixa, "Aviso", {"OK"}, core::MessAviso);
    EditCaixa->setFocus();
    return;
  }
  const bool porCaixa = !textoCaixa.empty();
  // The coupons of one opening are those its orders were closed with.
  const std::string itens =
      "(" +
      ItensVendidos(false, "", porCaixa ? " AND Q.ID_CAIXA = :CAIXA" : "",
                    porCaixa ? " AND EXISTS (SELECT 1 FROM QX_PEDIDO O2 WHERE O2.ID_CAIXA = :CAIXA"
                               " AND O2.COO = C.COO AND O2.SERIAL = C.SERIAL)"
                             : "") +
      ") R";
  // TIPOPRODUTO leads the order because the layout breaks its groups on it; unsorted kinds would
  // give the same heading several times.
  sqlRelatorio.Close();
  sqlRelatorio.SetSQL("SELECT TIPOPRODUTO, ID_PRODUTO AS ID, DESCRICAO, SUM(QTD) AS QTD, SUM(TOTAL) AS TOTAL FROM " +
                      itens + " GROUP BY TIPOPRODUTO, ID_PRODUTO, DESCRICAO ORDER BY TIPOPRODUTO, DESCRICAO, ID_PRODUTO");
  // A sale's exchanges shared among its items by value: each is deducted once.
  sqlvendedor.Close();
  // COALESCE counts an item without exchange as 0; a null would make the whole difference null and
  // SUM would skip the sale. A TOTAL of 100 with a TROCA of 20 enters as 80.
  sqlvendedor.SetSQL("SELECT ID_VENDEDOR AS ID, NOME, SUM(QTD) AS QTD, SUM(COALESCE(TROCA, 0)) AS TROCAS,"
                     " SUM(TOTAL - COALESCE(TROCA, 0)) AS TOTAL FROM " +
                     itens + " GROUP BY ID_VENDEDOR, NOME ORDER BY NOME, ID_VENDEDOR");
  // The tenders cover the whole period, whatever the opening.
  sqlPagos.Close();
  // UNION ALL keeps payments that look alike. Grouping comes after the union, so a tender used on
  // both sides gets one line: 50 on orders and 70 on coupons give 120.
  sqlPagos.SetSQL(
      "SELECT DESCRICAO, SUM(VALOR) AS TOTAL FROM ("
      "SELECT F.DESCRICAO, F.VALOR FROM QX_PEDIDO_FPG F"
      " INNER JOIN QX_PEDIDO Q ON Q.ID = F.ID AND Q.TIPO_PEDIDO = F.TIPO_PEDIDO"
      " WHERE COALESCE(Q.CANCELADO, 'N') <> 'S' AND Q.DATA_EMISSAO IS NULL"
      " AND Q.DATA_PAG >= :T1 AND Q.DATA_PAG < :T2 AND Q.ID_CONTRIBUINTE = :EMPRESA"
      " UNION ALL SELECT F.DESCRICAO, F.VALOR FROM CF_CUPOM_FPG F"
      " INNER JOIN CF_CUPOM C ON C.COO = F.COO AND C.SERIAL = F.SERIAL INNER JOIN CAIXA X ON X.ID = C.ID_CAIXA"
      " WHERE COALESCE(C.CANCELADO, 'N') <> 'S' AND COALESCE(F.CANCELADO, 'N') <> 'S'"
      " AND C.DATA_MOVIMENTO BETWEEN :D1 AND :D2 AND X.ID_CONTRIBUINTE = :EMPRESA"
      ") P GROUP BY DESCRICAO ORDER BY DESCRICAO");
  for (db::TQuery* q : {&sqlRelatorio, &sqlvendedor, &sqlPagos}) {
    q->ParamByName("D1").SetAsDate(Inicio());
    q->ParamByName("D2").SetAsDate(DataDe(data2->date()));
    q->ParamByName("T1").SetAsDateTime(Inicio());
    q->ParamByName("T2").SetAsDateTime(FimExclusivo());
    q->ParamByName("EMPRESA").SetAsInteger(dm_.FEmpresa);
    // The tenders statement has no :CAIXA, so it is left out here.
    if (porCaixa && q != &sqlPagos) q->ParamByName("CAIXA").SetAsInteger(caixa);
    q->Open();
  }
  // Must follow the loop, as it reads the opened tenders, and precede the print, as the footer
  // shows its result.
  SomarPagos();

  QrTitulo->Text = "Relatório de Vendas do período de " + TextoData1() + " e " + TextoData2();
  if (porCaixa)
    QrTitulo->Text += " Caixa Nº " + textoCaixa + " - " + dm_.GetUsuarioCaixa(static_cast<int>(caixa));
  // Changes the main section only; the sections for sellers and tenders keep their columns. The
  // kind is both group and heading, each with its subtotal, and the empty last entry means no
  // grand total.
  MontarLayout({{{"Código", "ID", 0, 20},
                 {"Descrição", "DESCRICAO", 22, 110},
                 {"Qtd.", "QTD", 135, 25, kMascaraValor, true, true},
                 {"TOTAL", "TOTAL", Largura() - 30, 30, kMascaraValor, true, true}},
                "TIPOPRODUTO",
                "TIPOPRODUTO",
                "TOTAL",
                {},
                {}});
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

}  // namespace reports
