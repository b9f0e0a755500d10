/*
 * Common ground of the management reports: it builds the filter rows, the period and the lookups,
 * and turns a TLayout into report bands. A derived screen adds its fields in the constructor,
 * FormShow sets the period to today, and at print time the screen opens its query and calls
 * MontarLayout, then MontarGrupoExterno if it wants a second group level. These calls rebuild
 * their bands from nothing, so one screen can print different layouts in turn. MontarLayout also
 * records the number masks that TitularCampos later gives to the data set's fields.
 */
#include "reports/screens/RelatorioGerencial.h"

#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "cashier/screens/FormImportaCaixa.h"
#include "core/Exec.h"
#include "core/screens/base/FormPesquisaPadrao.h"
#include "core/dm.h"
#include "platform/db/Dialect.h"
#include "platform/report/Band.h"
#include "platform/report/Group.h"
#include "platform/report/LineElement.h"
#include "platform/report/Section.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/Pecas.h"
#include "platform/ui/Seams.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/FiltroGrupos.h"

namespace reports {

std::string LikeInicio(const std::string& texto) { return db::Dialect::LikeStartsWith(texto); }

// Gives nullptr for a field it does not know, and the caller then leaves the field's own label.
// The result points to a string literal, so it stays valid.
const char* TituloDoCampo(const std::string& campo) {
  // The fields the report statements give, by name.
  static const std::map<std::string, const char*, std::less<>> titulos{
    {"ACRESCIMO", "Acréscimo"},
    {"AUTORIZACAO", "Data da autorização"},
    {"CANC", "Cancelamentos"},
    {"CANCELADO", "Cancelado"},
    {"CCFOP", "CFOP"},
    {"CDESCRICAOPRODUTO", "Produto"},
    {"CFOP", "CFOP"},
    {"CHAVENFCE", "Chave da NFC-e"},
    {"CLIENTE", "Cliente"},
    {"CODIGO", "Código"},
    {"COD_DESPESA", "Cód. despesa"},
    {"COD_GRADE", "Grade"},
    {"COMISSAO", "Comissão"},
    {"COMISSAOPRODUTOS", "Comissão peças"},
    {"COMISSAOSERVICOS", "Comissão serviços"},
    {"COMPRAS", "Compras"},
    {"COO", "COO"},
    {"COO_FINAL", "COO final"},
    {"COO_INICIAL", "COO inicial"},
    {"CPF_CNPJ", "CPF/CNPJ"},
    {"CRZ", "CRZ"},
    {"CTF", "CTF"},
    {"DATA", "Data"},
    {"DATASAIDA", "Data de saída"},
    {"DATA_MOVIMENTO", "Data do movimento"},
    {"DATA_PAG", "Data do pagamento"},
    {"DATA_VENDA", "Data da venda"},
    {"DDATAEMIT", "Emissão"},
    {"DESCONTO", "Desconto"},
    {"DESCONTOS", "Descontos"},
    {"DESCRICAO", "Descrição"},
    {"DESC_DESPESA", "Despesa"},
    {"DESC_GERAL", "Grupo geral"},
    {"DESC_GRUPO", "Grupo"},
    {"DESC_GRUPOGERAL", "Grupo geral"},
    {"DESC_SUBG", "Subgrupo"},
    {"DESC_TAXA", "Valor do desconto"},
    {"DESTINO", "Destino"},
    {"DIA", "Dia"},
    {"DTHORA_TEF", "Data e hora do TEF"},
    {"DVENCIMENTO", "Vencimento"},
    {"ECF_CAIXA", "Nº de ordem do ECF"},
    {"EQTD_TRANSF", "Transferências recebidas"},
    {"ESTOQUE", "Estoque"},
    {"ESTOQUE_ANT", "Estoque anterior"},
    {"ESTOQUE_ATUAL", "Estoque atual"},
    {"FALTA", "Falta"},
    {"FK_PRODUTO", "Cód. produto"},
    {"GRU", "Grupo"},
    {"GRUPO", "Grupo"},
    {"GT_FINAL", "Grande total final"},
    {"GT_INICIAL", "Grande total inicial"},
    {"HANDLE", "Nº interno da nota"},
    {"HORA", "Hora"},
    {"ID", "Código"},
    {"ID_CONTRIBUINTE", "Empresa de origem"},
    {"ID_CONTRIBUINTED", "Empresa de destino"},
    {"ID_DEPOSITO", "Depósito de origem"},
    {"ID_DEPOSITOD", "Depósito de destino"},
    {"ID_GRADE", "Grade"},
    {"ID_GRUPO", "Cód. grupo"},
    {"ID_GRUPO_GERAL", "Cód. grupo geral"},
    {"ID_INVENTARIO", "Inventário"},
    {"ID_PRODUTO", "Cód. produto"},
    {"ID_VENDEDOR", "Cód. vendedor"},
    {"IMPOSTO", "Imposto debitado"},
    {"INATIVO", "Inativo"},
    {"INICIAL", "Estoque inicial"},
    {"ISENTONTRIB", "Isento ou não tributado"},
    {"ITEM", "Item"},
    {"KM", "KM"},
    {"MARCA_CTF", "Marca CTF"},
    {"MARGEM", "Margem %"},
    {"NCM", "NCM"},
    {"NCODNCM", "NCM"},
    {"NCUSTOUNITARIO", "Custo unitário"},
    {"NFCE", "NFC-e"},
    {"NOME", "Nome"},
    {"NOMEUSUARIO", "Operador"},
    {"NQTDECOMERCIALIZADA", "Quantidade"},
    {"NSERIE", "Série"},
    {"NTVNF", "Total da nota"},
    {"NUMERONF", "Nº nota"},
    {"NUMERONFCE", "Nº NFC-e"},
    {"NVALOR", "Valor"},
    {"NVLRBRUTOPRODUTO", "Total do item"},
    {"NVLRUNITCOMERCIALIZACAO", "Valor unitário"},
    {"N_CUPOM", "Nº cupom"},
    {"N_PEDIDO", "Nº pedido"},
    {"ORIGEM", "Origem"},
    {"PERCENTUAL", "Percentual"},
    {"PLACA", "Placa"},
    {"PRODUTO", "Produto"},
    {"PROTOCOLO", "Protocolo"},
    {"QTD", "Quantidade"},
    {"QTD_DEPOSITO", "Estoque do depósito"},
    {"QTD_TRANSF", "Qtd. transferida"},
    {"RAZAOSOCIAL", "Razão social"},
    {"REDE", "Rede"},
    {"REFERENCIA", "Referência"},
    {"SALDO", "Saldo"},
    {"SALDO_TAXA", "Valor a receber"},
    {"SEQ", "Seq."},
    {"SERIAL", "Nº de série do ECF"},
    {"SERIENFCE", "Série da NFC-e"},
    {"SITUACAO", "Situação"},
    {"SOBRA", "Sobra"},
    {"STATUS", "Situação"},
    {"SUBSTITUICAO", "Substituição tributária"},
    {"T1700", "17,00 %"},
    {"TARIFA", "Tarifa"},
    {"TAXA", "Taxa"},
    {"TIPO", "Tipo"},
    {"TIPOPRODUTO", "Tipo de produto"},
    {"TODOS", "Estoque total"},
    {"TOTAL", "Total"},
    {"TOTALCOMISSAO", "Total da comissão"},
    {"TOTALCUSTO", "Total de custo"},
    {"TOTALOS", "Total da OS"},
    {"TOTAL_CUSTO", "Total de custo"},
    {"TOTAL_DEPOSITO_CUSTO", "Custo do depósito"},
    {"TOTAL_DEPOSITO_VENDA", "Venda do depósito"},
    {"TOTAL_LOJA_CUSTO", "Custo da loja"},
    {"TOTAL_LOJA_VENDA", "Venda da loja"},
    {"TOTAL_VENDA", "Total de venda"},
    {"TROCAS", "Trocas"},
    {"UNIDADE", "Unidade"},
    {"USUARIO", "Usuário"},
    {"VALE", "Nº vale"},
    {"VALOR", "Valor"},
    {"VALORLIQUIDO", "Valor líquido"},
    {"VALOR_CUSTO", "Valor de custo"},
    {"VALOR_CUSTO_MEDIO", "Custo médio"},
    {"VALOR_LIQ", "Valor líquido"},
    {"VALOR_RATEIO", "Valor rateado"},
    {"VALOR_RECEBER", "Valor a receber"},
    {"VALOR_VENDA", "Valor de venda"},
    {"VENDA", "Venda"},
    {"VENDABRUTA", "Movimento do dia"},
    {"VENDAS", "Vendas"},
    {"VENDASCUSTO", "Custo das vendas"},
    {"VENDASLUCRO", "Lucro"},
    {"VENDASVALOR", "Valor das vendas"},
    {"VENDA_LIQ", "Valor contábil"},
    {"VLBRUTO", "Venda bruta"},
    {"V_CUSTO", "Valor de custo"},
    {"V_VENDA", "Valor de venda"},
  };
  // The name is put in upper case before the search, so keys added to the table must be in upper
  // case to be found.
  const auto titulo = titulos.find(rtl::UpperCase(campo));
  return titulo == titulos.end() ? nullptr : titulo->second;
}

// The whole text must be one integer: " 42 " is accepted, while "", "12a" and "1,5" give false and
// leave 0 in valor.
bool Numero(const QString& texto, long long& valor) {
  bool ok = false;
  valor = texto.trimmed().toLongLong(&ok);
  return ok;
}

// The vertical layout has to exist before NovaLinhaFiltro, which adds the first row to it. Derived
// constructors can then rely on LayoutFiltro.
TRelatorioGerencial::TRelatorioGerencial(core::Tdm& dm, QWidget* parent) : TfrmFiltroRelatorio(dm, parent) {
  linhasFiltro_ = new QVBoxLayout(pFiltro);
  LayoutFiltro = NovaLinhaFiltro();
  btnExcel = new QPushButton(QStringLiteral("Exportar Excel"), this);
  btnExcel->setObjectName("btnExcel");
  // Keeps Enter in a dialog from pressing this button.
  btnExcel->setAutoDefault(false);
  btnExcel->setMinimumHeight(32);
  // Beside the base's output buttons.
  for (QHBoxLayout* botoes : findChildren<QHBoxLayout*>()) {
    // indexOf gives -1 for a row without the PDF button, so the loop runs on until it finds the
    // row that holds it.
    const int posicao = botoes->indexOf(btnExportarPDF);
    if (posicao >= 0) {
      botoes->insertWidget(posicao + 1, btnExcel);
      break;
    }
  }
  connect(btnExcel, &QPushButton::clicked, this, [this] { Imprimir("Excel"); });
}

// Each call stacks one more row under the earlier ones; the vertical layout takes ownership of it.
QHBoxLayout* TRelatorioGerencial::NovaLinhaFiltro() {
  auto* linha = new QHBoxLayout();
  linhasFiltro_->addLayout(linha);
  return linha;
}

// The field belongs to pFiltro but is in no row yet: the caller places it. largura is only an
// upper limit in pixels.
QLineEdit* TRelatorioGerencial::NovaCaixa(const char* nome, bool leitura, int largura) {
  auto* edit = new QLineEdit(pFiltro);
  edit->setObjectName(nome);
  edit->setReadOnly(leitura);
  edit->setMaximumWidth(largura);
  return edit;
}

// Keeps a single field per screen, shared by the button and F2. The button looks up caixa_ when it
// is clicked, so a second call would make the earlier button fill the new field too.
void TRelatorioGerencial::LigarPesquisaCaixa(QLineEdit* caixa, QPushButton* botao) {
  caixa_ = caixa;
  connect(botao, &QPushButton::clicked, this, [this] { cashier::EscolherCaixa(dm_, this, *caixa_); });
}

void TRelatorioGerencial::FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) {
  TfrmFiltroRelatorio::FormKeyDown(Key, Shift, Handled);
  // F2 is left alone when no field was connected or when it is hidden, as on screens that show it
  // only in some configurations.
  if (Handled || Key != kF2 || !caixa_ || !caixa_->isVisible()) return;
  Handled = true;
  cashier::EscolherCaixa(dm_, this, *caixa_);
}

