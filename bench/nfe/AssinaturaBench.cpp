// Signing the 50-item note: write + sign + serialise beside the bare OpenSSL
// RSA-2048 signing rate of the same run (the RSA operation is the limit), each
// half of it on its own beside the same baseline,
// signing with schema validation beside validation alone (the note is parsed
// once, by the validator), and the collection's sending path beside its
// floor: one RSA-2048 signature plus libxml2's validation of the same note.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "nfe/model/FusoHorario.h"
#include "nfe/model/NFeW.h"
#include "bench/ThreadCpuTime.h"
#include "bench/nfe/Nota50Itens.h"
#include "nfe/services/DFeSSL.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/TextoXml.h"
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

// The bare RSA-2048 operation (SHA-1, PKCS#1 v1.5) on a SignedInfo-sized
// text, with the test certificate's key.
class TAssinaturaRSA {
public:
  TAssinaturaRSA() {
    const auto& c = testing_support::CadeiaTeste();
    BIO* bio = BIO_new_mem_buf(c.KeyPem.data(), static_cast<int>(c.KeyPem.size()));
    chave_ = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
  }
  ~TAssinaturaRSA() { EVP_PKEY_free(chave_); }
  TAssinaturaRSA(const TAssinaturaRSA&) = delete;
  TAssinaturaRSA& operator=(const TAssinaturaRSA&) = delete;

  void operator()() {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    std::size_t tamanho = sizeof assinatura_;
    EVP_DigestSignInit(md, nullptr, EVP_sha1(), nullptr, chave_);
    EVP_DigestSign(md, assinatura_, &tamanho, reinterpret_cast<const unsigned char*>(signedInfo_.data()),
                   signedInfo_.size());
    EVP_MD_CTX_free(md);
    benchmark::DoNotOptimize(assinatura_);
  }

private:
  EVP_PKEY* chave_ = nullptr;
  const std::string signedInfo_ = std::string(660, 'x');
  unsigned char assinatura_[512];
};

// Times per second that `passo` runs in at least `segundosMinimos` of the
// thread's processor time.
template <class Passo>
double Taxa(double segundosMinimos, Passo&& passo) {
  long n = 0;
  const double inicio = bench::ThreadCpuSeconds();
  double segundos = 0;
  do {
    passo();
    ++n;
    segundos = bench::ThreadCpuSeconds() - inicio;
  } while (segundos < segundosMinimos);
  return static_cast<double>(n) / segundos;
}

// Signatures per second of the bare RSA-2048 operation.
double TaxaRSA(double segundosMinimos) {
  TAssinaturaRSA rsa;
  return Taxa(segundosMinimos, rsa);
}

// Runs `passo` for half a second per iteration, alternating with the RSA
// baseline so that both see the same machine, and reports the rate of
// `passo` under `nome` beside the bare RSA-2048 rate.
template <class Passo>
void MedirContraRSA(benchmark::State& state, const char* nome, Passo passo) {
  double taxa = 0, rsa = 0;
  for (auto _ : state) {
    rsa += TaxaRSA(0.5);
    taxa += Taxa(0.5, passo);
  }
  const auto vezes = static_cast<double>(state.iterations());
  state.counters[nome] = taxa / vezes;
  state.counters["RSA-2048/s"] = rsa / vezes;
  state.counters["razao"] = taxa / rsa;
}

// As the collection signs a note it has just written: without the old
// block, into the signed text's own room, the writer's canonical stretch
// taken as it stands.
void BM_EscreverAssinarSerializar_NFe50Itens(benchmark::State& state) {
  TNFe n;
  NotaDe50Itens(n);
  n.Signature = nfe::TSignature();
  TNFeW w(n);
  w.Opcoes.GerarTagAssinatura = nfe::TdfTagAssinatura::taNunca;
  nfe::TDFeSSL ssl;
  Configurar(ssl);
  std::string assinada;
  MedirContraRSA(state, "notas assinadas/s", [&] {
    w.GerarXml();
    ssl.Assinar(assinada, nfe::kDeclaracaoUtf8, w.Gerador.ArquivoFormatoXML, "NFe", "infNFe", n.Signature, {},
                w.Gerador.TrechoCanonico());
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

// libxml2's own parse and schema validation of a note, the schema compiled
// once: what validating costs at the least.
class TValidacaoLibxml2 {
public:
  TValidacaoLibxml2(const std::string& xsd, std::string nota) : nota_(std::move(nota)) {
    xmlSchemaParserCtxtPtr contexto = xmlSchemaNewParserCtxt(xsd.c_str());
    schema_ = xmlSchemaParse(contexto);
    xmlSchemaFreeParserCtxt(contexto);
  }
  ~TValidacaoLibxml2() { xmlSchemaFree(schema_); }
  TValidacaoLibxml2(const TValidacaoLibxml2&) = delete;
  TValidacaoLibxml2& operator=(const TValidacaoLibxml2&) = delete;

  // True when the note is valid.
  bool operator()() const {
    xmlDocPtr doc = xmlReadMemory(nota_.data(), static_cast<int>(nota_.size()), "nota.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlSchemaValidCtxtPtr validacao = xmlSchemaNewValidCtxt(schema_);
    const bool valida = doc && xmlSchemaValidateDoc(validacao, doc) == 0;
    xmlSchemaFreeValidCtxt(validacao);
    xmlFreeDoc(doc);
    return valida;
  }

private:
  std::string nota_;
  xmlSchemaPtr schema_ = nullptr;
};

// The collection's own path for one note: write, sign, validate against the
// schema and serialise; beside the bare RSA-2048 rate and beside its floor,
// one RSA-2048 signature plus libxml2's validation of the same signed note,
// all in the same run. "razao piso" is the path's rate over the floor's.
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
  const auto caminho = [&] {
    nota.Assinar();
    nota.Validar();
    std::ostringstream saida;
    nota.GravarStream(saida);
    benchmark::DoNotOptimize(saida.tellp());
  };
  caminho();
  TAssinaturaRSA rsa;
  const TValidacaoLibxml2 validacao(pasta + "/nfe_v4.00.xsd", nota.XMLAssinado());
  if (!validacao()) {
    state.SkipWithError("the signed note is not valid for libxml2");
    return;
  }
  const auto piso = [&] {
    rsa();
    benchmark::DoNotOptimize(validacao());
  };
  // Each round times the floor and the path one after the other; the ratio
  // reported is the median of the rounds' own ratios, so that a round in
  // which the machine took the processor away from one side alone does not
  // decide the figure.
  double notas = 0, pisos = 0, rsas = 0;
  std::vector<double> razoes;
  for (auto _ : state) {
    rsas += Taxa(0.5, rsa);
    const double p = Taxa(0.5, piso);
    const double n = Taxa(0.5, caminho);
    pisos += p;
    notas += n;
    razoes.push_back(n / p);
  }
  const auto vezes = static_cast<double>(state.iterations());
  state.counters["notas/s"] = notas / vezes;
  state.counters["RSA-2048/s"] = rsas / vezes;
  state.counters["razao"] = notas / rsas;
  state.counters["piso/s"] = pisos / vezes;
  std::sort(razoes.begin(), razoes.end());
  state.counters["razao piso"] = razoes[razoes.size() / 2];
  state.counters["razao piso min"] = razoes.front();
  state.counters["razao piso max"] = razoes.back();
}
BENCHMARK(BM_NotaFiscal_GerarAssinarValidarSerializar_NFe50Itens)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
