/*
 * Brings supplier documents into TDFE and TMANIFESTO and sends the recipient's manifest events. A
 * fetch cycle asks the distribution service for the batch after a given NSU, then writes the reply
 * row and its documents in one transaction. The storing steps take the reply from the service
 * object inside fiscNFe_, not from arguments, so no other distribution request may run between the
 * fetch and the storing. The event path is separate: it reads the company and kind fields set
 * beforehand and updates the row of one key.
 */
#include "purchasing/inbound/ManifestoDFe.h"

#include <exception>

#include "nfe/model/VocabularioEventos.h"
#include "nfe/model/VocabularioNFe.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/WebServices.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
// After the NF-e headers: Qt's "emit" keyword would clash with a field of theirs.
#include "core/Exec.h"
#include "core/dm.h"

namespace purchasing {

namespace {

using rtl::Variant;

using core::Aviso;

// An NSU as a plain number; a text that is not one fails the cycle.
std::string Normalizar(const std::string& nsu) {
  // Eighteen digits always fit a signed 64-bit number, so std::stoll cannot overflow. The round
  // trip drops leading zeros: "000000000001500" becomes "1500", the form in which UltimoNSU
  // returns the stored value, so the two can be compared as text.
  const std::string t = rtl::Trim(nsu);
  if (t.empty() || rtl::OnlyDigits(t) != t || t.size() > 18)
    throw std::runtime_error("NSU inválido na resposta da SEFAZ: \"" + nsu + "\"");
  return std::to_string(std::stoll(t));
}

// Unlike in Normalizar, an unusable NSU becomes "0" here: the key identifies the row, so one odd
// NSU does not roll back the whole batch.
std::string NSUDoDocumento(const std::string& nsu) {
  const std::string t = rtl::Trim(nsu);
  return !t.empty() && rtl::OnlyDigits(t) == t && t.size() <= 18 ? std::to_string(std::stoll(t)) : "0";
}

std::string SituacaoNFe(nfe::TSituacaoDFe s) {
  switch (s) {
    case nfe::TSituacaoDFe::snAutorizado: return "AUTORIZADO";
    case nfe::TSituacaoDFe::snDenegado: return "DENEGADO";
    case nfe::TSituacaoDFe::snCancelado: return "CANCELADO";
    case nfe::TSituacaoDFe::snEncerrado: return "ENCERRADO";
  }
  return {};
}

// Kind 0, the initial value of vTipoEventoManifesto, throws as well, so an event whose kind was
// not set is stopped before it is sent.
nfe::TdfTpEvento TipoEvento(int tipo) {
  switch (tipo) {
    case 1: return nfe::TdfTpEvento::teManifDestConfirmacao;
    case 2: return nfe::TdfTpEvento::teManifDestCiencia;
    case 3: return nfe::TdfTpEvento::teManifDestDesconhecimento;
    case 4: return nfe::TdfTpEvento::teManifDestOperNaoRealizada;
    default: throw std::runtime_error("Tipo de manifesto inválido: " + std::to_string(tipo));
  }
}

using rtl::DateOrNull;

// The service has no batch after the stored one. With nothing stored yet
// there is no "stored batch" to speak of: no document was issued against
// the company so far.
void AvisarSemLoteNovo(const std::string& armazenado, const std::string& cnpj, const nfe::TRetDistDFeInt& ret) {
  if (armazenado != "0") {
    Aviso("O Ultimo Lote Disponível no Sefaz é Igual ao Já Gravado no Banco, Não Há Lote Para Atualizar, "
          "Tente Novamente Após 1 Hora.",
          "Aviso");
    return;
  }
  std::string resposta = std::to_string(ret.cStat);
  if (!rtl::Trim(ret.xMotivo).empty()) resposta += " - " + rtl::Trim(ret.xMotivo);
  Aviso("A SEFAZ ainda não tem documentos emitidos contra o CNPJ " + cnpj +
            " para baixar (resposta " + resposta +
            "). Nada foi gravado. As notas dos fornecedores aparecem aqui depois de autorizadas; "
            "a SEFAZ aceita nova consulta após 1 hora.",
        "Aviso");
}

// The documents of the batch that could not be read, each with its reason:
// the batch is stored past them, so the user must know which ones they were.
void AvisarIlegiveis(const nfe::TRetDistDFeInt& ret) {
  std::string lista;
  for (int i = 0; i < ret.docZip.Count(); ++i)
    if (!ret.docZip.Items(i).Erro.empty()) lista += "\n" + ret.docZip.Items(i).Erro;
  if (lista.empty()) return;
  Aviso("Documentos do lote que não puderam ser lidos e não foram gravados (os demais foram):" + lista, "Atenção",
        core::MessAtencao);
}

}  // namespace

std::string StatusDoManifesto(int tipo) {
  switch (tipo) {
    case 1: return "MANIFESTADO";
    case 2: return "CIENTE";
    case 3: return "DESCONHECIDO";
    case 4: return "NAO REALIZADO";
    default: return {};
  }
}

TManifestoDFe::TManifestoDFe(db::TConnection& conexao, nfe::TFiscNFe& fiscNFe)
    : Agora([&fiscNFe] { return fiscNFe.Configuracoes().WebServices().Agora(); }),
      conexao_(conexao),
      fiscNFe_(fiscNFe) {}

// The cast makes the maximum numeric: as text, "999" would rank above "1500". MAX over an empty
// table is NULL, which becomes "0".
std::string TManifestoDFe::UltimoNSU(db::TConnection& c) {
  const Variant v = c.ExecScalar("SELECT MAX(CAST(NSU_ULT_DFE AS BIGINT)) FROM TDFE");
  return v.IsNull() ? "0" : std::to_string(v.AsInteger());
}

// Makes two requests: the first serves to learn the service's highest NSU, the second fetches the
// batch. UltNsu must have no leading zeros, because it is compared as text with the normalised
// maximum: with "1500" and a maximum of "000000000001500" the cycle ends after the first request
// and nothing is written.
void TManifestoDFe::ListarManifesto(const std::string& UltNsu) {
  const int uf = nfe::SiglaUFToCodigo(UF);
  const std::string cnpj = rtl::OnlyDigits(CNPJ);
  try {
    fiscNFe_.DistribuicaoDFe(uf, cnpj, {}, UltNsu, {});
    const nfe::TRetDistDFeInt& unico = fiscNFe_.WebServices().DistribuicaoDFe().retDistDFeInt();
    if (Normalizar(unico.maxNSU) == UltNsu) {
      AvisarSemLoteNovo(UltNsu, cnpj, unico);
      return;
    }
    fiscNFe_.DistribuicaoDFePorUltNSU(uf, cnpj, UltNsu);
    nfe::TRetDistDFeInt& ret = fiscNFe_.WebServices().DistribuicaoDFe().retDistDFeInt();
    if (ret.cStat == 137) {
      Aviso("Não Existem Mais Registros Disponíveis, Uma Nova Consulta Causará Consumo Indevido.", "Atenção",
            core::MessAtencao);
      return;
    }
    // GravarLote throws on failure, so the two notices below, which speak of a batch already
    // stored, appear only after the commit.
    GravarLote();
    AvisarIlegiveis(ret);
    if (rtl::Trim(ret.ultNSU) == rtl::Trim(ret.maxNSU))
      Aviso("Este é o Último Lote de Registros Disponíveis Para Distribuição, Aguarde 1 Hora Para a Próxima Consulta.",
            "Aviso");
  } catch (const std::exception& e) {
    Aviso(std::string("Não Foi Possível Buscar DFE, ") + e.what(), "Atenção", core::MessAtencao);
  }
}

// The batch is one unit: its reply row and every document, or, after a
// failure, none of them and only this batch's existing reply row marked.
void TManifestoDFe::GravarLote() {
  nfe::TDistribuicaoDFe& dist = fiscNFe_.WebServices().DistribuicaoDFe();
  nfe::TRetDistDFeInt& ret = dist.retDistDFeInt();
  const std::string ult = Normalizar(ret.ultNSU), max = Normalizar(ret.maxNSU);
  // The NSU pair identifies a batch. MAX yields NULL when it has no row yet, which serves as the
  // existence test here and in the failure path.
  const auto linhaDoLote = [&] {
    return conexao_.ExecScalar("SELECT MAX(ID) FROM TDFE WHERE NSU_ULT_DFE = :U AND NSU_MAX_DFE = :M",
                               {{"U", ult}, {"M", max}});
  };
  try {
    db::TTransaction t(conexao_);
    if (linhaDoLote().IsNull())
      conexao_.ExecSQL(
          "INSERT INTO TDFE (DATA_DFE, NSU_ULT_DFE, NSU_MAX_DFE, XML_DFE, FLAG_RETORNO, MSG_RETORNO, DATA_RECIBO) "
          "VALUES (:D, :U, :M, :X, 'P', :MSG, :D)",
          {{"D", DateOrNull(ret.dhResp)}, {"U", ult}, {"M", max}, {"X", dist.RetWS.empty() ? dist.RetornoWS : dist.RetWS},
           {"MSG", ret.xMotivo.substr(0, 5000)}});
    GravarDocumentos(static_cast<int>(linhaDoLote().AsInteger()));
    t.Commit();
  } catch (const std::exception& e) {
    // The transaction object is already destroyed when this handler runs, so the mark is not part
    // of the failed unit. A row inserted by this attempt is gone with it, and the lookup finds
    // only one left by an earlier fetch of the same batch.
    try {
      const Variant id = linhaDoLote();
      if (!id.IsNull())
        conexao_.ExecSQL("UPDATE TDFE SET FLAG_RETORNO = 'E', FLAG_ENVIAR = NULL, MSG_RETORNO = :M WHERE ID = :ID",
                         {{"M", std::string(e.what()).substr(0, 5000)}, {"ID", id}});
    } catch (const std::exception&) {
      // The mark is a courtesy; the failure itself is shown by the caller.
    }
    throw;
  }
}

// Adds or updates one TMANIFESTO row per access key, inside the transaction opened by GravarLote.
// An exception on one document therefore undoes the whole batch.
void TManifestoDFe::GravarDocumentos(int idDFe) {
  nfe::TRetDistDFeInt& ret = fiscNFe_.WebServices().DistribuicaoDFe().retDistDFeInt();
  for (int i = 0; i < ret.docZip.Count(); ++i) {
    const nfe::TdocZipCollectionItem& doc = ret.docZip.Items(i);
    const nfe::TresDFe& r = doc.resDFe;
    const std::string chave = rtl::Trim(r.chDFe);
    if (chave.empty()) continue;  // events carry their key elsewhere
    // Only these two schemas bring a note's XML. For another document with a key, the XML columns
    // are left out of the statement, so an XML stored earlier is not overwritten.
    const bool resumo = doc.schema == nfe::TSchemaDFe::schresNFe;
    const bool completo = doc.schema == nfe::TSchemaDFe::schprocNFe;
    const bool existe =
        conexao_.ExecScalar("SELECT COUNT(*) FROM TMANIFESTO WHERE CHAVE = :C", {{"C", chave}}).AsInteger() > 0;
    db::TParamValues v = {{"C", chave}, {"NSU", NSUDoDocumento(doc.NSU)}, {"ID_DFE", idDFe}};
    if (resumo || completo) {
      v.emplace_back("XML", doc.XML);
      v.emplace_back("COMP", completo ? "S" : "N");
    }
    const std::string xml = resumo || completo ? ", XML_NOTA = :XML, XML_COMP = :COMP" : "";
    if (existe) {
      // A known key keeps its manifest state and its head columns; only the NSU, the batch id and,
      // if present, the XML are renewed.
      conexao_.ExecSQL("UPDATE TMANIFESTO SET ULT_NSU = :NSU, ID_DFE = :ID_DFE" + xml + " WHERE CHAVE = :C", v);
      continue;
    }
    // Series and number are cut from the 44-digit key: characters 22 to 24 and 25 to 33, counted
    // from zero, leading zeros kept, as in "001" and "000001234". The size tests keep substr from
    // throwing on a short key, which gives empty texts instead.
    v.insert(v.end(), {{"CNPJ", r.CNPJCPF},
                       {"RAZAO", r.xNome},
                       {"IE", r.IE},
                       {"VALOR", r.vNF.ToDouble()},
                       {"EMISSAO", DateOrNull(r.dhEmi)},
                       {"RECIBO", DateOrNull(r.dhRecbto)},
                       {"PROTOCOLO", r.nProt},
                       {"TIPO_NFE", r.tpNF == nfe::TdfTipoNFe::tnEntrada ? "ENTRADA" : "SAÍDA"},
                       {"SITUACAO", SituacaoNFe(r.cSitDFe)},
                       {"NUMERO", chave.size() >= 34 ? chave.substr(25, 9) : std::string()},
                       {"SERIE", chave.size() >= 25 ? chave.substr(22, 3) : std::string()}});
    conexao_.ExecSQL(
        std::string("INSERT INTO TMANIFESTO (CHAVE, CNPJ, RAZAO_SOCIAL, IE, VALOR, DATA_EMISSAO, DATA_RECIBO, "
                    "PROTOCOLO, TIPO_NFE, SITUACAO_NFE, ID_DFE, FLAG_MANIFESTO, ID_MANIFESTO, NUMERONF, SERIENF, "
                    "ULT_NSU") +
            (xml.empty() ? "" : ", XML_NOTA, XML_COMP") +
            ") VALUES (:C, :CNPJ, :RAZAO, :IE, :VALOR, :EMISSAO, :RECIBO, :PROTOCOLO, :TIPO_NFE, :SITUACAO, "
            ":ID_DFE, 'N', 'Pendente', :NUMERO, :SERIE, :NSU" +
            (xml.empty() ? "" : ", :XML, :COMP") + ")",
        v);
  }
}

// Expects vTipoEventoManifesto, vTipoStatusManifesto, CNPJ and CORGAO to be set first. Notes and
// events left in the component are cleared, so the lot carries exactly one event.
std::string TManifestoDFe::ManifestoNfeEvento(const std::string& Chave) {
  try {
    fiscNFe_.NotasFiscais().Clear();
    fiscNFe_.EventoNFe().Evento.Clear();
    // Read once, so that lot number, event time and stored date agree. The lot number has no year:
    // 5 March, 14:07:09 gives "0305140709", sent as 305140709.
    const rtl::TDateTime agora = Agora();
    const std::int64_t lote = std::stoll(rtl::FormatDateTime("mmddhhnnss", agora));
    nfe::TInfEvento& ev = fiscNFe_.EventoNFe().Evento.New().InfEvento;
    ev.chNFe = Chave;
    ev.CNPJ = rtl::Trim(rtl::OnlyDigits(CNPJ));
    ev.dhEvento = agora;
    ev.tpEvento = TipoEvento(vTipoEventoManifesto);
    if (vTipoEventoManifesto == 4) ev.detEvento.xJust = "Operação não concluida por desconformidade";
    ev.cOrgao(CORGAO > 0 ? CORGAO : 91);
    fiscNFe_.EnviarEvento(lote);

    nfe::TNFeEnvEvento& env = fiscNFe_.WebServices().EnvEvento();
    if (!env.EventoRetorno || env.EventoRetorno->retEvento.Count() == 0)
      throw std::runtime_error("A SEFAZ não devolveu a resposta do evento.");
    const nfe::TRetInfEvento& r = env.EventoRetorno->retEvento.Items(0).RetInfEvento;
    const std::string resposta =
        "Id: " + r.Id + "\rtpAmb: " + nfe::TipoAmbienteToStr(r.tpAmb) + "\rverAplic: " + r.verAplic +
        "\rcOrgao: " + std::to_string(r.cOrgao) + "\rcStat: " + std::to_string(r.cStat) + "\rxMotivo: " + r.xMotivo +
        "\rchNFe: " + r.chNFe + "\rtpEvento: " + nfe::TpEventoToStr(r.tpEvento) + "\rxEvento: " + r.xEvento +
        "\rnSeqEvento: " + std::to_string(r.nSeqEvento) + "\rCNPJDest: " + r.CNPJDest + "\remailDest: " +
        r.emailDest + "\rdhRegEvento: " + rtl::DateTimeToStr(r.dhRegEvento) + "\rnProt: " + r.nProt;
    const std::string retorno = env.RetWS.empty() ? env.RetornoWS : env.RetWS;
    // Registered (135, 136) or already registered before (573).
    const bool aceito = r.cStat == 135 || r.cStat == 136 || r.cStat == 573;
    const std::string resultado = std::string(aceito ? "REGISTRADO" : "RECUSADO") + ": " + std::to_string(r.cStat) +
                                  " - " + rtl::Trim(r.xMotivo);
    if (aceito) {
      const std::string descricao = rtl::Trim(r.xEvento).empty() ? StatusDoManifesto(vTipoEventoManifesto)
                                                                  : rtl::Trim(r.xEvento);
      conexao_.ExecSQL(
          "UPDATE TMANIFESTO SET MSG_RETORNO = :MSG, FLAG_MANIFESTO = 'N', DATA_MANIFESTO = :D, TIPO = :T, "
          "STATUS = :S, ID_MANIFESTO = :ID, PROTOCOLONF = :P, XML_MANIFESTO = :X WHERE CHAVE = :C",
          {{"MSG", resposta}, {"D", agora.DateOnly()}, {"T", vTipoEventoManifesto}, {"S", vTipoStatusManifesto},
           {"ID", descricao}, {"P", r.cStat == 573 ? rtl::Trim(r.xMotivo) : rtl::Trim(r.nProt)}, {"X", retorno},
           {"C", Chave}});
    } else {
      // A refusal leaves TIPO, STATUS and PROTOCOLONF alone, so the kind accepted earlier, if
      // there is one, stays on record.
      conexao_.ExecSQL(
          "UPDATE TMANIFESTO SET DATA_MANIFESTO = :D, ID_MANIFESTO = 'ERRO', MSG_RETORNO = :MSG, "
          "XML_MANIFESTO = :X WHERE CHAVE = :C",
          {{"D", rtl::TDateTime(0)}, {"MSG", resposta}, {"X", retorno}, {"C", Chave}});
    }
    return resultado;
  } catch (const std::exception& e) {
    // This is also reached when the authority registered the event but the UPDATE failed. Sending
    // it again is then answered with 573, which counts as accepted and fills the row.
    core::TExec::ShowMess(std::string("Não Foi Possível Enviar Evento, ") + e.what(), "Erro", {"OK"},
                          core::MessError);
    return core::Tdm::FalhaDaOperacao(e.what());
  }
}

// Has no handler of its own: errors from the service, the NSU check or the insert reach the
// caller, unlike in ListarManifesto.
void TManifestoDFe::AtualizarNSUForcado(
    const std::function<bool(const std::string&, const std::string&)>& confirmar) {
  const std::string armazenado = UltimoNSU(conexao_);
  fiscNFe_.DistribuicaoDFe(nfe::SiglaUFToCodigo(UF), rtl::OnlyDigits(CNPJ), {}, armazenado, {});
  nfe::TDistribuicaoDFe& dist = fiscNFe_.WebServices().DistribuicaoDFe();
  const std::string servico = Normalizar(dist.retDistDFeInt().maxNSU);
  if (servico == armazenado) {
    AvisarSemLoteNovo(armazenado, rtl::OnlyDigits(CNPJ), dist.retDistDFeInt());
    return;
  }
  if (!confirmar(armazenado, servico)) return;
  const auto& ret = dist.retDistDFeInt();
  // Both NSU columns receive the service's maximum, so UltimoNSU returns it from now on. With 1500
  // stored and 1720 at the service, a cycle started from UltimoNSU no longer asks for 1501 to
  // 1720, and no TMANIFESTO rows are made for them here.
  conexao_.ExecSQL(
      "INSERT INTO TDFE (DATA_DFE, NSU_ULT_DFE, NSU_MAX_DFE, XML_DFE, FLAG_RETORNO, MSG_RETORNO, DATA_RECIBO) "
      "VALUES (:D, :N, :N, :X, 'P', :MSG, :D)",
      {{"D", DateOrNull(ret.dhResp)}, {"N", servico}, {"X", dist.RetWS.empty() ? dist.RetornoWS : dist.RetWS},
       {"MSG", ret.xMotivo}});
}

}  // namespace purchasing
