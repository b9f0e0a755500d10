/*
 * Declares the concrete registry screens on top of TFormCadRegistro: each constructor hands over a
 * definition and the module's insert and update queries, and the base does the searching, editing
 * and saving. Groups, spec sheets, price tables and the chart of accounts also own a TPainelItens,
 * a list of child rows below the record. Their CarregaCampos sets the list's parameter from the
 * loaded key and calls Reabrir; their item buttons write to the database at once, apart from the
 * screen's own save, and reopen the list. Screens with rules of their own override a hook: key
 * changes for units and accounts, the account code for payment types, extra checks for
 * single-phase fuels.
 */
#include "registrations/screens/FormCadRegistros.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/dm.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Controles.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/InputQuery.h"
#include "registrations/dmCadastros.h"

namespace registrations {

namespace {

using P = core::TComparacao;
using T = TTipoCampo;

// The caption goes through fromUtf8 because many captions carry accents.
TCampoRegistro Maiusculo(const char* coluna, const char* rotulo) {
  return NovoCampo(coluna, QString::fromUtf8(rotulo), T::Texto, true);
}

// tamanho and carga work as a pair: the first says how much of the item's text is saved, the
// second how a stored value finds its item again. With the defaults the whole text is saved and
// has to match exactly.
TCampoRegistro ListaDe(const char* coluna, const char* rotulo, QStringList itens, int tamanho = 0,
                       TCargaLista carga = TCargaLista::Exata) {
  TCampoRegistro campo = NovoCampo(coluna, QString::fromUtf8(rotulo), T::Lista);
  campo.Itens = std::move(itens);
  campo.TamanhoCodigo = tamanho;
  campo.Carga = carga;
  return campo;
}

// Fills the parts nearly all the screens need. The rest keeps its defaults (identity key, no tabs,
// errors of the error kind, no search on opening), and a screen that differs changes the returned
// definition before passing it on.
TDefinicaoRegistro Registro(const char* titulo, const char* tabela, const char* chave,
                            std::vector<core::TCampoPesquisa> pesquisa, const char* ordem,
                            std::vector<core::TGridDados::TColuna> grade, std::vector<TCampoRegistro> campos,
                            std::vector<TChecagem> checagens, const char* erro) {
  TDefinicaoRegistro d;
  d.Titulo = QString::fromUtf8(titulo);
  d.Tabela = tabela;
  d.Chave = chave;
  d.Pesquisa = std::move(pesquisa);
  d.Ordem = ordem;
  d.Grade = std::move(grade);
  d.Campos = std::move(campos);
  d.Checagens = std::move(checagens);
  // Ends in a space because Gravar appends the exception's text directly: "Erro ao Inserir Grupo "
  // followed by the reason.
  d.ErroInserir = std::string("Erro ao Inserir ") + erro + " ";
  d.ErroEditar = std::string("Erro ao Editar ") + erro + " ";
  return d;
}

// Adds a line to the item panel and not to def_.Campos, so the base neither clears, checks nor
// saves it; the screen's item buttons handle it themselves.
QLineEdit* LinhaItem(TPainelItens& itens, const QString& rotulo, const char* nome, bool maiusculas = true) {
  QLineEdit* edit = NovoTexto(itens.pnlDados, maiusculas);
  edit->setObjectName(nome);
  itens.Campos->addRow(rotulo, edit);
  return edit;
}

}  // namespace

// ---------------------------------------------------------------- shared

TFormCadDoModulo::TFormCadDoModulo(core::Tdm& dm, TdmCadastros& cad, TDefinicaoRegistro definicao,
                                   db::TQuery& inserir, db::TQuery& editar, QWidget* parent)
    : TFormCadRegistro(dm, std::move(definicao), parent), cad_(cad), inserir_(inserir), editar_(editar) {}

// Builds the panel inside the screen's scrolling contents: editors on top, then the buttons, then
// the grid over lista. It uses the layout the base constructor installed, so it can be built only
// after the base part of the screen, which holds for a member such as Itens.
TPainelItens::TPainelItens(TFormCadRegistro& tela, const QString& titulo, db::TQuery& lista) : Lista(lista) {
  pnlDados = new QGroupBox(titulo, tela.ConteudoCadastro());
  pnlDados->setObjectName("pnlDados");
  auto* layout = new QVBoxLayout(pnlDados);
  Campos = new QFormLayout();
  layout->addLayout(Campos);
  botoes_ = new QHBoxLayout();
  layout->addLayout(botoes_);
  // The model reads straight from lista: closing and opening that query in Reabrir is what renews
  // the grid.
  Grid = new core::TGridDados(new ui::TDataSetModel(&lista, pnlDados), "GridItens", pnlDados);
  layout->addWidget(Grid, 1);
  tela.ConteudoCadastro()->layout()->addWidget(pnlDados);
  // Selecionou is looked at on each move and not here, since the screen assigns it after this
  // constructor. The lambda holds this, so the panel object must stay at one address, as a member
  // of the screen does.
  QObject::connect(Grid->Modelo(), &ui::TDataSetModel::CurrentRowMoved, pnlDados, [this] {
    if (Selecionou && TemLinha()) Selecionou();
  });
}

// Buttons appear from left to right in the order of the calls. The connection belongs to pnlDados
// and ends with it.
QPushButton* TPainelItens::Botao(const QString& caption, const char* nome, std::function<void()> acao) {
  auto* botao = new QPushButton(caption, pnlDados);
  botao->setObjectName(nome);
  QObject::connect(botao, &QPushButton::clicked, pnlDados, std::move(acao));
  botoes_->addWidget(botao);
  return botao;
}

// Closing and opening runs the query again with the parameters set by then, so callers set them
// first. Selecionou is then called directly to bring the current row into the item editors; with
// no row it is not called and those editors keep their text.
void TPainelItens::Reabrir() {
  try {
    Lista.Close();
    Lista.Open();
    if (Selecionou && TemLinha()) Selecionou();
  } catch (const std::exception& e) {
    // A failed query is reported and not passed on, so the caller simply continues with the list
    // as it stands.
    Erro(std::string("Não foi possivel Fazer a Consulta ") + e.what());
  }
}

// ---------------------------------------------------------------- groups

TFormCadGruposGeralNew::TFormCadGruposGeralNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent)
    : TFormCadDoModulo(dm, cad,
                       Registro("Cadastro de Grupos", "GRUPOSGERAL", "ID",
                                {{"DESCRIÇÃO", "DESCRICAO", P::Prefixo}, {"CÓD.", "ID", P::Numero}}, "ID",
                                {{"ID", "Cód.", 8}, {"DESCRICAO", "Descrição", 60}},
                                {Maiusculo("DESCRICAO", "Descrição")}, {{"DESCRICAO", "Favor Preencher a Descrição"}},
                                "Grupo"),
                       cad.qryGruposI, cad.qryGruposE, parent),
      Itens(*this, QStringLiteral("Sub-Grupos"), cad.qrySubGrupo) {
  setObjectName("FormCadGruposGeralNew");
  EditCodSubGrupo = LinhaItem(Itens, QStringLiteral("Cód."), "EditCodSubGrupo");
  // The code is display only: updates take CODIGO from the list's current row, not from this
  // editor.
  ui::SomenteLeitura(EditCodSubGrupo);
  EditDescSubGrupo = LinhaItem(Itens, QString::fromUtf8("Descrição"), "EditDescSubGrupo");
  // Object names do not match the captions: on this screen btnIPI inserts, btnPIS edits and
  // btnICMS transfers. Other screens reuse the same names, with btnICMS deleting.
  Itens.Botao(QStringLiteral("Inserir"), "btnIPI", [this] { btnIPIClick(); });
  Itens.Botao(QStringLiteral("Editar"), "btnPIS", [this] { btnPISClick(); });
  Itens.Botao(QStringLiteral("Transferir"), "btnICMS", [this] { btnICMSClick(); });
  // Runs when the current row moves and after each reopening that finds a row, replacing whatever
  // was typed in the two editors.
  Itens.Selecionou = [this] {
    EditCodSubGrupo->setText(QString::fromStdString(Itens.Lista.FieldByName("CODIGO").AsString()));
    EditDescSubGrupo->setText(QString::fromStdString(Itens.Lista.FieldByName("DESCRICAO").AsString()));
  };
}

