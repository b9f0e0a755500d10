/*
 * Lists a period's authorised and cancelled NFC-e from one UNION query, grouped by cancellation
 * and then by day. Selecao fills an SQL template for each situation, and HoraAutorizacao derives
 * the authorisation time from the stored XML as a calculated field. The constructor installs that
 * field and the filter depending on it; ImprimirRelatorio switches the filter on only after
 * opening the query. MontarLayout supplies groups and sums, then MontarDetalhe replaces the column
 * layout with a block for each document.
 */
#include "reports/screens/FrmRelNfce.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>

#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/report/Band.h"
#include "platform/report/Section.h"
#include "platform/rtl/Strings.h"

namespace reports {

namespace {

// One selection of the union: the company's NFC-e of the period in one
// situation. A coupon's value is the sum of its items; `%ITENS%` limits the
// items summed.
constexpr const char* kSelecao =
    "SELECT C.COO, C.SERIAL, C.NUMERONFCE, C.SERIENFCE, SUBSTR(C.CHAVENFCE, 4, 50) AS CHAVENFCE,"
    " %PROTOCOLO% AS PROTOCOLO, C.DATA_MOVIMENTO,"
    " (SELECT SUM(I.VALOR_LIQ) FROM CF_CUPOM_ITEM I WHERE I.COO = C.COO AND I.SERIAL = C.SERIAL%ITENS%)"
    " AS VALORLIQUIDO,"
    " (SELECT P.CODIGOCFOP FROM CF_CUPOM_ITEM I INNER JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO"
    " WHERE I.COO = C.COO AND I.SERIAL = C.SERIAL ORDER BY I.ITEM LIMIT 1) AS CFOP,"
    " COALESCE(C.CANCELADO, 'N') AS CANCELADO, C.DATASAIDA,"
    // The status the server wrote, else the situation the coupon is listed in.
    " COALESCE(NULLIF(TRIM(C.STATUS), ''),"
    " CASE WHEN COALESCE(C.CANCELADO, 'N') = 'S' THEN 'CANCELADA' ELSE 'AUTORIZADA' END) AS STATUS,"
    " C.XML_RETORNO"
    " FROM CF_CUPOM C"
    " WHERE C.ECF_TIPO = 'NFC-E' AND C.ID_CONTRIBUINTE = :EMPRESA"
    " AND C.DATA_MOVIMENTO >= :D1 AND C.DATA_MOVIMENTO < :D2 AND %SITUACAO%";

// Authorised: the items cancelled on the sale are not part of the NFC-e.
// Cancelled: the cancellation marks every item cancelled, so all count.
std::string Selecao(const std::string& protocolo, const std::string& situacao, const std::string& itens) {
  std::string sql = rtl::ReplaceAll(kSelecao, "%PROTOCOLO%", protocolo);
  sql = rtl::ReplaceAll(sql, "%SITUACAO%", situacao);
  return rtl::ReplaceAll(sql, "%ITENS%", itens);
}

// Numbers the months consecutively so that one comparison covers month and year: December 2000
// gives 24012 and January 2001 gives 24013. The bare month would confuse the same month of two
// years.
int Mes(rtl::TDateTime data) { return data.Year() * 12 + data.Month(); }

constexpr double kLinha = 5;

}  // namespace

rtl::TDateTime HoraAutorizacao(const std::string& xml) {
  // Written without "<" so that one search finds both the plain and the prefixed tag; the
  // character before the match then decides. A closing tag has "/" there and is refused.
  static constexpr std::string_view kTag = "dhRecbto>";
  const std::size_t tag = xml.find(kTag);
  // The opening tag, with or without a namespace prefix.
  if (tag == std::string::npos || tag == 0 || (xml[tag - 1] != '<' && xml[tag - 1] != ':')) return {};
  const std::size_t inicio = tag + kTag.size();
  // The value runs to the next "<". A text cut off before that, or one that is not an ISO time,
  // gives the zero time, just like a missing tag.
  const std::size_t fim = xml.find('<', inicio);
  rtl::TDateTime hora;
  if (fim == std::string::npos || !rtl::TDateTime::TryParseIso(rtl::Trim(xml.substr(inicio, fim - inicio)), hora))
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

  // The field has to be declared before the callbacks below use it by name. It stays null when the
  // XML gives no time, and the report then shows no authorisation.
  sqlRelatorio.AddCalcField("AUTORIZACAO", db::TFieldType::DateTime);
  sqlRelatorio.OnCalcFields = [](db::TDataSet& d) {
    const rtl::TDateTime hora = HoraAutorizacao(d.FieldByName("XML_RETORNO").AsString());
    if (!hora.IsZero()) d.FieldByName("AUTORIZACAO").SetAsDateTime(hora);
  };
  // Issued in one month, authorised in another: month and year compared.
  sqlRelatorio.SetFilter([](const db::TDataSet& d) {
    const db::TField& autorizacao = d.FieldByName("AUTORIZACAO");
    // A document without an authorisation time cannot be compared and is left out while the filter
    // is on.
    return !autorizacao.IsNull() && Mes(autorizacao.AsDateTime()) != Mes(d.FieldByName("DATA_MOVIMENTO").AsDateTime());
  });
}

void TFrmRelNfce::ImprimirRelatorio() {
  sqlRelatorio.Close();
  // Switches off the filter of an earlier run while the new query is set up and opened; the check
  // box decides again below.
  sqlRelatorio.SetFiltered(false);
  // The final ORDER BY sorts the whole union. CANCELADO and DATA_MOVIMENTO must lead it because
  // the report groups by them; otherwise one day could break into several groups. Documents
  // without the protocol of their situation appear in neither half.
  sqlRelatorio.SetSQL(Selecao("C.PROTOCOLONFCE",
                              "COALESCE(C.CANCELADO, 'N') <> 'S' AND COALESCE(C.PROTOCOLONFCE, '') <> ''",
                              " AND COALESCE(I.CANCELADO, 'N') <> 'S'") +
                      " UNION ALL " +
                      Selecao("C.PROTOCOLONFCECANCEL",
                              "C.CANCELADO = 'S' AND COALESCE(C.PROTOCOLONFCECANCEL, '') <> ''", "") +
                      " ORDER BY CANCELADO, DATA_MOVIMENTO, NUMERONFCE, CFOP");
  sqlRelatorio.ParamByName("EMPRESA").SetAsInteger(dm_.FEmpresa);
  sqlRelatorio.ParamByName("D1").SetAsDate(Inicio());
  sqlRelatorio.ParamByName("D2").SetAsDate(FimExclusivo());
  sqlRelatorio.SetFieldType("DATA_MOVIMENTO", db::TFieldType::Date);
  sqlRelatorio.SetFieldType("DATASAIDA", db::TFieldType::DateTime);
  sqlRelatorio.SetFieldType("VALORLIQUIDO", db::TFieldType::Currency);
  sqlRelatorio.Open();
  // Hidden rather than dropped from the query, because OnCalcFields still reads it for each row.
  sqlRelatorio.FieldByName("XML_RETORNO").Visible = false;
  sqlRelatorio.SetFiltered(chkDataDif->isChecked());

  QrTitulo->Text = "Relatório de NFC-e Emitida de " + TextoData1() + " até " + TextoData2() +
                   (chkDataDif->isChecked() ? " Com Diferença na Data de Emissão e Autorização" : "");
  // Holds just the value column, since that is what the day and situation totals add up. Its
  // printed detail is replaced by MontarDetalhe.
  const TLayout layout{{{"VALOR", "VALORLIQUIDO", Largura() - 40, 40, kMascaraValor, true, true}},
                       "DATA_MOVIMENTO",
                       "'EMISSAO: ' + FormatDateTime('dd/mm/yyyy', DATA_MOVIMENTO)",
                       "TOTAL DO DIA R$",
                       {},
                       {}};
  MontarLayout(layout);
  // Wraps the day group made by MontarLayout, so it has to follow it; the same layout tells it
  // which column to sum.
  MontarGrupoExterno(layout, "CANCELADO", "'CANCELADAS = ' + CANCELADO", "TOTAL GERAL R$");
  // A day on one page; a day longer than a page repeats its header.
  Grupo().KeepTogether = true;
  Grupo().RepeatHeader = true;
  MontarDetalhe();
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

// Each NFC-e as a block of captioned values on two lines.
void TFrmRelNfce::MontarDetalhe() {
  struct TValor {
    const char* Rotulo;
    double X, LarguraRotulo;
    const char* Campo;
    double Largura;
    const char* Mascara;
    bool Direita;
  };
  // Positions at the right edge depend on the page width: the status begins at 213, after its
  // caption, and takes the remaining w - 213.
  const double w = Largura();
  const std::vector<std::vector<TValor>> linhas{
      {{"NFCE:", 0, 10, "NUMERONFCE", 16, "", false},
       {"SERIE:", 27, 11, "SERIENFCE", 8, "", false},
       {"CHAVE:", 47, 12, "CHAVENFCE", 80, "", false},
       {"PROTOCOLO:", 141, 22, "PROTOCOLO", 30, "", false},
       {"SITUAÇÃO:", 195, 18, "STATUS", w - 213, "", false}},
      {{"EMISSAO:", 0, 16, "DATA_MOVIMENTO", 20, "dd/mm/yyyy", false},
       {"AUTORIZAÇÃO:", 40, 26, "AUTORIZACAO", 34, "dd/mm/yyyy hh:nn:ss", false},
       {"CFOP:", 104, 10, "CFOP", 12, "", false},
       {"VALOR:", w - 55, 15, "VALORLIQUIDO", 40, kMascaraValor, true}}};
  report::TSection& secao = SecaoDados();
  // Discards the header and detail made by MontarLayout, so this method must run after it. The
  // groups and their totals are kept.
  secao.ColumnHeader = report::TBand();
  secao.Detail = report::TBand();
  double y = 0.5;
  for (const auto& linha : linhas) {
    for (const TValor& v : linha) {
      report::TTextElement& rotulo = secao.Detail.AddText({v.X, y, v.LarguraRotulo, kLinha}, v.Rotulo);
      rotulo.Font.Size = 8;
      rotulo.Font.Bold = true;
      // A right-hand value is set against the page edge. For VALOR the caption covers w - 55 to w
      // - 40, and the field runs from there to w.
      const double x = v.Direita ? w - v.Largura : v.X + v.LarguraRotulo;
      report::TFieldElement& valor = secao.Detail.AddField({x, y, v.Largura, kLinha}, v.Campo, v.Mascara);
      valor.Font.Size = 8;
      if (v.Direita) valor.HAlign = report::THAlign::Right;
    }
    y += kLinha;
  }
  secao.Detail.AddLine({0, y + 0.5, w, 0});
  // Two lines of 5 starting at 0.5 end at 10.5; the rule lies at 11 and the band closes at 11.5.
  secao.Detail.Height = y + 1;
}

}  // namespace reports
