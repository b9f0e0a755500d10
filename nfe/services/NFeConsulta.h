#pragma once
// The protocol query of one access key (consSitNFe): its authorisation, an
// older cancellation record and the events registered for the note. A loaded
// note of that key gets its protocol brought up to date, its processed XML
// rebuilt and saved; the events can be saved one by one.

#include <string>

#include "nfe/model/ProcNFe.h"
#include "nfe/services/NFeWebService.h"
#include "nfe/services/RespostasNFe.h"
#include "platform/rtl/DateTime.h"

namespace nfe {

class TNotasFiscais;

class TNFeConsulta : public TNFeWebService {
public:
  TNFeConsulta(TFiscNFe& AOwner, TNotasFiscais& ANotasFiscais);
  void Clear() override;

  const std::string& NFeChave() const { return chave_; }
  // The digits of a valid access key; anything else raises EFiscNFeException.
  void NFeChave(const std::string& valor);
  bool ExtrairEventos = false;

  std::string Protocolo, XMotivo, versao, verAplic;
  rtl::TDateTime DhRecbto;
  TdfTipoAmbiente TpAmb = TdfTipoAmbiente::taHomologacao;
  int cStat = 0, cUF = 0;
  // The note with its events as one document (NFeDFe), when the answer has events.
  std::string RetNFeDFe;
  TProcNFe protNFe;
  TRetCancNFe retCancNFe;
  TRetEventoNFeCollection procEventoNFe;

protected:
  std::string NomeServico() const override { return "TNFeConsulta"; }
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string MontarMsgLog() override;
  std::string MontarUFSoap() override;
  std::string MontarPrefixoArquivo() override { return chave_; }

private:
  void AtualizarNota(const TRetConsSitNFe& resposta);
  // The answer's procEventoNFe elements, from the first to the end of the answer.
  std::string TextoDosEventos() const;
  void SalvarEventos(const std::string& eventos);

  TNotasFiscais& notas_;
  std::string chave_;
};

}  // namespace nfe
