// The access-control screens: users, profiles, permissions and shortcut keys.
#include <gtest/gtest.h>

#include <QToolButton>

#include <QLabel>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <map>
#include <set>

#include "core/Exec.h"
#include "core/PasswordHash.h"
#include "core/screens/ArvoreFuncoes.h"
#include "core/screens/FormCadPerfil.h"
#include "core/screens/FormCadUsuario.h"
#include "core/screens/FormSeguranca.h"
#include "core/screens/FormTeclaAtalho.h"
#include "core/screens/tests/AdminFixture.h"
#include "platform/db/MigrationRunner.h"
#include "platform/ui/DataSetModel.h"
#include "tests/TestSupport.h"

namespace {

// Seeds a test database with profiles, companies, users and functions, drives the access-control
// screens through their own widgets and actions, then reads the tables back to see what was
// stored. The base fixture gives each test a second profile, a second company and three users; the
// fixtures derived from it add the function list and helpers for searching, finding tree nodes and
// capturing keys. Messages are answered and recorded by the test, so a refusal is checked by its
// text and by the row it left alone. Seeding has to come before a screen is opened, because the
// screens read these rows.
class AcessoTelasTest : public AdminTest {
protected:
  void SetUp() override {
    AdminTest::SetUp();
    // The key is generated by the database and comes back through the dialect's returning clause,
    // so the insert is run as a query that yields one value.
    caixa_ = static_cast<int>(Valor("INSERT INTO PERFIL (DESCRICAO, DESCONTOCF) VALUES ('CAIXA', 5)" +
                                    Conn().SQLDialect().Returning("CODIGO"))
                                  .AsInteger());
    outra_ = NovaEmpresa("OUTRA", "52998224725");
    // The third value only says which company is meant: 1 is the run's own, and JOAO's 2 is
    // replaced by the key NovaEmpresa really gave.
    for (auto [id, nome, empresa] : {std::tuple{1, "ADMIN", 1}, {2, "MARIA", 1}, {3, "JOAO", 2}})
      Conn().ExecSQL(
          "INSERT INTO USUARIO (ID, NOMEUSUARIO, NOMECOMPLETO, PASSWORD, ID_PERFIL, ID_CONTRIBUINTE) "
          "VALUES (:ID, :N, :N, :S, 1, :E)",
          {{"ID", id}, {"N", std::string(nome)}, {"S", core::HashPassword("antiga", 1000)},
           {"E", empresa == 1 ? 1 : outra_}});
    // The users were written with explicit keys 1 to 3, so key generation has to move past them
    // before a screen inserts a user of its own.
    SeguirChaves("USUARIO");
    // The rows went in by plain SQL, behind the table object, which has to read them again.
    Cad().USUARIO.Refresh();
  }

