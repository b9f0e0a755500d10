#pragma once
// Settings of the fiscal-document components, in five groups: general
// behaviour and libraries, web-service transport and the services table, the
// certificate, files and folders, and the technical-responsible code. Setters
// that the SSL facade depends on hand their value to it at once. The groups
// are parts of one settings object and are kept together here.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nfe/model/FusoHorario.h"
#include "nfe/model/VocabularioEventos.h"
#include "nfe/model/VocabularioNFe.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/IniFile.h"

namespace nfe {

class TDFeSSL;
class TConfiguracoes;

enum class TSSLLib : std::uint8_t { libNone, libOpenSSL, libCapicom, libCapicomDelphiSoap, libWinCrypt, libCustom };
enum class TSSLCryptLib : std::uint8_t { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };
enum class TSSLHttpLib : std::uint8_t { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
enum class TSSLXmlSignLib : std::uint8_t { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };
enum class TSSLType : std::uint8_t { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_TLSv1_3, LT_SSHv2 };
enum class TTagOrdenacaoPath : std::uint8_t { opNenhum, opCNPJ, opModelo, opData, opLiteral, opIE };

// An enumeration the settings file stores as its ordinal; a number outside
// 0..255 keeps the value already held.
template <class E>
E EnumeradoDoIni(long long valor, E atual) {
  return valor < 0 || valor > 255 ? atual : static_cast<E>(valor);
}

// The byte combination of older settings files: XOR with the key byte unless
// both bytes are equal; applying it twice gives the value back.
std::string CifrarComChave(const std::string& valor, const std::string& chave);

class TGeralConf {
public:
  explicit TGeralConf(TConfiguracoes& configuracoes) : configuracoes_(configuracoes) {}
  virtual ~TGeralConf() = default;

  TSSLLib SSLLib() const { return sslLib_; }
  void SSLLib(TSSLLib valor);
  TSSLCryptLib SSLCryptLib() const { return sslCryptLib_; }
  void SSLCryptLib(TSSLCryptLib valor);
  TSSLHttpLib SSLHttpLib() const { return sslHttpLib_; }
  void SSLHttpLib(TSSLHttpLib valor);
  TSSLXmlSignLib SSLXmlSignLib() const { return sslXmlSignLib_; }
  void SSLXmlSignLib(TSSLXmlSignLib valor);

  TdfTipoEmissao FormaEmissao = TdfTipoEmissao::teNormal;
  int FormaEmissaoCodigo() const;
  bool Salvar = true;
  bool ExibirErroSchema = true;
  // The configured template when it holds a placeholder, else the default.
  std::string FormatoAlerta() const;
  void FormatoAlerta(const std::string& valor) { formatoAlerta_ = valor; }
  bool RetirarAcentos = true;
  bool RetirarEspacos = true;
  bool IdentarXML = false;
  bool ValidarDigest = true;

  virtual void Assign(const TGeralConf& de);
  virtual void GravarIni(rtl::TIniFile& ini) const;
  virtual void LerIni(const rtl::TIniFile& ini);

protected:
  TConfiguracoes& configuracoes_;

private:
  void RecalcularSSLLib();
  TSSLLib sslLib_ = TSSLLib::libNone;
  TSSLCryptLib sslCryptLib_ = TSSLCryptLib::cryNone;
  TSSLHttpLib sslHttpLib_ = TSSLHttpLib::httpNone;
  TSSLXmlSignLib sslXmlSignLib_ = TSSLXmlSignLib::xsNone;
  bool ajustandoLib_ = false;
  std::string formatoAlerta_;
};

class TWebServicesConf {
public:
  explicit TWebServicesConf(TConfiguracoes& configuracoes) : configuracoes_(configuracoes) {}

