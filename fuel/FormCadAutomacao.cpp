/*
 * Lets the user edit the station's tanks, pumps and nozzles in three grids and shows the tanks'
 * levels as bars above them. The grids work directly on the datasets of the registrations module,
 * stacked so that one is visible at a time. The bars take nothing from the grid: MostrarTanques
 * asks NiveisTanques for the current company's levels when the form is shown and again whenever
 * the tank grid's model reports a change. The model signals are connected last in the constructor,
 * once the slots and the grid they use exist.
 */
#include "fuel/FormCadAutomacao.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

#include "cashier/FormasCupom.h"
#include "cashier/ModeloEdicao.h"
#include "cashier/PecasTela.h"
#include "core/Exec.h"
#include "core/GridDados.h"
#include "core/MolduraTela.h"
#include "fuel/ArvorePosto.h"
#include "registrations/dmCadastros.h"

namespace fuel {

namespace {

// Builds an editable grid over a dataset. Every column given is also put in the model's set of
// editable fields, so adding a column here opens that field to typing.
core::TGridDados* Grade(QWidget* pai, db::TDataSet& dados, const char* nome,
                        std::vector<core::TGridDados::TColuna> colunas) {
  std::set<std::string> editaveis;
  // The field names are gathered first because the column list is moved into the grid further down
  // and must not be read after that.
  for (const auto& c : colunas) editaveis.insert(c.Campo);
  auto* modelo = new cashier::TModeloEdicao(dados, std::move(editaveis));
  auto* grade = new core::TGridDados(modelo, QString::fromUtf8(nome), pai);
  // The grid's constructor needs the model, so the model is created without a parent and handed to
  // the grid afterwards, which then deletes it along with itself.
  modelo->setParent(grade);
  grade->DefinirColunas(std::move(colunas));
  grade->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  return grade;
}

}  // namespace

TFormCadAutomacao::TFormCadAutomacao(core::Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent)
    : TFormPadrao(dm, parent), cad_(cad) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormCadAutomacao", {1100, 640}, [this] { reject(); });
  setWindowTitle(QStringLiteral("Cadastro de Arvore do Posto"));
  moldura.Titulo->setText(windowTitle());

  auto* niveis = new QGridLayout();
  // Each slot takes one column of the layout: title, bar, reading. All three widgets start hidden,
  // so a slot without a tank shows nothing, and MostrarTanques makes them visible when it fills
  // the slot.
  for (int i = 0; i < 8; ++i) {
    TSlot& s = Tanques[static_cast<std::size_t>(i)];
    s.Titulo = new QLabel(this);
    s.Leitura = new QLabel(this);
    s.Barra = new QProgressBar(this);
    s.Barra->setOrientation(Qt::Vertical);
    s.Barra->setTextVisible(false);
    s.Titulo->setObjectName(QStringLiteral("LabelTanque%1").arg(i + 1));
    s.Leitura->setObjectName(QStringLiteral("LabelLeitura%1").arg(i + 1));
    s.Barra->setObjectName(QStringLiteral("BarraTanque%1").arg(i + 1));
    for (QWidget* w : {static_cast<QWidget*>(s.Titulo), static_cast<QWidget*>(s.Leitura),
                       static_cast<QWidget*>(s.Barra)})
      w->setVisible(false);
    niveis->addWidget(s.Titulo, 0, i);
    niveis->addWidget(s.Barra, 1, i);
    niveis->addWidget(s.Leitura, 2, i);
  }
  moldura.Layout->addLayout(niveis);

  auto* botoes = new QHBoxLayout();
  btnTanques = cashier::NovoBotao(this, "TANQUES", "btnTanques");
  btnBombas = cashier::NovoBotao(this, "BOMBAS", "btnBombas");
  btnBicos = cashier::NovoBotao(this, "BICOS", "btnBicos");
  btnAtualizarPosicoes = cashier::NovoBotao(this, "ATUALIZAR POSIÇÕES", "btnAtualizarPosicoes");
  for (QPushButton* b : {btnTanques, btnBombas, btnBicos}) botoes->addWidget(b);
  botoes->addStretch();
  botoes->addWidget(btnAtualizarPosicoes);
  moldura.Layout->addLayout(botoes);

