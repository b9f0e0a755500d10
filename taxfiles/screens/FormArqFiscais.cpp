/*
 * Lets the user set up and run the tax-file jobs of the company in dm_.FEmpresa. The side buttons
 * choose a page of the stack, and opening either SPED page clears its status list and puts its
 * period back to today. A generate button gathers the page's widgets into an options record and
 * hands it to the generator inside Executar, which blocks the action and turns a failure into
 * text; Relatar then shows the outcome. Generator messages come back through callbacks into Linha,
 * which also repaints the window, since the click handler waits for the work to end.
 */
#include "taxfiles/screens/FormArqFiscais.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

#include "core/screens/base/ActionManager.h"
#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"
#include "platform/ui/Controles.h"
#include "platform/ui/Datas.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/FormWait.h"
#include "platform/ui/ListaResumida.h"
#include "platform/ui/Textos.h"
#include "taxfiles/contribuicoes/FiscSPEDPisCofins.h"
#include "taxfiles/geracao/ArquivosFiscais.h"
#include "taxfiles/screens/BotaoAcao.h"
#include "taxfiles/screens/EditorData.h"
#include "taxfiles/geracao/contribuicoes/AtualizacaoImpostos.h"
#include "taxfiles/geracao/contribuicoes/GeracaoContribuicoes.h"
#include "taxfiles/geracao/contribuicoes/dmSPEDPIS.h"

