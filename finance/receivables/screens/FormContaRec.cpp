/*
 * Runs the receivables screen: a list of open vouchers and a list of open boletos, with the
 * filters and actions that work on them. Both lists are queries owned by TdmBoleto;
 * CarregarCobrancas gives them SQL and parameters from the filters, and Atualizar reopens them
 * after an action. The boleto actions copy the current row into a TBoletoLinha and ask the
 * provider, and LerRetorno then brings the provider's status into the database. The chosen
 * customer is held in two places, the text of EditCliente and the id in IDCliente, which the code
 * sets and clears together. The widgets must exist before CriarAcoes binds actions to them, and
 * FormShow sets the starting filters.
 */
#include "finance/receivables/screens/FormContaRec.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "cashier/screens/FormRecebimento.h"
#include "cashier/FormasCupom.h"
#include "cashier/screens/PecasTela.h"
#include "core/screens/base/ActionManager.h"
#include "core/Exec.h"
#include "core/screens/base/FormPesquisaPadrao.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/ProvedorBoleto.h"
#include "core/dm.h"
#include "finance/provider/RespostaProvedor.h"
#include "finance/provider/dmBoleto.h"
#include "finance/receivables/Duplicatas.h"
#include "finance/receivables/screens/FormDuplicatas.h"
#include "finance/receivables/ReciboAvulso.h"
#include "finance/receivables/Recebiveis.h"
#include "platform/db/Query.h"
#include "platform/report/ReportOutput.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"
#include "platform/ui/DataSetModel.h"
#include "registrations/screens/EditoresCadastro.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/InputQuery.h"
#include "platform/ui/Seams.h"

namespace finance {

namespace {

using cashier::Q;

constexpr int kGrupoFinanceiro = 7;
// The default period of the lists, in days around today.
constexpr int kDiasVencidos = 30;
constexpr int kDiasAVencer = 90;

void Erro(const std::string& texto) { core::TExec::ShowMess(texto, "Erro", {"OK"}, core::MessError); }

bool Confirmar(const std::string& texto) {
  // SIM is the first caption, so a result of 0 means yes; any other result counts as no.
  return core::TExec::ShowMess(texto, "Pergunta", {"SIM", "NÃO"}, core::MessPergunta) == 0;
}

rtl::TDateTime DataDe(const QDate& data) { return rtl::TDateTime::EncodeDate(data.year(), data.month(), data.day()); }

QDate DataQt(rtl::TDateTime data) {
  // Keeps the calendar day only; a time of day in the value is dropped.
  const rtl::DateParts p = data.DecodeDate();
  return QDate(p.year, p.month, p.day);
}

QToolButton* NovaImagem(QWidget* pai, const char* nome, const char* texto, const char* dica = nullptr) {
  // The button belongs to pai, which destroys it; dica may be null, and then no tooltip is set.
  auto* botao = new QToolButton(pai);
  botao->setObjectName(QString::fromUtf8(nome));
  botao->setText(QString::fromUtf8(texto));
  if (dica) botao->setToolTip(QString::fromUtf8(dica));
  return botao;
}

// The button runs the action and follows its state.
void Vincular(QPushButton* botao, core::TAction* acao) {
  QObject::connect(botao, &QPushButton::clicked, acao, &QAction::trigger);
  const auto seguir = [botao, acao] {
    botao->setEnabled(acao->isEnabled());
    botao->setVisible(acao->Visivel());
  };
  // Enabling is reported by QAction's own signal, while visibility is read from Visivel() and has
  // a signal of its own, so the button listens to both.
  QObject::connect(acao, &QAction::changed, botao, seguir);
  QObject::connect(acao, &core::TAction::VisivelMudou, botao, seguir);
  // The signals report changes only. Without this first call, a button bound to an action that is
  // already blocked would stay enabled until the action's next change.
  seguir();
}

// Reads the current company's heading for the receipt. When the company has no row, each field
// comes back empty, and the receipt is printed with a blank heading instead of failing on a
// missing record.
TEmpresaRecibo LerEmpresa(core::Tdm& dm) {
  db::TQuery empresa(dm.RESTDataBase, "Contribuinte");
  empresa.SetSQL("SELECT * FROM CONTRIBUINTE WHERE ID = :ID");
  empresa.ParamByName("ID").SetAsInteger(cashier::EmpresaAtual(dm));
  empresa.Open();
  const auto campo = [&empresa](const char* nome) {
    return empresa.IsEmpty() ? std::string() : empresa.FieldByName(nome).AsString();
  };
  return {campo("RAZAOSOCIAL"), campo("CNPJ"),   campo("IE"), campo("ENDERECO"), campo("NUMERO"),
          campo("BAIRRO"),      campo("CIDADE"), campo("UF"), campo("FONE1"),    campo("EMAIL")};
}

// The charge id of an accepted reply, even when its other data are missing.
std::string IdDaResposta(const TRespostaProvedor& resposta) {
  const nlohmann::json& dados = resposta.Dados;
  // The order of the tests matters: on a const json, [] requires the key to exist, so contains()
  // comes first. A charge_id that is not an integer number gives an empty id, which the launch
  // takes as nothing to cancel.
  if (!resposta.Aceita || !dados.is_object() || !dados.contains("charge_id") || !dados["charge_id"].is_number_integer())
    return {};
  return std::to_string(dados["charge_id"].get<long long>());
}

// Opens a list with its amounts shown as money.
void AbrirLista(db::TQuery& lista) {
  lista.Open();
  // The field is looked up in the opened result, so the format is set after Open, and again at
  // each reopening.
  lista.FieldByName("NVALOR").DisplayFormat = "###,###,##0.00";
}

const char* const kEstiloBotoes =
    "QPushButton { background: #F0F0F0; color: black; }"
    "QPushButton:hover { background: #363636; color: white; }";
const char* const kEstiloPaginas =
    "QPushButton { background: #363636; color: white; }"
    "QPushButton:hover { background: #DBDBDB; color: black; }";

}  // namespace

TFormContaRec::TFormContaRec(core::Tdm& dm, TdmBoleto& boleto, QWidget* parent)
    : TFormPadrao(dm, parent), boleto_(boleto) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormContaRec", {1100, 680}, [this] { reject(); });
  setWindowTitle(QString::fromUtf8("Contas à Receber"));
  LabelTitulo = moldura.Titulo;
  // The instalment list is prepared once here; each launch empties it before its dialog opens.
  CriarDuplicatas(cdsDuplicatas);
  // Set only when the file exists, because the receipt decides by an empty name whether to place a
  // picture.
  if (const std::string logo = rtl::PathJoin(dm.vCaminho, "logomarca.bmp"); std::filesystem::exists(logo)) Logo = logo;

