#include "tests/sefaz/ServidorSefaz.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>

#include "nfe/model/ValidadorSchema.h"
#include "nfe/services/DFeSSL.h"
#include "tests/TestSupport.h"

namespace testing_sefaz {

namespace {

constexpr const char* kNamespaceNFe = "http://www.portalfiscal.inf.br/nfe";

// The message inside the body's nfeDadosMsg.
std::string Mensagem(const std::string& envelope) {
  const std::size_t abre = envelope.find("<nfeDadosMsg");
  const std::size_t inicio = abre == std::string::npos ? abre : envelope.find('>', abre);
  const std::size_t fim = envelope.rfind("</nfeDadosMsg>");
  if (inicio == std::string::npos || fim == std::string::npos || fim < inicio) return {};
  return envelope.substr(inicio + 1, fim - inicio - 1);
}

std::string Envelope(const std::string& servico, const std::string& retorno) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
         "<soap:Body><nfeResultMsg xmlns=\"" + std::string(kNamespaceNFe) + "/wsdl/" + servico + "\">" + retorno +
         "</nfeResultMsg></soap:Body></soap:Envelope>";
}

std::string Agora() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char texto[32];
  std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%S-03:00", &tm);
  return texto;
}

std::string Campo(const std::string& xml, const std::string& tag) {
  const std::size_t i = xml.find("<" + tag + ">");
  const std::size_t f = i == std::string::npos ? i : xml.find("</" + tag + ">", i);
  return f == std::string::npos ? std::string() : xml.substr(i + tag.size() + 2, f - i - tag.size() - 2);
}

}  // namespace

