#pragma once
// "Parâmetros de Configuração": the editor of the station's params.ini. Each
// control carries the name of its key as object name (the check box of
// MAPAGAS is "MAPAGAS"); SALVAR writes every shown key back and tells the
// main module (Tdm::Alterado), so that every holder of the values reads them
// again at once; SAIR and X close without writing.

#include <string>

#include "core/screens/base/FormPadrao.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace core {

class TParametros;
struct TChaveParametro;

class TFormParametros : public TFormPadrao {
  Q_OBJECT
public:
  // The model names of the Fisc POS printer, in the order IMPFISC stores.
  static const char* const kModelosFisc[14];

  explicit TFormParametros(Tdm& dm, QWidget* parent = nullptr);
  ~TFormParametros() override;

  QTabWidget* PageControl;
  QComboBox* cbxDeposito;
  QLineEdit* EditFundoTela;
  QToolButton* SpeedButton1;
  QComboBox* cbxModelo;
  QComboBox* cbxModeloFisc;
  QComboBox* cbxModeloEtq;
  QComboBox* cbxDpiEtq;
  QPushButton* btnConferencia;
  QPushButton* AdvGlowButton1;
  QToolButton* btnFecharTela;

  void FormCreate();
  void FormShow() override;
  void SpeedButton1Click();
  void btnConferenciaClick();
  void AdvGlowButton1Click();
  void btnFecharTelaClick();

private:
  QWidget* NovaAbaGeral();
  QWidget* NovaAbaImpressora();
  QWidget* NovaAbaEtiquetas();
  QWidget* NovaAbaBackup();
  QWidget* NovaAbaCombustiveis();
  QCheckBox* NovoSwitch(QWidget* pai, const TChaveParametro& chave, const char* legenda);
  QLineEdit* NovoTexto(QWidget* pai, const TChaveParametro& chave);
  void CarregarDepositos();
  void Ler(const TParametros& params);
  void Gravar(TParametros& params);

  std::string depositoLido_;
};

}  // namespace core