  moldura.Layout->addWidget(CriarFiltros());
  auto* corpo = new QHBoxLayout();
  auto* barra = new QVBoxLayout();
  btnVales = cashier::NovoBotao(this, "Vales", "btnVales");
  btnBoletos = cashier::NovoBotao(this, "Boletos", "btnBoletos");
  for (QPushButton* botao : {btnVales, btnBoletos}) {
    botao->setMinimumHeight(48);
    botao->setStyleSheet(kEstiloPaginas);
    barra->addWidget(botao);
  }
  barra->addStretch();
  corpo->addLayout(barra);
  PageControl = new QStackedWidget(this);
  PageControl->setObjectName("PageControl");
  tbVales = CriarPaginaVales();
  tbBoletos = CriarPaginaBoletos();
  PageControl->addWidget(tbVales);
  PageControl->addWidget(tbBoletos);
  corpo->addWidget(PageControl, 1);
  moldura.Layout->addLayout(corpo, 1);
  // Must follow CriarFiltros and both page builders: Vincular reads the button pointers they set.
  CriarAcoes();
  // acReciboManualExecute sends its report through this function, which as set here passes it on
  // to SendReport.
  Enviar = [](report::TReport& relatorio, const report::TOutputRequest& saida) { report::SendReport(relatorio, saida); };

  connect(btnVales, &QPushButton::clicked, this, [this] { PageControl->setCurrentWidget(tbVales); });
  connect(btnBoletos, &QPushButton::clicked, this, [this] { PageControl->setCurrentWidget(tbBoletos); });
  connect(imgBuscaCli, &QToolButton::clicked, this, &TFormContaRec::imgBuscaCliClick);
  connect(imgLimpar, &QToolButton::clicked, this, &TFormContaRec::imgLimparClick);
  connect(imgLimparConta, &QToolButton::clicked, this, &TFormContaRec::imgLimparContaClick);
  connect(imgPesquisa, &QToolButton::clicked, this, &TFormContaRec::CarregarCobrancas);
  // activated is emitted for a choice by the user, not for changes made in code, so filling the
  // combo in FormShow runs no query.
  connect(cbxConta, &QComboBox::activated, this, &TFormContaRec::CarregarCobrancas);
  connect(btnImprimir, &QPushButton::clicked, this, &TFormContaRec::btnImprimirClick);
  connect(btnLerRetorno, &QPushButton::clicked, this, &TFormContaRec::btnLerRetornoClick);
}

TFormContaRec::~TFormContaRec() { PararRegistro(); }

QWidget* TFormContaRec::CriarFiltros() {
  auto* filtros = new QGroupBox(QStringLiteral("Filtros"), this);
  filtros->setObjectName("PanelFiltros");
  auto* grade = new QGridLayout(filtros);
  dtInicio = new ui::TDateEdit(filtros);
  dtInicio->setObjectName("dtInicio");
  dtFim = new ui::TDateEdit(filtros);
  dtFim->setObjectName("dtFim");
  for (QDateEdit* data : {dtInicio, dtFim}) {
    data->setCalendarPopup(true);
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  }
  cbxConta = new QComboBox(filtros);
  cbxConta->setObjectName("cbxConta");
  cbxConta->setMinimumWidth(200);
  imgLimparConta = NovaImagem(filtros, "imgLimparConta", "✕");
  imgBuscaCli = NovaImagem(filtros, "imgBuscaCli", "…", "Buscar Cliente");
  EditCliente = new QLineEdit(filtros);
  EditCliente->setObjectName("EditCliente");
  EditCliente->setMinimumWidth(280);
  // textEdited is emitted for typing and not for setText, so the handler does not call itself, and
  // a name put in by the customer search passes untouched. setText moves the cursor to the end,
  // hence it is saved and put back; otherwise typing in the middle of a name would jump.
  connect(EditCliente, &QLineEdit::textEdited, EditCliente, [this](const QString& texto) {
    const int cursor = EditCliente->cursorPosition();
    EditCliente->setText(texto.toUpper());
    EditCliente->setCursorPosition(cursor);
  });
  imgLimpar = NovaImagem(filtros, "imgLimpar", "✕");
  imgPesquisa = NovaImagem(filtros, "imgPesquisa", "Pesquisar");
  btnLancarCobranca = cashier::NovoBotao(filtros, "Lançar Cobrança", "btnLancarCobranca");
  btnLancarCobranca->setStyleSheet(kEstiloBotoes);

  grade->addWidget(new QLabel(QStringLiteral("Data Inicial"), filtros), 0, 0);
  grade->addWidget(new QLabel(QStringLiteral("Data Final"), filtros), 0, 1);
  grade->addWidget(new QLabel(QStringLiteral("Conta"), filtros), 0, 2);
  grade->addWidget(new QLabel(QStringLiteral("Cliente"), filtros), 0, 4);
  grade->addWidget(dtInicio, 1, 0);
  grade->addWidget(dtFim, 1, 1);
  grade->addWidget(cbxConta, 1, 2);
  grade->addWidget(imgLimparConta, 1, 3);
  auto* cliente = new QHBoxLayout();
  cliente->addWidget(imgBuscaCli);
  cliente->addWidget(EditCliente, 1);
  cliente->addWidget(imgLimpar);
  grade->addLayout(cliente, 1, 4);
  grade->addWidget(imgPesquisa, 1, 5);
  grade->addWidget(btnLancarCobranca, 1, 6);
  grade->setColumnStretch(4, 1);
  return filtros;
}