QPushButton* TRelatorioGerencial::NovoBotaoFiltro(const char* nome, const char* texto) {
  return ui::NovoBotao(pFiltro, QString::fromUtf8(texto), nome);
}

// Copies the chosen row's code and description into the two fields; when the user cancels, both
// keep their text.
void TRelatorioGerencial::Escolher(const std::string& sql, const rtl::Variant& pai, const char* titulo,
                                   const char* codigo, const char* descricao, QLineEdit* editCodigo,
                                   QLineEdit* editDescricao) {
  EscolherLinha(sql, pai, titulo, {codigo, descricao}, [&](db::TQuery& lista) {
    editCodigo->setText(QString::fromStdString(lista.FieldByName(codigo).AsString()));
    editDescricao->setText(QString::fromStdString(lista.FieldByName(descricao).AsString()));
  });
}

// Shows the rows of sql in the search dialog and passes the chosen one to ler, returning whether
// there was one. The data set exists only during the call, so ler has to copy what it needs.
bool TRelatorioGerencial::EscolherLinha(const std::string& sql, const rtl::Variant& pai, const char* titulo,
                                        const std::vector<const char*>& campos,
                                        const std::function<void(db::TQuery&)>& ler) {
  db::TQuery lista(dm_.RESTDataBase);
  lista.SetSQL(sql);
  // A statement that receives a parent must contain :PAI; a null parent means the statement has no
  // such parameter.
  if (!pai.IsNull()) lista.ParamByName("PAI").SetValue(pai);
  lista.Open();
  bool escolhida = false;
  {
    // The inner block destroys the dialog before lista is read and released, so the dialog never
    // outlives the data set it shows.
    core::TFormPesquisaPadrao pesquisa(dm_, this);
    pesquisa.dsPesquisa->SetDataSet(&lista);
    for (const char* campo : campos) {
      db::TField& f = lista.FieldByName(campo);
      // The first field is the code and keeps its own width; the others are widened for
      // descriptions.
      if (campo != campos.front()) f.DisplayWidth = 60;
      pesquisa.ListaField().Add(&f);
    }
    pesquisa.setWindowTitle(QString::fromUtf8(titulo));
    // Accepting an empty list counts as no choice, since there would be no row to read.
    escolhida = ui::ShowModal(pesquisa) == QDialog::Accepted && !lista.IsEmpty();
  }
  if (escolhida) ler(lista);
  return escolhida;
}

