/*
 * Collects an expense type, payment form, payment date and account, and returns them as one
 * TDespesaDuplicatas for a note's instalments. Each show refills the three lists from their tables
 * but keeps the entries chosen before. "Gravar" accepts the dialog only when the typed date can be
 * read and ValidarNFEDespesa has no objection; EscolherDespesa then reads the choices through the
 * getters. Those getters look at the widgets at the moment of the call, so they must run after the
 * dialog has been accepted and before it is shown again.
 */
#include "finance/expenses/screens/FormNFEDespesa.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "finance/expenses/Despesas.h"
#include "finance/expenses/dmdespesas.h"
#include "finance/receivables/screens/PecasFinanceiro.h"
#include "platform/ui/Seams.h"

namespace finance {

// Starts null, so it may only be used once the dialog has been created and assigned.
TFormNFEDespesa* FormNFEDespesa = nullptr;

namespace {

QComboBox* Lista(QWidget* pai, const char* nome) {
  auto* c = new QComboBox(pai);
  c->setObjectName(QString::fromUtf8(nome));
  return c;
}

// Refills a lookup list from a statement (key, text), keeping the chosen key.
void Encher(QComboBox* lista, db::TQuery& q) {
  // Must be read before clear(), which drops the current entry. It is invalid when nothing was
  // chosen.
  const QVariant escolhido = lista->currentData();
  lista->clear();
  q.Open();
  // Every statement passed in must select the key as column 0 and the text as column 1.
  for (q.First(); !q.Eof(); q.Next())
    lista->addItem(QString::fromStdString(q.Fields(1).AsString()), static_cast<qlonglong>(q.Fields(0).AsInteger()));
  // Adding to an empty combo box makes its first entry current, so the index is always set again
  // here. With nothing chosen before, or a chosen key that has since left the table (findData
  // gives -1), the list ends with no selection instead of a first entry nobody picked.
  lista->setCurrentIndex(escolhido.isValid() ? lista->findData(escolhido) : -1);
}

}  // namespace

TFormNFEDespesa::TFormNFEDespesa(core::Tdm& dm, Tdmdespesas& despesas, QWidget* parent)
    : TFormPadrao(dm, parent), despesas_(despesas) {
  setWindowTitle(QStringLiteral("Lançamento de Despesas"));
  // Framed and titled like the other dialogs: it opens over the import's.
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormNFEDespesa", {380, 220}, [this] { reject(); });
  moldura.Titulo->setText(windowTitle());
  auto* layout = new QVBoxLayout;
  layout->setContentsMargins(10, 8, 10, 10);
  moldura.Layout->addLayout(layout, 1);
  auto* campos = new QFormLayout;
  cbxDespesa = Lista(this, "cbxDespesa");
  cbxForma = Lista(this, "cbxForma");
  Data = NovaData(this, "Data");
  cbxConta = Lista(this, "cbxConta");
  campos->addRow(QStringLiteral("Despesa"), cbxDespesa);
  campos->addRow(QStringLiteral("Tipo Pag."), cbxForma);
  campos->addRow(QStringLiteral("Data pag."), Data);
  campos->addRow(QStringLiteral("Conta"), cbxConta);
  layout->addLayout(campos);
  auto* botoes = new QHBoxLayout;
  btnExportar = new QPushButton(QStringLiteral("Gravar"), this);
  btnExportar->setObjectName(QStringLiteral("btnExportar"));
  btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
  btnFechar->setObjectName(QStringLiteral("btnFechar"));
  botoes->addStretch();
  botoes->addWidget(btnExportar);
  botoes->addWidget(btnFechar);
  layout->addLayout(botoes);
  connect(btnExportar, &QPushButton::clicked, this, [this] { btnExportarClick(); });
  connect(btnFechar, &QPushButton::clicked, this, [this] { reject(); });
}

// Loading at each show rather than in the constructor brings in records registered since the last
// use of this reused dialog.
void TFormNFEDespesa::FormShow() {
  TFormPadrao::FormShow();
  CarregarListas();
}

void TFormNFEDespesa::CarregarListas() {
  db::TQuery q(dm_.RESTDataBase, "sqlListas");
  q.SetSQL("SELECT CODIGO, DESCRICAO FROM DESPESAS ORDER BY DESCRICAO");
  Encher(cbxDespesa, q);
  q.SetSQL("SELECT ID, DESCRICAO FROM TIPOS_PAG ORDER BY DESCRICAO");
  Encher(cbxForma, q);
  q.SetSQL("SELECT ID, DESCRICAO FROM CONTAS ORDER BY DESCRICAO");
  Encher(cbxConta, q);
}

// The date is tested first and a refusal stops here. `pagamento` only receives that result; the
// validation and the caller read the date again through DataPagamento().
void TFormNFEDespesa::btnExportarClick() {
  std::optional<rtl::TDateTime> pagamento;
  if (!ui::DataParaAcao(*Data, pagamento)) return;
  std::string recusa = ValidarNFEDespesa(CodigoDespesa(), Forma(), DataPagamento());
  // With an empty list there is nothing to choose, so the refusal also tells the user where
  // expense types are registered.
  if (CodigoDespesa() == 0 && cbxDespesa->count() == 0)
    recusa += " Nenhuma despesa está cadastrada: cadastre-as em Cadastros → Grupo Despesas.";
  // An empty text means accepted. After a refusal the focus goes to the expense list if no expense
  // is chosen, otherwise to the payment form.
  if (!recusa.empty()) {
    core::TExec::ShowMess(recusa, "Aviso", {"OK"}, core::MessAtencao);
    (CodigoDespesa() == 0 ? cbxDespesa : cbxForma)->setFocus();
    return;
  }
  accept();
}

int TFormNFEDespesa::CodigoDespesa() const {
  return cbxDespesa->currentIndex() < 0 ? 0 : cbxDespesa->currentData().toInt();
}

// Looks the type up by its code on each call. Gives an empty text when no expense is chosen or its
// code is no longer found; TipoDespesa() follows the same rule.
std::string TFormNFEDespesa::GrupoDespesa() const {
  const std::optional<TTipoDespesa> t = CodigoDespesa() ? despesas_.TipoDespesa(CodigoDespesa()) : std::nullopt;
  return t ? t->Grupo : std::string();
}

std::string TFormNFEDespesa::TipoDespesa() const {
  const std::optional<TTipoDespesa> t = CodigoDespesa() ? despesas_.TipoDespesa(CodigoDespesa()) : std::nullopt;
  return t ? t->Tipo : std::string();
}

std::string TFormNFEDespesa::Forma() const {
  return cbxForma->currentIndex() < 0 ? std::string() : cbxForma->currentText().toStdString();
}

int TFormNFEDespesa::IdForma() const { return cbxForma->currentIndex() < 0 ? 0 : cbxForma->currentData().toInt(); }

// Text that LerData cannot read as a date gives nothing, never a default date.
std::optional<rtl::TDateTime> TFormNFEDespesa::DataPagamento() const {
  rtl::TDateTime d;
  if (!LerData(*Data, d)) return std::nullopt;
  return d;
}

int TFormNFEDespesa::IdConta() const { return cbxConta->currentIndex() < 0 ? 0 : cbxConta->currentData().toInt(); }

std::optional<TDespesaDuplicatas> EscolherDespesa(TFormNFEDespesa& dialogo) {
  if (ui::ShowModal(dialogo) != QDialog::Accepted) return std::nullopt;
  TDespesaDuplicatas d;
  d.COD_DESPESA = dialogo.CodigoDespesa();
  d.GRUPO = dialogo.GrupoDespesa();
  d.TIPO = dialogo.TipoDespesa();
  // Date and payment form travel together: without a form neither is set, even if a date was
  // typed. The account is passed on either way, 0 meaning none.
  if (dialogo.IdForma() != 0) {
    d.DATA_PAG = dialogo.DataPagamento();
    d.COD_TIPO = dialogo.IdForma();
  }
  d.ID_CONTA = dialogo.IdConta();
  return d;
}

}  // namespace finance
