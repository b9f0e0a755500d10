/*
 * Edits products straight in a grid, narrowed by group, sub-group and description, and sets stock
 * by bar code. The rows come from cad_.ProdutosRapida, which belongs to the data module and
 * outlives the form. FormShow hangs handlers on that table and FormClose takes them off again,
 * since they point to this form. A post from the grid, EditBarrasKeyPress or AtribuirEAN passes
 * through OnPostWritten, where the tanks follow the stock, and then through AfterPost, which shows
 * the notice kept in avisoTanques_.
 */
#include "purchasing/stock/screens/FormDigitaRapida.h"

#include <QComboBox>
#include <QGridLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <utility>

#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/db/Dialect.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/InputQuery.h"
#include "registrations/EstoqueProduto.h"
#include "purchasing/stock/screens/PecasEstoque.h"
#include "registrations/dmCadastros.h"

namespace purchasing {

namespace {

constexpr int kTeclaF2 = 113;

void Aviso(const char* texto) { core::TExec::ShowMess(texto, "Aviso", {"OK"}, core::MessAviso); }

QComboBox* NovaEscolha(QWidget* pai, const char* nome) {
  auto* escolha = new QComboBox(pai);
  escolha->setObjectName(QString::fromUtf8(nome));
  return escolha;
}

}  // namespace

TFormDigitaRapida::TFormDigitaRapida(core::Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent)
    : TFormPadrao(dm, parent), cad_(cad) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormDigitaRapida", {1100, 640}, [this] { reject(); },
                                                     "SpeedButton1");
  setWindowTitle(QString::fromUtf8("Digitação Rápida de Produto"));
  LabelTitulo = moldura.Titulo;
  // The body keeps the other screens' margins (the frame is flush with its edge).
  auto* corpo = new QVBoxLayout();
  corpo->setContentsMargins(10, 8, 10, 10);
  corpo->setSpacing(8);
  moldura.Layout->addLayout(corpo, 1);
  cbxGrupoGeral = NovaEscolha(this, "cbxGrupoGeral");
  cbxGrupo = NovaEscolha(this, "cbxGrupo");
  eDITprODUTO = NovoTexto(this, "eDITprODUTO");
  EditBarras = NovoTexto(this, "EditBarras");
  auto* campos = new QGridLayout();
  const std::pair<const char*, QWidget*> rotulos[] = {{"Grupo", cbxGrupoGeral},
                                                      {"Sub-Grupo", cbxGrupo},
                                                      {"Descriçâo(Pressiona F2 para cadastrar EAN)", eDITprODUTO},
                                                      {"Código de Barras", EditBarras}};
  int coluna = 0;
  // Captions go in row 0 and fields in row 1; coluna advances after the field is placed, so both
  // share a column.
  for (const auto& [rotulo, campo] : rotulos) {
    campos->addWidget(NovoRotulo(this, rotulo), 0, coluna);
    campos->addWidget(campo, 1, coluna++);
  }
  corpo->addLayout(campos);

  auto* modelo = new ui::TDataSetModel(&Produtos(), this);
  // ID is left out, so the product's key can be seen but not edited.
  modelo->SetEditableFields({"EAN", "DESCRICAO", "ID_GRUPO_GERAL", "ID_GRUPO", "VALOR_VENDA", "VALOR_CUSTO", "ESTOQUE",
                             "QTD_DEPOSITO", "QTD_REPOSICAO", "INATIVO", "NCM", "CODIGO_CEST"});
  GridProdutos = new core::TGridDados(modelo, "GridProdutos", this);
  PermitirEdicao(*GridProdutos);
  corpo->addWidget(GridProdutos, 1);

  // The table is queried again at each change of the text.
  connect(eDITprODUTO, &QLineEdit::textChanged, this, &TFormDigitaRapida::eDITprODUTOChange);
  // activated reports a choice made by the user, so filling the boxes from code starts no query.
  // The sub-groups are reloaded before the query because its condition reads the current entry of
  // cbxGrupo.
  connect(cbxGrupoGeral, &QComboBox::activated, this, [this] {
    CarregarSubGrupos(dm_, cbxGrupoGeral, cbxGrupo);
    eDITprODUTOChange();
  });
  connect(cbxGrupo, &QComboBox::activated, this, &TFormDigitaRapida::eDITprODUTOChange);
  connect(EditBarras, &QLineEdit::returnPressed, this, &TFormDigitaRapida::EditBarrasKeyPress);
  // finished follows both accept and reject.
  connect(this, &QDialog::finished, this, [this] { FormClose(); });
}