// Screens without a period leave this out, and Data1 then stays unset, which FormShow checks.
// Inicio, FimExclusivo and the date texts need this call first.
void TRelatorioGerencial::AdicionarPeriodo() {
  Data1 = new ui::TDateEdit(pFiltro);
  data2 = new ui::TDateEdit(pFiltro);
  Data1->setObjectName("Data1");
  data2->setObjectName("data2");
  LayoutFiltro->addWidget(new QLabel(QString::fromUtf8("Período de"), pFiltro));
  LayoutFiltro->addWidget(Data1);
  LayoutFiltro->addWidget(new QLabel(QString::fromUtf8("Até"), pFiltro));
  LayoutFiltro->addWidget(data2);
  for (QDateEdit* d : {Data1, data2}) {
    d->setCalendarPopup(true);
    // TextoData1 and TextoData2 return the text as displayed, so this format also appears in the
    // report titles.
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  }
}

void TRelatorioGerencial::FormShow() {
  TfrmFiltroRelatorio::FormShow();
  if (!Data1) return;
  dm_.LerDataHoje();
  // Today is taken through the data module and not from QDate::currentDate(). Both ends get it, so
  // the period starts as a single day.
  const rtl::TDateTime hoje = dm_.sqlDataHojedata().AsDateTime();
  const QDate data(hoje.Year(), hoje.Month(), hoje.Day());
  Data1->setDate(data);
  data2->setDate(data);
}

