/*
 * Plays the tax authority's NF-e web services over HTTPS on the loopback, so that a client can be
 * run against answers a test controls. A POST is counted and kept, may be delayed or broken on
 * request, then has its message unwrapped, validated and handed to the service's handler, whose
 * XML goes back in a SOAP envelope. Authorisations, events and receipts are stored by note key or
 * receipt number, so a later query or resend is answered from what earlier requests left behind.
 * The httplib handlers and the test share that state: the containers are read and written under
 * mutex_. Routes have to be registered before the server starts listening, and pending delays
 * released before it is stopped.
 */
#include "tests/sefaz/ServidorSefaz.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "nfe/model/ValidadorSchema.h"
#include "nfe/services/Compactacao.h"
#include "nfe/services/DFeSSL.h"
#include "platform/net/tests/HttpLoopback.h"
#include "tests/TestSupport.h"

namespace testing_sefaz {

namespace {

constexpr const char* kNamespaceNFe = "http://www.portalfiscal.inf.br/nfe";

// The text inside an element, from the end of the first tag that starts with abre to the last
// fecha. Callers pass abre without its '>', so whatever attributes the tag has are skipped: for
// "<a x="1">oi</a>" with "<a" and "</a>" the result is "oi". Either end missing gives an empty
// string.
std::string Entre(const std::string& texto, const std::string& abre, const std::string& fecha,
                  std::size_t de = 0) {
  const std::size_t a = texto.find(abre, de);
  // A failed search hands its npos on to the next step, so one test at the end covers a missing
  // opening, a missing '>' and a missing closing tag.
  const std::size_t inicio = a == std::string::npos ? a : texto.find('>', a);
  const std::size_t fim = inicio == std::string::npos ? inicio : texto.rfind(fecha);
  if (fim == std::string::npos || fim < inicio) return {};
  return texto.substr(inicio + 1, fim - inicio - 1);
}

// The message inside the body's nfeDadosMsg, or the zipped one expanded.
std::string Mensagem(const std::string& envelope) {
  // The zipped form has to be tested first: "<nfeDadosMsg" is also the beginning of
  // "<nfeDadosMsgZip", so the plain search would match it and return the Base64 text as if it were
  // the message.
  if (envelope.find("<nfeDadosMsgZip") != std::string::npos)
    return nfe::DescomprimirGzip(nfe::DecodificarBase64(Entre(envelope, "<nfeDadosMsgZip", "</nfeDadosMsgZip>")),
                                 4u * 1024 * 1024);
  return Entre(envelope, "<nfeDadosMsg", "</nfeDadosMsg>");
}

// The result's namespace ends in the service's name, so the same retorno has a different wrapper
// for each service. retorno goes in as it is and must already be well-formed XML.
std::string Envelope(const std::string& servico, const std::string& retorno) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
         "<soap:Body><nfeResultMsg xmlns=\"" + std::string(kNamespaceNFe) + "/wsdl/" + servico + "\">" + retorno +
         "</nfeResultMsg></soap:Body></soap:Envelope>";
}

// The authority's clock: the wall time of Brasília, whatever the machine's zone.
std::string Agora(int desvioMin = 0) {
  // The three hours are taken off the UTC count and gmtime_r splits the result, so no zone setting
  // of the machine takes part: 13:20:30 UTC prints as 10:20:30-03:00. A positive desvioMin puts
  // the clock ahead by that many minutes, a negative one behind.
  const std::time_t t = std::time(nullptr) + desvioMin * 60 - 3 * 3600;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char texto[32];
  std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%S-03:00", &tm);
  return texto;
}

// The true moment a date-time with its offset ("2024-05-01T10:20:30-03:00")
// names; -1 when it is not one.
std::time_t Momento(const std::string& texto) {
  std::tm tm{};
  int deslocH = 0, deslocM = 0;
  char sinal = 0;
  // Nineteen characters of date and time plus six of offset make the 25; sscanf must fill all nine
  // fields, and the sign has to be a real one. A time ending in "Z" or carrying fractions of a
  // second is therefore not accepted.
  if (texto.size() != 25 ||
      std::sscanf(texto.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                  &tm.tm_min, &tm.tm_sec, &sinal, &deslocH, &deslocM) != 9 ||
      (sinal != '-' && sinal != '+'))
    return -1;
  // struct tm counts years from 1900 and months from zero: 2024-05 becomes 124 and 4.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  const int desloc = (deslocH * 60 + deslocM) * 60;
  // timegm reads the fields as UTC, so the offset is then taken out: 10:20:30-03:00 has desloc
  // 10800, and subtracting -10800 gives 13:20:30 UTC.
  return timegm(&tm) - (sinal == '-' ? -desloc : desloc);
}

// Events dated ahead of the authority's clock (beyond a few minutes) are refused.
bool NoFuturo(const std::string& dhEvento) {
  // A date that cannot be read comes back as -1 and counts as not in the future, so it is never
  // the reason for this refusal. The comparison uses the real time, not the shifted clock of the
  // status answer.
  const std::time_t momento = Momento(dhEvento);
  return momento != -1 && momento > std::time(nullptr) + 5 * 60;
}

// The content of the first element with exactly this name and no attributes. In "<tpAmb>2</tpAmb>"
// the tag starts at 0 and closes at 8, so one character is taken from position 7. A missing
// element and an empty one both give an empty string, which callers cannot tell apart.
std::string Campo(const std::string& xml, const std::string& tag) {
  const std::size_t i = xml.find("<" + tag + ">");
  const std::size_t f = i == std::string::npos ? i : xml.find("</" + tag + ">", i);
  return f == std::string::npos ? std::string() : xml.substr(i + tag.size() + 2, f - i - tag.size() - 2);
}

// Nothing is escaped here, so valor must already be valid XML content. Values taken with Campo
// qualify, since it returns them as they stood in the message.
std::string Tag(const std::string& tag, const std::string& valor) { return "<" + tag + ">" + valor + "</" + tag + ">"; }

// Every element of that name, with its tags.
std::vector<std::string> Elementos(const std::string& xml, const std::string& nome) {
  // The space after the name keeps longer names with the same beginning out, and means that only
  // elements carrying an attribute are found. An element that is never closed ends the search.
  std::vector<std::string> r;
  const std::string fecha = "</" + nome + ">";
  for (std::size_t p = xml.find("<" + nome + " "); p != std::string::npos; p = xml.find("<" + nome + " ", p + 1)) {
    const std::size_t f = xml.find(fecha, p);
    if (f == std::string::npos) break;
    r.push_back(xml.substr(p, f + fecha.size() - p));
  }
  return r;
}

// Fills the gap between prefix and sequence with zeros up to 15 digits: 135 and 7 give "135",
// eleven zeros and "7". The two together must not exceed 15 digits, or the count of zeros would
// wrap around.
std::string Numero15(int prefixo, int sequencia) {
  std::string n = std::to_string(sequencia);
  return std::to_string(prefixo) + std::string(15 - std::to_string(prefixo).size() - n.size(), '0') + n;
}

// What makes a note's number in its key: the issuer's CNPJ, the model, the
// series and the number.
std::string Numeracao(const std::string& chave) {
  // Left out are the first six digits (state, year and month) and the last ten (emission type,
  // random code and check digit). Two keys that differ only there give the same result, which is
  // how ProtocoloDaNota finds a number reused under another key. A key of another length stands
  // for itself.
  return chave.size() == 44 ? chave.substr(6, 14) + chave.substr(20, 2) + chave.substr(22, 3) + chave.substr(25, 9)
                            : chave;
}

// The wording for a code that a test picked or that the signature check gave. Codes not listed
// fall to the generic refusal; duplicates found in the stored notes bring their own text and do
// not come through here.
const char* MotivoDaNota(int cStat) {
  switch (cStat) {
    case 100: return "Autorizado o uso da NF-e";
    case 110: return "Uso Denegado";
    case 297: return "Rejeicao: Assinatura difere do calculado";
    case 301: return "Uso Denegado: Irregularidade fiscal do emitente";
    case 302: return "Uso Denegado: Irregularidade fiscal do destinatario";
    case 303: return "Uso Denegado: Destinatario nao habilitado a operar na UF";
    case 539: return "Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso";
    case 778: return "Rejeicao: Informado NCM inexistente";
    default: return "Rejeicao: Nota recusada";
  }
}

// The CSC request by its layout: environment, operation 1 to 3, the CNPJ's
// root and, to revoke, the code's id and its 16 characters.
bool CamposDoCSC(const std::string& m) {
  // Stands in for the XSD check, as this service is registered with an empty schema name.
  const std::string indOp = Campo(m, "indOp"), raiz = Campo(m, "raizCNPJ");
  // rfind with position 0 is a "starts with" test: the message must open with the element itself,
  // with no declaration or blank before it.
  const bool cabecalho = m.rfind("<admCscNFCe ", 0) == 0 && (Campo(m, "tpAmb") == "1" || Campo(m, "tpAmb") == "2") &&
                         raiz.size() == 8 && raiz.find_first_not_of("0123456789") == std::string::npos;
  if (!cabecalho) return false;
  if (indOp == "1" || indOp == "2") return m.find("<dadosCsc>") == std::string::npos;
  // Any operation other than 1, 2 or 3 fails here, which lets AdministrarCSC treat whatever is
  // neither 1 nor 2 as a revocation.
  return indOp == "3" && Campo(m, "idCsc").size() == 6 && Campo(m, "codigoCsc").size() == 16;
}

}  // namespace

