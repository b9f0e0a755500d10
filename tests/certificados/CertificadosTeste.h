#pragma once
// Certificates for the signing and transport tests, generated once per test
// process and never committed: a CA and, signed by it, an ICP-like company
// certificate whose subject carries the CNPJ ("EMPRESA TESTE LTDA:<CNPJ>"),
// as an ICP-Brasil certificate does.

#include <string>

namespace testing_support {

struct TCadeiaTeste {
  std::string CNPJ;         // of the company certificate
  std::string Senha;        // of the PFX
  std::string Pfx;          // PKCS#12 bytes: company key and certificate with the CA
  std::string CertPem;      // the company certificate
  std::string KeyPem;       // its private key
  std::string CaPem;        // the CA certificate
  std::string PastaArquivos;  // where the files below live for the whole run
  std::string ArquivoPfx, ArquivoCertPem, ArquivoKeyPem, ArquivoCaPem;
};

// The default chain, CNPJ 11222333000181.
const TCadeiaTeste& CadeiaTeste();
// A second, unrelated chain with another CNPJ (11444777000161) and CA.
const TCadeiaTeste& OutraCadeiaTeste();
// An expired company certificate under the default CA.
const TCadeiaTeste& CadeiaVencida();
// A server certificate under the default CA for 127.0.0.1 and localhost
// (CertPem, KeyPem and their files; CaPem the CA that the clients trust).
const TCadeiaTeste& ServidorTeste();
// The same names under the unrelated CA: a server no client should trust.
const TCadeiaTeste& ServidorNaoConfiavel();
// A server certificate of the default CA for another host name only.
const TCadeiaTeste& ServidorOutroNome();

}  // namespace testing_support
