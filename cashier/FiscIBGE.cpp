/*
 * Finds municipalities by name and state, answering from a text cache and asking the web service
 * only when the cache has no line for that state. BuscarPorNome drives the work: LerCache loads
 * the stored lines, Baixar fetches a missing state, the combined list is written back, and the
 * names are then compared in memory.
 */
#include "cashier/FiscIBGE.h"

#include <QString>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace cashier {

namespace {

// The state becomes part of the request path and of the cache lines, so just two capital letters
// pass. BuscarPorNome upper-cases first, so a typed "pr" is accepted.
bool UfValida(const std::string& uf) {
  return uf.size() == 2 && std::isupper(static_cast<unsigned char>(uf[0])) &&
         std::isupper(static_cast<unsigned char>(uf[1]));
}

}  // namespace

std::string TFiscIBGE::Normalizar(const std::string& texto) {
  // Decomposition splits an accented letter into its base letter and a combining mark; dropping
  // the marks turns "São" into "Sao", then "SAO".
  const QString decomposto = QString::fromStdString(rtl::Trim(texto)).normalized(QString::NormalizationForm_D);
  QString semMarcas;
  for (const QChar c : decomposto)
    if (c.category() != QChar::Mark_NonSpacing) semMarcas += c;
  return semMarcas.toUpper().toStdString();
}

std::vector<TCidadeIBGE> TFiscIBGE::LerCache() const {
  std::vector<TCidadeIBGE> cidades;
  // A cache file that does not exist yields no lines, so the first search starts from an empty
  // list.
  std::ifstream arquivo(ArquivoCache);
  std::string linha;
  while (std::getline(arquivo, linha)) {
    const std::vector<std::string> partes = rtl::Split(rtl::Trim(linha), ';');
    long long codigo = 0;
    if (partes.size() == 3 && rtl::TryStrToInt(partes[1], codigo))
      cidades.push_back({static_cast<int>(codigo), partes[2], partes[0]});
  }
  return cidades;
}

std::vector<TCidadeIBGE> TFiscIBGE::Baixar(const std::string& uf) const {
  const net::THttpResponse resposta = net::THttpClient(Opcoes).Get(Url + "/estados/" + uf + "/municipios");
  if (resposta.Status != 200)
    throw std::runtime_error("consulta de municípios respondeu " + std::to_string(resposta.Status));
  // With exceptions turned off, malformed text gives a discarded value, which is not an array and
  // so fails the next test.
  const nlohmann::json lista = nlohmann::json::parse(resposta.Body, nullptr, false);
  if (!lista.is_array()) throw std::runtime_error("resposta inválida da consulta de municípios");
  std::vector<TCidadeIBGE> cidades;
  for (const nlohmann::json& item : lista) {
    if (!item.is_object() || !item.contains("id") || !item.contains("nome") || !item["id"].is_number_integer() ||
        !item["nome"].is_string())
      continue;
    std::string nome = item["nome"].get<std::string>();
    // Such a name would break the three-field cache line, and LerCache would not read it back.
    if (nome.find(';') != std::string::npos || nome.find('\n') != std::string::npos) continue;
    cidades.push_back({item["id"].get<int>(), nome, uf});
  }
  return cidades;
}

std::vector<TCidadeIBGE> TFiscIBGE::BuscarPorNome(const std::string& nome, const std::string& ufDigitada) {
  const std::string uf = rtl::UpperCase(rtl::Trim(ufDigitada));
  if (!UfValida(uf) || rtl::Trim(nome).empty()) return {};
  std::vector<TCidadeIBGE> cidades = LerCache();
  bool temUf = false;
  for (const TCidadeIBGE& c : cidades) temUf = temUf || c.UF == uf;
  // Baixar throws before the cache is touched, so a failed download leaves the file as it was. A
  // download without usable entries leaves the state uncached, and the next search asks again.
  if (!temUf) {
    const std::vector<TCidadeIBGE> baixadas = Baixar(uf);
    cidades.insert(cidades.end(), baixadas.begin(), baixadas.end());
    std::ostringstream texto;
    // The file is replaced as a whole, so the text must carry the states already cached as well as
    // the new one.
    for (const TCidadeIBGE& c : cidades) texto << c.UF << ';' << c.Codigo << ';' << c.Nome << '\n';
    if (!ArquivoCache.empty()) rtl::ReplaceFile(ArquivoCache, texto.str());
  }
  const std::string procurado = Normalizar(nome);
  std::vector<TCidadeIBGE> achadas;
  for (const TCidadeIBGE& c : cidades)
    if (c.UF == uf && Normalizar(c.Nome) == procurado) achadas.push_back(c);
  return achadas;
}

}  // namespace cashier
