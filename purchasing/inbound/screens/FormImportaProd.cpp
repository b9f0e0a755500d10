/*
 * Lets the user tie the items of an imported note to registered products and adjust CFOP, cost,
 * quantity, margin and selling price before the carrier step. The items live in imp_.Prod, which
 * passo_ also works on; the table and the side editors are a view of them. Handlers that change
 * items follow one cycle: LerGrades copies the typed values into the records, passo_ works on
 * them, and Mostrar redraws from the records. Without LerGrades first, Mostrar would replace typed
 * cells with old values. FormShow prepares the items and fills the table before any of this.
 */
#include "purchasing/inbound/screens/FormImportaProd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "fuel/screens/FormNotaTanque.h"
#include "nfe/model/ValidadoresDFe.h"
#include "platform/db/ClientDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFile.h"
#include "platform/ui/FormWait.h"
#include "platform/ui/Seams.h"
#include "purchasing/inbound/screens/FormImportatransportadora.h"
#include "purchasing/inbound/screens/PecasTela.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/FormCadProdutoNew.h"
#include "registrations/screens/Formconsultapreco.h"

namespace purchasing {

namespace {

// The order is shared with the header labels in the constructor and the valores array in Mostrar,
// so a new column must go into all three at the same place. cColunas stays last because it serves
// as the count.
enum Coluna { cItem, cCodigo, cDescricao, cNCM, cCFOP, cUN, cPreco, cCusto, cQtd, cTotal, cProduto, cColunas };

// The caller must hand the new item to the table, which then owns it. Cells start out editable, so
// read-only ones have the flag removed.
QTableWidgetItem* Celula(const QString& texto, bool editavel) {
  auto* c = new QTableWidgetItem(texto);
  if (!editavel) c->setFlags(c->flags() & ~Qt::ItemIsEditable);
  return c;
}

QString Numero(double v, const char* mascara = "###,###,###0.000") {
  return QString::fromStdString(rtl::FormatFloat(mascara, v));
}

// A number typed as the grid shows it ("1.234,500").
double LerNumero(const QString& texto) {
  // The thousands dots must go before the comma becomes a dot, or the decimal point would be
  // removed too: "1.234,500" turns into "1234,500", then "1234.500", read as 1234.5. Text that is
  // no number gives 0.
  QString t = texto.trimmed();
  t.remove(QLatin1Char('.'));
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  return t.toDouble();
}

}  // namespace

// Only a reference to importacao is kept, here and in the call that creates passo_, so it must
// outlive the form. Both sides see the same records, and changes made by passo_ need no copying
// back.
TFormImportaProd::TFormImportaProd(core::Tdm& dm, TImportacaoNFe& importacao, QWidget* parent)
    : core::TFormPadrao(dm, parent), imp_(importacao),
      passo_(std::make_unique<TPassoProdutos>(dm.Conexao, importacao)) {
  core::TMoldura moldura =
      core::MontarMoldura(*this, "FormImportaProd", {1100, 640}, [this] { reject(); }, "SpeedButton1");
  setWindowTitle(QStringLiteral("Dados dos Produtos"));
  LabelTitulo = moldura.Titulo;
  QVBoxLayout* tela = core::CorpoDaMoldura(moldura);
  auto* corpo = new QHBoxLayout();
  gridItens = new QTableWidget(0, cColunas, this);
  gridItens->setObjectName(QStringLiteral("cxGridDBTableView1"));
  gridItens->setHorizontalHeaderLabels({QStringLiteral("Nº Item"), QStringLiteral("Cód. Prod."),
                                        QStringLiteral("Desc. Prod."), QStringLiteral("NCM"), QStringLiteral("CFOP"),
                                        QStringLiteral("UN"), QStringLiteral("Preço"), QStringLiteral("Custo"),
                                        QStringLiteral("Qtd"), QStringLiteral("Total Item"), QStringLiteral("Produto")});
  gridItens->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridItens->setSelectionMode(QAbstractItemView::SingleSelection);
  corpo->addWidget(gridItens, 1);
  auto* lado = new QVBoxLayout();
  btnCadastrar = Botao(this, "cxButton1", "Cadastrar Item", lado);
  btnAssociar = Botao(this, "btnAssociar", "Associar Item", lado);
  btnZerarCusto = Botao(this, "cxButton4", "Zerar Custo", lado);
  btnTanque = Botao(this, "btnTanque", "Informar Tanque", lado);
  auto* fator = new QFormLayout();
  cbxTipo = new QComboBox(this);
  cbxTipo->setObjectName(QStringLiteral("cbxTipo"));
  cbxTipo->addItems({QStringLiteral("1. MULTIPLICAÇÃO"), QStringLiteral("2. DIVISÃO"), QStringLiteral("3. SOMA"),
                     QStringLiteral("4. SUBTRAÇÃO")});
  // No operation is preselected; until the user picks one, FazerCalculo receives -1.
  cbxTipo->setCurrentIndex(-1);
  cxEditValor = new QDoubleSpinBox(this);
  cxEditValor->setObjectName(QStringLiteral("cxEditValor"));
  cxEditValor->setRange(0, 1e9);
  fator->addRow(QStringLiteral("Tipo"), cbxTipo);
  fator->addRow(QStringLiteral("Valor"), cxEditValor);
  lado->addWidget(new QLabel(QStringLiteral("Calcular Fator Manual"), this));
  lado->addLayout(fator);
  btnFazerCalculo = Botao(this, "AdvGlowButton3", "Fazer Calculo", lado);
  auto* preco = new QFormLayout();
  editMargem = new QDoubleSpinBox(this);
  editMargem->setObjectName(QStringLiteral("cxDBTextEdit7"));
  editMargem->setRange(-1e6, 1e6);
  editPrecoSugerido = new QDoubleSpinBox(this);
  editPrecoSugerido->setObjectName(QStringLiteral("cxDBTextEdit8"));
  editPrecoSugerido->setRange(0, 1e9);
  editPrecoSugerido->setDecimals(3);
  chkConfirmaPreco = new QCheckBox(QStringLiteral("Confirmar Preço"), this);
  chkConfirmaPreco->setObjectName(QStringLiteral("chkConfirmaPreco"));
  preco->addRow(QStringLiteral("Margem"), editMargem);
  preco->addRow(QStringLiteral("Preço Sugerido"), editPrecoSugerido);
  preco->addRow(QString(), chkConfirmaPreco);
  lado->addWidget(new QLabel(QStringLiteral("Composição do Preço"), this));
  lado->addLayout(preco);
  lado->addStretch();
  corpo->addLayout(lado);
  tela->addLayout(corpo, 1);
  lblTanques = new QLabel(this);
  lblTanques->setObjectName(QStringLiteral("lblTanques"));
  lblTanques->setWordWrap(true);
  lblTanques->setStyleSheet(QStringLiteral("color: #a00000;"));
  lblTanques->hide();
  tela->addWidget(lblTanques);
  auto* rodape = new QHBoxLayout();
  btnCancelarAssociacao = Botao(this, "cxButton2", "Cancelar Associação", rodape);
  btnVerCadastro = Botao(this, "AdvGlowButton1", "Ver Cadastro", rodape);
  btnCalcularFator = Botao(this, "AdvGlowButton2", "Calcular Fator", rodape);
  rodape->addStretch();
  btnVoltar = Botao(this, "btnVoltar", "Voltar", rodape);
  btnNext = Botao(this, "btnNext", "Avançar", rodape);
  tela->addLayout(rodape);

  connect(btnAssociar, &QPushButton::clicked, this, [this] { btnAssociarClick(); });
  connect(btnCadastrar, &QPushButton::clicked, this, [this] { cxButton1Click(); });
  connect(btnCancelarAssociacao, &QPushButton::clicked, this, [this] { cxButton2Click(); });
  connect(btnCalcularFator, &QPushButton::clicked, this, [this] { AdvGlowButton2Click(); });
  connect(btnFazerCalculo, &QPushButton::clicked, this, [this] { AdvGlowButton3Click(); });
  connect(btnZerarCusto, &QPushButton::clicked, this, [this] { cxButton4Click(); });
  connect(btnTanque, &QPushButton::clicked, this, [this] { btnTanqueClick(); });
  connect(btnVerCadastro, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(); });
  connect(btnVoltar, &QPushButton::clicked, this, [this] { reject(); });
  connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
  // The side editors show one item at a time, so the values of the row being left are stored
  // before Mostrar loads those of the new row. anterior is -1 when there was no row before. The
  // mostrando_ test ignores the selection changes Mostrar makes itself, which would otherwise call
  // it again and store half-loaded editors.
  connect(gridItens, &QTableWidget::currentCellChanged, this, [this](int, int, int anterior, int) {
    if (mostrando_) return;
    if (anterior >= 0 && static_cast<std::size_t>(anterior) < imp_.Prod.size()) {
      TProdImportacao& p = imp_.Prod[anterior];
      p.MARGEM = editMargem->value();
      p.valor_venda = editPrecoSugerido->value();
      p.flag_altera = chkConfirmaPreco->isChecked() ? "S" : "N";
    }
    Mostrar();
  });
  // Margin and suggested price determine each other: finishing one recalculates the other.
  // editingFinished comes from the user's editing and not from setValue, so the redraw in Mostrar
  // does not set off the opposite calculation.
  connect(editMargem, &QDoubleSpinBox::editingFinished, this, [this] {
    if (ItemAtual() >= imp_.Prod.size()) return;
    imp_.Prod[ItemAtual()].MARGEM = editMargem->value();
    passo_->RecalcularPrecoSugerido(ItemAtual());
    Mostrar();
  });
  connect(editPrecoSugerido, &QDoubleSpinBox::editingFinished, this, [this] {
    if (ItemAtual() >= imp_.Prod.size()) return;
    imp_.Prod[ItemAtual()].valor_venda = editPrecoSugerido->value();
    passo_->RecalcularMargem(ItemAtual());
    Mostrar();
  });

