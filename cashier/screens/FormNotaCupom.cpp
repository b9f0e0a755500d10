/*
 * Edits a caller-owned list of coupon references in a modal dialog. Typed entries and coupons
 * imported from the selection screen both go through Adicionar, which skips a number and series
 * already listed, while the Delete key on the grid removes the current row after a question. Rows
 * change in the caller's dataset at once, so "Gravar" and "Fechar" differ only in the dialog
 * result, which AbrirNotaCupom passes back. An inactive dataset gets its structure there, before
 * the constructor binds the grid to it.
 */
#include "cashier/screens/FormNotaCupom.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "cashier/CuponsNFCe.h"
#include "cashier/screens/FormConsultaVendasNFE.h"
#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "platform/db/ClientDataSet.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/FormWait.h"
#include "platform/ui/Seams.h"

namespace cashier {

namespace {

// Gives 0 for blank, non-numeric or out-of-range text: " 12 " becomes 12, "12a" becomes 0.
int Inteiro(const QLineEdit* e) {
  bool ok = false;
  const int n = e->text().trimmed().toInt(&ok);
  return ok ? n : 0;
}

}  // namespace

// The definitions must be added before CreateDataSet, which opens an empty dataset from them. They
// are added to whatever is already defined, so call this on a dataset without a structure.
// Adicionar fills four of the fields and leaves TNOTA unset.
void TFormNotaCupom::DefinirCupomREF(db::TClientDataSet& cds) {
  cds.FieldDefs().Add("TNOTA", db::TFieldType::Integer);
  cds.FieldDefs().Add("COO", db::TFieldType::Integer);
  cds.FieldDefs().Add("ECF", db::TFieldType::Integer);
  cds.FieldDefs().Add("MODELO", db::TFieldType::String, 2);
  cds.FieldDefs().Add("CHAVE", db::TFieldType::String, 50);
  cds.CreateDataSet();
}

// Keeps a reference to the dataset, not a copy, so the dataset must outlive the form.
TFormNotaCupom::TFormNotaCupom(core::Tdm& dm, db::TClientDataSet& cdsCupomREF, QWidget* parent)
    : TFormPadrao(dm, parent), refs_(cdsCupomREF) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormNotaCupom", {820, 480}, [this] { reject(); },
                                                     "SpeedButton1");
  setWindowTitle(QString::fromUtf8("Lista de Cupons Referênciados"));
  moldura.Titulo->setText(windowTitle());

  cxCheckBox1 = new QCheckBox(QStringLiteral("Informar Manual"), this);
  cxCheckBox1->setObjectName("cxCheckBox1");
  ckPAF = new QCheckBox(QStringLiteral("PAF"), this);
  ckPAF->setObjectName("ckPAF");
  ckPAF->setVisible(false);
  moldura.Layout->addWidget(cxCheckBox1);
  PanelManual = new QWidget(this);
  auto* manual = new QHBoxLayout(PanelManual);
  // Adds a label and its edit to the panel, left to right in call order. With series "1" and model
  // "65" preset, such a coupon needs only its number typed.
  const auto campo = [this, manual](const char* rotulo, const char* nome, const char* inicial) {
    auto* e = new QLineEdit(QString::fromUtf8(inicial), PanelManual);
    e->setObjectName(nome);
    manual->addWidget(new QLabel(QString::fromUtf8(rotulo), PanelManual));
    manual->addWidget(e);
    return e;
  };
  EditCOO = campo("Número NFC-e", "EditCOO", "");
  EditECF = campo("Série NFC-e", "EditECF", "1");
  EditModelo = campo("Modelo", "EditModelo", "65");
  EditChave = campo("Chave NFC-e", "EditChave", "");
  btnAdicionar = NovoBotao(PanelManual, "Adicionar", "AdvGlowButton1");
  manual->addWidget(btnAdicionar);
  PanelManual->setVisible(false);
  moldura.Layout->addWidget(PanelManual);

  GridCupons = NovaGrade(this, refs_, "cxGrid1",
                         {{"COO", "Número NFC-e"}, {"ECF", "Série NFC-e"}, {"MODELO", "Modelo"}, {"CHAVE", "Chave"}});
  // The grid's key presses reach eventFilter first, which is how Delete gets to ExcluirCupom.
  GridCupons->installEventFilter(this);
  moldura.Layout->addWidget(GridCupons);
  auto* rodape = new QHBoxLayout();
  btnImportar = NovoBotao(this, "Importar", "btnImportar");
  btnExportar = NovoBotao(this, "Gravar", "btnExportar");
  btnFechar = NovoBotao(this, "Fechar", "btnFechar");
  rodape->addWidget(btnImportar);
  rodape->addStretch();
  rodape->addWidget(btnExportar);
  rodape->addWidget(btnFechar);
  moldura.Layout->addLayout(rodape);

  connect(cxCheckBox1, &QCheckBox::clicked, this, &TFormNotaCupom::cxCheckBox1Click);
  connect(btnAdicionar, &QPushButton::clicked, this, &TFormNotaCupom::AdvGlowButton1Click);
  connect(btnImportar, &QPushButton::clicked, this, &TFormNotaCupom::btnImportarClick);
  connect(btnExportar, &QPushButton::clicked, this, &TFormNotaCupom::accept);
  connect(btnFechar, &QPushButton::clicked, this, &TFormNotaCupom::reject);
}

