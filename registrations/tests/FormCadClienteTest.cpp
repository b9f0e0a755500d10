// Customers, suppliers and carriers: the save's refusals, the document and
// duplicate checks with and without CNPJREP, columns the screen does not
// edit, the new-customer result of an order, the pages by kind, vehicles
// with their plates and call records.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "core/Parametros.h"
#include "platform/rtl/Format.h"
#include "core/dm.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/EditorData.h"
#include "registrations/screens/FormCadClienteNew.h"
#include "registrations/tests/CadastroFixture.h"

namespace {

using registrations::TFormCadClienteNew;
using A = TFormCadClienteNew::TAba;

// CPFs and a CNPJ whose check digits are right, so the validator lets them through. For 529982247,
// weights 10 to 2 sum to 295; 295 mod 11 is 9, and 11 - 9 gives the digit 2. Weights 11 to 2, that
// 2 included, sum to 347; the remainder 6 gives 5, hence the ending 25.
constexpr const char* kCPF = "52998224725";
constexpr const char* kOutroCPF = "11144477735";
constexpr const char* kCNPJ = "11222333000181";

// Drives the form through its own actions and editors, then checks the outcome twice: in the
// messages it raised and in the rows read back by SQL.
class FormCadClienteTest : public CadastroTest {
protected:
  // The kind and the order flag are set before show(), because a form opened for an order is
  // expected to be in insert mode as soon as it appears.
  std::unique_ptr<TFormCadClienteNew> Abrir(int tipo = 1, bool pedido = false) {
    auto f = std::make_unique<TFormCadClienteNew>(Dm(), Cad());
    f->FTipo_cad = tipo;
    f->IncluirEFechar = pedido;
    f->show();
    return f;
  }

  // Fills the fields that the mandatory checks look at, so a call also repairs a field blanked by
  // an earlier case. It leaves the person kind, the state registration, the phone and the e-mail
  // as they were.
  static void Preencher(TFormCadClienteNew& f, const char* documento = kCPF, const char* nome = "ANA SOUZA") {
    f.Linha("CPF_CNPJ")->setText(documento);
    f.Linha("RAZAOSOCIAL")->setText(nome);
    f.Linha("CEP")->setText("80000000");
    f.Linha("ENDERECO")->setText("RUA XV");
    f.Linha("NUMERO")->setText("10");
    f.Linha("BAIRRO")->setText("CENTRO");
    f.Linha("CIDADE")->setText("CURITIBA");
    f.Linha("UF")->setText("PR");
    f.Linha("CODMUN")->setText("4106902");
  }

  // An empty UltimoID becomes 0, so a caller can tell a refused first save from a stored customer
  // with one comparison.
  std::int64_t Incluir(TFormCadClienteNew& f, const char* documento = kCPF, const char* nome = "ANA SOUZA") {
    f.Ac_Incluir->trigger();
    Preencher(f, documento, nome);
    f.Ac_Salvar->trigger();
    return f.UltimoID.value_or(0);
  }

