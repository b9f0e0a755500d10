/*
 * Lays out the fuel movement book as printed pages and its opening or closing term. Both fill a
 * TLinhas with rows of text, and its Preparar turns the rows into a report added to a prepared
 * document. For the pages, PrepararPaginas reads the company once, then for each code loads the
 * page and its stored head, lets Pagina write the rows and prepares them into the same document.
 * PrepararTermo needs no database: it works from the company and the term it is given.
 */
#include "fuel/RelatorioLMC.h"

#include <memory>
#include <stdexcept>

#include "core/ValorPorExtenso.h"
#include "core/dm.h"
#include "fuel/DMLMC.h"
#include "fuel/Formatos.h"
#include "platform/report/MemoryDataSource.h"
#include "platform/report/Report.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace fuel {

namespace {

constexpr const char* kDinheiro = "###,###,##0.00";
// Together with the side margins of 10 set in Preparar this makes 210, the width of an A4 sheet in
// millimetres.
constexpr double kLargura = 190;
// Six columns of 22 take 132 of the 190, so the first starts at 58.
constexpr int kColunas = 6;

std::string Q(double v) { return rtl::FormatFloat(kQtd, v); }

// The printed lines of a page: a text on the left, up to six right-aligned
// columns, bold or not; a wrapped paragraph spans the whole width.
class TLinhas {
public:
  // Stores a row of nine values: the text, six columns, the bold flag and the paragraph flag. The
  // order must match the field names listed in Preparar. Resizing pads a short column list with
  // blanks and drops anything past the sixth.
  void Linha(std::string texto, std::vector<std::string> colunas = {}, bool negrito = false) {
    colunas.resize(kColunas);
    std::vector<rtl::Variant> valores{rtl::Variant(std::move(texto))};
    for (std::string& c : colunas) valores.emplace_back(std::move(c));
    valores.emplace_back(negrito ? 1 : 0);
    valores.emplace_back(0);
    linhas_.push_back(std::move(valores));
  }
  void Titulo(std::string texto) { Linha(std::move(texto), {}, true); }
  // Adds a normal row and then sets its last value, the paragraph flag, to 1; this works only
  // while that flag stays last in the row.
  void Paragrafo(std::string texto) {
    Linha(std::move(texto));
    linhas_.back().back() = rtl::Variant(1);
  }
  void Branco() { Linha(""); }

