/*
 * Builds a report screen around one query and sends its rows to screen, printer, PDF or workbook.
 * The constructor lays out the widgets and the fixed bands of the report; company texts are filled
 * in only when printing. A button stores the output in xpTipo and runs the virtual
 * ImprimirRelatorio, whose base version prepares the fields, refuses an empty result and sends the
 * report as PedidoSaida describes. The path of a written file is then remembered, shown and
 * opened. Errors on the way are thrown and turned into messages in Imprimir.
 */
#include "core/screens/base/frmFiltroRelatorio.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <stdexcept>

#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportOutput.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"
#include "platform/ui/DataSetModel.h"

namespace core {

namespace {

constexpr const char* kAutor = "Velcaron";
constexpr const char* kDataSet = "sqlRelatorio";
// Usable width in millimetres: A4's 210 less two margins of 6.35 leaves 197.3. It must agree with
// the margins set in MontarRelatorio, or right-aligned texts and rules would miss the edge.
constexpr double kLargura = 210 - 2 * 6.35;

QPushButton* NovoBotao(QWidget* pai, const char* nome, const char* caption, const char* dica) {
  auto* botao = new QPushButton(QString::fromUtf8(caption), pai);
  botao->setObjectName(QString::fromUtf8(nome));
  botao->setToolTip(QString::fromUtf8(dica));
  // In a dialog, Qt lets Enter typed in another field press an auto-default button; with this off,
  // Enter in a filter does not start a print.
  botao->setAutoDefault(false);
  botao->setMinimumHeight(32);
  botao->setCursor(Qt::PointingHandCursor);
  return botao;
}

}  // namespace

// Static, so replacing it affects every report screen at once. It may also be emptied:
// ArquivoEscrito tests it before the call.
std::function<void(const std::string&)> TfrmFiltroRelatorio::AbrirArquivo =
    [](const std::string& arquivo) {
      QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(arquivo)));
    };

TfrmFiltroRelatorio::TfrmFiltroRelatorio(Tdm& dm, QWidget* parent)
    : TFormPadrao(dm, parent), sqlRelatorio(dm.RESTDataBase, kDataSet) {
  const TMoldura moldura =
      MontarMoldura(*this, "frmFiltroRelatorio", {1000, 640}, [this] { btnFecharClick(); }, "btnFecharTela");
  LabelTitulo = moldura.Titulo;
  btnFecharTela = moldura.Fechar;
  QVBoxLayout* layout = CorpoDaMoldura(moldura);

  pFiltro = new QWidget(this);
  pFiltro->setObjectName("pFiltro");
  layout->addWidget(pFiltro);

  // The grid, the row count and the print all reach their rows through this model, not through
  // sqlRelatorio directly.
  DataSource1 = new ui::TDataSetModel(&sqlRelatorio, this);
  gDados = new TGridDados(DataSource1, "gDados", this);
  layout->addWidget(gDados, 1);

  sbStatusGrid = new QStatusBar(this);
  sbStatusGrid->setObjectName("sbStatusGrid");
  sbStatusGrid->setSizeGripEnabled(false);
  sbStatusGrid->addWidget(new QLabel(QStringLiteral("Qtd de Registros Filtrados"), sbStatusGrid));
  lblQtdRegistros = new QLabel(QStringLiteral("0"), sbStatusGrid);
  lblQtdRegistros->setObjectName("lblQtdRegistros");
  sbStatusGrid->addWidget(lblQtdRegistros, 1);
  lblArquivoGerado = new QLabel(sbStatusGrid);
  lblArquivoGerado->setObjectName("lblArquivoGerado");
  // Lets the user select the path with the mouse and copy it.
  lblArquivoGerado->setTextInteractionFlags(Qt::TextSelectableByMouse);
  sbStatusGrid->addPermanentWidget(lblArquivoGerado);
  layout->addWidget(sbStatusGrid);

  auto* botoes = new QHBoxLayout();
  btnImprimir = NovoBotao(this, "btnImprimir", "Imprimir", "Imprimir as informações.");
  btnVisualizar = NovoBotao(this, "btnVisualizar", "Visualizar", "Visulaizar impressão");
  btnExportarPDF = NovoBotao(this, "btnExportarPDF", "Exportar PDF", "Exportação dos registros");
  btnFechar = NovoBotao(this, "btnFechar", "Fechar", "");
  botoes->addWidget(btnImprimir);
  botoes->addWidget(btnVisualizar);
  botoes->addWidget(btnExportarPDF);
  botoes->addStretch();
  botoes->addWidget(btnFechar);
  layout->addLayout(botoes);

  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnVisualizar, &QPushButton::clicked, this, [this] { btnVisualizarClick(); });
  connect(btnExportarPDF, &QPushButton::clicked, this, [this] { btnExportarPDFClick(); });
  connect(btnFechar, &QPushButton::clicked, this, [this] { btnFecharClick(); });
  // A reload arrives as a reset, single changes as inserted or removed rows; all three are needed
  // for the count to stay right.
  connect(DataSource1, &QAbstractItemModel::modelReset, this, [this] { DataSource1DataChange(); });
  connect(DataSource1, &QAbstractItemModel::rowsInserted, this, [this] { DataSource1DataChange(); });
  connect(DataSource1, &QAbstractItemModel::rowsRemoved, this, [this] { DataSource1DataChange(); });

  // MontarRelatorio goes first because FormCreate writes to pplogo2, which is created there.
  // Called from a constructor, FormCreate runs this class's version even if a descendant declares
  // its own.
  MontarRelatorio();
  FormCreate();
}

