/*
 * Computes a cash closing for a period, optionally for one register, and renders it as receipt
 * lines of text. SQL fragments for paid orders and coupons are shared by the on-screen listing and
 * the closing totals, and each statement is bound with just the parameters its text mentions.
 * Calcular fills a TFechamentoPedidos from the database; ImprimirFechamentoCaixa then formats that
 * structure without touching the database. The printing is order dependent, because the sales and
 * receipts sections collect the tender names that the general section prints.
 */
#include "cashier/CaixaPedidos.h"

#include "cashier/MascaraValor.h"
#include "core/Exec.h"
#include "platform/db/Connection.h"
#include "platform/db/Params.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace cashier {

namespace {

// Orders not cancelled, paid in the period and not turned into a note; coupons
// not cancelled of the period's movement days.
const std::string kPedidos =
    " FROM QX_PEDIDO P INNER JOIN QX_PEDIDO_FPG F ON F.ID = P.ID AND F.TIPO_PEDIDO = P.TIPO_PEDIDO "
    "WHERE COALESCE(P.CANCELADO, 'N') <> 'S' AND P.DATA_PAG BETWEEN :D1 AND :D2 AND P.DATA_EMISSAO IS NULL";
// The join yields one row per payment line, so summing F.VALOR counts each payment once and a
// coupon without payments drops out. A null CANCELADO counts as not cancelled.
const std::string kCupons =
    " FROM CF_CUPOM C INNER JOIN CF_CUPOM_FPG F ON F.COO = C.COO AND F.SERIAL = C.SERIAL "
    "WHERE COALESCE(C.CANCELADO, 'N') <> 'S' AND C.DATA_MOVIMENTO BETWEEN :DD1 AND :DD2";

// The cashier filters of the templates: an opening number only ever enters as a parameter.
std::string Filtro(const std::string& coluna, const std::optional<int>& caixa) {
  // The text starts with AND, so it must follow an existing WHERE and come before any GROUP BY.
  // The column name is concatenated as it is, so pass only fixed names.
  return caixa ? " AND " + coluna + " = :CAIXA" : std::string();
}

// Builds every period parameter a statement here may need: D1 and D2 carry a time for timestamp
// columns, DD1 and DD2 are plain dates.
db::TParams Periodo(rtl::TDateTime inicio, rtl::TDateTime fim, const std::optional<int>& caixa) {
  db::TParams p;
  p.Add("D1").SetAsDateTime(inicio.DateOnly());
  // The last day is included up to its last second: an end of 31/03/2024 becomes 31/03/2024
  // 23:59:59. With the bare date, payments made during that day would fall outside BETWEEN.
  p.Add("D2").SetAsDateTime(fim.DateOnly() + (86399.0 / 86400.0));
  p.Add("DD1").SetAsDate(inicio.DateOnly());
  p.Add("DD2").SetAsDate(fim.DateOnly());
  // Added under the same condition as the text from Filtro, so the marker and its value appear
  // together or not at all.
  if (caixa) p.Add("CAIXA").SetAsInteger(*caixa);
  return p;
}

// Only the parameters a statement uses.
db::TParams Usados(const std::string& sql, const db::TParams& todos) {
  db::TParams p;
  // A new parameter name must be added to this list, otherwise it is never bound even when the
  // caller supplies it.
  for (const char* nome : {"D1", "D2", "DD1", "DD2", "CAIXA", "TIPO_PEDIDO"}) {
    const std::string marca = std::string(":") + nome;
    for (std::size_t at = sql.find(marca); at != std::string::npos; at = sql.find(marca, at + 1)) {
      const std::size_t fim = at + marca.size();
      // Rejects a marker that is only the start of a longer name: ":D1" inside ":D10" is followed
      // by a digit, so the search goes on from the next position.
      if (fim < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[fim])) || sql[fim] == '_')) continue;
      if (const db::TParam* origem = todos.FindParam(nome)) p.Add(nome) = *origem;
      // One real occurrence is enough; a name used twice in the statement is still added once.
      break;
    }
  }
  return p;
}

// SUM over no rows gives NULL, which is returned here as 0.
double Soma(db::TConnection& con, const std::string& sql, const db::TParams& todos) {
  const rtl::Variant v = con.ExecScalar(sql, Usados(sql, todos));
  return v.IsNull() ? 0.0 : v.AsFloat();
}

