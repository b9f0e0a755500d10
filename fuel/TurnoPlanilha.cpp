/*
 * Writes the rows a worksheet shift begins with and works out the price and value stored in them.
 * InserirTurno has to run first, because the id it returns links the nozzle and physical-cash rows
 * to their shift. No function here begins or ends a transaction, so undoing a half-written shift
 * is up to the caller.
 */
#include "fuel/TurnoPlanilha.h"

#include <cstdio>

#include "platform/db/Connection.h"
#include "platform/db/Params.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"

namespace fuel {

// Three is a minimum width, not a limit: 7 gives "007" and 1234 stays "1234". The buffer has room
// for the longest 64-bit number with its sign.
std::string NumeroTresDigitos(std::int64_t numero) {
  char texto[24];
  std::snprintf(texto, sizeof texto, "%03lld", static_cast<long long>(numero));
  return texto;
}

int InserirTurno(db::TConnection& c, rtl::TDateTime data, const std::string& turno, int empresa,
                 const std::string& frentista) {
  db::TParams p;
  p.Add("DATA").SetAsDateTime(data.DateOnly());
  p.Add("TURNO").SetAsString(turno);
  p.Add("ID_CONTRIBUINTE").SetAsInteger(empresa);
  // An empty attendant is stored as null, not as an empty string; the cleared parameter still
  // states its type.
  if (frentista.empty())
    p.Add("FRENTISTA").Clear(db::TFieldType::String);
  else
    p.Add("FRENTISTA").SetAsString(frentista);
  // The dialect's clause makes the insert itself return the new id, so no second query has to
  // guess which row was just added.
  return static_cast<int>(c.ExecScalar("INSERT INTO TURNO_MOVIMENTO (DATA, TURNO, ID_CONTRIBUINTE, FRENTISTA) "
                                       "VALUES (:DATA, :TURNO, :ID_CONTRIBUINTE, :FRENTISTA)" +
                                           c.SQLDialect().Returning("ID"),
                                       p)
                              .AsInteger());
}

double PrecoDoBico(db::TConnection& c, int empresa, std::int64_t produto, const rtl::Variant& tabela) {
  db::TParams p;
  p.Add("ID_PRODUTO").SetAsInteger(produto);
  // A table reference of nothing but spaces counts as none, and the product's own sale price is
  // used.
  if (rtl::Trim(tabela.AsString()).empty()) {
    p.Add("ID_CONTRIBUINTE").SetAsInteger(empresa);
    // A null company on the product is replaced by the one asked for and so matches; a product of
    // another company does not.
    return c
        .ExecScalar("SELECT VALOR_VENDA FROM PRODUTOS WHERE ID = :ID_PRODUTO AND "
                    "COALESCE(ID_CONTRIBUINTE, :ID_CONTRIBUINTE) = :ID_CONTRIBUINTE",
                    p)
        .AsFloat();
  }
  p.Add("ID_TABELA").SetAsInteger(tabela.AsInteger());
  return c
      .ExecScalar("SELECT VALOR FROM TABELA_PRECO_PROD WHERE ID_PRODUTO = :ID_PRODUTO AND ID_TABELA = :ID_TABELA", p)
      .AsFloat();
}

// Rounds once, after multiplying: 33.333 litres at 5.899 make 196.631..., stored as 196.63.
double ValorVendas(double litros, double preco) { return rtl::RoundCents(litros * preco); }

void InserirBicoMovimento(db::TConnection& c, rtl::TDateTime data, int turno, int empresa, const TBicoMovimento& b) {
  db::TParams p;
  p.Add("DATA").SetAsDateTime(data.DateOnly());
  p.Add("PRECO").SetAsFloat(b.Preco);
  p.Add("EI").SetAsFloat(b.EI);
  p.Add("EF").SetAsFloat(b.EF);
  p.Add("VENDAS_LITRO").SetAsFloat(b.VendasLitro);
  // The value is always derived here from the litres and price stored beside it, so the three
  // columns agree.
  p.Add("VENDAS_VALOR").SetAsFloat(ValorVendas(b.VendasLitro, b.Preco));
  p.Add("BICO").SetAsString(b.Bico);
  p.Add("DESCRICAO").SetAsString(b.Descricao);
  p.Add("TANQUE").SetAsString(b.Tanque);
  p.Add("BOMBA").SetAsString(b.Bomba);
  p.Add("ID_TURNO").SetAsInteger(turno);
  p.Add("ID_CONTRIBUINTE").SetAsInteger(empresa);
  // Null tells a nozzle without calibration data apart from one that had a calibration of 0
  // litres.
  if (b.ComAfericao)
    p.Add("AFERICAO").SetAsFloat(b.Afericao);
  else
    p.Add("AFERICAO").Clear(db::TFieldType::Float);
  c.ExecSQL("INSERT INTO BICOS_MOVIMENTO (DATA, PRECO, EI, EF, VENDAS_LITRO, VENDAS_VALOR, BICO, DESCRICAO, TANQUE, "
            "BOMBA, ID_TURNO, ID_CONTRIBUINTE, AFERICAO) VALUES (:DATA, :PRECO, :EI, :EF, :VENDAS_LITRO, "
            ":VENDAS_VALOR, :BICO, :DESCRICAO, :TANQUE, :BOMBA, :ID_TURNO, :ID_CONTRIBUINTE, :AFERICAO)",
            p);
}

// One statement copies the payment forms, skipping those without a description. It does not look
// for lines already there, so call it once per shift.
void InserirCaixaFisico(db::TConnection& c, rtl::TDateTime data, int turno, int empresa) {
  db::TParams p;
  p.Add("DATA").SetAsDateTime(data.DateOnly());
  p.Add("ID_TURNO").SetAsInteger(turno);
  p.Add("ID_CONTRIBUINTE").SetAsInteger(empresa);
  c.ExecSQL("INSERT INTO DESPESAS_POSTO (DATA, ID_TURNO, ID_CONTRIBUINTE, DESCRICAO, VALOR) "
            "SELECT :DATA, :ID_TURNO, :ID_CONTRIBUINTE, DESCRICAO, 0 FROM TIPOS_PAG "
            "WHERE DESCRICAO IS NOT NULL ORDER BY ID",
            p);
}

}  // namespace fuel