// A group being included has no ID yet, and a sub-group needs one for ID_PAI, so the panel shows
// up only when editing.
void TFormCadGruposGeralNew::PrepararInclusao() { Itens.pnlDados->hide(); }
void TFormCadGruposGeralNew::PrepararEdicao() { Itens.pnlDados->show(); }

// The base call comes first because it fills EditID, from which the list's ID_PAI is taken.
void TFormCadGruposGeralNew::CarregaCampos() {
  TFormCadDoModulo::CarregaCampos();
  // Reabrir fills these only when a row exists; without the clearing, a group with no sub-groups
  // would show the sub-group of the group edited before.
  EditCodSubGrupo->clear();
  EditDescSubGrupo->clear();
  Itens.Lista.ParamByName("ID_PAI").SetAsInteger(rtl::StrToIntDef(EditID->text().toStdString(), 0));
  Itens.Reabrir();
}

// Adds a sub-group to the group being edited. It is written immediately: leaving the screen
// without saving the group does not undo it.
void TFormCadGruposGeralNew::btnIPIClick() {
  if (Aparado(EditDescSubGrupo).empty()) {
    Erro("Informe a Descrição");
    EditDescSubGrupo->setFocus();
    return;
  }
  try {
    // IMG is kept by other screens: never written here.
    Inserir(cad_.qrySubGrupoI, "GRUPOS",
            {{"DESCRICAO", EditDescSubGrupo->text().toStdString()},
             {"ID_PAI", rtl::StrToInt(EditID->text().toStdString())}});
  } catch (const std::exception& e) {
    // Returning here skips the reopening, which would overwrite the typed description with that of
    // the current row.
    Erro(std::string("Erro ao inserir Sub-Grupo ") + e.what());
    return;
  }
  Itens.Reabrir();
}

// Changes the description of the row selected in the grid, and nothing happens without one. The
// WHERE uses that row's CODIGO, so the selection decides what is changed.
void TFormCadGruposGeralNew::btnPISClick() {
  if (!Itens.TemLinha()) return;
  if (Aparado(EditDescSubGrupo).empty()) {
    Erro("Informe a Descrição");
    EditDescSubGrupo->setFocus();
    return;
  }
  try {
    Alterar(cad_.qrySubGrupoE, "GRUPOS", {{"DESCRICAO", EditDescSubGrupo->text().toStdString()}},
            {{"CODIGO", Itens.Lista.FieldByName("CODIGO").Value()}});
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao editar Sub-Grupo ") + e.what());
    return;
  }
  Itens.Reabrir();
}

// Moves the selected sub-group to another group after a question and a choice in the search
// dialog. Refusing either one leaves everything as it was.
void TFormCadGruposGeralNew::btnICMSClick() {
  if (!Itens.TemLinha()) return;
  if (!Pergunta("Deseja Transferir o Sub-Grupo " + Itens.Lista.FieldByName("DESCRICAO").AsString() +
                " para outro Grupo?"))
    return;
  // A query of its own, so choosing the target group does not disturb SQLPesquisa, which still
  // stands on the group being edited.
  db::TQuery grupos(dm_.RESTDataBase, "sqlGrupos");
  grupos.SetSQL("SELECT * FROM GRUPOSGERAL");
  if (!PesquisarNoDialogo(dm_, grupos, {{"ID"}, {"DESCRICAO"}}, QStringLiteral("Pesquisa Grupos"))) return;
  try {
    // Only ID_PAI is written: the sub-group keeps its code and description. The new parent is the
    // row on which the dialog left grupos.
    Alterar(cad_.qrySubGrupoE, "GRUPOS", {{"ID_PAI", grupos.FieldByName("ID").Value()}},
            {{"CODIGO", Itens.Lista.FieldByName("CODIGO").Value()}});
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao Transferir Sub-Grupo ") + e.what());
    return;
  }
  Itens.Reabrir();
}

// ---------------------------------------------------------------- units

namespace {
// The unit's code is the key and is typed by the user, so UNIDADE appears among the fields as well
// as being Chave. It is built with NovoCampo and not Maiusculo, so its letters are kept as typed.
TDefinicaoRegistro DefinicaoUnidades() {
  TDefinicaoRegistro d = Registro(
      "Cadastro de Unidades de Medida", "UNIDADES", "UNIDADE",
      {{"UNIDADE", "UNIDADE", P::Prefixo}, {"DESCRIÇÃO", "DESCRICAO", P::Prefixo}}, "UNIDADE",
      {{"UNIDADE", "Unidade", 8}, {"DESCRICAO", "Descrição", 50}},
      {NovoCampo("UNIDADE", QStringLiteral("Unidade")), Maiusculo("DESCRICAO", "Descrição")},
      {{"UNIDADE", "Favor Preencher a Unidade"}, {"DESCRICAO", "Favor Preencher a Descrição"}}, "Unidade");
  // Makes the base leave out the ID editor, insert without asking for a key back and find the row
  // of an update by the code that was loaded.
  d.ChaveDigitada = true;
  return d;
}
}  // namespace

TFormCadUnidadesNew::TFormCadUnidadesNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent)
    : TFormCadDoModulo(dm, cad, DefinicaoUnidades(), cad.qryUnidadesI, cad.qryUnidadesE, parent) {
  setObjectName("FormCadUnidadesNew");
  // Possible here because the base constructor has already built the editors; Linha finds the line
  // by its column.
  Linha("UNIDADE")->setMaxLength(6);
}

