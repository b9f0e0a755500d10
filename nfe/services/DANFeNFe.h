#pragma once
// What the NF-e component and its notes ask of a linked DANFE: the print and
// PDF entry points (without a note, the notes, events or voiding the
// component holds), the print type new notes take, and the last PDF made.
// The DANFE library implements it; the component never owns it.

#include <iosfwd>
#include <string>

#include "nfe/model/NFe.h"
#include "nfe/model/VocabularioNFe.h"

namespace nfe {

class TFiscNFe;

class TDANFeNFe {
public:
  virtual ~TDANFeNFe() = default;

  virtual void ImprimirDANFE(const TNFe* NFE = nullptr) = 0;
  virtual void ImprimirDANFECancelado(const TNFe* NFE = nullptr) = 0;
  virtual void ImprimirDANFEResumido(const TNFe* NFE = nullptr) = 0;
  virtual void ImprimirDANFEPDF(const TNFe* NFE = nullptr) = 0;
  virtual void ImprimirDANFEPDF(std::ostream& AStream, const TNFe* NFE = nullptr) = 0;
  virtual void ImprimirDANFEResumidoPDF(const TNFe* NFE = nullptr) = 0;
  virtual void ImprimirDANFEResumidoPDF(std::ostream& AStream, const TNFe* NFE = nullptr) = 0;
  virtual void ImprimirEVENTO(const TNFe* NFE = nullptr) = 0;
  virtual void ImprimirEVENTOPDF(const TNFe* NFE = nullptr) = 0;
  virtual void ImprimirINUTILIZACAO(const TNFe* NFE = nullptr) = 0;
  virtual void ImprimirINUTILIZACAOPDF(const TNFe* NFE = nullptr) = 0;

  virtual TdfTipoImpressao TipoDANFE() const = 0;
  virtual std::string ArquivoPDF() const = 0;

  // Told by the component when it links or unlinks this DANFE (null).
  virtual void FiscNFeVinculado(TFiscNFe* AFiscNFe) = 0;
};

}  // namespace nfe
