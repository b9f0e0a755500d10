/*
 * Fills the NF-e component from the company's row and asks the state service for its status
 * through it. LerConfiguracao has to run first: it reads the row of the logged-in company, hands
 * it to CopiarConfiguracaoNFe and keeps any failure as text. StatusServico raises that text
 * instead of sending a request, so a component left half configured by a failed load is not used
 * for one.
 */
#include "core/StatusNFe.h"

#include <stdexcept>

#include "core/InstallationSettings.h"
#include "core/SecretCipher.h"
#include "core/dm.h"
#include "nfe/model/VocabularioNFe.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/NFeStatusServico.h"
#include "nfe/services/WebServices.h"
#include "platform/db/Query.h"
#include "platform/rtl/Strings.h"

namespace core {

namespace {

using nfe::TdfTipoEmissao;

// The states whose contingency runs on the virtual authority of RS.
bool ContingenciaSVCRS(int cUF) {
  for (int uf : {13, 15, 21, 22, 24, 26, 29, 32, 41, 50, 51, 52})
    if (uf == cUF) return true;
  // A code outside the list, 35 for example, makes the caller choose teSVCAN.
  return false;
}

std::string Texto(const db::TDataSet& d, const char* campo) { return rtl::Trim(d.FieldByName(campo).AsString()); }

}  // namespace

void CopiarConfiguracaoNFe(const db::TDataSet& contribuinte, nfe::TFiscNFe& componente, const SecretCipher& cifra) {
  nfe::TConfiguracoesNFe& c = componente.Configuracoes();
  c.Certificados().ArquivoPFX(Texto(contribuinte, "CERTIFICADO_CAMINHO"));
  // Read without the trimming of Texto, so the stored text reaches Decrypt unchanged. A failure
  // here leaves the settings below as they were before the call.
  c.Certificados().Senha(cifra.Decrypt(contribuinte.FieldByName("CERTIFICADO_SENHA").AsString()));
  c.Certificados().NumeroSerie(Texto(contribuinte, "CERTIFICADO_SERIE"));
  c.Geral().RetirarAcentos = false;
  c.Geral().FormatoAlerta("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
  c.Geral().ModeloDF(contribuinte.FieldByName("CERTIFICADO_MODELODF").AsInteger() == 1 ? nfe::TdfModeloDF::moNFCe
                                                                                       : nfe::TdfModeloDF::moNFe);
  // The column holds a position, not a version number: 2 means 3.10, and 3 or any other unlisted
  // value means 4.00.
  switch (contribuinte.FieldByName("CERTIFICADO_VERSAODF").AsInteger()) {
    case 0: c.Geral().VersaoDF = nfe::TdfVersaoDF::ve200; break;
    case 1: c.Geral().VersaoDF = nfe::TdfVersaoDF::ve300; break;
    case 2: c.Geral().VersaoDF = nfe::TdfVersaoDF::ve310; break;
    default: c.Geral().VersaoDF = nfe::TdfVersaoDF::ve400; break;
  }
  c.Geral().IdCSC(Texto(contribuinte, "CERTIFICADO_ID_TOKEN"));
  c.Geral().CSC(cifra.Decrypt(contribuinte.FieldByName("CERTIFICADO_ID_CSC").AsString()));
  c.Geral().Salvar = false;
  c.WebServices().UF(rtl::UpperCase(Texto(contribuinte, "UF")));
  // The contingency form depends on the state just set.
  switch (contribuinte.FieldByName("CERTIFICADO_FORMAEMISSAO").AsInteger()) {
    case 0: c.Geral().FormaEmissao = TdfTipoEmissao::teNormal; break;
    case 1:
      c.Geral().FormaEmissao =
          ContingenciaSVCRS(c.WebServices().UFCodigo()) ? TdfTipoEmissao::teSVCRS : TdfTipoEmissao::teSVCAN;
      break;
    // Another value keeps the form already set, which is contingency if no earlier load changed
    // it.
    default: break;
  }
  // The stored 1 is the test environment, the reverse of the tpAmb field of the NF-e layout, where
  // 1 is production. Any other value selects production.
  c.WebServices().Ambiente = contribuinte.FieldByName("CERTIFICADO_AMBIENTE").AsInteger() == 1
                                 ? nfe::TdfTipoAmbiente::taHomologacao
                                 : nfe::TdfTipoAmbiente::taProducao;
  c.WebServices().AguardarConsultaRet = 5000;
  c.WebServices().Tentativas(5);
  c.WebServices().IntervaloTentativas(1000);
  c.Arquivos().PathSalvar("");
  c.Arquivos().PathSchemas(Texto(contribuinte, "CERTIFICADO_PATHSCHEMA"));
}

TStatusNFe::TStatusNFe(Tdm& dm) : dm_(dm), componente_(std::make_unique<nfe::TFiscNFe>()) {
  // Until the first load the component issues in contingency.
  componente_->Configuracoes().Geral().FormaEmissao = TdfTipoEmissao::teContingencia;
}

// Defined here because the header only declares nfe::TFiscNFe, and the unique_ptr needs the
// complete type to delete it.
TStatusNFe::~TStatusNFe() = default;

void TStatusNFe::LerConfiguracao() {
  // Cleared first, so a good reload lifts the refusal left by an earlier failure.
  erroConfiguracao_.clear();
  try {
    db::TQuery contribuinte(dm_.RESTDataBase, "Contribuinte");
    contribuinte.SetSQL("SELECT * FROM CONTRIBUINTE WHERE ID = :ID");
    contribuinte.ParamByName("ID").SetAsInteger(dm_.FEmpresa);
    contribuinte.Open();
    if (contribuinte.IsEmpty()) throw std::runtime_error("Empresa " + std::to_string(dm_.FEmpresa) + " não encontrada.");
    CopiarConfiguracaoNFe(contribuinte, *componente_, InstallationSettings::Current().ProfileCipher());
  } catch (const std::exception& e) {
    erroConfiguracao_ = std::string("Configuração da NF-e não carregada: ") + e.what();
  }
}

bool TStatusNFe::StatusServico(std::string& xMotivo) {
  // The text is not cleared by raising it: each request fails the same way until LerConfiguracao
  // succeeds.
  if (!erroConfiguracao_.empty()) throw std::runtime_error(erroConfiguracao_);
  nfe::TNFeStatusServico& status = componente_->WebServices().StatusServico();
  const bool respondeu = status.Executar();
  // Copied even when Executar returned false, so the caller has the component's reason in both
  // cases.
  xMotivo = status.xMotivo;
  return respondeu;
}

}  // namespace core