  // Index 2 is the search by ID: the text handed over is the bare number. The tests trigger
  // Ac_Editar after this, on the row found, so a reordered combo would break them.
  void Buscar(TFormCadClienteNew& f, std::int64_t id) {
    f.cbxPesquisa->setCurrentIndex(2);
    f.EditPesquisa->setText(QString::number(id));
    f.btnPesquisa->click();
  }
};

// On a screen too short for its editors, the field a refusal names and
// focuses is scrolled into view, where what is typed next goes.
TEST_F(FormCadClienteTest, TheFieldARefusalFocusesIsScrolledIntoView) {
  auto f = Abrir();
  f->resize(900, 450);
  f->activateWindow();
  // Qt reports a focus widget only while a window of the application is active; without this wait
  // the focus check below could compare with null.
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
  f->Ac_Incluir->trigger();
  Preencher(*f);
  f->Linha("CODMUN")->clear();
  // Puts the focus on another field first, so that finding it on the city code later proves the
  // refusal moved it.
  f->Linha("CPF_CNPJ")->setFocus();
  f->Ac_Salvar->trigger();
  ASSERT_EQ(Ultima(), "Favor Preencher o Cód. da Cidade");
  QWidget* campo = f->Linha("CODMUN");
  EXPECT_EQ(QApplication::focusWidget(), campo);
  const auto* rolagem = f->findChild<QScrollArea*>("rolagemCadastro");
  ASSERT_NE(rolagem, nullptr);
  // The editor's rectangle in viewport coordinates. A field scrolled off the top gets a negative y
  // and one below the fold a y past the viewport's height; contains() fails for both, and for a
  // field cut in half.
  const QRect onde(campo->mapTo(rolagem->viewport(), QPoint(0, 0)), campo->size());
  EXPECT_TRUE(rolagem->viewport()->rect().contains(onde))
      << onde.y() << " of " << rolagem->viewport()->height();
}

TEST_F(FormCadClienteTest, TheSaveRefusesWhatIsMissingInOrder) {
  auto f = Abrir();
  f->Ac_Incluir->trigger();
  EXPECT_TRUE(f->chkIsento->isChecked());  // a new person starts exempt
  EXPECT_EQ(f->EditRGIE->text(), "000000000");
  // One column is blanked per row while the rest stay filled, so the message can come from that
  // column alone.
  const struct {
    const char* coluna;
    const char* mensagem;
  } casos[] = {{"CPF_CNPJ", "Favor Preencher o CPF"},       {"RAZAOSOCIAL", "Favor Preencher o Nome"},
               {"CEP", "Favor Preencher o CEP"},            {"ENDERECO", "Favor Preencher o Endereço"},
               {"NUMERO", "Favor Preencher o Numero"},      {"BAIRRO", "Favor Preencher o Bairro"},
               {"CIDADE", "Favor Preencher a Cidade"},      {"UF", "Favor Preencher a UF"},
               {"CODMUN", "Favor Preencher o Cód. da Cidade"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.mensagem);
    Preencher(*f);
    // Blanks rather than an empty text: the check has to ignore spaces, or "  " would pass as a
    // name.
    f->Linha(caso.coluna)->setText("  ");
    f->Ac_Salvar->trigger();
    EXPECT_EQ(Ultima(), caso.mensagem);
  }
  // A firm is asked for its CNPJ and company name.
  Preencher(*f, "");
  f->Lista("PESSOA")->setCurrentIndex(1);
  f->cbxPessoaChange();
  EXPECT_FALSE(f->chkIsento->isChecked());
  f->Ac_Salvar->trigger();
  EXPECT_EQ(Ultima(), "Favor Preencher o CNPJ");
  f->Linha("CPF_CNPJ")->setText(kCNPJ);
  f->Linha("RAZAOSOCIAL")->clear();
  f->Ac_Salvar->trigger();
  EXPECT_EQ(Ultima(), "Favor Preencher a Razão Social");
  // A number that is no CPF is refused by the validator.
  f->Lista("PESSOA")->setCurrentIndex(0);
  // The right ending for 123456789 is 09: the weighted sums are 210 and 255, with remainders 1 and
  // 2 mod 11, which give 0 and 9. The 00 typed here therefore fails.
  Preencher(*f, "12345678900");
  f->Ac_Salvar->trigger();
  EXPECT_EQ(Ultima(), "CPF INVÁLIDO!");
  // None of the refusals so far may have left a row behind.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CLIENTES"), 0);

  // A company that issues boletos needs the phone and the e-mail.
  Conn().ExecSQL("UPDATE CONTRIBUINTE SET CLIENTID_GN = 'id', CLIENTSECRET_GN = 'segredo'");
  // The dataset still holds the company row read before the UPDATE; reopening it brings in the new
  // credentials.
  Cad().Contribuinte.Close();
  Cad().Contribuinte.Open();
  Preencher(*f);
  f->Ac_Salvar->trigger();
  EXPECT_EQ(Ultima(), "Você utiliza boleto, e para não haver falhas na emissão preencha o telefone.");
  f->Linha("FONE1")->setText("41999990000");
  f->Ac_Salvar->trigger();
  EXPECT_EQ(Ultima(), "Você utiliza boleto, e para não haver falhas na emissão preencha o email.");
  f->Linha("EMAIL")->setText("ana@example.com");
  f->Ac_Salvar->trigger();
  ASSERT_TRUE(f->UltimoID);
  // Reads as TIPO_CAD 1, PESSOA F, ISENTO_IE S, IE 000000000 and an RG that adds nothing. In SQL a
  // null operand makes the whole concatenation null, so this also requires RG to be stored as
  // empty text.
  EXPECT_EQ(Valor("SELECT TIPO_CAD || PESSOA || ISENTO_IE || IE || RG FROM CLIENTES").AsString(),
            "1FS000000000");  // the identity card was cleared above
}

// A firm that is not exempt is saved as typed, and told what the tax files
// will report of its state registration: empty, or failing the state's check
// digits; a valid one saves without a word.
TEST_F(FormCadClienteTest, AFirmsStateRegistrationIsWarnedOfAtTheSave) {
  // The documents differ so that the duplicate check stays out of the way. In PR the first eight
  // digits, 90123456, give the sums 104 and 140, with remainders 5 and 8 mod 11, hence the check
  // digits 6 and 3: 9012345663 is valid and 9012345664 is not.
  const struct {
    const char *documento, *ie, *aviso;
  } casos[] = {
      {kCNPJ, "",
       "Cadastro salvo, mas a inscrição estadual não está preenchida: os arquivos fiscais (EFD ICMS/IPI, "
       "EFD-Contribuições e SEF II) vão relatá-la no participante."},
      {"11444777000161", "9012345664",
       "Cadastro salvo, mas a inscrição estadual 9012345664 não confere com os dígitos verificadores de PR: os "
       "arquivos fiscais (EFD ICMS/IPI, EFD-Contribuições e SEF II) vão relatá-la no participante."},
      {"00000000000191", "9012345663", nullptr},
  };
  auto f = Abrir();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.documento);
    f->Ac_Incluir->trigger();
    f->Lista("PESSOA")->setCurrentIndex(1);
    f->cbxPessoaChange();
    Preencher(*f, c.documento, "FIRMA LTDA");
    ASSERT_FALSE(f->chkIsento->isChecked());
    f->EditRGIE->clear();
    QTest::keyClicks(f->EditRGIE, QString::fromUtf8(c.ie));
    // Counting the messages tells a new warning from one left by the previous case, and lets the
    // valid registration prove that nothing was said.
    const std::size_t antes = mensagens_.Messages().size();
    f->Ac_Salvar->trigger();
    ASSERT_TRUE(f->UltimoID) << Ultima();
    // COALESCE makes a registration stored as null or as empty text compare equal to the empty one
    // typed.
    EXPECT_EQ(Valor("SELECT COALESCE(IE, '') FROM CLIENTES WHERE ID = " + std::to_string(*f->UltimoID)).AsString(),
              c.ie);
    if (c.aviso) {
      ASSERT_EQ(mensagens_.Messages().size(), antes + 1);
      EXPECT_EQ(Ultima(), c.aviso);
    } else {
      EXPECT_EQ(mensagens_.Messages().size(), antes) << Ultima();
    }
  }
}

