/*
 * Resolves a fiscal service to its address through an INI table, picks the schema file for a
 * layout version, and writes XML to disk, with failures passed through the log handler. A lookup
 * first brings the parsed table up to date with the Params of the settings, then searches section
 * after section until an address turns up. Schema files come from a cached listing of the schema
 * folder, and a version found there can replace the one the table gave. Both searches prefer the
 * exact version and otherwise fall back to the highest below it.
 */
#include "nfe/services/FiscDFe.h"

#include <algorithm>
#include <filesystem>

#include "nfe/model/CodePage.h"
#include "nfe/services/AjudaConfiguracao.h"
#include "nfe/services/TextoXml.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

constexpr const char* kSeparadorVersao = "_v";

std::string Aspas(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

// ssl_ is declared before configuracoes_, so it exists when the settings receive its address and
// is destroyed after them; the member order in the header must stay that way.
TFiscDFe::TFiscDFe() : configuracoes_(std::make_unique<TConfiguracoes>(&ssl_)) {}

TFiscDFe::~TFiscDFe() = default;

// The previous settings are destroyed here, so a reference taken earlier from Configuracoes()
// dangles. Clearing the flag makes the next lookup parse the new object's table.
void TFiscDFe::NovaConfiguracao(std::unique_ptr<TConfiguracoes> configuracoes) {
  configuracoes_ = std::move(configuracoes);
  servicosCarregados_ = false;
}

void TFiscDFe::CarregarParamsServicos(bool SeNecessario) {
  TWebServicesConf& ws = configuracoes_->WebServices();
  // The data folder's table as it stands now, not as it stood at the first look-up.
  if (ws.ParamsDesatualizados()) ws.Params.clear();
  if (ws.Params.empty()) ws.LerParams();
  // Built again whenever the table changed: read anew, or given by the caller.
  if (SeNecessario && servicosCarregados_ && ws.Params == paramsCarregados_) return;
  servicos_ = rtl::TIniFile::FromText(rtl::Join(ws.Params, "\r\n"));
  // Kept for comparison, so that an edit made directly to Params is noticed at the next lookup.
  paramsCarregados_ = ws.Params;
  servicosCarregados_ = true;
}

// Gives the spelling searched for in table keys and schema names: 4 becomes "4.00".
std::string TFiscDFe::VersaoParaTexto(double Versao) {
  return Versao <= 0 ? std::string() : rtl::FormatFixed(Versao, 2, '.');
}

// Takes a comma or a point, so "3,10" gives 3.1. The whole text must be a number: "4.00a" stops
// after four of its five characters and yields 0, as does empty text, on which std::stod throws.
double TFiscDFe::TextoParaVersao(const std::string& Texto) {
  double v = 0;
  std::string t = rtl::Trim(Texto);
  std::replace(t.begin(), t.end(), ',', '.');
  try {
    std::size_t usados = 0;
    v = std::stod(t, &usados);
    if (usados != t.size()) v = 0;
  } catch (const std::exception&) {
    v = 0;
  }
  return v;
}

// "nfe_v4.00.xsd" gives "4.00", the text after the first "_v"; a name without that mark gives
// empty text.
std::string TFiscDFe::VersaoDoSchema(const std::string& NomeArquivo) {
  const auto v = NomeArquivo.find(kSeparadorVersao);
  if (v == std::string::npos) return {};
  const auto fim = NomeArquivo.find(".xsd", v);
  return NomeArquivo.substr(v + 2, fim == std::string::npos ? std::string::npos : fim - v - 2);
}

// An empty name makes LerServicoDeParams skip its schema step; an override that returns a name
// turns it on.
std::string TFiscDFe::SchemaDoLayout(const std::string&) const { return {}; }

// Versao is both input and output. A missing section leaves it alone with URL empty, an exact key
// keeps it, a lower key replaces it, and falling back to the key without a version sets it to 0.
void TFiscDFe::LerServicoChaveDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                                       std::string& URL) {
  URL.clear();
  CarregarParamsServicos(true);
  if (!servicos_.SectionExists(NomeSessao)) return;
  const std::string prefixo = rtl::UpperCase(NomeServico) + "_";
  const std::string exata = prefixo + VersaoParaTexto(Versao);
  const std::string valorExato = servicos_.ReadString(NomeSessao, exata, "");
  if (!valorExato.empty()) {
    URL = valorExato;
    return;
  }
  double melhor = 0;
  std::string chave;
  // With keys for 3.10 and 4.00, a request for 3.50 takes 3.10. The 1e-9 margin lets an equal
  // version pass despite floating-point rounding, and a suffix that is not a number counts as 0
  // and is skipped.
  for (const std::string& k : servicos_.ReadSection(NomeSessao)) {
    const std::string maiuscula = rtl::UpperCase(k);
    if (maiuscula.rfind(prefixo, 0) != 0) continue;
    const double v = TextoParaVersao(maiuscula.substr(prefixo.size()));
    if (v > 0 && v <= Versao + 1e-9 && v > melhor) {
      melhor = v;
      chave = k;
    }
  }
  Versao = melhor;
  URL = melhor > 0 ? servicos_.ReadString(NomeSessao, chave, "") : servicos_.ReadString(NomeSessao, NomeServico, "");
}

