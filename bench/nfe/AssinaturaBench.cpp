// Signing the 50-item note: write + sign + serialise beside the bare OpenSSL
// RSA-2048 signing rate of the same run (the RSA operation is the limit), each
// half of it on its own beside the same baseline, and
// signing with schema validation beside validation alone (the note is parsed
// once, by the validator).

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <chrono>
#include <ctime>
#include <sstream>
#include <string>

#include "nfe/model/FusoHorario.h"
#include "nfe/model/NFeW.h"
#include "bench/ThreadCpuTime.h"
#include "bench/nfe/Nota50Itens.h"
#include "nfe/services/DFeSSL.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "tests/TestSupport.h"
#include "tests/certificados/CertificadosTeste.h"

namespace {

using namespace nfe_teste;
using nfe_bench::NotaDe50Itens;

void Configurar(nfe::TDFeSSL& ssl) {
  const auto& c = testing_support::CadeiaTeste();
  ssl.DadosPFX(c.Pfx);
  ssl.Senha(c.Senha);
  ssl.CarregarCertificado();
}

// Signatures per second of the bare RSA-2048 operation on a SignedInfo-sized text.
double TaxaRSA(double segundosMinimos) {
  const auto& c = testing_support::CadeiaTeste();
  BIO* bio = BIO_new_mem_buf(c.KeyPem.data(), static_cast<int>(c.KeyPem.size()));
  EVP_PKEY* chave = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  const std::string signedInfo(660, 'x');
  unsigned char assinatura[512];
  long n = 0;
  const double inicio = bench::ThreadCpuSeconds();
  double segundos = 0;
  do {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    std::size_t tamanho = sizeof assinatura;
    EVP_DigestSignInit(md, nullptr, EVP_sha1(), nullptr, chave);
    EVP_DigestSign(md, assinatura, &tamanho, reinterpret_cast<const unsigned char*>(signedInfo.data()),
                   signedInfo.size());
    EVP_MD_CTX_free(md);
    benchmark::DoNotOptimize(assinatura);
    ++n;
    segundos = bench::ThreadCpuSeconds() - inicio;
  } while (segundos < segundosMinimos);
  EVP_PKEY_free(chave);
  return static_cast<double>(n) / segundos;
}

// Runs `passo` for half a second per iteration, alternating with the RSA
// baseline so that both see the same machine, and reports the rate of
// `passo` under `nome` beside the bare RSA-2048 rate.
template <class Passo>
void MedirContraRSA(benchmark::State& state, const char* nome, Passo passo) {
  long vezes = 0;
  double segundos = 0, rsa = 0;
  for (auto _ : state) {
    rsa += TaxaRSA(0.5);
    const double inicio = bench::ThreadCpuSeconds();
    do {
      passo();
      ++vezes;
    } while (bench::ThreadCpuSeconds() - inicio < 0.5);
    segundos += bench::ThreadCpuSeconds() - inicio;
  }
  rsa /= static_cast<double>(state.iterations());
  const double taxa = static_cast<double>(vezes) / segundos;
  state.counters[nome] = taxa;
  state.counters["RSA-2048/s"] = rsa;
  state.counters["razao"] = taxa / rsa;
}

void BM_EscreverAssinarSerializar_NFe50Itens(benchmark::State& state) {
  TNFe n;
  NotaDe50Itens(n);
  n.Signature = nfe::TSignature();  // the facade writes the real one
  TNFeW w(n);
  nfe::TDFeSSL ssl;
  Configurar(ssl);
  MedirContraRSA(state, "notas assinadas/s", [&] {
    w.GerarXml();
    std::string assinada = ssl.Assinar(w.Gerador.ArquivoFormatoXML, "NFe", "infNFe");
    benchmark::DoNotOptimize(assinada.data());
  });
}
BENCHMARK(BM_EscreverAssinarSerializar_NFe50Itens)->Unit(benchmark::kMillisecond)->Iterations(4);

// The two halves of that path on their own, beside the same baseline: what
// the writer costs, and what signing a written note costs (RSA included).
void BM_SoEscrever_NFe50Itens(benchmark::State& state) {
  TNFe n;
  NotaDe50Itens(n);
  n.Signature = nfe::TSignature();
  TNFeW w(n);
  MedirContraRSA(state, "notas escritas/s", [&] {
    w.GerarXml();
    benchmark::DoNotOptimize(w.Gerador.ArquivoFormatoXML.data());
  });
}
BENCHMARK(BM_SoEscrever_NFe50Itens)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_SoAssinar_NFe50Itens(benchmark::State& state) {
  TNFe n;
  NotaDe50Itens(n);
  n.Signature = nfe::TSignature();
  TNFeW w(n);
  w.GerarXml();
  nfe::TDFeSSL ssl;
  Configurar(ssl);
  MedirContraRSA(state, "notas assinadas/s", [&] {
    std::string assinada = ssl.Assinar(w.Gerador.ArquivoFormatoXML, "NFe", "infNFe");
    benchmark::DoNotOptimize(assinada.data());
  });
}
BENCHMARK(BM_SoAssinar_NFe50Itens)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_AssinarEValidar_NFe50Itens(benchmark::State& state) {
  const std::string pasta = testing_support::NfeSchemasDir().string();
  if (pasta.empty()) {
    state.SkipWithError("NF-e schemas not found: set TRUMO_SCHEMAS");
    return;
  }
  TNFe n;
  NotaDe50Itens(n);
  n.Signature = nfe::TSignature();  // the facade writes the real one
  TNFeW w(n);
  w.GerarXml();
  nfe::TDFeSSL ssl;
  Configurar(ssl);
  ssl.PathSchemas = pasta;
  std::string erros;
  const std::string assinada = ssl.Assinar(w.Gerador.ArquivoFormatoXML, "NFe", "infNFe");
  if (!ssl.Validar(assinada, "nfe_v4.00.xsd", erros)) {
    state.SkipWithError(erros.c_str());
    return;
  }
  double soValidar = 0, ambos = 0;
  long vezes = 0;
  for (auto _ : state) {
    double inicio = bench::ThreadCpuSeconds();
    benchmark::DoNotOptimize(ssl.Validar(assinada, "nfe_v4.00.xsd", erros));
    soValidar += bench::ThreadCpuSeconds() - inicio;
    inicio = bench::ThreadCpuSeconds();
    const std::string nova = ssl.Assinar(w.Gerador.ArquivoFormatoXML, "NFe", "infNFe");
    benchmark::DoNotOptimize(ssl.Validar(nova, "nfe_v4.00.xsd", erros));
    ambos += bench::ThreadCpuSeconds() - inicio;
    ++vezes;
  }
  state.counters["validar us"] = soValidar / static_cast<double>(vezes) * 1e6;
  state.counters["assinar+validar us"] = ambos / static_cast<double>(vezes) * 1e6;
}
BENCHMARK(BM_AssinarEValidar_NFe50Itens)->Unit(benchmark::kMicrosecond);

// The collection's own path for one note: write, sign with the signature
// read back, validate against the schema and serialise; beside the bare
// RSA-2048 rate of the same run.
void BM_NotaFiscal_GerarAssinarValidarSerializar_NFe50Itens(benchmark::State& state) {
  const std::string pasta = testing_support::NfeSchemasDir().string();
  if (pasta.empty()) {
    state.SkipWithError("NF-e schemas not found: set TRUMO_SCHEMAS");
    return;
  }
  const auto& c = testing_support::CadeiaTeste();
  nfe::TFiscNFe componente;
  nfe::TConfiguracoesNFe& conf = componente.Configuracoes();
  conf.Certificados().DadosPFX(c.Pfx);
  conf.Certificados().Senha(c.Senha);
  conf.Arquivos().PathSchemas(pasta);
  conf.Arquivos().Salvar = false;
  nfe::NotaFiscal& nota = componente.NotasFiscais().Add();
  NotaDe50Itens(nota.NFe());
  MedirContraRSA(state, "notas/s", [&] {
    nota.Assinar();
    nota.Validar();
    std::ostringstream saida;
    nota.GravarStream(saida);
    benchmark::DoNotOptimize(saida.tellp());
  });
}
BENCHMARK(BM_NotaFiscal_GerarAssinarValidarSerializar_NFe50Itens)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