  // One report over the lines, with `rodape` at the foot of the page.
  void Preparar(report::TPreparedReport& destino, const std::vector<std::string>& rodape, double largura) {
    std::vector<std::string> campos{"TEXTO"};
    for (int i = 1; i <= kColunas; ++i) campos.push_back("C" + std::to_string(i));
    campos.push_back("NEGRITO");
    campos.push_back("PARAGRAFO");
    auto fonte = std::make_unique<report::TMemoryDataSource>(campos);
    for (auto& l : linhas_) fonte->AddRow(l);
    report::TReport rel;
    rel.Page.Margins = {10, 10, 10, 10};
    rel.AddDataSet("LINHAS", std::move(fonte));
    report::TSection& secao = rel.AddSection("LINHAS");
    // Bold is fixed on an element and cannot follow the data, so there is one band for normal rows
    // and one for bold, with PrintWhen choosing between them. The paragraph band below takes the
    // remaining rows, so a row prints in exactly one of the three.
    for (int negrito : {0, 1}) {
      report::TBand& b = secao.Detail.AddChild();
      b.Height = 4.6;
      b.PrintWhen = "(PARAGRAFO = 0) and (NEGRITO = " + std::to_string(negrito) + ")";
      // The text width is the caller's choice. Above 58 it reaches into the first columns, so rows
      // that carry a text should leave the columns it covers blank.
      report::TFieldElement& t = b.AddField({0, 0, largura, 4.6}, "TEXTO");
      t.Font.Size = 8;
      t.Font.Bold = negrito == 1;
      const double larguraColuna = 22;
      for (int i = 0; i < kColunas; ++i) {
        // Columns are placed back from the right edge: the first at 190 - 6 x 22 = 58, the last at
        // 190 - 22 = 168, ending exactly at 190.
        report::TFieldElement& c = b.AddField({kLargura - (kColunas - i) * larguraColuna, 0, larguraColuna, 4.6},
                                              "C" + std::to_string(i + 1));
        c.Font.Size = 8;
        c.Font.Bold = negrito == 1;
        c.HAlign = report::THAlign::Right;
        // Column heads take two lines within their column.
        c.WordWrap = true;
        c.AutoStretch = true;
      }
    }
    report::TBand& paragrafo = secao.Detail.AddChild();
    paragrafo.Height = 5;
    paragrafo.PrintWhen = "PARAGRAFO = 1";
    report::TFieldElement& p = paragrafo.AddField({0, 0, kLargura, 5}, "TEXTO");
    p.Font.Size = 10;
    p.WordWrap = true;
    p.AutoStretch = true;
    if (!rodape.empty()) {
      // The footer grows by 5 for each line, the same step used for y below, so two lines need a
      // height of 10.
      rel.PageFooter.Height = 5.0 * static_cast<double>(rodape.size());
      double y = 0;
      for (const std::string& texto : rodape) {
        report::TTextElement& r = rel.PageFooter.AddText({0, y, kLargura, 5}, texto);
        r.Font.Size = 8;
        r.Font.Bold = true;
        y += 5;
      }
    }
    rel.PrepareInto(destino);
  }

private:
  std::vector<std::vector<rtl::Variant>> linhas_;
};

// A column the result does not have gives an empty text rather than an error, so the company data
// can be read even where the table lacks a field.
std::string Campo(const db::TDataSet& ds, const char* nome) {
  const db::TField* f = ds.FindField(nome);
  return f ? f->AsString() : std::string();
}

// "street, number - district - city/state - CEP", leaving out what the
// company has not filled (no dangling separators).
std::string Endereco(const TEmpresaLMC& e) {
  return rtl::JoinFilled(
      {rtl::JoinFilled({e.ENDERECO, e.NUMERO}, ", "), e.BAIRRO, rtl::JoinFilled({e.CIDADE, e.UF}, "/"), e.CEP}, " - ");
}

// Writes the numbered fields of a page in the order of the form. Items 3.1, 4.3, 5.7 and 9.1 are
// summed here from the printed rows, while 4.4, 6 to 8 and 10 come from p.Totais, so the caller
// must fill the totals before the call.
void Pagina(TLinhas& l, const TEmpresaLMC& e, const TPaginaLMC& p, const std::string& observacao) {
  const TTotaisLMC& t = p.Totais;
  l.Linha("LIVRO DE MOVIMENTAÇÃO DE COMBUSTÍVEIS (LMC)", {"", "", "", "", "Folha Nº", std::to_string(p.FOLHA)}, true);
  l.Linha(e.RAZAOSOCIAL);
  l.Linha(Endereco(e));
  l.Linha("CNPJ " + e.CNPJ + "   IE " + e.IE);
  l.Branco();
  l.Linha("1) Produto: " + p.PRODUTOTUDO, {"", "", "", "", "2) Data", rtl::DateToStr(p.DATA)}, true);
  l.Branco();
  l.Titulo("3) Estoque de Abertura (Medição no início do dia)");
  double abertura = 0;
  for (const TAberturaLMC& a : p.Aberturas) {
    l.Linha("   " + a.NOME, {"", "", "", "", "", Q(a.QTD)});
    abertura += a.QTD;
  }
  l.Linha("3.1) Estoque de Abertura", {"", "", "", "", "", Q(abertura)}, true);
  l.Branco();
  // The text can be 110 wide on these pages, which covers the first three columns; the tank number
  // therefore goes in the fourth, which starts at 124.
  l.Linha("4) Volume recebido no dia(em litros)", {"", "", "", "4.1) Nº Tanque descarga", "", "4.2) Volume recebido"}, true);
  double recebido = 0;
  for (const TCompraLMC& c : p.Compras) {
    l.Linha("   Nota Fiscal Nº: " + c.NOTA + " de " + rtl::DateToStr(c.DATA), {"", "", "", c.NRTANQUE, "", Q(c.VOLUME)});
    recebido += c.VOLUME;
  }
  l.Linha("4.3) Total Recebido", {"", "", "", "", "", Q(recebido)}, true);
  l.Linha("4.4) Vol. Disponível (3.1 + 4.3)", {"", "", "", "", "", Q(t.VOLUMEDISPONIVEL)}, true);
  l.Branco();
  l.Titulo("5) Volume vendido no dia (em litros)");
  // Uses all six columns, so the text stays empty. The heads spell out the sum of each row:
  // closing less opening less gaugings gives the nozzle's sales.
  l.Linha("", {"5.1)TQ", "5.2)Bico", "5.3) + Fechamento", "5.4) - Abertura", "5.5) - Aferições", "5.6) = Vendas Bico"},
          true);
  double vendas = 0;
  for (const TVendaLMC& v : p.Vendas) {
    l.Linha("", {v.NRTANQUE, v.NRBICO, Q(v.FECHAMENTO), Q(v.ABERTURA), Q(v.AFERICOES), Q(v.VENDABICO)});
    vendas += v.VENDABICO;
  }
  l.Linha("5.7) Vendas no dia", {"", "", "", "", "", Q(vendas)}, true);
  l.Branco();
  l.Titulo("Conciliação dos Estoques");
  l.Linha("6) Estoque Escritural (4.4 - 5.7)", {"", "", "", "", "", Q(t.ESTOQUEESCRITURAL)});
  l.Linha("7) Estoque de Fechamento (9.1)", {"", "", "", "", "", Q(t.ESTOQUEFECHAMENTO)});
  l.Linha("8) -Perdas + Ganhos", {"", "", "", "", "", Q(t.PERDASGANHOS)});
  l.Branco();
  l.Titulo("9) Fechamento Físico");
  double fisico = 0;
  for (const TFechamentoLMC& f : p.Fechamentos) {
    l.Linha("   " + f.NOME, {"", "", "", "", "", Q(f.QTD)});
    fisico += f.QTD;
  }
  l.Linha("9.1) TOTAL", {"", "", "", "", "", Q(fisico)}, true);
  l.Branco();
  l.Titulo("10) Valor das Vendas (R$)");
  l.Linha("10.1) Valor das Vendas do dia  (5.7 x PREÇO DA BOMBA)", {"", "", "", "", "", R(t.VENDASVALOR)});
  l.Linha("10.2) Valor Acumulado do mês", {"", "", "", "", "", R(t.VALORACUMULADO)});
  l.Branco();
  l.Titulo("11) Para uso do revendedor");
  l.Branco();
  l.Titulo("12) Destinado a Fiscalização");
  l.Linha("OUTROS ÓRGÃOS FISCAIS");
  l.Branco();
  l.Titulo("13) Observações");
  // The notes are split at line breaks into rows of their own, keeping the lines as they were
  // typed.
  for (const std::string& linha : rtl::Split(observacao, '\n')) l.Linha(linha);
}

}  // namespace

