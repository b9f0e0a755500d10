#include "invoicing/AuditoriaNFe.h"

#include "invoicing/EnvioNFe.h"
#include "platform/rtl/Strings.h"

namespace invoicing {

namespace {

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

}  // namespace invoicing
