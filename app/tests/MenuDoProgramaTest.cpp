// The main menu as a user walks it on a fresh station, window of 1280 × 800
// (the README's screen): every entry of every panel, clicked, opens its
// screen or answers with a message; a screen opened over the menu shows the
// way back in sight, inside the window (its title bar with the caption and
// "X", or a button that says it leaves: "Fechar", "Sair", "Voltar",
// "Cancelar"), and a click on it closes the screen and shows the menu again.
// Every date box of those screens refuses a day that does not exist, typed
// with the keys; so do a prompt and the boxes an action reads, and the
// action then writes nothing.
// Every menu path the README names ("Financeiro → Livro Caixa", and the
// pages and buttons of a screen after it) is found as it is written.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDateTimeEdit>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/MenuScreens.h"
#include "app/ModulosDoPrograma.h"
#include "app/tests/ProgramaDeTeste.h"
#include "core/EmbeddedSetup.h"
#include "core/dm.h"
#include "core/screens/base/FormLogin.h"
#include "core/screens/base/FormMenu.h"
#include "finance/provider/GerenciaNet.h"
#include "platform/rtl/IniFile.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/TitleBar.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace menu_do_programa {

constexpr const char* kSenhaAdmin = "menu-do-programa";
constexpr int kFechadaSemBotao = 99;  // the message box closed: nothing confirmed

// The text of a button as the user reads it: without its accelerator mark.
QString Legenda(const QAbstractButton& botao) { return botao.text().remove(QChar('&')).trimmed(); }

bool DizQueSai(const QString& texto) {
  static const std::set<QString> kSaidas = {QStringLiteral("FECHAR"), QStringLiteral("SAIR"), QStringLiteral("VOLTAR"),
                                            QStringLiteral("CANCELAR")};
  return kSaidas.count(texto.toUpper()) > 0;
}

bool Visivel(const QWidget& w) { return w.isVisible() && w.width() > 0 && w.height() > 0; }

// What one click on a menu entry did.
struct TAberto {
  std::string Tela;  // the class of the screen opened; empty: none
  std::vector<std::string> Mensagens;
  std::vector<std::string> Falhas;
};

class MenuDoPrograma : public ::testing::Test {
protected:
  void SetUp() override {
    testing_ui::App();
  }
  void TearDown() override {
    menu_.reset();
    modulos_.reset();
    core::dm = nullptr;
    dm_.reset();
  }

  // --init-embedded, the profile chosen, the modules in their start-up order;
  // a fuel station whose LPG map and labels are on; then the menu at the
  // README's screen size, which asks for the administrator's login.
  void Instalar() {
    ASSERT_NO_FATAL_FAILURE(app_test::IniciarInstalacao(dm_, provedorBoleto_, kSenhaAdmin));
    modulos_ = std::make_unique<app::TModulosDoPrograma>(*dm_, provedorBoleto_, nullptr);
    dm_->Conexao.ExecSQL("UPDATE CONTRIBUINTE SET RAMO = 2");
    {
      rtl::TIniFile parametros(dm_->vCaminho + "/params.ini");
      parametros.WriteString("CONFIG", "MAPAGAS", "S");
      parametros.WriteString("CONFIG", "USAETQ", "S");
    }
    ui::ScopedMessageHandler mensagens([](const ui::MessageRequest&) { return kFechadaSemBotao; });
    login_.On<core::TFormLogin>([](core::TFormLogin& tela) {
      tela.Esperar = [](std::chrono::milliseconds) {};
      tela.edtUsuario->setText(core::EmbeddedSetup::kAdministrador);
      tela.edtSenha->setText(kSenhaAdmin);
      tela.btnEntrarClick();
      return tela.result();
    });
    menu_ = std::make_unique<core::TFormMenu>(*dm_, MenuServices(*dm_));
    menu_->setGeometry(0, 0, 1280, 800);
    // Its first showing runs the start of work, as the program's does.
    menu_->show();
    QApplication::processEvents();
    menu_->AguardarAcoes();
    QApplication::processEvents();
    ASSERT_GT(dm_->FIDUsuario, 0) << "the administrator logged in";
  }