namespace taxfiles::screens {

namespace {

using ui::DataDe;
using ui::Q;
using ui::QDataDe;

QCheckBox* Marca(QWidget* pai, const char* nome, const char* texto, bool marcada) {
  auto* c = new QCheckBox(Q(texto), pai);
  c->setObjectName(Q(nome));
  c->setChecked(marcada);
  return c;
}

// A group of exclusive choices, one radio per caption, the first checked.
QGroupBox* Grupo(QWidget* pai, const char* titulo, std::initializer_list<std::pair<QRadioButton**, const char*>> opcoes,
                 std::initializer_list<const char*> nomes) {
  auto* g = new QGroupBox(Q(titulo), pai);
  auto* layout = new QHBoxLayout(g);
  auto* botoes = new QButtonGroup(g);
  // The object names are taken in step with opcoes: the second radio gets the second name. nomes
  // must be at least as long as opcoes, and opcoes needs at least one entry, whose radio is
  // checked at the end.
  auto nome = nomes.begin();
  // Each pair carries the address of a member pointer, so the loop fills rbArqOriginal and the
  // like while it builds the buttons. Those members are usable only once their page has been
  // created.
  for (const auto& [radio, texto] : opcoes) {
    *radio = new QRadioButton(Q(texto), g);
    (*radio)->setObjectName(Q(*nome++));
    botoes->addButton(*radio);
    layout->addWidget(*radio);
  }
  (*opcoes.begin()->first)->setChecked(true);
  return g;
}

QComboBox* Combo(QWidget* pai, const char* nome, const char* dica, std::initializer_list<const char*> itens,
                 int inicial) {
  auto* c = new ui::TListaResumida(pai);
  c->setObjectName(Q(nome));
  c->setToolTip(Q(dica));
  for (const char* i : itens) c->addItem(Q(i));
  // Comes after the items, since Qt moves an empty box to its first item as soon as one is added.
  // inicial is a position, not the number in the caption: 5 in cbAtividadeSContrib selects "9 -
  // Outros", and -1 leaves nothing selected.
  c->setCurrentIndex(inicial);
  return c;
}

// The hint has two more uses: CriarPaginaContribuicoes prints it as the field's caption and
// ValorDaReceita puts it in the error message, so it must name the field for the user.
QLineEdit* Receita(QWidget* pai, const char* nome, const char* dica) {
  auto* e = new QLineEdit(QStringLiteral("0,00"), pai);
  e->setObjectName(Q(nome));
  e->setToolTip(Q(dica));
  return e;
}

// A revenue as typed ("1.500,25", "300"; empty is zero); other text stops
// the run naming the field.
rtl::Currency ValorDaReceita(const QLineEdit* e) {
  const std::string texto = rtl::Trim(e->text().toStdString());
  rtl::Currency v;
  if (texto.empty()) return v;
  // Typing abc in the total revenue raises: Receita Bruta Total: "abc" não é um valor.
  // OpcoesContribuicoes is called inside Executar, so the exception becomes the run's failure text
  // and does not leave the click handler.
  if (!rtl::Currency::TryParse(texto, v))
    throw std::invalid_argument(e->toolTip().toStdString() + ": \"" + texto + "\" não é um valor");
  return v;
}

QPlainTextEdit* Memo(QWidget* pai, const char* nome) {
  auto* m = new QPlainTextEdit(pai);
  m->setObjectName(Q(nome));
  m->setReadOnly(true);
  return m;
}

}  // namespace

// The order of construction matters: the frame first, because the body goes into its layout; then
// the actions, which the pages' buttons are bound to; then pcPrincipal, the parent of the pages;
// then the pages. The lambdas may name pcPrincipal and TabSintegra before these exist, as they run
// only when an action is triggered.
TFormArqFiscais::TFormArqFiscais(core::Tdm& dm, QWidget* parent)
    : TFormPadrao(dm, parent), FiscSPEDPisCofins(std::make_unique<contribuicoes::TFiscSPEDPisCofins>()) {
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormArqFiscais", {1000, 680}, [this] { reject(); }, "SpeedButton7");
  setWindowTitle(Q("Arquivos Fiscais"));
  LabelTitulo = moldura.Titulo;
  // The body keeps the other screens' margins (the frame is flush with its edge).
  auto* janela = new QVBoxLayout();
  janela->setContentsMargins(10, 8, 10, 10);
  janela->setSpacing(6);
  moldura.Layout->addLayout(janela, 1);

  auto* topo = new QLabel(Q("Emissão de Arquivos Fiscais"), this);
  topo->setObjectName("LabelCabecalho");
  topo->setAutoFillBackground(true);
  QFont fonte = topo->font();
  fonte.setPointSize(fonte.pointSize() + 6);
  fonte.setBold(true);
  topo->setFont(fonte);
  janela->addWidget(topo);
  LabelEmpresa = new QLabel(this);
  LabelEmpresa->setObjectName("LabelEmpresa");
  janela->addWidget(LabelEmpresa);

  auto* gerenciador = new core::TActionManager(this);
  FActionmanagerPadrao = gerenciador;
  acSpedFiscal = gerenciador->Add("acSpedFiscal", "Sped Fiscal", kTagSpedFiscal, 15,
                                  [this](core::TAction&) { acSpedFiscalExecute(); });
  acSpedFiscal->setToolTip(Q("Sped Fiscal"));
  acSpedContrib = gerenciador->Add("acSpedContrib", "Sped Contrib.", kTagSpedContrib, 15,
                                   [this](core::TAction&) { acSpedContribExecute(); });
  acSpedContrib->setToolTip(Q("Sped Contribuições"));
  acSintegra = gerenciador->Add("acSintegra", "Sintegra", kTagSintegra, 15,
                                [this](core::TAction&) { pcPrincipal->setCurrentWidget(TabSintegra); });
  // AbrirConsultaNFCE is a callback that may be empty. The test keeps a trigger from calling an
  // empty one, and FormShow blocks the action in that same case.
  acNFCE = gerenciador->Add("acNFCE", "NFCE", kTagNFCE, 15, [this](core::TAction&) {
    if (AbrirConsultaNFCE) AbrirConsultaNFCE(this);
  });
  acGeraFiscal = gerenciador->Add("acGeraFiscal", "Gerar Arquivo", kTagGeraFiscal, 15,
                                  [this](core::TAction&) { acGeraFiscalExecute(); });
  acGerarContribuicoes = gerenciador->Add("acGerarContribuicoes", "Gerar Arquivo", kTagGerarContribuicoes, 15,
                                          [this](core::TAction&) { acGerarContribuicoesExecute(); });
  acCalculaImp = gerenciador->Add("acCalculaImp", "Atualizar Impostos", kTagCalculaImp, 15,
                                  [this](core::TAction&) { acCalculaImpExecute(); });
  // Generating a file and rewriting the notes' taxes are functions a profile may be refused.
  FPerfil = dm_.xPerfil;

  auto* corpo = new QHBoxLayout();
  auto* lateral = new QVBoxLayout();
  lateral->addWidget(BotaoAcao(this, acSpedFiscal, "btnSpedFiscal"));
  lateral->addWidget(BotaoAcao(this, acSpedContrib, "btnSpedContrib"));
  lateral->addWidget(BotaoAcao(this, acSintegra, "btnSintegra"));
  lateral->addWidget(BotaoAcao(this, acNFCE, "btnNFCE"));
  lateral->addStretch();
  corpo->addLayout(lateral);

  pcPrincipal = new QStackedWidget(this);
  pcPrincipal->setObjectName("pcPrincipal");
  TabInicial = new QWidget(pcPrincipal);
  TabInicial->setObjectName("TabInicial");
  TabSFiscal = CriarPaginaFiscal();
  TabSContrib = CriarPaginaContribuicoes();
  TabSintegra = new QWidget(pcPrincipal);
  TabSintegra->setObjectName("TabSintegra");
  // The first page added to a QStackedWidget becomes the current one, so TabInicial leads. The
  // code selects pages by pointer, so the order of the others is free.
  for (QWidget* p : {TabInicial, TabSFiscal, TabSContrib, TabSintegra}) pcPrincipal->addWidget(p);
  corpo->addWidget(pcPrincipal, 1);
  janela->addLayout(corpo, 1);
}

// Builds the Sped Fiscal page and fills the widget members that OpcoesSpedFiscal reads later. No
// dates are set here: acSpedFiscalExecute puts them in before it shows the page.
QWidget* TFormArqFiscais::CriarPaginaFiscal() {
  auto* pagina = new QWidget(pcPrincipal);
  pagina->setObjectName("TabSFiscal");
  auto* layout = new QVBoxLayout(pagina);
  auto* titulo = new QLabel(Q("Sped Fiscal"), pagina);
  titulo->setObjectName("LabelSpedFiscal");
  layout->addWidget(titulo);

  auto* opcoes = new QGridLayout();
  auto* periodo = new QGroupBox(Q("Periodo"), pagina);
  {
    auto* l = new QHBoxLayout(periodo);
    DtIniSFiscal = EditorData(periodo, "DtIniSFiscal");
    DtFimSFiscal = EditorData(periodo, "DtFimSFiscal");
    l->addWidget(DtIniSFiscal);
    l->addWidget(new QLabel(Q("Até"), periodo));
    l->addWidget(DtFimSFiscal);
  }
  opcoes->addWidget(periodo, 0, 0);
  opcoes->addWidget(Grupo(pagina, "Finalidade do Arquivo", {{&rbArqOriginal, "Original"}, {&rbArqSubstituto, "Substituto"}},
                          {"rbArqOriginal", "rbArqSubstituto"}),
                    0, 1);
  opcoes->addWidget(Grupo(pagina, "Perfil",
                          {{&rbPerfilA, "Perfil A"}, {&rbPerfilB, "Perfil B"}, {&rbPerfilC, "Perfil C"}},
                          {"rbPerfilA", "rbPerfilB", "rbPerfilC"}),
                    1, 0);
  opcoes->addWidget(Grupo(pagina, "Definição da Atividade",
                          {{&rbAtOutros, "Outros"}, {&rbAtInd, "Indústria ou Equiparado a Indústria"}},
                          {"rbAtOutros", "rbAtInd"}),
                    1, 1);

  auto* blocos = new QGroupBox(Q("Definição Dos Blocos"), pagina);
  {
    auto* l = new QVBoxLayout(blocos);
    ckBlocoC = Marca(blocos, "ckBlocoC", "Gerar Bloco C", true);
    ckZeraIcmsEnt = Marca(blocos, "ckZeraIcmsEnt", "Zerar ICMS e BC ICMS nas entradas", false);
    ckBlocoD = Marca(blocos, "ckBlocoD", "Gerar Bloco D", true);
    ckBlocoE = Marca(blocos, "ckBlocoE", "Gerar Bloco E", true);
    ckBloco1 = Marca(blocos, "ckBloco1", "Gerar Bloco 1", false);
    for (QCheckBox* c : {ckBlocoC, ckZeraIcmsEnt, ckBlocoD, ckBlocoE, ckBloco1}) l->addWidget(c);
  }
  opcoes->addWidget(blocos, 2, 0);

  auto* inventario = new QGroupBox(Q("Inventário"), pagina);
  {
    auto* l = new QGridLayout(inventario);
    ckBlocoH = Marca(inventario, "ckBlocoH", "Gerar Bloco H", false);
    // Connected after Marca has set the box, so building the page does not fire ckBlocoHClick
    // while the inventory widgets it uses are still to be created below.
    connect(ckBlocoH, &QCheckBox::toggled, this, [this] { ckBlocoHClick(); });
    dtEditInventario = EditorData(inventario, "dtEditInventario");
    cbxMotivoInv = new QComboBox(inventario);
    cbxMotivoInv->setObjectName("cbxMotivoInv");
    // The order is part of the data: OpcoesSpedFiscal casts the position straight to
    // efd::TFiscMotInv, so "No final do período" travels as 0 and the last reason as 5. Insert or
    // move an entry only in step with that enum.
    for (const char* m : {"No final do período", "Na mudança de forma de tributação da mercadoria",
                          "Solicitação de baixa cadastral, paralização temporária e outras situações",
                          "Na alteração de regime de pagamento - condição do contribuinte", "Por determinação do fisco",
                          "Para controle das mercadorias sujeitas ao regime de substituição tributária"})
      cbxMotivoInv->addItem(Q(m));
    auto* valor = new QWidget(inventario);
    auto* lv = new QHBoxLayout(valor);
    lv->setContentsMargins(0, 0, 0, 0);
    auto* grupoValor = new QButtonGroup(valor);
    rbPrecoCusto = new QRadioButton(Q("Preço de Custo"), valor);
    rbCustoMedio = new QRadioButton(Q("Custo Médio"), valor);
    rbPrecoVenda = new QRadioButton(Q("Preço Venda"), valor);
    rbPrecoCusto->setObjectName("rbPrecoCusto");
    rbCustoMedio->setObjectName("rbCustoMedio");
    rbPrecoVenda->setObjectName("rbPrecoVenda");
    for (QRadioButton* r : {rbPrecoCusto, rbCustoMedio, rbPrecoVenda}) grupoValor->addButton(r), lv->addWidget(r);
    rbPrecoCusto->setChecked(true);  // the inventory is filed at cost
    l->addWidget(ckBlocoH, 0, 0, 1, 2);
    l->addWidget(new QLabel(Q("Data do Inventário"), inventario), 1, 0);
    l->addWidget(dtEditInventario, 1, 1);
    l->addWidget(new QLabel(Q("Motivo do Inventário"), inventario), 2, 0);
    l->addWidget(cbxMotivoInv, 2, 1);
    l->addWidget(new QLabel(Q("Qual valor escriturar no arquivo"), inventario), 3, 0);
    l->addWidget(valor, 3, 1);
  }
  opcoes->addWidget(inventario, 2, 1);
  layout->addLayout(opcoes);

  layout->addWidget(new QLabel(Q("Status do Processo"), pagina));
  MemoSFiscal = Memo(pagina, "MemoSFiscal");
  layout->addWidget(MemoSFiscal, 1);
  auto* rodape = new QHBoxLayout();
  rodape->addStretch();
  rodape->addWidget(BotaoAcao(pagina, acGeraFiscal, "btnGeraFiscal"));
  layout->addLayout(rodape);
  // Sets the starting state by hand: ckBlocoH got its unticked state before the signal was
  // connected, so no toggle has disabled the inventory fields yet.
  ckBlocoHClick();
  return pagina;
}

// Builds the contributions page. The options store the position chosen in each list, so the item
// order in the Combo calls below is a contract with whoever reads the options: adding an entry in
// the middle shifts the ones after it.
QWidget* TFormArqFiscais::CriarPaginaContribuicoes() {
  auto* pagina = new QWidget(pcPrincipal);
  pagina->setObjectName("TabSContrib");
  auto* layout = new QVBoxLayout(pagina);
  layout->addWidget(new QLabel(Q("Sped Contribuições"), pagina));
  auto* opcoes = new QGridLayout();
  auto* periodo = new QGroupBox(Q("Periodo"), pagina);
  {
    auto* l = new QHBoxLayout(periodo);
    DtIniSContrib = EditorData(periodo, "DtIniSContrib");
    DtFimSContrib = EditorData(periodo, "DtFimSContrib");
    l->addWidget(DtIniSContrib);
    l->addWidget(new QLabel(Q("Até"), periodo));
    l->addWidget(DtFimSContrib);
    l->addStretch();
  }
  opcoes->addWidget(periodo, 0, 0);

  auto* escrituracao = new QGroupBox(Q("Escrituração"), pagina);
  {
    auto* l = new QGridLayout(escrituracao);
    cbVersaoSContrib =
        Combo(escrituracao, "cbVersaoSContrib", "Versão", {"000", "001", "002", "003", "004", "005", "006"}, 6);
    cbEscrituracaoSContrib =
        Combo(escrituracao, "cbEscrituracaoSContrib", "Escrituração", {"0 - Original", "1 - Retificadora"}, 0);
    cbSitEspSContrib = Combo(escrituracao, "cbSitEspSContrib", "Indicador de Situação Especial",
                             {"0 - Abertura", "1 - Cisão", "2 - Fusão", "3 - Incorporação", "4 - Encerramento",
                              "5 - Nenhum"},
                             5);
    cbNatSContrib = Combo(escrituracao, "cbNatSContrib", "Natureza",
                          {"0 - Sociedade Empresária Geral", "1 - Sociedade Cooperativa",
                           "2 - Entidade sujeita ao PIS/Pasep", "3 - Geral participante de SCP",
                           "4 - Cooperativa Participante SCP", "5 - Sociedade em Conta de Particpante", "6 - Nenhum"},
                          0);
    cbAtividadeSContrib = Combo(escrituracao, "cbAtividadeSContrib", "Atividade",
                                {"0 - Industrial ou equiparado a industrial", "1 - Prestador de serviços",
                                 "2 - Atividade de comércios", "3 - Atividade Financeira",
                                 "4 - Atividade Imobiliária", "9 - Outros"},
                                5);
    cbIndApuracaoSContrib = Combo(
        escrituracao, "cbIndApuracaoSContrib", "Indicador da apuração",
        {"0 - Nenhum",
         "1 - Apuração com base nos registros de consolidação das operações por NF-e (C180 e C190) e por ECF (C490);",
         "2 - Apuração com base no registro individualizado de NF-e (C100 e C170) e de ECF (C400)"},
        -1);
    // This box starts at -1 and the text is just a placeholder: the options carry -1 until the
    // user picks an entry, and 0 once "0 - Nenhum" is picked from the open list.
    cbIndApuracaoSContrib->setPlaceholderText(Q("0 - Nenhum"));
    cbIndIncidTribSContrib =
        Combo(escrituracao, "cbIndIncidTribSContrib", "Indicador da incidencia tributária no período",
              {"1 - Escrituração de operações com incidencia exclusivamente no regime não cumulativo",
               "2 - Escrituração de operações com incidencia exclusivamente no regime cumulativo",
               "3 - Escrituração de operações com incidencia nos regimes cumulativo e não cumulativo"},
              2);
    cbMetAproSContrib = Combo(escrituracao, "cbMetAproSContrib",
                              "Método  de apropriação de  créditos  comuns, no caso  de incidencia no regime não "
                              "cumulativo",
                              {"0 - Método de apropriação direta", "1 - Método de rateio proporcional(Receita Bruta)"},
                              0);
    cbTipContSContrib = Combo(escrituracao, "cbTipContSContrib", "Indicador do Tipo de Contribuição Apurada no Período",
                              {"1 - Apuração da Contribuição Exclusivamente a Alíquota Básica",
                               "2 - Apuração da Contribuição a Alíquotas Específicas (Diferenciadas e/ou por Unidade "
                               "de Medida de Produto)"},
                              0);
    cbIndCriSContrib = Combo(escrituracao, "cbIndCriSContrib", "Indicador do critério de escrituração e apuração adotado",
                             {"1 – Regime de Caixa – Escrituração consolidada (Registro F500);",
                              "2 – Regime de Competência - Escrituração consolidada (Registro F550);",
                              "9 – Regime de Competência - Escrituração detalhada, com base nos registros dos Blocos "
                              "“A”, “C”, “D” e “F”."},
                             0);
    int linha = 0;
    for (QComboBox* c : {cbVersaoSContrib, cbEscrituracaoSContrib, cbSitEspSContrib, cbNatSContrib,
                         cbAtividadeSContrib, cbIndApuracaoSContrib, cbIndIncidTribSContrib, cbMetAproSContrib,
                         cbTipContSContrib, cbIndCriSContrib}) {
      // Each box shows its choice, a long one cut with "…" and whole in its
      // tooltip and in the open list; the long captions wrap: the page fits
      // the window beside the apportionment.
      c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
      ui::LarguraDosItens(c, 300);
      auto* rotulo = new QLabel(c->toolTip(), escrituracao);
      rotulo->setWordWrap(true);
      l->addWidget(rotulo, linha, 0);
      // linha advances on this second call, so a caption and its box share a row: the version sits
      // in row 0 and the tenth box, the bookkeeping criterion, in row 9.
      l->addWidget(c, linha++, 1);
    }
  }
  opcoes->addWidget(escrituracao, 1, 0);

  auto* rateio = new QGroupBox(Q("Rateio de Crédito do ICMS"), pagina);
  {
    auto* l = new QGridLayout(rateio);
    EditReceitaBruta = Receita(rateio, "EditReceitaBruta", "Receita Bruta Não-Cumulativa - Tributada no Mercado Interno");
    EditReceitaBrutaAli0 = Receita(rateio, "EditReceitaBrutaAli0",
                                   "Receita Bruta Não-Cumulativa - Não Tributada no Mercado Interno (Vendas com "
                                   "suspensão, alíquota zero, isenção e sem incidência das contribuições)");
    EditReceitaNaoCumulaEX =
        Receita(rateio, "EditReceitaNaoCumulaEX", "Receita Bruta Não-Cumulativa - Exportação");
    EditReceitaBruCulmu = Receita(rateio, "EditReceitaBruCulmu", "Receita Bruta Cumulativa");
    EditReceitaBruTotal = Receita(rateio, "EditReceitaBruTotal", "Receita Bruta Total");
    int linha = 0;
    // This list sets just the order on the page. OpcoesContribuicoes has its own array of the same
    // five fields, and that one decides the order in which they are sent.
    for (QLineEdit* e : {EditReceitaBruta, EditReceitaBrutaAli0, EditReceitaNaoCumulaEX, EditReceitaBruCulmu,
                         EditReceitaBruTotal}) {
      auto* rotulo = new QLabel(e->toolTip(), rateio);
      rotulo->setWordWrap(true);
      l->addWidget(rotulo, linha, 0);
      l->addWidget(e, linha++, 1);
    }
  }
  opcoes->addWidget(rateio, 1, 1);
  layout->addLayout(opcoes);

  layout->addWidget(new QLabel(Q("Status do Processo"), pagina));
  MemoSContrib = Memo(pagina, "MemoSContrib");
  layout->addWidget(MemoSContrib, 1);
  auto* rodape = new QHBoxLayout();
  rodape->addStretch();
  // Works on this page's period too: acCalculaImpExecute reads the same two date fields as the
  // generation does.
  rodape->addWidget(BotaoAcao(pagina, acCalculaImp, "btnCalculaImp"));
  rodape->addWidget(BotaoAcao(pagina, acGerarContribuicoes, "btnGerarContribuicoes"));
  layout->addLayout(rodape);
  return pagina;
}

// A unique_ptr can delete its object only where the type is complete. FiscSPEDPisCofins.h is
// included in this unit, so the destructor is defined here.
TFormArqFiscais::~TFormArqFiscais() = default;

void TFormArqFiscais::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  // Decided when the screen is shown, so its owner can still set AbrirConsultaNFCE after
  // constructing it. The reason SemTela is separate from EmExecucao, which Executar sets and lifts
  // around a run.
  acNFCE->SetBloqueio(core::TAction::SemTela, !AbrirConsultaNFCE);
  db::TQuery q(dm_.RESTDataBase, "SqlContribuinte");
  q.SetSQL("SELECT RAZAOSOCIAL FROM CONTRIBUINTE WHERE ID = :E");
  q.ParamByName("E").SetAsInteger(dm_.FEmpresa);
  q.Open();
  // A company id without a row gives an empty name, and the label then shows just its "Empresa: "
  // prefix.
  LabelEmpresa->setText(Q("Empresa: ") + QString::fromStdString(q.IsEmpty() ? std::string() : q.FieldByName("RAZAOSOCIAL").AsString()));
  // Starting on the empty page means a SPED page is reached through its action, which is what
  // clears the list and fills in the dates.
  pcPrincipal->setCurrentWidget(TabInicial);
}

