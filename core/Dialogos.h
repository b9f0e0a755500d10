#pragma once
// What the modules of core ask the user: the message box, the profile
// chooser and the splash of the start-up, a login, and a cashier's opening
// balance. The modules build no widget: the screens answer (the program
// installs them at its start, core::InstalarDialogos in
// core/screens/base/DialogosTela.h; so does the tests' helper tests/telas).
// A question nobody answers gets what a closed dialog gives.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/seams/Messages.h"

namespace core {

class Tdm;

// The start-up's splash while it is up; it closes when destroyed.
class ITelaInicio {
public:
  virtual ~ITelaInicio() = default;
  // The gauge (0 to 100), shown at once.
  virtual void Gauge(int posicao) = 0;
  virtual void Status(const std::string& texto) = 0;
  // The download bar of the program update, shown while it runs.
  virtual void BarraDownload(bool visivel) = 0;
  virtual void Download(std::uint64_t recebidos, std::uint64_t total) = 0;
};

// Who logged in at the login screen.
struct TUsuarioLogado {
  int ID = 0;
  std::string NOMEUSUARIO;
};

struct TDialogos {
  // TExec::ShowMess's box: the index of the pressed button, 99 when it was
  // closed without one.
  std::function<int(const ui::MessageRequest&)> Mensagem;
  // The profile chooser: true when a profile was picked (it is then the
  // current row of Tdm::cdsAlias).
  std::function<bool(Tdm&)> EscolherPerfil;
  // The splash, shown with the module's picture, logo and colour.
  std::function<std::unique_ptr<ITelaInicio>(Tdm&)> AbrirTelaInicio;
  // A login of a user of the current company; nothing when cancelled.
  std::function<std::optional<TUsuarioLogado>(Tdm&)> Login;
  // The opening balance of a cashier, offered with `sugestao`; nothing when
  // cancelled.
  std::function<std::optional<std::string>(const std::string& sugestao)> SaldoInicial;
};

// Replaces the dialogs; an empty member leaves that question unanswered.
void SetDialogos(TDialogos dialogos);
const TDialogos& Dialogos();

}  // namespace core