  // Another line of business, as the menu takes it at a new login (a click
  // on the user's picture).
  void MudarRamo(int ramo) {
    dm_->Conexao.ExecSQL("UPDATE CONTRIBUINTE SET RAMO = :R", {{"R", ramo}});
    ui::ScopedMessageHandler mensagens([](const ui::MessageRequest&) { return kFechadaSemBotao; });
    QTest::mouseClick(menu_->imgUsuario, Qt::LeftButton);
    QApplication::processEvents();
    menu_->AguardarAcoes();
    QApplication::processEvents();
  }

  // ---- the menu's buttons, as the user sees them

  QToolButton* Categoria(const QString& nome) const {
    for (QToolButton* b : menu_->spMenu->findChildren<QToolButton*>())
      if (Legenda(*b) == nome) return b;
    return nullptr;
  }

  // The entries of the panel the category opens, in their order.
  std::vector<QPointer<QToolButton>> Entradas() const {
    std::vector<QPointer<QToolButton>> entradas;
    QWidget* painel = menu_->spSubMenu->currentWidget();
    if (!painel || !Visivel(*menu_->spSubMenu)) return entradas;
    for (QToolButton* b : painel->findChildren<QToolButton*>())
      if (Visivel(*b)) entradas.emplace_back(b);
    return entradas;
  }

  // "Menu", then the category: its panel is open. False when it is not there.
  bool AbrirPainel(const QString& categoria) {
    if (!menu_->spMenu->isVisible()) QTest::mouseClick(menu_->btnMenu, Qt::LeftButton);
    QToolButton* botao = Categoria(categoria);
    if (!botao || !Visivel(*botao) || !botao->isEnabled()) return false;
    // A second click on the category of the open panel closes it.
    const auto aberto = paineis_.find(categoria);
    if (aberto != paineis_.end() && Visivel(*menu_->spSubMenu) && menu_->spSubMenu->currentWidget() == aberto->second)
      return true;
    QTest::mouseClick(botao, Qt::LeftButton);
    QApplication::processEvents();
    if (!Visivel(*menu_->spSubMenu)) return false;
    paineis_[categoria] = menu_->spSubMenu->currentWidget();
    return true;
  }

  QToolButton* Entrada(const QString& legenda) const {
    for (const QPointer<QToolButton>& b : Entradas())
      if (b && Legenda(*b) == legenda) return b;
    return nullptr;
  }

  // ---- the screen opened over the menu

  // The way back that the screen shows: its title bar's "X" under the
  // caption, or a button that says it leaves. Nullptr when there is none.
  static QAbstractButton* Saida(QDialog& tela) {
    for (ui::TitleBar* barra : tela.findChildren<ui::TitleBar*>()) {
      if (!Visivel(*barra) || barra->window() != &tela || barra->mapTo(&tela, QPoint(0, 0)).y() > 2) continue;
      if (barra->Caption().trimmed().isEmpty()) continue;
      for (QToolButton* b : barra->findChildren<QToolButton*>())
        if (Visivel(*b) && b->isEnabled() && Legenda(*b) == QStringLiteral("X")) return b;
    }
    for (QAbstractButton* b : tela.findChildren<QAbstractButton*>())
      if (b->window() == &tela && Visivel(*b) && b->isEnabled() && DizQueSai(Legenda(*b))) return b;
    return nullptr;
  }