TfrmFiltroRelatorio::~TfrmFiltroRelatorio() = default;

// Runs once per screen. The elements are created with empty texts and their pointers kept in
// members, so that each print only has to set the texts.
void TfrmFiltroRelatorio::MontarRelatorio() {
  ppReport1.Name = "ppReport1";
  ppReport1.Page.Margins = {6.35, 6.35, 6.35, 6.35};
  ppReport1.AddDataSet(kDataSet, std::make_unique<report::TDataSetSource>(sqlRelatorio));

  report::TBand& titulo = ppReport1.Title;
  titulo.Height = 34;
  pplogo2 = &titulo.AddPicture({0, 0, 35, 24});
  pplogo2->Name = "pplogo2";
  // Company lines start at 38, clear of the 35 wide logo, and take the remaining 159.3 of the
  // width.
  auto linha = [&titulo](const char* nome, double topo, double altura, double tamanho) {
    report::TTextElement& texto = titulo.AddText({38, topo, kLargura - 38, altura}, "");
    texto.Name = nome;
    texto.Font.Size = tamanho;
    return &texto;
  };
  ppLabelEmpresa = linha("ppLabelEmpresa", 0, 6, 12);
  ppLabelEmpresa->Font.Bold = true;
  ppLabel42 = linha("ppLabel42", 6.5, 4.5, 8);
  ppLabel43 = linha("ppLabel43", 11, 4.5, 8);
  ppLabel44 = linha("ppLabel44", 15.5, 4.5, 8);
  ppLabel45 = linha("ppLabel45", 20, 4.5, 8);
  QrTitulo = &titulo.AddText({0, 25.5, kLargura, 7}, "");
  QrTitulo->Name = "QrTitulo";
  QrTitulo->Font.Size = 12;
  QrTitulo->Font.Bold = true;
  QrTitulo->HAlign = report::THAlign::Center;
  // A title with a long filter ("... Detalhado EM ABERTO de ... a ...") takes
  // a smaller font to stay whole on its line.
  QrTitulo->ShrinkToFit = true;
  // The title ends at 25.5 + 7 = 32.5, so the rule at 33 lies just below it and still inside the
  // band's height of 34.
  titulo.AddLine({0, 33, kLargura, 0});

  secao_ = &ppReport1.AddSection(kDataSet);

  report::TBand& rodape = ppReport1.PageFooter;
  rodape.Height = 6;
  rodape.AddLine({0, 0, kLargura, 0});
  // The inner double quotes keep "de" as plain text in the mask; without them its "d" would be
  // read as a day.
  rodape.AddExpression({0, 1, kLargura / 2, 5},
                       "FormatDateTime('dd \"de\" mmmm \"de\" yyyy - hh:mm:ss', Now())")
      .Font.Size = 8;
  auto& pagina = rodape.AddExpression({kLargura / 2, 1, kLargura / 2, 5},
                                      "'Página ' + Page() + ' de ' + TotalPages()");
  pagina.Font.Size = 8;
  pagina.HAlign = report::THAlign::Right;
}