// Closes the query before binding, so that reopening reads the current company even if it was open
// for another. The values are returned by position and must stay in the field order of
// TEmpresaLMC.
TEmpresaLMC LerEmpresaLMC(TDMLMC& lmc) {
  db::TQuery& c = lmc.CONTRIBUINTE;
  c.Close();
  c.ParamByName("ID").SetAsInteger(lmc.Empresa());
  c.Open();
  return {Campo(c, "RAZAOSOCIAL"), Campo(c, "ENDERECO"), Campo(c, "NUMERO"), Campo(c, "COMPLEMENTO"),
          Campo(c, "BAIRRO"),      Campo(c, "CIDADE"),   Campo(c, "UF"),     Campo(c, "CEP"),
          Campo(c, "CNPJ"),        Campo(c, "IE"),       Campo(c, "IM")};
}

// Pages follow the order of `codigos`, and a code given twice is printed twice. An empty list
// yields a document with a title and no pages added.
report::TPreparedReport PrepararPaginas(TDMLMC& lmc, const std::vector<int>& codigos) {
  const TEmpresaLMC empresa = LerEmpresaLMC(lmc);
  report::TPreparedReport paginas;
  for (int codigo : codigos) {
    TPaginaLMC p = lmc.LerPagina(codigo);
    // The head as stored, with the notes typed on the page.
    db::TQuery cabecalho(lmc.Dm().RESTDataBase);
    // The code is matched together with the company, so a page of another company is not picked up
    // as the head.
    cabecalho.SetSQL("SELECT * FROM LMC WHERE CODIGO_LMC = :C AND ID_CONTRIBUINTE = :E");
    cabecalho.ParamByName("C").SetAsInteger(codigo);
    cabecalho.ParamByName("E").SetAsInteger(lmc.Empresa());
    cabecalho.Open();
    // Null totals become 0, so a head that is only partly filled still prints.
    const auto num = [&](const char* c) {
      const db::TField& f = cabecalho.FieldByName(c);
      return f.IsNull() ? 0.0 : f.AsFloat();
    };
    // Replaces the totals that came with the page by those stored in the head. They are assigned
    // by position, so this list must follow the field order of TTotaisLMC; a swap would compile
    // and print figures under the wrong item.
    p.Totais = {num("ESTOQUEABERTURA"),  num("TOTALRECEBIDO"), num("VOLUMEDISPONIVEL"), num("VENDASNODIA"),
                num("ESTOQUEESCRITURAL"), num("ESTOQUEFECHAMENTO"), num("PERDASGANHOS"), num("VENDASVALOR"),
                num("VALORACUMULADO"),    num("LITROSACUMULADO")};
    TLinhas linhas;
    Pagina(linhas, empresa, p, Campo(cabecalho, "OBSERVACAO"));
    linhas.Preparar(paginas, {"(*) ATENÇÃO!", "SE O RESULTADO FOR NEGATIVO, PODE ESTAR HAVENDO VAZAMENTO DE PRODUTO PARA O MEIO AMBIENTE."},
                    110);
  }
  paginas.Info.Title = "LIVRO DE MOVIMENTAÇÃO DE COMBUSTÍVEIS (LMC)";
  return paginas;
}