QWidget* TFormContaRec::CriarPaginaVales() {
  auto* pagina = new QWidget(this);
  pagina->setObjectName("tbVales");
  auto* layout = new QVBoxLayout(pagina);
  auto* titulo = new QLabel(QStringLiteral("Lista de Vales"), pagina);
  titulo->setStyleSheet("font-weight: bold; font-size: 14pt;");
  layout->addWidget(titulo);
  // The grid stands on the same query that the voucher actions read, and the query's current
  // record is the row they act on.
  GridVales = cashier::NovaGrade(pagina, boleto_.SqlValesCR, "GridVales",
                                 {{"HANDLE", "Seq."},
                                  {"CNUMERO", "Cobrança Nº"},
                                  {"NVALOR", "Valor"},
                                  {"DVENCIMENTO", "Vencimento"},
                                  {"DESCRICAO", "Descrição"},
                                  {"RAZAOSOCIAL", "Cliente"}});
  GridVales->setAlternatingRowColors(true);
  GridVales->setStyleSheet("alternate-background-color: #F0F0F0;");
  layout->addWidget(GridVales, 1);
  auto* botoes = new QHBoxLayout();
  btnReceber = cashier::NovoBotao(pagina, "Receber", "btnReceber");
  btnDispensar = cashier::NovoBotao(pagina, "Dispensar", "btnDispensar");
  btnReciboManual = cashier::NovoBotao(pagina, "Recibo Manual", "btnReciboManual");
  btnRecibo2Via = cashier::NovoBotao(pagina, "Recibo 2ª Via", "btnRecibo2Via");
  for (QPushButton* botao : {btnReceber, btnDispensar, btnReciboManual, btnRecibo2Via}) {
    botao->setStyleSheet(kEstiloBotoes);
    botoes->addWidget(botao);
  }
  botoes->addStretch();
  layout->addLayout(botoes);
  return pagina;
}

QWidget* TFormContaRec::CriarPaginaBoletos() {
  auto* pagina = new QWidget(this);
  pagina->setObjectName("tbBoletos");
  auto* layout = new QVBoxLayout(pagina);
  auto* titulo = new QLabel(QStringLiteral("Lista de Boletos"), pagina);
  titulo->setStyleSheet("font-weight: bold; font-size: 14pt;");
  layout->addWidget(titulo);
  GridBoletos = cashier::NovaGrade(pagina, boleto_.SqlBoletosCR, "GridBoletos",
                                   {{"HANDLE", "Seq."},
                                    {"CNUMERO", "Cobrança Nº"},
                                    {"NVALOR", "Valor"},
                                    {"DATA_VENDA", "Lançamento"},
                                    {"DVENCIMENTO", "Vencimento"},
                                    {"DESCRICAO", "Descrição"},
                                    {"SEQ_BOLETO", "Boleto Nº"},
                                    {"RAZAOSOCIAL", "Cliente"},
                                    {"SITUACAO", "Status"}});
  GridBoletos->setAlternatingRowColors(true);
  GridBoletos->setStyleSheet("alternate-background-color: #F0F0F0;");
  layout->addWidget(GridBoletos, 1);
  auto* botoes = new QHBoxLayout();
  // btnImprimir and btnLerRetorno are connected straight to their slots in the constructor; the
  // other four buttons are bound to actions in CriarAcoes and follow the state of those actions.
  btnImprimir = cashier::NovoBotao(pagina, "Imprimir", "btnImprimir");
  btnCancelar = cashier::NovoBotao(pagina, "Cancelar", "btnCancelar");
  btnLerRetorno = cashier::NovoBotao(pagina, "Ler Retorno", "btnLerRetorno");
  btnBaixaManual = cashier::NovoBotao(pagina, "Baixa Manual", "btnBaixaManual");
  btnAlterarVencimento = cashier::NovoBotao(pagina, "Alterar Vencimento", "btnAlterarVencimento");
  btnReenviar = cashier::NovoBotao(pagina, "Reenviar", "btnReenviar");
  for (QPushButton* botao :
       {btnImprimir, btnCancelar, btnLerRetorno, btnBaixaManual, btnAlterarVencimento, btnReenviar}) {
    botao->setStyleSheet(kEstiloBotoes);
    botoes->addWidget(botao);
  }
  botoes->addStretch();
  layout->addLayout(botoes);
  return pagina;
}

