/*
 * Turns the station's tanks and nozzles into ready-to-show text and rebuilds the BICOSAP table
 * from BICOS. Tank and nozzle numbers pass through one helper that pads them with zeros, so the
 * lists and the table write them alike. The level bars are read through RESTDataBase, while the
 * rebuild reads and writes through Conexao, because its delete and inserts must share one
 * transaction. The two lists by product share a single query runner and differ only in their SQL.
 */
#include "fuel/ArvorePosto.h"

#include <cmath>

#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"

namespace fuel {

namespace {

// A number kept as text of `digitos` digits ("001"); empty stays empty.
std::string Digitos(const rtl::Variant& valor, const char* mascara) {
  // Without this test a missing number would become "000" and look like a real tank. A 7 with the
  // mask "000" gives "007".
  if (valor.IsNull() || valor.AsString().empty()) return {};
  return rtl::FormatFloat(mascara, static_cast<double>(valor.AsInteger()));
}

// Empty text is stored as NULL; the type is still given so that the parameter has one without a
// value.
void Texto(db::TParam& p, const std::string& texto) {
  if (texto.empty())
    p.Clear(db::TFieldType::String);
  else
    p.SetAsString(texto);
}

// Keeps a missing number NULL instead of letting it turn into 0.
void Inteiro(db::TParam& p, const rtl::Variant& v) {
  if (v.IsNull() || v.AsString().empty())
    p.Clear(db::TFieldType::Integer);
  else
    p.SetAsInteger(v.AsInteger());
}

}  // namespace

std::vector<TNivelTanque> NiveisTanques(core::Tdm& dm, int empresa) {
  db::TQuery q(dm.RESTDataBase);
  q.SetSQL("SELECT NRTANQUE, VOLUME, QTD_ESTOQUE FROM TANQUES WHERE ID_CONTRIBUINTE = :ID_CONTRIBUINTE ORDER BY NRTANQUE");
  q.ParamByName("ID_CONTRIBUINTE").SetAsInteger(empresa);
  q.Open();
  std::vector<TNivelTanque> niveis;
  // Stops at eight entries even if more tanks follow in number order.
  for (q.First(); !q.Eof() && niveis.size() < 8; q.Next()) {
    TNivelTanque n;
    n.Titulo = "TQ." + Digitos(q.FieldByName("NRTANQUE").Value(), "000");
    // Cut towards zero, so 9890.7 shows as 9890. The caption is built from this same value, and
    // bar and text agree.
    n.Posicao = static_cast<int>(std::trunc(q.FieldByName("QTD_ESTOQUE").AsFloat()));
    n.Maximo = static_cast<int>(std::trunc(q.FieldByName("VOLUME").AsFloat()));
    n.Leitura = "LT: " + std::to_string(n.Posicao);
    niveis.push_back(n);
  }
  return niveis;
}

int AtualizarPosicoes(core::Tdm& dm) {
  db::TQuery bicos(dm.Conexao);
  bicos.SetSQL("SELECT * FROM BICOS ORDER BY NRBICO");
  bicos.Open();
  // The old list goes and the new one comes in the same transaction. An insert that throws leaves
  // the function before Commit.
  db::TTransaction transacao(dm.Conexao);
  dm.Conexao.ExecSQL("DELETE FROM BICOSAP");
  int linhas = 0;
  for (bicos.First(); !bicos.Eof(); bicos.Next()) {
    // Reads from the row the query stands on, so it must be used before Next() moves on.
    const auto v = [&bicos](const char* campo) { return bicos.FieldByName(campo).Value(); };
    db::TParams p;
    Texto(p.Add("NRTANQUE"), Digitos(v("NRTANQUE"), "000"));
    Texto(p.Add("NRBICO"), Digitos(v("NRBICO"), "000"));
    Inteiro(p.Add("CODIGO"), v("CODIGO"));
    Texto(p.Add("NOME"), v("NOME").AsString());
    // Two digits here against three for the other numbers: nozzle 4 is "04" in this column and
    // "004" in NRBICO.
    Texto(p.Add("NRBICO_CONCENTRADOR"), Digitos(v("NRBICO_CONCENTRADOR"), "00"));
    Inteiro(p.Add("POSICAO_ST_CONCENTRADOR"), v("POSICAO_ST_CONCENTRADOR"));
    Texto(p.Add("NRBOMBA"), Digitos(v("NRBOMBA"), "000"));
    Texto(p.Add("TABELA_PRECO"), v("TABELA_PRECO").AsString());
    Inteiro(p.Add("ID_CONTRIBUINTE"), v("ID_CONTRIBUINTE"));
    // Status, price and litres start as NULL, 0 and 0 on each rebuild, so earlier values of these
    // columns are not carried over.
    dm.Conexao.ExecSQL("INSERT INTO BICOSAP (NRTANQUE, NRBICO, STATUS, PRECO_LITRO, LITRAGEM, CODIGO, NOME, "
                       "NRBICO_CONCENTRADOR, POSICAO_ST_CONCENTRADOR, NRBOMBA, TABELA_PRECO, ID_CONTRIBUINTE) VALUES "
                       "(:NRTANQUE, :NRBICO, NULL, 0, 0, :CODIGO, :NOME, :NRBICO_CONCENTRADOR, "
                       ":POSICAO_ST_CONCENTRADOR, :NRBOMBA, :TABELA_PRECO, :ID_CONTRIBUINTE)",
                       p);
    ++linhas;
  }
  transacao.Commit();
  return linhas;
}

namespace {

// The SQL must have an :ID_PRODUTO parameter and the tank number as its first column; the order is
// the one the SQL asks for.
std::vector<std::string> NumerosTanque(db::TConnection& conexao, const char* sql, int produto) {
  db::TQuery q(conexao);
  q.SetSQL(sql);
  q.ParamByName("ID_PRODUTO").SetAsInteger(produto);
  q.Open();
  std::vector<std::string> tanques;
  for (q.First(); !q.Eof(); q.Next()) tanques.push_back(Digitos(q.Fields(0).Value(), "000"));
  return tanques;
}

}  // namespace

// DISTINCT matters when two nozzles of the product draw from one tank, which must be listed once.
std::vector<std::string> TanquesDoCombustivel(db::TConnection& conexao, int produto) {
  return NumerosTanque(conexao,
                       "SELECT DISTINCT T.NRTANQUE FROM TANQUES T JOIN BICOS B ON B.NRTANQUE = T.NRTANQUE "
                       "WHERE B.CODIGO = :ID_PRODUTO ORDER BY T.NRTANQUE",
                       produto);
}

// Starts from the product set on the tank, not on the nozzle. A tank whose nozzles all carry
// another product is still listed.
std::vector<std::string> TanquesSemBico(db::TConnection& conexao, int produto) {
  return NumerosTanque(conexao,
                       "SELECT T.NRTANQUE FROM TANQUES T WHERE T.ID_PRODUTO = :ID_PRODUTO AND NOT EXISTS "
                       "(SELECT 1 FROM BICOS B WHERE B.NRTANQUE = T.NRTANQUE AND B.CODIGO = :ID_PRODUTO) "
                       "ORDER BY T.NRTANQUE",
                       produto);
}

std::vector<std::string> DescricaoTanques(db::TConnection& conexao) {
  db::TQuery q(conexao);
  q.SetSQL(
      "SELECT T.NRTANQUE, P.DESCRICAO FROM TANQUES T LEFT JOIN PRODUTOS P ON P.ID = T.ID_PRODUTO "
      "ORDER BY T.NRTANQUE");
  q.Open();
  std::vector<std::string> tanques;
  for (q.First(); !q.Eof(); q.Next()) {
    const std::string fuel = q.Fields(1).AsString();
    // A tank without a description shows only its number, "001", with no dangling dash.
    tanques.push_back(Digitos(q.Fields(0).Value(), "000") + (fuel.empty() ? "" : " - " + fuel));
  }
  return tanques;
}

}  // namespace fuel