// The third file makes the TLS server demand a client certificate issued by the test authority; a
// client without one fails in the handshake and never reaches a handler.
TServidorSefaz::TServidorSefaz(const testing_support::TCadeiaTeste& certificado)
    : servidor_(std::make_unique<httplib::SSLServer>(certificado.ArquivoCertPem.c_str(),
                                                     certificado.ArquivoKeyPem.c_str(),
                                                     testing_support::CadeiaTeste().ArquivoCaPem.c_str())) {
  Servir("/ws/NFeStatusServico4.asmx", "NFeStatusServico4", "consStatServ_v4.00.xsd", &TServidorSefaz::StatusServico);
  Servir("/ws/NFeAutorizacao4.asmx", "NFeAutorizacao4", "enviNFe_v4.00.xsd", &TServidorSefaz::Autorizacao);
  Servir("/ws/NFeRetAutorizacao4.asmx", "NFeRetAutorizacao4", "consReciNFe_v4.00.xsd", &TServidorSefaz::RetAutorizacao);
  Servir("/ws/NFeConsultaProtocolo4.asmx", "NFeConsultaProtocolo4", "consSitNFe_v4.00.xsd",
         &TServidorSefaz::ConsultaProtocolo);
  Servir("/ws/NFeInutilizacao4.asmx", "NFeInutilizacao4", "inutNFe_v4.00.xsd", &TServidorSefaz::Inutilizacao);
  Servir("/ws/NFeRecepcaoEvento4.asmx", "NFeRecepcaoEvento4", "envEvento_v1.00.xsd", &TServidorSefaz::RecepcaoEvento);
  Servir("/ws/CadConsultaCadastro4.asmx", "CadConsultaCadastro4", "consCad_v2.00.xsd", &TServidorSefaz::ConsultaCadastro);
  Servir("/ws/NFeDistribuicaoDFe.asmx", "NFeDistribuicaoDFe", "distDFeInt_v1.01.xsd", &TServidorSefaz::DistribuicaoDFe);
  Servir("/ws/CscNFCe.asmx", "CscNFCe", "", &TServidorSefaz::AdministrarCSC);
  // Last on purpose: once the server listens, requests can arrive on other threads, so every route
  // must exist by then. porta_ is known only from here on, and Url depends on it.
  porta_ = net::testing::ServirEmLoopback(*servidor_, thread_);
}