// Covers a form destroyed without having finished: its handlers would otherwise stay on the shared
// table and point to a dead object.
TFormDigitaRapida::~TFormDigitaRapida() { FormClose(); }

db::TTable& TFormDigitaRapida::Produtos() { return cad_.ProdutosRapida; }

void TFormDigitaRapida::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  // Arms FormClose again, so that a form shown a second time is also cleaned up.
  fechado_ = false;
  CarregarGrupos(dm_, cbxGrupoGeral);
  CarregarSubGrupos(dm_, cbxGrupoGeral, cbxGrupo);
  Produtos().Close();
  // Within the row's write: a failure of the tank's move leaves the stock as it was.
  Produtos().OnPostWritten = [this](db::TDataSet&) { AcompanharTanques(Produtos()); };
  // The notice waits until the post is over, because a modal message inside the write would hold
  // it open until answered. std::exchange empties the text before showing it, so one notice
  // appears once.
  Produtos().AfterPost = [this](db::TDataSet&) {
    if (avisoTanques_.empty()) return;
    const std::string aviso = std::exchange(avisoTanques_, {});
    core::TExec::ShowMess(aviso, "Aviso", {"OK"}, core::MessAviso);
  };
  Produtos().Open();
  // Prices and costs as money (a fuel's with its third decimal), stocks
  // without trailing zeros.
  for (const char* preco : {"VALOR_VENDA", "VALOR_CUSTO"}) Produtos().FieldByName(preco).DisplayFormat = "###,###,##0.00#";
  for (const char* estoque : {"ESTOQUE", "QTD_DEPOSITO", "QTD_REPOSICAO"})
    Produtos().FieldByName(estoque).DisplayFormat = "###,###,##0.###";
  GridProdutos->DefinirColunas({{"ID", "Cód.", 6},
                                {"EAN", "Cód. Barras", 14},
                                {"DESCRICAO", "Descrição", 40},
                                {"ID_GRUPO_GERAL", "ID Grupo", 6},
                                {"ID_GRUPO", "ID Sub Grupo", 6},
                                {"VALOR_VENDA", "Preço Venda", 10},
                                {"VALOR_CUSTO", "Vlr. Custo", 10},
                                {"ESTOQUE", "Estoque Loja", 10},
                                {"QTD_DEPOSITO", "Estoque Depósito", 10},
                                {"QTD_REPOSICAO", "Reposição", 8},
                                {"INATIVO", "Inativar", 4},
                                {"NCM", "NCM", 10},
                                {"CODIGO_CEST", "CEST", 10}});
}

// Hands over the stock before and after the edit: a change from 100 to 80 passes 100 and 80. The
// result replaces any earlier notice, and an empty one keeps AfterPost silent.
void TFormDigitaRapida::AcompanharTanques(db::TTable& produtos) {
  const db::TField& estoque = produtos.FieldByName("ESTOQUE");
  avisoTanques_ = registrations::AcompanharTanques(dm_.Conexao, produtos.FieldByName("ID").AsInteger(),
                                                   estoque.OldValue().AsFloat(), estoque.AsFloat());
}

// The condition grows with the choices made: a group without a sub-group adds ID_GRUPO_GERAL
// alone, and a box entry without data adds nothing. A parameter is bound under the same test that
// added it to the text, so text and parameters must change together.
void TFormDigitaRapida::eDITprODUTOChange() {
  db::TTable& produtos = Produtos();
  std::string condicao = "UPPER(DESCRICAO) LIKE :DESCRICAO" + std::string(db::Dialect::LikeEscape);
  const QVariant grupo = cbxGrupoGeral->currentData(), subGrupo = cbxGrupo->currentData();
  if (grupo.isValid()) condicao += " AND ID_GRUPO_GERAL = :ID_GRUPO_GERAL";
  if (subGrupo.isValid()) condicao += " AND ID_GRUPO = :ID_GRUPO";
  produtos.Close();
  // The new condition is set before the binding because it brings in the parameters named below.
  produtos.SetFilterSQL(condicao);
  produtos.ParamByName("DESCRICAO").SetAsString(db::Dialect::LikeContains(rtl::UpperCase(Texto(eDITprODUTO))));
  if (grupo.isValid()) produtos.ParamByName("ID_GRUPO_GERAL").SetAsInteger(grupo.toLongLong());
  if (subGrupo.isValid()) produtos.ParamByName("ID_GRUPO").SetAsInteger(subGrupo.toLongLong());
  produtos.Open();
}

