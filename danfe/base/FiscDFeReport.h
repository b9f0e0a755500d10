#pragma once
// The settings every printed fiscal document shares (printer, copies, PDF
// folder and name, logo, credit texts, margins, decimal places) and the three
// number formatters of quantities, unit values and rates.

#include <string>

#include "nfe/model/VocabularioNFe.h"

namespace danfe {

// Decimal places and masks of quantities, unit values and rates.
class TCasasDecimais {
public:
  nfe::TDetFormato Formato = nfe::TDetFormato::tdetInteger;
  int qCom() const { return qCom_; }
  void qCom(int valor);  // below 1 gives 0, above 3 gives 4
  int vUnCom() const { return vUnCom_; }
  void vUnCom(int valor);  // below 1 gives 0, above 9 gives 10
  int Aliquota() const { return aliquota_; }
  void Aliquota(int valor);  // 0 to 4
  std::string MaskqCom = ",0.00";
  std::string MaskvUnCom = ",0.00";
  std::string MaskAliquota = ",0.00";

private:
  int qCom_ = 2, vUnCom_ = 2, aliquota_ = 2;
};

// Logo placement of the report layouts that enlarge the logo.
struct TExpandeLogoMarcaConfig {
  int Altura = 0, Esquerda = 0, Topo = 0, Largura = 0;
  bool Dimensionar = false;
  bool Esticar = true;
};

class TFiscDFeReport {
public:
  TFiscDFeReport();
  virtual ~TFiscDFeReport() = default;
  TFiscDFeReport(const TFiscDFeReport&) = delete;
  TFiscDFeReport& operator=(const TFiscDFeReport&) = delete;

  std::string Impressora;  // empty: the system's default printer
  int NumCopias() const { return numCopias_; }
  void NumCopias(int valor);  // a negative value is ignored
  bool MostraPreview = true;
  bool MostraSetup = false;
  bool MostraStatus = true;
  bool UsaSeparadorPathPDF = false;

  // The folder of the PDF files; see the rules in FiscDFeReport.cpp.
  std::string PathPDF() const;
  void PathPDF(const std::string& valor);
  const std::string& NomeDocumento() const { return nomeDocumento_; }
  void NomeDocumento(const std::string& valor);
  // Full name of the last PDF written.
  const std::string& ArquivoPDF() const { return arquivoPDF_; }

  std::string Logo;     // a picture file (receipts also take what their printer accepts)
  std::string Sistema;  // credit line of receipts and reports
  std::string Usuario, Site, Email;
  double MargemInferior = 8.0;
  double MargemSuperior = 8.0;
  double MargemEsquerda = 6.0;
  double MargemDireita = 5.1;
  bool ExpandeLogoMarca = false;
  TExpandeLogoMarcaConfig ExpandeLogoMarcaConfig;
  TCasasDecimais CasasDecimais;
  bool AlterarEscalaPadrao = false;
  int NovaEscala = 96;

  virtual std::string MontarPathPDF(const std::string& pasta) const { return pasta; }
  virtual std::string FormatarQuantidade(double dValor, bool dForcarDecimais = true) const;
  virtual std::string FormatarValorUnitario(double dValor) const;
  virtual std::string FormatarAliquota(double dValor) const;

protected:
  void ArquivoPDF(std::string valor) { arquivoPDF_ = std::move(valor); }
  bool FormularioContinuo_ = false;

private:
  int numCopias_ = 1;
  std::string pathPDF_, nomeDocumento_, arquivoPDF_;
};

// The credit line printed when the application sets none.
extern const char* const kSistemaPadrao;

}  // namespace danfe