void TFiscDFe::LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF, TdfTipoAmbiente TipoAmbiente,
                                  const std::string& NomeServico, double& Versao, std::string& URL,
                                  std::string& Servico, std::string& SoapAction) {
  if (ModeloDFe.empty()) throw EFiscDFeException("ModeloDFe não pode ser vazio");
  if (UF.empty()) throw EFiscDFeException("UF não pode ser vazia");
  CarregarParamsServicos(true);
  const std::string& recurso = configuracoes_->WebServices().ResourceName;
  std::string sessao = ModeloDFe + "_" + UF + "_" + (TipoAmbiente == TdfTipoAmbiente::taHomologacao ? "H" : "P");
  std::set<std::string> visitadas;
  double versao = Versao;
  const auto procurar = [&] {
    // Each section is searched with the version requested, not with the 0 or lower version the
    // previous section left behind.
    versao = Versao;
    LerServicoChaveDeParams(sessao, NomeServico, versao, URL);
    for (const auto& [chave, destino] : {std::pair<const char*, std::string*>{"WSDL", &Servico},
                                         std::pair<const char*, std::string*>{"SoapAction", &SoapAction}}) {
      // The value names another section, in which the same service is looked up.
      const std::string outra = servicos_.ReadString(sessao, chave, "");
      if (outra.empty()) continue;
      // A copy, so that these side lookups cannot change the version found for the address.
      double v = versao;
      LerServicoChaveDeParams(outra, NomeServico, v, *destino);
    }
  };
  procurar();
  while (URL.empty()) {
    // Upper case makes a loop such as A, b, a show up as a repeat, which ends the search with an
    // exception.
    const std::string chave = rtl::UpperCase(sessao);
    if (visitadas.count(chave))
      throw EFiscDFeException("Redirecionamento circular detectado: Sessão " + Aspas(sessao) + " no arquivo " +
                              Aspas(recurso));
    visitadas.insert(chave);
    if (!servicos_.SectionExists(sessao))
      throw EFiscDFeException("Sessão " + Aspas(sessao) + ", não encontrada no arquivo " + Aspas(recurso));
    const std::string usar = servicos_.ReadString(sessao, "Usar", "");
    if (usar.empty())
      throw EFiscDFeException("URL para o serviço " + Aspas(NomeServico) + " não encontrada na sessão " +
                              Aspas(sessao) + " no arquivo " + Aspas(recurso));
    sessao = usar;
    procurar();
  }
  const std::string schema = SchemaDoLayout(NomeServico);
  if (!schema.empty()) {
    // Starts from the requested version, not the table's. When a schema file is found its version
    // wins, even over the one in the address key.
    double v = Versao;
    if (!LocalizarArquivoSchema(schema, v).empty()) versao = v;
  }
  // An address from a key without a version leaves 0 here, and the caller's version then stands.
  if (versao > 0) Versao = versao;
}

void TFiscDFe::LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF, TdfTipoAmbiente TipoAmbiente,
                                  const std::string& NomeServico, double& Versao, std::string& URL) {
  std::string servico, acao;
  LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, Versao, URL, servico, acao);
}

// The by-value VersaoBase doubles as the output of the lookup, so the caller's variable is
// untouched.
double TFiscDFe::LerVersaoDeParams(const std::string& ModeloDFe, const std::string& UF, TdfTipoAmbiente TipoAmbiente,
                                   const std::string& NomeServico, double VersaoBase) {
  std::string url;
  LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase, url);
  return VersaoBase;
}

std::string TFiscDFe::LerURLDeParams(const std::string& ModeloDFe, const std::string& UF,
                                     TdfTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                     double VersaoBase) {
  std::string url;
  LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase, url);
  return url;
}

namespace {

// "https://host:port" of an address, in lower case; empty when it has no scheme.
std::string Origem(const std::string& url) {
  const std::string u = rtl::LowerCase(rtl::Trim(url));
  const std::size_t esquema = u.find("://");
  if (esquema == std::string::npos || esquema == 0) return {};
  const std::size_t fim = u.find_first_of("/?#", esquema + 3);
  std::string origem = u.substr(0, fim);
  if (origem.find('@') != std::string::npos) return {};  // no credentials in a service address
  return origem.size() > esquema + 3 ? origem : std::string();
}

}  // namespace

bool TFiscDFe::EnderecoDosServicos(const std::string& URL) {
  const std::string procurada = Origem(URL);
  // Table values that are not addresses also have an empty origin, so without this exit a
  // malformed URL would match them.
  if (procurada.empty()) return false;
  CarregarParamsServicos(true);
  for (const std::string& sessao : servicos_.ReadSections())
    for (const std::string& chave : servicos_.ReadSection(sessao))
      if (Origem(servicos_.ReadString(sessao, chave, "")) == procurada) return true;
  return false;
}

