/*
 * Turns the provider's raw reply text into a TRespostaProvedor that callers can use without
 * parsing JSON themselves. LerRespostaProvedor cleans and parses the text, flattens the code and
 * error members to plain strings, and keeps "data" as JSON for TextoDados to read later. Text that
 * does not parse is reported through the result's fields, not by an exception.
 */
#include "finance/provider/RespostaProvedor.h"

#include "platform/rtl/Strings.h"

namespace finance {

namespace {

using nlohmann::json;

// The length of the UTF-8 sequence that starts with this byte; 1 for a stray byte.
std::size_t Sequencia(unsigned char c) {
  if (c >= 0xF0 && c <= 0xF4) return 4;
  if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
  if (c >= 0xC2) return 2;
  return 1;
}

// Levels the shapes a member can arrive in: 200 and "200" both give 200, and an object without a
// text "message" gives its whole JSON.
std::string ComoTexto(const json& valor) {
  if (valor.is_null()) return {};
  if (valor.is_string()) return valor.get<std::string>();
  if (valor.is_object() && valor.contains("message") && valor["message"].is_string())
    return valor["message"].get<std::string>();
  return valor.dump();
}

}  // namespace

std::string ApenasAscii(const std::string& texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size();) {
    const auto c = static_cast<unsigned char>(texto[i]);
    if (c < 0x80) {
      saida += static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t n = Sequencia(c);
    // If a continuation byte is missing, only the lead byte is replaced and the next byte is
    // examined by itself: C3 A3 gives "?", C3 41 gives "?A".
    for (std::size_t k = 1; k < n; ++k)
      if (i + k >= texto.size() || (static_cast<unsigned char>(texto[i + k]) & 0xC0) != 0x80) n = 1;
    saida += '?';
    i += n;
  }
  return saida;
}

TRespostaProvedor LerRespostaProvedor(const std::string& texto) {
  TRespostaProvedor resposta;
  const json corpo = json::parse(ApenasAscii(rtl::Trim(texto)), nullptr, false);
  if (!corpo.is_object()) {
    resposta.Erro = "invalid_reply";
    resposta.Descricao = "A resposta do provedor não é um objeto JSON";
    return resposta;
  }
  if (corpo.contains("code")) resposta.Codigo = ComoTexto(corpo["code"]);
  if (corpo.contains("error")) resposta.Erro = ComoTexto(corpo["error"]);
  if (corpo.contains("error_description")) resposta.Descricao = ComoTexto(corpo["error_description"]);
  if (corpo.contains("data")) resposta.Dados = corpo["data"];
  resposta.Aceita = resposta.Codigo == "200";
  return resposta;
}

std::string TRespostaProvedor::MensagemRecusa(const std::string& prefixo) const {
  return prefixo + Codigo + " " + Erro + " " + Descricao;
}

std::string TRespostaProvedor::TextoDados(const char* membro) const {
  // The checks come first because the const operator[] needs an object that has the member.
  if (!Dados.is_object() || !Dados.contains(membro)) return {};
  return Dados[membro].is_string() ? Dados[membro].get<std::string>() : std::string();
}

}  // namespace finance