// Wakes the delayed answers before stopping the server. parado_ is set under the mutex so that a
// handler about to wait cannot miss it; otherwise a delayed request could go on holding its thread
// for up to ten seconds.
TServidorSefaz::~TServidorSefaz() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    parado_ = true;
  }
  parando_.notify_all();
  net::testing::PararLoopback(*servidor_, thread_);
}

std::string TServidorSefaz::Url(const std::string& caminho) const {
  return "https://127.0.0.1:" + std::to_string(porta_) + caminho;
}

// The addresses as the lines of an INI file: the section asked for, then the national one with
// distribution and events. Both sections' event entries lead to the same route, so an event sent
// through either ends up in the same records.
std::vector<std::string> TServidorSefaz::Servicos(const std::string& secao) const {
  return {"[" + secao + "]",
          "NfeStatusServico_4.00=" + Url("/ws/NFeStatusServico4.asmx"),
          "NfeAutorizacao_4.00=" + Url("/ws/NFeAutorizacao4.asmx"),
          "NfeRetAutorizacao_4.00=" + Url("/ws/NFeRetAutorizacao4.asmx"),
          "NfeConsultaProtocolo_4.00=" + Url("/ws/NFeConsultaProtocolo4.asmx"),
          "NfeInutilizacao_4.00=" + Url("/ws/NFeInutilizacao4.asmx"),
          "RecepcaoEvento_4.00=" + Url("/ws/NFeRecepcaoEvento4.asmx"),
          "NfeConsultaCadastro_4.00=" + Url("/ws/CadConsultaCadastro4.asmx"),
          "AdministrarCSCNFCe_1.00=" + Url("/ws/CscNFCe.asmx"),
          "[NFe_AN_H]",
          "NFeDistribuicaoDFe_1.01=" + Url("/ws/NFeDistribuicaoDFe.asmx"),
          "RecepcaoEvento_4.00=" + Url("/ws/NFeRecepcaoEvento4.asmx")};
}

// Chosen by the note's number alone, not by its key. It applies only to a note whose signature
// holds and whose number is still free; a later call for the same number replaces the code.
void TServidorSefaz::ResultadoDaNota(int nNF, int cStat) {
  std::lock_guard<std::mutex> trava(mutex_);
  resultados_[nNF] = cStat;
}

// An empty path makes the fault apply to every service, and TFalha::nenhuma takes back the one set
// for that same path.
void TServidorSefaz::Falhar(const std::string& caminho, TFalha falha) {
  std::lock_guard<std::mutex> trava(mutex_);
  falhas_[caminho] = falha;
}

// NSU must come with its 15 digits, zeros included, because it is compared as text.
void TServidorSefaz::Distribuir(const std::string& NSU, const std::string& schema, const std::string& documento) {
  std::lock_guard<std::mutex> trava(mutex_);
  distribuidos_.push_back({NSU, schema, documento});
}

// The raw body as it was posted, envelope included and still zipped if it came so. It is recorded
// before any delay, fault or validation, so it also shows requests that were refused. Returned as
// a copy, since the next request overwrites it.
std::string TServidorSefaz::UltimoPedido() const {
  std::lock_guard<std::mutex> trava(mutex_);
  return ultimo_;
}

