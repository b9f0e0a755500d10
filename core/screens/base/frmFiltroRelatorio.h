#pragma once
// The base of the management report screens: the descendant's filter
// controls on pFiltro, a grid of the report's rows (sqlRelatorio), the row
// count, and the outputs "Visualizar" (screen), "Imprimir" (printer),
// "Exportar PDF" (RelPDF.pdf) and, for descendants with such a button,
// Excel (RelExcel.xlsx), both files in the data folder.
//
// Each report overrides ImprimirRelatorio: it runs sqlRelatorio with the
// filter values as parameters, sets QrTitulo and lays out its columns, then
// calls the base routine last, which refuses an empty result and sends
// ppReport1 to the chosen output:
//
//   void ImprimirRelatorio() override {
//     sqlRelatorio.Close();
//     sqlRelatorio.ParamByName("D1").SetAsDate(...);
//     sqlRelatorio.Open();
//     QrTitulo->Text = "Relatório de ...";
//     TfrmFiltroRelatorio::ImprimirRelatorio();
//   }
//
// The title band carries the company (name, address, district, contacts,
// registration numbers) and the logo; the page footer the date and time of
// the print and the page number.

#include <functional>
#include <string>

#include "core/screens/base/FormPadrao.h"
#include "core/screens/base/GridDados.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"

class QLabel;
class QPushButton;
class QStatusBar;
class QToolButton;

namespace core {

class TfrmFiltroRelatorio : public TFormPadrao {
  Q_OBJECT
public:
  static constexpr const char* kArquivoPdf = "RelPDF.pdf";
  static constexpr const char* kArquivoExcel = "RelExcel.xlsx";
  // The mask the grid and the workbook show a fractional number with when
  // its field has none: two decimals at least, up to four ("5,00", "2,50",
  // "5,499").
  static constexpr const char* kMascaraNumero = "#,##0.00##";

  // Opens a written PDF or XLSX file with the system's viewer; tests put a
  // recorder in its place.
  static std::function<void(const std::string&)> AbrirArquivo;

  explicit TfrmFiltroRelatorio(Tdm& dm, QWidget* parent = nullptr);
  ~TfrmFiltroRelatorio() override;

  QWidget* pFiltro;
  db::TQuery sqlRelatorio;
  ui::TDataSetModel* DataSource1;
  TGridDados* gDados;
  QStatusBar* sbStatusGrid;
  QLabel* lblQtdRegistros;
  QLabel* lblArquivoGerado;  // where the last PDF or XLSX went
  QPushButton* btnImprimir;
  QPushButton* btnVisualizar;
  QPushButton* btnExportarPDF;
  QPushButton* btnFechar;
  QToolButton* btnFecharTela;
  QLabel* LabelTitulo;

  // A4 over sqlRelatorio (the dataset "sqlRelatorio" of the report).
  report::TReport ppReport1;
  report::TTextElement* ppLabelEmpresa;
  report::TTextElement* QrTitulo;
  report::TTextElement* ppLabel42;  // address
  report::TTextElement* ppLabel43;  // district, city, state, postal code
  report::TTextElement* ppLabel44;  // contacts
  report::TTextElement* ppLabel45;  // registration numbers
  report::TPictureElement* pplogo2;
  // The section of the report's rows: its detail band takes the columns,
  // its groups the subtotals.
  report::TSection& SecaoDados() { return *secao_; }

  void FormCreate();
  void FormShow() override;

  // The print routine; see above.
  virtual void ImprimirRelatorio();
  // Enables or disables the print buttons (and btnGrafico when the screen has one).
  virtual void Habilitabotoes(bool value);

  void btnVisualizarClick();
  void btnImprimirClick();
  void btnExportarPDFClick();
  void btnFecharClick();
  // The grid's rows changed: the count follows.
  void DataSource1DataChange();

  // The company texts of the title band, from the company record; also for
  // the labels of a descendant's other bands. What the company has not
  // filled is left out with its separator or caption.
  std::string TextoEmpresa() const;
  std::string TextoEndereco() const;
  std::string TextoBairro() const;
  std::string TextoContatos() const;
  std::string TextoRegistro() const;

  // Where the PDF and XLSX outputs are written.
  std::string ArquivoPdf() const;
  std::string ArquivoExcel() const;
  // The file the last print wrote (also told in lblArquivoGerado); empty
  // when it wrote none.
  const std::string& ArquivoGerado() const { return arquivoGerado_; }

protected:
  // The output of the next print: "V" screen, "P" printer, "PDF", "Excel".
  std::string xpTipo;
  // Cleared when the screen is shown, for reports that check a month.
  bool bVerifMes = false;

  // The output of xpTipo (screen, printer, RelPDF.pdf or RelExcel.xlsx).
  report::TOutputRequest PedidoSaida() const;
  // Sends pages a descendant laid out itself to that output.
  void EnviarPaginas(report::TPreparedReport& paginas);
  // Gives the fields of the grid's rows the titles the user reads; the grid
  // and the XLSX output head their columns with them. The base print calls
  // it on the opened rows; here the fields keep their labels.
  virtual void TitularCampos(db::TDataSet& dados);

  // Sets the output and runs ImprimirRelatorio, showing what fails; the
  // buttons (and a descendant's Excel button, with "Excel") call it.
  void Imprimir(const std::string& tipo);

private:
  void MontarRelatorio();
  void PreencherEmpresa();
  std::string CampoEmpresa(const char* campo) const;

  // After a print that wrote a file: remembers and tells where.
  void ArquivoEscrito(const std::string& arquivo);

  report::TSection* secao_ = nullptr;
  std::string arquivoGerado_;
};

}  // namespace core
