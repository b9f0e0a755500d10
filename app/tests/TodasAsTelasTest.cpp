// Every screen of the main menu as a user types it, on a fresh installation:
// each screen the menu table names is opened as the menu opens it, and each
// enabled editable field (line, number, date, text, editable list) takes a
// value typed with the keyboard and shows it; Tab moves on from it (or the
// screen says why not); Esc leaves the screen without writing anything, or,
// where the screen gives Esc no meaning, leaves it open. The registration
// screens are typed in their include mode; their search buttons are
// pressed, and the desk's item entry (F4) and returns (F7) opened; every
// dialog opened on the way (a look-up, a search, an input box) is typed into
// the same way, once per kind, and cancelled. Where a screen gives Enter and
// Esc no meaning, Enter must not move on and Esc must not close it. A
// failure names the screen and the field; the counts are printed.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/MenuScreens.h"
#include "app/ModulosDoPrograma.h"
#include "app/tests/ProgramaDeTeste.h"
#include "core/AcaoMenu.h"
#include "core/EmbeddedSetup.h"
#include "core/InstallationSettings.h"
#include "core/dm.h"
#include "core/screens/base/FormAlias.h"
#include "core/screens/base/FormCadPadrao.h"
#include "core/screens/base/FormLogin.h"
#include "core/screens/base/FormNewCadPadrao.h"
#include "core/screens/base/FormPadrao.h"
#include "finance/expenses/dmdespesas.h"
#include "finance/expenses/screens/FormNFEDespesa.h"
#include "finance/provider/GerenciaNet.h"
#include "finance/provider/dmBoleto.h"
#include "finance/sms/dmSMS.h"
#include "fuel/DMLMC.h"
#include "fuel/dmPlanilha.h"
#include "invoicing/dmNFE.h"
#include "platform/db/MigrationRunner.h"
#include "registrations/dmCadastros.h"
#include "sales/dmpedido.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

constexpr const char* kSenhaAdmin = "todas-as-telas";
constexpr int kFechadaSemBotao = 99;  // the message box closed: no question is confirmed
// The one question the guard confirms: a registration's "Cancelar", to leave it.
constexpr const char* kCancelarCadastro = "Deseja realmente cancelar e retornar a tela anterior?";

// Screens whose description gives Enter and Esc no meaning at all: Esc
// leaves them open and Enter does not move on.
const std::set<std::string> kSemTeclas = {"sales::TFormConsultaPedido", "sales::TFormTroca",
                                          "fuel::TFormCadAutomacao"};

std::string Nome(const QObject& objeto) {
  const std::string nome = objeto.objectName().toStdString();
  return nome.empty() ? std::string("<") + objeto.metaObject()->className() + ">" : nome;
}

// What the guard counted.
struct TContagem {
  int Telas = 0;
  int Campos = 0;
  std::vector<std::string> Dialogos;
};

class TodasAsTelas : public ::testing::Test {
protected:
  void SetUp() override {
    testing_ui::App();
  }
  void TearDown() override {
    modulos_.reset();
    core::dm = nullptr;
    dm_.reset();
  }

  // --init-embedded, the profile chosen, the modules in their start-up order
  // and the administrator's login, as the program runs them.
  void Instalar() {
    ASSERT_NO_FATAL_FAILURE(app_test::IniciarInstalacao(dm_, provedorBoleto_, kSenhaAdmin));
    modulos_ = std::make_unique<app::TModulosDoPrograma>(*dm_, provedorBoleto_, nullptr);
    telas_ = MenuServices(*dm_).Telas;

    testing_ui::MessageRecorder mensagens;
    ASSERT_NO_FATAL_FAILURE(app_test::EntrarComoAdministrador(*dm_, kSenhaAdmin, [] { return std::string(); }));
    // A fuel station: the station's own screens and fields are shown.
    dm_->Conexao.ExecSQL("UPDATE CONTRIBUINTE SET RAMO = 2");
  }

  // Rows written on the main connection so far.
  long long Escritas() { return dm_->Conexao.ExecScalar("SELECT total_changes()").AsInteger(); }

  // ---- the keyboard

  // The field's text as it shows it.
  static QString Mostrado(QWidget* campo) {
    if (auto* linha = qobject_cast<QLineEdit*>(campo))
      return linha->echoMode() == QLineEdit::Normal ? linha->displayText() : linha->text();  // a password's dots
    if (auto* giro = qobject_cast<QAbstractSpinBox*>(campo)) return giro->text();
    if (auto* lista = qobject_cast<QComboBox*>(campo)) return lista->currentText();
    if (auto* texto = qobject_cast<QPlainTextEdit*>(campo)) return texto->toPlainText();
    if (auto* rico = qobject_cast<QTextEdit*>(campo)) return rico->toPlainText();
    return {};
  }