  // The way back is inside the screen and inside the menu's window, and a
  // click on it closes the screen.
  void Conferir(QDialog& tela, TAberto& aberto) {
    QAbstractButton* saida = Saida(tela);
    if (!saida) {
      aberto.Falhas.push_back("shows no way back (no title bar with \"X\", no \"Fechar\" or \"Sair\")");
      return;
    }
    const QRect botao(saida->mapToGlobal(QPoint(0, 0)), saida->size());
    const QRect janela(tela.mapToGlobal(QPoint(0, 0)), tela.size());
    const QRect area(menu_->mapToGlobal(QPoint(0, 0)), menu_->size());
    if (!janela.contains(botao) || !area.contains(botao))
      aberto.Falhas.push_back("its \"" + Legenda(*saida).toStdString() + "\" lies outside the window");
    fechando_ = true;
    QTest::mouseClick(saida, Qt::LeftButton);
    QApplication::processEvents();
    fechando_ = false;
    if (tela.isVisible()) aberto.Falhas.push_back("\"" + Legenda(*saida).toStdString() + "\" does not close it");
  }

  // Each screen the menu opens is shown and checked; what it opens in turn
  // (a look-up, a question window) is cancelled.
  ui::ModalHandler Telas(TAberto& aberto) {
    return [this, &aberto](QDialog& dialogo) -> std::optional<int> {
      if (profundidade_ > 0 && dentro_) {
        ++profundidade_;
        const std::optional<int> resposta = dentro_(dialogo);
        --profundidade_;
        if (resposta) return resposta;
      }
      if (profundidade_ > 0 || !aberto.Tela.empty()) return QDialog::Rejected;
      aberto.Tela = dialogo.metaObject()->className();
      ++profundidade_;
      dialogo.show();
      dialogo.activateWindow();
      (void)QTest::qWaitForWindowActive(&dialogo);
      QApplication::processEvents();
      if (dialogo.isVisible() && naTela_) naTela_(dialogo, aberto);
      if (dialogo.isVisible()) Conferir(dialogo, aberto);
      if (dialogo.isVisible()) dialogo.reject();
      --profundidade_;
      return dialogo.result();
    };
  }

  // A click on the entry, as the user clicks it; the menu shows again afterwards.
  TAberto Clicar(QToolButton* entrada) {
    TAberto aberto;
    ui::ScopedMessageHandler mensagens([this, &aberto](const ui::MessageRequest& pedido) {
      aberto.Mensagens.push_back(pedido.text);
      return fechando_ ? 0 : kFechadaSemBotao;
    });
    ui::ScopedModalHandler telas(Telas(aberto));
    QTest::mouseClick(entrada, Qt::LeftButton);
    QApplication::processEvents();
    if (!Visivel(*menu_) || !Visivel(*menu_->btnMenu)) aberto.Falhas.push_back("the menu is not shown again");
    return aberto;
  }

  // Every entry of every panel, for a station, then a workshop and a
  // restaurant for their own desks, each clicked once; each outcome is told
  // with the entry's menu path. Returns the paths clicked.
  std::set<std::string> Percorrer(const std::function<void(const std::string&, const TAberto&)>& conferir) {
    const std::vector<QString> categorias = {QStringLiteral("Cadastros"),  QStringLiteral("Estoque"),
                                             QStringLiteral("Movimento"),  QStringLiteral("Financeiro"),
                                             QStringLiteral("Relatórios"), QStringLiteral("Configurações")};
    std::set<std::string> clicadas;
    for (int ramo : {2, 4, 3}) {
      if (ramo != 2) MudarRamo(ramo);
      for (const QString& categoria : categorias) {
        EXPECT_TRUE(AbrirPainel(categoria)) << categoria.toStdString();
        std::vector<QString> legendas;
        for (const QPointer<QToolButton>& b : Entradas()) legendas.push_back(Legenda(*b));
        for (const QString& legenda : legendas) {
          const std::string caminho = categoria.toStdString() + " → " + legenda.toStdString();
          if (!clicadas.insert(caminho).second) continue;
          EXPECT_TRUE(AbrirPainel(categoria)) << caminho;
          QToolButton* entrada = Entrada(legenda);
          if (!entrada) {
            ADD_FAILURE() << caminho << ": the entry is gone";
            continue;
          }
          conferir(caminho, Clicar(entrada));
        }
      }
    }
    return clicadas;
  }

