// The audit and function-log viewer over the audit database.
#include <gtest/gtest.h>

#include <QToolButton>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

#include "core/screens/base/GridDados.h"
#include "core/screens/FormLog.h"
#include "core/tests/DataModuleFixture.h"
#include "platform/db/Query.h"
#include "platform/ui/Datas.h"
#include "tests/ui/ScreenTest.h"

namespace {

// Rows are seeded straight through the audit connection before the screen is built, so each test
// decides what the screen finds when it opens.
class FormLogTest : public DataModuleTest {
protected:
  void SetUp() override {
    // The base set-up comes first because Dm() is used just below, and the Qt application must
    // exist before any widget is created.
    DataModuleTest::SetUp();
    testing_ui::App();
    // The reference day is read through the data module's own date query, and every seeded date
    // and period is derived from it.
    hoje_ = Dm().sqlDataHojedata().AsDateTime();
  }

  // Values are bound as parameters, so quotes and accents reach the table unchanged. The user is
  // fixed because no test here filters on it.
  void Auditoria(const std::string& tabela, const std::string& campo, const std::string& anterior,
                 const std::string& alterado, const std::string& operacao, rtl::TDateTime data) {
    db::TQuery q(Audit(), "q");
    q.SetSQL(
        "INSERT INTO AUDITORIA (TABELA, CAMPO, VALOR_ANTERIOR, VALOR_ALTERADO, DATA, USUARIO, OPERACAO) "
        "VALUES (:T, :C, :A, :N, :D, 'SUPERVISOR', :O)");
    q.ParamByName("T").SetAsString(tabela);
    q.ParamByName("C").SetAsString(campo);
    q.ParamByName("A").SetAsString(anterior);
    q.ParamByName("N").SetAsString(alterado);
    q.ParamByName("D").SetAsDate(data);
    q.ParamByName("O").SetAsString(operacao);
    q.ExecSQL();
  }
  void Log(const std::string& funcao, rtl::TDateTime data) {
    db::TQuery q(Audit(), "q");
    q.SetSQL("INSERT INTO LOG (FUNCAO, ID_FUNCAO, ID_USUARIO, NOMEUSUARIO, DATA) VALUES (:F, 1, 1, 'ANA', :D)");
    q.ParamByName("F").SetAsString(funcao);
    q.ParamByName("D").SetAsDate(data);
    q.ExecSQL();
  }
  // Items are returned in display order, so comparing the result checks the sorting as well as the
  // content.
  static QStringList Itens(const QComboBox* lista) {
    QStringList itens;
    for (int i = 0; i < lista->count(); ++i) itens << lista->itemText(i);
    return itens;
  }
  // Starts with First(), so it works wherever the cursor stands, and leaves the query at its end.
  static std::vector<std::string> Coluna(db::TQuery& consulta, const char* campo) {
    std::vector<std::string> valores;
    for (consulta.First(); !consulta.Eof(); consulta.Next()) valores.push_back(consulta.FieldByName(campo).AsString());
    return valores;
  }
  // The first of June of the previous year is always in another calendar year and at least seven
  // months back: 10 March 2024 gives 1 June 2023.
  rtl::TDateTime AnoPassado() const { return rtl::TDateTime::EncodeDate(hoje_.Year() - 1, 6, 1); }

