#pragma once
// The main window: the login when it is first shown and on a click on the
// user picture, the 85 actions that reach every screen (registered as
// functions on a worker thread, permission-tested against the user's
// profile), the panels that show them by the company's line of business and
// the station's settings, the clock, the certificate and NF-e status, and the
// exit question.

#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/AcaoMenu.h"
#include "core/screens/base/FormPadrao.h"
#include "core/MenuServices.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"

class QLabel;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace core {

class TParametros;

class TFormMenu : public TFormPadrao {
  Q_OBJECT
public:
  TFormMenu(Tdm& dm, TMenuServices servicos, QWidget* parent = nullptr);
  ~TFormMenu() override;

  // ---- top bar
  QLabel* LabelTitulo;
  QLabel* LabelEmpresa;
  QToolButton* btnAjuda;
  QToolButton* btnMinimizar;
  QToolButton* btnFechar;
  // ---- upper panel
  QWidget* PanelSuperior;
  QToolButton* imgUsuario;  // click: switch user
  QLabel* LabelUsuario;
  QLabel* LabelPerfil;
  QLabel* LabelHora;
  QLabel* LabelData;
  QLabel* LabelCidade;
  QWidget* PanelLogo;
  QLabel* ImageLogo;
  QToolButton* btnMenu;
  // ---- centre
  QLabel* ImageFundo;
  QWidget* spMenu;
  QStackedWidget* spSubMenu;
  QWidget* barra_cadastros;
  QWidget* barra_estoque;
  QWidget* barra_movimento;
  QWidget* barra_financeiro;
  QWidget* barra_relatorios;
  QWidget* barra_config;
  QToolButton* btnConsultas;
  QToolButton* btnBoletos;
  QToolButton* btnArquivosFiscais;
  // ---- bottom bar
  QLabel* LabelStatusNFE;
  QLabel* LabelBoleto;
  QLabel* LabelServer;

  TActionManager* ActionManager1;
  QTimer* TimerDataHora;
  QTimer* TimerMemoria;
  QTimer* TimerClima;
  // Reads the company again when another terminal changed it (header, NF-e
  // status, payment provider).
  QTimer* TimerEmpresa;
  // The current company's record (REST path), read after each login.
  db::TQuery sqlContribuinte;

  // The workstation's clock (tests set their own).
  std::function<rtl::TDateTime()> Agora = [] { return rtl::TDateTime::Now(); };

  // The start of work: login, labels, registration of the actions (worker
  // thread) and the rules of the company and the station.
  void FormShow() override;
  TAction* Acao(const char* nome) const;
  // The button bound to an action in a panel; nullptr for an action without one.
  QToolButton* Botao(const char* nome) const;
  // The button's panel is the one the sub-menu shows and the sub-menu is open.
  bool PainelAberto(const QWidget* painel) const;

  // Certificate expiry warning and NF-e service status (status label).
  void VerificarCertificado();
  void FecharSubMenu();
  void btnMenuClick();
  void imgUsuarioClick();
  void btnBoletosClick();
  void btnAjudaClick();
  void TimerDataHoraTimer();
  void TimerMemoriaTimer();
  void TimerClimaTimer();
  void TimerEmpresaTimer();
  // The exit question: only "Não" keeps the program open.
  void FormCloseQuery(bool& CanClose);

  // The first login was cancelled: the program ends without the exit question.
  bool FTerminado = false;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void AcaoVerificada(TAction& Acao) override;

private:
  void CriarTela();
  QWidget* CriarPainel(TPainelMenu painel);
  void CriarAcoes();
  QToolButton* VincularBotao(QWidget* painel, TAction* acao);
  QToolButton* BotaoProprio(QWidget* painel, const char* nome, const QString& caption);
  QWidget* Painel(TPainelMenu painel) const;

  bool Entrar();
  void CarregarFundo();
  void AplicarCores();
  void AbrirContribuinte();
  // The payment provider set up with the company's credentials, and its label.
  void ConectarBoleto();
  // The rules of the line of business and of the station, applied again
  // after the station's parameters or (empresa) the company record were saved.
  void AplicarAlteracao(bool empresa);
  void AplicarRegras(const TParametros& parametros);
  void ExecutarAcao(const TAcaoMenu& definicao, TAction& acao);
  void AbrirPainel(QWidget* painel);
  void AbrirTela(const std::string& nome, unsigned regras);
  void ExportarBalanca();
  void AvisarValidadeCertificado();
  void StatusNFe();
  void Terminar();

  TMenuServices servicos_;
  std::map<std::string, QToolButton*> botoes_;
  std::map<TPainelMenu, QWidget*> paineis_;
  TAction* executarAoVerificar_ = nullptr;  // run once its permission is known
  std::shared_ptr<void> avisoAlteracao_;     // registered with the main module
};

}  // namespace core
