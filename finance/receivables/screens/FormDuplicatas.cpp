/*
 * Splits an amount into an optional entry and instalments, and leaves the result in the caller's
 * dataset and note, both held by reference. A change of the instalment count collects the inputs,
 * has GerarParcelas work out the plan and rebuilds the rows, which the grid then shows for
 * editing. Confirming adds the expense data to the rows when some was chosen; cancelling empties
 * the dataset. The caller sets FTotalNota and EscolherDespesa before showing, since FormShow
 * enables the expense box by the callback and the plan takes its total from the field.
 */
#include "finance/receivables/screens/FormDuplicatas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "finance/receivables/Parcelamento.h"
#include "finance/receivables/screens/PecasFinanceiro.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"

namespace finance {

namespace {

using cashier::Q;

using core::Aviso;

}  // namespace

// The dataset and the note must outlive the dialog, which keeps no copy of them. The signals are
// connected last, so the starting values set here run no handler. QtdParc starts at 0, and the
// first count entered builds the list.
TFormDuplicatas::TFormDuplicatas(core::Tdm& dm, db::TClientDataSet& cdsDuplicatas, TNotaDuplicatas& nota,
                                 QWidget* parent)
    : TFormPadrao(dm, parent), cdsDuplicatas_(cdsDuplicatas), nota_(nota) {
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormDuplicatas", {640, 520}, [this] { reject(); }, "SpeedButton1");
  setWindowTitle(QStringLiteral("Duplicatas"));
  LabelTitulo = moldura.Titulo;

  auto* corpo = new QVBoxLayout();
  corpo->setContentsMargins(10, 8, 10, 10);
  Panel1 = new QLabel(QStringLiteral("TOTAL DA NOTA 0,00"), this);
  Panel1->setObjectName("Panel1");
  QFont destaque = Panel1->font();
  destaque.setBold(true);
  destaque.setPointSize(destaque.pointSize() + 4);
  Panel1->setFont(destaque);
  Panel1->setAlignment(Qt::AlignCenter);
  corpo->addWidget(Panel1);

  ValEntrada = NovoValor(this, "ValEntrada");
  VencEntrada = NovaData(this, "VencEntrada");
  Venc = NovaData(this, "Venc");
  Intervalo = new QSpinBox(this);
  Intervalo->setObjectName("Intervalo");
  // A QSpinBox accepts only 0 to 99 by default; without a wider range a longer interval could not
  // be typed.
  Intervalo->setRange(-9999, 9999);
  Intervalo->setValue(30);
  QtdParc = new QSpinBox(this);
  QtdParc->setObjectName("QtdParc");
  QtdParc->setRange(-9999, 9999);
  conta = new QComboBox(this);
  conta->setObjectName("conta");
  ckGeraBoleto = new QCheckBox(QStringLiteral("Gera Boleto"), this);
  ckGeraBoleto->setObjectName("ckGeraBoleto");
  chkcontas = new QCheckBox(QStringLiteral("ENVIAR PARA DESPESAS"), this);
  chkcontas->setObjectName("chkcontas");

  auto* campos = new QFormLayout();
  campos->addRow(QStringLiteral("Valor Entrada"), ValEntrada);
  campos->addRow(QStringLiteral("Vencimento Entrada"), VencEntrada);
  campos->addRow(QStringLiteral("Primeiro Vencimento"), Venc);
  campos->addRow(QStringLiteral("Intervalo Dias"), Intervalo);
  campos->addRow(QString::fromUtf8("Nº de Parcela(s)"), QtdParc);
  campos->addRow(QStringLiteral("Conta"), conta);
  auto* marcas = new QHBoxLayout();
  marcas->addWidget(ckGeraBoleto);
  marcas->addWidget(chkcontas);
  marcas->addStretch();
  campos->addRow(marcas);
  corpo->addLayout(campos);

  auto* modelo = new ui::TDataSetModel(&cdsDuplicatas_, this);
  modelo->SetEditableFields({"DVENCIMENTO", "NVALOR", "GERA_BOLETO"});
  Grid = new QTableView(this);
  Grid->setObjectName("Grid");
  Grid->setModel(modelo);
  Grid->verticalHeader()->hide();
  Grid->horizontalHeader()->setStretchLastSection(true);
  corpo->addWidget(Grid, 1);
  LabelRodape = new QLabel(this);
  LabelRodape->setObjectName("LabelRodape");
  LabelRodape->setAlignment(Qt::AlignRight);
  corpo->addWidget(LabelRodape);

  auto* botoes = new QHBoxLayout();
  cxButton1 = cashier::NovoBotao(this, "Confirmar", "cxButton1");
  BitBtn12 = cashier::NovoBotao(this, "Cancelar", "BitBtn12");
  botoes->addStretch();
  botoes->addWidget(cxButton1);
  botoes->addWidget(BitBtn12);
  corpo->addLayout(botoes);
  moldura.Layout->addLayout(corpo);

  // editingFinished comes on Enter or loss of focus, so ValEntradaExit sees the finished amount
  // and not each digit.
  connect(ValEntrada, &QDoubleSpinBox::editingFinished, this, &TFormDuplicatas::ValEntradaExit);
  // valueChanged also fires while the user types: entering 12 over the 0 builds the list for 1 and
  // then again for 12, each run replacing the rows of the one before.
  connect(QtdParc, &QSpinBox::valueChanged, this, &TFormDuplicatas::QtdParcPropertiesEditValueChanged);
  // clicked, unlike toggled, is not emitted by setChecked, so chkcontasClick can untick the box
  // itself without being called again.
  connect(chkcontas, &QCheckBox::clicked, this, &TFormDuplicatas::chkcontasClick);
  connect(cxButton1, &QPushButton::clicked, this, &TFormDuplicatas::cxButton1Click);
  connect(BitBtn12, &QPushButton::clicked, this, &TFormDuplicatas::BitBtn12Click);
  connect(modelo, &QAbstractItemModel::dataChanged, this, &TFormDuplicatas::AtualizarRodape);
  connect(modelo, &QAbstractItemModel::modelReset, this, &TFormDuplicatas::AtualizarRodape);
  connect(modelo, &QAbstractItemModel::rowsInserted, this, &TFormDuplicatas::AtualizarRodape);
}

// Asks dm_ again at each call and keeps nothing in the dialog.
rtl::TDateTime TFormDuplicatas::HojeServidor() {
  dm_.LerDataHoje();
  return dm_.sqlDataHojedata().AsDateTime();
}

// Fills the combo and contas_ in the same loop so that their positions stay in step. Both are
// cleared first; otherwise showing the dialog again would double the entries.
void TFormDuplicatas::CarregarContas() {
  conta->clear();
  contas_.clear();
  conta->addItem(QString());
  db::TQuery lista(dm_.Conexao, "CONTAS");
  lista.SetSQL("SELECT ID, DESCRICAO, CONTA FROM CONTAS ORDER BY DESCRICAO");
  lista.Open();
  for (lista.First(); !lista.Eof(); lista.Next()) {
    conta->addItem(Q(lista.FieldByName("DESCRICAO").AsString()));
    contas_.push_back({static_cast<int>(lista.FieldByName("ID").AsInteger()), lista.FieldByName("CONTA").AsString()});
  }
}

void TFormDuplicatas::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  CarregarContas();
  chkcontas->setEnabled(static_cast<bool>(EscolherDespesa));
  ValEntrada->setValue(nota_.NDUPVALORENTRADA.ToDouble());
  // A zero date in the note means no entry date yet, and the editor is then left alone.
  if (nota_.NDUPDATAENTRADA.Value() > 0) MostrarData(*VencEntrada, nota_.NDUPDATAENTRADA);
  MostrarData(*Venc, HojeServidor());
  AtualizarRodape();
}

