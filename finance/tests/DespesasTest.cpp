// The payables: the entry's checks and writes from the menu and the order
// desk, the list's filters, and the settlement of marked payables, whose
// marks belong to one screen and whose writes form one transaction.

#include <gtest/gtest.h>

#include <QTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QLineEdit>
#include <QTableWidget>
#include <tuple>

#include "core/tests/DataModuleFixture.h"
#include "finance/expenses/Despesas.h"
#include "finance/expenses/screens/FormBaixaV.h"
#include "finance/expenses/screens/FormLancamentoDespesaNew.h"
#include "core/screens/base/GridDados.h"
#include "finance/expenses/screens/FormNFEDespesa.h"
#include "platform/ui/DataSetModel.h"
#include "finance/expenses/dmdespesas.h"
#include "finance/receivables/screens/PecasFinanceiro.h"
#include "registrations/dmCadastros.h"
#include "tests/ui/ScreenTest.h"

namespace {

using finance::TLancamentoDespesa;
using rtl::TDateTime;

// The first case spoils both the expense code and the type and still expects the expense message,
// which pins that check ahead of the type check. The other cases spoil one field each, so they pin
// the message of each check rather than its place in the order.
TEST(DespesasRegras, TheEntryIsCheckedInTheScreensOrder) {
  TLancamentoDespesa d;
  d.CodDespesa = 3;
  d.Tipo = "FIXA";
  d.Grupo = "DESPESAS";
  d.Referencia = "LUZ";
  d.Vencimento = TDateTime::EncodeDate(2025, 3, 10);
  // ValidarDespesa gives back something that tests false when the entry is accepted, and otherwise
  // carries the text in Mensagem. The untouched entry has to pass first, or the refusals below
  // would not show which field caused them.
  EXPECT_FALSE(finance::ValidarDespesa(d));
  struct Caso {
    void (*estraga)(TLancamentoDespesa&);
    const char* mensagem;
  };
  // The lambdas capture nothing, which lets them convert to the plain function pointer in Caso.
  // The last case only adds a payment date: the entry never sets IdForma, so the date alone is
  // enough to be refused.
  const Caso casos[] = {
      {[](TLancamentoDespesa& x) { x.CodDespesa = 0; x.Tipo.clear(); }, "Favor Preencher a Despesa"},
      {[](TLancamentoDespesa& x) { x.Tipo.clear(); }, "Favor Preencher o Tipo"},
      {[](TLancamentoDespesa& x) { x.Grupo.clear(); }, "Favor Preencher o Grupo"},
      {[](TLancamentoDespesa& x) { x.Referencia = "  "; }, "Favor Preencher a Referência"},
      {[](TLancamentoDespesa& x) { x.Vencimento.reset(); }, "Favor Preencher o Vencimento"},
      {[](TLancamentoDespesa& x) { x.Pagamento = TDateTime::EncodeDate(2025, 3, 1); },
       "Favor Preencher a Forma de Pagamento"},
  };
  for (const Caso& c : casos) {
    // Each case damages its own copy of d. Spoiling d itself would carry the missing field into
    // the next case, which would then get the earlier message.
    TLancamentoDespesa x = d;
    c.estraga(x);
    const auto recusa = finance::ValidarDespesa(x);
    // The assertion ends the test before recusa is dereferenced, which must not happen when the
    // entry was wrongly accepted.
    ASSERT_TRUE(recusa) << c.mensagem;
    EXPECT_EQ(recusa->Mensagem, c.mensagem);
  }
  // A payment form without a payment date is accepted.
  TLancamentoDespesa x = d;
  x.IdForma = 2;
  EXPECT_FALSE(finance::ValidarDespesa(x));
}

// Both ends of the range count as valid. With today at 15 June 2025, 16 May (30 days back) and 15
// June pass, while 15 May (31 days back) and 16 June are refused. The first two cases show that
// the missing date and the missing form have messages of their own.
TEST(DespesasRegras, TheSettlementsPaymentDateLiesWithinTheLastThirtyDays) {
  // Today is handed to ValidarBaixa as an argument, so the limits can be tested with a fixed day
  // whatever the clock says.
  const TDateTime hoje = TDateTime::EncodeDate(2025, 6, 15);
  struct Caso {
    std::optional<TDateTime> data;
    int forma;
    const char* mensagem;
  } casos[] = {
      {std::nullopt, 1, "Favor informar a data de pagamento."},
      {hoje, 0, "Favor informar a Forma de pagamento."},
      {hoje.IncDay(1), 1, "Data pagamento inválida."},
      {hoje.IncDay(-31), 1, "Data pagamento inválida."},
      {hoje.IncDay(-30), 1, ""},
      {hoje, 1, ""},
  };
  // Acceptance is an empty text here, unlike ValidarDespesa, where acceptance is the absence of a
  // refusal.
  for (const Caso& c : casos) EXPECT_EQ(finance::ValidarBaixa(c.data, c.forma, hoje), c.mensagem);
}

// The first call has a form and a date but expense 0, so only the missing expense can be the cause
// of its message. After that, one of form and date without the other is refused, while both or
// neither pass: a note may be entered as still unpaid.
TEST(DespesasRegras, TheNoteDialogWantsAFormAndADateOnlyTogether) {
  const TDateTime dia = TDateTime::EncodeDate(2025, 6, 15);
  EXPECT_EQ(finance::ValidarNFEDespesa(0, "DINHEIRO", dia), "Favor informar a despesa.");
  EXPECT_EQ(finance::ValidarNFEDespesa(1, "", dia), "Favor informar Data pag./Tipo pag.");
  EXPECT_EQ(finance::ValidarNFEDespesa(1, "DINHEIRO", std::nullopt), "Favor informar Data pag./Tipo pag.");
  EXPECT_EQ(finance::ValidarNFEDespesa(1, "", std::nullopt), "");
  EXPECT_EQ(finance::ValidarNFEDespesa(1, "DINHEIRO", dia), "");
}

// The second argument is the index given back when the stored text matches no entry: OUTRA with 2
// gives 2, X with 0 gives 0. An empty type is different and gives -1 even though 1 was passed. The
// group is matched without regard to case, since mercadorias finds entry 1.
TEST(DespesasRegras, StoredTypesAndGroupsChooseTheirComboEntries) {
  EXPECT_EQ(finance::IndiceTipoDespesa("", 1), -1);
  EXPECT_EQ(finance::IndiceTipoDespesa("VARIÁVEL", -1), 1);
  EXPECT_EQ(finance::IndiceTipoDespesa("OUTRA", 2), 2);
  EXPECT_EQ(finance::IndiceGrupoDespesa("mercadorias", -1), 1);
  EXPECT_EQ(finance::IndiceGrupoDespesa("X", 0), 0);
}

class DespesasTest : public DataModuleTest {
protected:
  // The tests count on these fixed keys: expense 5, suppliers 20 and 21, payment form 2 and
  // account 1. The base set-up has to come before any use of Conn() and Dm(), and the two modules
  // are built last, on top of the rows.
  void SetUp() override {
    DataModuleTest::SetUp();
    testing_ui::App();
    Conn().ExecSQL("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL, UF) VALUES (1, 'POSTO TRUMO', 'PR')");
    Dm().FEmpresa = 1;
    // The group is stored in lower case on purpose. The entry screen must still find its DESPESAS
    // combo entry, while the note dialog hands the text back just as it is stored.
    Conn().ExecSQL("INSERT INTO DESPESAS (CODIGO, DESCRICAO, GRUPO, TIPO) VALUES (5, 'ENERGIA', 'despesas', 'FIXA')");
    Conn().ExecSQL("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL) VALUES (20, 2, 'ABC DISTRIBUIDORA')");
    // This name contains ABC but does not begin with it, so a supplier search for ABC that matched
    // anywhere in the name would wrongly list its payables.
    Conn().ExecSQL("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL) VALUES (21, 2, 'XYZ ABC LTDA')");
    Conn().ExecSQL("INSERT INTO TIPOS_PAG (ID, DESCRICAO) VALUES (2, 'DINHEIRO')");
    Conn().ExecSQL("INSERT INTO CONTAS (ID, DESCRICAO) VALUES (1, 'CAIXA')");
    for (const char* t : {"CLIENTES", "TIPOS_PAG", "CONTAS"}) SeguirChaves(t);
    cad = std::make_unique<registrations::TdmCadastros>(Dm());
    despesas = std::make_unique<finance::Tdmdespesas>(Dm());
    despesas->DataModuleCreate();
  }
  // Both modules were built on Dm(), so they go before the base fixture is torn down, in the
  // reverse of their creation. Left to the member destructors, they would outlive the base
  // TearDown.
  void TearDown() override {
    despesas.reset();
    cad.reset();
    DataModuleTest::TearDown();
  }

