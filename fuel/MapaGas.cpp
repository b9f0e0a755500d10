/*
 * Builds and keeps the monthly map of a product from two sources, notes and counter coupons, and
 * copies them into tables of their own so the map stands apart from later sales. Notas and Cupons
 * read the sources, the Inserir functions write the copies, and Gravados reads the copies back for
 * the totals, the duplicate check and the print. Month, year and product form the key shared by
 * the record and its documents. Functions that add documents to an existing month insert first and
 * then call AtualizarTotaisMapa, inside one transaction.
 */
#include "fuel/MapaGas.h"

#include <cmath>
#include <map>
#include <stdexcept>

#include "cashier/LinhasRelatorio.h"
#include "cashier/Sangria.h"
#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "registrations/dmCadastros.h"

namespace fuel {

namespace {

// Two decimals with thousands grouped, used for the figures of the printed map only; the stored
// values keep their full precision.
std::string Q2(double v) { return rtl::FormatFloat("###,###,##0.00", v); }

// The month as a half-open range of dates: [first day, first day of the next month).
void Periodo(const TChaveMapa& c, db::TParams& p) {
  // The end comes from adding a month to the first day, so month lengths and the turn of the year
  // need no special case: 12/2024 gives 2024-12-01 up to, but without, 2025-01-01. With the strict
  // comparison in the queries, a document timed 23:59 on the last day still falls inside.
  const rtl::TDateTime inicio = rtl::TDateTime::EncodeDate(c.Ano, c.Mes, 1);
  p.Add("INICIO").SetAsDateTime(inicio);
  p.Add("FIM").SetAsDateTime(inicio.IncMonth(1));
}

// Binds the key under the parameter names shared by the map's SQL. Statements that go through here
// must use MES, ANO and ID_PRODUTO; the source tables have no such month columns and use Periodo
// instead.
void Chave(const TChaveMapa& c, db::TParams& p) {
  p.Add("MES").SetAsInteger(c.Mes);
  p.Add("ANO").SetAsInteger(c.Ano);
  p.Add("ID_PRODUTO").SetAsInteger(c.Produto);
}

// Reads notes of one direction, with `saida` choosing CTIPONFE '1' and otherwise '2'. The items
// are summed per note, so a note with two lines of the product, 10 and 5, comes back as one
// document of 15; its lines for other products do not count.
std::vector<TDocumentoGas> Notas(core::Tdm& dm, const TChaveMapa& c, bool saida) {
  db::TParams p;
  Periodo(c, p);
  p.Add("ID_PRODUTO").SetAsInteger(c.Produto);
  db::TQuery q(dm.RESTDataBase);
  // The CFOP filter is added for exits only, and it works on items: a sale note that mixes CFOPs
  // contributes just its 5102 and 6102 lines to the sum.
  q.SetSQL(std::string("SELECT TNOTA.NUMERONF, TNOTA.NSERIE, TNOTA.DDATAEMIT, SUM(TNOTAITEM.NVLRBRUTOPRODUTO) AS VALOR, "
                       "SUM(TNOTAITEM.NQTDECOMERCIALIZADA) AS QTD FROM TNOTA, TNOTAITEM WHERE TNOTA.CTIPONFE = ") +
           (saida ? "'1'" : "'2'") +
           " AND TNOTA.HANDLE = TNOTAITEM.TNOTA AND TNOTA.DDATAEMIT >= :INICIO AND TNOTA.DDATAEMIT < :FIM "
           "AND TNOTAITEM.FK_PRODUTO = :ID_PRODUTO AND COALESCE(TNOTA.CPROTCANCELAMENTO, '') = ''" +
           (saida ? " AND TNOTAITEM.CCFOP IN ('5102', '6102')" : "") +
           " GROUP BY TNOTA.NUMERONF, TNOTA.NSERIE, TNOTA.DDATAEMIT ORDER BY TNOTA.DDATAEMIT");
  q.Params() = p;
  q.SetFieldType("DDATAEMIT", db::TFieldType::DateTime);
  q.Open();
  std::vector<TDocumentoGas> docs;
  for (q.First(); !q.Eof(); q.Next()) {
    TDocumentoGas d;
    d.Data = q.FieldByName("DDATAEMIT").AsDateTime();
    d.Numero = q.FieldByName("NUMERONF").AsString();
    d.Serie = q.FieldByName("NSERIE").AsString();
    // "55" marks an exit that came from a note. AtualizarMapa relies on the model to tell notes
    // from coupons, and InserirEntrada does not store one.
    d.Modelo = saida ? "55" : "";
    d.Qtd = q.FieldByName("QTD").AsFloat();
    d.Valor = q.FieldByName("VALOR").AsFloat();
    docs.push_back(d);
  }
  return docs;
}

// Reads the month's coupons with the product's items summed per coupon. COO and SERIAL are joined
// together, so equal COO values under different serials stay separate documents.
std::vector<TDocumentoGas> Cupons(core::Tdm& dm, const TChaveMapa& c) {
  db::TParams p;
  Periodo(c, p);
  p.Add("ID_PRODUTO").SetAsInteger(c.Produto);
  db::TQuery q(dm.RESTDataBase);
  // Cancellation is tested both on the coupon and on the item, so one cancelled item drops out
  // while the rest of its coupon still counts. COALESCE makes a null flag mean not cancelled; a
  // plain comparison with null would lose those rows.
  q.SetSQL("SELECT CF_CUPOM_ITEM.COO, CF_CUPOM.SERIAL, CF_CUPOM.DATA_MOVIMENTO, SUM(CF_CUPOM_ITEM.VALOR_LIQ) AS VALOR, "
           "SUM(CF_CUPOM_ITEM.QTD) AS QTD FROM CF_CUPOM, CF_CUPOM_ITEM WHERE COALESCE(CF_CUPOM_ITEM.CANCELADO, 'N') <> 'S' "
           "AND COALESCE(CF_CUPOM.CANCELADO, 'N') <> 'S' AND CF_CUPOM.COO = CF_CUPOM_ITEM.COO "
           "AND CF_CUPOM.SERIAL = CF_CUPOM_ITEM.SERIAL AND CF_CUPOM.DATA_MOVIMENTO >= :INICIO "
           "AND CF_CUPOM.DATA_MOVIMENTO < :FIM AND CF_CUPOM_ITEM.ID_PRODUTO = :ID_PRODUTO "
           "GROUP BY CF_CUPOM_ITEM.COO, CF_CUPOM.SERIAL, CF_CUPOM.DATA_MOVIMENTO "
           "ORDER BY CF_CUPOM.DATA_MOVIMENTO, CF_CUPOM_ITEM.COO");
  q.Params() = p;
  q.SetFieldType("DATA_MOVIMENTO", db::TFieldType::Date);
  q.Open();
  std::vector<TDocumentoGas> docs;
  for (q.First(); !q.Eof(); q.Next()) {
    TDocumentoGas d;
    d.Data = q.FieldByName("DATA_MOVIMENTO").AsDateTime();
    d.Coo = static_cast<int>(q.FieldByName("COO").AsInteger());
    d.Serial = q.FieldByName("SERIAL").AsString();
    // AtualizarMapa compares documents of this model by COO and serial instead of by note number,
    // so a change of the value must be made there too.
    d.Modelo = "2D";
    d.Qtd = q.FieldByName("QTD").AsFloat();
    d.Valor = q.FieldByName("VALOR").AsFloat();
    docs.push_back(d);
  }
  return docs;
}

// Runs directly on the connection and opens no transaction; the caller must hold one and bring the
// record's QTD_ENTRADA into line.
void InserirEntrada(core::Tdm& dm, const TChaveMapa& c, const TDocumentoGas& d) {
  db::TParams p;
  Chave(c, p);
  p.Add("DATA").SetAsDateTime(d.Data);
  p.Add("NUMERONF").SetAsString(d.Numero);
  p.Add("SERIENF").SetAsString(d.Serie);
  p.Add("QTD").SetAsFloat(d.Qtd);
  p.Add("VALOR").SetAsFloat(d.Valor);
  dm.Conexao.ExecSQL("INSERT INTO MAPA_GAS_ENTRADA (MES, ANO, ID_PRODUTO, DATA, NUMERONF, SERIENF, QTD, VALOR) "
                     "VALUES (:MES, :ANO, :ID_PRODUTO, :DATA, :NUMERONF, :SERIENF, :QTD, :VALOR)",
                     p);
}

// Stores an exit of either kind in the same row layout: a note fills the number and series, a
// coupon the COO and serial. As with InserirEntrada, the transaction and the totals belong to the
// caller.
void InserirSaida(core::Tdm& dm, const TChaveMapa& c, const TDocumentoGas& d) {
  db::TParams p;
  Chave(c, p);
  p.Add("DATA").SetAsDateTime(d.Data);
  p.Add("NUMERONF").SetAsString(d.Numero);
  p.Add("SERIENFE").SetAsString(d.Serie);
  // Zero is the default of a document that is no coupon, and it is stored as null rather than as a
  // coupon numbered 0. The null is given an explicit integer type because it carries no value to
  // take one from.
  if (d.Coo)
    p.Add("COO").SetAsInteger(d.Coo);
  else
    p.Add("COO").Clear(db::TFieldType::Integer);
  p.Add("SERIAL").SetAsString(d.Serial);
  p.Add("MODELO").SetAsString(d.Modelo);
  p.Add("QTD").SetAsFloat(d.Qtd);
  p.Add("VALOR").SetAsFloat(d.Valor);
  dm.Conexao.ExecSQL("INSERT INTO MAPA_GAS_SAIDA (MES, ANO, ID_PRODUTO, DATA, NUMERONF, SERIENFE, COO, SERIAL, MODELO, "
                     "QTD, VALOR) VALUES (:MES, :ANO, :ID_PRODUTO, :DATA, :NUMERONF, :SERIENFE, :COO, :SERIAL, "
                     ":MODELO, :QTD, :VALOR)",
                     p);
}

// The month's stored documents of one table, as documents.
std::vector<TDocumentoGas> Gravados(core::Tdm& dm, const TChaveMapa& c, bool saida) {
  // The filter is the key and not the document's date, so a document typed by hand belongs to the
  // month it was entered under, whatever date it bears.
  db::TParams p;
  Chave(c, p);
  db::TQuery q(dm.RESTDataBase);
  // ID breaks ties between documents of the same date, which keeps the printed order stable from
  // one run to the next.
  q.SetSQL(std::string("SELECT * FROM ") + (saida ? "MAPA_GAS_SAIDA" : "MAPA_GAS_ENTRADA") +
           " WHERE MES = :MES AND ANO = :ANO AND ID_PRODUTO = :ID_PRODUTO ORDER BY DATA, ID");
  q.Params() = p;
  q.SetFieldType("DATA", db::TFieldType::DateTime);
  q.Open();
  std::vector<TDocumentoGas> docs;
  for (q.First(); !q.Eof(); q.Next()) {
    TDocumentoGas d;
    d.Data = q.FieldByName("DATA").AsDateTime();
    d.Numero = q.FieldByName("NUMERONF").AsString();
    // The two tables name the series column differently, SERIENFE for exits and SERIENF for
    // entries.
    d.Serie = q.FieldByName(saida ? "SERIENFE" : "SERIENF").AsString();
    if (saida) {
      d.Coo = static_cast<int>(q.FieldByName("COO").AsInteger());
      d.Serial = q.FieldByName("SERIAL").AsString();
      d.Modelo = q.FieldByName("MODELO").AsString();
    }
    d.Qtd = q.FieldByName("QTD").AsFloat();
    d.Valor = q.FieldByName("VALOR").AsFloat();
    docs.push_back(d);
  }
  return docs;
}

// Adds quantities, not values; an empty list gives 0, so a month without documents gets totals of
// 0.
double Soma(const std::vector<TDocumentoGas>& docs) {
  double s = 0;
  for (const TDocumentoGas& d : docs) s += d.Qtd;
  return s;
}

// Looks only at the MAPA_GAS record, not at the document tables.
bool MesExiste(core::Tdm& dm, const TChaveMapa& c) {
  db::TParams p;
  Chave(c, p);
  return dm.Conexao.ExecScalar("SELECT COUNT(*) FROM MAPA_GAS WHERE MES = :MES AND ANO = :ANO AND ID_PRODUTO = :ID_PRODUTO",
                               p)
             .AsInteger() > 0;
}

std::string Mes2(int mes) { return (mes < 10 ? "0" : "") + std::to_string(mes); }

}  // namespace

// The array starts at 0, so month 3 reads index 2, "MARÇO". A month outside 1 to 12 gives an empty
// name instead of reading past the array.
std::string NomeMes(int mes) {
  static const char* const nomes[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                                      "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
  return mes >= 1 && mes <= 12 ? nomes[mes - 1] : "";
}

void AbrirMesesDoAno(db::TQuery& q, int ano) {
  std::string nome = "CASE";
  // The twelve month names are built into the SQL as a CASE, which lets the grid show them as a
  // normal column. Only constants of this code are concatenated; the year is bound as a parameter.
  for (int mes = 1; mes <= 12; ++mes) nome += " WHEN MES = " + std::to_string(mes) + " THEN '" + NomeMes(mes) + "'";
  q.Close();
  // The distributor is a LEFT JOIN so that months without a matching client still appear. The
  // product is an inner join, so a month whose product is gone from PRODUTOS is not listed. The
  // sort uses the number MES, as month names would sort alphabetically.
  q.SetSQL("SELECT " + nome + " END AS NOMEMES, MAPA_GAS.*, PRODUTOS.DESCRICAO, CLIENTES.RAZAOSOCIAL FROM MAPA_GAS "
           "JOIN PRODUTOS ON PRODUTOS.ID = MAPA_GAS.ID_PRODUTO "
           "LEFT JOIN CLIENTES ON CLIENTES.ID = MAPA_GAS.ID_FORNECEDOR WHERE ANO = :ANO ORDER BY MES, PRODUTOS.DESCRICAO");
  q.ParamByName("ANO").SetAsInteger(ano);
  q.Open();
}

std::vector<TDocumentoGas> EntradasDoMes(core::Tdm& dm, const TChaveMapa& chave) { return Notas(dm, chave, false); }

// Notes come first and coupons after them, each group by date; the joined list is not sorted
// again, and Gravados applies its own order once the documents are stored.
std::vector<TDocumentoGas> SaidasDoMes(core::Tdm& dm, const TChaveMapa& chave) {
  std::vector<TDocumentoGas> docs = Notas(dm, chave, true);
  for (TDocumentoGas& d : Cupons(dm, chave)) docs.push_back(std::move(d));
  return docs;
}

std::optional<double> SaldoAnterior(core::Tdm& dm, const TChaveMapa& c) {
  // January steps back to December of the year before: 1/2025 looks at 12/2024. Other months keep
  // the year, so 5/2025 looks at 4/2025.
  const TChaveMapa anterior{c.Mes == 1 ? 12 : c.Mes - 1, c.Mes == 1 ? c.Ano - 1 : c.Ano, c.Produto};
  db::TParams p;
  Chave(anterior, p);
  db::TQuery mapa(dm.RESTDataBase);
  mapa.SetSQL("SELECT QTD_MES AS QTD FROM MAPA_GAS WHERE ANO = :ANO AND MES = :MES AND ID_PRODUTO = :ID_PRODUTO");
  mapa.Params() = p;
  mapa.Open();
  double qtd = 0;
  // A record for the previous month decides alone, even when its balance is 0; the stock snapshot
  // is read only when there is no such record.
  if (!mapa.IsEmpty()) {
    qtd = mapa.FieldByName("QTD").AsFloat();
  } else {
    db::TParams e;
    Periodo(anterior, e);
    e.Add("ID_PRODUTO").SetAsInteger(c.Produto);
    db::TQuery estoque(dm.RESTDataBase);
    // The newest snapshot comes first and only that row is read, so with snapshots on the 10th and
    // the 30th the one of the 30th gives the balance.
    estoque.SetSQL("SELECT QTD_ESTOQUE AS QTD FROM PRODUTOS_MES WHERE DATA >= :INICIO AND DATA < :FIM "
                   "AND ID_PRODUTO = :ID_PRODUTO ORDER BY DATA DESC");
    estoque.Params() = e;
    estoque.Open();
    if (!estoque.IsEmpty()) qtd = estoque.FieldByName("QTD").AsFloat();
  }
  // Zero and negative balances count as unknown, which makes CriarMes ask for the figure instead
  // of carrying it in.
  if (qtd > 0) return qtd;
  return std::nullopt;
}

void AbrirMes(registrations::TdmCadastros& cad, const TChaveMapa& chave) {
  // The three tables share one filter and must be reopened together, or the record on screen would
  // stand beside another month's documents.
  for (db::TTable* t : {&cad.MAPA_GAS, &cad.MAPA_GAS_ENTRADA, &cad.MAPA_GAS_SAIDA}) {
    t->Close();
    t->SetFilterSQL("MES = :MES AND ANO = :ANO AND ID_PRODUTO = :ID_PRODUTO");
    // Clearing first keeps the key of the month opened before from staying among the parameters
    // that Chave adds.
    t->Params().Clear();
    Chave(chave, t->Params());
    t->Open();
  }
}

void CriarMes(core::Tdm& dm, registrations::TdmCadastros& cad, const TNovoMes& n,
              const std::function<double()>& perguntarSaldo) {
  // Refuses before anything is asked or read, so the user is not prompted for a balance that could
  // not be used.
  if (MesExiste(dm, n.Chave))
    throw std::runtime_error("O movimento de " + Mes2(n.Chave.Mes) + "/" + std::to_string(n.Chave.Ano) +
                             " deste produto já existe.");
  const std::optional<double> saldo = SaldoAnterior(dm, n.Chave);
  // The callback may wait for the user, so it runs before the transaction starts and holds no
  // database work open.
  const double qtdAnt = saldo ? *saldo : perguntarSaldo();
  // The same two lists feed the totals and the inserted rows, so the record and its documents
  // agree; reading the sources again for the inserts could let them differ.
  const std::vector<TDocumentoGas> entradas = EntradasDoMes(dm, n.Chave), saidas = SaidasDoMes(dm, n.Chave);
  const rtl::TDateTime hoje = dm.sqlDataHojedata().AsDateTime();
  db::TTransaction transacao(dm.Conexao);
  // The table must be open and restricted to this month before Append. MesExiste has already ruled
  // out a record with this key.
  AbrirMes(cad, n.Chave);
  db::TTable& m = cad.MAPA_GAS;
  m.Append();
  m.FieldByName("MES").SetAsInteger(n.Chave.Mes);
  m.FieldByName("ANO").SetAsInteger(n.Chave.Ano);
  m.FieldByName("ID_PRODUTO").SetAsInteger(n.Chave.Produto);
  m.FieldByName("ID_FORNECEDOR").SetAsInteger(n.Fornecedor);
  m.FieldByName("DATA_CAD").SetAsDateTime(hoje);
  m.FieldByName("CNP").SetAsString(n.Cnp);
  m.FieldByName("CAPACIDADE").SetAsFloat(n.Capacidade);
  m.FieldByName("PESO").SetAsFloat(n.Peso);
  m.FieldByName("ID_CONTRIBUINTE").SetAsInteger(dm.FEmpresa);
  m.FieldByName("TIPO_INST").SetAsString(n.TipoInst);
  // The balance carried out, QTD_MES, is not assigned here, although SaldoAnterior of the
  // following month reads it.
  m.FieldByName("QTD_ANT").SetAsFloat(qtdAnt);
  m.FieldByName("QTD_ENTRADA").SetAsFloat(Soma(entradas));
  m.FieldByName("QTD_VENDA").SetAsFloat(Soma(saidas));
  for (const TDocumentoGas& d : entradas) InserirEntrada(dm, n.Chave, d);
  for (const TDocumentoGas& d : saidas) InserirSaida(dm, n.Chave, d);
  m.Post();
  transacao.Commit();
  // The documents were inserted by SQL, past the open tables, so the tables are opened again to
  // show them.
  AbrirMes(cad, n.Chave);
}

// Sums the stored documents, not the sources, so hand-typed ones count. It must run after the
// inserts and has no transaction of its own; if the month's record is missing it throws, and the
// callers that insert then never reach their commit.
void AtualizarTotaisMapa(core::Tdm& dm, registrations::TdmCadastros& cad, const TChaveMapa& chave) {
  const double entradas = Soma(Gravados(dm, chave, false)), saidas = Soma(Gravados(dm, chave, true));
  AbrirMes(cad, chave);
  db::TTable& m = cad.MAPA_GAS;
  if (m.IsEmpty()) throw std::runtime_error("Movimento do mapa não encontrado.");
  // The record is changed through the table's Edit and Post rather than an UPDATE statement, since
  // posting is what renews its balance carried out.
  m.Edit();
  m.FieldByName("QTD_ENTRADA").SetAsFloat(entradas);
  m.FieldByName("QTD_VENDA").SetAsFloat(saidas);
  m.Post();
}

// Only adds: exits already stored keep their quantity and value, and none are removed. The stored
// list is read once, before the inserts, which suffices because the source queries return each
// document grouped into one row. The return value of 0 means nothing new, yet the totals are still
// renewed.
int AtualizarMapa(core::Tdm& dm, registrations::TdmCadastros& cad, const TChaveMapa& chave) {
  const std::vector<TDocumentoGas> gravadas = Gravados(dm, chave, true);
  const auto existe = [&gravadas](const TDocumentoGas& d) {
    for (const TDocumentoGas& g : gravadas) {
      // Coupons match on COO and serial. Notes match on number, series and date, where 1e-6 of a
      // day, about 0.09 seconds, absorbs floating-point rounding of the stored time; the same
      // number and series at another time counts as a different note.
      if (d.Modelo == "2D" ? g.Coo == d.Coo && g.Serial == d.Serial
                           : std::fabs(g.Data.Value() - d.Data.Value()) < 1e-6 && g.Numero == d.Numero &&
                                 g.Serie == d.Serie)
        return true;
    }
    return false;
  };
  db::TTransaction transacao(dm.Conexao);
  int novas = 0;
  for (const TDocumentoGas& d : SaidasDoMes(dm, chave))
    if (!existe(d)) {
      InserirSaida(dm, chave, d);
      ++novas;
    }
  AtualizarTotaisMapa(dm, cad, chave);
  transacao.Commit();
  return novas;
}

// The insert comes first so that the totals include it. A month without a record makes
// AtualizarTotaisMapa throw before the commit.
void IncluirEntrada(core::Tdm& dm, registrations::TdmCadastros& cad, const TChaveMapa& chave,
                    const TDocumentoGas& documento) {
  db::TTransaction transacao(dm.Conexao);
  InserirEntrada(dm, chave, documento);
  AtualizarTotaisMapa(dm, cad, chave);
  transacao.Commit();
}

void IncluirSaida(core::Tdm& dm, registrations::TdmCadastros& cad, const TChaveMapa& chave,
                  const TDocumentoGas& documento) {
  db::TTransaction transacao(dm.Conexao);
  InserirSaida(dm, chave, documento);
  AtualizarTotaisMapa(dm, cad, chave);
  transacao.Commit();
}

// The three deletes share one set of parameters and one transaction, so documents cannot outlive
// their record. The source notes and coupons are not touched, and the month can be created again
// from them.
void ExcluirMovimento(core::Tdm& dm, const TChaveMapa& chave) {
  db::TParams p;
  Chave(chave, p);
  db::TTransaction transacao(dm.Conexao);
  for (const char* tabela : {"MAPA_GAS", "MAPA_GAS_ENTRADA", "MAPA_GAS_SAIDA"})
    dm.Conexao.ExecSQL(std::string("DELETE FROM ") + tabela +
                           " WHERE MES = :MES AND ANO = :ANO AND ID_PRODUTO = :ID_PRODUTO",
                       p);
  transacao.Commit();
}

// Prints what is stored: the totals and balances come from the record and are not summed again
// here, while the document rows come from Gravados. Nothing is written to the database.
report::TPreparedReport PrepararMapa(core::Tdm& dm, const TChaveMapa& chave, bool detalhado, rtl::TDateTime hoje) {
  db::TParams p;
  Chave(chave, p);
  db::TQuery m(dm.RESTDataBase);
  m.SetSQL("SELECT MAPA_GAS.*, CLIENTES.RAZAOSOCIAL FROM MAPA_GAS LEFT JOIN CLIENTES ON CLIENTES.ID = "
           "MAPA_GAS.ID_FORNECEDOR WHERE MES = :MES AND ANO = :ANO AND ID_PRODUTO = :ID_PRODUTO");
  m.Params() = p;
  m.Open();
  if (m.IsEmpty()) throw std::runtime_error("Movimento do mapa não encontrado.");
  const cashier::TEmpresaRecibo e = cashier::LerEmpresaRecibo(dm);
  const std::string responsavel =
      dm.Conexao.ExecScalar("SELECT RESPONSAVEL FROM CONTRIBUINTE WHERE ID = :ID", {{"ID", dm.FEmpresa}}).AsString();
  const auto f = [&m](const char* campo) { return m.FieldByName(campo).AsFloat(); };

  cashier::TLinhasRelatorio l({40, 35, 35, 35, 35});
  l.Titulo("MAPA DE CONTROLE DE MOVIMENTAÇÃO MENSAL");
  l.Branco();
  l.Linha({"RAZÃO SOCIAL: " + e.RazaoSocial});
  l.Linha({"REGISTRO CNP: " + m.FieldByName("CNP").AsString()});
  l.Linha({"TIPO DE INSTALAÇÃO: " + m.FieldByName("TIPO_INST").AsString()});
  l.Linha({"Peso Unitário: " + Q2(f("PESO")) + "Kg"});
  l.Linha({"CAPACIDADE DE ARMAZENAMENTO: " + Q2(f("CAPACIDADE"))});
  l.Linha({"DISTRIBUIDORA: " + m.FieldByName("RAZAOSOCIAL").AsString()});
  l.Linha({"LOGRADOURO: " + e.Endereco + "  NÚMERO: " + e.Numero + "  COMPLEMENTO: " + e.Complemento});
  l.Linha({"BAIRRO: " + e.Bairro + "  CIDADE: " + e.Cidade + "  CEP: " + e.Cep + "  UF: " + e.Uf});
  l.Linha({"C.G.C: " + e.Cnpj});
  l.Linha({"MOVIMENTO MÊS/ANO: " + Mes2(chave.Mes) + " / " + std::to_string(chave.Ano)});
  l.Linha({"RESPONSÁVEL: " + responsavel});
  l.Linha({"SALDO DO MÊS ANTERIOR", "", "", "", Q2(f("QTD_ANT"))}, true);
  l.Branco();
  l.Titulo("DOCUMENTOS FISCAIS DE ENTRADA ESPÉCIE, NÚMERO SÉRIE E DATA");
  l.Linha({"QUANTIDADE", "NÚMERO NF", "SÉRIE NF", "DATA"}, true);
  for (const TDocumentoGas& d : Gravados(dm, chave, false))
    l.Linha({Q2(d.Qtd), d.Numero, d.Serie, rtl::DateToStr(d.Data)});
  l.Linha({"TOTAL OU A TRANSPORTAR", "", "", "", Q2(f("QTD_ENTRADA"))}, true);
  l.Branco();
  const std::vector<TDocumentoGas> saidas = Gravados(dm, chave, true);
  if (detalhado) {
    l.Titulo("DOCUMENTOS FISCAIS DE SAÍDA ESPÉCIE, NÚMERO SÉRIE E DATA");
    l.Linha({"QUANTIDADE", "NÚMERO NF", "SÉRIE NF", "DATA", "Nº CUPOM"}, true);
    for (const TDocumentoGas& d : saidas)
      l.Linha({Q2(d.Qtd), d.Numero, d.Serie, rtl::DateToStr(d.Data), d.Coo ? std::to_string(d.Coo) : ""});
  } else {
    l.Titulo("DOCUMENTOS FISCAIS DE SAÍDA");
    l.Linha({"QUANTIDADE", "DATA"}, true);
    std::map<double, double> porDia;
    // Dropping the time makes the exits of one day share a key: 10 at 08:00 and 5 at 17:00 print
    // as one row of 15. The map orders its keys, so the days come out in date order.
    for (const TDocumentoGas& d : saidas) porDia[d.Data.DateOnly().Value()] += d.Qtd;
    for (const auto& [dia, qtd] : porDia) l.Linha({Q2(qtd), rtl::DateToStr(rtl::TDateTime(dia))});
  }
  l.Linha({"VENDAS DO MES", "", "", "", Q2(f("QTD_VENDA"))}, true);
  l.Branco();
  l.Linha({"SALDO PARA O MÊS SEGUINTE", "", "", "", Q2(f("QTD_MES"))}, true);
  l.Branco();
  l.Linha({e.Cidade + ", " + rtl::FormatDateTime("dd", hoje) + " de " +
           rtl::FormatDateTime("mmmm", hoje) + " de " + rtl::FormatDateTime("yyyy", hoje)});
  l.Branco();
  l.Linha({"VISTO DO AGENTE"});
  return l.Preparar();
}

}  // namespace fuel