void TFormNotaCupom::FormShow() {
  TFormPadrao::FormShow();
  // setChecked does not emit clicked, the signal connected to the handler, so the handler is
  // called directly to show the panel and focus the number.
  cxCheckBox1->setChecked(true);
  cxCheckBox1Click();
}

void TFormNotaCupom::cxCheckBox1Click() {
  PanelManual->setVisible(cxCheckBox1->isChecked());
  if (!cxCheckBox1->isChecked()) return;
  // Only the number is cleared; series, model and key keep their text.
  EditCOO->clear();
  EditCOO->setFocus();
}

void TFormNotaCupom::AdvGlowButton1Click() {
  // Returns true for a blank field, after warning and moving the focus there. The || chain below
  // stops at the first such field, so one message shows at a time. The key is not tested and may
  // stay blank.
  const auto falta = [](QLineEdit* e, const char* mensagem) {
    if (!e->text().trimmed().isEmpty()) return false;
    core::TExec::ShowMess(mensagem, "Aviso", {"OK"}, core::MessAviso);
    e->setFocus();
    return true;
  };
  if (falta(EditCOO, "Favor informar o Número!") || falta(EditECF, "Favor informar a Série!") ||
      falta(EditModelo, "Favor informar o Modelo!"))
    return;
  Adicionar(Inteiro(EditCOO), Inteiro(EditECF), EditModelo->text().toStdString(), EditChave->text().toStdString());
  EditCOO->clear();
  EditCOO->setFocus();
}

void TFormNotaCupom::Adicionar(int coo, int ecf, const std::string& modelo, const std::string& chave) {
  // A match needs both number and series. If 120 of series 1 is listed, adding it again changes
  // nothing, even with another model or key: the first row stands.
  if (refs_.Locate("COO;ECF", {rtl::Variant(static_cast<std::int64_t>(coo)), rtl::Variant(static_cast<std::int64_t>(ecf))}))
    return;
  refs_.Append();
  refs_.FieldByName("COO").SetAsInteger(coo);
  refs_.FieldByName("ECF").SetAsInteger(ecf);
  refs_.FieldByName("MODELO").SetAsString(modelo);
  refs_.FieldByName("CHAVE").SetAsString(chave);
  refs_.Post();
}

void TFormNotaCupom::btnImportarClick() {
  const std::optional<std::vector<TCupomSelecionado>> selecionados = SelecionarCuponsNFCe(dm_, this, ClienteNota);
  if (!selecionados) return;
  ui::TFormWait espera(this);
  espera.SetMensagem(QStringLiteral("Importando Cupons..."));
  // processEvents below lets user input through, so the form is disabled meanwhile; otherwise a
  // click could start a second import or close the dialog inside the loop.
  setEnabled(false);
  for (const TCupomSelecionado& c : *selecionados) {
    QCoreApplication::processEvents();
    // The question appears only when CupomUsado returns true. Answer 0 is "SIM"; with another
    // answer this coupon is skipped and the loop goes on with the next.
    if (CupomUsado(dm_, c.NUMERONFCE) &&
        core::TExec::ShowMess("A NFC-e " + std::to_string(c.NUMERONFCE) +
                                  " já está atrelada a outra nota, deseja inserir mesmo assim?",
                              "Pergunta", {"SIM", "NÃO"}, core::MessPergunta) != 0)
      continue;
    Adicionar(c.NUMERONFCE, c.SERIENFCE, "65", c.CHAVENFCE);
  }
  setEnabled(true);
}

void TFormNotaCupom::ExcluirCupom() {
  if (!refs_.Active() || refs_.IsEmpty()) return;
  if (core::TExec::ShowMess("Deseja Excluir o Cupom?", "Pergunta", {"SIM", "NÃO"}, core::MessPergunta) == 0)
    refs_.Delete();
}

bool TFormNotaCupom::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == GridCupons && evento->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Delete) {
    // Returning true consumes the key, so the grid does not handle it as well, whatever the answer
    // to the question.
    ExcluirCupom();
    return true;
  }
  return TFormPadrao::eventFilter(objeto, evento);
}

TCuponsDaNota AbrirNotaCupom(core::Tdm& dm, QWidget* pai, db::TClientDataSet& cdsCupomREF, int clienteNota) {
  if (!cdsCupomREF.Active()) TFormNotaCupom::DefinirCupomREF(cdsCupomREF);
  TFormNotaCupom tela(dm, cdsCupomREF, pai);
  tela.ClienteNota = clienteNota;
  TCuponsDaNota escolha;
  // The rows stay in cdsCupomREF whatever the result; Gravar tells the caller whether to use them.
  escolha.Gravar = ui::ShowModal(tela) == QDialog::Accepted;
  escolha.PAF = tela.ckPAF->isChecked();
  return escolha;
}

}  // namespace cashier