  long long Contar(const std::string& sql) { return Conn().ExecScalar(sql).AsInteger(); }
  // Writes a payable straight into the table, past the screen and its checks, always for expense
  // 5. Without `pago` the payment date is stored as NULL, which is what makes the payable open.
  // The supplier's name is stored beside its key, so tests may pass a short name such as ABC.
  int Pagar(const char* nome, int fornecedor, const char* referencia, TDateTime vencimento, double valor,
            std::optional<TDateTime> pago = std::nullopt) {
    Conn().ExecSQL(
        "INSERT INTO DESPESAS_MOVIMENTO (DATA, VALOR, REFERENCIA, COD_DESPESA, GRUPO, TIPO, ID_FORNECEDOR, NOME, "
        "DATA_PAG) VALUES (:DATA, :VALOR, :REF, 5, 'DESPESAS', 'FIXA', :F, :NOME, :PAGO)",
        {{"DATA", vencimento.ToIsoDate()},
         {"VALOR", valor},
         {"REF", referencia},
         {"F", fornecedor},
         {"NOME", nome},
         {"PAGO", pago ? rtl::Variant(pago->ToIsoDate()) : rtl::Variant()}});
    // The highest ID is the new row's as long as keys rise and nothing else inserts in between,
    // which holds in these single-threaded tests.
    return static_cast<int>(Conn().ExecScalar("SELECT MAX(ID) FROM DESPESAS_MOVIMENTO").AsInteger());
  }