// ---------------------------------------------------------------- screen

void TfrmFiltroRelatorio::FormCreate() {
  // The logo is looked for only here, at construction, so a file added later appears when the
  // screen is created again.
  const std::string logo = rtl::PathJoin(dm_.vCaminho, "logomarca.bmp");
  std::error_code erro;
  // With the error code argument, a path that cannot be examined counts as not found instead of
  // throwing out of the constructor; the report then goes without a logo.
  if (std::filesystem::exists(logo, erro)) pplogo2->FileName = logo;
}

void TfrmFiltroRelatorio::FormShow() {
  TFormPadrao::FormShow();
  // The title is read on showing because a descendant's constructor runs after this one and may
  // set it there.
  LabelTitulo->setText(windowTitle());
  setToolTip(windowTitle());
  bVerifMes = false;
  DataSource1DataChange();
}

// Counts the dataset the model holds at the moment, so a descendant that shows another one gets
// its count. No dataset, or a closed one, gives 0.
void TfrmFiltroRelatorio::DataSource1DataChange() {
  const db::TDataSet* dados = DataSource1->DataSet();
  const int linhas = dados && dados->Active() ? dados->RecordCount() : 0;
  lblQtdRegistros->setText(QString::number(linhas));
}

void TfrmFiltroRelatorio::Habilitabotoes(bool value) {
  for (QWidget* botao : {static_cast<QWidget*>(btnImprimir), static_cast<QWidget*>(btnVisualizar),
                         static_cast<QWidget*>(btnExportarPDF)})
    botao->setEnabled(value);
  // The base has no member for this button, so it is found by its object name; a descendant must
  // name it exactly so.
  if (auto* grafico = findChild<QWidget*>("btnGrafico")) grafico->setEnabled(value);
}

void TfrmFiltroRelatorio::btnVisualizarClick() { Imprimir("V"); }
void TfrmFiltroRelatorio::btnImprimirClick() { Imprimir("P"); }
void TfrmFiltroRelatorio::btnExportarPDFClick() { Imprimir("PDF"); }
void TfrmFiltroRelatorio::btnFecharClick() { close(); }

// The output is stored before the virtual call because PedidoSaida reads it further down. The
// empty-result handler stands before the general one so that it gets its own notice rather than an
// error.
void TfrmFiltroRelatorio::Imprimir(const std::string& tipo) {
  xpTipo = tipo;
  try {
    ImprimirRelatorio();
  } catch (const report::EReportEmpty& vazio) {
    // A period or filter without rows is no failure: the user is told so
    // and may change the filters.
    TExec::ShowMess(vazio.what(), "Aviso", {"OK"}, MessAviso);
  } catch (const std::exception& e) {
    // Shown as the program shows any failure it did not expect; the screen
    // stays open with its filters.
    TExec::ShowMess(e.what(), "Erro", {"OK"}, MessError);
  }
}

// ---------------------------------------------------------------- company

