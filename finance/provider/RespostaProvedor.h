#pragma once
// The one reading of the provider's replies: the text trimmed, reduced to
// 7-bit ASCII (every other character becomes "?"), parsed as a JSON object;
// the reply is accepted when its "code", as text, is "200".

#include <string>

#include <nlohmann/json.hpp>

namespace finance {

struct TRespostaProvedor {
  bool Aceita = false;
  std::string Codigo;     // "code" as text
  std::string Erro;       // "error"
  std::string Descricao;  // "error_description" (its "message" when it is an object)
  nlohmann::json Dados;   // "data"; null when absent

  // prefixo + code + " " + error + " " + error_description, as the screens show a refusal.
  std::string MensagemRecusa(const std::string& prefixo) const;
  // A text member of "data"; empty when absent or not a text.
  std::string TextoDados(const char* membro) const;
};

// A reply that is not a JSON object reads as a refusal whose error says so.
TRespostaProvedor LerRespostaProvedor(const std::string& texto);

// Each character outside 7-bit ASCII (a UTF-8 sequence, or a stray byte) as "?".
std::string ApenasAscii(const std::string& texto);

}  // namespace finance
