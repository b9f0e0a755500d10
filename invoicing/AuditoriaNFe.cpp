/*
 * Builds the short outcome texts for a sent note and for a correction letter: a fixed word, then
 * the trimmed message or protocol when it is not blank.
 */
#include "invoicing/AuditoriaNFe.h"

#include "invoicing/EnvioNFe.h"
#include "platform/rtl/Strings.h"

namespace invoicing {

namespace {

// Erro leaves the switch and shares the last return with a value outside the enumeration.
const char* Palavra(TResultadoEnvio resultado) {
  switch (resultado) {
    case TResultadoEnvio::Autorizada: return "AUTORIZADA";
    case TResultadoEnvio::Denegada: return "DENEGADA";
    case TResultadoEnvio::Pendente: return "PENDENTE";
    case TResultadoEnvio::Erro: break;
  }
  return "ERRO";
}

}  // namespace

std::string TextoResultado(const TEnvioNota& r) {
  const std::string mensagem = rtl::Trim(r.Mensagem);
  return mensagem.empty() ? Palavra(r.Resultado) : std::string(Palavra(r.Resultado)) + ": " + mensagem;
}

std::string TextoResultadoCarta(const std::string& flag, const std::string& protocolo, const std::string& mensagem) {
  // An accepted letter's message is the event's XML: its protocol names it.
  if (rtl::Trim(flag) == "P")
    return rtl::Trim(protocolo).empty() ? "ACEITA" : "ACEITA - PROTOCOLO " + rtl::Trim(protocolo);
  // A blank flag, or one other than P and E, reads as still waiting.
  if (rtl::Trim(flag) != "E") return "PENDENTE";
  const std::string motivo = rtl::Trim(mensagem);
  return motivo.empty() ? "RECUSADA" : "RECUSADA: " + motivo;
}

}  // namespace invoicing
