/*
 * Answers a DANFE's requests by passing them on to the NF-e component held by reference, which
 * must therefore outlive this object. Nothing is stored here, so each call reflects the
 * component's notes and settings at that moment. Notes come from its list, folders from its file
 * settings, and the addresses and contingency key from the component itself.
 */
#include "danfe/base/ComponenteFiscNFe.h"

#include "nfe/services/NotasFiscais.h"

namespace danfe {

int TComponenteFiscNFe::NotasFiscaisCount() const { return fiscNFe_.NotasFiscais().Count(); }

// The index goes on unchecked, and the reference returned is to the component's note, not to a
// copy made here.
const nfe::TNFe& TComponenteFiscNFe::NotaFiscal(int index) const { return fiscNFe_.NotasFiscais().Items(index).NFe(); }

std::string TComponenteFiscNFe::GetURLQRCode(int CUF, nfe::TdfTipoAmbiente TipoAmbiente, const std::string& AChaveNFe,
                                             const std::string& Destinatario, rtl::TDateTime DataHoraEmissao,
                                             rtl::Currency ValorTotalNF, rtl::Currency ValorTotalICMS,
                                             const std::string& DigestValue, double Versao) const {
  return fiscNFe_.GetURLQRCode(CUF, TipoAmbiente, AChaveNFe, Destinatario, DataHoraEmissao, ValorTotalNF,
                               ValorTotalICMS, DigestValue, Versao);
}

std::string TComponenteFiscNFe::GetURLConsultaNFCe(int CUF, nfe::TdfTipoAmbiente TipoAmbiente, double Versao) const {
  return fiscNFe_.GetURLConsultaNFCe(CUF, TipoAmbiente, Versao);
}

std::string TComponenteFiscNFe::GerarChaveContingencia(const nfe::TNFe& NFe) const {
  return fiscNFe_.GerarChaveContingencia(NFe);
}

std::string TComponenteFiscNFe::GetPath(const std::string& APath, const std::string& ALiteral,
                                        const std::string& CNPJ, const std::string& IE, rtl::TDateTime Data,
                                        const std::string& ModeloDescr) const {
  return fiscNFe_.Configuracoes().Arquivos().GetPath(APath, ALiteral, CNPJ, IE, Data, ModeloDescr);
}

}  // namespace danfe
