/*
 * Runs the header dialog of a manually keyed NF-e and passes control on to the item screen. The
 * fields hold plain text until btnAvancarClick validates them; EscreverColunas then copies them
 * into the cdsNota row of the shared editor, and AbrirItens opens TFormItem on the same editor.
 * Whether cdsNota is empty decides between a new note and a changed one, so returning from the
 * items and advancing again edits the same row. The note type has to be set before the dialog is
 * shown, because FormShow derives labels, deposit choice and enabled fields from it. Closing
 * through btnFecharClick empties the working copy.
 */
#include "invoicing/manual/screens/FormNewNfe.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "fuel/screens/FormNotaTanque.h"
#include "invoicing/dmNFE.h"
#include "invoicing/manual/screens/FormItem.h"
#include "invoicing/manual/screens/NotaManual.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/Seams.h"
#include "platform/ui/Textos.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/EditoresCadastro.h"

namespace invoicing::manual {

namespace {

using ui::Q;
std::string S(const QLineEdit* e) { return e->text().toStdString(); }
std::string Aparado(const QLineEdit* e) { return rtl::Trim(S(e)); }

QLineEdit* Campo(QWidget* pai, const char* nome) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(nome);
  return e;
}
QComboBox* Lista(QWidget* pai, const char* nome, const QStringList& itens) {
  auto* c = new QComboBox(pai);
  c->setObjectName(nome);
  c->addItems(itens);
  return c;
}

// A date typed dd/mm/yyyy; the zero date when empty or not a date.
rtl::TDateTime Data(const QLineEdit* e) {
  rtl::TDateTime d;
  // A failed parse gives the default date, whose Value() callers compare with 0. ValidaCampos
  // relies on this to find a missing issue date, and EscreverColunas to store a null guarantee
  // date.
  return rtl::TryStrToDate(Aparado(e), d) ? d : rtl::TDateTime();
}

using core::Aviso;

}  // namespace