std::string TfrmFiltroRelatorio::CampoEmpresa(const char* campo) const {
  // A closed record, one without rows and an unknown field all give an empty text, which the
  // callers drop when joining. The record is not opened here: PreencherEmpresa does that, so a
  // text asked for earlier may come back empty.
  const db::TQuery& empresa = dm_.Contribuinte;
  if (!empresa.Active() || empresa.IsEmpty()) return {};
  const db::TField* valor = empresa.FindField(campo);
  return valor ? valor->AsString() : std::string();
}

std::string TfrmFiltroRelatorio::TextoEmpresa() const { return CampoEmpresa("RAZAOSOCIAL"); }

namespace {

// A caption and its value, or nothing when the value is empty.
std::string Rotulado(const char* rotulo, const std::string& valor) {
  // Trimming serves only the test: a value of blanks loses its caption, while a filled one is
  // printed as stored.
  return rtl::Trim(valor).empty() ? std::string() : rotulo + valor;
}

}  // namespace

// "Rua A", "10" and "Sala 2" give "Rua A, 10 Sala 2"; without the number the comma goes too,
// giving "Rua A Sala 2".
std::string TfrmFiltroRelatorio::TextoEndereco() const {
  return rtl::JoinFilled(
      {rtl::JoinFilled({CampoEmpresa("ENDERECO"), CampoEmpresa("NUMERO")}, ", "), CampoEmpresa("COMPLEMENTO")}, " ");
}

// Joined in two pairs, so that the dash appears only when both sides have something: "Centro
// Recife - PE 50000", or just "Centro Recife" without state and postal code.
std::string TfrmFiltroRelatorio::TextoBairro() const {
  return rtl::JoinFilled({rtl::JoinFilled({CampoEmpresa("BAIRRO"), CampoEmpresa("CIDADE")}, " "),
                            rtl::JoinFilled({CampoEmpresa("UF"), CampoEmpresa("CEP")}, " ")},
                           " - ");
}

std::string TfrmFiltroRelatorio::TextoContatos() const {
  return rtl::JoinFilled({Rotulado("Fone: ", CampoEmpresa("FONE1")), Rotulado("Email: ", CampoEmpresa("EMAIL"))},
                           " ");
}

std::string TfrmFiltroRelatorio::TextoRegistro() const {
  return rtl::JoinFilled({Rotulado("CNPJ: ", CampoEmpresa("CNPJ")), Rotulado("Insc. ", CampoEmpresa("IE"))}, "  ");
}

// Runs at each print, so the texts follow the company record as it is then. A record opened here
// stays open.
void TfrmFiltroRelatorio::PreencherEmpresa() {
  if (!dm_.Contribuinte.Active()) dm_.Contribuinte.Open();
  ppLabelEmpresa->Text = TextoEmpresa();
  ppLabel42->Text = TextoEndereco();
  ppLabel43->Text = TextoBairro();
  ppLabel44->Text = TextoContatos();
  ppLabel45->Text = TextoRegistro();
}

// ---------------------------------------------------------------- print

std::string TfrmFiltroRelatorio::ArquivoPdf() const { return rtl::PathJoin(dm_.vCaminho, kArquivoPdf); }
// The name is fixed, as for the PDF, so each export goes to the same path as the one before.
std::string TfrmFiltroRelatorio::ArquivoExcel() const {
  return rtl::PathJoin(dm_.vCaminho, kArquivoExcel);
}

void TfrmFiltroRelatorio::TitularCampos(db::TDataSet&) {}

namespace {

// Fractional numbers without a mask of their own show their decimals.
void MascararNumeros(db::TDataSet& dados) {
  // The mask is set on the field itself, so a later print finds it filled and leaves it. Integer
  // fields and masks set by a descendant are not touched.
  for (int i = 0; i < dados.FieldCount(); ++i) {
    db::TField& campo = dados.Fields(i);
    const bool fracionario =
        campo.DataType() == db::TFieldType::Float || campo.DataType() == db::TFieldType::Currency;
    if (fracionario && campo.DisplayFormat.empty()) campo.DisplayFormat = TfrmFiltroRelatorio::kMascaraNumero;
  }
}

}  // namespace

