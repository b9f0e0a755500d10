#pragma once
// The DANFE's link to the NF-e component: the DANFE prints the component's
// notes, event list and last voiding, and the component's settings answer the
// model, the NFC-e addresses and QR code (services table and security code),
// the contingency key, the folders of the PDF files and the line-break marker
// of event texts. A DANFE makes one when the component links it.

#include "danfe/base/ComponenteNFe.h"
#include "nfe/services/FiscNFe.h"

namespace danfe {

class TComponenteFiscNFe : public TComponenteNFe {
public:
  explicit TComponenteFiscNFe(nfe::TFiscNFe& FiscNFe) : fiscNFe_(FiscNFe) {}

  nfe::TFiscNFe& FiscNFe() const { return fiscNFe_; }

  int NotasFiscaisCount() const override;
  const nfe::TNFe& NotaFiscal(int index) const override;
  const nfe::TEventoNFe* EventoNFe() const override { return &fiscNFe_.EventoNFe(); }
  const nfe::TinutNFe* InutNFe() const override { return &fiscNFe_.InutNFe(); }
  std::string GetNomeModeloDFe() const override { return fiscNFe_.GetNomeModeloDFe(); }
  // Raises the component's exception when no security code (CSC) is configured.
  std::string GetURLQRCode(int CUF, nfe::TdfTipoAmbiente TipoAmbiente, const std::string& AChaveNFe,
                           const std::string& Destinatario, rtl::TDateTime DataHoraEmissao,
                           rtl::Currency ValorTotalNF, rtl::Currency ValorTotalICMS, const std::string& DigestValue,
                           double Versao) const override;
  std::string GetURLConsultaNFCe(int CUF, nfe::TdfTipoAmbiente TipoAmbiente, double Versao) const override;
  std::string GerarChaveContingencia(const nfe::TNFe& NFe) const override;
  bool EmissaoPathNFe() const override { return fiscNFe_.Configuracoes().Arquivos().EmissaoPathNFe; }
  bool AdicionarLiteral() const override { return fiscNFe_.Configuracoes().Arquivos().AdicionarLiteral; }
  std::string GetPath(const std::string& APath, const std::string& ALiteral, const std::string& CNPJ,
                      const std::string& IE, rtl::TDateTime Data, const std::string& ModeloDescr) const override;
  std::string QuebradeLinha() const override { return fiscNFe_.Configuracoes().WebServices().QuebradeLinha; }

private:
  nfe::TFiscNFe& fiscNFe_;
};

}  // namespace danfe