  rtl::TDateTime hoje_;
};

TEST_F(FormLogTest, TheListsHoldThisYearsTablesAndFields) {
  Auditoria("PRODUTOS", "PRECO", "1", "2", "ALTERAÇÃO", hoje_);
  Auditoria("PRODUTOS", "DESCRICAO", "A", "B", "ALTERAÇÃO", hoje_);
  Auditoria("CLIENTES", "NOME", "X", "Y", "ALTERAÇÃO", hoje_);
  // The only VENDEDOR row is last year's, so the table's absence from the list shows the limit to
  // the current year.
  Auditoria("VENDEDOR", "NOME", "X", "Y", "ALTERAÇÃO", AnoPassado());
  core::TFormLog tela(Dm());
  tela.show();
  EXPECT_EQ(tela.LabelTitulo->text(), QStringLiteral("Controle de Log"));
  EXPECT_EQ(Itens(tela.cbxTabelas), (QStringList{"TODOS", "CLIENTES", "PRODUTOS"}));
  EXPECT_EQ(Itens(tela.cbxCampos), QStringList{"TODOS"});
  // Choosing a table is enough to refill the field list; no button is pressed.
  tela.cbxTabelas->setCurrentText(QStringLiteral("PRODUTOS"));
  EXPECT_EQ(Itens(tela.cbxCampos), (QStringList{"TODOS", "DESCRICAO", "PRECO"}));
}

TEST_F(FormLogTest, AYearWithoutRowsListsOnlyTodos) {
  Auditoria("VENDEDOR", "NOME", "X", "Y", "ALTERAÇÃO", AnoPassado());
  core::TFormLog tela(Dm());
  tela.show();
  EXPECT_EQ(Itens(tela.cbxTabelas), QStringList{"TODOS"});
}

TEST_F(FormLogTest, EveryFilterNarrowsTheAuditRows) {
  Auditoria("PRODUTOS", "PRECO", "10,00", "12,00", "ALTERAÇÃO", hoje_);
  Auditoria("PRODUTOS", "DESCRICAO", "Gasolina Comum", "", "EXCLUSÃO", hoje_);
  Auditoria("PRODUTOS", "PRECO", "5,00", "", "EXCLUSÃO", hoje_);
  Auditoria("CLIENTES", "NOME", "Ana", "", "EXCLUSÃO", hoje_);
  Auditoria("PRODUTOS", "PRECO", "7,00", "", "EXCLUSÃO", AnoPassado());
  core::TFormLog tela(Dm());
  tela.show();
  // The period starts yesterday, which leaves last year's deletion out: four of the five rows
  // remain.
  tela.Data1->setDate(ui::QDataDe(hoje_).addDays(-1));

  tela.btnFiltrarClick();
  EXPECT_EQ(tela.sqlConsulta.RecordCount(), 4);

  // Situation and table combine: the change and the CLIENTES row drop out, leaving two deletions.
  tela.cbxSituacao->setCurrentText(QStringLiteral("EXCLUSÃO"));
  tela.cbxTabelas->setCurrentText(QStringLiteral("PRODUTOS"));
  tela.btnFiltrarClick();
  EXPECT_EQ(Coluna(tela.sqlConsulta, "CAMPO"), (std::vector<std::string>{"DESCRICAO", "PRECO"}));

  // A typed value is matched anywhere, whatever its case, and never as SQL.
  tela.EditAnterior->setText(QStringLiteral("comum"));
  tela.btnFiltrarClick();
  EXPECT_EQ(Coluna(tela.sqlConsulta, "VALOR_ANTERIOR"), std::vector<std::string>{"Gasolina Comum"});
  tela.EditAnterior->setText(QStringLiteral("' OR '1'='1"));
  tela.btnFiltrarClick();
  EXPECT_EQ(tela.sqlConsulta.RecordCount(), 0);

  // A period whose start is after its end shows nothing.
  tela.EditAnterior->clear();
  // The text filter is cleared first, since it alone would give zero rows. The two deletions still
  // match the lists, so only the reversed period can hide them.
  tela.Data1->setDate(ui::QDataDe(hoje_).addDays(1));
  tela.data2->setDate(ui::QDataDe(hoje_));
  tela.btnFiltrarClick();
  EXPECT_EQ(tela.sqlConsulta.RecordCount(), 0);
}

TEST_F(FormLogTest, TheFunctionLogIsSearchedByTextWithinThePeriod) {
  Log("USUÁRIO ENTROU NO SISTEMA", hoje_);
  Log("FALHA DE LOGIN: ANA", hoje_);
  Log("FALHA DE LOGIN: ANA", AnoPassado());
  core::TFormLog tela(Dm());
  tela.show();
  tela.btnFiltrarLogClick();
  EXPECT_EQ(tela.sqlConsultaLog.RecordCount(), 2);  // an empty text lists every row of the period
  // Lower case finds the upper-case entry, and last year's identical text stays out because the
  // period still applies.
  tela.EditFuncao->setText(QStringLiteral("falha"));
  tela.btnFiltrarLogClick();
  EXPECT_EQ(Coluna(tela.sqlConsultaLog, "FUNCAO"), std::vector<std::string>{"FALHA DE LOGIN: ANA"});
}

}  // namespace