// Expects a statement whose first column is the tender name and whose second is its sum; the rows
// keep the statement's order.
std::vector<TTotalForma> Totais(db::TConnection& con, const std::string& sql, const db::TParams& todos) {
  db::TQuery q(con);
  q.SetSQL(sql);
  const db::TParams usados = Usados(sql, todos);
  for (int i = 0; i < usados.Count(); ++i) q.ParamByName(usados[i].Name()) = usados[i];
  q.Open();
  std::vector<TTotalForma> linhas;
  for (q.First(); !q.Eof(); q.Next())
    linhas.push_back({q.Fields(0).AsString(), q.Fields(1).IsNull() ? 0.0 : q.Fields(1).AsFloat()});
  return linhas;
}

// Matches by prefix, so differently worded cash tenders, such as "DIN" and "DINHEIRO", are treated
// as one.
bool EmDinheiro(const std::string& descricao) { return rtl::StartsText("DIN", descricao); }

// The parts are sized 23 + 1 + 15 = 39 columns, the width of kTracos, and the amount starts under
// TOTAL in kCabeca. Change these widths together.
std::string Linha(const std::string& descricao, double valor) {
  return core::TExec::AjustaDireita(descricao, 23, ' ') + " " +
         core::TExec::AjustaEsquerda(rtl::FormatFloat(kMascara, valor), 15, ' ');
}

const std::string kTracos(39, '-');
const std::string kCabeca = "DESCRICAO               TOTAL          ";

// The cash line first (every "DIN" tender), then the other tenders; the
// names go into the general list once each.
double Secao(std::vector<std::string>& l, const std::vector<TTotalForma>& formas, std::vector<std::string>& nomes) {
  // With DIN 10, DINHEIRO 5 and PIX 20 the section prints DINHEIRO 15 and PIX 20, and returns 35.
  double total = 0, dinheiro = 0;
  bool temDinheiro = false;
  for (const TTotalForma& f : formas)
    if (EmDinheiro(f.Descricao)) {
      temDinheiro = true;
      dinheiro += f.Total;
    }
  // Tests the flag and not the amount, so cash tenders that add up to zero still get their line.
  if (temDinheiro) {
    l.push_back(Linha("DINHEIRO", dinheiro));
    total += dinheiro;
  }
  for (const TTotalForma& f : formas) {
    if (EmDinheiro(f.Descricao)) continue;
    l.push_back(Linha(f.Descricao, f.Total));
    total += f.Total;
    // The list is shared between sections, so a tender present in both sales and receipts is
    // listed once. Cash is not added here because the caller seeds the list with it.
    bool visto = false;
    for (const std::string& n : nomes) visto = visto || rtl::SameText(n, f.Descricao);
    if (!visto) nomes.push_back(f.Descricao);
  }
  return total;
}

}  // namespace

void TCaixaPedidos::AbrirListagem(db::TQuery& consulta, const std::string& tipoPedido, rtl::TDateTime inicio,
                                  rtl::TDateTime fim, std::optional<int> caixa) {
  // Shows the table when it is filled in and the order's ID otherwise. The same expression is
  // repeated in the GROUP BY, so both follow this one definition.
  const std::string numeroPedido = "CASE WHEN COALESCE(P.MESA, '') <> '' THEN P.MESA ELSE CAST(P.ID AS VARCHAR(20)) END";
  // Both halves of the union must keep the same columns in the same order, and ORDER BY 5, 1
  // refers to FORMA and NUMERO by position. A coupon takes its number from the highest uncancelled
  // order with the same COO and SERIAL, and NULL if there is none. The order type restricts only
  // the first half.
  const std::string sql =
      "SELECT " + numeroPedido + " AS NUMERO, P.DATA_EMISSAO, P.DATA_PAG, P.NOME, UPPER(F.DESCRICAO) AS FORMA, "
      "SUM(F.VALOR) AS TOTAL" + kPedidos + " AND P.TIPO_PEDIDO = :TIPO_PEDIDO" + Filtro("P.ID_CAIXA", caixa) +
      " GROUP BY " + numeroPedido + ", P.DATA_EMISSAO, P.DATA_PAG, P.NOME, UPPER(F.DESCRICAO) "
      "UNION ALL SELECT CAST((SELECT MAX(P2.ID) FROM QX_PEDIDO P2 WHERE P2.COO = C.COO AND P2.SERIAL = C.SERIAL "
      "AND COALESCE(P2.CANCELADO, 'N') <> 'S') AS VARCHAR(20)) AS NUMERO, CAST(NULL AS TIMESTAMP) AS DATA_EMISSAO, "
      "C.DATA_MOVIMENTO AS DATA_PAG, C.NOME, UPPER(F.DESCRICAO) AS FORMA, SUM(F.VALOR) AS TOTAL" +
      kCupons + Filtro("F.ID_CAIXA", caixa) +
      " GROUP BY C.COO, C.SERIAL, C.DATA_MOVIMENTO, C.NOME, UPPER(F.DESCRICAO) ORDER BY 5, 1";
  db::TParams todos = Periodo(inicio, fim, caixa);
  todos.Add("TIPO_PEDIDO").SetAsString(tipoPedido);
  // The caller's query may still be open from an earlier listing, so it is closed before its SQL
  // is replaced.
  consulta.Close();
  consulta.SetSQL(sql);
  const db::TParams usados = Usados(sql, todos);
  for (int i = 0; i < usados.Count(); ++i) consulta.ParamByName(usados[i].Name()) = usados[i];
  // DATA_PAG mixes the orders' payment time with the coupons' movement day, and DATA_EMISSAO is
  // null in both halves, so the types are stated before opening.
  consulta.SetFieldType("DATA_PAG", db::TFieldType::DateTime);
  consulta.SetFieldType("DATA_EMISSAO", db::TFieldType::DateTime);
  consulta.Open();
  consulta.FieldByName("TOTAL").DisplayFormat = kMascara;
}