// An entry above zero falls due today unless the user says otherwise. Each exit from the field
// writes today again, so another due date is typed after the amount, not before it.
void TFormDuplicatas::ValEntradaExit() {
  if (LerValor(*ValEntrada) > rtl::Currency()) MostrarData(*VencEntrada, HojeServidor());
}

// Works in two stages: the inputs are read and the plan is made in a local vector, and only then
// are the dataset and the note touched. Each early return lies in the first stage, so existing
// rows survive a bad date, a blank first due date or a refused plan.
void TFormDuplicatas::QtdParcPropertiesEditValueChanged() {
  TPlanoParcelas plano;
  std::optional<rtl::TDateTime> vencimento, entrada;
  // A true result may still leave the optional empty. That is why the first due date gets a check
  // of its own below, while a blank entry date is accepted and goes into the plan as a zero date.
  if (!ui::DataParaAcao(*Venc, vencimento) || !ui::DataParaAcao(*VencEntrada, entrada)) return;
  if (!vencimento) {
    Aviso("Favor Preencha o Vencimento");
    Venc->setFocus();
    return;
  }
  plano.PrimeiroVencimento = *vencimento;
  plano.Total = FTotalNota;
  plano.Entrada = LerValor(*ValEntrada);
  plano.VencimentoEntrada = entrada.value_or(rtl::TDateTime());
  plano.Intervalo = Intervalo->value();
  plano.Quantidade = QtdParc->value();
  plano.Hoje = rtl::TDateTime::Today();
  std::vector<TParcela> parcelas;
  try {
    parcelas = GerarParcelas(plano);
  } catch (const EParcelamento& e) {
    // The list stays as it was.
    Aviso(e.what());
    ValEntrada->setFocus();
    return;
  }

  // Drops the earlier rows together with whatever the user had edited in them.
  cdsDuplicatas_.EmptyDataSet();
  // With a count of 0 or less the note keeps its earlier entry. An entry of zero is stored as
  // such, but the note's entry date is then left unchanged.
  if (plano.Quantidade > 0) {
    nota_.NDUPVALORENTRADA = plano.Entrada;
    if (plano.Entrada > rtl::Currency()) nota_.NDUPDATAENTRADA = plano.VencimentoEntrada;
  }
  // Item 0 is the blank one, so item 3 is contas_[2]. The blank item gives -1 and an empty
  // selection gives -2; both end as a null pointer, meaning no account.
  const int indiceConta = conta->currentIndex() - 1;
  const TConta* escolhida =
      indiceConta >= 0 && indiceConta < static_cast<int>(contas_.size()) ? &contas_[static_cast<std::size_t>(indiceConta)]
                                                                        : nullptr;
  // Keeps the attached views from following each append; it must be paired with the EnableControls
  // after the loop.
  cdsDuplicatas_.DisableControls();
  for (const TParcela& parcela : parcelas) {
    cdsDuplicatas_.Append();
    cdsDuplicatas_.FieldByName("FK_CLIENTE").SetAsInteger(nota_.FK_CLIENTE);
    // Without an account, TBANCO, IMPRESSAO and CONTA are not set in the new row.
    if (escolhida) {
      cdsDuplicatas_.FieldByName("TBANCO").SetAsInteger(escolhida->Id);
      cdsDuplicatas_.FieldByName("IMPRESSAO").SetAsString("C");
      cdsDuplicatas_.FieldByName("CONTA").SetAsString(escolhida->Conta);
    }
    // The box is read only while the rows are built. Ticking it later changes no existing row
    // until the count changes; single rows are switched in the grid.
    cdsDuplicatas_.FieldByName("GERA_BOLETO").SetAsString(ckGeraBoleto->isChecked() ? "S" : "N");
    cdsDuplicatas_.FieldByName("CNUMERO").SetAsString(parcela.Numero);
    cdsDuplicatas_.FieldByName("DVENCIMENTO").SetAsDateTime(parcela.Vencimento);
    cdsDuplicatas_.FieldByName("NVALOR").SetAsCurrency(parcela.Valor);
    cdsDuplicatas_.Post();
  }
  cdsDuplicatas_.EnableControls();
  // The appends leave the cursor on the last instalment.
  cdsDuplicatas_.First();
  AtualizarRodape();
}

