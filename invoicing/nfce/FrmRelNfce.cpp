/*
 * Prints a landscape report of one company's NFC-e, taking authorised and cancelled notes from one
 * combined query. The constructor adds the period and the checkbox to the filter area and attaches
 * the dataset handlers that work out the authorisation time from each row's XML. Printing then
 * builds the SQL from the filter, opens it, describes the columns and groups, and hands over to
 * the inherited print routine. Sort order and grouping depend on each other: rows must arrive by
 * cancel mark and then by day.
 */
#include "invoicing/nfce/FrmRelNfce.h"

#include <QCheckBox>
#include <QHBoxLayout>

#include "core/dm.h"
#include "platform/db/Dialect.h"
#include "platform/report/Report.h"

namespace invoicing::nfce {

// Takes the 19 characters after the first dhRecbto tag: "2024-05-10T14:30:00-03:00" is read as
// 2024-05-10T14:30:00, and the offset is dropped without converting the time. A missing tag or an
// unreadable time gives the zero date.
rtl::TDateTime HoraAutorizacao(const std::string& xmlRetorno) {
  const std::string marca = "<dhRecbto>";
  const std::size_t p = xmlRetorno.find(marca);
  rtl::TDateTime hora;
  if (p == std::string::npos || !rtl::TDateTime::TryParseIso(xmlRetorno.substr(p + marca.size(), 19), hora))
    return {};
  return hora;
}

TFrmRelNfce::TFrmRelNfce(core::Tdm& dm, QWidget* parent) : TRelatorioGerencial(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de NFC-e Emitidas"));
  AdicionarPeriodo();
  chkDataDif = new QCheckBox(QString::fromUtf8("Emissão diferente de autorização"), pFiltro);
  chkDataDif->setObjectName("chkDataDif");
  LayoutFiltro->addWidget(chkDataDif);
  LayoutFiltro->addStretch();
  Paisagem();
  sqlRelatorio.AddCalcField("AUTORIZACAO", db::TFieldType::DateTime);
  // Needs XML_RETORNO in the row, so that column must stay in the SELECT although the report does
  // not print it.
  sqlRelatorio.OnCalcFields = [](db::TDataSet& ds) {
    const rtl::TDateTime hora = HoraAutorizacao(ds.FieldByName("XML_RETORNO").AsString());
    // Without a time the field is left unset, so the zero date is not stored as an authorisation.
    if (!hora.IsZero()) ds.FieldByName("AUTORIZACAO").SetAsDateTime(hora);
  };
  // Set again after each opening; the column is there for the calculation alone.
  sqlRelatorio.AfterOpen = [](db::TDataSet& ds) { ds.FieldByName("XML_RETORNO").Visible = false; };
}

void TFrmRelNfce::ImprimirRelatorio() {
  const db::Dialect& d = dm_.Conexao.SQLDialect();
  // Month and year of the business day against those of the hand-over.
  const std::string outroMes =
      !chkDataDif->isChecked()
          ? std::string()
          : " AND (" + d.DatePart(db::TDatePart::Month, "C.DATA_MOVIMENTO") + " <> " +
                d.DatePart(db::TDatePart::Month, "C.DATASAIDA") + " OR " +
                d.DatePart(db::TDatePart::Year, "C.DATA_MOVIMENTO") + " <> " +
                d.DatePart(db::TDatePart::Year, "C.DATASAIDA") + ")";
  // Builds one half of the union. The protocol column passed in is both shown as PROTOCOLO and
  // required to be filled, so a note enters a half by having that half's protocol. The arguments
  // go into the SQL as text and must remain fixed column names and conditions.
  const auto selecao = [&](const char* protocolo, const char* cancelado, const char* situacao) {
    return std::string("SELECT C.NUMERONFCE, C.SERIENFCE, SUBSTR(C.CHAVENFCE, 4, 50) AS CHAVENFCE, C.") + protocolo +
           " AS PROTOCOLO, C.DATA_MOVIMENTO, "
           "(SELECT COALESCE(SUM(I.VALOR_LIQ), 0) FROM CF_CUPOM_ITEM I WHERE I.COO = C.COO AND I.SERIAL = C.SERIAL "
           "AND COALESCE(I.ID_CONTRIBUINTE, C.ID_CONTRIBUINTE) = C.ID_CONTRIBUINTE AND COALESCE(I.CANCELADO, 'N') <> 'S')"
           " AS VALORLIQUIDO, "
           "(SELECT P.CODIGOCFOP FROM CF_CUPOM_ITEM I JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO WHERE I.COO = C.COO AND "
           "I.SERIAL = C.SERIAL ORDER BY I.ITEM LIMIT 1) AS CFOP, " +
           cancelado + " AS CANCELADO, C.DATASAIDA, C.STATUS, C.XML_RETORNO FROM CF_CUPOM C "
           "WHERE C.DATA_MOVIMENTO >= :D1 AND C.DATA_MOVIMENTO < :D2 AND C.ID_CONTRIBUINTE = :ID_CONTRIBUINTE AND "
           "C.ECF_TIPO = 'NFC-E' AND " + situacao + " AND COALESCE(C." + protocolo + ", '') <> ''" + outroMes;
  };
  sqlRelatorio.Close();
  // The halves read a null cancel mark differently: as 'N' beside an authorisation protocol, as
  // 'S' beside a cancellation protocol. The sort starts with CANCELADO, then the day, because the
  // outer and inner groups of the layout break on those fields.
  sqlRelatorio.SetSQL(selecao("PROTOCOLONFCE", "COALESCE(C.CANCELADO, 'N')", "COALESCE(C.CANCELADO, 'N') <> 'S'") +
                      " UNION ALL " +
                      selecao("PROTOCOLONFCECANCEL", "COALESCE(C.CANCELADO, 'S')", "COALESCE(C.CANCELADO, 'S') <> 'N'") +
                      " ORDER BY CANCELADO, DATA_MOVIMENTO, NUMERONFCE, CFOP");
  // Both halves use the same parameter names, so each value is set once by name.
  sqlRelatorio.ParamByName("ID_CONTRIBUINTE").SetAsInteger(dm_.EmpresaAtual());
  sqlRelatorio.ParamByName("D1").SetAsDateTime(Inicio());
  sqlRelatorio.ParamByName("D2").SetAsDateTime(FimExclusivo());
  sqlRelatorio.Open();
  QrTitulo->Text = "Relatório de NFC-e Emitida de " + TextoData1() + " até " + TextoData2() +
                   (chkDataDif->isChecked() ? " Com Diferença na Data de Emissão e Autorização" : "");
  const double w = Largura();
  // The two numbers are start and width, with a gap of 1 between the fixed columns: CHAVE starts
  // at 28, is 74 wide and ends at 102, and PROTOCOLO starts at 103. VALOR is placed from the right
  // edge; as CFOP ends at 229, the width must be at least 259 to keep them apart.
  const TLayout layout{{{"NFCE:", "NUMERONFCE", 0, 16},
                        {"SERIE:", "SERIENFCE", 17, 10},
                        {"CHAVE:", "CHAVENFCE", 28, 74},
                        {"PROTOCOLO:", "PROTOCOLO", 103, 28},
                        {"SITUAÇÃO:", "STATUS", 132, 30},
                        {"EMISSAO:", "DATA_MOVIMENTO", 163, 20, "dd/mm/yyyy"},
                        {"AUTORIZAÇÃO:", "AUTORIZACAO", 184, 32, "dd/mm/yyyy hh:nn:ss"},
                        {"CFOP:", "CFOP", 217, 12},
                        {"VALOR:", "VALORLIQUIDO", w - 30, 30, kMascaraValor, true, true}},
                       "DATA_MOVIMENTO",
                       "'EMISSAO:' + FormatDateTime('dd/mm/yyyy', DATA_MOVIMENTO)",
                       "TOTAL DO DIA R$",
                       {},
                       {}};
  MontarLayout(layout);
  // The outer group takes the same layout as the call before it and wraps the daily groups, giving
  // a total for each cancel mark.
  MontarGrupoExterno(layout, "CANCELADO", "'CANCELADAS = ' + CANCELADO", "TOTAL GERAL R$");
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

}  // namespace invoicing::nfce
