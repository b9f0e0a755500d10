/*
 * Copies, saves and loads the NF-e settings and works out the folders for notes, voidings and
 * events. Both groups extend a generic one: Assign, GravarIni and LerIni run the generic version
 * first and then handle the NF-e fields, which share one INI section. LerIni offers the current
 * field values as defaults, so a missing key leaves its setting as it was. TConfiguracoesNFe
 * builds the two groups and hands itself to them; through it they reach the INI cipher key and the
 * component's model name.
 */
#include "nfe/services/ConfiguracoesNFe.h"

#include <charconv>
#include <filesystem>

#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

constexpr const char* kNFe = "NFe";

}  // namespace

// Normalizes through a number: " 12 " is trimmed, read as 12 and stored as "000012", while
// "1234567" keeps its seven digits. The whole trimmed text must parse, so "12a", a negative number
// or one too large for long long gives "000000". A text equal to the stored one returns at once;
// that keeps an unset, empty value empty when LerIni finds no key and passes the current value
// back.
void TGeralConfNFe::IdCSC(const std::string& valor) {
  if (valor == idCSC_) return;
  const std::string t = rtl::Trim(valor);
  long long n = 0;
  const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (erro != std::errc() || fim != t.data() + t.size() || n < 0) n = 0;
  std::string texto = std::to_string(n);
  if (texto.size() < 6) texto.insert(0, 6 - texto.size(), '0');
  idCSC_ = texto;
}

void TGeralConfNFe::CSC(const std::string& valor) {
  if (valor != csc_) csc_ = rtl::Trim(valor);
}

void TGeralConfNFe::Assign(const TGeralConf& de) {
  TGeralConf::Assign(de);
  // A source of another settings type still hands over its generic fields; only the NF-e ones
  // below need the cast to succeed.
  const auto* nfe = dynamic_cast<const TGeralConfNFe*>(&de);
  if (nfe == nullptr) return;
  ModeloDF(nfe->ModeloDF());
  VersaoDF = nfe->VersaoDF;
  AtualizarXMLCancelado = nfe->AtualizarXMLCancelado;
  IdCSC(nfe->IdCSC());
  CSC(nfe->CSC());
  VersaoQRCode = nfe->VersaoQRCode;
  CamposFatObrigatorios = nfe->CamposFatObrigatorios;
  ForcarGerarTagRejeicao938 = nfe->ForcarGerarTagRejeicao938;
  ForcarGerarTagRejeicao906 = nfe->ForcarGerarTagRejeicao906;
}

void TGeralConfNFe::GravarIni(rtl::TIniFile& ini) const {
  TGeralConf::GravarIni(ini);
  ini.WriteString(kNFe, "IdCSC", idCSC_);
  // Without a cipher key the code is left out of the INI instead of being written in clear. LerIni
  // tests the same condition, so the object then keeps the CSC it already holds.
  if (!configuracoes_.ChaveCryptINI.empty()) ini.WriteString(kNFe, "CSC", configuracoes_.CifrarSegredo(csc_));
  ini.WriteInteger(kNFe, "ModeloDF", static_cast<int>(modeloDF_));
  ini.WriteInteger(kNFe, "VersaoDF", static_cast<int>(VersaoDF));
  ini.WriteBool(kNFe, "AtualizarXMLCancelado", AtualizarXMLCancelado);
  ini.WriteInteger(kNFe, "VersaoQRCode", static_cast<int>(VersaoQRCode));
  ini.WriteBool(kNFe, "CamposFatObrigatorios", CamposFatObrigatorios);
  // The key differs from the field name. LerIni reads the same key, so the two must change
  // together, and INI files already saved depend on it.
  ini.WriteInteger(kNFe, "TagNT2018005", static_cast<int>(ForcarGerarTagRejeicao938));
  ini.WriteInteger(kNFe, "ForcarGerarTagRejeicao906", static_cast<int>(ForcarGerarTagRejeicao906));
}

void TGeralConfNFe::LerIni(const rtl::TIniFile& ini) {
  TGeralConf::LerIni(ini);
  IdCSC(ini.ReadString(kNFe, "IdCSC", idCSC_));
  if (!configuracoes_.ChaveCryptINI.empty() && ini.ValueExists(kNFe, "CSC"))
    CSC(configuracoes_.DecifrarSegredo(ini.ReadString(kNFe, "CSC", "")));
  // Enumerations are saved as their ordinal numbers, so reordering the enumerators would change
  // the meaning of existing INI files.
  ModeloDF(EnumeradoDoIni(ini.ReadInteger(kNFe, "ModeloDF", static_cast<int>(modeloDF_)), modeloDF_));
  VersaoDF = EnumeradoDoIni(ini.ReadInteger(kNFe, "VersaoDF", static_cast<int>(VersaoDF)), VersaoDF);
  AtualizarXMLCancelado = ini.ReadBool(kNFe, "AtualizarXMLCancelado", AtualizarXMLCancelado);
  VersaoQRCode = EnumeradoDoIni(ini.ReadInteger(kNFe, "VersaoQRCode", static_cast<int>(VersaoQRCode)), VersaoQRCode);
  CamposFatObrigatorios = ini.ReadBool(kNFe, "CamposFatObrigatorios", CamposFatObrigatorios);
  ForcarGerarTagRejeicao938 = EnumeradoDoIni(
      ini.ReadInteger(kNFe, "TagNT2018005", static_cast<int>(ForcarGerarTagRejeicao938)), ForcarGerarTagRejeicao938);
  ForcarGerarTagRejeicao906 =
      EnumeradoDoIni(ini.ReadInteger(kNFe, "ForcarGerarTagRejeicao906", static_cast<int>(ForcarGerarTagRejeicao906)),
                ForcarGerarTagRejeicao906);
}

