/*
 * Fills in and refreshes the CAIXA_BICOS rows of an opening. The recomputation walks the nozzles,
 * inserts a row with its start reading for those that have none, and then recalculates the sales
 * and calibration figures in a single UPDATE. The adjustment walks the rows already there and
 * overwrites their start reading. Both take that reading from EncerranteAnterior, which reruns a
 * query its caller owns, and both work inside one transaction. The worker class runs the
 * recomputation on a thread of its own and turns an exception into a text for the completion.
 */
#include "cashier/LeiturasCaixa.h"

#include <exception>
#include <vector>

#include "core/dm.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace cashier {

namespace {

// What a new reading row takes from its nozzle, with the totalizer that stands in when no earlier
// reading exists.
struct TBico {
  long long Numero = 0, Tanque = 0, Bomba = 0;
  double Preco = 0;
  double Encerrante = 0;  // the totalizer registered with the nozzle
};

// The station's nozzles; a nozzle bound to a price table takes its price
// from there, so its reading row keeps 0.
std::vector<TBico> LerBicos(db::TConnection& conexao) {
  db::TQuery consulta(conexao, "sqlBicos");
  // The LEFT JOIN keeps a nozzle whose CODIGO matches no product; it then gets price 0 instead of
  // dropping out of the recomputation.
  consulta.SetSQL(
      "SELECT B.NRBICO, B.NRTANQUE, B.NRBOMBA, CASE WHEN B.TABELA_PRECO IS NOT NULL THEN 0 "
      "ELSE COALESCE(P.VALOR_VENDA, 0) END AS PRECO, COALESCE(B.ENCERRANTE_MIL, 0) AS ENCERRANTE FROM BICOS B "
      "LEFT JOIN PRODUTOS P ON P.ID = B.CODIGO ORDER BY B.NRBICO");
  // PRECO and ENCERRANTE are expressions, not plain table columns, so their type is fixed as Float
  // before the query opens.
  consulta.SetFieldType("PRECO", db::TFieldType::Float);
  consulta.SetFieldType("ENCERRANTE", db::TFieldType::Float);
  consulta.Open();
  std::vector<TBico> bicos;
  for (consulta.First(); !consulta.Eof(); consulta.Next())
    bicos.push_back({consulta.FieldByName("NRBICO").AsInteger(), consulta.FieldByName("NRTANQUE").AsInteger(),
                     consulta.FieldByName("NRBOMBA").AsInteger(), consulta.FieldByName("PRECO").AsFloat(),
                     consulta.FieldByName("ENCERRANTE").AsFloat()});
  return bicos;
}

// Reads the totalizer of a single nozzle for the adjustment, which walks reading rows and not the
// list of LerBicos. A null counts as 0, as it does there.
double EncerranteCadastrado(db::TConnection& conexao, long long nrbico) {
  const rtl::Variant encerrante =
      conexao.ExecScalar("SELECT ENCERRANTE_MIL FROM BICOS WHERE NRBICO = :NRBICO", {{"NRBICO", nrbico}});
  return encerrante.IsNull() ? 0.0 : encerrante.AsFloat();
}

// Looks under the opening's date and every id of the list, not just caixa.Id. With an empty list
// the condition is 1 = 0, so the nozzle counts as unread.
bool TemLeitura(db::TConnection& conexao, const TCaixaConferido& caixa, long long nrbico) {
  db::TParams p;
  p.Add("NRBICO").SetAsInteger(nrbico);
  p.Add("DATA").SetAsDate(caixa.Data);
  caixa.Caixas.Vincular(p);
  return conexao
             .ExecScalar("SELECT COUNT(*) FROM CAIXA_BICOS WHERE NRBICO = :NRBICO AND DATA = :DATA AND " +
                             caixa.Caixas.Condicao("ID_CAIXA"),
                         p)
             .AsInteger() > 0;
}

// Stores the row under caixa.Id. The sales and calibration columns are not set here;
// AtualizarVendas fills them afterwards.
void InserirLeitura(db::TConnection& conexao, const TCaixaConferido& caixa, const TBico& bico, double ei) {
  db::TParams p;
  p.Add("DATA").SetAsDate(caixa.Data);
  p.Add("ID_CAIXA").SetAsInteger(caixa.Id);
  p.Add("NRBICO").SetAsInteger(bico.Numero);
  p.Add("NRTANQUE").SetAsInteger(bico.Tanque);
  p.Add("NRBOMBA").SetAsInteger(bico.Bomba);
  p.Add("PRECO").SetAsFloat(bico.Preco);
  p.Add("EI").SetAsFloat(ei);
  conexao.ExecSQL(
      "INSERT INTO CAIXA_BICOS (DATA, ID_CAIXA, NRBICO, NRTANQUE, NRBOMBA, PRECO, EI) "
      "VALUES (:DATA, :ID_CAIXA, :NRBICO, :NRTANQUE, :NRBOMBA, :PRECO, :EI)",
      p);
}

// The litres and value of the opening's fuellings per nozzle; calibrations
// ("F") count in AFERICAO only.
void AtualizarVendas(db::TConnection& conexao, const TCaixaConferido& caixa) {
  // What a fuelling is worth after discount and surcharge: 100.00 with 5.00 off and 2.00 added
  // counts as 97.00. Each null counts as 0, since one null would make the whole sum null.
  const std::string valor =
      "(COALESCE(H.TOTAL_PAGAR, 0) - COALESCE(H.DESCONTO, 0)) + COALESCE(H.ACRESCIMO, 0)";
  // A null CUPOM must count as a sale. Without COALESCE its comparison with 'F' would be null, and
  // the fuelling would be missing from both sums.
  const std::string venda =
      " FROM BICOSABASTHIST H WHERE H.NRBICO = CAIXA_BICOS.NRBICO AND H.ID_CAIXA = :ID "
      "AND COALESCE(H.CUPOM, '') <> 'F'";
  db::TParams p;
  p.Add("ID").SetAsInteger(caixa.Id);
  caixa.Caixas.Vincular(p);
  // The figures are replaced, not added to, so running this again does not double them. A SUM over
  // no fuellings is null, which the outer COALESCE turns into 0.
  conexao.ExecSQL(
      "UPDATE CAIXA_BICOS SET "
      "VENDAS = COALESCE((SELECT SUM(H.TOTAL_LITROS)" + venda + "), 0), "
      "VENDASVALOR = COALESCE((SELECT SUM(" + valor + ")" + venda + "), 0), "
      "AFERICAO = COALESCE((SELECT SUM(H.TOTAL_LITROS) FROM BICOSABASTHIST H "
      "INNER JOIN BICOS B ON B.NRBICO = H.NRBICO WHERE B.NRBICO = CAIXA_BICOS.NRBICO "
      "AND H.ID_CAIXA = :ID AND H.CUPOM = 'F'), 0) "
      "WHERE " + caixa.Caixas.Condicao("ID_CAIXA"),
      p);
}

}  // namespace