// Queries the table on each call, so a changed RAMO counts the next time the page is opened.
// Without a row it returns 0, which acSpedFiscalExecute handles like any value other than 2.
int TFormArqFiscais::RamoEmpresa() const {
  db::TQuery q(dm_.RESTDataBase, "SqlContribuinte");
  q.SetSQL("SELECT RAMO FROM CONTRIBUINTE WHERE ID = :E");
  q.ParamByName("E").SetAsInteger(dm_.FEmpresa);
  q.Open();
  return q.IsEmpty() ? 0 : static_cast<int>(q.FieldByName("RAMO").AsInteger());
}

// Opens the page ready for a new run. Blocks C, D and E, the zeroing of ICMS on entries and the
// inventory reason are not reset, so they keep the user's last choice while the form lives.
void TFormArqFiscais::acSpedFiscalExecute() {
  MemoSFiscal->clear();
  // Goes with the clear: the flag says that the last line written was a progress line, and in an
  // emptied list the next one has nothing to replace. Both pages share this one flag, so opening
  // either page has to reset it.
  ultimaProgresso_ = false;
  const QDate hoje = QDataDe(Hoje());
  DtIniSFiscal->setDate(hoje);
  DtFimSFiscal->setDate(hoje);
  rbArqOriginal->setChecked(true);
  rbPerfilA->setChecked(true);
  rbAtOutros->setChecked(true);
  // RAMO 2 ticks the box; 0 (no row), 1 or 3 leave it unticked. This is just the starting value,
  // and the user may change it before the run.
  ckBloco1->setChecked(RamoEmpresa() == 2);
  ckBlocoH->setChecked(false);
  dtEditInventario->setDate(hoje);
  rbPrecoCusto->setChecked(true);
  // setChecked emits toggled only when the state changes. The direct call brings the inventory
  // fields into line even when ckBlocoH was already unticked.
  ckBlocoHClick();
  pcPrincipal->setCurrentWidget(TabSFiscal);
}

