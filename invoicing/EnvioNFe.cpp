#include "invoicing/EnvioNFe.h"

#include <memory>
#include <optional>

#include "core/dm.h"
#include "invoicing/LinhaDados.h"
#include "invoicing/RecuperacaoNFe.h"
#include "invoicing/RegrasNota.h"
#include "invoicing/dmEnviarNFE.h"
#include "invoicing/dmNFE.h"
#include "nfe/model/ChaveAcesso.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/services/NFeConsulta.h"
#include "nfe/services/NFeRecepcao.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/WebServices.h"
#include "platform/db/Query.h"
#include "platform/db/SessionLock.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "registrations/EstoqueProduto.h"
#include "registrations/dmCadastros.h"

namespace invoicing {

namespace {

rtl::Variant NumeroOuNulo(const std::string& numero) {
  long long n = 0;
  return rtl::TryStrToInt(numero, n) ? rtl::Variant(n) : rtl::Variant();
}


// The lock space of the notes being sent (the key is the note's HANDLE).
constexpr std::int32_t kTravaEnvioNFe = 55;

// The last 44 characters: the key without the "NFe" of the element's id.
std::string Chave44(const std::string& chave) { return chave.size() > 44 ? chave.substr(chave.size() - 44) : chave; }

// The first run of 44 digits after "chNFe" in the authority's reason.
std::string ChaveNoMotivo(const std::string& motivo) {
  for (std::size_t i = motivo.find("chNFe"); i != std::string::npos && i + 44 <= motivo.size(); ++i) {
    const std::string trecho = motivo.substr(i, 44);
    if (rtl::IsAllDigits(trecho)) return trecho;
  }
  return {};
}

// The number is the authority's under another key: the note the station
// holds is not the authorised one, and it is neither numbered again nor
// replaced by that one.
std::string AvisoOutraChave(const std::string& numero, const std::string& motivo) {
  const std::string outra = ChaveNoMotivo(motivo);
  return "A SEFAZ já tem a NF-e " + numero + " autorizada com outra chave de acesso (" +
         (outra.empty() ? std::string("não informada") : outra) +
         "): esta nota é diferente da autorizada, não foi autorizada e não é trocada por ela. O número " + numero +
         " continua com esta nota. Resposta da SEFAZ: " + std::to_string(kDuplicidadeOutraChave) + " - " + motivo;
}

}  // namespace

struct TEnvioNFe::TLinhaNota {
  std::string NUMERONF, CCHAVENFE, CPROTOCOLO, XML_ENVIADO;
};

TEnvioNFe::TEnvioNFe(TdmNFE& dmNFE, TdmEnviarNFE& enviar) : dmNFE_(dmNFE), enviar_(enviar) {}

TEnvioNFe::TLinhaNota TEnvioNFe::LerLinha(int vHandle) {
  db::TQuery q(dmNFE_.Dm().Conexao, "qryEnvio");
  q.SetSQL("SELECT NUMERONF, CCHAVENFE, CPROTOCOLO, XML_ENVIADO FROM TNOTA WHERE HANDLE = :H");
  q.ParamByName("H").SetValue(vHandle);
  q.Open();
  if (q.IsEmpty()) throw nfe::EFiscDFeException("Nota fiscal não encontrada: " + std::to_string(vHandle));
  return {TextoAparado(q, "NUMERONF"), TextoAparado(q, "CCHAVENFE"), TextoAparado(q, "CPROTOCOLO"),
          TextoAparado(q, "XML_ENVIADO")};
}

// Held from the first read of the note to its last write, on whichever
// station sends: the note is read, numbered, sent and its outcome stored by
// one station at a time.
std::unique_ptr<db::TSessionLock> TEnvioNFe::Travar(int vHandle) {
  auto trava = std::make_unique<db::TSessionLock>(dmNFE_.Dm().Conexao, kTravaEnvioNFe, vHandle);
  if (!trava->Held())
    throw nfe::EFiscDFeException("A " + IdentificacaoNota(dmNFE_.Dm().Conexao, vHandle) +
                                 " está sendo enviada ou consultada em outra estação. Aguarde o fim do envio e "
                                 "consulte a situação da nota.");
  return trava;
}

TEnvioNota TEnvioNFe::EnviarNota(int vHandle, bool vRespOut, bool vBaixarEstoque) {
  dmNFE_.ExigirConfiguracao();
  const auto trava = Travar(vHandle);
  const TLinhaNota linha = LerLinha(vHandle);
  if (!linha.CPROTOCOLO.empty())
    return {TResultadoEnvio::Erro, "A nota já possui protocolo (" + linha.CPROTOCOLO + ") e não é enviada novamente."};
  if (!linha.XML_ENVIADO.empty()) {
    // A batch of this number went out without a final answer: ask first.
    TEnvioNota consulta = Consultar(vHandle, vBaixarEstoque);
    if (consulta.Resultado != TResultadoEnvio::Erro || !LerLinha(vHandle).XML_ENVIADO.empty()) return consulta;
  }
  std::string numero;
  try {
    // Without its recipient the note could take a number and never be sent.
    if (const std::string recusa = RecusaDoDestinatario(dmNFE_.Dm().Conexao, vHandle); !recusa.empty())
      throw nfe::EFiscDFeException(recusa);
    numero = Numerar(vHandle);
  } catch (const std::exception& e) {
    GravarErro(vHandle, linha.NUMERONF == "0" ? std::string() : linha.NUMERONF, linha.CCHAVENFE, e.what(), false);
    return {TResultadoEnvio::Erro, e.what()};
  }
  return Transmitir(vHandle, numero, vRespOut, vBaixarEstoque);
}

// A number once given stays on the note: SEQ_NFE is raised by one statement
// that locks the company row, and the note takes the new number only while it
// has none, in the same transaction. A note numbered meanwhile keeps its
// number and the raise is undone, so the series has no gap.
std::string TEnvioNFe::Numerar(int vHandle) {
  const std::string atual = LerLinha(vHandle).NUMERONF;
  if (!atual.empty() && atual != "0") return atual;
  db::TConnection& conexao = dmNFE_.Dm().Conexao;
  db::TTable& empresa = dmNFE_.Cadastros().Contribuinte;
  if (!empresa.Active()) empresa.Open();
  const rtl::Variant id = empresa.FieldByName("ID").Value();
  db::TTransaction transacao(conexao);
  if (conexao.ExecSQL("UPDATE CONTRIBUINTE SET SEQ_NFE = COALESCE(SEQ_NFE, 0) + 1 WHERE ID = :ID", {{"ID", id}}) != 1)
    throw nfe::EFiscDFeException("Cadastro da empresa não encontrado para numerar a NF-e.");
  const rtl::Variant seq = conexao.ExecScalar("SELECT SEQ_NFE FROM CONTRIBUINTE WHERE ID = :ID", {{"ID", id}});
  if (conexao.ExecSQL("UPDATE TNOTA SET NUMERONF = :N WHERE HANDLE = :H AND (NUMERONF IS NULL OR NUMERONF = 0)",
                      {{"N", seq.AsInteger()}, {"H", vHandle}}) != 1) {
    transacao.Rollback();
    const std::string dado = LerLinha(vHandle).NUMERONF;
    if (dado.empty() || dado == "0") throw nfe::EFiscDFeException("Não foi possível numerar a NF-e.");
    return dado;
  }
  transacao.Commit();
  return std::to_string(seq.AsInteger());
}

TEnvioNota TEnvioNFe::Transmitir(int vHandle, const std::string& numero, bool vRespOut, bool vBaixarEstoque) {
  nfe::TFiscNFe& componente = dmNFE_.FiscNFe1;
  nfe::TNotasFiscais& notas = componente.NotasFiscais();
  db::TConnection& conexao = dmNFE_.Dm().Conexao;
  std::string chave, enviado;
  try {
    // A note is issued when it is sent: its emission is that moment, on the
    // clock of the company's state, and so is the month of its key.
    conexao.ExecSQL("UPDATE TNOTA SET DDATAEMIT = :AGORA WHERE HANDLE = :H",
                    {{"AGORA", enviar_.Agora()}, {"H", vHandle}});
    notas.Clear();
    nfe::NotaFiscal& nota = notas.Add();
    enviar_.GerarNFe(vHandle, vRespOut, nota.NFe());
    const nfe::TIde& ide = nota.NFe().Ide;
    chave = nfe::MontarChaveAcesso(ide.cUF, ide.serie, ide.nNF,
                                   static_cast<int>(rtl::StrToIntDef(nfe::TipoEmissaoToStr(ide.tpEmis), 1)), vHandle,
                                   ide.modelo, ide.dEmi, nota.NFe().Emit.CNPJCPF);
    conexao.ExecSQL("UPDATE TNOTA SET CCHAVENFE = :C WHERE HANDLE = :H", {{"C", chave}, {"H", vHandle}});
    componente.Configuracoes().Geral().ModeloDF(nfe::TdfModeloDF::moNFe);
    if (componente.Configuracoes().Geral().VersaoDF == nfe::TdfVersaoDF::ve400) {
      notas.Assinar();
      notas.Validar();
      enviado = nota.XMLOriginal();
      // Kept before it goes out: an answer lost on the way is resolved by a query.
      GravarPendente(vHandle, chave, enviado, "Enviando NF-e " + numero + "...");
    }
    if (!componente.Enviar(numero, false, false, false) || !nota.Confirmada()) {
      const std::string recibo = componente.WebServices().Enviar().Recibo();
      const std::string msg = "Lote " + numero + " recebido sob o recibo " + recibo +
                              " e ainda sem resposta final: a nota será consultada antes de qualquer novo envio.";
      GravarPendente(vHandle, chave, nota.XMLOriginal(), msg);
      return {TResultadoEnvio::Pendente, msg};
    }
    return GravarProtocolo(vHandle, numero, vBaixarEstoque);
  } catch (const std::exception& e) {
    const int cStatNota = notas.Count() > 0 ? notas.Items(0).cStat() : 0;
    // The authority holds this key: what it authorised is settled by its
    // protocol, never by another number.
    if (cStatNota == kDuplicidadeNFe) {
      GravarPendente(vHandle, chave, notas.Items(0).XMLOriginal(),
                     "A SEFAZ já tem a NF-e " + numero + " desta chave: consultando o seu protocolo...");
      return Consultar(vHandle, vBaixarEstoque);
    }
    if (cStatNota == kDuplicidadeOutraChave) {
      const std::string msg = AvisoOutraChave(numero, notas.Items(0).Msg());
      GravarErro(vHandle, numero, Chave44(chave), msg, false);
      return {TResultadoEnvio::Erro, msg};
    }
    // Without any answer of the authority the batch may have arrived: the
    // signed note is kept so that the next send asks first.
    const bool respondida = componente.WebServices().Enviar().cStat != 0 || cStatNota != 0;
    GravarErro(vHandle, numero, Chave44(chave), e.what(), !enviado.empty() && !respondida);
    return {TResultadoEnvio::Erro, e.what()};
  }
}

// The protocol and the stock move of an authorised note are one unit: a
// failure (or a kill) between them leaves neither, and the note keeps the
// XML it sent, so that the next send asks the authority for the protocol and
// stores both.
TEnvioNota TEnvioNFe::GravarProtocolo(int vHandle, const std::string& numero, bool vBaixarEstoque) {
  nfe::NotaFiscal& nota = dmNFE_.FiscNFe1.NotasFiscais().Items(0);
  db::TConnection& conexao = dmNFE_.Dm().Conexao;
  try {
    GravarProtocoloDaNota(conexao, vHandle,
                          {nota.NumID(), nota.NFe().ProcNFe.nProt, nota.cStat(), nota.Msg(), nota.XMLOriginal()},
                          vBaixarEstoque);
  } catch (const std::exception& e) {
    const std::string msg = "NF-e " + numero + (nota.Denegada() ? " denegada" : " autorizada") +
                            " pela SEFAZ, mas o protocolo não foi gravado: " + e.what() +
                            ". Envie a nota novamente: o protocolo será consultado e gravado.";
    try {
      std::string enviado = LerLinha(vHandle).XML_ENVIADO;
      if (enviado.empty()) enviado = nota.XMLOriginal();
      GravarPendente(vHandle, nota.NumID(), enviado, msg);
    } catch (const std::exception&) {
      // The note still holds the XML it sent and its pending mark from before the send.
    }
    return {TResultadoEnvio::Pendente, msg};
  }
  return {nota.Denegada() ? TResultadoEnvio::Denegada : TResultadoEnvio::Autorizada, nota.Msg()};
}

void GravarProtocoloDaNota(db::TConnection& conexao, int vHandle, const TProtocoloNota& protocolo,
                           bool vMoverEstoque) {
  const bool xmlAutorizado = !protocolo.XmlAutorizado.empty();
  const bool cancelada = !protocolo.ProtocoloCancelamento.empty();
  db::TTransaction transacao(conexao);
  conexao.ExecSQL(
      "UPDATE TNOTA SET CCHAVENFE = :CHAVE, CPROTOCOLO = :PROT, CSTAT = :CSTAT, MSG_RETORNO = :MSG, "
      "FLAG_ENVIAR = NULL, FLAG_RETORNO = :FLAG WHERE HANDLE = :H",
      {{"CHAVE", protocolo.Chave}, {"PROT", protocolo.Protocolo}, {"CSTAT", protocolo.cStat},
       {"MSG", protocolo.Mensagem}, {"FLAG", xmlAutorizado ? "P" : "E"}, {"H", vHandle}});
  if (xmlAutorizado)
    conexao.ExecSQL("UPDATE TNOTA SET XML_RETORNO = :XML, XML_ENVIADO = NULL WHERE HANDLE = :H",
                    {{"XML", protocolo.XmlAutorizado}, {"H", vHandle}});
  if (cancelada)
    conexao.ExecSQL("UPDATE TNOTA SET CPROTCANCELAMENTO = :P, XML_CANCELAMENTO = :X WHERE HANDLE = :H",
                    {{"P", protocolo.ProtocoloCancelamento}, {"X", protocolo.XmlCancelamento}, {"H", vHandle}});
  if (vMoverEstoque && !nfe::TFiscNFe::CstatDenegada(protocolo.cStat)) MoverEstoqueDaNota(conexao, vHandle, !cancelada);
  transacao.Commit();
}

// The note's mark makes each move happen once per change of state: lowered
// on authorisation, given back on cancellation.
bool MoverEstoqueDaNota(db::TConnection& conexao, int vHandle, bool baixar) {
  db::TTransaction transacao(conexao);
  // A note made from an order of the desk moves nothing: the order's closing
  // took its goods out of stock, and its cancellation puts them back.
  const std::string marca = baixar ? "ESTOQUE_BAIXADO = 'S' WHERE HANDLE = :H AND ESTOQUE_BAIXADO IS NULL "
                                     "AND ID_PEDIDO IS NULL"
                                   : "ESTOQUE_BAIXADO = NULL WHERE HANDLE = :H AND ESTOQUE_BAIXADO = 'S'";
  if (conexao.ExecSQL("UPDATE TNOTA SET " + marca, {{"H", vHandle}}) == 0) return false;
  db::TQuery itens(conexao, "qryItensEstoque");
  itens.SetSQL("SELECT FK_PRODUTO, ID_GRADE, NQTDECOMERCIALIZADA FROM TNOTAITEM WHERE TNOTA = :H AND "
               "FK_PRODUTO IS NOT NULL");
  itens.ParamByName("H").SetValue(vHandle);
  itens.Open();
  const double sinal = baixar ? -1 : 1;
  for (itens.First(); !itens.Eof(); itens.Next())
    registrations::MoverEstoque(conexao, {itens.FieldByName("FK_PRODUTO").AsInteger(),
                                          rtl::Trim(itens.FieldByName("ID_GRADE").AsString()), 0,
                                          sinal * itens.FieldByName("NQTDECOMERCIALIZADA").AsFloat()});
  transacao.Commit();
  return true;
}

TEnvioNota TEnvioNFe::ConsultarEnviada(int vHandle, bool vBaixarEstoque) {
  dmNFE_.ExigirConfiguracao();
  const auto trava = Travar(vHandle);
  return Consultar(vHandle, vBaixarEstoque);
}

TEnvioNota TEnvioNFe::Consultar(int vHandle, bool vBaixarEstoque) {
  const TLinhaNota linha = LerLinha(vHandle);
  if (!linha.CPROTOCOLO.empty()) return {TResultadoEnvio::Autorizada, "A nota já possui protocolo."};
  if (linha.XML_ENVIADO.empty()) return {TResultadoEnvio::Erro, "A nota não tem envio a consultar."};
  nfe::TFiscNFe& componente = dmNFE_.FiscNFe1;
  nfe::TNotasFiscais& notas = componente.NotasFiscais();
  try {
    notas.Clear();
    if (!notas.LoadFromString(linha.XML_ENVIADO)) throw nfe::EFiscDFeException("XML enviado da nota ilegível.");
    componente.Configuracoes().Geral().ModeloDF(nfe::TdfModeloDF::moNFe);
    componente.Consultar();
    if (notas.Items(0).Confirmada()) return GravarProtocolo(vHandle, linha.NUMERONF, vBaixarEstoque);
  } catch (const std::exception& e) {
    // The authority's protocol for the key is not the one of the XML at hand
    // (the note signed again after the authority took it): the recovery
    // stores the protocol and the stock move, and asks for the authorised XML.
    const nfe::TProcNFe& prot = componente.WebServices().Consulta().protNFe;
    if (!prot.nProt.empty() && nfe::TFiscNFe::CstatConfirmada(prot.cStat))
      return TRecuperacaoNFe(dmNFE_).Recuperar(vHandle, vBaixarEstoque);
    if (componente.WebServices().Consulta().cStat != kNFeInexistente) {
      const std::string msg = std::string("Consulta da NF-e enviada sem resposta final: ") + e.what();
      GravarPendente(vHandle, linha.CCHAVENFE, linha.XML_ENVIADO, msg);
      return {TResultadoEnvio::Pendente, msg};
    }
  }
  const nfe::TNFeConsulta& consulta = componente.WebServices().Consulta();
  if (consulta.cStat == kNFeInexistente) {
    const std::string msg = "A NF-e não consta na SEFAZ e pode ser enviada novamente: " + consulta.XMotivo;
    GravarErro(vHandle, linha.NUMERONF, linha.CCHAVENFE, msg, false);
    return {TResultadoEnvio::Erro, msg};
  }
  const std::string msg = "NF-e ainda sem protocolo: " + std::to_string(consulta.cStat) + " - " + consulta.XMotivo;
  GravarPendente(vHandle, linha.CCHAVENFE, linha.XML_ENVIADO, msg);
  return {TResultadoEnvio::Pendente, msg};
}

void TEnvioNFe::GravarPendente(int vHandle, const std::string& chave, const std::string& xml,
                               const std::string& msg) {
  db::TConnection& conexao = dmNFE_.Dm().Conexao;
  db::TTransaction transacao(conexao);
  conexao.ExecSQL(
      "UPDATE TNOTA SET CCHAVENFE = :CHAVE, XML_ENVIADO = :XML, FLAG_ENVIAR = 'S', FLAG_RETORNO = NULL, "
      "MSG_RETORNO = :MSG WHERE HANDLE = :H",
      {{"CHAVE", chave}, {"XML", xml}, {"MSG", msg}, {"H", vHandle}});
  transacao.Commit();
}

void TEnvioNFe::GravarErro(int vHandle, const std::string& numero, const std::string& chave, const std::string& msg,
                           bool manterEnviado) {
  db::TConnection& conexao = dmNFE_.Dm().Conexao;
  if (conexao.InTransaction()) conexao.Rollback();
  conexao.ExecSQL(
      "UPDATE TNOTA SET CCHAVENFE = :CHAVE, CPROTOCOLO = '', XML_RETORNO = '', NUMERONF = :NUM, FLAG_RETORNO = 'E', "
      "FLAG_ENVIAR = NULL, MSG_RETORNO = :MSG" +
          std::string(manterEnviado ? "" : ", XML_ENVIADO = NULL") + " WHERE HANDLE = :H",
      {{"CHAVE", chave}, {"NUM", NumeroOuNulo(numero)}, {"MSG", msg}, {"H", vHandle}});
}

}  // namespace invoicing
