/*
 * Takes back goods from a sale and issues a credit note for them. The steps share pedido_.Item:
 * FormShow empties it, the search fills it with the sale's lines, the grid edits it, and saving
 * and printing read it. The customer is optional and is looked up by code or picked from a list.
 * btnExportarClick confirms, totals the lines, asks for the amount to credit, saves, and only then
 * prints and closes.
 */
#include "sales/screens/FormTroca.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/report/ReportOutput.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/EditoresCadastro.h"
#include "sales/CalculosPedido.h"
#include "sales/Devolucao.h"
#include "sales/DocumentosPedido.h"
#include "sales/dmpedido.h"
#include "sales/screens/PecasPedido.h"

namespace sales {

using rtl::Currency;

namespace {

// The return list's grid: a quantity above what can be returned is told,
// not only refused.
class TModeloTroca : public ui::TDataSetModel {
public:
  using ui::TDataSetModel::TDataSetModel;
  // Editability is read first so that an attempt on a read-only cell is refused silently. When the
  // base model refuses an edit in an editable cell, the operator sees the text of
  // EQuantidadeDevolvida and the edit is reported as failed.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    const bool editavel = flags(index) & Qt::ItemIsEditable;
    if (TDataSetModel::setData(index, value, role) || !editavel || role != Qt::EditRole) return editavel;
    Aviso(EQuantidadeDevolvida().what());
    return false;
  }
};

// The box's text as an integer, or 0 when it is empty or not a number: " 12 " gives 12, "12a"
// gives 0. A caller that must tell an empty box from a bad number has to test the text itself.
long long Numero(const QLineEdit* editor) {
  long long n = 0;
  return rtl::TryStrToInt(rtl::Trim(S(editor->text())), n) ? n : 0;
}

}  // namespace

TFormTroca::TFormTroca(core::Tdm& dm, Tdmpedido& pedido, QWidget* parent) : TFormPadrao(dm, parent), pedido_(pedido) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormTroca", {900, 560}, [this] { reject(); });
  setWindowTitle(QString::fromUtf8("Devolução / Troca de Mercadoria"));
  SemTeclasDoFormulario();  // Enter in "Cliente" keeps its own meaning
  LabelTitulo = moldura.Titulo;
  // This default is set during construction, so a replacement must be assigned after the form is
  // created.
  MostrarNota = [](report::TPreparedReport& nota) {
    report::TOutputRequest pedidoSaida;
    pedidoSaida.Zoom = report::TPreviewZoom::ActualSize;
    report::SendPrepared(nota, pedidoSaida);
  };

  // The fields keep the other screens' margin from the frame.
  QVBoxLayout* corpo = core::CorpoDaMoldura(moldura);
  auto* busca = new QHBoxLayout();
  pNumero = NovoEditor(this, "pNumero");
  pCOO = NovoEditor(this, "pCOO");
  pECF = NovoEditor(this, "pECF");
  busca->addWidget(NovoRotulo(this, QString::fromUtf8("Nº do Pedido")));
  busca->addWidget(pNumero);
  busca->addWidget(NovoRotulo(this, QString::fromUtf8("Nº NFC-e")));
  busca->addWidget(pCOO);
  busca->addWidget(NovoRotulo(this, QString::fromUtf8("Série")));
  busca->addWidget(pECF);
  BtnPesquisar = NovoBotao(this, QStringLiteral("Pesquisar"), "BtnPesquisar");
  busca->addWidget(BtnPesquisar);
  corpo->addLayout(busca);

  auto* cliente = new QHBoxLayout();
  EditCliente = NovoEditor(this, "EditCliente");
  NomeCliente = NovoRotulo(this, QString(), "NomeCliente");
  btnPesquisaCliente = NovoBotao(this, QStringLiteral("..."), "btnPesquisaCliente");
  cliente->addWidget(NovoRotulo(this, QStringLiteral("Cliente")));
  cliente->addWidget(EditCliente);
  cliente->addWidget(btnPesquisaCliente);
  cliente->addWidget(NomeCliente, 1);
  corpo->addLayout(cliente);

  // The model works directly on the order module's Item dataset, not on a copy, so what is typed
  // in the grid is what TotalDevolvido, GravarDevolucao and LinhasTroca later receive.
  auto* modelo = new TModeloTroca(&pedido_.Item, this);
  modelo->SetEditableFields({"DESCRICAO_ADIC", "QTD", "TOTAL"});
  Grid = new core::TGridDados(modelo, "Grid", this);
  Grid->DefinirColunas({{"CANCELADO", "Canc.", 5},
                        {"ITEM", "Item", 5},
                        {"ID_PRODUTO", "Cód.", 8},
                        {"DESCRICAO", "Descrição", 40},
                        {"DESCRICAO_ADIC", "Complemento", 20},
                        {"QTD", "Qtd.", 8},
                        {"TOTAL", "Valor Troca", 10}});
  // How much of each line comes back is typed in its cells.
  Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed);
  corpo->addWidget(Grid, 1);

  auto* botoes = new QHBoxLayout();
  btnExportar = NovoBotao(this, QStringLiteral("Gravar"), "btnExportar");
  btnFechar = NovoBotao(this, QStringLiteral("Fechar"), "btnFechar");
  botoes->addStretch();
  botoes->addWidget(btnExportar);
  botoes->addWidget(btnFechar);
  corpo->addLayout(botoes);

  connect(EditCliente, &QLineEdit::returnPressed, this, &TFormTroca::EditClienteEnter);
  connect(btnPesquisaCliente, &QPushButton::clicked, this, &TFormTroca::btnPesquisaClienteClick);
  connect(BtnPesquisar, &QPushButton::clicked, this, &TFormTroca::BtnPesquisarClick);
  connect(btnExportar, &QPushButton::clicked, this, &TFormTroca::btnExportarClick);
  connect(btnFechar, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormTroca::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  // Drops lines left in the shared dataset by earlier work, so the screen opens with an empty grid
  // until a sale is found.
  pedido_.Item.EmptyDataSet();
}


