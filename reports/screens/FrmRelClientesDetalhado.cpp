/*
 * Prints open and paid receivables one per row, grouped by customer and then by situation,
 * followed by a section of quantities per product. ImprimirRelatorio builds one SELECT for each
 * situation wanted, joins them with UNION ALL and binds them through the inherited
 * ParametrosComuns. The product query is reopened on each run as well, because its section stays
 * in the report; it has rows only when a customer is chosen without a plate.
 */
#include "reports/screens/FrmRelClientesDetalhado.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/dm.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Section.h"
#include "platform/rtl/Strings.h"

namespace reports {

namespace {

// The query, the report's data set and the section all take this one name, which ties the section
// to its data.
constexpr const char* kProdutos = "sqlProdutos";

// The columns both parts give, after SITUACAO and the amount as SALDO.
constexpr const char* kColunas =
    " C.ID, C.CPF_CNPJ, C.RAZAOSOCIAL, C.CTF,"
    " COALESCE(C.CPF_CNPJ, '') || ' ' || COALESCE(C.RAZAOSOCIAL, '') AS CLIENTE,"
    " CASE WHEN C.CTF = 'S' THEN 'CTF' ELSE '' END AS MARCA_CTF,"
    " D.NVALOR, D.VALE, D.DVENCIMENTO, D.N_CUPOM, K.NUMERONFCE AS NFCE, K.PLACA, K.HODOMETRO AS KM,"
    " (SELECT SUM(I.QTD) FROM CF_CUPOM_ITEM I WHERE I.COO = D.N_CUPOM AND I.SERIAL = D.SERIAL) AS QTD,"
    " D.DATA_VENDA";

// A left join, so a receivable without a coupon still prints, with NFCE, PLACA and KM empty. A
// coupon is identified by number and serial together.
constexpr const char* kCupom = " LEFT JOIN CF_CUPOM K ON K.COO = D.N_CUPOM AND K.SERIAL = D.SERIAL";

}  // namespace

TFrmRelClientesDetalhado::TFrmRelClientesDetalhado(core::Tdm& dm, QWidget* parent)
    : TFrmRelClientesSimples(dm, parent), sqlProdutos(dm.RESTDataBase, kProdutos) {
  setWindowTitle(QString::fromUtf8("Relatório de Recebimentos de Correntistas Detalhado"));
  TitulosProprios({{"ID", "Cód. cliente"}});
  // Becomes index 2, after the base's two entries. ImprimirRelatorio tests the index, not the
  // text, so the order of the entries matters.
  cbxSituacao->addItem(QStringLiteral("TODOS"));
  EditPlaca = NovaCaixa("EditPlaca", false, 90);
  // The last item of the row is the stretch added by the base constructor. Inserting at count() -
  // 1 keeps it last, and since the count grows with each insert, the box lands to the right of its
  // label.
  LinhaSituacao->insertWidget(LinhaSituacao->count() - 1, new QLabel(QStringLiteral("Placa"), pFiltro));
  LinhaSituacao->insertWidget(LinhaSituacao->count() - 1, EditPlaca);

  // The section is set up once here, while ImprimirRelatorio only changes the query behind it.
  // Every statement given to sqlProdutos must therefore yield DESCRICAO, QTD and TOTAL.
  ppReport1.AddDataSet(kProdutos, std::make_unique<report::TDataSetSource>(sqlProdutos));
  report::TSection& produtos = ppReport1.AddSection(kProdutos);
  produtos.ColumnHeader.Height = 12;
  produtos.ColumnHeader.AddText({0, 1, 100, 5}, "QUANTIDADE POR PRODUTO").Font.Bold = true;
  produtos.ColumnHeader.AddText({0, 6.5, 100, 5}, "PRODUTO").Font.Bold = true;
  produtos.ColumnHeader.AddText({110, 6.5, 30, 5}, "QUANTIDADE").Font.Bold = true;
  produtos.ColumnHeader.AddText({150, 6.5, 30, 5}, "TOTAL").Font.Bold = true;
  produtos.Detail.Height = 5;
  produtos.Detail.AddField({0, 0, 100, 5}, "DESCRICAO").Font.Size = 8;
  produtos.Detail.AddField({110, 0, 30, 5}, "QTD", "#,0.000;-#,0.000").HAlign = report::THAlign::Right;
  produtos.Detail.AddField({150, 0, 30, 5}, "TOTAL", "#,0.00;-#,0.00").HAlign = report::THAlign::Right;
}

// Drops separators anywhere in the text, not just at the ends: "ABC-1234" gives "ABC1234". Letter
// case is kept, and a text made only of separators gives an empty plate, which counts as no plate
// filter.
std::string TFrmRelClientesDetalhado::Placa() const {
  std::string placa;
  for (char c : rtl::Trim(EditPlaca->text().toStdString()))
    if (std::string_view("(),./\\-").find(c) == std::string_view::npos) placa += c;
  return placa;
}

void TFrmRelClientesDetalhado::ImprimirRelatorio() {
  const int situacao = cbxSituacao->currentIndex();
  // Index 0 is open, 1 is paid and 2 is both: for 2 neither comparison excludes a part, so both
  // flags are true. They can't both be false, so at least one SELECT is always built.
  const bool abertos = situacao != 1, pagos = situacao != 0;
  const bool cliente = ClienteEscolhido();
  const bool placa = cliente && !Placa().empty();  // a plate counts only with a customer
  // Added to both parts, which therefore must use the aliases C and K. CLIENTE is bound later by
  // ParametrosComuns under the same ClienteEscolhido test.
  std::string escolha;
  if (cliente) escolha += " AND C.ID = :CLIENTE";
  if (placa) escolha += " AND K.PLACA = :PLACA";
  std::vector<std::string> partes;
  // SALDO is what is still owed here and the amount of the payment in the paid part. The typed
  // NULL stands in for the payment date, so that both parts of the union have the same columns in
  // the same order.
  if (abertos)
    partes.push_back("SELECT 'ABERTO' AS SITUACAO, D.SALDO," + std::string(kColunas) +
                     ", CAST(NULL AS DATE) AS DATA_PAG FROM TNOTADUPLICATA D"
                     " INNER JOIN CLIENTES C ON C.ID = D.FK_CLIENTE" + kCupom +
                     " WHERE D.SALDO > 0 AND D.DATA_PAG_ULT IS NULL AND C.TIPO_CAD = 1 AND " + ColunaDataAberto() +
                     " BETWEEN :D1 AND :D2" + escolha);
  // Gives a row per TNOTADUPLICATA_REC record, so a receivable with two such records prints twice,
  // each with its own amount.
  if (pagos)
    partes.push_back("SELECT 'PAGO' AS SITUACAO, R.NVALOR AS SALDO," + std::string(kColunas) +
                     ", D.DATA_PAG_ULT AS DATA_PAG FROM TNOTADUPLICATA_REC R"
                     " INNER JOIN TNOTADUPLICATA D ON D.HANDLE = R.HANDLE"
                     " INNER JOIN CLIENTES C ON C.ID = D.FK_CLIENTE" + kCupom +
                     " WHERE C.TIPO_CAD = 1 AND " + ColunaDataPago() + " BETWEEN :D1 AND :D2" + escolha);
  std::string sql;
  for (const std::string& parte : partes) sql += (sql.empty() ? "" : " UNION ALL ") + parte;
  sqlRelatorio.Close();
  // The order follows the nesting of the groups: customer, then situation. ID after RAZAOSOCIAL
  // keeps two customers of the same name from mixing their rows.
  sqlRelatorio.SetSQL("SELECT * FROM (" + sql + ") R ORDER BY RAZAOSOCIAL, ID, SITUACAO, DVENCIMENTO, N_CUPOM");
  ParametrosComuns(sqlRelatorio);
  if (placa) sqlRelatorio.ParamByName("PLACA").SetAsString(Placa());
  sqlRelatorio.Open();

  sqlProdutos.Close();
  // The product statements have no plate condition, so with a plate their quantities would cover
  // more sales than the rows printed above them.
  if (cliente && !placa) {
    AbrirProdutos(abertos, pagos);
  } else {
    // No rows, but the fields the section prints.
    sqlProdutos.SetSQL("SELECT 1 AS PARTE, '' AS DESCRICAO, 0 AS QTD, 0 AS TOTAL WHERE 1 = 0");
    sqlProdutos.Open();
  }

  QrTitulo->Text = Titulo("Relatório de Recebimento de Correntistas Detalhado ");
  const double w = Largura();
  // With one customer chosen the grand total is left out, as it would only repeat that customer's
  // total.
  const TLayout layout{{{"Nº", "=Line()", 0, 8},
                        {"NFCE", "NFCE", 9, 16},
                        {"Nº VALE", "VALE", 26, 20},
                        {"PLACA", "PLACA", 47, 18},
                        {"KM", "KM", 66, 16},
                        {"DT. VENDA", "DATA_VENDA", 83, 20, "dd/mm/yyyy"},
                        {"DT. VENC", "DVENCIMENTO", 104, 20, "dd/mm/yyyy"},
                        {"DT. PAGTO", "DATA_PAG", 125, 20, "dd/mm/yyyy"},
                        {"QTD", "QTD", w - 55, 22, "#,0.000;-#,0.000", true, true},
                        {"VALOR", "SALDO", w - 30, 30, "#,0.00;-#,0.00", true, true}},
                       "SITUACAO",
                       "'SITUAÇÃO: ' + SITUACAO",
                       "TOTAL POR SITUAÇÃO",
                       "#,0.00;(#,0.00)",
                       cliente ? std::string() : std::string("TOTAL GERAL")};
  MontarLayout(layout);
  // Wraps the situation groups in a customer group. It breaks on ID rather than on the printed
  // name, so namesakes get separate totals.
  MontarGrupoExterno(layout, "ID", "'Cliente ' + CLIENTE + '   ' + MARCA_CTF", "TOTAL POR CLIENTE");
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

// Sums the items of the coupons behind the chosen customer's receivables. CLIENTE stands in both
// statements unconditionally, so a customer must be chosen before the call.
void TFrmRelClientesDetalhado::AbrirProdutos(bool abertos, bool pagos) {
  const std::string itens = " INNER JOIN CF_CUPOM_ITEM I ON I.COO = D.N_CUPOM AND I.SERIAL = D.SERIAL";
  std::vector<std::string> partes;
  // A customer linked to a CF_BANDEIRA record gets no open products. PARTE keeps the situations
  // apart: a product found under both gives two rows, the open one first.
  if (abertos)
    partes.push_back("SELECT 1 AS PARTE, I.DESCRICAO, SUM(I.QTD) AS QTD, SUM(I.VALOR_LIQ) AS TOTAL"
                     " FROM TNOTADUPLICATA D" + itens +
                     " WHERE D.SALDO > 0 AND D.FK_CLIENTE = :CLIENTE AND " + ColunaDataAberto() +
                     " BETWEEN :D1 AND :D2"
                     " AND NOT EXISTS (SELECT 1 FROM CF_BANDEIRA B WHERE B.ID_CLIENTE = D.FK_CLIENTE)"
                     " GROUP BY I.DESCRICAO");
  if (pagos)
    partes.push_back("SELECT 2 AS PARTE, I.DESCRICAO, SUM(I.QTD) AS QTD, SUM(I.VALOR_LIQ) AS TOTAL"
                     " FROM TNOTADUPLICATA_REC R INNER JOIN TNOTADUPLICATA D ON D.HANDLE = R.HANDLE" + itens +
                     " WHERE D.FK_CLIENTE = :CLIENTE AND " + ColunaDataPago() + " BETWEEN :D1 AND :D2"
                     " GROUP BY I.DESCRICAO");
  std::string sql;
  for (const std::string& parte : partes) sql += (sql.empty() ? "" : " UNION ALL ") + parte;
  sqlProdutos.SetSQL("SELECT * FROM (" + sql + ") P ORDER BY PARTE, DESCRICAO");
  ParametrosComuns(sqlProdutos);
  sqlProdutos.Open();
}

}  // namespace reports
