#pragma once
// Authorisation: the batch of signed notes sent to the authority (enviNFe),
// the polling of its receipt (consReciNFe) until the batch is processed, each
// protocol merged into its note as the processed note (nfeProc) and saved,
// and the single receipt query that leaves the notes alone.

#include <memory>
#include <string>

#include "nfe/services/NFeWebService.h"
#include "nfe/services/RespostasNFe.h"
#include "platform/rtl/DateTime.h"

namespace nfe {

class TNotasFiscais;
class NotaFiscal;

// The layout version of the first note, or the configured one when none is loaded.
TdfVersaoDF VersaoDFDasNotas(TNotasFiscais& notas, TdfVersaoDF configurada);

class TNFeRecepcao : public TNFeWebService {
public:
  TNFeRecepcao(TFiscNFe& AOwner, TNotasFiscais& ANotasFiscais);
  void Clear() override;

  std::string Lote() const;
  void Lote(const std::string& valor) { lote_ = valor; }
  std::string Recibo() const;
  bool Sincrono = false;
  bool Zipado = false;

  std::string versao, verAplic, xMotivo, Protocolo;
  TdfTipoAmbiente TpAmb = TdfTipoAmbiente::taHomologacao;
  int cStat = 0, cUF = 0, TMed = 0;
  rtl::TDateTime dhRecbto;

protected:
  std::string NomeServico() const override { return "TNFeRecepcao"; }
  TdfVersaoDF VersaoDoServico() const override { return versaoDF_; }
  void PrepararServico() override;
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string MontarMsgLog() override;
  std::string MontarPrefixoArquivo() override;

private:
  bool RespostaSincrona() const;

  TNotasFiscais& notas_;
  std::string lote_, recibo_;
  TdfVersaoDF versaoDF_ = TdfVersaoDF::ve400;
  std::unique_ptr<TRetConsSitNFe> retornoSincrono_;
  std::unique_ptr<TretEnvNFe> retorno_;
};

// The receipt query that the polling and the single receipt query share.
class TNFeConsultaRecibo : public TNFeWebService {
public:
  void Clear() override;

  std::string Recibo() const;
  void Recibo(const std::string& valor) { recibo_ = valor; }
  std::string versao, verAplic, xMotivo, xMsg;
  TdfTipoAmbiente TpAmb = TdfTipoAmbiente::taHomologacao;
  int cStat = 0, cUF = 0, cMsg = 0;
  TRetConsReciDFe& NFeRetorno() { return *retorno_; }

protected:
  TNFeConsultaRecibo(TFiscNFe& AOwner, TNotasFiscais& ANotasFiscais, TStatusFiscNFe AStatus);
  TdfVersaoDF VersaoDoServico() const override { return versaoDF_; }
  void PrepararServico() override;
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  std::string MontarMsgLog() override;
  // Reads the answer into the fields.
  void LerResposta();

  TNotasFiscais& notas_;
  std::unique_ptr<TRetConsReciDFe> retorno_;

private:
  std::string recibo_;
  TdfVersaoDF versaoDF_ = TdfVersaoDF::ve400;
};

class TNFeRetRecepcao : public TNFeConsultaRecibo {
public:
  TNFeRetRecepcao(TFiscNFe& AOwner, TNotasFiscais& ANotasFiscais);
  // The polling: a first wait, then up to Tentativas further requests while
  // the batch is in processing (105); on 104 the protocols go to their notes.
  bool Executar() override;
  void Clear() override;

  std::string Protocolo, ChaveNFe;
  // The batch was received but its result is not known: the polling ran out
  // or its transport failed. The notes keep no protocol; they are resolved by
  // querying the receipt or their keys, never by sending them again.
  bool Pendente = false;

protected:
  std::string NomeServico() const override { return "TNFeRetRecepcao"; }
  void PrepararServico() override;
  bool TratarResposta() override;
  void EncerrarServico() override;
  std::string MontarMsgLog() override;
  std::string MontarPrefixoArquivo() override { return Recibo(); }

private:
  bool AplicarProtocolos();
};

// One receipt query whose answer is kept; the notes are left alone.
class TNFeRecibo : public TNFeConsultaRecibo {
public:
  TNFeRecibo(TFiscNFe& AOwner, TNotasFiscais& ANotasFiscais);

protected:
  std::string NomeServico() const override { return "TNFeRecibo"; }
  bool TratarResposta() override;
};

// Before a protocol is attached to a note: it names the note's key, and when
// it is final (authorised or denied) it carries the digest the authority
// computed, which must be the note's own. Raises EFiscNFeException otherwise.
void ConferirProtocolo(const NotaFiscal& nota, const std::string& chNFe, const std::string& digVal, int cStat);
// The processed note (nfeProc) of the signed note and its protocol becomes the note's XML.
void GerarNFeProc(TFiscNFe& componente, NotaFiscal& nota, const std::string& XMLNFe, const std::string& XMLprotNFe,
                  const std::string& Versao);
// Over the file the note came from, and under its standard name.
void SalvarNFeProc(TFiscNFe& componente, NotaFiscal& nota);
// The first loaded note with that key; null when none.
NotaFiscal* NotaDaChave(TNotasFiscais& notas, const std::string& chave);

}  // namespace nfe
