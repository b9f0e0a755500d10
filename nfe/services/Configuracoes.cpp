/*
 * Holds the settings the fiscal services run with, keeps the live SSL object in step with them and
 * stores them in an INI file. Setters for the connection and the certificate save a value and hand
 * it to the SSL object when there is one; loading and copying go through those same setters.
 * Shared settings go to fixed sections, while the rest need a session name and are skipped without
 * one. ChaveCryptINI must be set before saving or loading, or the passwords are left out. The
 * service table comes from a file or else from an embedded copy.
 */
#include "nfe/services/Configuracoes.h"

#include <array>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <openssl/evp.h>

#include "platform/crypto/CryptoSupport.h"
#include "platform/crypto/SecretCipher.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/services/DFeSSL.h"
#include "nfe/services/ServicosEmbutidos.h"
#include "nfe/services/TextoXml.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"

namespace nfe {

namespace {

// Stands in for a configured alert format that contains none of the known markers.
constexpr const char* kFormatoAlertaPadrao = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
constexpr const char* kDFe = "DFe";
constexpr const char* kProxy = "Proxy";

// One named bundle of libraries and its three parts. The table is used in both directions: from a
// name to its parts in SSLLib, and from the parts back to a name in RecalcularSSLLib.
struct TLinhaLibs {
  TSSLLib lib;
  TSSLCryptLib crypt;
  TSSLHttpLib http;
  TSSLXmlSignLib xmlSign;
};
// In the order in which a combination is recognised again.
constexpr std::array<TLinhaLibs, 5> kTabelaLibs = {{
    {TSSLLib::libOpenSSL, TSSLCryptLib::cryOpenSSL, TSSLHttpLib::httpOpenSSL, TSSLXmlSignLib::xsLibXml2},
    {TSSLLib::libNone, TSSLCryptLib::cryNone, TSSLHttpLib::httpNone, TSSLXmlSignLib::xsNone},
    {TSSLLib::libCapicom, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpWinINet, TSSLXmlSignLib::xsMsXmlCapicom},
    {TSSLLib::libCapicomDelphiSoap, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpIndy, TSSLXmlSignLib::xsMsXmlCapicom},
    {TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp, TSSLXmlSignLib::xsLibXml2},
}};

// Trims the path and ends it with one slash: " /a/b " becomes "/a/b/". An empty path stays empty,
// since a lone "/" would mean the root folder.
std::string AparadaComBarra(std::string pasta) {
  pasta = rtl::Trim(pasta);
  if (!pasta.empty() && pasta.back() != '/') pasta += '/';
  return pasta;
}

// A blank path is replaced in the caller's own field, not just in the result, so later reads and
// saves see the default too. This is why the path getters are not const.
std::string Pasta(std::string& valor, const char* padrao) {
  if (rtl::Trim(valor).empty()) valor = rtl::PathJoin(rtl::DataFolder(), padrao);
  valor = AparadaComBarra(valor);
  return valor;
}

std::string Digitos(const std::string& s) { return rtl::OnlyDigits(s); }

// The computer's current UTC offset as "-03:00".
std::string OffsetDoSistema() {
  const std::time_t agora = std::time(nullptr);
  std::tm local{};
  localtime_r(&agora, &local);
  const long minutos = local.tm_gmtoff / 60;
  // The sign is split from the size before dividing, or an offset of less than an hour would lose
  // it: -1800 seconds give -30 minutes and "-00:30", and -10800 give "-03:00".
  const long absoluto = minutos < 0 ? -minutos : minutos;
  return std::string(minutos < 0 ? "-" : "+") + DoisDigitos(static_cast<int>(absoluto / 60)) + ":" +
         DoisDigitos(static_cast<int>(absoluto % 60));
}

}  // namespace

// Combines each byte with the key, repeated as often as needed, by exclusive or; the same call
// undoes it for values without zero bytes. With key "1", "A" (0x41) becomes "p" (0x70), and "p"
// becomes "A" again. An empty value or key returns the value unchanged.
std::string CifrarComChave(const std::string& valor, const std::string& chave) {
  if (valor.empty() || chave.empty()) return valor;
  std::string r = valor;
  for (std::size_t p = 0; p < r.size(); ++p) {
    const char k = chave[p % chave.size()];
    // A byte equal to its key byte would turn into zero, so it stays as it is, in both directions.
    if (r[p] != k) r[p] = static_cast<char>(r[p] ^ k);
  }
  return r;
}

// ---- TGeralConf ----

void TGeralConf::SSLLib(TSSLLib valor) {
  // The three setters below each call RecalcularSSLLib, which would see half-changed combinations;
  // the flag keeps it quiet until all parts are in place. A value with no row in the table, such
  // as libCustom, changes the name alone and leaves the parts.
  ajustandoLib_ = true;
  for (const TLinhaLibs& l : kTabelaLibs)
    if (l.lib == valor) {
      SSLCryptLib(l.crypt);
      SSLHttpLib(l.http);
      SSLXmlSignLib(l.xmlSign);
    }
  ajustandoLib_ = false;
  sslLib_ = valor;
}

// Hands the choice to the SSL object as an integer, stores it and then works out again which
// bundle the three parts form. The other two library setters follow the same steps.
void TGeralConf::SSLCryptLib(TSSLCryptLib valor) {
  if (TDFeSSL* ssl = configuracoes_.SSL()) ssl->SSLCryptLib = static_cast<int>(valor);
  sslCryptLib_ = valor;
  RecalcularSSLLib();
}

void TGeralConf::SSLHttpLib(TSSLHttpLib valor) {
  if (TDFeSSL* ssl = configuracoes_.SSL()) ssl->SSLHttpLib = static_cast<int>(valor);
  sslHttpLib_ = valor;
  RecalcularSSLLib();
}

void TGeralConf::SSLXmlSignLib(TSSLXmlSignLib valor) {
  if (TDFeSSL* ssl = configuracoes_.SSL()) ssl->SSLXmlSignLib = static_cast<int>(valor);
  sslXmlSignLib_ = valor;
  RecalcularSSLLib();
}

// Takes the first table row that matches all three parts. OpenSSL for cryptography and HTTP with
// xsLibXml2 gives libOpenSSL; changing HTTP alone to httpIndy matches no row and leaves libCustom.
void TGeralConf::RecalcularSSLLib() {
  if (ajustandoLib_) return;
  sslLib_ = TSSLLib::libCustom;
  for (const TLinhaLibs& l : kTabelaLibs)
    if (l.crypt == sslCryptLib_ && l.http == sslHttpLib_ && l.xmlSign == sslXmlSignLib_) {
      sslLib_ = l.lib;
      return;
    }
}

int TGeralConf::FormaEmissaoCodigo() const {
  const std::string codigo = TipoEmissaoToStr(FormaEmissao);
  // An emission type without a code gives 0, because std::stoi would raise on an empty text.
  return codigo.empty() ? 0 : std::stoi(codigo);
}

// A stored format counts when it holds at least one marker: "%MSG%" is used as it stands, while
// "erro" would show no detail of the alert and gives way to the default.
std::string TGeralConf::FormatoAlerta() const {
  for (const char* marca : {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"})
    if (formatoAlerta_.find(marca) != std::string::npos) return formatoAlerta_;
  return kFormatoAlertaPadrao;
}

void TGeralConf::Assign(const TGeralConf& de) {
  // The bundle goes first and the parts after it. For a custom combination the first call changes
  // no part, and the three that follow bring the real choices and settle the name again.
  SSLLib(de.SSLLib());
  SSLCryptLib(de.SSLCryptLib());
  SSLHttpLib(de.SSLHttpLib());
  SSLXmlSignLib(de.SSLXmlSignLib());
  FormaEmissao = de.FormaEmissao;
  Salvar = de.Salvar;
  ExibirErroSchema = de.ExibirErroSchema;
  formatoAlerta_ = de.FormatoAlerta();
  RetirarAcentos = de.RetirarAcentos;
  RetirarEspacos = de.RetirarEspacos;
  ValidarDigest = de.ValidarDigest;
}

void TGeralConf::GravarIni(rtl::TIniFile& ini) const {
  ini.WriteInteger(kDFe, "SSLCryptLib", static_cast<int>(sslCryptLib_));
  ini.WriteInteger(kDFe, "SSLHttpLib", static_cast<int>(sslHttpLib_));
  ini.WriteInteger(kDFe, "SSLXmlSignLib", static_cast<int>(sslXmlSignLib_));
  // The library choices above are shared by all sessions; what follows belongs to one session and
  // is not written without its name.
  const std::string& s = configuracoes_.SessaoIni();
  if (s.empty()) return;
  ini.WriteInteger(s, "FormaEmissao", static_cast<int>(FormaEmissao));
  // The general, web service and file settings share the session's section, so their Salvar flags
  // need different keys: "SalvarGer", "SalvarWS" and "SalvarArq".
  ini.WriteBool(s, "SalvarGer", Salvar);
  ini.WriteBool(s, "ExibirErroSchema", ExibirErroSchema);
  ini.WriteString(s, "FormatoAlerta", FormatoAlerta());
  ini.WriteBool(s, "RetirarAcentos", RetirarAcentos);
  ini.WriteBool(s, "RetirarEspacos", RetirarEspacos);
  ini.WriteBool(s, "IdentarXML", IdentarXML);
  ini.WriteBool(s, "ValidarDigest", ValidarDigest);
}

// The current value is the default for each key, so a setting absent from the file stays as it
// was. The library choices go through their setters so that the SSL object and the bundle name
// follow; the bundle itself is not stored.
void TGeralConf::LerIni(const rtl::TIniFile& ini) {
  SSLCryptLib(EnumeradoDoIni(ini.ReadInteger(kDFe, "SSLCryptLib", static_cast<int>(sslCryptLib_)), sslCryptLib_));
  SSLHttpLib(EnumeradoDoIni(ini.ReadInteger(kDFe, "SSLHttpLib", static_cast<int>(sslHttpLib_)), sslHttpLib_));
  SSLXmlSignLib(
      EnumeradoDoIni(ini.ReadInteger(kDFe, "SSLXmlSignLib", static_cast<int>(sslXmlSignLib_)), sslXmlSignLib_));
  const std::string& s = configuracoes_.SessaoIni();
  if (s.empty()) return;
  FormaEmissao = EnumeradoDoIni(ini.ReadInteger(s, "FormaEmissao", static_cast<int>(FormaEmissao)), FormaEmissao);
  Salvar = ini.ReadBool(s, "SalvarGer", Salvar);
  ExibirErroSchema = ini.ReadBool(s, "ExibirErroSchema", ExibirErroSchema);
  formatoAlerta_ = ini.ReadString(s, "FormatoAlerta", FormatoAlerta());
  RetirarAcentos = ini.ReadBool(s, "RetirarAcentos", RetirarAcentos);
  RetirarEspacos = ini.ReadBool(s, "RetirarEspacos", RetirarEspacos);
  IdentarXML = ini.ReadBool(s, "IdentarXML", IdentarXML);
  ValidarDigest = ini.ReadBool(s, "ValidarDigest", ValidarDigest);
}

// ---- TWebServicesConf ----

void TWebServicesConf::UF(const std::string& valor) {
  // The code is turned back into letters and compared, so a spelling other than the table's own is
  // refused even if the lookup finds it. Codes from 90 up belong to no state. "SP" gives 35 and
  // passes. The check comes before the fields are touched, so a refused value leaves the old state
  // in force.
  const int codigo = valor.size() == 2 ? SiglaUFToCodigo(valor) : -1;
  if (codigo <= 0 || CodigoUFToSigla(codigo) != valor || codigo >= 90)
    throw EFiscDFeException("UF inválida nas configurações: \"" + valor + "\"");
  uf_ = valor;
  ufCodigo_ = codigo;
}

int TWebServicesConf::AmbienteCodigo() const { return std::stoi(TipoAmbienteToStr(Ambiente)); }

// An unchanged value returns at once and does not reach the SSL object. The setters from here to
// SSLType work the same way.
void TWebServicesConf::ProxyHost(const std::string& valor) {
  if (valor == proxyHost_) return;
  proxyHost_ = valor;
  if (TDFeSSL* ssl = configuracoes_.SSL()) ssl->ProxyHost = valor;
}
void TWebServicesConf::ProxyPort(const std::string& valor) {
  if (valor == proxyPort_) return;
  proxyPort_ = valor;
  if (TDFeSSL* ssl = configuracoes_.SSL()) ssl->ProxyPort = valor;
}
void TWebServicesConf::ProxyUser(const std::string& valor) {
  if (valor == proxyUser_) return;
  proxyUser_ = valor;
  if (TDFeSSL* ssl = configuracoes_.SSL()) ssl->ProxyUser = valor;
}
void TWebServicesConf::ProxyPass(const std::string& valor) {
  if (valor == proxyPass_) return;
  proxyPass_ = valor;
  if (TDFeSSL* ssl = configuracoes_.SSL()) ssl->ProxyPass = valor;
}
void TWebServicesConf::TimeOut(int valor) {
  if (valor == timeOut_) return;
  timeOut_ = valor;
  if (TDFeSSL* ssl = configuracoes_.SSL()) ssl->TimeOut = valor;
}
void TWebServicesConf::TimeOutPorThread(bool valor) {
  if (valor == timeOutPorThread_) return;
  timeOutPorThread_ = valor;
  if (TDFeSSL* ssl = configuracoes_.SSL()) ssl->TimeOutPorThread = valor;
}
void TWebServicesConf::SSLType(TSSLType valor) {
  if (valor == sslType_) return;
  sslType_ = valor;
  if (TDFeSSL* ssl = configuracoes_.SSL()) ssl->SSLType = static_cast<int>(valor);
}

void TWebServicesConf::TimeZoneConf(TTimeZoneModoDeteccao modo, const std::string& texto) {
  // In the other modes the text has no use and is dropped, so fuso_ holds an offset in manual mode
  // alone.
  if (modo != TTimeZoneModoDeteccao::tzManual) {
    fuso_ = {modo, ""};
    return;
  }
  // Manual mode without a text fixes the computer's offset of this moment; later changes of the
  // system's zone do not alter it.
  const std::string t = texto.empty() ? OffsetDoSistema() : texto;
  // Checks the shape sign, two digits, colon, two digits. It must hold before the std::stoi calls
  // below, which would raise their own exception on other text: "-03:00" yields 03 and 00, while
  // "-3:00" fails on its length.
  const bool forma = t.size() == 6 && (t[0] == '+' || t[0] == '-') && t[3] == ':' && rtl::IsAllDigits(t.substr(1, 2)) &&
                     rtl::IsAllDigits(t.substr(4, 2));
  if (!forma || std::stoi(t.substr(1, 2)) > 14 || std::stoi(t.substr(4, 2)) > 59)
    throw EFiscDFeException("Fuso horário inválido: \"" + t + "\" (use o formato -03:00)");
  fuso_ = {modo, t};
}

// Loads the service table from the configured file. A file that cannot be opened leaves Params
// untouched; one with nothing but line breaks leaves it empty. Both return false, which sends
// LerParams to the embedded table.
bool TWebServicesConf::LerParamsArquivo() {
  const std::string arquivo = rtl::Trim(configuracoes_.Arquivos().IniServicos());
  std::ifstream in(arquivo, std::ios::binary);
  if (arquivo.empty() || !in) return false;
  const std::string texto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Params.clear();
  for (std::string& linha : rtl::Split(texto, '\n')) {
    // Files with Windows line ends keep a carriage return after the split, which would otherwise
    // become part of the last value on the line.
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    Params.push_back(std::move(linha));
  }
  while (!Params.empty() && Params.back().empty()) Params.pop_back();
  return !Params.empty();
}

// Fills Params from the table built into the program under ResourceName, with the same line
// handling as for a file, so users of Params need not know where it came from.
void TWebServicesConf::LerParamsRecurso() {
  Params.clear();
  for (std::string& linha : rtl::Split(TabelaServicosEmbutida(ResourceName), '\n')) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    Params.push_back(std::move(linha));
  }
  while (!Params.empty() && Params.back().empty()) Params.pop_back();
}

namespace {

// Whether a file is there, its size and time of change, as one text.
std::string EstadoDoArquivo(const std::string& arquivo) {
  // The calls that take an error code do not raise, so a file that vanishes between them cannot
  // stop the caller. A missing file gives an empty text, which makes its appearance or removal
  // count as a change too.
  std::error_code erro;
  if (arquivo.empty() || !std::filesystem::is_regular_file(arquivo, erro)) return {};
  const auto tamanho = std::filesystem::file_size(arquivo, erro);
  const auto quando = std::filesystem::last_write_time(arquivo, erro).time_since_epoch().count();
  return std::to_string(tamanho) + "@" + std::to_string(quando);
}

}  // namespace

void TWebServicesConf::LerParams() {
  arquivoLido_ = rtl::Trim(configuracoes_.Arquivos().IniServicos());
  // The state is noted before the file is read: if it changes during the reading, the noted state
  // is the older one and the next check asks for another reading.
  estadoArquivoLido_ = EstadoDoArquivo(arquivoLido_);
  if (!LerParamsArquivo()) LerParamsRecurso();
  // This copy lets ParamsDesatualizados tell a table read here from one put into Params by other
  // means.
  lidos_ = Params;
}

bool TWebServicesConf::ParamsDesatualizados() const {
  // An empty table, or one that differs from what LerParams read, was not left by that reading. It
  // is not reported as stale, so a table set by hand or by TConfiguracoes::LerParams is not
  // replaced.
  if (Params.empty() || Params != lidos_) return false;
  const std::string arquivo = rtl::Trim(configuracoes_.Arquivos().IniServicos());
  return arquivo != arquivoLido_ || EstadoDoArquivo(arquivo) != estadoArquivoLido_;
}

// Values with a setter go through it so that this object's own SSL object learns of them. The time
// zone is copied directly, having been checked when it was set. The table is copied without the
// record of its reading, so one that differs from this object's last reading counts as set from
// outside.
void TWebServicesConf::Assign(const TWebServicesConf& de) {
  ResourceName = de.ResourceName;
  Visualizar = de.Visualizar;
  UF(de.UF());
  Ambiente = de.Ambiente;
  ProxyHost(de.ProxyHost());
  ProxyPort(de.ProxyPort());
  ProxyUser(de.ProxyUser());
  ProxyPass(de.ProxyPass());
  AguardarConsultaRet = de.AguardarConsultaRet;
  Tentativas(de.Tentativas());
  IntervaloTentativas(de.IntervaloTentativas());
  AjustaAguardaConsultaRet = de.AjustaAguardaConsultaRet;
  Salvar = de.Salvar;
  QuebradeLinha = de.QuebradeLinha;
  SSLType(de.SSLType());
  TimeOut(de.TimeOut());
  TimeOutPorThread(de.TimeOutPorThread());
  Params = de.Params;
  fuso_ = de.fuso_;
}

void TWebServicesConf::GravarIni(rtl::TIniFile& ini) const {
  ini.WriteString(kDFe, "UF", uf_);
  ini.WriteInteger(kDFe, "TimeZone.Modo", static_cast<int>(fuso_.Modo));
  ini.WriteString(kDFe, "TimeZone.Str", fuso_.TimeZoneStr);
  ini.WriteString(kProxy, "Servidor", proxyHost_);
  ini.WriteString(kProxy, "Porta", proxyPort_);
  ini.WriteString(kProxy, "Usuario", proxyUser_);
  // Without an installation key the password is not written at all, and an entry already in the
  // file stays as it is. TCertificadosConf follows the same rule.
  if (!configuracoes_.ChaveCryptINI.empty()) ini.WriteString(kProxy, "Senha", configuracoes_.CifrarSegredo(proxyPass_));
  const std::string& s = configuracoes_.SessaoIni();
  if (s.empty()) return;
  ini.WriteInteger(s, "Ambiente", static_cast<int>(Ambiente));
  ini.WriteBool(s, "SalvarWS", Salvar);
  ini.WriteInteger(s, "Timeout", timeOut_);
  ini.WriteBool(s, "TimeoutPorThread", timeOutPorThread_);
  ini.WriteBool(s, "Visualizar", Visualizar);
  ini.WriteBool(s, "AjustaAguardaConsultaRet", AjustaAguardaConsultaRet);
  ini.WriteInteger(s, "AguardarConsultaRet", AguardarConsultaRet);
  ini.WriteInteger(s, "IntervaloTentativas", intervaloTentativas_);
  ini.WriteInteger(s, "Tentativas", tentativas_);
  ini.WriteInteger(s, "SSLType", static_cast<int>(sslType_));
  ini.WriteString(s, "QuebradeLinha", QuebradeLinha);
}

void TWebServicesConf::LerIni(const rtl::TIniFile& ini) {
  // An invalid state in the file raises here, before the settings below are read.
  UF(ini.ReadString(kDFe, "UF", uf_));
  // The mode is read first because it decides what becomes of the text: manual mode checks it, or
  // takes the computer's offset when it is empty, and the other modes drop it.
  const auto modo = EnumeradoDoIni(ini.ReadInteger(kDFe, "TimeZone.Modo", static_cast<int>(fuso_.Modo)), fuso_.Modo);
  TimeZoneConf(modo, ini.ReadString(kDFe, "TimeZone.Str", fuso_.TimeZoneStr));
  ProxyHost(ini.ReadString(kProxy, "Servidor", proxyHost_));
  ProxyPort(ini.ReadString(kProxy, "Porta", proxyPort_));
  ProxyUser(ini.ReadString(kProxy, "Usuario", proxyUser_));
  // A missing entry keeps the current password, while an entry that is present but empty clears
  // it.
  if (!configuracoes_.ChaveCryptINI.empty() && ini.ValueExists(kProxy, "Senha"))
    ProxyPass(configuracoes_.DecifrarSegredo(ini.ReadString(kProxy, "Senha", "")));
  const std::string& s = configuracoes_.SessaoIni();
  if (s.empty()) return;
  Ambiente = EnumeradoDoIni(ini.ReadInteger(s, "Ambiente", static_cast<int>(Ambiente)), Ambiente);
  Salvar = ini.ReadBool(s, "SalvarWS", Salvar);
  TimeOut(static_cast<int>(ini.ReadInteger(s, "Timeout", timeOut_)));
  TimeOutPorThread(ini.ReadBool(s, "TimeoutPorThread", timeOutPorThread_));
  Visualizar = ini.ReadBool(s, "Visualizar", Visualizar);
  AjustaAguardaConsultaRet = ini.ReadBool(s, "AjustaAguardaConsultaRet", AjustaAguardaConsultaRet);
  AguardarConsultaRet = static_cast<unsigned>(ini.ReadInteger(s, "AguardarConsultaRet", AguardarConsultaRet));
  IntervaloTentativas(static_cast<unsigned>(ini.ReadInteger(s, "IntervaloTentativas", intervaloTentativas_)));
  Tentativas(static_cast<int>(ini.ReadInteger(s, "Tentativas", tentativas_)));
  SSLType(EnumeradoDoIni(ini.ReadInteger(s, "SSLType", static_cast<int>(sslType_)), sslType_));
  QuebradeLinha = ini.ReadString(s, "QuebradeLinha", QuebradeLinha);
}

// ---- TCertificadosConf ----

void TCertificadosConf::NumeroSerie(const std::string& valor) {
  // Spaces go and letters become capitals before the comparison, so "1a 2b" and "1A2B" are the
  // same certificate and writing it differently does not reach the SSL object.
  std::string limpo;
  for (char c : valor)
    if (c != ' ') limpo += c;
  limpo = rtl::Trim(rtl::UpperCase(limpo));
  if (limpo == numeroSerie_) return;
  numeroSerie_ = limpo;
  if (TDFeSSL* ssl = configuracoes_.SSL()) ssl->NumeroSerie = limpo;
}

// The password is held in memory combined with chaveSenha_, and the same combination brings it
// back.
std::string TCertificadosConf::Senha() const { return CifrarComChave(senha_, chaveSenha_); }

void TCertificadosConf::Senha(const std::string& valor) {
  if (valor == Senha()) return;
  // A new scrambling key each time, from the clock ("hhnnsszzz").
  const rtl::TimeParts h = rtl::TDateTime::Now().DecodeTime();
  // The key has seven to nine digits, as the milliseconds are not padded. It must be replaced
  // before senha_ is computed, because Senha() reads the one with the other. The SSL object below
  // receives the plain value.
  chaveSenha_ = DoisDigitos(h.hour) + DoisDigitos(h.minute) + DoisDigitos(h.second) + std::to_string(h.millisecond);
  senha_ = CifrarComChave(valor, chaveSenha_);
  if (TDFeSSL* ssl = configuracoes_.SSL()) ssl->Senha(valor);
}

void TCertificadosConf::ArquivoPFX(const std::string& valor) {
  if (valor == arquivoPFX_) return;
  arquivoPFX_ = valor;
  if (TDFeSSL* ssl = configuracoes_.SSL()) ssl->ArquivoPFX(valor);
}

void TCertificadosConf::DadosPFX(const std::string& valor) {
  if (valor == dadosPFX_) return;
  dadosPFX_ = valor;
  if (TDFeSSL* ssl = configuracoes_.SSL()) ssl->DadosPFX(valor);
}

void TCertificadosConf::URLPFX(const std::string& valor) {
  if (valor == urlPFX_) return;
  urlPFX_ = valor;
  if (TDFeSSL* ssl = configuracoes_.SSL()) ssl->URLPFX = valor;
}

void TCertificadosConf::CaArquivo(const std::string& valor) {
  if (valor == caArquivo_) return;
  caArquivo_ = valor;
  if (TDFeSSL* ssl = configuracoes_.SSL()) ssl->CaArquivo = valor;
}

// The password is read in plain form and set again, so this object combines it with a key of its
// own instead of sharing the source's.
void TCertificadosConf::Assign(const TCertificadosConf& de) {
  DadosPFX(de.DadosPFX());
  Senha(de.Senha());
  NumeroSerie(de.NumeroSerie());
  ArquivoPFX(de.ArquivoPFX());
  URLPFX(de.URLPFX());
  CaArquivo(de.CaArquivo());
}

// Everything here goes to the shared section, so the certificate is common to all sessions and is
// saved even without a session name.
void TCertificadosConf::GravarIni(rtl::TIniFile& ini) const {
  ini.WriteString(kDFe, "URLPFX", urlPFX_);
  ini.WriteString(kDFe, "ArquivoPFX", arquivoPFX_);
  // The certificate's content is binary and could hold line breaks or zero bytes, which an INI
  // value cannot carry, hence Base64.
  ini.WriteString(kDFe, "DadosPFX", core::crypto::Base64Encode({dadosPFX_.begin(), dadosPFX_.end()}));
  // The in-memory key is not saved, so the password is first brought back to plain form and then
  // encrypted under the installation key.
  if (!configuracoes_.ChaveCryptINI.empty()) ini.WriteString(kDFe, "Senha", configuracoes_.CifrarSegredo(Senha()));
  ini.WriteString(kDFe, "NumeroSerie", numeroSerie_);
  ini.WriteString(kDFe, "CaArquivo", caArquivo_);
  ini.WriteBool(kDFe, "VerificarValidade", VerificarValidade);
}

void TCertificadosConf::LerIni(const rtl::TIniFile& ini) {
  URLPFX(ini.ReadString(kDFe, "URLPFX", urlPFX_));
  ArquivoPFX(ini.ReadString(kDFe, "ArquivoPFX", arquivoPFX_));
  // An absent entry keeps the content already loaded; an entry that is empty or is not valid
  // Base64 clears it.
  if (ini.ValueExists(kDFe, "DadosPFX")) {
    const auto dados = core::crypto::Base64Decode(ini.ReadString(kDFe, "DadosPFX", ""));
    DadosPFX(dados ? std::string(dados->begin(), dados->end()) : std::string());
  }
  if (!configuracoes_.ChaveCryptINI.empty() && ini.ValueExists(kDFe, "Senha"))
    Senha(configuracoes_.DecifrarSegredo(ini.ReadString(kDFe, "Senha", "")));
  NumeroSerie(ini.ReadString(kDFe, "NumeroSerie", numeroSerie_));
  CaArquivo(ini.ReadString(kDFe, "CaArquivo", caArquivo_));
  VerificarValidade = ini.ReadBool(kDFe, "VerificarValidade", VerificarValidade);
}

// ---- TArquivosConf ----

std::string TArquivosConf::PathSalvar() { return Pasta(pathSalvar_, "Docs"); }
std::string TArquivosConf::PathSchemas() { return Pasta(pathSchemas_, "Schemas"); }

// The default is named after ResourceName and kept from the first call on, so ResourceName has to
// be set before that call to have an effect on the file name.
std::string TArquivosConf::IniServicos() {
  if (rtl::Trim(iniServicos_).empty())
    iniServicos_ = rtl::PathJoin(rtl::DataFolder(), configuracoes_.WebServices().ResourceName + ".ini");
  return iniServicos_;
}

// Separation by day exists only inside separation by month. Turning months off turns days off, and
// turning days on in the next setter turns months on; turning days off leaves months as they are.
void TArquivosConf::SepararPorMes(bool valor) {
  sepMes_ = valor;
  if (!valor) sepDia_ = false;
}

void TArquivosConf::SepararPorDia(bool valor) {
  sepDia_ = valor;
  if (valor) sepMes_ = true;
}

// Builds the folder for a document by adding one level for each entry of OrdenacaoPath, in that
// order, then creates it. A blank APath starts from PathSalvar.
std::string TArquivosConf::GetPath(const std::string& APath, const std::string& ALiteral, const std::string& CNPJ,
                                   const std::string& IE, rtl::TDateTime Data, const std::string& ModeloDescr) {
  std::string pasta = rtl::Trim(APath).empty() ? PathSalvar() : APath;
  // The flags fill the order when it is empty, and the result is kept for later calls; an order
  // that already has entries is used as it stands.
  if (OrdenacaoPath.empty()) {
    if (SepararPorCNPJ) OrdenacaoPath.push_back(TTagOrdenacaoPath::opCNPJ);
    if (SepararPorIE) OrdenacaoPath.push_back(TTagOrdenacaoPath::opIE);
    if (SepararPorModelo) OrdenacaoPath.push_back(TTagOrdenacaoPath::opModelo);
    if (SepararPorAno || sepMes_ || sepDia_) OrdenacaoPath.push_back(TTagOrdenacaoPath::opData);
    if (AdicionarLiteral) OrdenacaoPath.push_back(TTagOrdenacaoPath::opLiteral);
  }
  const auto acrescentar = [&pasta](const std::string& sub) {
    // A level without a value is left out, so it adds neither an empty name nor a second slash.
    if (sub.empty()) return;
    pasta = AparadaComBarra(pasta) + sub;
  };
  for (TTagOrdenacaoPath item : OrdenacaoPath) {
    switch (item) {
      case TTagOrdenacaoPath::opCNPJ: {
        // Keeping the digits alone also removes the slash of a formatted number, which would open
        // another folder level: "00.000.000/0001-00" becomes "00000000000100".
        std::string digitos = Digitos(CNPJ);
        // Without a number from the caller, the one in the certificate serves, provided a
        // certificate has already been read.
        if (digitos.empty() && configuracoes_.SSL() && configuracoes_.SSL()->CertificadoLido())
          digitos = configuracoes_.SSL()->CertCNPJ();
        acrescentar(digitos);
        break;
      }
      case TTagOrdenacaoPath::opModelo:
        acrescentar(ModeloDescr.empty() ? configuracoes_.NomeModeloDFe() : ModeloDescr);
        break;
      case TTagOrdenacaoPath::opData: {
        // A date of zero means none was given, and the current time of the configured zone is
        // used.
        const rtl::DateParts d = (Data.Value() == 0 ? configuracoes_.WebServices().Agora() : Data).DecodeDate();
        const std::string ano = std::to_string(d.year), mes = DoisDigitos(d.month);
        if (SepararPorAno) acrescentar(ano);
        if (sepMes_) {
          // Without a level for the year, the year joins the month so that months of different
          // years stay apart. For 5 March 2024, year, month and day give "2024/03/05"; month and
          // day give "202403/05".
          acrescentar(SepararPorAno ? mes : ano + mes);
          if (sepDia_) acrescentar(DoisDigitos(d.day));
        }
        break;
      }
      case TTagOrdenacaoPath::opLiteral: {
        // The closing slash is set aside for the comparison, so a base such as "/docs/Down/" is
        // seen to end in "Down" already and does not become "/docs/Down/Down".
        const std::string atual = pasta.size() > 1 && pasta.back() == '/' ? pasta.substr(0, pasta.size() - 1) : pasta;
        if (!ALiteral.empty() && !(atual.size() >= ALiteral.size() &&
                                   atual.compare(atual.size() - ALiteral.size(), ALiteral.size(), ALiteral) == 0))
          acrescentar(ALiteral);
        break;
      }
      case TTagOrdenacaoPath::opIE: acrescentar(Digitos(IE)); break;
      case TTagOrdenacaoPath::opNenhum: break;
    }
  }
  std::error_code erro;
  // A failure to create the folder does not raise here; the path is returned all the same, and the
  // caller meets the problem when it writes.
  std::filesystem::create_directories(pasta, erro);
  return pasta;
}

// Gives the folder under which downloads are sorted. A blank download path takes the value of
// PathSalvar and keeps it, so GravarIni then writes it as well.
std::string TArquivosConf::BaseDownload(const std::string& xNome) {
  if (rtl::Trim(DownloadDFe.PathDownload).empty()) DownloadDFe.PathDownload = PathSalvar();
  std::string base = DownloadDFe.PathDownload;
  if (DownloadDFe.SepararPorNome) {
    // Only letters and digits of a name that comes from a document: it cannot leave the folder.
    std::string pasta;
    // Bytes from 0x80 up are kept too, as they form the accented letters in UTF-8: "São João-1/2"
    // becomes "SãoJoão12". A name with nothing left adds no folder.
    for (char c : xNome)
      if (std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80) pasta += c;
    if (!pasta.empty()) base = AparadaComBarra(base) + pasta;
  }
  return base;
}

std::string TArquivosConf::GetPathDownload(const std::string& xNome, const std::string& CNPJ, const std::string& IE,
                                           rtl::TDateTime Data) {
  // The empty model makes GetPath use the configured model's name where the order has a level for
  // it.
  return GetPath(BaseDownload(xNome), "Down", CNPJ, IE, Data, {});
}

std::string TArquivosConf::GetPathDownloadEvento(TdfTpEvento tipoEvento, const std::string& xNome,
                                                 const std::string& CNPJ, const std::string& IE, rtl::TDateTime Data) {
  std::string pasta = GetPath(BaseDownload(xNome), "Evento", CNPJ, IE, Data, {});
  const std::string literal = AdicionarLiteral ? TpEventoToLiteral(tipoEvento) : std::string();
  if (!literal.empty()) {
    // The event's own folder goes below everything GetPath arranged, so it needs a creation of its
    // own; GetPath created the path only as far as it returned it.
    pasta = AparadaComBarra(pasta) + literal;
    std::error_code erro;
    std::filesystem::create_directories(pasta, erro);
  }
  return pasta;
}

void TArquivosConf::Assign(const TArquivosConf& de) {
  // The path getters write defaults into the object they are called on, so copying may fill blank
  // paths in the source. The cast permits that, and this object receives the paths in effect
  // rather than blanks.
  auto& origem = const_cast<TArquivosConf&>(de);
  pathSalvar_ = origem.PathSalvar();
  pathSchemas_ = origem.PathSchemas();
  iniServicos_ = origem.IniServicos();
  Salvar = de.Salvar;
  AdicionarLiteral = de.AdicionarLiteral;
  SepararPorCNPJ = de.SepararPorCNPJ;
  SepararPorIE = de.SepararPorIE;
  SepararPorModelo = de.SepararPorModelo;
  SepararPorAno = de.SepararPorAno;
  SepararPorMes(de.SepararPorMes());
  SepararPorDia(de.SepararPorDia());
  DownloadDFe = de.DownloadDFe;
  OrdenacaoPath = de.OrdenacaoPath;
}

void TArquivosConf::GravarIni(rtl::TIniFile& ini) const {
  const std::string& s = configuracoes_.SessaoIni();
  if (s.empty()) return;
  // Saving also settles blank paths to their defaults, so the file records the folders really in
  // use. That needs a writable object inside this const method.
  auto& eu = const_cast<TArquivosConf&>(*this);
  ini.WriteString(s, "PathSalvar", eu.PathSalvar());
  ini.WriteString(s, "PathSchemas", eu.PathSchemas());
  ini.WriteString(s, "IniServicos", eu.IniServicos());
  ini.WriteBool(s, "SalvarArq", Salvar);
  ini.WriteBool(s, "AdicionarLiteral", AdicionarLiteral);
  ini.WriteBool(s, "SepararPorCNPJ", SepararPorCNPJ);
  ini.WriteBool(s, "SepararPorIE", SepararPorIE);
  ini.WriteBool(s, "SepararPorModelo", SepararPorModelo);
  ini.WriteBool(s, "SepararPorAno", SepararPorAno);
  ini.WriteBool(s, "SepararPorMes", sepMes_);
  ini.WriteBool(s, "SepararPorDia", sepDia_);
  ini.WriteString(s, "Download.PathDownload", DownloadDFe.PathDownload);
  ini.WriteBool(s, "Download.SepararPorNome", DownloadDFe.SepararPorNome);
}

void TArquivosConf::LerIni(const rtl::TIniFile& ini) {
  const std::string& s = configuracoes_.SessaoIni();
  if (s.empty()) return;
  // The paths are stored as read; trimming, the closing slash and the default for a blank value
  // come when the getters are next called.
  pathSalvar_ = ini.ReadString(s, "PathSalvar", pathSalvar_);
  pathSchemas_ = ini.ReadString(s, "PathSchemas", pathSchemas_);
  iniServicos_ = ini.ReadString(s, "IniServicos", iniServicos_);
  Salvar = ini.ReadBool(s, "SalvarArq", Salvar);
  AdicionarLiteral = ini.ReadBool(s, "AdicionarLiteral", AdicionarLiteral);
  SepararPorCNPJ = ini.ReadBool(s, "SepararPorCNPJ", SepararPorCNPJ);
  SepararPorIE = ini.ReadBool(s, "SepararPorIE", SepararPorIE);
  SepararPorModelo = ini.ReadBool(s, "SepararPorModelo", SepararPorModelo);
  SepararPorAno = ini.ReadBool(s, "SepararPorAno", SepararPorAno);
  SepararPorMes(ini.ReadBool(s, "SepararPorMes", sepMes_));
  // The day comes after the month so that it prevails: a file with months off and days on ends
  // with both on. In the reverse order both would end off.
  SepararPorDia(ini.ReadBool(s, "SepararPorDia", sepDia_));
  DownloadDFe.PathDownload = ini.ReadString(s, "Download.PathDownload", DownloadDFe.PathDownload);
  DownloadDFe.SepararPorNome = ini.ReadBool(s, "Download.SepararPorNome", DownloadDFe.SepararPorNome);
}

// ---- TRespTecConf ----

void TRespTecConf::GravarIni(rtl::TIniFile& ini, const std::string& sessao) const {
  // The session name arrives as a parameter because this group does not use the owning
  // configuration; without one nothing is written.
  if (sessao.empty()) return;
  ini.WriteInteger(sessao, "IdCSRT", IdCSRT);
  ini.WriteString(sessao, "CSRT", CSRT);
}

void TRespTecConf::LerIni(const rtl::TIniFile& ini, const std::string& sessao) {
  if (sessao.empty()) return;
  IdCSRT = static_cast<int>(ini.ReadInteger(sessao, "IdCSRT", IdCSRT));
  CSRT = ini.ReadString(sessao, "CSRT", CSRT);
}

// ---- TConfiguracoes ----

TConfiguracoes::TConfiguracoes(TDFeSSL* ssl, std::string SessaoIni)
    : geral_(std::make_unique<TGeralConf>(*this)),
      arquivos_(std::make_unique<TArquivosConf>(*this)),
      ssl_(ssl),
      sessaoIni_(std::move(SessaoIni)),
      webServices_(*this),
      certificados_(*this) {}

TConfiguracoes::~TConfiguracoes() = default;

// Each group copies its own values. The SSL object and the session name remain those of this
// object, so the copied settings act on its own connection.
void TConfiguracoes::Assign(const TConfiguracoes& de) {
  geral_->Assign(*de.geral_);
  webServices_.Assign(de.webServices_);
  certificados_.Assign(de.certificados_);
  arquivos_->Assign(*de.arquivos_);
  respTec_.Assign(de.respTec_);
}

void TConfiguracoes::GravarIni(rtl::TIniFile& ini) const {
  geral_->GravarIni(ini);
  webServices_.GravarIni(ini);
  certificados_.GravarIni(ini);
  arquivos_->GravarIni(ini);
  respTec_.GravarIni(ini, sessaoIni_);
}

// The groups are read in turn, and a refused state, time zone or password raises from the middle:
// the groups before it already hold the new values and those after it still hold the old ones.
void TConfiguracoes::LerIni(const rtl::TIniFile& ini) {
  geral_->LerIni(ini);
  webServices_.LerIni(ini);
  certificados_.LerIni(ini);
  arquivos_->LerIni(ini);
  respTec_.LerIni(ini, sessaoIni_);
}

// Loads a service table from a file the caller names. Unlike the web service settings' own
// LerParams, it raises when the file cannot be opened, does not fall back on the embedded table
// and keeps blank lines at the end.
void TConfiguracoes::LerParams(const std::string& NomeArqParams) {
  std::ifstream in(NomeArqParams, std::ios::binary);
  if (!in) throw EFiscDFeException("Arquivo de Parâmetro não encontrado: " + NomeArqParams);
  const std::string texto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  webServices_.Params.clear();
  for (std::string& linha : rtl::Split(texto, '\n')) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    webServices_.Params.push_back(std::move(linha));
  }
}

namespace {

core::SecretCipher CifraDaChave(const std::string& chave) {
  // The AES-256 key is the SHA-256 of the installation key, whatever its length.
  core::SecretCipher::Key k{};
  unsigned int n = 0;
  // SHA-256 writes 32 bytes, which is just the size of an AES-256 key, so an installation key of
  // any length fits.
  EVP_Digest(chave.data(), chave.size(), k.data(), &n, EVP_sha256(), nullptr);
  return core::SecretCipher(k);
}

}  // namespace

std::string TConfiguracoes::CifrarSegredo(const std::string& valor) const {
  // The callers test the key before they write, so this empty result does not replace a password
  // already in the file.
  if (ChaveCryptINI.empty()) return {};
  return CifraDaChave(ChaveCryptINI).Encrypt(valor);
}

std::string TConfiguracoes::DecifrarSegredo(const std::string& guardado) const {
  if (ChaveCryptINI.empty() || guardado.empty()) return {};
  // Two stored forms are accepted, and the text itself tells which one it is. This test must come
  // first, as the older form has no mark to be known by.
  if (core::SecretCipher::IsEncrypted(guardado)) {
    try {
      return CifraDaChave(ChaveCryptINI).Decrypt(guardado);
    } catch (const core::ESecretError&) {
      throw EFiscDFeException(
          "Não foi possível decifrar uma senha das configurações: a chave da instalação não é a que a gravou.");
    }
  }
  // Older files: Base64 of the byte combination under the same key.
  const auto bytes = core::crypto::Base64Decode(guardado);
  // Text that is not Base64 gives an empty password rather than an error, unlike the encrypted
  // form, which raises when it cannot be opened.
  if (!bytes) return {};
  return CifrarComChave(std::string(bytes->begin(), bytes->end()), ChaveCryptINI);
}

}  // namespace nfe
