/*
 * Lets the user gather SMS recipients, type a message, send it and read the resulting log. Lista
 * is the shared state: a registry search or a spreadsheet import fills it, Mostrar copies it to
 * the grid row by row, and sending passes it to TdmSMS, which marks the answered entries. Grid row
 * and Lista index must therefore stay equal, so each change to the list's entries is followed by
 * Mostrar. The form also lends TdmSMS its waiting function for as long as it exists.
 */
#include "finance/sms/screens/FormEnviarSMS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "core/screens/base/PecasCadastro.h"
#include "core/dm.h"
#include "finance/receivables/screens/PecasFinanceiro.h"
#include "finance/sms/PlanilhaSMS.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Controles.h"
#include "platform/ui/DialogoArquivo.h"
#include "platform/ui/Seams.h"

namespace finance {

namespace {

QLineEdit* Texto(QWidget* pai, const char* nome) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(QString::fromUtf8(nome));
  return e;
}

// Blank or non-numeric text gives 0, which the search filter takes as "not filled": " 15 " is 15,
// "12a" is 0.
int Inteiro(const QLineEdit* e) {
  long long v = 0;
  return rtl::TryStrToInt(rtl::Trim(e->text().toStdString()), v) ? static_cast<int>(v) : 0;
}

using core::Aviso;

}  // namespace

