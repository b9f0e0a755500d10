/*
 * Prints a landscape map with one line for each Z reduction, joined to the coupon sums of the same
 * printer and day. The constructor lays out the title band once and keeps pointers to its text
 * elements; ImprimirRelatorio fills them on each run, after opening the query and the company
 * dataset. It then lets MontarLayout create the columns, reshapes their header and adds the
 * signature boxes through MontarRodape. That order matters, because the later steps change bands
 * and heights that the earlier ones produced.
 */
#include "reports/screens/FrmRelMapaResumo.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/report/Band.h"
#include "platform/report/BoxElement.h"
#include "platform/report/Section.h"
#include "platform/rtl/Strings.h"

namespace reports {

namespace {

constexpr double kFonte = 6.5;

// The day's coupon items of each printer: the lowest number, surcharges,
// cancellations and the net sales by tax situation. A day without
// cancelled items leaves CANC null, so that it prints empty.
constexpr const char* kCupons =
    "SELECT C.SERIAL, C.DATA_MOVIMENTO, MIN(I.COO) AS COO_INICIAL,"
    " SUM(COALESCE(I.ACRESCIMO, 0) + COALESCE(I.ACRESCIMO_RAT, 0)) AS ACRESCIMO,"
    " SUM(CASE WHEN I.CANCELADO = 'S' THEN COALESCE(I.VALOR_LIQ, 0) + COALESCE(I.DESCONTO, 0)"
    " + COALESCE(I.DESCONTO_RAT, 0) END) AS CANC,"
    " SUM(CASE WHEN %VALE% THEN I.VALOR_LIQ END) AS VENDA_LIQ,"
    " SUM(CASE WHEN %VALE% AND I.STB = 'F' THEN I.VALOR_LIQ END) AS SUBSTITUICAO,"
    " SUM(CASE WHEN %VALE% AND I.STB IN ('I', 'N') THEN I.VALOR_LIQ END) AS ISENTONTRIB,"
    " SUM(CASE WHEN %VALE% AND I.STB = 'T' AND I.ALIQ = 17 THEN I.VALOR_LIQ END) AS T1700,"
    " SUM(CASE WHEN %VALE% AND I.STB = 'T' AND I.ALIQ = 17 THEN I.ALIQ / 100 * I.VALOR_LIQ END) AS IMPOSTO"
    " FROM CF_CUPOM C INNER JOIN CF_CUPOM_ITEM I ON I.COO = C.COO AND I.SERIAL = C.SERIAL"
    " WHERE C.DATA_MOVIMENTO >= :D1 AND C.DATA_MOVIMENTO < :D2"
    " GROUP BY C.SERIAL, C.DATA_MOVIMENTO";

// Returns the element itself, so callers can align it further or keep its address to fill in the
// text later.
report::TTextElement& Texto(report::TBand& banda, report::TRect onde, const std::string& texto, double tamanho,
                            bool negrito = false) {
  report::TTextElement& e = banda.AddText(onde, texto);
  e.Font.Size = tamanho;
  e.Font.Bold = negrito;
  return e;
}

// Overwrites sizes set earlier in the band, so text that needs a size of its own has to be added
// afterwards. Elements that are not text, such as lines, fail the cast and are skipped.
void Fonte(report::TBand& banda, double tamanho) {
  for (const auto& e : banda.Elements())
    if (auto* texto = dynamic_cast<report::TTextElement*>(e.get())) texto->Font.Size = tamanho;
}

}  // namespace

TFrmRelMapaResumo::TFrmRelMapaResumo(core::Tdm& dm, QWidget* parent) : TRelatorioGerencial(dm, parent) {
  setWindowTitle(QString::fromUtf8("Mapa Resumo por ECF"));
  cbxECF = new QComboBox(pFiltro);
  cbxECF->setObjectName("cbxECF");
  cbxECF->setEditable(true);
  cbxECF->setMinimumWidth(180);
  LayoutFiltro->addWidget(new QLabel(QStringLiteral("ECF"), pFiltro));
  LayoutFiltro->addWidget(cbxECF);
  AdicionarPeriodo();
  LayoutFiltro->addStretch();
  // Landscape is set before MontarCabecalho because that method computes its positions from
  // Largura() and is not run again.
  Paisagem();
  MontarCabecalho();
}

void TFrmRelMapaResumo::FormShow() {
  TRelatorioGerencial::FormShow();
  // Emptied first, so showing the form again does not list the serials twice. The blank entry
  // added next stands for no printer filter.
  cbxECF->clear();
  cbxECF->addItem(QString());
  db::TQuery ecf(dm_.RESTDataBase);
  ecf.SetSQL("SELECT SERIAL FROM ECF ORDER BY SERIAL");
  ecf.Open();
  for (; !ecf.Eof(); ecf.Next()) cbxECF->addItem(QString::fromStdString(ecf.FieldByName("SERIAL").AsString()));
}

// The title band: the map's name and the company, the period, and the
// establishment's identification; the base's other company lines and logo
// do not belong on this form.
void TFrmRelMapaResumo::MontarCabecalho() {
  const double w = Largura();
  report::TBand& titulo = ppReport1.Title;
  for (report::TReportObject* o : std::initializer_list<report::TReportObject*>{pplogo2, ppLabel42, ppLabel43,
                                                                                 ppLabel44, ppLabel45})
    o->Visible = false;
  QrTitulo->Bounds = {0, 0, w, 7};
  ppLabelEmpresa->Bounds = {0, 7, w, 6};
  ppLabelEmpresa->HAlign = report::THAlign::Center;
  ppLabelEmpresa->Font.Size = 10;
  for (auto [texto, y] : {std::pair{"ECF", 0.0}, {"DE CAIXA", 4.0}, {"PDV", 8.0}})
    Texto(titulo, {w - 30, y, 30, 4}, texto, 8, true).HAlign = report::THAlign::Right;
  // The band owns these elements; the members only point at them so that ImprimirRelatorio can set
  // the text of the current period and company.
  periodo_ = &Texto(titulo, {0, 14, w, 4.5}, "", 8, true);
  nome_ = &Texto(titulo, {0, 19, w, 4}, "", 7.5);
  endereco_ = &Texto(titulo, {0, 23, w, 4}, "", 7.5);
  municipio_ = &Texto(titulo, {0, 27, 120, 4}, "", 7.5);
  uf_ = &Texto(titulo, {122, 27, 30, 4}, "", 7.5);
  cnpj_ = &Texto(titulo, {154, 27, 80, 4}, "", 7.5);
  // Moves the title's existing rule below the new lines: the last one starts at 27 and is 4 high,
  // so it ends at 31, the rule sits at 32 and the band closes at 33.
  for (const auto& e : titulo.Elements())
    if (e->Kind() == report::TElementKind::Line) e->Bounds.Top = 32;
  titulo.Height = 33;
}

// Under the totals: the observations box and the responsible person's.
void TFrmRelMapaResumo::MontarRodape() {
  // Positions hang on the height the summary has when this is called, so the totals must already
  // be in place. With a summary 6 high, the boxes start at 9, end at 31 and the band grows to 32.
  const double w = Largura();
  report::TBand& resumo = ppReport1.Summary;
  const double y = resumo.Height + 3;
  resumo.AddBox({0, y, w / 2 - 2, 22});
  Texto(resumo, {2, y + 1, 60, 4}, "OBSERVAÇÃO", 7, true);
  const double x = w / 2 + 2;
  resumo.AddBox({x, y, w / 2 - 2, 22});
  Texto(resumo, {x + 2, y + 1, w / 2 - 6, 4}, "RESPONSÁVEL PELO ESTABELECIMENTO", 7, true);
  responsavel_ = &Texto(resumo, {x + 2, y + 6, w / 2 - 6, 4}, "", 7);
  funcao_ = &Texto(resumo, {x + 2, y + 11, w / 2 - 6, 4}, "", 7);
  Texto(resumo, {x + 2, y + 16, w / 2 - 6, 4}, "ASSINATURA: ______________________________________", 7);
  resumo.Height = y + 23;
}

// Gives an empty string when the company dataset is closed, has no row or lacks the field, so the
// report prints the bare caption instead of failing.
std::string TFrmRelMapaResumo::Empresa(const char* campo) const {
  const db::TQuery& empresa = dm_.Contribuinte;
  if (!empresa.Active() || empresa.IsEmpty()) return {};
  const db::TField* f = empresa.FindField(campo);
  return f ? f->AsString() : std::string();
}

void TFrmRelMapaResumo::ImprimirRelatorio() {
  // The combo is editable, so blanks around a typed serial are removed. An empty result leaves out
  // both the SQL condition and, further down, its parameter; the two must stay in step.
  const std::string serial = cbxECF->currentText().trimmed().toStdString();
  const std::string vale = "COALESCE(I.CANCELADO, 'N') <> 'S' AND COALESCE(C.CANCELADO, 'N') <> 'S'";
  sqlRelatorio.Close();
  // The LEFT JOIN keeps a reduction whose day has no coupon items, with empty coupon columns. The
  // inner and outer queries share :D1 and :D2. As worked figures, a cancelled item of 95.00 net
  // with 5.00 discount adds 100.00 to CANC, and a valid 200.00 at 17 % adds 34.00 to IMPOSTO.
  sqlRelatorio.SetSQL(
      "SELECT R.SERIAL, R.DATA_MOVIMENTO, E.ECF_CAIXA, T.COO_INICIAL, R.COO_FINAL, R.VENDABRUTA, T.ACRESCIMO,"
      " T.CANC, T.VENDA_LIQ, T.SUBSTITUICAO, T.ISENTONTRIB, T.T1700, T.IMPOSTO, R.CRZ, R.GT_INICIAL, R.GT_FINAL"
      " FROM CF_RZ R INNER JOIN ECF E ON E.SERIAL = R.SERIAL"
      " LEFT JOIN (" + rtl::ReplaceAll(kCupons, "%VALE%", vale) + ") T"
      " ON T.SERIAL = R.SERIAL AND T.DATA_MOVIMENTO = R.DATA_MOVIMENTO"
      " WHERE R.DATA_MOVIMENTO >= :D1 AND R.DATA_MOVIMENTO < :D2" +
      std::string(serial.empty() ? "" : " AND E.SERIAL = :SERIAL") + " ORDER BY R.DATA_MOVIMENTO, R.SERIAL");
  sqlRelatorio.ParamByName("D1").SetAsDate(Inicio());
  // Both conditions compare with "<", hence the exclusive end: the last day of the period is still
  // included.
  sqlRelatorio.ParamByName("D2").SetAsDate(FimExclusivo());
  if (!serial.empty()) sqlRelatorio.ParamByName("SERIAL").SetAsString(serial);
  sqlRelatorio.SetFieldType("DATA_MOVIMENTO", db::TFieldType::Date);
  sqlRelatorio.Open();

  // Empresa() returns blanks for a closed dataset, so it is opened before the captions below are
  // filled.
  if (!dm_.Contribuinte.Active()) dm_.Contribuinte.Open();
  QrTitulo->Text = "MAPA RESUMO";
  periodo_->Text = "PERÍODO: " + TextoData1() + " a " + TextoData2();
  nome_->Text = "NOME/RAZÃO SOCIAL: " + Empresa("RAZAOSOCIAL");
  endereco_->Text = "ENDEREÇO: " + rtl::JoinFilled({TextoEndereco(), Empresa("BAIRRO")}, " - ");
  municipio_->Text = "MUNICÍPIO: " + Empresa("CIDADE");
  uf_->Text = "UF: " + Empresa("UF");
  cnpj_->Text = "CNPJ / MF: " + Empresa("CNPJ");

  // Nine columns of this width start at 56 and end at 232.4. The counter then takes 232.9 to
  // 244.9, and two more of this width reach 284.1. A change here moves everything to the right of
  // it.
  constexpr double d = 19.6;  // a money column
  // The 12 % column is a constant empty expression that keeps its place on the form without a
  // figure. The printer's running totals are not summed, since adding up cumulative readings would
  // mean nothing.
  MontarLayout({{{"DATA MOVIMENTO", "DATA_MOVIMENTO", 0, 16, "dd/mm/yyyy"},
                 {"Nº DE ORDEM EQUIP", "ECF_CAIXA", 16.5, 11, "000", true},
                 {"NÚMERO INICIAL", "COO_INICIAL", 28, 13.5, "000000", true},
                 {"NÚMERO FINAL", "COO_FINAL", 42, 13.5, "000000", true},
                 {"MOVIMENTO DO DIA   (R$)", "VENDABRUTA", 56, d, kMascaraValor, true, true},
                 {"ACRESC. (R$)", "ACRESCIMO", 56 + d, d, kMascaraValor, true, true},
                 {"CANC. DESC.     (R$)", "CANC", 56 + 2 * d, d, kMascaraValor, true, true},
                 {"VALOR CONTABIL (R$)", "VENDA_LIQ", 56 + 3 * d, d, kMascaraValor, true, true},
                 {"SUBST. TRIBU. (R$)", "SUBSTITUICAO", 56 + 4 * d, d, kMascaraValor, true, true},
                 {"ISENT. OU NAO TRIB. (R$)", "ISENTONTRIB", 56 + 5 * d, d, kMascaraValor, true, true},
                 {"17,00 % (R$)", "T1700", 56 + 6 * d, d, kMascaraValor, true, true},
                 {"12,00 % (R$)", "=''", 56 + 7 * d, d, {}, true},
                 {"IMPOSTO DEBITADO (R$)", "IMPOSTO", 56 + 8 * d, d, kMascaraValor, true, true},
                 {"CONT. REDUÇÃO   Z", "CRZ", 56.5 + 9 * d, 12, "0000", true},
                 {"GRADE TOTAL INICIAL", "GT_INICIAL", 68.5 + 9 * d, d, kMascaraValor, true},
                 {"GRANDE TOTAL FINAL", "GT_FINAL", 68.5 + 10 * d, d, kMascaraValor, true}},
                {}, {}, {}, {}, "TOTAL"});
  // Sixteen columns across the page: small print, captions over two lines,
  // the two document numbers under one caption.
  constexpr double kCabecalho = 11;
  // The header elements exist only after MontarLayout, so the adjustments follow it.
  report::TSection& secao = SecaoDados();
  for (const auto& e : secao.ColumnHeader.Elements()) {
    if (e->Kind() == report::TElementKind::Line) {
      e->Bounds.Top = kCabecalho + 0.5;
    } else if (auto* texto = dynamic_cast<report::TTextElement*>(e.get())) {
      texto->WordWrap = true;
      // Matches just the two document number captions; "Nº DE ORDEM" begins differently. They
      // start at 4 and are 7 high, which frees the strip above them for their common caption.
      const bool documento = texto->Text.starts_with("NÚMERO");
      texto->Bounds.Top = documento ? 4 : 0;
      texto->Bounds.Height = documento ? kCabecalho - 4 : kCabecalho;
    }
  }
  // Spans both number columns, 28 to 41.5 and 42 to 55.5. It is added after the loop, which would
  // otherwise stretch it to the full header height.
  Texto(secao.ColumnHeader, {28, 0, 27.5, 4}, "DOCUMENTO FISCAL", 5.5, true).HAlign = report::THAlign::Center;
  secao.ColumnHeader.Height = kCabecalho + 1;
  Fonte(secao.ColumnHeader, 5.5);
  Fonte(secao.Detail, kFonte);
  // Comes before MontarRodape, so the boxes keep their size of 7 while the totals shrink to 6.5.
  Fonte(ppReport1.Summary, kFonte);
  MontarRodape();
  // These two elements are created by MontarRodape, so they can be filled only after it has run.
  responsavel_->Text = "NOME: " + Empresa("RESPONSAVEL");
  funcao_->Text = "FUNÇÃO: " + Empresa("QUALIFICACAO_RESP");
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

}  // namespace reports