// Reruns the caller's query for one nozzle and takes the first column of its first row. The query
// text must name the five parameters set here. It is closed before binding and again after
// reading, so one query object serves a whole loop of nozzles.
double EncerranteAnterior(db::TQuery& consulta, long long nrbico, long long nrtanque, long long nrbomba,
                          rtl::TDateTime data, int idNovo, double encerranteCadastrado) {
  consulta.Close();
  consulta.ParamByName("NRBICO").SetAsInteger(nrbico);
  consulta.ParamByName("NRTANQUE").SetAsInteger(nrtanque);
  consulta.ParamByName("NRBOMBA").SetAsInteger(nrbomba);
  consulta.ParamByName("DATA").SetAsDate(data);
  consulta.ParamByName("ID_NOVO").SetAsInteger(idNovo);
  consulta.Open();
  // No earlier reading: the nozzle starts where its registered totalizer stands.
  const double ef =
      consulta.IsEmpty() || consulta.Fields(0).IsNull() ? encerranteCadastrado : consulta.Fields(0).AsFloat();
  consulta.Close();
  return ef;
}

// Rows that exist keep their start reading; only their sales and calibration figures change. The
// lookup query is created once and rerun for each nozzle that lacks a row.
void AtualizarEncerrantes(db::TConnection& conexao, const TCaixaConferido& caixa,
                          const std::string& sqlEncerranteAnterior) {
  db::TTransaction transacao(conexao);
  db::TQuery anterior(conexao, "sqlPegaencerrante");
  anterior.SetSQL(sqlEncerranteAnterior);
  for (const TBico& bico : LerBicos(conexao)) {
    if (TemLeitura(conexao, caixa, bico.Numero)) continue;
    InserirLeitura(conexao, caixa, bico,
                   EncerranteAnterior(anterior, bico.Numero, bico.Tanque, bico.Bomba, caixa.Data, caixa.Id,
                                      bico.Encerrante));
  }
  // Has to follow the loop, so that the rows just inserted get their figures too.
  AtualizarVendas(conexao, caixa);
  transacao.Commit();
}