TFormEnviarSMS::TFormEnviarSMS(core::Tdm& dm, TdmSMS& sms, QWidget* parent) : TFormPadrao(dm, parent), sms_(sms) {
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormEnviarSMS", {1000, 640}, [this] { close(); }, "SpeedButton1");
  setWindowTitle(QStringLiteral("Enviar SMS"));
  LabelTitulo = moldura.Titulo;
  QVBoxLayout* layout = core::CorpoDaMoldura(moldura);
  auto* filtros = new QFormLayout;
  Cod1 = Texto(this, "Cod1");
  Cod2 = Texto(this, "Cod2");
  cbxFornecedor = new QComboBox(this);
  cbxFornecedor->setObjectName(QStringLiteral("cbxFornecedor"));
  Data1 = NovaData(this, "Data1");
  data2 = NovaData(this, "data2");
  editmes = Texto(this, "editmes");
  // The mask keeps its slash in the text even when nothing is typed, which is why the search
  // removes it before measuring the length.
  editmes->setInputMask(QStringLiteral("99/99;_"));
  EditBairro = Texto(this, "EditBairro");
  EditCidade = Texto(this, "EditCidade");
  ui::DigitarMaiusculas(EditBairro);
  ui::DigitarMaiusculas(EditCidade);
  chkInativo = new QCheckBox(QStringLiteral("Mostrar Inativos"), this);
  chkInativo->setObjectName(QStringLiteral("chkInativo"));
  auto* codigos = new QHBoxLayout;
  codigos->addWidget(Cod1);
  codigos->addWidget(new QLabel(QStringLiteral("Código Final"), this));
  codigos->addWidget(Cod2);
  auto* periodo = new QHBoxLayout;
  periodo->addWidget(Data1);
  periodo->addWidget(new QLabel(QStringLiteral("Até"), this));
  periodo->addWidget(data2);
  filtros->addRow(QStringLiteral("Código Inicial"), codigos);
  filtros->addRow(QStringLiteral("Cliente"), cbxFornecedor);
  filtros->addRow(QStringLiteral("Período de"), periodo);
  filtros->addRow(QStringLiteral("Data Nascimento"), editmes);
  filtros->addRow(QStringLiteral("Bairro"), EditBairro);
  filtros->addRow(QStringLiteral("Cidade"), EditCidade);
  filtros->addRow(chkInativo);
  layout->addLayout(filtros);

  // The seven headings must keep the order of the texts that Mostrar writes.
  gDados = new QTableWidget(0, 7, this);
  gDados->setObjectName(QStringLiteral("gDados"));
  gDados->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Nome"), QStringLiteral("Fone Celular"),
                                     QStringLiteral("Data nasc."), QStringLiteral("Data Cadastro"),
                                     QStringLiteral("Bairro"), QStringLiteral("Cidade")});
  gDados->verticalHeader()->hide();
  gDados->setSelectionBehavior(QAbstractItemView::SelectRows);
  gDados->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Data flows only from Lista to the grid; an edit made in a cell would never reach the message
  // queue.
  gDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Needed for the Del key, which eventFilter catches before the grid handles it.
  gDados->installEventFilter(this);
  layout->addWidget(gDados, 1);
  LabelSemCelular = new QLabel(this);
  LabelSemCelular->setObjectName(QStringLiteral("LabelSemCelular"));
  LabelSemCelular->setWordWrap(true);
  LabelSemCelular->hide();
  layout->addWidget(LabelSemCelular);

  mmoMsg = new QPlainTextEdit(this);
  mmoMsg->setObjectName(QStringLiteral("mmoMsg"));
  mmoMsg->setMaximumHeight(70);
  Label5 = new QLabel(this);
  Label5->setObjectName(QStringLiteral("Label5"));
  layout->addWidget(mmoMsg);
  layout->addWidget(Label5);
  PanelAguarde = new QLabel(QStringLiteral("Favor Aguarde..."), this);
  PanelAguarde->setObjectName(QStringLiteral("PanelAguarde"));
  PanelAguarde->hide();
  layout->addWidget(PanelAguarde);

  auto* botoes = new QHBoxLayout;
  BitBtn1 = cashier::NovoBotao(this, "Buscar", "BitBtn1");
  btnImprimir = cashier::NovoBotao(this, "Enviar", "btnImprimir");
  BitBtn2 = cashier::NovoBotao(this, "Apagar Pendentes", "BitBtn2");
  BitBtn3 = cashier::NovoBotao(this, "Histórico", "BitBtn3");
  BitBtn4 = cashier::NovoBotao(this, "Importar Planilha", "BitBtn4");
  for (QPushButton* b : {BitBtn1, btnImprimir, BitBtn2, BitBtn3, BitBtn4}) botoes->addWidget(b);
  layout->addLayout(botoes);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
  connect(mmoMsg, &QPlainTextEdit::textChanged, this, [this] { mmoMsgChange(); });
  // Called once by hand because no textChanged has fired yet and the counter label would start
  // blank.
  mmoMsgChange();

  // The batch waits on this thread and keeps the screen painted meanwhile.
  sms_.Esperar = [this](int segundos, const std::string& texto) {
    PanelAguarde->setText(cashier::Q(texto));
    QElapsedTimer relogio;
    relogio.start();
    do {
      QCoreApplication::processEvents();
      QThread::msleep(20);
    } while (relogio.elapsed() < segundos * 1000LL);
  };
  // A cancelled dialog becomes an empty string, the sign for "no file" that the import checks.
  EscolherArquivo = [this] {
    return ui::EscolherNoDisco(this, {.Titulo = QStringLiteral("Importar Planilha"),
                                      .Filtro = QStringLiteral("Planilhas (*.xlsx)")})
        .value_or(std::string());
  };
}

// The function captures this form while the TdmSMS is only referenced and may outlive it; left in
// place, a later batch would call into a destroyed form.
TFormEnviarSMS::~TFormEnviarSMS() { sms_.Esperar = nullptr; }

// Reloads the customers at each showing, which also resets the choice to the blank first entry.
// That entry carries the value 0, meaning no particular customer.
void TFormEnviarSMS::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  db::TQuery q(dm_.RESTDataBase, "dsClientes");
  q.SetSQL("SELECT ID, RAZAOSOCIAL FROM CLIENTES WHERE TIPO_CAD = 1 ORDER BY RAZAOSOCIAL");
  q.Open();
  cbxFornecedor->clear();
  cbxFornecedor->addItem(QString(), 0);
  for (q.First(); !q.Eof(); q.Next())
    cbxFornecedor->addItem(cashier::Q(q.FieldByName("RAZAOSOCIAL").AsString()), static_cast<qlonglong>(q.FieldByName("ID").AsInteger()));
}