rtl::TDateTime TRelatorioGerencial::Inicio() const { return DataDe(Data1->date()); }
// Midnight after the last day, to be compared with "<": for a period ending on 31/01 it is 01/02
// at 00:00, so all of the 31st is included whatever the time. Statements that compare plain dates
// use data2 itself.
rtl::TDateTime TRelatorioGerencial::FimExclusivo() const { return DataDe(data2->date()) + 1; }
std::string TRelatorioGerencial::TextoData1() const { return Data1->text().toStdString(); }
std::string TRelatorioGerencial::TextoData2() const { return data2->text().toStdString(); }

// Call it before LinhaFiltro and MontarLayout, which take their widths from the page as it is at
// that moment. A landscape A4 page is 297 wide, so two margins of 6.35 leave 284.3.
void TRelatorioGerencial::Paisagem() {
  ppReport1.Page = report::TPageSetup::A4(report::TOrientation::Landscape);
  ppReport1.Page.Margins = {6.35, 6.35, 6.35, 6.35};
  const double w = Largura();
  // Only the title and the lines are stretched; other elements of the band keep their width.
  for (const auto& e : ppReport1.Title.Elements())
    if (e.get() == QrTitulo || dynamic_cast<report::TLineElement*>(e.get())) e->Bounds.Width = w;
  // The page footer's line across the page and its page number at the right edge.
  for (const auto& e : ppReport1.PageFooter.Elements()) {
    if (dynamic_cast<report::TLineElement*>(e.get())) e->Bounds.Width = w;
    const auto* texto = dynamic_cast<report::TTextElement*>(e.get());
    // The right-aligned text gets the right half of the page, so its end meets the margin: from
    // 142.15, with a width of 142.15.
    if (texto && texto->HAlign == report::THAlign::Right) e->Bounds = {w / 2, e->Bounds.Top, w / 2, e->Bounds.Height};
  }
}