  // The caller owns the screen. Waiting after show() matters: the order desk's test finds a new
  // entry already started once the wait is over, so the screen's opening work must be finished
  // before a test touches it.
  std::unique_ptr<finance::TFormLancamentoDespesaNew> Tela() {
    auto t = std::make_unique<finance::TFormLancamentoDespesaNew>(Dm(), *despesas, *cad);
    t->show();
    t->AguardarAcoes();
    return t;
  }
  // Types an entry that passes every check.
  void Preencher(finance::TFormLancamentoDespesaNew& t, const char* referencia) {
    // Setting text from code does not count as leaving the field, so the exit handlers that look
    // the code up are called by hand. Nothing here sets the type or the group: the tests find them
    // filled from expense 5.
    t.Despesa.Edit->setText("5");
    t.EditDespesaExit();
    t.Fornecedor.Edit->setText("20");
    t.EditFornecedorExit();
    t.EditReferencia->setText(referencia);
    finance::MostrarData(*t.dtVencimento, TDateTime::EncodeDate(2025, 3, 10));
    // Money as it is typed and shown: two places.
    t.EditValor->setFocus();
    // Selecting the whole text first makes the typed keys replace the value shown. Without it the
    // digits would be inserted into what is already there.
    t.EditValor->selectAll();
    QTest::keyClicks(t.EditValor, "123,45");
    EXPECT_EQ(t.EditValor->text(), QStringLiteral("123,45"));
  }

