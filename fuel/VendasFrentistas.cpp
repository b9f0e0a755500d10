/*
 * Gathers what each attendant sold in a period, at the pumps and in the shop, and prints it
 * against the money handed in. Condicoes turns the filter into one condition text per source plus
 * a shared parameter list. VendasFrentistas adds these to the fixed query texts, and Ler runs each
 * query and appends its rows to one vector. The vector then receives the amounts handed in and is
 * sorted by name, an order PrepararVendasFrentistas needs to cut it into one block per attendant.
 */
#include "fuel/VendasFrentistas.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "cashier/LinhasRelatorio.h"
#include "cashier/ListaCaixas.h"
#include "core/dm.h"
#include "fuel/Formatos.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"

namespace fuel {

namespace {

// The part after the semicolon formats negatives, so -12.5 shows in parentheses without a minus
// sign.
std::string Q3(double v) { return rtl::FormatFloat("#,0.000;(#,0.000)", v); }
std::string R2(double v) { return rtl::FormatFloat("#,0.00;(#,0.00)", v); }

// "hh:mm:ss" as a time; nothing when the text is not one.
std::optional<rtl::TDateTime> Hora(const std::string& texto) {
  int h = 0, m = 0, s = 0;
  char resto = 0;
  // The extra %c catches anything after the seconds: "08:30:00x" converts four items and "08:30"
  // only two, so exactly three means a complete time with nothing trailing.
  if (std::sscanf(texto.c_str(), "%d:%d:%d%c", &h, &m, &s, &resto) != 3) return std::nullopt;
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
  return rtl::TDateTime::EncodeTime(h, m, s, 0);
}

// Each text is a run of " AND ..." pieces to append to a WHERE clause, and its aliases must match
// those of the query it joins: Fuel goes with kAbastecimentos, Item with kItens. Both use the same
// parameter names, so one list serves the two queries.
struct TCondicoes {
  std::string Fuel, Item;
  db::TParams Params;
};

TCondicoes Condicoes(const TFiltroFrentistas& f) {
  TCondicoes c;
  c.Params.Add("D1").SetAsDate(f.Data1);
  c.Params.Add("D2").SetAsDate(f.Data2);
  std::vector<int> marcados;
  for (const TFrentistaConf& v : f.Frentistas)
    if (v.SEL) marcados.push_back(v.ID_VENDEDOR);
  // With nobody marked no condition is added, and the report covers every attendant as well as
  // sales without a seller.
  if (!marcados.empty()) {
    const cashier::TListaCaixas lista(marcados);
    lista.Vincular(c.Params, "VD");
    c.Fuel += " AND " + lista.Condicao("V.ID", "VD");
    c.Item += " AND " + lista.Condicao("V.ID", "VD");
  }
  const auto inicio = Hora(f.HoraI), fim = Hora(f.HoraF);
  // Both times must be valid; if only one is, it is ignored and whole days are read.
  if (inicio && fim) {
    // This makes one continuous span, not a daily window: from 22:00:00 on the first day to
    // 06:00:00 on the third, all of the second day is included. A time is a fraction of a day,
    // 06:00:00 being 0.25, so adding it to the date gives the moment.
    c.Params.Add("T1").SetAsDateTime(f.Data1.DateOnly() + inicio->Value());
    c.Params.Add("T2").SetAsDateTime(f.Data2.DateOnly() + fim->Value());
    c.Fuel += " AND H.HORA BETWEEN :T1 AND :T2";
    c.Item += " AND C.DATAHORA BETWEEN :T1 AND :T2";
  }
  if (f.Caixa) {
    c.Params.Add("CX").SetAsInteger(*f.Caixa);
    c.Fuel += " AND H.ID_CAIXA = :CX";
    c.Item += " AND I.ID_CAIXA = :CX";
  }
  return c;
}

// The left joins keep fuellings with no card or no known seller; they end up under an empty name.
// Calibrations, marked 'F', are left out, while a null CUPOM counts as a sale.
const char* kAbastecimentos =
    " FROM BICOSABASTHIST H LEFT JOIN BICOS B ON B.NRBICO = H.NRBICO LEFT JOIN PRODUTOS P ON P.ID = B.CODIGO "
    "LEFT JOIN CARTAO_ID K ON K.IDENTFID = H.CARTAO LEFT JOIN VENDEDOR V ON V.ID = K.ID_VENDEDOR "
    "WHERE H.DATA BETWEEN :D1 AND :D2 AND COALESCE(H.CUPOM, '') <> 'F'";
// Products of type '2' are the fuels, already read from the fuelling history, so leaving them out
// here avoids counting them twice. A cancelled coupon drops all its items, a cancelled item only
// itself.
const char* kItens =
    " FROM CF_CUPOM_ITEM I INNER JOIN CF_CUPOM C ON C.COO = I.COO AND C.SERIAL = I.SERIAL "
    "LEFT JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO LEFT JOIN VENDEDOR V ON V.ID = I.ID_VENDEDOR "
    "WHERE C.DATA_MOVIMENTO BETWEEN :D1 AND :D2 AND COALESCE(C.CANCELADO, 'N') <> 'S' AND "
    "COALESCE(I.CANCELADO, 'N') <> 'S' AND COALESCE(P.TIPO, '') <> '2'";
// Net is the amount less discount plus surcharge: 100 with 5 off and 2 added gives 97. Each
// COALESCE matters, as a single null would make the whole sum null.
const char* kLiquido = "COALESCE(H.TOTAL_PAGAR, 0) - COALESCE(H.DESCONTO, 0) + COALESCE(H.ACRESCIMO, 0)";

// The SQL must name its columns as read below, and the flag must match it: detailed queries supply
// BICO, PRECO, DATA and HORA, grouped ones the count N. Rows are appended, so fuels and products
// can share one vector.
void Ler(core::Tdm& dm, const std::string& sql, const db::TParams& p, bool detalhe, std::vector<TVendaFrentista>& saida) {
  db::TQuery q(dm.Conexao);
  q.SetSQL(sql);
  q.Params() = p;
  for (const char* campo : {"QTD", "LIQ", "BRUTO", "PRECO"}) q.SetFieldType(campo, db::TFieldType::Float);
  q.SetFieldType("DATA", db::TFieldType::Date);
  q.SetFieldType("HORA", db::TFieldType::DateTime);
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) {
    TVendaFrentista v;
    v.NOME = q.FieldByName("NOME").AsString();
    v.ID_VENDEDOR = static_cast<int>(q.FieldByName("ID_VENDEDOR").AsInteger());
    v.DESCRICAO = q.FieldByName("DESCRICAO").AsString();
    v.Quantidade = q.FieldByName("QTD").AsFloat();
    v.Liquido = q.FieldByName("LIQ").AsFloat();
    v.Bruto = q.FieldByName("BRUTO").AsFloat();
    if (detalhe) {
      v.BICO = q.FieldByName("BICO").AsString();
      v.Preco = q.FieldByName("PRECO").AsFloat();
      v.Data = q.FieldByName("DATA").AsDateTime();
      v.Hora = q.FieldByName("HORA").AsDateTime();
      // A detailed row is a single sale, so counting it as 1 keeps the record counts comparable
      // with the grouped form.
      v.Registros = 1;
    } else {
      v.Registros = static_cast<int>(q.FieldByName("N").AsInteger());
    }
    saida.push_back(std::move(v));
  }
}

}  // namespace

