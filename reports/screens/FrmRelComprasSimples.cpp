/*
 * Prints inbound notes ordered by supplier and date, with a total and a count at the end. The
 * supplier search fills the id and name boxes; ImprimirRelatorio turns the id into an optional
 * clause, opens sqlRelatorio, builds an ungrouped layout and hands over to the filter base for
 * printing. The id, not the name, does the filtering, so the two boxes are set and cleared
 * together.
 */
#include "reports/screens/FrmRelComprasSimples.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/dm.h"

namespace reports {

TFrmRelComprasSimples::TFrmRelComprasSimples(core::Tdm& dm, QWidget* parent) : TRelatorioGerencial(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de Compras Simples"));
  TitulosProprios({{"ID", "Cód. fornecedor"}, {"RAZAOSOCIAL", "Fornecedor"}});
  AdicionarPeriodo();
  EditFornecedor = NovaCaixa("EditFornecedor", true, 60);
  EditNomeFornecedor = NovaCaixa("EditNomeFornecedor", true, 240);
  btnFornecedor = NovoBotaoFiltro("btnFornecedor", "...");
  btnLimpaFornecedor = NovoBotaoFiltro("btnLimpaFornecedor", "X");
  LayoutFiltro->addWidget(new QLabel(QStringLiteral("Fornecedor"), pFiltro));
  for (QWidget* w : std::initializer_list<QWidget*>{EditFornecedor, EditNomeFornecedor, btnFornecedor,
                                                    btnLimpaFornecedor})
    LayoutFiltro->addWidget(w);
  LayoutFiltro->addStretch();
  connect(btnFornecedor, &QPushButton::clicked, this, &TFrmRelComprasSimples::PesquisaFornecedor);
  connect(btnLimpaFornecedor, &QPushButton::clicked, this, [this] {
    EditFornecedor->clear();
    EditNomeFornecedor->clear();
  });
}

void TFrmRelComprasSimples::PesquisaFornecedor() {
  // COALESCE makes a NULL in INATIVO or INSTPAG count as 'N'; without it the comparison with 'S'
  // would be neither true nor false and the row would drop out.
  EscolherLinha("SELECT RAZAOSOCIAL, CPF_CNPJ, ID FROM CLIENTES WHERE TIPO_CAD = 2 AND COALESCE(INATIVO, 'N') <> 'S'"
                " AND COALESCE(INSTPAG, 'N') <> 'S' ORDER BY RAZAOSOCIAL",
                {}, "Pesquisa de Clientes", {"RAZAOSOCIAL", "CPF_CNPJ", "ID"}, [this](db::TQuery& fornecedor) {
                  EditFornecedor->setText(QString::fromStdString(fornecedor.FieldByName("ID").AsString()));
                  EditNomeFornecedor->setText(
                      QString::fromStdString(fornecedor.FieldByName("RAZAOSOCIAL").AsString()));
                });
}

void TFrmRelComprasSimples::ImprimirRelatorio() {
  long long fornecedor = 0;
  const bool umFornecedor = Numero(EditFornecedor->text(), fornecedor);
  sqlRelatorio.Close();
  // The std::string around the optional clause is what lets the pieces be joined with +, as two
  // plain literals cannot be added. The end of the period is compared with <, so the T2 moment
  // itself is already outside.
  sqlRelatorio.SetSQL(
      "SELECT K.ID, K.CPF_CNPJ, K.RAZAOSOCIAL, N.DDATAEMIT, N.NUMERONF, N.NSERIE, N.NTVNF"
      " FROM TNOTA N INNER JOIN CLIENTES K ON K.ID = N.FK_CLIENTE"
      " WHERE N.CTIPONFE = '2' AND N.DDATAEMIT >= :T1 AND N.DDATAEMIT < :T2 AND N.ID_CONTRIBUINTE = :EMPRESA" +
      std::string(umFornecedor ? " AND N.FK_CLIENTE = :FORNECEDOR" : "") +
      " ORDER BY K.RAZAOSOCIAL, N.DDATAEMIT, N.NUMERONF, N.NSERIE");
  sqlRelatorio.ParamByName("T1").SetAsDateTime(Inicio());
  sqlRelatorio.ParamByName("T2").SetAsDateTime(FimExclusivo());
  sqlRelatorio.ParamByName("EMPRESA").SetAsInteger(dm_.FEmpresa);
  if (umFornecedor) sqlRelatorio.ParamByName("FORNECEDOR").SetAsInteger(fornecedor);
  sqlRelatorio.Open();
  QrTitulo->Text = "Relatório de Compras Simples de " + TextoData1() + " até " + TextoData2();
  const double w = Largura();
  // The empty members leave out the group break and its bands' texts, so the one total caption is
  // the summary's. The last column starts at w - 32 and is 32 wide, which ends it at the right
  // edge for whatever width Largura gives.
  MontarLayout({{{"Código", "ID", 0, 16},
                 {"Razão Social", "RAZAOSOCIAL", 18, 80},
                 {"Dt. Emissão", "DDATAEMIT", 100, 22, "dd/mm/yyyy"},
                 {"Número NF", "NUMERONF", 124, 22},
                 {"Série", "NSERIE", 148, 12},
                 {"Total NF", "NTVNF", w - 32, 32, kMascaraValor, true, true}},
                {}, {}, {}, {}, "Total"});
  ppReport1.Summary.AddExpression({60, 0.5, 50, 5}, "'Quantidade: ' + Count()").Font.Size = 8;
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

}  // namespace reports
