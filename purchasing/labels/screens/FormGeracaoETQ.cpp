/*
 * Runs the screen that searches products, gathers labels in ETIQUETAS and prints them. The upper
 * grid shows sqlProdutos, reopened by PesquisarProdutos as the text or the group changes; the
 * lower one shows tblEtiqueta, reopened by LerLista after each change this screen makes to the
 * table. Printing reads the table again through LerEtiquetas, then either sends an A4 report or
 * sets up the ETQ driver from the printer fields. Those fields are loaded from the parameters when
 * the form is built and stored again once the driver has been activated.
 */
#include "purchasing/labels/screens/FormGeracaoETQ.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/Parametros.h"
#include "core/dm.h"
#include "platform/report/ReportOutput.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"
#include "purchasing/labels/Etiquetas.h"
#include "purchasing/stock/screens/PecasEstoque.h"

namespace purchasing {

namespace {

namespace p = core::parametros;

// The position of an item carries meaning: the printer choices and the layout are converted to
// enums by index, so their items may not be reordered alone.
QComboBox* Escolha(QWidget* pai, const char* nome, const std::vector<std::string>& itens, bool editavel = false) {
  auto* c = new QComboBox(pai);
  c->setObjectName(QString::fromUtf8(nome));
  c->setEditable(editavel);
  for (const std::string& i : itens) c->addItem(QString::fromStdString(i));
  return c;
}

QLineEdit* Campo(QWidget* pai, const char* nome) {
  auto* c = new QLineEdit(pai);
  c->setObjectName(QString::fromUtf8(nome));
  return c;
}

// The whole number of a field, or `padrao` when it holds none.
int Inteiro(const QLineEdit* campo, int padrao) {
  // Spaces around the number are dropped: " 12 " gives 12, while an empty field or "abc" gives
  // padrao.
  long long v = 0;
  return rtl::TryStrToInt(rtl::Trim(Texto(campo)), v) ? static_cast<int>(v) : padrao;
}

}  // namespace

TFormGeracaoETQ::TFormGeracaoETQ(core::Tdm& dm, QWidget* parent)
    : TFormPadrao(dm, parent), sqlProdutos(dm.Conexao, "sqlProdutos"), tblEtiqueta(dm.Conexao, "tblEtiqueta") {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormGeracaoETQ", {1100, 700}, [this] { reject(); },
                                                     "SpeedButton1");
  setWindowTitle(QString::fromUtf8("Geração de Etiquetas"));
  LabelTitulo = moldura.Titulo;
  QVBoxLayout* corpo = core::CorpoDaMoldura(moldura);

  rbGrupo = new QRadioButton(QStringLiteral("Grupo"), this);
  rbDescricao = new QRadioButton(QString::fromUtf8("Descrição"), this);
  rbEAN = new QRadioButton(QStringLiteral("EAN"), this);
  cbxGrupoGeral = Escolha(this, "cbxGrupoGeral", {});
  cbxGrupo = Escolha(this, "cbxGrupo", {});
  lblPesquisa = NovoRotulo(this, "Descriçâo", "lblPesquisa");
  eDITprODUTO = NovoTexto(this, "eDITprODUTO");
  auto* pesquisa = NovaLinha({NovoRotulo(this, "Pesquisar Por:"), rbGrupo, rbDescricao, rbEAN,
                              cbxGrupoGeral, cbxGrupo, lblPesquisa, eDITprODUTO});
  corpo->addLayout(pesquisa);
  cxGrid2 = new core::TGridDados(new ui::TDataSetModel(&sqlProdutos, this), "cxGrid2", this);
  corpo->addWidget(cxGrid2, 1);

  btnGerar = NovoBotao(this, "Incluir na Lista", "btnGerar");
  AdvGlowButton1 = NovoBotao(this, "Apagar Selecionado", "AdvGlowButton1");
  AdvGlowButton2 = NovoBotao(this, "Limpar Lista", "AdvGlowButton2");
  corpo->addLayout(NovaLinha({btnGerar, AdvGlowButton1, AdvGlowButton2}));
  cxGrid1 = new core::TGridDados(new ui::TDataSetModel(&tblEtiqueta, this), "cxGrid1", this);
  corpo->addWidget(cxGrid1, 1);