  // The field's text selected, so that the typed value replaces it; a date
  // editor entered by Tab is typed from its day on.
  static void Selecionar(QWidget* campo) {
    if (qobject_cast<QDateTimeEdit*>(campo)) return;
    if (auto* linha = qobject_cast<QLineEdit*>(campo)) linha->selectAll();
    if (auto* giro = qobject_cast<QAbstractSpinBox*>(campo)) giro->selectAll();
    if (auto* lista = qobject_cast<QComboBox*>(campo)) lista->lineEdit()->selectAll();
    if (auto* texto = qobject_cast<QPlainTextEdit*>(campo)) texto->selectAll();
    if (auto* rico = qobject_cast<QTextEdit*>(campo)) rico->selectAll();
  }

  // Another control of the window that Tab can reach: with none, Tab rightly stays.
  static bool OutroDestino(QWidget* campo) {
    for (QWidget* w = campo->nextInFocusChain(); w && w != campo; w = w->nextInFocusChain())
      if (w->window() == campo->window() && !campo->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
          (w->focusPolicy() & Qt::TabFocus))
        return true;
    return false;
  }

  static bool ComFoco(QWidget* campo) {
    QWidget* foco = QApplication::focusWidget();
    return foco && (foco == campo || campo->isAncestorOf(foco));
  }

  // What a user types into the field, and what the field must show then.
  static std::pair<QString, QString> Valor(QWidget* campo) {
    if (qobject_cast<QDateTimeEdit*>(campo)) return {QStringLiteral("01012026"), QStringLiteral("01/01/2026")};
    if (auto* linha = qobject_cast<QLineEdit*>(campo); linha && linha->inputMask().startsWith("99/99/9999"))
      return {QStringLiteral("01012026"), QStringLiteral("01/01/2026")};
    return {QStringLiteral("12"), QStringLiteral("12")};
  }