// Refuses to change the code of a unit that products still use. The exception ends Gravar before
// its Commit, and its text is shown after ErroEditar: with "CX" used by 3 products, the message
// says that it is in use in 3 and cannot become the new code.
void TFormCadUnidadesNew::AntesDeAlterarChave(const rtl::Variant& antiga, const rtl::Variant& nova) {
  // The same connection on which Gravar opened its transaction, so the count is taken inside it.
  db::TConnection& conexao = ComandoEditar().Connection().StatementConnection();
  const long long produtos =
      conexao.ExecScalar("SELECT COUNT(*) FROM PRODUTOS WHERE UNIDADE = :U", {{"U", antiga}}).AsInteger();
  if (produtos > 0)
    throw std::runtime_error("a unidade " + antiga.AsString() + " está em uso em " + std::to_string(produtos) +
                             " produto(s); o código não pode ser alterado para " + nova.AsString() + ".");
}

// ---------------------------------------------------------------- factors

namespace {
// FATOR keeps just the digit in front of the item: choosing "3. SOMA" saves "3", and a stored 3
// picks that item again because both sides are read as numbers. The text after the digit can
// change without touching saved rows; the digit cannot.
TDefinicaoRegistro DefinicaoFator() {
  // Keeps the default of 2 decimal places. A value of 0 counts as not filled, so the VALOR check
  // refuses it, and with the error kind instead of the warning.
  TCampoRegistro valor = NovoCampo("VALOR", QStringLiteral("Valor"), T::Decimal);
  return Registro("Cadastro de Fator de Conversão", "FATOR", "ID",
                  {{"DESCRIÇÃO", "DESCRICAO", P::Prefixo}, {"CÓD.", "ID", P::Numero}}, "ID",
                  {{"ID", "Cód.", 8}, {"DESCRICAO", "Descrição", 40}, {"FATOR", "Fator", 8}, {"VALOR", "Valor", 10}},
                  {Maiusculo("DESCRICAO", "Descrição"),
                   ListaDe("FATOR", "Fator",
                           {QString::fromUtf8("1. MULTIPLICAÇÃO"), QString::fromUtf8("2. DIVISÃO"),
                            QStringLiteral("3. SOMA"), QString::fromUtf8("4. SUBTRAÇÃO")},
                           1, TCargaLista::Numero),
                   valor},
                  {{"DESCRICAO", "Favor Preencher a Descrição"},
                   {"FATOR", "Favor Preencher a Fator"},
                   {"VALOR", "Informe o Valor", true}},
                  "Fator");
}
}  // namespace

TFormCadFatorNew::TFormCadFatorNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent)
    : TFormCadDoModulo(dm, cad, DefinicaoFator(), cad.qryFatorI, cad.qryFatorE, parent) {
  setObjectName("FormCadFatorNew");
}

// ---------------------------------------------------------------- spec sheets

TFormCadFichaNew::TFormCadFichaNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent)
    : TFormCadDoModulo(dm, cad,
                       Registro("Cadastro de Ficha", "FICHA", "ID",
                                {{"DESCRIÇÃO", "DESCRICAO", P::Prefixo}, {"CÓD.", "ID", P::Numero}}, "ID",
                                {{"ID", "Cód.", 8}, {"DESCRICAO", "Descrição", 60}},
                                {Maiusculo("DESCRICAO", "Descrição")}, {{"DESCRICAO", "Favor Preencher a Descrição"}},
                                "Ficha"),
                       cad.qryFichaI, cad.qryFichaE, parent),
      Itens(*this, QStringLiteral("Itens da Ficha"), cad.qryFichaItem) {
  setObjectName("FormCadFichaNew");
  // Typed without the upper-case option, as it holds a number; ChecarCampo tests that it is one.
  EditOrdem = LinhaItem(Itens, QStringLiteral("Ordem"), "EditOrdem", false);
  EditCampo = LinhaItem(Itens, QStringLiteral("Campo"), "EditCampo");
  Itens.Botao(QStringLiteral("Inserir"), "btnIPI", [this] { btnIPIClick(); });
  Itens.Botao(QStringLiteral("Editar"), "btnPIS", [this] { btnPISClick(); });
  Itens.Botao(QStringLiteral("Deletar"), "btnICMS", [this] { btnICMSClick(); });
  // Besides showing the row, this leaves in EditCampo the text that an edit starts from; the old
  // name itself is read again from the list when the update runs.
  Itens.Selecionou = [this] {
    EditOrdem->setText(QString::fromStdString(Itens.Lista.FieldByName("ORDEM").AsString()));
    EditCampo->setText(QString::fromStdString(Itens.Lista.FieldByName("CAMPO").AsString()));
  };
}

// The items hang on ID_FICHA, which a new sheet does not have before its first save.
void TFormCadFichaNew::PrepararInclusao() { Itens.pnlDados->hide(); }
void TFormCadFichaNew::PrepararEdicao() { Itens.pnlDados->show(); }

// Base first, for EditID; then the editors are cleared, since a sheet without items would
// otherwise keep showing the last item of the previous one.
void TFormCadFichaNew::CarregaCampos() {
  TFormCadDoModulo::CarregaCampos();
  EditOrdem->clear();
  EditCampo->clear();
  Itens.Lista.ParamByName("ID_FICHA").SetAsInteger(rtl::StrToIntDef(EditID->text().toStdString(), 0));
  Itens.Reabrir();
}

// Shared by insert and edit. It refuses in the order blank order number, order number that is not
// whole ("1a"), blank field name, and puts the focus on the culprit. Once it returns true, the
// StrToInt on EditOrdem in both callers has a valid number.
bool TFormCadFichaNew::ChecarCampo() {
  long long ordem = 0;
  if (Aparado(EditOrdem).empty()) {
    Erro("Informe o Nº de ordem");
    EditOrdem->setFocus();
    return false;
  }
  if (!rtl::TryStrToInt(Aparado(EditOrdem), ordem)) {
    Erro("Informe um número inteiro no Nº de ordem");
    EditOrdem->setFocus();
    return false;
  }
  if (Aparado(EditCampo).empty()) {
    Erro("Informe o campo");
    EditCampo->setFocus();
    return false;
  }
  return true;
}

// The new item takes its sheet from EditID, so this depends on the panel being visible only while
// an existing sheet is edited.
void TFormCadFichaNew::btnIPIClick() {
  if (!ChecarCampo()) return;
  try {
    Inserir(cad_.qryFichaItemI, "FICHA_ITEM",
            {{"ID_FICHA", rtl::StrToInt(EditID->text().toStdString())},
             {"CAMPO", EditCampo->text().toStdString()},
             {"ORDEM", rtl::StrToInt(Aparado(EditOrdem))}});
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao inserir item ") + e.what());
    return;
  }
  Itens.Reabrir();
}

