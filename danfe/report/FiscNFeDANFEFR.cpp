/*
 * Forwards the print and PDF calls of both the A4 and the NFC-e components to the builder each one
 * owns. The note pointer passes through unchanged, null included, so the builder decides what null
 * means. PDF calls without a stream store the builder's return value through ArquivoPDF; those
 * with a stream drop it.
 */
#include "danfe/report/FiscNFeDANFEFR.h"

#include "danfe/report/FiscNFeDANFCEFR.h"

namespace danfe {

// The builder receives this object while it is still being constructed. The base class and the
// fields declared ahead of dmDanfe_ are ready by then; anything declared after it would not be.
TFiscNFeDANFEFR::TFiscNFeDANFEFR() : dmDanfe_(std::make_unique<TFiscNFeFRClass>(this)) {}
TFiscNFeDANFEFR::~TFiscNFeDANFEFR() = default;

void TFiscNFeDANFEFR::ImprimirDANFE(const nfe::TNFe* ANFe) { dmDanfe_->ImprimirDANFE(ANFe); }
void TFiscNFeDANFEFR::ImprimirDANFEResumido(const nfe::TNFe* ANFe) { dmDanfe_->ImprimirDANFEResumido(ANFe); }
void TFiscNFeDANFEFR::ImprimirDANFEPDF(const nfe::TNFe* ANFe) {
  // Clearing first means a build that throws leaves no path from an earlier PDF behind.
  ArquivoPDF({});
  ArquivoPDF(dmDanfe_->ImprimirDANFEPDF(ANFe));
}
void TFiscNFeDANFEFR::ImprimirDANFEPDF(std::ostream& AStream, const nfe::TNFe* ANFe) {
  dmDanfe_->ImprimirDANFEPDF(ANFe, &AStream);
}
void TFiscNFeDANFEFR::ImprimirEVENTO(const nfe::TNFe* ANFe) { dmDanfe_->ImprimirEVENTO(ANFe); }
void TFiscNFeDANFEFR::ImprimirEVENTOPDF(const nfe::TNFe* ANFe) {
  ArquivoPDF({});
  ArquivoPDF(dmDanfe_->ImprimirEVENTOPDF(ANFe));
}
void TFiscNFeDANFEFR::ImprimirEVENTOPDF(std::ostream& AStream, const nfe::TNFe* ANFe) {
  dmDanfe_->ImprimirEVENTOPDF(ANFe, &AStream);
}
void TFiscNFeDANFEFR::ImprimirINUTILIZACAO(const nfe::TNFe* ANFe) { dmDanfe_->ImprimirINUTILIZACAO(ANFe); }
void TFiscNFeDANFEFR::ImprimirINUTILIZACAOPDF(const nfe::TNFe* ANFe) {
  ArquivoPDF({});
  ArquivoPDF(dmDanfe_->ImprimirINUTILIZACAOPDF(ANFe));
}
void TFiscNFeDANFEFR::ImprimirINUTILIZACAOPDF(std::ostream& AStream, const nfe::TNFe* ANFe) {
  dmDanfe_->ImprimirINUTILIZACAOPDF(ANFe, &AStream);
}

// Each component has a builder of its own, so layouts set on one do not reach the other.
TFiscNFeDANFCEFR::TFiscNFeDANFCEFR() : dmDanfe_(std::make_unique<TFiscNFeFRClass>(this)) {}
TFiscNFeDANFCEFR::~TFiscNFeDANFCEFR() = default;

void TFiscNFeDANFCEFR::ImprimirDANFE(const nfe::TNFe* ANFe) { dmDanfe_->ImprimirDANFE(ANFe); }
void TFiscNFeDANFCEFR::ImprimirDANFEResumido(const nfe::TNFe* ANFe) { dmDanfe_->ImprimirDANFEResumido(ANFe); }
void TFiscNFeDANFCEFR::ImprimirDANFEPDF(const nfe::TNFe* ANFe) {
  ArquivoPDF({});
  ArquivoPDF(dmDanfe_->ImprimirDANFEPDF(ANFe));
}
void TFiscNFeDANFCEFR::ImprimirEVENTO(const nfe::TNFe* ANFe) { dmDanfe_->ImprimirEVENTO(ANFe); }
void TFiscNFeDANFCEFR::ImprimirEVENTOPDF(const nfe::TNFe* ANFe) {
  ArquivoPDF({});
  ArquivoPDF(dmDanfe_->ImprimirEVENTOPDF(ANFe));
}
void TFiscNFeDANFCEFR::ImprimirINUTILIZACAO(const nfe::TNFe* ANFe) { dmDanfe_->ImprimirINUTILIZACAO(ANFe); }
void TFiscNFeDANFCEFR::ImprimirINUTILIZACAOPDF(const nfe::TNFe* ANFe) {
  ArquivoPDF({});
  ArquivoPDF(dmDanfe_->ImprimirINUTILIZACAOPDF(ANFe));
}

}  // namespace danfe