// Looks the typed code up in CLIENTES and shows the name found. An unknown code gives a null
// result, a message and the focus back in the box; the name label then keeps its previous text.
bool TFormTroca::ClienteValido() {
  const long long codigo = Numero(EditCliente);
  const rtl::Variant nome = dm_.RESTDataBase.StatementConnection().ExecScalar(
      "SELECT RAZAOSOCIAL FROM CLIENTES WHERE ID = :ID", {{"ID", codigo}});
  if (nome.IsNull()) {
    Aviso("Código do cliente não encontrado!");
    EditCliente->setFocus();
    return false;
  }
  NomeCliente->setText(Q(nome.AsString()));
  return true;
}

void TFormTroca::EditClienteEnter() {
  if (rtl::Trim(S(EditCliente->text())).empty()) return;
  // Selecting the accepted code lets the next one typed replace it.
  if (ClienteValido()) EditCliente->selectAll();
}

void TFormTroca::btnPesquisaClienteClick() {
  db::TQuery clientes(dm_.RESTDataBase, "sqlClientes");
  clientes.SetSQL("SELECT ID, RAZAOSOCIAL FROM CLIENTES WHERE TIPO_CAD = 1 ORDER BY RAZAOSOCIAL");
  // On a true result the query stands on the chosen customer, so code and name are read from its
  // current row. The callback lets a new customer be registered from within the search.
  if (registrations::PesquisarNoDialogo(dm_, clientes, {{"RAZAOSOCIAL", "Nome", 40}, {"ID", "Código", 8}},
                                        QStringLiteral("Pesquisa de Clientes"), false,
                                        [this](QWidget* pai) { return IncluirCliente(dm_, pai); })) {
    EditCliente->setText(QString::number(clientes.FieldByName("ID").AsInteger()));
    NomeCliente->setText(Q(clientes.FieldByName("RAZAOSOCIAL").AsString()));
  }
  EditCliente->setFocus();
}