// The selection is tested before the editors, so without a row there is no message. An item has no
// code of its own here: it is found by sheet and by the name it has in the list, because EditCampo
// may hold a new one. Renaming "COR" to "COR EXTERNA" looks for "COR" and writes "COR EXTERNA".
void TFormCadFichaNew::btnPISClick() {
  if (!Itens.TemLinha() || !ChecarCampo()) return;
  try {
    Alterar(cad_.qryFichaItemE, "FICHA_ITEM",
            {{"CAMPO", EditCampo->text().toStdString()}, {"ORDEM", rtl::StrToInt(Aparado(EditOrdem))}},
            {{"ID_FICHA", rtl::StrToInt(EditID->text().toStdString())},
             {"CAMPO", Itens.Lista.FieldByName("CAMPO").AsString()}});
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao editar item ") + e.what());
    return;
  }
  Itens.Reabrir();
}

// Deletes by the same pair as the edit, sheet and field name, both taken from the record and the
// selected row, so text typed in EditCampo has no effect.
void TFormCadFichaNew::btnICMSClick() {
  if (!Itens.TemLinha()) return;
  if (!Pergunta("Deseja deletar o item selecionado?")) return;
  try {
    db::TQuery& d = cad_.qryFichaItemD;
    d.ParamByName("ID_FICHA").SetAsInteger(rtl::StrToInt(EditID->text().toStdString()));
    d.ParamByName("CAMPO").SetAsString(Itens.Lista.FieldByName("CAMPO").AsString());
    d.ExecSQL();
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao deletar item ") + e.what());
    return;
  }
  Itens.Reabrir();
}

// ---------------------------------------------------------------- customer types and vehicles

TFormCadTiposClienteNew::TFormCadTiposClienteNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent)
    : TFormCadDoModulo(dm, cad,
                       Registro("Cadastro de Tipos de Clientes", "TIPOS_CLIENTE", "ID",
                                {{"Descrição", "DESCRICAO", P::Prefixo}, {"Cód.", "ID", P::Numero}}, "ID",
                                {{"ID", "Cód.", 8}, {"DESCRICAO", "Descrição", 60}},
                                {Maiusculo("DESCRICAO", "Descrição")}, {{"DESCRICAO", "Favor Preencher a Descrição"}},
                                "Tipo de Cliente"),
                       cad.qryTipoCliI, cad.qryTipoCliE, parent) {
  // Nothing beyond the definition: the base does all the work with the two queries passed above.
  setObjectName("FormCadTiposClienteNew");
}

TFormCadVeiculoNew::TFormCadVeiculoNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent)
    : TFormCadDoModulo(dm, cad,
                       Registro("Cadastro de Veículos", "VEICULOS", "ID",
                                {{"Modelo", "MODELO", P::Prefixo}, {"Marca", "MARCA", P::Prefixo},
                                 {"Cód.", "ID", P::Numero}},
                                "ID", {{"ID", "Cód.", 8}, {"MARCA", "Marca", 30}, {"MODELO", "Modelo", 30}},
                                {Maiusculo("MARCA", "Marca"), Maiusculo("MODELO", "Modelo")},
                                {{"MARCA", "Favor Preencher a Marca"}, {"MODELO", "Favor Preencher o Modelo"}},
                                "Veículo"),
                       cad.qryVeiculosI, cad.qryVeiculosE, parent) {
  // Both MARCA and MODELO are required, and the check on MARCA is declared first, so with both
  // blank the user is told about the make.
  setObjectName("FormCadVeiculoNew");
}

// ---------------------------------------------------------------- price tables

TFormCadTabelaNew::TFormCadTabelaNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent)
    : TFormCadDoModulo(dm, cad,
                       Registro("Cadastro de Tabela de Preço", "TABELA_PRECO", "ID",
                                {{"DESCRIÇÃO", "DESCRICAO", P::Prefixo}, {"CÓD.", "ID", P::Numero}}, "ID",
                                {{"ID", "Cód.", 8}, {"DESCRICAO", "Descrição", 60}},
                                {Maiusculo("DESCRICAO", "Descrição")}, {{"DESCRICAO", "Favor Preencher a Descrição"}},
                                "Tabela"),
                       cad.qryTabelaPI, cad.qryTabelaPE, parent),
      Itens(*this, QString::fromUtf8("Produtos e Preços"), cad.qryTabelaPP) {
  setObjectName("FormCadTabelaNew");
  EditCodProd = LinhaItem(Itens, QStringLiteral("Cód. Prod."), "EditCodProd");
  EditDescProd = LinhaItem(Itens, QString::fromUtf8("Descrição Prod."), "EditDescProd");
  // The product is chosen in a dialog on insert and cannot be swapped afterwards; only value,
  // percentage and kind are open to change.
  EditCodProd->setReadOnly(true);
  EditDescProd->setReadOnly(true);
  // Three decimal places, the same number that PorDecimal uses when a row is shown; change both
  // together.
  EditValTab = NovoDecimal(Itens.pnlDados, 3);
  EditValTab->setObjectName("EditValTab");
  Itens.Campos->addRow(QStringLiteral("Valor na Tabela"), EditValTab);
  EditPercentualTab = NovoDecimal(Itens.pnlDados, 3);
  EditPercentualTab->setObjectName("EditPercentualTab");
  Itens.Campos->addRow(QStringLiteral("% na Tabela"), EditPercentualTab);
  // The first letter of each item is what goes into TIPO, and the order of the items is what the
  // indexes 0, 1 and 2 in Selecionou refer to. Reordering the items means changing those indexes.
  cbxTipo = NovaLista(Itens.pnlDados, {QString::fromUtf8("P - PREÇO"), QStringLiteral("D - DESCONTO %"),
                                       QStringLiteral("A - ACRESCIMO %")});
  cbxTipo->setObjectName("cbxTipo");
  Itens.Campos->addRow(QStringLiteral("Tipo"), cbxTipo);
  Itens.Botao(QStringLiteral("Inserir"), "btnIPI", [this] { btnIPIClick(); });
  Itens.Botao(QStringLiteral("Editar"), "btnPIS", [this] { btnPISClick(); });
  Itens.Botao(QStringLiteral("Deletar"), "btnICMS", [this] { btnICMSClick(); });
  // These are the names the list query gives its columns, not those of the table: the handlers
  // below send Cod as ID_PRODUTO, and the Tabela column shown in EditValTab is written as VALOR.
  Itens.Grid->DefinirColunas({{"Cod", "Cód.", 8}, {"Descricao", "Descrição", 50}, {"Preco", "Preço", 10},
                              {"Tabela", "Tabela", 10}, {"Percentual", "%", 8}, {"Tipo", "Tipo", 4}});
  Itens.Selecionou = [this] {
    db::TQuery& l = Itens.Lista;
    EditCodProd->setText(QString::fromStdString(l.FieldByName("Cod").AsString()));
    EditDescProd->setText(QString::fromStdString(l.FieldByName("Descricao").AsString()));
    PorDecimal(EditValTab, l.FieldByName("Tabela").Value(), 3);
    PorDecimal(EditPercentualTab, l.FieldByName("Percentual").Value(), 3);
    const std::string tipo = l.FieldByName("Tipo").AsString();
    // Goes by the stored letter: "D" picks the second item, "D - DESCONTO %".
    if (tipo == "P") cbxTipo->setCurrentIndex(0);
    else if (tipo == "D") cbxTipo->setCurrentIndex(1);
    else if (tipo == "A") cbxTipo->setCurrentIndex(2);
  };
}

