#pragma once
// The invoice data module: the NF-e component every NF-e operation uses, its
// settings loaded from the company record, the note list of the NF-e screen
// with its status text, the status window of the web-service calls and the
// key makers and look-ups other subsystems call.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "nfe/services/FiscNFe.h"
#include "platform/net/TlsOptions.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"

namespace core {
class Tdm;
}
namespace registrations {
class TdmCadastros;
}
namespace danfe {
class TFiscNFeDANFEFR;
}

namespace invoicing {

// The window that shows what the component is doing while a call blocks.
class IJanelaStatus {
public:
  virtual ~IJanelaStatus() = default;
  virtual void Mostrar(const std::string& texto) = 0;
  virtual void Esconder() = 0;
  // Lets the window repaint while the call blocks the user-interface thread.
  virtual void ProcessarMensagens() = 0;
};

// The technical-responsible contact written into each note.
struct TContatoRespTec {
  std::string CNPJ, xContato, email, fone;
};

// The settings' message while the company row has neither CNPJ nor UF (a new
// installation): what to do, not which check failed.
inline constexpr const char* kEmpresaNaoCadastrada =
    "Empresa ainda não cadastrada: informe CNPJ, endereço e UF da empresa em Configurações → Empresa "
    "para emitir NF-e.";

class TdmNFE {
public:
  TdmNFE(core::Tdm& dm, registrations::TdmCadastros& cadastros);
  ~TdmNFE();
  TdmNFE(const TdmNFE&) = delete;
  TdmNFE& operator=(const TdmNFE&) = delete;

  // Reads Base.ini ([NFE] SERVIDOR) and the technical-responsible contacts
  // next to the executable (the data folder), then loads the settings; a
  // saved company record loads them again at once.
  void DataModuleCreate();

  // Copies the NF-e settings of the current company row into FiscNFe1. Every
  // step runs; each one that fails is named in ErroConfiguracao and NF-e work
  // stays blocked (Configurado false) until a later load succeeds.
  bool LerConfiguracao();
  bool Configurado() const { return configurado_; }
  const std::string& ErroConfiguracao() const { return erroConfiguracao_; }
  // Reads the company again when it changed (Tdm::ConferirEmpresa), then
  // raises EFiscDFeException with ErroConfiguracao when the settings are not
  // loaded.
  void ExigirConfiguracao();

  // Next value of the named NUMERADOR sequence (Tdm::CreateID).
  std::int64_t CreateHandle(const std::string& Tabela);
  std::int64_t CreateCodigo(const std::string& Tabela);

  // Column CFOP of the TCFOP row of that code; 0 for a text that is no whole
  // number or a code without a row.
  int RetornaHandleCFOP(const std::string& pCFOP);
  std::string RetornaDescricaoCFOP(int pCFOP);
  int RetornaFK_CIDADE_NOME(const std::string& vMun);
  std::string RetornaEmailTransportadora(int vID);

  // The component's status before and after each service call.
  void FiscNFe1StatusChange(nfe::TStatusFiscNFe status);
  IJanelaStatus* JanelaStatus = nullptr;

  nfe::TFiscNFe FiscNFe1;
  // The A4 DANFE, event and voiding reports, linked to FiscNFe1 for the run.
  std::unique_ptr<danfe::TFiscNFeDANFEFR> FiscNFeDANFEFR1;
  // The note list of the NF-e screen (its statement is set by the screen);
  // calculated fields SITUACAO and TIPO_NFE ("1 - Saída", "2 - Entrada").
  db::TQuery sqlConsultaNota;
  // Scratch statement for single updates of TNOTA.
  db::TQuery sqlStatus;
  // The voiding requests (INUTILIZAR), keyed by ID.
  db::TTable Inutilizar;

  // The authorities trusted for the e-mail server's certificate, besides the system's.
  net::TTlsOptions TlsEmail;

  // The station's clock in the company's time zone (its state's offset, which
  // the notes are written with): the moment a note is made and sent.
  std::function<rtl::TDateTime()> Agora;
  // The wait (ms) between sending a batch and the first query of its receipt,
  // which every load of the settings gives the component; a test's stand-in
  // of the authority answers at once and shortens it.
  unsigned AguardarConsultaRet = 5000;

  // The NF-e service can be used from this station (set by the status query).
  bool ServidorNfe = false;
  // Why it cannot, when the check that cleared ServidorNfe said so (empty:
  // the service was not confirmed yet).
  std::string MotivoSemServico;
  // Host of the outside NF-e server (Base.ini).
  std::string HostServidorNFe;
  // The usual contact and the alternative one (station setting RESPOUT).
  TContatoRespTec RespTec, RespTecAlternativo;
  // Turns a stored secret of the company record into its plain value; the
  // start-up sets the installation's cipher. Unset: values are taken as stored.
  std::function<std::string(const std::string&)> DecifrarSegredo;

  core::Tdm& Dm() { return dm_; }
  registrations::TdmCadastros& Cadastros() { return cadastros_; }

private:
  void ConfigurarPadroes();
  void sqlConsultaNotaCalcFields(db::TDataSet& DataSet);
  std::string Segredo(const std::string& guardado) const;

  core::Tdm& dm_;
  registrations::TdmCadastros& cadastros_;
  bool configurado_ = false;
  std::shared_ptr<void> avisoEmpresa_;  // while registered with the main module
  std::string erroConfiguracao_ = "Configuração da NF-e não carregada.";
};

// The one invoice data module of the program.
extern TdmNFE* dmNFE;

}  // namespace invoicing