  static bool Editavel(QWidget* w) {
    if (!w->isEnabled() || w->focusPolicy() == Qt::NoFocus) return false;
    if (auto* linha = qobject_cast<QLineEdit*>(w)) {
      // The lines inside spin boxes and lists are typed through them.
      if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget()))
        return false;
      return !linha->isReadOnly();
    }
    if (auto* giro = qobject_cast<QAbstractSpinBox*>(w)) return !giro->isReadOnly();
    if (auto* lista = qobject_cast<QComboBox*>(w)) return lista->isEditable();
    if (auto* texto = qobject_cast<QPlainTextEdit*>(w)) return !texto->isReadOnly();
    if (auto* rico = qobject_cast<QTextEdit*>(w)) return !rico->isReadOnly();
    return false;
  }

  // Brings the page that holds the widget to the front (its tab, its stack's page).
  static void Revelar(QWidget* w, QWidget* tela) {
    for (QWidget* filho = w; filho && filho != tela; filho = filho->parentWidget()) {
      QWidget* pai = filho->parentWidget();
      auto* pilha = qobject_cast<QStackedWidget*>(pai);
      if (!pilha) continue;
      if (auto* abas = qobject_cast<QTabWidget*>(pilha->parentWidget())) {
        const int aba = abas->indexOf(filho);
        if (aba >= 0 && abas->isTabEnabled(aba)) abas->setCurrentIndex(aba);
      } else {
        pilha->setCurrentWidget(filho);
      }
    }
  }

  // The window takes the keys again after a dialog it opened went away.
  static void Ativar(QWidget& tela) {
    if (tela.isActiveWindow()) return;
    tela.activateWindow();
    (void)QTest::qWaitForWindowActive(&tela);
  }

  void Falha(const std::string& tela, QWidget* campo, const std::string& texto) {
    ADD_FAILURE() << tela << " / " << (campo ? Nome(*campo) : std::string("-")) << ": " << texto;
  }

  // Types into every enabled editable field of the window.
  void DigitarCampos(QWidget& tela, const std::string& nomeTela, bool semTeclas) {
    std::vector<QPointer<QWidget>> campos;
    for (QWidget* w : tela.findChildren<QWidget*>())
      if (Editavel(w)) campos.emplace_back(w);
    for (const QPointer<QWidget>& campo : campos) {
      if (!campo || !tela.isVisible()) continue;
      Revelar(campo, &tela);
      if (!campo->isVisible() || !Editavel(campo)) continue;  // hidden or disabled by the screen's rules
      ++contagem_.Campos;
      Ativar(tela);
      const std::size_t antes = mensagens_.size();
      const int dialogos = dialogosAbertos_;
      const auto respondeu = [&] { return mensagens_.size() != antes || dialogos != dialogosAbertos_; };
      campo->setFocus(Qt::TabFocusReason);
      QApplication::processEvents();
      if (!campo || !tela.isVisible()) continue;
      if (!ComFoco(campo)) {
        if (!respondeu()) Falha(nomeTela, campo, "takes no focus");
        continue;
      }
      Selecionar(campo);
      const auto [digitado, esperado] = Valor(campo);
      QTest::keyClicks(QApplication::focusWidget(), digitado);
      if (!campo || !tela.isVisible()) continue;
      if (!Mostrado(campo).contains(esperado) && !respondeu())
        Falha(nomeTela, campo,
              "typed \"" + digitado.toStdString() + "\", shows \"" + Mostrado(campo).toStdString() + "\"");
      if (semTeclas && ComFoco(campo)) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (!tela.isVisible()) {
          Falha(nomeTela, campo, "Enter closed the screen, where Enter means nothing");
          return;
        }
        if (!campo) continue;
        if (!ComFoco(campo) && !respondeu()) Falha(nomeTela, campo, "Enter moved on, where Enter means nothing");
      }
      if (!campo || !ComFoco(campo)) continue;
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      if (!campo || !tela.isVisible()) continue;
      if (ComFoco(campo) && !respondeu() && OutroDestino(campo))
        Falha(nomeTela, campo, "Tab does not move on (shows \"" + Mostrado(campo).toStdString() + "\")");
    }
  }

  // Esc on the focused field; true when the screen closed. Nothing may be written.
  bool Esc(QWidget& tela, const std::string& nomeTela) {
    Ativar(tela);
    const long long antes = Escritas();
    QWidget* foco = QApplication::focusWidget();
    if (!foco || foco->window() != &tela) foco = &tela;
    QTest::keyClick(foco, Qt::Key_Escape);
    QApplication::processEvents();
    if (Escritas() != antes) Falha(nomeTela, foco, "Esc wrote to the database");
    return !tela.isVisible();
  }

  // The look-ups the screen opens from its search buttons ("Efetuar
  // Pesquisa"), and the desk's item entry (F4) and returns (F7): each dialog
  // is typed into by the modal handler and cancelled.
  void AbrirDialogos(QDialog& tela) {
    std::vector<QPointer<QAbstractButton>> botoes;
    for (QAbstractButton* b : tela.findChildren<QAbstractButton*>())
      if (b->toolTip() == QStringLiteral("Efetuar Pesquisa")) botoes.emplace_back(b);
    for (const QPointer<QAbstractButton>& b : botoes) {
      if (!tela.isVisible()) return;
      if (!b) continue;
      Revelar(b, &tela);
      if (b->isVisible() && b->isEnabled()) b->click();
      QApplication::processEvents();
    }
    if (qstrcmp(tela.metaObject()->className(), "sales::TFormConsultaPedido") == 0)
      for (Qt::Key tecla : {Qt::Key_F4, Qt::Key_F7}) {
        if (!tela.isVisible()) return;
        Ativar(tela);
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco && foco->window() == &tela ? foco : &tela, tecla);
        QApplication::processEvents();
      }
  }

  // Opens the screen, types into it, then Esc.
  void Percorrer(QDialog& tela, const std::string& nomeTela) {
    ++contagem_.Telas;
    tela.show();
    tela.activateWindow();
    (void)QTest::qWaitForWindowActive(&tela);
    QApplication::processEvents();
    if (!tela.isVisible()) return;  // it closed itself, after its message
    const std::string classe = tela.metaObject()->className();
    const bool semTeclas = kSemTeclas.count(classe) > 0;
    auto* cadastro = qobject_cast<core::TFormNewCadPadrao*>(&tela);
    auto* cadastroAntigo = qobject_cast<core::TFormCadPadrao*>(&tela);
    DigitarCampos(tela, nomeTela, semTeclas);
    if (!tela.isVisible()) return;
    if (profundidade_ == 0) AbrirDialogos(tela);
    if (!tela.isVisible()) return;
    if (cadastro || cadastroAntigo) {
      // The registration typed in its include mode (or editing, where it has no include).
      core::TAction* incluir = cadastro ? cadastro->Ac_Incluir : cadastroAntigo->Ac_Incluir;
      core::TAction* editar = cadastro ? cadastro->Ac_Editar : cadastroAntigo->Ac_Editar;
      if (incluir->isEnabled() && incluir->isVisible()) incluir->trigger();
      else if (editar->isEnabled() && editar->isVisible()) editar->trigger();
      QApplication::processEvents();
      if (!tela.isVisible()) return;
      DigitarCampos(tela, nomeTela + " (inclusão)", false);
      if (!tela.isVisible()) return;
      if (profundidade_ == 0) AbrirDialogos(tela);
      if (!tela.isVisible()) return;
      const bool editando = cadastro ? cadastro->Editando() : cadastroAntigo->Editando();
      if (editando) {
        const std::size_t antes = mensagens_.size();
        if (Esc(tela, nomeTela + " (inclusão)")) {
          Falha(nomeTela, nullptr, "Esc closed the screen while a row was being typed");
          return;
        }
        if (cadastroAntigo && mensagens_.size() == antes)
          Falha(nomeTela, nullptr, "Esc while typing a row says nothing");
        (cadastro ? cadastro->Ac_Cancelar : cadastroAntigo->Ac_Cancelar)->trigger();
        QApplication::processEvents();
      }
    }
    const bool fechou = Esc(tela, nomeTela);
    const bool escSemEfeito = semTeclas || cadastro;
    if (fechou && escSemEfeito) Falha(nomeTela, nullptr, "Esc closed the screen, where Esc means nothing");
    if (!fechou && !escSemEfeito)
      Falha(nomeTela, nullptr,
            "Esc does not leave the screen" + (mensagens_.empty() ? std::string() : " (last message: " + mensagens_.back() + ")"));
    if (tela.isVisible()) tela.reject();
    QApplication::processEvents();
  }

  // Every dialog a screen opens on the way is typed into once per kind, then cancelled.
  ui::ModalHandler Dialogos() {
    return [this](QDialog& dialogo) -> std::optional<int> {
      ++dialogosAbertos_;
      const std::string classe = dialogo.metaObject()->className();
      if (profundidade_ < 2 && dialogosVistos_.insert(classe).second) {
        ++profundidade_;
        contagem_.Dialogos.push_back(classe);
        Percorrer(dialogo, "dialog " + classe);
        --profundidade_;
      }
      dialogo.hide();
      return QDialog::Rejected;
    };
  }

  app_test::TPastaDeDados pasta_;
  finance::TGerenciaNet provedorBoleto_;
  std::unique_ptr<core::Tdm> dm_;
  std::unique_ptr<app::TModulosDoPrograma> modulos_;
  std::map<std::string, core::TCriarTela> telas_;

  std::vector<std::string> mensagens_;
  int dialogosAbertos_ = 0;
  int profundidade_ = 0;
  std::set<std::string> dialogosVistos_;
  TContagem contagem_;
};

