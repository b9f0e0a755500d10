/*
 * Builds the printed layouts for Brazilian electronic invoice documents as bands, boxes and
 * expression strings: the A4 DANFE in both orientations, the NFC-e receipt on a roll, the event
 * sheet and the number-voiding sheet. LayoutDoNome turns a name into a TLayout, and MontarLayout
 * hands the report to the matching builder, which fills it in place. Invoice data is not read
 * here; fields are named as text inside expressions for the report to resolve. The A4 builder
 * shares the owner's switches and the printable width through TA4, whose methods add one block of
 * the form after another. Coordinates are millimetres relative to the band, font sizes are points.
 */
#include "danfe/report/Layouts.h"

#include "danfe/base/FiscNFeDANFEClass.h"
#include "platform/rtl/Strings.h"

namespace danfe {

namespace {

using report::TBand;
using report::THAlign;

// Delphi-style number mask: the comma asks for thousands grouping and the dot places the decimals,
// with two decimals shown even for round amounts, so 5 prints with two zeros after it.
constexpr const char* kMoeda = "###,###,##0.00";
constexpr double kRotulo = 5.5;  // points: box captions
constexpr double kValor = 7.5;   // points: box values

// Places fixed text and applies the common formatting. The element is returned by reference so
// that a caller can chain extras such as WordWrap onto the one just added.
report::TTextElement& Texto(TBand& b, report::TRect r, const std::string& t, double tamanho, bool negrito = false,
                            THAlign alinhamento = THAlign::Left) {
  // The reference matters: with a plain auto the font settings would go to a copy, and the element
  // held by the band would stay unformatted.
  auto& e = b.AddText(r, t);
  e.Font.Size = tamanho;
  e.Font.Bold = negrito;
  e.HAlign = alinhamento;
  e.Padding = 0.3;
  return e;
}

// Same formatting as Texto, but the content is an expression. It is an ordinary string to the
// compiler, so a misspelt field name still builds and only shows up when the report runs. An empty
// mask is the default for values that need no number format.
report::TExpressionElement& Expr(TBand& b, report::TRect r, const std::string& expressao, double tamanho,
                                 bool negrito = false, THAlign alinhamento = THAlign::Left, const std::string& mascara = {}) {
  auto& e = b.AddExpression(r, expressao, mascara);
  e.Font.Size = tamanho;
  e.Font.Bold = negrito;
  e.HAlign = alinhamento;
  e.Padding = 0.3;
  return e;
}

// A captioned box of the form: the caption small at the top, the value below.
report::TExpressionElement& Celula(TBand& b, double x, double y, double w, double h, const std::string& rotulo,
                                   const std::string& expressao, THAlign alinhamento = THAlign::Left,
                                   const std::string& mascara = {}) {
  // The box is added before its texts. The caption takes the top 2.6 mm and the value gets the
  // rest, so h must be well above 2.5: a usual 7 mm cell leaves 4.5 mm for the value.
  b.AddBox({x, y, w, h});
  Texto(b, {x, y, w, 2.6}, rotulo, kRotulo);
  // Returns the value element, not the box or the caption, so callers that change the font, as
  // Imposto does for the note total, affect the value alone.
  return Expr(b, {x, y + 2.5, w, h - 2.5}, expressao, kValor, false, alinhamento, mascara);
}

// The heading is 3.2 mm tall, which is why the first row of boxes below a heading at 0 starts at
// 3.5 in the blocks that follow.
void Titulo(TBand& b, double y, double w, const std::string& t) { Texto(b, {0, y, w, 3.2}, t, 6.5, true); }

// ---- A4 DANFE

struct TA4 {
  // Borrowed, not owned, and read only while the layout is being built: Itens checks the discount
  // switch and DadosAdicionais the receipt position.
  const TFiscNFeDANFEClass* owner;
  // Several rows subtract fixed widths from this value, so it has a lower limit. Transporte needs
  // more than 145 and Itens more than 148, or 160 with the discount column; below that a box gets
  // a negative width. A 210 mm page with 10 mm margins gives 190.
  double W;  // printable width

  // Draws the tear-off receipt from the offset y down. The boxes end at y + 16 and the cut line
  // lies at y + 17.5, so a band of 19 holds it with y = 0 in the title and also with y = 1 at the
  // foot, where the line falls at 18.5.
  void Canhoto(TBand& b, double y) {
    const double n = 38;
    // n is the width of the number box on the right, which spans both rows. With W = 190 the text
    // box is 152 wide, and the signature box below it is 190 - 38 - 40 = 112.
    b.AddBox({0, y, W - n, 8});
    Expr(b, {0, y, W - n, 4.5},
         "'RECEBEMOS DE ' + Emitente.XNome + ' OS PRODUTOS E/OU SERVIÇOS CONSTANTES DA NOTA FISCAL ELETRÔNICA "
         "INDICADA AO LADO'",
         kRotulo).WordWrap = true;
    Expr(b, {0, y + 4.6, W - n, 3.4}, "Parametros.ResumoCanhoto", kRotulo);
    Celula(b, 0, y + 8, 40, 8, "DATA DE RECEBIMENTO", "''");
    Celula(b, 40, y + 8, W - n - 40, 8, "IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR", "''");
    b.AddBox({W - n, y, n, 16});
    Texto(b, {W - n, y + 1, n, 5}, "NF-e", 11, true, THAlign::Center);
    Expr(b, {W - n, y + 6.5, n, 4}, "'Nº ' + Identificacao.NNF", 8.5, true, THAlign::Center);
    Expr(b, {W - n, y + 10.5, n, 4}, "'SÉRIE ' + Identificacao.Serie", 8.5, true, THAlign::Center);
    auto& corte = b.AddLine({0, y + 17.5, W, 0});
    corte.PenWidth = 0.1;
  }