// A price row needs ID_TABELA, which exists only after the table itself was inserted.
void TFormCadTabelaNew::PrepararInclusao() { Itens.pnlDados->hide(); }
void TFormCadTabelaNew::PrepararEdicao() { Itens.pnlDados->show(); }

// EditID is filled by the base call, so the list's parameter has to be set after it and before
// Reabrir.
void TFormCadTabelaNew::CarregaCampos() {
  TFormCadDoModulo::CarregaCampos();
  Itens.Lista.ParamByName("ID_TABELA").SetAsInteger(rtl::StrToIntDef(EditID->text().toStdString(), 0));
  Itens.Reabrir();
}

// Adds the product chosen in the dialog at its normal sale price and ignores the item editors. A
// product sold at 12.50 enters with VALOR 12.50, TIPO "P" and PERCENTUAL 0; a special price or a
// percentage is set afterwards with the edit button.
void TFormCadTabelaNew::btnIPIClick() {
  db::TQuery produtos(dm_.RESTDataBase, "sqlProdutos");
  produtos.SetSQL("SELECT * FROM PRODUTOS");
  // False means that no product was chosen, and then nothing is written.
  if (!PesquisarNoDialogo(dm_, produtos, {{"ID"}, {"EAN"}, {"DESCRICAO", "", 60}, {"VALOR_VENDA", "VALOR"}},
                          QStringLiteral("Pesquisa Produtos")))
    return;
  try {
    Inserir(cad_.qryTabelaPPI, "TABELA_PRECO_PROD",
            {{"ID_PRODUTO", produtos.FieldByName("ID").Value()},
             {"ID_TABELA", rtl::StrToInt(EditID->text().toStdString())},
             {"VALOR", produtos.FieldByName("VALOR_VENDA").Value()},
             {"TIPO", "P"},
             {"PERCENTUAL", 0.0}});
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao inserir item ") + e.what());
    return;
  }
  Itens.Reabrir();
}

// Writes value, percentage and kind to the selected row, found by product and table. The kind is
// the first letter of the item: "A - ACRESCIMO %" gives "A".
void TFormCadTabelaNew::btnPISClick() {
  if (!Itens.TemLinha()) return;
  // An empty editor reads as 0 here, not as null, so one test refuses both blank and zero. It
  // applies to each kind, discount and increase included.
  const double valor = DecimalDe(EditValTab, false).AsFloat();
  if (valor == 0) {
    Erro("Informe o Valor");
    EditValTab->setFocus();
    return;
  }
  // No kind chosen yet: the row's price as typed.
  const std::string tipo = cbxTipo->currentIndex() < 0 ? "P" : cbxTipo->currentText().left(1).toStdString();
  try {
    Alterar(cad_.qryTabelaPPE, "TABELA_PRECO_PROD",
            {{"VALOR", valor}, {"PERCENTUAL", DecimalDe(EditPercentualTab, false)}, {"TIPO", tipo}},
            {{"ID_PRODUTO", Itens.Lista.FieldByName("Cod").Value()},
             {"ID_TABELA", rtl::StrToInt(EditID->text().toStdString())}});
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao editar item ") + e.what());
    return;
  }
  Itens.Reabrir();
}

// Removes the product from this table only: the delete carries the product's code from the list
// together with the ID of the table being edited.
void TFormCadTabelaNew::btnICMSClick() {
  if (!Itens.TemLinha()) return;
  if (!Pergunta("Deseja deletar o item " + Itens.Lista.FieldByName("Descricao").AsString() + "?")) return;
  try {
    db::TQuery& d = cad_.qryTabelaPPD;
    d.ParamByName("ID_PRODUTO").SetValue(Itens.Lista.FieldByName("Cod").Value());
    d.ParamByName("ID_TABELA").SetAsInteger(rtl::StrToInt(EditID->text().toStdString()));
    d.ExecSQL();
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao deletar item ") + e.what());
    return;
  }
  Itens.Reabrir();
}

// ---------------------------------------------------------------- financial registries

