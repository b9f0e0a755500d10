/*
 * Builds the dialog where a period and the declarant's codes are chosen, and starts its two jobs:
 * writing the EFD-Contribuições file and rewriting the taxes of the notes. The settings live in
 * the widgets, and Opcoes() turns them into codes when a run starts. A date change refreshes the
 * layout version, and leaving the end date can also move three of the regime boxes. A button click
 * passes through an action before it reaches its handler, and the handlers turn exceptions into
 * message boxes. The generator reports back during the run through callbacks set just before
 * Gerar().
 */
#include "taxfiles/screens/contribuicoes/FormGeracao.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"
#include "platform/ui/Datas.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/InputQuery.h"
#include "platform/ui/Seams.h"
#include "taxfiles/common/VersoesLeiaute.h"
#include "taxfiles/geracao/ArquivosFiscais.h"
#include "taxfiles/geracao/contribuicoes/AtualizacaoImpostos.h"

namespace taxfiles::contribuicoes_dados {

namespace {

// The literals hold accented Portuguese, so they are decoded explicitly as UTF-8 on their way into
// Qt.
QString U(const char* texto) { return QString::fromUtf8(texto); }

// Codigo() cuts file codes from the start of these texts, so rewording the first characters of an
// item can change what is written to the file.
QComboBox* Combo(QWidget* pai, const char* nome, std::initializer_list<const char*> itens, int inicial) {
  auto* c = new QComboBox(pai);
  c->setObjectName(nome);
  for (const char* i : itens) c->addItem(U(i));
  // Set after the items are added: an index given to an empty box is lost, and the first item
  // added would become the choice.
  c->setCurrentIndex(inicial);
  return c;
}

// The first n characters of the chosen item: its code in the file.
std::string Codigo(const QComboBox* c, int n) { return c->currentText().left(n).trimmed().toStdString(); }

using core::Aviso;

}  // namespace

// Pasta is only a starting value. cxButton1Click() reads it at each run, so it can be pointed
// elsewhere after construction.
TFormGeracao::TFormGeracao(core::Tdm& dm, QWidget* parent)
    : TFormPadrao(dm, parent), Pasta(screens::PastaFiscal(rtl::DataFolder())) {
  MontarTela();
}

// Called from the derived destructor, so it runs before the base class is destroyed and before Qt
// deletes the child widgets and actions.
TFormGeracao::~TFormGeracao() { PararRegistro(); }

// Creates the widgets before anything reads them. The item order of the boxes matters as much as
// their text, because Opcoes() and EDataFExit() also work by index.
void TFormGeracao::MontarTela() {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormGeracao", {760, 560}, [this] { reject(); });
  setWindowTitle(U("Geração SPED PISCOFINS CONTRIBUIÇÕES"));
  moldura.Titulo->setText(windowTitle());

  QVBoxLayout* corpo = core::CorpoDaMoldura(moldura);
  auto* topo = new QFormLayout();
  EDataI = new ui::TDateEdit(QDate::currentDate(), this);
  EDataI->setObjectName("EDataI");
  EDataF = new ui::TDateEdit(QDate::currentDate(), this);
  EDataF->setObjectName("EDataF");
  for (QDateEdit* d : {EDataI, EDataF}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat("dd/MM/yyyy");
  }
  // editingFinished comes when the user leaves the field or presses Enter, not on setDate(), so
  // code that sets the date must call EDataFExit() itself.
  connect(EDataF, &QDateEdit::editingFinished, this, [this] { EDataFExit(); });
  // dateChanged also fires on setDate(). The slot writes to EditVersao, which is created next, so
  // no date may change between these two statements.
  for (QDateEdit* d : {EDataI, EDataF}) connect(d, &QDateEdit::dateChanged, this, [this] { VersaoDoPeriodo(); });
  // This text survives only if the table of versions has no entry for today; otherwise the call at
  // the end of this method replaces it.
  EditVersao = new QLineEdit(QStringLiteral("003"), this);
  EditVersao->setObjectName("EditVersao");
  cbxTipo = Combo(this, "cbxTipo", {"Original", "Retificadora"}, 0);
  // The first item has no code, so Opcoes() recognises it by its index. The others give their
  // first character: "2 - Fusão " becomes "2".
  cbxIndEsp = Combo(this, "cbxIndEsp",
                    {"Nenhum", "0 - Abertura ", "1 - Cisão ", "2 - Fusão ", "3 - Incorporação ", "4 - Encerramento"}, 0);
  cbxNatureza = Combo(this, "cbxNatureza", {"00 - Sociedade empresária em geral", "01 - Sociedade cooperativa"}, 0);
  cbxAtividade = Combo(this, "cbxAtividade", {"0 - Industrial ou equiparado a industrial; ", "1 - Outros."}, 1);
  cbxIndApuracao = Combo(this, "cbxIndApuracao",
                         {"0 - Nenhum",
                          "1 - Apuração com base nos registros de consolidação das operações por NF-e (C180 e C190) e "
                          "por ECF (C490); ",
                          "2 -Apuração com base no registro individualizado de NF-e (C100 e C170) e de ECF (C400)"},
                         0);
  topo->addRow(U("Data Inicial"), EDataI);
  topo->addRow(U("Data Final"), EDataF);
  topo->addRow(U("Versão"), EditVersao);
  topo->addRow(U("Escrituração"), cbxTipo);
  topo->addRow(U("Indicador da Situação Especial"), cbxIndEsp);
  topo->addRow(U("Natureza"), cbxNatureza);
  topo->addRow(U("Ativdade"), cbxAtividade);
  topo->addRow(U("Indicador de Apuração"), cbxIndApuracao);
  corpo->addLayout(topo);

  auto* paginas = new QTabWidget(this);
  auto* apropriacao = new QWidget(paginas);
  auto* grupo = new QGroupBox(U("Regime Apuração da contribuição social e de apropriação de crédito"), apropriacao);
  auto* regime = new QVBoxLayout(grupo);
  // EDataFExit() selects items of this box, cbx0110_3 and cbx0110_4 by index, so inserting or
  // reordering items here also affects the yearly adjustment.
  cbx0110_1 = Combo(grupo, "cbx0110_1",
                    {"1 - Escrituração de operações com incidência exclusivamente no regime não-cumulativo",
                     "2 - Escrituração de operações com incidência exclusivamente no regime cumulativo",
                     "3 - Escrituração de operações com incidência nos regimes não-cumulativo e cumulativo."},
                    0);
  cbx0110_2 = Combo(grupo, "cbx0110_2",
                    {"1 - Método de apropriação direta", "2 - Método de rateio proporcional (Receita Bruta)"}, 0);
  cbx0110_3 = Combo(grupo, "cbx0110_3",
                    {"0 - Nenhum", "1 - Apuração da Contribuição Exclusivamente a Alíquota Básica",
                     "2 - Apuração da Contribuição a Alíquotas Diferenciadas Não Monofásicas",
                     "3 - Apuração da Contribuição a Alíquotas Diferenciadas Monofásicas",
                     "4 - Apuração da Contribuição a Alíquotas por Unidade de Medida de Produto"},
                    0);
  // Index and code differ in this box: the default index 3 is the item with code 9.
  cbx0110_4 = Combo(grupo, "cbx0110_4",
                    {"0 - Nenhum", "1- Regime de Caixa Escrituração consolidada (Registro F500 e/ou F510)",
                     "2 - Regime de Competência - Escrituração consolidada (Registro F550 e/ou F560)",
                     "9 - Regime de Competência - Escrituração detalhada "},
                    3);
  // The array copies the pointers, so it has to come after the four boxes are created.
  const std::pair<const char*, QComboBox*> linhas[] = {
      {"Indicador da incidência tributária no período: ", cbx0110_1},
      {"Indicador de método de apropriação de créditos comuns, no caso de incidência no regime não-cumulativo",
       cbx0110_2},
      {"Indicador do Tipo de Contribuição Apurada no Período", cbx0110_3},
      {"Indicador do critério de escrituração e apuração adotado, no caso de incidência exclusivamente no regime "
       "cumulativo ",
       cbx0110_4}};
  for (const auto& [rotulo, combo] : linhas) {
    regime->addWidget(new QLabel(U(rotulo), grupo));
    regime->addWidget(combo);
  }
  (new QVBoxLayout(apropriacao))->addWidget(grupo);
  paginas->addTab(apropriacao, U("Apropriação de Crédito"));

  auto* rateio = new QWidget(paginas);
  auto* tabela = new QGroupBox(U("TABELA DE RECEITA BRUTA MENSAL PARA FINS DE RATEIO DE CRÉDITOS COMUNS"), rateio);
  auto* receitas = new QFormLayout(tabela);
  // The order here is the order of Receitas in the options. The help texts count fields from 02,
  // so index 0 is field 02 and the total at index 4 follows field 05.
  const std::array<std::pair<const char*, const char*>, 5> campos = {{
      {"Receita Bruta Não-Cumulativa - Tributada no Mercado Interno",
       "informar neste campo o valor total da receita bruta auferida no mercado interno pela pessoa jurídica, "
       "vinculadas a receitas tributadas no regime não cumulativo: \n- a alíquotas básicas de 1,65% (PIS/Pasep) e "
       "de 7,6% (Cofins);\n- a alíquotas próprias do regime monofásico (diferenciadas e por unidade medida de "
       "produto); \n- a outras alíquotas específicas"},
      {"Receita Bruta Não-Cumulativa - Não Tributada no Mercado Interno (Vendas com suspensão, alíquota zero, "
       "isenção e sem incidência das contribuições)",
       "informar neste campo o valor total da receita bruta auferida no mercado interno pela pessoa jurídica, "
       "vinculadas a vendas efetuadas com suspensão, isenção, alíquota zero ou não-incidência das contribuições "
       "sociais."},
      {"Receita Bruta Não-Cumulativa - Exportação",
       "informar neste campo o valor total da receita bruta auferida relativa a operações de: \n- exportação de "
       "mercadorias para o exterior; \n- prestação de serviços para pessoa física ou jurídica residente ou "
       "domiciliada no exterior, cujo pagamento represente ingresso de divisas; \n- vendas a empresa comercial "
       "exportadora com o fim específico de exportação."},
      {"Receita Bruta Cumulativa",
       "informar neste campo o valor total da receita bruta auferida pela pessoa jurídica, vinculada a receitas "
       "tributadas no regime cumulativo a alíquotas de 0,65% (PIS/Pasep) e de 3% (Cofins)."},
      {"Receita Bruta Total",
       "informar o total da receita bruta auferida no período, correspondente ao somatório dos valores informados "
       "nos campos 02, 03, 04 e 05."},
  }};
  for (std::size_t i = 0; i < campos.size(); ++i) {
    Edit0111[i] = new QLineEdit(tabela);
    // Object names count from 1 while the array counts from 0: Edit0111[0] is "Edit0111_1".
    Edit0111[i]->setObjectName(QStringLiteral("Edit0111_%1").arg(i + 1));
    Edit0111[i]->setToolTip(U(campos[i].second));
    receitas->addRow(U(campos[i].first), Edit0111[i]);
  }
  chkRateio = new QCheckBox(U("Não Utilizar Rateio"), rateio);
  chkRateio->setObjectName("chkRateio");
  // The box is worded as a negative. Checked means no apportionment, and Opcoes() inverts it into
  // UsarRateio.
  chkRateio->setChecked(true);
  auto* pagina = new QVBoxLayout(rateio);
  pagina->addWidget(tabela);
  pagina->addWidget(chkRateio);
  paginas->addTab(rateio, U("Rateio de Crédito de ICMS"));
  corpo->addWidget(paginas);

  acoes_ = new core::TActionManager(this);
  auto* botoes = new QHBoxLayout();
  cxButton3 = new QPushButton(U("Atualizar Configuração dos Impostos"), this);
  cxButton3->setObjectName("cxButton3");
  cxButton1 = new QPushButton(U("Gerar"), this);
  cxButton1->setObjectName("cxButton1");
  // Ties a button to its action both ways: a click triggers the action instead of the handler, and
  // the action's enabled state drives the button. The state is also copied once, because
  // enabledChanged reports only later changes.
  const auto ligar = [](QPushButton* botao, core::TAction* acao) {
    QObject::connect(botao, &QPushButton::clicked, acao, &QAction::trigger);
    QObject::connect(acao, &QAction::enabledChanged, botao, &QWidget::setEnabled);
    botao->setEnabled(acao->isEnabled());
  };
  // The action numbers derive from the screen's function: 131 * 100 + 2 = 13102 here and 13101 for
  // "Gerar".
  ligar(cxButton3, acoes_->Add("actAtualizarImpostos", U("Atualizar Configuração dos Impostos"), kAtualizarImpostos,
                               kFuncao, [this](core::TAction&) { cxButton3Click(); }));
  ligar(cxButton1,
        acoes_->Add("actGerar", U("Gerar"), kGerar, kFuncao, [this](core::TAction&) { cxButton1Click(); }));
  botoes->addStretch();
  botoes->addWidget(cxButton3);
  botoes->addWidget(cxButton1);
  corpo->addLayout(botoes);
  ProgressB = new QProgressBar(this);
  ProgressB->setObjectName("ProgressB");
  ProgressB->setValue(0);
  corpo->addWidget(ProgressB);
  FActionmanagerPadrao = acoes_;
  // Read once, while the screen is being built, so the profile has to be set in the data module
  // beforehand.
  FPerfil = dm_.xPerfil;
  // The editors got their first dates before the signals were connected, so the version for today
  // has to be fetched explicitly.
  VersaoDoPeriodo();
}

// Builds a fresh set of options from the widgets at each call. Most codes are the leading
// characters of the chosen text, for example "01 - Sociedade cooperativa" cut to two gives "01".
TOpcoesGeracao TFormGeracao::Opcoes() const {
  TOpcoesGeracao o;
  o.DataInicial = ui::DataDe(EDataI->date());
  o.DataFinal = ui::DataDe(EDataF->date());
  o.Versao = EditVersao->text().trimmed().toStdString();
  o.Retificadora = cbxTipo->currentIndex() != 0;
  // Without the index test, "Nenhum" would be cut to "N" and sent as a code.
  o.IndSitEsp = cbxIndEsp->currentIndex() == 0 ? std::string() : Codigo(cbxIndEsp, 1);
  o.IndNatPJ = Codigo(cbxNatureza, 2);
  o.IndAtiv = Codigo(cbxAtividade, 1);
  // Covers both no choice (-1) and "0 - Nenhum", which goes out as an empty field and not as "0".
  o.IndEscri = cbxIndApuracao->currentIndex() <= 0 ? std::string() : Codigo(cbxIndApuracao, 1);
  o.CodIncTrib = Codigo(cbx0110_1, 1);
  o.IndAproCred = Codigo(cbx0110_2, 1);
  // Here, and in IndRegCum below, "0 - Nenhum" is passed on as the code "0", unlike IndEscri
  // above.
  o.CodTipoCont = Codigo(cbx0110_3, 1);
  o.IndRegCum = Codigo(cbx0110_4, 1);
  o.UsarRateio = !chkRateio->isChecked();
  // The revenues are passed as typed, neither trimmed nor converted to numbers, and whether or not
  // apportionment is in use.
  for (std::size_t i = 0; i < Edit0111.size(); ++i) o.Receitas[i] = Edit0111[i]->text().toStdString();
  return o;
}

// Applies the regime choices tied to the year of the end date. They replace what the user had
// picked in the three boxes; a year without an adjustment leaves them alone.
void TFormGeracao::EDataFExit() {
  if (const std::optional<TAjusteAno> ajuste = AjustePorAno(EDataF->date().year())) {
    cbx0110_1->setCurrentIndex(ajuste->IndiceIncTrib);
    cbx0110_3->setCurrentIndex(ajuste->IndiceTipoCont);
    cbx0110_4->setCurrentIndex(ajuste->IndiceRegCum);
  }
  // Runs even when no date changed, so leaving the end date also replaces a version typed by hand.
  VersaoDoPeriodo();
}

// Looks the version up by the start date only, even when the end date is what changed. If the
// table has none for that date, the field keeps its text.
void TFormGeracao::VersaoDoPeriodo() {
  // The namespace is needed: the bare name would find this method, which hides the free function.
  if (const auto versao = taxfiles::VersaoDoPeriodo(TArquivoSped::Contribuicoes, ui::DataDe(EDataI->date())))
    EditVersao->setText(QString::fromStdString(*versao));
}

namespace {

// The library's error list: in the system's viewer, or in the program's own
// message box when no viewer takes it.
void MostrarErros(const std::string& arquivo) {
  // Going through QUrl escapes spaces and accents in the path. A true result means a viewer took
  // the file, so the message box is skipped.
  if (ui::OpenUrl(QUrl::fromLocalFile(QString::fromStdString(arquivo)).toString().toStdString())) return;
  // Read as raw bytes, since the text is Latin-1 and is converted only for display. If the file
  // cannot be read, the box still shows its path with an empty list.
  std::ifstream lido(std::filesystem::path(arquivo), std::ios::binary);
  std::ostringstream texto;
  texto << lido.rdbuf();
  Aviso("Erros encontrados (" + arquivo + "):\n\n" + rtl::Latin1ToUtf8(texto.str()), "Atenção", core::MessAtencao);
}

// The run's final message with what it found that the file lacks.
std::string ComAvisos(const TResultadoGeracao& r) {
  std::string texto = r.Mensagem;
  // This line break plus the one before each warning leaves a blank line between the message and
  // the first warning.
  if (!r.Avisos.empty()) texto += "\n";
  for (const std::string& aviso : r.Avisos) texto += "\n" + aviso;
  return texto;
}

}  // namespace

// Builds the data access, the library and the generator anew for each run. The generator is
// declared last because it is given the other two, and so it is destroyed first.
void TFormGeracao::cxButton1Click() {
  // The block covers construction as well as the run, because an exception must not escape into
  // Qt's event loop.
  try {
    TdmSPEDPIS dados(dm_.RESTDataBase);
    TBibliotecaContribuicoes biblioteca;
    TGeracaoBiblioteca geracao(dados, biblioteca, dm_.FEmpresa, Pasta);
    // A cancelled prompt gives nullopt, which ends the run as Interrompida instead of sending an
    // empty receipt number.
    geracao.PedirRecibo = [this]() -> std::optional<std::string> {
      QString recibo = QStringLiteral(" ");
      if (!ui::InputQuery(U("Informe Número do Recibo da Escrituração Anterior, a ser retificada."),
                          U("Número do Recibo da Escrituração Anterior, a ser retificada."), recibo, this))
        return std::nullopt;
      return recibo.toStdString();
    };
    geracao.AvisarErroItem = [](const std::string& m) { Aviso(m, "Atenção", core::MessAtencao); };
    geracao.Progresso = [this](int posicao, int maximo) {
      // The gauge moves a step per percent, and the window is redrawn with
      // it, so that a long month shows its progress without slowing down.
      if (!screens::PassoDeProgresso(posicao, maximo)) return;
      // The maximum goes first because setValue() ignores a value out of range: 20 would be lost
      // while the maximum is still 10. It is at least 1 because a range of 0 to 0 turns the bar
      // into a busy indicator.
      ProgressB->setMaximum(std::max(maximo, 1));
      ProgressB->setValue(posicao);
      // Lets the window repaint but holds back clicks and keys, so a second click on "Gerar"
      // cannot start another run inside this one.
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    ProgressB->setValue(0);
    const TResultadoGeracao r = geracao.Gerar(Opcoes());
    switch (r.Situacao) {
      case TResultadoGeracao::Sucesso:
        Aviso(ComAvisos(r), "Aviso", core::MessConfirma);
        break;
      case TResultadoGeracao::ComErro:
        Aviso(ComAvisos(r), "Atenção", core::MessAtencao);
        // By its absolute path, with no shell in between.
        MostrarErros(r.ArquivoErros);
        break;
      // Shows the reason alone: no warnings are added and no error list is opened.
      case TResultadoGeracao::Interrompida:
        Aviso(r.Mensagem, "Atenção", core::MessError);
        break;
    }
  } catch (const std::exception& e) {
    Aviso(e.what(), "Erro", core::MessError);
  }
}

void TFormGeracao::cxButton3Click() {
  // The result is the index of the chosen button, so only 0, "SIM", goes on to change data.
  if (core::TExec::ShowMess(
          "Atenção as configurações de alíquotas e cst das notas fiscais serão modificadas. Deseja continuar",
          "Pergunta", {"SIM", "NÃO"}, core::MessPergunta) != 0)
    return;
  try {
    AtualizarImpostosNotas(dm_, dm_.FEmpresa, ui::DataDe(EDataI->date()), ui::DataDe(EDataF->date()));
    // Inside the try block, so success is announced only when the rewrite returned without an
    // exception.
    Aviso("Dados atualizados com sucesso!", "Aviso", core::MessConfirma);
  } catch (const std::exception& e) {
    Aviso(e.what(), "Erro", core::MessError);
  }
}

}  // namespace taxfiles::contribuicoes_dados