  // Goes into the page header rather than a section, so the issuer, the access key and the sheet
  // number appear on each page and not just on the first.
  void Cabecalho(report::TReport& rep) {
    TBand& b = rep.PageHeader;
    b.Name = "PageHeader1";
    b.Height = 50;
    // Only the middle column is fixed. With W = 190 the issuer box is 76 wide, the DANFE box 34
    // and the key box 80, which leaves 74 for the barcode; in landscape the two outer columns
    // share the gain.
    const double we = W * 0.40, wd = 34, wk = W - we - wd;
    b.AddBox({0, 0, we, 32});
    // The picture is bound to a field instead of holding an image, so the logo comes from the
    // Parametros data when the report runs. The issuer texts start at x = 24 to clear its 22 mm
    // width.
    auto& logo = b.AddPicture({1, 1, 22, 22});
    logo.Name = "ImgLogo";
    logo.DataSet = "Parametros";
    logo.FieldName = "LogoCarregado";
    Texto(b, {0, 0.5, we, 2.6}, "IDENTIFICAÇÃO DO EMITENTE", kRotulo);
    Expr(b, {24, 3, we - 25, 8}, "Emitente.XNome", 9, true, THAlign::Center).WordWrap = true;
    auto& end = Expr(b, {24, 11, we - 25, 20}, "Emitente.DADOS_ENDERECO", 6.5, false, THAlign::Center);
    end.WordWrap = true;
    b.AddBox({we, 0, wd, 32});
    Texto(b, {we, 1, wd, 5}, "DANFE", 12, true, THAlign::Center);
    Texto(b, {we + 1, 6, wd - 2, 6}, "DOCUMENTO AUXILIAR DA NOTA FISCAL ELETRÔNICA", 6, false, THAlign::Center).WordWrap = true;
    Texto(b, {we + 2, 13, 18, 3}, "0 - ENTRADA", 6.5);
    Texto(b, {we + 2, 16, 18, 3}, "1 - SAÍDA", 6.5);
    // The small box for the operation type sits at we + 24, to the right of the two legend lines,
    // which end at we + 20.
    b.AddBox({we + 24, 13.5, 6, 5});
    Expr(b, {we + 24, 13.7, 6, 5}, "Identificacao.TpNF", 10, true, THAlign::Center);
    Expr(b, {we, 20, wd, 3.5}, "'Nº ' + Identificacao.NNF", 8, true, THAlign::Center);
    Expr(b, {we, 23.5, wd, 3.5}, "'SÉRIE ' + Identificacao.Serie", 8, true, THAlign::Center);
    Expr(b, {we, 27, wd, 3.5}, "'FOLHA ' + Page() + '/' + TotalPages()", 7, false, THAlign::Center);
    const double xk = we + wd;
    // The key column is one box of 32 mm holding, from the top, the barcode, the caption, the key
    // in digits and the consultation text, so their offsets have to be moved together.
    b.AddBox({xk, 0, wk, 32});
    auto& barras = b.AddBarcode(report::TBarcodeKind::Code128, {xk + 3, 1.5, wk - 6, 11}, "Identificacao.Id");
    barras.Name = "BarrasChave";
    Expr(b, {xk, 13, wk, 2.6}, "Parametros.ChaveAcesso_Descricao", kRotulo);
    Expr(b, {xk, 15.5, wk, 4}, "Identificacao.Chave", 7, true, THAlign::Center);
    auto& consulta = Expr(b, {xk + 1, 20, wk - 2, 11}, "Parametros.ConsultaAutenticidade", 7, false, THAlign::Center);
    consulta.WordWrap = true;
    Celula(b, 0, 32, we + wd, 7, "NATUREZA DA OPERAÇÃO", "Identificacao.NatOp");
    b.AddBox({xk, 32, wk, 7});
    // Caption and value are both expressions here, unlike in Celula, because the meaning of this
    // box changes with the contingency situation. That is why the cell is put together by hand.
    Expr(b, {xk, 32, wk, 2.6}, "Parametros.Contingencia_Descricao", kRotulo);
    Expr(b, {xk, 34.5, wk, 4.5}, "Parametros.Contingencia_Valor", kValor, true, THAlign::Center).Name = "Memo25";
    const double w3 = W / 3;
    Celula(b, 0, 39, w3, 7, "INSCRIÇÃO ESTADUAL", "Emitente.IE");
    Celula(b, w3, 39, w3, 7, "INSCRIÇÃO ESTADUAL DO SUBST. TRIB.", "Emitente.IEST");
    // The last box takes W - 2 * w3 instead of w3, so the right edge lands on W whatever the
    // rounding of the division. Other rows split into equal parts close the same way.
    Celula(b, 2 * w3, 39, W - 2 * w3, 7, "CNPJ", "Emitente.CNPJ");
    // The stamps of the note: homologation, cancellation, denial, no authorisation.
    TBand& selos = b.AddChild("Selos");
    // The condition trims the message just as the printed expression does, so a message made of
    // blanks does not open an empty red strip under the header.
    selos.PrintWhen = "Trim(Parametros.Mensagem0) <> ''";
    selos.Height = 8;
    auto& m = Expr(selos, {0, 0, W, 8}, "Trim(Parametros.Mensagem0)", 13, true, THAlign::Center);
    m.Color = 0xFFC00000u;  // red
    m.WordWrap = true;
    // The band is planned for one line of 8 mm; wrapping together with stretching lets a longer
    // message take more lines instead of being cut.
    m.AutoStretch = true;
  }

  void Destinatario(report::TReport& rep) {
    auto& s = rep.AddSection("Destinatario");
    TBand& b = s.Detail;
    b.Height = 25;
    Titulo(b, 0, W, "DESTINATÁRIO / REMETENTE");
    // Three rows of 7 mm start at 3.5, 10.5 and 17.5 and end at 24.5, just inside the band of 25.
    // In each row the fixed widths equal what the first box gives up, for example W - 75, 45 and
    // 30, so a width change must be balanced within its row.
    const double y = 3.5, h = 7;
    Celula(b, 0, y, W - 75, h, "NOME / RAZÃO SOCIAL", "XNome");
    Celula(b, W - 75, y, 45, h, "CNPJ / CPF", "CNPJCPF", THAlign::Center);
    // Plain names such as XNome belong to the section's own dataset, while data from elsewhere,
    // like this date, needs the dataset name in front.
    Celula(b, W - 30, y, 30, h, "DATA DA EMISSÃO", "Identificacao.DEmi", THAlign::Center);
    Celula(b, 0, y + h, W - 115, h, "ENDEREÇO", "Trim(XLgr + ', ' + Nro + ' ' + XCpl)");
    Celula(b, W - 115, y + h, 55, h, "BAIRRO / DISTRITO", "XBairro");
    Celula(b, W - 60, y + h, 30, h, "CEP", "CEP", THAlign::Center);
    Celula(b, W - 30, y + h, 30, h, "DATA DA SAÍDA/ENTRADA", "Identificacao.DSaiEnt", THAlign::Center);
    Celula(b, 0, y + 2 * h, W - 120, h, "MUNICÍPIO", "XMun");
    Celula(b, W - 120, y + 2 * h, 35, h, "FONE / FAX", "Fone");
    Celula(b, W - 85, y + 2 * h, 10, h, "UF", "UF", THAlign::Center);
    Celula(b, W - 75, y + 2 * h, 45, h, "INSCRIÇÃO ESTADUAL", "IE");
    Celula(b, W - 30, y + 2 * h, 30, h, "HORA DA SAÍDA", "Identificacao.HoraSaida", THAlign::Center);
  }

