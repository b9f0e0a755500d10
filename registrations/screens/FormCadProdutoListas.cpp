// The lists below a stored product on the product screen: variants,
// components, supplier codes, spec-sheet values, applications, similar
// products and stock movements. Each change is written at once.
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Controles.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/InputQuery.h"
#include "platform/ui/Seams.h"
#include "registrations/EstoqueProduto.h"
#include "registrations/ProdutoCadastro.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/FormCadProdutoNew.h"
#include "registrations/screens/FormCadRegistros.h"
#include "registrations/screens/FormIncluirAplic.h"

namespace registrations {

namespace {

// The parts of one list page that the builder goes on filling: the tab's widget, its group box,
// the form rows for editors and the row for buttons. The grid is not held here, because it is
// appended to the layout of Pagina afterwards.
struct TPaginaLista {
  QWidget* Pagina;
  QGroupBox* Painel;
  QFormLayout* Campos;
  QHBoxLayout* Botoes;
};

// Builds the page with an empty panel at the top. The caller then adds editors and buttons,
// appends the grid below the panel and only at the end puts the page in the tab widget with
// addTab. The widgets are parented to pc or to the page, so Qt frees them with it.
TPaginaLista NovaPaginaLista(QTabWidget* pc, const char* nome, const QString& titulo) {
  TPaginaLista p;
  p.Pagina = new QWidget(pc);
  p.Pagina->setObjectName(nome);
  auto* layout = new QVBoxLayout(p.Pagina);
  p.Painel = new QGroupBox(titulo, p.Pagina);
  // The panel's object name comes from the page's: "TabGrade" gives "pnlTabGrade".
  p.Painel->setObjectName(QStringLiteral("pnl") + nome);
  auto* painel = new QVBoxLayout(p.Painel);
  p.Campos = new QFormLayout();
  painel->addLayout(p.Campos);
  p.Botoes = new QHBoxLayout();
  painel->addLayout(p.Botoes);
  layout->addWidget(p.Painel);
  return p;
}

}  // namespace

// Builds the seven list pages, binds their grids to the module's queries and connects the
// row-moved handlers. No query is opened here; AbrirListas does that once a product is stored.
// addTab appends, so the order of these blocks sets the tab positions, and AbrirListas compares
// the current position with TabGrade: moving a block means checking those constants.
void TFormCadProdutoNew::NovasPaginasListas() {
  // The model keeps a pointer to the query, which belongs to the module and has to outlive this
  // screen. The grid goes into the layout pai already has, so pai must be a page made by
  // NovaPaginaLista.
  auto grade = [this](db::TQuery& lista, const char* nome, QWidget* pai) {
    auto* g = new core::TGridDados(new ui::TDataSetModel(&lista, this), nome, pai);
    pai->layout()->addWidget(g);
    return g;
  };
  // Takes a pointer to a member function without arguments; the lambda drops the checked flag that
  // clicked carries and calls the method on this screen.
  auto botao = [this](TPaginaLista& p, const QString& caption, const char* nome, void (TFormCadProdutoNew::*acao)()) {
    auto* b = new QPushButton(caption, p.Painel);
    b->setObjectName(nome);
    connect(b, &QPushButton::clicked, this, [this, acao] { (this->*acao)(); });
    p.Botoes->addWidget(b);
    return b;
  };
  // Adds a labelled editor to the panel. A negative decimais, the default, makes a text editor,
  // and zero or more a decimal one: the price row passes 3, while the description row passes
  // nothing and gets text.
  auto linha = [](TPaginaLista& p, const QString& rotulo, const char* nome, int decimais = -1) {
    QLineEdit* edit = decimais < 0 ? NovoTexto(p.Painel, true) : NovoDecimal(p.Painel, decimais);
    edit->setObjectName(nome);
    p.Campos->addRow(rotulo, edit);
    return edit;
  };

  TPaginaLista g = NovaPaginaLista(pcProduto, "TabGrade", QStringLiteral("Dados da Grade"));
  pnlGrade = g.Painel;
  EditCodGrade = linha(g, QStringLiteral("Cód. Grade"), "EditCodGrade");
  // The code is the key GradeEditar updates by. It comes from the grid's current row, and a typed
  // one would point the update at another variant.
  ui::SomenteLeitura(EditCodGrade);
  EditDescGrade = linha(g, QStringLiteral("Descrição"), "EditDescGrade");
  EditPrecoGrade = linha(g, QStringLiteral("Preço"), "EditPrecoGrade", 3);
  EditEANGrade = linha(g, QStringLiteral("EAN"), "EditEANGrade");
  // A profile with "Não altera estoque" sees a variant's quantities and cannot type them.
  EditEstoqueGrade = linha(g, QStringLiteral("Estoque"), "EditEstoqueGrade", 3);
  EditDepositoGrade = linha(g, QString::fromUtf8("Depósito"), "EditDepositoGrade", 3);
  // The lock is read once, while the page is built, so estoqueTravado_ must be set before this
  // method runs. EstoqueDaGrade tests it again when saving and then leaves both columns out of the
  // statement.
  for (QLineEdit* estoque : {EditEstoqueGrade, EditDepositoGrade}) estoque->setEnabled(!estoqueTravado_);
  botao(g, QStringLiteral("Inserir"), "btnGradeInserir", &TFormCadProdutoNew::GradeInserir);
  botao(g, QStringLiteral("Editar"), "btnGradeEditar", &TFormCadProdutoNew::GradeEditar);
  botao(g, QStringLiteral("Deletar"), "btnGradeDeletar", &TFormCadProdutoNew::GradeDeletar);
  GridGrade = grade(cad_.qryProdGrade, "GridGrade", g.Pagina);
  // These field names have to match the columns of the variant SELECT in AbrirListas; a column
  // added to the grid must be added there too.
  GridGrade->DefinirColunas({{"ID_GRADE", "Cód. Grade", 16}, {"DESCRICAO", "Descrição", 30},
                             {"GRADE_BARRAS", "Cód. Barras", 16}, {"VALOR", "Preço", 10},
                             {"ESTOQUE", "Loja", 8}, {"DEPOSITO", "Depósito", 8}, {"AVARIA", "Avaria", 8}});
  pcProduto->addTab(g.Pagina, QStringLiteral("GRADE"));

  TPaginaLista c = NovaPaginaLista(pcProduto, "Tabcomposicao", QString::fromUtf8("Dados da Composição"));
  pnlComposicao = c.Painel;
  EditCodComp = linha(c, QStringLiteral("Cód. Prod"), "EditCodComp");
  EditDescComp = linha(c, QStringLiteral("Descrição"), "EditDescComp");
  // The component is chosen in the search of CompInserir and cannot be swapped by typing; only the
  // quantity below can be edited.
  ui::SomenteLeitura(EditCodComp);
  ui::SomenteLeitura(EditDescComp);
  EditQtdComp = linha(c, QStringLiteral("Quantidade"), "EditQtdComp", 3);
  botao(c, QStringLiteral("Inserir"), "btnCompInserir", &TFormCadProdutoNew::CompInserir);
  botao(c, QStringLiteral("Editar"), "btnCompEditar", &TFormCadProdutoNew::CompEditar);
  botao(c, QStringLiteral("Deletar"), "btnCompDeletar", &TFormCadProdutoNew::CompDeletar);
  GridComp = grade(cad_.qryProdComp, "GridComp", c.Pagina);
  pcProduto->addTab(c.Pagina, QString::fromUtf8("COMPOSIÇÃO"));

  TPaginaLista f = NovaPaginaLista(pcProduto, "TabFicha", QStringLiteral("Dados da Ficha"));
  pnlFicha = f.Painel;
  EditCampoFicha = linha(f, QStringLiteral("Campo"), "EditCampoFicha");
  EditValorFicha = linha(f, QStringLiteral("Valor"), "EditValorFicha");
  botao(f, QStringLiteral("Inserir"), "btnFichaInserir", &TFormCadProdutoNew::FichaInserir);
  botao(f, QStringLiteral("Deletar"), "btnFichaDeletar", &TFormCadProdutoNew::FichaDeletar);
  GridFicha = grade(cad_.qryProdFicha, "GridFichaProduto", f.Pagina);
  GridFicha->DefinirColunas({{"CAMPO", "Campo", 30}, {"VALOR", "Valor", 50}});
  pcProduto->addTab(f.Pagina, QStringLiteral("FICHA ITENS"));

  TPaginaLista a = NovaPaginaLista(pcProduto, "TabAplicacao", QString::fromUtf8("Dados de Aplicação"));
  pnlAplicacao = a.Painel;
  botao(a, QStringLiteral("Inserir"), "btnAplicInserir", &TFormCadProdutoNew::AplicInserir);
  botao(a, QStringLiteral("Deletar"), "btnAplicDeletar", &TFormCadProdutoNew::AplicDeletar);
  auto* veiculo = new QPushButton(QStringLiteral("Veiculo"), a.Painel);
  veiculo->setObjectName("btnAplicVeiculo");
  // The vehicle screen is a local object: ShowModal blocks until it is closed, and it is destroyed
  // when the click handler ends.
  connect(veiculo, &QPushButton::clicked, this, [this] {
    TFormCadVeiculoNew tela(dm_, cad_, this);
    ui::ShowModal(tela);
  });
  a.Botoes->addWidget(veiculo);
  GridAplic = grade(cad_.qryProdAplic, "GridAplic", a.Pagina);
  GridAplic->DefinirColunas({{"VEICULO", "Veiculo", 40}, {"DESCRICAO", "Descrição", 50}});
  pcProduto->addTab(a.Pagina, QString::fromUtf8("APLICAÇÕES"));

  TPaginaLista s = NovaPaginaLista(pcProduto, "TabSimilar", QStringLiteral("Dados de Produtos Similar"));
  pnlSimilar = s.Painel;
  botao(s, QStringLiteral("Inserir"), "btnSimilarInserir", &TFormCadProdutoNew::SimilarInserir);
  botao(s, QStringLiteral("Deletar"), "btnSimilarDeletar", &TFormCadProdutoNew::SimilarDeletar);
  GridSimilar = grade(cad_.qryProdSimilar, "GridSimilar", s.Pagina);
  GridSimilar->DefinirColunas({{"ID_SIMILAR", "Cód.", 8}, {"DESCRICAO", "Produto", 50}, {"OBS", "OBS", 40}});
  pcProduto->addTab(s.Pagina, QStringLiteral("PROD. SIMILAR"));

  TPaginaLista t = NovaPaginaLista(pcProduto, "TabTransf", QString::fromUtf8("Dados das Transferências"));
  // This page has no editors: a movement can only be reversed or printed again, never changed
  // here.
  botao(t, QStringLiteral("Deletar"), "btnTransfDeletar", &TFormCadProdutoNew::TransfDeletar);
  botao(t, QStringLiteral("Reimprimir"), "btnTransfReimprimir", &TFormCadProdutoNew::TransfReimprimir);
  QWidget* transf = t.Pagina;
  GridTransf = grade(cad_.qryProdTransf, "GridTransf", transf);
  GridTransf->DefinirColunas({{"N_PEDIDO", "Pedido", 8}, {"ID_INVENTARIO", "Inventário Nº", 8},
                              {"ORIGEM", "Origem", 12}, {"DESTINO", "Destino", 12}, {"DATA", "Data", 12},
                              {"ESTOQUE_ANT", "Qtd. Ant.", 8}, {"QTD_TRANSF", "Qtd. Transf.", 8},
                              {"ESTOQUE_ATUAL", "Qtd. Final", 8}, {"V_CUSTO", "R$ Custo", 8},
                              {"V_VENDA", "R$ Venda", 8}, {"USUARIO", "Usuário", 12}});
  pcProduto->addTab(transf, QString::fromUtf8("TRANSFERÊNCIAS"));

  TPaginaLista o = NovaPaginaLista(pcProduto, "TabAssociacao", QString::fromUtf8("Dados de Associações"));
  auto* deletar = new QPushButton(QStringLiteral("Deletar"), o.Painel);
  deletar->setObjectName("btnFornecDeletar");
  connect(deletar, &QPushButton::clicked, this, [this] { FornecDeletar(); });
  o.Botoes->addWidget(deletar);
  GridFornec = grade(cad_.qryProdFornec, "GridFornec", o.Pagina);
  GridFornec->DefinirColunas({{"CODIGO", "Cód.", 12}, {"EAN_CODIGO", "Cód. Barras", 14},
                              {"DESCRICAO", "Descrição", 40}, {"UNIDADE", "Unidade", 6},
                              {"RAZAOSOCIAL", "Fornecedor", 30}, {"GRADE", "Grade", 20}});
  pcProduto->addTab(o.Pagina, QString::fromUtf8("ASSOCIAÇÕES"));

  // Moving in the variant, component and spec-sheet grids fills their editors.
  connect(GridGrade->Modelo(), &ui::TDataSetModel::CurrentRowMoved, this, [this] {
    db::TQuery& l = cad_.qryProdGrade;
    // The signal can arrive while the list has no current row, for instance around the close and
    // reopen in AbrirLista. The fields are not read then, and the editors keep what they showed.
    if (!l.Active() || l.IsEmpty()) return;
    EditCodGrade->setText(QString::fromStdString(l.FieldByName("ID_GRADE").AsString()));
    EditDescGrade->setText(QString::fromStdString(l.FieldByName("DESCRICAO").AsString()));
    PorDecimal(EditPrecoGrade, l.FieldByName("VALOR").Value(), 3);
    EditEANGrade->setText(QString::fromStdString(l.FieldByName("GRADE_BARRAS").AsString()));
    // Both quantities are loaded even when their editors are locked, since a locked profile still
    // sees them.
    PorDecimal(EditEstoqueGrade, l.FieldByName("ESTOQUE").Value(), 3);
    PorDecimal(EditDepositoGrade, l.FieldByName("DEPOSITO").Value(), 3);
  });
  connect(GridComp->Modelo(), &ui::TDataSetModel::CurrentRowMoved, this, [this] {
    db::TQuery& l = cad_.qryProdComp;
    if (!l.Active() || l.IsEmpty()) return;
    // CompEditar takes the component's key from the dataset, not from this editor, which only
    // shows it.
    EditCodComp->setText(QString::fromStdString(l.FieldByName("ID_PRODUTO_COMP").AsString()));
    EditDescComp->setText(QString::fromStdString(l.FieldByName("DESCRICAO").AsString()));
    PorDecimal(EditQtdComp, l.FieldByName("QTD").Value(), 3);
  });
  connect(GridFicha->Modelo(), &ui::TDataSetModel::CurrentRowMoved, this, [this] {
    db::TQuery& l = cad_.qryProdFicha;
    if (!l.Active() || l.IsEmpty()) return;
    EditCampoFicha->setText(QString::fromStdString(l.FieldByName("CAMPO").AsString()));
    EditValorFicha->setText(QString::fromStdString(l.FieldByName("VALOR").AsString()));
  });
}

// ---------------------------------------------------------------- opening

void TFormCadProdutoNew::AbrirLista(db::TQuery& lista, const std::string& sql) {
  // Reopens one list for the current product. The dataset is closed first so that the statement
  // and its parameters can be replaced, and opening it again makes the grid show what is stored
  // now.
  lista.Close();
  // An empty sql keeps the statement the query already has: the module's own, or the one
  // AbrirListas set earlier. The calls with "" after an insert or delete rely on this.
  if (!sql.empty()) lista.SetSQL(sql);
  // Parameters are filled after SetSQL because they belong to the statement in force.
  lista.ParamByName("ID_PRODUTO").SetAsInteger(ProdutoAtual());
  // Only some statements take the spec sheet's number, so the parameter is looked up before it is
  // set. A sheet code that is not a whole number is sent as 0.
  if (lista.Params().FindParam("ID_FICHA"))
    lista.ParamByName("ID_FICHA").SetAsInteger(rtl::StrToIntDef(Aparado(Ficha.Edit), 0));
  lista.Open();
}

// Loads the lists of the stored product, and is also the refresh after a variant is inserted,
// edited or deleted. Lists with a fixed statement pass "", while variants and components bring
// their own SQL.
void TFormCadProdutoNew::AbrirListas() {
  // A product not yet saved has no id, and no row could belong to it.
  if (ProdutoAtual() == 0) return;
  const int tipo = cbxTipo->currentIndex();
  // Variants are loaded for type index 6 and also whenever their tab is in front, so a change made
  // with that tab's buttons is seen at once whatever the type.
  if (tipo == 6 || pcProduto->currentIndex() == TabGrade)
    AbrirLista(cad_.qryProdGrade,
               "SELECT ID_GRADE, DESCRICAO, GRADE_BARRAS, VALOR, ESTOQUE, DEPOSITO, AVARIA FROM PRODUTOS_GRADE "
               "WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY DESCRICAO");
  // Components are loaded for type index 8 only. This call also sets the statement that
  // CompInserir, CompEditar and CompDeletar reuse when they reopen the list.
  if (tipo == 8)
    AbrirLista(cad_.qryProdComp,
               "SELECT C.ID_PRODUTO_COMP, P.DESCRICAO, C.QTD FROM PRODUTOS_COMP C "
               "LEFT JOIN PRODUTOS P ON P.ID = C.ID_PRODUTO_COMP WHERE C.ID_PRODUTO = :ID_PRODUTO");
  // Without a chosen sheet there is no ID_FICHA to filter by, so the list is left alone.
  if (!Aparado(Ficha.Edit).empty()) AbrirLista(cad_.qryProdFicha, "");
  AbrirLista(cad_.qryProdTransf, "");
  AbrirLista(cad_.qryProdFornec, "");
  AbrirLista(cad_.qryProdAplic, "");
  AbrirLista(cad_.qryProdSimilar, "");
}

// ---------------------------------------------------------------- variants

void TFormCadProdutoNew::GradeInserir() {
  // The checks come before the question, so the user confirms only an entry that can be written.
  // Aparado makes a description of blanks count as empty.
  if (Aparado(EditDescGrade).empty()) {
    Erro("Informe a Descrição");
    EditDescGrade->setFocus();
    return;
  }
  const double preco = DecimalDe(EditPrecoGrade, false).AsFloat();
  if (preco == 0) {
    Erro("Informe o Preço");
    EditPrecoGrade->setFocus();
    return;
  }
  if (!Pergunta("Confirma a inclusão do registro?", "Perguta", {"SIM", "NÃO"})) return;
  try {
    // The product's own highest variant code plus one: unique within the
    // product even after deletions.
    const std::string codigo = ProximoCodigoGrade(dm_.RESTDataBase, ProdutoAtual());
    TColunasValores v{{"ID_PRODUTO", ProdutoAtual()}, {"ID_GRADE", codigo},
                      {"DESCRICAO", EditDescGrade->text().toStdString()},
                      {"GRADE_BARRAS", EditEANGrade->text().toStdString()}, {"VALOR", preco}};
    // A new variant gets both quantities, touched or not, because there is no stored value to
    // preserve. With locked stock neither column is sent.
    EstoqueDaGrade(v, false);
    Inserir(cad_.qryProdGradeI, "PRODUTOS_GRADE", v);
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao inserir item ") + e.what());
    // Returning without a reload leaves the typed values in the editors for another try.
    return;
  }
  AbrirListas();
}

void TFormCadProdutoNew::GradeEditar() {
  // The code is filled by moving in the grid; while it is empty no variant has been picked and
  // there is nothing to update.
  if (Aparado(EditCodGrade).empty()) return;
  if (Aparado(EditDescGrade).empty()) {
    Erro("Informe a Descrição");
    EditDescGrade->setFocus();
    return;
  }
  const double preco = DecimalDe(EditPrecoGrade, false).AsFloat();
  if (preco == 0) {
    Erro("Informe o Preço");
    EditPrecoGrade->setFocus();
    return;
  }
  if (!Pergunta("Confirma a edição do registro?", "Perguta", {"SIM", "NÃO"})) return;
  try {
    TColunasValores v{{"DESCRICAO", EditDescGrade->text().toStdString()},
                      {"GRADE_BARRAS", EditEANGrade->text().toStdString()}, {"VALOR", preco}};
    // Only quantities the user typed are added. Writing back an untouched one would overwrite
    // stock that had changed since the row was loaded.
    EstoqueDaGrade(v, true);
    // The key needs both parts, since variant codes are numbered per product and two products can
    // have the same code.
    Alterar(cad_.qryProdGradeE, "PRODUTOS_GRADE", v,
            {{"ID_PRODUTO", ProdutoAtual()}, {"ID_GRADE", Aparado(EditCodGrade)}});
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao editar item ") + e.what());
    return;
  }
  AbrirListas();
}

// Appends the quantity columns to a variant's values. When editing with 5 typed in
// EditEstoqueGrade and EditDepositoGrade untouched, v gains only ESTOQUE = 5; with soDigitados
// false it gains both columns; with the lock on it gains none.
void TFormCadProdutoNew::EstoqueDaGrade(TColunasValores& v, bool soDigitados) const {
  if (estoqueTravado_) return;
  // isModified turns true when the user edits the text, and QLineEdit::setText clears it, so
  // filling an editor that way does not count as typing.
  for (auto [edit, coluna] : {std::pair{EditEstoqueGrade, "ESTOQUE"}, {EditDepositoGrade, "DEPOSITO"}})
    if (!soDigitados || edit->isModified()) v.emplace_back(coluna, DecimalDe(edit, false));
}

void TFormCadProdutoNew::GradeDeletar() {
  // The variant to delete is the grid's current row, not the code in the editor.
  db::TQuery& l = cad_.qryProdGrade;
  if (!l.Active() || l.IsEmpty()) return;
  if (!Pergunta("Deseja deletar a grade " + l.FieldByName("DESCRICAO").AsString() + "?")) return;
  try {
    db::TQuery& d = cad_.qryProdGradeD;
    d.ParamByName("ID_PRODUTO").SetAsInteger(ProdutoAtual());
    d.ParamByName("ID_GRADE").SetAsString(l.FieldByName("ID_GRADE").AsString());
    d.ExecSQL();
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao deletar grade ") + e.what());
    return;
  }
  AbrirListas();
}

// ---------------------------------------------------------------- components

void TFormCadProdutoNew::CompInserir() {
  db::TQuery produtos(dm_.RESTDataBase, "sqlProdutos");
  produtos.SetSQL("SELECT ID, EAN, DESCRICAO, VALOR_VENDA FROM PRODUTOS ORDER BY DESCRICAO");
  // After Accepted the search dataset stands on the chosen product, and its ID is read below;
  // cancelling ends the insert with nothing written.
  if (!PesquisarNoDialogo(dm_, produtos, {{"ID"}, {"EAN"}, {"DESCRICAO", "", 60}, {"VALOR_VENDA", "VALOR"}},
                          QStringLiteral("Pesquisa Produtos")))
    return;
  // The quantity stays 1 when the prompt is cancelled or its text is not a number, and the
  // component is still inserted: " 3 " gives 3, "abc" gives 1.
  double quantidade = 1;
  if (auto resposta = ui::PerguntarTexto(this, QString::fromUtf8("Informe a quantidade na composição"),
                                     QString::fromUtf8("Quantidade na Composição"), QStringLiteral("1")))
    quantidade = rtl::StrToFloatDef(rtl::Trim(*resposta), 1);
  try {
    Inserir(cad_.qryProdCompI, "PRODUTOS_COMP",
            {{"ID_PRODUTO", ProdutoAtual()}, {"ID_PRODUTO_COMP", produtos.FieldByName("ID").AsInteger()},
             {"QTD", quantidade}});
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao inserir item ") + e.what());
    return;
  }
  AbrirLista(cad_.qryProdComp, "");
}

void TFormCadProdutoNew::CompEditar() {
  db::TQuery& l = cad_.qryProdComp;
  if (!l.Active() || l.IsEmpty()) return;
  const double quantidade = DecimalDe(EditQtdComp, false).AsFloat();
  // Zero is refused here; taking a component out is the work of CompDeletar.
  if (quantidade == 0) {
    Erro("Informe a Quantidade");
    EditQtdComp->setFocus();
    return;
  }
  try {
    db::TQuery& e = cad_.qryProdCompE;
    e.ParamByName("QTD").SetAsFloat(quantidade);
    e.ParamByName("ID_PRODUTO").SetAsInteger(ProdutoAtual());
    // The row's key is read while the list is still open; AbrirLista closes it only after the
    // update.
    e.ParamByName("ID_PRODUTO_COMP").SetAsInteger(l.FieldByName("ID_PRODUTO_COMP").AsInteger());
    e.ExecSQL();
  } catch (const std::exception& ex) {
    Erro(std::string("Erro ao editar item ") + ex.what());
    return;
  }
  AbrirLista(l, "");
}

void TFormCadProdutoNew::CompDeletar() {
  db::TQuery& l = cad_.qryProdComp;
  if (!l.Active() || l.IsEmpty()) return;
  if (!Pergunta("Deseja deletar o item " + l.FieldByName("DESCRICAO").AsString() + "?")) return;
  try {
    db::TQuery& d = cad_.qryProdCompD;
    d.ParamByName("ID_PRODUTO").SetAsInteger(ProdutoAtual());
    d.ParamByName("ID_PRODUTO_COMP").SetAsInteger(l.FieldByName("ID_PRODUTO_COMP").AsInteger());
    d.ExecSQL();
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao deletar item ") + e.what());
    return;
  }
  AbrirLista(l, "");
}

// ---------------------------------------------------------------- supplier codes

std::function<void(QWidget*, std::int64_t)> TFormCadProdutoNew::ImprimirTransferencia;

void TFormCadProdutoNew::TransfDeletar() {
  db::TQuery& l = cad_.qryProdTransf;
  if (!l.Active() || l.IsEmpty()) return;
  if (!Pergunta("Deseja Deletar o Movimento de Transferência?", "Pergunta", {"SIM", "NÃO"})) return;
  try {
    // The movement is undone by EstornarMovimento, by its own ID, instead of by a plain delete
    // statement on this screen.
    EstornarMovimento(dm_, l.FieldByName("ID").AsInteger());
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao Deletar Transferência: ") + e.what());
  }
  // Unlike the other deletes, this one reopens the list after a failure too, so the grid shows
  // what is actually stored.
  AbrirLista(l, "");
}

void TFormCadProdutoNew::TransfReimprimir() {
  db::TQuery& l = cad_.qryProdTransf;
  // ImprimirTransferencia is a static hook shared by all instances of the screen. While none is
  // assigned the button does nothing, as calling an empty std::function would throw.
  if (!l.Active() || l.IsEmpty() || !ImprimirTransferencia) return;
  // The print is asked for by order number, not by the ID of the movement that TransfDeletar uses.
  ImprimirTransferencia(this, l.FieldByName("N_PEDIDO").AsInteger());
}

void TFormCadProdutoNew::FornecDeletar() {
  db::TQuery& l = cad_.qryProdFornec;
  if (!l.Active() || l.IsEmpty()) return;
  if (!Pergunta("Deseja Excluir Associação do Item?", "Pergunta", {"SIM", "NÃO"})) return;
  try {
    // The association chosen only: this supplier's code, with its variant or without one.
    db::TQuery& d = cad_.qryProdFornecD;
    d.Close();
    // COALESCE is needed on the column because in SQL a NULL never equals a parameter, so an
    // association stored without a variant would not be found by a plain comparison.
    d.SetSQL(
        "DELETE FROM TPRODFORNEC WHERE FK_PRODUTO = :FK_PRODUTO AND CODIGO = :CODIGO AND FK_PESSOA = :FK_PESSOA "
        "AND COALESCE(ID_GRADE, '') = :ID_GRADE");
    d.ParamByName("FK_PRODUTO").SetAsInteger(ProdutoAtual());
    d.ParamByName("CODIGO").SetAsString(l.FieldByName("CODIGO").AsString());
    // The supplier's key is not among the grid's columns, but the list's statement has to keep
    // selecting it for this delete.
    d.ParamByName("FK_PESSOA").SetValue(l.FieldByName("FK_PESSOA").Value());
    d.ParamByName("ID_GRADE").SetAsString(l.FieldByName("ID_GRADE").AsString());
    d.ExecSQL();
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao deletar item ") + e.what());
    return;
  }
  AbrirLista(l, "");
}

// ---------------------------------------------------------------- spec-sheet values

void TFormCadProdutoNew::FichaInserir() {
  // A value is stored under a sheet and a field name, so both are required; the value itself may
  // be left empty.
  if (Aparado(Ficha.Edit).empty() || Aparado(EditCampoFicha).empty()) {
    Erro("Informe o campo");
    EditCampoFicha->setFocus();
    return;
  }
  try {
    Inserir(cad_.qryProdFichaI, "PRODUTOS_FICHA",
            {{"ID_PRODUTO", ProdutoAtual()}, {"ID_FICHA", rtl::StrToIntDef(Aparado(Ficha.Edit), 0)},
             {"CAMPO", EditCampoFicha->text().toStdString()}, {"VALOR", EditValorFicha->text().toStdString()}});
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao inserir item ") + e.what());
    return;
  }
  AbrirLista(cad_.qryProdFicha, "");
}

void TFormCadProdutoNew::FichaDeletar() {
  db::TQuery& l = cad_.qryProdFicha;
  if (!l.Active() || l.IsEmpty()) return;
  if (!Pergunta("Deseja deletar o item " + l.FieldByName("CAMPO").AsString() + "?")) return;
  try {
    db::TQuery& d = cad_.qryProdFichaD;
    // The sheet number comes from the row and not from Ficha.Edit, whose text may have changed
    // since the list was loaded.
    d.ParamByName("ID_FICHA").SetValue(l.FieldByName("ID_FICHA").Value());
    d.ParamByName("ID_PRODUTO").SetAsInteger(ProdutoAtual());
    d.ParamByName("CAMPO").SetAsString(l.FieldByName("CAMPO").AsString());
    d.ExecSQL();
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao deletar item ") + e.what());
    return;
  }
  AbrirLista(l, "");
}

// ---------------------------------------------------------------- applications

void TFormCadProdutoNew::AplicInserir() {
  // The dialog is a local object that outlives ShowModal, so the vehicle and the description can
  // still be read from it after it closes.
  TFormIncluirAplic dialogo(cad_, this);
  if (ui::ShowModal(dialogo) != QDialog::Accepted) return;
  try {
    Inserir(cad_.qryProdAplicI, "PRODUTOS_APLIC",
            {{"ID_VEICULO", dialogo.VeiculoEscolhido()}, {"ID_PRODUTO", ProdutoAtual()},
             {"DESCRICAO", dialogo.EdDescricao->text().toStdString()}});
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao inserir item ") + e.what());
    return;
  }
  AbrirLista(cad_.qryProdAplic, "");
}

void TFormCadProdutoNew::AplicDeletar() {
  db::TQuery& l = cad_.qryProdAplic;
  if (!l.Active() || l.IsEmpty()) return;
  if (!Pergunta("Deseja deletar o item " + l.FieldByName("DESCRICAO").AsString() + "?")) return;
  try {
    db::TQuery& d = cad_.qryProdAplicD;
    // The application is identified by vehicle, product and description together, all taken from
    // the current row except the product.
    d.ParamByName("ID_VEICULO").SetValue(l.FieldByName("ID_VEICULO").Value());
    d.ParamByName("ID_PRODUTO").SetAsInteger(ProdutoAtual());
    d.ParamByName("DESCRICAO").SetValue(l.FieldByName("DESCRICAO").Value());
    d.ExecSQL();
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao deletar item ") + e.what());
    return;
  }
  AbrirLista(l, "");
}

// ---------------------------------------------------------------- similar products

void TFormCadProdutoNew::SimilarInserir() {
  db::TQuery produtos(dm_.RESTDataBase, "sqlProdutos");
  // A product whose INATIVO is NULL counts as active; only those marked otherwise than "N" are
  // left out of the search.
  produtos.SetSQL(
      "SELECT DESCRICAO, EAN, ID, VALOR_VENDA, ESTOQUE, ICMS_ALIQ, ICMS_STB, NCM FROM PRODUTOS "
      "WHERE COALESCE(INATIVO, 'N') = 'N' ORDER BY DESCRICAO");
  if (!PesquisarNoDialogo(dm_, produtos,
                          {{"DESCRICAO", "Descrição", 50},
                           {"EAN"},
                           {"ID"},
                           {"VALOR_VENDA", "Preço Venda", 0, "###,###,##0.000"},
                           {"ESTOQUE"},
                           {"ICMS_ALIQ"},
                           {"ICMS_STB"},
                           {"NCM"}},
                          QStringLiteral("Pesquisa de Produtos")))
    return;
  // Cancelling the remark does not cancel the insert: the similar product is recorded with an
  // empty remark.
  const std::string obs = ui::PerguntarTexto(this, QString::fromUtf8("Informe a Observação"), QStringLiteral("Obs:"))
                              .value_or(std::string());
  try {
    // The remark is put in upper case through QString because it handles accented letters, which a
    // byte-by-byte conversion of UTF-8 would not: "peça" becomes "PEÇA". The link is written in
    // one direction only, from this product to the chosen one.
    Inserir(cad_.qryProdSimilarI, "PRODUTOS_SIMILAR",
            {{"ID_PRODUTO", ProdutoAtual()}, {"ID_SIMILAR", produtos.FieldByName("ID").AsInteger()},
             {"OBS", QString::fromStdString(obs).toUpper().toStdString()}});
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao inserir item ") + e.what());
    return;
  }
  AbrirLista(cad_.qryProdSimilar, "");
}

void TFormCadProdutoNew::SimilarDeletar() {
  db::TQuery& l = cad_.qryProdSimilar;
  if (!l.Active() || l.IsEmpty()) return;
  if (!Pergunta("Deseja deletar o item " + l.FieldByName("DESCRICAO").AsString() + "?")) return;
  try {
    db::TQuery& d = cad_.qryProdSimilarD;
    d.ParamByName("ID_PRODUTO").SetAsInteger(ProdutoAtual());
    // ID_SIMILAR is read from the current row before AbrirLista closes the list; together with the
    // product it names the link to remove.
    d.ParamByName("ID_SIMILAR").SetValue(l.FieldByName("ID_SIMILAR").Value());
    d.ExecSQL();
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao deletar item ") + e.what());
    return;
  }
  AbrirLista(l, "");
}

}  // namespace registrations