void TRelatorioGerencial::PesquisaGrupoGeral(QLineEdit* id, QLineEdit* descricao) {
  // The group picker needs the registrations module; without it the button does nothing. A
  // cancelled choice leaves both fields as they were.
  if (!registrations::dmCadastros) return;
  if (const auto grupo = registrations::EscolherGrupo(dm_, *registrations::dmCadastros, this)) {
    id->setText(QString::fromStdString(grupo->Codigo));
    descricao->setText(QString::fromStdString(grupo->Descricao));
  }
}

// The group field goes to the picker along with the request, and the fields change only when a
// sub-group was chosen.
void TRelatorioGerencial::PesquisaSubGrupoDe(QLineEdit* grupo, QLineEdit* id, QLineEdit* descricao) {
  if (const auto subGrupo = registrations::EscolherSubGrupo(dm_, this, grupo)) {
    id->setText(QString::fromStdString(subGrupo->Codigo));
    descricao->setText(QString::fromStdString(subGrupo->Descricao));
  }
}

void TRelatorioGerencial::ConferirGrupo(QLineEdit* EditIDGrupo, QLabel* lblGrupo) {
  registrations::ConferirGrupo(dm_, EditIDGrupo, lblGrupo);
}

void TRelatorioGerencial::ConferirSubGrupo(QLineEdit* EditIDGrupo, QLineEdit* EditIDSubGrupo, QLabel* lblSubGrupo) {
  registrations::ConferirSubGrupo(dm_, EditIDGrupo, EditIDSubGrupo, lblSubGrupo);
}

