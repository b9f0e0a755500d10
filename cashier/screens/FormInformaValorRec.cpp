/*
 * Takes the total due, an optional discount and the amount received, then splits that amount over
 * payment lines until nothing is left to cover. On the first page EdDescontoExit works out the
 * subtotal, and EdValorEnter loads saldo_ with the amount and turns to the second page. There
 * AdicionarPagamento checks an entry, appends it through AnexarLinha and lowers saldo_; at zero
 * the dialog accepts itself. The first page's amounts live in the editors as formatted text and
 * are parsed again on each read.
 */
#include "cashier/screens/FormInformaValorRec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cashier/MascaraValor.h"
#include "cashier/screens/PecasTela.h"
#include "cashier/Sangria.h"
#include "core/AcessoFuncoes.h"
#include "core/Exec.h"
#include "core/screens/base/FormLogin.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/Seams.h"

namespace cashier {

namespace {

// Money is held in doubles, so amounts are rounded to cents before they are compared; unrounded,
// 0.1 + 0.2 would count as more than 0.3.
double Arredondar(double v) { return rtl::RoundCents(v); }
std::string Texto(double v) { return rtl::FormatFloat(kMascara, v); }
double Lido(const QLineEdit* e) { return ValorSangria(e->text().toStdString()); }
using core::Aviso;

// A card tender carries the card fee.
bool Cartao(const std::string& descricao) { return rtl::UpperCase(descricao).find("CART") != std::string::npos; }

QLineEdit* Campo(QWidget* pai, const char* nome, bool leitura = false) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(nome);
  e->setReadOnly(leitura);
  return e;
}

// The default credit-note picker: the notes in a list, several selectable.
std::optional<std::vector<TNotaCredito>> EscolherNotasNaTela(QWidget* pai, const std::string& nome,
                                                             const std::vector<TNotaCredito>& notas) {
  QDialog tela(pai);
  tela.setObjectName("FormCredito");
  tela.setWindowTitle(QString::fromUtf8("Notas de crédito"));
  auto* layout = new QVBoxLayout(&tela);
  layout->addWidget(new QLabel(Q(nome), &tela));
  auto* lista = new QListWidget(&tela);
  lista->setSelectionMode(QAbstractItemView::MultiSelection);
  for (const TNotaCredito& n : notas) lista->addItem(Q(std::to_string(n.Id) + " - " + Texto(n.Saldo)));
  layout->addWidget(lista);
  auto* botoes = new QHBoxLayout();
  auto* todos = NovoBotao(&tela, "SELECIONAR TODOS", "btnTodos");
  auto* confirmar = NovoBotao(&tela, "CONFIRMAR", "btnConfirmar");
  auto* cancelar = NovoBotao(&tela, "CANCELAR", "btnCancelar");
  botoes->addWidget(todos);
  botoes->addStretch();
  botoes->addWidget(confirmar);
  botoes->addWidget(cancelar);
  layout->addLayout(botoes);
  // ordem keeps the rows in the order they were clicked, because NotaCredito uses up the notes in
  // that order. Qt only reports that the selection changed, so the handler lists the selected rows
  // from top to bottom, drops those released and appends the new ones. Clicking rows 2 and 0,
  // releasing 2 and clicking 1 leaves 0, 1. Selecting all puts the missing rows, in list order,
  // after those already clicked.
  std::vector<int> ordem;
  QObject::connect(lista, &QListWidget::itemSelectionChanged, &tela, [&] {
    std::vector<int> agora;
    for (int i = 0; i < lista->count(); ++i)
      if (lista->item(i)->isSelected()) agora.push_back(i);
    std::erase_if(ordem, [&](int i) { return std::find(agora.begin(), agora.end(), i) == agora.end(); });
    for (int i : agora)
      if (std::find(ordem.begin(), ordem.end(), i) == ordem.end()) ordem.push_back(i);
  });
  QObject::connect(todos, &QPushButton::clicked, &tela, [lista] { lista->selectAll(); });
  QObject::connect(confirmar, &QPushButton::clicked, &tela, [&] {
    if (ordem.empty()) {
      Aviso("Favor selecionar pelo menos uma nota de crédito.");
      return;
    }
    tela.accept();
  });
  QObject::connect(cancelar, &QPushButton::clicked, &tela, &QDialog::reject);
  // An empty optional means the user gave up. Confirming with nothing marked is refused above, so
  // a returned list holds at least one note.
  if (ui::ShowModal(tela) != QDialog::Accepted) return std::nullopt;
  std::vector<TNotaCredito> escolhidas;
  // Row numbers index notas directly because the list was filled in that order; sorting the widget
  // would break the match.
  for (int i : ordem) escolhidas.push_back(notas[static_cast<std::size_t>(i)]);
  return escolhidas;
}

}  // namespace

