/*
 * Runs the item-entry screen of a manually typed invoice: it builds the fields, edits the note's
 * item rows in memory, recomputes their taxes as fields are left, and finally has the whole note
 * stored. The editors tied to a column are registered in campos_; leaving an editable one goes
 * through CampoSaiu, which writes the column, runs the calculations that depend on it and
 * refreshes the screen through MostrarLinha. Calculations work on a TItemCalculo that Aplicar
 * reads from the current row and writes back. The dataset state of itens_ (Insert, Edit or Browse)
 * drives the buttons, and ConfirmarItem posts a pending row and then renews totals, numbering and
 * withholding. btnconfirmarClick settles the pending row, asks about freight and instalments,
 * checks the fuel tanks and only then calls Gravar.
 */
#include "invoicing/manual/screens/FormItem.h"

#include <QAbstractItemView>
#include <algorithm>
#include <map>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "finance/receivables/screens/FormDuplicatas.h"
#include "fuel/ArvorePosto.h"
#include "fuel/screens/FormNotaTanque.h"
#include "invoicing/dmNFE.h"
#include "invoicing/manual/screens/FormDadosAdicionais.h"
#include "invoicing/manual/screens/FormDadostransportadora.h"
#include "invoicing/manual/screens/GravacaoNota.h"
#include "invoicing/manual/screens/ItensCupons.h"
#include "invoicing/manual/screens/NotaManual.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/InputQuery.h"
#include "platform/ui/Seams.h"
#include "platform/ui/Textos.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/EditoresCadastro.h"
#include "registrations/screens/FormCadProdutoNew.h"
#include "registrations/screens/Formconsultapreco.h"