  // Records the messages shown and answers the questions by button index: 0 is yes and 1 is no.
  // Several tests script one answer and then act again, relying on a question without a scripted
  // answer counting as yes.
  testing_ui::MessageRecorder mensagens;
  std::unique_ptr<registrations::TdmCadastros> cad;
  std::unique_ptr<finance::Tdmdespesas> despesas;
};

// The same entry is typed on both routes, so the stored rows differ by where they came from. The
// menu's row is flagged N with cashier 0, the desk's is flagged S with cashier 7. Saving from the
// menu only leaves edit mode, whereas saving for the desk also closes the screen as accepted and
// leaves the amount in ValorGravado.
TEST_F(DespesasTest, AnEntryFromTheMenuAndOneFromTheOrderDeskCarryTheirOrigin) {
  auto menu = Tela();
  menu->Ac_Incluir->trigger();
  Preencher(*menu, "CONTA DE LUZ");
  EXPECT_EQ(menu->LabelTitulo->text(), QString::fromUtf8("Lançamento de Despesas"));
  EXPECT_EQ(menu->cbxTipo->currentText(), QStringLiteral("FIXA"));
  EXPECT_EQ(menu->cbxGrupo->currentText(), QStringLiteral("DESPESAS"));  // stored in lower case
  EXPECT_EQ(menu->Fornecedor.Rotulo->text(), QStringLiteral("ABC DISTRIBUIDORA"));
  menu->Ac_Salvar->trigger();
  EXPECT_FALSE(menu->Editando());

  auto desk = std::make_unique<finance::TFormLancamentoDespesaNew>(Dm(), *despesas, *cad);
  // The flag and the cashier are set before show(), because with the flag at S the screen starts a
  // new entry while opening, without Ac_Incluir.
  desk->Flag_pedido = "S";
  desk->FID_CAIXA = 7;
  desk->show();
  desk->AguardarAcoes();
  EXPECT_TRUE(desk->Editando());  // a new entry at once
  Preencher(*desk, "GELO");
  finance::MostrarData(*desk->dtPagamento, TDateTime::EncodeDate(2025, 3, 10));
  desk->Forma.Edit->setText("2");
  desk->EditFormaExit();
  desk->FUsaECF = true;  // the desk withdraws the value on its fiscal printer
  desk->Ac_Salvar->trigger();
  EXPECT_EQ(desk->result(), QDialog::Accepted);
  EXPECT_NEAR(desk->ValorGravado.value_or(0), 123.45, 1e-9);

  db::TQuery q(Conn());
  q.SetSQL("SELECT REFERENCIA, ID_CAIXA, FLAG_PEDIDO, NOME, ID_FORNECEDOR, VALOR, COD_TIPO, DATA_PAG, "
           "ID_CONTRIBUINTE, GRUPO FROM DESPESAS_MOVIMENTO ORDER BY ID");
  q.Open();
  // The reads below assume two rows in key order, the menu's first, so a different count ends the
  // test here.
  ASSERT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(q.FieldByName("REFERENCIA").AsString(), "CONTA DE LUZ");
  EXPECT_EQ(q.FieldByName("ID_CAIXA").AsInteger(), 0);
  EXPECT_EQ(q.FieldByName("FLAG_PEDIDO").AsString(), "N");
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "ABC DISTRIBUIDORA");
  EXPECT_NEAR(q.FieldByName("VALOR").AsFloat(), 123.45, 1e-9);
  EXPECT_TRUE(q.FieldByName("DATA_PAG").IsNull());
  // The company comes from Dm().FEmpresa, set to 1 in SetUp; nothing typed on the screen supplies
  // it.
  EXPECT_EQ(q.FieldByName("ID_CONTRIBUINTE").AsInteger(), 1);
  q.Next();
  EXPECT_EQ(q.FieldByName("ID_CAIXA").AsInteger(), 7);
  EXPECT_EQ(q.FieldByName("FLAG_PEDIDO").AsString(), "S");
  EXPECT_EQ(q.FieldByName("COD_TIPO").AsInteger(), 2);
  EXPECT_EQ(q.FieldByName("DATA_PAG").AsDateTime(), TDateTime::EncodeDate(2025, 3, 10));
}

// A refusal leaves the entry open and moves to the tab that holds the missing field. That is why
// the second half can correct the same entry and save it without filling in the rest again.
TEST_F(DespesasTest, APaymentDateWithoutAFormIsRefusedOnThePaymentTab) {
  auto t = Tela();
  t->Ac_Incluir->trigger();
  Preencher(*t, "ALUGUEL");
  finance::MostrarData(*t->dtPagamento, TDateTime::EncodeDate(2025, 3, 10));
  t->Ac_Salvar->trigger();
  EXPECT_TRUE(mensagens.Saw("Favor Preencher a Forma de Pagamento"));
  EXPECT_EQ(t->PageControl->currentWidget(), t->tbPagamento);
  EXPECT_TRUE(t->Editando());
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM DESPESAS_MOVIMENTO"), 0);
  // A form without a date is kept, the payable stays open.
  t->dtPagamento->clear();
  t->Forma.Edit->setText("2");
  t->EditFormaExit();
  t->Ac_Salvar->trigger();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM DESPESAS_MOVIMENTO WHERE COD_TIPO = 2 AND DATA_PAG IS NULL"), 1);
}

