#pragma once
// The A4 DANFE, event and voiding reports printed from our report layouts:
// preview, printer and PDF. The builder (FiscNFeFRClass.h) holds the datasets.

#include <iosfwd>
#include <memory>

#include "danfe/base/FiscNFeDANFEClass.h"
#include "danfe/report/FiscNFeFRClass.h"

namespace danfe {

class TFiscNFeDANFEFR : public TFiscNFeDANFEClass {
public:
  TFiscNFeDANFEFR();
  ~TFiscNFeDANFEFR() override;
  std::string ClassName() const override { return "TFiscNFeDANFEFR"; }

  TFiscNFeFRClass& Dados() { return *dmDanfe_; }
  int EspessuraBorda = 1;  // kept for the layouts; the preparation does not read it
  std::string MarcaDaguaMSG;  // added to the stamps of the note

  // The layout settings, kept in the builder.
  const std::string& FastFile() const { return dmDanfe_->FastFile; }
  void FastFile(const std::string& v) { dmDanfe_->FastFile = v; }
  const std::string& FastFileEvento() const { return dmDanfe_->FastFileEvento; }
  void FastFileEvento(const std::string& v) { dmDanfe_->FastFileEvento = v; }
  const std::string& FastFileInutilizacao() const { return dmDanfe_->FastFileInutilizacao; }
  void FastFileInutilizacao(const std::string& v) { dmDanfe_->FastFileInutilizacao = v; }

  const report::TPreparedReport* PreparedReport() { return dmDanfe_->GetPreparedReport(); }
  const report::TPreparedReport* PreparedReportEvento() { return dmDanfe_->GetPreparedReportEvento(); }
  const report::TPreparedReport* PreparedReportInutilizacao() { return dmDanfe_->GetPreparedReportInutilizacao(); }

  void ImprimirDANFE(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirDANFEResumido(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirDANFEPDF(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirDANFEPDF(std::ostream& AStream, const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirEVENTO(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirEVENTOPDF(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirEVENTOPDF(std::ostream& AStream, const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirINUTILIZACAO(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirINUTILIZACAOPDF(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirINUTILIZACAOPDF(std::ostream& AStream, const nfe::TNFe* ANFe = nullptr) override;

private:
  std::unique_ptr<TFiscNFeFRClass> dmDanfe_;
};

}  // namespace danfe
