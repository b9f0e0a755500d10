#pragma once
// "Parâmetros de Configuração": the editor of the station's params.ini. Each
// control carries the name of its key as object name (the check box of
// MAPAGAS is "MAPAGAS"); SALVAR writes every shown key back, SAIR and X close
// without writing.

#include <functional>
#include <string>

#include "core/FormPadrao.h"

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

  // Told the drawer printer path at each save; the order module, which keeps
  // it while it lives, registers here.
  static inline std::function<void(const std::string&)> AoGravarImpressoraGaveta;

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