// Replaces the whole set given before. Keys must be in upper case, because TitularCampos searches
// with the upper-case field name.
void TRelatorioGerencial::TitulosProprios(std::map<std::string, std::string> titulos) {
  titulosProprios_ = std::move(titulos);
}

// A title of the screen goes before the shared one, and a field found in neither keeps its label.
// The masks come from the latest MontarLayout, so this has to run after it to match the columns
// printed.
void TRelatorioGerencial::TitularCampos(db::TDataSet& dados) {
  for (int i = 0; i < dados.FieldCount(); ++i) {
    db::TField& campo = dados.Fields(i);
    const std::string nome = rtl::UpperCase(campo.FieldName());
    if (const auto proprio = titulosProprios_.find(nome); proprio != titulosProprios_.end())
      campo.DisplayLabel = proprio->second;
    else if (const char* titulo = TituloDoCampo(nome))
      campo.DisplayLabel = titulo;
    if (const auto mascara = mascarasDasColunas_.find(nome); mascara != mascarasDasColunas_.end())
      campo.DisplayFormat = mascara->second;
  }
}

// Width between the margins, read from the current page at each call, so it changes with Paisagem.
double TRelatorioGerencial::Largura() const {
  const report::TPageSetup& pagina = ppReport1.Page;
  return pagina.PageWidth() - pagina.Margins.Left - pagina.Margins.Right;
}

// The first call adds the line at the bottom of the title band and makes the band 5 higher; later
// calls only change the text, so repeated prints do not let the title grow. filtro_ points into
// that band, so the band must not be replaced afterwards.
void TRelatorioGerencial::LinhaFiltro(const std::string& texto) {
  report::TBand& titulo = ppReport1.Title;
  if (!filtro_) {
    filtro_ = &titulo.AddText({0, titulo.Height, Largura(), 5}, "");
    filtro_->Name = "QrFiltro";
    filtro_->Font.Size = 9;
    filtro_->HAlign = report::THAlign::Center;
    titulo.Height += 5;
  }
  filtro_->Text = texto;
}

namespace {

// Height of one line of text; the bands and cell positions below are worked out from it.
constexpr double kAltura = 5;

report::TTextElement& Celula(report::TTextElement& e, const TColuna& c, bool negrito) {
  e.Font.Size = 8;
  e.Font.Bold = negrito;
  if (c.Direita) e.HAlign = report::THAlign::Right;
  return e;
}

// A group's heading (a supplier with its note's date, number and total) may be
// longer than the page is wide: it goes on in a second line instead of being cut.
void CabecalhoInteiro(report::TTextElement& e) {
  e.Font.Bold = true;
  e.WordWrap = true;
  e.AutoStretch = true;
}

}  // namespace

// Starts the band anew, so anything extra must be added after this call. Each column marked Total
// gets a Sum at its own position and width, under its figures. Since Campo goes straight into
// "Sum(...)", a summed column must be a plain field and not an "=" expression.
void TRelatorioGerencial::Somas(const TLayout& layout, report::TBand& banda, const std::string& titulo) {
  banda = report::TBand();
  banda.Height = kAltura + 1;
  banda.AddLine({0, 0, Largura(), 0});
  banda.AddText({0, 0.5, 60, kAltura}, titulo).Font.Bold = true;
  for (const TColuna& c : layout.Colunas) {
    if (!c.Total) continue;
    // MascaraTotal is meant for values with decimals: a column with "###,##0.00" takes it, one
    // with "#0" keeps its own mask, and an empty MascaraTotal changes nothing.
    const bool dinheiro = c.Mascara.find("0.00") != std::string::npos;
    const std::string mascara = dinheiro && !layout.MascaraTotal.empty() ? layout.MascaraTotal : c.Mascara;
    Celula(banda.AddExpression({c.X, 0.5, c.Largura, kAltura}, "Sum(" + c.Campo + ")", mascara), c, true);
  }
}

