/*
 * Ends the import by gathering what is left to decide and writing the note. FormShow fills the
 * screen from the shared TImportacaoNFe and clears the earlier choices; three buttons then lead to
 * Finalizar, with a replaced note, a warranty note or neither. Finalizar reads the screen back
 * through LerTela, registers a new carrier, assembles the TOpcoesGravacao and calls
 * GravarNotaImportada. A failure at one of these stages returns false before the next begins, and
 * the dialog is accepted just after the note has been written.
 */
#include "purchasing/inbound/screens/FormImportatransportadora.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "finance/expenses/screens/FormNFEDespesa.h"
#include "finance/expenses/dmdespesas.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/Seams.h"
#include "platform/ui/Textos.h"
#include "purchasing/inbound/screens/FormAssociaNota.h"
#include "purchasing/inbound/ImportacaoCompra.h"
#include "purchasing/inbound/screens/PecasTela.h"

namespace purchasing {

namespace {

// Surrounding blanks are dropped, so a field holding nothing but spaces reaches the note as an
// empty string.
std::string Aparado(const QLineEdit* e) { return e->text().trimmed().toStdString(); }
using ui::Q;

}  // namespace

TFormImportatransportadora::TFormImportatransportadora(core::Tdm& dm, TImportacaoNFe& importacao, QWidget* parent)
    : core::TFormPadrao(dm, parent), imp_(importacao) {
  core::TMoldura moldura =
      core::MontarMoldura(*this, "FormImportatransportadora", {620, 560}, [this] { reject(); }, "SpeedButton1");
  setWindowTitle(QStringLiteral("Transportador"));
  LabelTitulo = moldura.Titulo;
  QVBoxLayout* corpo = core::CorpoDaMoldura(moldura);
  auto* form = new QFormLayout();
  editCNPJCPF_TRANSP = Campo(this, "editCNPJCPF_TRANSP", form, "CPF/CNPJ");
  editIE_TRANSP = Campo(this, "editIE_TRANSP", form, "IE");
  chkIsento = new QCheckBox(QStringLiteral("Isento"), this);
  chkIsento->setObjectName(QStringLiteral("chkIsento"));
  form->addRow(QString(), chkIsento);
  editxNome_transp = Campo(this, "editxNome_transp", form, "Razão Social");
  editxEnder_TRANSP = Campo(this, "editxEnder_TRANSP", form, "Endereço");
  editxMun_TRANSP = Campo(this, "editxMun_TRANSP", form, "Cidade");
  editxMun_TRANSP->setReadOnly(true);
  editUF_transp = Campo(this, "editUF_transp", form, "UF");
  corpo->addLayout(form);
  gridDuplicatas = new QTableWidget(0, 3, this);
  gridDuplicatas->setObjectName(QStringLiteral("gridDuplicatas"));
  gridDuplicatas->setHorizontalHeaderLabels({QStringLiteral("Número"), QStringLiteral("Vencimento"),
                                             QStringLiteral("Valor")});
  corpo->addWidget(new QLabel(QStringLiteral("Duplicatas"), this));
  corpo->addWidget(gridDuplicatas, 1);
  auto* financeiro = new QFormLayout();
  editTarifa = new QDoubleSpinBox(this);
  editTarifa->setObjectName(QStringLiteral("editTarifa"));
  editTarifa->setRange(0, 1e6);
  financeiro->addRow(QStringLiteral("Tarifa do Boleto"), editTarifa);
  chkcontas = new QCheckBox(QStringLiteral("Lançar na Despesa"), this);
  chkcontas->setObjectName(QStringLiteral("chkcontas"));
  financeiro->addRow(QString(), chkcontas);
  corpo->addLayout(financeiro);
  auto* rodape = new QHBoxLayout();
  cxButton1 = Botao(this, "cxButton1", "Associar Pedido", rodape);
  AdvGlowButton1 = Botao(this, "AdvGlowButton1", "(+) NF-e Garantia", rodape);
  rodape->addStretch();
  btnVoltar = Botao(this, "btnVoltar", "Voltar", rodape);
  btnNext = Botao(this, "btnNext", "Finalizar", rodape);
  corpo->addLayout(rodape);
  connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
  connect(btnVoltar, &QPushButton::clicked, this, [this] { reject(); });
  // Connected to clicked, which Qt emits for the user's action and not for setChecked. The handler
  // can therefore untick the box itself without being called again.
  connect(chkcontas, &QCheckBox::clicked, this, [this] { chkcontasClick(); });
  connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
  connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(); });
  // The dialog needs the expenses data module. When that module does not exist the function stays
  // empty, and FormShow reads the emptiness to disable the checkbox.
  if (finance::dmdespesas)
    EscolherDespesa = [this](QWidget* pai) -> std::optional<finance::TDespesaDuplicatas> {
      finance::TFormNFEDespesa dialogo(dm_, *finance::dmdespesas, pai);
      // An accepted dialog whose expense code is 0 counts as giving up, the same as a cancelled
      // one.
      if (ui::ShowModal(dialogo) != QDialog::Accepted || dialogo.CodigoDespesa() == 0) return std::nullopt;
      finance::TDespesaDuplicatas d;
      d.COD_DESPESA = dialogo.CodigoDespesa();
      d.GRUPO = dialogo.GrupoDespesa();
      d.TIPO = dialogo.TipoDespesa();
      // Payment date and payment type go together and are taken when a form of payment was chosen;
      // otherwise both keep the defaults of TDespesaDuplicatas.
      if (!dialogo.Forma().empty()) {
        d.DATA_PAG = dialogo.DataPagamento();
        d.COD_TIPO = dialogo.IdForma();
      }
      d.ID_CONTA = dialogo.IdConta();
      return d;
    };
  // One picker serves both buttons: garantia selects the warranty mode for AdvGlowButton1Click,
  // and false selects the replacement mode for cxButton1Click.
  EscolherNota = [this](QWidget* pai, bool garantia) -> std::optional<int> {
    TFormAssociaNota picker(dm_, pai);
    picker.DefinirModo(garantia ? TFormAssociaNota::TModo::Garantia : TFormAssociaNota::TModo::Substituicao);
    if (ui::ShowModal(picker) != QDialog::Accepted) return std::nullopt;
    return picker.HandleEscolhido();
  };
}