  // Serves both the pickup and the delivery address. The section is opened on the dataset passed
  // in, so the same unqualified expressions read a different address on each call; both datasets
  // therefore have to offer the same field names.
  void Local(report::TReport& rep, const char* dataSet, const char* titulo) {
    auto& s = rep.AddSection(dataSet);
    TBand& b = s.Detail;
    b.Height = 18;
    Titulo(b, 0, W, titulo);
    Celula(b, 0, 3.5, W - 45, 7, "NOME / RAZÃO SOCIAL", "XNome");
    Celula(b, W - 45, 3.5, 45, 7, "CNPJ / CPF", "CNPJ", THAlign::Center);
    Celula(b, 0, 10.5, W - 70, 7, "ENDEREÇO", "Trim(XLgr + ', ' + Nro + ' ' + XCpl + ' - ' + XBairro)");
    Celula(b, W - 70, 10.5, 60, 7, "MUNICÍPIO", "XMun");
    Celula(b, W - 10, 10.5, 10, 7, "UF", "UF", THAlign::Center);
  }

  // Adds two sections, the invoice summary and its instalments, so the single switch that guards
  // this call turns both off.
  void Fatura(report::TReport& rep) {
    auto& f = rep.AddSection("Fatura");
    f.Detail.Height = 11;
    Titulo(f.Detail, 0, W, "FATURA");
    const double w5 = W / 5;
    Celula(f.Detail, 0, 3.5, w5, 7, "CONDIÇÃO", "Pagamento");
    Celula(f.Detail, w5, 3.5, w5, 7, "NÚMERO", "nFat");
    Celula(f.Detail, 2 * w5, 3.5, w5, 7, "VALOR ORIGINAL", "vOrig", THAlign::Right, kMoeda);
    Celula(f.Detail, 3 * w5, 3.5, w5, 7, "VALOR DO DESCONTO", "vDesc", THAlign::Right, kMoeda);
    Celula(f.Detail, 4 * w5, 3.5, W - 4 * w5, 7, "VALOR LÍQUIDO", "vLiq", THAlign::Right, kMoeda);
    auto& d = rep.AddSection("Duplicatas");
    // The heading sits in the column header, not in the detail, because the detail repeats for
    // each instalment and would repeat the heading with it. Pagamentos and Itens follow the same
    // pattern.
    d.ColumnHeader.Height = 3.5;
    Titulo(d.ColumnHeader, 0, W, "DUPLICATAS");
    d.Detail.Height = 7;
    Celula(d.Detail, 0, 0, W / 3, 7, "NÚMERO", "NDup");
    Celula(d.Detail, W / 3, 0, W / 3, 7, "VENCIMENTO", "DVenc", THAlign::Center);
    Celula(d.Detail, 2 * W / 3, 0, W / 3, 7, "VALOR", "VDup", THAlign::Right, kMoeda);
  }

  void Pagamentos(report::TReport& rep) {
    auto& p = rep.AddSection("Pagamento");
    p.ColumnHeader.Height = 3.5;
    Titulo(p.ColumnHeader, 0, W, "PAGAMENTO");
    p.Detail.Height = 7;
    Celula(p.Detail, 0, 0, W - 40, 7, "FORMA", "Trim(tPag + ' ' + tBand)");
    Celula(p.Detail, W - 40, 0, 40, 7, "VALOR", "vPag", THAlign::Right, kMoeda);
  }

  void Imposto(report::TReport& rep) {
    auto& s = rep.AddSection("CalculoImposto");
    TBand& b = s.Detail;
    b.Height = 18;
    Titulo(b, 0, W, "CÁLCULO DO IMPOSTO");
    // Caption and field pairs for the two rows of totals; the position in the array is the
    // position on paper, from left to right. The loops below use the literal counts 7 and 6, so
    // adding or removing a pair also means changing the loop bound and the divisor of the box
    // width.
    const std::pair<const char*, const char*> l1[] = {
        {"BASE DE CÁLC. DO ICMS", "VBC"},        {"VALOR DO ICMS", "VICMS"},
        {"BASE DE CÁLC. ICMS S.T.", "VBCST"},    {"VALOR DO ICMS SUBST.", "VST"},
        {"V. IMP. IMPORTAÇÃO", "VII"},           {"V. TOT. TRIB.", "VTotTrib"},
        {"V. TOTAL PRODUTOS", "VProd"}};
    const std::pair<const char*, const char*> l2[] = {
        {"VALOR DO FRETE", "VFrete"},  {"VALOR DO SEGURO", "VSeg"}, {"DESCONTO", "VDesc"},
        {"OUTRAS DESPESAS", "VOutro"}, {"VALOR TOTAL IPI", "VIPI"}, {"VALOR TOTAL DA NOTA", "VNF"}};
    const double w1 = W / 7, w2 = W / 6;
    for (int i = 0; i < 7; ++i) Celula(b, i * w1, 3.5, w1, 7, l1[i].first, l1[i].second, THAlign::Right, kMoeda);
    for (int i = 0; i < 6; ++i) {
      auto& c = Celula(b, i * w2, 10.5, w2, 7, l2[i].first, l2[i].second, THAlign::Right, kMoeda);
      // Index 5 is the last entry of l2, the note total, which alone is set in bold. Reordering l2
      // would move the emphasis to another value.
      if (i == 5) c.Font.Bold = true;
    }
  }