namespace {
// The key is CODIGO, still an identity: the base shows it in EditID and gets it back from the
// insert. Both lists save their whole text. GRUPO is matched without regard to case, so a stored
// "Mercadorias" selects "MERCADORIAS"; as the snapshot is read from the editor, that difference
// alone does not cause a write.
TDefinicaoRegistro DefinicaoDespesas() {
  TDefinicaoRegistro d = Registro(
      "Cadastro de Despesas", "DESPESAS", "CODIGO",
      {{"Descrição", "DESCRICAO", P::Prefixo}, {"Cód.", "CODIGO", P::Numero}}, "CODIGO",
      {{"CODIGO", "Cód.", 8}, {"DESCRICAO", "Descrição", 40}, {"GRUPO", "Grupo", 14}, {"TIPO", "Tipo", 12}},
      {Maiusculo("DESCRICAO", "Descrição"),
       ListaDe("TIPO", "Tipo", {QStringLiteral("FIXA"), QString::fromUtf8("VARIÁVEL"), QString::fromUtf8("NÃO FISCAL")}),
       ListaDe("GRUPO", "Grupo", {QStringLiteral("DESPESAS"), QStringLiteral("MERCADORIAS")}, 0,
               TCargaLista::SemCaixa)},
      {{"DESCRICAO", "Favor Preencher a Descrição"},
       {"TIPO", "Favor Preencher o Tipo"},
       {"GRUPO", "Favor Preencher o Grupo"}},
      "Despesa");
  // Database errors keep the "Erro" caption but use the warning kind; the account screen does the
  // same.
  d.ErroComoAviso = true;
  return d;
}

// Bank, branch and account numbers are text fields, which keeps leading zeros and check letters:
// "001" stays "001". SEQUENCIAL and CONT_REMESSA are whole numbers and, without NuloSeVazio, are
// written as 0 when left blank. Only the name is required.
TDefinicaoRegistro DefinicaoContas() {
  std::vector<TCampoRegistro> campos = {
      Maiusculo("DESCRICAO", "Nome"),          Maiusculo("BANCO", "Cód. Banco"),
      Maiusculo("AGENCIA", "Agência"),         Maiusculo("DAC_AGENCIA", "Dígito (Agência)"),
      Maiusculo("CONTA", "Conta"),             Maiusculo("DAC_CONTA", "Dígito (Conta)"),
      Maiusculo("ESPECIE_DOC", "Espécie"),     ListaDe("ACEITE", "Aceite", {QStringLiteral("Sim"), QString::fromUtf8("Não")}),
      Maiusculo("CARTEIRA", "Carteira"),       NovoCampo("SEQUENCIAL", QString::fromUtf8("Nosso Número"), T::Inteiro),
      Maiusculo("COD_CEDENTE", "Cód. Cedente"), Maiusculo("CEDENTE", "Cedente"),
      NovoCampo("CONT_REMESSA", QString::fromUtf8("Cód. Remessa"), T::Inteiro),
      Maiusculo("LOCAL_PAG", "Mensagem para Local de Pagamento"),
      Maiusculo("INSTRUCAO1", "Instrução 1"),   Maiusculo("INSTRUCAO2", "Instrução 2")};
  TDefinicaoRegistro d = Registro(
      "Cadastro de Contas", "CONTAS", "ID",
      {{"Descrição", "DESCRICAO", P::Prefixo}, {"Cód.", "ID", P::Numero}, {"Banco", "BANCO", P::Prefixo},
       {"Agência", "AGENCIA", P::Prefixo}, {"Conta", "CONTA", P::Prefixo}},
      "ID",
      {{"ID", "Cód.", 8}, {"DESCRICAO", "Descrição", 30}, {"BANCO", "Banco", 8}, {"AGENCIA", "Agência", 10},
       {"CONTA", "Conta", 14}},
      campos, {{"DESCRICAO", "Favor Preencher o Nome"}}, "Conta");
  d.ErroComoAviso = true;
  return d;
}
}  // namespace

TFormCadDespesasNew::TFormCadDespesasNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent)
    : TFormCadDoModulo(dm, cad, DefinicaoDespesas(), cad.sqlDespesasI, cad.sqlDespesasE, parent) {
  setObjectName("FormCadDespesasNew");
}

TFormCadContasNew::TFormCadContasNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent)
    : TFormCadDoModulo(dm, cad, DefinicaoContas(), cad.sqlContasI, cad.sqlContasE, parent) {
  setObjectName("FormCadContasNew");
}

namespace {
// ID_CONTA shows in the grid but is not a declared field: the screen has its own editor for it and
// joins it to the save through ValoresDaTela.
TDefinicaoRegistro DefinicaoTiposPagamento() {
  TDefinicaoRegistro d = Registro("Cadastro de Formas de Pagamento", "TIPOS_PAG", "ID",
                                  {{"Descrição", "DESCRICAO", P::Prefixo}, {"Cód.", "ID", P::Numero}}, "ID",
                                  {{"ID", "Cód.", 8}, {"DESCRICAO", "Descrição", 40}, {"ID_CONTA", "Cód. Conta", 10}},
                                  {Maiusculo("DESCRICAO", "Descrição")}, {{"DESCRICAO", "Favor Preencher a Descrição"}},
                                  "Tipo de Pagamento");
  // A new installation's forms are here, most of them waiting for their account.
  d.PesquisarAoAbrir = true;
  return d;
}
}  // namespace