// Covers a number that no account has and a text that is not a number at all. The valid code typed
// afterwards shows that an earlier refusal does not block the field.
TEST_F(DespesasTest, UnknownCodesAreRefusedAndEmptied) {
  auto t = Tela();
  t->Ac_Incluir->trigger();
  t->Conta.Edit->setText("99");
  t->EditContaExit();
  EXPECT_TRUE(mensagens.Saw("Conta não encontrada."));
  EXPECT_TRUE(t->Conta.Edit->text().isEmpty());
  t->Despesa.Edit->setText("ABC");
  t->EditDespesaExit();
  EXPECT_TRUE(mensagens.Saw("Despesa não encontrada."));
  t->Conta.Edit->setText("1");
  t->EditContaExit();
  EXPECT_EQ(t->Conta.Rotulo->text(), QStringLiteral("CAIXA"));
}

// The dates are counted from today because the test leaves the screen's own default period in
// place. Two days back lies inside that period and forty days back outside it, so ANTIGA must not
// turn up in the results.
TEST_F(DespesasTest, TheListFiltersByStatusAndByTheBeginningOfTheSupplier) {
  const TDateTime hoje = TDateTime::Today();
  Pagar("ABC DISTRIBUIDORA", 20, "NOTA 1", hoje, 10);
  Pagar("ABC DISTRIBUIDORA", 20, "NOTA 2", hoje.IncDay(-2), 20, hoje);
  Pagar("XYZ ABC LTDA", 21, "NOTA 3", hoje.IncDay(-1), 30);
  Pagar("ABC DISTRIBUIDORA", 20, "ANTIGA", hoje.IncDay(-40), 40);
  auto t = Tela();
  // Status 0 lists all, 1 the open and 2 the settled payables; search field 1 is the supplier and
  // 2 the reference. The references are read from the query behind the grid, in its order, so the
  // comparisons check the sorting too.
  const auto listar = [&t](int status, int campo, const char* texto) {
    t->cbxStatus->setCurrentIndex(status);
    t->cbxPesquisa->setCurrentIndex(campo);
    t->EditPesquisa->setText(QString::fromUtf8(texto));
    t->btnPesquisaClick();
    std::vector<std::string> refs;
    for (t->SQLPesquisa.First(); !t->SQLPesquisa.Eof(); t->SQLPesquisa.Next())
      refs.push_back(t->SQLPesquisa.FieldByName("REFERENCIA").AsString());
    return refs;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(listar(0, 2, ""), (V{"NOTA 1", "NOTA 3", "NOTA 2"}));  // the period, newest first
  EXPECT_EQ(listar(1, 2, ""), (V{"NOTA 1", "NOTA 3"}));
  EXPECT_EQ(listar(2, 2, ""), (V{"NOTA 2"}));
  // NOTA 3 belongs to XYZ ABC LTDA and stays out, since only the beginning of the name counts.
  EXPECT_EQ(listar(0, 1, "ABC"), (V{"NOTA 1", "NOTA 2"}));
  EXPECT_EQ(listar(0, 2, "NOTA 3"), (V{"NOTA 3"}));
}

TEST_F(DespesasTest, EditingLoadsTheRowAndUpdatesIt) {
  const int id = Pagar("ABC DISTRIBUIDORA", 20, "NOTA 1", TDateTime::Today(), 10);
  auto t = Tela();
  // Ac_Editar works on the list's current row, so the list has to be loaded first. The second
  // count at the end shows that saving changed this row and did not add another.
  t->btnPesquisaClick();
  t->Ac_Editar->trigger();
  EXPECT_EQ(t->EditID->text().toInt(), id);
  EXPECT_EQ(t->Despesa.Rotulo->text(), QStringLiteral("ENERGIA"));
  EXPECT_EQ(t->EditReferencia->text(), QStringLiteral("NOTA 1"));
  t->EditValor->setValue(15);
  t->Ac_Salvar->trigger();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM DESPESAS_MOVIMENTO WHERE VALOR = 15"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM DESPESAS_MOVIMENTO"), 1);
}