// Builds the widgets and wires the signals only. Whatever depends on the note type or on the
// company record is filled in by FormShow, so nothing here needs an open table.
TFormNewNfe::TFormNewNfe(TEditorNFe& editor, QWidget* parent) : TFormPadrao(editor.Dm, parent), editor_(editor) {
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormNewNfe", {820, 520}, [this] { reject(); }, "SpeedButton1");
  setWindowTitle(QString::fromUtf8("Nota Fiscal Eletrônica - Cabeçalho"));
  moldura.Titulo->setText(windowTitle());

  // The body keeps the other screens' margins (the frame is flush with its edge).
  auto* corpo = new QVBoxLayout();
  corpo->setContentsMargins(10, 8, 10, 10);
  corpo->setSpacing(6);
  moldura.Layout->addLayout(corpo, 1);

  auto* grade = new QGridLayout();
  cbxTipoNota = Lista(this, "cbxTipoNota", {QString::fromUtf8("Saída"), QStringLiteral("Entrada")});
  // The user cannot switch the type; it changes only through code. The index matters: 0 is
  // outbound and 1 is inbound, and EscreverColunas stores index + 1.
  cbxTipoNota->setEnabled(false);
  cbxDepositoO = Lista(this, "cbxDepositoO", {});
  LabelDeposito = new QLabel(QString::fromUtf8("Depósito"), this);
  EditCliente = Campo(this, "EditCliente");
  // The upper limit of 999999999 keeps the typed code inside a 32-bit int, which the StrToIntDef
  // conversions of this field depend on.
  EditCliente->setValidator(new QIntValidator(0, 999999999, EditCliente));
  btnCliente = new QToolButton(this);
  btnCliente->setObjectName("btnCliente");
  btnCliente->setText("F2");
  btnCliente->setFocusPolicy(Qt::NoFocus);  // F2 on the code opens the search
  NomeCliente = Campo(this, "NomeCliente");
  NomeCliente->setReadOnly(true);
  LabelCliente = new QLabel(QStringLiteral("Cliente"), this);
  EditSerie = Campo(this, "EditSerie");
  editNumero = Campo(this, "editNumero");
  editNumero->setValidator(new QIntValidator(0, 999999999, editNumero));
  dtEmissao = Campo(this, "dtEmissao");
  DtNota = Campo(this, "DtNota");
  DtGarantia = Campo(this, "DtGarantia");
  for (QLineEdit* d : {dtEmissao, DtNota, DtGarantia}) d->setPlaceholderText("dd/mm/aaaa");
  cbxFinalidade = Lista(this, "cbxFinalidade", {QStringLiteral("Normal"), QStringLiteral("Complementar"),
                                                 QStringLiteral("Ajuste"), QString::fromUtf8("Devolução")});
  cbxFormaPag = Lista(this, "cbxFormaPag", {QString::fromUtf8("À vista"), QStringLiteral("A prazo"),
                                             QStringLiteral("Outros")});
  EditTarifa = Campo(this, "EditTarifa");
  EditTarifa->setText("0,00");
  editChaveReferenciada = Campo(this, "editChaveReferenciada");
  // Only the characters are restricted here, not the length. The 44-digit rule is checked in
  // btnAvancarClick, so a half-typed key does not hold the user in the field.
  editChaveReferenciada->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]*"), editChaveReferenciada));
  EditProtocolo = Campo(this, "EditProtocolo");
  cbxTipoImpressao = Lista(this, "cbxTipoImpressao", {QStringLiteral("Retrato"), QStringLiteral("Paisagem")});
  cbxTipoImpressao->setVisible(false);
  EditCFOP = Campo(this, "EditCFOP");
  NatDescricao = Campo(this, "NatDescricao");
  // Both fields stay hidden, yet EscreverColunas still reads them for FK_NATOP and CNATOP, so they
  // must exist even though nobody can type in them here.
  EditCFOP->setVisible(false);
  NatDescricao->setVisible(false);

  int linha = 0;
  // Adds one grid row: label in column 0, field in column 1, optional extras in 2 and 3. The
  // captured row counter advances with each call, so the order of the calls is the order on
  // screen.
  const auto par = [&](QWidget* rotulo, QWidget* w, QWidget* extra = nullptr, QWidget* extra2 = nullptr) {
    grade->addWidget(rotulo, linha, 0);
    grade->addWidget(w, linha, 1);
    if (extra) grade->addWidget(extra, linha, 2);
    if (extra2) grade->addWidget(extra2, linha, 3);
    ++linha;
  };
  const auto rotulo = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
  par(rotulo("Tipo Nota Fiscal"), cbxTipoNota);
  par(LabelDeposito, cbxDepositoO);
  par(LabelCliente, EditCliente, btnCliente, NomeCliente);
  par(rotulo("Série"), EditSerie);
  par(rotulo("Número NF"), editNumero);
  par(rotulo("Data Emissão"), dtEmissao);
  par(rotulo("Data Entrada/Saída"), DtNota);
  par(rotulo("Envio Garantia"), DtGarantia);
  par(rotulo("Finalidade Emissão"), cbxFinalidade);
  par(rotulo("Forma de Pagto"), cbxFormaPag);
  par(rotulo("Tarifa Bancária"), EditTarifa);
  LabelChave = rotulo("Chave Nfe - Referenciada");
  par(LabelChave, editChaveReferenciada);
  par(rotulo("Protocolo"), EditProtocolo);
  corpo->addLayout(grade);

  auto* botoes = new QHBoxLayout();
  const auto botao = [&](const char* nome, const char* texto) {
    QPushButton* b = cashier::NovoBotao(this, texto, nome);
    botoes->addWidget(b);
    return b;
  };
  btnVisualizar = botao("btnVisualizar", "Tanques");
  botoes->addStretch();
  btnAvancar = botao("btnAvancar", "&Avançar");
  btnFechar = botao("btnFechar", "Fechar");
  corpo->addLayout(botoes);

  connect(btnAvancar, &QPushButton::clicked, this, [this] { btnAvancarClick(); });
  connect(btnVisualizar, &QPushButton::clicked, this, [this] { btnVisualizarClick(); });
  connect(btnFechar, &QPushButton::clicked, this, [this] { btnFecharClick(); });
  connect(btnCliente, &QToolButton::clicked, this, [this] { btnClienteClick(); });
  connect(EditCliente, &QLineEdit::editingFinished, this, [this] { EditClienteExit(); });
  // Keeps the cursor of the shared DEPOSITO table on the chosen deposit, using the ID stored as
  // item data in FormShow. Index -1 means nothing is chosen and leaves the cursor where it is.
  connect(cbxDepositoO, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
    if (i >= 0) editor_.NFE.Cadastros().DEPOSITO.Locate("ID", {cbxDepositoO->itemData(i).toLongLong()});
  });
}