TFormInformaValorRec::TFormInformaValorRec(core::Tdm& dm, QWidget* parent) : TFormPadrao(dm, parent) {
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormInformaValorRec", {640, 460}, [this] { reject(); });
  setWindowTitle(QStringLiteral("Formas de recebimento"));
  LabelTitulo = moldura.Titulo;
  // The picker sits behind a replaceable function, so a caller can supply the notes without
  // showing this dialog. A replacement must also return an empty optional for giving up.
  EscolherNotas = [this](const std::string& nome, const std::vector<TNotaCredito>& notas) {
    return EscolherNotasNaTela(this, nome, notas);
  };

  // The order of the two addWidget calls fixes the page numbers used elsewhere: 0 for the amounts,
  // 1 for the payments.
  Paginas = new QStackedWidget(this);
  auto* valor = new QWidget(Paginas);
  valor->setObjectName("TabValor");
  auto* campos = new QFormLayout(valor);
  EdTotal = Campo(valor, "EdTotal", true);
  EdDesconto = Campo(valor, "EdDesconto");
  EdSubTotal = Campo(valor, "EdSubTotal", true);
  EdTaxa = Campo(valor, "EdTaxa");
  EdValor = Campo(valor, "EdValor");
  campos->addRow(QStringLiteral("Total Devedor"), EdTotal);
  campos->addRow(QStringLiteral("Desconto"), EdDesconto);
  campos->addRow(QStringLiteral("SubTotal"), EdSubTotal);
  campos->addRow(QString::fromUtf8("Taxa do Cartão"), EdTaxa);
  campos->addRow(QStringLiteral("Valor a receber"), EdValor);
  Paginas->addWidget(valor);

  auto* pagamento = new QWidget(Paginas);
  pagamento->setObjectName("TabPagamento");
  auto* colunas = new QHBoxLayout(pagamento);
  auto* entrada = new QFormLayout();
  pValor = new QLabel(pagamento);
  pValor->setObjectName("pValor");
  EditSaldo = new QLabel(pagamento);
  EditSaldo->setObjectName("EditSaldo");
  cbxForma = new QComboBox(pagamento);
  cbxForma->setObjectName("cbxForma");
  cbxForma->setEditable(true);  // typed or picked; matched ignoring case
  // Without this, Enter on typed text would add it to the list as a new tender that formas_ does
  // not know.
  cbxForma->setInsertPolicy(QComboBox::NoInsert);
  Valor_pag = Campo(pagamento, "Valor_pag");
  entrada->addRow(QStringLiteral("Valor"), pValor);
  entrada->addRow(QStringLiteral("Saldo"), EditSaldo);
  entrada->addRow(QStringLiteral("Finalizadora"), cbxForma);
  entrada->addRow(QStringLiteral("Valor"), Valor_pag);
  PanelCheque = new QWidget(pagamento);
  PanelCheque->setObjectName("PanelCheque");
  auto* cheque = new QFormLayout(PanelCheque);
  EdBanco = Campo(PanelCheque, "EdBanco");
  EdAgencia = Campo(PanelCheque, "EdAgencia");
  EdConta = Campo(PanelCheque, "EdConta");
  EdCheque = Campo(PanelCheque, "EdCheque");
  chkVencimento = new QCheckBox(QStringLiteral("Vencimento"), PanelCheque);
  chkVencimento->setObjectName("chkVencimento");
  EdVencimento = new ui::TDateEdit(QDate::currentDate(), PanelCheque);
  EdVencimento->setObjectName("EdVencimento");
  EdVencimento->setCalendarPopup(true);
  cheque->addRow(QStringLiteral("Banco"), EdBanco);
  cheque->addRow(QString::fromUtf8("Agência"), EdAgencia);
  cheque->addRow(QStringLiteral("Conta"), EdConta);
  cheque->addRow(QStringLiteral("Cheque"), EdCheque);
  cheque->addRow(chkVencimento, EdVencimento);
  PanelCheque->hide();
  entrada->addRow(PanelCheque);
  btnInserir = NovoBotao(pagamento, "Inserir", "btnInserir");
  btnVoltar = NovoBotao(pagamento, "Voltar", "btnVoltar");
  entrada->addRow(btnVoltar, btnInserir);
  colunas->addLayout(entrada);
  Grade = new QTableWidget(0, 3, pagamento);
  Grade->setObjectName("Grade");
  Grade->setHorizontalHeaderLabels({QStringLiteral("Item"), QString::fromUtf8("Descrição"), QStringLiteral("Valor")});
  Grade->verticalHeader()->hide();
  Grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
  colunas->addWidget(Grade);
  Paginas->addWidget(pagamento);
  moldura.Layout->addWidget(Paginas);

  auto* botoes = new QHBoxLayout();
  btnConfirma = NovoBotao(this, "C&onfirmar", "btnConfirma");
  // Stays disabled until AdicionarPagamento has brought the balance to zero.
  btnConfirma->setEnabled(false);
  botoes->addStretch();
  botoes->addWidget(btnConfirma);
  moldura.Layout->addLayout(botoes);

  connect(EdDesconto, &QLineEdit::editingFinished, this, &TFormInformaValorRec::EdDescontoExit);
  connect(EdValor, &QLineEdit::returnPressed, this, [this] { EdValorEnter(); });
  connect(cbxForma, &QComboBox::currentTextChanged, this, [this] { cbxFormaChange(); });
  // With the cheque panel open, Enter here must not add the line yet: FormKeyPress moves on
  // through the cheque fields, and Enter on the due date adds it.
  connect(Valor_pag, &QLineEdit::returnPressed, this, [this] {
    if (!PanelCheque->isVisible()) AdicionarPagamento();
  });
  connect(btnInserir, &QPushButton::clicked, this, &TFormInformaValorRec::AdicionarPagamento);
  connect(btnVoltar, &QPushButton::clicked, this, &TFormInformaValorRec::btnVoltarClick);
  connect(btnConfirma, &QPushButton::clicked, this, &TFormInformaValorRec::btnConfirmaClick);
}