  void Transporte(report::TReport& rep) {
    auto& s = rep.AddSection("Transportador");
    TBand& b = s.Detail;
    b.Height = 18;
    Titulo(b, 0, W, "TRANSPORTADOR / VOLUMES TRANSPORTADOS");
    Celula(b, 0, 3.5, W - 145, 7, "NOME / RAZÃO SOCIAL", "XNome");
    Celula(b, W - 145, 3.5, 32, 7, "FRETE", "ModFrete");
    Celula(b, W - 113, 3.5, 25, 7, "CÓDIGO ANTT", "Veiculo.RNTC");
    Celula(b, W - 88, 3.5, 25, 7, "PLACA DO VEÍCULO", "Veiculo.PLACA");
    Celula(b, W - 63, 3.5, 10, 7, "UF", "Veiculo.UF", THAlign::Center);
    Celula(b, W - 53, 3.5, 53, 7, "CNPJ / CPF", "CNPJCPF", THAlign::Center);
    Celula(b, 0, 10.5, W - 118, 7, "ENDEREÇO", "XEnder");
    Celula(b, W - 118, 10.5, 55, 7, "MUNICÍPIO", "XMun");
    Celula(b, W - 63, 10.5, 10, 7, "UF", "UF", THAlign::Center);
    Celula(b, W - 53, 10.5, 53, 7, "INSCRIÇÃO ESTADUAL", "IE");
    // Volumes get their own section because a shipment can list several, each printed as one row,
    // while the carrier block above is a single form.
    auto& v = rep.AddSection("Volumes");
    v.Detail.Height = 7;
    const double w = W / 6;
    Celula(v.Detail, 0, 0, w, 7, "QUANTIDADE", "QVol", THAlign::Right, "###,##0");
    Celula(v.Detail, w, 0, w, 7, "ESPÉCIE", "Esp");
    Celula(v.Detail, 2 * w, 0, w, 7, "MARCA", "Marca");
    Celula(v.Detail, 3 * w, 0, w, 7, "NUMERAÇÃO", "NVol");
    Celula(v.Detail, 4 * w, 0, w, 7, "PESO BRUTO", "PesoB", THAlign::Right, "###,##0.000");
    Celula(v.Detail, 5 * w, 0, W - 5 * w, 7, "PESO LÍQUIDO", "PesoL", THAlign::Right, "###,##0.000");
  }

  // Builds the item table from one list of columns, so header, borders and values share the same x
  // and width and cannot drift apart.
  void Itens(report::TReport& rep) {
    struct TColuna {
      const char* titulo;
      const char* expressao;
      double largura;  // 0: the description takes what is left
      THAlign alinhamento;
    };
    // A vector rather than an array, because the discount column may be inserted below. Order here
    // is print order.
    std::vector<TColuna> colunas = {
        {"CÓDIGO PRODUTO", "CProd", 15, THAlign::Left},
        {"DESCRIÇÃO DO PRODUTO / SERVIÇO", "DescricaoProduto", 0, THAlign::Left},
        {"NCM/SH", "NCM", 14, THAlign::Center},
        {"O/CST", "ORIGEM + CST", 8, THAlign::Center},
        {"CFOP", "CFOP", 8, THAlign::Center},
        {"UN", "Unidade", 8, THAlign::Center},
        {"QUANT.", "Quantidade", 13, THAlign::Right},
        {"VALOR UNIT.", "ValorUnitario", 14, THAlign::Right},
        {"VALOR TOTAL", "VProd", 14, THAlign::Right},
        {"B.CÁLC ICMS", "vBC", 13, THAlign::Right},
        {"VALOR ICMS", "vICMS", 12, THAlign::Right},
        {"VALOR IPI", "vIPI", 11, THAlign::Right},
        {"ALÍQ. ICMS", "pICMS", 9, THAlign::Right},
        {"ALÍQ. IPI", "pIPI", 9, THAlign::Right},
    };
    if (owner->ImprimeDescAcrescItem != nfe::TdfImprimeDescAcrescItem::idaiNunca)
      colunas.insert(colunas.begin() + 9, {"VALOR DESC.", "vDesc", 12, THAlign::Right});
    // The fixed columns add up to 148, or 160 with the discount. With W = 190 the description gets
    // 42 or 30 mm.
    double fixas = 0;
    for (const TColuna& c : colunas) fixas += c.largura;
    auto& s = rep.AddSection("DadosProdutos");
    s.ColumnHeader.Height = 9.5;
    Titulo(s.ColumnHeader, 0, W, "DADOS DOS PRODUTOS / SERVIÇOS");
    s.Detail.Height = 4;
    double x = 0;
    for (const TColuna& c : colunas) {
      // Zero marks the flexible column, and only one column may use it: a second zero would also
      // receive the whole remainder and push the table beyond W.
      const double w = c.largura > 0 ? c.largura : W - fixas;
      s.ColumnHeader.AddBox({x, 3.5, w, 6});
      Texto(s.ColumnHeader, {x, 3.6, w, 5.8}, c.titulo, 5.2, false, THAlign::Center).WordWrap = true;
      auto& caixa = s.Detail.AddBox({x, 0, w, 4});
      // Works together with AutoStretch on the value: when a long description wraps and the row
      // grows, the borders of all its cells follow the band height and stay aligned.
      caixa.StretchToBand = true;
      caixa.PenWidth = 0.1;
      auto& v = Expr(s.Detail, {x, 0, w, 4}, c.expressao, 6.5, false, c.alinhamento);
      v.WordWrap = true;
      v.AutoStretch = true;
      x += w;
    }
  }

  // The unqualified vSERV, vBC and vISS are taken from the ISSQN dataset, so vBC is not the ICMS
  // base that Itens prints under the same name. Only the municipal registration comes from the
  // issuer.
  void Issqn(report::TReport& rep) {
    auto& s = rep.AddSection("ISSQN");
    s.Detail.Height = 11;
    Titulo(s.Detail, 0, W, "CÁLCULO DO ISSQN");
    const double w = W / 4;
    Celula(s.Detail, 0, 3.5, w, 7, "INSCRIÇÃO MUNICIPAL", "Emitente.IM");
    Celula(s.Detail, w, 3.5, w, 7, "VALOR TOTAL DOS SERVIÇOS", "vSERV", THAlign::Right, kMoeda);
    Celula(s.Detail, 2 * w, 3.5, w, 7, "BASE DE CÁLCULO DO ISSQN", "vBC", THAlign::Right, kMoeda);
    Celula(s.Detail, 3 * w, 3.5, W - 3 * w, 7, "VALOR DO ISSQN", "vISS", THAlign::Right, kMoeda);
  }