bool TFormNewNfe::Saida() const { return cbxTipoNota->currentIndex() == 0; }

// Adapts the dialog to the note type each time it is shown. The series field is also refilled from
// the company's SERIE_NFE, replacing whatever text it held.
void TFormNewNfe::FormShow() {
  TFormPadrao::FormShow();
  registrations::TdmCadastros& cad = editor_.NFE.Cadastros();
  if (!cad.Contribuinte.Active()) cad.Contribuinte.Open();
  EditSerie->setText(Q(cad.Contribuinte.FieldByName("SERIE_NFE").AsString()));
  const bool entrada = !Saida();
  btnVisualizar->setVisible(cad.Contribuinte.FieldByName("RAMO").AsInteger() == 2);
  btnVisualizar->setEnabled(entrada);
  EditProtocolo->setEnabled(entrada);
  db::TTable& depositos = cad.DEPOSITO;
  if (!depositos.Active()) depositos.Open();
  // Without the block, refilling the list would fire the index handler, which runs Locate on the
  // very table this loop is walking.
  cbxDepositoO->blockSignals(true);
  cbxDepositoO->clear();
  for (depositos.First(); !depositos.Eof(); depositos.Next())
    cbxDepositoO->addItem(Q(depositos.FieldByName("DESCRICAO").AsString()),
                          QVariant::fromValue<qlonglong>(depositos.FieldByName("ID").AsInteger()));
  depositos.First();
  // The user is asked only when there is a real choice. An inbound note with three deposits starts
  // at -1, with the list visible and a selection required by btnAvancarClick. An outbound note, or
  // an inbound one with a single deposit, takes index 0 with the list hidden, matching the table
  // cursor that First() has just placed.
  const bool escolherDeposito = entrada && depositos.RecordCount() > 1;
  cbxDepositoO->setCurrentIndex(escolherDeposito ? -1 : 0);
  cbxDepositoO->blockSignals(false);
  cbxDepositoO->setVisible(escolherDeposito);
  LabelDeposito->setVisible(escolherDeposito);
  LabelCliente->setText(entrada ? QStringLiteral("Fornecedor") : QStringLiteral("Cliente"));
  // An inbound note keyed by hand is the supplier's NF-e: its own access key
  // goes here (CCHAVENFE, which the tax files' C100 carries), not a reference.
  LabelChave->setText(entrada ? QString::fromUtf8("Chave de Acesso da NF-e") : QStringLiteral("Chave Nfe - Referenciada"));
  editChaveReferenciada->setPlaceholderText(entrada ? QString::fromUtf8("44 dígitos da chave da NF-e do fornecedor")
                                                    : QString());
  // A code set before the dialog opened has no name beside it yet; the exit handler looks it up as
  // if the user had just left the field.
  if (!Aparado(EditCliente).empty()) {
    EditClienteExit();
    EditCliente->setFocus();
  }
}