// Searches by NFC-e number and series or by order number, and the NFC-e number wins. With "150" in
// pCOO and "20" in pNumero, the order number is cleared and the series becomes required.
void TFormTroca::BtnPesquisarClick() {
  const bool temCupom = !rtl::Trim(S(pCOO->text())).empty();
  if (temCupom) pNumero->clear();
  if (temCupom && rtl::Trim(S(pECF->text())).empty()) {
    Aviso("Favor preencher o número de série ex: 1");
    pCOO->setFocus();
    return;
  }
  if (!temCupom && rtl::Trim(S(pNumero->text())).empty()) {
    Aviso("Favor preencher o Número do Pedido ou Número da NFC-e");
    pNumero->setFocus();
    return;
  }
  // An empty customer box is accepted, but a code that does not exist stops the search before any
  // lines are loaded.
  if (!rtl::Trim(S(EditCliente->text())).empty() && !ClienteValido()) return;
  // Both loaders return the number of lines found; zero leads to the message that fits the kind of
  // search.
  const int linhas = temCupom ? CarregarVendaNFCe(pedido_, Numero(pCOO), Numero(pECF))
                              : CarregarVendaPedido(pedido_, Numero(pNumero), pTipoPedido);
  if (linhas > 0) return;
  Aviso(temCupom ? "Número do COO do cupom não encontrado!" : "Número Pedido não encontrado!");
  pNumero->setFocus();
}

void TFormTroca::btnExportarClick() {
  // Only "SIM" saves: closing the box is no answer.
  if (!Confirma("Confirma a devolução dos itens?")) return;
  const Currency total = TotalDevolvido(pedido_.Item);
  // Stops when nothing is being returned, for example right after opening, when Item has no lines.
  if (total <= Currency()) return Aviso("Valor não pode ser menor 0(zero)!");
  // Offers the lines' total as the default answer; the operator may lower it. Cancelling gives no
  // value and leaves the screen open with nothing saved.
  const std::optional<std::string> resposta =
      Perguntar(this, "Informe o valor a ser devolvido", "Valor a ser devolvido",
                rtl::FormatFloat("###,###,##0.00", total.ToDouble()));
  if (!resposta) return;
  Currency valor;
  if (!Currency::TryParse(rtl::Trim(*resposta), valor) || valor <= Currency()) {
    Erro("Erro ao devolver venda: valor inválido");
    return;
  }
  // Both sides are rounded to cents because the total was offered that way. A total of 10.336 is
  // shown as 10.34; compared unrounded, accepting that very suggestion would be refused.
  if (valor.Round(2) > total.Round(2)) return Aviso("Valor não pode ser maior que o vendido!");
  // Code 0 stands for a return without a customer.
  const long long cliente = rtl::Trim(S(EditCliente->text())).empty() ? 0 : Numero(EditCliente);
  std::int64_t nota = 0;
  try {
    // Saves the rounded amount and returns the note's number, which the printing needs. A failure
    // here is shown and closes the screen as rejected, unlike an invalid amount, which leaves it
    // open.
    nota = GravarDevolucao(pedido_, cliente, valor.Round(2));
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao devolver venda: ") + e.what());
    reject();
    return;
  }
  // The return changes stock, so an open product list is reloaded. The module may not exist and
  // its query may be closed, hence both tests.
  if (registrations::dmCadastros && registrations::dmCadastros->Produtos.Active())
    registrations::dmCadastros->Produtos.Refresh();
  ImprimirNota(nota, valor.Round(2));
  accept();
}

// Runs after saving but before the screen closes, because customer, name and lines come from the
// boxes and from Item. The credit is the amount that was saved, which may be lower than the sum of
// the lines.
void TFormTroca::ImprimirNota(std::int64_t nota, Currency credito) {
  TDocumentoTroca troca;
  troca.Numero = nota;
  troca.CodigoCliente = S(EditCliente->text());
  troca.NomeCliente = S(NomeCliente->text());
  troca.Linhas = LinhasTroca(pedido_.Item);
  troca.ValorCredito = credito;
  troca.Data = rtl::TDateTime::Today();
  troca.Logo = dm_.vCaminhoLogo;
  report::TPreparedReport impresso = PrepararRelTroca(LerEmpresaDocumento(dm_), troca);
  // The report is a local passed by reference, so a replaced MostrarNota must finish with it
  // before returning.
  MostrarNota(impresso);
}

}  // namespace sales
