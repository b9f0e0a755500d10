#pragma once
// "Mapa Gás": the LPG map months of a year, the current month's figures and
// documents, the month's creation and removal, documents typed by hand, the
// import of the month's sales and the printed map.

#include <functional>
#include <optional>

#include "core/screens/base/FormPadrao.h"
#include "fuel/MapaGas.h"
#include "platform/db/Query.h"

class QLabel;
class QPushButton;
class QSpinBox;

namespace core {
class TGridDados;
}
namespace registrations {
class TdmCadastros;
}

namespace fuel {

class TFormMapaGasInclusaoNF;
class TFormMapaGasInclusaoCF;

class TFormMapaGas : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormMapaGas(core::Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent = nullptr);

  db::TQuery sqlMes;
  QSpinBox* EditAno;
  core::TGridDados *GridMeses, *GridEntradas, *GridSaidas;
  QLabel *LabelDistribuidor, *LabelTipo, *LabelCapacidade, *LabelPeso, *LabelCNP, *LabelAnterior, *LabelEntradas,
      *LabelSaidas, *LabelSaldo;
  QPushButton *btnIncluirNota, *btnApagarNota, *btnIncluirVenda, *btnApagarVenda, *btnIncluirMovimento,
      *btnExcluirMovimento, *btnImprimir, *btnAtualizar;

  // The printed map (the preview unless replaced); the workstation's date.
  std::function<void(report::TPreparedReport&)> MostrarRelatorio;
  rtl::TDateTime HojeEstacao = rtl::TDateTime::Today();

  void FormShow() override;
  void AbrirAno();
  std::optional<TChaveMapa> MesAtual();
  // The current month, or none after telling the user to choose or create one.
  std::optional<TChaveMapa> MesEscolhido();
  void MesMudou();
  void IncluirMovimentoClick();
  void ExcluirMovimentoClick();
  void IncluirNotaClick();
  void IncluirVendaClick();
  void ApagarDocumento(bool saida);
  void AtualizarMapaClick();
  void ImprimirMapaClick();

private:
  void Recarregar();

  registrations::TdmCadastros& cad_;
};

}  // namespace fuel
