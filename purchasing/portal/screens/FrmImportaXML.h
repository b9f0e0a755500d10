#pragma once
// "Recuperar XML NF-e": the user asks for a new query (the portal's captcha
// is shown), types the note's access key and the captcha's answer, and
// "Ler XML on-line" fetches the note's complete view and writes its XML
// under the data folder's "ImportacaoNFe". The page is fetched only then,
// over HTTPS with the portal's certificate verified.

#include <memory>
#include <string>

#include "core/screens/base/FormPadrao.h"
#include "platform/net/HttpClient.h"
#include "purchasing/portal/ConsultaPortal.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace purchasing {

class TFrmImportaXML : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFrmImportaXML(core::Tdm& dm, QWidget* parent = nullptr);
  ~TFrmImportaXML() override;

  // The portal's address and content code: params.ini [PORTALNFE] ENDERECO
  // and TIPOCONTEUDO.
  TEnderecoPortal Endereco;
  net::THttpOptions Http;

  QLabel *LabelTitulo, *Image1;
  QLineEdit *edtChaveNFe, *edtCaptcha;
  QPushButton *Button1, *btnNovaConsulta;
  QTabWidget* PageControl;
  QPlainTextEdit *Memo2, *WBXML;
  // The path of the last XML written.
  std::string FPath, FArquivo;

  void btnNovaConsultaClick();
  // "Ler XML on-line".
  void Button1Click();

private:
  TConsultaPortal& Consulta();

  std::unique_ptr<TConsultaPortal> consulta_;
};

}  // namespace purchasing