// Expects the rows already opened and QrTitulo set by the descendant. Fields are titled and masked
// before the empty check, so that an open result without rows still shows proper headings in the
// grid.
void TfrmFiltroRelatorio::ImprimirRelatorio() {
  db::TDataSet* dados = DataSource1->DataSet();
  if (dados && dados->Active()) {
    TitularCampos(*dados);
    MascararNumeros(*dados);
    // Labels and masks changed on the fields, not through the model, so the grid has to be told.
    gDados->TitulosMudaram();
  }
  // The exception leaves the descendant's override as well and ends in Imprimir, which shows it as
  // a notice.
  if (!dados || !dados->Active() || dados->RecordCount() < 1)
    throw report::EReportEmpty();
  PreencherEmpresa();
  // The rows printed are the grid's, whatever dataset it shows.
  ppReport1.AddDataSet(kDataSet, std::make_unique<report::TDataSetSource>(*dados));

  // Cleared before sending, so that a print that is given up or fails midway does not leave the
  // previous file's path behind.
  arquivoGerado_.clear();
  const report::TOutputRequest saida = PedidoSaida();
  // False means that nothing was delivered, so no file is recorded or opened.
  if (!report::SendReport(ppReport1, saida)) return;
  ArquivoEscrito(saida.FileName);
}

void TfrmFiltroRelatorio::ArquivoEscrito(const std::string& arquivo) {
  // Screen and printer requests carry no file name and stop here.
  if (arquivo.empty()) return;
  // Remembered and shown before the viewer is called, so the path is kept even if opening fails.
  arquivoGerado_ = arquivo;
  lblArquivoGerado->setText(QString::fromUtf8("Arquivo salvo em: ") + QString::fromStdString(arquivo));
  if (AbrirArquivo) AbrirArquivo(arquivo);
}

// Reads QrTitulo, so it must be called after the title is set. Only the two file outputs fill
// FileName, which is what ArquivoEscrito goes by.
report::TOutputRequest TfrmFiltroRelatorio::PedidoSaida() const {
  report::TOutputRequest saida;
  saida.Print.DocumentName = windowTitle().toStdString();
  saida.Info.Title = QrTitulo->Text;
  if (xpTipo == "P") {
    saida.Kind = report::TOutputKind::Printer;
    saida.Print.ShowDialog = true;
  } else if (xpTipo == "PDF") {
    saida.Kind = report::TOutputKind::Pdf;
    saida.FileName = ArquivoPdf();
    // Replaces the report's own title set above; the workbook does the same, while screen and
    // printer keep it.
    saida.Info.Title = "Documento PDF";
    saida.Info.Author = kAutor;
  } else if (xpTipo == "Excel") {
    saida.Kind = report::TOutputKind::Xlsx;
    saida.FileName = ArquivoExcel();
    saida.Info.Title = "Documento XLSX";
    saida.Info.Author = kAutor;
  } else {
    // Not only "V" ends here: any other value does, including the empty one before the first
    // print.
    saida.Kind = report::TOutputKind::Screen;
  }
  return saida;
}

// Takes the place of the base print for a descendant with its own layout. It neither checks for
// rows nor fills in the company texts, so the caller must have done both.
void TfrmFiltroRelatorio::EnviarPaginas(report::TPreparedReport& paginas) {
  report::TOutputRequest saida = PedidoSaida();
  // Pages already laid out have no dataset to export.
  if (saida.Kind == report::TOutputKind::Xlsx) throw std::runtime_error("Relatório sem saída para planilha.");
  arquivoGerado_.clear();
  if (!report::SendPrepared(paginas, saida)) return;
  ArquivoEscrito(saida.FileName);
}

}  // namespace core