TFormCadTipos_pagNew::TFormCadTipos_pagNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent)
    : TFormCadDoModulo(dm, cad, DefinicaoTiposPagamento(), cad.qryTiposPagI, cad.qryTiposPagE, parent) {
  setObjectName("FormCadTipos_pagNew");
  // A code editor with a search button and a label for the account's name. As it is not in
  // def_.Campos, clearing, loading and reading it are all done by the overrides below.
  Conta = NovoCampoCodigo(pnlCadastro, "Conta");
  Conta.Botao->setObjectName("SpeedButton1");
  auto* campos = new QFormLayout();
  campos->addRow(QStringLiteral("Conta"), Conta.Painel);
  // The panel was created under pnlCadastro; adding its layout here makes Qt move it into the
  // scrolling contents with the other editors.
  LayoutCadastro()->addLayout(campos);
  connect(Conta.Botao, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  // Covers a code typed by hand; one chosen with the button comes with its description.
  connect(Conta.Edit, &QLineEdit::editingFinished, this, [this] { EditContaExit(); });
}

// Opens the accounts screen as a picker. The callback receives the chosen row and sets code and
// description together, with no further lookup.
void TFormCadTipos_pagNew::SpeedButton1Click() {
  EscolherEm<TFormCadContasNew>(dm_, cad_, this, [this](db::TQuery& linha) {
    Conta.Definir(linha.FieldByName("ID").AsString(), linha.FieldByName("DESCRICAO").AsString());
  });
}

// Looks up an account's name, for typed and for loaded codes alike. The result is nullopt both
// when the text is not a whole number, which includes blank, and when no such account exists;
// callers that treat blank differently test it beforehand.
std::optional<std::string> TFormCadTipos_pagNew::DescricaoConta(const std::string& codigo) {
  long long id = 0;
  if (!rtl::TryStrToInt(rtl::Trim(codigo), id)) return std::nullopt;
  db::TQuery& contas = cad_.sqlContas;
  // sqlContas belongs to the module: its SQL is replaced here and any result it held is lost, so
  // do not keep reading from it across a call to this method.
  contas.Close();
  contas.SetSQL("SELECT * FROM CONTAS WHERE ID = :ID");
  contas.ParamByName("ID").SetAsInteger(id);
  contas.Open();
  if (contas.IsEmpty()) return std::nullopt;
  return contas.FieldByName("DESCRICAO").AsString();
}

// A blank code is allowed, since the account is optional, and just clears the label. An unknown
// code is reported and wiped, so it does not remain in the editor to be saved.
void TFormCadTipos_pagNew::EditContaExit() {
  const std::string codigo = Aparado(Conta.Edit);
  if (codigo.empty()) {
    Conta.Rotulo->clear();
    return;
  }
  if (auto descricao = DescricaoConta(codigo)) {
    Conta.Rotulo->setText(QString::fromStdString(*descricao));
    return;
  }
  Aviso("Conta não encontrada.");
  Conta.Limpar();
}

// Also runs before each load, which is why CarregaCampos may leave the field alone when the
// account is not found.
void TFormCadTipos_pagNew::LimpaCampos() {
  TFormCadDoModulo::LimpaCampos();
  Conta.Limpar();
}

void TFormCadTipos_pagNew::CarregaCampos() {
  TFormCadDoModulo::CarregaCampos();
  // An account that no longer exists loads empty, without a message.
  const std::string conta = SQLPesquisa.FieldByName("ID_CONTA").AsString();
  if (auto descricao = DescricaoConta(conta)) Conta.Definir(conta, *descricao);
}

// Compares the save with what the row really held. Suppose the row has account 7 and that account
// is gone: the editor is empty and the snapshot says null, so the save would see no change. With 7
// marked as loaded, null differs from 7 and is written.
void TFormCadTipos_pagNew::DepoisDeCarregar() { MarcarCarregado("ID_CONTA", SQLPesquisa.FieldByName("ID_CONTA").Value()); }

// Text that is not a whole number, blank included, becomes null, so clearing the editor detaches
// the account. An insert sends this value as well.
TColunasValores TFormCadTipos_pagNew::ValoresDaTela() const {
  long long conta = 0;
  return {{"ID_CONTA", rtl::TryStrToInt(Aparado(Conta.Edit), conta) ? rtl::Variant(conta) : rtl::Variant()}};
}

// ---------------------------------------------------------------- chart of accounts

namespace {
// CONTA is a typed key and so also a field. COD_NAT_CC has code length 0, so a save writes the
// whole item text, while loading goes by the first two characters of the stored value. The three
// lists have no check and may stay unselected.
TDefinicaoRegistro DefinicaoPlano() {
  TDefinicaoRegistro d = Registro(
      "Cadastro de Plano de Contas Contábil", "PLANO_CONTAS", "CONTA",
      {{"Conta", "CONTA", P::Prefixo}, {"Descrição", "DESCRICAO", P::Prefixo}}, "CONTA",
      {{"CONTA", "Conta", 16}, {"DESCRICAO", "Descrição", 40}, {"TIPO_CONTA", "Tipo da Conta", 12},
       {"NATUREZA", "Natureza", 10}},
      {NovoCampo("CONTA", QStringLiteral("Conta")), Maiusculo("DESCRICAO", "Descrição"),
       ListaDe("TIPO_CONTA", "Tipo da Conta", {QString::fromUtf8("Analítica"), QString::fromUtf8("Sintética")}),
       ListaDe("NATUREZA", "Natureza", {QString::fromUtf8("Débito"), QString::fromUtf8("Crédito")}),
       ListaDe("COD_NAT_CC", "Cód. Natureza",
               {QStringLiteral("01 - Contas de ativo"), QStringLiteral("02 - Contas de passivo"),
                QString::fromUtf8("03 - Patrimônio líquido"), QStringLiteral("04 - Contas de resultado"),
                QString::fromUtf8("05 - Contas de compensação"), QStringLiteral("09 - Outras")},
               0, TCargaLista::DoisPrimeiros)},
      {{"CONTA", "Favor Preencher a Conta"}, {"DESCRICAO", "Favor Preencher a Descrição"}}, "Conta Contábil");
  d.ChaveDigitada = true;
  return d;
}
}  // namespace

TFormCadPlanos_ContaNew::TFormCadPlanos_ContaNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent)
    : TFormCadDoModulo(dm, cad, DefinicaoPlano(), cad.qryContasContI, cad.qryContasContE, parent),
      Itens(*this, QStringLiteral("Configuração Sped"), cad.qryContasContConfig) {
  setObjectName("FormCadPlanos_ContaNew");
  // There are no item editors and no Selecionou here: a setting is added through two prompts or
  // deleted, and is not edited in place.
  Itens.Botao(QStringLiteral("Inserir"), "btnIPI", [this] { btnIPIClick(); });
  Itens.Botao(QStringLiteral("Deletar"), "btnICMS", [this] { btnICMSClick(); });
  Itens.Grid->DefinirColunas({{"CONTA", "Conta", 16}, {"BLOCO", "Bloco", 10}, {"TIPO_SPED", "Tipo Sped", 8}});
}

// The settings refer to the account by its code, which a new record does not have in the table
// yet.
void TFormCadPlanos_ContaNew::PrepararInclusao() { Itens.pnlDados->hide(); }
void TFormCadPlanos_ContaNew::PrepararEdicao() { Itens.pnlDados->show(); }

// EditID is null on a screen with a typed key, so the parameter comes from the search row.
void TFormCadPlanos_ContaNew::CarregaCampos() {
  TFormCadDoModulo::CarregaCampos();
  Itens.Lista.ParamByName("CONTA").SetValue(SQLPesquisa.FieldByName("CONTA").Value());
  Itens.Reabrir();
}

// Called by Gravar just before the account's own update. Changing "1.01" to "1.02" first moves the
// settings and then the account; if either statement throws, neither is committed.
void TFormCadPlanos_ContaNew::AntesDeAlterarChave(const rtl::Variant& antiga, const rtl::Variant& nova) {
  // In the update's transaction: the settings move with the account.
  ComandoEditar().Connection().StatementConnection().ExecSQL(
      "UPDATE PLANO_CONTAS_CONFIG SET CONTA = :NOVA WHERE CONTA = :ANTIGA", {{"NOVA", nova}, {"ANTIGA", antiga}});
}

// Asks for block and type in turn; cancelling or leaving either one blank ends without a message
// and without a write.
void TFormCadPlanos_ContaNew::btnIPIClick() {
  auto bloco = ui::PerguntarTexto(this, QStringLiteral("Informe o bloco do SPED"), QStringLiteral("Informe o bloco do SPED"));
  if (!bloco || rtl::Trim(*bloco).empty()) return;
  const QString pergunta = QStringLiteral("Informe o TIPO do SPED\n\r 0 - Contribuições\n\r1 - Fiscal");
  auto tipo = ui::PerguntarTexto(this, pergunta, pergunta);
  if (!tipo || rtl::Trim(*tipo).empty()) return;
  long long tipoSped = 0;
  // The type must be the whole number 0 or 1 after trimming: " 1 " passes, while "2" or "x" is
  // refused with a message.
  if (!rtl::TryStrToInt(rtl::Trim(*tipo), tipoSped) || (tipoSped != 0 && tipoSped != 1)) {
    Aviso("Informe 0 (Contribuições) ou 1 (Fiscal) no tipo do SPED");
    return;
  }
  try {
    db::TQuery existe(dm_.RESTDataBase, "sqlConfiguracao");
    // The search does not include the account: a block and type pair may be set once in the whole
    // table, so one already used by another account is refused too.
    existe.SetSQL("SELECT * FROM PLANO_CONTAS_CONFIG WHERE BLOCO = :BLOCO AND TIPO_SPED = :TIPO_SPED");
    existe.ParamByName("BLOCO").SetAsString(*bloco);
    existe.ParamByName("TIPO_SPED").SetAsInteger(tipoSped);
    existe.Open();
    if (!existe.IsEmpty()) {
      Aviso("Configuração já cadastrada");
      return;
    }
    Inserir(cad_.qryContasContConfigI, "PLANO_CONTAS_CONFIG",
            {{"CONTA", SQLPesquisa.FieldByName("CONTA").Value()}, {"BLOCO", *bloco}, {"TIPO_SPED", tipoSped}});
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao inserir item ") + e.what());
    return;
  }
  Itens.Reabrir();
}

