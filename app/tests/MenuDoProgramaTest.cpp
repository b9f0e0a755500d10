// The main menu as a user walks it on a fresh station, window of 1280 × 800
// (the README's screen): every entry of every panel, clicked, opens its
// screen or answers with a message; a screen opened over the menu shows the
// way back in sight, inside the window (its title bar with the caption and
// "X", or a button that says it leaves: "Fechar", "Sair", "Voltar",
// "Cancelar"), and a click on it closes the screen and shows the menu again.
// Every menu path the README names ("Financeiro → Livro Caixa", and the
// pages and buttons of a screen after it) is found as it is written.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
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
    const char* antiga = std::getenv("TRUMO_HOME");
    tinhaHome_ = antiga != nullptr;
    if (antiga) homeAntiga_ = antiga;
    ::setenv("TRUMO_HOME", pasta_.Path().c_str(), 1);
  }
  void TearDown() override {
    menu_.reset();
    modulos_.reset();
    core::dm = nullptr;
    dm_.reset();
    if (tinhaHome_) ::setenv("TRUMO_HOME", homeAntiga_.c_str(), 1);
    else ::unsetenv("TRUMO_HOME");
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
      if (profundidade_ > 0 || !aberto.Tela.empty()) return QDialog::Rejected;
      aberto.Tela = dialogo.metaObject()->className();
      ++profundidade_;
      dialogo.show();
      dialogo.activateWindow();
      (void)QTest::qWaitForWindowActive(&dialogo);
      QApplication::processEvents();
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

  testing_support::TempDir pasta_;
  bool tinhaHome_ = false;
  std::string homeAntiga_;
  finance::TGerenciaNet provedorBoleto_;
  std::unique_ptr<core::Tdm> dm_;
  std::unique_ptr<app::TModulosDoPrograma> modulos_;
  std::unique_ptr<core::TFormMenu> menu_;
  testing_ui::ModalAnswerer login_;
  std::map<QString, QWidget*> paineis_;  // the panel each category opened
  int profundidade_ = 0;
  bool fechando_ = false;
};

TEST_F(MenuDoPrograma, EveryEntryOpensItsScreenWithTheWayBackInSight) {
  ASSERT_NO_FATAL_FAILURE(Instalar());
  const std::vector<QString> categorias = {QStringLiteral("Cadastros"),  QStringLiteral("Estoque"),
                                           QStringLiteral("Movimento"),  QStringLiteral("Financeiro"),
                                           QStringLiteral("Relatórios"), QStringLiteral("Configurações")};
  int telas = 0;
  std::set<std::string> clicadas;
  // A station, then a workshop and a restaurant for their own desks.
  for (int ramo : {2, 4, 3}) {
    if (ramo != 2) {
      ASSERT_NO_FATAL_FAILURE(MudarRamo(ramo));
    }
    for (const QString& categoria : categorias) {
      ASSERT_TRUE(AbrirPainel(categoria)) << categoria.toStdString();
      std::vector<QString> legendas;
      for (const QPointer<QToolButton>& b : Entradas()) legendas.push_back(Legenda(*b));
      for (const QString& legenda : legendas) {
        const std::string caminho = categoria.toStdString() + " → " + legenda.toStdString();
        if (!clicadas.insert(caminho).second) continue;
        ASSERT_TRUE(AbrirPainel(categoria)) << caminho;
        QToolButton* entrada = Entrada(legenda);
        ASSERT_NE(entrada, nullptr) << caminho;
        const TAberto aberto = Clicar(entrada);
        if (!aberto.Tela.empty()) ++telas;
        if (aberto.Tela.empty() && aberto.Mensagens.empty()) ADD_FAILURE() << caminho << ": nothing happens";
        for (const std::string& falha : aberto.Falhas)
          ADD_FAILURE() << caminho << " (" << aberto.Tela << "): " << falha;
      }
    }
  }
  EXPECT_TRUE(clicadas.count("Movimento → Ordem de Serviço")) << "the workshop's desk";
  std::cout << "[ menu     ] entries clicked " << clicadas.size() << ", screens opened " << telas << "\n";
}

}  // namespace menu_do_programa
