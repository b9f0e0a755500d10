#pragma once
// DF-e distribution from the national environment: the documents and events
// in which the company is interested, by last NSU, by NSU or by access key;
// each document is unpacked, named, listed and, as the settings say, saved.

#include <memory>
#include <string>
#include <vector>

#include "nfe/services/DistDFeInt.h"
#include "nfe/services/NFeWebService.h"

namespace nfe {

class TDistribuicaoDFe : public TNFeWebService {
public:
  explicit TDistribuicaoDFe(TFiscNFe& AOwner);
  void Clear() override;

  int cUFAutor = 0;
  std::string CNPJCPF, ultNSU, NSU, chNFe;
  const std::string& NomeArq() const { return nomeArq_; }
  // Full names of the documents of the last answer.
  const std::vector<std::string>& ListaArqs() const { return listaArqs_; }
  TRetDistDFeInt& retDistDFeInt() { return *retorno_; }

protected:
  std::string NomeServico() const override { return "TDistribuicaoDFe"; }
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string MontarMsgLog() override;
  std::string MontarMsgErro(const std::exception&) override;

private:
  // The document's file name by its schema; empty for other kinds, or when
  // the key or id it carries is not one.
  std::string NomeDoDocumento(const TdocZipCollectionItem& item) const;
  std::string PastaDoDocumento(const TdocZipCollectionItem& item);

  std::string nomeArq_;
  std::vector<std::string> listaArqs_;
  std::unique_ptr<TRetDistDFeInt> retorno_;
};

}  // namespace nfe