// Closes the table before changing its filter and binds the values before opening it. Filter and
// values must come from the same list, because the parameters are numbered by position in it.
void AbrirLeituras(core::Tdm& dm, const TCaixaConferido& caixa) {
  db::TTable& leituras = dm.CAIXA_BICOS;
  leituras.Close();
  leituras.SetFilterSQL(caixa.Caixas.Condicao("ID_CAIXA"));
  caixa.Caixas.Vincular(leituras.Params());
  leituras.Open();
}

// Overwrites EI on each row whatever it held, one Edit and Post at a time. The lookup runs through
// the data module's shared query, and the registered totalizer is read again for each row as the
// fallback.
void AjustarEncerranteInicial(core::Tdm& dm, const TCaixaConferido& caixa) {
  db::TTable& leituras = dm.CAIXA_BICOS;
  db::TTransaction transacao(dm.Conexao);
  try {
    AbrirLeituras(dm, caixa);
    for (leituras.First(); !leituras.Eof(); leituras.Next()) {
      const long long bico = leituras.FieldByName("NRBICO").AsInteger();
      leituras.Edit();
      leituras.FieldByName("EI").SetAsFloat(EncerranteAnterior(
          dm.sqlPegaencerrante, bico, leituras.FieldByName("NRTANQUE").AsInteger(),
          leituras.FieldByName("NRBOMBA").AsInteger(), caixa.Data, caixa.Id, EncerranteCadastrado(dm.Conexao, bico)));
      leituras.Post();
    }
    transacao.Commit();
  } catch (...) {
    // The rows shown must be what the database holds, not the rolled-back edits.
    transacao.Rollback();
    leituras.Close();
    AbrirLeituras(dm, caixa);
    throw;
  }
}

// Destroying a std::thread that is still joinable ends the program, so the wait is required.
TAtualizacaoEncerrantes::~TAtualizacaoEncerrantes() { Aguardar(); }

// Returns once the worker function is over, completion included; a second call returns at once.
// Rodando stays true after the work has ended until this join. The completion must not call it,
// since a thread cannot join itself.
void TAtualizacaoEncerrantes::Aguardar() {
  if (trabalho_.joinable()) trabalho_.join();
}

void TAtualizacaoEncerrantes::Iniciar(db::ConnectionParams parametros, TCaixaConferido caixa,
                                      std::string sqlEncerranteAnterior, TConclusao conclusao) {
  // Assigning to a std::thread that is still joinable would end the program.
  Aguardar();
  trabalho_ = std::thread([parametros = std::move(parametros), caixa = std::move(caixa),
                           sql = std::move(sqlEncerranteAnterior), conclusao = std::move(conclusao)] {
    std::string erro;
    try {
      // Created inside the try, so that a failed connection also reaches the completion as a text.
      db::TConnection conexao(parametros);
      conexao.Open();
      AtualizarEncerrantes(conexao, caixa, sql);
    } catch (const std::exception& e) {
      erro = e.what();
      // An empty text means success to the completion, so a failure without a message gets one.
      if (erro.empty()) erro = "erro desconhecido";
    } catch (...) {
      erro = "erro desconhecido";
    }
    // Called outside the try block, so the completion must not throw: an exception leaving the
    // thread function ends the program.
    if (conclusao) conclusao(erro);
  });
}

}  // namespace cashier