namespace invoicing::manual {

namespace {

const char* const kMascara = "###,###,##0.00";

using ui::Q;
using TItens = std::vector<std::pair<std::string, QString>>;
// The literals carry accented Portuguese text, so they are decoded explicitly as UTF-8.
QString U(const char* s) { return QString::fromUtf8(s); }

using core::Aviso;
// ShowMess answers with the position of the chosen button, so 0 is "SIM"; whatever else comes back
// counts as a no.
bool Pergunta(const std::string& texto) {
  return core::TExec::ShowMess(texto, "Pergunta", {"SIM", "NÃO"}, core::MessPergunta) == 0;
}

// A missing column, a null and a blank text all come back as an empty string, so callers need a
// single empty() test. A query that did not select the column therefore looks the same as one
// where it is blank.
std::string Texto(const db::TDataSet& ds, const char* coluna) {
  const db::TField* f = ds.FindField(coluna);
  return f == nullptr || f->IsNull() ? std::string() : rtl::Trim(f->AsString());
}
// Null and missing columns read as 0, which is why tests such as FK_PRODUTO == 0 cover both "not
// filled" and "zero". Use the field itself where null must be told apart, as btnDuplicatasClick
// does for the entry date.
double Numero(const db::TDataSet& ds, const char* coluna) {
  const db::TField* f = ds.FindField(coluna);
  return f == nullptr || f->IsNull() ? 0.0 : f->AsFloat();
}

// Compares whole texts, not numbers: "0" does not match "00", so codes must keep their leading
// zeros.
bool Um(const std::string& v, std::initializer_list<const char*> lista) {
  for (const char* c : lista)
    if (v == c) return true;
  return false;
}
// These two lists decide when the ICMS ST group is shown. Code 60 belongs here because the group
// also holds the ST amounts charged earlier, and CSOSN 101 because it holds the credit rate and
// credit value as well.
bool CstComST(const std::string& cst) { return Um(cst, {"10", "30", "60", "70", "90"}); }
bool CsosnComST(const std::string& csosn) { return Um(csosn, {"201", "202", "203", "101", "900"}); }

// In these lists the first text is the code stored in the column and the second is what the box
// shows, in display order. A stored code that is not listed appears as an empty box and stays in
// the row until the user picks another.
const TItens kCstICMS = {{"00", U("00 - Tributada integralmente")},
                         {"02", U("02 - Tributação monofásica própria")},
                         {"10", U("10 - Tributada com cobrança de ICMS por ST")},
                         {"15", U("15 - Monofásica própria e com retenção")},
                         {"20", U("20 - Com redução de base de cálculo")},
                         {"30", U("30 - Isenta ou não tributada com ST")},
                         {"40", U("40 - Isenta")},
                         {"41", U("41 - Não tributada")},
                         {"50", U("50 - Suspensão")},
                         {"51", U("51 - Diferimento")},
                         {"53", U("53 - Monofásica com diferimento")},
                         {"60", U("60 - ICMS cobrado anteriormente por ST")},
                         {"61", U("61 - Monofásica cobrada anteriormente")},
                         {"70", U("70 - Com redução de base e cobrança por ST")},
                         {"90", U("90 - Outras")}};
const TItens kModBC = {{"0", U("0-Margem Valor Agregado")}, {"1", U("1-Pauta")},
                       {"2", U("2-Preço Tabelado Máx.")}, {"3", U("3-Valor da Operação")}};
const TItens kOrigem = {{"0", U("0 - Nacional")},
                        {"1", U("1 - Estrangeira - Importação direta")},
                        {"2", U("2 - Estrangeira - Adquirida no mercado interno")},
                        {"3", U("3 - Nacional com conteúdo de importação superior a 40%")},
                        {"4", U("4 - Nacional produzida conforme processos produtivos básicos")},
                        {"5", U("5 - Nacional com conteúdo de importação até 40%")},
                        {"6", U("6 - Estrangeira - Importação direta sem similar nacional")},
                        {"7", U("7 - Estrangeira - Mercado interno sem similar nacional")}};
// The blank first choice has the code "0", so picking it writes "0" to the column, not null.
// kCsosn works the same way.
const TItens kMotivos = {{"0", QString()},
                         {"1", U("1 – Táxi")},
                         {"2", U("2 – Deficiente Físico")},
                         {"3", U("3 – Produtor Agropecuário")},
                         {"4", U("4 – Frotista/Locadora")},
                         {"5", U("5 – Diplomático/Consular")},
                         {"6", U("6 – Utilitários e Motocicletas da Amazônia Ocidental e Áreas de Livre Comércio "
                                 "(Resolução 714/88 e 790/94 – CONTRAN e suas alterações)")},
                         {"7", U("7 – SUFRAMA")},
                         {"8", U("8 – Venda a Órgãos Públicos")},
                         {"9", U("9 – outros. (NT2011/004)")}};
const TItens kModBCST = {{"0", U("0-Preço Tabelado ou Máximo")}, {"1", U("1-Lista Negativa")},
                         {"2", U("2-Lista Positiva")}, {"3", U("3-Lista Neutra")},
                         {"4", U("4-Valor Agregado")}, {"5", U("5-Pauta")}};
const TItens kCsosn = {{"0", QString()},
                       {"101", U("101 - Tributada com permissão de crédito")},
                       {"102", U("102 - Tributada sem permissão de crédito")},
                       {"103", U("103 - Isenção para faixa de receita bruta")},
                       {"201", U("201 - Com crédito e cobrança por ST")},
                       {"202", U("202 - Sem crédito e com cobrança por ST")},
                       {"203", U("203 - Isenção para faixa de receita e cobrança por ST")},
                       {"300", U("300 - Imune")},
                       {"400", U("400 - Não tributada")},
                       {"500", U("500 - ICMS cobrado anteriormente por ST")},
                       {"900", U("900 - Outros")}};
const TItens kTipoCalculo = {{"P", U("Em Percentual")}, {"V", U("Em Valor")}};

// Codes are padded to two digits (1 becomes "01") because MostrarLinha matches them with the
// column as text; an unpadded code would leave the box empty. The code itself serves as the label.
TItens CstPisCofins() {
  TItens itens;
  for (int c : {1, 2, 3, 4, 5, 6, 7, 8, 9, 49, 50, 51, 52, 53, 54, 55, 56, 60, 61, 62, 63, 64, 65, 66, 67, 70, 71,
                72, 73, 74, 75, 98, 99}) {
    const std::string codigo = rtl::PadLeft(std::to_string(c), 2, '0');
    itens.emplace_back(codigo, Q(codigo));
  }
  return itens;
}
TItens CstIPI() {
  TItens itens;
  for (const char* c : {"00", "01", "02", "03", "04", "05", "49", "50", "51", "52", "53", "54", "55", "99"})
    itens.emplace_back(c, Q(c));
  return itens;
}

}  // namespace

// itens_ refers to the note's own item dataset, so what is posted here is already in the editor's
// working copy when the screen closes. CriarDados and CriarImpostos have to run before the
// connections at the end, as they create btnProduto, btnCFOP and btnModificarProduto, and before
// the first MostrarLinha, which uses registered editors without a null test.
TFormItem::TFormItem(TEditorNFe& editor, QWidget* parent)
    : TFormPadrao(editor.Dm, parent), editor_(editor), itens_(editor.Nota.cdsNOTAITEM) {
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormItem", {1200, 760}, [this] { reject(); }, "SpeedButton1");
  setWindowTitle(QStringLiteral("Itens da Nota Fiscal"));
  moldura.Titulo->setText(windowTitle());
  // The body keeps the other screens' margins (the frame is flush with its edge).
  auto* janela = new QVBoxLayout();
  janela->setContentsMargins(10, 8, 10, 10);
  janela->setSpacing(6);
  moldura.Layout->addLayout(janela, 1);

  auto* topo = new QHBoxLayout();
  const auto botao = [this](QBoxLayout* barra, const char* nome, const char* texto) {
    QPushButton* b = cashier::NovoBotao(this, texto, nome);
    barra->addWidget(b);
    return b;
  };
  btnDadosAdicionais = botao(topo, "btnDadosAdicionais", "Dados Adicionais");
  btnTransporte = botao(topo, "btnTransporte", "Transporte");
  btnDuplicatas = botao(topo, "btnDuplicatas", "Duplicatas");
  btnObsItem = botao(topo, "btnObsItem", "Observações do Item");
  cxButton2 = botao(topo, "cxButton2", "Referenciar Cupons");
  // These two stay hidden because their dialogs are reached from btnconfirmarClick, which calls
  // the click handlers directly when the user answers yes to the freight and instalment questions.
  btnTransporte->setVisible(false);
  btnDuplicatas->setVisible(false);
  topo->addStretch();
  janela->addLayout(topo);

  auto* corpo = new QHBoxLayout();
  auto* esquerda = new QVBoxLayout();
  auto* modelo = new ui::TDataSetModel(&itens_, this);
  GridItens = new core::TGridDados(modelo, "GridItens", this);
  // The product's description takes the width the others leave: the grid
  // fits its half of a 1280-pixel screen without a sideways scroll.
  GridItens->DefinirColunas({{"NORDEMITEM", "Item", 4}, {"FK_PRODUTO", "Cód. Prod.", 6}, {"CCFOP", "Cfop", 4},
                             {"CDESCRICAOPRODUTO", "Produto", 0, true}, {"NQTDECOMERCIALIZADA", "Qtd", 8},
                             {"NVLRBRUTOPRODUTO", "Total Item", 10}});
  // The Delete key on the grid is caught in eventFilter and removes the current item.
  GridItens->installEventFilter(this);
  esquerda->addWidget(GridItens, 1);
  LabelTotal = new QLabel(this);
  LabelTotal->setObjectName("LabelTotal");
  LabelTotalNota = new QLabel(this);
  LabelTotalNota->setObjectName("LabelTotalNota");
  esquerda->addWidget(LabelTotal);
  esquerda->addWidget(LabelTotalNota);
  corpo->addLayout(esquerda, 2);
  auto* direita = new QVBoxLayout();
  direita->addWidget(CriarDados());
  direita->addWidget(CriarImpostos(), 1);
  corpo->addLayout(direita, 3);
  janela->addLayout(corpo, 1);

  auto* baixo = new QHBoxLayout();
  btnItem = botao(baixo, "btnItem", "&Inserir Item");
  btnDesfazer = botao(baixo, "btnDesfazer", "Alterar");
  btnDesfazer->setEnabled(false);
  baixo->addStretch();
  btnCancelar = botao(baixo, "btnCancelar", "Cancelar");
  btnconfirmar = botao(baixo, "btnconfirmar", "Confirmar (F3)");
  btnVoltar = botao(baixo, "btnVoltar", "Voltar");
  janela->addLayout(baixo);

  connect(btnItem, &QPushButton::clicked, this, [this] { btnItemClick(); });
  connect(btnDesfazer, &QPushButton::clicked, this, [this] { btnDesfazerClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
  connect(btnconfirmar, &QPushButton::clicked, this, [this] { btnconfirmarClick(); });
  connect(btnVoltar, &QPushButton::clicked, this, [this] { reject(); });
  connect(btnDadosAdicionais, &QPushButton::clicked, this, [this] { btnDadosAdicionaisClick(); });
  connect(btnTransporte, &QPushButton::clicked, this, [this] { btnTransporteClick(); });
  connect(btnDuplicatas, &QPushButton::clicked, this, [this] { btnDuplicatasClick(); });
  connect(btnObsItem, &QPushButton::clicked, this, [this] { btnObsItemClick(); });
  connect(cxButton2, &QPushButton::clicked, this, [this] { cxButton2Click(); });
  connect(btnModificarProduto, &QPushButton::clicked, this, [this] { btnModificarProdutoClick(); });
  connect(btnProduto, &QToolButton::clicked, this, [this] { btnProdutoClick(); });
  connect(btnCFOP, &QToolButton::clicked, this, [this] { btnCFOPClick(); });
  // baseManual_ carries state from one ICMS calculation of a row to the next. It is cleared when
  // the current row moves, otherwise what was kept for one item would enter the calculation of
  // another.
  connect(modelo, &ui::TDataSetModel::CurrentRowMoved, this, [this](int) {
    baseManual_ = {};
    MostrarLinha();
  });
}

TFormItem::~TFormItem() { PararRegistro(); }

// casas tells how the column is shown and read: above 0 it is a decimal number with that many
// places, 0 an integer, and -1 (used by CampoTexto and CampoLista) plain text or a code. A
// read-only field is registered too, so that MostrarLinha fills it, but it is not connected and so
// does not reach CampoSaiu.
QLineEdit* TFormItem::CampoNumero(QWidget* pai, const std::string& coluna, int casas, bool leitura) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(Q(coluna));
  e->setReadOnly(leitura);
  e->setAlignment(Qt::AlignRight);
  campos_.push_back({e, coluna, casas, {}});
  if (!leitura) connect(e, &QLineEdit::editingFinished, this, [this, coluna] { CampoSaiu(coluna); });
  return e;
}

QLineEdit* TFormItem::CampoTexto(QWidget* pai, const std::string& coluna) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(Q(coluna));
  campos_.push_back({e, coluna, -1, {}});
  connect(e, &QLineEdit::editingFinished, this, [this, coluna] { CampoSaiu(coluna); });
  return e;
}

// codigos runs parallel to the box's entries: entry k shows itens[k].second and stores codigos[k].
// EscreverCampo and MostrarLinha rely on that, so entries must not be sorted or inserted in the
// box alone.
QComboBox* TFormItem::CampoLista(QWidget* pai, const std::string& coluna, const TItens& itens) {
  auto* c = new QComboBox(pai);
  c->setObjectName(Q(coluna));
  std::vector<std::string> codigos;
  for (const auto& [codigo, texto] : itens) {
    c->addItem(texto);
    codigos.push_back(codigo);
  }
  // The lists' long texts (CST, reasons) are read whole in the open list;
  // the box itself is as wide as its column, so the screen fits the display.
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  c->setMinimumContentsLength(8);
  // Has to follow the addItem loop, as the width hint is measured from the entries already
  // present.
  c->view()->setMinimumWidth(c->view()->sizeHintForColumn(0) + 2 * c->view()->frameWidth());
  campos_.push_back({c, coluna, -1, codigos});
  // activated is emitted for a choice made by the user, not for setCurrentIndex, so refreshing the
  // row does not pass for an edit.
  connect(c, qOverload<int>(&QComboBox::activated), this, [this, coluna](int) { CampoSaiu(coluna); });
  return c;
}

// Gives null for a column that has no registered editor. Most callers use the result directly, so
// a renamed column has to be changed both where the editor is created and where it is looked up.
QWidget* TFormItem::Editor(const std::string& coluna) const {
  for (const TCampo& c : campos_)
    if (c.Coluna == coluna) return c.Editor;
  return nullptr;
}

// Lays out the product and operation code rows, then the remaining fields in threes, and registers
// the editors as it creates them. The description labels are filled elsewhere: by the lookups and
// by MostrarLinha.
QWidget* TFormItem::CriarDados() {
  auto* grupo = new QGroupBox(QStringLiteral("Dados do Item"), this);
  auto* g = new QGridLayout(grupo);
  const auto rotulo = [grupo](const char* t) { return new QLabel(U(t), grupo); };
  btnProduto = new QToolButton(grupo);
  btnProduto->setObjectName("btnProduto");
  btnProduto->setText("F2");
  btnCFOP = new QToolButton(grupo);
  btnCFOP->setObjectName("btnCFOP");
  btnCFOP->setText("F2");
  // F2 on the code opens the search: Tab goes from field to field.
  for (QToolButton* b : {btnProduto, btnCFOP}) b->setFocusPolicy(Qt::NoFocus);
  NomeProduto = new QLabel(grupo);
  NomeProduto->setObjectName("NomeProduto");
  DescricaoCFOP = new QLabel(grupo);
  DescricaoCFOP->setObjectName("DescricaoCFOP");
  btnModificarProduto = cashier::NovoBotao(grupo, "Modificar dados do produto", "btnModificarProduto");
  auto* estoque = new QLineEdit(grupo);
  estoque->setObjectName("EstoqueFiscal");
  estoque->setReadOnly(true);

  // Names of any length keep to their cells instead of widening the screen.
  for (QLabel* nome : {NomeProduto, DescricaoCFOP}) nome->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  g->addWidget(rotulo("Cód. Produto"), 0, 0);
  g->addWidget(CampoNumero(grupo, "FK_PRODUTO", 0), 0, 1);
  g->addWidget(btnProduto, 0, 2);
  g->addWidget(NomeProduto, 0, 3, 1, 3);
  g->addWidget(rotulo("Cód. CFOP"), 1, 0);
  g->addWidget(CampoTexto(grupo, "CCFOP"), 1, 1);
  g->addWidget(btnCFOP, 1, 2);
  g->addWidget(DescricaoCFOP, 1, 3, 1, 3);
  // Three label and field pairs a row, the fields sharing the width.
  constexpr int kColunas = 6;
  for (int c = 1; c < kColunas; c += 2) g->setColumnStretch(c, 1);
  int linha = 2, coluna = 0;
  // Places a label and its field side by side and moves two grid columns on. After the third pair
  // coluna reaches 6, so it returns to 0 and the next pair starts a new line.
  const auto par = [&](const char* texto, QWidget* w) {
    g->addWidget(rotulo(texto), linha, coluna);
    g->addWidget(w, linha, coluna + 1);
    coluna += 2;
    if (coluna >= kColunas) {
      coluna = 0;
      ++linha;
    }
  };
  par("Cód. Barras", CampoTexto(grupo, "NCODEAN"));
  par("Cód. NCM", CampoTexto(grupo, "NCODNCM"));
  par("Código CEST", CampoTexto(grupo, "CODIGO_CEST"));
  par("Unidade", CampoTexto(grupo, "CUNIDADECOMERCIAL"));
  par("Valor Unit.", CampoNumero(grupo, "NVLRUNITCOMERCIALIZACAO", 4));
  par("Valor Unit. Trib", CampoNumero(grupo, "NVLRUNITTRIBUTAVEL", 4));
  par("Quantidade", CampoNumero(grupo, "NQTDECOMERCIALIZADA", 4));
  par("Seguro", CampoNumero(grupo, "NVSEG", 2));
  // Read-only because the item's freight is a share of the note's freight, worked out in
  // RateiaFreteItens.
  par("Frete", CampoNumero(grupo, "NVFRETE", 2, true));
  par("Total Bruto", CampoNumero(grupo, "NVLRBRUTOPRODUTO", 2));
  par("% Desconto", CampoNumero(grupo, "NDESC_PERC", 2));
  par("Valor Desconto", CampoNumero(grupo, "NDESC_VALOR", 2));
  par("Outras Despesas", CampoNumero(grupo, "NVOUTRAS", 2));
  par("Total Líquido", CampoNumero(grupo, "TOTAL_LIQUIDO", 2, true));
  auto* produto = new QHBoxLayout();
  produto->addWidget(btnModificarProduto);
  produto->addStretch();
  produto->addWidget(rotulo("Estoque Fiscal"));
  produto->addWidget(estoque);
  g->addLayout(produto, linha + 1, 0, 1, kColunas);
  return grupo;
}

QWidget* TFormItem::CriarImpostos() {
  PaginasImpostos = new QTabWidget(this);
  PaginasImpostos->setObjectName("PaginasImpostos");
  const auto grade = [](QWidget* w) { return new QGridLayout(w); };
  const auto pares = [](QGridLayout* g, QWidget* pai, std::vector<std::pair<const char*, QWidget*>> lista) {
    int i = 0;
    for (auto [texto, w] : lista) {
      g->addWidget(new QLabel(U(texto), pai), i / 3, (i % 3) * 2);
      g->addWidget(w, i / 3, (i % 3) * 2 + 1);
      ++i;
    }
  };

  auto* icms = new QWidget(PaginasImpostos);
  auto* vicms = new QVBoxLayout(icms);
  GroupICMS = new QGroupBox(QStringLiteral("ICMS"), icms);
  pares(grade(GroupICMS), GroupICMS,
        {{"CST ICMS", CampoLista(GroupICMS, "CICMS_CST", kCstICMS)},
         {"Mod. Base Cálc", CampoLista(GroupICMS, "CICMS_MODBC", kModBC)},
         {"Origem ICMS", CampoLista(GroupICMS, "CICMS_ORIG", kOrigem)},
         {"Alíquota %", CampoNumero(GroupICMS, "NICMS_PICMS", 2)},
         {"% Red. Base", CampoNumero(GroupICMS, "NICMS_PREDBC", 2)},
         {"Base ICMS Ret", CampoNumero(GroupICMS, "NVALBASEICMSRET", 2)},
         {"ICMS Ret", CampoNumero(GroupICMS, "NVALICMSRET", 2)},
         {"BASE ICMS", CampoNumero(GroupICMS, "NICMS_VBC", 2)},
         {"Valor ICMS", CampoNumero(GroupICMS, "NICMS_VLRICMS", 2, true)},
         {"Motivo ICMS Desonerado", CampoLista(GroupICMS, "NICMSDES_MOT", kMotivos)},
         {"Valor ICMS Deson.", CampoNumero(GroupICMS, "NICMSDES_VALOR", 2, true)}});
  GroupICMSST = new QGroupBox(QStringLiteral("ICMS ST"), icms);
  pares(grade(GroupICMSST), GroupICMSST,
        {{"Mod. Base Cálc", CampoLista(GroupICMSST, "CICMS_MODBCST", kModBCST)},
         {"% MVA", CampoNumero(GroupICMSST, "NICMS_PMVAST", 2)},
         {"Perc. Red. BC", CampoNumero(GroupICMSST, "NICMS_PREDBCST", 2)},
         {"Alíq %", CampoNumero(GroupICMSST, "NICMS_PICMSST", 2)},
         {"Base Cálc.", CampoNumero(GroupICMSST, "NICMS_VBCST", 2)},
         {"Valor", CampoNumero(GroupICMSST, "NICMS_VICMSST", 2)},
         {"Val B.C ST Cob. Ant", CampoNumero(GroupICMSST, "NICMS_VLRBCANT", 2)},
         {"Val ST Cob. Ant.", CampoNumero(GroupICMSST, "NICMS_VLRSTANT", 2)},
         {"Alíq. aplicável Cálculo Crédito", CampoNumero(GroupICMSST, "NVALCALCCRED", 2)},
         {"Valor Crédito ICMS", CampoNumero(GroupICMSST, "NVALCREDICMS", 2)}});
  vicms->addWidget(GroupICMS);
  vicms->addWidget(GroupICMSST);
  LabelCSOSN = new QLabel(U("Código de Situação da Operação no Simples Nacional - CSOSN"), icms);
  vicms->addWidget(LabelCSOSN);
  vicms->addWidget(CampoLista(icms, "CCSOSN", kCsosn));
  vicms->addStretch();
  PaginasImpostos->addTab(icms, QStringLiteral("ICMS / ICMS ST"));

  // PIS and COFINS share one page layout; the arguments are the column names in screen order,
  // first the contribution itself and then its ST counterpart. The two value fields are read-only,
  // so they change through the calculation and not by typing. Two texts swapped in a call below
  // would tie a field to the wrong column without any error.
  const auto contribuicao = [&](const char* titulo, const char* cst, const char* tipo, const char* aliq,
                                const char* base, const char* valor, const char* tipoST, const char* aliqST,
                                const char* baseST, const char* valorST) {
    auto* pagina = new QWidget(PaginasImpostos);
    pares(grade(pagina), pagina,
          {{"CST", CampoLista(pagina, cst, CstPisCofins())},
           {"Tipo de Cálculo", CampoLista(pagina, tipo, kTipoCalculo)},
           {"Alíquota", CampoNumero(pagina, aliq, 2)},
           {"Base Cálc.", CampoNumero(pagina, base, 2)},
           {"Valor", CampoNumero(pagina, valor, 2, true)},
           {"Tipo de Cálculo ST", CampoLista(pagina, tipoST, kTipoCalculo)},
           {"Alíquota ST", CampoNumero(pagina, aliqST, 2)},
           {"Base Cálc. ST", CampoNumero(pagina, baseST, 2)},
           {"Valor ST", CampoNumero(pagina, valorST, 2, true)}});
    PaginasImpostos->addTab(pagina, U(titulo));
  };
  contribuicao("PIS / PIS ST", "CPIS_CST", "CPIS_TIPOCALC", "NPIS_PPIS", "NPIS_VLRBC", "NPIS_VPIS",
               "CPISST_TIPOCALC", "NPISST_PPIS", "NPISST_VBC", "NPISST_VPIS");
  contribuicao("COFINS / COFINS ST", "CCOFINS_CST", "CCOFINS_TIPOCALC", "NCOFINS_PCOFINS", "NCOFINS_VLRBC",
               "NCOFINS_VLRCOFINS", "CCOFINSST_TIPOCALC", "NCOFINSST_PCOFINS", "NCOFINSST_VLRBC", "NCOFINSST_VCOFINS");

  auto* ipi = new QWidget(PaginasImpostos);
  pares(grade(ipi), ipi,
        {{"Classe Enquadr. IPI *", CampoTexto(ipi, "CCIPI_CLENQ")},
         {"Cód. Selo do Controle do IPI", CampoTexto(ipi, "CIPI_CODSELO")},
         {"CNPJ Produtor **", CampoTexto(ipi, "CIPI_CNPJPROD")},
         {"Cód. Enquadr. Legal", CampoTexto(ipi, "CIPI_CODENQ")},
         {"Tipo de Cálculo", CampoLista(ipi, "CIPI_TIPOCALC", kTipoCalculo)},
         {"IPI CST", CampoLista(ipi, "CIPITRIB_CST", CstIPI())},
         {"Alíquota do IPI(%)", CampoNumero(ipi, "NIPITRIB_PIPI", 2)},
         {"Base Cálc.", CampoNumero(ipi, "NIPITRIB_VLRBC", 2)},
         {"Valor", CampoNumero(ipi, "NIPITRIB_VIPI", 2, true)}});
  PaginasImpostos->addTab(ipi, QStringLiteral("IPI"));
  return PaginasImpostos;
}

// ---- state helpers

bool TFormItem::LinhaPendente() const {
  // Both states hold values that are not posted yet, so ConfirmarItem has work to do for either.
  return itens_.State() == db::TDataSetState::Insert || itens_.State() == db::TDataSetState::Edit;
}
// Opens the current row for writing and leaves a row already in Insert or Edit as it is. On an
// empty dataset in Browse it does nothing, so a caller that writes afterwards must know there is a
// row.
void TFormItem::Editar() {
  if (itens_.State() == db::TDataSetState::Browse && !itens_.IsEmpty()) itens_.Edit();
}
bool TFormItem::FlagFrete() const { return Texto(editor_.NFE.Cadastros().Contribuinte, "FLAG_FRETE") == "S"; }
// Tells incoming notes ("2") from outgoing ones. Incoming notes show the ICMS ST group whatever
// the tax code, take the purchase price and need their fuel tanks informed.
bool TFormItem::Entrada() const { return Texto(editor_.Nota.cdsNota, "CTIPONFE") == "2"; }
int TFormItem::EmpresaID() const {
  return static_cast<int>(Numero(editor_.NFE.Cadastros().Contribuinte, "ID"));
}
// 0 stands for no deposit, when the dataset is closed or empty; NovoItem and ConfirmarItem store
// it in the row like that.
long long TFormItem::DepositoID() const {
  const db::TDataSet& d = editor_.NFE.Cadastros().DEPOSITO;
  return d.Active() && !d.IsEmpty() ? static_cast<long long>(Numero(d, "ID")) : 0;
}
// Drops a row being inserted as well as unposted changes to an existing one. Rows already posted
// stay in the note, unlike in btnCancelarClick, which empties the lists first.
void TFormItem::reject() {
  if (itens_.State() != db::TDataSetState::Browse) itens_.Cancel();
  TFormPadrao::reject();
}

// Drops only a row being inserted. An existing row in Edit keeps its changes, and
// btnconfirmarClick relies on that when it posts such a row after calling this.
void TFormItem::CancelarPendente() {
  if (itens_.State() == db::TDataSetState::Insert) itens_.Cancel();
}

// Copies the current row to the registered editors and adjusts what is shown and enabled.
// carregando_ stays true while the editors are filled, so that a signal raised meanwhile makes
// CampoSaiu return at once instead of writing half-loaded values back.
void TFormItem::MostrarLinha() {
  carregando_ = true;
  for (const TCampo& c : campos_) {
    const db::TField* f = itens_.FindField(c.Coluna);
    // The first item of a note is being inserted while the dataset may still count as empty, so
    // Insert is tested as well; without it the new row's values would show as blanks.
    const bool vazio = itens_.IsEmpty() && itens_.State() != db::TDataSetState::Insert;
    if (auto* lista = qobject_cast<QComboBox*>(c.Editor)) {
      const std::string v = vazio || !f || f->IsNull() ? std::string() : rtl::Trim(f->AsString());
      // -1 leaves the box without a selection when the column is null or holds a code outside the
      // list.
      int indice = -1;
      for (std::size_t k = 0; k < c.Codigos.size(); ++k)
        if (c.Codigos[k] == v) indice = static_cast<int>(k);
      lista->setCurrentIndex(indice);
    } else if (auto* e = qobject_cast<QLineEdit*>(c.Editor)) {
      if (vazio || !f || f->IsNull())
        e->clear();
      else if (c.Casas < 0)
        e->setText(Q(f->AsString()));
      else if (c.Casas == 0)
        e->setText(QString::number(f->AsInteger()));
      else
        e->setText(Q(rtl::FormatFixed(f->AsFloat(), c.Casas)));
    }
  }
  carregando_ = false;
  const registrations::TdmCadastros& cad = editor_.NFE.Cadastros();
  // REGIME 3 works with the CST instead of the CSOSN, so the CSOSN label and list are hidden for
  // it; CarregaProduto follows the same test when it copies the product's ICMS CST.
  LabelCSOSN->setVisible(Numero(cad.Contribuinte, "REGIME") != 3);
  Editor("CCSOSN")->setVisible(Numero(cad.Contribuinte, "REGIME") != 3);
  GroupICMS->setVisible(true);
  std::string nome = Texto(itens_, "CDESCRICAOPRODUTO");
  if (!Texto(itens_, "ID_GRADE").empty()) nome += " " + Texto(itens_, "DESCRICAO_ADIC");
  NomeProduto->setText(Q(nome));
  AtualizaVisibilidadeST();
  if (!Texto(itens_, "CCFOP").empty())
    DescricaoCFOP->setText(Q(editor_.NFE.RetornaDescricaoCFOP(static_cast<int>(rtl::StrToIntDef(Texto(itens_, "CCFOP"), 0)))));
  // When a stored note is being changed, the product can be chosen only in a newly inserted row;
  // existing items keep theirs.
  if (FAlteracao) {
    const bool nova = itens_.State() == db::TDataSetState::Insert;
    Editor("FK_PRODUTO")->setEnabled(nova);
    btnProduto->setEnabled(nova);
  }
}

// An outgoing item with CST "00" and CSOSN "102" hides the group; changing the CST to "10", or the
// CSOSN to "201", brings it back at the next refresh.
void TFormItem::AtualizaVisibilidadeST() {
  GroupICMSST->setVisible(Entrada() || CstComST(Texto(itens_, "CICMS_CST")) || CsosnComST(Texto(itens_, "CCSOSN")));
}

// Writes one editor to its column without posting. A box with nothing selected writes nothing, so
// a stored code missing from the list survives. An emptied number becomes null, while a number
// that cannot be read becomes 0.
void TFormItem::EscreverCampo(const TCampo& campo) {
  Editar();
  db::TField& f = itens_.FieldByName(campo.Coluna);
  if (auto* lista = qobject_cast<QComboBox*>(campo.Editor)) {
    const int i = lista->currentIndex();
    if (i >= 0 && i < static_cast<int>(campo.Codigos.size())) f.SetAsString(campo.Codigos[i]);
    return;
  }
  const std::string texto = rtl::Trim(qobject_cast<QLineEdit*>(campo.Editor)->text().toStdString());
  if (campo.Casas < 0)
    f.SetAsString(texto);
  else if (texto.empty())
    f.SetValue(rtl::Variant());
  else if (campo.Casas == 0)
    f.SetAsInteger(rtl::StrToIntDef(texto, 0));
  else
    f.SetAsFloat(rtl::StrToFloatDef(texto, 0));
}

// Reads the current row into a TItemCalculo, lets calculo change it and writes the result back,
// leaving the row in Insert or Edit. Each call reads the row again, so in a sequence of calls the
// later calculation sees what the earlier one stored. Without a row it does nothing.
void TFormItem::Aplicar(const std::function<void(TItemCalculo&)>& calculo) {
  if (itens_.IsEmpty() && itens_.State() != db::TDataSetState::Insert) return;
  Editar();
  TItemCalculo i = LerItem(itens_);
  calculo(i);
  EscreverItem(itens_, i);
}

// manual is true when the user has just typed one of the ICMS fields, and false when the
// calculation follows a change of product, price or quantity. baseManual_ is passed by address, so
// the calculation can keep state there between calls on the same row.
void TFormItem::CalculaICMS(bool manual) {
  Aplicar([&](TItemCalculo& i) { manual::CalculaICMS(i, FlagFrete(), manual, &baseManual_); });
}
void TFormItem::CalculaICMSST(bool manual) {
  Aplicar([&](TItemCalculo& i) { manual::CalculaICMSST(i, FlagFrete(), manual); });
}
// The item's own ICMS comes before the ST, since the ST due is by rule net of the own ICMS. A row
// without a product is left alone.
void TFormItem::RecalculaICMSItem() {
  if (Numero(itens_, "FK_PRODUTO") == 0) return;
  CalculaICMS(false);
  CalculaICMSST(false);
}

// The gross value first, so that the ICMS base and the contributions follow
// the quantity and price just typed.
void TFormItem::Cadeia() {
  Aplicar(CalculaValorBruto);
  RecalculaICMSItem();
  Aplicar(CalculaPisCofinsIPI);
}

// Central handler for a field that was left: it writes the column, runs what depends on it and
// refreshes the editors. A new editor needs a branch here only if other columns depend on it;
// otherwise it is just stored and shown again.
void TFormItem::CampoSaiu(const std::string& coluna) {
  if (carregando_ || (itens_.IsEmpty() && itens_.State() != db::TDataSetState::Insert)) return;
  const TCampo* campo = nullptr;
  for (const TCampo& c : campos_)
    if (c.Coluna == coluna) campo = &c;
  if (!campo) return;
  // Checked before the column is written: a discount in money needs a gross value to be set
  // against. MostrarLinha then puts the row's former discount back in the editor.
  if (coluna == "NDESC_VALOR") {
    const double valor = rtl::StrToFloatDef(qobject_cast<QLineEdit*>(campo->Editor)->text().toStdString(), 0);
    if (valor > 0 && Numero(itens_, "NVLRBRUTOPRODUTO") == 0) {
      Aviso("Total bruto do item igual a zero: informe o preço e a quantidade antes do desconto.");
      MostrarLinha();
      return;
    }
  }
  // Taken before the write, because the calculations below change the net total and AcompanhaBases
  // needs the value it had before.
  const double liquidoAntes = LerItem(itens_).TOTAL_LIQUIDO();
  EscreverCampo(*campo);
  // The gross value is renewed first, so that the percentage applies to the quantity and price
  // just typed and not to the previous total.
  const auto descontoPercentual = [this] {
    Aplicar(CalculaValorBruto);
    Aplicar(AplicaDescontoPercentual);
  };
  if (coluna == "FK_PRODUTO") {
    ProdutoSaiu();
  } else if (coluna == "CCFOP") {
    CFOPSaiu();
  } else if (coluna == "NQTDECOMERCIALIZADA") {
    if (Numero(itens_, "FK_PRODUTO") != 0) {
      // Finalidade "1" is the normal note, which requires a quantity above zero; other purposes
      // may carry an item with zero. The early return skips the calculations and leaves the typed
      // text selected for correction.
      if (Texto(editor_.Nota.cdsNota, "CFINALIDADEEMISSAO") == "1" && Numero(itens_, "NQTDECOMERCIALIZADA") <= 0) {
        auto* e = qobject_cast<QLineEdit*>(campo->Editor);
        e->setFocus();
        e->selectAll();
        Aviso("Quantidade igual a zero, Não permitido para nota de finalidade Normal!", "Erro", core::MessError);
        return;
      }
      itens_.FieldByName("NQTDETRIBUTAVEL").SetAsFloat(Numero(itens_, "NQTDECOMERCIALIZADA"));
      descontoPercentual();
      Cadeia();
    }
  } else if (coluna == "NVLRUNITCOMERCIALIZACAO") {
    // The taxable price follows the commercial one, as the taxable quantity follows the commercial
    // quantity above. It does not work backwards: typing the taxable price leaves the commercial
    // price unchanged.
    itens_.FieldByName("NVLRUNITTRIBUTAVEL").SetAsFloat(Numero(itens_, "NVLRUNITCOMERCIALIZACAO"));
    descontoPercentual();
    Cadeia();
  } else if (coluna == "NVLRUNITTRIBUTAVEL") {
    Cadeia();
  } else if (coluna == "NDESC_PERC") {
    descontoPercentual();
    Cadeia();
  } else if (coluna == "NDESC_VALOR") {
    // The typed amount rules here, so the percentage discount is not applied again; that would
    // replace the amount with one worked out from the old percentage.
    Aplicar(AplicaDescontoValor);
    Cadeia();
  } else if (coluna == "CUNIDADECOMERCIAL") {
    RecalculaICMSItem();
    itens_.FieldByName("CUNIDADETRIBUTAVEL").SetAsString(Texto(itens_, "CUNIDADECOMERCIAL"));
  } else if (Um(coluna, {"NICMS_PICMS", "NICMS_VBC", "NVALBASEICMSRET", "NVALICMSRET", "NICMSDES_MOT"})) {
    CalculaICMS(true);
  } else if (coluna == "NICMS_PICMSST") {
    CalculaICMSST(true);
  } else if (Um(coluna, {"NPIS_PPIS", "NPIS_VLRBC", "NCOFINS_PCOFINS", "NCOFINS_VLRBC", "NPISST_PPIS", "NPISST_VBC",
                         "NCOFINSST_PCOFINS", "NCOFINSST_VLRBC", "NIPITRIB_PIPI", "NIPITRIB_VLRBC"})) {
    Aplicar(CalculaPisCofinsIPI);
  }
  // These are the fields that can change the net total. The step comes after the branches above so
  // that it compares the final net total with liquidoAntes, and the contributions are computed
  // once more because their bases may have moved.
  if (Um(coluna, {"NQTDECOMERCIALIZADA", "NVLRUNITCOMERCIALIZACAO", "NVLRUNITTRIBUTAVEL", "NDESC_PERC", "NDESC_VALOR"}))
    Aplicar([liquidoAntes](TItemCalculo& i) {
      AcompanhaBases(i, liquidoAntes);
      CalculaPisCofinsIPI(i);
    });
  MostrarLinha();
}

// ---- products and operation codes

void TFormItem::ProdutoSaiu() {
  // Resolves the typed code to a product: by ID or by reference, then as a grade code, or through
  // a choice of grade when the product has TIPO 6. The result is gathered in id, fator, nome,
  // grade and descGrade, and the row is loaded only after a product was found. An empty or zero
  // code does nothing.
  const std::string codigo = Texto(itens_, "FK_PRODUTO");
  if (codigo.empty() || codigo == "0") return;
  const long long numero = rtl::StrToIntDef(codigo, 0);
  db::TQuery produto(editor_.Dm.Conexao, "sqlProdutos");
  // The station's setting decides whether the typed code is compared with REFERENCIA or with ID.
  // The parameter is bound as text for the first and as an integer for the second.
  const bool porReferencia = editor_.Dm.vCodProd;
  produto.SetSQL(std::string("SELECT DESCRICAO, EAN, ID, VALOR_VENDA, ESTOQUE, ICMS_ALIQ, ICMS_STB, NCM, TIPO, "
                             "ID_FATOR FROM PRODUTOS WHERE ") +
                 (porReferencia ? "REFERENCIA = :ID" : "ID = :ID") + " ORDER BY DESCRICAO");
  if (porReferencia)
    produto.ParamByName("ID").SetAsString(std::to_string(numero));
  else
    produto.ParamByName("ID").SetAsInteger(numero);
  produto.Open();
  long long id = 0;
  int fator = 0;
  std::string nome, grade, descGrade;
  // Looks for the product through one of its grades and fills the variables above only when there
  // is a match. Inactive products are left out, a null INATIVO counting as active. With no match
  // id stays 0, which is what the "not found" test below looks at.
  const auto porGrade = [&](const std::string& idGrade) {
    db::TQuery g(editor_.Dm.Conexao, "sqlGrade");
    g.SetSQL(
        "SELECT P.ID, P.DESCRICAO, P.ID_FATOR, G.ID_GRADE, G.DESCRICAO AS DESC_GRADE FROM PRODUTOS P "
        "JOIN PRODUTOS_GRADE G ON G.ID_PRODUTO = P.ID WHERE G.ID_GRADE = :GRADE AND COALESCE(P.INATIVO, 'N') <> 'S'");
    g.ParamByName("GRADE").SetAsString(idGrade);
    g.Open();
    if (g.IsEmpty()) return;
    id = g.FieldByName("ID").AsInteger();
    fator = static_cast<int>(Numero(g, "ID_FATOR"));
    nome = Texto(g, "DESCRICAO");
    grade = Texto(g, "ID_GRADE");
    descGrade = Texto(g, "DESC_GRADE");
  };
  // A code that is no product may still be a grade's code, so it is tried as one before giving up.
  if (produto.IsEmpty()) {
    porGrade(codigo);
  } else if (Numero(produto, "TIPO") == 6) {
    db::TQuery grades(editor_.Dm.Conexao, "sqlGrade");
    grades.SetSQL("SELECT * FROM PRODUTOS_GRADE WHERE ID_PRODUTO = :ID");
    grades.ParamByName("ID").SetAsInteger(produto.FieldByName("ID").AsInteger());
    // Closing the list without a choice stops here: the code is selected for retyping and no
    // product data is loaded.
    if (!registrations::PesquisarNoDialogo(editor_.Dm, grades,
                                           {{"DESCRICAO", "Descrição", 50, ""},
                                            {"ID_GRADE", "Grade", 12, ""},
                                            {"VALOR", "Preço Venda", 12, kMascara},
                                            {"ESTOQUE", "Estoque", 10, ""}},
                                           QStringLiteral("Pesquisa de Produtos"))) {
      if (auto* e = qobject_cast<QLineEdit*>(Editor("FK_PRODUTO"))) e->selectAll();
      return;
    }
    porGrade(Texto(grades, "ID_GRADE"));
  } else {
    id = produto.FieldByName("ID").AsInteger();
    fator = static_cast<int>(Numero(produto, "ID_FATOR"));
    nome = Texto(produto, "DESCRICAO");
  }
  if (id == 0) {
    Aviso("Produto não encontrado!");
    Editor("FK_PRODUTO")->setFocus();
    return;
  }
  NomeProduto->setText(Q(grade.empty() ? nome : nome + " " + descGrade));
  Editar();
  // The product's own ID replaces what was typed, which may have been a reference or a grade code.
  // For example, grade 35 of product 12 leaves 12 in FK_PRODUTO, and the grade goes separately to
  // CarregaProduto.
  itens_.FieldByName("FK_PRODUTO").SetAsInteger(id);
  CarregaProduto(id, grade, fator, descGrade);
}

// Picks the product from the price search instead of a typed code, then loads it the same way as
// ProdutoSaiu. linha belongs to the dialog, so it has to be read while consulta still exists.
// Accepting an empty search counts as no choice.
void TFormItem::btnProdutoClick() {
  registrations::TFormconsultapreco consulta(editor_.Dm, this);
  consulta.FConfirma = true;
  consulta.vInativo = true;
  if (editor_.Dm.vLoginHeight > 0) consulta.resize(editor_.Dm.vLoginWidth, editor_.Dm.vLoginHeight);
  if (ui::ShowModal(consulta) != QDialog::Accepted || consulta.sqlp().IsEmpty()) return;
  db::TQuery& linha = consulta.sqlp();
  Editar();
  const long long id = linha.FieldByName("ID").AsInteger();
  itens_.FieldByName("FK_PRODUTO").SetAsInteger(id);
  const std::string grade = Texto(linha, "ID_GRADE"), descGrade = grade.empty() ? "" : Texto(linha, "DESC_GRADE");
  NomeProduto->setText(Q(Texto(linha, "nome")));
  CarregaProduto(id, grade, static_cast<int>(Numero(linha, "ID_FATOR")), descGrade);
}

// Converts a quantity by the FATOR row's operation: 1 multiplies, 2 divides, 3 adds and 4
// subtracts. With VALOR 12, a quantity of 3 becomes 36 under operation 1, and 36 becomes 3 under
// operation 2. No factor, an unknown factor or another operation returns the quantity unchanged;
// dividing by zero throws ECalculoNota, which CarregaProduto turns into a warning.
double TFormItem::AplicaFator(int idFator, double valor) {
  if (idFator <= 0) return valor;
  db::TQuery fator(editor_.Dm.Conexao, "sqlFator");
  fator.SetSQL("SELECT * FROM FATOR WHERE ID = :ID");
  fator.ParamByName("ID").SetAsInteger(idFator);
  fator.Open();
  if (fator.IsEmpty()) return valor;
  const double quantia = Numero(fator, "VALOR");
  switch (static_cast<int>(Numero(fator, "FATOR"))) {
    case 1: return valor * quantia;
    case 2:
      if (quantia == 0) throw ECalculoNota("Fator de conversão com valor zero: a quantidade não pode ser convertida.");
      return valor / quantia;
    case 3: return valor + quantia;
    case 4: return valor - quantia;
    default: return valor;
  }
}

// Copies the product's registration to the current row and then calculates it, in that order,
// since the calculations read the columns just copied. The values are a copy: a later change in
// the registration does not reach the item until the product is loaded again. Nothing is posted
// here.
void TFormItem::CarregaProduto(long long idProduto, const std::string& idGrade, int idFator,
                               const std::string& descGrade) {
  if (idProduto == 0 || Texto(itens_, "FK_PRODUTO").empty()) return;
  db::TQuery p(editor_.Dm.Conexao);
  p.SetSQL("SELECT * FROM PRODUTOS WHERE ID = :ID");
  p.ParamByName("ID").SetAsInteger(idProduto);
  p.Open();
  if (p.IsEmpty()) return;
  Editar();
  db::TDataSet& i = itens_;
  const auto texto = [&](const char* coluna, const std::string& v) { i.FieldByName(coluna).SetAsString(v); };
  const auto numero = [&](const char* coluna, double v) { i.FieldByName(coluna).SetAsFloat(v); };
  // An incoming product with a conversion factor asks for the quantity as bought and stores the
  // converted one. Cancelling the question, or a factor that cannot be applied, ends the method
  // before the product's data is copied.
  if (Entrada() && idFator > 0) {
    const auto resposta = ui::PerguntarTexto(this, QStringLiteral("Informe a quantidade"),
                                                        QStringLiteral("Informe a quantidade"), QStringLiteral("1"));
    if (!resposta) {
      Editor("FK_PRODUTO")->setFocus();
      return;
    }
    double quantidade = 0;
    try {
      // Points are removed as thousands separators, so "1.200" is read as 1200. Text that cannot
      // be read as a number counts as 1.
      quantidade = AplicaFator(idFator, rtl::StrToFloatDef(rtl::ReplaceAll(*resposta, ".", ""), 1));
    } catch (const ECalculoNota& e) {
      Aviso(e.what());
      return;
    }
    numero("NQTDECOMERCIALIZADA", quantidade);
    numero("NQTDETRIBUTAVEL", quantidade);
  }
  texto("CDESCRICAOPRODUTO", Texto(p, "DESCRICAO"));
  texto("CODIGO_CEST", Texto(p, "CODIGO_CEST"));
  texto("CCSOSN", Texto(p, "SIMPLES_CSOSN"));
  numero("NVALICMSRET", Numero(p, "SIMPLES_ICMS_RET"));
  numero("NVALCALCCRED", Numero(p, "SIMPLES_VLICMSCRED"));
  numero("NVALCREDICMS", Numero(p, "SIMPLES_VLICMSCRED"));
  texto("NCODEAN", Texto(p, "EAN"));
  texto("CEANTRIB", Texto(p, "EAN"));
  std::string infAd = Texto(p, "OBS_ITEM");
  texto("ID_GRADE", idGrade);
  texto("DESCRICAO_ADIC", descGrade);
  // The grade's description joins the item's additional information, and the outer Trim drops the
  // leading space when the product has no note of its own.
  if (!rtl::Trim(descGrade).empty()) infAd = rtl::Trim(infAd + " " + descGrade);
  texto("CINFADPROD", infAd);
  const bool comICMS = Numero(p, "ICMS_ALIQ") > 0 || Entrada();
  GroupICMS->setVisible(comICMS);
  GroupICMSST->setVisible(CstComST(Texto(p, "ICMS_CST")) || CsosnComST(Texto(p, "SIMPLES_CSOSN")) || Entrada());
  texto("NCODNCM", Texto(p, "NCM"));
  texto("CEX_TIPI", Texto(p, "EX_TIPI"));
  texto("CGENERO", Texto(p, "GENERO"));
  // Weights of one unit for now; ConfirmarItem replaces them with the weight of the whole
  // quantity.
  numero("NPESO", Numero(p, "PESO_BRUTO"));
  numero("NPESO_LIQUIDO", Numero(p, "PESO_LIQ"));
  texto("CUNIDADECOMERCIAL", Texto(p, "UNIDADE"));
  texto("CUNIDADETRIBUTAVEL", Texto(p, "UNIDADE"));
  if (Texto(editor_.Nota.cdsNota, "CTIPONFE") == "1") {
    numero("NVLRUNITCOMERCIALIZACAO", Numero(p, "VALOR_VENDA"));
    numero("NVLRUNITTRIBUTAVEL", Numero(p, "VALOR_VENDA"));
  } else {
    const double compra = Numero(p, "VALOR_COMPRA");
    // Incoming items use the purchase price and fall back on the cost when there is none: a
    // purchase price of 0 and a cost of 8.50 give a unit price of 8.50.
    numero("NVLRUNITCOMERCIALIZACAO", compra > 0 ? compra : Numero(p, "VALOR_CUSTO"));
    numero("NVLRUNITTRIBUTAVEL", compra);
  }
  if (Numero(editor_.NFE.Cadastros().Contribuinte, "REGIME") == 3) texto("CICMS_CST", Texto(p, "ICMS_CST"));
  texto("CICMS_MODBC", Texto(p, "ICMS_MODBC"));
  texto("CICMS_ORIG", Texto(p, "ICMS_ORIG"));
  numero("NICMS_PREDBC", Numero(p, "ICMS_ALIQRED"));
  texto("CICMS_MODBCST", Texto(p, "ICMSST_MODBC"));
  numero("NICMS_PMVAST", Numero(p, "ICMSST_MVA"));
  // The ST amounts charged earlier are not taken from the product's registration, so they start at
  // zero and are typed when needed.
  numero("NICMS_VLRBCANT", 0);
  numero("NICMS_VLRSTANT", 0);
  numero("NICMS_PREDBCST", Numero(p, "ICMSST_ALIQRED"));
  // The product's code always: a code without rate (04, 06...) is a code too.
  texto("CPIS_CST", Texto(p, "PIS_CST"));
  texto("CCOFINS_CST", Texto(p, "COFINS_CST"));
  // A positive rate in the registration is a percentage, so the calculation type is set to "P"
  // along with it. A zero rate leaves both columns as they are; the same holds for the three
  // blocks below.
  if (Numero(p, "PIS_ALIQ") > 0) {
    texto("CPIS_TIPOCALC", "P");
    numero("NPIS_PPIS", Numero(p, "PIS_ALIQ"));
  }
  if (Numero(p, "PISST_ALIQ") > 0) {
    texto("CPISST_TIPOCALC", "P");
    numero("NPISST_PPIS", Numero(p, "PISST_ALIQ"));
  }
  if (Numero(p, "COFINS_ALIQ") > 0) {
    texto("CCOFINS_TIPOCALC", "P");
    numero("NCOFINS_PCOFINS", Numero(p, "COFINS_ALIQ"));
  }
  if (Numero(p, "COFINSST_ALIQ") > 0) {
    texto("CCOFINSST_TIPOCALC", "P");
    numero("NCOFINSST_PCOFINS", Numero(p, "COFINSST_ALIQ"));
  }
  texto("CCIPI_CLENQ", Texto(p, "IPI_CLENQ"));
  texto("CIPI_CNPJPROD", Texto(p, "IPI_CNPJPROD"));
  texto("CIPI_CODSELO", Texto(p, "IPI_CODSELO"));
  texto("CIPI_CODENQ", Texto(p, "IPI_CODENQ"));
  texto("CIPI_TIPOCALC", "P");
  texto("CIPITRIB_CST", Texto(p, "IPI_CST"));
  numero("NIPITRIB_PIPI", Numero(p, "IPI_ALIQ"));
  if (comICMS) {
    numero("NICMS_PICMS", Numero(p, "ICMS_ALIQ"));
    numero("NICMS_PICMSST", Numero(p, "ICMSST_ALIQ"));
  }
  // The gross value of the loaded price first: the IPI, ICMS and
  // contribution bases are taken from it.
  Aplicar(CalculaValorBruto);
  // The net total becomes the base of those contributions that have a rate, and the amounts are
  // computed in the same pass so that they use the bases just set. TOTAL_LIQUIDO reflects the
  // gross value that the preceding Aplicar stored.
  Aplicar([](TItemCalculo& c) {
    if (c.NIPITRIB_PIPI > 0) c.NIPITRIB_VLRBC = c.TOTAL_LIQUIDO();
    const double liquido = c.TOTAL_LIQUIDO();
    if (c.NPIS_PPIS > 0) c.NPIS_VLRBC = liquido;
    if (c.NCOFINS_PCOFINS > 0) c.NCOFINS_VLRBC = liquido;
    if (c.NPISST_PPIS > 0) c.NPISST_VBC = liquido;
    if (c.NCOFINSST_PCOFINS > 0) c.NCOFINSST_VLRBC = liquido;
    CalculaPisCofinsIPI(c);
  });
  CalculaICMS(false);
  CalculaICMSST(false);
}

// The typed code is compared as a number, and text that is not one is searched as 0. An unknown
// code returns the focus to the field; a known one is stored as the table has it, shows its
// description and moves on to the quantity.
void TFormItem::CFOPSaiu() {
  const std::string codigo = Texto(itens_, "CCFOP");
  if (codigo.empty()) return;
  db::TQuery cfop(editor_.Dm.Conexao, "sqlCFOP");
  cfop.SetSQL("SELECT HANDLE, CFOP, TIPO, CDESCRICAO FROM TCFOP WHERE CFOP = :CFOP");
  cfop.ParamByName("CFOP").SetAsInteger(rtl::StrToIntDef(codigo, 0));
  cfop.Open();
  if (cfop.IsEmpty()) {
    Aviso("CFOP não encontrada!");
    Editor("CCFOP")->setFocus();
    return;
  }
  Editar();
  itens_.FieldByName("CCFOP").SetAsString(Texto(cfop, "CFOP"));
  DescricaoCFOP->setText(Q(Texto(cfop, "CDESCRICAO")));
  Editor("NQTDECOMERCIALIZADA")->setFocus();
}

void TFormItem::btnCFOPClick() {
  db::TQuery cfops(editor_.Dm.Conexao, "sqlCFOP");
  cfops.SetSQL("SELECT HANDLE, CFOP, TIPO, CDESCRICAO FROM TCFOP ORDER BY CFOP");
  if (!registrations::PesquisarNoDialogo(editor_.Dm, cfops,
                                         {{"CFOP", "CFOP", 6, ""}, {"CDESCRICAO", "Descrição", 50, ""}},
                                         QStringLiteral("Pesquisa de CFOPs")))
    return;
  Editar();
  itens_.FieldByName("CCFOP").SetAsString(Texto(cfops, "CFOP"));
  DescricaoCFOP->setText(Q(Texto(cfops, "CDESCRICAO")));
  // The code was written straight to the row, so the editor still shows the former one until this
  // refresh. Without it, leaving the field would write the old code back.
  MostrarLinha();
}

void TFormItem::btnModificarProdutoClick() {
  if (Numero(itens_, "FK_PRODUTO") == 0) {
    Aviso("Não há Produto Selecionado.");
    return;
  }
  registrations::TFormCadProdutoNew cadastro(editor_.Dm, editor_.NFE.Cadastros(), this);
  cadastro.cbxPesquisa->setCurrentIndex(1);
  cadastro.EditPesquisa->setText(Q(Texto(itens_, "FK_PRODUTO")));
  cadastro.btnPesquisaClick();
  // The item keeps the data it copied earlier: nothing is reloaded after the registration closes,
  // so changes made there reach the item only when the product is loaded again.
  ui::ShowModal(cadastro);
}

// ---- the item button and the item list

void TFormItem::NovoItem() {
  // Opens an empty row with the company and deposit already set and puts the focus on the product.
  // Append comes first because the writes that follow need the row to exist. Callers settle the
  // previous row beforehand, through ConfirmarItem or by dropping it.
  itens_.Append();
  itens_.FieldByName("ID_CONTRIBUINTE").SetAsInteger(EmpresaID());
  itens_.FieldByName("ID_DEPOSITO").SetAsInteger(DepositoID());
  NomeProduto->clear();
  DescricaoCFOP->clear();
  MostrarLinha();
  Editor("FK_PRODUTO")->setFocus();
  // While a row is being inserted the grid is locked, so the current row cannot move away from
  // under the editors. btnDesfazerClick unlocks it.
  GridItens->setEnabled(false);
  btnItem->setText(QStringLiteral("Confirmar Item"));
  btnDesfazer->setEnabled(true);
}

// Numbers the rows from 1 in dataset order, posting each one: after item 2 of 4 is deleted, 1, 3,
// 4 become 1, 2, 3. No row may be pending when it starts, and the cursor is left at the end of the
// list instead of on the former row.
void TFormItem::Renumerar() {
  int n = 0;
  for (itens_.First(); !itens_.Eof(); itens_.Next()) {
    itens_.Edit();
    itens_.FieldByName("NORDEMITEM").SetAsInteger(++n);
    itens_.Post();
  }
}

// Adds up gross values, so discounts and taxes are not part of this figure.
void TFormItem::AtualizarTotalItens() {
  double total = 0;
  for (const TItemCalculo& i : editor_.Nota.Itens()) total += i.NVLRBRUTOPRODUTO;
  LabelTotal->setText(Q("TOTAL ITENS " + rtl::FormatFloat(kMascara, total)));
}

// Checks the pending row, completes it, posts it and renews what depends on the list. False means
// a required code is missing and the row is still pending, so callers must stop. With no pending
// row it only renews the withholding and returns true.
bool TFormItem::ConfirmarItem() {
  if (LinhaPendente()) {
    if (Texto(itens_, "CCFOP").empty()) {
      Aviso("Favor preencher a CFOP.");
      if (Editor("CCFOP")->isEnabled()) Editor("CCFOP")->setFocus();
      return false;
    }
    if (Texto(itens_, "NCODNCM").empty()) {
      Aviso("Favor preencher o NCM.");
      Editor("NCODNCM")->setFocus();
      return false;
    }
  }
  // A confirmed item can change the freight shares and the amount to be paid in instalments, so
  // btnconfirmarClick has to ask about both again.
  AtualizouFrete = AtualizouDuplicatas = false;
  if (!LinhaPendente()) {
    CalculaRetencaoIR();
    return true;
  }
  const bool nova = itens_.State() == db::TDataSetState::Insert;
  // A row being inserted is not in RecordCount yet, hence the extra 1: with three posted items the
  // new one gets number 4. The handle is created at the same point, so an existing row that
  // already has its number keeps its handle too.
  if (nova || Numero(itens_, "NORDEMITEM") == 0) {
    itens_.FieldByName("NORDEMITEM").SetAsInteger(itens_.RecordCount() + (nova ? 1 : 0));
    itens_.FieldByName("HANDLE").SetAsInteger(editor_.NFE.CreateHandle("TNOTAITEM"));
  }
  itens_.FieldByName("ID_CONTRIBUINTE").SetAsInteger(EmpresaID());
  itens_.FieldByName("ID_DEPOSITO").SetAsInteger(DepositoID());
  itens_.FieldByName("TNOTA").SetValue(editor_.Nota.cdsNota.FieldByName("HANDLE").Value());
  db::TQuery p(editor_.Dm.Conexao);
  p.SetSQL("SELECT PESO_BRUTO, PESO_LIQ, CODANP FROM PRODUTOS WHERE ID = :ID");
  p.ParamByName("ID").SetAsInteger(static_cast<long long>(Numero(itens_, "FK_PRODUTO")));
  p.Open();
  const double quantidade = Numero(itens_, "NQTDECOMERCIALIZADA");
  // Turns the unit weights into weights for the quantity: 0.5 each for 10 units gives 5. A product
  // without a gross weight gets zero for both, even if its net weight is filled.
  const bool comPeso = !p.IsEmpty() && Numero(p, "PESO_BRUTO") != 0;
  itens_.FieldByName("NPESO").SetAsFloat(comPeso ? Numero(p, "PESO_BRUTO") * quantidade : 0);
  itens_.FieldByName("NPESO_LIQUIDO").SetAsFloat(comPeso ? Numero(p, "PESO_LIQ") * quantidade : 0);
  // Single-phase ICMS applies only to a product with an ANP code and a CST that TemICMSMonofasico
  // accepts. Its amount per code comes from a table, and a code without an entry there leaves the
  // item as calculated before.
  if (!p.IsEmpty() && !Texto(p, "CODANP").empty() && TemICMSMonofasico(Texto(itens_, "CICMS_CST"))) {
    const rtl::Variant valor = editor_.Dm.Conexao.ExecScalar("SELECT ICMS FROM COD_ANP_MONO WHERE COD = :COD",
                                                             {{"COD", Texto(p, "CODANP")}});
    if (!valor.IsNull()) Aplicar([&](TItemCalculo& i) { CalculaICMSMonofasico(i, valor.AsFloat()); });
  }
  // Read before the row is posted or cancelled, because after a cancel the current row is another
  // one or none.
  const double aliquota = Numero(itens_, "NICMS_PICMS");
  // A row without product is dropped, as the list never keeps one.
  if (Numero(itens_, "FK_PRODUTO") == 0)
    itens_.Cancel();
  else
    itens_.Post();
  // Taken after the Post, so that the totals and the list passed with them include the item just
  // confirmed.
  TTotaisNota totais = editor_.Nota.Totais();
  TotaisConfirmacaoItem(totais, editor_.Nota.Itens(), FlagFrete(), aliquota);
  editor_.Nota.GravarTotais(totais);
  LabelTotalNota->setText(Q("TOTAL NOTA " + rtl::FormatFloat(kMascara, totais.NTVNF)));
  Renumerar();
  AtualizarTotalItens();
  // The withholding counts the item just confirmed.
  CalculaRetencaoIR();
  return true;
}

void TFormItem::btnItemClick() {
  // The button's caption is its state: with "&Inserir Item" it opens a row, with another text it
  // confirms the current row first and then opens the next. Changing that caption in one place
  // only would make the button confirm when it should insert.
  if (btnItem->text() == QStringLiteral("&Inserir Item")) {
    AtualizouFrete = AtualizouDuplicatas = false;
    CalculaRetencaoIR();
    NovoItem();
    btnItem->setText(QStringLiteral("Confirmar item"));
    return;
  }
  if (!ConfirmarItem()) return;
  NovoItem();
  btnItem->setText(QStringLiteral("Confirmar item"));
  JaPerguntou = false;
}

void TFormItem::btnDesfazerClick() {
  CancelarPendente();
  AtualizouFrete = AtualizouDuplicatas = false;
  GridItens->setEnabled(true);
  // With this caption the next press goes through ConfirmarItem: a row in Edit is checked and
  // posted, and with nothing pending it goes straight to a new row.
  btnItem->setText(QStringLiteral("&Confirmar"));
  btnDesfazer->setEnabled(false);
  MostrarLinha();
}

// A row still being inserted is only cancelled, as it is not in the list yet. An existing row
// leaves Edit first, then it is deleted and the remaining ones are numbered again.
void TFormItem::ExcluirItem() {
  if (itens_.State() == db::TDataSetState::Insert) {
    itens_.Cancel();
  } else if (!itens_.IsEmpty()) {
    if (itens_.State() == db::TDataSetState::Edit) itens_.Cancel();
    itens_.Delete();
    Renumerar();
  }
  AtualizarTotalItens();
  // The instalments were worked out for the former total, so they are emptied, and the flags make
  // btnconfirmarClick ask about freight and instalments again.
  editor_.Nota.cdsDuplicatas.EmptyDataSet();
  AtualizouFrete = AtualizouDuplicatas = false;
  MostrarLinha();
}

// Abandons the whole note's lists (tanks, items, instalments and referenced receipts), not just
// the current row, and closes the screen.
void TFormItem::btnCancelarClick() {
  CancelarPendente();
  for (db::TClientDataSet* lista : {&editor_.Nota.cdsTanque, &editor_.Nota.cdsNOTAITEM, &editor_.Nota.cdsDuplicatas,
                                    &editor_.Nota.cdsCupomREF})
    lista->EmptyDataSet();
  reject();
}

// ---- taxes of the whole note

void TFormItem::CalculaRetencaoIR() {
  // Computes the income tax withheld on the note and stores its base and amount in the note row.
  // Whether the customer is a public body comes from ORGPUBLI = "S" and is passed on to the
  // calculation. The total shown on the label comes from the same result.
  const bool publico =
      editor_.Dm.Conexao
          .ExecScalar("SELECT ORGPUBLI FROM CLIENTES WHERE ID = :ID",
                      {{"ID", static_cast<long long>(Numero(editor_.Nota.cdsNota, "FK_CLIENTE"))}})
          .AsString() == "S";
  std::vector<TItemCalculo> itens = editor_.Nota.Itens();
  if (publico) {
    const int produto = itens_.FieldByName("FK_PRODUTO").Index();
    // The product type is fetched only for public bodies, with one query per item. Row k of the
    // dataset must be the same item as itens[k], so the dataset's order and that of Nota.Itens()
    // have to agree. A null product is looked up as 0.
    for (std::size_t k = 0; k < itens.size(); ++k) {
      const rtl::Variant id = itens_.RowValue(static_cast<int>(k), produto);
      itens[k].TipoProduto = static_cast<int>(
          editor_.Dm.Conexao
              .ExecScalar("SELECT TIPO FROM PRODUTOS WHERE ID = :ID", {{"ID", id.IsNull() ? 0 : id.AsInteger()}})
              .AsInteger());
    }
  }
  const TRetencaoIR r = manual::CalculaRetencaoIR(itens, publico);
  db::TClientDataSet& nota = editor_.Nota.cdsNota;
  if (!nota.IsEmpty()) {
    nota.Edit();
    nota.FieldByName("NRETBCIRRF").SetAsFloat(r.Base);
    nota.FieldByName("NRETVIRRF").SetAsFloat(r.Retencao);
    nota.Post();
  }
  LabelTotal->setText(Q("TOTAL ITENS " + rtl::FormatFloat(kMascara, r.TotalItens)));
}

// Divides the note's freight over the items and calculates the ICMS and ICMS-ST of each again,
// since the freight may enter their base. It works on a copy of the list and writes it back at the
// end. A freight of zero goes through the same steps, so shares from an earlier freight are
// replaced too.
void TFormItem::RateiaFreteItens() {
  const double frete = Numero(editor_.Nota.cdsNota, "NTVFRETE");
  if (frete > 0) Aviso("Atenção a base de cálculo de ICMS dos itens será corrigido para o valor com o frete.");
  // The row being inserted is dropped first, so that the freight is shared among posted items
  // only.
  if (itens_.State() == db::TDataSetState::Insert) itens_.Cancel();
  std::vector<TItemCalculo> itens = editor_.Nota.Itens();
  RateiaFrete(itens, frete);
  for (TItemCalculo& i : itens) manual::RecalculaICMSItem(i, FlagFrete());
  editor_.Nota.GravarItens(itens);
  MostrarLinha();
}

// ---- the note's dialogs

void TFormItem::btnDadosAdicionaisClick() {
  CancelarPendente();
  TFormDadosAdicionais dialogo(editor_.Dm, editor_.Nota.cdsNota, this);
  ui::ShowModal(dialogo);
}

void TFormItem::btnTransporteClick() {
  CancelarPendente();
  // The screen passes itself along so that the carrier dialog can have the freight shared over the
  // items when it is saved.
  TFormDadostransportadora dialogo(editor_, *this, this);
  ui::ShowModal(dialogo);
}

void TFormItem::btnObsItemClick() {
  CancelarPendente();
  if (itens_.IsEmpty()) {
    Aviso("Favor inserir pelo menos 1 item");
    return;
  }
  TFormDadosAdicionaisProduto dialogo(editor_.Dm, itens_, this);
  ui::ShowModal(dialogo);
}

// Opens the instalments for the note's current total, so at least one item is needed. The down
// payment and its date travel in dados and return to the note row only when the dialog is
// accepted.
void TFormItem::btnDuplicatasClick() {
  CancelarPendente();
  if (itens_.IsEmpty()) {
    Aviso("Favor informar pelo menos 1 item");
    return;
  }
  const double total = TotalDuplicatas(editor_.Nota.Totais(), editor_.Nota.Itens());
  db::TClientDataSet& nota = editor_.Nota.cdsNota;
  finance::TNotaDuplicatas dados{static_cast<int>(Numero(nota, "FK_CLIENTE")),
                                 rtl::Currency::FromDouble(Numero(nota, "NDUPVALORENTRADA")),
                                 nota.FieldByName("NDUPDATAENTRADA").IsNull()
                                     ? rtl::TDateTime()
                                     : nota.FieldByName("NDUPDATAENTRADA").AsDateTime()};
  finance::TFormDuplicatas dialogo(editor_.Dm, editor_.Nota.cdsDuplicatas, dados, this);
  dialogo.FTotalNota = rtl::Currency::FromDouble(total);
  dialogo.Panel1->setText(Q("TOTAL DA NOTA " + rtl::FormatFloat(kMascara, total)));
  if (ui::ShowModal(dialogo) != QDialog::Accepted) return;
  nota.Edit();
  nota.FieldByName("NDUPVALORENTRADA").SetAsFloat(dados.NDUPVALORENTRADA.ToDouble());
  // A date of 0 means none was given and is stored as null, the reverse of how the null date was
  // read above; otherwise the note would get day zero as a real date.
  nota.FieldByName("NDUPDATAENTRADA").SetValue(dados.NDUPDATAENTRADA.Value() == 0 ? rtl::Variant()
                                                                                   : rtl::Variant(dados.NDUPDATAENTRADA));
  nota.Post();
}

void TFormItem::cxButton2Click() {
  CancelarPendente();
  // Resets the caption so that the btnItemClick at the end opens a new row instead of trying to
  // confirm one. It can do so here because CancelarPendente has already dropped an insertion in
  // progress.
  btnItem->setText(QStringLiteral("&Inserir Item"));
  TItensCupons importacao(editor_, VLMARGEM);
  if (!importacao.Executar(this)) return;
  Renumerar();
  AtualizarTotalItens();
  btnItemClick();
}

// ---- the save

bool TFormItem::btnconfirmarClick() {
  // The order of the steps matters: the pending row is settled first, then the note must have an
  // item, the freight comes before the instalments because it can change the total they divide,
  // and the tanks are checked last before Gravar. A false result leaves the screen open with
  // nothing stored.
  if (itens_.State() == db::TDataSetState::Insert) {
    if (Numero(itens_, "FK_PRODUTO") == 0)
      itens_.Cancel();
    else if (!ConfirmarItem())
      return false;
  }
  if (itens_.IsEmpty()) {
    core::TExec::ShowMess("A nota fiscal deve conter pelo menos 1 item.", "Atenção", {"OK"}, core::MessAtencao);
    btnItem->setFocus();
    return false;
  }
  CancelarPendente();
  // A posted change can alter the totals, so the freight and instalment questions below are asked
  // again.
  if (itens_.State() == db::TDataSetState::Edit) {
    itens_.Post();
    AtualizouFrete = AtualizouDuplicatas = false;
  }
  if (!AtualizouFrete) {
    const bool temFrete = Numero(editor_.Nota.cdsNota, "NTVFRETE") != 0;
    // Marked before the question, so a "no" also counts as an answer and a second try at
    // confirming does not repeat it until an item changes.
    AtualizouFrete = true;
    if (Pergunta(temFrete ? "Deseja atualizar o frete?" : "Esta nota contém frete?")) btnTransporteClick();
  }
  // Form of payment "2" is payment on terms, the only one for which instalments are asked.
  if (Texto(editor_.Nota.cdsNota, "NINDFORMAPAGAMENTO") == "2" && !AtualizouDuplicatas) {
    AtualizouDuplicatas = true;
    if (Pergunta(editor_.Nota.cdsDuplicatas.IsEmpty()
                     ? "Nota com pagamento a prazo, deseja inserir duplicatas?"
                     : "Nota com pagamento a prazo, deseja atualizar as duplicatas?"))
      btnDuplicatasClick();
  }
  if (!ConferirTanques()) return false;
  return Gravar();
}

// Requires an incoming note with fuel to name a tank for each fuel that has tanks. It adds up the
// litres by product, proposes the missing tanks, opens the tank screen and checks again. Other
// notes pass at once.
bool TFormItem::ConferirTanques() {
  if (!Entrada()) return true;
  struct TCombustivel {
    std::vector<std::string> Tanques;  // those its nozzles draw from
    double Litros = 0;
  };
  std::map<long long, TCombustivel> combustiveis;
  // The loop moves the cursor of the same dataset the editors show, so the current row is
  // remembered and restored afterwards.
  const db::TBookmark atual = itens_.GetBookmark();
  for (itens_.First(); !itens_.Eof(); itens_.Next()) {
    const long long produto = static_cast<long long>(Numero(itens_, "FK_PRODUTO"));
    if (produto <= 0) continue;
    if (!combustiveis.count(produto)) {
      const rtl::Variant tipo =
          editor_.Dm.Conexao.ExecScalar("SELECT TIPO FROM PRODUTOS WHERE ID = :ID", {{"ID", produto}});
      // TIPO 2 marks a fuel; other products are skipped. The tanks are fetched once per fuel, and
      // further items of it only add litres: two items of 3000 and 2000 give 5000.
      if (tipo.IsNull() || tipo.AsString() != "2") continue;
      combustiveis[produto].Tanques = fuel::TanquesDoCombustivel(editor_.Dm.Conexao, static_cast<int>(produto));
    }
    combustiveis[produto].Litros += Numero(itens_, "NQTDECOMERCIALIZADA");
  }
  if (!atual.Empty() && itens_.BookmarkValid(atual)) itens_.GotoBookmark(atual);

  db::TClientDataSet& tanques = editor_.Nota.cdsTanque;
  // Settles a tank row still being edited, since the searches below move through the dataset.
  tanques.CheckBrowseMode();
  // One tank of the fuel with a quantity above zero is enough; the quantity is not compared with
  // the litres on the note.
  const auto informado = [&tanques](const TCombustivel& c) {
    for (tanques.First(); !tanques.Eof(); tanques.Next())
      if (tanques.FieldByName("QTD").AsFloat() > 0 &&
          std::find(c.Tanques.begin(), c.Tanques.end(), tanques.FieldByName("NRTANQUE").AsString()) != c.Tanques.end())
        return true;
    return false;
  };
  const auto falta = [&] {
    // A fuel with no tank linked to it is not required to have one, otherwise such a note could
    // not be confirmed.
    for (const auto& [produto, c] : combustiveis)
      if (!c.Tanques.empty() && !informado(c)) return true;
    return false;
  };
  if (!falta()) return true;
  // The tanks are proposed as the import proposes them: the only tank takes the whole quantity.
  for (const auto& [produto, c] : combustiveis) {
    if (c.Tanques.empty() || informado(c)) continue;
    for (const std::string& t : c.Tanques) {
      // A tank already in the list keeps the quantity it has; only missing ones are added.
      if (tanques.Locate("NRTANQUE", {t})) continue;
      tanques.Append();
      tanques.FieldByName("NRTANQUE").SetAsString(t);
      // For 5000 litres, a single tank is proposed with 5000, while two tanks are both proposed
      // with 0 for the user to divide. Those zeros do not satisfy informado, so the check after
      // the dialog still requires a quantity.
      tanques.FieldByName("QTD").SetAsFloat(c.Tanques.size() == 1 ? c.Litros : 0.0);
      tanques.Post();
    }
  }
  fuel::AbrirNotaTanque(editor_.Dm, this, tanques);
  // A row left half-typed in the tank screen is discarded, so the second check counts only posted
  // rows.
  if (tanques.State() != db::TDataSetState::Browse) tanques.Cancel();
  if (!falta()) return true;
  Aviso("Favor informar o TANQUE P/LMC!");
  return false;
}

// Totals the note, stores it and closes the screen. FAlteracao separates changing a stored note
// from creating one. An exception in either step is shown and gives false, with the screen still
// open.
bool TFormItem::Gravar() {
  TGravacaoNota gravacao(editor_.Dm, editor_.NFE, editor_.Nota);
  gravacao.Boleto = editor_.Boleto;
  gravacao.Despesas = editor_.Despesas;
  long long handle = 0;
  try {
    gravacao.Totalizar(FAlteracao);
    LabelTotalNota->setText(Q("TOTAL NOTA " + rtl::FormatFloat(kMascara, Numero(editor_.Nota.cdsNota, "NTVNF"))));
    handle = gravacao.Gravar(FAlteracao);
  } catch (const std::exception& e) {
    // Nothing was stored; the note stays here to be corrected and confirmed again.
    if (FAlteracao)
      Aviso(e.what(), "Erro", core::MessError);
    else
      Aviso(std::string("Erro ao confirmar nota: ") + e.what());
    return false;
  }
  // MostrarNota and EnviarNota are optional callbacks, tested before use because calling an empty
  // one would throw.
  if (editor_.MostrarNota) editor_.MostrarNota(handle);
  if (FAlteracao) {
    Aviso("Nota fiscal Alterada com sucesso.", core::MessConfirma);
    accept();
    return true;
  }
  NotaGravada = true;
  accept();
  if (core::TExec::ShowMess("Deseja Enviar Nota?", "Pergunta", {"Sim", "Não"}, core::MessPergunta) == 0 &&
      editor_.EnviarNota)
    editor_.EnviarNota(handle);
  // The working copy is cleared only after the sending question, so it still holds the note while
  // EnviarNota runs. A changed note returns earlier and does not pass through here.
  editor_.Nota.Limpar();
  return true;
}

// ---- show and keys

void TFormItem::FormShow() {
  TFormPadrao::FormShow();
  // The parameter file is looked for in the configured folder, or in the default data folder when
  // none is set. Without the entry VLMARGEM is false; cxButton2Click hands it to the receipt
  // import.
  const rtl::TIniFile params(rtl::PathJoin(editor_.Dm.vCaminho.empty() ? rtl::DataFolder() : editor_.Dm.vCaminho,
                                           core::Tdm::kParams));
  VLMARGEM = params.ReadString("CONFIG", "VLMARGEM", "N") == "S";
  PaginasImpostos->setCurrentIndex(0);
  // A stored note opens with its items already present, so the withholding and the items' total
  // are worked out before anything is confirmed.
  if (FAlteracao) CalculaRetencaoIR();
  MostrarLinha();
}

// The base class sees the key first, and nothing more is done if it handled it. F3 confirms from
// anywhere on the screen, while F2 acts according to the field that has the focus. Handled is set
// before the action, which may open a dialog.
void TFormItem::FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) {
  TFormPadrao::FormKeyDown(Key, Shift, Handled);
  if (Handled) return;
  if (Key == kF3) {
    Handled = true;
    btnconfirmarClick();
  } else if (Key == kF2 && Editor("FK_PRODUTO")->hasFocus()) {
    Handled = true;
    btnProdutoClick();
  } else if (Key == kF2 && Editor("CCFOP")->hasFocus()) {
    Handled = true;
    qobject_cast<QLineEdit*>(Editor("CCFOP"))->clear();
    Editor("NCODNCM")->setFocus();
  }
}

bool TFormItem::eventFilter(QObject* objeto, QEvent* evento) {
  // Only the Delete key pressed on the grid is taken, so in the text fields it goes on erasing
  // characters. Returning true keeps the grid from handling the key as well.
  if (objeto == GridItens && evento->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Delete) {
    ExcluirItem();
    return true;
  }
  return TFormPadrao::eventFilter(objeto, evento);
}

}  // namespace invoicing::manual