// A setting is identified by account, block and type together; the first comes from the saved
// record and the other two from the selected row.
void TFormCadPlanos_ContaNew::btnICMSClick() {
  if (!Itens.TemLinha()) return;
  if (!Pergunta("Deseja deletar o Item?")) return;
  try {
    db::TQuery& d = cad_.qryContasContConfigD;
    // Taken from the search row, where the account still has the code stored in the table even if
    // the user has begun to type a new one in the editor.
    d.ParamByName("CONTA").SetValue(SQLPesquisa.FieldByName("CONTA").Value());
    d.ParamByName("BLOCO").SetValue(Itens.Lista.FieldByName("BLOCO").Value());
    d.ParamByName("TIPO_SPED").SetValue(Itens.Lista.FieldByName("TIPO_SPED").Value());
    d.ExecSQL();
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao deletar Item ") + e.what());
    return;
  }
  Itens.Reabrir();
}

// ---------------------------------------------------------------- cost centres and CFOP

TFormCadCentroCustoNew::TFormCadCentroCustoNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent)
    : TFormCadDoModulo(dm, cad,
                       Registro("Cadastro de Centro de Custos", "CENTROCUSTO", "CODIGO",
                                {{"Descrição", "DESCRICAO", P::Prefixo}, {"Cód.", "CODIGO", P::Numero}}, "CODIGO",
                                {{"CODIGO", "Cód.", 8}, {"DESCRICAO", "Descrição", 60}},
                                {Maiusculo("DESCRICAO", "Descrição")}, {{"DESCRICAO", "Favor Preencher a Descrição"}},
                                "Centro de Custo"),
                       cad.qryCentroCustoI, cad.qryCentroCustoE, parent) {
  // The key is CODIGO, an identity like the ID of the other screens, so EditID and UltimoID hold
  // its value.
  setObjectName("FormCadCentroCustoNew");
}

TFormCadCFOPNew::TFormCadCFOPNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent)
    : TFormCadDoModulo(dm, cad,
                       Registro("Cadastro de CFOP", "TCFOP", "HANDLE",
                                {{"CFOP", "CFOP", P::PrefixoNumero}, {"Descrição", "CDESCRICAO", P::Prefixo}}, "CFOP",
                                {{"CFOP", "CFOP", 8}, {"CDESCRICAO", "Descrição", 70}},
                                {NovoCampo("CFOP", QStringLiteral("CFOP"), T::Inteiro),
                                 NovoCampo("CDESCRICAO", QString::fromUtf8("Descrição"), T::Memo, true)},
                                {{"CFOP", "Favor Preencher o CFOP"}, {"CDESCRICAO", "Favor Preencher a Descrição"}},
                                "CFOP"),
                       cad.qryCFOPI, cad.qryCFOPE, parent) {
  // The key is HANDLE, shown in EditID; the CFOP number is an ordinary field that can be edited
  // without any key change. As a whole number it counts as blank when 0, so the declared check
  // refuses that as well.
  setObjectName("FormCadCFOPNew");
}

// ---------------------------------------------------------------- single-phase fuels

namespace {
TDefinicaoRegistro DefinicaoAnpMono() {
  TCampoRegistro icms = NovoCampo("ICMS", QStringLiteral("ICMS por Unidade (R$)"), T::Decimal);
  // Four places instead of the default two, as the tax is a small amount per unit: 1.3721 would
  // otherwise lose its last digits.
  icms.Decimais = 4;
  TDefinicaoRegistro d = Registro(
      "Cadastro de Combustíveis Monofásicos", "COD_ANP_MONO", "COD",
      {{"CÓDIGO ANP", "COD", P::Prefixo}, {"PRODUTO", "PRODUTO", P::Prefixo}}, "COD",
      {{"COD", "Código ANP", 12}, {"PRODUTO", "Produto", 40}, {"ICMS", "ICMS por Unidade", 12},
       {"UNIDADE", "Unidade", 6}, {"VIGENCIA_INICIO", "Vigência", 10}},
      {NovoCampo("COD", QStringLiteral("Código ANP")), Maiusculo("PRODUTO", "Produto"), icms,
       Maiusculo("UNIDADE", "Unidade"), NovoCampo("VIGENCIA_INICIO", QString::fromUtf8("Vigência a partir de"), T::Data),
       NovoCampo("NORMA", QStringLiteral("Norma"))},
      {{"COD", "Favor Preencher o Código ANP"},
       {"PRODUTO", "Favor Preencher o Produto"},
       {"ICMS", "Favor Preencher o ICMS por Unidade"},
       {"UNIDADE", "Favor Preencher a Unidade"}},
      "Combustível Monofásico");
  // COD is typed and may be changed by an edit. This screen does not override AntesDeAlterarChave,
  // so the change is just the update of this row, found by the code loaded.
  d.ChaveDigitada = true;
  return d;
}
}  // namespace

TFormCadAnpMonoNew::TFormCadAnpMonoNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent)
    : TFormCadDoModulo(dm, cad, DefinicaoAnpMono(), cad.qryAnpMonoI, cad.qryAnpMonoE, parent) {
  setObjectName("FormCadAnpMonoNew");
  // The limits can be set through Linha because these three columns are text lines, built by the
  // base constructor.
  Linha("COD")->setMaxLength(9);
  Linha("UNIDADE")->setMaxLength(6);
  Linha("NORMA")->setMaxLength(200);
}

// Runs after the declared checks, so the code is not blank and the ICMS is not 0 by the time it
// starts. It then requires that the code exists in COD_ANP and that the tax is positive.
bool TFormCadAnpMonoNew::ChecagemExtra() {
  const std::string codigo = rtl::Trim(Linha("COD")->text().toStdString());
  // The insert command serves only to reach the connection, so the lookup is the same for an
  // include and an edit.
  const rtl::Variant anp = ComandoInserir().Connection().StatementConnection().ExecScalar(
      "SELECT COUNT(*) FROM COD_ANP WHERE COD = :COD", {{"COD", codigo}});
  if (anp.AsInteger() == 0) {
    Aviso("Código ANP não Encontrado.");
    Linha("COD")->setFocus();
    return false;
  }
  // Zero was already refused as not filled, so what this stops in practice is a negative amount
  // such as -0.5.
  if (Valor("ICMS").AsFloat() <= 0) {
    Aviso("O ICMS por unidade deve ser maior que zero.");
    Linha("ICMS")->setFocus();
    return false;
  }
  return true;
}

}  // namespace registrations
