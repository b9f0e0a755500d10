/*
 * Plays the NFC-e server of a shop database: a background thread polls CF_CUPOM for coupons with a
 * request flag and writes the answer back into the same row. Requests that break the protocol are
 * refused and recorded; the others lead to a signed note, a signed cancellation or a repeat of an
 * earlier answer. Signing and schema checks are real, while the authority's protocol is composed
 * here. The row is the only channel to the requester: FLAG_RETORNO becomes P or E. The test thread
 * reads failures and sets the rejection under a mutex.
 */
#include "tests/nfceserver/ServidorNFCe.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

#include "nfe/model/FusoHorario.h"
#include "nfe/model/RotinasXml.h"
#include "nfe/model/ValidadorSchema.h"
#include "nfe/services/EventoNFe.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "tests/TestSupport.h"
#include "tests/certificados/CertificadosTeste.h"

namespace testing_nfce {

namespace {

using rtl::Currency;
constexpr const char* kNamespace = "http://www.portalfiscal.inf.br/nfe";

// Only an exact S counts as set; null, N or anything else is false.
bool Sim(const rtl::Variant& v) { return !v.IsNull() && v.AsString() == "S"; }
// Null and blank columns both become empty text, so the later empty() tests treat them alike as
// absent.
std::string Texto(const rtl::Variant& v) { return v.IsNull() ? std::string() : rtl::Trim(v.AsString()); }
// Rounds to whole cents before converting: 19.996 becomes 1999.6, then 2000, then 20.00.
Currency Cur(double v) { return Currency::FromDouble(std::round(v * 100) / 100); }
// The value is written without escaping, so callers may pass only text free of XML markup
// characters.
std::string Tag(const std::string& nome, const std::string& valor) { return "<" + nome + ">" + valor + "</" + nome + ">"; }

// A component that signs and checks NFC-e of the test company in SP homologation.
void Configurar(nfe::TFiscNFe& fisc) {
  nfe::DefinirFusoHorario({nfe::TTimeZoneModoDeteccao::tzUF, ""});
  nfe::TConfiguracoesNFe& conf = fisc.Configuracoes();
  conf.WebServices().UF("SP");
  conf.WebServices().Ambiente = nfe::TdfTipoAmbiente::taHomologacao;
  conf.Geral().ModeloDF(nfe::TdfModeloDF::moNFCe);
  conf.Geral().IdCSC("000001");
  conf.Geral().CSC("A1B2C3D4E5F6G7H8I9J0K1L2M3N4O5P6");
  conf.Certificados().DadosPFX(testing_support::CadeiaTeste().Pfx);
  conf.Certificados().Senha(testing_support::CadeiaTeste().Senha);
  conf.Arquivos().PathSchemas(testing_support::NfeSchemasDir().string());
  conf.Arquivos().Salvar = false;
}

// Hands the document back when it is valid and otherwise throws with the schema's name. Inside
// Atender that exception turns into an E answer.
std::string Validar(const std::string& xml, const std::string& schema) {
  nfe::TValidadorSchema validador(testing_support::NfeSchemasDir().string());
  std::string erros;
  if (!validador.Validar(xml, schema, erros)) throw std::runtime_error(schema + ": " + erros);
  return xml;
}

// In this format nn stands for minutes, since mm is the month.
std::string Agora() { return rtl::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", rtl::TDateTime::Now()) + "-03:00"; }

}  // namespace

// A copy of one request row as it was when polled. Atender decides from this copy, except that a
// new note reads the coupon again.
struct TServidorNFCe::TPedido {
  int COO = 0;
  std::string SERIAL;
  bool Enviar = false, Cancelar = false, Consulta = false, Rec = false;
  std::string CHAVEREC, NOTAREC, CHAVENFCE, NUMERONFCE, PROTOCOLONFCE, XML_RETORNO;
  bool TemDataSaida = false;
};

TServidorNFCe::TServidorNFCe(db::ConnectionParams banco) : banco_(std::move(banco)) {
  // The thread starts in the body, after the members are initialised, because Rodar uses them at
  // once.
  thread_ = std::thread([this] { Rodar(); });
}

TServidorNFCe::~TServidorNFCe() {
  // The flag goes up before the join, or the loop would not end. A request already being answered
  // is finished first, and a running AtrasoMs pause is waited out.
  parar_ = true;
  thread_.join();
}

void TServidorNFCe::Rejeitar(const std::string& motivo) {
  std::lock_guard<std::mutex> trava(mutex_);
  // The reason stays in force for the requests that follow, until another call replaces it; an
  // empty text restores normal answers.
  rejeicao_ = motivo;
}

std::vector<std::string> TServidorNFCe::Irregularidades() const {
  std::lock_guard<std::mutex> trava(mutex_);
  return irregularidades_;
}

std::string TServidorNFCe::Falha() const {
  std::lock_guard<std::mutex> trava(mutex_);
  return rtl::Join(falhas_, "\n");
}

// The list must be one guarded by mutex_, and the caller must not hold that mutex already, since
// it is not recursive.
void TServidorNFCe::Registrar(std::vector<std::string>& lista, const std::string& texto) {
  std::lock_guard<std::mutex> trava(mutex_);
  lista.push_back(texto);
}

void TServidorNFCe::Rodar() {
  db::TConnection conexao(banco_);
  try {
    conexao.Open();
  } catch (const std::exception& e) {
    // Without a connection the thread ends here and no request is answered; the failure list is
    // the only sign of it.
    Registrar(falhas_, e.what());
    return;
  }
  while (!parar_) {
    bool atendeu = false;
    // While silent, the rows keep their flags, so they are answered once Mudo is switched off.
    if (!Mudo) {
      try {
        db::TQuery q(conexao, "qryPedidos");
        // An answered row drops out because FLAG_RETORNO is filled; the requester must set it back
        // to null to ask again. FLAG_CANCELAR does not select a row by itself, so a cancellation
        // has to come with FLAG_ENVIAR.
        q.SetSQL(
            "SELECT COO, SERIAL, FLAG_ENVIAR, FLAG_CANCELAR, FLAG_CONSULTA, FLAG_REC, CHAVEREC, NOTAREC, CHAVENFCE, "
            "NUMERONFCE, PROTOCOLONFCE, XML_RETORNO, DATASAIDA FROM CF_CUPOM WHERE FLAG_RETORNO IS NULL AND "
            "(FLAG_ENVIAR = 'S' OR FLAG_CONSULTA = 'S') ORDER BY COO");
        q.Open();
        std::vector<TPedido> pedidos;
        for (; !q.Eof(); q.Next()) {
          TPedido p;
          p.COO = static_cast<int>(q.FieldByName("COO").AsInteger());
          p.SERIAL = q.FieldByName("SERIAL").AsString();
          p.Enviar = Sim(q.FieldByName("FLAG_ENVIAR").Value());
          p.Cancelar = Sim(q.FieldByName("FLAG_CANCELAR").Value());
          p.Consulta = Sim(q.FieldByName("FLAG_CONSULTA").Value());
          p.Rec = Sim(q.FieldByName("FLAG_REC").Value());
          p.CHAVEREC = Texto(q.FieldByName("CHAVEREC").Value());
          p.NOTAREC = Texto(q.FieldByName("NOTAREC").Value());
          p.CHAVENFCE = Texto(q.FieldByName("CHAVENFCE").Value());
          p.NUMERONFCE = Texto(q.FieldByName("NUMERONFCE").Value());
          p.PROTOCOLONFCE = Texto(q.FieldByName("PROTOCOLONFCE").Value());
          p.XML_RETORNO = Texto(q.FieldByName("XML_RETORNO").Value());
          p.TemDataSaida = !q.FieldByName("DATASAIDA").IsNull();
          pedidos.push_back(std::move(p));
        }
        // The rows are copied and the cursor closed before any answer, because Atender updates the
        // same table through another connection.
        q.Close();
        for (const TPedido& p : pedidos) {
          if (AtrasoMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(AtrasoMs));
          // Checked after the pause, so a stop or a silence that begins meanwhile takes effect
          // before this request. The rows left over stay pending in the table.
          if (parar_ || Mudo) break;
          Atender(p);
          atendeu = true;
        }
      } catch (const std::exception& e) {
        // A failed round is noted and the loop goes on, so rows still unanswered are tried again.
        Registrar(falhas_, e.what());
      }
    }
    // The thread rests only after a round that completed no request; otherwise it polls again
    // immediately.
    if (!atendeu) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Gives the first broken rule of the request protocol, or empty text for a proper request.
std::string TServidorNFCe::Irregularidade(const TPedido& p) const {
  if (p.Consulta && (p.Enviar || p.Cancelar)) return "consulta pedida junto com envio ou cancelamento";
  if (p.Rec && p.Cancelar) return "recuperação pedida junto com cancelamento";
  // A recovery must repeat the key and number the coupon already holds. The two pairs are compared
  // as trimmed text, so two absent values agree.
  if (p.Rec && (p.CHAVEREC != p.CHAVENFCE || p.NOTAREC != p.NUMERONFCE))
    return "recuperação com chave ou número que não são do cupom";
  if (p.Cancelar && p.PROTOCOLONFCE.empty()) return "cancelamento de NFC-e não autorizada";
  // Only a first sending needs DATASAIDA; recoveries and cancellations are exempt.
  if (p.Enviar && !p.Rec && !p.Cancelar && !p.TemDataSaida) return "envio sem DATASAIDA";
  return {};
}

void TServidorNFCe::Atender(const TPedido& p) {
  db::TConnection conexao(banco_);
  // This lies outside the try block below, so a failure to connect reaches Rodar and leaves the
  // row pending instead of answering E.
  conexao.Open();
  const db::TParamValues chave = {{"COO", p.COO}, {"SERIAL", p.SERIAL}};
  // Writes the answer and clears the request flags in a single UPDATE, leaving FLAG_CANCELAR as it
  // stands. The text in colunas is pasted into the SET list, so it must be empty or end with a
  // comma and a space, and its placeholders need their values in extra.
  const auto responder = [&](const std::string& flag, const std::string& msg, db::TParamValues extra,
                             const std::string& colunas) {
    db::TParamValues params = chave;
    params.emplace_back("FLAG", flag);
    params.emplace_back("MSG", msg);
    for (auto& e : extra) params.push_back(std::move(e));
    conexao.ExecSQL("UPDATE CF_CUPOM SET FLAG_ENVIAR = 'N', FLAG_CONSULTA = 'N', FLAG_REC = 'N', " + colunas +
                        "FLAG_RETORNO = :FLAG, MSG_RETORNO = :MSG WHERE COO = :COO AND SERIAL = :SERIAL",
                    params);
    // Raised after the UPDATE has run, for rejections as well as for successes.
    ++atendidos_;
  };

  std::string rejeicao;
  {
    // The reason is copied so that the lock is not held during signing and database work.
    std::lock_guard<std::mutex> trava(mutex_);
    rejeicao = rejeicao_;
  }
  const std::string irregular = Irregularidade(p);
  if (!irregular.empty()) {
    // The protocol check comes before the configured rejection, so a malformed request is recorded
    // even while the test has rejections switched on.
    Registrar(irregularidades_, "COO " + std::to_string(p.COO) + ": " + irregular);
    responder("E", "Rejeição: " + irregular, {}, "");
    return;
  }
  if (!rejeicao.empty()) {
    responder("E", rejeicao, {}, "");
    return;
  }
  try {
    // A new component per request keeps notes of earlier coupons out of this one.
    nfe::TFiscNFe fisc;
    Configurar(fisc);
    // CHAVENFCE carries the key as the note's Id ("NFe" and 44 digits).
    const std::string chave = rtl::OnlyDigits(p.CHAVENFCE);
    // From here on chave is the 44-digit key, while responder still uses the outer chave, the COO
    // and SERIAL pair that finds the row.
    if (p.Cancelar) {
      // The cancellation event of the authorised NFC-e, signed, as the authority registers it.
      nfe::TEventoNFe evento;
      nfe::TInfEvento& e = evento.Evento.New().InfEvento;
      e.tpAmb = nfe::TdfTipoAmbiente::taHomologacao;
      e.CNPJ = testing_support::CadeiaTeste().CNPJ;
      // 35 is the state code of São Paulo, in line with the UF set in Configurar.
      e.cOrgao(35);
      e.chNFe = chave;
      e.dhEvento = nfe::AgoraNaUF(35);
      e.tpEvento = nfe::TdfTpEvento::teCancelamento;
      e.nSeqEvento = 1;
      e.versaoEvento = "1.00";
      e.detEvento.nProt = p.PROTOCOLONFCE;
      e.detEvento.xJust = "CANCELAMENTO PEDIDO PELA RETAGUARDA";
      evento.idLote = 1;
      // Line breaks and indents would become part of the signed content, so the XML is generated
      // without them.
      evento.Gerador.Opcoes.IdentarXML = false;
      if (!evento.GerarXML()) throw std::runtime_error(rtl::Join(evento.Gerador.ListaDeAlertas, "; "));
      const std::string& lote = evento.Gerador.ArquivoFormatoXML;
      // Cuts the single event out of its batch, since the event is what gets signed. The closing
      // tag has nine characters and fim points at its start: with ini 100 and fim 900 the cut is
      // 809 characters long.
      const std::size_t ini = lote.find("<evento "), fim = lote.find("</evento>");
      const std::string assinado =
          fisc.SSL().Assinar(lote.substr(ini, fim + 9 - ini), "evento", "infEvento");
      // Prefix and twelve digits make the fifteen of a protocol number: COO 1001 gives
      // 135240000001001. The authorisation below counts from 250000000000, so a coupon's two
      // protocols differ.
      const std::string nProt = "135" + std::to_string(240000000000 + p.COO);
      const std::string proc =
          "<procEventoNFe versao=\"1.00\" xmlns=\"" + std::string(kNamespace) + "\">" +
          nfe::ExtrairGrupoComNamespace(assinado, "evento", kNamespace) + "<retEvento versao=\"1.00\"><infEvento>" +
          Tag("tpAmb", "2") + Tag("verAplic", "SERVIDOR_NFCE") + Tag("cOrgao", "35") + Tag("cStat", "135") +
          Tag("xMotivo", "Evento registrado e vinculado a NF-e") + Tag("chNFe", chave) +
          Tag("tpEvento", "110111") + Tag("xEvento", "Cancelamento registrado") + Tag("nSeqEvento", "1") +
          Tag("dhRegEvento", Agora()) + Tag("nProt", nProt) + "</infEvento></retEvento></procEventoNFe>";
      // Checked before the answer is written, so an invalid document is not stored in
      // XML_CANCELAMENTO.
      Validar(proc, "procEventoCancNFe_v1.00.xsd");
      responder("P", "Cancelamento de NF-e homologado", {{"XMLC", proc}, {"PROT", nProt}},
                "XML_CANCELAMENTO = :XMLC, PROTOCOLONFCECANCEL = :PROT, ");
      return;
    }
    // A recovery or query of a coupon with both XML and protocol only repeats the approval. With
    // XML but no protocol, as contingency leaves it, the note is issued again below. Without XML a
    // query is answered as not found, while a recovery goes on to issue the note.
    if ((p.Rec || p.Consulta) && !p.XML_RETORNO.empty()) {
      if (!p.PROTOCOLONFCE.empty()) {
        responder("P", "Autorizado o uso da NF-e", {}, "");
        return;
      }
    } else if (p.Consulta) {
      responder("E", "Rejeição: NFC-e não encontrada no servidor", {}, "");
      return;
    }

    // The coupon's NFC-e: the company, the items not cancelled and one cash payment.
    db::TQuery cupom(conexao, "qryCupom");
    // The issuer is the CONTRIBUINTE row with the lowest ID. A database without a company
    // therefore yields no row, and the request ends with the same error as a missing coupon.
    cupom.SetSQL("SELECT C.*, K.CNPJ AS EMIT_CNPJ, K.RAZAOSOCIAL AS EMIT_NOME, K.IE AS EMIT_IE, K.ENDERECO AS "
                 "EMIT_END, K.NUMERO AS EMIT_NUM, K.BAIRRO AS EMIT_BAIRRO, K.CODMUN AS EMIT_MUN, K.CIDADE AS "
                 "EMIT_CIDADE, K.UF AS EMIT_UF, K.CEP AS EMIT_CEP FROM CF_CUPOM C, CONTRIBUINTE K WHERE C.COO = :COO "
                 "AND C.SERIAL = :SERIAL AND K.ID = (SELECT MIN(ID) FROM CONTRIBUINTE)");
    cupom.ParamByName("COO").SetAsInteger(p.COO);
    cupom.ParamByName("SERIAL").SetAsString(p.SERIAL);
    cupom.Open();
    if (cupom.Eof()) throw std::runtime_error("cupom não encontrado");
    int numero = static_cast<int>(cupom.FieldByName("NUMERONFCE").AsInteger());
    // A coupon that already has a number keeps it on a new issue. Otherwise it takes the highest
    // number in the table plus one, starting at 1; requests are answered one at a time, so this
    // server does not draw a number twice.
    if (cupom.FieldByName("NUMERONFCE").IsNull())
      numero = static_cast<int>(
          conexao.ExecScalar("SELECT COALESCE(MAX(NUMERONFCE), 0) + 1 FROM CF_CUPOM").AsInteger());

    nfe::NotaFiscal& nota = fisc.NotasFiscais().Add();
    nfe::TNFe& n = nota.NFe();
    n.infNFe.Versao(4.00);
    n.Ide.cUF = 35;
    n.Ide.natOp = "VENDA AO CONSUMIDOR";
    n.Ide.modelo = 65;
    n.Ide.serie = 1;
    n.Ide.nNF = numero;
    // Derived from the number instead of drawn at random, so a new issue of note 501 gets 20000501
    // again.
    n.Ide.cNF = 20000000 + numero;
    n.Ide.dEmi = cupom.FieldByName("DATAHORA").IsNull() ? rtl::TDateTime::Now()
                                                         : cupom.FieldByName("DATAHORA").AsDateTime();
    n.Ide.tpNF = nfe::TdfTipoNFe::tnSaida;
    n.Ide.idDest = nfe::TdfDestinoOperacao::doInterna;
    n.Ide.cMunFG = static_cast<int>(cupom.FieldByName("EMIT_MUN").AsInteger());
    n.Ide.tpImp = nfe::TdfTipoImpressao::tiNFCe;
    n.Ide.tpEmis = Contingencia ? nfe::TdfTipoEmissao::teOffLine : nfe::TdfTipoEmissao::teNormal;
    // Offline issue has to state when it began and why; the issue time serves as its start.
    if (Contingencia) {
      n.Ide.dhCont = n.Ide.dEmi;
      n.Ide.xJust = "SEM COMUNICACAO COM A SEFAZ AUTORIZADORA";
    }
    n.Ide.tpAmb = nfe::TdfTipoAmbiente::taHomologacao;
    n.Ide.finNFe = nfe::TdfFinalidadeNFe::fnNormal;
    n.Ide.indFinal = nfe::TdfConsumidorFinal::cfConsumidorFinal;
    n.Ide.indPres = nfe::TdfPresencaComprador::pcPresencial;
    n.Ide.procEmi = nfe::TdfProcessoEmissao::peAplicativoContribuinte;
    n.Ide.verProc = "SERVIDOR NFCE 1.0";
    n.Emit.CNPJCPF = cupom.FieldByName("EMIT_CNPJ").AsString();
    n.Emit.xNome = cupom.FieldByName("EMIT_NOME").AsString();
    n.Emit.IE = cupom.FieldByName("EMIT_IE").AsString();
    n.Emit.CRT = nfe::TdfCRT::crtRegimeNormal;
    n.Emit.enderEmit.xLgr = cupom.FieldByName("EMIT_END").AsString();
    n.Emit.enderEmit.nro = cupom.FieldByName("EMIT_NUM").AsString();
    n.Emit.enderEmit.xBairro = cupom.FieldByName("EMIT_BAIRRO").AsString();
    n.Emit.enderEmit.cMun = n.Ide.cMunFG;
    n.Emit.enderEmit.xMun = cupom.FieldByName("EMIT_CIDADE").AsString();
    n.Emit.enderEmit.UF = cupom.FieldByName("EMIT_UF").AsString();
    // The leading zero keeps stoi from throwing on an empty CEP and changes no value: "80010-000"
    // becomes "080010000" and then 80010000.
    n.Emit.enderEmit.CEP = std::stoi("0" + rtl::OnlyDigits(cupom.FieldByName("EMIT_CEP").AsString()));
    const std::string documento = rtl::OnlyDigits(Texto(cupom.FieldByName("CPF_CNPJ").Value()));
    // The recipient is optional: without a document the group stays unset and the sale is
    // anonymous.
    if (!documento.empty()) {
      n.Dest.CNPJCPF = documento;
      n.Dest.indIEDest = nfe::TdfindIEDest::inNaoContribuinte;
    }
    n.InfAdic.infCpl = Texto(cupom.FieldByName("INFADICIONALNFCE").Value());
    cupom.Close();

    db::TQuery itens(conexao, "qryItens");
    // The left join keeps items whose product is not registered, and COALESCE keeps those whose
    // CANCELADO is null.
    itens.SetSQL("SELECT I.ITEM, I.ID_PRODUTO, I.DESCRICAO, I.QTD, I.VALOR, I.VALOR_LIQ, P.NCM FROM CF_CUPOM_ITEM I "
                 "LEFT JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO WHERE I.COO = :COO AND I.SERIAL = :SERIAL AND "
                 "COALESCE(I.CANCELADO, 'N') <> 'S' ORDER BY I.ITEM");
    itens.ParamByName("COO").SetAsInteger(p.COO);
    itens.ParamByName("SERIAL").SetAsString(p.SERIAL);
    double total = 0;
    for (itens.Open(); !itens.Eof(); itens.Next()) {
      nfe::TDetCollectionItem& det = n.Det.New();
      const double qtd = itens.FieldByName("QTD").AsFloat();
      const double valor = itens.FieldByName("VALOR_LIQ").AsFloat();
      // Numbered by position in the note, not by ITEM: if item 2 of three was cancelled, items 1
      // and 3 go out as 1 and 2.
      det.Prod.nItem = n.Det.Count();
      det.Prod.cProd = itens.FieldByName("ID_PRODUTO").AsString();
      det.Prod.cEAN = "SEM GTIN";
      det.Prod.cEANTrib = "SEM GTIN";
      det.Prod.xProd = itens.FieldByName("DESCRICAO").AsString();
      // A product that is missing or has a blank NCM takes a fixed code, so the field is not left
      // empty.
      det.Prod.NCM = Texto(itens.FieldByName("NCM").Value()).empty() ? "27101259" : Texto(itens.FieldByName("NCM").Value());
      det.Prod.CFOP = "5.656";
      det.Prod.uCom = "UN";
      det.Prod.uTrib = "UN";
      det.Prod.qCom = Currency::FromDouble(qtd);
      det.Prod.qTrib = Currency::FromDouble(qtd);
      det.Prod.vUnCom = itens.FieldByName("VALOR").AsFloat();
      det.Prod.vUnTrib = det.Prod.vUnCom;
      det.Prod.vProd = Cur(valor);
      det.Prod.IndTot = nfe::TdfIndicadorTotal::itSomaTotalNFe;
      det.Imposto.ICMS.CST = nfe::TdfCSTIcms::cst60;
      det.Imposto.PIS.CST = nfe::TdfCstPis::pis04;
      det.Imposto.COFINS.CST = nfe::TdfCstCofins::cof04;
      // Adds the rounded values, so the total equals the sum of the lines: two items of 1.004 give
      // 2.00, where rounding their raw sum would give 2.01.
      total += Cur(valor).ToDouble();
    }
    // Reached also when the coupon's items are all cancelled; the request is then answered E and
    // noted as a failure.
    if (n.Det.Count() == 0) throw std::runtime_error("cupom sem itens");
    n.Total.ICMSTot.vProd = Cur(total);
    n.Total.ICMSTot.vNF = Cur(total);
    n.Transp.modFrete = nfe::TdfModalidadeFrete::mfSemFrete;
    nfe::TpagCollectionItem& pag = n.pag.New();
    pag.tPag = nfe::TdfFormaPagamento::fpDinheiro;
    pag.vPag = Cur(total);

    // Signing comes first because the protocol below repeats the note's key and the digest of its
    // signature.
    nota.Assinar();
    nota.Validar();
    const std::string chaveNFCe = nota.NumID();
    std::string nProt;
    // In contingency nProt stays empty. Texto later reads that as no protocol, so a cancellation
    // is refused and a recovery issues the note again.
    if (!Contingencia) {
      nProt = "135" + std::to_string(250000000000 + p.COO);
      n.ProcNFe.tpAmb = nfe::TdfTipoAmbiente::taHomologacao;
      n.ProcNFe.verAplic = "SERVIDOR_NFCE";
      n.ProcNFe.chNFe = chaveNFCe;
      n.ProcNFe.dhRecbto = rtl::TDateTime::Now();
      n.ProcNFe.nProt = nProt;
      n.ProcNFe.digVal = n.Signature.DigestValue;
      n.ProcNFe.cStat = 100;
      n.ProcNFe.xMotivo = "Autorizado o uso da NF-e";
    }
    // Generated after ProcNFe is filled, so the stored XML carries the protocol along with the
    // note.
    std::string xml = nota.GerarXML();
    // The procNFe schema describes a note together with its protocol, which a contingency note
    // lacks.
    if (!Contingencia) Validar(xml, "procNFe_v4.00.xsd");
    // The key is stored with its NFe prefix, the form that OnlyDigits strips on the next request.
    // A contingency note is answered P as well, with only the message and the empty protocol to
    // tell it apart.
    responder("P", Contingencia ? "NFC-e emitida em contingência" : "Autorizado o uso da NF-e",
              {{"XML", xml}, {"PROT", nProt}, {"CHAVE", "NFe" + chaveNFCe}, {"NUM", numero}},
              "XML_RETORNO = :XML, PROTOCOLONFCE = :PROT, CHAVENFCE = :CHAVE, NUMERONFCE = :NUM, SERIENFCE = 1, "
              "DATAEMISSAONFCE = CURRENT_TIMESTAMP, ");
  } catch (const std::exception& e) {
    Registrar(falhas_, "COO " + std::to_string(p.COO) + ": " + e.what());
    // The requester gets an answer even when issuing fails, so it does not wait in vain. If this
    // UPDATE throws too, Rodar catches it and the row stays pending.
    responder("E", std::string("Falha no servidor de NF-e: ") + e.what(), {}, "");
  }
}

}  // namespace testing_nfce