void TFormImportatransportadora::FormShow() {
  core::TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  // Choices from an earlier showing are dropped, so a reopened step does not write with a warranty
  // note or an expense picked before. NaoAtualizaCusto is not reset here and keeps the value it
  // was given.
  FHandleGarantia = 0;
  despesa_.reset();
  chkcontas->setChecked(false);
  chkcontas->setEnabled(static_cast<bool>(EscolherDespesa));
  TEmitenteImportacao& e = imp_.Emitente;
  editCNPJCPF_TRANSP->setText(Q(e.CNPJCPF_TRANSP));
  editIE_TRANSP->setText(Q(e.IE_TRANSP));
  editxNome_transp->setText(Q(e.xNome_transp));
  editxEnder_TRANSP->setText(Q(e.xEnder_TRANSP));
  editxMun_TRANSP->setText(Q(e.xMun_TRANSP));
  editUF_transp->setText(Q(e.UF_transp));
  editTarifa->setValue(e.TARIFA);
  e.TTRANSP = LocalizarTransportadora(dm_.Conexao, e.CNPJCPF_TRANSP);
  // A carrier is new when its document holds at least one digit and the lookup found nothing. A
  // note without a carrier document gives false, so the finish does not try to register one.
  const bool novo = !rtl::OnlyDigits(e.CNPJCPF_TRANSP).empty() && e.TTRANSP == 0;
  // The caption doubles as state: Finalizar compares this exact text to decide whether to register
  // the carrier. Changing the wording here without changing it there would skip the registration.
  btnNext->setText(novo ? QStringLiteral("Finalizar Importação") : QStringLiteral("Finalizar"));
  // Row i shows imp_.Dup[i], and LerTela writes back by that same index. Sorting, adding or
  // removing rows in the grid alone would put dates and values on the wrong instalment.
  gridDuplicatas->setRowCount(static_cast<int>(imp_.Dup.size()));
  for (std::size_t i = 0; i < imp_.Dup.size(); ++i) {
    const TDupImportacao& d = imp_.Dup[i];
    auto* numero = new QTableWidgetItem(Q(d.nDup));
    // The number is locked because LerTela reads back the due date and the value and leaves nDup
    // alone.
    numero->setFlags(numero->flags() & ~Qt::ItemIsEditable);
    gridDuplicatas->setItem(static_cast<int>(i), 0, numero);
    gridDuplicatas->setItem(static_cast<int>(i), 1, new QTableWidgetItem(Q(rtl::FormatDateTime("dd/mm/yyyy", d.dVenc))));
    auto* valor = new QTableWidgetItem(Q(rtl::FormatFloat("###,###,##0.00", d.vDup)));
    valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridDuplicatas->setItem(static_cast<int>(i), 2, valor);
  }
}

