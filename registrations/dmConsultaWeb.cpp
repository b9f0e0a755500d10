// TdmCadastros: the company (CNPJ), person (CPF) and postal-code (CEP) web
// lookup. The service answers GET requests with a JSON object whose member
// "return" is "OK" when "result" holds what was asked.

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/InstallationSettings.h"
#include "core/dm.h"
#include "platform/net/NetError.h"
#include "platform/net/Url.h"
#include "registrations/dmCadastros.h"

namespace registrations {

namespace {

// Milliseconds: DefinirConsultaWeb copies them into HUBDEVClient.Http, giving 5 s to connect and
// 15 s as the request's TimeoutMs.
constexpr long kConectarMs = 5000;
constexpr long kConsultaMs = 15000;

using Json = nlohmann::json;

// Picks the column type from one value. Null has no kind of its own and lands in the default,
// String, so a member that is null in the first row and 7 in the second ends as Memo in
// CarregaJSON.
db::TFieldType TipoDoCampo(const Json& valor) {
  switch (valor.type()) {
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return db::TFieldType::Integer;
    case Json::value_t::number_float: return db::TFieldType::Float;
    case Json::value_t::boolean: return db::TFieldType::Boolean;
    case Json::value_t::object:
    case Json::value_t::array: return db::TFieldType::Memo;
    default: return db::TFieldType::String;
  }
}

// Null leaves the field of the new row untouched. The integer test must come before is_number,
// which is also true for integers and would send them through double. What is left, an object or
// an array, is stored as its JSON text.
void Gravar(db::TField& campo, const Json& valor) {
  if (valor.is_null()) return;
  if (valor.is_string()) campo.SetAsString(valor.get<std::string>());
  else if (valor.is_boolean()) campo.SetAsBoolean(valor.get<bool>());
  else if (valor.is_number_integer()) campo.SetAsInteger(valor.get<long long>());
  else if (valor.is_number()) campo.SetAsFloat(valor.get<double>());
  else campo.SetAsString(valor.dump());
}

}  // namespace

std::string TdmCadastros::SemToken(std::string texto) const {
  // An empty token must leave here: find("") matches at every position, so the loop below would go
  // on inserting asterisks.
  const std::string& token = HUBDEVClient.Token;
  if (token.empty()) return texto;
  // Both spellings are masked because the address carries the encoded one while a message may
  // quote the plain one. The search resumes after the three asterisks just written, so a token
  // that itself contains asterisks cannot be found again in its own mask.
  for (const std::string& forma : {token, net::UrlEncode(token)})
    for (std::size_t i = texto.find(forma); i != std::string::npos; i = texto.find(forma, i + 3))
      texto.replace(i, forma.size(), "***");
  return texto;
}

namespace {

// The modification time of the settings file; -1 when it cannot be read.
long long ModificacaoDe(const std::string& arquivo) {
  std::error_code erro;
  // The error_code overload reports a missing file through erro instead of throwing.
  // HubDevConsulta gets here before its try block, so an exception would escape to its caller.
  const auto quando = std::filesystem::last_write_time(arquivo, erro);
  return erro ? -1 : static_cast<long long>(quando.time_since_epoch().count());
}

}  // namespace

// Loads address and token and remembers which state of the file they came from. If the opening
// fails, consultaWebLida_ keeps its former value, so AtualizarConsultaWeb tries again at the next
// lookup whose file time can be read and differs from it.
void TdmCadastros::DefinirConsultaWeb() {
  HUBDEVClient.Http.ConnectTimeoutMs = kConectarMs;
  HUBDEVClient.Http.TimeoutMs = kConsultaMs;
  try {
    const core::InstallationSettings ajustes = core::InstallationSettings::Open(dm_.vCaminho);
    HUBDEVClient.Url = ajustes.HubDevUrl();
    HUBDEVClient.Token = ajustes.HubDevToken();
    // After the opening, which rewrites a token typed in the clear.
    consultaWebLida_ = ModificacaoDe(ajustes.FileName());
  } catch (const std::exception&) {
    // Without readable settings there is no service: every lookup gives "Erro".
  }
}

// Lets a changed settings file take effect without a restart: each lookup compares the file's time
// with the one last loaded. A time of -1 (file out of reach) keeps the values already in memory.
void TdmCadastros::AtualizarConsultaWeb() {
  const long long agora =
      ModificacaoDe(std::filesystem::path(dm_.vCaminho) / core::InstallationSettings::kFileName);
  if (agora != -1 && agora != consultaWebLida_) DefinirConsultaWeb();
}

// Rebuilds the table from one object (one row) or an array of objects (a row each); array items of
// another kind are skipped. Empty text leaves the table as it was, and malformed text throws from
// the parse, before the table is touched.
void TdmCadastros::CarregaJSON(db::TClientDataSet& tabela, const std::string& json) {
  if (json.empty()) return;
  const Json dados = Json::parse(json);
  // The rows are pointers into dados, so dados must stay alive and unchanged until the last Post.
  std::vector<const Json*> linhas;
  if (dados.is_object()) linhas.push_back(&dados);
  else if (dados.is_array())
    for (const Json& item : dados)
      if (item.is_object()) linhas.push_back(&item);

  // The fields in the order their members first appear; a member whose
  // values differ in kind between rows is kept as text.
  std::vector<std::pair<std::string, db::TFieldType>> campos;
  for (const Json* linha : linhas)
    for (const auto& item : linha->items()) {
      const std::string& nome = item.key();
      const Json& valor = item.value();
      auto achado = std::find_if(campos.begin(), campos.end(), [&](const auto& c) { return c.first == nome; });
      const db::TFieldType tipo = TipoDoCampo(valor);
      // With rows {"a":1} and {"a":"x"}, column a starts as Integer and turns into Memo at the
      // second row; 1 followed by 2.5 does the same. A later null does not change the type.
      if (achado == campos.end()) campos.emplace_back(nome, tipo);
      else if (!valor.is_null() && achado->second != tipo) achado->second = db::TFieldType::Memo;
    }

  // Columns are settled before this point, so the old rows and structure go only once the new ones
  // are known.
  tabela.Close();
  tabela.FieldDefs().Clear();
  // Nothing to hold (an empty list): the table stays closed, with no rows.
  if (campos.empty()) return;
  for (const auto& [nome, tipo] : campos) tabela.FieldDefs().Add(nome, tipo);
  tabela.CreateDataSet();
  for (const Json* linha : linhas) {
    tabela.Append();
    for (const auto& [nome, valor] : linha->items()) {
      db::TField& campo = tabela.FieldByName(nome);
      if (campo.DataType() == db::TFieldType::Memo && (valor.is_string() || !valor.is_structured()))
        campo.SetAsString(valor.is_string() ? valor.get<std::string>() : valor.dump());
      else
        Gravar(campo, valor);
    }
    tabela.Post();
  }
  tabela.First();
}

// Returns "OK" with the tables filled, "Erro" with the reason in HubDevMotivo, or an empty string
// for a Tipo other than CEP, CNPJ or CPF, in which case HubDevMotivo keeps its earlier text. Data
// is used only for CPF.
std::string TdmCadastros::HubDevConsulta(const std::string& Texto, const std::string& Tipo,
                                         const std::string& Data, const std::string& /*Token*/) {
  AtualizarConsultaWeb();
  // The service's protocol carries the token in the address, so the address
  // goes over HTTPS only and is never shown.
  const std::string token = "&token=" + net::UrlEncode(HUBDEVClient.Token);
  std::string endereco;
  if (Tipo == "CEP") endereco = "/v2/cep/?cep=" + net::UrlEncode(Texto) + token;
  else if (Tipo == "CNPJ") endereco = "/v2/cnpj/?cnpj=" + net::UrlEncode(Texto) + token + "&ie=1";
  else if (Tipo == "CPF")
    endereco = "/v2/cpf/?cpf=" + net::UrlEncode(Texto) + "&data=" + net::UrlEncode(Data) + token;
  else return {};

  HubDevMotivo.clear();
  // Every failure leaves through here, so the token is masked even when the reason quotes an
  // exception or the service's own message.
  const auto falha = [this](std::string motivo) {
    HubDevMotivo = SemToken(std::move(motivo));
    return std::string("Erro");
  };
  if (HUBDEVClient.Url.empty())
    return falha("o serviço de consulta não está configurado: informe o endereço (URL_HUBDEV) e a chave de acesso "
                 "(TOKEN_HUBDEV) em [CONSULTAS] do Instalacao.ini da pasta de dados");
  if (HUBDEVClient.Token.empty())
    return falha("falta a chave de acesso do serviço de consulta: informe-a (TOKEN_HUBDEV) em [CONSULTAS] do "
                 "Instalacao.ini da pasta de dados");
  // Checked before the request is built, so the token is not sent to an address of another scheme.
  if (!net::IsHttpsUrl(HUBDEVClient.Url))
    return falha("o endereço do serviço de consulta (URL_HUBDEV) precisa começar com https://: a chave de acesso "
                 "vai no endereço e só é enviada por HTTPS");
  try {
    net::THttpRequest pedido;
    pedido.Url = HUBDEVClient.Url + endereco;
    pedido.Headers = {{"Accept", "application/json, text/plain; q=0.9, text/html;q=0.8,"},
                      {"Accept-Charset", "utf-8, *;q=0.8"}};
    pedido.CarriesSecret = true;
    const net::THttpResponse resposta = net::THttpClient(HUBDEVClient.Http).Send(pedido);
    // Must precede the general test for 400 and above, which would swallow 401 and 403 and hide
    // that the key is the cause.
    if (resposta.Status == 401 || resposta.Status == 403)
      return falha("o serviço de consulta recusou a chave de acesso (HTTP " + std::to_string(resposta.Status) +
                   "): confira TOKEN_HUBDEV em [CONSULTAS] do Instalacao.ini");
    if (resposta.Status >= 400)
      return falha("o serviço de consulta respondeu com o erro HTTP " + std::to_string(resposta.Status) +
                   "; tente novamente mais tarde");
    // With exceptions off, a body that is not JSON gives a discarded value, which fails is_object
    // below just as a bare list or number does.
    const Json corpo = Json::parse(resposta.Body, nullptr, false);
    if (!corpo.is_object()) return falha("o serviço de consulta deu uma resposta que não pôde ser lida");
    if (!corpo.contains("return") || corpo["return"] != "OK") {
      const Json mensagem = corpo.value("message", Json());
      return falha("o serviço de consulta recusou o pedido" +
                   (mensagem.is_string() ? ": " + mensagem.get<std::string>() : std::string()));
    }
    // A missing "result" becomes an empty object, which has no members to make columns of, so
    // CarregaJSON leaves cdsHUBDEV closed.
    const Json resultado = corpo.value("result", Json::object());
    Json inscricoes = Json::array();
    if (Tipo == "CNPJ" && resultado.is_object() && resultado.contains("inscricoes_estaduais"))
      inscricoes = resultado["inscricoes_estaduais"];
    CarregaJSON(cdsHUBDEV, resultado.dump());
    // A company without state registrations must not keep another's.
    if (Tipo == "CNPJ") CarregaJSON(cdsHUBDEVIE, inscricoes.dump());
  } catch (const net::ENetError& e) {
    // Network failures get their own wording, pointing the user to the connection; the handler
    // below takes the rest, such as a JSON member of an unexpected type.
    return falha(std::string("sem conexão com o serviço de consulta (confira a rede): ") + e.what());
  } catch (const std::exception& e) {
    return falha(std::string("o serviço de consulta deu uma resposta que não pôde ser lida: ") + e.what());
  }
  return "OK";
}

}  // namespace registrations