  app_test::TPastaDeDados pasta_;
  finance::TGerenciaNet provedorBoleto_;
  std::unique_ptr<core::Tdm> dm_;
  std::unique_ptr<app::TModulosDoPrograma> modulos_;
  std::unique_ptr<core::TFormMenu> menu_;
  testing_ui::ModalAnswerer login_;
  std::map<QString, QWidget*> paineis_;  // the panel each category opened
  int profundidade_ = 0;
  bool fechando_ = false;
  // What is done on each screen the menu opens, before its way back is taken.
  std::function<void(QDialog&, TAberto&)> naTela_;
  // How a window the screen opens in turn is answered; nullopt: cancelled.
  std::function<std::optional<int>(QDialog&)> dentro_;
};

TEST_F(MenuDoPrograma, EveryEntryOpensItsScreenWithTheWayBackInSight) {
  ASSERT_NO_FATAL_FAILURE(Instalar());
  int telas = 0;
  const std::set<std::string> clicadas = Percorrer([&telas](const std::string& caminho, const TAberto& aberto) {
    if (!aberto.Tela.empty()) ++telas;
    if (aberto.Tela.empty() && aberto.Mensagens.empty()) ADD_FAILURE() << caminho << ": nothing happens";
    for (const std::string& falha : aberto.Falhas) ADD_FAILURE() << caminho << " (" << aberto.Tela << "): " << falha;
  });
  EXPECT_TRUE(clicadas.count("Movimento → Ordem de Serviço")) << "the workshop's desk";
  std::cout << "[ menu     ] entries clicked " << clicadas.size() << ", screens opened " << telas << "\n";
}

// ---- dates typed into the menu's screens

constexpr const char* kDiaQueNaoExiste = "31022026";
const QString kDiaQueNaoExisteComBarras = QStringLiteral("31/02/2026");

// The text field of a box the user types a date into: a calendar editor
// showing the day, or a line that holds a date or a date's mask.
QLineEdit* CampoDeData(QWidget& w) {
  if (auto* calendario = qobject_cast<QDateTimeEdit*>(&w))
    return calendario->displayedSections().testFlag(QDateTimeEdit::DaySection) && !calendario->isReadOnly()
               ? calendario->findChild<QLineEdit*>()
               : nullptr;
  auto* linha = qobject_cast<QLineEdit*>(&w);
  if (!linha || linha->isReadOnly() || qobject_cast<QAbstractSpinBox*>(linha->parentWidget())) return nullptr;
  rtl::TDateTime data;
  const bool mascara = linha->inputMask().startsWith(QStringLiteral("99/99/9999")) ||
                       linha->inputMask().startsWith(QStringLiteral("00/00/0000"));
  return mascara || ui::LerDataDigitada(linha->text().toStdString(), data) ? linha : nullptr;
}

std::string Nome(const QWidget& w) {
  return std::string(w.metaObject()->className()) + " " + w.objectName().toStdString();
}

// The impossible day typed into the box with the keys, then Tab: it is
// refused by name with the focus back on the box, which holds no date made
// up from it. Returns what went wrong; `mensagens` are the messages shown.
std::vector<std::string> DigitarDiaQueNaoExiste(QWidget& editor, QLineEdit& campo,
                                                const std::vector<std::string>& mensagens) {
  const QString antes = campo.text();
  const std::size_t vistas = mensagens.size();
  editor.setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  QTest::keyClicks(&editor, kDiaQueNaoExiste);
  QTest::keyClick(&editor, Qt::Key_Tab);
  QApplication::processEvents();
  std::vector<std::string> falhas;
  const std::string nome = Nome(editor), mostrada = campo.text().toStdString();
  const std::string recusa = "Data inválida: " + kDiaQueNaoExisteComBarras.toStdString();
  const bool recusou = std::find(mensagens.begin() + static_cast<std::ptrdiff_t>(vistas), mensagens.end(), recusa) !=
                       mensagens.end();
  if (!recusou) falhas.push_back(nome + " took " + kDiaQueNaoExiste + " without \"" + recusa + "\"");
  QWidget* foco = QApplication::focusWidget();
  if (recusou && foco != &editor && foco != &campo) falhas.push_back(nome + ": the focus left the refused date");
  if (campo.text() != antes && campo.text() != kDiaQueNaoExisteComBarras)
    falhas.push_back(nome + " shows \"" + mostrada + "\", a date made up from what was typed");
  // Back as it was, before the next box is typed.
  if (campo.text() != antes) campo.setText(antes);
  return falhas;
}

