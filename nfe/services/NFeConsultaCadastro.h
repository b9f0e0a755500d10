#pragma once
// The taxpayer registry query (ConsCad) of a state, by CNPJ, CPF or state
// registration, with the registrations found (111 one, 112 several).

#include <memory>
#include <string>

#include "nfe/services/ConsCad.h"
#include "nfe/services/NFeWebService.h"
#include "platform/rtl/DateTime.h"

namespace nfe {

class TNFeConsultaCadastro : public TNFeWebService {
public:
  explicit TNFeConsultaCadastro(TFiscNFe& AOwner);
  void Clear() override;

  // Setting one document clears the other two.
  const std::string& UF() const { return uf_; }
  void UF(const std::string& valor) { uf_ = valor; }
  const std::string& IE() const { return ie_; }
  void IE(const std::string& valor);
  const std::string& CNPJ() const { return cnpj_; }
  void CNPJ(const std::string& valor);
  const std::string& CPF() const { return cpf_; }
  void CPF(const std::string& valor);

  std::string versao, verAplic, xMotivo;
  int cStat = 0, cUF = 0;
  rtl::TDateTime DhCons;
  TRetConsCad& RetConsCad() { return *retorno_; }

protected:
  std::string NomeServico() const override { return "TNFeConsultaCadastro"; }
  void PrepararServico() override;
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  void EncerrarServico() override;
  std::string MontarMsgLog() override;
  std::string MontarUFSoap() override;

private:
  bool CorpoProprio() const;

  std::string uf_, ie_, cnpj_, cpf_, oldBodyElement_;
  std::unique_ptr<TRetConsCad> retorno_;
};

}  // namespace nfe
