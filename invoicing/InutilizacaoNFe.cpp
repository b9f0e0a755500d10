/*
 * Sends one stored range of note numbers to the authority's voiding service and records the
 * outcome on its row. The row and the company are read first and the service is called next; a
 * database transaction opens only once the answer is positive. That transaction stores the reply
 * and raises the company's counter together. Failures inside the try block end as a message on the
 * row and an Erro result.
 */
#include "invoicing/InutilizacaoNFe.h"

#include "core/dm.h"
#include "invoicing/LinhaDados.h"
#include "invoicing/dmNFE.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/services/NFeInutilizacao.h"
#include "nfe/services/WebServices.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "registrations/dmCadastros.h"

namespace invoicing {

// Equal numbers are in order, so 50 to 50 passes as a range of one; 50 to 49 gets the message.
std::string FaixaInvalida(const rtl::Variant& inicial, const rtl::Variant& final) {
  if (inicial.IsNull() || final.IsNull() || final.AsInteger() >= inicial.AsInteger()) return {};
  return "O número final (" + final.AsString() + ") é menor que o número inicial (" + inicial.AsString() +
         "): informe a faixa do menor para o maior número.";
}

// The comparison sits in the WHERE, so test and write cannot be separated by another terminal.
// With SEQ_NFE at 120, 115 matches no row and gives false, while 130 updates it; a null counter
// counts as 0.
bool ElevarSeqNFe(db::TConnection& conexao, long long idEmpresa, long long numero) {
  return conexao.ExecSQL("UPDATE CONTRIBUINTE SET SEQ_NFE = :N WHERE ID = :ID AND COALESCE(SEQ_NFE, 0) < :N",
                         {{"N", numero}, {"ID", idEmpresa}}) == 1;
}

TInutilizacaoNFe::TInutilizacaoNFe(TdmNFE& dmNFE) : dmNFE_(dmNFE) {}

TEnvioNota TInutilizacaoNFe::Inutilizar(long long id) {
  db::TConnection& conexao = dmNFE_.Dm().Conexao;
  db::TQuery q(conexao, "qryInutilizar");
  q.SetSQL("SELECT * FROM INUTILIZAR WHERE ID = :ID");
  q.ParamByName("ID").SetValue(id);
  q.Open();
  if (q.IsEmpty()) return {TResultadoEnvio::Erro, "Inutilização não encontrada."};
  const TLinha l(q);
  // Tested outside the try block, so the refusal does not overwrite the stored reply.
  if (l.Aparado("FLAG_RETORNO") == "P") return {TResultadoEnvio::Erro, "Inutilização já processada."};
  try {
    // A range saved upside down (before this check) never goes out.
    if (const std::string faixa = FaixaInvalida(q.FieldByName("NUMERO_INICIAL").Value(),
                                                q.FieldByName("NUMERO_FINAL").Value());
        !faixa.empty())
      throw nfe::EFiscDFeException(faixa);
    dmNFE_.ExigirConfiguracao();
    registrations::TdmCadastros& cad = dmNFE_.Cadastros();
    // Reopened so that the CNPJ and ID come from a fresh read of the company.
    cad.Contribuinte.Close();
    cad.Contribuinte.Open();
    const TLinha empresa(cad.Contribuinte);
    nfe::TWebServices& ws = dmNFE_.FiscNFe1.WebServices();
    if (!ws.Inutiliza(empresa.T("CNPJ"), l.T("JUSTIFICATIVA"), l.I("ANO"), l.I("MODELO"), l.I("SERIE"),
                      l.I("NUMERO_INICIAL"), l.I("NUMERO_FINAL")))
      throw nfe::EFiscDFeException(ws.Inutilizacao().Msg);
    const nfe::TNFeInutilizacao& inut = ws.Inutilizacao();
    db::TTransaction transacao(conexao);
    conexao.ExecSQL(
        "UPDATE INUTILIZAR SET MSG_RETORNO = :M, PROTOCOLO = :P, XML_RETORNO = :X, DATA_RECIBO = :D, "
        "FLAG_RETORNO = 'P' WHERE ID = :ID",
        {{"M", inut.Msg}, {"P", inut.Protocolo}, {"X", inut.RetWS}, {"D", inut.dhRecbto}, {"ID", id}});
    // The result is not needed: false only means the counter had already reached the range's end.
    ElevarSeqNFe(conexao, cad.Contribuinte.FieldByName("ID").AsInteger(), l.I("NUMERO_FINAL"));
    transacao.Commit();
    return {TResultadoEnvio::Autorizada, inut.Msg};
  } catch (const std::exception& e) {
    // The failure may come before the transaction began, hence the test. The rollback must precede
    // the message's UPDATE, which would otherwise be undone with it.
    if (conexao.InTransaction()) conexao.Rollback();
    conexao.ExecSQL("UPDATE INUTILIZAR SET MSG_RETORNO = :M WHERE ID = :ID", {{"M", e.what()}, {"ID", id}});
    return {TResultadoEnvio::Erro, e.what()};
  }
}

}  // namespace invoicing