  cxComboBox1 = Escolha(this, "cxComboBox1",
                        {"1 Coluna Grande", "1 Coluna Pequena", "3 Colunas", "3 Colunas Pequena", "Papel A4"});
  eCopias = Campo(this, "eCopias");
  eCopias->setText(QStringLiteral("1"));
  AdvGlowButton3 = NovoBotao(this, "Imprimir", "AdvGlowButton3");
  std::vector<std::string> portas = devices::PortasEtiqueta();
  portas.push_back("lp:");
  cbxPorta = Escolha(this, "cbxPorta", portas, true);
  cbxPorta->setMinimumContentsLength(8);  // a port's name ("LPT1", "/dev/usb/lp0") whole in the box
  // The choices read as the printer's settings do; they are stored by position
  // (devices::NomesModelo() and the others name the same positions).
  cbxModelo = Escolha(this, "cbxModelo", {"Nenhum", "PPLA", "PPLB", "ZPL II", "EPL2", "EscLabel"});
  cbxDPI = Escolha(this, "cbxDPI", {"203 dpi", "300 dpi", "600 dpi"});
  cbxBackFeed = Escolha(this, "cbxBackFeed", {"Padrão da impressora", "Ligado", "Desligado"});
  cbxPaginaCodigo = Escolha(this, "cbxPaginaCodigo",
                            {"Padrão da impressora", "437", "850", "852", "860", "1250", "1252"});
  cbxOrigem = Escolha(this, "cbxOrigem", {"Padrão da impressora", "Topo", "Base"});
  edtTemperatura = Campo(this, "edtTemperatura");
  edtMargem = Campo(this, "edtMargem");
  edtVelocidade = Campo(this, "edtVelocidade");
  edtAvanco = Campo(this, "edtAvanco");
  lblImpressora = NovoRotulo(this, QString(), "lblImpressora");
  auto* impressora = new QGridLayout();
  const std::pair<const char*, QWidget*> campos[] = {
      {"Tipo de Impressão", cxComboBox1}, {"Nº Copias", eCopias},         {"Porta:", cbxPorta},
      {"Modelo:", cbxModelo},             {"Temperatura:", edtTemperatura}, {"Margem", edtMargem},
      {"Velocidade:", edtVelocidade},     {"Avanço Etq:", edtAvanco},     {"DPI Impressora:", cbxDPI},
      {"BackFeed:", cbxBackFeed},         {"Pag.codigo", cbxPaginaCodigo}, {"Origem:", cbxOrigem}};
  // Labels go in row 0 and editors in row 1. The twelve fields take columns 0 to 11, and i ends at
  // 12, the column of the print button.
  int i = 0;
  for (const auto& [rotulo, campo] : campos) {
    impressora->addWidget(NovoRotulo(this, rotulo), 0, i);
    impressora->addWidget(campo, 1, i++);
  }
  impressora->addWidget(AdvGlowButton3, 1, i);
  corpo->addLayout(impressora);
  corpo->addWidget(lblImpressora);

