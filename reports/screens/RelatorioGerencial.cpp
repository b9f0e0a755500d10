#include "reports/screens/RelatorioGerencial.h"

#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Exec.h"
#include "core/screens/base/FormPesquisaPadrao.h"
#include "core/dm.h"
#include "platform/db/Dialect.h"
#include "platform/report/Band.h"
#include "platform/report/Group.h"
#include "platform/report/LineElement.h"
#include "platform/report/Section.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/Pecas.h"
#include "platform/ui/Seams.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/FiltroGrupos.h"

namespace reports {

std::string LikeInicio(const std::string& texto) { return db::Dialect::LikeStartsWith(texto); }

bool Numero(const QString& texto, long long& valor) {
  bool ok = false;
  valor = texto.trimmed().toLongLong(&ok);
  return ok;
}

TRelatorioGerencial::TRelatorioGerencial(core::Tdm& dm, QWidget* parent) : TfrmFiltroRelatorio(dm, parent) {
  linhasFiltro_ = new QVBoxLayout(pFiltro);
  LayoutFiltro = NovaLinhaFiltro();
  btnExcel = new QPushButton(QStringLiteral("Exportar Excel"), this);
  btnExcel->setObjectName("btnExcel");
  btnExcel->setAutoDefault(false);
  btnExcel->setMinimumHeight(32);
  // Beside the base's output buttons.
  for (QHBoxLayout* botoes : findChildren<QHBoxLayout*>()) {
    const int posicao = botoes->indexOf(btnExportarPDF);
    if (posicao >= 0) {
      botoes->insertWidget(posicao + 1, btnExcel);
      break;
    }
  }
  connect(btnExcel, &QPushButton::clicked, this, [this] { Imprimir("Excel"); });
}

QHBoxLayout* TRelatorioGerencial::NovaLinhaFiltro() {
  auto* linha = new QHBoxLayout();
  linhasFiltro_->addLayout(linha);
  return linha;
}

QLineEdit* TRelatorioGerencial::NovaCaixa(const char* nome, bool leitura, int largura) {
  auto* edit = new QLineEdit(pFiltro);
  edit->setObjectName(nome);
  edit->setReadOnly(leitura);
  edit->setMaximumWidth(largura);
  return edit;
}

QPushButton* TRelatorioGerencial::NovoBotaoFiltro(const char* nome, const char* texto) {
  return ui::NovoBotao(pFiltro, QString::fromUtf8(texto), nome);
}

void TRelatorioGerencial::Escolher(const std::string& sql, const rtl::Variant& pai, const char* titulo,
                                   const char* codigo, const char* descricao, QLineEdit* editCodigo,
                                   QLineEdit* editDescricao) {
  EscolherLinha(sql, pai, titulo, {codigo, descricao}, [&](db::TQuery& lista) {
    editCodigo->setText(QString::fromStdString(lista.FieldByName(codigo).AsString()));
    editDescricao->setText(QString::fromStdString(lista.FieldByName(descricao).AsString()));
  });
}

bool TRelatorioGerencial::EscolherLinha(const std::string& sql, const rtl::Variant& pai, const char* titulo,
                                        const std::vector<const char*>& campos,
                                        const std::function<void(db::TQuery&)>& ler) {
  db::TQuery lista(dm_.RESTDataBase);
  lista.SetSQL(sql);
  if (!pai.IsNull()) lista.ParamByName("PAI").SetValue(pai);
  lista.Open();
  bool escolhida = false;
  {
    core::TFormPesquisaPadrao pesquisa(dm_, this);
    pesquisa.dsPesquisa->SetDataSet(&lista);
    for (const char* campo : campos) {
      db::TField& f = lista.FieldByName(campo);
      if (campo != campos.front()) f.DisplayWidth = 60;
      pesquisa.ListaField().Add(&f);
    }
    pesquisa.setWindowTitle(QString::fromUtf8(titulo));
    escolhida = ui::ShowModal(pesquisa) == QDialog::Accepted && !lista.IsEmpty();
  }
  if (escolhida) ler(lista);
  return escolhida;
}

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
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  }
}

void TRelatorioGerencial::FormShow() {
  TfrmFiltroRelatorio::FormShow();
  if (!Data1) return;
  dm_.LerDataHoje();
  const rtl::TDateTime hoje = dm_.sqlDataHojedata().AsDateTime();
  const QDate data(hoje.Year(), hoje.Month(), hoje.Day());
  Data1->setDate(data);
  data2->setDate(data);
}

rtl::TDateTime TRelatorioGerencial::Inicio() const { return DataDe(Data1->date()); }
rtl::TDateTime TRelatorioGerencial::FimExclusivo() const { return DataDe(data2->date()) + 1; }
std::string TRelatorioGerencial::TextoData1() const { return Data1->text().toStdString(); }
std::string TRelatorioGerencial::TextoData2() const { return data2->text().toStdString(); }