  const std::string& UF() const { return uf_; }
  // One of the 27 state letters, exactly; anything else raises EFiscDFeException.
  void UF(const std::string& valor);
  int UFCodigo() const { return ufCodigo_; }
  TdfTipoAmbiente Ambiente = TdfTipoAmbiente::taHomologacao;
  int AmbienteCodigo() const;
  bool Visualizar = false;
  const std::string& ProxyHost() const { return proxyHost_; }
  void ProxyHost(const std::string& valor);
  const std::string& ProxyPort() const { return proxyPort_; }
  void ProxyPort(const std::string& valor);
  const std::string& ProxyUser() const { return proxyUser_; }
  void ProxyUser(const std::string& valor);
  const std::string& ProxyPass() const { return proxyPass_; }
  void ProxyPass(const std::string& valor);
  unsigned AguardarConsultaRet = 0;
  int Tentativas() const { return tentativas_; }
  void Tentativas(int valor) { tentativas_ = valor <= 0 ? 5 : valor; }
  unsigned IntervaloTentativas() const { return intervaloTentativas_; }
  void IntervaloTentativas(unsigned valor) { intervaloTentativas_ = valor <= 1000 ? 1000 : valor; }
  bool AjustaAguardaConsultaRet = false;
  bool Salvar = false;
  std::vector<std::string> Params;  // the services table, one line an item
  int TimeOut() const { return timeOut_; }
  void TimeOut(int valor);
  bool TimeOutPorThread() const { return timeOutPorThread_; }
  void TimeOutPorThread(bool valor);
  TSSLType SSLType() const { return sslType_; }
  void SSLType(TSSLType valor);
  const TFusoHorario& TimeZoneConf() const { return fuso_; }
  // tzManual takes a six-character offset ("-03:00"), or the computer's when
  // none is given; the other modes clear the text. A bad text raises.
  void TimeZoneConf(TTimeZoneModoDeteccao modo, const std::string& texto = {});
  // The present moment on the state's wall clock by the time-zone setting:
  // the "now" of every document, request and file name of the services.
  rtl::TDateTime Agora() const { return AgoraNoFuso(fuso_, ufCodigo_); }
  std::string ResourceName = "FiscServicos";
  std::string QuebradeLinha = "|";

  // The services table text: the file Arquivos.IniServicos when it names one
  // with content, else the table built into the program.
  void LerParams();
  bool LerParamsArquivo();
  void LerParamsRecurso();
  // Params still hold what LerParams read, and its source has changed since
  // (the file put, changed or removed): the table is to be read again.
  // A table the caller gave is never out of date.
  bool ParamsDesatualizados() const;

  void Assign(const TWebServicesConf& de);
  void GravarIni(rtl::TIniFile& ini) const;
  void LerIni(const rtl::TIniFile& ini);

private:
  TConfiguracoes& configuracoes_;
  std::string uf_ = "SP";
  int ufCodigo_ = 35;
  std::string proxyHost_, proxyPort_, proxyUser_, proxyPass_;
  int tentativas_ = 5;
  unsigned intervaloTentativas_ = 1000;
  int timeOut_ = 5000;
  bool timeOutPorThread_ = false;
  TSSLType sslType_ = TSSLType::LT_TLSv1_2;
  TFusoHorario fuso_;
  // What LerParams read, and the file as it stood then.
  std::vector<std::string> lidos_;
  std::string arquivoLido_, estadoArquivoLido_;
};

class TCertificadosConf {
public:
  explicit TCertificadosConf(TConfiguracoes& configuracoes) : configuracoes_(configuracoes) {}

  const std::string& NumeroSerie() const { return numeroSerie_; }
  void NumeroSerie(const std::string& valor);
  // Kept scrambled in memory; the plain value goes to the SSL facade.
  std::string Senha() const;
  void Senha(const std::string& valor);
  const std::string& ArquivoPFX() const { return arquivoPFX_; }
  void ArquivoPFX(const std::string& valor);
  const std::string& DadosPFX() const { return dadosPFX_; }
  void DadosPFX(const std::string& valor);
  const std::string& URLPFX() const { return urlPFX_; }
  void URLPFX(const std::string& valor);
  // The authorities the servers' certificates are checked against besides
  // the system's: a certificate file or a folder of them.
  const std::string& CaArquivo() const { return caArquivo_; }
  void CaArquivo(const std::string& valor);
  bool VerificarValidade = true;

  void Assign(const TCertificadosConf& de);
  void GravarIni(rtl::TIniFile& ini) const;
  void LerIni(const rtl::TIniFile& ini);

private:
  TConfiguracoes& configuracoes_;
  std::string numeroSerie_, senha_, chaveSenha_, arquivoPFX_, dadosPFX_, urlPFX_, caArquivo_;
};

class TArquivosConf {
public:
  explicit TArquivosConf(TConfiguracoes& configuracoes) : configuracoes_(configuracoes) {}
  virtual ~TArquivosConf() = default;

