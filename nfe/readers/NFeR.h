#pragma once
// The NF-e XML reader: fills a TNFe from a bare NFe document or a processed
// note (nfeProc), layouts 2.00, 3.10 and 4.00. It is the inverse of the
// writer and is lenient: a missing tag or group keeps the model's value, and
// only malformed dates, numbers the layout needs and the Id and version of
// infNFe stop it. The document is first checked as XML (whole, well-formed,
// no DTD, no namespace prefix, a note in the NF-e namespace or in none), then
// its text is scanned.

#include <string>
#include <string_view>

#include "nfe/model/NFe.h"
#include "nfe/readers/Leitor.h"

namespace nfe {

class TNFeR {
public:
  explicit TNFeR(TNFe& AOwner) : NFe(AOwner) {}
  TNFeR(const TNFeR&) = delete;
  TNFeR& operator=(const TNFeR&) = delete;

  TLeitor Leitor;
  TNFe& NFe;

  // Reads the document held in Leitor.Arquivo into NFe; true when it reaches
  // the end. Raises EFiscDFeException, with the reason, on a text that is not
  // a whole, well-formed NF-e document or is over the size limit, on a
  // missing Id or version, a malformed date or item number, or more items
  // than the layout allows; what was read before the failure stays in the
  // model.
  bool LerXml();

  // Field readers of the current group.
  std::string Str(std::string_view tag);
  std::string Esp(std::string_view tag);
  int Int(std::string_view tag);
  rtl::Currency Moeda(std::string_view tag, TdfTipoCampo tipo = TdfTipoCampo::tcDe2);
  double Real(std::string_view tag, TdfTipoCampo tipo);
  rtl::TDateTime Data(std::string_view tag, TdfTipoCampo tipo = TdfTipoCampo::tcDat);
  // A code of the layout through the model's converter; the flag is ignored.
  template <class E>
  E Cod(E (*conversor)(bool&, std::string_view), std::string_view tag) {
    bool ok = false;
    return conversor(ok, Str(tag));
  }

private:
  // True when the group was found (and is now the current group).
  bool Extrai(int nivel, std::string_view tag, std::string_view fim = {}, int item = 1);

  double Versao() const { return NFe.infNFe.Versao(); }

  // The groups in the order of the document (NFeR*.cpp).
  void LerIde();
  void LerNFref();
  void LerEmit();
  void LerAvulsa();
  void LerDest();
  template <class TEndereco>
  void LerEndereco(TEndereco& e);
  void LerRetiradaEntrega();
  void LerAutXML();
  void LerDet();
  void LerItem(TDetCollectionItem& det);
  void LerProd(TProd& prod);
  void LerListasDoProduto(TProd& prod);
  void LerComb(TComb& comb);
  void LerImposto(TDetCollectionItem& det);
  void LerICMS(TICMS& icms);
  void LerIPI(TIPI& ipi);
  void LerContribuicoes(TImposto& imposto);
  void LerISSQN(TISSQN& iss);
  void LerObsItem(TDetCollectionItem& det);
  void LerTotal();
  void LerTransp();
  void LerCobr();
  void LerPag();
  void LerInfAdic();
  void LerGruposFinais();
  void LerAssinaturaEProtocolo();

  char aspas_ = '"';  // the document's quote character, for the items' nItem
};

}  // namespace nfe
