#pragma once
// The base of the NFC-e DANFE (model 65, the consumer receipt): the receipt
// switches and the text of a payment line.

#include <set>

#include "danfe/base/FiscDFeDANFeReport.h"

namespace danfe {

enum class TDescricaoPagamento { icaTipo, icaBandeira, icaAutorizacao };

class TFiscNFeDANFCEClass : public TFiscDFeDANFeReport {
public:
  TFiscNFeDANFCEClass() = default;
  std::string ClassName() const override { return "TFiscNFeDANFCEClass"; }

  int LarguraBobina = 302;
  bool ImprimeDescAcrescItem = true;
  bool ImprimeItens = true;
  bool ImprimeQRCodeLateral = false;
  bool ImprimeLogoLateral = false;
  int EspacoFinal = 38;
  std::set<TDescricaoPagamento> DescricaoPagamentos{TDescricaoPagamento::icaTipo, TDescricaoPagamento::icaBandeira};
  // Either one-line or two-line items: switching one on switches the other off.
  bool ImprimeEmUmaLinha() const { return imprimeEmUmaLinha_; }
  void ImprimeEmUmaLinha(bool valor);
  bool ImprimeEmDuasLinhas() const { return imprimeEmDuasLinhas_; }
  void ImprimeEmDuasLinhas(bool valor);
  bool FormularioContinuo = false;
  bool FormatarNumeroDocumento = true;

  // Change given to the consumer when the note does not carry it.
  rtl::Currency vTroco;
  bool ViaConsumidor = false;

  virtual std::string ManterDescricaoPagamentos(const nfe::TpagCollectionItem& aPagto) const;

private:
  bool imprimeEmUmaLinha_ = false, imprimeEmDuasLinhas_ = false;
};

// The printed name of a payment means; "other" with its own name shows that name.
std::string FormaPagamentoToDescricao(nfe::TdfFormaPagamento tPag, const std::string& xPag);

}  // namespace danfe