// The base form gets the key first, and a key it has handled goes no further. F2 counts only while
// the party code has the focus; F3 works from any field.
void TFormNewNfe::FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) {
  TFormPadrao::FormKeyDown(Key, Shift, Handled);
  if (Handled) return;
  if (Key == kF3) {
    Handled = true;
    btnAvancarClick();
  } else if (Key == kF2 && EditCliente->hasFocus()) {
    Handled = true;
    btnClienteClick();
  }
}

void TFormNewNfe::btnClienteClick() {
  db::TQuery clientes(editor_.Dm.Conexao, "sqlClientes");
  clientes.SetSQL(
      "SELECT ID, RAZAOSOCIAL, NOMEFANTASIA FROM CLIENTES WHERE COALESCE(INATIVO, 'N') <> 'S' AND TIPO_CAD = :TIPO "
      "ORDER BY RAZAOSOCIAL");
  // The search lists active records of one kind only: TIPO_CAD 1 for an outbound note, 2 for an
  // inbound one.
  clientes.ParamByName("TIPO").SetAsInteger(Saida() ? 1 : 2);
  if (!registrations::PesquisarNoDialogo(
          editor_.Dm, clientes,
          {{"ID", "Código", 8, ""}, {"RAZAOSOCIAL", "Razão Social", 40, ""}, {"NOMEFANTASIA", "Fantasia", 30, ""}},
          QStringLiteral("Pesquisa de Clientes"))) {
    EditCliente->setFocus();
    return;
  }
  EditCliente->setText(QString::number(clientes.FieldByName("ID").AsInteger()));
  // Setting text from code does not raise editingFinished, so the name is written here instead of
  // being left to EditClienteExit.
  NomeCliente->setText(Q(clientes.FieldByName("RAZAOSOCIAL").AsString()));
  EditSerie->setFocus();
}

void TFormNewNfe::EditClienteExit() {
  if (Aparado(EditCliente).empty()) return;
  db::TQuery cliente(editor_.Dm.Conexao);
  cliente.SetSQL("SELECT ID, RAZAOSOCIAL FROM CLIENTES WHERE ID = :ID");
  cliente.ParamByName("ID").SetAsInteger(rtl::StrToIntDef(Aparado(EditCliente), 0));
  cliente.Open();
  if (cliente.IsEmpty()) {
    // The name is cleared so that an unknown code does not keep showing the previous party's name.
    // The code itself stays for correction.
    NomeCliente->clear();
    Aviso("Código do cliente não encontrado!");
    EditCliente->setFocus();
    return;
  }
  NomeCliente->setText(Q(cliente.FieldByName("RAZAOSOCIAL").AsString()));
}

void TFormNewNfe::btnVisualizarClick() {
  fuel::AbrirNotaTanque(editor_.Dm, this, editor_.Nota.cdsTanque);
}

void TFormNewNfe::btnFecharClick() {
  // The clearing comes before the dialog ends, so the next header starts with an empty cdsNota and
  // is treated as a new note.
  limpar();
  reject();
}

void TFormNewNfe::limpar() {
  // Clears every line edit in the dialog, including the read-only name and the hidden fields.
  // Series and dates therefore have to be refilled afterwards, while the fee stays blank and is
  // stored as 0.
  for (QLineEdit* e : findChildren<QLineEdit*>()) e->clear();
  registrations::TdmCadastros& cad = editor_.NFE.Cadastros();
  if (cad.Contribuinte.Active()) EditSerie->setText(Q(cad.Contribuinte.FieldByName("SERIE_NFE").AsString()));
  editor_.Dm.LerDataHoje();
  const QString hoje = Q(rtl::FormatDateTime("dd/mm/yyyy", editor_.Dm.sqlDataHojedata().AsDateTime()));
  dtEmissao->setText(hoje);
  DtNota->setText(hoje);
  for (QComboBox* c : {cbxTipoImpressao, cbxTipoNota, cbxFinalidade, cbxFormaPag}) c->setCurrentIndex(0);
  for (db::TClientDataSet* lista : {&editor_.Nota.cdsNota, &editor_.Nota.cdsNOTAITEM, &editor_.Nota.cdsDuplicatas}) {
    // A row still being inserted or edited is abandoned first, then the stored rows are dropped.
    lista->Cancel();
    lista->EmptyDataSet();
  }
}