std::vector<TFrentistaConf> LerFrentistas(core::Tdm& dm) {
  db::TQuery q(dm.Conexao);
  // A null INATIVO counts as active. Each attendant starts unmarked and with 0 handed in.
  q.SetSQL("SELECT ID, NOME FROM VENDEDOR WHERE COALESCE(INATIVO, 'N') <> 'S' ORDER BY NOME, ID");
  q.Open();
  std::vector<TFrentistaConf> lista;
  for (q.First(); !q.Eof(); q.Next())
    lista.push_back({false, static_cast<int>(q.FieldByName("ID").AsInteger()), q.FieldByName("NOME").AsString(), 0});
  return lista;
}

std::vector<TVendaFrentista> VendasFrentistas(core::Tdm& dm, const TFiltroFrentistas& f) {
  const TCondicoes c = Condicoes(f);
  std::vector<TVendaFrentista> linhas;
  // The detailed form reads both sources whatever part was chosen; the choice applies to the
  // grouped form only.
  const bool combustivel = f.Detalhado || f.Partes != TPartesVenda::Produtos;
  const bool produtos = f.Detalhado || f.Partes != TPartesVenda::Combustiveis;
  if (combustivel) {
    const std::string liquido = kLiquido;
    if (f.Detalhado)
      Ler(dm,
          "SELECT COALESCE(V.NOME, '') AS NOME, V.ID AS ID_VENDEDOR, P.DESCRICAO, H.TOTAL_LITROS AS QTD, " + liquido +
              " AS LIQ, COALESCE(H.TOTAL_PAGAR, 0) AS BRUTO, CAST(H.NRBICO AS VARCHAR(20)) AS BICO, "
              "H.PRECO_UNITARIO AS PRECO, H.DATA, H.HORA" + kAbastecimentos + c.Fuel,
          c.Params, true, linhas);
    else
      Ler(dm,
          "SELECT COALESCE(V.NOME, '') AS NOME, V.ID AS ID_VENDEDOR, P.DESCRICAO, SUM(H.TOTAL_LITROS) AS QTD, SUM(" +
              liquido + ") AS LIQ, SUM(COALESCE(H.TOTAL_PAGAR, 0)) AS BRUTO, COUNT(*) AS N" + kAbastecimentos + c.Fuel +
              " GROUP BY V.NOME, V.ID, P.DESCRICAO",
          c.Params, false, linhas);
  }
  if (produtos) {
    // Shop items have no nozzle, so the detailed query puts the coupon number in the BICO column.
    if (f.Detalhado)
      Ler(dm,
          std::string("SELECT COALESCE(V.NOME, '') AS NOME, V.ID AS ID_VENDEDOR, P.DESCRICAO, I.QTD AS QTD, "
                      "I.VALOR_LIQ AS LIQ, I.VALOR_LIQ AS BRUTO, CAST(I.COO AS VARCHAR(20)) AS BICO, I.VALOR AS PRECO, "
                      "C.DATA_MOVIMENTO AS DATA, C.DATAHORA AS HORA") +
              kItens + c.Item,
          c.Params, true, linhas);
    else
      Ler(dm,
          std::string("SELECT COALESCE(V.NOME, '') AS NOME, V.ID AS ID_VENDEDOR, P.DESCRICAO, SUM(I.QTD) AS QTD, "
                      "SUM(I.VALOR_LIQ) AS LIQ, SUM(I.QTD * I.VALOR) AS BRUTO, COUNT(*) AS N") +
              kItens + c.Item + " GROUP BY V.NOME, V.ID, P.DESCRICAO",
          c.Params, false, linhas);
  }
  // The amount handed in is copied to every row of the attendant, so it is a repeated value and
  // must not be summed over rows.
  std::map<int, double> pago;
  for (const TFrentistaConf& v : f.Frentistas) pago[v.ID_VENDEDOR] = v.VALOR_PAG;
  for (TVendaFrentista& l : linhas)
    if (auto p = pago.find(l.ID_VENDEDOR); p != pago.end()) l.VALOR_PAG = p->second;
  // Name comes first because the printout starts a block at each change of name. The sort is
  // stable, so rows that tie keep their reading order, fuels before products.
  std::stable_sort(linhas.begin(), linhas.end(), [&f](const TVendaFrentista& a, const TVendaFrentista& b) {
    if (a.NOME != b.NOME) return a.NOME < b.NOME;
    // Only the time of day is taken from Hora, since it may hold a full date and time and the date
    // would otherwise count twice.
    if (f.Detalhado) return a.Data.Value() + a.Hora.TimeOnly().Value() < b.Data.Value() + b.Hora.TimeOnly().Value();
    return a.DESCRICAO < b.DESCRICAO;
  });
  return linhas;
}

