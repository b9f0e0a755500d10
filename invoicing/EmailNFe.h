#pragma once
// E-mail of a note (its DANFE, or the cancellation event's report, with the
// XML) and of a correction letter, through the company's e-mail account.
// Mail goes out only over TLS with the server's certificate verified: the
// account's SSL switch picks TLS from the first byte, otherwise the
// connection must upgrade with STARTTLS. The password is read from the
// company record when the mail is sent and never logged. The attachments
// are written in the scratch folder under the key's digits and removed
// whatever the outcome.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/net/SmtpClient.h"

namespace db {
class TDataSet;
}

namespace invoicing {

class TdmNFE;
class TLinha;

enum class TTipoEmail { Emissao, Cancelamento, CartaCorrecao };

// The company data the body names.
struct TEmpresaEmail {
  std::string RAZAOSOCIAL, FONE1, EMAIL, NOMEFANTASIA;
};

// The HTML body of each kind (the same template for the three); the company
// texts are escaped, the site link left out when it is empty.
std::string CorpoEmail(TTipoEmail tipo, const TEmpresaEmail& empresa, const std::string& site);

// The company's sending account (EMAIL_HOST, EMAIL_PORTA — 587 when empty —,
// EMAIL_USUARIO, EMAIL_SENHA decrypted, EMAIL_SSL "S": implicit TLS).
net::TSmtpAccount ContaEmailDaEmpresa(const db::TDataSet& empresa, const net::TTlsOptions& tls);

class TEmailNFe {
public:
  explicit TEmailNFe(TdmNFE& dmNFE);

  // EMAIL of the customer (CLIENTES.ID); empty when none.
  std::string EmailDoCliente(int id);

  // The note vHandle to `destino`: a cancelled note sends its cancellation
  // event and report, any other its authorised XML and DANFE
  // (docsReferenciados: the DANFE shows the referenced documents). Raises
  // with the reason; nothing is left in the scratch folder.
  void EnviarNota(int vHandle, const std::string& destino, bool docsReferenciados);
  // The accepted correction letter vCarta (TNOTACCE.HANDLE) of its note.
  void EnviarCarta(int vCarta, const std::string& destino);

  // Scratch folder of the attachments ("Temp" in the data folder).
  std::string PastaTemp;
  // The program's web site, linked at the end of the body.
  std::string Site;

private:
  struct TAnexos;
  // Writes the attachments (`montar` fills the XML and the PDF of the key
  // named by the note's row), sends, and removes them whatever happens.
  void EnviarComAnexos(const std::string& assunto, TTipoEmail tipo, const std::string& destino, const TLinha& nota,
                       const std::function<void(TAnexos&, const std::filesystem::path&)>& montar);
  void Enviar(const std::string& assunto, TTipoEmail tipo, const std::string& destino, int transportadora,
              const TAnexos& anexos);

  TdmNFE& dmNFE_;
};

}  // namespace invoicing
