/*
 * Builds a tabbed dialog in code, fills its controls from the parameter file and, on SALVAR,
 * writes them back to the same file. The constructor creates the controls and wires the buttons;
 * FormShow then loads the locations and calls Ler, and btnConferenciaClick calls Gravar. Ler and
 * Gravar reach most controls through findChild with the key's name, so the object name given when
 * a control is created is what ties it to its key. The tables at the top drive the creating, the
 * reading and the writing, so a key added to one of them needs a control of the matching type
 * under that name. Position, location and TIPOBEMA keys stand outside those tables and are handled
 * one by one.
 */
#include "core/screens/base/FormParametros.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Exec.h"
#include "core/Parametros.h"
#include "core/dm.h"
#include "platform/rtl/Format.h"
#include "platform/ui/DialogoArquivo.h"
#include "platform/ui/Pecas.h"
#include "platform/ui/Textos.h"
#include "platform/ui/TitleBar.h"

namespace core {

namespace p = parametros;

namespace {

// One check box and its key. The key is held by reference to the entry in parametros, so a Switch
// copies nothing. NovaAbaGeral, Ler and Gravar all walk the same array of these, so a new line
// there is enough to show, load and save another option.
struct Switch {
  const TChaveParametro& chave;
  const char* legenda;
};

// The check boxes of "Parametros Gerais", in the order shown.
const Switch kSwitchesGerais[] = {
    {p::NAOIMPORTACUSTO, "Não Atualizar Preço de Custo na Entrada da NF-e"},
    {p::MAPAGAS, "Utiliza MAPA GÁS"},
    {p::PEDIDOPDV, "Lançar Pedido como PDV"},
    {p::NAOVENDEDORPV, "Não Obrigar Vendedor no Pedido"},
    {p::CAIXATURNOPV, "Utilizar Caixa Turno no Pedido"},
    {p::NAOIMPRIMIRPV, "Não imprimir Comprovante Nao Fiscal"},
    {p::CODIGOMANUAL, "Informar Código do Produto Manualmente"},
    {p::NAOGUILHOTINA, "Não usar guilhotina na impressora não fiscal"},
    {p::USAGAVETA, "Usa Gaveta Não Fiscal"},
    {p::USAECF, "Usa Cupom Fiscal no Pedido"},
    {p::IMPRIMIRCUPOMPOSPEDIDO, "Imprimir Cupom Fiscal após finalizar pedido"},
    {p::FORMCONTINUO, "Utiliza Formulário contínuo no DAV"},
    {p::INFFINANCEIRA, "Utiliza Informação Financeira ao Abrir"},
    {p::PRAZOSOS, "Utiliza Prazos Ordem de Serviço"},
    {p::USAETQ, "Utiliza Impressão de Etiquetas"},
    {p::NAOVALIDAPROD, "Não Validar Campos dos Produtos"},
    {p::VALIDAESTOQUEPV, "Valida Estoque Pré-Venda"},
    {p::UVALIDADEDAV, "Usa Validade no DAV"},
    {p::OCULTADADOSP, "Oculta Campos no Pedido"},
    {p::ATACAXCART, "Atacado X Cartão"},
    {p::VLMARGEM, "Vl. Uni. Por Margem na Importação de Cupom"},
    {p::NFEESTOQUE, "NF-e Baixa Estoque"},
    {p::CNPJREP, "Permite Cliente com CNPJ Repetido"},
    {p::FECHACONTA, "Mostrar Botao Fechar Conta no Pedido"},
};

// Texts written back as typed.
const TChaveParametro* const kTextos[] = {
    &p::FUNDOTELA,  &p::PORTA,          &p::TERMINAL,  &p::IMPRESSORAGAVETA, &p::PORTAFISC,
    &p::IMPESPLINHA, &p::IMPESPCUPOM,   &p::TEMPERATURAETQ, &p::AVANCOETQ,  &p::PORTAETQ,
    &p::CAMINHO,    &p::QTD,
};

// Texts of the hidden fuel-code tab: shown as stored, never written (no one
// can change them here).
const TChaveParametro* const kCombustiveis[] = {&p::CODGC, &p::CODGA, &p::CODET, &p::CODDS10,
                                                &p::CODDS500};

using ui::Q;

// Creates a combo whose item positions are the values stored in the file: Ler selects by position
// and Gravar writes currentIndex. The order of the items is therefore part of the file format.
// With {"dpi203", "dpi300", "dpi600"} a stored 1 means dpi300; an item inserted before it would
// make the same file select another entry. New items belong at the end.
QComboBox* NovaEscolha(QWidget* pai, const TChaveParametro& chave, std::initializer_list<const char*> itens) {
  auto* combo = new QComboBox(pai);
  combo->setObjectName(Q(chave.Nome));
  for (const char* item : itens) combo->addItem(Q(item));
  return combo;
}

// A stored position outside the list selects nothing (the combo's -1).
void SelecionarPosicao(QComboBox* combo, long long posicao) {
  // The range is tested on the long long, before the cast, so a huge stored number cannot be cut
  // down to a valid position. With three items, 2 selects the last one, while 3 and -1 both leave
  // the combo empty.
  combo->setCurrentIndex(posicao >= 0 && posicao < combo->count() ? static_cast<int>(posicao) : -1);
}

}  // namespace

// A name's index is the number kept under IMPFISC: 0 is ppTexto and 13 is ppExterno. The size is
// stated here and in the header and both must change together; a size larger than the list would
// leave null pointers at the end, which FormCreate would pass on to Q. Reordering changes the
// meaning of files already saved.
const char* const TFormParametros::kModelosFisc[14] = {
    "ppTexto",     "ppEscPosEpson", "ppEscBematech", "ppEscDaruma",   "ppEscVox",
    "ppEscDiebold", "ppEscEpsonP2", "ppCustomPos",   "ppEscPosStar",  "ppEscZJiang",
    "ppEscGPrinter", "ppEscDatecs", "ppEscSunmi",    "ppExterno"};

// Builds the whole screen without touching the database or the parameter file; both wait for
// FormShow. The object name has to match the style sheet's selector, or the border is not drawn.
TFormParametros::TFormParametros(Tdm& dm, QWidget* parent) : TFormPadrao(dm, parent) {
  setObjectName("FormParametros");
  setWindowTitle(QStringLiteral("Parâmetros de Configuração"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setStyleSheet("#FormParametros { border: 1px solid #202020; }");
  resize(760, 620);

  auto* layout = new QVBoxLayout(this);
  // One pixel is left free on each side so that the child widgets do not cover the border drawn by
  // the style sheet.
  layout->setContentsMargins(1, 1, 1, 1);
  auto* titulo = new ui::TitleBar(this);
  btnFecharTela = titulo->AddButton(QStringLiteral("X"), "btnFecharTela");
  layout->addWidget(titulo);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  // Each tab is created without a parent and becomes part of the dialog through addTab, which is
  // what lets findChild on the dialog reach its controls. The order of these calls fixes the tab
  // indexes that FormShow uses: Sistema Backup is 3 and Cód. Combustíveis is 4.
  PageControl->addTab(NovaAbaGeral(), QStringLiteral("Parametros Gerais"));
  PageControl->addTab(NovaAbaImpressora(), QStringLiteral("Impressora Não Fiscal"));
  PageControl->addTab(NovaAbaEtiquetas(), QStringLiteral("Impressora de Etiquetas"));
  PageControl->addTab(NovaAbaBackup(), QStringLiteral("Sistema Backup"));
  PageControl->addTab(NovaAbaCombustiveis(), QStringLiteral("Cód. Combustíveis"));
  layout->addWidget(PageControl, 1);

  auto* botoes = new QHBoxLayout();
  botoes->setContentsMargins(10, 6, 10, 10);
  botoes->addStretch();
  btnConferencia = new QPushButton(QStringLiteral("SALVAR"), this);
  btnConferencia->setObjectName("btnConferencia");
  AdvGlowButton1 = new QPushButton(QStringLiteral("SAIR"), this);
  AdvGlowButton1->setObjectName("AdvGlowButton1");
  botoes->addWidget(btnConferencia);
  botoes->addWidget(AdvGlowButton1);
  layout->addLayout(botoes);

  // The connections come after the tabs because SpeedButton1 exists only once NovaAbaGeral has
  // run.
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(btnConferencia, &QPushButton::clicked, this, [this] { btnConferenciaClick(); });
  connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(); });
  connect(btnFecharTela, &QToolButton::clicked, this, [this] { btnFecharTelaClick(); });

  // Has to come last: it fills cbxModeloFisc, which NovaAbaImpressora creates.
  FormCreate();
}

TFormParametros::~TFormParametros() = default;

// Names the check box after its key, without which the lookups in Ler and Gravar would get a null
// pointer and use it unchecked.
QCheckBox* TFormParametros::NovoSwitch(QWidget* pai, const TChaveParametro& chave, const char* legenda) {
  auto* check = new QCheckBox(Q(legenda), pai);
  check->setObjectName(Q(chave.Nome));
  return check;
}

// The text counterpart of NovoSwitch. Most callers drop the returned pointer, since the edit
// belongs to its parent and is found again by name; only those that add a tooltip or need the edit
// later keep it.
QLineEdit* TFormParametros::NovoTexto(QWidget* pai, const TChaveParametro& chave) {
  auto* edit = new QLineEdit(pai);
  edit->setObjectName(Q(chave.Nome));
  return edit;
}

// The location combo stays empty here, as its entries come from the database each time the screen
// is shown.
QWidget* TFormParametros::NovaAbaGeral() {
  auto* aba = new QWidget();
  aba->setObjectName("TabGerais");
  auto* layout = new QVBoxLayout(aba);
  auto* form = new QFormLayout();
  cbxDeposito = new QComboBox(aba);
  cbxDeposito->setObjectName(Q(p::DEPOSITOPV.Nome));
  form->addRow(QStringLiteral("Depósito do Terminal de Vendas"), cbxDeposito);
  auto* fundo = new QHBoxLayout();
  EditFundoTela = NovoTexto(aba, p::FUNDOTELA);
  SpeedButton1 = ui::NovoBotaoPesquisa(aba, "SpeedButton1");
  fundo->addWidget(EditFundoTela, 1);
  fundo->addWidget(SpeedButton1);
  form->addRow(QStringLiteral("Plano de Fundo da Estação"), fundo);
  layout->addLayout(form);

  auto* grade = new QGridLayout();
  int i = 0;
  for (const Switch& s : kSwitchesGerais) {
    // Fills two columns row by row: the switch at index 4 goes to row 2, column 0, and index 5 to
    // row 2, column 1. Moving an entry in the array moves its box on the screen but has no effect
    // on what is stored.
    grade->addWidget(NovoSwitch(aba, s.chave, s.legenda), i / 2, i % 2);
    ++i;
  }
  layout->addLayout(grade);
  layout->addStretch();
  return aba;
}

QWidget* TFormParametros::NovaAbaImpressora() {
  auto* aba = new QWidget();
  aba->setObjectName("TabImpressora");
  auto* layout = new QVBoxLayout(aba);
  auto* form = new QFormLayout();
  // The stored number is the position in this list, so 0 is NENHUM and 3 is BEMATECH.
  cbxModelo = NovaEscolha(aba, p::MODELO,
                          {"NENHUM", "PADRÃO DO WINDOWS/LPT", "DARUMA", "BEMATECH", "FISC"});
  form->addRow(QStringLiteral("Impressora da Comanda/Cozinha"), cbxModelo);
  // A free text field rather than a combo, because the codes are not a plain run of positions: the
  // tooltip goes from 5 to 7. Gravar turns what is typed into a number.
  QLineEdit* tipoBema = NovoTexto(aba, p::TIPOBEMA);
  tipoBema->setToolTip(QStringLiteral(
      "0 - MP 20 TH, MP 2000 CI, MP 2000 TH, MP 2100 TH\n1 - MP 20 CI, MP 20 MI, MP 20 S\n"
      "2 - Blocos térmicos com serial DTR/DSR\n3 - Bloco 112 mm\n4 - ThermalKiosk\n"
      "5 - MP 4000 TH\n7 - MP 4200 TH\n8 - MP 2500 TH"));
  form->addRow(QStringLiteral("Modelo Bematech"), tipoBema);
  form->addRow(QStringLiteral("Porta"), NovoTexto(aba, p::PORTA));
  form->addRow(QStringLiteral("Nome do Terminal"), NovoTexto(aba, p::TERMINAL));
  form->addRow(QStringLiteral("Impressora USB com Gaveta caminho da Impressora windows"),
               NovoTexto(aba, p::IMPRESSORAGAVETA));
  layout->addLayout(form);

  auto* fisc = new QGroupBox(QStringLiteral("Configuração FISC"), aba);
  fisc->setObjectName("GroupFisc");
  auto* formFisc = new QFormLayout(fisc);
  // Left empty until FormCreate adds the names of kModelosFisc.
  cbxModeloFisc = new QComboBox(fisc);
  cbxModeloFisc->setObjectName(Q(p::IMPFISC.Nome));
  formFisc->addRow(QStringLiteral("Modelo Impressora"), cbxModeloFisc);
  formFisc->addRow(QStringLiteral("Porta Impressora"), NovoTexto(fisc, p::PORTAFISC));
  formFisc->addRow(QStringLiteral("Espaço L"), NovoTexto(fisc, p::IMPESPLINHA));
  formFisc->addRow(QStringLiteral("Espaço C"), NovoTexto(fisc, p::IMPESPCUPOM));
  layout->addWidget(fisc);
  layout->addStretch();
  return aba;
}

QWidget* TFormParametros::NovaAbaEtiquetas() {
  auto* aba = new QWidget();
  aba->setObjectName("TabEtiquetas");
  auto* form = new QFormLayout(aba);
  cbxModeloEtq = NovaEscolha(aba, p::MODELOETQ, {"etqNenhuma", "etqPpla", "etqPPlb", "etqZPLII", "etqEpl2"});
  form->addRow(QStringLiteral("Modelo"), cbxModeloEtq);
  cbxDpiEtq = NovaEscolha(aba, p::DPIETQ, {"dpi203", "dpi300", "dpi600"});
  form->addRow(QStringLiteral("DPI Impressora"), cbxDpiEtq);
  QLineEdit* temperatura = NovoTexto(aba, p::TEMPERATURAETQ);
  temperatura->setToolTip(QStringLiteral("Temperatura de Impressão (Obs: Padão 10)"));
  form->addRow(QStringLiteral("Temperatura"), temperatura);
  QLineEdit* avanco = NovoTexto(aba, p::AVANCOETQ);
  avanco->setToolTip(QStringLiteral("Avanço Após Impressão (Obs: Padrão 600)"));
  form->addRow(QStringLiteral("Avanço Etq."), avanco);
  form->addRow(QStringLiteral("Porta COM ou Caminho da Impressora"), NovoTexto(aba, p::PORTAETQ));
  return aba;
}

// FormShow hides this tab, but its three keys are still loaded by Ler and written by Gravar. A
// save therefore puts back the values that were read, and the controls must exist even though they
// are not seen.
QWidget* TFormParametros::NovaAbaBackup() {
  auto* aba = new QWidget();
  aba->setObjectName("TabBackup");
  auto* form = new QFormLayout(aba);
  form->addRow(NovoSwitch(aba, p::BACKUP, "Ativar Backup Automático"));
  form->addRow(QStringLiteral("Salvar em"), NovoTexto(aba, p::CAMINHO));
  form->addRow(QStringLiteral("Quantidade de Dias"), NovoTexto(aba, p::QTD));
  return aba;
}

QWidget* TFormParametros::NovaAbaCombustiveis() {
  auto* aba = new QWidget();
  aba->setObjectName("TabCombustiveis");
  auto* form = new QFormLayout(aba);
  // Runs parallel to kCombustiveis: caption i belongs to key i, as in "Cód. Etanol" at index 2
  // with CODET. Both lists need the same length and order, because the loop is bounded by the size
  // of kCombustiveis alone.
  const char* legendas[] = {"Cód. Gas. Comum", "Cód. Gas. Aditivada", "Cód. Etanol",
                            "Cód. Diesel S-10", "Cód. Diesel S-500"};
  for (std::size_t i = 0; i < std::size(kCombustiveis); ++i)
    form->addRow(Q(legendas[i]), NovoTexto(aba, *kCombustiveis[i]));
  return aba;
}

// Clears first, so that a second call would not list the models twice.
void TFormParametros::FormCreate() {
  cbxModeloFisc->clear();
  for (const char* modelo : kModelosFisc) cbxModeloFisc->addItem(Q(modelo));
}

// Loads everything afresh on each showing, so edits abandoned earlier do not come back. The
// locations must be loaded before Ler, which looks up the stored one among the combo's entries; in
// the reverse order nothing would be found and the combo would stay empty.
void TFormParametros::FormShow() {
  TFormPadrao::FormShow();
  if (auto* barra = findChild<ui::TitleBar*>()) barra->SetCaption(windowTitle());
  // Hiding a tab keeps its page and its controls alive, so Ler and Gravar still find them. The
  // indexes follow the addTab calls in the constructor.
  PageControl->setTabVisible(3, false);
  PageControl->setTabVisible(4, false);
  CarregarDepositos();
  Ler(TParametros(dm_.ArquivoParams()));
}

// Lists each location as "ID - DESCRICAO" and keeps the ID as the entry's data, which is what gets
// compared and saved. A location 2 called LOJA shows as "2 - LOJA" with 2 as data. A database
// error is reported but does not stop the screen: the other parameters can still be edited, and
// Gravar keeps the stored location if none is selected.
void TFormParametros::CarregarDepositos() {
  cbxDeposito->clear();
  try {
    // The query object belongs to the data module and is not private to this screen, so it is
    // closed before its SQL is replaced and again on both ways out.
    db::TQuery& q = dm_.sqltemp3;
    q.Close();
    q.SetSQL("SELECT ID, DESCRICAO FROM DEPOSITO ORDER BY ID");
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
      cbxDeposito->addItem(Q(q.Fields(0).AsString() + " - " + q.Fields(1).AsString()),
                           QVariant::fromValue<qlonglong>(q.Fields(0).AsInteger()));
    q.Close();
  } catch (const std::exception& e) {
    dm_.sqltemp3.Close();
    TExec::ShowMess(std::string("Não foi possível carregar os depósitos: ") + e.what(), "Erro",
                    {"OK"}, MessError);
  }
}

// Copies the file's values into the controls. The findChild results are used without a null test,
// so each key in the tables must have a control of exactly the type asked for here.
void TFormParametros::Ler(const TParametros& params) {
  for (const Switch& s : kSwitchesGerais)
    findChild<QCheckBox*>(Q(s.chave.Nome))->setChecked(params.Ligado(s.chave));
  findChild<QCheckBox*>(Q(p::BACKUP.Nome))->setChecked(params.Ligado(p::BACKUP));
  for (const TChaveParametro* chave : kTextos)
    findChild<QLineEdit*>(Q(chave->Nome))->setText(QString::fromStdString(params.Texto(*chave)));
  for (const TChaveParametro* chave : kCombustiveis)
    findChild<QLineEdit*>(Q(chave->Nome))->setText(QString::fromStdString(params.Texto(*chave)));
  // TIPOBEMA shows what is stored; it is saved as a number.
  findChild<QLineEdit*>(Q(p::TIPOBEMA.Nome))->setText(QString::fromStdString(params.Texto(p::TIPOBEMA)));

  // The combos must already hold their items, since a position is checked against the item count.
  SelecionarPosicao(cbxModelo, params.Inteiro(p::MODELO));
  SelecionarPosicao(cbxModeloFisc, params.Inteiro(p::IMPFISC));
  SelecionarPosicao(cbxModeloEtq, params.Inteiro(p::MODELOETQ));
  SelecionarPosicao(cbxDpiEtq, params.Inteiro(p::DPIETQ));

  // The text is remembered as stored, because the combo can only show a location that is in the
  // list. If the file says 7 and only 1 and 2 are listed, findData gives -1, nothing is selected,
  // and Gravar later writes the remembered "7" back.
  depositoLido_ = params.Texto(p::DEPOSITOPV);
  const QVariant deposito = QVariant::fromValue<qlonglong>(params.Inteiro(p::DEPOSITOPV));
  cbxDeposito->setCurrentIndex(cbxDeposito->findData(deposito));
}

// Moves the controls' values into params, the reverse of Ler. The keys of kCombustiveis are left
// out on purpose, so params keeps what it holds for them.
void TFormParametros::Gravar(TParametros& params) {
  for (const Switch& s : kSwitchesGerais)
    params.GravarLigado(s.chave, findChild<QCheckBox*>(Q(s.chave.Nome))->isChecked());
  params.GravarLigado(p::BACKUP, findChild<QCheckBox*>(Q(p::BACKUP.Nome))->isChecked());
  for (const TChaveParametro* chave : kTextos)
    params.Gravar(*chave, findChild<QLineEdit*>(Q(chave->Nome))->text().toStdString());
  long long tipoBema = 0;
  // Anything that is not a whole number is saved as 0: " 7 " is trimmed and gives 7, while an
  // empty field or "abc" gives 0. The variable is set again on failure so that the result does not
  // depend on what the failed conversion left in it.
  if (!rtl::TryStrToInt(findChild<QLineEdit*>(Q(p::TIPOBEMA.Nome))->text().trimmed().toStdString(), tipoBema))
    tipoBema = 0;
  params.GravarInteiro(p::TIPOBEMA, tipoBema);

  // A combo with nothing selected writes -1, which SelecionarPosicao reads back as no selection.
  params.GravarInteiro(p::MODELO, cbxModelo->currentIndex());
  params.GravarInteiro(p::IMPFISC, cbxModeloFisc->currentIndex());
  params.GravarInteiro(p::MODELOETQ, cbxModeloEtq->currentIndex());
  params.GravarInteiro(p::DPIETQ, cbxDpiEtq->currentIndex());

  // A location that is no longer listed keeps the stored value.
  if (cbxDeposito->currentIndex() >= 0)
    params.GravarInteiro(p::DEPOSITOPV, cbxDeposito->currentData().toLongLong());
  else
    params.Gravar(p::DEPOSITOPV, depositoLido_);
}

// Only puts the chosen path in the edit; it reaches the file as FUNDOTELA when the screen is
// saved. Giving up the choice leaves the present text alone.
void TFormParametros::SpeedButton1Click() {
  const auto imagem = ui::EscolherNoDisco(this, {.Titulo = QStringLiteral("Selecione a Imagem")});
  if (imagem) EditFundoTela->setText(QString::fromStdString(*imagem));
}

// Opens the parameters anew instead of keeping the object that FormShow read. The object lives
// inside the try block, so it is already gone when Alterado makes others read the values again.
// Alterado and accept run only if nothing was thrown.
void TFormParametros::btnConferenciaClick() {
  try {
    TParametros params(dm_.ArquivoParams());
    Gravar(params);
  } catch (const std::exception& e) {
    // The file could not be written: the screen stays open with what was typed.
    TExec::ShowMess(std::string("Não foi possível gravar os parâmetros: ") + e.what(), "Erro", {"OK"},
                    MessError);
    return;
  }
  // What was saved takes effect at once, for every screen opened from now on.
  dm_.Alterado(Tdm::TAlteracao::Parametros);
  accept();
}

void TFormParametros::AdvGlowButton1Click() { reject(); }

void TFormParametros::btnFecharTelaClick() { reject(); }

}  // namespace core
