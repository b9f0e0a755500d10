/*
 * Turns a selection of cashier openings into one shift of the station's records. ImportarCaixas
 * creates the shift first, because the nozzle readings, physical cash, credit notes and item sales
 * that follow all carry its number. The helpers share its connection and run inside its single
 * transaction. Each one narrows its query to the chosen openings through ListaCaixas, which adds
 * the parameters and returns the matching condition.
 */
#include "fuel/ImportaCaixa.h"

#include <stdexcept>

#include "cashier/ListaCaixas.h"
#include "core/dm.h"
#include "fuel/TurnoPlanilha.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace fuel {

namespace {

// "ID_CAIXA IN (...)" with the openings as parameters.
std::string ListaCaixas(const std::vector<int>& caixas, db::TParams& p, const std::string& coluna) {
  // The condition refers to parameters that Vincular puts into p, so the returned text is only
  // valid in a statement run with that same p. The column differs by table, hence the argument.
  const cashier::TListaCaixas lista(caixas);
  lista.Vincular(p);
  return lista.Condicao(coluna);
}

// Writes one movement line for every registered nozzle. The query aggregates without GROUP BY and
// so returns one row even when the openings hold no reading for the nozzle.
void ImportarBicos(db::TConnection& c, const std::vector<int>& caixas, rtl::TDateTime data, int turno,
                   int empresa) {
  db::TQuery bicos(c);
  bicos.SetSQL("SELECT NRBICO, NRTANQUE, NRBOMBA, NOME, CODIGO, TABELA_PRECO FROM BICOS ORDER BY NRBICO");
  bicos.Open();
  db::TParams p;
  const std::string lista = ListaCaixas(caixas, p, "ID_CAIXA");
  // Declared once here and given a new value for each nozzle in the loop; the parameters of the
  // openings stay the same.
  p.Add("NRBICO");
  db::TQuery leituras(c);
  leituras.SetSQL("SELECT MIN(EI) AS EI, MAX(EF) AS EF, SUM(AFERICAO) AS AFERICAO FROM CAIXA_BICOS "
                  "WHERE NRBICO = :NRBICO AND " + lista);
  for (bicos.First(); !bicos.Eof(); bicos.Next()) {
    p.ParamByName("NRBICO").SetAsInteger(bicos.FieldByName("NRBICO").AsInteger());
    leituras.Close();
    leituras.Params() = p;
    leituras.SetFieldType("EI", db::TFieldType::Float);
    leituras.SetFieldType("EF", db::TFieldType::Float);
    leituras.SetFieldType("AFERICAO", db::TFieldType::Float);
    leituras.Open();
    TBicoMovimento b;
    b.Bico = NumeroTresDigitos(bicos.FieldByName("NRBICO").AsInteger());
    b.Tanque = NumeroTresDigitos(bicos.FieldByName("NRTANQUE").AsInteger());
    b.Bomba = NumeroTresDigitos(bicos.FieldByName("NRBOMBA").AsInteger());
    b.Descricao = bicos.FieldByName("NOME").AsString();
    b.EI = leituras.FieldByName("EI").AsFloat();
    b.EF = leituras.FieldByName("EF").AsFloat();
    b.Afericao = leituras.FieldByName("AFERICAO").AsFloat();
    b.ComAfericao = true;
    // The conference records 0 for a nozzle on a price table: the price is read here.
    b.Preco = PrecoDoBico(c, empresa, bicos.FieldByName("CODIGO").AsInteger(),
                          bicos.FieldByName("TABELA_PRECO").Value());
    // The lowest EI and the highest EF span all the openings. With readings 1000 to 1200 and 1200
    // to 1500 and an AFERICAO of 20, the litres sold are 1500 - 1000 - 20 = 480.
    b.VendasLitro = b.EF - b.EI - b.Afericao;
    InserirBicoMovimento(c, data, turno, empresa, b);
  }
}

// Attaches the openings' notes to the shift, but only those with a balance left and no shift yet,
// so a note linked by an earlier import is not moved. Notes of clients listed in CF_BANDEIRA are
// left out. The COALESCE inside the subquery matters: a single NULL there would make NOT IN match
// no row at all.
void VincularVales(db::TConnection& c, const std::vector<int>& caixas, rtl::TDateTime data, int turno, int empresa) {
  db::TParams p;
  const std::string lista = ListaCaixas(caixas, p, "NUMEROCAIXA");
  p.Add("ID_TURNO").SetAsInteger(turno);
  p.Add("ID_CONTRIBUINTE").SetAsInteger(empresa);
  p.Add("DATA").SetAsDate(data);
  c.ExecSQL("UPDATE TNOTADUPLICATA SET ID_TURNO = :ID_TURNO, ID_CONTRIBUINTE = :ID_CONTRIBUINTE, DATA_VENDA = :DATA "
            "WHERE " + lista + " AND COALESCE(SALDO, 0) > 0 AND ID_TURNO IS NULL AND "
            "COALESCE(FK_CLIENTE, 0) NOT IN (SELECT COALESCE(ID_CLIENTE, 0) FROM CF_BANDEIRA)",
            p);
}

// Copies the receipt items in one statement, leaving out cancelled ones and products of TIPO '2'.
// The LEFT JOIN with COALESCE keeps an item whose product is not registered. Each discount and
// surcharge adds the item's own part to its _RAT part, with NULL taken as 0, since otherwise one
// missing part would make the sum NULL.
void ImportarVendas(db::TConnection& c, const std::vector<int>& caixas, rtl::TDateTime data, int turno,
                    int empresa) {
  db::TParams p;
  const std::string lista = ListaCaixas(caixas, p, "I.ID_CAIXA");
  p.Add("DATA").SetAsDateTime(data);
  p.Add("ID_TURNO").SetAsInteger(turno);
  p.Add("ID_CONTRIBUINTE").SetAsInteger(empresa);
  c.ExecSQL("INSERT INTO VENDAS_POSTO (DATA, ID_PRODUTO, QTD, VALOR, DESCONTO, ACRESCIO, TOTAL, DESCRICAO, SERIAL, "
            "COO, ESTOQUE_ANT, ESTOQUE, ID_TURNO, ID_CONTRIBUINTE) "
            "SELECT :DATA, I.ID_PRODUTO, I.QTD, I.VALOR, COALESCE(I.DESCONTO, 0) + COALESCE(I.DESCONTO_RAT, 0), "
            "COALESCE(I.ACRESCIMO, 0) + COALESCE(I.ACRESCIMO_RAT, 0), I.VALOR_LIQ, I.DESCRICAO, I.SERIAL, I.COO, "
            "I.QTD_I, I.QTD_F, :ID_TURNO, :ID_CONTRIBUINTE FROM CF_CUPOM_ITEM I "
            "LEFT JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO WHERE " + lista + " AND "
            "COALESCE(P.TIPO, '') <> '2' AND COALESCE(I.CANCELADO, 'N') <> 'S' ORDER BY I.ID_CAIXA, I.COO, I.ITEM",
            p);
}

}  // namespace