  // The chosen row belongs to the query of the dialog, so its values are taken into a TEscolha
  // before consulta is destroyed. Accepting with an empty list counts as no choice.
  EscolherProduto = [this](QWidget* pai) -> std::optional<TEscolha> {
    registrations::TFormconsultapreco consulta(dm_, pai);
    consulta.FConfirma = true;
    if (ui::ShowModal(consulta) != QDialog::Accepted || consulta.sqlp().IsEmpty()) return std::nullopt;
    db::TQuery& linha = consulta.sqlp();
    return TEscolha{static_cast<int>(linha.FieldByName("ID").AsInteger()), linha.FieldByName("ID_GRADE").AsString(),
                    linha.FieldByName("DESC_GRADE").AsString()};
  };
  // The result of the dialog is not what decides: UltimoID does, and while it is empty there is no
  // product to associate. The item's GTIN, NCM and description are handed over before the screen
  // opens.
  CadastrarProduto = [this](QWidget* pai, const TProdImportacao& item) -> std::optional<int> {
    if (!registrations::dmCadastros) return std::nullopt;
    registrations::TFormCadProdutoNew cadastro(dm_, *registrations::dmCadastros, pai);
    cadastro.TNota = "S";
    cadastro.vEAN = nfe::GTINDoItem(item.cEAN);
    cadastro.vNCM = item.NCM;
    cadastro.vDESCRICAO = item.xProd;
    ui::ShowModal(cadastro);
    if (!cadastro.UltimoID) return std::nullopt;
    return static_cast<int>(*cadastro.UltimoID);
  };
  VerCadastro = [this](QWidget* pai, int produto) {
    if (!registrations::dmCadastros) return;
    registrations::TFormCadProdutoNew cadastro(dm_, *registrations::dmCadastros, pai);
    cadastro.cbxPesquisa->setCurrentIndex(1);  // "Cód."
    cadastro.EditPesquisa->setText(QString::number(produto));
    cadastro.btnPesquisaClick();
    cadastro.TNotaRef = "S";  // opens that product for editing
    ui::ShowModal(cadastro);
  };
  InformarVolumes = [this](QWidget* pai, db::TClientDataSet& tanques) {
    fuel::AbrirNotaTanque(dm_, pai, tanques);
  };
  // The carrier screen works on the same import and takes over the cost setting, so both steps
  // follow the same rule. Its result tells btnNextClick whether to close this form.
  AbrirTransportadora = [this](QWidget* pai) {
    TFormImportatransportadora transportadora(dm_, imp_, pai);
    transportadora.NaoAtualizaCusto = passo_->NaoAtualizaCusto;
    return ui::ShowModal(transportadora);
  };
  // A missing key reads as "N", so the flag is set only where the file says exactly "S".
  passo_->NaoAtualizaCusto =
      rtl::TIniFile(dm.ArquivoParams()).ReadString("CONFIG", "NAOIMPORTACUSTO", "N") == "S";
}