std::string TFiscDFe::LocalizarArquivoSchema(const std::string& Nome, double& Versao) {
  if (Nome.empty()) return {};
  const std::string pasta = configuracoes_->Arquivos().PathSchemas();
  // The listing is reused until the folder changes; a file added later to the same folder is not
  // seen while the list has entries.
  if (pasta != pastaSchemas_) {
    schemas_.clear();
    pastaSchemas_ = pasta;
  }
  if (schemas_.empty()) {
    // With the error code, a folder that cannot be opened gives an empty listing, reported below,
    // instead of a filesystem exception.
    std::error_code erro;
    for (const auto& entrada : std::filesystem::directory_iterator(pasta, erro)) {
      const std::string nome = entrada.path().filename().string();
      if (nome.size() > 4 && rtl::SameText(nome.substr(nome.size() - 4), ".xsd")) schemas_.push_back(nome);
    }
    std::sort(schemas_.begin(), schemas_.end());
    if (schemas_.empty())
      throw EFiscDFeException("Nenhum arquivo de Schema encontrado na pasta: \r\n" + pasta +
                              "\r\nInstale nessa pasta os arquivos .xsd do pacote oficial de schemas da NF-e 4.00 "
                              "(PL_009, publicado no Portal Nacional da NF-e) ou informe a pasta deles em " +
                              CampoDaConfiguracao(kRotuloSchemas) + ".");
  }
  // Version 0 asks for the plain "Nome.xsd"; 4 asks for "Nome_v4.00.xsd".
  const std::string procurado = Versao != 0 ? Nome + kSeparadorVersao + VersaoParaTexto(Versao) + ".xsd" : Nome + ".xsd";
  std::string achado;
  for (const std::string& s : schemas_)
    if (rtl::SameText(s, procurado)) achado = s;
  if (achado.empty() && Versao > 0) {
    double melhor = 0;
    const std::string prefixo = Nome + kSeparadorVersao;
    for (const std::string& s : schemas_) {
      if (s.rfind(prefixo, 0) != 0) continue;
      const double v = TextoParaVersao(VersaoDoSchema(s));
      if (v > 0 && v <= Versao + 1e-9 && v > melhor) {
        melhor = v;
        achado = s;
      }
    }
  }
  Versao = achado.empty() ? 0 : TextoParaVersao(VersaoDoSchema(achado));
  // The two texts are joined as they are, so the folder must already end in a separator.
  return achado.empty() ? std::string() : pasta + achado;
}

// Returns false only when the log handler marked the failure as handled; otherwise GerarException
// throws from inside the catch.
bool TFiscDFe::Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML, const std::string& aPath,
                      bool ConteudoEhUTF8) {
  try {
    const std::filesystem::path nome(NomeArquivo);
    if (nome.filename().empty()) throw EFiscDFeException("Nome de arquivo não informado");
    std::string pasta = nome.parent_path().string();
    if (pasta.empty()) pasta = aPath;
    if (pasta.empty()) pasta = configuracoes_->Arquivos().PathSalvar();
    std::string conteudo = rtl::ReplaceAll(ConteudoXML, "<-><->", "");
    // Text that already declares UTF-8 is not converted, whatever ConteudoEhUTF8 says.
    if (!DeclaraUtf8(conteudo)) {
      // A declaration of another encoding gives way to ours: two would make
      // the file unreadable.
      conteudo = RetirarDeclaracaoXML(std::move(conteudo));
      conteudo = kDeclaracaoUtf8 + (ConteudoEhUTF8 ? conteudo : Cp1252ParaUtf8(conteudo));
    }
    std::filesystem::create_directories(pasta);
    // Written beside and renamed when whole: a full disk or a kill leaves
    // the old file as it was.
    rtl::ReplaceFile((std::filesystem::path(pasta) / nome.filename()).string(), conteudo);
    return true;
  } catch (const std::exception& e) {
    GerarException("Erro ao salvar.", &e);
    return false;
  }
}

void TFiscDFe::FazerLog(const std::string& Msg, bool& Tratado) {
  // Reset first, so only the handler in this call can mark the message handled.
  Tratado = false;
  if (!Msg.empty() && OnGerarLog) OnGerarLog(Msg, Tratado);
}

// Returns normally when the handler sets Tratado, so callers need a failure path after the call,
// as Gravar has. Without a handler it throws.
void TFiscDFe::GerarException(const std::string& Msg, const std::exception* E) {
  std::string texto = Msg;
  if (E) texto += (texto.empty() ? "" : "\r\n") + std::string(E->what());
  bool tratado = false;
  FazerLog("ERRO: " + texto, tratado);
  if (!tratado) throw EFiscDFeException(texto);
}

}  // namespace nfe