// Must run before a discount is typed, since both the discount limit and the new subtotal are
// worked out from EdTotal.
void TFormInformaValorRec::DefinirTotal(double total) {
  EdTotal->setText(Q(Texto(total)));
  EdSubTotal->setText(Q(Texto(total)));
  EdTaxa->setText(Q(Texto(0.0)));
}

void TFormInformaValorRec::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  Paginas->setCurrentIndex(0);
  CarregarFormas();
  EdValor->setFocus();
}

void TFormInformaValorRec::FormKeyPress(QChar& Key) {
  if (Key != QChar(kEnter)) return TFormPadrao::FormKeyPress(Key);
  QWidget* foco = focusWidget();
  // The amount and the line value take their Enter themselves (returnPressed):
  // moving the focus on would leave the dialog with no way to the payment page.
  if (foco == EdValor || (foco == Valor_pag && !PanelCheque->isVisible())) return;
  Key = QChar();
  // The discount is checked first because it may be refused or change the subtotal; only then is
  // the subtotal proposed as the amount. A total of 100.00 with an accepted discount of 10.00
  // proposes 90.00.
  if (foco == EdDesconto) {
    EdDescontoExit();
    EdValor->setText(EdSubTotal->text());
    EdTaxa->setFocus();
  } else if (foco == EdTaxa) {
    EdValor->setFocus();
  } else if (foco == EdVencimento || (EdVencimento->isAncestorOf(foco))) {
    // The due date is the last cheque field, so Enter there ends the entry. The ancestor test
    // covers focus resting on a widget inside the date editor.
    AdicionarPagamento();
  } else {
    focusNextChild();
  }
}