void TFormDigitaRapida::EditBarrasKeyPress() {
  db::TTable& produtos = Produtos();
  if (produtos.OrderBy() != "EAN") {
    // From the first bar-code search on, for the rest of the run.
    produtos.SetOrderBy("EAN");
    // The new order takes effect when the table is opened again.
    produtos.Close();
    produtos.Open();
  }
  const std::string codigo = rtl::Trim(Texto(EditBarras));
  produtos.DisableControls();
  // An empty code is refused before the search, since it could match a product without a bar code.
  // The controls are off so that the grid does not follow the search.
  const bool achado = !codigo.empty() && produtos.Locate("EAN", {rtl::Variant(codigo)}, {.CaseInsensitive = true});
  produtos.EnableControls();
  if (!achado) {
    Aviso("código não encontrado.");
    EditBarras->selectAll();
    return;
  }
  QString resposta;
  if (!ui::InputQuery(QStringLiteral("Informe a qtd do estoque"), QStringLiteral("Informe a quantidade"), resposta,
                      this)) {
    EditBarras->selectAll();
    return;
  }
  // Text that is not a number becomes -1 and is refused together with negative quantities; 0 is
  // accepted as a stock.
  const double quantidade = rtl::StrToFloatDef(rtl::Trim(resposta.toStdString()), -1);
  if (quantidade < 0) {
    Aviso("Quantidade inválida");
    EditBarras->selectAll();
    return;
  }
  produtos.Edit();
  // The answer replaces the stock and is not added to it: 5 typed over 12 leaves 5, and
  // AcompanharTanques gets 12 and 5.
  produtos.FieldByName("ESTOQUE").SetAsFloat(quantidade);
  produtos.Post();
  EditBarras->clear();
}

void TFormDigitaRapida::AtribuirEAN() {
  QString ean;
  if (!ui::InputQuery(QStringLiteral("Digite o EAN"), QStringLiteral("Digite o EAN"), ean, this)) {
    eDITprODUTO->selectAll();
    return;
  }
  db::TTable& produtos = Produtos();
  // The EAN goes to the current row, so there must be one, and its ID must be above zero.
  if (!produtos.Active() || produtos.IsEmpty() || produtos.FieldByName("ID").AsInteger() <= 0) return;
  produtos.Edit();
  produtos.FieldByName("EAN").SetAsString(ean.toStdString());
  produtos.Post();
  eDITprODUTO->setFocus();
  eDITprODUTO->selectAll();
}

void TFormDigitaRapida::FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) {
  // The base form sees the key first, and a key it has handled goes no further.
  TFormPadrao::FormKeyDown(Key, Shift, Handled);
  if (Handled || Key != kTeclaF2) return;
  // Marked before the input box opens, so F2 counts as used even when the user cancels.
  Handled = true;
  AtribuirEAN();
}

// Reached from finished and from the destructor; fechado_ turns the second call into nothing.
void TFormDigitaRapida::FormClose() {
  if (fechado_) return;
  fechado_ = true;
  db::TTable& produtos = Produtos();
  // The table is closed while its handlers are still set, and they are removed afterwards.
  // Clearing the condition keeps this form's search from narrowing the next use of the shared
  // table.
  produtos.Close();
  produtos.OnPostWritten = nullptr;
  produtos.AfterPost = nullptr;
  produtos.SetFilterSQL("");
  // Produtos is a separate data set, so it has to read again to show the edits made here.
  if (cad_.Produtos.Active()) cad_.Produtos.Refresh();
}

}  // namespace purchasing
