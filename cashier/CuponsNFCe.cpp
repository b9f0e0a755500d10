/*
 * Lists the NFC-e coupons of a customer and period, keeps the ticks made on that list and reads
 * the ticked coupons back from the database. The tick set holds only COO and serial pairs; Cupons
 * turns it into the key list that TotalSelecionado and LerSelecionados take. Both build their
 * condition with CondicaoCupons, which writes the parameter names and fills in their values in the
 * same pass.
 */
#include "cashier/CuponsNFCe.h"

#include "core/dm.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/rtl/Strings.h"

namespace cashier {

namespace {

// "(C.COO = :COOn AND C.SERIAL = :SERIALn) OR ..." over the coupons; "1 = 0" for none.
std::string CondicaoCupons(const std::vector<TChaveCupom>& cupons, const std::string& tabela, db::TParams& p) {
  // An empty list would otherwise leave "AND ()" in the callers' SQL; this keeps the statement
  // valid and matches no row.
  if (cupons.empty()) return "1 = 0";
  std::string c;
  for (std::size_t i = 0; i < cupons.size(); ++i) {
    const std::string n = std::to_string(i);
    if (i) c += " OR ";
    c += "(" + tabela + ".COO = :COO" + n + " AND " + tabela + ".SERIAL = :SERIAL" + n + ")";
    p.Add("COO" + n).SetAsInteger(cupons[i].Coo);
    p.Add("SERIAL" + n).SetAsString(cupons[i].Serial);
  }
  // The outer parentheses hold the ORs together. Without them the AND before the condition would
  // bind to the first coupon only, and the others would escape the date or cancellation test.
  return "(" + c + ")";
}

}  // namespace

void AbrirVendasNFCe(core::Tdm& dm, db::TQuery& q, const TFiltroVendasNFCe& f) {
  db::TParams p;
  p.Add("DATA1").SetAsDate(f.Data1.DateOnly());
  p.Add("DATA2").SetAsDate(f.Data2.DateOnly());
  p.Add("EMPRESA").SetAsInteger(f.Empresa);
  // A null flag counts as 'N', and a null key or protocol as empty text, so a coupon lacking
  // either of those two stays out.
  std::string sql =
      "SELECT C.COO, C.SERIAL, C.CANCELADO, C.DATA_MOVIMENTO, C.PROTOCOLONFCE, C.NUMERONFCE, C.SERIENFCE, "
      "C.CHAVENFCE, C.DATAHORA, C.NOME, C.ID_CLIENTE, "
      "CASE WHEN EXISTS (SELECT 1 FROM TNOTACUPOM N WHERE N.COO = C.NUMERONFCE) THEN 'Sim' ELSE 'Não' END AS USADO "
      "FROM CF_CUPOM C WHERE C.DATA_MOVIMENTO BETWEEN :DATA1 AND :DATA2 AND C.ID_CONTRIBUINTE = :EMPRESA "
      "AND COALESCE(C.CANCELADO, 'N') <> 'S' AND COALESCE(C.NAOFISCAL, 'N') <> 'S' "
      "AND COALESCE(C.CHAVENFCE, '') <> '' AND COALESCE(C.PROTOCOLONFCE, '') <> ''";
  p.Add("CLIENTE").SetAsInteger(f.Cliente);
  if (f.Todos) {
    sql += " AND (COALESCE(C.ID_CLIENTE, 0) = 0 OR C.ID_CLIENTE = :CLIENTE)";
  } else {
    // Compares the tax number, not the id, so a coupon is found even when its ID_CLIENTE is empty.
    // A customer with a null CPF_CNPJ matches nothing.
    sql += " AND C.CPF_CNPJ = (SELECT CPF_CNPJ FROM CLIENTES WHERE ID = :CLIENTE)";
  }
  // EXISTS keeps one row per coupon however many of its items match; a join would repeat the
  // coupon.
  if (f.Produto) {
    sql += " AND EXISTS (SELECT 1 FROM CF_CUPOM_ITEM I WHERE I.COO = C.COO AND I.SERIAL = C.SERIAL "
           "AND I.DESCRICAO LIKE :PRODUTO" +
           std::string(db::Dialect::LikeEscape) +
           " AND COALESCE(I.CANCELADO, 'N') <> 'S' AND I.ID_CONTRIBUINTE = :EMPRESA)";
    p.Add("PRODUTO").SetAsString(db::Dialect::LikeStartsWith(*f.Produto));
  }
  q.Close();
  q.SetSQL(sql + " ORDER BY C.COO, C.SERIAL");
  q.Params() = p;
  q.SetFieldType("DATA_MOVIMENTO", db::TFieldType::Date);
  q.SetFieldType("DATAHORA", db::TFieldType::DateTime);
  q.Open();
}

// Ticking twice keeps one entry, and unticking a coupon that has no tick does nothing.
void TSelecaoCupons::Marcar(const TChaveCupom& c, bool marcado) {
  if (marcado)
    marcas_.insert(Chave(c));
  else
    marcas_.erase(Chave(c));
}

// The set is ordered by COO and then by serial, so the list comes out in that order whatever the
// order of ticking.
std::vector<TChaveCupom> TSelecaoCupons::Cupons() const {
  std::vector<TChaveCupom> cupons;
  for (const auto& [coo, serial] : marcas_) cupons.push_back({coo, serial});
  return cupons;
}

// Adds up item values, so a cancelled item drops out of its coupon's total. SUM over no rows is
// null, which COALESCE turns into 0.
double TotalSelecionado(db::TCustomConnection& conexao, const std::vector<TChaveCupom>& cupons) {
  db::TParams p;
  const std::string condicao = CondicaoCupons(cupons, "I", p);
  db::TQuery q(conexao);
  q.SetSQL("SELECT COALESCE(SUM(I.VALOR_LIQ), 0) AS TOTAL FROM CF_CUPOM_ITEM I WHERE COALESCE(I.CANCELADO, 'N') <> 'S' "
           "AND " +
           condicao);
  q.Params() = p;
  q.Open();
  return q.FieldByName("TOTAL").AsFloat();
}

// Reads the coupons again by key within the period. A ticked coupon whose movement date falls
// outside it is left out, so the result can be shorter than the list passed in.
std::vector<TCupomSelecionado> LerSelecionados(core::Tdm& dm, const std::vector<TChaveCupom>& cupons,
                                               rtl::TDateTime data1, rtl::TDateTime data2) {
  db::TParams p;
  const std::string condicao = CondicaoCupons(cupons, "C", p);
  p.Add("DATA1").SetAsDate(data1.DateOnly());
  p.Add("DATA2").SetAsDate(data2.DateOnly());
  db::TQuery q(dm.RESTDataBase);
  q.SetSQL("SELECT C.COO, C.ECF_CAIXA, C.NUMERONFCE, C.SERIENFCE, C.CHAVENFCE FROM CF_CUPOM C "
           "WHERE C.DATA_MOVIMENTO BETWEEN :DATA1 AND :DATA2 AND " +
           condicao + " ORDER BY C.COO, C.SERIAL");
  q.Params() = p;
  q.Open();
  std::vector<TCupomSelecionado> selecionados;
  for (q.First(); !q.Eof(); q.Next())
    selecionados.push_back({static_cast<int>(q.FieldByName("COO").AsInteger()), q.FieldByName("ECF_CAIXA").Value(),
                            static_cast<int>(q.FieldByName("NUMERONFCE").AsInteger()),
                            static_cast<int>(q.FieldByName("SERIENFCE").AsInteger()),
                            q.FieldByName("CHAVENFCE").AsString()});
  return selecionados;
}

// Expects the NFC-e number, not the coupon's own COO: the listing compares TNOTACUPOM.COO with
// NUMERONFCE too.
bool CupomUsado(core::Tdm& dm, int numeroNFCe) {
  db::TQuery q(dm.RESTDataBase);
  q.SetSQL("SELECT COUNT(*) AS N FROM TNOTACUPOM WHERE COO = :COO");
  q.ParamByName("COO").SetAsInteger(numeroNFCe);
  q.Open();
  return q.FieldByName("N").AsInteger() > 0;
}

}  // namespace cashier
