#pragma once
// What the tests of the component's operations share: a component set up
// for SP homologation against the authority's stand-in, with the test
// certificate, the official schemas and a folder of its own; notes made from
// the base note.

#include <gtest/gtest.h>

#include <string>

#include "nfe/model/FusoHorario.h"
#include "nfe/model/tests/NotaBase.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/tests/Xmlsec.h"
#include "tests/TestSupport.h"
#include "tests/certificados/CertificadosTeste.h"
#include "tests/sefaz/ServidorSefaz.h"

namespace nfe_teste {

class ComponenteTeste : public testing::Test {
protected:
  void SetUp() override {
    if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
    DefinirFusoHorario({TTimeZoneModoDeteccao::tzUF, ""});
    TConfiguracoesNFe& conf = nfe_.Configuracoes();
    conf.WebServices().UF("SP");
    conf.WebServices().Ambiente = TdfTipoAmbiente::taHomologacao;
    conf.WebServices().TimeOut(5000);
    conf.WebServices().Tentativas(2);
    conf.WebServices().Params = sefaz_.Servicos("NFe_SP_H");
    conf.Certificados().DadosPFX(testing_support::CadeiaTeste().Pfx);
    conf.Certificados().Senha(testing_support::CadeiaTeste().Senha);
    conf.Arquivos().PathSchemas(testing_support::NfeSchemasDir().string());
    conf.Arquivos().PathSalvar(pasta_.Path().string());
    conf.Arquivos().Salvar = true;
    nfe_.SSL().CaArquivo = testing_support::CadeiaTeste().ArquivoCaPem;
  }

  // The base note, numbered, in homologation.
  NotaFiscal& NovaNota(int nNF) {
    NotaFiscal& nota = nfe_.NotasFiscais().Add();
    PreencherNota(nota.NFe());
    nota.NFe().Ide.nNF = nNF;
    nota.NFe().Ide.cNF = 10000000 + nNF;
    nota.NFe().Ide.tpAmb = TdfTipoAmbiente::taHomologacao;
    return nota;
  }

  testing_support::TempDir pasta_;
  testing_sefaz::TServidorSefaz sefaz_;
  TFiscNFe nfe_;
};

}  // namespace nfe_teste