TEST_F(TodasAsTelas, EveryFieldOfEveryMenuScreenTakesWhatIsTyped) {
  ASSERT_NO_FATAL_FAILURE(Instalar());
  // Every message is recorded and closed without a button: nothing is confirmed.
  ui::ScopedMessageHandler mensagens([this](const ui::MessageRequest& pedido) {
    mensagens_.push_back(pedido.text);
    return pedido.text == kCancelarCadastro ? 0 : kFechadaSemBotao;
  });
  ui::ScopedModalHandler dialogos(Dialogos());

  std::vector<std::string> nomes;
  for (const core::TAcaoMenu& acao : core::AcoesMenu())
    if (acao.Faz == core::TFazMenu::Tela) nomes.emplace_back(acao.Nome);
  nomes.emplace_back("btnConsultas");
  nomes.emplace_back("btnArquivosFiscais");
  std::vector<std::string> semTela;
  for (const std::string& nome : nomes) {
    const auto fabrica = telas_.find(nome);
    if (fabrica == telas_.end()) {
      semTela.push_back(nome);
      continue;
    }
    std::unique_ptr<QDialog> tela = fabrica->second(nullptr);
    ASSERT_NE(tela, nullptr) << nome;
    dialogosVistos_.insert(tela->metaObject()->className());
    Percorrer(*tela, nome + " (" + tela->metaObject()->className() + ")");
  }
  std::string sem;
  for (const std::string& nome : semTela) sem += " " + nome;
  std::string abertos;
  for (const std::string& d : contagem_.Dialogos) abertos += " " + d;
  std::cout << "[ guard    ] screens " << contagem_.Telas << ", fields typed into " << contagem_.Campos
            << "; dialogs typed into:" << abertos << "; menu actions without a screen:" << sem << "\n";
  EXPECT_GT(contagem_.Telas, 50);
}

}  // namespace