TEST_F(MenuDoPrograma, EveryDateBoxOfTheMenusScreensRefusesADayThatDoesNotExist) {
  ASSERT_NO_FATAL_FAILURE(Instalar());
  int caixas = 0;
  std::vector<std::string> falhas;
  naTela_ = [&caixas, &falhas](QDialog& tela, TAberto& aberto) {
    std::vector<std::pair<QWidget*, QLineEdit*>> datas;
    for (QWidget* w : tela.findChildren<QWidget*>())
      if (w->window() == &tela && Visivel(*w) && w->isEnabled())
        if (QLineEdit* campo = CampoDeData(*w)) datas.emplace_back(w, campo);
    for (auto [editor, campo] : datas) {
      ++caixas;
      for (std::string& falha : DigitarDiaQueNaoExiste(*editor, *campo, aberto.Mensagens))
        falhas.push_back(aberto.Tela + ": " + falha);
    }
  };
  Percorrer([&falhas](const std::string& caminho, const TAberto&) {
    for (const std::string& falha : falhas) ADD_FAILURE() << caminho << " (" << falha << ")";
    falhas.clear();
  });
  std::cout << "[ menu     ] date boxes typed " << caixas << "\n";
  EXPECT_GT(caixas, 0);
}

// ---- dates typed for an action: a prompt, or a box read by the action

// The window shown and active, for the keys to reach it.
void Ativar(QWidget& janela) {
  janela.show();
  janela.activateWindow();
  (void)QTest::qWaitForWindowActive(&janela);
  QApplication::processEvents();
}

template <class W>
W& Filho(QWidget& tela, const char* nome) {
  W* w = tela.findChild<W*>(QString::fromUtf8(nome));
  if (!w) throw std::runtime_error(std::string("no ") + nome + " on " + tela.metaObject()->className());
  return *w;
}

// The box entered as with Tab and the text typed with the keys.
void Teclar(QWidget& caixa, const QString& texto) {
  caixa.setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  QTest::keyClicks(&caixa, texto);
}

// A key pressed where the focus is, as the user presses it (F2, Ctrl+S).
void Tecla(QWidget& tela, Qt::Key tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier) {
  QWidget* foco = QApplication::focusWidget();
  QTest::keyClick(foco && foco->window() == tela.window() ? foco : &tela, tecla, modificadores);
  QApplication::processEvents();
}

// The button the user reads on the window; greyed out too when not
// "habilitado".
QAbstractButton* BotaoVisivel(QWidget& tela, const QString& legenda, bool habilitado = true) {
  for (QAbstractButton* b : tela.findChildren<QAbstractButton*>())
    if (Visivel(*b) && (b->isEnabled() || !habilitado) && Legenda(*b) == legenda) return b;
  return nullptr;
}

// One way of typing a date for an action: the screen the menu path opens,
// what the user does there with the keys (and in the windows it opens), the
// table the action writes to.
struct TDataParaAcao {
  const char* Caminho;
  std::function<void(QDialog&)> NaTela;
  std::function<std::optional<int>(QDialog&)> Dentro;
  const char* Tabela;
};

// The fuel book's new page: the date asked in its prompt, typed over the
// proposed one. It is asked again as typed, and the page never asked.
std::optional<int> PromptDoLivro(QDialog& dialogo, std::vector<std::string>& perguntas) {
  auto* prompt = qobject_cast<QInputDialog*>(&dialogo);
  if (!prompt) return std::nullopt;
  perguntas.push_back((prompt->labelText() + prompt->textValue()).toStdString());
  if (perguntas.size() > 1) return QDialog::Rejected;  // the user gives up
  Ativar(*prompt);
  QLineEdit& campo = *prompt->findChild<QLineEdit*>();
  campo.selectAll();
  QTest::keyClicks(&campo, kDiaQueNaoExisteComBarras);
  QTest::keyClick(&campo, Qt::Key_Return);
  return prompt->result();
}