void TFormInformaValorRec::FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) {
  constexpr int kTab = 0x09;
  TFormPadrao::FormKeyDown(Key, Shift, Handled);
  // The amount is the first page's last field: leaving it forward goes on to
  // the payment page, or stays with the message of an amount that may not pass.
  if (Handled || Key != kTab || (Shift & Qt::ShiftModifier) || focusWidget() != EdValor) return;
  // Set before the call, so Tab does not move the focus even when EdValorEnter refuses the amount.
  Handled = true;
  EdValorEnter();
}

// Fills formas_ and the combo from the same rows. Pointers handed out by FormaDe point into
// formas_ and do not outlive a reload.
void TFormInformaValorRec::CarregarFormas() {
  formas_.clear();
  cbxForma->clear();
  db::TQuery q(dm_.RESTDataBase);
  q.SetSQL("SELECT ID, DESCRICAO, ID_CONTA FROM TIPOS_PAG ORDER BY ID");
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) {
    formas_.push_back({static_cast<int>(q.FieldByName("ID").AsInteger()), q.FieldByName("DESCRICAO").AsString(),
                       static_cast<int>(q.FieldByName("ID_CONTA").AsInteger())});
    cbxForma->addItem(Q(formas_.back().Descricao));
  }
  // Qt makes the first item added to an empty combo current, so the choice is cleared here and the
  // user has to name a tender. The text change also runs cbxFormaChange, which hides the cheque
  // panel.
  cbxForma->setCurrentIndex(-1);
}

double TFormInformaValorRec::Total() const { return Lido(EdTotal); }
double TFormInformaValorRec::Desconto() const { return Lido(EdDesconto); }
double TFormInformaValorRec::SubTotal() const { return Lido(EdSubTotal); }
double TFormInformaValorRec::Taxa() const { return Lido(EdTaxa); }
double TFormInformaValorRec::ValorRecebido() const { return Lido(EdValor); }

// limite is a percentage of the total before discount: 5 on a total of 200.00 allows 10.00.
double TFormInformaValorRec::LimiteDesconto(double limite) const { return Arredondar(Total() * limite / 100.0); }

// Accepts the discount in two steps. The limit of the current profile is tried first; if it is
// positive but too small, another user may log in and that profile's limit is tried instead. With
// a total of 200.00 and limits of 5 and 10, a discount of 15.00 exceeds 10.00, asks for a login
// and passes under 20.00. An empty, zero or negative discount returns at once.
void TFormInformaValorRec::EdDescontoExit() {
  if (rtl::Trim(EdDesconto->text().toStdString()).empty() || Desconto() <= 0) return;
  const auto recusar = [this](const std::string& texto) {
    // Zeroed before the message appears, so a further editingFinished raised when the message
    // takes the focus finds no discount and returns.
    EdDesconto->setText(Q(Texto(0.0)));
    Aviso(texto);
  };
  int idLib = 0;
  std::string nomeLib;
  const double L = dm_.ValidaLiberacao("DESCONTOCF", dm_.xPerfil, idLib, nomeLib);
  // A profile without a positive limit is refused outright, with no login offered.
  if (L <= 0) return recusar("Acesso não autorizado.");
  if (LimiteDesconto(L) >= Arredondar(Desconto())) {
    EdSubTotal->setText(Q(Texto(Arredondar(Total() - Desconto()))));
    return;
  }
  core::TFormLogin login(dm_);
  if (ui::ShowModal(login) != QDialog::Accepted) return recusar("Acesso não autorizado.");
  // The user is read from the login form's own query, so login has to stay alive until its id has
  // been fetched.
  const int perfil = dm_.RetornaPerfilUsuario(static_cast<int>(login.sqlUsuario.FieldByName("ID").AsInteger()));
  const double C = core::TAcessoFuncoes(dm_.RESTDataBase, dm_.Conexao).LimitePerfil(perfil, "DESCONTOCF");
  if (C <= 0) return recusar("Acesso negado!");
  if (LimiteDesconto(C) >= Arredondar(Desconto())) {
    EdSubTotal->setText(Q(Texto(Arredondar(Total() - Desconto()))));
    return;
  }
  // The message names the limit of the user who logged in, not that of the current profile.
  recusar("Desconto máximo autorizado=" + rtl::FormatFloat("###,###,##0.00%", C) + ".");
}

