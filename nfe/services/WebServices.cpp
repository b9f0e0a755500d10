/*
 * Builds the service objects on their owning component and runs two chains over them. A sending
 * configures enviar_, runs it and hands the receipt it got to retorno_, which asks for the result.
 * Voiding checks the taxpayer number, fills inutilizacao_ and runs it. The objects outlive a call,
 * so a chain writes its settings before Executar. After a refusal passed to GerarException, false
 * is what the caller gets if that call returns.
 */
#include "nfe/services/WebServices.h"

#include "nfe/model/FiscDFeException.h"
#include "nfe/model/ValidadoresDFe.h"
#include "nfe/services/FiscNFe.h"
#include "platform/rtl/Strings.h"

namespace nfe {

TWebServices::TWebServices(TFiscNFe& AOwner)
    : fiscNFe_(AOwner),
      statusServico_(AOwner),
      enviar_(AOwner, AOwner.NotasFiscais()),
      retorno_(AOwner, AOwner.NotasFiscais()),
      recibo_(AOwner, AOwner.NotasFiscais()),
      consulta_(AOwner, AOwner.NotasFiscais()),
      inutilizacao_(AOwner),
      consultaCadastro_(AOwner),
      envEvento_(AOwner, AOwner.EventoNFe()),
      administrarCSCNFCe_(AOwner),
      distribuicaoDFe_(AOwner),
      envioWebService_(AOwner) {}

bool TWebServices::Envia(std::int64_t ALote, bool ASincrono, bool AZipado) {
  return Envia(std::to_string(ALote), ASincrono, AZipado);
}

bool TWebServices::Envia(const std::string& ALote, bool ASincrono, bool AZipado) {
  enviar_.Clear();
  retorno_.Clear();
  // Reset before the sending, so that a batch refused at once does not show the pending mark of an
  // earlier one.
  retorno_.Pendente = false;
  enviar_.Lote(ALote);
  enviar_.Sincrono = ASincrono;
  enviar_.Zipado = AZipado;
  if (!enviar_.Executar()) {
    fiscNFe_.GerarException(enviar_.Msg);
    return false;
  }
  // Status 103 with a receipt means the batch was queued although a synchronous answer was asked
  // for, so it is polled like an asynchronous one; other synchronous answers end the chain here.
  if (enviar_.Sincrono && (enviar_.Recibo().empty() || enviar_.cStat != 103)) return true;
  retorno_.Recibo(enviar_.Recibo());
  if (retorno_.Executar()) return true;
  // Received but not answered yet: not an error that would invite sending the numbers again.
  if (retorno_.Pendente) {
    bool tratado = false;
    fiscNFe_.FazerLog("AVISO: " + retorno_.Msg, tratado);
    return false;
  }
  fiscNFe_.GerarException(retorno_.Msg);
  return false;
}

bool TWebServices::Inutiliza(const std::string& ACNPJ, const std::string& AJustificativa, int Ano, int Modelo,
                             int Serie, int NumeroInicial, int NumeroFinal) {
  const std::string cnpj = rtl::OnlyDigits(ACNPJ);
  if (!CNPJouCPFValido(cnpj)) throw EFiscNFeException("CNPJ: " + cnpj + ", inválido.");
  inutilizacao_.CNPJ = cnpj;
  inutilizacao_.Modelo = Modelo;
  inutilizacao_.Serie = Serie;
  inutilizacao_.Ano = Ano;
  inutilizacao_.NumeroInicial = NumeroInicial;
  inutilizacao_.NumeroFinal = NumeroFinal;
  inutilizacao_.Justificativa(AJustificativa);
  if (rtl::Trim(AJustificativa) != inutilizacao_.Justificativa()) return false;  // refused and treated
  if (inutilizacao_.Executar()) return true;
  fiscNFe_.GerarException(inutilizacao_.Msg);
  return false;
}

}  // namespace nfe