TEST_F(FormCadClienteTest, DuplicateDocumentsDependOnTheKindAndOnCNPJREP) {
  {
    auto f = Abrir();
    ASSERT_NE(Incluir(*f), 0);
    f->Ac_Incluir->trigger();
    Preencher(*f);
    // Calls the handler for leaving the document field directly, so the look-up is tested apart
    // from the save.
    f->EditCPFCNPJExit();
    EXPECT_EQ(Ultima(), "Cadastro Localizado ID: " + Valor("SELECT MIN(ID) FROM CLIENTES").AsString() +
                            " Nome: ANA SOUZA");
    EXPECT_TRUE(f->Linha("CPF_CNPJ")->text().isEmpty());
  }
  {
    auto fornecedor = Abrir(2);  // a supplier may share a customer's document
    EXPECT_NE(Incluir(*fornecedor, kCPF, "ANA FORNECEDORA"), 0) << Ultima();
    fornecedor->Ac_Incluir->trigger();
    Preencher(*fornecedor);
    // Here the field is not left first: the save has to find the duplicate by itself.
    fornecedor->Ac_Salvar->trigger();
    EXPECT_NE(Ultima().find("Cadastro Localizado ID: "), std::string::npos);
  }
  core::TParametros(Dm().ArquivoParams()).Gravar(core::parametros::CNPJREP, "S");
  {
    auto f = Abrir();
    EXPECT_NE(Incluir(*f, kCPF, "ANA FILHA"), 0) << Ultima();
    auto fornecedor = Abrir(2);  // suppliers are still checked
    fornecedor->Ac_Incluir->trigger();
    Preencher(*fornecedor);
    fornecedor->EditCPFCNPJExit();
    EXPECT_NE(Ultima().find("Cadastro Localizado ID: "), std::string::npos);
  }
  // The two are ANA SOUZA and ANA FILHA; the supplier with the same CPF has TIPO_CAD 2 and is not
  // counted.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CLIENTES WHERE CPF_CNPJ = :C AND TIPO_CAD = 1", {{"C", kCPF}}), 2);

  // Editing a record does not find itself; changing to another's document does.
  auto f = Abrir();
  const std::int64_t outro = Incluir(*f, kOutroCPF, "BRUNO");
  core::TParametros(Dm().ArquivoParams()).Gravar(core::parametros::CNPJREP, "N");
  auto g = Abrir();
  Buscar(*g, outro);
  g->Ac_Editar->trigger();
  const std::size_t antes = mensagens_.Messages().size();
  // The document is still the record's own, so the look-up has to leave out the ID being edited.
  g->EditCPFCNPJExit();
  EXPECT_EQ(mensagens_.Messages().size(), antes);
  g->Linha("CPF_CNPJ")->setText(kCPF);
  g->EditCPFCNPJExit();
  EXPECT_NE(Ultima().find("Cadastro Localizado ID: "), std::string::npos);
}