bool TFormNewNfe::ValidaCampos() {
  std::optional<rtl::TDateTime> data;
  // A date refused by DataParaAcao ends the check at once, before the mandatory fields are
  // examined and without the message below.
  for (QLineEdit* d : {dtEmissao, DtNota, DtGarantia})
    if (!ui::DataParaAcao(*d, data)) return false;
  QWidget* falta = nullptr;
  // The first gap wins, in the order party, series, issue date. With the party filled and both
  // others empty, the focus goes to the series.
  if (Aparado(EditCliente).empty())
    falta = EditCliente;
  else if (Aparado(EditSerie).empty())
    falta = EditSerie;
  else if (Data(dtEmissao).Value() == 0)
    falta = dtEmissao;
  if (!falta) return true;
  falta->setFocus();
  Aviso("Favor preencher os campos obrigatórios.");
  return false;
}

// Copies the fields into the current cdsNota row. The caller must already have put the row in
// insert or edit state, and posts it afterwards.
void TFormNewNfe::EscreverColunas(bool novo) {
  db::TClientDataSet& nota = editor_.Nota.cdsNota;
  const db::TDataSet& empresa = editor_.NFE.Cadastros().Contribuinte;
  const auto texto = [&](const char* coluna, const std::string& valor) { nota.FieldByName(coluna).SetAsString(valor); };
  const auto valor = [&](const char* coluna, const rtl::Variant& v) { nota.FieldByName(coluna).SetValue(v); };
  // Keys are drawn only for a new note. A changed one keeps its HANDLE, which the item rows refer
  // to through TNOTA.
  if (novo) {
    valor("HANDLE", editor_.NFE.CreateHandle("TNOTA"));
    valor("CODIGO", editor_.NFE.CreateCodigo("TNOTA"));
    valor("ID_CONTRIBUINTE", empresa.FieldByName("ID").Value());
  }
  valor("TARIFA", rtl::StrToFloatDef(Aparado(EditTarifa), 0));
  valor("FK_EMITENTE", empresa.FieldByName("ID").Value());
  // List positions become one-based codes: outbound, index 0, is stored as "1" and inbound, index
  // 1, as "2". The same key field then lands in REFNFE for "1" or in CCHAVENFE for "2", and the
  // protocol is written only for "2".
  const std::string tipo = std::to_string(cbxTipoNota->currentIndex() + 1);
  texto("CTIPONFE", tipo);
  if (tipo == "1") {
    texto("REFNFE", S(editChaveReferenciada));
  } else if (tipo == "2") {
    texto("CCHAVENFE", S(editChaveReferenciada));
    texto("CPROTOCOLO", S(EditProtocolo));
  }
  valor("FK_CLIENTE", rtl::StrToIntDef(Aparado(EditCliente), 0));
  valor("FK_NATOP", editor_.NFE.RetornaHandleCFOP(Aparado(EditCFOP)));
  texto("CNATOP", S(NatDescricao));
  valor("NINDFORMAPAGAMENTO", cbxFormaPag->currentIndex() + 1);
  texto("NSERIE", Aparado(EditSerie));
  valor("DDATAEMIT", Data(dtEmissao));
  valor("DDATAENTSAIDA", Data(DtNota));
  texto("CTIPOIMPRESSAO", std::to_string(cbxTipoImpressao->currentIndex() + 1));
  texto("CFINALIDADEEMISSAO", std::to_string(cbxFinalidade->currentIndex() + 1));
  valor("NREGIMETRIBUTACAO", empresa.FieldByName("REGIME").Value());
  texto("CMODELONF", "55");
  // No guarantee date typed: none stored (a zero date would read as 1899).
  const rtl::TDateTime garantia = Data(DtGarantia);
  valor("DTGARANTIA_ENVIO", garantia.Value() == 0 ? rtl::Variant() : rtl::Variant(garantia));
  texto("CMOVIMENTACAO", "S");
  const std::string numero = Aparado(editNumero);
  // An empty number is stored as null instead of 0, which keeps "not numbered yet" distinct from a
  // typed value.
  valor("NUMERONF", numero.empty() ? rtl::Variant() : rtl::Variant(rtl::StrToIntDef(numero, 0)));
}