// Operador and Impressao are not filled in here although the printing uses them; the caller has to
// set them.
TFechamentoPedidos TCaixaPedidos::Calcular(rtl::TDateTime inicio, rtl::TDateTime fim, std::optional<int> caixa) {
  TFechamentoPedidos f;
  f.Inicio = inicio;
  f.Fim = fim;
  f.Caixa = caixa;
  const db::TParams p = Periodo(inicio, fim, caixa);
  // UNION ALL keeps equal rows: two PIX payments of 10 must total 20, while a plain UNION would
  // merge them into one.
  f.Formas = Totais(conexao_,
                    "SELECT T.DESCRICAO, SUM(T.VALOR) FROM (SELECT UPPER(F.DESCRICAO) AS DESCRICAO, F.VALOR" + kPedidos +
                        Filtro("P.ID_CAIXA", caixa) + " UNION ALL SELECT UPPER(F.DESCRICAO), F.VALOR" + kCupons +
                        Filtro("F.ID_CAIXA", caixa) + ") T GROUP BY T.DESCRICAO ORDER BY T.DESCRICAO",
                    p);
  // The LEFT JOIN keeps receipts whose payment form has no row in TIPOS_PAG, so their amounts
  // still enter the totals.
  f.Recebimentos = Totais(conexao_,
                          "SELECT UPPER(T.DESCRICAO), SUM(R.VALOR_PAG) FROM TNOTADUPLICATA_PAG R LEFT JOIN TIPOS_PAG T "
                          "ON T.ID = R.ID_FORMA WHERE R.DATA_PAG BETWEEN :DD1 AND :DD2" +
                              Filtro("R.NUMEROCAIXA", caixa) + " GROUP BY UPPER(T.DESCRICAO) ORDER BY 1",
                          p);
  // Already holds the WHERE and the register filter, so the sums below only append further AND
  // conditions.
  const std::string despesas = " FROM DESPESAS_MOVIMENTO D WHERE D.DATA_PAG BETWEEN :DD1 AND :DD2" +
                               Filtro("D.ID_CAIXA", caixa);
  {
    db::TQuery q(conexao_);
    // Lists only expenses flagged FLAG_PEDIDO = 'S'. The sums below do not test that flag, so the
    // detailed total and the section 4 total can differ.
    const std::string sql = "SELECT T.DESCRICAO AS FORMA, D.REFERENCIA, D.VALOR FROM DESPESAS_MOVIMENTO D LEFT JOIN "
                            "TIPOS_PAG T ON T.ID = D.COD_TIPO WHERE D.DATA_PAG BETWEEN :DD1 AND :DD2 AND "
                            "COALESCE(D.FLAG_PEDIDO, 'N') = 'S'" + Filtro("D.ID_CAIXA", caixa) + " ORDER BY D.DATA_PAG, D.ID";
    q.SetSQL(sql);
    const db::TParams usados = Usados(sql, p);
    for (int i = 0; i < usados.Count(); ++i) q.ParamByName(usados[i].Name()) = usados[i];
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
      f.Despesas.push_back({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).IsNull() ? 0.0 : q.Fields(2).AsFloat()});
  }
  const std::string caixaGeral = despesas + " AND D.ID_CONTA = 1";
  const std::string sangria = " AND UPPER(D.REFERENCIA) LIKE 'SANGR%'";
  // Without the COALESCE a null REFERENCIA would make NOT LIKE yield NULL and the row would be
  // lost from the other outflows.
  const std::string naoSangria = " AND UPPER(COALESCE(D.REFERENCIA, '')) NOT LIKE 'SANGR%'";
  // These three sums require COD_TIPO = 1 and feed section 5; the next three drop that condition
  // and feed section 4.
  f.CaixaDespesa = Soma(conexao_, "SELECT SUM(D.VALOR)" + caixaGeral + " AND D.COD_TIPO = 1 AND D.GRUPO = 'DESPESAS'", p);
  f.CaixaSangria = Soma(conexao_, "SELECT SUM(D.VALOR)" + caixaGeral + sangria + " AND D.COD_TIPO = 1", p);
  f.CaixaOutras = Soma(conexao_, "SELECT SUM(D.VALOR)" + caixaGeral + naoSangria + " AND D.GRUPO = 'MERCADORIAS' AND D.COD_TIPO = 1", p);
  f.Despesa = Soma(conexao_, "SELECT SUM(D.VALOR)" + caixaGeral + " AND D.GRUPO = 'DESPESAS'", p);
  f.Sangria = Soma(conexao_, "SELECT SUM(D.VALOR)" + caixaGeral + sangria, p);
  f.Outras = Soma(conexao_, "SELECT SUM(D.VALOR)" + caixaGeral + naoSangria + " AND D.GRUPO = 'MERCADORIAS'", p);
  // Each discount is coalesced before adding, since 2 + NULL is NULL and SUM would skip the item's
  // 2. Cancelled items are left out even when their order or coupon stands.
  f.Descontos =
      Soma(conexao_,
           "SELECT SUM(COALESCE(I.DESCONTO, 0) + COALESCE(I.DESCONTO_RAT, 0)) FROM QX_PEDIDO P INNER JOIN QX_PEDIDO_ITEM I "
           "ON I.ID = P.ID AND I.TIPO_PEDIDO = P.TIPO_PEDIDO WHERE COALESCE(P.CANCELADO, 'N') <> 'S' AND "
           "COALESCE(I.CANCELADO, 'N') <> 'S' AND P.DATA_PAG BETWEEN :D1 AND :D2 AND P.DATA_EMISSAO IS NULL" +
               Filtro("P.ID_CAIXA", caixa),
           p) +
      Soma(conexao_,
           "SELECT SUM(COALESCE(I.DESCONTO, 0) + COALESCE(I.DESCONTO_RAT, 0)) FROM CF_CUPOM C INNER JOIN CF_CUPOM_ITEM I "
           "ON I.COO = C.COO AND I.SERIAL = C.SERIAL WHERE COALESCE(C.CANCELADO, 'N') <> 'S' AND "
           "COALESCE(I.CANCELADO, 'N') <> 'S' AND C.DATA_MOVIMENTO BETWEEN :DD1 AND :DD2" + Filtro("C.ID_CAIXA", caixa),
           p);
  return f;
}

