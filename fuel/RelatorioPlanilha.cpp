/*
 * Builds the printed worksheet of one shift as a single landscape run of lines. PrepararPlanilha
 * reloads the fuel query for the shift, then passes one shared line builder to a helper per
 * section, so the order of those calls is the order on paper. The helpers walk datasets held by
 * the data module, format the values and add up their own totals. The lettered figures of the
 * summary come in ready in TTotaisTurno, except the physical cash, which is summed from its rows
 * here.
 */
#include "fuel/RelatorioPlanilha.h"

#include <map>

#include "cashier/LinhasRelatorio.h"
#include "core/dm.h"
#include "fuel/Formatos.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"

namespace fuel {

namespace {

// Nozzle prices keep three decimals, because fuel is priced in tenths of a cent: 5.899 would lose
// its last digit at two.
std::string P(double v) { return rtl::FormatFloat("###,###,##0.000", v); }
std::string T(const db::TDataSet& ds, const char* campo) { return ds.FieldByName(campo).AsString(); }

// Reads every group name in one go, so that Produtos can look up each group in memory instead of
// querying once per block.
std::map<long long, std::string> GruposGerais(core::Tdm& dm) {
  std::map<long long, std::string> grupos;
  db::TQuery q(dm.Conexao);
  q.SetSQL("SELECT ID, DESCRICAO FROM GRUPOSGERAL");
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) grupos[q.FieldByName("ID").AsInteger()] = q.FieldByName("DESCRICAO").AsString();
  return grupos;
}

void Bicos(cashier::TLinhasRelatorio& l, db::TDataSet& b) {
  l.Linha({"BICO", "TANQUE", "BOMBA", "Preço", "EI", "EF", "VENDAS LITRO", "VENDAS VALOR", "COMBUSTÍVEL", "AFERIÇÕES"},
          true);
  double litros = 0, valor = 0;
  for (b.First(); !b.Eof(); b.Next()) {
    l.Linha({T(b, "BICO"), T(b, "TANQUE"), T(b, "BOMBA"), P(F(b, "PRECO")), L(F(b, "EI")), L(F(b, "EF")),
             L(F(b, "VENDAS_LITRO")), R(F(b, "VENDAS_VALOR")), T(b, "DESCRICAO"), L(F(b, "AFERICAO"))});
    litros += F(b, "VENDAS_LITRO");
    valor += F(b, "VENDAS_VALOR");
  }
  // Cells go by position, so the blanks put the sums under the seventh and eighth columns. The row
  // stops there: fuel and calibrations get no total.
  l.Linha({"TOTAL", "", "", "", "", "", L(litros), R(valor)}, true);
}

// Expects the query to be open already for the right shift; PrepararPlanilha sees to that before
// any section is written.
void Combustiveis(cashier::TLinhasRelatorio& l, db::TQuery& c) {
  l.Branco();
  l.Titulo("2. INFORMAÇÕES DE COMBUSTÍVEIS");
  l.Linha({"DESCRIÇÃO", "LITROS", "VALOR"}, true);
  double litros = 0, valor = 0;
  for (c.First(); !c.Eof(); c.Next()) {
    l.Linha({T(c, "DESCRICAO"), L(F(c, "QTD")), R(F(c, "TOTAL"))});
    litros += F(c, "QTD");
    valor += F(c, "TOTAL");
  }
  l.Linha({"TOTAL", L(litros), R(valor)}, true);
}

void Tanques(cashier::TLinhasRelatorio& l, db::TDataSet& t) {
  l.Branco();
  l.Titulo("3. INFORMAÇÕES DOS TANQUES");
  l.Linha({"TANQUE", "ESTOQUE ABERTURA", "ESTOQUE ENTRADA", "ESTOQUE FISICO", "LITROS CALCULADO", "DIFERNÇA",
           "ESTOQUE CALCULADO"},
          true);
  double calculado = 0;
  for (t.First(); !t.Eof(); t.Next()) {
    // The difference is physical minus calculated stock: 4950 measured against 5000 calculated
    // gives -50, a shortage, and a positive figure is a surplus.
    l.Linha({T(t, "TANQUE"), L(F(t, "EI")), L(F(t, "ESTOQUE_ENTRADA")), L(F(t, "EF")), L(F(t, "E_CALC")),
             L(F(t, "EF") - F(t, "EF_CALC")), L(F(t, "EF_CALC"))});
    calculado += F(t, "E_CALC");
  }
  l.Linha({"TOTAL", "", "", "", L(calculado)}, true);
}

// Starts a new block with its own header and totals whenever the group id changes from one row to
// the next. The rows must therefore arrive together by group: one that came back later would get a
// second block with separate totals.
void Produtos(cashier::TLinhasRelatorio& l, db::TDataSet& v, const std::map<long long, std::string>& grupos) {
  double total = 0, totalGrupo = 0;
  int quantidade = 0, quantidadeGrupo = 0;
  bool aberto = false;
  long long grupo = -1;
  // Captures by reference, so it prints the group sums as they stand at the call. It must run
  // before they are reset for the next group, and it prints nothing while no group is open.
  const auto fechar = [&] {
    if (!aberto) return;
    l.Linha({"TOTAL por Grupo", "", "", "", "", "", "", "", R(totalGrupo)}, true);
    l.Linha({"Quantidade por Grupo", "", "", "", "", "", "", "", std::to_string(quantidadeGrupo)}, true);
  };
  for (v.First(); !v.Eof(); v.Next()) {
    const long long g = v.FieldByName("ID_GRUPO_GERAL").AsInteger();
    // The flag is tested besides the id so that the first row opens a block even if its group id
    // happens to equal the starting -1.
    if (!aberto || g != grupo) {
      fechar();
      const auto nome = grupos.find(g);
      l.Branco();
      // A group id with no entry in the map leaves the parentheses empty; the sales are still
      // printed and counted.
      l.Titulo("4. VENDAS DE PRODUTOS(" + (nome == grupos.end() ? std::string() : nome->second) + ")");
      l.Linha({"Código", "DESCRIÇÃO", "Estoq. Inicial", "Preço", "Qtd. Vend.", "Desc.", "Acres.", "Estoq. Final",
               "TOTAL"},
              true);
      grupo = g;
      aberto = true;
      totalGrupo = 0;
      quantidadeGrupo = 0;
    }
    l.Linha({T(v, "ID_PRODUTO"), T(v, "DESCRICAO"), L(F(v, "ESTOQUE_ANT")), R(F(v, "VALOR")), L(F(v, "QTD")),
             R(F(v, "DESCONTO")), R(F(v, "ACRESCIO")), L(F(v, "ESTOQUE")), R(F(v, "TOTAL"))});
    totalGrupo += F(v, "TOTAL");
    total += F(v, "TOTAL");
    // Counts rows, not units: a product sold five times on one row adds 1 here.
    ++quantidadeGrupo;
    ++quantidade;
  }
  // No later row closes the last group, so it is closed by hand. With no rows at all this does
  // nothing, and the general totals below print as zero.
  fechar();
  l.Linha({"TOTAL Geral", "", "", "", "", "", "", "", R(total)}, true);
  l.Linha({"Quantidade Geral", "", "", "", "", "", "", "", std::to_string(quantidade)}, true);
}

void Vales(cashier::TLinhasRelatorio& l, db::TDataSet& v) {
  l.Branco();
  l.Titulo("5. VENDAS DE CORRENTISTAS");
  l.Linha({"NOME", "Código", "Placa", "Litros", "Produto", "Vencimento", "TOTAL"}, true);
  double total = 0;
  for (v.First(); !v.Eof(); v.Next()) {
    l.Linha({T(v, "RAZAOSOCIAL"), T(v, "ID"), T(v, "PLACA"), L(F(v, "QTD")), T(v, "DESCRICAO"),
             rtl::DateToStr(v.FieldByName("DVENCIMENTO").AsDateTime()), R(F(v, "NVALOR"))});
    total += F(v, "NVALOR");
  }
  l.Linha({"TOTAL", "", "", "", "", "", R(total)}, true);
}

void Movimento(cashier::TLinhasRelatorio& l, db::TDataSet& c) {
  l.Branco();
  l.Titulo("6. MOVIMENTAÇÃO DE ENTRADAS/SAÍDAS");
  std::string tipo;
  bool aberto = false;
  double total = 0;
  for (c.First(); !c.Eof(); c.Next()) {
    // Every type other than "C" counts as an exit. Blocks are split on this derived word, not on
    // the raw code, so neighbouring rows with different exit codes share one block and one total.
    const std::string movimento = T(c, "TIPO") == "C" ? "ENTRADA" : "SAÍDA";
    if (!aberto || movimento != tipo) {
      if (aberto) l.Linha({"TOTAL", "", R(total)}, true);
      l.Linha({"MOVIMENTO: " + movimento}, true);
      l.Linha({"Seq.", "DESCRIÇÃO", "TOTAL"}, true);
      tipo = movimento;
      aberto = true;
      total = 0;
    }
    l.Linha({T(c, "ID"), T(c, "DESCRICAO"), R(F(c, "VALOR"))});
    total += F(c, "VALOR");
  }
  // Totals the last block; an empty dataset leaves only the section title.
  if (aberto) l.Linha({"TOTAL", "", R(total)}, true);
}

void Resumo(cashier::TLinhasRelatorio& l, db::TDataSet& caixa, const TTotaisTurno& t) {
  l.Branco();
  l.Titulo("RESUMO GERAL");
  l.Linha({"CAIXA FÍSICO", "VALOR"}, true);
  double fisico = 0;
  for (caixa.First(); !caixa.Eof(); caixa.Next()) {
    l.Linha({T(caixa, "DESCRICAO"), R(F(caixa, "VALOR"))});
    fisico += F(caixa, "VALOR");
  }
  l.Branco();
  l.Linha({"(A) Total Combustíveis", R(t.A)});
  l.Linha({"(B) Total Produtos", R(t.B)});
  l.Linha({"(C) Total (A+B)", R(t.C)});
  l.Linha({"(D) Total Entradas", R(t.D)});
  l.Linha({"(E) Total Saídas", R(t.E)});
  // The only lettered figure taken from the rows listed above instead of from the totals passed
  // in.
  l.Linha({"(F) Caixa Físico", R(fisico)});
  l.Linha({LegendaResultado(t.R), R(t.R)}, true);
  l.Linha({t.Conta});
}

}  // namespace