report::TPreparedReport PrepararTermo(const TEmpresaLMC& e, const TTermoLMC& termo) {
  double capacidade = 0;
  // The capacity is typed text and is checked before any row is built. The message repeats what
  // was typed so the user can correct it.
  if (!rtl::TryStrToFloat(rtl::Trim(termo.Capacidade), capacidade))
    throw std::invalid_argument("Capacidade do(s) Tanque(s) inválida: \"" + termo.Capacidade +
                                "\". Informe a capacidade em litros.");
  core::TValorPorExtenso extenso;
  // With the currency names cleared, the class that spells out amounts of money gives the plain
  // number in words, as a count of sheets needs.
  extenso.MoedaNoSingular.clear();
  extenso.MoedaNoPlural.clear();
  // A negative count is spelled as zero.
  extenso.SetValor(termo.Folhas < 0 ? 0 : termo.Folhas);
  // Type 1 is the opening term; any other value prints the closing one, which changes the titles
  // and the date shown.
  const bool abertura = termo.Tipo == 1;

  TLinhas l;
  l.Titulo(abertura ? "TERMO DE ABERTURA" : "TERMO DE ENCERRAMENTO");
  l.Branco();
  l.Titulo("LIVRO DE MOVIMENTAÇAO DE COMBUSTIVEIS (LMC)");
  l.Linha("(Portaria nº. 26 de 13/11/1992 do Departamento Nacional de Combustíveis)");
  l.Branco();
  l.Linha("Nº de Ordem: " + termo.Ordem);
  l.Linha(abertura ? "Data de abertura: " + termo.DataInicial : "Data de Encerramento: " + termo.DataFinal);
  l.Branco();
  l.Paragrafo("    Contém este livro " + std::to_string(termo.Folhas) + "(" + rtl::Trim(extenso.Texto()) +
              ") folha(s) numeradas tipograficamente, do nº. " + termo.PaginaInicial + " ao nº. " +
              termo.PaginaFinal + " e serviu" +
              " para o lançamento das operações próprias do estabelecimento do contribuinte abaixo especificado:");
  l.Branco();
  l.Linha("Nome: " + e.RAZAOSOCIAL);
  // The street and, on the next row, the complement are cut so that the number and the district
  // that follow them have room on the same row.
  l.Linha("Endereço: " + rtl::Utf8Left(e.ENDERECO, 50) + "       Nº: " + e.NUMERO);
  l.Linha("Complemento: " + rtl::Utf8Left(e.COMPLEMENTO, 30) + "      Bairro: " + e.BAIRRO);
  l.Linha("Município: " + e.CIDADE + "       UF: " + e.UF);
  l.Linha("Inscrição Estadual: " + e.IE);
  l.Linha("Inscrição Municipal: " + e.IM);
  l.Linha("CPF/CNPJ: " + e.CNPJ);
  l.Branco();
  l.Linha("Registrado na Junta Comercial sob nº.");
  l.Branco();
  l.Branco();
  l.Linha("_____________________________________________________");
  l.Linha("(Assinatura do Contribuinte ou seu representante legal)");
  l.Branco();
  l.Titulo(abertura ? "Informações Específicas do Termo de Abertura" : "Informações Específicas do Termo de Encerramento");
  l.Linha("Combustível: " + termo.Produto);
  l.Linha("Distribuidora com a qual opera: " + termo.Distribuidora);
  // Prints the parsed number rather than the typed text, so stray spaces around it do not reach
  // the page.
  l.Linha("Capacidade nominal de armazenamento: " + rtl::FloatToStr(capacidade));
  // The second signature block is optional and appears only when an accountant is to sign.
  if (termo.Contador) {
    l.Branco();
    l.Branco();
    l.Linha("_____________________________________________________");
    l.Linha(termo.NomeContador);
    l.Linha("CRC: " + termo.CrcContador);
  }
  report::TPreparedReport pronto;
  // The term's rows use no columns, so their text may take the full width, and there is no footer.
  l.Preparar(pronto, {}, kLargura);
  pronto.Info.Title = abertura ? "TERMO DE ABERTURA" : "TERMO DE ENCERRAMENTO";
  return pronto;
}

}  // namespace fuel
