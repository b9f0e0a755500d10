/*
 * Keeps a list of product labels in the database and draws it. PesquisarProdutos opens a query of
 * products and variants, IncluirEtiquetas copies rows of that open query into ETIQUETAS, and
 * LerEtiquetas loads the table into a vector, which goes to ImprimirEtiquetas for the label
 * printer or to EtiquetasA4 for a report. Text and price are copied when a label is added, so a
 * later change to the product does not reach a label already listed; the unit is read from
 * PRODUTOS at load time.
 */
#include "purchasing/labels/Etiquetas.h"

#include "core/dm.h"
#include "platform/db/Dialect.h"
#include "platform/db/Transaction.h"
#include "platform/report/BarcodeElement.h"
#include "platform/report/ExpressionElement.h"
#include "platform/report/FieldElement.h"
#include "platform/report/MemoryDataSource.h"
#include "platform/report/Report.h"
#include "platform/report/Section.h"
#include "platform/report/TextElement.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace purchasing {

namespace {

using devices::TETQBarras;
using devices::TETQModelo;
using devices::TETQOrientacao;

constexpr const char* kPreco = "###,###,##0.00";

std::string Preco(double valor) { return rtl::FormatFloat(kPreco, valor); }

// Characters [inicio, inicio + n) of a text (UTF-8 aware).
std::string Trecho(const std::string& texto, std::size_t inicio, std::size_t n) {
  // Continuation bytes (10xxxxxx) are not counted, so a cut falls between characters. In "AÇÃO"
  // with inicio 1 and n 2, Ç starts at byte 1 and O at byte 5, which gives the four bytes of "ÇÃ".
  // A text that ends early is taken to its end.
  std::size_t c = 0, de = std::string::npos, ate = texto.size();
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if ((static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80) continue;
    if (c == inicio) de = i;
    if (c == inicio + n) {
      ate = i;
      break;
    }
    ++c;
  }
  // A text of inicio characters or fewer leaves de at npos, where substr would throw.
  return de == std::string::npos ? std::string() : texto.substr(de, ate - de);
}

// The two layouts drawn in tenths of a millimetre.
double Dec(int decimos) { return decimos / 10.0; }

// Characters 0 to 24 of the description go at 33 and 25 to 49 at 27; the rest is cut, and a short
// description leaves the second piece empty.
void UmaColunaGrande(devices::TFiscETQ& etq, const TEtiqueta& e, int copias) {
  const auto o = TETQOrientacao::orNormal;
  etq.ImprimirBarras(o, TETQBarras::barEAN13, 2, 2, 5, 3, rtl::Trim(e.EAN), 7, true);
  etq.ImprimirTexto(o, 2, 3, 2, 7, 50, e.Unidade);
  etq.ImprimirTexto(o, 2, 3, 2, 17, 3, "R$");
  etq.ImprimirTexto(o, 2, 3, 2, 17, 18, Preco(e.Valor));
  etq.ImprimirTexto(o, 1, 2, 1, 23, 3, e.Referencia);
  etq.ImprimirTexto(o, 2, 2, 2, 27, 3, Trecho(e.Descricao, 25, 25));
  etq.ImprimirTexto(o, 2, 2, 2, 33, 3, Trecho(e.Descricao, 0, 25));
  etq.Imprimir(copias, etq.Avanco);
}

// PPLB gets a box and no bar code, PPLA a bar code and no box; for another model nothing is sent,
// Imprimir included.
void UmaColunaPequena(devices::TFiscETQ& etq, const TEtiqueta& e, int copias) {
  const auto o = TETQOrientacao::orNormal;
  if (etq.Modelo == TETQModelo::etqPplb) {
    etq.ImprimirTexto(o, 2, 2, 2, 3, 20, Trecho(e.Descricao, 0, 21), 0, true);
    etq.ImprimirTexto(o, 2, 2, 1, 8, 20, e.Referencia);
    etq.ImprimirCaixa(10, 20, 56, 13, 1, 1, 0);
    etq.ImprimirTexto(o, 3, 3, 2, 16, 23, "R$");
    etq.ImprimirTexto(o, 3, 4, 4, 12, 38, Preco(e.Valor));
    etq.Imprimir(copias, etq.Avanco);
  } else if (etq.Modelo == TETQModelo::etqPpla) {
    etq.ImprimirTexto(o, 2, 2, 2, Dec(25), Dec(200), Trecho(e.Descricao, 0, 21), 0, true);
    etq.ImprimirTexto(o, 1, 2, 1, Dec(70), Dec(200), e.Referencia);
    etq.ImprimirBarras(o, TETQBarras::barEAN13, 2, 2, Dec(105), Dec(200), e.EAN, Dec(90), true, "E30");
    etq.ImprimirTexto(o, 2, 3, 2, Dec(120), Dec(475), "R$");
    etq.ImprimirTexto(o, 2, 4, 5, Dec(105), Dec(580), Preco(e.Valor));
    etq.Imprimir(copias, etq.Avanco);
  }
}

// Three labels across; `coluna` draws one of them.
void TresPorLinha(devices::TFiscETQ& etq, const std::vector<TEtiqueta>& lista, int copias, int avanco,
                  void (*coluna)(devices::TFiscETQ&, const TEtiqueta&, int)) {
  // Imprimir runs once per row of three: for five labels, after index 2 and after index 4, the
  // second time with two columns drawn. copias therefore repeats whole rows, so two copies of A,
  // B, C come out as ABC, ABC.
  for (std::size_t i = 0; i < lista.size(); ++i) {
    coluna(etq, lista[i], static_cast<int>(i % 3));
    if (i % 3 == 2 || i + 1 == lista.size()) etq.Imprimir(copias, avanco);
  }
}

// Each row of h serves one column and holds, in tenths, the offsets of description, reference,
// price and bar code. For k = 1 the description is at 45.0 and the bar code at 69.0. k must stay
// within 0 to 2, as i % 3 does.
void ColunaTres(devices::TFiscETQ& etq, const TEtiqueta& e, int k) {
  static const int h[3][4] = {{80, 120, 210, 315}, {450, 490, 580, 690}, {820, 860, 950, 1065}};
  const auto o = TETQOrientacao::or90;
  etq.ImprimirTexto(o, 2, 1, 2, Dec(20), Dec(h[k][0]), e.Descricao);
  etq.ImprimirTexto(o, 2, 1, 1, Dec(20), Dec(h[k][1]), e.Referencia);
  etq.ImprimirTexto(o, 3, 1, 2, Dec(20), Dec(h[k][2]), "R$ " + Preco(e.Valor));
  etq.ImprimirBarras(o, TETQBarras::barEAN13, 2, 2, Dec(120), Dec(h[k][3]), e.EAN, Dec(70), true, "F");
}

// Columns are 36 apart: k = 0, 1, 2 gives 1, 37 and 73.
void ColunaTresPequena(devices::TFiscETQ& etq, const TEtiqueta& e, int k) {
  const double h = 1 + 36 * k;
  const auto o = TETQOrientacao::orNormal;
  etq.ImprimirBarras(o, TETQBarras::barEAN13, 2, 2, 2, h, rtl::Trim(e.EAN), 5, true);
  etq.ImprimirTexto(o, 2, 1, 1, 10, h, "R$ " + Preco(e.Valor));
  etq.ImprimirTexto(o, 1, 1, 1, 14, h, Trecho(e.Referencia, 0, 21));
  etq.ImprimirTexto(o, 1, 1, 2, 16, h, Trecho(e.Descricao, 0, 21));
}

}  // namespace

