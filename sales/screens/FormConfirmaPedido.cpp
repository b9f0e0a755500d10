/*
 * Takes the payment of an order and settles it. FormShow reads the saved items and the amount due;
 * a payment button then checks the typed value with ValorDaForma, collects its own details and
 * adds to cdsForma through AdicionarForma. AtualizarPagamento sums those rows and, once they cover
 * the total, calls BaixarPedido, which settles the order, prints, shows the change and closes the
 * form. The rows live in the shared pedido_ module, creditos_ holds which credit notes were used,
 * and FBaixado stops a second settlement. The small dialogs at the top gather choices for these
 * steps.
 */
#include "sales/screens/FormConfirmaPedido.h"

#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Exec.h"
#include "core/screens/base/FormLogin.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/devices/FiscECF.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Datas.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/Seams.h"
#include "registrations/screens/EditoresCadastro.h"
#include "sales/CalculosPedido.h"
#include "sales/CreditoPedido.h"
#include "sales/CupomPedido.h"
#include "sales/FechamentoPedido.h"
#include "sales/ImpressosPedido.h"
#include "sales/dmpedido.h"
#include "sales/screens/FormNovoPedido.h"
#include "sales/screens/FormChequePedido.h"
#include "sales/screens/PecasPedido.h"

namespace sales {

using rtl::Currency;

namespace {

constexpr int kTeclaD = 68;

QLabel* Painel(QWidget* pai, QGridLayout* grade, int coluna, const char* titulo, const char* nome) {
  grade->addWidget(NovoRotulo(pai, QString::fromUtf8(titulo)), 0, coluna);
  QLabel* valor = NovoRotulo(pai, QStringLiteral("0,00"), nome);
  grade->addWidget(valor, 1, coluna);
  return valor;
}

// The due date typed in the input box; nullopt when the box is closed.
std::optional<QDate> PerguntarVencimento(QWidget* pai, const QDate& proposta) {
  const std::optional<rtl::TDateTime> data = ui::PerguntarData(pai, QStringLiteral("Informe o vencimento"),
                                                               QStringLiteral("Informe o vencimento"),
                                                               proposta.toString("dd/MM/yyyy"));
  if (!data) return std::nullopt;
  return ui::QDataDe(*data);
}

}  // namespace

// ======================================================================= small dialogs

TFormBandeira::TFormBandeira(core::Tdm& dm, QWidget* parent) : TFormPadrao(dm, parent) {
  // Builds one button per row of CF_BANDEIRA. ID, DESCRICAO and PRAZO are filled by the click on a
  // button, so the caller must read them only after the dialog was accepted.
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormBandeira", {260, 360}, [this] { reject(); });
  setWindowTitle(QStringLiteral("Selecione a Bandeira"));
  moldura.Titulo->setText(windowTitle());
  db::TQuery bandeiras(dm.RESTDataBase);
  bandeiras.SetSQL("SELECT ID, DESCRICAO, PRAZO FROM CF_BANDEIRA ORDER BY ID");
  bandeiras.Open();
  for (bandeiras.First(); !bandeiras.Eof(); bandeiras.Next()) {
    // Copied into locals because the click comes after the loop, when the query has moved on and
    // is destroyed; the lambda keeps its own copies.
    const std::int64_t id = bandeiras.FieldByName("ID").AsInteger();
    const std::string descricao = bandeiras.FieldByName("DESCRICAO").AsString();
    const int prazo = static_cast<int>(bandeiras.FieldByName("PRAZO").AsInteger());
    auto* botao = new QPushButton(Q(descricao), this);
    botao->setObjectName(QStringLiteral("B%1").arg(id));
    botao->setMinimumSize(223, 34);
    connect(botao, &QPushButton::clicked, this, [this, id, descricao, prazo] {
      ID = id;
      DESCRICAO = descricao;
      PRAZO = prazo;
      accept();
    });
    moldura.Layout->addWidget(botao);
    Botoes.push_back(botao);
  }
  if (Botoes.empty()) {
    // Without brands the picker has no way on but its cross: say where they come from.
    LabelSemBandeiras = NovoRotulo(this, QString::fromUtf8(kSemBandeiras), "LabelSemBandeiras");
    LabelSemBandeiras->setWordWrap(true);
    moldura.Layout->addWidget(LabelSemBandeiras);
  }
  moldura.Layout->addStretch();
}

TFormTroco::TFormTroco(core::Tdm& dm, QWidget* parent) : TFormPadrao(dm, parent) {
  setObjectName(QStringLiteral("FormTroco"));
  setWindowFlag(Qt::FramelessWindowHint);
  setStyleSheet(QStringLiteral("background: black; color: white;"));
  auto* layout = new QVBoxLayout(this);
  LabelTroco = NovoRotulo(this, QString(), "LabelTroco");
  QFont fonte = LabelTroco->font();
  fonte.setPointSize(28);
  LabelTroco->setFont(fonte);
  layout->addWidget(LabelTroco);
  layout->addWidget(NovoRotulo(this, QStringLiteral("PRESSIONE ENTER")));
}

void TFormTroco::FormKeyPress(QChar& Key) {
  // Enter (13) and Esc (27) both close it as accepted, since there is nothing to decide. The key
  // is then cleared whatever it was, so the caller has none left to act on.
  if (Key == QChar(13) || Key == QChar(27)) accept();
  Key = QChar();
}

TFormCredito::TFormCredito(core::Tdm& dm, std::int64_t cliente, QWidget* parent)
    : TFormPadrao(dm, parent), NOTA_CREDITO(dm.Conexao, "NOTA_CREDITO") {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormCredito", {720, 360}, [this] { reject(); });
  setWindowTitle(QString::fromUtf8("Escolha a nota de crédito disponível"));
  moldura.Titulo->setText(windowTitle());
  LanelNome = NovoRotulo(this, QString(), "LanelNome");
  moldura.Layout->addWidget(LanelNome);
  // SALDO is the stored balance: what this closing has already taken from a note is not deducted
  // here but in AdvGlowButton1Click.
  NOTA_CREDITO.SetSQL(
      "SELECT ID, DATA, HORA, ID_PEDIDO, TIPOa_PEDIDO, COO, SALDO FROM NOTA_CREDITO "
      "WHERE ID_CLIENTE = :CLIENTE AND SALDO > 0 ORDER BY ID");
  NOTA_CREDITO.ParamByName("CLIENTE").SetAsInteger(cliente);
  NOTA_CREDITO.Open();
  NOTA_CREDITO.FieldByName("SALDO").DisplayFormat = "###,###,##0.00";
  DBGrid3 = new core::TGridDados(new ui::TDataSetModel(&NOTA_CREDITO, this), "DBGrid3", this);
  DBGrid3->DefinirColunas({{"ID", "Número", 8}, {"DATA", "DATA", 10}, {"HORA", "HORA", 8}, {"ID_PEDIDO", "Nº", 8},
                           {"TIPOa_PEDIDO", "TIPO", 4}, {"COO", "CUPOM", 8}, {"SALDO", "VALOR", 10}});
  DBGrid3->setSelectionBehavior(QAbstractItemView::SelectRows);
  // In this mode a click toggles one row and leaves the others, so several notes can be picked
  // without holding Ctrl.
  DBGrid3->setSelectionMode(QAbstractItemView::MultiSelection);
  moldura.Layout->addWidget(DBGrid3, 1);
  auto* botoes = new QHBoxLayout();
  btnTodos = NovoBotao(this, QStringLiteral("SELECIONAR TODOS"), "btnTodos");
  btnConfirmar = NovoBotao(this, QStringLiteral("CONFIRMAR"), "btnConfirmar");
  btnCancelar = NovoBotao(this, QStringLiteral("CANCELAR"), "btnCancelar");
  for (QPushButton* b : {btnTodos, btnConfirmar, btnCancelar}) botoes->addWidget(b);
  moldura.Layout->addLayout(botoes);
  connect(btnTodos, &QPushButton::clicked, this, [this] { DBGrid3->selectAll(); });
  connect(btnConfirmar, &QPushButton::clicked, this, [this] {
    if (Selecionadas().empty()) return Aviso("Favor selecionar pelo menos uma nota de crédito.");
    accept();
  });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

std::vector<std::pair<std::int64_t, Currency>> TFormCredito::Selecionadas() const {
  // Reads the rows by number without moving the dataset's cursor. This relies on grid row n being
  // dataset row n, so sorting or filtering the grid alone would pair a selection with the wrong
  // note.
  std::vector<std::pair<std::int64_t, Currency>> notas;
  const int id = NOTA_CREDITO.FieldByName("ID").Index(), saldo = NOTA_CREDITO.FieldByName("SALDO").Index();
  for (int linha = 0; linha < NOTA_CREDITO.RecordCount(); ++linha)
    if (DBGrid3->selectionModel()->isRowSelected(linha, {}))
      notas.push_back({NOTA_CREDITO.RowValue(linha, id).AsInteger(),
                       Currency::FromDouble(NOTA_CREDITO.RowValue(linha, saldo).AsFloat())});
  return notas;
}

// ======================================================================= closing

TFormConfirmaPedido::TFormConfirmaPedido(core::Tdm& dm, Tdmpedido& pedido, QWidget* parent)
    : TFormPadrao(dm, parent), pedido_(pedido) {
  // The constructor does not receive FID and pTipoPedido, so it only builds the form; the order is
  // read later, in FormShow.
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormConfirmaPedido", {640, 420}, [this] { close(); });
  setWindowTitle(QStringLiteral("Pagamento"));
  LabelTitulo = moldura.Titulo;
  auto* corpo = new QVBoxLayout();
  corpo->setContentsMargins(8, 8, 8, 8);
  moldura.Layout->addLayout(corpo, 1);

  corpo->addWidget(NovoRotulo(this, QStringLiteral("Valor")));
  ValorPag = NovoEditor(this, "ValorPag");
  corpo->addWidget(ValorPag);
  auto* botoes = new QHBoxLayout();
  btnDin = NovoBotao(this, QStringLiteral("&DINHEIRO"), "btnDin");
  btnCartao = NovoBotao(this, QString::fromUtf8("CARTÃO - F11"), "btnCartao");
  AdvGlowButton3 = NovoBotao(this, QStringLiteral("CHEQUE"), "AdvGlowButton3");
  btnVale = NovoBotao(this, QStringLiteral("A PRAZO"), "btnVale");
  AdvGlowButton1 = NovoBotao(this, QStringLiteral("NOTA DE CREDITO"), "AdvGlowButton1");
  btnAltera = NovoBotao(this, QStringLiteral("Alterar Pedido"), "btnAltera");
  btnVoltar = NovoBotao(this, QStringLiteral("&Voltar ESC"), "btnVoltar");
  for (QPushButton* b : {btnDin, btnCartao, AdvGlowButton3, btnVale, AdvGlowButton1, btnAltera, btnVoltar})
    botoes->addWidget(b);
  corpo->addLayout(botoes);
  connect(btnDin, &QPushButton::clicked, this, &TFormConfirmaPedido::btnDinClick);
  connect(btnCartao, &QPushButton::clicked, this, &TFormConfirmaPedido::btnCartaoClick);
  connect(AdvGlowButton3, &QPushButton::clicked, this, &TFormConfirmaPedido::AdvGlowButton3Click);
  connect(btnVale, &QPushButton::clicked, this, &TFormConfirmaPedido::btnValeClick);
  connect(AdvGlowButton1, &QPushButton::clicked, this, &TFormConfirmaPedido::AdvGlowButton1Click);
  connect(btnAltera, &QPushButton::clicked, this, &TFormConfirmaPedido::btnAlteraClick);
  connect(btnVoltar, &QPushButton::clicked, this, [this] { close(); });

  auto* grade = new QGridLayout();
  LabelTotalBruto = Painel(this, grade, 0, "TOTAL", "LabelTotalBruto");
  lTotalPago = Painel(this, grade, 1, "PAGO", "lTotalPago");
  TotalRestante = Painel(this, grade, 2, "FALTA", "TotalRestante");
  corpo->addLayout(grade);
  // The spare height stays below the totals: each caption sits on what it names.
  corpo->addStretch(1);

  // pedido_ outlives this form, so rows left by an earlier closing would otherwise count as
  // already paid.
  pedido_.cdsForma.EmptyDataSet();
  dm_.CarregaImpressora();
}

void TFormConfirmaPedido::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  FTroco = 0;
  btnAltera->setEnabled(dm_.VerificaFuncao(70, dm_.xPerfil));
  LerPedido();
}

void TFormConfirmaPedido::LerPedido() {
  // The items come first: AtualizarPagamento below may settle the order at once, and Imprimir then
  // takes the receipt lines from cdsItem.
  LerItensPedido();
  db::TQuery cabecalho(dm_.RESTDataBase);
  // The amount due is summed from the saved rows that are not cancelled, not from cdsItem, so
  // edits held only in memory do not count. COALESCE turns an order without live rows into 0.
  cabecalho.SetSQL(
      "SELECT COALESCE(ID_CLIENTE, 0) AS ID_CLIENTE, "
      "COALESCE((SELECT SUM(I.TOTAL) FROM QX_PEDIDO_ITEM I WHERE I.ID = P.ID AND I.TIPO_PEDIDO = P.TIPO_PEDIDO "
      "AND I.ID_LOJA = P.ID_LOJA AND I.CANCELADO = 'N'), 0) AS TOTAL FROM QX_PEDIDO P "
      "WHERE P.ID = :ID AND P.TIPO_PEDIDO = :TIPO");
  cabecalho.ParamByName("ID").SetAsInteger(FID);
  cabecalho.ParamByName("TIPO").SetAsString(pTipoPedido);
  cabecalho.SetFieldType("TOTAL", db::TFieldType::Currency);
  cabecalho.Open();
  cliente_ = cabecalho.IsEmpty() ? 0 : cabecalho.FieldByName("ID_CLIENTE").AsInteger();
  // Money is paid in cents: lines stored before they were kept in cents
  // may sum to a fraction of one.
  total_ = cabecalho.IsEmpty() ? Currency() : Centavos(cabecalho.FieldByName("TOTAL").AsCurrency());
  AtualizarPagamento();
  if (!FBaixado) ProntoParaOutra();
}

void TFormConfirmaPedido::LerItensPedido() {
  db::TClientDataSet& itens = pedido_.cdsItem;
  db::TQuery& salvos = pedido_.sqlPedidoItem;
  salvos.Close();
  salvos.SetSQL("SELECT * FROM QX_PEDIDO_ITEM WHERE ID = :ID AND TIPO_PEDIDO = :TIPO ORDER BY ITEM");
  salvos.ParamByName("ID").SetAsInteger(FID);
  salvos.ParamByName("TIPO").SetAsString(pTipoPedido);
  salvos.Open();
  // Replaces whatever the shared dataset held, so that a second reading, after btnAlteraClick,
  // does not double the rows.
  itens.EmptyDataSet();
  // Only the columns named here are copied; ID and FLAG are set apart below, FLAG marking the row
  // as loaded rather than newly entered.
  static constexpr const char* kCopiados[] = {
      "ID_LOJA",   "ID_PRODUTO", "ITEM",         "TIPO_PEDIDO", "QTD",      "UN",           "VALOR",
      "DESCONTO",  "ACRESCIMO",  "CANCELADO",    "ID_VENDEDOR", "TIPO_PRODUTO", "DESCRICAO", "STB",
      "ALIQUOTA",  "DESCONTO_RAT", "ACRESCIMO_RAT", "DESCRICAO_ADIC"};
  for (salvos.First(); !salvos.Eof(); salvos.Next()) {
    itens.Append();
    for (const char* campo : kCopiados) itens.FieldByName(campo).SetValue(salvos.FieldByName(campo).Value());
    itens.FieldByName("ID").SetAsInteger(FID);
    itens.FieldByName("FLAG").SetAsString(kItemCarregado);
    itens.Post();
  }
  salvos.Close();
}

Currency TFormConfirmaPedido::Falta() const {
  // Reads the amount back from the label, so it is as of the last AtualizarPagamento. btnValeClick
  // relies on this: rows added by AcrescentarLinha do not lower it.
  double falta = 0;
  LerNumero(S(TotalRestante->text()), falta);
  return Centavos(falta);
}

void TFormConfirmaPedido::AtualizarPagamento() {
  // Recounts from the rows each time instead of keeping a running sum. With a total of 100.00 and
  // rows of 60.00 and 15.00 it shows 75.00 paid and 25.00 missing.
  Currency pago;
  const db::TClientDataSet& formas = pedido_.cdsForma;
  const int valor = formas.FieldByName("VALOR").Index();
  for (int linha = 0; linha < formas.RecordCount(); ++linha) pago += formas.RowValue(linha, valor).AsCurrency();
  LabelTotalBruto->setText(Q(FormatarMoeda(total_)));
  lTotalPago->setText(Q(FormatarMoeda(pago)));
  TotalRestante->setText(Q(FormatarMoeda(total_ - pago)));
  // The one place that starts the settlement. FBaixado keeps a later refresh from settling again;
  // a total of 0.00 is covered without any payment row, so it goes on at once.
  if (!FBaixado && Centavos(pago) >= total_) BaixarPedido();
}

void TFormConfirmaPedido::ProntoParaOutra() {
  // Proposes the whole remainder, selected, so the user can take it with one button or type over
  // it.
  ValorPag->setText(TotalRestante->text());
  ValorPag->setFocus();
  ValorPag->selectAll();
}

bool TFormConfirmaPedido::ValorDaForma(bool limitadoAoSaldo, Currency& valor, Currency& falta) {
  // Gives valor and falta only when it returns true; on false the user has been told and the
  // caller must stop. limitadoAoSaldo is for the forms that give no change: with 25.00 missing,
  // 30.00 is refused there but passes for cash.
  double digitado = 0;
  if (!LerNumero(S(ValorPag->text()), digitado) || digitado <= 0) {
    Erro("Informar o valor!");
    ValorPag->setFocus();
    ValorPag->selectAll();
    return false;
  }
  valor = Centavos(digitado);
  falta = Falta();
  if (limitadoAoSaldo && valor > falta) {
    Erro("Informar o valor menor ou igual ao saldo!");
    ValorPag->setFocus();
    return false;
  }
  return true;
}

void TFormConfirmaPedido::AcrescentarLinha(const std::string& descricao, Currency valor,
                                           const std::function<void(db::TDataSet&)>& extra) {
  // Adds the row and nothing else: totals are not refreshed and settlement is not tried, so a run
  // of these calls must end in AdicionarForma.
  db::TClientDataSet& formas = pedido_.cdsForma;
  formas.Append();
  formas.FieldByName("ITEM").SetAsInteger(formas.RecordCount() + 1);
  formas.FieldByName("DESCRICAO").SetAsString(descricao);
  formas.FieldByName("VALOR").SetAsCurrency(valor);
  formas.FieldByName("ID_CAIXA").SetAsInteger(dm_.GetCaixaAberto(dm_.FIDUsuario));
  // Set before extra runs, so that the card's callback can overwrite the 0 with its brand.
  formas.FieldByName("ID_BANDEIRA").SetAsInteger(0);
  if (extra) extra(formas);
  formas.Post();
}

void TFormConfirmaPedido::AdicionarForma(const std::string& descricao, Currency valor, Currency falta,
                                         const std::function<void(db::TDataSet&)>& extra) {
  // Only the missing amount is recorded and the surplus becomes change: 50.00 handed over for
  // 42.50 gives a row of 42.50 and FTroco 7.50. FTroco has to be set before AtualizarPagamento,
  // which may settle the order and show the change.
  FTroco = 0;
  if (Centavos(valor) > falta) {
    FTroco = (Centavos(valor) - falta).ToDouble();
    valor = falta;
  }
  AcrescentarLinha(descricao, valor, extra);
  AtualizarPagamento();
  if (!FBaixado) ProntoParaOutra();
}

void TFormConfirmaPedido::btnDinClick() {
  Currency valor, falta;
  // The one form that passes false: cash above the balance is allowed and turns into change.
  if (!ValorDaForma(false, valor, falta)) return;
  AdicionarForma("DINHEIRO", valor, falta);
}

void TFormConfirmaPedido::btnCartaoClick() {
  Currency valor, falta;
  if (!ValorDaForma(true, valor, falta)) return;
  TFormBandeira bandeira(dm_, this);
  if (ui::ShowModal(bandeira) != QDialog::Accepted) return;
  // The callback refers to the local dialog; that holds because AcrescentarLinha calls it before
  // AdicionarForma returns.
  AdicionarForma("CARTAO", valor, falta, [&bandeira](db::TDataSet& f) {
    f.FieldByName("ID_BANDEIRA").SetAsInteger(bandeira.ID);
    f.FieldByName("NOME_BANDEIRA").SetAsString(bandeira.DESCRICAO);
    f.FieldByName("PRAZO").SetAsInteger(bandeira.PRAZO);
    f.FieldByName("QTD").SetAsInteger(1);
  });
}

void TFormConfirmaPedido::AdvGlowButton3Click() {
  Currency valor, falta;
  if (!ValorDaForma(true, valor, falta)) return;
  TFormChequePedido cheque(dm_, this);
  if (ui::ShowModal(cheque) != QDialog::Accepted) return;
  AdicionarForma("CHEQUE", valor, falta, [&cheque](db::TDataSet& f) {
    f.FieldByName("BANCO").SetAsString(S(cheque.EditBanco->text()));
    f.FieldByName("AGENCIA").SetAsString(S(cheque.EditAgencia->text()));
    f.FieldByName("CONTA").SetAsString(S(cheque.EditConta->text()));
    f.FieldByName("CHEQUE").SetAsString(S(cheque.EditCheque->text()));
    const QDate d = cheque.EditData->date();
    f.FieldByName("DATA_CHEQUE").SetAsDateTime(rtl::TDateTime::EncodeDate(d.year(), d.month(), d.day()));
  });
}

// ======================================================================= credit sale

Currency TFormConfirmaPedido::ValeNoFechamento() const {
  // Counts the credit already entered in this closing, so a second VALE is weighed against the
  // limit together with the first. Rows are matched by the text VALE, which has to stay equal to
  // the one btnValeClick writes.
  Currency soma;
  const db::TClientDataSet& formas = pedido_.cdsForma;
  const int descricao = formas.FieldByName("DESCRICAO").Index(), valor = formas.FieldByName("VALOR").Index();
  for (int linha = 0; linha < formas.RecordCount(); ++linha)
    if (formas.RowValue(linha, descricao).AsString() == "VALE") soma += formas.RowValue(linha, valor).AsCurrency();
  return soma;
}

// Whether the logged-in user's profile has the release flag.
bool TFormConfirmaPedido::LiberarCredito(const char* flag) {
  // flag is a column name, which SQL cannot bind as a parameter, so it is joined into the text;
  // the callers here pass literals. Only the value S grants the release.
  return dm_.RESTDataBase.StatementConnection()
             .ExecScalar(std::string("SELECT ") + flag + " FROM PERFIL WHERE CODIGO = :C",
                         {{"C", dm_.RetornaPerfilUsuario(dm_.FIDUsuario)}})
             .AsString() == "S";
}

void TFormConfirmaPedido::btnValeClick() {
  Currency valor, falta;
  if (!ValorDaForma(true, valor, falta)) return;
  // A credit sale needs a debtor; LerPedido leaves cliente_ at 0 for an order without a client.
  if (cliente_ <= 0) {
    Erro("Favor Alterar o Pedido e Informar o Cliente!");
    ValorPag->setFocus();
    return;
  }
  dm_.LerDataHoje();
  // The credit standing is judged by the date that dm_ reads, while the due date further down is
  // checked against this computer's clock.
  const rtl::TDateTime hoje = dm_.sqlDataHojedata().AsDateTime();
  const TSituacaoCredito situacao = LerSituacaoCredito(dm_, cliente_, hoje);
  const auto empresa = [this](const char* flag) {
    return dm_.RESTDataBase.StatementConnection()
               .ExecScalar(std::string("SELECT ") + flag + " FROM CONTRIBUINTE WHERE ID = :ID",
                           {{"ID", dm_.EmpresaAtual()}})
               .AsString() == "S";
  };
  // A release by a supervisor: logged with who released what and how much.
  const auto supervisor = [this, &valor](const char* flag, const char* acao) {
    // The profile tested is that of the person who just logged in here, not of the user at the
    // till. The log is written only after the flag is confirmed, with that person's id and name.
    core::TFormLogin login(dm_, this);
    if (ui::ShowModal(login) != QDialog::Accepted) {
      Aviso("Acesso não autorizado.");
      return false;
    }
    const int id = static_cast<int>(login.sqlUsuario.FieldByName("ID").AsInteger());
    const std::string nome = login.sqlUsuario.FieldByName("NOMEUSUARIO").AsString();
    const bool pode = dm_.RESTDataBase.StatementConnection()
                          .ExecScalar(std::string("SELECT ") + flag + " FROM PERFIL WHERE CODIGO = :C",
                                      {{"C", dm_.RetornaPerfilUsuario(id)}})
                          .AsString() == "S";
    if (!pode) {
      Aviso("Acesso negado!");
      return false;
    }
    dm_.Log(std::string(acao) + " PEDIDO " + std::to_string(FID) + ": R$ " + FormatarMoeda(valor), 0, id, nome);
    return true;
  };
  // Tested left to right: the company must use the limit, the sale must push it below zero, and
  // the user's own profile must lack the release. Only then is a supervisor asked; ending exactly
  // at zero passes.
  if (empresa("FLAG_LIMITE") && LimiteDepois(situacao, valor, ValeNoFechamento()) < Currency() &&
      !LiberarCredito("FLAG_LIBERALIM")) {
    Erro("Limite Disponível: " + FormatarMoeda(LimiteDisponivel(situacao, ValeNoFechamento())));
    if (!supervisor("FLAG_LIBERALIM", "LIMITE LIBERADO")) return;
  }
  // Overdue debt is judged apart from the limit, so one sale can need two releases.
  if (empresa("FLAG_DEVEDOR") && situacao.Vencido > Currency() && !LiberarCredito("FLAG_LIBERADEV")) {
    Erro("Não Autorizado (#002)!");
    if (!supervisor("FLAG_LIBERADEV", "DEVEDOR LIBERADO")) return;
  }

  std::vector<TParcela> parcelas;
  if (Pergunta("Escolha a opção desejada para incluir a dívida", {"A VISTA", "PARCELADO"}) == 0) {
    const QDate hojePc = QDate::currentDate();
    const std::optional<QDate> vencimento = PerguntarVencimento(this, hojePc);
    if (!vencimento) return;
    const QDate data = *vencimento;
    // Both ends are included: 30 days back and 90 days ahead still pass, 31 and 91 do not.
    if (data < hojePc.addDays(-30) || data > hojePc.addDays(90)) {
      Erro("Data inválida");
      return;
    }
    parcelas.push_back({rtl::TDateTime::EncodeDate(data.year(), data.month(), data.day()), valor});
  } else {
    // EscolherParcelas is a hook; while it is unset, or when it gives no instalments, nothing is
    // added and the payment is dropped.
    if (!EscolherParcelas) return;
    std::optional<std::vector<TParcela>> escolhidas = EscolherParcelas(this, valor, cliente_);
    if (!escolhidas || escolhidas->empty()) return;
    parcelas = std::move(*escolhidas);
  }
  // Checked before the first row is written, so a bad split leaves no instalments half entered.
  if (!ParcelasConferem(parcelas, valor)) {
    Erro("A soma das parcelas deve ser igual ao valor a prazo.");
    return;
  }
  // Take 100.00 in 33.33, 33.33 and 33.34: the first two only add rows, so the label still shows
  // 100.00 missing when the last one asks Falta(). No change arises, and the refresh then counts
  // all three and settles.
  for (std::size_t i = 0; i < parcelas.size(); ++i) {
    const bool ultima = i + 1 == parcelas.size();
    const TParcela parcela = parcelas[i];
    const auto vencimento = [parcela](db::TDataSet& f) { f.FieldByName("DATA_CHEQUE").SetAsDateTime(parcela.Vencimento); };
    // Only the last instalment may finish the order.
    if (ultima)
      AdicionarForma("VALE", parcela.Valor, Falta(), vencimento);
    else
      AcrescentarLinha("VALE", parcela.Valor, vencimento);
  }
}

void TFormConfirmaPedido::btnAlteraClick() {
  // Payments taken so far are dropped before the order is opened for change, since its total may
  // no longer match; creditos_ goes with them, or notes would be charged for rows that are gone.
  pedido_.cdsForma.EmptyDataSet();
  creditos_.clear();
  {
    TFormNovoPedido alteracao(dm_, pedido_, this);
    if (dm_.vLoginWidth > 0 && dm_.vLoginHeight > 0) alteracao.resize(dm_.vLoginWidth, dm_.vLoginHeight);
    alteracao.FID = FID;
    alteracao.pOperacao = "A";
    alteracao.pTipoPedido = pTipoPedido;
    db::TQuery cabecalho(dm_.RESTDataBase);
    cabecalho.SetSQL("SELECT * FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = :TIPO");
    cabecalho.ParamByName("ID").SetAsInteger(FID);
    cabecalho.ParamByName("TIPO").SetAsString(pTipoPedido);
    cabecalho.Open();
    if (!cabecalho.IsEmpty()) alteracao.CarregarCabecalho(cabecalho);
    ui::ShowModal(alteracao);
  }
  FTroco = 0;
  // Reads the order again whatever way the dialog ended, because its result is not looked at and
  // the total has to come from the saved rows.
  LerPedido();
  if (!FBaixado) ProntoParaOutra();
}

// ======================================================================= credit note

void TFormConfirmaPedido::AdvGlowButton1Click() {
  Currency valor, falta;
  if (!ValorDaForma(true, valor, falta)) return;
  db::TQuery clientes(dm_.RESTDataBase, "sqlClientes");
  clientes.SetSQL(
      "SELECT RAZAOSOCIAL, ID, DIA_VENC FROM CLIENTES WHERE COALESCE(INATIVO, 'N') <> 'S' AND TIPO_CAD = 1 "
      "ORDER BY RAZAOSOCIAL");
  if (!registrations::PesquisarNoDialogo(dm_, clientes, {{"RAZAOSOCIAL", "Nome", 40}, {"ID", "Código", 8}},
                                         QStringLiteral("Pesquisa de Clientes")))
    return;
  // The notes belong to the client picked here, who need not be the client of the order.
  const std::int64_t cliente = clientes.FieldByName("ID").AsInteger();
  if (cliente == 0) return Aviso("Favor informar um cliente cadastrado!");
  TFormCredito credito(dm_, cliente, this);
  credito.LanelNome->setText(Q(clientes.FieldByName("RAZAOSOCIAL").AsString()));
  if (ui::ShowModal(credito) != QDialog::Accepted) return Aviso("Ação cancela!");
  // What this closing already takes from a note is not there to take again.
  std::vector<std::pair<std::int64_t, Currency>> saldos = credito.Selecionadas();
  // A note of 80.00 with 50.00 already in creditos_ enters the split as 30.00.
  for (auto& [nota, saldo] : saldos)
    for (const TUsoCredito& uso : creditos_)
      if (uso.Nota == nota) saldo -= uso.Valor;
  const std::vector<TUsoCredito> usos = UsarCreditos(saldos, valor);
  Currency soma;
  for (const TUsoCredito& uso : usos) soma += uso.Valor;
  // The selected notes may hold less than valor, so the payment is the sum really taken; with
  // nothing left to take, no row is added.
  if (soma <= Currency()) return ProntoParaOutra();
  // Keeps one entry per note, and must run before AdicionarForma: that call can settle the order
  // at once and hands creditos_ over to be charged.
  for (const TUsoCredito& uso : usos) {
    auto igual = std::find_if(creditos_.begin(), creditos_.end(), [&uso](const TUsoCredito& u) { return u.Nota == uso.Nota; });
    if (igual != creditos_.end())
      igual->Valor += uso.Valor;
    else
      creditos_.push_back(uso);
  }
  AdicionarForma("NOTA CREDITO", soma, falta);
}

// ======================================================================= finish

void TFormConfirmaPedido::BaixarPedido() {
  try {
    // The qualifier picks the free function; inside the class the bare name would be this method.
    sales::BaixarPedido(pedido_, FID, pTipoPedido, pedido_.cdsForma, creditos_);
  } catch (const EPedidoFechado& e) {
    // Both failures close the form with FBaixado still false, so nothing is printed and no change
    // is shown.
    Aviso(e.what());
    close();
    return;
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string("Erro ao receber pedidos ") + e.what(), "Recebimento", {"OK"}, core::MessError);
    close();
    return;
  }
  // Set before printing, because from here on the payment stands: a printer error must not lead
  // back to another settlement.
  FBaixado = true;
  try {
    Imprimir();
  } catch (const std::exception& e) {
    // The order is paid; only the printing failed.
    core::TExec::ShowMess(std::string("Pedido recebido, mas a impressão falhou: ") + e.what(), "Recebimento", {"OK"},
                          core::MessError);
  }
  if (FTroco > 0) {
    TFormTroco troco(dm_, this);
    troco.LabelTroco->setText(Q("TROCO: " + FormatarMoeda(Currency::FromDouble(FTroco))));
    ui::ShowModal(troco);
  }
  accept();
}