class BaixaTest : public DespesasTest {
protected:
  // Gives a settlement screen on which only the marks are missing: the list is loaded and form 2
  // is chosen. The payment date stays as the screen opens with it, so these tests also depend on
  // that date passing ValidarBaixa.
  std::unique_ptr<finance::TFormBaixaV> Baixa() {
    auto b = std::make_unique<finance::TFormBaixaV>(Dm(), *despesas, *cad);
    b->show();
    b->AguardarAcoes();
    // Emptied before the search, which reads it; an earlier date left here could hide payables
    // from the list.
    b->Data1->clear();  // every open payable
    b->BtnPesquisarClick();
    b->Forma.Edit->setText("2");
    b->EditFormaExit();
    return b;
  }
  long long Pagas() { return Contar("SELECT COUNT(*) FROM DESPESAS_MOVIMENTO WHERE DATA_PAG IS NOT NULL"); }
};

// Both screens load their lists before anything is settled, so each of them shows A, B and C. If
// marks were kept in the shared table instead of in the screen, the first save would settle C as
// well and the count would be 3 instead of 2.
TEST_F(BaixaTest, TwoSessionsSettleOnlyTheirOwnMarks) {
  const TDateTime hoje = TDateTime::Today();
  const int a = Pagar("ABC", 20, "A", hoje, 10);
  const int b = Pagar("ABC", 20, "B", hoje, 20);
  const int c = Pagar("XYZ", 21, "C", hoje, 30);
  auto primeira = Baixa();
  auto segunda = Baixa();
  primeira->Marcar(a, true);
  primeira->Marcar(b, true);
  segunda->Marcar(c, true);
  EXPECT_EQ(segunda->Marcados(), (std::set<int>{c}));
  mensagens.Script({0});
  primeira->BtnSalvarClick();
  EXPECT_TRUE(mensagens.Saw("Confirma baixa dos itens selecionados?"));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM DESPESAS_MOVIMENTO WHERE DATA_PAG IS NOT NULL AND COD_TIPO = 2"), 2);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM DESPESAS_MOVIMENTO WHERE ID = " + std::to_string(c) +
                   " AND DATA_PAG IS NULL"),
            1);
  // The second session's list no longer holds what the first settled.
  segunda->BtnPesquisarClick();
  // Only C is left after the reload, and its mark has survived it. Marks therefore have to be kept
  // by payable ID and not by row position, which has changed.
  EXPECT_EQ(segunda->gDados->rowCount(), 1);
  EXPECT_EQ(segunda->Marcados(), (std::set<int>{c}));
  segunda->BtnSalvarClick();
  EXPECT_EQ(Pagas(), 3);
}

TEST_F(BaixaTest, ASettlementThatFailsHalfWayLeavesEveryPayableOpen) {
  const TDateTime hoje = TDateTime::Today();
  const int a = Pagar("ABC", 20, "A", hoje, 10);
  const int b = Pagar("ABC", 20, "B", hoje, 20);
  // Only the update of B is refused. A could be written without trouble, so a count of 1 at the
  // end would mean that its write was kept although the settlement failed.
  RecusarInsercao("DESPESAS_MOVIMENTO", "NEW.ID = " + std::to_string(b), "UPDATE");
  auto tela = Baixa();
  tela->ckMarcaTodos->setChecked(true);
  // setChecked changes the box but emits no click, so the handler that marks the rows is called by
  // hand.
  tela->ckMarcaTodosClick();
  EXPECT_EQ(tela->Marcados(), (std::set<int>{a, b}));
  mensagens.Script({0});
  tela->BtnSalvarClick();
  EXPECT_EQ(Pagas(), 0);
  EXPECT_TRUE(tela->isVisible());
}

// The two halves end differently. Answering no leaves the mark, the payable and the screen as they
// were; saving with nothing marked also writes nothing but closes the screen. The mark has to be
// removed in between, because it outlasts the answer no.
TEST_F(BaixaTest, NoMarkWritesNothingAndAnAnswerNoKeepsTheScreen) {
  Pagar("ABC", 20, "A", TDateTime::Today(), 10);
  auto tela = Baixa();
  mensagens.Script({1});
  tela->Marcar(static_cast<int>(Contar("SELECT MAX(ID) FROM DESPESAS_MOVIMENTO")), true);
  tela->BtnSalvarClick();
  EXPECT_EQ(Pagas(), 0);
  EXPECT_TRUE(tela->isVisible());
  tela->Marcar(static_cast<int>(Contar("SELECT MAX(ID) FROM DESPESAS_MOVIMENTO")), false);
  mensagens.Script({0});
  tela->BtnSalvarClick();
  EXPECT_EQ(Pagas(), 0);
  EXPECT_FALSE(tela->isVisible());
}