TEST_F(FormCadClienteTest, AnEditWritesWhatChangedAndLeavesTheOtherColumns) {
  auto f = Abrir();
  const std::int64_t id = Incluir(*f);
  // Fills columns behind the form's back, with values that a save rewriting the whole row from its
  // editors would lose. TABELA points at a table that does not exist.
  Conn().ExecSQL(
      "UPDATE CLIENTES SET ID_CONTRIBUINTE = 1, SALDO = 25, RESPONSAVEL = 'MARIA', FOTO = 'ana.jpg', CTF = 'S', "
      "TABELA = 99 WHERE ID = :ID",
      {{"ID", id}});
  Buscar(*f, id);
  f->Ac_Editar->trigger();
  EXPECT_TRUE(f->Tabela.Edit->text().isEmpty());  // a table that no longer exists loads empty
  // Runs after Ac_Editar has loaded the row, so the form holds the old FONE2. Writing back
  // unchanged editors would undo this update.
  Conn().ExecSQL("UPDATE CLIENTES SET FONE2 = '41988887777' WHERE ID = :ID", {{"ID", id}});  // another station
  f->Linha("ENDERECO")->setText("RUA DAS FLORES");
  f->Ac_Salvar->trigger();
  EXPECT_EQ(Valor("SELECT ENDERECO FROM CLIENTES WHERE ID = :ID", {{"ID", id}}).AsString(), "RUA DAS FLORES");
  EXPECT_EQ(Valor("SELECT ID_CONTRIBUINTE FROM CLIENTES WHERE ID = :ID", {{"ID", id}}).AsInteger(), 1);
  EXPECT_EQ(Valor("SELECT SALDO FROM CLIENTES WHERE ID = :ID", {{"ID", id}}).AsFloat(), 25);
  EXPECT_EQ(Valor("SELECT RESPONSAVEL FROM CLIENTES WHERE ID = :ID", {{"ID", id}}).AsString(), "MARIA");
  EXPECT_EQ(Valor("SELECT FOTO FROM CLIENTES WHERE ID = :ID", {{"ID", id}}).AsString(), "ana.jpg");
  EXPECT_EQ(Valor("SELECT CTF FROM CLIENTES WHERE ID = :ID", {{"ID", id}}).AsString(), "S");
  EXPECT_EQ(Valor("SELECT FONE2 FROM CLIENTES WHERE ID = :ID", {{"ID", id}}).AsString(), "41988887777");
  // The exception among the untouched columns: the link that loaded empty is saved as null, which
  // drops the dead reference to 99.
  EXPECT_TRUE(Valor("SELECT TABELA FROM CLIENTES WHERE ID = :ID", {{"ID", id}}).IsNull());
}