  // Empty folders read as the data folder followed by "Docs" and "Schemas",
  // fixed into the setting the first time; always with a final delimiter.
  std::string PathSalvar();
  void PathSalvar(const std::string& valor) { pathSalvar_ = valor; }
  std::string PathSchemas();
  void PathSchemas(const std::string& valor) { pathSchemas_ = valor; }
  std::string IniServicos();
  void IniServicos(const std::string& valor) { iniServicos_ = valor; }
  bool Salvar = true;
  bool AdicionarLiteral = false;
  bool SepararPorCNPJ = false, SepararPorIE = false, SepararPorModelo = false, SepararPorAno = false;
  bool SepararPorMes() const { return sepMes_; }
  void SepararPorMes(bool valor);
  bool SepararPorDia() const { return sepDia_; }
  void SepararPorDia(bool valor);
  std::vector<TTagOrdenacaoPath> OrdenacaoPath;
  struct TDownloadConf {
    std::string PathDownload;
    bool SepararPorNome = false;
  } DownloadDFe;

  // The folder of a document under APath (PathSalvar when empty), by the
  // order of OrdenacaoPath; created when missing.
  std::string GetPath(const std::string& APath, const std::string& ALiteral, const std::string& CNPJ = {},
                      const std::string& IE = {}, rtl::TDateTime Data = {}, const std::string& ModeloDescr = {});
  // Folders of downloaded documents and events: DownloadDFe.PathDownload
  // (PathSalvar when empty), with a folder of the sender's name when
  // SepararPorNome asks for one.
  std::string GetPathDownload(const std::string& xNome, const std::string& CNPJ, const std::string& IE,
                              rtl::TDateTime Data);
  std::string GetPathDownloadEvento(TdfTpEvento tipoEvento, const std::string& xNome, const std::string& CNPJ,
                                    const std::string& IE, rtl::TDateTime Data);

  virtual void Assign(const TArquivosConf& de);
  virtual void GravarIni(rtl::TIniFile& ini) const;
  virtual void LerIni(const rtl::TIniFile& ini);

protected:
  TConfiguracoes& configuracoes_;

private:
  std::string BaseDownload(const std::string& xNome);
  std::string pathSalvar_, pathSchemas_, iniServicos_;
  bool sepMes_ = false, sepDia_ = false;
};

class TRespTecConf {
public:
  int IdCSRT = 0;
  std::string CSRT;
  void Assign(const TRespTecConf& de) {
    IdCSRT = de.IdCSRT;
    CSRT = de.CSRT;
  }
  void GravarIni(rtl::TIniFile& ini, const std::string& sessao) const;
  void LerIni(const rtl::TIniFile& ini, const std::string& sessao);
};

class TConfiguracoes {
public:
  // ssl: the facade of the owning component, or null for settings on their own.
  explicit TConfiguracoes(TDFeSSL* ssl = nullptr, std::string SessaoIni = {});
  virtual ~TConfiguracoes();
  TConfiguracoes(const TConfiguracoes&) = delete;
  TConfiguracoes& operator=(const TConfiguracoes&) = delete;

  TGeralConf& Geral() { return *geral_; }
  const TGeralConf& Geral() const { return *geral_; }
  TWebServicesConf& WebServices() { return webServices_; }
  const TWebServicesConf& WebServices() const { return webServices_; }
  TCertificadosConf& Certificados() { return certificados_; }
  const TCertificadosConf& Certificados() const { return certificados_; }
  TArquivosConf& Arquivos() { return *arquivos_; }
  const TArquivosConf& Arquivos() const { return *arquivos_; }
  TRespTecConf& RespTec() { return respTec_; }
  const TRespTecConf& RespTec() const { return respTec_; }

  const std::string& SessaoIni() const { return sessaoIni_; }
  // The installation key under which the secrets of the INI are encrypted
  // (AES-256-GCM); without it no secret is written.
  std::string ChaveCryptINI;
  TDFeSSL* SSL() const { return ssl_; }
  // The model name of the owning component ("NFe"), for folders.
  virtual std::string NomeModeloDFe() const { return {}; }

  virtual void Assign(const TConfiguracoes& de);
  void GravarIni(rtl::TIniFile& ini) const;
  void LerIni(const rtl::TIniFile& ini);
  // The file's text becomes the services table; a missing file raises.
  void LerParams(const std::string& NomeArqParams);

  // A secret as the INI keeps it, and back (older files' values included).
  std::string CifrarSegredo(const std::string& valor) const;
  std::string DecifrarSegredo(const std::string& guardado) const;

protected:
  std::unique_ptr<TGeralConf> geral_;
  std::unique_ptr<TArquivosConf> arquivos_;

private:
  TDFeSSL* ssl_;
  std::string sessaoIni_;
  TWebServicesConf webServices_;
  TCertificadosConf certificados_;
  TRespTecConf respTec_;
};

}  // namespace nfe
