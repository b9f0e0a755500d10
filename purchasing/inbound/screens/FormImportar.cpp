/*
 * Carries the counterpart of one imported note from the shared TImportacaoNFe to the screen and
 * back. FormShow fills the fields from imp_.Emitente and looks the counterpart up; btnNextClick
 * copies the edited fields back into the same record, writes the counterpart to the database and
 * then runs the products step on that record. Because imp_ is a reference, whatever is copied into
 * it stays there when a later check stops the advance or the products step is abandoned. FormShow
 * must have run before btnNextClick, since it sets the TCLIENTE that tells a new counterpart from
 * a registered one.
 */
#include "purchasing/inbound/screens/FormImportar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/ui/Controles.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/Seams.h"
#include "platform/ui/Textos.h"
#include "purchasing/inbound/screens/FormImportaProd.h"
#include "purchasing/inbound/ImportacaoCompra.h"
#include "purchasing/inbound/screens/PecasTela.h"

namespace purchasing {

namespace {

using ui::Q;
std::string S(const QLineEdit* e) { return e->text().toStdString(); }

}  // namespace

TFormImportar::TFormImportar(core::Tdm& dm, TImportacaoNFe& importacao, QWidget* parent)
    : core::TFormPadrao(dm, parent), imp_(importacao) {
  core::TMoldura moldura = core::MontarMoldura(*this, "FormImportar", {560, 560}, [this] { reject(); }, "SpeedButton1");
  setWindowTitle(QStringLiteral("Dados do Fornecedor"));
  LabelTitulo = moldura.Titulo;
  QVBoxLayout* corpo = core::CorpoDaMoldura(moldura);
  auto* form = new QFormLayout();
  editCNPJCPF = Campo(this, "editCNPJCPF", form, "CPF / CNPJ");
  editIE = Campo(this, "editIE", form, "IE");
  chkIsento = new QCheckBox(QStringLiteral("Isento"), this);
  chkIsento->setObjectName(QStringLiteral("chkIsento"));
  form->addRow(QString(), chkIsento);
  editxNome = Campo(this, "editxNome", form, "Razão Social");
  editCEP = Campo(this, "editCEP", form, "Cep");
  editxLgr = Campo(this, "editxLgr", form, "Endereço");
  editxBairro = Campo(this, "editxBairro", form, "Bairro");
  editxMun = Campo(this, "editxMun", form, "Cidade");
  editUF = Campo(this, "editUF", form, "UF");
  DtNota = new ui::TMaskedDateEdit(this);
  DtNota->setObjectName(QStringLiteral("DtNota"));
  form->addRow(QStringLiteral("Data de Recebimento"), DtNota);
  cbxDeposito = new QComboBox(this);
  cbxDeposito->setObjectName(QStringLiteral("cbxDeposito"));
  form->addRow(QStringLiteral("Depósito"), cbxDeposito);
  editChave = Campo(this, "editChave", form, "Chave Nfe");
  EditProtocolo = Campo(this, "EditProtocolo", form, "Protocolo");
  EditProtocolo->setReadOnly(true);
  EditNumero = Campo(this, "EditNumero", form, "Número NF");
  editSerie = Campo(this, "editSerie", form, "Série NF");
  for (QLineEdit* e : {editChave, EditNumero, editSerie}) ui::ApenasNumeros(e);
  corpo->addLayout(form);
  corpo->addStretch();
  btnNext = new QPushButton(this);
  btnNext->setObjectName(QStringLiteral("btnNext"));
  corpo->addWidget(btnNext);
  connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
  // The next step is held in a std::function, so a caller can put another one in its place. The
  // default builds the products screen on the same imp_, so both steps edit one record.
  AbrirProdutos = [this](QWidget* pai) {
    TFormImportaProd produtos(dm_, imp_, pai);
    return ui::ShowModal(produtos);
  };
}

const char* TFormImportar::Rotulo() const { return imp_.Emitente.NfePropria ? "Cliente" : "Fornecedor"; }

void TFormImportar::FormShow() {
  core::TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  const TEmitenteImportacao& e = imp_.Emitente;
  editCNPJCPF->setText(Q(e.CNPJCPF));
  editIE->setText(Q(e.IE));
  editxNome->setText(Q(e.xNome));
  editCEP->setText(Q(e.CEP));
  editxLgr->setText(Q(e.xLgr));
  editxBairro->setText(Q(e.xBairro));
  editxMun->setText(Q(e.xMun));
  editUF->setText(Q(e.UF));
  // Each note says for itself whether its counterpart is exempt.
  chkIsento->setChecked(false);
  // A zero date is shown as an empty field, so that the user has to type the receipt date before
  // btnNextClick goes on.
  DtNota->setText(e.dSaiEnt.IsZero() ? QString() : Q(rtl::FormatDateTime("dd/mm/yyyy", e.dSaiEnt)));
  cbxDeposito->clear();
  db::TQuery depositos(dm_.Conexao);
  depositos.SetSQL("SELECT ID, DESCRICAO FROM DEPOSITO ORDER BY ID");
  depositos.Open();
  for (depositos.First(); !depositos.Eof(); depositos.Next())
    cbxDeposito->addItem(Q(depositos.FieldByName("DESCRICAO").AsString()),
                         static_cast<int>(depositos.FieldByName("ID").AsInteger()));
  // The lookup result is kept in the shared record: above 0 the counterpart is registered, and
  // otherwise the button announces a registration. btnNextClick repeats the same test on TCLIENTE
  // for its messages and its stop.
  imp_.Emitente.TCLIENTE = LocalizarContraparte(dm_.Conexao, imp_.Emitente);
  btnNext->setText(imp_.Emitente.TCLIENTE > 0 ? QStringLiteral("Avançar")
                                               : QStringLiteral("Cadastrar ") + QString::fromLatin1(Rotulo()));
  editChave->setText(Q(e.chNFe));
  EditProtocolo->setText(Q(e.nProt));
  EditNumero->setText(QString::number(e.nNF));
  editSerie->setText(Q(e.serie));
}

void TFormImportar::btnNextClick() {
  TEmitenteImportacao& e = imp_.Emitente;
  try {
    // Runs before the other fields are copied, so a refused key, number or series leaves the rest
    // of the record as it was.
    AplicarDadosNota(e, S(editChave), S(EditNumero), S(editSerie));
  } catch (const EImportacao& erro) {
    core::TExec::ShowMess(erro.what(), "Erro", {"OK"}, core::MessError);
    return;
  }
  e.CNPJCPF = S(editCNPJCPF);
  e.IE = S(editIE);
  e.xNome = S(editxNome);
  e.CEP = S(editCEP);
  e.xLgr = S(editxLgr);
  e.xBairro = S(editxBairro);
  e.xMun = S(editxMun);
  e.UF = S(editUF);
  std::optional<rtl::TDateTime> entrada;
  // A false result ends the click without a message from here. An accepted field that yields no
  // date falls to the default TDateTime below and is caught by the IsZero check, ahead of the
  // database write.
  if (!ui::DataParaAcao(*DtNota, entrada)) return;
  e.dSaiEnt = entrada.value_or(rtl::TDateTime());
  e.ID_DEPOSITO = cbxDeposito->currentData().toInt();
  if (e.dSaiEnt.IsZero()) {
    DtNota->setFocus();
    core::TExec::ShowMess("Favor informar a data de entrada/recebimento", "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  // Read before the write, so the choices below rest on the state from before it, whatever the
  // write does to TCLIENTE.
  const bool novo = e.TCLIENTE <= 0;
  try {
    GravarContraparte(dm_.Conexao, e, chkIsento->isChecked());
    if (novo) core::TExec::ShowMess(std::string(Rotulo()) + " cadastrado com sucesso.", "Aviso", {"OK"}, core::MessConfirma);
  } catch (const std::exception& erro) {
    // For a counterpart already registered a failed refresh is just reported, and the import goes
    // on to the products.
    core::TExec::ShowMess(std::string("Erro: ") + erro.what(), "Aviso", {"OK"}, core::MessAviso);
    if (novo) return;  // a counterpart that could not be registered stops here
  }
  // Accepted travels back from the last step through each screen. With another result this screen
  // stays open and the user can correct the data and advance again.
  if (AbrirProdutos(this) == QDialog::Accepted) accept();
}

}  // namespace purchasing
