#pragma once
// Base of the fiscal-document components: owns the settings, the SSL facade
// and the services table (the INI text that maps a model, a state or
// authoriser, an environment and a service with its layout version to an
// address), finds schema files by name and version, saves XML files, and
// offers the log and error exits of the web-service layer.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "nfe/model/FiscDFeException.h"
#include "nfe/services/Configuracoes.h"
#include "nfe/services/DFeSSL.h"
#include "platform/rtl/IniFile.h"

namespace nfe {

class TFiscDFe {
public:
  TFiscDFe();
  virtual ~TFiscDFe();
  TFiscDFe(const TFiscDFe&) = delete;
  TFiscDFe& operator=(const TFiscDFe&) = delete;

  TConfiguracoes& Configuracoes() { return *configuracoes_; }
  TDFeSSL& SSL() { return ssl_; }

  // The log handler gets each line; setting Tratado makes an error silent.
  std::function<void(const std::string& ALogLine, bool& Tratado)> OnGerarLog;
  // A transport of the caller's own in place of the facade's.
  std::function<void(const std::string& Dados, const std::string& URL, const std::string& SoapAction,
                     const std::string& MimeType, std::string& Resposta, long& HTTPResultCode,
                     int& InternalErrorCode)>
      OnTransmit;
  // Told of a failed transmission; it may ask for another try or treat it.
  std::function<void(long HttpError, int InternalError, const std::string& URL, const std::string& DadosEnviados,
                     const std::string& SoapAction, bool& Retentar, bool& Tratado)>
      OnTransmitError;

  // Loads the services table from WebServices.Params (filling them first when
  // empty); with SeNecessario nothing happens once it is loaded.
  void CarregarParamsServicos(bool SeNecessario = true);

  // The address of a service: the section ModeloDFe_UF_(P|H), following
  // "Usar" redirections; Versao comes back as the version found.
  void LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF, TdfTipoAmbiente TipoAmbiente,
                          const std::string& NomeServico, double& Versao, std::string& URL, std::string& Servico,
                          std::string& SoapAction);
  void LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF, TdfTipoAmbiente TipoAmbiente,
                          const std::string& NomeServico, double& Versao, std::string& URL);
  // The lookup inside one section: the exact version, or the highest below it.
  void LerServicoChaveDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                               std::string& URL);
  double LerVersaoDeParams(const std::string& ModeloDFe, const std::string& UF, TdfTipoAmbiente TipoAmbiente,
                           const std::string& NomeServico, double VersaoBase);
  std::string LerURLDeParams(const std::string& ModeloDFe, const std::string& UF, TdfTipoAmbiente TipoAmbiente,
                             const std::string& NomeServico, double VersaoBase);

  // The address's scheme, host and port are those of an address of the
  // services table (the only servers the component talks to).
  bool EnderecoDosServicos(const std::string& URL);

  // The schema file Nome_vX.XX.xsd of the schema folder: the exact version, or
  // the highest below it; Versao comes back as the version found (0: none).
  std::string LocalizarArquivoSchema(const std::string& Nome, double& Versao);
  static std::string VersaoDoSchema(const std::string& NomeArquivo);
  static std::string VersaoParaTexto(double Versao);
  static double TextoParaVersao(const std::string& Texto);
  // The schema name of a service; none in the base.
  virtual std::string SchemaDoLayout(const std::string& NomeServico) const;
  virtual std::string GetNomeModeloDFe() const { return {}; }
  virtual std::string GetNameSpaceURI() const { return {}; }

  // Saves an XML text, in UTF-8 with its declaration; the folder is the one
  // of NomeArquivo, else aPath, else Arquivos.PathSalvar.
  bool Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML, const std::string& aPath = {},
              bool ConteudoEhUTF8 = true);

  void FazerLog(const std::string& Msg, bool& Tratado);
  // Logs "ERRO: " + the message and raises EFiscDFeException unless the log
  // handler marked it handled.
  void GerarException(const std::string& Msg, const std::exception* E = nullptr);

protected:
  // Replaces the settings object (the NF-e component makes its own).
  void NovaConfiguracao(std::unique_ptr<TConfiguracoes> configuracoes);

private:
  TDFeSSL ssl_;
  std::unique_ptr<TConfiguracoes> configuracoes_;
  rtl::TIniFile servicos_ = rtl::TIniFile::FromText({});
  bool servicosCarregados_ = false;
  std::vector<std::string> paramsCarregados_;  // the table servicos_ was built from
  std::vector<std::string> schemas_;
  std::string pastaSchemas_;
};

}  // namespace nfe