TEST_F(FormCadClienteTest, AnOrderGetsTheCustomerItCreated) {
  // Another customer stands by, so a result pointing at some row other than the new one is
  // noticed.
  Conn().ExecSQL("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL) VALUES (900, 1, 'ULTIMO')");
  auto f = Abrir(1, true);
  ASSERT_TRUE(f->Editando());
  Preencher(*f);
  f->Ac_Salvar->trigger();
  // Lets pending events run before the dialog's result is read.
  QCoreApplication::processEvents();
  ASSERT_TRUE(f->UltimoID);
  EXPECT_NE(*f->UltimoID, 900);
  EXPECT_EQ(f->result(), QDialog::Accepted);
  // The order reads the customer from this shared query, so it must be standing on the new row,
  // not merely contain it.
  EXPECT_EQ(Cad().qryCliente.FieldByName("ID").AsInteger(), *f->UltimoID);
  EXPECT_EQ(Cad().qryCliente.FieldByName("RAZAOSOCIAL").AsString(), "ANA SOUZA");
}

TEST_F(FormCadClienteTest, PagesFollowTheKindAndTheMode) {
  // The finance page and ORGPUBLI belong to kind 1, INSTPAG to kind 2. Vehicles and call records
  // need a stored record of kind 1 or 3: {3, true} shows them, {3, false} does not.
  const struct {
    int tipo;
    bool editando, financeiro, listas, instpag, orgpubli;
  } casos[] = {{1, false, true, false, false, true}, {2, false, false, false, true, false},
               {3, false, false, false, false, false}, {1, true, true, true, false, true},
               {2, true, false, false, true, false}, {3, true, false, true, false, false}};
  for (const auto& caso : casos) {
    // Kind and mode in one number: 21 is kind 2 being edited, 30 is kind 3 being entered.
    SCOPED_TRACE(caso.tipo * 10 + caso.editando);
    auto f = Abrir(caso.tipo);
    if (caso.editando) {
      const std::int64_t id = Incluir(*f, caso.tipo == 1 ? kCPF : caso.tipo == 2 ? kOutroCPF : "86288366757");
      ASSERT_NE(id, 0) << Ultima();
      Buscar(*f, id);
      f->Ac_Editar->trigger();
    } else {
      f->Ac_Incluir->trigger();
    }
    EXPECT_EQ(f->BotaoAba(A::TabFinanceiro)->isVisible(), caso.financeiro);
    EXPECT_EQ(f->BotaoAba(A::TabVeiculos)->isVisible(), caso.listas);
    EXPECT_EQ(f->BotaoAba(A::TabOcorrencias)->isVisible(), caso.listas);
    EXPECT_EQ(f->Editor("INSTPAG")->isVisible(), caso.instpag);
    EXPECT_EQ(f->Editor("ORGPUBLI")->isVisible(), caso.orgpubli);
  }
}