void TFormConfirmaPedido::Imprimir() {
  // Without a started fiscal printer the station prints as one without it.
  if (pedido_.FUsaECF && FiscECF1 && EcfEstacao) {
    if (!pedido_.FImprimirCupom && Pergunta("Deseja Imprimir o Cupom Fiscal?", {"SIM", "NÃO"}) == 1) return;
    EmitirCupomPedido(pedido_, *FiscECF1, *EcfEstacao, FID, pTipoPedido);
  } else if (dm_.vModelo > 0 && !pedido_.FNaoImprimirPV) {
    // The index of the answer doubles as the last copy number: 0 prints one copy, 1 prints two, 2
    // prints none.
    const int resposta = Pergunta("Baixa concluída, deseja Imprimir Comprovante?", {"SIM", "2 VIAS", "NÃO"});
    if (resposta == 0 || resposta == 1) {
      db::TQuery dados(dm_.RESTDataBase);
      // The two tables have no join condition: the order and the current company are each picked
      // by their own key and paired in one result.
      dados.SetSQL(
          "SELECT C.RAZAOSOCIAL, C.FONE1, P.NOME FROM QX_PEDIDO P, CONTRIBUINTE C "
          "WHERE P.ID = :ID AND P.TIPO_PEDIDO = :TIPO AND C.ID = :EMPRESA");
      dados.ParamByName("ID").SetAsInteger(FID);
      dados.ParamByName("TIPO").SetAsString(pTipoPedido);
      dados.ParamByName("EMPRESA").SetAsInteger(dm_.EmpresaAtual());
      dados.Open();
      dm_.LerHoraHoje();
      const TCabecalhoRecibo cabecalho{dados.FieldByName("RAZAOSOCIAL").AsString(), dados.FieldByName("FONE1").AsString(),
                                       dm_.sqlHoraHojehora().AsDateTime(), dm_.FNomeUsuario, FID,
                                       dados.FieldByName("NOME").AsString()};
      std::vector<TItemRecibo> itens;
      const db::TClientDataSet& copia = pedido_.cdsItem;
      const auto v = [&copia](int linha, const char* campo) { return copia.RowValue(linha, copia.FieldByName(campo).Index()); };
      for (int linha = 0; linha < copia.RecordCount(); ++linha) {
        const std::int64_t produto = v(linha, "ID_PRODUTO").AsInteger();
        // REFERENCIA is not among the columns copied into cdsItem, so it is looked up per product.
        const std::string referencia =
            dm_.Conexao.ExecScalar("SELECT REFERENCIA FROM PRODUTOS WHERE ID = :ID", {{"ID", produto}}).AsString();
        itens.push_back({produto, v(linha, "DESCRICAO").AsString(), v(linha, "DESCRICAO_ADIC").AsString(), referencia,
                         v(linha, "QTD").AsFloat(), v(linha, "VALOR").AsCurrency(), v(linha, "DESCONTO").AsCurrency(),
                         v(linha, "DESCONTO_RAT").AsCurrency(), v(linha, "TOTAL").AsCurrency(),
                         v(linha, "CANCELADO").AsString() == "S"});
      }
      std::vector<TFormaRecibo> formas;
      const db::TClientDataSet& f = pedido_.cdsForma;
      for (int linha = 0; linha < f.RecordCount(); ++linha)
        formas.push_back({f.RowValue(linha, f.FieldByName("DESCRICAO").Index()).AsString(),
                          f.RowValue(linha, f.FieldByName("VALOR").Index()).AsCurrency()});
      const std::vector<std::string> recibo = LinhasRecibo(cabecalho, itens, formas);
      for (int via = 0; via <= resposta; ++via) dm_.EnviarImpressao(recibo);
    }
  }
  // The AbrirGaveta hook comes first for opening the drawer; the fiscal printer is used only when
  // no model is set or no hook is installed.
  if (pedido_.FGaveta) {
    if (dm_.vModelo > 0 && AbrirGaveta)
      AbrirGaveta();
    else if (pedido_.FUsaECF && FiscECF1)
      FiscECF1->AbreGaveta();
  }
}

void TFormConfirmaPedido::FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) {
  TFormPadrao::FormKeyDown(Key, Shift, Handled);
  if (Handled) return;
  // Set ahead because the shortcuts return straight from their click handlers; it is put back to
  // false when none matched. The D key counts only outside ValorPag, so typing in that field does
  // not trigger a payment.
  Handled = true;
  if (Key == kTeclaD && Shift == Qt::NoModifier && focusWidget() != ValorPag && btnDin->isEnabled()) return btnDinClick();
  if (Key == kF11 && btnCartao->isEnabled()) return btnCartaoClick();
  if (Key == kF2 && btnVale->isEnabled()) return btnValeClick();
  Handled = false;
}

}  // namespace sales
