#pragma once
// Settings of the NF-e component: the generic groups with the NF-e general
// group (model, layout, NFC-e security code, writer switches) and the NF-e
// file group (folders of notes, number voidings and events).

#include "nfe/services/Configuracoes.h"

namespace nfe {

class TGeralConfNFe : public TGeralConf {
public:
  using TGeralConf::TGeralConf;

  TdfModeloDF ModeloDF() const { return modeloDF_; }
  void ModeloDF(TdfModeloDF valor) { modeloDF_ = valor; }
  int ModeloDFCodigo() const { return std::stoi(ModeloDFToStr(modeloDF_)); }
  TdfVersaoDF VersaoDF = TdfVersaoDF::ve400;
  bool AtualizarXMLCancelado = false;
  const std::string& IdCSC() const { return idCSC_; }
  // Six digits, zero-padded; a text that is no number gives six zeros.
  void IdCSC(const std::string& valor);
  // The NFC-e security code: a secret, stored trimmed.
  const std::string& CSC() const { return csc_; }
  void CSC(const std::string& valor);
  TdfVersaoQrCode VersaoQRCode = TdfVersaoQrCode::veqr200;
  bool CamposFatObrigatorios = true;
  TForcarGeracaoTag ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtNunca;
  TForcarGeracaoTag ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtNunca;

  void Assign(const TGeralConf& de) override;
  void GravarIni(rtl::TIniFile& ini) const override;
  void LerIni(const rtl::TIniFile& ini) override;

private:
  TdfModeloDF modeloDF_ = TdfModeloDF::moNFe;
  std::string idCSC_, csc_;
};

class TArquivosConfNFe : public TArquivosConf {
public:
  using TArquivosConf::TArquivosConf;

  bool EmissaoPathNFe = false;
  bool SalvarEvento = false;
  bool SalvarApenasNFeProcessadas = false;
  bool NormatizarMunicipios = false;
  std::string PathNFe, PathInu, PathEvento, PathArquivoMunicipios;

  // Folder of a note: "NFe" for model 55, "NFCe" for 65, the component's model for 0.
  std::string GetPathNFe(rtl::TDateTime Data = {}, const std::string& CNPJ = {}, const std::string& IE = {},
                         int Modelo = 0);
  std::string GetPathInu(const std::string& CNPJ = {}, const std::string& IE = {});
  std::string GetPathEvento(TdfTpEvento tipoEvento, const std::string& CNPJ = {}, const std::string& IE = {},
                            rtl::TDateTime Data = {});

  void Assign(const TArquivosConf& de) override;
  void GravarIni(rtl::TIniFile& ini) const override;
  void LerIni(const rtl::TIniFile& ini) override;
};

class TConfiguracoesNFe : public TConfiguracoes {
public:
  explicit TConfiguracoesNFe(TDFeSSL* ssl = nullptr);

  TGeralConfNFe& Geral() { return static_cast<TGeralConfNFe&>(*geral_); }
  const TGeralConfNFe& Geral() const { return static_cast<const TGeralConfNFe&>(*geral_); }
  TArquivosConfNFe& Arquivos() { return static_cast<TArquivosConfNFe&>(*arquivos_); }
  const TArquivosConfNFe& Arquivos() const { return static_cast<const TArquivosConfNFe&>(*arquivos_); }

  std::string NomeModeloDFe() const override { return ModeloDFToPrefixo(Geral().ModeloDF()); }
};

}  // namespace nfe