// The cash book's manual entry, whole but for its date, saved with a click.
std::optional<int> EntradaDoLivroCaixa(QDialog& dialogo) {
  if (dialogo.objectName() != QStringLiteral("FormIncluirMovimento")) return std::nullopt;
  Ativar(dialogo);
  Filho<QComboBox>(dialogo, "cbxOp").setCurrentIndex(0);
  Filho<QComboBox>(dialogo, "cbxConta").setCurrentIndex(0);
  Filho<QComboBox>(dialogo, "cbxForma").setCurrentIndex(0);
  Teclar(Filho<QLineEdit>(dialogo, "EditHistorico"), QStringLiteral("TROCO DO DIA"));
  Teclar(Filho<QWidget>(dialogo, "EdValor"), QStringLiteral("50"));
  Teclar(Filho<QLineEdit>(dialogo, "data"), QString::fromLatin1(kDiaQueNaoExiste));
  QTest::mouseClick(&Filho<QPushButton>(dialogo, "btnSalvar"), Qt::LeftButton);
  QApplication::processEvents();
  const int resultado = dialogo.result();
  if (dialogo.isVisible()) dialogo.reject();
  return resultado;
}

// A registration whose one date is its start: every field typed (an ANP
// product not yet single-phase), the date impossible, saved with Ctrl+S.
void NovoCombustivelMonofasico(QDialog& tela, const QString& codigoAnp) {
  Tecla(tela, Qt::Key_F2);
  const std::vector<std::pair<const char*, QString>> campos = {{"EditCOD", codigoAnp},
                                                               {"EditPRODUTO", QStringLiteral("GASOLINA C")},
                                                               {"EditICMS", QStringLiteral("1,47")},
                                                               {"EditUNIDADE", QStringLiteral("L")}};
  for (const auto& [nome, texto] : campos) Teclar(Filho<QWidget>(tela, nome), texto);
  Teclar(Filho<QWidget>(tela, "EditVIGENCIA_INICIO"), QString::fromLatin1(kDiaQueNaoExiste));
  Tecla(tela, Qt::Key_S, Qt::ControlModifier);
}

