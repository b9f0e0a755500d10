#pragma once
// xmlsec1 as the independent judge of the signatures the tests make.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/TestSupport.h"
#include "tests/certificados/CertificadosTeste.h"

namespace nfe_teste {

inline int ExecutarComando(const std::string& comando) {
  return std::system((comando + " >/dev/null 2>&1").c_str());
}

inline bool TemXmlsec() { return ExecutarComando("xmlsec1 --version") == 0; }

// xmlsec1's verdict on the signature of `elemento`, trusting the test CA only.
// xmlsec1 belongs to the test set-up (scripts/setup): without it the check
// fails instead of passing unjudged.
inline testing::AssertionResult XmlsecVerifica(const std::string& xml, const std::string& elemento,
                                               const testing_support::TCadeiaTeste& c = testing_support::CadeiaTeste()) {
  if (!TemXmlsec()) return testing::AssertionFailure() << "xmlsec1 not installed: scripts/setup installs it";
  testing_support::TempDir pasta;
  const std::string arquivo = pasta.File("assinado.xml");
  testing_support::WriteFile(arquivo, xml);
  if (ExecutarComando("xmlsec1 --verify --trusted-pem " + c.ArquivoCaPem + " --id-attr:Id " + elemento + " " +
                      arquivo) == 0)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "xmlsec1 --verify refused the signature of " << elemento;
}

}  // namespace nfe_teste
