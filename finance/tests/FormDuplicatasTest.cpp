// The instalment dialog: generation on the instalment count, the account,
// the entry, the payable data, and what Confirmar, Cancelar and X leave.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

#include "core/tests/DataModuleFixture.h"
#include "finance/receivables/screens/FormDuplicatas.h"
#include "platform/db/ClientDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/ui/DataSetModel.h"
#include "tests/ui/ScreenTest.h"

namespace {

using finance::TFormDuplicatas;
using rtl::TDateTime;

// Fixture holding one dialog over a hand-built list and note. The tests drive the widgets as a
// user would, then read lista and nota directly to see what the dialog wrote into them, so both
// must outlive it. The note's total is fixed at 100, and the expected amounts below are worked
// from that.
class FormDuplicatasTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    testing_ui::App();
    Conn().ExecSQL("INSERT INTO CONTAS (ID, DESCRICAO, CONTA) VALUES (4, 'BANCO DO BRASIL', '12345-6')");
    Conn().ExecSQL("INSERT INTO CONTAS (ID, DESCRICAO, CONTA) VALUES (5, 'CAIXA GERAL', '1')");
    Conn().ExecSQL("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL) VALUES (20, 2, 'DISTRIBUIDORA SUL')");
    finance::CriarDuplicatas(lista);
    nota.FK_CLIENTE = 20;
    dialogo = std::make_unique<TFormDuplicatas>(Dm(), lista, nota);
    dialogo->FTotalNota = rtl::Currency::FromInt(100);
    dialogo->show();
  }
  // The dialog was built on Dm(), so it has to go before the base fixture tears down.
  void TearDown() override {
    dialogo.reset();
    DataModuleTest::TearDown();
  }

  // Types the date as text in the format DateToStr gives, so the dialog has to parse it back.
  void Data(QLineEdit* edit, TDateTime data) { edit->setText(QString::fromStdString(rtl::DateToStr(data))); }
  // Each row as "CNUMERO dd/mm/yyyy value boleto".
  std::vector<std::string> Linhas() {
    // The walk leaves the cursor at the end of the list, so a test that reads fields afterwards
    // must call First() again.
    std::vector<std::string> linhas;
    for (lista.First(); !lista.Eof(); lista.Next())
      linhas.push_back(lista.FieldByName("CNUMERO").AsString() + " " +
                       rtl::DateToStr(lista.FieldByName("DVENCIMENTO").AsDateTime()) + " " +
                       lista.FieldByName("NVALOR").DisplayText() + " " + lista.FieldByName("GERA_BOLETO").AsString());
    return linhas;
  }
  // Due date counted in days from 10/03/2025, not in calendar months: Dia(30) is 09/04/2025 and
  // Dia(60) is 09/05/2025.
  std::string Dia(int dias) { return rtl::DateToStr(TDateTime::EncodeDate(2025, 3, 10).IncDay(dias)); }

  testing_ui::MessageRecorder mensagens;
  db::TClientDataSet lista{"cdsDuplicatas"};
  finance::TNotaDuplicatas nota;
  std::unique_ptr<TFormDuplicatas> dialogo;
};

TEST_F(FormDuplicatasTest, OpensOnTheServersDateAndTheNotesEntry) {
  EXPECT_EQ(dialogo->LabelTitulo->text(), "Duplicatas");
  EXPECT_EQ(dialogo->Venc->text().toStdString(), rtl::DateToStr(Dm().sqlDataHojedata().AsDateTime()));
  EXPECT_EQ(dialogo->Intervalo->value(), 30);
  // SetUp registers two accounts, and the combo carries one entry more. Index 1 is account 4, as
  // the generation test relies on.
  EXPECT_EQ(dialogo->conta->count(), 3);
  EXPECT_EQ(dialogo->LabelRodape->text(), "<Sem Registros>");
  // No EscolherDespesa has been assigned here; the payables test assigns one and finds the box
  // enabled.
  EXPECT_FALSE(dialogo->chkcontas->isEnabled());
}