TEST_F(MenuDoPrograma, ADayThatDoesNotExistTypedForAnActionIsRefusedAndNothingIsWritten) {
  ASSERT_NO_FATAL_FAILURE(Instalar());
  std::vector<std::string> perguntas;
  const QString anpLivre = QString::fromStdString(
      dm_->Conexao.ExecScalar("SELECT MIN(COD) FROM COD_ANP WHERE COD NOT IN (SELECT COD FROM COD_ANP_MONO)").AsString());
  ASSERT_FALSE(anpLivre.isEmpty());
  const std::vector<TDataParaAcao> casos = {
      {"Movimento → LMC",
       [](QDialog& tela) {
         if (QAbstractButton* incluir = BotaoVisivel(tela, QStringLiteral("Incluir")))
           QTest::mouseClick(incluir, Qt::LeftButton);
         else
           ADD_FAILURE() << "no \"Incluir\" on the fuel book";
       },
       [&perguntas](QDialog& d) { return PromptDoLivro(d, perguntas); }, "LMC"},
      {"Financeiro → Livro Caixa", [](QDialog& tela) { Tecla(tela, Qt::Key_F2); }, EntradaDoLivroCaixa,
       "LIVROCAIXA"},
      {"Cadastros → Combustíveis Monofásicos", [&anpLivre](QDialog& tela) { NovoCombustivelMonofasico(tela, anpLivre); },
       nullptr, "COD_ANP_MONO"},
  };
  const std::string recusa = "Data inválida: " + kDiaQueNaoExisteComBarras.toStdString();
  for (const TDataParaAcao& caso : casos) {
    SCOPED_TRACE(caso.Caminho);
    const std::string contar = std::string("SELECT COUNT(*) FROM ") + caso.Tabela;
    const long long antes = dm_->Conexao.ExecScalar(contar).AsInteger();
    const std::string caminho = caso.Caminho;
    const std::size_t seta = caminho.find(" → ");
    ASSERT_TRUE(AbrirPainel(QString::fromStdString(caminho.substr(0, seta))));
    QToolButton* entrada = Entrada(QString::fromStdString(caminho.substr(seta + std::string(" → ").size())));
    ASSERT_NE(entrada, nullptr);
    std::vector<std::string> vistas;
    naTela_ = [&caso, &vistas](QDialog& tela, TAberto& aberto) {
      Ativar(tela);
      const std::size_t depois = aberto.Mensagens.size();
      try {
        caso.NaTela(tela);
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
      vistas.assign(aberto.Mensagens.begin() + static_cast<std::ptrdiff_t>(depois), aberto.Mensagens.end());
    };
    dentro_ = caso.Dentro;
    const TAberto aberto = Clicar(entrada);
    naTela_ = nullptr;
    dentro_ = nullptr;
    ASSERT_FALSE(aberto.Tela.empty()) << "the screen opened";
    EXPECT_FALSE(vistas.empty()) << "the date was refused";
    for (const std::string& mensagem : vistas) EXPECT_EQ(mensagem, recusa) << "the action went on";
    EXPECT_EQ(dm_->Conexao.ExecScalar(contar).AsInteger(), antes) << "nothing is written";
  }
  // The book's prompt asks the date again as typed; the page is never asked.
  ASSERT_FALSE(perguntas.empty());
  EXPECT_EQ(perguntas, (std::vector<std::string>{perguntas.front(), "Data:" + kDiaQueNaoExisteComBarras.toStdString()}));
  EXPECT_EQ(perguntas.front().rfind("Data:", 0), 0u) << "the date is asked first";
}

// ---- the menu paths the README names

// The texts in backticks of the README that name a path with "→", each as
// its steps ("Movimento", "LMC", "Geração", "Incluir"), once each. A line
// break inside the backticks reads as a space; command blocks are no text.
std::vector<QStringList> CaminhosDoReadme() {
  std::ifstream arquivo(testing_support::SourceDir() / "README.md");
  std::stringstream texto;
  texto << arquivo.rdbuf();
  QString readme = QString::fromStdString(texto.str());
  readme.remove(QRegularExpression(QStringLiteral("```[\\s\\S]*?```")));
  std::vector<QStringList> caminhos;
  std::set<QString> vistos;
  QRegularExpressionMatchIterator trechos = QRegularExpression(QStringLiteral("`([^`]+)`")).globalMatch(readme);
  while (trechos.hasNext()) {
    const QString trecho = trechos.next().captured(1).simplified();
    if (trecho.contains(QStringLiteral(" → ")) && vistos.insert(trecho).second)
      caminhos.push_back(trecho.split(QStringLiteral(" → ")));
  }
  return caminhos;
}

QMenu* MenuDoBotao(QAbstractButton& botao) {
  if (auto* b = qobject_cast<QToolButton*>(&botao)) return b->menu();
  if (auto* b = qobject_cast<QPushButton*>(&botao)) return b->menu();
  return nullptr;
}

// The steps of a path after its menu entry, followed as the user follows
// them on the screen the entry opened and on the windows opened from it: a
// page of a tab bar is clicked, a button is clicked when a step follows it
// (the last step need only be shown, greyed out or not), and the step after
// a button with a menu is an item of that menu.
class TPercurso {
public:
  explicit TPercurso(QStringList passos) : passos_(std::move(passos)) {}

  bool Terminado() const { return proximo_ >= passos_.size() || !falha_.empty(); }
  const std::string& Falha() const { return falha_; }

  void Seguir(QWidget& janela) {
    while (!Terminado()) {
      const QString passo = passos_[proximo_];
      if (Aba(janela, passo)) continue;
      QAbstractButton* botao = BotaoVisivel(janela, passo, false);
      if (!botao) return Falhar(janela, passo);
      if (++proximo_ == passos_.size()) return;
      if (QMenu* menu = MenuDoBotao(*botao)) {
        ItemDoMenu(janela, *menu);
        continue;
      }
      if (!botao->isEnabled()) return Falhar(janela, passo, "greyed out");
      QTest::mouseClick(botao, Qt::LeftButton);
      QApplication::processEvents();
    }
  }

private:
  // The page of that name of a tab bar on the window, clicked.
  bool Aba(QWidget& janela, const QString& passo) {
    for (QTabBar* abas : janela.findChildren<QTabBar*>()) {
      if (!Visivel(*abas) || abas->window() != &janela) continue;
      for (int i = 0; i < abas->count(); ++i) {
        if (abas->tabText(i).remove(QChar('&')) != passo) continue;
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(i).center());
        QApplication::processEvents();
        if (abas->currentIndex() != i) Falhar(janela, passo, "not opened by a click");
        ++proximo_;
        return true;
      }
    }
    return false;
  }

  // The next step, an item the menu shows; triggered when a step follows it.
  void ItemDoMenu(QWidget& janela, QMenu& menu) {
    const QString passo = passos_[proximo_];
    Q_EMIT menu.aboutToShow();
    for (QAction* item : menu.actions()) {
      if (!item->isVisible() || item->text().remove(QChar('&')) != passo) continue;
      if (++proximo_ == passos_.size()) return;
      if (!item->isEnabled()) return Falhar(janela, passo, "greyed out");
      item->trigger();
      QApplication::processEvents();
      return;
    }
    Falhar(janela, passo, "not in the menu");
  }

  void Falhar(QWidget& janela, const QString& passo, const char* como = "not found") {
    falha_ = "\"" + passo.toStdString() + "\" " + como + " on " + janela.metaObject()->className() + " \"" +
             janela.windowTitle().toStdString() + "\"";
  }

  QStringList passos_;
  qsizetype proximo_ = 0;
  std::string falha_;
};