// A discount requires the whole subtotal to be received: with 90.00 due after a discount, 50.00 is
// refused, while without a discount a part payment of 50.00 goes on. Both sides are compared as
// formatted text, so digits the mask does not show cannot make them differ. Returns false when the
// page stays.
bool TFormInformaValorRec::EdValorEnter() {
  if (Desconto() > 0 && Texto(ValorRecebido()) != Texto(SubTotal())) {
    Aviso("Favor informar o valor total a receber = Subtotal");
    return false;
  }
  // From here on saldo_ is what the payment lines still have to cover, and it starts as the amount
  // received rather than the total due.
  saldo_ = Arredondar(ValorRecebido());
  pValor->setText(Q(Texto(saldo_)));
  EditSaldo->setText(Q(Texto(saldo_)));
  Valor_pag->setText(Q(Texto(saldo_)));
  Paginas->setCurrentIndex(1);
  cbxForma->setFocus();
  return true;
}

void TFormInformaValorRec::cbxFormaChange() {
  // Tests only the start of the text, ignoring case: "Cheque" opens the panel, "Vale cheque" does
  // not. It runs on each keystroke, so the panel can appear before the name is complete.
  PanelCheque->setVisible(rtl::UpperCase(cbxForma->currentText().toStdString()).rfind("CHE", 0) == 0);
}

// Searches by text because the combo is editable and typed text need not match its current index.
// Returns null for an unknown name, and the first match when two tenders share one.
const TFormInformaValorRec::TForma* TFormInformaValorRec::FormaDe(const std::string& descricao) const {
  const std::string procurada = rtl::UpperCase(descricao);
  for (const TForma& f : formas_)
    if (rtl::UpperCase(f.Descricao) == procurada) return &f;
  return nullptr;
}

// Adds the line to the grid and to linhas_ together, so grid row r shows linhas_[r]. The item
// number is taken before the push and so starts at 1. The line is moved last because the cells
// still read from it.
void TFormInformaValorRec::AnexarLinha(TLinhaRecebimento linha) {
  linha.Item = static_cast<int>(linhas_.size()) + 1;
  const int r = Grade->rowCount();
  Grade->insertRow(r);
  Grade->setItem(r, 0, new QTableWidgetItem(QString::number(linha.Item)));
  Grade->setItem(r, 1, new QTableWidgetItem(Q(linha.Descricao)));
  Grade->setItem(r, 2, new QTableWidgetItem(Q(Texto(linha.Valor))));
  linhas_.push_back(std::move(linha));
}

// Covers a line with the customer's credit notes and may lower valor, which the caller then
// records. Returns false when the customer is not registered or the choice is given up; the caller
// then drops the line and the balance stays as it was. The notes are only read here, and each use
// is listed in linha.Notas.
bool TFormInformaValorRec::NotaCredito(TLinhaRecebimento& linha, double& valor) {
  db::TQuery cliente(dm_.RESTDataBase);
  cliente.SetSQL("SELECT RAZAOSOCIAL FROM CLIENTES WHERE ID = :ID");
  cliente.ParamByName("ID").SetAsInteger(static_cast<int>(ValorSangria(IDCliente)));
  cliente.Open();
  if (cliente.IsEmpty()) {
    Aviso("Favor informar um cliente cadastrado!");
    return false;
  }
  db::TQuery q(dm_.RESTDataBase);
  q.SetSQL("SELECT ID, SALDO FROM NOTA_CREDITO WHERE ID_CLIENTE = :ID AND SALDO > 0 ORDER BY ID");
  q.ParamByName("ID").SetAsInteger(static_cast<int>(ValorSangria(IDCliente)));
  q.Open();
  std::vector<TNotaCredito> notas;
  for (q.First(); !q.Eof(); q.Next())
    notas.push_back({static_cast<int>(q.FieldByName("ID").AsInteger()), q.FieldByName("SALDO").AsFloat(), ""});
  const auto escolhidas = EscolherNotas(cliente.FieldByName("RAZAOSOCIAL").AsString(), notas);
  if (!escolhidas) {
    Aviso("Ação cancela!");
    return false;
  }
  double S = 0;
  for (const TNotaCredito& n : *escolhidas) S += n.Saldo;
  // The line is worth the smallest of the amount typed, the sum of the chosen notes and the open
  // balance. Typing 100.00 with notes of 30.00 and 60.00 gives a line of 90.00.
  double U = valor < S ? valor : S;
  valor = saldo_ < U ? saldo_ : U;
  // The notes cover the line, in the order chosen; consumed by the receipt.
  double resta = valor;
  for (const TNotaCredito& n : *escolhidas) {
    if (resta <= 0) break;
    // Each note is used in full until the last one needed, which gives only the rest: a line of
    // 80.00 over notes of 30.00 and 60.00 takes 30.00 and 50.00. Later notes are left out.
    const double uso = n.Saldo <= resta ? n.Saldo : resta;
    linha.Notas.push_back({n.Id, uso});
    resta -= uso;
  }
  return true;
}