void TFormContaRec::CriarAcoes() {
  ActionManager1 = new core::TActionManager(this);
  // Wraps a member function so that the action manager can call it on this screen; the tag tells
  // the actions of the group apart.
  const auto acao = [this](const char* nome, const char* caption, int tag, void (TFormContaRec::*executar)()) {
    return ActionManager1->Add(QString::fromUtf8(nome), QString::fromUtf8(caption), tag, kGrupoFinanceiro,
                               [this, executar](core::TAction&) { (this->*executar)(); });
  };
  acLancaCobranca = acao("acLancaCobranca", "Lançar Cobrança", kLancaCobranca, &TFormContaRec::acLancaCobrancaExecute);
  acRecCobranca = acao("acRecCobranca", "Receber Cobrança", kRecCobranca, &TFormContaRec::acRecCobrancaExecute);
  acDispensaCob = acao("acDispensaCob", "Dispensar Cobrança", kDispensaCob, &TFormContaRec::acDispensaCobExecute);
  acReciboManual = acao("acReciboManual", "Recibo Manual", kReciboManual, &TFormContaRec::acReciboManualExecute);
  acRecibo2Via = acao("acRecibo2Via", "Recibo 2ª Via", kRecibo2Via, &TFormContaRec::acRecibo2ViaExecute);
  acCancelarBoleto =
      acao("acCancelarBoleto", "Cancelar Boleto", kCancelarBoleto, &TFormContaRec::acCancelarBoletoExecute);
  acBaixaManual = acao("acBaixaManual", "Baixa Manual de Boleto", kBaixaManual, &TFormContaRec::acBaixaManualExecute);
  acAlterarVencimento = acao("acAlterarVencimento", "Alterar Vencimento de Boleto", kAlterarVencimento,
                             &TFormContaRec::acAlterarVencimentoExecute);
  acReenviarBoleto =
      acao("acReenviarBoleto", "Reenviar Boleto", kReenviarBoleto, &TFormContaRec::acReenviarBoletoExecute);
  FActionmanagerPadrao = ActionManager1;
  // Both receiving screens start unset, which blocks their two actions. Done before the Vincular
  // calls, so that the buttons take over the blocked state when they are bound.
  SetTelasRecebimento({}, {});
  Vincular(btnLancarCobranca, acLancaCobranca);
  Vincular(btnReceber, acRecCobranca);
  Vincular(btnDispensar, acDispensaCob);
  Vincular(btnReciboManual, acReciboManual);
  Vincular(btnRecibo2Via, acRecibo2Via);
  Vincular(btnCancelar, acCancelarBoleto);
  Vincular(btnBaixaManual, acBaixaManual);
  Vincular(btnAlterarVencimento, acAlterarVencimento);
  Vincular(btnReenviar, acReenviarBoleto);
}

void TFormContaRec::SetTelasRecebimento(TTelaCliente recebimento, TTelaCliente consulta) {
  // An empty function means that there is no such screen, and its action is blocked for the reason
  // SemTela; passing a function later lifts that block. The actions must already exist when this
  // runs.
  telaRecebimento_ = std::move(recebimento);
  telaConsultaRecebimento_ = std::move(consulta);
  acRecCobranca->SetBloqueio(core::TAction::SemTela, !telaRecebimento_);
  acRecibo2Via->SetBloqueio(core::TAction::SemTela, !telaConsultaRecebimento_);
}

TFormContaRec::TTelaCliente TFormContaRec::RecebimentoDoCaixa(core::Tdm& dm) {
  // The returned function keeps a reference to dm, which must therefore outlive it. The form lives
  // on the stack and ShowModal returns when it closes, so the caller can reopen its lists right
  // after the call.
  return [&dm](QWidget* pai, const std::string& idCliente) {
    cashier::TFormRecebimento recebimento(dm, pai);
    recebimento.IDCliente = idCliente;
    ui::ShowModal(recebimento);
  };
}

void TFormContaRec::FormShow() {
  FPerfil = dm_.xPerfil;
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  // Due dates from the last 30 days (overdue) to the next 90, so that the
  // instalments of the usual 30/60/90-day terms show without a new period.
  const QDate hoje = DataQt(rtl::TDateTime::Today());
  // Shown on 1 July, the period runs from 1 June to 29 September.
  dtFim->setDate(hoje.addDays(kDiasAVencer));
  dtInicio->setDate(hoje.addDays(-kDiasVencidos));
  cbxConta->clear();
  // The blank first item carries 0, which CarregarCobrancas reads as no account filter; the real
  // accounts follow with their IDs as data.
  cbxConta->addItem(QString(), 0);
  db::TQuery contas(dm_.Conexao, "CONTAS");
  contas.SetSQL("SELECT ID, DESCRICAO FROM CONTAS ORDER BY DESCRICAO");
  contas.Open();
  for (contas.First(); !contas.Eof(); contas.Next())
    cbxConta->addItem(Q(contas.FieldByName("DESCRICAO").AsString()), static_cast<int>(contas.FieldByName("ID").AsInteger()));
  cbxConta->setCurrentIndex(0);
  // "0" stands for no customer, the value ClienteEscolhido tests for.
  IDCliente = "0";
  PageControl->setCurrentWidget(tbVales);
}

bool TFormContaRec::ClienteEscolhido() const {
  // Both halves are needed: a name typed by hand leaves IDCliente at "0", and a name erased by
  // hand leaves the earlier id in place.
  return !rtl::Trim(EditCliente->text().toStdString()).empty() && IDCliente != "0";
}

// An id that is not a number, the empty text included, becomes 0.
int TFormContaRec::Cliente() const { return static_cast<int>(rtl::StrToIntDef(IDCliente, 0)); }

