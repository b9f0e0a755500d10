/*
 * Names payment means and keeps the receipt's two item layouts exclusive.
 */
#include "danfe/base/FiscNFeDANFCEClass.h"

#include "nfe/model/TabelasPagamento.h"

namespace danfe {

std::string FormaPagamentoToDescricao(nfe::TdfFormaPagamento tPag, const std::string& xPag) {
  if (tPag == nfe::TdfFormaPagamento::fpOutro && !xPag.empty()) return xPag;
  return nfe::FormaPagamentoToDescricao(tPag);
}

void TFiscNFeDANFCEClass::ImprimeEmUmaLinha(bool valor) {
  // Switching one layout off does not switch the other on, so both can be off, as they are
  // initially.
  if (valor == imprimeEmUmaLinha_) return;
  imprimeEmUmaLinha_ = valor;
  if (valor) imprimeEmDuasLinhas_ = false;
}

void TFiscNFeDANFCEClass::ImprimeEmDuasLinhas(bool valor) {
  if (valor == imprimeEmDuasLinhas_) return;
  imprimeEmDuasLinhas_ = valor;
  if (valor) imprimeEmUmaLinha_ = false;
}

std::string TFiscNFeDANFCEClass::ManterDescricaoPagamentos(const nfe::TpagCollectionItem& aPagto) const {
  // Built before the try block because it is also the fallback: if a later step throws, the
  // payment type alone is returned, even when icaTipo is not selected.
  const std::string tipo = FormaPagamentoToDescricao(aPagto.tPag, aPagto.xPag) + " ";
  try {
    const std::string bandeira = nfe::BandeiraCartaoToDescricao(aPagto.tBand);
    const std::string autorizacao = aPagto.cAut.empty() ? std::string() : "- Aut: " + aPagto.cAut;
    std::string r;
    if (DescricaoPagamentos.contains(TDescricaoPagamento::icaTipo)) r += tipo;
    if (DescricaoPagamentos.contains(TDescricaoPagamento::icaBandeira)) r += bandeira + " ";
    // With the default selection this part is skipped, leaving type and card brand.
    if (DescricaoPagamentos.contains(TDescricaoPagamento::icaAutorizacao)) r += autorizacao;
    return r;
  } catch (...) {
    return tipo;
  }
}

}  // namespace danfe