// The grid heads the instalment's columns in words and shows no other column;
// an account registered while the program runs is offered the next time.
TEST_F(FormDuplicatasTest, TheGridShowsTheInstalmentColumnsAndTheListTheAccountsOfNow) {
  dialogo->QtdParc->setValue(2);
  QAbstractItemModel* modelo = dialogo->Grid->model();
  std::vector<std::string> titulos;
  for (int c = 0; c < modelo->columnCount(); ++c)
    if (!dialogo->Grid->isColumnHidden(c))
      titulos.push_back(modelo->headerData(c, Qt::Horizontal).toString().toStdString());
  EXPECT_EQ(titulos, (std::vector<std::string>{"Número", "Vencimento", "Valor", "Conta", "Gera Boleto"}));

  // The account combo is refilled on show, so the dialog must be hidden and shown again before the
  // new row counts.
  dialogo->hide();
  Conn().ExecSQL("INSERT INTO CONTAS (ID, DESCRICAO, CONTA) VALUES (6, 'SICOOB', '777')");
  dialogo->show();
  EXPECT_EQ(dialogo->conta->count(), 4);
  EXPECT_GE(dialogo->conta->findText(QStringLiteral("SICOOB")), 0);
}

TEST_F(FormDuplicatasTest, OnlyTheCountRegeneratesTheRoundedList) {
  Data(dialogo->Venc, TDateTime::EncodeDate(2025, 3, 10));
  dialogo->conta->setCurrentIndex(1);
  dialogo->ckGeraBoleto->setChecked(true);
  // Changing the count is what generates the list, so the due date, account and boleto flag have
  // to be set before it. 100 / 3 gives 33,33 each, which adds up to 99,99; the last instalment
  // takes the remaining cent and becomes 33,34.
  dialogo->QtdParc->setValue(3);
  EXPECT_EQ(Linhas(), (std::vector<std::string>{"01 " + Dia(0) + " 33,33 S", "02 " + Dia(30) + " 33,33 S",
                                                "03 " + Dia(60) + " 33,34 S"}));
  EXPECT_EQ(dialogo->LabelRodape->text(), "100,00");
  lista.First();
  EXPECT_EQ(lista.FieldByName("TBANCO").AsInteger(), 4);
  EXPECT_EQ(lista.FieldByName("IMPRESSAO").AsString(), "C");
  EXPECT_EQ(lista.FieldByName("CONTA").AsString(), "12345-6");
  EXPECT_EQ(lista.FieldByName("FK_CLIENTE").AsInteger(), 20);

  // The interval alone changes nothing; the grid edits stay.
  dialogo->Intervalo->setValue(10);
  EXPECT_EQ(Linhas().back(), "03 " + Dia(60) + " 33,34 S");
  auto* modelo = dialogo->Grid->model();
  // The column is looked up by field name because the model also holds hidden columns, so a
  // visible position would not be a reliable index.
  const int coluna = static_cast<ui::TDataSetModel*>(modelo)->ColumnOfField("NVALOR");
  EXPECT_TRUE(modelo->setData(modelo->index(2, coluna), "40,00"));
  // The footer sums the rows as edited, 33,33 + 33,33 + 40,00, and is not held to the note's total
  // of 100.
  EXPECT_EQ(dialogo->LabelRodape->text(), "106,66");

  dialogo->QtdParc->setValue(0);
  EXPECT_TRUE(lista.IsEmpty());
  EXPECT_EQ(nota.NDUPVALORENTRADA, rtl::Currency());
}

TEST_F(FormDuplicatasTest, TheEntryIsListedOnlyWhenDueLater) {
  const TDateTime hoje = TDateTime::Today();
  Data(dialogo->Venc, TDateTime::EncodeDate(2025, 3, 10));
  dialogo->ValEntrada->setValue(40);
  Data(dialogo->VencEntrada, hoje.IncDay(1));
  dialogo->QtdParc->setValue(2);
  // A due date of tomorrow puts the entry in the list as row 01 and pushes the instalments to 02
  // and 03. They share what is left: (100 - 40) / 2 = 30.
  EXPECT_EQ(Linhas(), (std::vector<std::string>{"01 " + rtl::DateToStr(hoje.IncDay(1)) + " 40,00 N",
                                                "02 " + Dia(0) + " 30,00 N", "03 " + Dia(30) + " 30,00 N"}));
  Data(dialogo->VencEntrada, hoje);
  // A spin box signals only a real change of value, so setting 2 again would generate nothing;
  // going through 1 forces a new list.
  dialogo->QtdParc->setValue(1);
  dialogo->QtdParc->setValue(2);
  EXPECT_EQ(Linhas(), (std::vector<std::string>{"01 " + Dia(0) + " 30,00 N", "02 " + Dia(30) + " 30,00 N"}));
  // An entry due today gets no row, yet it still lowers the instalments to 30 and is recorded in
  // the note.
  EXPECT_EQ(nota.NDUPVALORENTRADA, rtl::Currency::FromInt(40));
  EXPECT_EQ(nota.NDUPDATAENTRADA, hoje);
}