  // clicked and activated fire on the user's action and not when code sets the state, so FormShow
  // calls cxRadioGroup1Click itself and filling the boxes starts no search.
  for (QRadioButton* r : {rbGrupo, rbDescricao, rbEAN})
    connect(r, &QRadioButton::clicked, this, &TFormGeracaoETQ::cxRadioGroup1Click);
  // Subgroups are reloaded before the search, which reads both boxes; otherwise it would filter
  // the new group by a subgroup of the old one.
  connect(cbxGrupoGeral, &QComboBox::activated, this, [this] {
    CarregarSubGrupos(dm_, cbxGrupoGeral, cbxGrupo);
    PesquisarProdutos();
  });
  connect(cbxGrupo, &QComboBox::activated, this, &TFormGeracaoETQ::PesquisarProdutos);
  connect(eDITprODUTO, &QLineEdit::textChanged, this, &TFormGeracaoETQ::PesquisarProdutos);
  connect(cxGrid2, &QAbstractItemView::doubleClicked, this, &TFormGeracaoETQ::IncluirEscolhido);
  connect(btnGerar, &QPushButton::clicked, this, &TFormGeracaoETQ::btnGerarClick);
  connect(AdvGlowButton1, &QPushButton::clicked, this, &TFormGeracaoETQ::AdvGlowButton1Click);
  connect(AdvGlowButton2, &QPushButton::clicked, this, &TFormGeracaoETQ::AdvGlowButton2Click);
  connect(AdvGlowButton3, &QPushButton::clicked, this, &TFormGeracaoETQ::AdvGlowButton3Click);
  LerLista();
  LeConfigETQ();
}

TFormGeracaoETQ::~TFormGeracaoETQ() { ETQ.Desativar(); }

void TFormGeracaoETQ::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  CarregarGrupos(dm_, cbxGrupoGeral);
  CarregarSubGrupos(dm_, cbxGrupoGeral, cbxGrupo);
  rbDescricao->setChecked(true);
  cxRadioGroup1Click();
  // The box starts on its first item once filled; -1 makes the user choose a layout, and
  // AdvGlowButton3Click refuses to print until then.
  cxComboBox1->setCurrentIndex(-1);
}

// Switches which search controls are seen and does not search. Hidden boxes keep their values, and
// PesquisarProdutos goes on reading them.
void TFormGeracaoETQ::cxRadioGroup1Click() {
  const bool grupo = rbGrupo->isChecked();
  cbxGrupoGeral->setVisible(grupo);
  cbxGrupo->setVisible(grupo);
  eDITprODUTO->setVisible(!grupo);
  lblPesquisa->setVisible(!grupo);
  lblPesquisa->setText(QString::fromUtf8(rbEAN->isChecked() ? "Cód Barras" : "Descriçâo"));
}

void TFormGeracaoETQ::PesquisarProdutos() {
  TFiltroEtiquetas filtro;
  filtro.Por = rbEAN->isChecked() ? TPesquisaEtiqueta::EAN
                                  : rbGrupo->isChecked() ? TPesquisaEtiqueta::Grupo : TPesquisaEtiqueta::Descricao;
  filtro.Texto = Texto(eDITprODUTO);
  filtro.Grupo = cbxGrupoGeral->currentData().toLongLong();
  filtro.SubGrupo = cbxGrupo->currentData().toLongLong();
  // The qualifier is needed: inside the class the plain name finds the member, which takes no
  // arguments.
  purchasing::PesquisarProdutos(sqlProdutos, filtro);
  cxGrid2->DefinirColunas(
      {{"ID_PRODUTO", "Cód.", 6}, {"DESCRICAO", "Descrição", 40}, {"VALOR", "Preço", 10}, {"EAN", "Cód. Barras", 14}});
  // The grid shows while there is text and a result. A search by group alone leaves it hidden, yet
  // sqlProdutos holds the rows that btnGerarClick adds.
  cxGrid2->setVisible(!sqlProdutos.IsEmpty() && !eDITprODUTO->text().isEmpty());
}

// Adds the current row before clearing the text: clear() fires textChanged, which reopens
// sqlProdutos without the text and hides the grid, so the chosen row would be lost.
void TFormGeracaoETQ::IncluirEscolhido() {
  if (!sqlProdutos.Active() || sqlProdutos.IsEmpty()) return;
  IncluirEtiquetas(dm_, sqlProdutos, true);
  LerLista();
  eDITprODUTO->clear();
  eDITprODUTO->setFocus();
}