TEST_F(FormCadClienteTest, PlatesAreStoredWithoutPunctuationAndCheckedOnInsertAndEdit) {
  EXPECT_EQ(TFormCadClienteNew::NormalizarPlaca(" abc-1d23 "), "ABC1D23");
  auto f = Abrir();
  const std::int64_t id = Incluir(*f);
  Conn().ExecSQL("INSERT INTO CLIENTES_VEICULO (ID_CLIENTE, PLACA, MODELO) VALUES (:ID, 'XYZ-9A87', 'ANTIGO')",
                 {{"ID", id}});
  Buscar(*f, id);
  f->Ac_Editar->trigger();
  f->MostrarAba(A::TabVeiculos);
  // Queues answers for the questions the vehicle actions may ask; 0 picks the first button.
  mensagens_.Script({0, 0, 0, 0, 0, 0});
  f->EditPlaca->setText("abc-1d23");
  f->EditModelo->setText("GOL");
  f->VeiculoInserir();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CLIENTES_VEICULO WHERE PLACA = 'ABC1D23' AND MODELO = 'GOL'"), 1);
  // Another spelling of the stored plate: it normalizes to ABC1D23 as well, so the comparison must
  // be made after normalizing.
  f->EditPlaca->setText("ABC.1D23");
  f->VeiculoInserir();
  EXPECT_EQ(Ultima(), "Veiculo já cadastrado");

  // The row stored with punctuation by another screen can be edited too,
  // but not onto a plate the customer already has.
  ASSERT_TRUE(Cad().qryClienteVeiculo.Locate("PLACA", {"XYZ-9A87"}));
  f->EditPlaca->setText("ABC1D23");
  f->VeiculoEditar();
  EXPECT_EQ(Ultima(), "Veiculo já cadastrado");
  // Finding the row under its old plate shows that the refused edit changed nothing, and makes it
  // the current row, the one VeiculoEditar works on.
  ASSERT_TRUE(Cad().qryClienteVeiculo.Locate("PLACA", {"XYZ-9A87"}));
  // Normalizes to XYZ9A87, the row's own plate without its dash. That must not count as a
  // duplicate, and the save rewrites the stored form.
  f->EditPlaca->setText("xyz-9a87");
  f->EditModelo->setText("UNO");
  f->VeiculoEditar();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CLIENTES_VEICULO WHERE PLACA = 'XYZ9A87' AND MODELO = 'UNO'"), 1);
  // Still two rows: the edit updated in place and the refused insert added nothing.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CLIENTES_VEICULO"), 2);

  ASSERT_TRUE(Cad().qryClienteVeiculo.Locate("PLACA", {"ABC1D23"}));
  f->VeiculoDeletar();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CLIENTES_VEICULO"), 1);

  // The order screens pick one of the customer's vehicles.
  registrations::TFormVeiculo picker(Cad().qryClienteVeiculo);
  picker.findChild<QPushButton*>("btnGravar")->click();
  EXPECT_EQ(picker.result(), QDialog::Accepted);
}

TEST_F(FormCadClienteTest, CallRecordsKeepTheCallAndWhenItWasRecorded) {
  auto f = Abrir();
  const std::int64_t id = Incluir(*f);
  registrations::TFormIncluirOcorrencia d(Dm(), Cad(), id);
  d.Salvar();
  EXPECT_EQ(Ultima(), "Favor informar o telefone da ligação!");
  d.EditFone->setText("41999990000");
  d.EditData->setDate(QDate(2024, 3, 5));
  d.EditHora->setTime(QTime(14, 30));
  d.cbxStatus->setCurrentIndex(1);
  d.Salvar();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(Valor("SELECT FONE || ' ' || SITUACAO FROM CLIENTES_OCORRENCIA").AsString(), "41999990000 NÃO ATENDIDA");
  // HORA keeps the typed date together with the time. In this format nn stands for minutes, as mm
  // is the month.
  EXPECT_EQ(rtl::FormatDateTime("dd/mm/yyyy hh:nn", Valor("SELECT HORA FROM CLIENTES_OCORRENCIA").AsDateTime()),
            "05/03/2024 14:30");
  // The date typed went into HORA, so DATA is checked just for being filled.
  EXPECT_FALSE(Valor("SELECT DATA FROM CLIENTES_OCORRENCIA").IsNull());
}

}  // namespace