// Renews the period and the status list; the combo boxes and the revenues keep what the user left
// in them, so a second run can reuse them.
void TFormArqFiscais::acSpedContribExecute() {
  MemoSContrib->clear();
  ultimaProgresso_ = false;
  const QDate hoje = QDataDe(Hoje());
  DtIniSContrib->setDate(hoje);
  DtFimSContrib->setDate(hoje);
  pcPrincipal->setCurrentWidget(TabSContrib);
}

// Disabling the inventory fields does not clear them. OpcoesSpedFiscal reads them whether or not
// the box is ticked and passes the tick itself in BlocoH.
void TFormArqFiscais::ckBlocoHClick() {
  const bool ativo = ckBlocoH->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{dtEditInventario, cbxMotivoInv, rbPrecoCusto, rbCustoMedio, rbPrecoVenda})
    w->setEnabled(ativo);
}

TOpcoesSpedFiscal TFormArqFiscais::OpcoesSpedFiscal() const {
  TOpcoesSpedFiscal o;
  o.Empresa = dm_.FEmpresa;
  // A QToolButton takes no focus on a mouse click, so a date typed just before pressing the button
  // may still be uncommitted text. Reading editor->date() directly would return the earlier date.
  o.DtIni = DataDigitada(DtIniSFiscal);
  o.DtFim = DataDigitada(DtFimSFiscal);
  o.Finalidade = rbArqSubstituto->isChecked() ? efd::TFiscCodFin::raSubstituto : efd::TFiscCodFin::raOriginal;
  // Profile A needs no test of its own: whatever is neither B nor C falls to it. In the same way
  // raOriginal, atOutros and PrecoVenda are the fallbacks of their groups, so a radio added to a
  // group needs a branch here or it is sent as the fallback.
  o.Perfil = rbPerfilB->isChecked()   ? efd::TFiscIndPerfil::pfPerfilB
             : rbPerfilC->isChecked() ? efd::TFiscIndPerfil::pfPerfilC
                                      : efd::TFiscIndPerfil::pfPerfilA;
  o.Atividade = rbAtInd->isChecked() ? efd::TFiscIndAtiv::atIndustrial : efd::TFiscIndAtiv::atOutros;
  o.BlocoC = ckBlocoC->isChecked();
  o.BlocoD = ckBlocoD->isChecked();
  o.BlocoE = ckBlocoE->isChecked();
  o.BlocoH = ckBlocoH->isChecked();
  o.Bloco1 = ckBloco1->isChecked();
  o.ZeraIcmsEntradas = ckZeraIcmsEnt->isChecked();
  o.DataInventario = DataDigitada(dtEditInventario);
  // currentIndex is -1 when nothing is selected; max turns that into 0, the first reason, so the
  // cast does not receive a negative value.
  o.MotivoInventario = static_cast<efd::TFiscMotInv>(std::max(0, cbxMotivoInv->currentIndex()));
  o.ValorInventario = rbPrecoCusto->isChecked()   ? TValorInventario::PrecoCusto
                      : rbCustoMedio->isChecked() ? TValorInventario::CustoMedio
                                                  : TValorInventario::PrecoVenda;
  o.Pasta = PastaFiscal(PastaDados());
  o.Hoje = Hoje();
  return o;
}