// DESPESAS_RATEIO acts as the detail of sqlDespesasMov: whenever the current payable changes, it
// holds the shares of that payable alone. It is empty before the list is opened and again after it
// is closed.
TEST_F(DespesasTest, TheCostCentreSharesFollowTheSettlementListsCurrentPayable) {
  const TDateTime hoje = TDateTime::Today();
  const int a = Pagar("ABC", 20, "A", hoje, 10);
  const int b = Pagar("ABC", 20, "B", hoje.IncDay(1), 20);
  // Payable a is split 60 to 40 and b goes whole to one centre. Only the first element names
  // std::tuple and fixes the element types, so its share must be written 60.0; with 60 the type
  // would be int and the others would not convert.
  for (auto [cc, despesa, percentual] : {std::tuple{1, a, 60.0}, {2, a, 40.0}, {1, b, 100.0}})
    Conn().ExecSQL("INSERT INTO DESPESAS_RATEIO (COD_CC, COD_DESPESA, PERCENTUAL) VALUES (:C, :D, :P)",
                   {{"C", cc}, {"D", despesa}, {"P", percentual}});
  db::TTable& rateio = despesas->DESPESAS_RATEIO;
  EXPECT_EQ(rateio.RecordCount(), 0);  // no list yet
  // With these arguments the list holds both payables, a first because it is due a day earlier, so
  // the detail starts on the two shares of a.
  despesas->AbrirBaixa(TDateTime(), TDateTime(), 0);
  EXPECT_EQ(rateio.RecordCount(), 2);
  EXPECT_EQ(rateio.FieldByName("COD_DESPESA").AsInteger(), a);
  despesas->sqlDespesasMov.Next();
  ASSERT_EQ(rateio.RecordCount(), 1);
  EXPECT_DOUBLE_EQ(rateio.FieldByName("PERCENTUAL").AsFloat(), 100.0);
  // A new share belongs to the current payable.
  rateio.Append();
  rateio.FieldByName("COD_CC").SetValue(2);
  rateio.FieldByName("PERCENTUAL").SetValue(0.0);
  rateio.Post();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM DESPESAS_RATEIO WHERE COD_CC = 2 AND COD_DESPESA = " + std::to_string(b)), 1);
  despesas->sqlDespesasMov.First();
  EXPECT_EQ(rateio.RecordCount(), 2);
  despesas->sqlDespesasMov.Close();
  EXPECT_EQ(rateio.RecordCount(), 0);
}

// The dialog is refused twice, first without an expense and then with a form but no date, and
// accepted on the third try, which shows that a refusal leaves it usable. Index 0 is enough in
// each combo because SetUp registers a single expense, form and account.
TEST_F(DespesasTest, TheNoteDialogReturnsTheChosenExpenseFormDateAndAccount) {
  finance::TFormNFEDespesa d(Dm(), *despesas);
  d.show();
  d.AguardarAcoes();
  d.btnExportarClick();
  EXPECT_TRUE(mensagens.Saw("Favor informar a despesa."));
  d.cbxDespesa->setCurrentIndex(0);
  d.cbxForma->setCurrentIndex(0);
  d.btnExportarClick();
  EXPECT_TRUE(mensagens.Saw("Favor informar Data pag./Tipo pag."));
  finance::MostrarData(*d.Data, TDateTime::EncodeDate(2025, 4, 1));
  d.cbxConta->setCurrentIndex(0);
  d.btnExportarClick();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.CodigoDespesa(), 5);
  // The group comes back in lower case, as it is stored in DESPESAS.
  EXPECT_EQ(d.GrupoDespesa(), "despesas");
  EXPECT_EQ(d.TipoDespesa(), "FIXA");
  EXPECT_EQ(d.Forma(), "DINHEIRO");
  EXPECT_EQ(d.IdForma(), 2);
  EXPECT_EQ(d.IdConta(), 1);
  EXPECT_EQ(d.DataPagamento(), TDateTime::EncodeDate(2025, 4, 1));
}