void TFormImportatransportadora::chkcontasClick() {
  if (!chkcontas->isChecked()) {
    // Unticking forgets the chosen expense, so ticking again asks for it anew.
    despesa_.reset();
    return;
  }
  // Without an expense registered the dialog could offer nothing to choose:
  // the import goes on without the entry and the user learns where to register one.
  if (dm_.Conexao.ExecScalar("SELECT COUNT(*) FROM DESPESAS").AsInteger() == 0) {
    chkcontas->setChecked(false);
    core::TExec::ShowMess("Nenhuma despesa está cadastrada para lançar esta nota: cadastre-a em Cadastros → Grupo "
                          "Despesas. A importação pode ser finalizada sem o lançamento na despesa.",
                          "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  // The tick stands for a choice actually made: with no function, or with the dialog abandoned,
  // despesa_ is empty and the box goes back to unticked.
  despesa_ = EscolherDespesa ? EscolherDespesa(this) : std::nullopt;
  if (!despesa_) chkcontas->setChecked(false);
}

// Copies the screen into the note as it goes, stopping at the first refused instalment. If the
// third of four rows is refused, the carrier data and the first two rows are already in imp_, and
// a second finish simply reads everything again. The city is read-only on screen and is not read
// back.
bool TFormImportatransportadora::LerTela() {
  TEmitenteImportacao& e = imp_.Emitente;
  e.CNPJCPF_TRANSP = Aparado(editCNPJCPF_TRANSP);
  e.IE_TRANSP = Aparado(editIE_TRANSP);
  e.xNome_transp = Aparado(editxNome_transp);
  e.xEnder_TRANSP = Aparado(editxEnder_TRANSP);
  e.UF_transp = Aparado(editUF_transp);
  e.TARIFA = editTarifa->value();
  for (std::size_t i = 0; i < imp_.Dup.size(); ++i) {
    // The due date as typed (a cell left empty keeps the note's); one that is
    // no date is refused, never silently left as the note brought it.
    const QString vencimento = gridDuplicatas->item(static_cast<int>(i), 1)->text();
    // The emptiness test comes first, so a blank cell skips the parsing and dVenc is left
    // untouched. A refused date selects its cell before the message, so the user returns to the
    // right row.
    if (!vencimento.trimmed().isEmpty() && !ui::LerDataDigitada(vencimento.toStdString(), imp_.Dup[i].dVenc)) {
      gridDuplicatas->setCurrentCell(static_cast<int>(i), 1);
      ui::RecusarData(gridDuplicatas, vencimento);
      return false;
    }
    // Typed as the grid shows it ("1.234,56"); a text that is no amount is
    // refused, never read as 0 (an instalment of 0 is not stored).
    const std::string valor = gridDuplicatas->item(static_cast<int>(i), 2)->text().trimmed().toStdString();
    if (!rtl::TryStrToFloat(valor, imp_.Dup[i].vDup)) {
      core::TExec::ShowMess("O valor da duplicata " + imp_.Dup[i].nDup + " não é um valor: \"" + valor +
                                "\". Informe-o como 1.234,56.",
                            "Aviso", {"OK"}, core::MessAviso);
      gridDuplicatas->setCurrentCell(static_cast<int>(i), 2);
      return false;
    }
  }
  return true;
}

// Common end of the three finishing buttons. substituida is the handle of the recorded note this
// import replaces, or 0 for none. It returns true after the write succeeded and the dialog was
// accepted; the callers here ignore the result, since a failure has already been shown to the
// user.
bool TFormImportatransportadora::Finalizar(int substituida) {
  if (!LerTela()) return false;
  TEmitenteImportacao& e = imp_.Emitente;
  if (btnNext->text() == QStringLiteral("Finalizar Importação")) {
    // A note that brought no city code has it looked up by the city's name, and this must come
    // before the carrier is written with it.
    if (e.cMunTransp == 0) e.cMunTransp = dm_.RetornaFK_CIDADE_NOME(e.xMun_TRANSP);
    try {
      GravarTransportadora(dm_.Conexao, e, chkIsento->isChecked());
    } catch (const std::exception& erro) {
      core::TExec::ShowMess(std::string("Erro: ") + erro.what(), "Aviso", {"OK"}, core::MessAviso);
      // The purchase note is not attempted when the carrier could not be registered.
      return false;
    }
  }
  TOpcoesGravacao op;
  op.Empresa = dm_.FEmpresa;
  // The tax regime is read at the moment of writing, for the same company that goes into
  // op.Empresa.
  op.RegimeTributario = static_cast<int>(
      dm_.Conexao.ExecScalar("SELECT REGIME FROM CONTRIBUINTE WHERE ID = :E", {{"E", dm_.FEmpresa}}).AsInteger());
  // The expense is passed on while the box is ticked; without it the options carry no value there.
  op.Despesa = chkcontas->isChecked() ? despesa_ : std::nullopt;
  op.Despesas = finance::dmdespesas;
  op.HandleGarantia = FHandleGarantia;
  op.HandleSubstituida = substituida;
  op.NaoAtualizaCusto = NaoAtualizaCusto;
  try {
    GravarNotaImportada(dm_.Conexao, imp_, op);
  } catch (const std::exception& erro) {
    core::TExec::ShowMess(erro.what(), "Erro", {"OK"}, core::MessAviso);
    // The dialog is not accepted, so the typed data stays on screen and the user can try again.
    return false;
  }
  core::TExec::ShowMess("Importação concluída com sucesso.", "Aviso", {"OK"}, core::MessConfirma);
  accept();
  return true;
}

void TFormImportatransportadora::btnNextClick() { Finalizar(0); }

void TFormImportatransportadora::cxButton1Click() {
  // Taking the place of a note and marking a warranty note exclude each other, so a warranty
  // handle left by an earlier attempt is cleared before the picker opens.
  FHandleGarantia = 0;
  if (const std::optional<int> nota = EscolherNota(this, false)) Finalizar(*nota);
}

// Accepts the picked note as a warranty note when its DTGARANTIA_ENVIO is filled in, then finishes
// the import with that handle. A null or a zero date is refused with a message, and the import
// stays open.
void TFormImportatransportadora::AdvGlowButton1Click() {
  FHandleGarantia = 0;
  const std::optional<int> nota = EscolherNota(this, true);
  if (!nota) return;
  const rtl::Variant envio =
      dm_.Conexao.ExecScalar("SELECT DTGARANTIA_ENVIO FROM TNOTA WHERE HANDLE = :H", {{"H", *nota}});
  if (envio.IsNull() || envio.AsDateTime().Value() <= 0) {
    core::TExec::ShowMess("Favor informar uma nf-e de garantia.", "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  // Set after the check, because Finalizar reads the field and a refused note must not reach the
  // options.
  FHandleGarantia = *nota;
  Finalizar(0);
}

}  // namespace purchasing