contribuicoes_dados::TOpcoesContribuicoes TFormArqFiscais::OpcoesContribuicoes() const {
  contribuicoes_dados::TOpcoesContribuicoes o;
  o.Inicio = DataDigitada(DtIniSContrib);
  o.Fim = DataDigitada(DtFimSContrib);
  // From here to CriterioEscrituracao positions are sent, not the numbers in the captions: the
  // activity "9 - Outros" goes as 5, the tax incidence "3 - ..." as 2, and the criterion "9 – ..."
  // as 2 as well. The receiving side must read them as positions.
  o.Versao = cbVersaoSContrib->currentIndex();
  o.Escrituracao = cbEscrituracaoSContrib->currentIndex();
  o.SituacaoEspecial = cbSitEspSContrib->currentIndex();
  o.Natureza = cbNatSContrib->currentIndex();
  o.Atividade = cbAtividadeSContrib->currentIndex();
  o.IndApuracao = cbIndApuracaoSContrib->currentIndex();
  o.IncidenciaTributaria = cbIndIncidTribSContrib->currentIndex();
  o.MetodoApropriacao = cbMetAproSContrib->currentIndex();
  o.TipoContribuicao = cbTipContSContrib->currentIndex();
  o.CriterioEscrituracao = cbIndCriSContrib->currentIndex();
  // The order carries the meaning: Receitas[0] is the revenue taxed in the domestic market and
  // Receitas[4] the total. The loop runs to the size of o.Receitas, so that array may not hold
  // more than the five fields listed here.
  const QLineEdit* receitas[] = {EditReceitaBruta, EditReceitaBrutaAli0, EditReceitaNaoCumulaEX, EditReceitaBruCulmu,
                                 EditReceitaBruTotal};
  for (std::size_t i = 0; i < o.Receitas.size(); ++i) o.Receitas[i] = ValorDaReceita(receitas[i]);
  return o;
}