// Writes the fault set for this path, if there is one, and tells the caller to stop. The empty
// path is looked up second and overrides the first, so a general fault wins over the path's own,
// and nenhuma on a single path does not exempt it.
bool TServidorSefaz::Falhou(const std::string& caminho, httplib::Response& res) {
  TFalha falha = TFalha::nenhuma;
  {
    std::lock_guard<std::mutex> trava(mutex_);
    for (const std::string& chave : {caminho, std::string()})
      if (auto f = falhas_.find(chave); f != falhas_.end() && f->second != TFalha::nenhuma) falha = f->second;
  }
  // The XML is cut in the middle of the cStat value, so the HTTP exchange succeeds and only the
  // parsing of the answer can fail.
  if (falha == TFalha::respostaMalformada) {
    res.set_content("<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
                    "<soap:Body><nfeResultMsg><retConsStatServ><cStat>10",
                    "application/soap+xml; charset=utf-8");
    return true;
  }
  if (falha == TFalha::derrubarConexao) {
    // The headers promise a body that never comes: the connection closes mid-answer.
    res.set_content_provider(4096, "application/soap+xml; charset=utf-8",
                             [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
    return true;
  }
  return false;
}

// Registers one service: its route, the schema its message must satisfy and the handler that
// answers it. The names are copied into strings because the lambda outlives this call.
void TServidorSefaz::Servir(const char* caminho, const char* servico, const char* schema, TTratador tratar) {
  const std::string rota = caminho, nomeServico = servico, arquivoSchema = schema;
  servidor_->Post(rota, [=, this](const httplib::Request& req, httplib::Response& res) {
    ++pedidos_;
    {
      std::lock_guard<std::mutex> trava(mutex_);
      ultimo_ = req.body;
    }
    // The delay is held between 0 and 10 seconds: 15000 waits 10000 ms and a negative value does
    // not wait.
    const int atraso = std::clamp(AtrasoMs.load(), 0, 10000);
    if (atraso > 0) {
      std::unique_lock<std::mutex> lock(mutex_);
      // The wait gives up the mutex while it lasts, so other requests and the test's own calls go
      // on meanwhile; parado_ ends it early when the server is being destroyed.
      parando_.wait_for(lock, std::chrono::milliseconds(atraso), [this] { return parado_; });
    }
    // Comes after the request was counted and kept but before validation: a broken answer leaves
    // no note or event behind and does not count as refused.
    if (Falhou(rota, res)) return;
    std::string mensagem, erros;
    try {
      mensagem = Mensagem(req.body);
    } catch (const std::exception&) {
      // A message that cannot be decoded or expanded is treated like an absent one and gets the
      // schema rejection, instead of an exception leaving the handler.
      mensagem.clear();
    }
    // Without the schemas' folder nothing counts as valid, not even the CSC request that uses no
    // XSD: every service then answers 215.
    const std::string pasta = testing_support::NfeSchemasDir().string();
    const bool valida = !mensagem.empty() && !pasta.empty() &&
                        (arquivoSchema.empty() ? CamposDoCSC(mensagem)
                                               : nfe::TValidadorSchema(pasta).Validar(mensagem, arquivoSchema, erros));
    std::string retorno;
    if (valida) {
      retorno = (this->*tratar)(mensagem);
    } else {
      ++recusados_;
      // The answer element of the service, with 215 and nothing else it would carry.
      const std::string raiz = nomeServico == "NFeAutorizacao4" ? "retEnviNFe"
                               : nomeServico == "NFeRetAutorizacao4" ? "retConsReciNFe"
                               : nomeServico == "NFeConsultaProtocolo4" ? "retConsSitNFe"
                               : nomeServico == "NFeRecepcaoEvento4" ? "retEnvEvento"
                               : nomeServico == "NFeDistribuicaoDFe" ? "retDistDFeInt"
                               : nomeServico == "CscNFCe"            ? "retAdmCscNFCe"
                                                                       : "retConsStatServ";
      retorno = "<" + raiz + " xmlns=\"" + kNamespaceNFe + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>TESTE_SEFAZ"
                "</verAplic><cStat>215</cStat><xMotivo>Rejeicao: Falha no schema XML</xMotivo><cUF>35</cUF>"
                "<dhRecbto>" + Agora() + "</dhRecbto></" + raiz + ">";
    }
    res.set_content(Envelope(nomeServico, retorno), "application/soap+xml; charset=utf-8");
  });
}

// The only answer dated by the shifted clock; the others use the plain time.
std::string TServidorSefaz::StatusServico(const std::string& mensagem) {
  return "<retConsStatServ xmlns=\"" + std::string(kNamespaceNFe) + "\" versao=\"4.00\"><tpAmb>" +
         Campo(mensagem, "tpAmb") + "</tpAmb><verAplic>TESTE_SEFAZ_4.00</verAplic><cStat>107</cStat><xMotivo>"
         "Servico em Operacao</xMotivo><cUF>" + Campo(mensagem, "cUF") + "</cUF><dhRecbto>" + Agora(DesvioDoRelogioMin) +
         "</dhRecbto><tMed>1</tMed></retConsStatServ>";
}

// Judges one note and returns its protNFe. The signature comes first, then the same key already
// used, then the same number under another key, and last the code chosen by the test; with none of
// these the note is authorised with 100. Codes that use up the number are also recorded, which is
// what later resends and queries rely on.
std::string TServidorSefaz::ProtocoloDaNota(const std::string& nfe, const std::string& tpAmb,
                                            const std::string& recibo) {
  const std::size_t id = nfe.find("Id=\"NFe");
  // The Id attribute is "NFe" followed by the key; the searched text is seven characters long, so
  // the 44 digits begin at id + 7.
  const std::string chave = id == std::string::npos ? std::string() : nfe.substr(id + 7, 44);
  std::string erros;
  nfe::TDFeSSL ssl;
  int cStat = ssl.VerificarAssinatura(nfe, erros, "infNFe") ? 100 : 297;
  std::string xMotivo;
  {
    // The key has to be looked up before the numbering: a resent note matches both, and the other
    // way round it would get 539 instead of 204. Every branch asks for cStat == 100, so a bad
    // signature keeps its 297 whatever the records say.
    std::lock_guard<std::mutex> trava(mutex_);
    // A number the authority gave its use to (authorised or denied) is
    // never taken again: the same key is a duplicate, and so is another key
    // of the issuer's model, series and number.
    if (auto a = autorizadas_.find(chave); cStat == 100 && a != autorizadas_.end()) {
      cStat = 204;
      xMotivo = "Rejeicao: Duplicidade de NF-e [nRec:" + recibos_[chave] + "]";
    } else if (auto n = numeros_.find(Numeracao(chave)); cStat == 100 && n != numeros_.end()) {
      // The answer names the key that first took the number and that note's receipt, so the client
      // can find which one holds it.
      cStat = 539;
      xMotivo = "Rejeicao: Duplicidade de NF-e, com diferenca na Chave de Acesso [chNFe:" + n->second + "][nRec:" +
                recibos_[n->second] + "]";
    } else if (auto r = resultados_.find(std::atoi(Campo(nfe, "nNF").c_str())); cStat == 100 && r != resultados_.end()) {
      cStat = r->second;
    }
  }
  if (xMotivo.empty()) xMotivo = MotivoDaNota(cStat);
  // Denied notes count as well: they get a protocol number and keep their number taken. A
  // rejection such as 778 does neither, so the same note can be sent again and judged afresh.
  const bool comUso = cStat == 100 || cStat == 110 || (cStat >= 301 && cStat <= 303);
  // The same counter feeds receipts and event protocols, so numbers do not run on without gaps
  // from one note to the next.
  const std::string nProt = comUso ? Numero15(135, ++sequencia_) : std::string();
  const std::string protocolo =
      "<protNFe versao=\"4.00\"><infProt" + (comUso ? " Id=\"ID" + nProt + "\"" : std::string()) + ">" +
      Tag("tpAmb", tpAmb) + Tag("verAplic", "TESTE_SEFAZ_4.00") + Tag("chNFe", chave) + Tag("dhRecbto", Agora()) +
      (comUso ? Tag("nProt", nProt) + Tag("digVal", DigestAlheio ? "2jmj7l5rSw0yVb/vlWAYkK/YBwk=" : Campo(nfe, "DigestValue")) : std::string()) +
      Tag("cStat", std::to_string(cStat)) + Tag("xMotivo", xMotivo) + "</infProt></protNFe>";
  if (comUso) {
    std::lock_guard<std::mutex> trava(mutex_);
    autorizadas_[chave] = protocolo;
    recibos_[chave] = recibo;
    numeros_[Numeracao(chave)] = chave;
  }
  return protocolo;
}

// Judges the notes on arrival in both modes; the mode only decides when the client learns the
// result. Synchronous requests get the protocol at once, the others a receipt to be queried
// through RetAutorizacao.
std::string TServidorSefaz::Autorizacao(const std::string& mensagem) {
  const std::string tpAmb = Campo(mensagem, "tpAmb");
  const std::string recibo = Numero15(351, ++sequencia_);
  std::vector<std::string> protocolos;
  for (const std::string& nfe : Elementos(mensagem, "NFe")) {
    ++notasRecebidas_;
    protocolos.push_back(ProtocoloDaNota(nfe, tpAmb, recibo));
  }
  const std::string inicio = "<retEnviNFe xmlns=\"" + std::string(kNamespaceNFe) + "\" versao=\"4.00\">" +
                             Tag("tpAmb", tpAmb) + Tag("verAplic", "TESTE_SEFAZ_4.00");
  // The state is the first two digits of the first note's key, read before the protocols are moved
  // into the batch below.
  const std::string cUF = protocolos.empty() ? "35" : Campo(protocolos.front(), "chNFe").substr(0, 2);
  // This answer carries only the first protocol, and the batch is not kept in lotes_: querying it
  // by receipt would give 106.
  if (Campo(mensagem, "indSinc") == "1")
    return inicio + "<cStat>104</cStat><xMotivo>Lote processado</xMotivo>" + Tag("cUF", cUF) +
           Tag("dhRecbto", Agora()) + protocolos.front() + "</retEnviNFe>";
  {
    std::lock_guard<std::mutex> trava(mutex_);
    lotes_[recibo].protocolos = std::move(protocolos);
  }
  return inicio + "<cStat>103</cStat><xMotivo>Lote recebido com sucesso</xMotivo>" + Tag("cUF", cUF) +
         Tag("dhRecbto", Agora()) + "<infRec>" + Tag("nRec", recibo) + "<tMed>1</tMed></infRec></retEnviNFe>";
}

std::string TServidorSefaz::RetAutorizacao(const std::string& mensagem) {
  const std::string recibo = Campo(mensagem, "nRec");
  std::string cStat = "106", xMotivo = "Rejeicao: Lote nao localizado", protocolos;
  {
    std::lock_guard<std::mutex> trava(mutex_);
    if (auto l = lotes_.find(recibo); l != lotes_.end()) {
      // The counter is compared before it grows: with ConsultasEmProcessamento at 2, the first two
      // queries get 105 and the third gets the result. With 0 the first query already gets it. The
      // batch stays stored, so further queries repeat the same protocols.
      if (l->second.consultas++ < ConsultasEmProcessamento.load()) {
        cStat = "105";
        xMotivo = "Lote em processamento";
      } else {
        cStat = "104";
        xMotivo = "Lote processado";
        for (const std::string& p : l->second.protocolos) protocolos += p;
      }
    }
  }
  return "<retConsReciNFe xmlns=\"" + std::string(kNamespaceNFe) + "\" versao=\"4.00\">" +
         Tag("tpAmb", Campo(mensagem, "tpAmb")) + Tag("verAplic", "TESTE_SEFAZ_4.00") + Tag("nRec", recibo) +
         Tag("cStat", cStat) + Tag("xMotivo", xMotivo) + Tag("cUF", recibo.substr(1, 2)) + Tag("dhRecbto", Agora()) +
         protocolos + "</retConsReciNFe>";
}

// Rebuilds a note's situation from the records: its protocol, the events registered for it and
// whether it was cancelled.
std::string TServidorSefaz::ConsultaProtocolo(const std::string& mensagem) {
  const std::string chave = Campo(mensagem, "chNFe");
  std::string protocolo, eventos;
  bool cancelada = false;
  {
    std::lock_guard<std::mutex> trava(mutex_);
    if (auto a = autorizadas_.find(chave); a != autorizadas_.end()) protocolo = a->second;
    if (auto e = eventos_.find(chave); e != eventos_.end()) eventos = e->second;
    cancelada = canceladas_.count(chave) > 0;
  }
  // A key with no protocol gives 217 even if it was cancelled by an event. Otherwise cancellation
  // hides the original code, and a denied note shows the code its protocol holds.
  const std::string cStat = protocolo.empty() ? "217" : cancelada ? "101" : Campo(protocolo, "cStat");
  const std::string xMotivo = protocolo.empty() ? "Rejeicao: NF-e nao consta na base de dados da SEFAZ"
                              : cancelada      ? "Cancelamento de NF-e homologado"
                                               : Campo(protocolo, "xMotivo");
  return "<retConsSitNFe xmlns=\"" + std::string(kNamespaceNFe) + "\" versao=\"4.00\">" +
         Tag("tpAmb", Campo(mensagem, "tpAmb")) + Tag("verAplic", "TESTE_SEFAZ_4.00") + Tag("cStat", cStat) +
         Tag("xMotivo", xMotivo) + Tag("cUF", chave.substr(0, 2)) + Tag("dhRecbto", Agora()) + Tag("chNFe", chave) +
         protocolo + eventos + "</retConsSitNFe>";
}

// Checks the signature and then gives the code set in cStatInutilizacao. The range is not stored,
// so it has no effect on later authorisations. Any code but 102 is worded as a duplicate and comes
// without a protocol number.
std::string TServidorSefaz::Inutilizacao(const std::string& mensagem) {
  std::string erros;
  nfe::TDFeSSL ssl;
  const bool assinatura = ssl.VerificarAssinatura(mensagem, erros, "infInut");
  const std::string cStat = !assinatura ? "297" : std::to_string(cStatInutilizacao.load());
  const std::string xMotivo = !assinatura      ? "Rejeicao: Assinatura difere do calculado"
                              : cStat == "102" ? "Inutilizacao de numero homologado"
                                               : "Rejeicao: Duplicidade de Inutilizacao";
  return "<retInutNFe xmlns=\"" + std::string(kNamespaceNFe) + "\" versao=\"4.00\"><infInut>" +
         Tag("tpAmb", Campo(mensagem, "tpAmb")) + Tag("verAplic", "TESTE_SEFAZ_4.00") + Tag("cStat", cStat) +
         Tag("xMotivo", xMotivo) + Tag("cUF", Campo(mensagem, "cUF")) + Tag("ano", Campo(mensagem, "ano")) +
         Tag("CNPJ", Campo(mensagem, "CNPJ")) + Tag("mod", Campo(mensagem, "mod")) +
         Tag("serie", Campo(mensagem, "serie")) + Tag("nNFIni", Campo(mensagem, "nNFIni")) +
         Tag("nNFFin", Campo(mensagem, "nNFFin")) + Tag("dhRecbto", Agora()) +
         (cStat == "102" ? "<nProt>135240000000777</nProt>" : "") + "</infInut></retInutNFe>";
}

// Each event of the batch gets its own verdict, while the batch itself is answered with 128 even
// when all of its events are refused.
std::string TServidorSefaz::RecepcaoEvento(const std::string& mensagem) {
  std::string respostas;
  for (const std::string& evento : Elementos(mensagem, "evento")) {
    std::string erros;
    nfe::TDFeSSL ssl;
    const bool assinado = ssl.VerificarAssinatura(evento, erros, "infEvento");
    const std::string chNFe = Campo(evento, "chNFe"), tpEvento = Campo(evento, "tpEvento");
    // Type and sequence are part of the identity: a second event of the same type on the same note
    // is new if its nSeqEvento differs.
    const std::string chave = chNFe + "|" + tpEvento + "|" + Campo(evento, "nSeqEvento");
    const bool futuro = NoFuturo(Campo(evento, "dhEvento"));
    bool repetido = false;
    {
      std::lock_guard<std::mutex> trava(mutex_);
      // The insert is reached only by a signed event that is not dated ahead, so a refused one
      // does not take its place and can be corrected and sent again with the same sequence.
      repetido = assinado && !futuro && !registrados_.insert(chave).second;
    }
    const bool cancelamento = tpEvento == "110111";
    // The order decides which reason is given when several apply: signature, then date, then
    // duplicate. EventosForaDePrazo changes only cancellations, from 135 to 155, and both count as
    // registered.
    const std::string cStat = !assinado                                 ? "297"
                              : futuro                                  ? "578"
                              : repetido                                ? "573"
                              : cancelamento && EventosForaDePrazo.load() ? "155"
                                                                        : "135";
    const std::string xMotivo = cStat == "135"   ? "Evento registrado e vinculado a NF-e"
                                : cStat == "155" ? "Cancelamento homologado fora de prazo"
                                : cStat == "573" ? "Rejeicao: Duplicidade de Evento"
                                : cStat == "578" ? "Rejeicao: Data do evento maior que a data de processamento"
                                                 : "Rejeicao: Assinatura difere do calculado";
    const bool registrado = cStat == "135" || cStat == "155";
    const std::string retEvento =
        "<retEvento versao=\"1.00\"><infEvento>" + Tag("tpAmb", Campo(evento, "tpAmb")) +
        Tag("verAplic", "TESTE_SEFAZ") + Tag("cOrgao", Campo(evento, "cOrgao")) + Tag("cStat", cStat) +
        Tag("xMotivo", xMotivo) + Tag("chNFe", chNFe) + Tag("tpEvento", tpEvento) +
        Tag("nSeqEvento", Campo(evento, "nSeqEvento")) + Tag("dhRegEvento", Agora()) +
        (registrado ? Tag("nProt", Numero15(135, ++sequencia_)) : std::string()) + "</infEvento></retEvento>";
    if (registrado) {
      std::lock_guard<std::mutex> trava(mutex_);
      // Appended, so the events of a note pile up in the order they arrived, each paired with its
      // answer as ConsultaProtocolo returns them.
      eventos_[chNFe] += "<procEventoNFe versao=\"1.00\">" + evento + retEvento + "</procEventoNFe>";
      if (cancelamento) canceladas_.insert(chNFe);
    }
    respostas += retEvento;
  }
  return "<retEnvEvento xmlns=\"" + std::string(kNamespaceNFe) + "\" versao=\"1.00\">" +
         Tag("idLote", Campo(mensagem, "idLote")) + "<tpAmb>2</tpAmb><verAplic>TESTE_SEFAZ</verAplic>"
         "<cOrgao>35</cOrgao><cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>" + respostas +
         "</retEnvEvento>";
}

// The same taxpayer record for whatever is asked; only the CNPJ and the state are echoed from the
// request.
std::string TServidorSefaz::ConsultaCadastro(const std::string& mensagem) {
  const std::string cnpj = Campo(mensagem, "CNPJ");
  return "<retConsCad xmlns=\"" + std::string(kNamespaceNFe) + "\" versao=\"2.00\"><infCons>" +
         Tag("verAplic", "TESTE_SEFAZ") + "<cStat>111</cStat><xMotivo>Consulta cadastro com uma ocorrencia</xMotivo>" +
         Tag("UF", Campo(mensagem, "UF")) + Tag("CNPJ", cnpj) + Tag("dhCons", Agora()) + "<cUF>35</cUF><infCad>" +
         Tag("IE", "110042490114") + Tag("CNPJ", cnpj) + Tag("UF", Campo(mensagem, "UF")) +
         "<cSit>1</cSit><indCredNFe>1</indCredNFe><indCredCTe>4</indCredCTe><xNome>POSTO TRUMO LTDA</xNome>"
         "<xRegApur>NORMAL - REGIME PERIODICO DE APURACAO</xRegApur><CNAE>4731800</CNAE><dIniAtiv>2001-05-10"
         "</dIniAtiv><ender><xLgr>AV PAULISTA</xLgr><nro>1000</nro><xBairro>BELA VISTA</xBairro><cMun>3550308"
         "</cMun><xMun>SAO PAULO</xMun><CEP>01310100</CEP></ender></infCad></infCons></retConsCad>";
}

// The documents a distribution request asks for: those after its ultNSU, or
// the one of its NSU (NSUs are compared as the 15 digits they travel as).
bool TServidorSefaz::DocumentoPedido(const std::string& mensagem, const std::string& NSU) {
  const std::string ult = Campo(mensagem, "ultNSU"), unico = Campo(mensagem, "NSU");
  // Text order matches numeric order only because of the leading zeros: unpadded, "9" would come
  // after "10". The document at ultNSU itself is not sent again.
  if (!ult.empty()) return NSU > ult;
  if (!unico.empty()) return NSU == unico;
  return true;
}

// ultimo follows the documents delivered and maximo all those held. With 1, 2 and 3 held, a
// request for NSU 1 answers ultNSU 1 and maxNSU 3.
std::string TServidorSefaz::DistribuicaoDFe(const std::string& mensagem) {
  std::string documentos, ultimo = "000000000000000", maximo = ultimo;
  {
    std::lock_guard<std::mutex> trava(mutex_);
    for (const auto& d : distribuidos_) {
      maximo = std::max(maximo, d[0]);
      if (!DocumentoPedido(mensagem, d[0])) continue;
      documentos += "<docZip NSU=\"" + d[0] + "\" schema=\"" + d[1] + "\">" +
                    nfe::CodificarBase64(nfe::ComprimirGzip(d[2])) + "</docZip>";
      ultimo = std::max(ultimo, d[0]);
    }
  }
  // With nothing to deliver, ultNSU is raised to the highest NSU held, which tells the client it
  // has caught up. With no documents at all, both stay at zero.
  if (documentos.empty()) ultimo = maximo;
  const bool vazio = documentos.empty();
  return "<retDistDFeInt xmlns=\"" + std::string(kNamespaceNFe) + "\" versao=\"1.01\">" +
         Tag("tpAmb", Campo(mensagem, "tpAmb")) + Tag("verAplic", "TESTE_AN") +
         Tag("cStat", vazio ? "137" : "138") +
         Tag("xMotivo", vazio ? "Nenhum documento localizado" : "Documento localizado") + Tag("dhResp", Agora()) +
         Tag("ultNSU", ultimo) + Tag("maxNSU", maximo) +
         (vazio ? std::string() : "<loteDistDFeInt>" + documentos + "</loteDistDFeInt>") + "</retDistDFeInt>";
}

}  // namespace testing_sefaz

namespace testing_sefaz {

// Answers from fixed data and stores nothing: a code requested or revoked here does not change
// what a later query lists.
std::string TServidorSefaz::AdministrarCSC(const std::string& mensagem) {
  const std::string indOp = Campo(mensagem, "indOp");
  std::string cStat, xMotivo, dados;
  if (indOp == "1") {
    cStat = "150";
    xMotivo = "Consulta de CSC realizada";
    dados = "<dadosCsc><idCsc>000001</idCsc><codigoCsc>A1B2C3D4E5F6G7H8</codigoCsc></dadosCsc>"
            "<dadosCsc><idCsc>000002</idCsc><codigoCsc>H8G7F6E5D4C3B2A1</codigoCsc></dadosCsc>";
  } else if (indOp == "2") {
    cStat = "151";
    xMotivo = "Solicitacao de novo CSC realizada";
    dados = "<dadosCsc><idCsc>000003</idCsc><codigoCsc>NOVOCSC000000003</codigoCsc></dadosCsc>";
  } else {
    // Only operation 3 arrives here, as CamposDoCSC has refused the rest; the id and code it
    // required are returned as they were sent.
    cStat = "152";
    xMotivo = "Revogacao de CSC realizada";
    dados = "<dadosCsc>" + Tag("idCsc", Campo(mensagem, "idCsc")) + Tag("codigoCsc", Campo(mensagem, "codigoCsc")) +
            "</dadosCsc>";
  }
  return "<retAdmCscNFCe xmlns=\"" + std::string(kNamespaceNFe) + "\" versao=\"1.00\">" +
         Tag("tpAmb", Campo(mensagem, "tpAmb")) + Tag("indOp", indOp) + Tag("cStat", cStat) + Tag("xMotivo", xMotivo) +
         dados + "</retAdmCscNFCe>";
}

}  // namespace testing_sefaz