TServidorSefaz::TServidorSefaz(const testing_support::TCadeiaTeste& certificado)
    : servidor_(std::make_unique<httplib::SSLServer>(certificado.ArquivoCertPem.c_str(),
                                                     certificado.ArquivoKeyPem.c_str(),
                                                     testing_support::CadeiaTeste().ArquivoCaPem.c_str())) {
  servidor_->Post("/ws/NFeStatusServico4.asmx", [this](const httplib::Request& req, httplib::Response& res) {
    ++pedidos_;
    {
      std::lock_guard<std::mutex> trava(mutex_);
      ultimo_ = req.body;
    }
    const int atraso = std::clamp(AtrasoMs.load(), 0, 10000);
    if (atraso > 0) std::this_thread::sleep_for(std::chrono::milliseconds(atraso));
    const std::string mensagem = Mensagem(req.body);
    std::string erros;
    const std::string pasta = testing_support::NfeSchemasDir().string();
    const bool valida = !mensagem.empty() && !pasta.empty() &&
                        nfe::TValidadorSchema(pasta).Validar(mensagem, "consStatServ_v4.00.xsd", erros);
    if (!valida) ++recusados_;
    const std::string cStat = valida ? "107" : "215";
    const std::string xMotivo = valida ? "Servico em Operacao" : "Rejeicao: Falha no schema XML";
    const std::string cUF = valida ? Campo(mensagem, "cUF") : "35";
    const std::string retorno = "<retConsStatServ xmlns=\"" + std::string(kNamespaceNFe) + "\" versao=\"4.00\"><tpAmb>" +
                                (valida ? Campo(mensagem, "tpAmb") : "2") + "</tpAmb><verAplic>TESTE_SEFAZ_4.00</verAplic><cStat>" +
                                cStat + "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>" + cUF + "</cUF><dhRecbto>" +
                                Agora() + "</dhRecbto><tMed>1</tMed></retConsStatServ>";
    res.set_content(Envelope("NFeStatusServico4", retorno), "application/soap+xml; charset=utf-8");
  });
  servidor_->Post("/ws/NFeInutilizacao4.asmx", [this](const httplib::Request& req, httplib::Response& res) {
    ++pedidos_;
    {
      std::lock_guard<std::mutex> trava(mutex_);
      ultimo_ = req.body;
    }
    const std::string mensagem = Mensagem(req.body);
    std::string erros;
    const std::string pasta = testing_support::NfeSchemasDir().string();
    const bool schema = !mensagem.empty() && !pasta.empty() &&
                        nfe::TValidadorSchema(pasta).Validar(mensagem, "inutNFe_v4.00.xsd", erros);
    nfe::TDFeSSL ssl;
    const bool assinatura = schema && ssl.VerificarAssinatura(mensagem, erros, "infInut");
    if (!schema) ++recusados_;
    const std::string cStat = !schema ? "215" : !assinatura ? "297" : std::to_string(cStatInutilizacao.load());
    const std::string xMotivo = !schema ? "Rejeicao: Falha no schema XML"
                                : !assinatura ? "Rejeicao: Assinatura difere do calculado"
                                : cStat == "102" ? "Inutilizacao de numero homologado"
                                                 : "Rejeicao: Duplicidade de Inutilizacao";
    const std::string retorno =
        "<retInutNFe xmlns=\"" + std::string(kNamespaceNFe) + "\" versao=\"4.00\"><infInut><tpAmb>" +
        Campo(mensagem, "tpAmb") + "</tpAmb><verAplic>TESTE_SEFAZ_4.00</verAplic><cStat>" + cStat + "</cStat><xMotivo>" +
        xMotivo + "</xMotivo><cUF>" + Campo(mensagem, "cUF") + "</cUF><ano>" + Campo(mensagem, "ano") + "</ano><CNPJ>" +
        Campo(mensagem, "CNPJ") + "</CNPJ><mod>" + Campo(mensagem, "mod") + "</mod><serie>" + Campo(mensagem, "serie") +
        "</serie><nNFIni>" + Campo(mensagem, "nNFIni") + "</nNFIni><nNFFin>" + Campo(mensagem, "nNFFin") +
        "</nNFFin><dhRecbto>" + Agora() + "</dhRecbto>" + (cStat == "102" ? "<nProt>135240000000777</nProt>" : "") +
        "</infInut></retInutNFe>";
    res.set_content(Envelope("NFeInutilizacao4", retorno), "application/soap+xml; charset=utf-8");
  });
  servidor_->Post("/ws/NFeRecepcaoEvento4.asmx", [this](const httplib::Request& req, httplib::Response& res) {
    ++pedidos_;
    {
      std::lock_guard<std::mutex> trava(mutex_);
      ultimo_ = req.body;
    }
    const std::string mensagem = Mensagem(req.body);
    std::string erros;
    const std::string pasta = testing_support::NfeSchemasDir().string();
    const bool schema = !mensagem.empty() && !pasta.empty() &&
                        nfe::TValidadorSchema(pasta).Validar(mensagem, "envEvento_v1.00.xsd", erros);
    std::string respostas;
    std::string cStatLote = "128", xMotivoLote = "Lote de Evento Processado";
    if (!schema) {
      ++recusados_;
      cStatLote = "215";
      xMotivoLote = "Rejeicao: Falha no schema XML";
    }
    for (std::size_t p = mensagem.find("<evento "); schema && p != std::string::npos; p = mensagem.find("<evento ", p + 1)) {
      const std::string evento = mensagem.substr(p, mensagem.find("</evento>", p) + 9 - p);
      nfe::TDFeSSL ssl;
      const bool assinado = ssl.VerificarAssinatura(evento, erros, "infEvento");
      const std::string chave = Campo(evento, "chNFe") + "|" + Campo(evento, "tpEvento") + "|" + Campo(evento, "nSeqEvento");
      bool repetido = false;
      std::size_t registrados = 0;
      {
        std::lock_guard<std::mutex> trava(mutex_);
        repetido = !registrados_.insert(chave).second;
        registrados = registrados_.size();
      }
      const std::string cStat = !assinado ? "297" : repetido ? "573" : "135";
      const std::string xMotivo = cStat == "135" ? "Evento registrado e vinculado a NF-e"
                                  : cStat == "573" ? "Rejeicao: Duplicidade de Evento"
                                                   : "Rejeicao: Assinatura difere do calculado";
      respostas += "<retEvento versao=\"1.00\"><infEvento><tpAmb>" + Campo(evento, "tpAmb") +
                   "</tpAmb><verAplic>TESTE_SEFAZ</verAplic><cOrgao>" + Campo(evento, "cOrgao") + "</cOrgao><cStat>" +
                   cStat + "</cStat><xMotivo>" + xMotivo + "</xMotivo><chNFe>" + Campo(evento, "chNFe") +
                   "</chNFe><tpEvento>" + Campo(evento, "tpEvento") + "</tpEvento><nSeqEvento>" +
                   Campo(evento, "nSeqEvento") + "</nSeqEvento><dhRegEvento>" + Agora() + "</dhRegEvento>" +
                   (cStat == "135" ? "<nProt>135240000001" + std::to_string(100 + registrados) + "</nProt>" : "") +
                   "</infEvento></retEvento>";
    }
    const std::string retorno = "<retEnvEvento xmlns=\"" + std::string(kNamespaceNFe) + "\" versao=\"1.00\"><idLote>" +
                                Campo(mensagem, "idLote") + "</idLote><tpAmb>2</tpAmb><verAplic>TESTE_SEFAZ</verAplic>"
                                "<cOrgao>35</cOrgao><cStat>" + cStatLote + "</cStat><xMotivo>" + xMotivoLote +
                                "</xMotivo>" + respostas + "</retEnvEvento>";
    res.set_content(Envelope("NFeRecepcaoEvento4", retorno), "application/soap+xml; charset=utf-8");
  });
  porta_ = servidor_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { servidor_->listen_after_bind(); });
  // Bounded wait for the listener to take requests.
  for (int i = 0; i < 500 && !servidor_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TServidorSefaz::~TServidorSefaz() {
  servidor_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string TServidorSefaz::Url(const std::string& caminho) const {
  return "https://127.0.0.1:" + std::to_string(porta_) + caminho;
}

std::string TServidorSefaz::UltimoPedido() const {
  std::lock_guard<std::mutex> trava(mutex_);
  return ultimo_;
}

}  // namespace testing_sefaz
