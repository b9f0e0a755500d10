/*
 * Prints the payments of a period's coupons one by one, grouped by form of payment.
 * ImprimirRelatorio joins its own column list and ordering to the shared kTendersDoPeriodo text,
 * AbrirPeriodo binds the dates and company and opens the query, and the layout then refers to the
 * fields by their names in the result.
 */
#include "reports/screens/FormRelVendasPorFPG.h"

#include <QDateEdit>
#include <QHBoxLayout>

#include "core/dm.h"

namespace reports {

// Items are tested with EXISTS and not joined: a coupon with three items and one payment of 50
// would otherwise yield 150. COALESCE keeps rows whose CANCELADO is null, which a bare comparison
// with 'S' would drop.
const char* const kTendersDoPeriodo =
    " FROM CF_CUPOM C"
    " INNER JOIN CAIXA X ON X.ID = C.ID_CAIXA"
    " INNER JOIN CF_CUPOM_FPG F ON F.COO = C.COO AND F.SERIAL = C.SERIAL"
    " WHERE C.DATA_MOVIMENTO BETWEEN :D1 AND :D2"
    " AND X.ID_CONTRIBUINTE = :ID_CONTRIBUINTE AND F.ID_CONTRIBUINTE = :ID_CONTRIBUINTE"
    " AND COALESCE(C.CANCELADO, 'N') <> 'S' AND COALESCE(F.CANCELADO, 'N') <> 'S'"
    " AND EXISTS (SELECT 1 FROM CF_CUPOM_ITEM I WHERE I.COO = C.COO AND I.SERIAL = C.SERIAL"
    " AND COALESCE(I.CANCELADO, 'N') <> 'S')";

TFormRelVendasPorFPG::TFormRelVendasPorFPG(core::Tdm& dm, QWidget* parent) : TRelatorioGerencial(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de Vendas Por Forma de Pagamento Detalhado"));
  TitulosProprios({{"DESCRICAO", "Forma de pagamento"}});
  AdicionarPeriodo();
  LayoutFiltro->addStretch();
}

// The statement passed in must use exactly these three parameter names, as kTendersDoPeriodo does.
void TFormRelVendasPorFPG::AbrirPeriodo(db::TQuery& consulta, const std::string& sql) {
  consulta.Close();
  consulta.SetSQL(sql);
  consulta.ParamByName("D1").SetAsDate(Inicio());
  consulta.ParamByName("D2").SetAsDate(DataDe(data2->date()));
  consulta.ParamByName("ID_CONTRIBUINTE").SetAsInteger(dm_.FEmpresa);
  consulta.Open();
}

void TFormRelVendasPorFPG::ImprimirRelatorio() {
  // Each tender is a row of its own: two equal tenders of one coupon are
  // two payments.
  AbrirPeriodo(sqlRelatorio,
               std::string("SELECT C.DATA_MOVIMENTO, C.NUMERONFCE, C.COO, C.SERIAL, F.DESCRICAO, F.VALOR AS TOTAL") +
                   kTendersDoPeriodo + " ORDER BY F.DESCRICAO, C.DATA_MOVIMENTO, C.COO, C.SERIAL, F.ITEM");
  QrTitulo->Text = "VENDAS POR FORMA DE PAGAMENTO DETALHADO DE " + TextoData1() + " À " + TextoData2();
  const double w = Largura();
  // The query sorts by DESCRICAO first because the layout groups on it; otherwise one form would
  // be split over several groups.
  MontarLayout({{{"NFCE", "NUMERONFCE", 0, 40},
                 {"DATA", "DATA_MOVIMENTO", 45, 30, "dd/mm/yyyy"},
                 {"TOTAL", "TOTAL", w - 40, 40, kMascaraValor, true, true}},
                "DESCRICAO",
                "'FORMA: ' + DESCRICAO",
                "TOTAL POR FORMA",
                {},
                "TOTAL GERAL"});
  // The class name is needed: an unqualified call would enter this override again without end.
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

}  // namespace reports