// Searches again so the rows added follow the filter as it stands now. With no text and no group,
// that is each active product and variant; those already listed are skipped by IncluirEtiquetas.
void TFormGeracaoETQ::btnGerarClick() {
  PesquisarProdutos();
  IncluirEtiquetas(dm_, sqlProdutos);
  LerLista();
}

void TFormGeracaoETQ::AdvGlowButton1Click() {
  if (!tblEtiqueta.Active() || tblEtiqueta.IsEmpty()) return;
  // Both key columns are needed, since the variants of a product share ID_PRODUTO; a product
  // without variants matches with ID_GRADE ''.
  dm_.Conexao.ExecSQL("DELETE FROM ETIQUETAS WHERE ID_PRODUTO = :ID_PRODUTO AND ID_GRADE = :ID_GRADE",
                      {{"ID_PRODUTO", tblEtiqueta.FieldByName("ID_PRODUTO").Value()},
                       {"ID_GRADE", tblEtiqueta.FieldByName("ID_GRADE").AsString()}});
  LerLista();
}

// ETIQUETAS is one table for the stations, so this empties the list for the others too.
void TFormGeracaoETQ::AdvGlowButton2Click() {
  dm_.Conexao.ExecSQL("DELETE FROM ETIQUETAS");
  LerLista();
}

void TFormGeracaoETQ::LerLista() {
  tblEtiqueta.Close();
  tblEtiqueta.SetSQL("SELECT ID_PRODUTO, ID_GRADE, DESCRICAO, VALOR, REFERENCIA, EAN FROM ETIQUETAS"
                     " ORDER BY DESCRICAO, ID_PRODUTO, ID_GRADE");
  tblEtiqueta.Open();
  cxGrid1->DefinirColunas({{"ID_PRODUTO", "Cód.", 6},
                           {"DESCRICAO", "Descrição", 40},
                           {"VALOR", "Preço", 10},
                           {"REFERENCIA", "Referência", 20},
                           {"EAN", "Cód. Barras", 14}});
}

// Lists are stored by position and checked against their size: with three DPI choices, a stored 2
// selects "600 dpi", while 3 or -1 falls back to the first. The port is stored as text, since its
// position depends on the ports found.
void TFormGeracaoETQ::LeConfigETQ() {
  const core::TParametros params(dm_.ArquivoParams());
  cbxPorta->setCurrentText(QString::fromStdString(params.Texto(p::PORTAETQ)));
  const auto posicao = [&params](QComboBox* lista, const core::TChaveParametro& chave) {
    const long long i = params.Inteiro(chave);
    lista->setCurrentIndex(i >= 0 && i < lista->count() ? static_cast<int>(i) : 0);
  };
  posicao(cbxModelo, p::MODELOETQ);
  posicao(cbxDPI, p::DPIETQ);
  posicao(cbxBackFeed, p::BACKFEEDETQ);
  posicao(cbxPaginaCodigo, p::PAGINADECODIGOETQ);
  posicao(cbxOrigem, p::ORIGEMETQ);
  edtTemperatura->setText(QString::fromStdString(params.Texto(p::TEMPERATURAETQ)));
  edtMargem->setText(QString::fromStdString(params.Texto(p::MARGEMETQ)));
  edtVelocidade->setText(QString::fromStdString(params.Texto(p::VELOCIDADEETQ)));
  edtAvanco->setText(QString::fromStdString(params.Texto(p::AVANCOETQ)));
}

void TFormGeracaoETQ::GravaConfigETQ() {
  core::TParametros params(dm_.ArquivoParams());
  params.Gravar(p::PORTAETQ, cbxPorta->currentText().toStdString());
  params.GravarInteiro(p::MODELOETQ, cbxModelo->currentIndex());
  params.GravarInteiro(p::DPIETQ, cbxDPI->currentIndex());
  params.GravarInteiro(p::BACKFEEDETQ, cbxBackFeed->currentIndex());
  params.GravarInteiro(p::PAGINADECODIGOETQ, cbxPaginaCodigo->currentIndex());
  params.GravarInteiro(p::ORIGEMETQ, cbxOrigem->currentIndex());
  params.Gravar(p::TEMPERATURAETQ, Texto(edtTemperatura));
  params.Gravar(p::MARGEMETQ, Texto(edtMargem));
  params.Gravar(p::VELOCIDADEETQ, Texto(edtVelocidade));
  params.Gravar(p::AVANCOETQ, Texto(edtAvanco));
}