bool TFormNewNfe::btnAvancarClick() {
  const std::string chave = S(editChaveReferenciada);
  // The key is optional, but once typed it must have exactly 44 characters: 43 gives the "Menor"
  // message and 45 the "Maior" one.
  if (!rtl::Trim(chave).empty() && chave.size() != 44) {
    Aviso(chave.size() < 44 ? "Chave Menor que o Permitido 44, Favor Revisar"
                            : "Chave Maior que o Permitido 44, Favor Revisar",
          "Erro", core::MessError);
    return false;
  }
  // The hidden list is skipped, because FormShow has then already settled on the first deposit.
  if (cbxDepositoO->isVisible() && rtl::Trim(cbxDepositoO->currentText().toStdString()).empty()) {
    Aviso("Favor informar o Depósito de Entrada.");
    cbxDepositoO->setFocus();
    return false;
  }
  // Both a new head and a changed one need the party, the series and the date.
  if (!ValidaCampos()) return false;
  db::TClientDataSet& nota = editor_.Nota.cdsNota;
  // Must be read before Append, since afterwards the dataset is no longer empty and the note would
  // pass for a changed one.
  const bool novo = nota.IsEmpty();
  if (novo) {
    nota.EmptyDataSet();
    nota.Append();
  } else {
    nota.Edit();
  }
  EscreverColunas(novo);
  nota.Post();
  if (!novo) {
    db::TClientDataSet& itens = editor_.Nota.cdsNOTAITEM;
    // Points each existing item at the header's HANDLE, so the rows stay attached to the note
    // before the item screen opens.
    for (itens.First(); !itens.Eof(); itens.Next()) {
      itens.Edit();
      itens.FieldByName("TNOTA").SetValue(nota.FieldByName("HANDLE").Value());
      itens.Post();
    }
  }
  AbrirItens(novo);
  // True means the header was accepted and the item screen was shown, not that the note was
  // stored; NotaGravada tells that.
  return true;
}

void TFormNewNfe::AbrirItens(bool novo) {
  TFormItem itens(editor_, this);
  // A height of zero means no size is set, and the item screen keeps its own.
  if (editor_.Dm.vLoginHeight > 0) itens.resize(editor_.Dm.vLoginWidth, editor_.Dm.vLoginHeight);
  const std::string zero = rtl::FormatFloat("###,###,##0.00", 0);
  if (!novo) {
    double total = 0;
    // For an existing note the label starts with the sum of the items' gross values, so items of
    // 100 and 50 show a total of 150. Discounts and taxes are not part of it.
    for (const TItemCalculo& i : editor_.Nota.Itens()) total += i.NVLRBRUTOPRODUTO;
    itens.LabelTotal->setText(Q("TOTAL ITENS " + rtl::FormatFloat("###,###,##0.00", total)));
  } else {
    itens.LabelTotal->setText(Q("TOTAL ITENS " + zero));
    itens.LabelTotalNota->setText(Q("TOTAL NOTA " + zero));
    itens.setWindowTitle(Q("Nota de " + cbxTipoNota->currentText().toStdString() + " CFOP: " + S(EditCFOP) +
                           " Dt. Emissão: " + S(dtEmissao) + " - " + S(NomeCliente)));
    itens.NovoItem();
  }
  ui::ShowModal(itens);
  // ShowModal blocks until the item screen closes. If the note was stored, the flag is passed up
  // and this dialog closes as accepted; otherwise the header stays open with its data for another
  // try.
  if (itens.NotaGravada) {
    NotaGravada = true;
    accept();
  }
}

}  // namespace invoicing::manual
