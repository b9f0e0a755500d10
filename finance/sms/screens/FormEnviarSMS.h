#pragma once
// "Enviar SMS": a recipient list from the customer registry or from a
// spreadsheet, one typed message queued for each, then the wait for the
// gateway and its answers written to logSMS.txt, opened for the user.

#include <functional>
#include <string>
#include <vector>

#include "core/screens/base/FormPadrao.h"
#include "finance/sms/dmSMS.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace finance {

class TFormEnviarSMS : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormEnviarSMS(core::Tdm& dm, TdmSMS& sms, QWidget* parent = nullptr);
  ~TFormEnviarSMS() override;

  std::vector<TDestinatario> Lista;  // the recipients, as gDados shows them

  QLineEdit *Cod1, *Cod2, *Data1, *data2, *editmes, *EditBairro, *EditCidade;
  QComboBox* cbxFornecedor;
  QCheckBox* chkInativo;
  QPlainTextEdit* mmoMsg;
  QLabel *Label5, *PanelAguarde, *LabelTitulo;
  QLabel* LabelSemCelular;  // why customers found are not listed
  QTableWidget* gDados = nullptr;
  QPushButton *BitBtn1, *btnImprimir, *BitBtn2, *BitBtn3, *BitBtn4;

  // The spreadsheet to import (a file dialog unless replaced); empty: none.
  std::function<std::string()> EscolherArquivo;

  void FormShow() override;
  void BitBtn1Click();      // "Buscar"
  void BitBtn4Click();      // "Importar Planilha"
  void btnImprimirClick();  // "Enviar"
  void BitBtn2Click();      // "Apagar Pendentes"
  void BitBtn3Click();      // "Histórico"
  void mmoMsgChange();
  // Del in the grid: the current recipient leaves the list.
  void RemoverAtual();

protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
  void Mostrar();
  void MostrarSemCelular(int semCelular);
  void Abrir(const std::string& arquivo);
  void Ocupado(bool ocupado);

  TdmSMS& sms_;
};

}  // namespace finance