TEST_F(MenuDoPrograma, EveryMenuPathTheReadmeNamesIsFoundAsItIsWritten) {
  ASSERT_NO_FATAL_FAILURE(Instalar());
  const std::vector<QStringList> caminhos = CaminhosDoReadme();
  ASSERT_FALSE(caminhos.empty()) << "the README names menu paths";
  for (const QStringList& caminho : caminhos) {
    SCOPED_TRACE(caminho.join(QStringLiteral(" → ")).toStdString());
    if (!Categoria(caminho[0])) {
      ADD_FAILURE() << "\"" << caminho[0].toStdString() << "\" is no category of the menu";
      continue;
    }
    ASSERT_TRUE(AbrirPainel(caminho[0]));
    QToolButton* entrada = Entrada(caminho[1]);
    if (!entrada) {
      ADD_FAILURE() << "\"" << caminho[1].toStdString() << "\" is no entry of " << caminho[0].toStdString();
      continue;
    }
    TPercurso percurso(caminho.mid(2));
    naTela_ = [&percurso](QDialog& tela, TAberto&) {
      Ativar(tela);
      percurso.Seguir(tela);
    };
    dentro_ = [&percurso](QDialog& janela) -> std::optional<int> {
      if (percurso.Terminado()) return std::nullopt;
      Ativar(janela);
      percurso.Seguir(janela);
      janela.reject();
      return QDialog::Rejected;
    };
    const TAberto aberto = Clicar(entrada);
    naTela_ = nullptr;
    dentro_ = nullptr;
    EXPECT_TRUE(caminho.size() == 2 || !aberto.Tela.empty()) << "the entry opens its screen";
    EXPECT_EQ(percurso.Falha(), "");
    EXPECT_TRUE(percurso.Terminado());
  }
}

}  // namespace menu_do_programa