// dm_.vCaminho takes precedence, and rtl::DataFolder() stands in when it is empty. Both
// generations pass the result through PastaFiscal to get their output folder.
std::string TFormArqFiscais::PastaDados() const { return dm_.vCaminho.empty() ? rtl::DataFolder() : dm_.vCaminho; }

// Writes one line to a status list. Progress "1", progress "2" and then status "Fim" leave "2" and
// "Fim": the second progress line removes the first, while a status line clears the flag, so a
// later progress line is added below it and removes nothing.
void TFormArqFiscais::Linha(QPlainTextEdit* memo, const std::string& texto, bool progresso) {
  // A progress line replaces the previous one of its list.
  if (progresso && ultimaProgresso_) {
    QTextCursor c(memo->document()->lastBlock());
    // In Qt this selection also takes in the line break before the block, so removing it leaves no
    // blank line between the older text and the new one.
    c.select(QTextCursor::BlockUnderCursor);
    c.removeSelectedText();
  }
  memo->appendPlainText(QString::fromStdString(texto));
  ultimaProgresso_ = progresso;
  // The run keeps control of the thread, so without this call the new line would not be painted
  // until the end. User input is held back, not lost: clicks and keys wait, so they cannot start
  // another action in the middle of this one.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormArqFiscais::acGeraFiscalExecute() {
  TResultadoExecucao r;
  // The options are read inside the lambda, so an exception raised while collecting them is
  // reported like one from the generator.
  Executar(*acGeraFiscal, r, [this, &r] {
    TGeracaoSpedFiscal geracao(dm_.RESTDataBase, OpcoesSpedFiscal());
    geracao.Status = [this](const std::string& l) { Linha(MemoSFiscal, l, false); };
    geracao.Progresso = [this](const std::string& l) { Linha(MemoSFiscal, l, true); };
    // Writes no line and just repaints, so the generator can keep the window fresh between
    // messages.
    geracao.Parcela = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    try {
      r.Arquivo = geracao.Gerar();
    } catch (...) {
      // When Gerar throws, geracao is destroyed on the way out and its checks go with it, so they
      // are copied first. The rethrow lets Executar record the reason, and Relatar then shows both
      // the checks and the failure.
      r.Verificacoes = geracao.Verificacoes();
      throw;
    }
    r.Verificacoes = geracao.Verificacoes();
  });
  // Runs after Executar has closed the wait window and unblocked the action, so the message box
  // does not compete with the wait window.
  Relatar(MemoSFiscal, r);
}