TEST_F(DespesasTest, TheNoteDialogFeedsTheInstalmentDialogsExpenses) {
  finance::TFormNFEDespesa d(Dm(), *despesas);
  testing_ui::ModalAnswerer modais;
  bool gravar = true;
  // The answerer takes the place of the dialog's modal run and its return value becomes the
  // result. `gravar` is captured by reference, so the same handler plays the confirming user first
  // and the cancelling one later.
  modais.On<finance::TFormNFEDespesa>([&gravar](finance::TFormNFEDespesa& x) {
    x.show();
    x.cbxDespesa->setCurrentIndex(0);
    x.cbxConta->setCurrentIndex(0);
    if (gravar) x.btnExportarClick();
    return x.result();
  });
  const std::optional<finance::TDespesaDuplicatas> sem = finance::EscolherDespesa(d);
  ASSERT_TRUE(sem);
  EXPECT_EQ(sem->COD_DESPESA, 5);
  EXPECT_EQ(sem->TIPO, "FIXA");
  // Neither form nor date was chosen, which the dialog allows, so the instalments get an expense
  // without a payment date.
  EXPECT_FALSE(sem->DATA_PAG);
  EXPECT_EQ(sem->ID_CONTA, 1);
  gravar = false;
  // The same dialog object is used again, and the handler returns its result without clicking.
  // Without this reset it could still report the acceptance of the first run.
  d.setResult(QDialog::Rejected);
  EXPECT_FALSE(finance::EscolherDespesa(d));
}

}  // namespace

namespace {

// Over the import's dialogs the expense dialog has its title bar; with no
// expense registered, refusing to go on says where to register one.
TEST_F(DespesasTest, TheNoteDialogIsTitledAndSaysWhereExpensesAreRegistered) {
  Conn().ExecSQL("DELETE FROM DESPESAS");
  finance::TFormNFEDespesa d(Dm(), *despesas);
  d.show();
  d.AguardarAcoes();
  auto* titulo = d.findChild<QLabel*>("LabelCaption");
  ASSERT_NE(titulo, nullptr);
  EXPECT_EQ(titulo->text(), QStringLiteral("Lançamento de Despesas"));
  EXPECT_EQ(d.cbxDespesa->count(), 0);
  d.btnExportarClick();
  EXPECT_TRUE(mensagens.Saw(
      "Favor informar a despesa. Nenhuma despesa está cadastrada: cadastre-as em Cadastros → Grupo Despesas."))
      << testing::PrintToString(mensagens.Texts());
  EXPECT_NE(d.result(), QDialog::Accepted);
}

}  // namespace

namespace {

// The list's columns fit their texts (up to 40 characters): a reference or a
// group is read whole without widening the column by hand.
TEST_F(DespesasTest, TheListShowsWholeReferencesAndGroups) {
  auto t = Tela();
  t->Ac_Incluir->trigger();
  Preencher(*t, "CONTA DE LUZ DE DEZEMBRO");
  // Replaces the group that came with expense 5, so the column has to fit a longer text than
  // DESPESAS.
  t->cbxGrupo->setCurrentIndex(t->cbxGrupo->findText(QStringLiteral("MERCADORIAS")));
  t->Ac_Salvar->trigger();
  ASSERT_FALSE(t->Editando()) << testing::PrintToString(mensagens.Texts());
  // The entry is due on 10 March 2025, so the period's start is moved back to take it in, whatever
  // day the test runs.
  finance::MostrarData(*t->dt1, TDateTime::EncodeDate(2025, 3, 1));
  t->btnPesquisa->click();
  QTableView* grade = t->GridVales;
  QAbstractItemModel* m = grade->model();
  ASSERT_GE(m->rowCount(), 1);
  // The current row is drawn bold.
  QFont negrito = grade->font();
  negrito.setBold(true);
  for (const char* campo : {"REFERENCIA", "GRUPO"}) {
    // The column is found by field name, so reordering the list does not break the test. The width
    // is compared with the bold text, which is wider than the normal one in most fonts.
    const int c = t->GridVales->Modelo()->ColumnOfField(campo);
    const QString texto = m->data(m->index(0, c)).toString();
    EXPECT_GE(grade->columnWidth(c), QFontMetrics(negrito).horizontalAdvance(texto)) << texto.toStdString();
  }
}

}  // namespace