// Replaces the header and detail bands, so the columns of an earlier layout do not remain under
// the new ones.
void TRelatorioGerencial::MontarColunas(report::TSection& secao, const std::vector<TColuna>& colunas) {
  secao.ColumnHeader = report::TBand();
  secao.ColumnHeader.Height = kAltura + 1;
  secao.Detail = report::TBand();
  secao.Detail.Height = kAltura;
  for (const TColuna& c : colunas) {
    // A title wider than its column ("VENDA LÍQUIDA" over the figures) goes
    // on in a second line instead of being cut.
    report::TTextElement& titulo = Celula(secao.ColumnHeader.AddText({c.X, 0, c.Largura, kAltura}, c.Titulo), c, true);
    titulo.WordWrap = titulo.AutoStretch = true;
    const report::TRect onde{c.X, 0, c.Largura, kAltura};
    // A leading "=" marks an expression, which is passed on without that sign; anything else is
    // the name of a field. "=DESC_GERAL + ' ' + DESCRICAO_2" thus prints both names in one cell.
    if (c.Campo.starts_with('='))
      Celula(secao.Detail.AddExpression(onde, c.Campo.substr(1), c.Mascara), c, false);
    else
      Celula(secao.Detail.AddField(onde, c.Campo, c.Mascara), c, false);
  }
  secao.ColumnHeader.AddLine({0, kAltura + 0.5, Largura(), 0});
}

// Applies a layout to the main section and the report summary. Bands changed by hand, such as a
// text added to the summary, must be changed after this call, which resets them.
void TRelatorioGerencial::MontarLayout(const TLayout& layout) {
  report::TSection& secao = SecaoDados();
  if (!grupo_) {
    // The groups are created once and in this order, so the outer one encloses the inner one.
    // Later calls reuse them instead of adding more.
    externo_ = &secao.AddGroup("''");
    grupo_ = &secao.AddGroup("''");
  }
  MontarColunas(secao, layout.Colunas);
  mascarasDasColunas_.clear();
  for (const TColuna& c : layout.Colunas) {
    // Only number masks are recorded: "dd/mm/yyyy" has neither 0 nor #, and an expression column
    // has no field to receive one.
    const bool numero = c.Mascara.find_first_of("0#") != std::string::npos;
    if (numero && !c.Campo.starts_with('=')) mascarasDasColunas_[rtl::UpperCase(c.Campo)] = c.Mascara;
  }

  // A constant expression never changes from row to row, so a group that is not used makes no
  // breaks. This also removes an outer group left by an earlier print.
  for (report::TGroup* g : {externo_, grupo_}) {
    g->Expression = "''";
    g->Header = report::TBand();
    g->Footer = report::TBand();
  }
  // The query must be sorted by this expression, or the same heading returns at each change. An
  // empty RodapeGrupo gives a heading without subtotals.
  if (!layout.Grupo.empty()) {
    grupo_->Expression = layout.Grupo;
    grupo_->Header.Height = kAltura + 1;
    CabecalhoInteiro(grupo_->Header.AddExpression({0, 0.5, Largura(), kAltura}, layout.CabecalhoGrupo));
    if (!layout.RodapeGrupo.empty()) Somas(layout, grupo_->Footer, layout.RodapeGrupo);
  }
  // Emptied even when the layout has no Resumo, so that the grand totals of an earlier layout
  // disappear.
  ppReport1.Summary = report::TBand();
  if (!layout.Resumo.empty()) Somas(layout, ppReport1.Summary, layout.Resumo);
}

// Call it after each MontarLayout, which creates externo_ and also clears it. The query has to be
// sorted by grupo first and by the inner group second. The footer repeats the layout's sums for
// the outer level.
void TRelatorioGerencial::MontarGrupoExterno(const TLayout& layout, const std::string& grupo,
                                             const std::string& cabecalho, const std::string& rodape) {
  externo_->Expression = grupo;
  externo_->Header.Height = kAltura + 2;
  CabecalhoInteiro(externo_->Header.AddExpression({0, 1, Largura(), kAltura}, cabecalho));
  Somas(layout, externo_->Footer, rodape);
}

}  // namespace reports
