/*
 * Edits the list of tanks and litres of a note in a grid laid directly over the caller's dataset,
 * so changes reach that dataset while the screen is open. The rule for a row sits in the dataset's
 * BeforePost, set by DefinirCdsTanque, and therefore holds for posts made outside this screen too.
 * "Gravar" ends the open edit and posts every row again through that rule. AbrirNotaTanque is the
 * entry point, which prepares an inactive list first.
 */
#include "fuel/screens/FormNotaTanque.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "cashier/screens/GradeEdicao.h"
#include "cashier/screens/PecasTela.h"
#include "core/dm.h"
#include "core/screens/base/MolduraTela.h"
#include "fuel/ArvorePosto.h"
#include "platform/db/ClientDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Seams.h"

namespace fuel {

namespace {

// Joins the tank descriptions with commas, the separator being left out before the first: "A" and
// "B" read "A, B". Without tanks, the text tells where to register them.
QString DicaTanques(const std::vector<std::string>& tanques) {
  if (tanques.empty())
    return QStringLiteral("Nenhum tanque cadastrado: cadastre os tanques em Cadastros → Arvore do Posto.");
  QString lista;
  for (const std::string& t : tanques) lista += (lista.isEmpty() ? "" : ", ") + QString::fromStdString(t);
  return QStringLiteral("Digite o número do tanque e o volume recebido nele; Insert inclui outra linha e Delete a "
                        "remove. Tanques cadastrados: ") +
         lista + QStringLiteral(".");
}

}  // namespace

void TFormNotaTanque::DefinirCdsTanque(db::TClientDataSet& cds) {
  cds.FieldDefs().Add("TNOTA", db::TFieldType::Integer);
  cds.FieldDefs().Add("NRTANQUE", db::TFieldType::String, 3);
  cds.FieldDefs().Add("QTD", db::TFieldType::Float);
  cds.FieldDefs().Add("SALDO", db::TFieldType::Float);
  cds.FieldDefs().Add("CUSTO", db::TFieldType::Float);
  cds.FieldDefs().Add("DATA", db::TFieldType::DateTime);
  cds.CreateDataSet();
  // An exception here stops the post. " 7 " becomes "007", while "0", "1000", "7a" and an empty
  // tank are refused; 999 is the largest number that fits the three-character field.
  cds.BeforePost = [](db::TDataSet& d) {
    bool ok = false;
    const int numero = QString::fromStdString(rtl::Trim(d.FieldByName("NRTANQUE").AsString())).toInt(&ok);
    if (!ok || numero <= 0 || numero > 999) throw std::runtime_error("Tanque inválido.");
    d.FieldByName("NRTANQUE").SetAsString(rtl::FormatFloat("000", numero));
    // Every post overwrites SALDO, so a value set before the post does not survive it.
    d.FieldByName("SALDO").SetAsFloat(d.FieldByName("QTD").AsFloat());
  };
}

TFormNotaTanque::TFormNotaTanque(core::Tdm& dm, db::TClientDataSet& cdsTanque, QWidget* parent)
    : TFormPadrao(dm, parent), tanques_(cdsTanque) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormNotaTanque", {420, 360}, [this] { reject(); });
  QVBoxLayout* interior = core::CorpoDaMoldura(moldura);
  setWindowTitle(QStringLiteral("Volume Recebido"));
  moldura.Titulo->setText(windowTitle());
  cashier::TOpcoesEdicao opcoes;
  opcoes.Incluir = opcoes.Excluir = true;
  opcoes.ConfirmarExclusao = false;
  opcoes.Obrigatorios = {"NRTANQUE"};
  GridTanques = new cashier::TGradeEdicao(this, tanques_, "cxGrid1", {"NRTANQUE", "QTD"},
                                          {{"NRTANQUE", "Tanque"}, {"QTD", "Volume Recebido (LT)"}}, std::move(opcoes));
  // An empty grid says nothing by itself: which tanks there are, and how a row is added.
  lblTanques = new QLabel(DicaTanques(fuel::DescricaoTanques(dm.Conexao)), this);
  lblTanques->setObjectName(QStringLiteral("lblTanques"));
  lblTanques->setWordWrap(true);
  interior->addWidget(lblTanques);
  interior->addWidget(GridTanques, 1);
  auto* botoes = new QHBoxLayout();
  btnGravar = cashier::NovoBotao(this, "Gravar", "btnGravar");
  btnFechar = cashier::NovoBotao(this, "Fechar", "btnFechar");
  botoes->addStretch();
  botoes->addWidget(btnGravar);
  botoes->addWidget(btnFechar);
  interior->addLayout(botoes);
  connect(btnGravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
  connect(btnFechar, &QPushButton::clicked, this, &TFormNotaTanque::reject);
}

bool TFormNotaTanque::btnGravarClick() {
  // A cell still being edited must be finished first, or its value would not be in the rows
  // checked below.
  if (!GridTanques->ConcluirEdicao()) return false;
  try {
    for (tanques_.First(); !tanques_.Eof(); tanques_.Next()) {
      // Edit and Post without a change in between serve to run BeforePost, also for rows that were
      // not touched in the grid.
      tanques_.Edit();
      tanques_.Post();
    }
  } catch (const std::exception& e) {
    // The loop stops at the first refused row; the rows before it are already posted.
    cashier::MostrarErro("Erro ao gravar: ", e);
    return false;
  }
  accept();
  return true;
}

bool AbrirNotaTanque(core::Tdm& dm, QWidget* pai, db::TClientDataSet& cdsTanque) {
  // An active list keeps its structure and rows, so reopening the screen shows what was entered
  // before.
  if (!cdsTanque.Active()) TFormNotaTanque::DefinirCdsTanque(cdsTanque);
  TFormNotaTanque tela(dm, cdsTanque, pai);
  return ui::ShowModal(tela) == QDialog::Accepted;
}

}  // namespace fuel