// The driver is closed before its settings change and opened once they are set. A box without a
// choice has index -1, which max turns into 0, the first item; the casts need the boxes' items in
// the enums' order.
void TFormGeracaoETQ::ConfiguraImpressoraETQ() {
  ETQ.Desativar();
  ETQ.DPI = static_cast<devices::TETQDPI>(std::max(cbxDPI->currentIndex(), 0));
  ETQ.Modelo = static_cast<devices::TETQModelo>(std::max(cbxModelo->currentIndex(), 0));
  ETQ.Porta = rtl::Trim(cbxPorta->currentText().toStdString());
  ETQ.LimparMemoria = true;
  // A field that holds no whole number takes the value given here: 10 for temperature, -1 for
  // speed, 0 for margin and advance.
  ETQ.Temperatura = Inteiro(edtTemperatura, 10);
  ETQ.Velocidade = Inteiro(edtVelocidade, -1);
  ETQ.BackFeed = static_cast<devices::TETQBackFeed>(std::max(cbxBackFeed->currentIndex(), 0));
  ETQ.MargemEsquerda = Inteiro(edtMargem, 0);
  ETQ.Origem = static_cast<devices::TETQOrigem>(std::max(cbxOrigem->currentIndex(), 0));
  ETQ.PaginaDeCodigo = static_cast<devices::TETQPaginaCodigo>(std::max(cbxPaginaCodigo->currentIndex(), 0));
  ETQ.Avanco = Inteiro(edtAvanco, 0);
  ETQ.Ativar();
  lblImpressora->setText(QString::fromStdString("Porta: " + ETQ.Porta + "  Modelo: " +
                                                devices::NomesModelo()[static_cast<std::size_t>(ETQ.Modelo)]));
  // Reached only when Ativar did not throw, so settings that failed to activate the driver are not
  // stored.
  GravaConfigETQ();
}

void TFormGeracaoETQ::AdvGlowButton3Click() {
  if (cxComboBox1->currentIndex() < 0) {
    core::TExec::ShowMess("Favor Escolha o Modelo da Impressão!", "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  const auto layout = static_cast<TLayoutEtiqueta>(cxComboBox1->currentIndex());
  try {
    // Read from the table and not from the grid, so labels another station has added since are
    // printed as well.
    const std::vector<TEtiqueta> lista = LerEtiquetas(dm_);
    // The sheet goes to the report output, so copies and printer fields are neither read nor
    // stored.
    if (layout == TLayoutEtiqueta::PapelA4) {
      report::TPreparedReport folhas = EtiquetasA4(lista, rtl::TDateTime::Now());
      report::SendPrepared(folhas, {});
      return;
    }
    long long copias = 0;
    // With the small layout on PPLB, an unreadable copy count means 1. Elsewhere it throws before
    // ConfiguraImpressoraETQ runs, so nothing is sent or stored and the message comes from the
    // catch below.
    const bool pequenaPplb = layout == TLayoutEtiqueta::UmaColunaPequena &&
                             cbxModelo->currentIndex() == static_cast<int>(devices::TETQModelo::etqPplb);
    if (!rtl::TryStrToInt(rtl::Trim(Texto(eCopias)), copias)) {
      if (!pequenaPplb) throw std::invalid_argument("'" + Texto(eCopias) + "' não é um valor inteiro válido");
      copias = 1;
    }
    ConfiguraImpressoraETQ();
    ImprimirEtiquetas(ETQ, layout, lista, static_cast<int>(copias));
    ETQ.Desativar();
  } catch (const std::exception& e) {
    ETQ.Desativar();
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
  }
}

}  // namespace purchasing