// The join with PRODUTOS_GRADE yields one row per variant, or a single row with ID_GRADE '' for a
// product without variants. A variant's price counts when above zero: with G.VALOR 0 and
// VALOR_VENDA 12.50 the row shows 12.50.
void PesquisarProdutos(db::TQuery& q, const TFiltroEtiquetas& f) {
  std::string sql =
      "SELECT P.ID AS ID_PRODUTO, COALESCE(G.ID_GRADE, '') AS ID_GRADE,"
      " TRIM(P.DESCRICAO || ' ' || COALESCE(G.DESCRICAO, '')) AS DESCRICAO,"
      " CASE WHEN COALESCE(G.VALOR, 0) > 0 THEN G.VALOR ELSE P.VALOR_VENDA END AS VALOR,"
      " CASE WHEN TRIM(COALESCE(P.REFERENCIA, '')) = '' THEN P.COMPLEMENTO ELSE P.REFERENCIA END AS REFERENCIA,"
      " CASE WHEN UPPER(TRIM(COALESCE(P.EAN, ''))) IN ('', 'SEM GTIN') THEN '' ELSE P.EAN END AS EAN,"
      " P.UNIDADE, P.ID_GRUPO_GERAL, P.ID_GRUPO"
      " FROM PRODUTOS P LEFT JOIN PRODUTOS_GRADE G ON G.ID_PRODUTO = P.ID"
      " LEFT JOIN GRUPOSGERAL GG ON GG.ID = P.ID_GRUPO_GERAL"
      " LEFT JOIN GRUPOS S ON S.CODIGO = P.ID_GRUPO AND S.ID_PAI = P.ID_GRUPO_GERAL"
      " WHERE COALESCE(P.INATIVO, 'N') <> 'S'";
  const std::string texto = rtl::UpperCase(rtl::Trim(f.Texto));
  // Por set to Grupo searches the description too. Each clause added here has its parameter bound
  // below under the same condition, so a new filter needs both lines.
  if (!texto.empty())
    sql += std::string(f.Por == TPesquisaEtiqueta::EAN ? " AND UPPER(P.EAN)" : " AND UPPER(P.DESCRICAO)") +
           " LIKE :TEXTO" + db::Dialect::LikeEscape;
  if (f.SubGrupo) sql += " AND P.ID_GRUPO = :SUBGRUPO";
  if (f.Grupo) sql += " AND P.ID_GRUPO_GERAL = :GRUPO";
  if (f.Produto) sql += " AND P.ID = :PRODUTO";
  q.Close();
  q.SetSQL(sql + " ORDER BY GG.DESCRICAO, S.DESCRICAO, DESCRICAO, ID_GRADE");
  if (!texto.empty()) q.ParamByName("TEXTO").SetAsString(db::Dialect::LikeStartsWith(texto));
  if (f.SubGrupo) q.ParamByName("SUBGRUPO").SetAsInteger(f.SubGrupo);
  if (f.Grupo) q.ParamByName("GRUPO").SetAsInteger(f.Grupo);
  if (f.Produto) q.ParamByName("PRODUTO").SetAsInteger(f.Produto);
  q.Open();
}

