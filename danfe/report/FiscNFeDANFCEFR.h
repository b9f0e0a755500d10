/*
 * Gives the NFC-e component its report output by handing the work to one builder it owns. Layout
 * settings are set on the component but stored in the builder, so they have to be in place before
 * the print or PDF call that is to use them. Print calls go straight to the builder, while PDF
 * calls also record the builder's result through ArquivoPDF.
 */
#pragma once
// The NFC-e DANFE on an 80 mm roll page, printed from our report layout:
// preview, printer and PDF.

#include <memory>

#include "danfe/base/FiscNFeDANFCEClass.h"
#include "danfe/report/FiscNFeFRClass.h"

namespace danfe {

class TFiscNFeDANFCEFR : public TFiscNFeDANFCEClass {
public:
  TFiscNFeDANFCEFR();
  ~TFiscNFeDANFCEFR() override;
  std::string ClassName() const override { return "TFiscNFeDANFCEFR"; }

  TFiscNFeFRClass& Dados() { return *dmDanfe_; }
  const std::string& FastFile() const { return dmDanfe_->FastFile; }
  void FastFile(const std::string& v) { dmDanfe_->FastFile = v; }
  const std::string& FastFileEvento() const { return dmDanfe_->FastFileEvento; }
  void FastFileEvento(const std::string& v) { dmDanfe_->FastFileEvento = v; }
  const std::string& FastFileInutilizacao() const { return dmDanfe_->FastFileInutilizacao; }
  void FastFileInutilizacao(const std::string& v) { dmDanfe_->FastFileInutilizacao = v; }

  const report::TPreparedReport* PreparedReport() { return dmDanfe_->GetPreparedReport(); }

  void ImprimirDANFE(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirDANFEResumido(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirDANFEPDF(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirEVENTO(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirEVENTOPDF(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirINUTILIZACAO(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirINUTILIZACAOPDF(const nfe::TNFe* ANFe = nullptr) override;
  using TFiscDFeDANFeReport::ImprimirDANFEPDF;
  using TFiscDFeDANFeReport::ImprimirEVENTOPDF;
  using TFiscDFeDANFeReport::ImprimirINUTILIZACAOPDF;

private:
  // Sole owner of the builder, created in the constructor and not replaced afterwards, so the
  // reference from Dados() stays valid as long as this object lives.
  std::unique_ptr<TFiscNFeFRClass> dmDanfe_;
};

}  // namespace danfe