// The earliest date among the chosen openings, when they span several days.
rtl::TDateTime DataDosCaixas(core::Tdm& dm, const std::vector<int>& caixas) {
  db::TParams p;
  const std::string lista = ListaCaixas(caixas, p, "ID");
  db::TQuery datas(dm.Conexao);
  datas.SetSQL("SELECT MIN(DATA) AS DATA FROM CAIXA WHERE " + lista);
  datas.Params() = p;
  datas.SetFieldType("DATA", db::TFieldType::Date);
  datas.Open();
  return datas.FieldByName("DATA").AsDateTime();
}

int ImportarCaixas(core::Tdm& dm, const std::vector<int>& caixas, const TTurnoEscolhido& escolha) {
  // Refused before the transaction starts, so an empty selection creates no shift.
  if (caixas.empty()) throw std::invalid_argument("Favor selecionar pelo menos 1 recebimento.");
  db::TConnection& c = dm.Conexao;
  // The time of day is dropped once here, so every step stores the same date.
  const rtl::TDateTime data = escolha.Data.DateOnly();
  const int empresa = dm.FEmpresa;
  db::TTransaction t(c);
  const int turno = InserirTurno(c, data, escolha.Turno, empresa, escolha.Frentistas);
  ImportarBicos(c, caixas, data, turno, empresa);
  InserirCaixaFisico(c, data, turno, empresa);
  VincularVales(c, caixas, data, turno, empresa);
  ImportarVendas(c, caixas, data, turno, empresa);
  // The commit comes after every step, so the shift is never committed with only part of its
  // records. The number returned is the one InserirTurno gave.
  t.Commit();
  return turno;
}

}  // namespace fuel
