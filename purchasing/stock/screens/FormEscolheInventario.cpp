/*
 * Lists the inventories of the current company in a grid and leaves the user's pick in the query
 * itself. FormShow sets both dates to today and runs CarregarInventarios, and the search button
 * runs it again with whatever the filter fields then hold. The "Imprimir" button and a double
 * click accept the dialog, both refusing while the list is empty. Escolhido reads the ID from the
 * current row of the still open query, so the caller must ask before the form is destroyed.
 */
#include "purchasing/stock/screens/FormEscolheInventario.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/db/Dialect.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Datas.h"
#include "platform/ui/EditorData.h"
#include "purchasing/stock/screens/PecasEstoque.h"

namespace purchasing {

namespace {

QDateEdit* NovaData(QWidget* pai, const char* nome) {
  auto* data = new ui::TDateEdit(pai);
  data->setObjectName(QString::fromUtf8(nome));
  data->setCalendarPopup(true);
  data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  return data;
}

}  // namespace

TFormEscolheInventario::TFormEscolheInventario(core::Tdm& dm, QWidget* parent)
    : TFormPadrao(dm, parent), sqlInventarios(dm.RESTDataBase, "sqlInventarios") {
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormEscolheInventario", {640, 480}, [this] { reject(); }, "SpeedButton1");
  setWindowTitle(QString::fromUtf8("Escolha o Inventário"));
  LabelTitulo = moldura.Titulo;
  D1 = NovaData(this, "D1");
  D2 = NovaData(this, "D2");
  EditTitulo = NovoTexto(this, "EditTitulo");
  SpeedButton2 = NovoBotaoPesquisa(this, "SpeedButton2");
  auto* filtro = NovaLinha({NovoRotulo(this, "Data Inicial"), D1, NovoRotulo(this, "Data Final"), D2,
                            NovoRotulo(this, "Título do Inventário"), EditTitulo, SpeedButton2});
  moldura.Layout->addLayout(filtro);
  cxGrid1 = new core::TGridDados(new ui::TDataSetModel(&sqlInventarios, this), "cxGrid1", this);
  moldura.Layout->addWidget(cxGrid1, 1);
  btnExportar = NovoBotao(this, "Imprimir", "btnExportar");
  btnFechar = NovoBotao(this, "Fechar", "btnFechar");
  auto* botoes = NovaLinha({btnExportar, btnFechar});
  // The stretch at index 0 pushes both buttons to the right edge.
  botoes->insertStretch(0);
  moldura.Layout->addLayout(botoes);

  connect(SpeedButton2, &QToolButton::clicked, this, &TFormEscolheInventario::CarregarInventarios);
  connect(btnExportar, &QPushButton::clicked, this, &TFormEscolheInventario::btnExportarClick);
  connect(btnFechar, &QPushButton::clicked, this, [this] { reject(); });
  connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] {
    if (!sqlInventarios.IsEmpty()) accept();
  });
}

void TFormEscolheInventario::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  // Has to run before sqlDataHojedata is read in the next line.
  dm_.LerDataHoje();
  const QDate hoje = ui::QDataDe(dm_.sqlDataHojedata().AsDateTime());
  D1->setDate(hoje);
  D2->setDate(hoje);
  CarregarInventarios();
}

void TFormEscolheInventario::CarregarInventarios() {
  // The company's inventories only; the values go in as parameters.
  std::string sql = "SELECT ID, DATA, HORA, TITULO FROM INVENTARIO WHERE ID_CONTRIBUINTE = :EMPRESA";
  const bool periodo = D1->date().isValid() && D2->date().isValid();
  if (periodo) sql += " AND DATA >= :D1 AND DATA < :D2";
  const std::string titulo = rtl::UpperCase(rtl::Trim(Texto(EditTitulo)));
  // The column is upper-cased like the typed title, so case does not matter. LikeEscape belongs to
  // the LIKE and must follow it directly.
  if (!titulo.empty()) sql += " AND UPPER(TITULO) LIKE :TITULO" + std::string(db::Dialect::LikeEscape);
  sqlInventarios.Close();
  sqlInventarios.SetSQL(sql + " ORDER BY ID");
  sqlInventarios.ParamByName("EMPRESA").SetAsInteger(dm_.FEmpresa);
  // Bound under the same condition that added the clause, as :D1 and :D2 are otherwise not in the
  // SQL.
  if (periodo) {
    // The last day counts whole.
    sqlInventarios.ParamByName("D1").SetAsDate(ui::DataDe(D1->date()));
    // For a last day of 03/11/2026 the bound is 04/11/2026, which the < leaves out: a DATA of
    // 03/11 at 18:00 is listed, one of 04/11 at 00:00 is not.
    sqlInventarios.ParamByName("D2").SetAsDate(ui::DataDe(D2->date()).IncDay(1));
  }
  if (!titulo.empty()) sqlInventarios.ParamByName("TITULO").SetAsString(db::Dialect::LikeStartsWith(titulo));
  sqlInventarios.SetFieldType("DATA", db::TFieldType::Date);
  sqlInventarios.SetFieldType("HORA", db::TFieldType::DateTime);
  sqlInventarios.Open();
  cxGrid1->DefinirColunas({{"ID", "Cód.", 8}, {"DATA", "Data", 12}, {"HORA", "Hora", 18}, {"TITULO", "Titulo", 50}});
}

void TFormEscolheInventario::btnExportarClick() {
  if (sqlInventarios.Active() && !sqlInventarios.IsEmpty()) {
    accept();
    return;
  }
  core::TExec::ShowMess("Favor selecionar um inventário.", "Aviso", {"OK"}, core::MessAviso);
}

// Gives 0 when the query is closed or has no rows, so 0 must be read as no inventory.
long long TFormEscolheInventario::Escolhido() const {
  return sqlInventarios.Active() && !sqlInventarios.IsEmpty() ? sqlInventarios.FieldByName("ID").AsInteger() : 0;
}

}  // namespace purchasing
