/*
 * Reads orders, transfers and the company's data from the database and lays them out as printable
 * documents. The Ler functions fill plain structures, the Preparar functions build a report from
 * such structures without touching the database, and LinhasFormContinuo turns the order structure
 * into fixed lines of text instead. The reports share one pattern: rows go into a memory source
 * under a name, the title band gets the head, a section of the same name gets the item line, the
 * summary band gets the totals, and Prepare() comes last.
 */
#include "sales/DocumentosPedido.h"

#include <filesystem>

#include "core/dm.h"
#include "danfe/base/Formatos.h"
#include "platform/db/Query.h"
#include "platform/report/MemoryDataSource.h"
#include "platform/report/Report.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "sales/dmpedido.h"

namespace sales {

namespace {

constexpr const char* kMoeda = "###,###,##0.00";
// Page width that the blocks below are laid out to; the rightmost columns end at 190 by their own
// figures, so a change here alone does not move them.
constexpr double kLargura = 190;

// Adds a text element with its font.
report::TTextElement& Texto(report::TBand& banda, report::TRect onde, const std::string& texto, double tamanho = 9,
                            bool negrito = false) {
  // The reference is to the element inside the band, so callers can go on changing it, as Direita
  // does with the alignment.
  report::TTextElement& e = banda.AddText(onde, texto);
  e.Font.Size = tamanho;
  e.Font.Bold = negrito;
  return e;
}

// " Email: " and the address, or nothing when there is no address: a label
// is never printed empty.
std::string Email(const char* rotulo, const std::string& email) {
  // An address of blanks counts as none; the trimmed text serves the test and the address is
  // printed as it came.
  return rtl::Trim(email).empty() ? std::string() : rotulo + email;
}

// The company block of every document: name, address, town, contact and,
// unless hidden, the registration line.
double BlocoEmpresa(report::TBand& banda, double y, const TEmpresaDocumento& e, bool registro,
                    const std::string& nome) {
  Texto(banda, {0, y, kLargura, 6}, nome, 11, true);
  Texto(banda, {0, y + 6, kLargura, 5}, e.Endereco + ", " + e.Numero + " " + e.Complemento);
  Texto(banda, {0, y + 11, kLargura, 5}, e.Bairro + " " + e.Cidade + " - " + e.Uf + " " + e.Cep);
  Texto(banda, {0, y + 16, kLargura, 5}, "Fone: " + e.Fone + Email(" Email: ", e.Email));
  // A hidden registration line is added with no text, so the block keeps its height and what
  // follows does not move.
  Texto(banda, {0, y + 21, kLargura, 5}, registro ? "CNPJ: " + e.Cnpj + "  Insc. " + e.Ie : std::string());
  // Five lines end at y + 26, and the next block starts 1 below.
  return y + 27;
}

// Pads with zeros to ten digits: 123 becomes "0000000123".
std::string Dez(std::int64_t numero) { return rtl::FormatFloat("0000000000", static_cast<double>(numero)); }

std::string Moeda(rtl::Currency valor) { return rtl::FormatFloat(kMoeda, valor.ToDouble()); }

report::TTextElement& Direita(report::TTextElement& e) {
  e.HAlign = report::THAlign::Right;
  return e;
}

// The head of the sales document and the service order: logo, title, the
// issuer and the addressee; returns where the head ends.
double CabecalhoPedido(report::TBand& banda, const TEmpresaDocumento& e, const TDocumentoPedido& p,
                       const TOpcoesDocumento& o, bool contatoCompleto) {
  // A logo path that does not exist is passed over. The picture starts at 160, and the title and
  // the number end at 158 to leave it room.
  if (!o.Logo.empty() && std::filesystem::exists(o.Logo)) banda.AddPicture({160, 0, 30, 18}).FileName = o.Logo;
  Texto(banda, {0, 0, 158, 7}, TituloDocumento(p.TipoPedido), 12, true);
  Texto(banda, {0, 7, 158, 5}, "Nº " + Dez(p.ID), 10, true);
  double y = 13;
  if (contatoCompleto) {
    Texto(banda, {0, y, kLargura, 5},
          "NÃO É DOCUMENTO FISCAL - NÃO É VÁLIDO COMO RECIBO DE GARANTIA DE MERCADORIA - NÃO COMPROVA PAGAMENTO", 7);
    y += 5;
  }
  Texto(banda, {0, y, kLargura, 4}, "Identificação do Estabelecimento Emitente", 7);
  // The name line carries the CNPJ, so it is printed even when the registration line is hidden.
  y = BlocoEmpresa(banda, y + 4, e, !o.OcultarRegistro,
                   rtl::Utf8Left(e.RazaoSocial, 50) + " - CNPJ: " + e.Cnpj);
  Texto(banda, {0, y, kLargura, 4}, "Identificação do Destinatário", 7);
  Texto(banda, {0, y + 4, kLargura, 5},
        "CÓDIGO: " + std::to_string(p.Cliente) + " - CPF/CNPJ: " + p.CpfCnpj + " " + p.Nome);
  if (contatoCompleto) {
    Texto(banda, {0, y + 9, kLargura, 5}, "ENDEREÇO: " + p.Endereco + ", Nº " + p.Numero + " - " + p.Complemento);
    Texto(banda, {0, y + 14, kLargura, 5}, "FONES: " + p.Fone1 + " / " + p.Fone2 + Email(" EMAIL: ", p.Email));
    Texto(banda, {0, y + 19, kLargura, 5}, p.Cidade + " - " + p.Uf + " CEP: " + p.Cep);
    // With the full contact the head ends at 74: the warning moves y from 13 to 18, the company
    // block runs from 22 to 49, and 25 are added. Without it the figures are 13, 17, 44 and 59.
    return y + 25;
  }
  Texto(banda, {0, y + 9, kLargura, 5}, "FONE: " + danfe::FormatarFoneComMascara(p.Fone1));
  return y + 15;
}

// The seller's column takes this much from the description's, so that its
// title "Vend." fits.
double RecuoDoVendedor(bool vendedor) { return vendedor ? 4 : 0; }

// The column titles of the item lines; prices only when shown.
void TitulosItens(report::TBand& banda, double y, bool valores, bool vendedor) {
  // With the seller shown, the description shrinks from 88 to 84, the columns after it move 4 to
  // the left, and the seller's own column runs from 180 to 190.
  const double r = RecuoDoVendedor(vendedor);
  Texto(banda, {0, y, 20, 5}, "Código", 8, true);
  Texto(banda, {20, y, 88 - r, 5}, "Descrição", 8, true);
  if (valores) {
    Direita(Texto(banda, {108 - r, y, 22, 5}, "Preço", 8, true));
    Direita(Texto(banda, {130 - r, y, 18, 5}, "Desc.", 8, true));
  }
  Direita(Texto(banda, {148 - r, y, 14, 5}, "Qtd", 8, true));
  if (valores) Direita(Texto(banda, {162 - r, y, 22, 5}, "Total", 8, true));
  if (vendedor) Direita(Texto(banda, {184 - r, y, 6 + r, 5}, "Vend.", 8, true));
  banda.AddLine({0, y + 5.5, kLargura, 0});
}

std::unique_ptr<report::TMemoryDataSource> LinhasDoPedido(const TDocumentoPedido& p) {
  // The order of these names must match the order of the values in AddRow; the report finds the
  // columns by these names.
  auto linhas = std::make_unique<report::TMemoryDataSource>(std::vector<std::string>{
      "ID_PRODUTO", "DESCRICAO", "QTD", "VALOR", "VDESCONTO", "TOTALBRUTO", "TOTAL", "TIPO_PRODUTO", "GRUPO",
      "VENDEDOR"});
  for (const TDocumentoPedido::TLinha& l : p.Linhas) {
    // The first match wins: type 3 is "Serviço" in every document, and in an "O" each other type
    // is "Peças", so "GRADE" appears for type 6 outside an "O".
    const std::string grupo = l.TipoProduto == 3   ? "Serviço"
                              : p.TipoPedido == "O" ? "Peças"
                              : l.TipoProduto == 6  ? "GRADE"
                                                    : "PRODUTOS";
    linhas->AddRow({l.Produto, l.Descricao, l.Qtd, l.Valor.ToDouble(), l.Desconto.ToDouble(), l.TotalBruto.ToDouble(),
                    l.Total.ToDouble(), static_cast<std::int64_t>(l.TipoProduto), grupo,
                    rtl::PadLeft(std::to_string(l.Vendedor), 3, '0')});
  }
  return linhas;
}

// One item line; prices only when shown.
void LinhaItem(report::TBand& banda, bool valores, bool vendedor, const char* total) {
  // Positions and widths repeat those of TitulosItens; the two must be changed together or the
  // figures no longer stand under their titles.
  const double r = RecuoDoVendedor(vendedor);
  banda.Height = 5;
  banda.AddField({0, 0, 20, 5}, "ID_PRODUTO").Font.Size = 8;
  banda.AddField({20, 0, 88 - r, 5}, "DESCRICAO").Font.Size = 8;
  if (valores) {
    auto& valor = banda.AddField({108 - r, 0, 22, 5}, "VALOR", kMoeda);
    valor.HAlign = report::THAlign::Right;
    valor.Font.Size = 8;
    auto& desconto = banda.AddField({130 - r, 0, 18, 5}, "VDESCONTO", kMoeda);
    desconto.HAlign = report::THAlign::Right;
    desconto.Font.Size = 8;
  }
  auto& qtd = banda.AddField({148 - r, 0, 14, 5}, "QTD", "0.###");
  qtd.HAlign = report::THAlign::Right;
  qtd.Font.Size = 8;
  // `total` names the column to print: PrepararRelPedido passes "TOTALBRUTO", before the discount,
  // and PrepararRelOS passes "TOTAL".
  if (valores) {
    auto& t = banda.AddField({162 - r, 0, 22, 5}, total, kMoeda);
    t.HAlign = report::THAlign::Right;
    t.Font.Size = 8;
  }
  if (vendedor) {
    auto& v = banda.AddField({184 - r, 0, 6 + r, 5}, "VENDEDOR");
    v.HAlign = report::THAlign::Right;
    v.Font.Size = 8;
  }
}

std::string DataPorExtenso(rtl::TDateTime quando) {
  return rtl::FormatDateTime("dd \"de\" mmmm \"de\" yyyy hh:nn:ss", quando);
}

}  // namespace

std::string TituloDocumento(const std::string& tipoPedido) {
  if (tipoPedido == "O") return "DOCUMENTO AUXILIAR DE VENDA - DAV-OS";
  if (tipoPedido == "D") return "DOCUMENTO AUXILIAR DE VENDA - DAV";
  return "DOCUMENTO AUXILIAR DE VENDA - PEDIDO";
}

TDocumentoPedido LerDocumentoPedido(Tdmpedido& pedido, std::int64_t id, const std::string& tipoPedido) {
  core::Tdm& dm = pedido.Dm();
  TDocumentoPedido d;
  d.ID = id;
  d.TipoPedido = tipoPedido;
  db::TQuery cabecalho(dm.RESTDataBase);
  cabecalho.SetSQL("SELECT * FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = :TIPO");
  cabecalho.ParamByName("ID").SetAsInteger(id);
  cabecalho.ParamByName("TIPO").SetAsString(tipoPedido);
  cabecalho.Open();
  // An order not found comes back with its number and type and nothing else, without an exception.
  if (cabecalho.IsEmpty()) return d;
  const auto texto = [&cabecalho](const char* campo) { return cabecalho.FieldByName(campo).AsString(); };
  d.Cliente = cabecalho.FieldByName("ID_CLIENTE").AsInteger();
  d.CpfCnpj = texto("CPF_CNPJ");
  d.Nome = texto("NOME");
  d.Endereco = texto("ENDERECO");
  d.Numero = texto("NUMERO");
  d.Complemento = texto("COMPLEMENTO");
  d.Bairro = texto("BAIRRO");
  d.Cidade = texto("CIDADE");
  d.Uf = texto("UF");
  d.Cep = texto("CEP");
  d.Fone1 = texto("FONE1");
  d.Fone2 = texto("FONE2");
  d.Email = texto("EMAIL");
  d.Placa = texto("PLACA");
  d.Km = texto("KM");
  d.Marca = texto("MARCA");
  d.Modelo = texto("MODELO");
  d.Ano = texto("ANO");
  d.Renavan = texto("RENAVAN");
  d.Equipamento = texto("SERIAL_CUPOM");
  d.SerieEquipamento = texto("MARCA_CUPOM");
  d.AnoEquipamento = texto("MODELO_CUPOM");
  d.Obs = texto("OBS");
  d.Cadastro = cabecalho.FieldByName("DATA_CADASTRO").AsDateTime();
  d.Validade = cabecalho.FieldByName("DT_VALIDADE").AsDateTime();
  const db::TParamValues chave = {{"ID", id}, {"TIPO", tipoPedido}};
  // Lines paid as VALE are not counted as received; a payment without a description is, thanks to
  // the COALESCE.
  d.ValorPago = rtl::Currency::FromDouble(
      dm.RESTDataBase.StatementConnection()
          .ExecScalar("SELECT COALESCE(SUM(VALOR), 0) FROM QX_PEDIDO_FPG WHERE ID = :ID AND TIPO_PEDIDO = :TIPO AND "
                      "COALESCE(DESCRICAO, '') <> 'VALE'",
                      chave)
          .AsFloat());

  db::TQuery linhas(dm.RESTDataBase);
  // The sort by TIPO_PRODUTO comes first because PrepararRelOS groups by it; rows out of order
  // would split a group. The LEFT JOIN keeps lines whose product is not in PRODUTOS.
  linhas.SetSQL("SELECT I.ID_PRODUTO, I.DESCRICAO, I.DESCRICAO_ADIC, P.REFERENCIA, I.QTD, I.VALOR, I.TOTAL, "
                "COALESCE(I.DESCONTO, 0) + COALESCE(I.DESCONTO_RAT, 0) AS VDESCONTO, I.TIPO_PRODUTO, I.ID_VENDEDOR "
                "FROM QX_PEDIDO_ITEM I LEFT JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO "
                "WHERE I.ID = :ID AND I.TIPO_PEDIDO = :TIPO AND I.CANCELADO = 'N' ORDER BY I.TIPO_PRODUTO, I.ITEM");
  linhas.ParamByName("ID").SetAsInteger(id);
  linhas.ParamByName("TIPO").SetAsString(tipoPedido);
  linhas.Open();
  for (; !linhas.Eof(); linhas.Next()) {
    TDocumentoPedido::TLinha l;
    l.Produto = linhas.FieldByName("ID_PRODUTO").AsInteger();
    // Reference, description and extra text are joined with blanks, and Trim removes the ones left
    // at the ends when a part is empty. LinhasFormContinuo uses the bare Texto below instead.
    l.Descricao = rtl::Trim(linhas.FieldByName("REFERENCIA").AsString() + " " +
                            linhas.FieldByName("DESCRICAO").AsString() + " " +
                            linhas.FieldByName("DESCRICAO_ADIC").AsString());
    l.Texto = linhas.FieldByName("DESCRICAO").AsString();
    l.Qtd = linhas.FieldByName("QTD").AsFloat();
    l.Valor = linhas.FieldByName("VALOR").AsCurrency();
    l.Desconto = linhas.FieldByName("VDESCONTO").AsCurrency();
    // Worked out here, as quantity times price before the discount: 3 at 2.50 gives 7.50. Total
    // below is read from the row as stored.
    l.TotalBruto = rtl::Currency::FromDouble(l.Qtd * l.Valor.ToDouble());
    l.Total = linhas.FieldByName("TOTAL").AsCurrency();
    l.TipoProduto = static_cast<int>(linhas.FieldByName("TIPO_PRODUTO").AsInteger());
    l.Vendedor = linhas.FieldByName("ID_VENDEDOR").AsInteger();
    d.Linhas.push_back(l);
  }
  // The document names one seller, the one of the last line in the sort order; the test guards
  // back() against an empty list.
  if (!d.Linhas.empty()) d.Vendedor = pedido.GetVendedor(d.Linhas.back().Vendedor);
  return d;
}

report::TPreparedReport PrepararRelPedido(const TEmpresaDocumento& empresa, const TDocumentoPedido& pedido,
                                          const TOpcoesDocumento& opcoes) {
  report::TReport rel;
  rel.Name = "RelPedido";
  rel.Info.Title = TituloDocumento(pedido.TipoPedido);
  // The section further down finds its rows by this name, so both must stay the same.
  rel.AddDataSet("sqlRelOS", LinhasDoPedido(pedido));
  report::TBand& cabecalho = rel.Title;
  const double y = CabecalhoPedido(cabecalho, empresa, pedido, opcoes, true);
  TitulosItens(cabecalho, y, true, false);
  cabecalho.Height = y + 6;
  LinhaItem(rel.AddSection("sqlRelOS").Detail, true, false, "TOTALBRUTO");

  rtl::Currency bruto, desconto, total;
  for (const TDocumentoPedido::TLinha& l : pedido.Linhas) {
    bruto += l.TotalBruto;
    desconto += l.Desconto;
    total += l.Total;
  }
  report::TBand& resumo = rel.Summary;
  resumo.AddLine({0, 1, kLargura, 0});
  // The amount still due: what the lines come to, less what was received.
  Texto(resumo, {110, 2, 50, 6}, "TOTAL", 10, true);
  // With lines of 100 and 30 received, 70 is printed here; SUB TOTAL below it starts from the
  // gross amounts instead.
  Direita(Texto(resumo, {160, 2, 30, 6}, Moeda(total - pedido.ValorPago), 10, true));
  // Running position of the lines from here on. Without a receipt it ends at 20 and the band is 51
  // high; with one it ends at 25 and the band is 56.
  double r = 8;
  const auto valor = [&](const std::string& rotulo, rtl::Currency v) {
    Texto(resumo, {110, r, 50, 5}, rotulo, 9);
    Direita(Texto(resumo, {160, r, 30, 5}, Moeda(v), 9));
    r += 5;
  };
  valor("SUB TOTAL", bruto);
  valor("DESCONTO", desconto);
  if (pedido.ValorPago > rtl::Currency()) valor("RECEBIMENTO", pedido.ValorPago);
  r += 2;
  Texto(resumo, {0, r, kLargura, 5}, "Vendedor: " + pedido.Vendedor);
  Texto(resumo, {0, r + 5, kLargura, 5}, "OBS: " + pedido.Obs);
  Texto(resumo, {0, r + 10, kLargura, 5}, "Condição de Pagamento");
  Texto(resumo, {0, r + 15, kLargura, 5}, "É VEDADA A AUTENTICAÇÃO DESTE DOCUMENTO", 8, true);
  Texto(resumo, {0, r + 20, kLargura, 5}, DataPorExtenso(opcoes.Impressao), 8);
  // Room for this line is kept in the height whether or not it is printed.
  if (opcoes.Validade)
    Texto(resumo, {0, r + 25, kLargura, 5}, "Validade deste Documento: " + rtl::DateToStr(pedido.Validade), 8);
  resumo.Height = r + 31;
  return rel.Prepare();
}

report::TPreparedReport PrepararRelOS(const TEmpresaDocumento& empresa, const TDocumentoPedido& pedido,
                                      const TOpcoesDocumento& opcoes) {
  report::TReport rel;
  rel.Name = "RelOS";
  rel.Info.Title = TituloDocumento(pedido.TipoPedido);
  rel.AddDataSet("sqlRelOS", LinhasDoPedido(pedido));
  report::TBand& cabecalho = rel.Title;
  // Without the full contact, the head leaves out the warning and the addressee's address and has
  // one telephone.
  double y = CabecalhoPedido(cabecalho, empresa, pedido, opcoes, false);
  Texto(cabecalho, {0, y, kLargura, 5},
        "Placa: " + pedido.Placa + "   KM: " + pedido.Km + "   Marca: " + pedido.Marca + "   MODELO: " +
            pedido.Modelo + "   ANO: " + pedido.Ano + "   RENAVAM: " + pedido.Renavan);
  Texto(cabecalho, {0, y + 5, kLargura, 5},
        "Equipamento: " + pedido.Equipamento + "   Nº Série Equip.: " + pedido.SerieEquipamento +
            "   Ano Equip.: " + pedido.AnoEquipamento);
  cabecalho.Height = y + 11;

  report::TSection& itens = rel.AddSection("sqlRelOS");
  // A group opens when TIPO_PRODUTO changes, not when the text GRUPO does, so two types that both
  // read "Peças" stand under separate heads.
  report::TGroup& grupo = itens.AddGroup("TIPO_PRODUTO");
  // The group's name takes the first 6; the titles start at 6 and their rule lies at 11.5.
  grupo.Header.Height = 12;
  grupo.Header.AddField({0, 0, kLargura, 6}, "GRUPO").Font.Bold = true;
  TitulosItens(grupo.Header, 6, opcoes.Valores, true);
  LinhaItem(itens.Detail, opcoes.Valores, true, "TOTAL");
  if (opcoes.Valores) {
    grupo.Footer.Height = 6;
    // 146 plus 34 ends at 180, the right edge of the item line's total column, which is 158 plus
    // 22.
    auto& soma = grupo.Footer.AddExpression({150 - RecuoDoVendedor(true), 0, 34, 6}, "Sum(TOTAL)", kMoeda);
    soma.HAlign = report::THAlign::Right;
    soma.Font.Bold = true;
  }

  rtl::Currency total;
  // The grand total is summed here over the lines, apart from the Sum(TOTAL) of each group's
  // footer.
  for (const TDocumentoPedido::TLinha& l : pedido.Linhas) total += l.Total;
  report::TBand& resumo = rel.Summary;
  resumo.AddLine({0, 1, kLargura, 0});
  if (opcoes.Valores) {
    Texto(resumo, {110, 2, 50, 6}, "TOTAL GERAL", 10, true);
    Direita(Texto(resumo, {160, 2, 30, 6}, Moeda(total), 10, true));
  }
  Texto(resumo, {0, 9, kLargura, 5}, "É VEDADA A AUTENTICAÇÃO DESTE DOCUMENTO", 8, true);
  Texto(resumo, {0, 14, kLargura, 5}, "OBS: " + pedido.Obs);
  Texto(resumo, {0, 19, kLargura, 5}, DataPorExtenso(opcoes.Impressao), 8);
  Texto(resumo, {0, 24, kLargura, 5},
        "DATA DO LANÇAMENTO DA OS: " + rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", pedido.Cadastro), 8);
  if (opcoes.Validade)
    Texto(resumo, {0, 29, kLargura, 5}, "Validade deste documento: " + rtl::DateToStr(pedido.Validade), 8);
  // Fixed, as the positions do not depend on the options; the last line ends at 34.
  resumo.Height = 36;
  return rel.Prepare();
}

// Builds pages of 33 lines: 9 of head, 10 of items and 14 of footer. The blank lines are part of
// the count, and dropping one shifts what follows it.
std::vector<std::string> LinhasFormContinuo(const TDocumentoPedido& p) {
  constexpr int kItensPorPagina = 10;
  const auto espacos = [](std::size_t n) { return std::string(n, ' '); };
  std::vector<std::string> texto;
  const auto cabecalho = [&] {
    for (const std::string& linha :
         {p.Nome, p.Endereco, rtl::PadRight(p.Bairro, 30) + " " + rtl::PadRight(p.Cidade, 22) + espacos(4) + p.Uf,
          p.CpfCnpj, p.Fone1})
      texto.push_back(espacos(42) + linha);
    texto.push_back("");
    texto.push_back(espacos(9) + rtl::PadRight(std::to_string(p.ID), 8) + espacos(26) +
                    rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", p.Cadastro));
    texto.push_back("");
    texto.push_back("");
  };
  // Kept outside the page loop and never set back, so each page's footer shows the total up to
  // that page, and the last one the whole.
  rtl::Currency total;
  const auto rodape = [&] {
    const std::string soma = rtl::FormatFloat(kMoeda, total.ToDouble());
    texto.insert(texto.end(), 2, "");
    texto.push_back(espacos(14) + rtl::PadRight(p.Modelo, 33) + rtl::PadRight(p.Placa, 17) + rtl::PadRight(p.Ano, 31) +
                    soma);
    texto.insert(texto.end(), 3, "");
    texto.push_back(espacos(95) + soma);
    texto.insert(texto.end(), 7, "");
  };
  cabecalho();
  // An order without items gives the head alone, without a footer.
  if (p.Linhas.empty()) return texto;
  int naPagina = 0;
  for (std::size_t i = 0; i < p.Linhas.size(); ++i) {
    const TDocumentoPedido::TLinha& l = p.Linhas[i];
    texto.push_back(espacos(6) + rtl::PadLeft(std::to_string(l.Produto), 7, '0') + espacos(4) +
                    rtl::PadRight(l.Texto, 55) + " " + rtl::PadRight(rtl::FloatToStr(l.Qtd), 2) + espacos(5) +
                    rtl::PadRight(rtl::FloatToStr(l.Valor.ToDouble()), 8) + espacos(10) +
                    rtl::FloatToStr(l.Total.ToDouble()));
    total += l.Total;
    if (++naPagina < kItensPorPagina) continue;
    rodape();
    naPagina = 0;
    // The next head is written only if items are left, so 10 items give one page and no empty
    // second one.
    if (i + 1 < p.Linhas.size()) cabecalho();
  }
  // Fills a short page up to 10 items so that the footer falls at the same height. With 12 items
  // the second page has 2 items and 8 blank lines, and the whole text has 66 lines.
  if (naPagina > 0) {
    texto.insert(texto.end(), static_cast<std::size_t>(kItensPorPagina - naPagina), "");
    rodape();
  }
  return texto;
}

TDocumentoTransf LerTransferencia(core::Tdm& dm, std::int64_t numero) {
  TDocumentoTransf t;
  t.Numero = numero;
  db::TQuery linhas(dm.RESTDataBase);
  linhas.SetSQL("SELECT * FROM PRODUTOS_TRANSF WHERE N_PEDIDO = :PEDIDO ORDER BY ID_PRODUTO");
  linhas.ParamByName("PEDIDO").SetAsInteger(numero);
  linhas.Open();
  for (; !linhas.Eof(); linhas.Next()) {
    // Date, origin and destination are taken from the first row alone; with no rows they keep
    // their defaults.
    if (t.Linhas.empty()) {
      t.Data = linhas.FieldByName("DATA").AsDateTime();
      t.Origem = linhas.FieldByName("ORIGEM").AsString();
      t.Destino = rtl::Trim(linhas.FieldByName("DESTINO").AsString());
    }
    TDocumentoTransf::TLinha l;
    l.Produto = linhas.FieldByName("ID_PRODUTO").AsInteger();
    l.Descricao = linhas.FieldByName("DESCRICAO").AsString();
    l.Qtd = linhas.FieldByName("QTD_TRANSF").AsFloat();
    l.Custo = linhas.FieldByName("V_CUSTO").AsCurrency();
    l.Venda = linhas.FieldByName("V_VENDA").AsCurrency();
    // The total is at cost, not at the sale price: 4 at a cost of 2.50 gives 10.00. The note
    // printed in the summary of PrepararRelTransf says the same.
    l.Total = rtl::Currency::FromDouble(l.Qtd * l.Custo.ToDouble());
    t.Linhas.push_back(l);
  }
  return t;
}

report::TPreparedReport PrepararRelTransf(const TEmpresaDocumento& empresa, const TDocumentoTransf& transf,
                                          const TOpcoesDocumento& opcoes) {
  report::TReport rel;
  rel.Name = "RelTransf";
  rel.Info.Title = "NOTA DE TRANSFERÊNCIA DE PRODUTOS";
  auto linhas = std::make_unique<report::TMemoryDataSource>(
      std::vector<std::string>{"ID_PRODUTO", "DESCRICAO", "QTD_TRANSF", "V_CUSTO", "V_VENDA", "TOTAL"});
  rtl::Currency total;
  for (const TDocumentoTransf::TLinha& l : transf.Linhas) {
    linhas->AddRow({l.Produto, l.Descricao, l.Qtd, l.Custo.ToDouble(), l.Venda.ToDouble(), l.Total.ToDouble()});
    total += l.Total;
  }
  // The rows must be in before this, as std::move hands the source over and leaves `linhas` empty.
  rel.AddDataSet("SqlRelTransf", std::move(linhas));
  report::TBand& cabecalho = rel.Title;
  Texto(cabecalho, {0, 0, kLargura, 7},
        "NOTA DE TRANSFERÊNCIA DE PRODUTOS N " + rtl::FormatFloat("000000", static_cast<double>(transf.Numero)) +
            " EM " + rtl::DateToStr(transf.Data),
        12, true);
  Texto(cabecalho, {0, 8, kLargura, 4}, "Identificação do Estabelecimento de Origem", 7);
  double y = BlocoEmpresa(cabecalho, 12, empresa, !opcoes.OcultarRegistro, empresa.RazaoSocial);
  Texto(cabecalho, {0, y, kLargura, 5}, "ESTOQUE ORIGEM: " + transf.Origem);
  Texto(cabecalho, {0, y + 5, kLargura, 4}, "Identificação do Destinatário", 7);
  Texto(cabecalho, {0, y + 9, kLargura, 5}, transf.Destino);
  // The company block ends at 39, and the column titles then start at 54 in a band 60 high.
  y += 15;
  const char* titulos[] = {"Código", "Descrição", "Prc. Custo", "Prc. Venda", "Qtd", "Total"};
  // Titles and fields share these positions and widths by index, and the last column ends at 190.
  // The order is that of `titulos` and `campos`; the data source may list its columns otherwise.
  const double xs[] = {0, 20, 100, 125, 150, 165}, ls[] = {20, 80, 25, 25, 15, 25};
  for (int i = 0; i < 6; ++i) {
    report::TTextElement& t = Texto(cabecalho, {xs[i], y, ls[i], 5}, titulos[i], 8, true);
    if (i >= 2) t.HAlign = report::THAlign::Right;
  }
  cabecalho.AddLine({0, y + 5.5, kLargura, 0});
  cabecalho.Height = y + 6;

  report::TBand& linha = rel.AddSection("SqlRelTransf").Detail;
  linha.Height = 5;
  const char* campos[] = {"ID_PRODUTO", "DESCRICAO", "V_CUSTO", "V_VENDA", "QTD_TRANSF", "TOTAL"};
  for (int i = 0; i < 6; ++i) {
    // Index 4 is the quantity, with up to three decimals; the other columns from 2 on are money,
    // and the first two have no format.
    auto& f = linha.AddField({xs[i], 0, ls[i], 5}, campos[i], i == 4 ? "0.###" : i >= 2 ? kMoeda : "");
    f.Font.Size = 8;
    if (i >= 2) f.HAlign = report::THAlign::Right;
  }

  report::TBand& resumo = rel.Summary;
  resumo.Height = 22;
  resumo.AddLine({0, 1, kLargura, 0});
  Texto(resumo, {120, 2, 40, 6}, "TOTAL", 10, true);
  Direita(Texto(resumo, {160, 2, 30, 6}, Moeda(total), 10, true));
  Texto(resumo, {0, 9, kLargura, 5}, rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", opcoes.Impressao), 8);
  Texto(resumo, {0, 14, kLargura, 5}, "OBS: A COMPOSIÇÃO DO CAMPO TOTAL  = QTD x Prc Custo", 8);
  return rel.Prepare();
}

TEmpresaDocumento LerEmpresaDocumento(core::Tdm& dm) {
  db::TQuery consulta(dm.RESTDataBase);
  // With a company set, its row is read; without one the filter is left out and the row with the
  // lowest ID serves. The parameter is set just when the text has it.
  consulta.SetSQL(std::string("SELECT * FROM CONTRIBUINTE") + (dm.FEmpresa > 0 ? " WHERE ID = :ID" : "") +
                  " ORDER BY ID");
  if (dm.FEmpresa > 0) consulta.ParamByName("ID").SetAsInteger(dm.FEmpresa);
  consulta.Open();
  const auto campo = [&consulta](const char* nome) {
    // A column the table does not have, or an empty table, gives an empty text instead of an
    // error.
    const db::TField* f = consulta.FindField(nome);
    return f && !consulta.IsEmpty() ? f->AsString() : std::string();
  };
  TEmpresaDocumento e;
  e.RazaoSocial = campo("RAZAOSOCIAL");
  e.Cnpj = campo("CNPJ");
  e.Ie = campo("IE");
  e.Endereco = campo("ENDERECO");
  e.Numero = campo("NUMERO");
  e.Complemento = campo("COMPLEMENTO");
  e.Bairro = campo("BAIRRO");
  e.Cidade = campo("CIDADE");
  e.Uf = campo("UF");
  e.Cep = campo("CEP");
  e.Fone = campo("FONE1");
  e.Email = campo("EMAIL");
  return e;
}

// Takes the rows with a quantity above 0, the same test GravarDevolucao uses, so that the print
// lists what was recorded as returned. The list ends up on its first row.
std::vector<TDocumentoTroca::TLinha> LinhasTroca(db::TDataSet& item) {
  std::vector<TDocumentoTroca::TLinha> linhas;
  item.CheckBrowseMode();
  for (item.First(); !item.Eof(); item.Next()) {
    if (item.FieldByName("QTD").AsFloat() <= 0) continue;
    linhas.push_back({item.FieldByName("ID_PRODUTO").AsInteger(),
                      rtl::Trim(item.FieldByName("DESCRICAO").AsString() + " " +
                                item.FieldByName("DESCRICAO_ADIC").AsString()),
                      item.FieldByName("QTD").AsFloat(), item.FieldByName("TOTAL").AsCurrency()});
  }
  item.First();
  return linhas;
}

report::TPreparedReport PrepararRelTroca(const TEmpresaDocumento& empresa, const TDocumentoTroca& troca) {
  report::TReport rel;
  rel.Name = "RelTroca";
  rel.Info.Title = "NOTA DE CRÉDITO";
  auto linhas = std::make_unique<report::TMemoryDataSource>(
      std::vector<std::string>{"ID_PRODUTO", "DESCRICAO", "QTD", "TOTAL"});
  for (const TDocumentoTroca::TLinha& l : troca.Linhas)
    linhas->AddRow({l.Produto, l.Descricao, l.Qtd, l.Total.ToDouble()});
  rel.AddDataSet("Item", std::move(linhas));

  report::TBand& cabecalho = rel.Title;
  if (!troca.Logo.empty() && std::filesystem::exists(troca.Logo))
    cabecalho.AddPicture({150, 0, 40, 20}).FileName = troca.Logo;
  // The number is joined to the title without a blank, so Titulo must bring its own separator.
  Texto(cabecalho, {0, 0, 145, 8}, troca.Titulo + Dez(troca.Numero), 13, true);
  Texto(cabecalho, {0, 10, 145, 5}, "Identificação do Cliente", 7);
  Texto(cabecalho, {0, 15, 145, 6}, troca.CodigoCliente + " - " + troca.NomeCliente, 10);
  // Unlike the other documents, the credit note has no option to hide the registration line.
  const double y = BlocoEmpresa(cabecalho, 24, empresa, true, empresa.RazaoSocial);
  Texto(cabecalho, {0, y, 25, 5}, "Código", 8, true);
  Texto(cabecalho, {25, y, 110, 5}, "Descrição", 8, true);
  Texto(cabecalho, {135, y, 25, 5}, "Qtd. devolução", 8, true).HAlign = report::THAlign::Right;
  Texto(cabecalho, {160, y, 30, 5}, "Total", 8, true).HAlign = report::THAlign::Right;
  cabecalho.AddLine({0, y + 5.5, kLargura, 0});
  cabecalho.Height = y + 6;

  report::TBand& linha = rel.AddSection("Item").Detail;
  linha.Height = 5;
  linha.AddField({0, 0, 25, 5}, "ID_PRODUTO").Font.Size = 9;
  linha.AddField({25, 0, 110, 5}, "DESCRICAO").Font.Size = 9;
  auto& qtd = linha.AddField({135, 0, 25, 5}, "QTD", "0.###");
  qtd.HAlign = report::THAlign::Right;
  auto& total = linha.AddField({160, 0, 30, 5}, "TOTAL", kMoeda);
  total.HAlign = report::THAlign::Right;

  report::TBand& resumo = rel.Summary;
  resumo.Height = 30;
  resumo.AddLine({0, 1, kLargura, 0});
  Texto(resumo, {100, 2, 55, 6}, "VALOR DO CRÉDITO", 10, true);
  // The credit is taken from `troca` and not summed from the rows.
  Texto(resumo, {155, 2, 35, 6}, rtl::FormatFloat(kMoeda, troca.ValorCredito.ToDouble()), 10, true).HAlign =
      report::THAlign::Right;
  Texto(resumo, {0, 10, kLargura, 5}, "Observação", 8);
  Texto(resumo, {0, 16, kLargura, 5}, "VALIDADE DE 07 DIAS A PARTIR DA DATA DA TROCA", 9, true);

  // The date stands in the page footer and not in the summary, so it repeats on each page.
  rel.PageFooter.Height = 6;
  Texto(rel.PageFooter, {0, 0, kLargura, 5},
        "TROCA FEITA EM " + rtl::FormatDateTime("dd \"de\" mmmm \"de\" yyyy", troca.Data), 8);
  return rel.Prepare();
}

}  // namespace sales