std::string TituloFrentistas(const std::string& data1, const std::string& data2, const std::string& horaI,
                             const std::string& horaF) {
  const std::string base = "Relatório de vendas por frentistas de " + data1;
  // Applies the same test as the filter, so the title shows the times exactly when they limited
  // the rows.
  if (Hora(horaI) && Hora(horaF)) return base + " " + horaI + " até " + data2 + " " + horaF;
  return base + " até " + data2;
}

report::TPreparedReport PrepararVendasFrentistas(const std::string& titulo, const std::vector<TVendaFrentista>& linhas,
                                                 bool detalhado) {
  cashier::TLinhasRelatorio l = detalhado ? cashier::TLinhasRelatorio({45, 15, 22, 20, 20, 22, 23, 23})
                                          : cashier::TLinhasRelatorio({70, 25, 30, 30, 35});
  l.Titulo(titulo);
  double litros = 0, bruto = 0, liquido = 0;
  for (std::size_t i = 0; i < linhas.size();) {
    const std::string nome = linhas[i].NOME;
    // Read from the first row of the block, as all rows of an attendant carry the same amount.
    const double pago = linhas[i].VALOR_PAG;
    l.Branco();
    l.Linha({"FRENTISTA " + nome}, true);
    if (detalhado)
      l.Linha({"Descrição", "Bico", "Data", "Hora", "Preço", "Litros", "Valor Bruto", "Valor Liquido"}, true);
    else
      l.Linha({"Descrição", "Registros", "Qtd / LT", "Venda Bruta", "Venda Liquida"}, true);
    double q = 0, b = 0, n = 0;
    int registros = 0;
    // The block's first row always matches its own name, so the index moves on and the outer loop
    // ends.
    for (; i < linhas.size() && linhas[i].NOME == nome; ++i) {
      const TVendaFrentista& v = linhas[i];
      if (detalhado)
        l.Linha({v.DESCRICAO, v.BICO, rtl::FormatDateTime("dd/mm/yyyy", v.Data), rtl::FormatDateTime("hh:nn:ss", v.Hora),
                 Q3(v.Preco), Q3(v.Quantidade), R2(v.Bruto), R2(v.Liquido)});
      else
        l.Linha({v.DESCRICAO, std::to_string(v.Registros), Q3(v.Quantidade), R2(v.Bruto), R2(v.Liquido)});
      q += v.Quantidade;
      b += v.Bruto;
      n += v.Liquido;
      registros += v.Registros;
    }
    if (detalhado) {
      l.Linha({"Resultado das Vendas", "", "", "", "", Q3(q), R2(b), R2(n)}, true);
      // Handed in minus sold, against gross and then net: 950 handed in for 1000 gross and 960 net
      // gives -50 and -10. A negative figure means money is short.
      l.Linha({"Prestou Conta de " + R(pago), "", "", "", "", "", R(pago - b), R(pago - n)}, true);
    } else {
      l.Linha({"Resultado das Vendas", std::to_string(registros), Q3(q), R2(b), R2(n)}, true);
      l.Linha({"Prestou Conta de " + R(pago), "", "", R(pago - b), R(pago - n)}, true);
    }
    // Added once per block, after its rows, so the general result equals the sum of the
    // attendants' printed results.
    litros += q;
    bruto += b;
    liquido += n;
  }
  l.Branco();
  l.Titulo("Resultado Geral");
  l.Linha({"", "Litros", "Venda Bruta", detalhado ? "Venda Liq." : "Venda Liquida"}, true);
  l.Linha({"Totais", Q3(litros), R2(bruto), R2(liquido)}, true);
  const rtl::TDateTime agora = rtl::TDateTime::Now();
  // The quotes keep "de" as plain text; unquoted, its d would be read as the day.
  return l.Preparar({rtl::FormatDateTime("dd 'de' mmmm 'de' yyyy - hh:nn:ss", agora)});
}

}  // namespace fuel
