/*
 * Builds the head of a replacement note in memory: the source row is judged by its status, a fixed
 * list of its columns is copied, and fresh keys are drawn. RefazerNFe asks RecusaRefazer first and
 * then reads the row again with its own query. The functions here run no INSERT or UPDATE
 * themselves; the result goes back to the caller, with NotaOrigem pointing at the source.
 */
#include "invoicing/NovaNFe.h"

#include "core/dm.h"
#include "invoicing/LinhaDados.h"
#include "invoicing/RegrasNota.h"
#include "invoicing/dmNFE.h"
#include "nfe/model/FiscDFeException.h"
#include "platform/db/Query.h"

namespace invoicing {

namespace {

// Head columns a redone note keeps (and the company it belongs to); number,
// key, protocols, XML, flags and dates are the new note's own.
constexpr const char* kCopiadas[] = {
    "ID_CONTRIBUINTE", "TARIFA", "FK_CLIENTE", "REFNFE", "NINDFORMAPAGAMENTO", "CTIPONFE", "CTIPOIMPRESSAO", "CFINALIDADEEMISSAO",
    "NTVFRETE", "NTVNF", "FK_LOCALRETIRADA", "FK_LOCALENTREGA", "MARCA", "FK_EMITENTE", "NREGIMETRIBUTACAO",
    "CMODELONF", "CMOVIMENTACAO", "CINFADCPL", "FK_TRANSPORTADORA", "CMODFRETE", "CPLACAVEICTRANSP",
    "CUFVEICTRANSP", "CRNTCVEICTRANSP", "NDUPVALORENTRADA", "NDUPDATAENTRADA", "NTVBCICMS", "NTVICMS",
    "NTVBCICMSST", "NTICMSST", "NTVPROD_SERV", "NTVSEGURO", "NTVDESC", "NTVII", "NTVIPI", "NTVPIS", "NTVCOFINS",
    "NTVOUTRO", "NTVICMSDESO", "QTDVOLUME", "ESPECIEVOL", "NTOTAL_PESO", "NTOTAL_PESO_LIQUIDO"};

// Leaves q open on the row for the caller to read; a handle without a row raises, so callers need
// no empty check.
void AbrirNotaCompleta(db::TQuery& q, int vHandle) {
  q.SetSQL("SELECT * FROM TNOTA WHERE HANDLE = :H");
  q.ParamByName("H").SetValue(vHandle);
  q.Open();
  if (q.IsEmpty()) throw nfe::EFiscDFeException("Nota fiscal não encontrada: " + std::to_string(vHandle));
}

}  // namespace

std::string RecusaRefazer(TdmNFE& dmNFE, int vHandle) {
  db::TQuery q(dmNFE.Dm().Conexao, "qryRefazer");
  AbrirNotaCompleta(q, vHandle);
  const TLinha n(q);
  TEstadoNota estado;
  estado.CPROTOCOLO = n.T("CPROTOCOLO");
  estado.CPROTCANCELAMENTO = n.T("CPROTCANCELAMENTO");
  estado.CTIPONFE = n.T("CTIPONFE");
  estado.MSG_RETORNO = n.T("MSG_RETORNO");
  estado.CSTAT = n.I("CSTAT");
  const std::string situacao = SituacaoNota(estado);
  // An empty answer is the permission. A note with a protocol, no cancellation protocol and CSTAT
  // 100 comes out as AUTORIZADA and gets the refusal text.
  if (situacao == kCancelada || situacao == kDenegada) return {};
  return "Somente uma nota cancelada ou denegada pode ser refeita.";
}

TNovaNFe RefazerNFe(TdmNFE& dmNFE, int vHandle) {
  if (const std::string recusa = RecusaRefazer(dmNFE, vHandle); !recusa.empty())
    throw nfe::EFiscDFeException(recusa);
  db::TQuery q(dmNFE.Dm().Conexao, "qryRefazer");
  AbrirNotaCompleta(q, vHandle);
  TNovaNFe nova;
  nova.NotaOrigem = vHandle;
  for (const char* coluna : kCopiadas) nova.Nota[coluna] = q.FieldByName(coluna).Value();
  nova.CTIPONFE = TLinha(q).Aparado("CTIPONFE");
  // Keys are drawn after the refusal check, so a refused note uses none.
  nova.Nota["HANDLE"] = static_cast<long long>(dmNFE.CreateHandle("TNOTA"));
  nova.Nota["CODIGO"] = static_cast<long long>(dmNFE.CreateCodigo("TNOTA"));
  return nova;
}

}  // namespace invoicing