void TRelatorioGerencial::Paisagem() {
  ppReport1.Page = report::TPageSetup::A4(report::TOrientation::Landscape);
  ppReport1.Page.Margins = {6.35, 6.35, 6.35, 6.35};
  const double w = Largura();
  for (const auto& e : ppReport1.Title.Elements())
    if (e.get() == QrTitulo || dynamic_cast<report::TLineElement*>(e.get())) e->Bounds.Width = w;
  // The page footer's line across the page and its page number at the right edge.
  for (const auto& e : ppReport1.PageFooter.Elements()) {
    if (dynamic_cast<report::TLineElement*>(e.get())) e->Bounds.Width = w;
    const auto* texto = dynamic_cast<report::TTextElement*>(e.get());
    if (texto && texto->HAlign == report::THAlign::Right) e->Bounds = {w / 2, e->Bounds.Top, w / 2, e->Bounds.Height};
  }
}

void TRelatorioGerencial::PesquisaGrupoGeral(QLineEdit* id, QLineEdit* descricao) {
  if (!registrations::dmCadastros) return;
  if (const auto grupo = registrations::EscolherGrupo(dm_, *registrations::dmCadastros, this)) {
    id->setText(QString::fromStdString(grupo->Codigo));
    descricao->setText(QString::fromStdString(grupo->Descricao));
  }
}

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

double TRelatorioGerencial::Largura() const {
  const report::TPageSetup& pagina = ppReport1.Page;
  return pagina.PageWidth() - pagina.Margins.Left - pagina.Margins.Right;
}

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

void TRelatorioGerencial::Somas(const TLayout& layout, report::TBand& banda, const std::string& titulo) {
  banda = report::TBand();
  banda.Height = kAltura + 1;
  banda.AddLine({0, 0, Largura(), 0});
  banda.AddText({0, 0.5, 60, kAltura}, titulo).Font.Bold = true;
  for (const TColuna& c : layout.Colunas) {
    if (!c.Total) continue;
    const bool dinheiro = c.Mascara.find("0.00") != std::string::npos;
    const std::string mascara = dinheiro && !layout.MascaraTotal.empty() ? layout.MascaraTotal : c.Mascara;
    Celula(banda.AddExpression({c.X, 0.5, c.Largura, kAltura}, "Sum(" + c.Campo + ")", mascara), c, true);
  }
}

void TRelatorioGerencial::MontarColunas(report::TSection& secao, const std::vector<TColuna>& colunas) {
  secao.ColumnHeader = report::TBand();
  secao.ColumnHeader.Height = kAltura + 1;
  secao.Detail = report::TBand();
  secao.Detail.Height = kAltura;
  for (const TColuna& c : colunas) {
    Celula(secao.ColumnHeader.AddText({c.X, 0, c.Largura, kAltura}, c.Titulo), c, true);
    const report::TRect onde{c.X, 0, c.Largura, kAltura};
    if (c.Campo.starts_with('='))
      Celula(secao.Detail.AddExpression(onde, c.Campo.substr(1), c.Mascara), c, false);
    else
      Celula(secao.Detail.AddField(onde, c.Campo, c.Mascara), c, false);
  }
  secao.ColumnHeader.AddLine({0, kAltura + 0.5, Largura(), 0});
}

void TRelatorioGerencial::MontarLayout(const TLayout& layout) {
  report::TSection& secao = SecaoDados();
  if (!grupo_) {
    externo_ = &secao.AddGroup("''");
    grupo_ = &secao.AddGroup("''");
  }
  MontarColunas(secao, layout.Colunas);

  for (report::TGroup* g : {externo_, grupo_}) {
    g->Expression = "''";
    g->Header = report::TBand();
    g->Footer = report::TBand();
  }
  if (!layout.Grupo.empty()) {
    grupo_->Expression = layout.Grupo;
    grupo_->Header.Height = kAltura + 1;
    CabecalhoInteiro(grupo_->Header.AddExpression({0, 0.5, Largura(), kAltura}, layout.CabecalhoGrupo));
    if (!layout.RodapeGrupo.empty()) Somas(layout, grupo_->Footer, layout.RodapeGrupo);
  }
  ppReport1.Summary = report::TBand();
  if (!layout.Resumo.empty()) Somas(layout, ppReport1.Summary, layout.Resumo);
}

void TRelatorioGerencial::MontarGrupoExterno(const TLayout& layout, const std::string& grupo,
                                             const std::string& cabecalho, const std::string& rodape) {
  externo_->Expression = grupo;
  externo_->Header.Height = kAltura + 2;
  CabecalhoInteiro(externo_->Header.AddExpression({0, 1, Largura(), kAltura}, cabecalho));
  Somas(layout, externo_->Footer, rodape);
}

}  // namespace reports
