/*
 * Lays out the cash conference printout and the card and wallet lists by filling a report object
 * with a title band and tabular sections; nothing is queried or printed here. Each dataset is
 * registered under a name, and the section that lists it is then added under that same name, so
 * the two strings must match. One shared list builder turns column descriptions into heads, detail
 * fields and footer sums. The conference report also has a hand-placed block of figures, computed
 * from the conference's fields while the layout is built.
 */
#include "cashier/RelatorioConferencia.h"

#include <memory>
#include <vector>

#include "cashier/ConferenciaCaixa.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/MemoryDataSource.h"
#include "platform/report/Report.h"
#include "platform/rtl/Format.h"

namespace cashier {

namespace {

// The trailing 0 digits of these masks are mandatory, so a zero amount prints as zero with its
// decimals instead of as a blank.
constexpr const char* kDinheiro = "###,###,##0.00";
constexpr const char* kLitros = "###,###,##0.000";
constexpr const char* kEncerrante = "###,###,#0.0";
// Usable width shared by title, rules and lists. The widths in each column set below add up to it,
// for example 110 + 40 + 40, and nothing checks this, so widening one column means narrowing
// another.
constexpr double kLargura = 190;
constexpr double kLinha = 5;

// One column of a list. Columns are placed left to right in vector order, so a column's position
// follows from the widths before it.
struct TColuna {
  std::string Campo;
  std::string Titulo;
  double Largura;
  // Also decides the alignment: an empty mask means left, any mask means right.
  std::string Mascara;
  // Puts a Sum() of Campo in the footer, formatted with the same mask as the rows.
  bool Soma = false;
};

std::string Reais(double valor) { return "R$ " + rtl::FormatFloat(kDinheiro, valor); }

void Texto(report::TBand& banda, double x, double y, double largura, const std::string& texto, bool negrito = false,
           report::THAlign alinhamento = report::THAlign::Left) {
  report::TTextElement& e = banda.AddText({x, y, largura, kLinha}, texto);
  e.Font.Bold = negrito;
  e.Font.Size = 9;
  e.HAlign = alinhamento;
}

// Shared by the column head and its field so that they line up. A date mask counts as a mask too,
// so date columns are right-aligned like amounts.
report::THAlign Alinhamento(const TColuna& c) {
  return c.Mascara.empty() ? report::THAlign::Left : report::THAlign::Right;
}

void MontarTitulo(report::TReport& relatorio, const std::string& titulo, const TCabecalhoConferencia& cabecalho) {
  report::TBand& banda = relatorio.Title;
  banda.Height = 30;
  report::TTextElement& nome = banda.AddText({0, 0, kLargura, 7}, titulo);
  nome.Font.Size = 13;
  nome.Font.Bold = true;
  nome.HAlign = report::THAlign::Center;
  // Passed as an expression, so the time comes from the report's evaluation and not from the
  // moment this layout is built.
  banda.AddExpression({0, 8, kLargura, kLinha}, "FormatDateTime('dd/mm/yyyy hh:nn:ss', Now())").HAlign =
      report::THAlign::Right;
  Texto(banda, 0, 13, kLargura, "Data(s): " + cabecalho.Datas);
  Texto(banda, 0, 18, kLargura, "Caixa(s): " + cabecalho.Caixas);
  // Without an attendant the line stays empty but keeps its place, as the band has fixed positions
  // and the closing rule sits at 29 of its 30 units.
  Texto(banda, 0, 23, kLargura, cabecalho.Vendedor.empty() ? std::string() : "Vendedor: " + cabecalho.Vendedor);
  banda.AddLine({0, 29, kLargura, 0});
}

// A list of a dataset: an optional heading, the column heads, a line per
// row and "TOTAL" with the sums of the summed columns.
report::TSection& Lista(report::TReport& relatorio, const std::string& dataSet, const std::string& titulo,
                        const std::vector<TColuna>& colunas) {
  report::TSection& secao = relatorio.AddSection(dataSet);
  // Space taken by the heading above the column heads. With a heading it is 5 + 2 = 7 and the
  // header band is 13 high; without one it is 0 and the band is 6.
  const double topo = titulo.empty() ? 0 : kLinha + 2;
  secao.ColumnHeader.Height = topo + kLinha + 1;
  if (!titulo.empty()) Texto(secao.ColumnHeader, 0, 2, kLargura, titulo, true);
  secao.Detail.Height = kLinha;
  secao.Footer.Height = kLinha + 2;
  secao.Footer.AddLine({0, 0.5, kLargura, 0});
  // Occupies the first 40 units of the footer, so a summed column has to start at 40 or further
  // right to avoid printing over it.
  Texto(secao.Footer, 0, 1, 40, "TOTAL", true);
  double x = 0;
  for (const TColuna& c : colunas) {
    Texto(secao.ColumnHeader, x, topo, c.Largura, c.Titulo, true, Alinhamento(c));
    report::TFieldElement& campo = secao.Detail.AddField({x, 0, c.Largura, kLinha}, c.Campo, c.Mascara);
    campo.Font.Size = 9;
    campo.HAlign = Alinhamento(c);
    if (c.Soma) {
      report::TExpressionElement& soma =
          secao.Footer.AddExpression({x, 1, c.Largura, kLinha}, "Sum(" + c.Campo + ")", c.Mascara);
      soma.Font.Size = 9;
      soma.Font.Bold = true;
      soma.HAlign = report::THAlign::Right;
    }
    x += c.Largura;
  }
  secao.ColumnHeader.AddLine({0, secao.ColumnHeader.Height - 0.5, kLargura, 0});
  return secao;
}

void Registrar(report::TReport& relatorio, const std::string& nome, const db::TDataSet& dados) {
  relatorio.AddDataSet(nome, std::make_unique<report::TDataSetSource>(dados));
}

// One row, so that the block always prints: the physical total with the
// difference, and the other figures of the result.
void OutrasInformacoes(report::TReport& relatorio, const TConferenciaCaixa& c, const std::string& diferenca) {
  auto linha = std::make_unique<report::TMemoryDataSource>(std::vector<std::string>{"UM"});
  linha->AddRow({rtl::Variant(1)});
  relatorio.AddDataSet("OUTRAS", std::move(linha));
  report::TSection& secao = relatorio.AddSection("OUTRAS");
  report::TBand& banda = secao.Detail;
  banda.Height = 8 * kLinha + 4;
  // Shortages booked to the station's accounts are added and surpluses subtracted: 1000 counted
  // with 50 of shortage and 20 of surplus gives 1030.
  const double fisico = c.FTotalCaixaFisico + c.ContasPostoFalta - c.ContasPostoSobra;
  banda.AddLine({0, 0.5, kLargura, 0});
  Texto(banda, 0, 1, 40, "TOTAL", true);
  Texto(banda, 150, 1, 40, Reais(fisico), true, report::THAlign::Right);
  // A long note (the orders paid at the desk) takes the row's free width and
  // more lines, pushing what is below down, instead of running over the total.
  report::TTextElement& nota = banda.AddText({40, 1, 108, kLinha}, diferenca);
  nota.Font.Bold = true;
  nota.Font.Size = 9;
  nota.HAlign = report::THAlign::Right;
  nota.WordWrap = nota.AutoStretch = true;
  Texto(banda, 0, 2 + 1.5 * kLinha, 100, "OUTRAS INFORMAÇÕES", true);
  Texto(banda, 150, 2 + 1.5 * kLinha, 40, "VALOR", true, report::THAlign::Right);
  const std::vector<std::pair<std::string, std::string>> linhas = {
      {"CANCELAMENTOS", Reais(c.FCancelamentos)},
      {"DESCONTOS", Reais(c.FDescontos)},
      {"ACRÉSCIMOS", Reais(c.FAcrescimos)},
  };
  // Rows start at 14.5, below the heading at 9.5, and step by 5. The loop leaves y at 29.5, which
  // is where the AFERIÇÕES row goes.
  double y = 2 + 2.5 * kLinha;
  for (const auto& [descricao, valor] : linhas) {
    Texto(banda, 0, y, 100, descricao);
    Texto(banda, 150, y, 40, valor, false, report::THAlign::Right);
    y += kLinha;
  }
  // Kept out of the loop because it has a litres figure between description and amount.
  Texto(banda, 0, y, 100, "AFERIÇÕES");
  Texto(banda, 100, y, 50, "LT" + rtl::FormatFloat(kLitros, c.FAfericaoLT), false, report::THAlign::Right);
  Texto(banda, 150, y, 40, Reais(c.FAfericaoVL), false, report::THAlign::Right);
}

}  // namespace

// Sections are added in a fixed order: sales, physical cash, the other figures, then the optional
// lists. An optional dataset is registered only when its option is set, so a list that was not
// loaded is never referenced.
void MontarRelatorioCaixa(report::TReport& relatorio, TConferenciaCaixa& c, const TCabecalhoConferencia& cabecalho,
                          const TOpcoesRelatorioCaixa& opcoes) {
  relatorio.Name = "RelatorioCaixa";
  relatorio.Info.Title = "RELATÓRIO DO CAIXA";
  MontarTitulo(relatorio, "RELATÓRIO DO CAIXA", cabecalho);

  Registrar(relatorio, "ENTRADAS", c.cdsENTRADAS);
  Lista(relatorio, "ENTRADAS", "",
        {{"DESCRICAO", "Descrição", 110, ""}, {"qtd", "Quantidade", 40, kLitros, true},
         {"VALOR", "Total", 40, kDinheiro, true}});

  Registrar(relatorio, "FINANCEIRO", c.cdsFinanceiro);
  report::TSection& fisico =
      Lista(relatorio, "FINANCEIRO", "CAIXA FÍSICO", {{"DESCRICAO", "Descrição", 150, ""}, {"VALOR", "Total", 40, kDinheiro}});
  // The physical total (with the station's entries) prints with the other figures.
  fisico.Footer = report::TBand();
  OutrasInformacoes(relatorio, c, opcoes.TextoDiferenca);

  if (opcoes.Frentistas) {
    Registrar(relatorio, "FRENTISTAS", c.sqlFrentista);
    Lista(relatorio, "FRENTISTAS", "TOTAIS POR VENDEDOR",
          {{"NOME", "Vendedor", 110, ""}, {"QTD", "Quantidade", 40, kLitros, true},
           {"VALOR", "Total", 40, kDinheiro, true}});
  }
  if (opcoes.Vales) {
    Registrar(relatorio, "VALES", c.sqlVales);
    Lista(relatorio, "VALES", "TOTAIS POR VALE",
          {{"NOME", "CLIENTE", 95, ""}, {"PLACA", "PLACA", 25, ""}, {"COO", "COO", 30, ""},
           {"VALOR", "Total", 40, kDinheiro, true}});
  }
  if (opcoes.Produtos) {
    Registrar(relatorio, "PRODUTOS", c.sqlProdutos);
    Lista(relatorio, "PRODUTOS", "TOTAIS POR PRODUTO",
          {{"ID_PRODUTO", "CÓDIGO", 25, ""}, {"DESCRICAO", "DESCRIÇÃO", 95, ""}, {"QTD", "QTD", 30, kLitros, true},
           {"TOTAL", "Total", 40, kDinheiro, true}});
  }
  if (opcoes.Encerrantes) {
    Registrar(relatorio, "BICOS", c.sqlEncerrantes);
    // Only the litres and the value are totalled. The readings and AFERICAO have masks but no sum
    // flag, so they appear per nozzle only.
    Lista(relatorio, "BICOS", "TOTAIS POR BICO",
          {{"NRBICO", "BICO", 12, ""}, {"COMBUSTIVEL", "COMBUSTÍVEL", 48, ""}, {"EI", "ENC. INIC.", 27, kEncerrante},
           {"EF", "ENC. FINAL", 27, kEncerrante}, {"AFERICAO", "AFERIÇÃO", 22, kLitros},
           {"VENDAS", "LITROS", 26, kLitros, true}, {"VENDASVALOR", "Total", 28, kDinheiro, true}});
  }
}

void MontarRelatorioCartoes(report::TReport& relatorio, TConferenciaCaixa& c, const TCabecalhoConferencia& cabecalho) {
  relatorio.Name = "RelatorioCartoes";
  relatorio.Info.Title = "RELATÓRIO DE CARTÕES DO CAIXA";
  MontarTitulo(relatorio, "RELATÓRIO DE CARTÕES DO CAIXA", cabecalho);
  Registrar(relatorio, "CARTOES", c.sqlCartoes);
  // Only VALOR carries the sum flag; the date column has a mask merely for its format and is
  // right-aligned as a result.
  Lista(relatorio, "CARTOES", "",
        {{"DTHORA_TEF", "Data/Hora", 40, "dd/mm/yyyy hh:nn:ss"}, {"REDE", "Rede", 40, ""}, {"HOST", "Host", 40, ""},
         {"NSU", "NSU", 30, ""}, {"VALOR", "Total", 40, kDinheiro, true}});
}

void MontarRelatorioCarteiras(report::TReport& relatorio, TConferenciaCaixa& c,
                              const TCabecalhoConferencia& cabecalho) {
  relatorio.Name = "RelatorioCarteiras";
  relatorio.Info.Title = "RELATÓRIO DE CARTÕES DO CAIXA";
  MontarTitulo(relatorio, "RELATÓRIO DE CARTÕES DO CAIXA", cabecalho);
  Registrar(relatorio, "CARTEIRAS", c.sqlCarteiras);
  // The three widths, 50 + 100 + 40, fill the line as in the other lists, and the footer totals
  // VALOR alone.
  Lista(relatorio, "CARTEIRAS", "",
        {{"DTHORA", "Data/Hora", 50, "dd/mm/yyyy hh:nn:ss"}, {"NOME_CARTEIRA", "Carteira", 100, ""},
         {"VALOR", "Total", 40, kDinheiro, true}});
}

}  // namespace cashier