void TFormArqFiscais::acGerarContribuicoesExecute() {
  TResultadoExecucao r;
  Executar(*acGerarContribuicoes, r, [this, &r] {
    // Here the checks arrive through a callback, so those gathered before a failure are already in
    // r. The generator is a member and outlives this call, while the handler holds a reference to
    // the local r.
    FiscSPEDPisCofins->SetOnError([&r](const std::string& m) { r.Verificacoes.push_back(m); });
    contribuicoes_dados::TdmSPEDPIS dados(dm_.RESTDataBase);
    // The two callbacks are told apart by position: the first adds a lasting line, the second a
    // progress line that the next one replaces.
    const contribuicoes_dados::TStatusGeracao status{
        [this](const std::string& l) { Linha(MemoSContrib, l, false); },
        [this](const std::string& l) { Linha(MemoSContrib, l, true); }};
    r.Arquivo = contribuicoes_dados::GerarContribuicoes(dados, *FiscSPEDPisCofins, dm_.FEmpresa,
                                                        PastaFiscal(PastaDados()), OpcoesContribuicoes(), status);
  });
  // Executar also returns normally after a std::exception, so the handler is detached on that path
  // too. Left in place, it would refer to an r that is gone once this method returns.
  FiscSPEDPisCofins->SetOnError({});
  Relatar(MemoSContrib, r);
}