void TFormContaRec::Aviso(const std::string& texto) { core::TExec::ShowMess(texto, "Aviso", {"OK"}, core::MessAviso); }

void TFormContaRec::CarregarCobrancas() {
  // Whether to filter by customer is decided by the text, while the value of the filter comes from
  // IDCliente; whoever changes the customer must set both before calling this.
  const bool porCliente = !rtl::Trim(EditCliente->text().toStdString()).empty();
  const int conta = cbxConta->currentData().toInt();
  // Common part of both lists: instalments with a balance, of TIPO 'V', due within the period. A
  // dispensed debt falls out because its balance is 0 and its TIPO becomes "E". The LEFT JOIN
  // keeps an instalment whose customer row is missing.
  const std::string base =
      "SELECT D.*, C.RAZAOSOCIAL FROM TNOTADUPLICATA D LEFT JOIN CLIENTES C ON C.ID = D.FK_CLIENTE "
      "WHERE D.SALDO > 0 AND D.DVENCIMENTO BETWEEN :D1 AND :D2 AND D.TIPO = 'V'" +
      std::string(porCliente ? " AND D.FK_CLIENTE = :FK_CLIENTE" : "");
  // Filter values travel as parameters, and only fixed text is joined into the SQL. The flag that
  // adds a placeholder is also the one that sets its parameter; the two must stay in step, or a
  // parameter would be missing or unknown.
  const auto carregar = [&](db::TQuery& lista, const std::string& condicao, bool porConta) {
    lista.Close();
    // HANDLE as second key gives instalments with the same due date a fixed order between
    // reopenings.
    lista.SetSQL(base + condicao + (porConta ? " AND D.TBANCO = :TBANCO" : "") + " ORDER BY D.DVENCIMENTO, D.HANDLE");
    // BETWEEN takes in both end days; a start later than the end gives empty lists.
    lista.ParamByName("D1").SetAsDate(DataDe(dtInicio->date()));
    lista.ParamByName("D2").SetAsDate(DataDe(dtFim->date()));
    if (porCliente) lista.ParamByName("FK_CLIENTE").SetAsInteger(Cliente());
    if (porConta) lista.ParamByName("TBANCO").SetAsInteger(conta);
    AbrirLista(lista);
  };
  try {
    // SEQ_BOLETO divides the rows: null or empty makes a voucher, anything else a boleto, so that
    // no instalment shows in both lists. The account filter applies to boletos only: with account
    // 3 chosen, the boletos shrink to TBANCO = 3 and the vouchers stay the same. An error in the
    // first list skips the second.
    carregar(boleto_.SqlValesCR, " AND COALESCE(D.SEQ_BOLETO, '') = ''", false);
    carregar(boleto_.SqlBoletosCR, " AND COALESCE(D.SEQ_BOLETO, '') <> ''", conta > 0);
  } catch (const std::exception& e) {
    cashier::MostrarErro("Erro ao Carregar Cobranças: ", e);
  }
}

void TFormContaRec::Atualizar() {
  // Reopens the lists with the SQL and parameters they already have. Filters changed since the
  // last CarregarCobrancas therefore take no effect here, and the user sees the same selection
  // with fresh data.
  for (db::TQuery* lista : {&boleto_.SqlValesCR, &boleto_.SqlBoletosCR}) {
    // Before the first search a query has no SQL yet, and there is nothing to reopen.
    if (lista->SQL().empty()) continue;
    try {
      lista->Close();
      AbrirLista(*lista);
    } catch (const std::exception& e) {
      cashier::MostrarErro("Erro ao Carregar Cobranças: ", e);
      // Stops at the first failure, so that a lost connection gives one message and not two.
      return;
    }
  }
}

void TFormContaRec::imgBuscaCliClick() {
  db::TQuery clientes(dm_.RESTDataBase, "sqlClientes");
  // COALESCE keeps the customers whose INATIVO is null; a bare comparison with 'S' would drop
  // them.
  clientes.SetSQL(
      "SELECT RAZAOSOCIAL, CPF_CNPJ, ID FROM CLIENTES WHERE TIPO_CAD = 1 AND COALESCE(INATIVO, '') <> 'S' "
      "ORDER BY RAZAOSOCIAL");
  if (!registrations::PesquisarNoDialogo(dm_, clientes,
                                         {{"RAZAOSOCIAL", "Nome", 40}, {"CPF_CNPJ", "CPF/CNPJ", 18}, {"ID", "Código", 8}},
                                         QStringLiteral("Pesquisa de Clientes")))
    return;
  // The dialog leaves the chosen customer as the current record of this query, and both values are
  // read from it. Name and id are set before the reload, which uses both.
  EditCliente->setText(Q(clientes.FieldByName("RAZAOSOCIAL").AsString()));
  IDCliente = clientes.FieldByName("ID").AsString();
  // The lists show the chosen customer's debts only, so that receiving and
  // dispensing never reach another customer's rows.
  CarregarCobrancas();
}

void TFormContaRec::imgLimparClick() {
  // With the text empty, the reload drops the customer condition and shows the debts of all
  // customers in the period.
  IDCliente = "0";
  EditCliente->clear();
  CarregarCobrancas();
}

void TFormContaRec::imgLimparContaClick() {
  // Setting the index in code does not emit activated, so the reload has to be called here.
  cbxConta->setCurrentIndex(0);
  CarregarCobrancas();
}

// ---------------------------------------------------------------- launch