  // Uses the summary band, so the block follows the items instead of repeating on each page. The
  // notes take 66 percent of the width and the tax authority's box the rest, 125.4 and 64.6 mm
  // when W is 190.
  void DadosAdicionais(report::TReport& rep) {
    TBand& b = rep.Summary;
    b.Height = 32;
    Titulo(b, 0, W, "DADOS ADICIONAIS");
    const double wi = W * 0.66;
    auto& caixa = b.AddBox({0, 3.5, wi, 24});
    // Both frames stretch with the band, so when the notes grow beyond their 21 mm the
    // neighbouring frame keeps the same height.
    caixa.StretchToBand = true;
    Texto(b, {0, 3.5, wi, 2.6}, "INFORMAÇÕES COMPLEMENTARES", kRotulo);
    auto& obs = Expr(b, {0, 6, wi, 21}, "InformacoesAdicionais.OBS", 6.5);
    obs.WordWrap = true;
    obs.AutoStretch = true;
    auto& fisco = b.AddBox({wi, 3.5, W - wi, 24});
    fisco.StretchToBand = true;
    Texto(b, {wi, 3.5, W - wi, 2.6}, "RESERVADO AO FISCO", kRotulo);
    Expr(b, {wi, 6, W - wi, 21}, "InformacoesAdicionais.MensagemSEFAZ", 6.5).WordWrap = true;
    TBand& credito = b.AddChild("Credito");
    credito.Height = 4;
    Expr(credito, {0, 0.5, W, 3}, "Parametros.Sistema + Parametros.Usuario", 5.5, false, THAlign::Right);
    // Counterpart of the test in MontarDANFeA4, which draws the receipt in the title for every
    // other position. The two conditions must stay opposites, otherwise it prints twice or not at
    // all.
    if (owner->PosCanhoto == nfe::TPosRecibo::prRodape) {
      TBand& canhoto = b.AddChild("Canhoto");
      canhoto.Height = 19;
      Canhoto(canhoto, 1);
    }
  }
};

// Shared by portrait and landscape: the orientation only changes the page width, and the blocks
// adapt through W.
void MontarDANFeA4(const TFiscNFeDANFEClass& owner, report::TReport& rep, report::TOrientation orientacao) {
  rep.Name = "DANFE";
  rep.Page = report::TPageSetup::A4(orientacao);
  // A margin of zero or less counts as not set and falls back to the page default, so a zero
  // margin cannot be requested. The result only sets the drawing width; the page margins
  // themselves are not assigned here.
  const double esquerda = owner.MargemEsquerda > 0 ? owner.MargemEsquerda : rep.Page.Margins.Left;
  const double direita = owner.MargemDireita > 0 ? owner.MargemDireita : rep.Page.Margins.Right;
  // Must follow the page setup, since PageWidth depends on the orientation: with margins of 10 it
  // gives 190 upright and 277 in landscape.
  TA4 a4{&owner, rep.Page.PageWidth() - esquerda - direita};
  if (owner.PosCanhoto != nfe::TPosRecibo::prRodape) {
    rep.Title.Height = 19;
    a4.Canhoto(rep.Title, 0);
  }
  // The sections join the report in the order of these calls, so moving a call moves its block on
  // the form.
  a4.Cabecalho(rep);
  a4.Destinatario(rep);
  a4.Local(rep, "LocalRetirada", "INFORMAÇÕES DO LOCAL DE RETIRADA");
  a4.Local(rep, "LocalEntrega", "INFORMAÇÕES DO LOCAL DE ENTREGA");
  // The switches decide whether a section exists at all; a block that is turned off leaves no
  // empty space behind.
  if (owner.ExibeCampoFatura) a4.Fatura(rep);
  // Only the eipQuadro setting adds the payment table; any other value leaves it out.
  if (owner.ExibeCampoDePagamento == nfe::TdfInformacoesDePagamento::eipQuadro) a4.Pagamentos(rep);
  a4.Imposto(rep);
  a4.Transporte(rep);
  a4.Itens(rep);
  if (owner.ExibeDadosISSQN) a4.Issqn(rep);
  a4.DadosAdicionais(rep);
}

// ---- NFC-e on the 80 mm roll

void MontarNFCe(const TFiscDFeDANFeReport& owner, report::TReport& rep) {
  rep.Name = "DANFE NFC-e";
  rep.Page = report::TPageSetup::Roll(80);
  const double esquerda = owner.MargemEsquerda > 0 ? owner.MargemEsquerda : rep.Page.Margins.Left;
  const double direita = owner.MargemDireita > 0 ? owner.MargemDireita : rep.Page.Margins.Right;
  const double W = rep.Page.PageWidth() - esquerda - direita;
  TBand& t = rep.Title;
  // The title carries no content of its own; it is kept almost flat and serves as the parent of
  // the child bands that follow.
  t.Height = 0.1;
  TBand& logo = t.AddChild("ReportTitle1");
  logo.Height = 16;
  // Half of the 30 mm width is taken off the centre: with W = 74 the logo runs from 22 to 52.
  auto& img = logo.AddPicture({W / 2 - 15, 0.5, 30, 15});
  img.Name = "ImgLogo";
  img.DataSet = "Parametros";
  img.FieldName = "LogoCarregado";
  TBand& emit = t.AddChild("Emitente");
  emit.Height = 14;
  Expr(emit, {0, 0, W, 4}, "Emitente.XNome", 8, true, THAlign::Center).WordWrap = true;
  Expr(emit, {0, 4, W, 3}, "'CNPJ: ' + Emitente.CNPJ + '  IE: ' + Emitente.IE", 6.5, false, THAlign::Center);
  auto& end = Expr(emit, {0, 7, W, 7}, "Emitente.DADOS_ENDERECO", 6, false, THAlign::Center);
  end.WordWrap = true;
  end.AutoStretch = true;
  TBand& doc = t.AddChild("Documento");
  doc.Height = 7;
  auto& titulo = Texto(doc, {0, 0.5, W, 6}, "Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica", 7, true,
                       THAlign::Center);
  titulo.WordWrap = true;
  titulo.AutoStretch = true;
  TBand& fiscal = t.AddChild("MensagemFiscal");
  // The whole band depends on the message, so without one the receipt wastes no paper on a blank
  // strip.
  fiscal.PrintWhen = "Identificacao.MensagemFiscal <> ''";
  fiscal.Height = 6;
  auto& mf = Expr(fiscal, {0, 0, W, 6}, "Identificacao.MensagemFiscal", 7, true, THAlign::Center);
  mf.WordWrap = true;
  mf.AutoStretch = true;

  auto& itens = rep.AddSection("DadosProdutos");
  itens.ColumnHeader.Height = 3.5;
  Texto(itens.ColumnHeader, {0, 0, W, 3.5}, "# CÓDIGO DESCRIÇÃO  QTDE UN  VL UNIT  VL TOTAL", 6, true);
  itens.Detail.Height = 6.5;
  // Each item takes two lines: number, code and description on top, then quantity and unit price
  // with the total at the right. Only the top line may wrap.
  auto& desc = Expr(itens.Detail, {0, 0, W, 3}, "Line() + ' ' + CProd + ' ' + DescricaoProduto", 6.5);
  desc.WordWrap = true;
  desc.AutoStretch = true;
  Expr(itens.Detail, {0, 3, W, 3}, "Quantidade + ' ' + Unidade + ' X ' + ValorUnitario", 6.5);
  Expr(itens.Detail, {W - 20, 3, 20, 3}, "VProd", 6.5, false, THAlign::Right);

  auto& totais = rep.AddSection("CalculoImposto");
  TBand& tb = totais.Detail;
  tb.Height = 3.5;
  Texto(tb, {0, 0, W - 20, 3.5}, "Qtde. total de itens", 7);
  Expr(tb, {W - 20, 0, 20, 3.5}, "Parametros.QtdeItens", 7, false, THAlign::Right);
  // Adds one totals line as a child band of the item count. Having a band per line lets each one
  // disappear without leaving a gap. The condition may be empty but not null, since its first
  // character is read; an empty one leaves PrintWhen untouched, so the line is unconditional.
  const auto linha = [&](const char* nome, const char* rotulo, const char* valor, const char* quando, bool negrito) {
    TBand& c = tb.AddChild(nome);
    c.Height = 3.5;
    if (*quando) c.PrintWhen = quando;
    Texto(c, {0, 0, W - 20, 3.5}, rotulo, negrito ? 8 : 7, negrito);
    Expr(c, {W - 20, 0, 20, 3.5}, valor, negrito ? 8 : 7, negrito, THAlign::Right, kMoeda);
  };
  linha("TotalBruto", "Valor total R$", "VProd", "", false);
  linha("Desconto", "Desconto R$", "VDesc", "VDesc > 0", false);
  // Three charges are merged into one line, and the condition tests the same sum: freight of 12
  // and insurance of 3 print as 15, and with all three at zero the line is dropped.
  linha("Acrescimo", "Acréscimos R$", "VOutro + VFrete + VSeg", "VOutro + VFrete + VSeg > 0", false);
  linha("APagar", "Valor a Pagar R$", "ValorApagar", "", true);

  auto& pag = rep.AddSection("Pagamento");
  pag.ColumnHeader.Height = 3.5;
  Texto(pag.ColumnHeader, {0, 0, W - 25, 3.5}, "FORMA DE PAGAMENTO", 7, true);
  Texto(pag.ColumnHeader, {W - 25, 0, 25, 3.5}, "VALOR PAGO R$", 7, true, THAlign::Right);
  pag.Detail.Height = 3.5;
  Expr(pag.Detail, {0, 0, W - 20, 3.5}, "tPag", 7);
  Expr(pag.Detail, {W - 20, 0, 20, 3.5}, "vPag", 7, false, THAlign::Right, kMoeda);

  TBand& r = rep.Summary;
  r.Height = 3.5;
  Texto(r, {0, 0.5, W, 3}, "Consulte pela Chave de Acesso em", 7, true, THAlign::Center);
  TBand& url = r.AddChild("Consulta");
  url.Height = 10;
  Expr(url, {0, 0, W, 3.5}, "Identificacao.URL", 6.5, false, THAlign::Center).WordWrap = true;
  auto& chave = Expr(url, {0, 4, W, 6}, "Identificacao.Chave", 6, false, THAlign::Center);
  chave.WordWrap = true;
  chave.AutoStretch = true;
  TBand& cons = r.AddChild("Consumidor");
  cons.Height = 4;
  auto& c = Expr(cons, {0, 0, W, 4}, "Destinatario.Consumidor", 7, true, THAlign::Center);
  c.WordWrap = true;
  c.AutoStretch = true;
  TBand& id = r.AddChild("Identificacao");
  id.Height = 10;
  Expr(id, {0, 0, W, 3.5}, "'NFC-e nº ' + Identificacao.NNF + ' Série ' + Identificacao.Serie + ' ' + Identificacao.DEmi",
       7, true, THAlign::Center);
  Expr(id, {0, 3.5, W, 3}, "'Protocolo de Autorização: ' + Parametros.nProt", 7, false, THAlign::Center);
  // Without an authorisation date the line shows the text of DescricaoViaEstabelec instead. The
  // null test comes first so that a missing date is not printed as a formatted one.
  Expr(id, {0, 6.5, W, 3},
       "IIf(IsNull(Parametros.dhRecbto), Parametros.DescricaoViaEstabelec, 'Data de Autorização: ' + "
       "FormatDateTime('dd/mm/yyyy hh:nn:ss', Parametros.dhRecbto))",
       7, false, THAlign::Center);
  id.Visible = true;
  TBand& qr = r.AddChild("QrCode");
  qr.Height = 36;
  // No expression is given, so the layout fixes just the place, centred and 34 mm square, and the
  // code's content has to be supplied through the element itself, which the name ImgQrCode
  // identifies.
  auto& codigo = qr.AddBarcode(report::TBarcodeKind::QRCode, {W / 2 - 17, 0.5, 34, 34});
  codigo.Name = "ImgQrCode";
  codigo.QuietZone = 1;
  TBand& trib = r.AddChild("Tributos");
  trib.Height = 6;
  auto& vt = Expr(trib, {0, 0, W, 6},
                  "'Tributos Totais Incidentes (Lei Federal 12.741/2012): R$ ' + FormatFloat('###,###,##0.00', "
                  "CalculoImposto.VTotTrib)",
                  6.5, false, THAlign::Center);
  vt.Name = "ValorTributos";
  vt.WordWrap = true;
  TBand& obs = r.AddChild("Observacoes");
  obs.Height = 4;
  auto& o = Expr(obs, {0, 0, W, 4}, "InformacoesAdicionais.OBS", 6.5);
  o.WordWrap = true;
  o.AutoStretch = true;
  TBand& sistema = r.AddChild("Sistema");
  sistema.Height = 4;
  Expr(sistema, {0, 0.5, W, 3}, "Parametros.Sistema", 6, false, THAlign::Center);
}

// ---- events and voidings (A4)

void MontarEventos(const TFiscDFeDANFeReport& owner, report::TReport& rep) {
  rep.Name = "Eventos";
  rep.Page = report::TPageSetup::A4();
  // The fallback is a literal 10 on each side, giving 190 on upright A4, whereas the DANFE
  // builders fall back to the margins of the page setup.
  const double W = rep.Page.PageWidth() - (owner.MargemEsquerda > 0 ? owner.MargemEsquerda : 10) -
                   (owner.MargemDireita > 0 ? owner.MargemDireita : 10);
  // Starts the variable at N so that the condition of PartesDaNota always has a value to compare.
  // The issuer and recipient block stays out unless the variable is set to S afterwards.
  rep.SetVariable("PossuiNFe", std::string("N"));
  auto& s = rep.AddSection("Eventos");
  TBand& b = s.Detail;
  b.Height = 62;
  b.AddBox({0, 0, W, 14});
  Expr(b, {0, 1, W, 6}, "DescricaoTipoEvento", 12, true, THAlign::Center);
  Texto(b, {0, 7, W, 3}, "Não possui valor fiscal, simples representação do evento indicado abaixo.", 7, false,
        THAlign::Center);
  Texto(b, {0, 10, W, 3}, "CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA", 7, false, THAlign::Center);
  Titulo(b, 15, W, "NOTA FISCAL ELETRÔNICA - NF-e");
  Celula(b, 0, 18.5, 15, 7, "MODELO", "Modelo", THAlign::Center);
  Celula(b, 15, 18.5, 15, 7, "SÉRIE", "Serie", THAlign::Center);
  Celula(b, 30, 18.5, 25, 7, "NÚMERO", "Numero", THAlign::Center);
  Celula(b, 55, 18.5, 25, 7, "MÊS / ANO DA EMISSÃO", "MesAno", THAlign::Center);
  Celula(b, 80, 18.5, W - 80, 7, "CHAVE DE ACESSO", "ChaveAcesso", THAlign::Center);
  // Centred by taking half of 110 off the middle; with W = 190 the bars run from 40 to 150.
  b.AddBarcode(report::TBarcodeKind::Code128, {W / 2 - 55, 26.5, 110, 9}, "Barras").Name = "BarrasChave";
  Titulo(b, 36.5, W, "EVENTO");
  const double w4 = W / 4;
  Celula(b, 0, 40, w4, 7, "ÓRGÃO", "cOrgao", THAlign::Center);
  Celula(b, w4, 40, w4, 7, "AMBIENTE", "tpAmb", THAlign::Center);
  Celula(b, 2 * w4, 40, w4, 7, "DATA E HORA DO EVENTO", "FormatDateTime('dd/mm/yyyy hh:nn:ss', dhEvento)", THAlign::Center);
  Celula(b, 3 * w4, 40, W - 3 * w4, 7, "EVENTO", "TipoEvento + ' - ' + DescEvento", THAlign::Center);
  Celula(b, 0, 47, w4, 7, "SEQUÊNCIA DO EVENTO", "nSeqEvento", THAlign::Center);
  Celula(b, w4, 47, w4, 7, "VERSÃO DO EVENTO", "versaoEvento", THAlign::Center);
  Celula(b, 2 * w4, 47, w4, 7, "PROTOCOLO", "nProt", THAlign::Center);
  Celula(b, 3 * w4, 47, W - 3 * w4, 7, "DATA E HORA DO REGISTRO", "FormatDateTime('dd/mm/yyyy hh:nn:ss', dhRegEvento)",
         THAlign::Center);
  Celula(b, 0, 54, W, 7, "STATUS", "cStat + ' - ' + xMotivo");

  TBand& partes = b.AddChild("PartesDaNota");
  partes.PrintWhen = "PossuiNFe = 'S'";
  partes.Height = 25;
  Titulo(partes, 0.5, W, "EMITENTE");
  Celula(partes, 0, 4, W - 45, 7, "NOME / RAZÃO SOCIAL", "Emitente.XNome");
  Celula(partes, W - 45, 4, 45, 7, "CNPJ", "Emitente.CNPJ", THAlign::Center);
  Titulo(partes, 11.5, W, "DESTINATÁRIO / REMETENTE");
  Celula(partes, 0, 15, W - 45, 7, "NOME / RAZÃO SOCIAL", "Destinatario.XNome");
  Celula(partes, W - 45, 15, 45, 7, "CNPJ / CPF", "Destinatario.CNPJCPF", THAlign::Center);

  // Adds an optional text block whose visibility hangs on the same field that it prints. Passing
  // xJust gives the condition not IsNull(xJust). The test is for null, so a field that is present
  // but blank still opens its block.
  const auto bloco = [&](const char* nome, const char* titulo, const char* campo) {
    TBand& c = b.AddChild(nome);
    // The std::string at the front is needed because two C string literals and pointers cannot be
    // joined with a plus.
    c.PrintWhen = std::string("not IsNull(") + campo + ")";
    c.Height = 12;
    Titulo(c, 0.5, W, titulo);
    auto& caixa = c.AddBox({0, 4, W, 8});
    // The frame follows the band and the text stretches it, so a correction of many lines stays
    // inside its border.
    caixa.StretchToBand = true;
    auto& t = Expr(c, {0, 4, W, 8}, campo, 8);
    t.WordWrap = true;
    t.AutoStretch = true;
  };
  bloco("CondicoesDeUso", "CONDIÇÕES DE USO", "xCondUso");
  bloco("Correcao", "CORREÇÃO", "xCorrecao");
  bloco("Justificativa", "JUSTIFICATIVA", "xJust");
  rep.PageFooter.Height = 4;
  Expr(rep.PageFooter, {0, 0.5, W, 3}, "Parametros.Sistema", 6, false, THAlign::Right);
}

// Has the same structure as the event sheet, but for a voided range of numbers, with the
// justification as its only optional block.
void MontarInutilizacao(const TFiscDFeDANFeReport& owner, report::TReport& rep) {
  rep.Name = "Inutilização";
  rep.Page = report::TPageSetup::A4();
  const double W = rep.Page.PageWidth() - (owner.MargemEsquerda > 0 ? owner.MargemEsquerda : 10) -
                   (owner.MargemDireita > 0 ? owner.MargemDireita : 10);
  auto& s = rep.AddSection("Inutilizacao");
  TBand& b = s.Detail;
  b.Height = 52;
  b.AddBox({0, 0, W, 14});
  Texto(b, {0, 1, W, 6}, "INUTILIZAÇÃO DE NUMERAÇÃO DA NF-e", 12, true, THAlign::Center);
  Texto(b, {0, 7, W, 3}, "Não possui valor fiscal, simples representação do fato indicado abaixo.", 7, false,
        THAlign::Center);
  Texto(b, {0, 10, W, 3}, "CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA", 7, false, THAlign::Center);
  Titulo(b, 15, W, "INUTILIZAÇÃO");
  const double w4 = W / 4;
  Celula(b, 0, 18.5, 2 * w4, 7, "IDENTIFICAÇÃO", "ID");
  Celula(b, 2 * w4, 18.5, w4, 7, "CNPJ", "CNPJ", THAlign::Center);
  Celula(b, 3 * w4, 18.5, W - 3 * w4, 7, "ÓRGÃO", "cUF", THAlign::Center);
  Celula(b, 0, 25.5, w4, 7, "AMBIENTE", "TpAmb", THAlign::Center);
  // The second row mixes quarter and half-quarter boxes: with W = 190 a quarter is 47.5, so year,
  // model and series take 23.75 each and the number range starts at 118.75 and fills the remaining
  // 71.25.
  Celula(b, w4, 25.5, w4 / 2, 7, "ANO", "Ano", THAlign::Center);
  Celula(b, 1.5 * w4, 25.5, w4 / 2, 7, "MODELO", "Modelo", THAlign::Center);
  Celula(b, 2 * w4, 25.5, w4 / 2, 7, "SÉRIE", "Serie", THAlign::Center);
  // The first and last voided numbers are joined into one text, for example 10 a 15.
  Celula(b, 2.5 * w4, 25.5, W - 2.5 * w4, 7, "NUMERAÇÃO INUTILIZADA", "nNFIni + ' a ' + nNFFin", THAlign::Center);
  Celula(b, 0, 32.5, 2 * w4, 7, "STATUS", "cStat + ' - ' + xMotivo");
  Celula(b, 2 * w4, 32.5, w4, 7, "PROTOCOLO", "nProt", THAlign::Center);
  Celula(b, 3 * w4, 32.5, W - 3 * w4, 7, "DATA E HORA DO REGISTRO", "FormatDateTime('dd/mm/yyyy hh:nn:ss', dhRecbto)",
         THAlign::Center);
  Celula(b, 0, 39.5, w4, 7, "VERSÃO", "versao", THAlign::Center);
  Celula(b, w4, 39.5, W - w4, 7, "VERSÃO DO APLICATIVO", "verAplic");
  TBand& j = b.AddChild("Justificativa");
  // Tests the trimmed text, so a justification made only of blanks is left out too.
  j.PrintWhen = "Trim(xJust) <> ''";
  j.Height = 12;
  Titulo(j, 0.5, W, "JUSTIFICATIVA");
  auto& caixa = j.AddBox({0, 4, W, 8});
  caixa.StretchToBand = true;
  auto& t = Expr(j, {0, 4, W, 8}, "xJust", 8);
  t.WordWrap = true;
  t.AutoStretch = true;
  rep.PageFooter.Height = 4;
  Expr(rep.PageFooter, {0, 0.5, W, 3}, "Parametros.Sistema + Parametros.Usuario", 6, false, THAlign::Right);
}

}  // namespace

// Compares the name with each known layout through SameText, which ignores case as in the Delphi
// runtime, and returns the first match. An empty or unknown name gives Nenhum rather than an
// error, so callers can test for it.
TLayout LayoutDoNome(const std::string& nome) {
  const std::pair<const char*, TLayout> nomes[] = {
      {kLayoutDANFeRetrato, TLayout::DANFeRetrato}, {kLayoutDANFePaisagem, TLayout::DANFePaisagem},
      {kLayoutDANFeNFCe, TLayout::DANFeNFCe},       {kLayoutEventos, TLayout::Eventos},
      {kLayoutInutilizacao, TLayout::Inutilizacao}};
  for (const auto& [n, l] : nomes)
    if (rtl::SameText(n, nome)) return l;
  return TLayout::Nenhum;
}

// Expects an unfilled report: the builders add sections and child bands without removing what is
// already there, so a second call on the same report would duplicate blocks.
void MontarLayout(TLayout layout, const TFiscDFeDANFeReport& owner, report::TReport& rep) {
  static const TFiscNFeDANFEClass kPadraoA4;  // the A4 switches of an owner that has none
  // The pointer form of the cast gives null when the owner is another kind of report, where the
  // reference form would throw. Only the A4 layouts need this type; the others work with the base
  // owner.
  const auto* a4 = dynamic_cast<const TFiscNFeDANFEClass*>(&owner);
  switch (layout) {
    case TLayout::DANFeRetrato: MontarDANFeA4(a4 ? *a4 : kPadraoA4, rep, report::TOrientation::Portrait); break;
    case TLayout::DANFePaisagem: MontarDANFeA4(a4 ? *a4 : kPadraoA4, rep, report::TOrientation::Landscape); break;
    case TLayout::DANFeNFCe: MontarNFCe(owner, rep); break;
    case TLayout::Eventos: MontarEventos(owner, rep); break;
    case TLayout::Inutilizacao: MontarInutilizacao(owner, rep); break;
    // Leaves the report exactly as it was received, which is how an unrecognised name from
    // LayoutDoNome ends.
    case TLayout::Nenhum: break;
  }
}

}  // namespace danfe