  PageControl = new QStackedWidget(this);
  GridTanques = Grade(PageControl, cad_.TANQUES, "GridTanques",
                      {{"NRTANQUE", "TANQUE"}, {"DESCRICAO", "DESCRIÇÃO"}, {"ID_PRODUTO", "CÓD. PRODUTO"},
                       {"VOLUME", "CAPACIDADE"}, {"QTD_ESTOQUE", "LEITURA LITROS"}});
  GridBombas = Grade(PageControl, cad_.BOMBAS, "GridBombas",
                     {{"NRBOMBA", "BOMBA"}, {"SERIE", "NÚMERO SÉRIE"}, {"NOME_FABRICANTE", "NOME_FABRICANTE"},
                      {"MODELO", "MODELO"}, {"NUM_LACRE", "Nº LACRE"}, {"DT_APLICACAO", "DT. APLICAÇÃO"},
                      {"NUM_LACRE2", "Nº LACRE 2"}, {"DT_APLICACAO2", "DT. APLICAÇÃO 2"},
                      {"TIPO_MEDICAO", "TP. MEDIÇÃO"}});
  GridBicos = Grade(PageControl, cad_.BICOS, "GridBicos",
                    {{"NRTANQUE", "Tanque"}, {"NRBOMBA", "Bomba"}, {"NRBICO", "Bico"},
                     {"NRBICO_CONCENTRADOR", "Exa"}, {"POSICAO_ST_CONCENTRADOR", "Posição"}, {"CODIGO", "Produto"},
                     {"NOME", "Nome"}, {"TABELA_PRECO", "Tabela"}, {"ENCERRANTE_MIL", "Encerrante Acum."},
                     {"MIL", "Ind. MILENAR"}});
  // The order of this list fixes the page indexes (tanks 0, pumps 1, nozzles 2) that the three
  // buttons and FormShow rely on.
  for (core::TGridDados* g : {GridTanques, GridBombas, GridBicos}) PageControl->addWidget(g);
  moldura.Layout->addWidget(PageControl, 1);

  connect(btnTanques, &QPushButton::clicked, this, [this] { PageControl->setCurrentIndex(0); });
  connect(btnBombas, &QPushButton::clicked, this, [this] { PageControl->setCurrentIndex(1); });
  connect(btnBicos, &QPushButton::clicked, this, [this] { PageControl->setCurrentIndex(2); });
  connect(btnAtualizarPosicoes, &QPushButton::clicked, this, &TFormCadAutomacao::AtualizarPosicoesClick);
  // Every change of the tanks (a row edited or the rows re-read) redraws the levels.
  auto* modelo = GridTanques->model();
  connect(modelo, &QAbstractItemModel::dataChanged, this, &TFormCadAutomacao::MostrarTanques);
  connect(modelo, &QAbstractItemModel::modelReset, this, &TFormCadAutomacao::MostrarTanques);
  connect(modelo, &QAbstractItemModel::rowsInserted, this, &TFormCadAutomacao::MostrarTanques);
}

void TFormCadAutomacao::FormShow() {
  TFormPadrao::FormShow();
  PageControl->setCurrentIndex(0);
  MostrarTanques();
}

// Left empty on purpose of the override: a key press handed to this method does nothing, and the
// base form's version is not called.
void TFormCadAutomacao::FormKeyPress(QChar&) {}

// Reads the levels afresh and fills the slots in the order NiveisTanques returns them. When the
// read fails, the user gets the message and the slots keep what they showed before. Slots past the
// end of the list are not touched, so one filled earlier stays visible.
void TFormCadAutomacao::MostrarTanques() {
  std::vector<TNivelTanque> niveis;
  try {
    niveis = NiveisTanques(dm_, cashier::EmpresaAtual(dm_));
  } catch (const std::exception& e) {
    cashier::MostrarErro("Erro ao ler os tanques: ", e);
    return;
  }
  for (std::size_t i = 0; i < niveis.size(); ++i) {
    TSlot& s = Tanques[i];
    s.Titulo->setText(cashier::Q(niveis[i].Titulo));
    s.Leitura->setText(cashier::Q(niveis[i].Leitura));
    // The upper end is at least 1 because a QProgressBar whose range is 0 to 0 turns into a busy
    // indicator instead of showing a level.
    s.Barra->setRange(0, std::max(niveis[i].Maximo, 1));
    // QProgressBar ignores a value outside its range, so the position is clamped first. With a
    // maximum of 15000, a position of 16000 fills the bar and one of -20 empties it.
    s.Barra->setValue(std::clamp(niveis[i].Posicao, 0, std::max(niveis[i].Maximo, 1)));
    for (QWidget* w : {static_cast<QWidget*>(s.Titulo), static_cast<QWidget*>(s.Leitura),
                       static_cast<QWidget*>(s.Barra)})
      w->setVisible(true);
  }
}

// The success message is reached only when AtualizarPosicoes returns without an exception; a
// failure shows its own message and ends here.
void TFormCadAutomacao::AtualizarPosicoesClick() {
  try {
    AtualizarPosicoes(dm_);
  } catch (const std::exception& e) {
    cashier::MostrarErro("Erro ao atualizar as posições: ", e);
    return;
  }
  core::TExec::ShowMess("Posições atualizadas com sucesso!", "Aviso", {"OK"}, core::MessConfirma);
}

}  // namespace fuel
