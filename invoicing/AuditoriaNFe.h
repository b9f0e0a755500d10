#pragma once
// How the function log names the operations that reach the tax authority
// or delete a note, and how it says the way one ended.

#include <string>

namespace invoicing {

struct TEnvioNota;

inline constexpr const char* kOperacaoEnvio = "ENVIO DE NF-e";
inline constexpr const char* kOperacaoCancelamento = "CANCELAMENTO DE NF-e";
inline constexpr const char* kOperacaoCarta = "CARTA DE CORREÇÃO";
inline constexpr const char* kOperacaoExclusao = "EXCLUSÃO DE NF-e";
inline constexpr const char* kOperacaoInutilizacao = "INUTILIZAÇÃO DE NF-e";

// "AUTORIZADA", "DENEGADA", "PENDENTE" or "ERRO", then ": " and the message
// when there is one.
std::string TextoResultado(const TEnvioNota& r);
// A correction letter as its row stands (FLAG_RETORNO, PROTOCOLO,
// MSG_RETORNO): "ACEITA - PROTOCOLO n", "RECUSADA: " and the reason, or
// "PENDENTE" while the authority has not answered.
std::string TextoResultadoCarta(const std::string& flag, const std::string& protocolo, const std::string& mensagem);

}  // namespace invoicing