std::string TArquivosConfNFe::GetPathNFe(rtl::TDateTime Data, const std::string& CNPJ, const std::string& IE,
                                         int Modelo) {
  std::string literal;
  // Only model 0 asks the component, with "NFe" standing in for an empty name. A number other than
  // 55, 65 or 0 leaves the literal empty.
  if (Modelo == 55) literal = "NFe";
  else if (Modelo == 65) literal = "NFCe";
  else if (Modelo == 0) literal = configuracoes_.NomeModeloDFe().empty() ? "NFe" : configuracoes_.NomeModeloDFe();
  return GetPath(PathNFe, literal, CNPJ, IE, Data, literal);
}

std::string TArquivosConfNFe::GetPathInu(const std::string& CNPJ, const std::string& IE) {
  return GetPath(PathInu, "Inu", CNPJ, IE);
}

std::string TArquivosConfNFe::GetPathEvento(TdfTpEvento tipoEvento, const std::string& CNPJ, const std::string& IE,
                                            rtl::TDateTime Data) {
  std::string pasta = GetPath(PathEvento, "Evento", CNPJ, IE, Data);
  if (AdicionarLiteral) {
    // The event type adds one more folder level; a type without a literal stays in the folder
    // GetPath gave.
    const std::string literal = TpEventoToLiteral(tipoEvento);
    if (!literal.empty()) {
      if (pasta.back() != '/') pasta += '/';
      pasta += literal;
      // The error_code overload keeps a failed creation from throwing; the caller gets the path
      // either way.
      std::error_code erro;
      std::filesystem::create_directories(pasta, erro);
    }
  }
  return pasta;
}

void TArquivosConfNFe::Assign(const TArquivosConf& de) {
  TArquivosConf::Assign(de);
  const auto* nfe = dynamic_cast<const TArquivosConfNFe*>(&de);
  if (nfe == nullptr) return;
  EmissaoPathNFe = nfe->EmissaoPathNFe;
  SalvarEvento = nfe->SalvarEvento;
  SalvarApenasNFeProcessadas = nfe->SalvarApenasNFeProcessadas;
  NormatizarMunicipios = nfe->NormatizarMunicipios;
  PathNFe = nfe->PathNFe;
  PathInu = nfe->PathInu;
  PathEvento = nfe->PathEvento;
  PathArquivoMunicipios = nfe->PathArquivoMunicipios;
}

void TArquivosConfNFe::GravarIni(rtl::TIniFile& ini) const {
  TArquivosConf::GravarIni(ini);
  ini.WriteBool(kNFe, "SalvarEvento", SalvarEvento);
  ini.WriteBool(kNFe, "SalvarApenasNFeProcessadas", SalvarApenasNFeProcessadas);
  ini.WriteBool(kNFe, "EmissaoPathNFe", EmissaoPathNFe);
  ini.WriteBool(kNFe, "NormatizarMunicipios", NormatizarMunicipios);
  ini.WriteString(kNFe, "PathNFe", PathNFe);
  ini.WriteString(kNFe, "PathInu", PathInu);
  ini.WriteString(kNFe, "PathEvento", PathEvento);
  ini.WriteString(kNFe, "PathArquivoMunicipios", PathArquivoMunicipios);
}

void TArquivosConfNFe::LerIni(const rtl::TIniFile& ini) {
  TArquivosConf::LerIni(ini);
  SalvarEvento = ini.ReadBool(kNFe, "SalvarEvento", SalvarEvento);
  SalvarApenasNFeProcessadas = ini.ReadBool(kNFe, "SalvarApenasNFeProcessadas", SalvarApenasNFeProcessadas);
  EmissaoPathNFe = ini.ReadBool(kNFe, "EmissaoPathNFe", EmissaoPathNFe);
  NormatizarMunicipios = ini.ReadBool(kNFe, "NormatizarMunicipios", NormatizarMunicipios);
  PathNFe = ini.ReadString(kNFe, "PathNFe", PathNFe);
  PathInu = ini.ReadString(kNFe, "PathInu", PathInu);
  PathEvento = ini.ReadString(kNFe, "PathEvento", PathEvento);
  PathArquivoMunicipios = ini.ReadString(kNFe, "PathArquivoMunicipios", PathArquivoMunicipios);
}

// The typed Geral() and Arquivos() accessors use static_cast, so these members must hold the NF-e
// classes before the accessors are called. The base constructor runs first, when neither NF-e
// group exists yet, and NomeModeloDFe depends on Geral() as well.
TConfiguracoesNFe::TConfiguracoesNFe(TDFeSSL* ssl) : TConfiguracoes(ssl, kNFe) {
  geral_ = std::make_unique<TGeralConfNFe>(*this);
  arquivos_ = std::make_unique<TArquivosConfNFe>(*this);
  WebServices().ResourceName = "FiscNFeServicos";
}

}  // namespace nfe