// Cuts the text at the limit and refreshes the counter. A pasted text of 180 characters is reduced
// to 150 and the label shows 150 and 0 remaining.
void TFormEnviarSMS::mmoMsgChange() {
  QString texto = mmoMsg->toPlainText();
  if (texto.size() > kTamanhoSMS) {
    texto.truncate(kTamanhoSMS);
    // setPlainText would fire textChanged and enter this method again. It also puts the cursor at
    // the start, so the cursor is moved back to the end for further typing.
    const QSignalBlocker bloqueio(mmoMsg);
    mmoMsg->setPlainText(texto);
    mmoMsg->moveCursor(QTextCursor::End);
  }
  Label5->setText(QStringLiteral("Mensagem Quantidade de caracter: %1 restantes: %2")
                      .arg(texto.size())
                      .arg(kTamanhoSMS - texto.size()));
}

// Rewrites the whole grid; surplus rows from a longer earlier list vanish with setRowCount.
// Matricula 42 is shown as "00042", and a date of zero as an empty cell.
void TFormEnviarSMS::Mostrar() {
  gDados->setRowCount(static_cast<int>(Lista.size()));
  const auto data = [](rtl::TDateTime d) { return d.Value() == 0 ? std::string() : rtl::DateToStr(d); };
  for (int r = 0; r < static_cast<int>(Lista.size()); ++r) {
    const TDestinatario& d = Lista[r];
    const std::string textos[] = {rtl::FormatFloat("00000", d.Matricula), d.Nome, d.Fone, data(d.DataNasc),
                                  data(d.DataCad), d.Bairro, d.Cidade};
    for (int c = 0; c < 7; ++c) gDados->setItem(r, c, new QTableWidgetItem(cashier::Q(textos[c])));
  }
}

void TFormEnviarSMS::BitBtn1Click() {
  TFiltroSMS f;
  // Index 0 is the blank entry and -1 means nothing is chosen; both leave the customer filter off.
  f.Cliente = cbxFornecedor->currentIndex() > 0 ? cbxFornecedor->currentData().toInt() : 0;
  f.CodigoDe = Inteiro(Cod1);
  f.CodigoAte = Inteiro(Cod2);
  std::optional<rtl::TDateTime> de, ate;
  // A date that is refused ends the search here, before Lista is touched, so the previous result
  // stays on screen.
  if (!ui::DataParaAcao(*Data1, de) || !ui::DataParaAcao(*data2, ate)) return;
  // One date alone sets no period: both ends are needed.
  if (de && ate) {
    f.CadastroDe = *de;
    f.CadastroAte = *ate;
  }
  // "25/12" becomes "2512". With a digit missing, such as "2/12", only three characters are left
  // and the birthday is ignored.
  const std::string aniversario = rtl::Trim(editmes->text().remove(QLatin1Char('/')).toStdString());
  if (aniversario.size() == 4) f.Aniversario = aniversario;
  f.Bairro = rtl::Trim(EditBairro->text().toStdString());
  f.Cidade = rtl::Trim(EditCidade->text().toStdString());
  f.Inativos = chkInativo->isChecked();
  int semCelular = 0;
  Lista = sms_.Buscar(f, &semCelular);
  Mostrar();
  MostrarSemCelular(semCelular);
}

// The message goes to the customer's mobile phone: one registered without
// it is not listed, and the screen says so instead of leaving an empty list.
void TFormEnviarSMS::MostrarSemCelular(int semCelular) {
  // Zero hides and empties the label, so a note from an earlier search does not linger over a new
  // list.
  LabelSemCelular->setVisible(semCelular > 0);
  if (semCelular <= 0) return LabelSemCelular->clear();
  const QString quantos = semCelular == 1 ? QStringLiteral("1 cliente encontrado não tem")
                                          : QStringLiteral("%1 clientes encontrados não têm").arg(semCelular);
  // The call to arg binds to the second literal before the strings are joined, so its %1 takes the
  // verb and cannot touch the count already placed in the first part.
  LabelSemCelular->setText(quantos + QStringLiteral(" celular (Fone 2) cadastrado e não %1 na lista: o SMS vai "
                                                    "para o celular, informado em Cadastros → Clientes.")
                                         .arg(semCelular == 1 ? QStringLiteral("aparece") : QStringLiteral("aparecem")));
}

