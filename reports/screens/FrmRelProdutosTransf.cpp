/*
 * Prints the rows of PRODUTOS_TRANSF for a period, narrowed by origin and destination, one line
 * per row with the stock before, the quantity moved and the stock after. The constructor builds
 * the filter boxes once. Each ImprimirRelatorio run then reads them afresh, reopens the query,
 * sets the title and columns, and hands over to the base class last.
 */
#include "reports/screens/FrmRelProdutosTransf.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/dm.h"

namespace reports {

TFrmRelProdutosTransf::TFrmRelProdutosTransf(core::Tdm& dm, QWidget* parent) : TRelatorioGerencial(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de transferência de produtos"));
  TitulosProprios({{"DESCRICAO", "Produto"}});
  AdicionarPeriodo();
  EditO = NovaCaixa("EditO", false, 120);
  EDitD = NovaCaixa("EDitD", false, 120);
  for (QWidget* w : std::initializer_list<QWidget*>{new QLabel(QStringLiteral("Origem"), pFiltro), EditO,
                                                    new QLabel(QStringLiteral("Destino"), pFiltro), EDitD})
    LayoutFiltro->addWidget(w);
  LayoutFiltro->addStretch();
  // The columns need the wide page: the fixed ones run up to 254, and the last takes only what is
  // left.
  Paisagem();
}

void TFrmRelProdutosTransf::ImprimirRelatorio() {
  sqlRelatorio.Close();
  // COALESCE turns a null origin or destination into empty text, which a pattern of just % still
  // matches; a bare null would drop the row under any pattern.
  sqlRelatorio.SetSQL("SELECT * FROM PRODUTOS_TRANSF WHERE DATA >= :T1 AND DATA < :T2"
                      " AND UPPER(COALESCE(ORIGEM, '')) LIKE :ORIGEM ESCAPE '\\'"
                      " AND UPPER(COALESCE(DESTINO, '')) LIKE :DESTINO ESCAPE '\\' ORDER BY DATA, HORA, ID");
  sqlRelatorio.ParamByName("T1").SetAsDateTime(Inicio());
  sqlRelatorio.ParamByName("T2").SetAsDateTime(FimExclusivo());
  // UPPER in the SQL and toUpper here make the match ignore case, so the two must stay paired.
  sqlRelatorio.ParamByName("ORIGEM").SetAsString(LikeInicio(EditO->text().toUpper().toStdString()));
  sqlRelatorio.ParamByName("DESTINO").SetAsString(LikeInicio(EDitD->text().toUpper().toStdString()));
  sqlRelatorio.Open();
  QrTitulo->Text = "Relatório de transferência de produtos de " + TextoData1() + " a " + TextoData2();
  const double w = Largura();
  // The numbers are left edge and width; with a Largura() of 277, "Usuário" would get 277 - 254 =
  // 23.
  MontarLayout({{{"Data", "DATA", 0, 22, "dd/mm/yyyy"},
                 {"Hora", "HORA", 24, 14, "hh:nn"},
                 {"Produto", "DESCRICAO", 40, 80},
                 {"Origem", "ORIGEM", 122, 28},
                 {"Estoq. Ant.", "ESTOQUE_ANT", 152, 22, kMascaraValor, true},
                 {"Qtd Transf.", "QTD_TRANSF", 176, 22, kMascaraValor, true},
                 {"Destino", "DESTINO", 200, 28},
                 {"Estoq. Atual", "ESTOQUE_ATUAL", 230, 22, kMascaraValor, true},
                 {"Usuário", "USUARIO", 254, w - 254}},
                {}, {}, {}, {}, {}});
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

}  // namespace reports