// Expects q opened by PesquisarProdutos; closed or empty, it adds nothing. The inserts share one
// transaction, and one that throws leaves before Commit. Without soAtual, q ends past its last
// row.
int IncluirEtiquetas(core::Tdm& dm, db::TQuery& q, bool soAtual) {
  if (!q.Active() || q.IsEmpty()) return 0;
  db::TConnection& conexao = dm.Conexao;
  db::TTransaction unidade(conexao);
  int incluidas = 0;
  // The row count is 1 for a new label and 0 when NOT EXISTS finds the pair already listed, so the
  // sum is the labels added. ID_GRADE is '' and not NULL for a product without variants; a NULL
  // would not match with = and would add the label again.
  const auto incluir = [&] {
    incluidas += static_cast<int>(conexao.ExecSQL(
        "INSERT INTO ETIQUETAS (ID_PRODUTO, ID_GRADE, DESCRICAO, VALOR, REFERENCIA, EAN)"
        " SELECT CAST(:ID_PRODUTO AS INTEGER), CAST(:ID_GRADE AS VARCHAR(20)), CAST(:DESCRICAO AS VARCHAR(100)),"
        " CAST(:VALOR AS DOUBLE PRECISION), CAST(:REFERENCIA AS VARCHAR(100)), CAST(:EAN AS VARCHAR(30))"
        " WHERE NOT EXISTS (SELECT 1 FROM ETIQUETAS WHERE ID_PRODUTO = CAST(:ID_PRODUTO AS INTEGER)"
        " AND ID_GRADE = CAST(:ID_GRADE AS VARCHAR(20)))",
        {{"ID_PRODUTO", q.FieldByName("ID_PRODUTO").Value()},
         {"ID_GRADE", q.FieldByName("ID_GRADE").AsString()},
         {"DESCRICAO", q.FieldByName("DESCRICAO").AsString()},
         {"VALOR", q.FieldByName("VALOR").AsFloat()},
         {"REFERENCIA", q.FieldByName("REFERENCIA").AsString()},
         {"EAN", q.FieldByName("EAN").AsString()}}));
  };
  if (soAtual) {
    incluir();
  } else {
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next()) incluir();
    q.EnableControls();
  }
  unidade.Commit();
  return incluidas;
}

std::vector<TEtiqueta> LerEtiquetas(core::Tdm& dm) {
  db::TQuery q(dm.RESTDataBase);
  // The LEFT JOIN keeps a label whose product is gone, then without unit. The order matches the
  // screen's list, so labels print as shown there.
  q.SetSQL("SELECT E.*, P.UNIDADE FROM ETIQUETAS E LEFT JOIN PRODUTOS P ON P.ID = E.ID_PRODUTO"
           " ORDER BY E.DESCRICAO, E.ID_PRODUTO, E.ID_GRADE");
  q.Open();
  std::vector<TEtiqueta> lista;
  for (q.First(); !q.Eof(); q.Next())
    lista.push_back({q.FieldByName("ID_PRODUTO").AsInteger(), q.FieldByName("ID_GRADE").AsString(),
                     q.FieldByName("DESCRICAO").AsString(), q.FieldByName("REFERENCIA").AsString(),
                     q.FieldByName("EAN").AsString(), q.FieldByName("UNIDADE").AsString(),
                     q.FieldByName("VALOR").AsFloat()});
  return lista;
}