// The old list is dropped before the file is chosen, so a cancelled dialog or an unreadable
// workbook leaves the list empty. No control numbers are added on this path, unlike in a registry
// search.
void TFormEnviarSMS::BitBtn4Click() {
  Lista.clear();
  Mostrar();
  MostrarSemCelular(0);
  const std::string arquivo = EscolherArquivo ? EscolherArquivo() : std::string();
  if (arquivo.empty()) return;
  std::vector<std::string> celulas;
  try {
    celulas = LerColunaA(arquivo);
  } catch (const std::exception&) {
    Aviso("Ocorreu um erro ao abrir o arquivo.", core::MessError);
    return;
  }
  // The id is the worksheet row, counted from 1. Cells holding only spaces are skipped but still
  // counted: with such a cell in row 2, rows 1 and 3 get ids 1 and 3.
  for (std::size_t i = 0; i < celulas.size(); ++i)
    if (!rtl::Trim(celulas[i]).empty())
      Lista.push_back(TDestinatario::Avulso(static_cast<int>(i + 1), "PLANILHA", celulas[i]));
  Mostrar();
  Aviso("Arquivo importado com sucesso.", core::MessConfirma);
}

// Acts on the current row, not on the whole selection. The row is checked because a grid without a
// current cell reports -1.
void TFormEnviarSMS::RemoverAtual() {
  const int linha = gDados->currentRow();
  if (linha < 0 || linha >= static_cast<int>(Lista.size())) return;
  Lista.erase(Lista.begin() + linha);
  Mostrar();
}

bool TFormEnviarSMS::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == gDados && evento->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Delete) {
    RemoverAtual();
    // Returning true ends the handling of the key here; all other events go on to the base class.
    return true;
  }
  return TFormPadrao::eventFilter(objeto, evento);
}

// Reaches every push button below the form, nested ones included. Releasing enables them all, so a
// button disabled for some other reason would come back enabled as well.
void TFormEnviarSMS::Ocupado(bool ocupado) {
  for (QPushButton* b : findChildren<QPushButton*>()) b->setEnabled(!ocupado);
  PanelAguarde->setVisible(ocupado);
}

void TFormEnviarSMS::btnImprimirClick() {
  // The trimmed text only serves the check for emptiness; the message is sent as typed, outer
  // spaces included.
  const std::string mensagem = rtl::Trim(mmoMsg->toPlainText().toStdString());
  if (mensagem.empty()) return Aviso("Favor preencher a mensagem!", core::MessAtencao);
  if (Lista.empty()) return Aviso("Favor selecionar um cliente!", core::MessAtencao);
  Ocupado(true);
  std::vector<std::string> log;
  try {
    // Returns only after the whole wait, with two recipients at least 31 seconds: ten, then a
    // countdown from 20 to 0. It sets Processado directly in Lista.
    log = sms_.Enviar(Lista, mmoMsg->toPlainText().toStdString());
  } catch (const std::exception& e) {
    // The buttons are released before the error is shown, since this path returns without reaching
    // the release at the end.
    Ocupado(false);
    core::TExec::ShowMess(std::string("Erro ao enviar sms: ") + e.what(), "Aviso", {"OK"}, core::MessAtencao);
    return;
  }
  Abrir(sms_.GravarLog("logSMS.txt", log));
  Ocupado(false);
}

void TFormEnviarSMS::BitBtn2Click() {
  // Only the first button, "SIM", has index 0; any other result leaves the queue alone.
  if (core::TExec::ShowMess("Deseja apagar as SMS pendentes?", "Pergunta", {"SIM", "NÃO"}, core::MessPergunta) != 0)
    return;
  // The number of deleted rows is not used, so the same confirmation appears when nothing was
  // pending.
  sms_.ApagarPendentes();
  Aviso("SMS apagadas com sucesso!", core::MessConfirma);
}

// Uses a file name of its own, so looking at the history does not overwrite the log of the last
// sending.
void TFormEnviarSMS::BitBtn3Click() { Abrir(sms_.GravarLog("xlogSMS.txt", sms_.Historico())); }

void TFormEnviarSMS::Abrir(const std::string& arquivo) {
  // OpenUrl takes URL text, so the file path is first turned into a file URL.
  ui::OpenUrl(QUrl::fromLocalFile(cashier::Q(arquivo)).toString().toStdString());
}

}  // namespace finance