void TFormInformaValorRec::AdicionarPagamento() {
  double valor = Lido(Valor_pag);
  if (Arredondar(valor) > Arredondar(saldo_)) return Aviso("Valor maior que saldo disponível!");
  const std::string escolhida = rtl::Trim(cbxForma->currentText().toStdString());
  if (escolhida.empty()) {
    cbxForma->setFocus();
    return Aviso("Favor informar Finalizadora!");
  }
  const TForma* forma = FormaDe(escolhida);
  if (!forma) {
    cbxForma->setFocus();
    return Aviso("Finalizadora inválida!");
  }
  // A negative line would raise the balance to be covered: refused like an empty one.
  if (Arredondar(valor) <= 0) {
    Valor_pag->setFocus();
    return Aviso("Favor informar valor!");
  }
  TLinhaRecebimento linha;
  linha.Forma = forma->Id;
  linha.Descricao = forma->Descricao;
  linha.Conta = forma->Conta;
  // Must come before linha.Valor is set, because the notes may cover less than was typed.
  if (escolhida == "NOTA CREDITO" && !NotaCredito(linha, valor)) return;
  linha.Valor = Arredondar(valor);
  if (PanelCheque->isVisible()) {
    linha.Banco = EdBanco->text().toStdString();
    linha.Agencia = EdAgencia->text().toStdString();
    linha.ContaCheque = EdConta->text().toStdString();
    linha.Cheque = EdCheque->text().toStdString();
    if (chkVencimento->isChecked()) {
      // Set only when the box is ticked, since the date editor holds a date even when no due date
      // is meant.
      linha.Predatado = DataDe(EdVencimento->date());
    }
  }
  // The fee travels beside the line's value and does not reduce the balance.
  if (Cartao(forma->Descricao)) linha.Taxa = Taxa();
  AnexarLinha(std::move(linha));
  // Uses valor as NotaCredito may have lowered it, so whatever the notes did not cover stays open
  // for another tender. Rounding keeps small errors from holding the balance just above zero.
  saldo_ = Arredondar(saldo_ - valor);
  EditSaldo->setText(Q(Texto(saldo_)));
  Valor_pag->setText(Q(Texto(saldo_)));
  if (saldo_ <= 0) {
    btnConfirma->setEnabled(true);
    btnConfirmaClick();
    return;
  }
  LimparEntrada();
}

// Clearing the combo also hides the cheque panel through cbxFormaChange, so the next line does not
// start with the cheque fields open.
void TFormInformaValorRec::LimparEntrada() {
  cbxForma->setCurrentIndex(-1);
  for (QLineEdit* e : {EdBanco, EdAgencia, EdConta, EdCheque, Valor_pag}) e->clear();
  chkVencimento->setChecked(false);
  cbxForma->setFocus();
}

void TFormInformaValorRec::btnVoltarClick() { Paginas->setCurrentIndex(0); }

void TFormInformaValorRec::btnConfirmaClick() {
  // Repeats the balance test because the button can be clicked apart from AdicionarPagamento; with
  // an amount still open the dialog stays and shows it.
  if (saldo_ <= 0) {
    accept();
    return;
  }
  Aviso("Saldo restante: " + Texto(saldo_));
}

}  // namespace cashier