std::string TituloPlanilha(const std::string& cnpj, const std::string& razao, rtl::TDateTime data,
                           const std::string& turno) {
  return "CNPJ: " + cnpj + " - " + razao + " - " + rtl::DateToStr(data) + " - TURNO: " + turno;
}

report::TPreparedReport PrepararPlanilha(Tdmplanilha& planilha, const std::string& titulo, const TTotaisTurno& totais) {
  // Closing, binding and reopening fetches the rows of the shift and company the module holds now.
  // Combustiveis merely walks the result, so this has to come before it.
  planilha.sqlProdutosVendas.Close();
  planilha.sqlProdutosVendas.ParamByName("ID_TURNO").SetAsInteger(planilha.TurnoId());
  planilha.sqlProdutosVendas.ParamByName("ID_CONTRIBUINTE").SetAsInteger(planilha.TurnoEmpresa());
  planilha.sqlProdutosVendas.Open();
  // One set of ten widths serves every section. The nozzle table needs all ten; the others use
  // fewer cells, so changing a width shifts several tables at once.
  cashier::TLinhasRelatorio l({55, 18, 18, 22, 28, 28, 28, 28, 32, 20}, report::TOrientation::Landscape);
  l.Titulo(titulo);
  Bicos(l, planilha.BICOS_MOVIMENTO);
  Combustiveis(l, planilha.sqlProdutosVendas);
  Tanques(l, planilha.TANQUES_MOVIMENTO);
  Produtos(l, planilha.VENDAS_POSTO, GruposGerais(planilha.Dm()));
  Vales(l, planilha.sqlVales);
  Movimento(l, planilha.CONTAS_POSTO);
  Resumo(l, planilha.DESPESAS_POSTO, totais);
  return l.Preparar();
}

}  // namespace fuel