TFormImportaProd::~TFormImportaProd() = default;

// With no row selected this answers 0, which is a valid index only if there are items. Callers
// therefore test for an empty Prod, or compare the result with its size, before indexing.
std::size_t TFormImportaProd::ItemAtual() const {
  const int linha = gridItens->currentRow();
  return linha < 0 ? 0 : static_cast<std::size_t>(linha);
}

// The tank button's visibility is settled before Mostrar because the tank warning depends on it.
// The wait window lives inside the try block, so it is gone before Falha opens a message. Mostrar
// runs even after a failure, showing whatever items are there.
void TFormImportaProd::FormShow() {
  core::TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  const bool posto = dm_.Conexao.ExecScalar("SELECT MIN(RAMO) FROM CONTRIBUINTE").AsInteger() == 2;
  btnTanque->setVisible(posto);
  try {
    ui::WaitWindow espera(QStringLiteral("Carregando Itens da Nota..."));
    passo_->Preparar();
  } catch (const std::exception& e) {
    Falha(e);
  }
  Mostrar();
}

void TFormImportaProd::Mostrar() {
  mostrando_ = true;
  // Read before the row count changes, since removing rows can move the selection.
  const int atual = gridItens->currentRow();
  gridItens->setRowCount(static_cast<int>(imp_.Prod.size()));
  for (std::size_t i = 0; i < imp_.Prod.size(); ++i) {
    const TProdImportacao& p = imp_.Prod[i];
    const int r = static_cast<int>(i);
    const QString produto = p.TPRODUTO > 0 ? QString::number(p.TPRODUTO) : QString();
    // A missing cost is shown as a blank cell and not as zero; LerGrades relies on that difference
    // to restore TemCusto.
    const QString valores[cColunas] = {QString::number(p.nItem), QString::fromStdString(p.cProd),
                                       QString::fromStdString(p.xProd), QString::fromStdString(p.NCM),
                                       QString::fromStdString(p.CFOP), QString::fromStdString(p.uCom),
                                       Numero(p.vUnCom), p.TemCusto ? Numero(p.NCUSTOUNITARIO) : QString(),
                                       Numero(p.qtdEntrada), Numero(p.vProd, "###,###,##0.00"), produto};
    for (int c = 0; c < cColunas; ++c) {
      QTableWidgetItem* celula = Celula(valores[c], c == cCFOP || c == cCusto || c == cQtd);
      // No product yet: yellow; a price other than the last purchase's: red text.
      if (p.TPRODUTO <= 0) {
        celula->setBackground(QColor(255, 255, 0));
        celula->setForeground(Qt::black);
      }
      // Comes after the black text of an item without product, so an item in both situations ends
      // up red on yellow.
      if (p.flag_preco == "S") celula->setForeground(Qt::red);
      gridItens->setItem(r, c, celula);
    }
  }
  // Keeps the user on the same row, limited to the rows that exist: row 7 of a list now holding 5
  // becomes row 4, and no selection becomes row 0.
  if (!imp_.Prod.empty()) gridItens->setCurrentCell(atual < 0 ? 0 : std::min(atual, gridItens->rowCount() - 1), 0);
  if (ItemAtual() < imp_.Prod.size()) {
    const TProdImportacao& p = imp_.Prod[ItemAtual()];
    editMargem->setValue(p.MARGEM);
    editPrecoSugerido->setValue(p.valor_venda);
    chkConfirmaPreco->setChecked(p.flag_altera == "S");
  }
  // isVisibleTo asks whether the button would show once the form does. isVisible would be false
  // while the form is still hidden, and the warning would be missed.
  const std::string aviso = btnTanque->isVisibleTo(this) ? passo_->AvisoTanquesSemBico() : std::string();
  lblTanques->setText(QString::fromStdString(aviso));
  lblTanques->setVisible(!aviso.empty());
  mostrando_ = false;
}