TEST_F(FormDuplicatasTest, AMissingDueDateOrAnEntryAboveTheTotalLeavesTheListAlone) {
  Data(dialogo->Venc, TDateTime::EncodeDate(2025, 3, 10));
  dialogo->QtdParc->setValue(2);
  dialogo->Venc->clear();
  dialogo->QtdParc->setValue(3);
  EXPECT_TRUE(mensagens.Saw("Favor Preencha o Vencimento"));
  EXPECT_EQ(Linhas().size(), 2u);

  // The due date is restored so that only the entry, 150 against a total of 100, can cause the
  // second refusal.
  Data(dialogo->Venc, TDateTime::EncodeDate(2025, 3, 10));
  dialogo->ValEntrada->setValue(150);
  dialogo->QtdParc->setValue(4);
  EXPECT_TRUE(mensagens.Saw("O valor da entrada não pode ser maior que o total."));
  EXPECT_EQ(Linhas().size(), 2u);
}

TEST_F(FormDuplicatasTest, ConfirmarKeepsCancelarEmptiesXKeeps) {
  Data(dialogo->Venc, TDateTime::EncodeDate(2025, 3, 10));
  dialogo->QtdParc->setValue(2);
  // X and Cancelar both end as Rejected, so the result alone does not tell them apart: X leaves
  // the rows in place, Cancelar empties the list.
  dialogo->findChild<QToolButton*>("SpeedButton1")->click();
  EXPECT_EQ(dialogo->result(), QDialog::Rejected);
  EXPECT_EQ(Linhas().size(), 2u);
  dialogo->show();
  dialogo->QtdParc->setValue(3);
  dialogo->cxButton1->click();
  EXPECT_EQ(dialogo->result(), QDialog::Accepted);
  EXPECT_EQ(Linhas().size(), 3u);
  dialogo->show();
  dialogo->BitBtn12->click();
  EXPECT_EQ(dialogo->result(), QDialog::Rejected);
  EXPECT_TRUE(lista.IsEmpty());
}

TEST_F(FormDuplicatasTest, PayablesTakeTheExpenseDialogsDataOnConfirmation) {
  dialogo->hide();
  std::optional<finance::TDespesaDuplicatas> despesa;
  // The lambda captures despesa by reference, so assigning it later changes what the next click
  // receives. While it is empty the choice counts as abandoned and the box goes back to unchecked.
  dialogo->EscolherDespesa = [&despesa](QWidget*) { return despesa; };
  dialogo->show();
  ASSERT_TRUE(dialogo->chkcontas->isEnabled());
  dialogo->chkcontas->click();  // the expense dialog gives up
  EXPECT_FALSE(dialogo->chkcontas->isChecked());

  despesa = finance::TDespesaDuplicatas{12, "COMBUSTIVEL", "FIXA", TDateTime::EncodeDate(2025, 3, 1), 3, 5};
  dialogo->chkcontas->click();
  EXPECT_TRUE(dialogo->chkcontas->isChecked());
  Data(dialogo->Venc, TDateTime::EncodeDate(2025, 3, 10));
  dialogo->QtdParc->setValue(2);
  dialogo->cxButton1->click();
  for (lista.First(); !lista.Eof(); lista.Next()) {
    EXPECT_EQ(lista.FieldByName("COD_DESPESA").AsInteger(), 12);
    EXPECT_EQ(lista.FieldByName("GRUPO").AsString(), "COMBUSTIVEL");
    // The supplier is the note's FK_CLIENTE, with the name registered for it in CLIENTES, and not
    // something the expense dialog returns.
    EXPECT_EQ(lista.FieldByName("ID_FORNECEDOR").AsInteger(), 20);
    EXPECT_EQ(lista.FieldByName("NOME").AsString(), "DISTRIBUIDORA SUL");
    EXPECT_EQ(lista.FieldByName("COD_TIPO").AsInteger(), 3);
    EXPECT_EQ(lista.FieldByName("ID_CONTA").AsInteger(), 5);
    // No account was picked in the combo in this test, so account 5 comes from the expense and
    // fills TBANCO as well as ID_CONTA.
    EXPECT_EQ(lista.FieldByName("TBANCO").AsInteger(), 5);
  }
}

}  // namespace