// Unticking forgets the chosen expense. Ticking asks for one, and giving up unticks the box, so a
// ticked box goes with a filled despesa_.
void TFormDuplicatas::chkcontasClick() {
  if (!chkcontas->isChecked()) {
    despesa_.reset();
    return;
  }
  despesa_ = EscolherDespesa ? EscolherDespesa(this) : std::nullopt;
  if (!despesa_) chkcontas->setChecked(false);
}

// Without a chosen expense the rows are accepted as they stand. Otherwise each row also receives
// the expense data, with the note's FK_CLIENTE as the supplier.
void TFormDuplicatas::cxButton1Click() {
  if (chkcontas->isChecked() && despesa_) {
    db::TQuery fornecedor(dm_.RESTDataBase, "sqlClientes");
    fornecedor.SetSQL("SELECT RAZAOSOCIAL FROM CLIENTES WHERE ID = :ID");
    fornecedor.ParamByName("ID").SetAsInteger(nota_.FK_CLIENTE);
    fornecedor.Open();
    // An id not found in CLIENTES gives an empty name; the rows are still completed.
    const std::string nome = fornecedor.IsEmpty() ? std::string() : fornecedor.FieldByName("RAZAOSOCIAL").AsString();
    for (cdsDuplicatas_.First(); !cdsDuplicatas_.Eof(); cdsDuplicatas_.Next()) {
      cdsDuplicatas_.Edit();
      cdsDuplicatas_.FieldByName("COD_DESPESA").SetAsInteger(despesa_->COD_DESPESA);
      cdsDuplicatas_.FieldByName("GRUPO").SetAsString(despesa_->GRUPO);
      cdsDuplicatas_.FieldByName("TIPO").SetAsString(despesa_->TIPO);
      cdsDuplicatas_.FieldByName("ID_FORNECEDOR").SetAsInteger(nota_.FK_CLIENTE);
      cdsDuplicatas_.FieldByName("NOME").SetAsString(nome);
      // COD_TIPO is written only together with a payment date; without one, neither field is
      // touched.
      if (despesa_->DATA_PAG) {
        cdsDuplicatas_.FieldByName("DATA_PAG").SetAsDateTime(*despesa_->DATA_PAG);
        cdsDuplicatas_.FieldByName("COD_TIPO").SetAsInteger(despesa_->COD_TIPO);
      }
      // The expense's account wins over the one picked in the combo: a row built with TBANCO 3 and
      // an expense with ID_CONTA 7 ends with 7 in both fields. An id of 0 leaves the row's TBANCO
      // alone.
      if (despesa_->ID_CONTA > 0) {
        cdsDuplicatas_.FieldByName("ID_CONTA").SetAsInteger(despesa_->ID_CONTA);
        cdsDuplicatas_.FieldByName("TBANCO").SetAsInteger(despesa_->ID_CONTA);
      }
      cdsDuplicatas_.Post();
    }
  }
  accept();
}

// Empties the caller's dataset before rejecting, including rows it held before the dialog opened.
void TFormDuplicatas::BitBtn12Click() {
  cdsDuplicatas_.EmptyDataSet();
  reject();
}

// Runs on the model's signals as well as after a rebuild, so an edit of a value in the grid also
// renews the text.
void TFormDuplicatas::AtualizarRodape() {
  const std::string soma = cashier::TextoRodape(cdsDuplicatas_, "NVALOR", false);
  LabelRodape->setText(cdsDuplicatas_.IsEmpty() ? QStringLiteral("<Sem Registros>") : Q(soma));
}

}  // namespace finance
