/*
 * Parses the semicolon-separated rate table into Registros. AbrirTabela loads the file and hands
 * its text to AbrirTexto, which splits each line with Campos, converts the values through a Linha
 * and puts the finished list in place at the end. Linha knows the source and line number, so a
 * refused value is reported with its position.
 */
#include "registrations/FiscIBPTax.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rtl/Strings.h"

namespace registrations {

namespace {

// The fields of one line; a quote opens a quoted field only at its start.
std::vector<std::string> Campos(const std::string& linha) {
  // Begins with one empty field, so the result has one field more than there are separators
  // outside quotes: a;"x;y";b gives a, x;y and b.
  std::vector<std::string> campos(1);
  bool entreAspas = false;
  bool inicio = true;
  for (std::size_t i = 0; i < linha.size(); ++i) {
    const char c = linha[i];
    if (entreAspas) {
      if (c != '"') campos.back() += c;
      else if (i + 1 < linha.size() && linha[i + 1] == '"') campos.back() += '"', ++i;
      else entreAspas = false;
    } else if (c == ';') {
      // The continue skips the reset of inicio at the end of the loop, so a quote right after the
      // separator still opens a quoted field.
      campos.emplace_back();
      inicio = true;
      continue;
    } else if (c == '"' && inicio) {
      entreAspas = true;
    } else {
      campos.back() += c;
    }
    inicio = false;
  }
  return campos;
}

constexpr double kTaxaMaxima = 100.0;

class Linha {
public:
  Linha(const std::string& origem, int numero) : origem_(origem), numero_(numero) {}

  [[noreturn]] void Falha(const std::string& motivo) const {
    throw EFiscIBPTax("Tabela IBPT " + origem_ + ", linha " + std::to_string(numero_) + ": " + motivo);
  }

  // The published rates use "." for decimals; "," is taken too.
  double Taxa(const std::string& texto, const char* campo) const {
    // "13,45" becomes "13.45". A thousands separator is not supported: "1.234,5" becomes "1.234.5"
    // and is refused below.
    std::string valor = rtl::ReplaceAll(rtl::Trim(texto), ",", ".");
    if (valor.empty()) return 0;
    double numero = 0;
    auto [fim, erro] = std::from_chars(valor.data(), valor.data() + valor.size(), numero);
    // from_chars stops at the first character it cannot use without reporting an error, so the end
    // position must be compared too; otherwise "12abc" would pass as 12.
    if (erro != std::errc() || fim != valor.data() + valor.size())
      Falha(std::string(campo) + " \"" + texto + "\" não é um número");
    // A share of the price: "nan", "inf", negative or absurd rates make the line unreadable.
    if (!std::isfinite(numero) || numero < 0 || numero > kTaxaMaxima)
      Falha(std::string(campo) + " \"" + texto + "\" fora da faixa de 0 a 100");
    return numero;
  }

  std::optional<int> Inteiro(const std::string& texto, const char* campo) const {
    std::string valor = rtl::Trim(texto);
    // Empty is kept apart from 0 so that the caller decides: Ex stays empty, Tabela falls back to
    // 0.
    if (valor.empty()) return std::nullopt;
    int numero = 0;
    auto [fim, erro] = std::from_chars(valor.data(), valor.data() + valor.size(), numero);
    if (erro != std::errc() || fim != valor.data() + valor.size())
      Falha(std::string(campo) + " \"" + texto + "\" não é um número inteiro");
    return numero;
  }

private:
  // A reference, not a copy: the string must outlive this object.
  const std::string& origem_;
  int numero_;
};

std::string TextoUtf8(const std::string& campo) {
  std::string valor = rtl::Trim(campo);
  return rtl::IsValidUtf8(valor) ? valor : rtl::Latin1ToUtf8(valor);
}

}  // namespace

void TFiscIBPTax::AbrirTabela(const std::string& arquivo) {
  Registros.clear();
  std::error_code ec;
  if (!std::filesystem::exists(arquivo, ec)) return;
  std::ifstream in(arquivo, std::ios::binary);
  std::ostringstream conteudo;
  if (!in || !(conteudo << in.rdbuf()))
    throw EFiscIBPTax("Não foi possível ler a tabela IBPT " + arquivo);
  AbrirTexto(conteudo.str(), arquivo);
}

void TFiscIBPTax::AbrirTexto(const std::string& texto, const std::string& origem) {
  Registros.clear();
  // Records are gathered in a local list, so an exception halfway leaves Registros empty rather
  // than partly filled.
  std::vector<TRegistroIBPT> lidos;
  std::istringstream in(texto);
  std::string linha;
  int numero = 0;
  while (std::getline(in, linha)) {
    // Counted before the header and blank lines are skipped, so that the number in a message
    // matches the file.
    ++numero;
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (numero == 1 || rtl::Trim(linha).empty()) continue;  // the header; blank lines
    const Linha l(origem, numero);
    const std::vector<std::string> c = Campos(linha);
    if (static_cast<int>(c.size()) != kCampos) continue;  // not a record: left out, the rest still loads
    TRegistroIBPT r;
    r.NCM = rtl::Trim(c[0]);
    if (r.NCM.empty()) l.Falha("código vazio");
    r.Ex = l.Inteiro(c[1], "exceção");
    r.Tabela = l.Inteiro(c[2], "tipo").value_or(0);
    r.Descricao = TextoUtf8(c[3]);
    r.AliqFederal = l.Taxa(c[4], "alíquota federal nacional");
    r.AliqInternacional = l.Taxa(c[5], "alíquota federal importada");
    r.AliqEstadual = l.Taxa(c[6], "alíquota estadual");
    r.AliqMunicipal = l.Taxa(c[7], "alíquota municipal");
    r.VigenciaInicio = rtl::Trim(c[8]);
    r.VigenciaFim = rtl::Trim(c[9]);
    r.Chave = TextoUtf8(c[10]);
    r.Versao = TextoUtf8(c[11]);
    r.Fonte = TextoUtf8(c[12]);
    lidos.push_back(std::move(r));
  }
  Registros = std::move(lidos);
}

}  // namespace registrations