void TFormContaRec::acLancaCobrancaExecute() {
  // The launch needs a customer id for the charge and for the rows, so this comes before any
  // question to the user.
  if (!ClienteEscolhido()) {
    Aviso("Selecione um Cliente Antes de Fazer um Lançamento");
    return;
  }
  QString texto;
  if (!ui::InputQuery(QString::fromUtf8("Informe o valor total da dívida."), QStringLiteral("Informa o Valor"), texto,
                      this))
    return;
  QString vale;
  // Cancelled, the launch goes on without a voucher number.
  ui::InputQuery(QString::fromUtf8("Informe o número do vale."), QString::fromUtf8("Número do Vale"), vale, this);
  rtl::Currency total;
  if (!rtl::Currency::TryParse(rtl::Trim(texto.toStdString()), total)) {
    Erro("Valor inválido");
    return;
  }
  // Rounded before the test for zero: 0,004 becomes 0,00 and is refused instead of being launched
  // as a debt of nothing.
  total = total.Round(2);
  if (total <= rtl::Currency()) {
    Erro("O valor da dívida deve ser maior que zero.");
    return;
  }

  // Removes the rows of an earlier launch, which would otherwise be launched again with the new
  // ones.
  cdsDuplicatas.EmptyDataSet();
  TNotaDuplicatas nota;
  nota.FK_CLIENTE = Cliente();
  std::vector<TDuplicataLancada> duplicatas;
  {
    // The dialog has a block of its own, so that it is destroyed before the provider is called.
    // Its rows are copied into duplicatas first; when it is not accepted, the launch ends with no
    // charge made and no row written.
    TFormDuplicatas dialogo(dm_, cdsDuplicatas, nota, this);
    dialogo.FTotalNota = total;
    dialogo.Panel1->setText(Q("TOTAL " + rtl::FormatCurr("###,###,##0.00", total)));
    if (ui::ShowModal(dialogo) != QDialog::Accepted) return;
    duplicatas = DuplicatasDaLista(cdsDuplicatas);
  }

  // The boletos first, with no transaction open while the provider answers;
  // then every row in one transaction. A failure leaves no row and no charge.
  std::vector<std::string> cobrancas;
  // Cancels each charge still in cobrancas. A refusal and an exception are treated alike: the id
  // is noted and the loop goes on, so that one failure does not keep the others from being
  // cancelled. Ids left over are shown together, as in "12, 15", for the user to cancel. With
  // cobrancas empty it does nothing and shows nothing.
  const auto desfazer = [this, &cobrancas] {
    std::string pendentes;
    for (const std::string& id : cobrancas) {
      try {
        if (LerRespostaProvedor(boleto_.CancelarCobranca(id)).Aceita) continue;
      } catch (const std::exception&) {
      }
      pendentes += (pendentes.empty() ? "" : ", ") + id;
    }
    if (!pendentes.empty())
      Erro("Não foi possível cancelar no provedor as cobranças " + pendentes + "; cancele-as pelo provedor.");
  };
  try {
    dm_.LerDataHoje();
    // Taken by reference, because the boleto is stored back into the instalment that
    // GravarLancamento will write.
    for (TDuplicataLancada& d : duplicatas) {
      if (!d.GeraBoleto) continue;
      // A refusal and an exception part ways here. A refused charge is shown and its instalment
      // goes on as a voucher; an exception leaves the loop for the catch below, which cancels the
      // charges made for earlier instalments and gives up the launch.
      const TRespostaProvedor resposta = LerRespostaProvedor(
          boleto_.GerarCobranca(Cliente(), rtl::DateToStr(d.DVENCIMENTO), d.CNUMERO, d.NVALOR));
      if (!resposta.Aceita) Erro(resposta.MensagemRecusa("Erro ao Gerar Cobrança "));
      d.Boleto = BoletoDaResposta(resposta);
      if (d.Boleto) {
        // Noted as soon as it exists, so that a failure in a later instalment or in the writing
        // can still cancel it.
        cobrancas.push_back(d.Boleto->IdCobranca);
        continue;
      }
      // A charge the provider made with data missing is not left behind.
      if (const std::string id = IdDaResposta(resposta); !id.empty()) cobrancas.push_back(id);
      // d.Boleto is empty at this point, which makes GravarLancamento write the instalment as a
      // voucher.
      core::TExec::ShowMess("Erro ao gerar boleto, será lançado uma cobrança comum.", "Atenção", {"OK"},
                            core::MessAtencao);
    }
    std::vector<std::string> usadas;
    for (const TDuplicataLancada& d : duplicatas)
      if (d.Boleto) usadas.push_back(d.Boleto->IdCobranca);
    // Raises with nothing written, and then the catch finds cobrancas still complete and cancels
    // every charge. Only after it returns may the charges in use be taken off the list.
    GravarLancamento(dm_, Cliente(), vale.toStdString(), duplicatas);
    // Charges of rows written as vouchers are cancelled now.
    std::erase_if(cobrancas, [&usadas](const std::string& id) {
      return std::find(usadas.begin(), usadas.end(), id) != usadas.end();
    });
    // With charges 10, 11 and 12 made, and 11 lacking its pdf, usadas holds 10 and 12; the erase
    // leaves 11, and only 11 is cancelled.
    desfazer();
  } catch (const std::exception& e) {
    desfazer();
    cashier::MostrarErro("Erro ao Lançar Cobrança: ", e);
    return;
  }
  // A new instalment shows only if it falls within the filters of the last search; one due after
  // the end date is written but not listed.
  Atualizar();
}

// ---------------------------------------------------------------- vouchers