  int caixa_ = 0, outra_ = 0;
};

// ---------------------------------------------------------------- users

class FormCadUsuarioTest : public AcessoTelasTest {
protected:
  // Gives the caller a visible screen to own. The iteration count is lowered before any save, to
  // the same 1000 the seeded hashes use, which keeps the hashing quick.
  std::unique_ptr<core::TFormCadUsuario> Abrir() {
    auto tela = std::make_unique<core::TFormCadUsuario>(Dm(), Cad());
    tela->IteracoesSenha = 1000;
    tela->show();
    return tela;
  }
  // Searches as an operator would. The field is the position in the combo box: 0 is the ID, 1 the
  // name and 2 the login.
  void Pesquisar(core::TFormCadUsuario& tela, int campo, const QString& texto) {
    tela.cbxPesquisa->setCurrentIndex(campo);
    tela.EditPesquisa->setText(texto);
    tela.btnPesquisa->click();
  }
  std::string Senha(int id) { return Coluna("USUARIO", "PASSWORD", "ID = " + std::to_string(id)); }
};

TEST_F(FormCadUsuarioTest, TheSearchListsTheCompanysUsersOnly) {
  auto tela = Abrir();
  EXPECT_EQ(tela->cbxPesquisa->currentText(), QStringLiteral("NOME"));
  // An empty text filters nothing out, so what remains is the company rule: ADMIN and MARIA are
  // found, JOAO is not.
  Pesquisar(*tela, 1, "");
  EXPECT_EQ(tela->SQLPesquisa.RecordCount(), 2);
  Pesquisar(*tela, 2, "JO");  // the other company's user by login
  EXPECT_EQ(tela->SQLPesquisa.RecordCount(), 0);
  // Even the exact ID of the other company's user finds nothing.
  Pesquisar(*tela, 0, "3");
  EXPECT_EQ(tela->SQLPesquisa.RecordCount(), 0);
}

// The list shows no password column, no stored hash in any cell, and each
// heading in words.
TEST_F(FormCadUsuarioTest, TheListShowsNoPasswordAndHeadingsInWords) {
  auto tela = Abrir();
  tela->EditPesquisa->setFocus();
  // Return in the search box has to start the search by itself; the button is not clicked here.
  QTest::keyClick(tela->EditPesquisa, Qt::Key_Return);
  ASSERT_EQ(tela->SQLPesquisa.RecordCount(), 2);
  const QAbstractItemModel& m = *tela->GridPesquisa->model();
  std::vector<std::string> titulos;
  for (int c = 0; c < m.columnCount(); ++c) {
    // Hidden columns are skipped, so the expected headings are those the operator sees, in their
    // order.
    if (tela->GridPesquisa->isColumnHidden(c)) continue;
    titulos.push_back(m.headerData(c, Qt::Horizontal).toString().toStdString());
    for (int l = 0; l < m.rowCount(); ++l)
      EXPECT_FALSE(m.index(l, c).data().toString().startsWith(QStringLiteral("pbkdf2"))) << titulos.back();
  }
  EXPECT_EQ(titulos, (std::vector<std::string>{"ID", "Nome Completo", "Login", "Perfil", "Vendedor Vinculado",
                                               "Empresa", "Administrador", "Bloqueado"}));
  // Stronger than a hidden column: the query must not have the field at all.
  EXPECT_EQ(tela->SQLPesquisa.FindField("PASSWORD"), nullptr) << "the hash is not even read";
}

TEST_F(FormCadUsuarioTest, ANewUserNeedsAPasswordAndIsTheCompanys) {
  auto tela = Abrir();
  tela->Ac_Incluir->trigger();
  tela->EditNomeCompleto->setText("CARLOS SOUZA");
  tela->EditLogin->setText("CARLOS");
  tela->cbxPerfil->setCurrentIndex(tela->cbxPerfil->findText("CAIXA"));
  // The first save has everything but the password. It must be refused with the screen still in
  // edit mode and no row written.
  tela->Ac_Salvar->trigger();
  EXPECT_EQ(Ultima(), "Favor informar a senha do usuário.");
  EXPECT_TRUE(tela->Editando());
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM USUARIO WHERE NOMEUSUARIO = 'CARLOS'"), 0);

  // The refusal kept the other entries, so adding the password is enough for the second save.
  tela->EditSenha->setText("s3nha!");
  tela->Ac_Salvar->trigger();
  ASSERT_FALSE(tela->Editando()) << Ultima();
  const std::string where = "NOMEUSUARIO = 'CARLOS'";
  // The test never chose a company; the new user takes the one of the run.
  EXPECT_EQ(Coluna("USUARIO", "ID_CONTRIBUINTE", where), "1");
  EXPECT_EQ(Coluna("USUARIO", "ID_PERFIL", where), std::to_string(caixa_));
  const std::string hash = Coluna("USUARIO", "PASSWORD", where);
  EXPECT_NE(hash, "s3nha!");
  EXPECT_TRUE(core::VerifyPassword("s3nha!", hash));
  // The typed password must not stay in the box once it has been stored as a hash.
  EXPECT_TRUE(tela->EditSenha->text().isEmpty());
}

TEST_F(FormCadUsuarioTest, AnEmptyPasswordKeepsTheStoredHash) {
  // Read before the screen opens and compared as text later, so a rewritten value would show.
  const std::string antes = Senha(2);
  auto tela = Abrir();
  Pesquisar(*tela, 0, "2");
  tela->Ac_Editar->trigger();
  EXPECT_TRUE(tela->EditSenha->text().isEmpty());  // the hash is never shown
  // Another field changes in the same save, which proves that the row was written and that the
  // hash was left out on purpose, not because nothing was saved.
  tela->EditNomeCompleto->setText("MARIA DA SILVA");
  tela->Ac_Salvar->trigger();
  EXPECT_EQ(Senha(2), antes);
  EXPECT_EQ(Coluna("USUARIO", "NOMECOMPLETO", "ID = 2"), "MARIA DA SILVA");

  // The record is still the current one after the save, so it can be edited again without a new
  // search.
  tela->Ac_Editar->trigger();
  tela->EditSenha->setText("nova");
  tela->Ac_Salvar->trigger();
  EXPECT_TRUE(core::VerifyPassword("nova", Senha(2)));
}

TEST_F(FormCadUsuarioTest, AUserOfAnotherCompanyIsNeverEditedHere) {
  auto tela = Abrir();
  // The table reaches the other company's user (no search of this screen does).
  Cad().USUARIO.Close();
  // The filter is changed while the table is closed and takes effect when it opens, leaving user 3
  // as the current record.
  Cad().USUARIO.SetFilterSQL("ID = 3");
  Cad().USUARIO.Open();
  tela->Ac_Editar->trigger();
  EXPECT_EQ(Ultima(), "Este usuário pertence a outra empresa.");
  EXPECT_FALSE(tela->Editando());
  // Saving without an open edit must not move the user to the run's company: its company key is
  // still the other one.
  tela->Ac_Salvar->trigger();
  EXPECT_EQ(Coluna("USUARIO", "ID_CONTRIBUINTE", "ID = 3"), std::to_string(outra_));
}

// ---------------------------------------------------------------- profiles

TEST_F(AcessoTelasTest, AProfilesLimitsAndFlagsAreSaved) {
  auto tela = std::make_unique<core::TFormCadPerfil>(Dm(), Cad());
  tela->show();
  // Position 1 searches by description, and "CAI" is enough to find CAIXA alone.
  tela->cbxPesquisa->setCurrentIndex(1);
  tela->EditPesquisa->setText("CAI");
  tela->btnPesquisa->click();
  ASSERT_EQ(tela->SQLPesquisa.RecordCount(), 1);
  tela->Ac_Editar->trigger();
  // Editors are looked up by column name and cast to the widget expected; a different widget kind
  // would make the cast null. The decimal comma is the screen's input form, so "2,5" is stored as
  // 2.5.
  qobject_cast<QLineEdit*>(tela->Editor("DESCONTOITEM"))->setText("2,5");
  qobject_cast<QLineEdit*>(tela->Editor("VALORLIMITE"))->setText("80");
  qobject_cast<QCheckBox*>(tela->Editor("FLAG_LIBERADEV"))->setChecked(true);
  tela->Ac_Salvar->trigger();
  ASSERT_FALSE(tela->Editando()) << Ultima();
  const std::string where = "CODIGO = " + std::to_string(caixa_);
  EXPECT_DOUBLE_EQ(Valor("SELECT DESCONTOITEM FROM PERFIL WHERE " + where).AsFloat(), 2.5);
  EXPECT_DOUBLE_EQ(Valor("SELECT VALORLIMITE FROM PERFIL WHERE " + where).AsFloat(), 80);
  EXPECT_EQ(Coluna("PERFIL", "FLAG_LIBERADEV", where), "S");
  // This flag was never touched, and it has to read "N" rather than null, which Coluna would
  // return as an empty text.
  EXPECT_EQ(Coluna("PERFIL", "FLAG_PEDIDOF", where), "N");
  // The search narrowed what the screen worked on. Once the screen is destroyed the shared table
  // must hold both profiles again, ADMINISTRADOR and CAIXA.
  tela.reset();
  EXPECT_EQ(Cad().PERFIL.RecordCount(), 2);  // the list is whole again
}

// ---------------------------------------------------------------- permissions and shortcuts

class ArvoreFuncoesTest : public AcessoTelasTest {
protected:
  // Adds four functions in groups the tree shows and one, 500, in group 99, which it does not.
  // CAIXA gets a row for function 22 alone, so the rows for the others are left for the screen to
  // create.
  void SetUp() override {
    AcessoTelasTest::SetUp();
    for (auto [tag, descricao, grupo] :
         {std::tuple{19, "Produtos", 3}, {22, "Clientes", 3}, {39, "Usuários", 6}, {40, "Empresa", 6},
          {500, "Sem Grupo", 99}})
      Conn().ExecSQL("INSERT INTO FUNCOES (TAG, DESCRICAO, ID_GRUPO) VALUES (:T, :D, :G)",
                     {{"T", tag}, {"D", std::string(descricao)}, {"G", grupo}});
    Conn().ExecSQL("INSERT INTO PERFIL_FUNCAO (ID_PERFIL, ID_FUNCAO, Ativo) VALUES (:P, 22, 'S')", {{"P", caixa_}});
  }

