#pragma once
// "Cadastro de Arvore do Posto": the station's tanks, pumps and nozzles
// edited in grids, the tanks' levels as bars and the rebuild of the nozzle
// position list for the pump-concentrator integration.

#include <array>

#include "core/screens/base/FormPadrao.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace cashier {
class TGradeEdicao;
}
namespace registrations {
class TdmCadastros;
}

namespace fuel {

class TFormCadAutomacao : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormCadAutomacao(core::Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent = nullptr);

  struct TSlot {
    QLabel *Titulo, *Leitura;
    QProgressBar* Barra;
  };
  std::array<TSlot, 8> Tanques;
  QStackedWidget* PageControl;
  cashier::TGradeEdicao *GridTanques, *GridBombas, *GridBicos;
  QPushButton *btnTanques, *btnBombas, *btnBicos, *btnAtualizarPosicoes;

  // The station tables are read again: what others wrote since shows.
  void FormShow() override;
  void MostrarTanques();
  void AtualizarPosicoesClick();
  // Closing saves a row still being added; one that cannot be saved keeps the screen open.
  void done(int resultado) override;

private:
  void LerTabelas();

  registrations::TdmCadastros& cad_;
};

}  // namespace fuel