void ImprimirEtiquetas(devices::TFiscETQ& etq, TLayoutEtiqueta layout, const std::vector<TEtiqueta>& lista,
                       int copias) {
  // copias counts labels in the one-column layouts and rows of three in the others. TresColunas
  // passes 0 in place of etq.Avanco. PapelA4 draws nothing because EtiquetasA4 makes that sheet.
  switch (layout) {
    case TLayoutEtiqueta::UmaColunaGrande:
      for (const TEtiqueta& e : lista) UmaColunaGrande(etq, e, copias);
      break;
    case TLayoutEtiqueta::UmaColunaPequena:
      for (const TEtiqueta& e : lista) UmaColunaPequena(etq, e, copias);
      break;
    case TLayoutEtiqueta::TresColunas:
      TresPorLinha(etq, lista, copias, 0, ColunaTres);
      break;
    case TLayoutEtiqueta::TresColunasPequena:
      TresPorLinha(etq, lista, copias, etq.Avanco, ColunaTresPequena);
      break;
    case TLayoutEtiqueta::PapelA4:
      break;
  }
}

report::TPreparedReport EtiquetasA4(const std::vector<TEtiqueta>& lista, rtl::TDateTime impressao) {
  report::TReport rel;
  rel.Name = "Etiquetas";
  rel.Info.Title = "IMPRESSÃO DE ETIQUETAS";
  rel.Page.Margins = {6.35, 6.35, 6.35, 6.35};
  std::vector<std::string> campos;
  for (int k = 1; k <= 3; ++k)
    for (const char* c : {"DESCRICAO", "REFERENCIA", "EAN", "PRECO"}) campos.push_back(c + std::to_string(k));
  auto linhas = std::make_unique<report::TMemoryDataSource>(campos);
  // Rows are padded to the 12 values that campos names, in the same order: four labels give two
  // rows, the second with one label and eight blanks.
  for (std::size_t i = 0; i < lista.size(); i += 3) {
    std::vector<rtl::Variant> linha;
    for (std::size_t k = i; k < i + 3; ++k) {
      const bool tem = k < lista.size();
      linha.insert(linha.end(), {tem ? lista[k].Descricao : "", tem ? lista[k].Referencia : "",
                                 tem ? lista[k].EAN : "", tem ? "R$ " + rtl::FormatFloat("#,0.00;-#,0.00", lista[k].Valor) : ""});
    }
    linhas->AddRow(std::move(linha));
  }
  rel.AddDataSet("tblEtiqueta", std::move(linhas));
  report::TTextElement& titulo = rel.Title.AddText({0, 0, 197.3, 6}, "IMPRESSÃO DE ETIQUETAS");
  titulo.Font.Bold = true;
  titulo.HAlign = report::THAlign::Center;
  rel.Title.Height = 7;
  report::TBand& detalhe = rel.AddSection("tblEtiqueta").Detail;
  detalhe.Height = 33.338;
  for (int k = 0; k < 3; ++k) {
    // Three columns of 65.766 fill 197.3 mm, the 210 of an A4 sheet less two margins of 6.35. The
    // box belongs to the band, so blank columns show it too.
    const double x = 65.766 * k;
    const std::string n = std::to_string(k + 1);
    detalhe.AddBox({x + 0.528, 1.852, 64.824, 30.692});
    for (auto [campo, y] : {std::pair{"DESCRICAO", 4.235}, {"REFERENCIA", 11.114}}) {
      report::TFieldElement& f = detalhe.AddField({x + 1.588, y, 62.706, 4.763}, campo + n);
      f.Font.Size = 8;
      f.HAlign = report::THAlign::Center;
    }
    detalhe.AddBarcode(report::TBarcodeKind::Code128, {x + 1.588, 18.785, 31.75, 11.377}, "EAN" + n);
    report::TFieldElement& preco = detalhe.AddField({x + 34.924, 18.785, 29.369, 11.377}, "PRECO" + n);
    preco.Font.Size = 17;
    preco.Font.Bold = true;
    preco.HAlign = report::THAlign::Right;
    preco.ShrinkToFit = true;  // a price of thousands stays whole beside the bar code
  }
  rel.PageFooter.Height = 5;
  report::TTextElement& rodape = rel.PageFooter.AddText(
      {0, 0, 150, 4}, rtl::FormatDateTime("hh:nn:ss", impressao) + "  " +
                          rtl::FormatDateTime("dd 'de' mmmm 'de' yyyy", impressao));
  rodape.Font.Size = 8;
  report::TExpressionElement& paginas = rel.PageFooter.AddExpression({150, 0, 47.3, 4}, "Page() + '/' + TotalPages()");
  paginas.Font.Size = 8;
  paginas.HAlign = report::THAlign::Right;
  return rel.Prepare();
}

}  // namespace purchasing