// What the user typed in the grids goes back into the records.
void TFormImportaProd::LerGrades() {
  // Each record needs its row of cells already in the table, because item() returns null for a
  // cell never set. Mostrar must therefore have run since Prod last changed size.
  for (std::size_t i = 0; i < imp_.Prod.size(); ++i) {
    TProdImportacao& p = imp_.Prod[i];
    const int r = static_cast<int>(i);
    p.CFOP = gridItens->item(r, cCFOP)->text().trimmed().toStdString();
    const QString custo = gridItens->item(r, cCusto)->text();
    // Blank means no cost, while a typed 0 is a cost of zero; TemCusto keeps the two apart.
    if (custo.trimmed().isEmpty()) {
      p.TemCusto = false;
      p.NCUSTOUNITARIO = 0;
    } else {
      p.TemCusto = true;
      p.NCUSTOUNITARIO = LerNumero(custo);
    }
    p.qtdEntrada = LerNumero(gridItens->item(r, cQtd)->text());
  }
  // These three values have no column in the table, so they are collected for the current item
  // alone; those of other items were stored when their row was left.
  if (ItemAtual() < imp_.Prod.size()) {
    TProdImportacao& p = imp_.Prod[ItemAtual()];
    p.MARGEM = editMargem->value();
    p.valor_venda = editPrecoSugerido->value();
    p.flag_altera = chkConfirmaPreco->isChecked() ? "S" : "N";
  }
}