void TFormContaRec::acRecCobrancaExecute() {
  if (!ClienteEscolhido()) {
    Aviso("Selecione um Cliente Antes de Fazer um Recebimento");
    return;
  }
  db::TQuery& vales = boleto_.SqlValesCR;
  // A field is read only once the list is known to be open and to have a row. The current row must
  // also belong to the chosen customer, since the receiving screen is opened by IDCliente and not
  // by the row.
  if (!vales.Active() || vales.IsEmpty() || vales.FieldByName("FK_CLIENTE").AsInteger() != Cliente()) {
    Aviso("Não Há Cobranças à Receber do Cliente Selecionado.");
    return;
  }
  // The action is blocked while there is no screen, but an empty function must not be called, so
  // it is tested here too.
  if (telaRecebimento_) telaRecebimento_(this, IDCliente);
  // A voucher received in full has no balance left and drops out of the list.
  Atualizar();
}

void TFormContaRec::acDispensaCobExecute() {
  if (!ClienteEscolhido()) {
    Aviso("Selecione um Cliente Antes de Fazer uma Dispensa");
    return;
  }
  db::TQuery& vales = boleto_.SqlValesCR;
  if (!vales.Active() || vales.IsEmpty() || vales.FieldByName("FK_CLIENTE").AsInteger() != Cliente()) {
    Aviso("Não Há Cobranças à Dispensar do Cliente Selecionado.");
    return;
  }
  if (Confirmar("Deseja Dispensar a Dívida Selecionada!")) {
    try {
      // DispensarDivida looks for an open voucher with this HANDLE and this customer. A debt that
      // another station has settled since the list was read is thus left as it is, and the
      // reopening below takes it out of the list.
      DispensarDivida(dm_, vales.FieldByName("HANDLE").AsInteger(), Cliente());
    } catch (const std::exception& e) {
      cashier::MostrarErro("Erro ao Dispensar Cobrança: ", e);
    }
  }
  Atualizar();
}

void TFormContaRec::acReciboManualExecute() {
  if (!ClienteEscolhido()) {
    Aviso("Selecione um Cliente Antes de Fazer um Recibo Manual");
    return;
  }
  QString valor = QStringLiteral("0,00");
  if (!ui::InputQuery(QStringLiteral("Informe o Valor"), QStringLiteral("Informe o Valor"), valor, this)) return;
  QString referencia;
  if (!ui::InputQuery(QString::fromUtf8("Informe a referência"), QStringLiteral("Referente a"), referencia, this))
    return;
  dm_.Log("RECIBO AVULSO", 0, dm_.FIDUsuario, dm_.FNomeUsuario);
  TReciboAvulso recibo;
  // Parses straight into the receipt; a text that is not an amount ends the action before a number
  // is drawn.
  if (!rtl::Currency::TryParse(rtl::Trim(valor.toStdString()), recibo.Valor)) {
    Erro("Valor inválido");
    return;
  }
  // Rounded before the words are derived, so that figures and words agree: 10,006 gives 10,01 in
  // both.
  recibo.Valor = recibo.Valor.Round(2);
  try {
    // The converter belongs to the data module and keeps its value between calls, so SetValor must
    // come right before Texto.
    dm_.ValorPorExtenso1.SetValor(recibo.Valor.ToDouble());
    recibo.ValorPorExtenso = dm_.ValorPorExtenso1.Texto();
    recibo.Empresa = LerEmpresa(dm_);
    // Drawn after the company has been read, so that a failure there uses up no receipt number.
    recibo.Numero = dm_.CreateID("RECIBO_AVULSO");
    recibo.Cliente = EditCliente->text().toStdString();
    recibo.Referencia = referencia.toStdString();
    recibo.Data = rtl::TDateTime::Today();
    recibo.Logo = Logo;
    // Held in a member, so that the report outlives this method; the next receipt replaces it.
    ppRecibo = MontarReciboAvulso(recibo);
    report::TOutputRequest saida;
    saida.Kind = report::TOutputKind::Screen;
    Enviar(*ppRecibo, saida);
  } catch (const std::exception& e) {
    cashier::MostrarErro("Erro ao Imprimir Recibo: ", e);
  }
}

void TFormContaRec::acRecibo2ViaExecute() {
  // Hands over IDCliente as it stands, "0" included, so the screen also opens with no customer
  // chosen.
  if (telaConsultaRecebimento_) telaConsultaRecebimento_(this, IDCliente);
}

// ---------------------------------------------------------------- boletos

bool TFormContaRec::TemBoleto() {
  // Guard of the boleto actions: each of them reads the current row next, which needs an open list
  // with a record. It shows the message itself, so the callers just return.
  if (boleto_.SqlBoletosCR.Active() && !boleto_.SqlBoletosCR.IsEmpty()) return true;
  Aviso("Não há cobranças na lista");
  return false;
}

void TFormContaRec::btnImprimirClick() {
  db::TQuery& boletos = boleto_.SqlBoletosCR;
  // A closed or empty list gives an empty address. The tests below run from left to right, so the
  // browser is reached only by an address that passed the first two, and each failure ends in the
  // same message.
  const std::string pdf = boletos.Active() && !boletos.IsEmpty() ? boletos.FieldByName("PDF").AsString() : "";
  // Only the provider's own https address goes to the browser.
  if (pdf.empty() || !boleto_.Provedor().EnderecoDoProvedor(pdf) || !ui::OpenUrl(pdf))
    Aviso("Sem Boleto Para Impressão");
}

