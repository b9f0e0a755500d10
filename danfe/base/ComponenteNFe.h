#pragma once
// What a DANFE uses of the NF-e component it belongs to: the loaded notes,
// the event list and the last number voiding, the NFC-e addresses and the
// contingency key, the file settings, and the link back to the DANFE.
//
// TComponenteFiscNFe answers it from the NF-e component that links the
// DANFE; events and voidings are that component's own event list and voiding
// models, as sent or as read back from their stored XML.

#include <string>

#include "nfe/model/FiscDFeException.h"
#include "nfe/model/NFe.h"
#include "nfe/model/VocabularioNFe.h"
#include "nfe/services/EventoNFe.h"
#include "nfe/services/InutNFe.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace danfe {

class TFiscDFeDANFeReport;

// Misuse of the DANFE components is reported as the NF-e component's own exception.
using nfe::EFiscNFeException;

class TComponenteNFe {
public:
  TComponenteNFe() = default;
  // A DANFE still linked forgets this component.
  virtual ~TComponenteNFe();
  TComponenteNFe(const TComponenteNFe&) = delete;
  TComponenteNFe& operator=(const TComponenteNFe&) = delete;

  virtual int NotasFiscaisCount() const = 0;
  virtual const nfe::TNFe& NotaFiscal(int index) const = 0;
  virtual const nfe::TEventoNFe* EventoNFe() const = 0;  // null: no event list
  virtual const nfe::TinutNFe* InutNFe() const = 0;      // null: no voiding object
  virtual std::string GetNomeModeloDFe() const = 0;     // the configured model ("NFe", "NFCe")
  virtual std::string GetURLQRCode(int CUF, nfe::TdfTipoAmbiente TipoAmbiente, const std::string& AChaveNFe,
                                   const std::string& Destinatario, rtl::TDateTime DataHoraEmissao,
                                   rtl::Currency ValorTotalNF, rtl::Currency ValorTotalICMS,
                                   const std::string& DigestValue, double Versao) const = 0;
  virtual std::string GetURLConsultaNFCe(int CUF, nfe::TdfTipoAmbiente TipoAmbiente, double Versao) const = 0;
  virtual std::string GerarChaveContingencia(const nfe::TNFe& NFe) const = 0;
  // File settings: folders follow the issue date; the model literal is a folder.
  virtual bool EmissaoPathNFe() const = 0;
  virtual bool AdicionarLiteral() const = 0;
  // APath followed by the sub-folders the file settings ask for.
  virtual std::string GetPath(const std::string& APath, const std::string& ALiteral, const std::string& CNPJ,
                              const std::string& IE, rtl::TDateTime Data, const std::string& ModeloDescr) const = 0;
  // The marker that stands for a line break inside event texts.
  virtual std::string QuebradeLinha() const = 0;

  // The linked DANFE; linking is kept on both sides (the DANFE's FiscNFe).
  TFiscDFeDANFeReport* DANFE() const { return danfe_; }
  void DANFE(TFiscDFeDANFeReport* valor);

private:
  TFiscDFeDANFeReport* danfe_ = nullptr;
};

}  // namespace danfe