void TFormImportaProd::Falha(const std::exception& e, bool aviso) {
  core::TExec::ShowMess(e.what(), aviso ? "Aviso" : "Erro", {"OK"}, aviso ? core::MessAviso : core::MessError);
}

// An item that already has a product is refused; its association has to be cancelled before
// another is chosen. Giving up the choice returns without a redraw, and the typed values are
// already in the records.
void TFormImportaProd::btnAssociarClick() {
  if (imp_.Prod.empty()) return;
  LerGrades();
  if (imp_.Prod[ItemAtual()].TPRODUTO > 0) {
    core::TExec::ShowMess("Produto já associado.", "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  const std::optional<TEscolha> escolha = EscolherProduto(this);
  if (!escolha) return;
  try {
    passo_->Associar(ItemAtual(), escolha->produto, escolha->grade, escolha->descricaoGrade);
  } catch (const std::exception& e) {
    Falha(e);
  }
  Mostrar();
}

void TFormImportaProd::cxButton1Click() {
  if (imp_.Prod.empty()) return;
  LerGrades();
  const TProdImportacao& item = imp_.Prod[ItemAtual()];
  if (item.TPRODUTO > 0) {
    core::TExec::ShowMess("Produto Já Cadastrado", "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  // MIN always returns one row: null when no product has this description, otherwise the lowest
  // ID, which the message shows. Upper case on both sides makes "Parafuso" match "PARAFUSO".
  const rtl::Variant igual =
      dm_.Conexao.ExecScalar("SELECT MIN(ID) FROM PRODUTOS WHERE UPPER(DESCRICAO) = UPPER(:D)", {{"D", item.xProd}});
  if (!igual.IsNull()) {
    core::TExec::ShowMess("Já Existe um Produto Com a Mesma Descrição, Cód. do Produto " + igual.AsString(), "Aviso",
                          {"OK"}, core::MessAviso);
    return;
  }
  // Only a product saved on the registration screen is associated.
  const std::optional<int> novo = CadastrarProduto(this, item);
  if (!novo) return;
  try {
    passo_->Associar(ItemAtual(), *novo);
  } catch (const std::exception& e) {
    Falha(e);
  }
  // Moves on to the next item without product. The search starts at the current row, so after a
  // failed association the selection stays put, and it does not wrap: with items 1 and 4 pending,
  // finishing item 2 leads to 4.
  for (std::size_t i = ItemAtual(); i < imp_.Prod.size(); ++i)
    if (imp_.Prod[i].TPRODUTO <= 0) {
      gridItens->setCurrentCell(static_cast<int>(i), 0);
      break;
    }
  Mostrar();
}

void TFormImportaProd::cxButton2Click() {
  if (imp_.Prod.empty()) return;
  // The answer is the position of the button, so anything but 0, SIM, leaves the association
  // alone.
  if (core::TExec::ShowMess("Confirma o cancelamento da associação?", "Confirmação", {"SIM", "NÃO"},
                            core::MessPergunta) != 0)
    return;
  LerGrades();
  passo_->CancelarAssociacao(ItemAtual());
  Mostrar();
}

void TFormImportaProd::AdvGlowButton2Click() {
  if (imp_.Prod.empty()) return;
  LerGrades();
  try {
    passo_->CalcularFator(ItemAtual());
  } catch (const std::exception& e) {
    Falha(e);
  }
  Mostrar();
}

// On failure the focus goes to the operation box if nothing is chosen there, otherwise to the
// value, so the user returns from the message to the field to correct. The redraw follows in
// either case.
void TFormImportaProd::AdvGlowButton3Click() {
  if (imp_.Prod.empty()) return;
  LerGrades();
  try {
    passo_->FazerCalculo(ItemAtual(), cbxTipo->currentIndex(), cxEditValor->value());
  } catch (const std::exception& e) {
    (cbxTipo->currentIndex() < 0 ? static_cast<QWidget*>(cbxTipo) : cxEditValor)->setFocus();
    Falha(e);
  }
  Mostrar();
}

// No item index is passed, unlike the other calculations, so the selected row plays no part. An
// empty list needs no test here, as LerGrades then has nothing to read.
void TFormImportaProd::cxButton4Click() {
  LerGrades();
  passo_->ZerarCusto();
  Mostrar();
}

// InformarTanques comes before the copy below so that the dialog receives the tank rows as it
// leaves them. They travel through a temporary dataset and are read back once the dialog returns.
void TFormImportaProd::btnTanqueClick() {
  LerGrades();
  passo_->InformarTanques();
  // The volumes dialog edits the note's tank rows in a list of its own kind.
  db::TClientDataSet tanques("cdsTanque");
  // The fields must be defined before the first Append, since the loop looks them up by name.
  fuel::TFormNotaTanque::DefinirCdsTanque(tanques);
  for (const TTanqueImportacao& t : imp_.Tanque) {
    tanques.Append();
    tanques.FieldByName("NRTANQUE").SetAsString(t.NRTANQUE);
    tanques.FieldByName("QTD").SetAsFloat(t.QTD);
    tanques.FieldByName("CUSTO").SetAsFloat(t.CUSTO);
    tanques.FieldByName("DATA").SetAsDateTime(t.DATA);
    tanques.Post();
  }
  InformarVolumes(this, tanques);
  // A row still being typed when the dialog closed is dropped, so the loop below takes in posted
  // rows alone.
  if (tanques.State() != db::TDataSetState::Browse) tanques.Cancel();
  // The list is rebuilt and not merged, so rows deleted in the dialog disappear here too.
  imp_.Tanque.clear();
  for (tanques.First(); !tanques.Eof(); tanques.Next())
    imp_.Tanque.push_back({tanques.FieldByName("NRTANQUE").AsString(), tanques.FieldByName("QTD").AsFloat(),
                           tanques.FieldByName("SALDO").AsFloat(), tanques.FieldByName("CUSTO").AsFloat(),
                           tanques.FieldByName("DATA").AsDateTime()});
  Mostrar();
}

// An empty list counts as product 0 and gets the same message as an item without product.
void TFormImportaProd::AdvGlowButton1Click() {
  LerGrades();
  const int produto = ItemAtual() < imp_.Prod.size() ? imp_.Prod[ItemAtual()].TPRODUTO : 0;
  if (produto <= 0) {
    core::TExec::ShowMess("Não há Produto Associado, Favor Faça o Cadastro ou Associação.", "Aviso", {"OK"},
                          core::MessAviso);
    return;
  }
  VerCadastro(this, produto);
  Mostrar();
}

// Avancar has to accept the items before the carrier screen opens. If it raises EImportacao, the
// item named by ItemComFalha is selected first, so the message appears over the row it concerns,
// and the form stays open. It also stays open when the carrier screen is not accepted, which lets
// the user come back and change items.
void TFormImportaProd::btnNextClick() {
  LerGrades();
  try {
    passo_->Avancar();
  } catch (const EImportacao& e) {
    gridItens->setCurrentCell(static_cast<int>(passo_->ItemComFalha()), 0);
    Falha(e);
    return;
  }
  if (AbrirTransportadora(this) == QDialog::Accepted) accept();
}

}  // namespace purchasing
