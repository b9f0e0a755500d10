/*
 * Shows tanks, pumps and nozzles in three editable grids on stacked pages, under a row of eight
 * tank level slots. The grids work directly on the tables of cad_, which FormShow reads again
 * before anything is drawn. When the tank grid's model reports changed data, a reset or new rows,
 * MostrarTanques fetches the levels through NiveisTanques instead of taking them from the grid.
 * Leaving passes through done, which has the grids finish their pending rows first. Errors from
 * reading the tables or levels, or from rebuilding the positions, become messages and the screen
 * stays open.
 */
#include "fuel/screens/FormCadAutomacao.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "cashier/FormasCupom.h"
#include "cashier/screens/GradeEdicao.h"
#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "fuel/ArvorePosto.h"
#include "registrations/dmCadastros.h"

namespace fuel {

namespace {

// A grid that registers rows of a station table: every shown column but
// the derived ones may be typed; rows are added and deleted there.
cashier::TGradeEdicao* Grade(QWidget* pai, db::TDataSet& dados, const char* nome,
                             std::vector<core::TGridDados::TColuna> colunas, std::set<std::string> obrigatorios,
                             std::set<std::string> derivados = {}) {
  // Filled while colunas is still whole, since the return statement moves it into the grid. The
  // nozzle grid, for example, shows ten columns and gets nine editable names, because MIL is
  // passed as derived.
  std::set<std::string> editaveis;
  for (const auto& c : colunas)
    if (!derivados.count(c.Campo)) editaveis.insert(c.Campo);
  cashier::TOpcoesEdicao opcoes;
  opcoes.Incluir = opcoes.Excluir = true;
  opcoes.Obrigatorios = std::move(obrigatorios);
  return new cashier::TGradeEdicao(pai, dados, nome, std::move(editaveis), std::move(colunas), std::move(opcoes));
}

}  // namespace

TFormCadAutomacao::TFormCadAutomacao(core::Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent)
    : TFormPadrao(dm, parent), cad_(cad) {
  // The callback given to the frame ends in reject(), which a Qt dialog routes through the virtual
  // done(), so pending rows are checked on that way out too.
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormCadAutomacao", {1100, 640}, [this] { reject(); });
  setWindowTitle(QStringLiteral("Cadastro de Arvore do Posto"));
  SemTeclasDoFormulario();  // the grids keep their own Esc
  moldura.Titulo->setText(windowTitle());
  // The body keeps the frame's margin: nothing flush against the edge.
  QVBoxLayout* corpo = core::CorpoDaMoldura(moldura);

  auto* niveis = new QGridLayout();
  // A slot stays hidden until MostrarTanques has a level for it, so empty bars are not drawn
  // before the first reading. The array counts from 0 and the object names from 1: slot 0 holds
  // LabelTanque1, LabelLeitura1 and BarraTanque1, and sits in grid column 0.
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
  corpo->addLayout(niveis);

  auto* botoes = new QHBoxLayout();
  btnTanques = cashier::NovoBotao(this, "TANQUES", "btnTanques");
  btnBombas = cashier::NovoBotao(this, "BOMBAS", "btnBombas");
  btnBicos = cashier::NovoBotao(this, "BICOS", "btnBicos");
  btnAtualizarPosicoes = cashier::NovoBotao(this, "ATUALIZAR POSIÇÕES", "btnAtualizarPosicoes");
  for (QPushButton* b : {btnTanques, btnBombas, btnBicos}) botoes->addWidget(b);
  botoes->addStretch();
  botoes->addWidget(btnAtualizarPosicoes);
  corpo->addLayout(botoes);

  PageControl = new QStackedWidget(this);
  GridTanques = Grade(PageControl, cad_.TANQUES, "GridTanques",
                      {{"NRTANQUE", "TANQUE", 8}, {"DESCRICAO", "DESCRIÇÃO", 30}, {"DESC_RES", "DESC. RES.", 14},
                       {"ID_PRODUTO", "CÓD. PRODUTO", 12}, {"VOLUME", "CAPACIDADE", 12},
                       {"QTD_ESTOQUE", "LEITURA LITROS", 14}},
                      {"NRTANQUE"});
  GridBombas = Grade(PageControl, cad_.BOMBAS, "GridBombas",
                     {{"NRBOMBA", "BOMBA", 8}, {"SERIE", "NÚMERO SÉRIE", 16}, {"NOME_FABRICANTE", "FABRICANTE", 20},
                      {"MODELO", "MODELO", 14}, {"NUM_LACRE", "Nº LACRE", 10}, {"DT_APLICACAO", "DT. APLICAÇÃO", 14},
                      {"NUM_LACRE2", "Nº LACRE 2", 10}, {"DT_APLICACAO2", "DT. APLICAÇÃO 2", 15},
                      {"TIPO_MEDICAO", "TP. MEDIÇÃO", 12}},
                     {"NRBOMBA"});
  GridBicos = Grade(PageControl, cad_.BICOS, "GridBicos",
                    {{"NRTANQUE", "Tanque", 7}, {"NRBOMBA", "Bomba", 7}, {"NRBICO", "Bico", 6},
                     {"NRBICO_CONCENTRADOR", "Exa", 5}, {"POSICAO_ST_CONCENTRADOR", "Posição", 8},
                     {"CODIGO", "Produto", 8}, {"NOME", "Nome", 24}, {"TABELA_PRECO", "Tabela", 7},
                     {"ENCERRANTE_MIL", "Encerrante Acum.", 16}, {"MIL", "Ind. MILENAR", 12}},
                    {"NRTANQUE", "NRBOMBA", "NRBICO", "CODIGO"}, {"MIL"});
  // The order of the pages matters: the button handlers below and FormShow pick them by number, 0
  // for tanks, 1 for pumps and 2 for nozzles.
  for (core::TGridDados* g : {GridTanques, GridBombas, GridBicos}) PageControl->addWidget(g);
  corpo->addWidget(PageControl, 1);
  auto* teclas = new QLabel(QString::fromUtf8("Insert: incluir    Seta para baixo: gravar a inclusão    Delete: excluir    Esc: desfazer a inclusão"), this);
  teclas->setObjectName("LabelTeclas");
  corpo->addWidget(teclas);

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
  // The tables are read before the levels are drawn, and the tank page comes to the front
  // whichever page was open last.
  LerTabelas();
  PageControl->setCurrentIndex(0);
  MostrarTanques();
}

void TFormCadAutomacao::LerTabelas() {
  // What other screens and stations wrote since the last showing.
  for (db::TTable* tabela : {&cad_.TANQUES, &cad_.BOMBAS, &cad_.BICOS}) {
    // The try sits inside the loop so that a table that cannot be read gives its own message and
    // the remaining ones are still read. A table that is already open is refreshed in place; a
    // closed one is opened.
    try {
      if (tabela->Active())
        tabela->Refresh();
      else
        tabela->Open();
    } catch (const std::exception& e) {
      cashier::MostrarErro("Erro ao ler " + tabela->Name() + ": ", e);
    }
  }
}

// The grids are asked in page order and the first refusal stops the loop, so rows of earlier grids
// may already be saved when a later one holds the screen open. The refusing grid is brought to the
// front and focused, because its row may be on a hidden page.
void TFormCadAutomacao::done(int resultado) {
  // A row typed but not saved is not lost on the way out.
  for (cashier::TGradeEdicao* grade : {GridTanques, GridBombas, GridBicos})
    if (!grade->ConcluirEdicao()) {
      PageControl->setCurrentWidget(grade);
      grade->setFocus();
      return;
    }
  TFormPadrao::done(resultado);
}

void TFormCadAutomacao::MostrarTanques() {
  std::vector<TNivelTanque> niveis;
  try {
    // Read in full before any widget is touched: after an error the bars keep the figures they
    // had.
    niveis = NiveisTanques(dm_, cashier::EmpresaAtual(dm_));
  } catch (const std::exception& e) {
    cashier::MostrarErro("Erro ao ler os tanques: ", e);
    return;
  }
  for (std::size_t i = 0; i < niveis.size(); ++i) {
    TSlot& s = Tanques[i];
    s.Titulo->setText(cashier::Q(niveis[i].Titulo));
    s.Leitura->setText(cashier::Q(niveis[i].Leitura));
    // The upper bound is at least 1, because Qt draws a bar with the range 0 to 0 as a busy
    // indicator. The position is clamped since QProgressBar ignores a value outside its range:
    // with Maximo 15000 and Posicao 15200 the bar stands full at 15000, and with Maximo 0 and
    // Posicao 40 it stands at 1.
    s.Barra->setRange(0, std::max(niveis[i].Maximo, 1));
    s.Barra->setValue(std::clamp(niveis[i].Posicao, 0, std::max(niveis[i].Maximo, 1)));
    for (QWidget* w : {static_cast<QWidget*>(s.Titulo), static_cast<QWidget*>(s.Leitura),
                       static_cast<QWidget*>(s.Barra)})
      w->setVisible(true);
  }
}

void TFormCadAutomacao::AtualizarPosicoesClick() {
  try {
    AtualizarPosicoes(dm_);
  } catch (const std::exception& e) {
    cashier::MostrarErro("Erro ao atualizar as posições: ", e);
    // Leaves before the success message, which must appear only when AtualizarPosicoes returned
    // without throwing.
    return;
  }
  core::TExec::ShowMess("Posições atualizadas com sucesso!", "Aviso", {"OK"}, core::MessConfirma);
}

}  // namespace fuel