void TFormArqFiscais::acCalculaImpExecute() {
  // Only answer 0, the position of "SIM" in the list of buttons, goes on; any other return leaves
  // before a note is touched.
  if (core::TExec::ShowMess(
          "Atenção as configurações de alíquotas e cst das notas fiscais serão modificadas. Deseja continuar",
          "Pergunta", {"SIM", "NÃO"}, core::MessPergunta) != 0)
    return;
  TResultadoExecucao r;
  contribuicoes_dados::TAtualizacaoImpostos feito;
  // feito is assigned only when the update returns. After an exception it still has its initial
  // values, which is why the failure is tested before the counts are shown.
  Executar(*acCalculaImp, r, [this, &feito] {
    feito = contribuicoes_dados::AtualizarImpostosNotas(dm_, dm_.FEmpresa, DataDigitada(DtIniSContrib),
                                                        DataDigitada(DtFimSContrib));
  });
  // This run produces no file and collects no checks, so it words its own outcome here and does
  // not go through Relatar, whose messages speak of a file.
  if (!r.Falha.empty()) {
    Linha(MemoSContrib, "Atualização interrompida: " + r.Falha, false);
    core::TExec::ShowMess("Não foi possível atualizar os impostos das notas: " + r.Falha, "Erro", {"OK"},
                          core::MessError);
    return;
  }
  // With 12 items in 3 notes the line reads "Impostos atualizados: 12 item(ns) de 3 nota(s)."
  Linha(MemoSContrib,
        "Impostos atualizados: " + std::to_string(feito.Itens) + " item(ns) de " + std::to_string(feito.Notas) +
            " nota(s).",
        false);
  core::TExec::ShowMess("Dados atualizados com sucesso!", "Aviso", {"OK"}, core::MessConfirma);
}

// Shared by the three runs. The outcome comes back in r: callers read an empty r.Falha as success,
// so each passes a freshly made record; one reused after a failure would still carry the old text.
void TFormArqFiscais::Executar(core::TAction& acao, TResultadoExecucao& r, const std::function<void()>& trabalho) {
  // One run at a time: the screen repaints while it runs.
  acao.SetBloqueio(core::TAction::EmExecucao, true);
  {
    // Lives in its own scope, so the wait window is gone before the action is unblocked and before
    // the caller opens a message box.
    ui::WaitWindow espera;
    try {
      trabalho();
    } catch (const std::exception& e) {
      // Stopping the exception here lets control reach the call that lifts the block; otherwise
      // the action would stay blocked after a failed run.
      r.Falha = e.what();
    }
  }
  acao.SetBloqueio(core::TAction::EmExecucao, false);
}

// Ends a generation in one of three ways: failure, file without checks, or file with checks. The
// checks are listed first in each case, so a failed run still shows what it had found. Two checks
// give the heading "Verificações do arquivo (2):" and two indented lines.
void TFormArqFiscais::Relatar(QPlainTextEdit* memo, const TResultadoExecucao& r) {
  if (!r.Verificacoes.empty()) {
    Linha(memo, "Verificações do arquivo (" + std::to_string(r.Verificacoes.size()) + "):", false);
    for (const auto& v : r.Verificacoes) Linha(memo, "  " + v, false);
  }
  // A failure takes precedence over the checks: the return keeps the run from reaching the
  // messages below, which name a file that a failed generation has not delivered.
  if (!r.Falha.empty()) {
    Linha(memo, "Geração interrompida: " + r.Falha, false);
    core::TExec::ShowMess("Não foi possível gerar o arquivo: " + r.Falha, "Erro", {"OK"}, core::MessError);
    return;
  }
  if (r.Verificacoes.empty()) {
    core::TExec::ShowMess("Arquivo gerado com sucesso " + r.Arquivo, "Aviso", {"OK"}, core::MessConfirma);
    return;
  }
  // What the checks found the validator refuses: the file is written, not done.
  core::TExec::ShowMess(AvisoDeVerificacoes(r.Arquivo, r.Verificacoes.size()) +
                            "\nOs avisos estão listados em \"Status do Processo\".",
                        "Atenção", {"OK"}, core::MessAtencao);
}

}  // namespace taxfiles::screens