void TFormContaRec::LerRetorno(const TBoletoLinha& linha) {
  // Shared last step of cancelling, manual settlement, due date change and reading the return. It
  // asks the provider for the charge's present state and has that written, so the instalment
  // follows what the provider reports and not what the action expected. Its exceptions are shown
  // here and go no further, so the callers still reach Atualizar.
  try {
    const TRespostaProvedor resposta = LerRespostaProvedor(boleto_.ConsultaCobranca(linha.ID_COBRANCA));
    if (!resposta.Aceita) {
      Erro(resposta.MensagemRecusa("Erro ao Consultar Cobrança "));
      return;
    }
    // The updates go through a statement of their own, sqlBoletoE, and leave the query behind the
    // grid alone.
    SincronizarStatusCobranca(dm_, boleto_.sqlBoletoE, linha, resposta.Dados);
  } catch (const std::exception& e) {
    cashier::MostrarErro("Erro ao Consultar Cobrança ", e);
  }
}

void TFormContaRec::acCancelarBoletoExecute() {
  if (!TemBoleto()) return;
  // A copy of the row, taken before the question, so that the confirmation, the request and the
  // later status reading all speak of the same charge.
  const TBoletoLinha linha = LerBoletoLinha(boleto_.SqlBoletosCR);
  if (!Confirmar("Confirma o Cancelamento da Cobrança " + linha.ID_COBRANCA + " Vencimento " +
                 rtl::DateToStr(linha.DVENCIMENTO)))
    return;
  try {
    const TRespostaProvedor resposta = LerRespostaProvedor(boleto_.CancelarCobranca(linha.ID_COBRANCA));
    // Acceptance writes no status by itself; LerRetorno fetches it and writes it. After a refusal
    // the instalment stays as it was.
    if (resposta.Aceita)
      LerRetorno(linha);
    else
      Erro(resposta.MensagemRecusa("Erro ao Cancelar Cobrança "));
  } catch (const std::exception& e) {
    cashier::MostrarErro("Erro ao Cancelar Cobrança ", e);
  }
  // Reached after a refusal or an error as well, so that the list shows the stored state in any
  // case.
  Atualizar();
}

void TFormContaRec::btnLerRetornoClick() {
  if (!TemBoleto()) return;
  // Asks about the current row only; the other boletos keep the status last stored for them.
  LerRetorno(LerBoletoLinha(boleto_.SqlBoletosCR));
  Atualizar();
}

void TFormContaRec::acBaixaManualExecute() {
  if (!TemBoleto()) return;
  const TBoletoLinha linha = LerBoletoLinha(boleto_.SqlBoletosCR);
  if (Confirmar("Confirma a Baixa Manual da Cobrança " + linha.ID_COBRANCA + " Vencimento " +
                rtl::DateToStr(linha.DVENCIMENTO))) {
    try {
      // Only the provider is told here. The payment row comes from LerRetorno, once the provider
      // reports the charge as settled, and SincronizarStatusCobranca records it a single time even
      // if another station reads the status first.
      const TRespostaProvedor resposta = LerRespostaProvedor(boleto_.QuitarManual(linha.ID_COBRANCA));
      if (resposta.Aceita)
        LerRetorno(linha);
      else
        Erro(resposta.MensagemRecusa("Erro ao Quitar Cobrança "));
    } catch (const std::exception& e) {
      cashier::MostrarErro("Erro ao Quitar Cobrança ", e);
    }
  }
  Atualizar();
}

void TFormContaRec::acAlterarVencimentoExecute() {
  if (!TemBoleto()) return;
  const TBoletoLinha linha = LerBoletoLinha(boleto_.SqlBoletosCR);
  QString texto;
  if (!ui::InputQuery(QStringLiteral("Informe a Nova Data de Vencimento"), QStringLiteral("Data:"), texto, this))
    return;
  rtl::TDateTime data;
  // Checked before the provider is called, so that a mistyped date changes nothing on either side.
  if (!ui::LerDataDigitada(texto.toStdString(), data)) {
    Erro("Data inválida");
    return;
  }
  try {
    // The provider comes first and the database second: when it refuses the new date, the stored
    // due date stays equal to the provider's.
    const TRespostaProvedor resposta =
        LerRespostaProvedor(boleto_.AtualizaVencimento(linha.ID_COBRANCA, rtl::DateToStr(data)));
    if (resposta.Aceita)
      GravarVencimento(dm_, boleto_.sqlBoletoE, linha, data);
    else
      Erro(resposta.MensagemRecusa("Erro ao Atualizar Vencimento "));
  } catch (const std::exception& e) {
    cashier::MostrarErro("Erro ao Atualizar Vencimento ", e);
  }
  // Unlike in cancelling and settling, the status is read after a refusal or an error too.
  LerRetorno(linha);
  Atualizar();
}

void TFormContaRec::acReenviarBoletoExecute() {
  if (!TemBoleto()) return;
  const TBoletoLinha linha = LerBoletoLinha(boleto_.SqlBoletosCR);
  try {
    // The customer's id goes along with the charge id. The instalment is not written here and its
    // status is not read again; only the acceptance of the request is reported.
    const TRespostaProvedor resposta = LerRespostaProvedor(boleto_.ReenviaCobranca(linha.ID_COBRANCA, linha.FK_CLIENTE));
    if (resposta.Aceita)
      core::TExec::ShowMess("Email Reenviado com Sucesso!", "Aviso", {"OK"}, core::MessConfirma);
    else
      Erro(resposta.MensagemRecusa("Erro ao Reenviar Cobrança "));
  } catch (const std::exception& e) {
    cashier::MostrarErro("Erro ao Reenviar Cobrança ", e);
  }
  // With nothing written by this action, the reopening can only bring in changes made elsewhere.
  Atualizar();
}

}  // namespace finance
