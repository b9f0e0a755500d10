#include "danfe/base/ComponenteFiscNFe.h"

#include <string>

#include "nfe/services/QRCodeNFCe.h"

namespace danfe {

const nfe::TNFe& TComponenteFiscNFe::NotaFiscal(int index) const {
  if (index < 0 || index >= NotasFiscaisCount() || !Notas[static_cast<std::size_t>(index)])
    throw EFiscNFeException("Nota fiscal " + std::to_string(index) + " não carregada.");
  return *Notas[static_cast<std::size_t>(index)];
}

std::string TComponenteFiscNFe::GetURLQRCode(int CUF, nfe::TdfTipoAmbiente TipoAmbiente, const std::string& AChaveNFe,
                                             const std::string& Destinatario, rtl::TDateTime DataHoraEmissao,
                                             rtl::Currency ValorTotalNF, rtl::Currency ValorTotalICMS,
                                             const std::string& DigestValue, double Versao) const {
  return nfe::GetURLQRCode(fiscNFe_, fiscNFe_.Configuracoes().Geral(), CUF, TipoAmbiente, AChaveNFe, Destinatario,
                           DataHoraEmissao, ValorTotalNF, ValorTotalICMS, DigestValue, Versao);
}

std::string TComponenteFiscNFe::GetURLConsultaNFCe(int CUF, nfe::TdfTipoAmbiente TipoAmbiente, double Versao) const {
  return nfe::GetURLConsultaNFCe(fiscNFe_, fiscNFe_.Configuracoes().Geral(), CUF, TipoAmbiente, Versao);
}

std::string TComponenteFiscNFe::GerarChaveContingencia(const nfe::TNFe& NFe) const {
  return nfe::GerarChaveContingencia(NFe);
}

std::string TComponenteFiscNFe::GetPath(const std::string& APath, const std::string& ALiteral,
                                        const std::string& CNPJ, const std::string& IE, rtl::TDateTime Data,
                                        const std::string& ModeloDescr) const {
  return fiscNFe_.Configuracoes().Arquivos().GetPath(APath, ALiteral, CNPJ, IE, Data, ModeloDescr);
}

}  // namespace danfe
