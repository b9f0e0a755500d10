#pragma once
// Number voiding: a range of note numbers of one series that was never used
// is voided with a signed inutNFe; on confirmation (102) or a range voided
// before (563) the processed voiding (ProcInutNFe) is assembled and saved.

#include "nfe/services/NFeWebService.h"
#include "platform/rtl/DateTime.h"

namespace nfe {

class TFiscNFe;

class TNFeInutilizacao : public TNFeWebService {
public:
  explicit TNFeInutilizacao(TFiscNFe& AOwner);

  std::string ID, Protocolo;
  int Modelo = 55, Serie = 0;
  std::string CNPJ;
  int Ano = 0, NumeroInicial = 0, NumeroFinal = 0;
  const std::string& Justificativa() const { return justificativa_; }
  // Trimmed; an empty one or one under 15 characters is refused.
  void Justificativa(const std::string& valor);
  void Clear() override;

  std::string versao, verAplic, xMotivo;
  TdfTipoAmbiente TpAmb = TdfTipoAmbiente::taHomologacao;
  int cStat = 0, cUF = 0;
  rtl::TDateTime dhRecbto;
  std::string NomeArquivo;
  const std::string& XML_ProcInutNFe() const { return procInut_; }

protected:
  std::string NomeServico() const override { return "TNFeInutilizacao"; }
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string MontarMsgLog() override;
  std::string MontarPrefixoArquivo() override;

private:
  std::string justificativa_, procInut_;
};

}  // namespace nfe