std::vector<std::string> ImprimirFechamentoCaixa(const TFechamentoPedidos& f) {
  std::vector<std::string> l;
  l.push_back("FECHAMENTO DE CAIXA");
  if (f.Caixa) l.push_back("CAIXA Nº " + std::to_string(*f.Caixa) + " - " + f.Operador);
  l.push_back("DATA INICIAL " + rtl::DateToStr(f.Inicio));
  l.push_back("DATA FINAL " + rtl::DateToStr(f.Fim));
  l.push_back("IMPRESSO EM " + rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", f.Impressao));
  l.push_back("");

  // Seeding the list puts cash first in section 3, where it is printed even with a zero total.
  std::vector<std::string> nomes{"DINHEIRO"};
  double saidas = 0;
  // Summed once for both the SAIDAS line of section 1 and the total of section 6, which therefore
  // agree.
  for (const TDespesaCaixa& d : f.Despesas) saidas += d.Valor;
  l.push_back("1. ENTRADAS VENDAS");
  l.push_back(kCabeca);
  l.push_back(kTracos);
  const double bruto = Secao(l, f.Formas, nomes);
  l.push_back(kTracos);
  l.push_back("TOTAL  BRUTO            " + core::TExec::AjustaEsquerda(rtl::FormatFloat(kMascara, bruto), 15, ' '));
  l.push_back("SAIDAS                  " + core::TExec::AjustaEsquerda(rtl::FormatFloat(kMascara, saidas), 15, ' '));
  l.push_back("CAIXA FISICO            " + core::TExec::AjustaEsquerda(rtl::FormatFloat(kMascara, bruto - saidas), 15, ' '));
  l.push_back("");
  l.push_back("");

  if (!f.Recebimentos.empty()) {
    l.push_back("2. ENTRADAS CREDIARIO");
    l.push_back(kCabeca);
    l.push_back(kTracos);
    const double total = Secao(l, f.Recebimentos, nomes);
    l.push_back(kTracos);
    l.push_back("TOTAL                   " + core::TExec::AjustaEsquerda(rtl::FormatFloat(kMascara, total), 15, ' '));
    l.push_back("");
    l.push_back("");
  }

  // The bold tag opened here is closed by a separate line after the total; keep the two paired
  // when moving lines.
  l.push_back("<b>3. CAIXA GERAL");
  l.push_back(kCabeca);
  l.push_back(kTracos);
  double geral = 0, dinheiro = 0;
  // Adds up the lists directly, independent of the collected names. The cash part is kept for
  // section 5.
  for (const auto* lista : {&f.Formas, &f.Recebimentos})
    for (const TTotalForma& t : *lista) {
      geral += t.Total;
      if (EmDinheiro(t.Descricao)) dinheiro += t.Total;
    }
  // Must run after both Secao calls, which complete the names. PIX with 20 in sales and 5 in
  // receipts prints as 25.
  for (const std::string& nome : nomes) {
    double soma = 0;
    for (const auto* lista : {&f.Formas, &f.Recebimentos})
      for (const TTotalForma& t : *lista)
        if (nome == "DINHEIRO" ? EmDinheiro(t.Descricao) : rtl::SameText(t.Descricao, nome)) soma += t.Total;
    l.push_back(Linha(nome, soma));
  }
  l.push_back(kTracos);
  l.push_back("TOTAL                   " + core::TExec::AjustaEsquerda(rtl::FormatFloat(kMascara, geral), 15, ' '));
  l.push_back("</b>");
  l.push_back("");
  l.push_back("");

  l.push_back("<b>5. CAIXA A VISTA");
  l.push_back(kCabeca);
  l.push_back(kTracos);
  l.push_back(Linha("DINHEIRO", dinheiro));
  l.push_back(Linha("-DESPESA", f.CaixaDespesa));
  l.push_back(Linha("-SANGRIA", f.CaixaSangria));
  l.push_back(Linha("-OUTRAS SAIDAS", f.CaixaOutras));
  l.push_back(kTracos);
  // Cash from sales and receipts less the three cash outflows: 500 - 50 - 200 - 30 gives 220.
  l.push_back("TOTAL                   " +
              core::TExec::AjustaEsquerda(rtl::FormatFloat(kMascara, dinheiro - f.CaixaDespesa - f.CaixaSangria - f.CaixaOutras),
                                          15, ' '));
  l.push_back("</b>");
  l.push_back("");
  l.push_back("");

  l.push_back("4. SAIDAS");
  l.push_back(kCabeca);
  l.push_back(kTracos);
  l.push_back(Linha("DESPESA", f.Despesa));
  l.push_back(Linha("SANGRIA", f.Sangria));
  l.push_back(Linha("OUTRAS SAIDAS", f.Outras));
  l.push_back(kTracos);
  l.push_back("TOTAL                   " +
              core::TExec::AjustaEsquerda(rtl::FormatFloat(kMascara, f.Despesa + f.Sangria + f.Outras), 15, ' '));
  l.push_back("");

  l.push_back("6. SAIDAS DETALHADA");
  l.push_back("DESCRICAO                    TOTAL     ");
  l.push_back(kTracos);
  // The reference is cut to 20 before padding, so a long text does not push the amount out of its
  // column.
  for (const TDespesaCaixa& d : f.Despesas)
    l.push_back(core::TExec::AjustaDireita(d.Forma, 8, ' ') + " " +
                core::TExec::AjustaDireita(rtl::Utf8Left(d.Referencia, 20), 20, ' ') + " " +
                core::TExec::AjustaEsquerda(rtl::FormatFloat(kMascara, d.Valor), 10, ' '));
  l.push_back(kTracos);
  l.push_back("TOTAL                        " + core::TExec::AjustaEsquerda(rtl::FormatFloat(kMascara, saidas), 10, ' '));
  // For information only: the discounts are not subtracted from any total of this report.
  l.push_back("TOTAL DE DESCONTOS           " +
              core::TExec::AjustaEsquerda(rtl::FormatFloat(kMascara, f.Descontos), 10, ' '));
  return l;
}

}  // namespace cashier