  // Walks the whole tree and returns the first node whose text starts with the given words, or
  // null. A prefix is used because a shortcut may follow the name, as in "Produtos - Ctrl+F5".
  static QTreeWidgetItem* No(QTreeWidget* arvore, const QString& inicio) {
    for (QTreeWidgetItemIterator it(arvore); *it; ++it)
      if ((*it)->text(0).startsWith(inicio)) return *it;
    return nullptr;
  }
  // Counts granted and refused rows alike, so it tells whether rows were created, not what they
  // allow.
  long long Linhas(int perfil) {
    return Contar("SELECT COUNT(*) FROM PERFIL_FUNCAO WHERE ID_PERFIL = :P", {{"P", perfil}});
  }
};

TEST_F(ArvoreFuncoesTest, APermissionTreeCreatesTheMissingRowsAndFlipsThem) {
  core::TFormSeguranca tela(Dm(), Cad());
  tela.show();
  EXPECT_EQ(tela.LabelTitulo->text(), QStringLiteral("Controle de Acesso"));
  tela.cbxPerfil->setCurrentIndex(tela.cbxPerfil->findText("CAIXA"));
  // Called directly because a combo box sends no change signal when the index set is the one it
  // already has.
  tela.cbxPerfilChange();
  EXPECT_EQ(tela.TreeView1->topLevelItemCount(), 8);  // the groups of the schema
  EXPECT_EQ(No(tela.TreeView1, "Sem Grupo"), nullptr);
  // The fiscal screens' functions are there before anyone opened them.
  for (const char* funcao : {"NF-e: Enviar Nota", "NF-e: Cancelar", "NF-e: Excluir Nota", "CC-e: Criar Carta",
                             "Inutilização: Inutilizar", "NFC-e: Cancelar", "Manifesto: Manifestar"}) {
    QTreeWidgetItem* no = No(tela.TreeView1, QString::fromUtf8(funcao));
    ASSERT_NE(no, nullptr) << funcao;
    EXPECT_EQ(no->parent()->text(0), QStringLiteral("NF-e e NFC-e")) << funcao;
    EXPECT_EQ(core::ImagemDe(no), core::kImagemNegada) << funcao;
  }
  // One per shown function (those above and the fiscal screens' the schema
  // lists); 22 kept its "S".
  const long long mostradas = 4 + Contar("SELECT COUNT(*) FROM FUNCOES WHERE ID_GRUPO = 9");
  // The 4 are functions 19, 22, 39 and 40; function 500 is not shown and gets no row.
  EXPECT_EQ(Linhas(caixa_), mostradas);
  // A row the screen creates starts as refused.
  EXPECT_EQ(Coluna("PERFIL_FUNCAO", "Ativo", "ID_FUNCAO = 19 AND ID_PERFIL = " + std::to_string(caixa_)), "N");
  EXPECT_EQ(core::ImagemDe(No(tela.TreeView1, "Clientes")), core::kImagemPermitida);
  QTreeWidgetItem* produtos = No(tela.TreeView1, "Produtos");
  EXPECT_EQ(core::ImagemDe(produtos), core::kImagemNegada);
  EXPECT_EQ(core::ImagemDe(produtos->parent()), core::kImagemGrupo);

  // The flip is stored at once: the data module's own check already grants function 19.
  tela.AlternarFuncao(produtos);
  EXPECT_TRUE(Dm().VerificaFuncao(19, caixa_));
  tela.AlternarFuncao(produtos->parent());  // a group: nothing
  tela.cbxPerfilChange();  // shown again: no new rows
  EXPECT_EQ(Linhas(caixa_), mostradas);
  // The node is looked up again instead of using the earlier pointer, because the tree has been
  // filled anew since.
  EXPECT_EQ(core::ImagemDe(No(tela.TreeView1, "Produtos")), core::kImagemPermitida);

  // Profile 1 may use everything, whatever its rows say.
  tela.cbxPerfil->setCurrentIndex(tela.cbxPerfil->findText("ADMINISTRADOR"));
  tela.cbxPerfilChange();
  QTreeWidgetItem* empresa = No(tela.TreeView1, "Empresa");
  EXPECT_EQ(core::ImagemDe(empresa), core::kImagemPermitida);
  tela.AlternarFuncao(empresa);
  // The image showed the function as permitted, so the first flip stores "N" and the second brings
  // back "S".
  EXPECT_EQ(Coluna("PERFIL_FUNCAO", "Ativo", "ID_FUNCAO = 40 AND ID_PERFIL = 1"), "N");
  tela.AlternarFuncao(empresa);
  EXPECT_EQ(Coluna("PERFIL_FUNCAO", "Ativo", "ID_FUNCAO = 40 AND ID_PERFIL = 1"), "S");
  tela.AlternarFuncao(empresa);
  // The third flip left "N" in the row, and the check still says yes for profile 1.
  EXPECT_TRUE(Dm().VerificaFuncao(40, 1));
}

// The fiscal screens' group on a database of before it: a function a screen
// registered keeps its key and takes the group and its name; a profile keeps
// what the screen's menu entry gave it ("NF-e Saida" every function of the
// NF-e and letter screens, "Gerar NF-e" the send alone, "NF-e Inutilização"
// the voiding screen's) and no NFC-e function, which that screen has always
// checked; a profile refused the menu entry gets nothing.
TEST_F(ArvoreFuncoesTest, TheFiscalGroupOnAnExistingDatabase) {
  // The permissions go first, since the subquery finds them through the functions that the next
  // statement deletes.
  Conn().ExecSQL("DELETE FROM PERFIL_FUNCAO WHERE ID_FUNCAO IN (SELECT TAG FROM FUNCOES WHERE ID_GRUPO = 9)");
  Conn().ExecSQL("DELETE FROM FUNCOES WHERE ID_GRUPO = 9 AND TAG <> 9505");
  Conn().ExecSQL("UPDATE FUNCOES SET DESCRICAO = '&Enviar Nota', Chave = 120, Ctrl = 'N' WHERE TAG = 9505");
  Conn().ExecSQL("DELETE FROM GrupoFuncoes WHERE CODIGO = 9");
  // One profile of the older database: its name, the tag of the menu entry it has a row for, and
  // whether that row grants or refuses it.
  struct Perfil {
    const char* nome;
    int menu;
    const char* ativo;
  };
  std::map<std::string, int> perfis;
  for (const Perfil& p : {Perfil{"NOTAS", 30, "S"}, Perfil{"BALCAO", 9506, "S"}, Perfil{"INUTILIZA", 87, "S"},
                          Perfil{"NEGADO", 30, "N"}}) {
    perfis[p.nome] = static_cast<int>(
        Valor("INSERT INTO PERFIL (DESCRICAO) VALUES (:D)" + Conn().SQLDialect().Returning("CODIGO"),
              {{"D", std::string(p.nome)}})
            .AsInteger());
    Conn().ExecSQL("INSERT INTO PERFIL_FUNCAO (ID_PERFIL, ID_FUNCAO, Ativo) VALUES (:P, :F, :A)",
                   {{"P", perfis[p.nome]}, {"F", p.menu}, {"A", std::string(p.ativo)}});
  }
  const std::string arquivo =
      db::SchemaSetFolder(db::DefaultSchemaFolder(), db::TSchemaSet::Main) + "/1761_funcoes_nfe.sql";
  // The schema's own script is split into statements for the engine in use and run again, one by
  // one, on the state prepared above.
  for (const std::string& comando :
       db::MigrationRunner::Statements(testing_support::ReadFile(arquivo), Conn().Engine() == db::TEngine::SQLite))
    Conn().ExecSQL(comando);

  EXPECT_EQ(Coluna("FUNCOES", "DESCRICAO", "TAG = 9505"), "NF-e: Enviar Nota");
  // The key set before the script ran survives the renaming.
  EXPECT_EQ(Coluna("FUNCOES", "Chave", "TAG = 9505"), "120");
  EXPECT_EQ(Coluna("FUNCOES", "ID_GRUPO", "TAG = 98"), "9");
  EXPECT_EQ(Coluna("GrupoFuncoes", "DESCRICAO", "CODIGO = 9"), "NF-e e NFC-e");
  // Collects the granted functions of a profile as a set, so row order does not matter and rows
  // with "N" are left out.
  const auto permitidas = [this](int perfil) {
    std::set<int> tags;
    db::TQuery q(Conn(), "qryPermitidas");
    q.SetSQL("SELECT ID_FUNCAO FROM PERFIL_FUNCAO WHERE ID_PERFIL = :P AND Ativo = 'S'");
    q.ParamByName("P").SetAsInteger(perfil);
    q.Open();
    for (; !q.Eof(); q.Next()) tags.insert(static_cast<int>(q.FieldByName("ID_FUNCAO").AsInteger()));
    return tags;
  };
  const std::set<int> notas = permitidas(perfis["NOTAS"]);
  for (int tag : {30, 9505, 9508, 9509, 9530, 9520, 9521, 9560}) EXPECT_TRUE(notas.contains(tag)) << tag;
  for (int tag : {98, 9540, 9515, 9570}) EXPECT_FALSE(notas.contains(tag)) << tag;
  // Compared as a whole set: the entry it had plus the send function, and nothing more.
  EXPECT_EQ(permitidas(perfis["BALCAO"]), (std::set<int>{9505, 9506}));
  const std::set<int> inutiliza = permitidas(perfis["INUTILIZA"]);
  EXPECT_TRUE(inutiliza.contains(9515) && inutiliza.contains(9510));
  EXPECT_FALSE(inutiliza.contains(9505));
  // Its only starting row was an "N", so no granted row may appear.
  EXPECT_EQ(permitidas(perfis["NEGADO"]), std::set<int>{});
}

class FormTeclaAtalhoTest : public ArvoreFuncoesTest {
protected:
  // Plays one capture: select the node, double-click, answer the question, press a key. The answer
  // is scripted before the double-click that asks for it; 0 is "Sim" and adds Ctrl, 1 is "Não" and
  // leaves the key alone. The key must be reported as handled even when it is refused.
  void Capturar(core::TFormTeclaAtalho& tela, const QString& funcao, int resposta, int tecla) {
    tela.TreeView1->setCurrentItem(No(tela.TreeView1, funcao));
    mensagens_.Script({resposta});
    tela.TreeView1DblClick();
    bool tratada = false;
    tela.FormKeyDown(tecla, Qt::NoModifier, tratada);
    EXPECT_TRUE(tratada);
  }
  // Joins the key code and the Ctrl flag, as in "116/S"; a function without a shortcut gives "/",
  // both columns being null.
  std::string Tecla(int tag) {
    return Coluna("FUNCOES", "Chave", "TAG = " + std::to_string(tag)) + "/" +
           Coluna("FUNCOES", "Ctrl", "TAG = " + std::to_string(tag));
  }
};

TEST_F(FormTeclaAtalhoTest, TheNextKeyBecomesTheFunctionsShortcut) {
  core::TFormTeclaAtalho tela(Dm());
  tela.show();
  Capturar(tela, "Produtos", 0, 0x74);  // "Sim", then F5
  EXPECT_EQ(Ultima(), "Tecla Ctrl+F5 programada com sucesso!");
  EXPECT_EQ(mensagens_.KindOf("Tecla Ctrl+F5 programada com sucesso!"), core::MessConfirma);
  // 0x74 is 116 in decimal, and "S" records the Ctrl that was answered.
  EXPECT_EQ(Tecla(19), "116/S");
  EXPECT_EQ(No(tela.TreeView1, "Produtos")->text(0), QStringLiteral("Produtos - Ctrl+F5"));
  EXPECT_FALSE(tela.PanelTecla->isVisible());

  Capturar(tela, "Clientes", 1, 0x41);  // "Não", then A
  EXPECT_EQ(Tecla(22), "65/N");

  // Shown again, the tree carries the stored keys.
  tela.FormShow();
  EXPECT_NE(No(tela.TreeView1, "Clientes - A"), nullptr);
}

TEST_F(FormTeclaAtalhoTest, RefusedKeysStoreNothing) {
  // Ctrl+F5 is taken by Clientes in advance, for the last case below.
  Conn().ExecSQL("UPDATE FUNCOES SET Chave = 116, Ctrl = 'S' WHERE TAG = 22");
  core::TFormTeclaAtalho tela(Dm());
  tela.show();
  struct Caso {
    int resposta, tecla;
    std::string mensagem;
  };
  const std::vector<Caso> casos = {
      {1, 0x70, "Função reservada ao sistema!"},
      {1, 0x10, "A tecla Shift sozinha não pode ser um atalho!"},
      {0, 0x11, "A tecla Ctrl sozinha não pode ser um atalho!"},
      {0, 0x74, "Tecla Ctrl+F5 já programada para a função Clientes!"},
  };
  for (const Caso& caso : casos) {
    Capturar(tela, "Produtos", caso.resposta, caso.tecla);
    EXPECT_EQ(Ultima(), caso.mensagem);
    // The panel stays open after a refusal, still waiting for a key that can be used.
    EXPECT_TRUE(tela.PanelTecla->isVisible());
    EXPECT_EQ(Tecla(19), "/");
  }
  // The same key without Ctrl is free; a group node takes no key.
  tela.TreeView1->setCurrentItem(No(tela.TreeView1, "Cadastros"));
  bool tratada = false;
  const std::size_t antes = mensagens_.Messages().size();
  // The panel is still open from the last refusal, yet with a group selected the key must bring up
  // no message.
  tela.FormKeyDown(0x75, Qt::NoModifier, tratada);
  EXPECT_EQ(mensagens_.Messages().size(), antes);
  // Clientes holds 116 with Ctrl, so 116 without it is a different shortcut and is accepted.
  Capturar(tela, "Produtos", 1, 0x74);
  EXPECT_EQ(Tecla(19), "116/N");
}

}  // namespace
