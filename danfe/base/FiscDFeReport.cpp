/*
 * Holds the settings common to printed documents, normalising them in the setters, and formats
 * quantities, unit values and rates. The PDF folder and file name are kept apart, but either
 * setter accepts a full path and splits it. Reading PathPDF computes the final folder each time,
 * passing through the virtual MontarPathPDF when subfolders are wanted.
 */
#include "danfe/base/FiscDFeReport.h"

#include <cmath>
#include <filesystem>

#include "danfe/base/Formatos.h"
#include "platform/rtl/Strings.h"

namespace danfe {

const char* const kSistemaPadrao = "TrumoADM - gestão de postos e comércio";

void TCasasDecimais::qCom(int valor) { qCom_ = valor < 1 ? 0 : valor > 3 ? 4 : valor; }
void TCasasDecimais::vUnCom(int valor) { vUnCom_ = valor < 1 ? 0 : valor > 9 ? 10 : valor; }
void TCasasDecimais::Aliquota(int valor) { aliquota_ = valor < 0 ? 0 : valor > 4 ? 4 : valor; }

TFiscDFeReport::TFiscDFeReport() : Sistema(kSistemaPadrao) {}

void TFiscDFeReport::NumCopias(int valor) {
  if (valor >= 0) numCopias_ = valor;
}

std::string TFiscDFeReport::PathPDF() const {
  std::string pasta = rtl::Trim(pathPDF_);
  // The default folder is not stored, so pathPDF_ stays empty until one is set.
  if (pasta.empty()) pasta = PastaDoPrograma() + "pdf/";
  if (UsaSeparadorPathPDF) pasta = PastaComBarra(MontarPathPDF(pasta));
  return pasta;
}

void TFiscDFeReport::PathPDF(const std::string& valor) {
  if (valor == pathPDF_) return;
  std::string pasta = rtl::Trim(valor), arquivo;
  const std::filesystem::path p(pasta);
  // An extension marks the last part as a file name: "docs/nota.pdf" sets folder "docs" and
  // document "nota.pdf". A last folder with a dot in its name is split the same way.
  if (p.has_extension()) {
    arquivo = p.filename().string();
    pasta = p.parent_path().string();
  }
  // A blank value changes nothing; the previous folder stays.
  if (!pasta.empty()) pathPDF_ = PastaComBarra(pasta);
  if (!arquivo.empty()) NomeDocumento(arquivo);
}

void TFiscDFeReport::NomeDocumento(const std::string& valor) {
  if (valor == nomeDocumento_) return;
  std::string nome = rtl::Trim(valor);
  const std::filesystem::path p(nome);
  if (p.has_parent_path()) {
    // A path in the name also replaces the folder, so "docs/nota" ends as that folder plus
    // "nota.pdf".
    pathPDF_ = PastaComBarra(p.parent_path().string());
    nome = p.filename().string();
  }
  if (nome.empty()) return;
  if (!std::filesystem::path(nome).has_extension()) nome += ".pdf";
  nomeDocumento_ = nome;
}

std::string TFiscDFeReport::FormatarQuantidade(double dValor, bool dForcarDecimais) const {
  double inteira = 0;
  const double fracao = std::modf(dValor, &inteira);
  // The short mask drops unused decimals, but only when the caller does not force them and there
  // is no positive fraction. Otherwise the configured mask or number of places applies.
  if (!(fracao > 0) && !dForcarDecimais) return FormatarValorBR(dValor, "0.##########");
  if (CasasDecimais.Formato == nfe::TDetFormato::tdetMascara) return FormatarValorBR(dValor, CasasDecimais.MaskqCom);
  return FormatarValorBR(dValor, MascaraDecimais(CasasDecimais.qCom()));
}

std::string TFiscDFeReport::FormatarValorUnitario(double dValor) const {
  if (CasasDecimais.Formato == nfe::TDetFormato::tdetMascara) return FormatarValorBR(dValor, CasasDecimais.MaskvUnCom);
  return FormatarValorBR(dValor, MascaraDecimais(CasasDecimais.vUnCom()));
}

std::string TFiscDFeReport::FormatarAliquota(double dValor) const {
  if (CasasDecimais.Formato == nfe::TDetFormato::tdetMascara) return FormatarValorBR(dValor, CasasDecimais.MaskAliquota);
  return FormatarValorBR(dValor, MascaraDecimais(CasasDecimais.Aliquota()));
}

}  // namespace danfe
