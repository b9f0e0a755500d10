#pragma once
// "Carta de Correção": the correction letters of one authorised note, with
// their state, created and sent, resent, deleted, printed and e-mailed.

#include <functional>
#include <string>

#include "core/screens/base/FormPadrao.h"
#include "platform/db/Query.h"

class QLineEdit;
class QPlainTextEdit;

namespace core {
class TGridDados;
}

namespace invoicing {

class TdmNFE;

class TFormCCE : public core::TFormPadrao {
  Q_OBJECT
public:
  enum : int { kTagCriar = 9520, kTagReenvio, kTagExcluir, kTagVisualizar, kTagEmail };

  // The letters of the note vNota (its TNOTA HANDLE).
  TFormCCE(core::Tdm& dm, TdmNFE& dmNFE, int vNota, QWidget* parent = nullptr);
  ~TFormCCE() override;

  void FormShow() override;
  // "Criar Carta": the text asked in "Criando Carta de Correção", then sent.
  void SpeedButton2Click();
  void bEnviarClick();
  void bExcluirClick();
  void SpeedButton5Click();
  // "Enviar Email": the accepted letter's event and its report to the customer.
  void SpeedButton3Click();
  void Ds_sqlCCEDataChange();

  // The text of a new letter; a test replaces it. Empty: given up.
  std::function<std::string(QWidget*)> PedirCorrecao;

  db::TQuery sqlCCE;
  core::TGridDados* Grid;
  QLineEdit *edtSequencial, *edtData;
  QPlainTextEdit *memoOBS, *memoRetorno;
  core::TAction *actCriar, *actReenvio, *actExcluir, *actVisualizar, *actEmail;

private:
  void Reabrir(int handle);
  int HandleAtual() const;
  // The function log of the current letter's sending, as it ended.
  void RegistrarCarta(int tag);

  TdmNFE& dmNFE_;
  int nota_;
};

}  // namespace invoicing
