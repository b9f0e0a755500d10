// The NFC-e screen offscreen, with the NF-e server's stand-in: the list and
// its filters, the buttons each state allows, the resend of selected
// coupons, the cancellation, the tender and customer corrections (and their
// permission check), and the period's XML export read back from the ZIP and
// checked against the official schemas.

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <map>

#include "cashier/screens/FormIdentificaCliente.h"
#include "core/Exec.h"
#include "core/screens/FormTeclaAtalho.h"
#include "core/screens/base/FormLogin.h"
#include "core/screens/base/GridDados.h"
#include "invoicing/nfce/ExportacaoXMLNFCe.h"
#include "invoicing/nfce/screens/FormConsultaNFCE.h"
#include "invoicing/nfce/tests/CupomFixture.h"
#include "nfe/model/ValidadorSchema.h"
#include "platform/ui/DataSetModel.h"
#include "tests/SmallDisk.h"
#include "tests/telas/Liberacao.h"

using namespace nfce_test;
using invoicing::nfce::TFormConsultaNFCE;

namespace {

// The entries of a ZIP archive by name.
std::map<std::string, std::string> LerZip(const std::string& arquivo) {
  // The map sorts the entries by name, so the order in which they were archived is lost. An
  // archive that does not open gives an empty map, which a test sees as missing entries.
  std::map<std::string, std::string> entradas;
  unzFile z = unzOpen64(arquivo.c_str());
  if (z == nullptr) return entradas;
  for (int r = unzGoToFirstFile(z); r == UNZ_OK; r = unzGoToNextFile(z)) {
    char nome[256];
    unz_file_info64 info;
    unzGetCurrentFileInfo64(z, &info, nome, sizeof nome, nullptr, 0, nullptr, 0);
    // Sized from the entry's header so that a single read takes the whole content.
    std::string conteudo(info.uncompressed_size, '\0');
    unzOpenCurrentFile(z);
    unzReadCurrentFile(z, conteudo.data(), static_cast<unsigned>(conteudo.size()));
    unzCloseCurrentFile(z);
    entradas[nome] = conteudo;
  }
  unzClose(z);
  return entradas;
}

class FormConsultaNFCETest : public CupomTest {
protected:
  // Opens the screen on the day of the seeded coupons and runs the search. The screen has its own
  // Pedidos, apart from the fixture's, so its waits must be shortened here too. A test that needs
  // another profile sets it before this call, and one that changes the data afterwards has to
  // search again.
  std::unique_ptr<TFormConsultaNFCE> Abrir() {
    auto tela = std::make_unique<TFormConsultaNFCE>(Dm(), Cad());
    Rapido(tela->Pedidos);
    tela->dtInicio->setDate(QDate(2024, 3, 15));
    tela->dtFinal->setDate(QDate(2024, 3, 15));
    tela->show();
    tela->AguardarAcoes();
    tela->PesquisarNFCe();
    return tela;
  }
  // Walks the query itself and leaves it on the first record, which is where the checks after a
  // call start from.
  std::vector<int> Lista(TFormConsultaNFCE& t) {
    std::vector<int> coos;
    for (t.qryConsultaNFCE.First(); !t.qryConsultaNFCE.Eof(); t.qryConsultaNFCE.Next())
      coos.push_back(static_cast<int>(t.qryConsultaNFCE.FieldByName("COO").AsInteger()));
    t.qryConsultaNFCE.First();
    return coos;
  }
  // Takes row positions, newest coupon first: with the seed alone, 0 is 102 and 1 is 101.
  // Selecting through the model does not move the current index, so tests that also need a current
  // coupon position the query separately.
  void Selecionar(TFormConsultaNFCE& t, std::vector<int> linhas) {
    t.GridAb->clearSelection();
    for (int l : linhas)
      t.GridAb->selectionModel()->select(t.GridAb->model()->index(l, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Records the messages of the whole test. Script queues the answers by button position, 0 being
  // the first button, and has to be called before the action that asks.
  testing_ui::MessageRecorder mensagens_;
};

// Adds coupons that must stay out of the list, then authorises 101 so that the two listed coupons
// differ in state. The filters and the buttons are checked against that pair.
TEST_F(FormConsultaNFCETest, ListsTheFiscalCouponsWithItemsByFilter) {
  // 103 is not fiscal, 104 has no item, 105 is another day's.
  for (auto [coo, extra] : {std::pair<int, TColunas>{103, {{"NAOFISCAL", "S"}}}, {104, {}},
                            {105, {{"DATA_MOVIMENTO", rtl::TDateTime::EncodeDate(2024, 3, 16)}}}}) {
    TColunas c = {{"COO", coo}, {"SERIAL", kSerial}, {"DATA_MOVIMENTO", rtl::TDateTime::EncodeDate(2024, 3, 15)}};
    for (auto& [k, v] : extra) c[k] = v;
    Inserir("CF_CUPOM", c);
    // 103 and 105 get an item, so each of the three has a single reason to be left out.
    if (coo != 104) Inserir("CF_CUPOM_ITEM", {{"COO", coo}, {"SERIAL", kSerial}, {"ITEM", 1}, {"VALOR_LIQ", 1.0}});
  }
  // Counted by mistake, this item would make the total of 102 come to 53 instead of 3.
  Inserir("CF_CUPOM_ITEM", {{"COO", 102}, {"SERIAL", kSerial}, {"ITEM", 2}, {"VALOR_LIQ", 50.0}, {"CANCELADO", "S"}});
  auto tela = Abrir();
  EXPECT_EQ(Lista(*tela), (std::vector<int>{102, 101}));
  EXPECT_DOUBLE_EQ(tela->qryConsultaNFCE.FieldByName("TOTALCUPOM").AsFloat(), 3.0);  // the cancelled item left out
  {  // the grid reads the total as money, cents included
    ui::TDataSetModel* m = tela->GridAb->Modelo();
    EXPECT_EQ(m->data(m->index(0, m->ColumnOfField("TOTALCUPOM"))).toString().toStdString(), "3,00");
  }
  // Moves from 102 to 101, the coupon that closes order 7.
  tela->qryConsultaNFCE.Next();
  EXPECT_EQ(tela->qryConsultaNFCE.FieldByName("PEDIDO").AsInteger(), 7);

  // Sent through the fixture's object and not the screen's, so the screen learns of it at its next
  // search.
  ASSERT_EQ(Autorizar(101), "") << Servidor().Falha();
  const std::string chave = Texto("SELECT CHAVENFCE FROM CF_CUPOM WHERE COO = 101");
  // Sets both filters by position and searches again. Situation 0 does not filter, 1 finds the
  // authorised coupon and 2 the pending one; search field 1 is the coupon number, 2 the NFC-e
  // number and 3 the key.
  const auto buscar = [&](int situacao, int pesquisa, const std::string& texto) {
    tela->cbxSituacao->setCurrentIndex(situacao);
    tela->cbxPesquisa->setCurrentIndex(pesquisa);
    tela->EditPesquisa->setText(QString::fromStdString(texto));
    tela->PesquisarNFCe();
    return Lista(*tela);
  };
  EXPECT_EQ(buscar(1, 0, ""), std::vector<int>{101});
  EXPECT_EQ(buscar(2, 0, ""), std::vector<int>{102});
  EXPECT_EQ(buscar(3, 0, ""), std::vector<int>{});
  EXPECT_EQ(buscar(0, 1, "102"), std::vector<int>{102});
  // The typed quotes must reach the database as plain text. Taken as SQL, the condition would be
  // true for both coupons and list them.
  EXPECT_EQ(buscar(0, 1, "1' OR '1'='1"), std::vector<int>{});
  EXPECT_EQ(buscar(0, 2, Texto("SELECT NUMERONFCE FROM CF_CUPOM WHERE COO = 101")), std::vector<int>{101});
  // Part of the key is enough to find the coupon.
  EXPECT_EQ(buscar(0, 3, chave.substr(0, 20)), std::vector<int>{101});
  EXPECT_EQ(buscar(0, 3, "NFe%"), std::vector<int>{});  // the user's % is no wildcard

  // The authorised coupon: cancel, no resend, no customer or tender edits.
  buscar(0, 0, "");
  // The last row is 101, since the list starts with the newest coupon.
  tela->qryConsultaNFCE.Last();
  EXPECT_TRUE(tela->acCancelarNfce->isEnabled());
  EXPECT_FALSE(tela->acReenviar->isEnabled());
  EXPECT_FALSE(tela->acCliente->isEnabled());
  EXPECT_FALSE(tela->acIncluirPag->isEnabled());
  EXPECT_FALSE(tela->MemoXML->toPlainText().isEmpty());
  tela->qryConsultaNFCE.First();  // 102, pending
  EXPECT_FALSE(tela->acCancelarNfce->isEnabled());
  EXPECT_TRUE(tela->acReenviar->isEnabled());
  EXPECT_TRUE(tela->acRecuperar->isEnabled());
  EXPECT_TRUE(tela->acCliente->isEnabled());

  // "Marcar Todos" only for the pending ones.
  tela->cbxSituacao->setCurrentIndex(0);
  tela->chkTodos->click();
  EXPECT_FALSE(tela->chkTodos->isChecked());
  EXPECT_TRUE(mensagens_.Saw("Favor selecionar situação como Pendente!"));
  // Situation 2 is "Pendente". With 101 authorised, 102 is the one coupon left to select, and the
  // test itself runs no search between the change of filter and the click.
  tela->cbxSituacao->setCurrentIndex(2);
  tela->chkTodos->click();
  EXPECT_EQ(tela->Selecionados().size(), 1u);
}

// Covers the three outcomes of a resend in turn: nothing selected, both coupons accepted, and one
// refused with the server's reason in the log.
TEST_F(FormConsultaNFCETest, ResendReportsProcessedSendsAsSentAndListsFailures) {
  auto tela = Abrir();
  tela->GridAb->clearSelection();
  tela->acReenviar->trigger();
  EXPECT_TRUE(mensagens_.Saw("Favor selecionar pelo menos uma nota."));

  Selecionar(*tela, {0, 1});
  tela->acReenviar->trigger();
  EXPECT_TRUE(mensagens_.Saw("Operação realizada com sucesso!")) << Servidor().Falha();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CUPOM WHERE PROTOCOLONFCE IS NOT NULL AND PROTOCOLONFCE <> ''"), 2);

  // Without its protocol 102 is pending again and can be resent; the search then brings the change
  // into the list, where it is row 0.
  Conn().ExecSQL("UPDATE CF_CUPOM SET PROTOCOLONFCE = NULL WHERE COO = 102");
  tela->PesquisarNFCe();
  Servidor().Rejeitar("Rejeição: NCM inexistente");
  Selecionar(*tela, {0});
  tela->acReenviar->trigger();
  EXPECT_TRUE(tela->MemoRetorno->toPlainText().contains(QString::fromUtf8(" - NFC-e: ")));
  EXPECT_TRUE(tela->MemoRetorno->toPlainText().contains(QString::fromUtf8("Rejeição: NCM inexistente")));
}

TEST_F(FormConsultaNFCETest, CancelFromTheScreen) {
  ASSERT_EQ(Autorizar(101), "") << Servidor().Falha();
  Dm().FiscPosPrinter1.Modelo = devices::TPosPrinterModelo::ppTexto;
  auto tela = Abrir();
  // The query's position and the selection are both put on 101, because moving one in this test is
  // not relied on to move the other.
  tela->qryConsultaNFCE.Last();  // 101
  Selecionar(*tela, {1});
  tela->acCancelarNfce->trigger();  // hidden, yet it runs from its shortcut
  EXPECT_TRUE(mensagens_.Saw("Cancelamento realizado com sucesso!")) << Servidor().Falha();
  EXPECT_EQ(Texto("SELECT CANCELADO FROM CF_CUPOM WHERE COO = 101"), "S");
  EXPECT_TRUE(tela->MemoRetorno->toPlainText().contains(QStringLiteral("- Fim dos updates")));

  // A refused cancellation is not reported as done.
  ASSERT_EQ(Autorizar(102), "") << Servidor().Falha();
  // Set after the authorisation of 102, which would otherwise be the request that meets the
  // refusal.
  Servidor().Rejeitar("Rejeição: NFC-e já cancelada");
  tela->PesquisarNFCe();
  tela->qryConsultaNFCE.First();  // 102
  Selecionar(*tela, {0});
  // The success message of the first cancellation is already recorded, so the check looks for a
  // new message and reads the last one instead of searching them all.
  const std::size_t antes = mensagens_.Messages().size();
  tela->acCancelarNfce->trigger();
  ASSERT_GT(mensagens_.Messages().size(), antes);
  EXPECT_EQ(mensagens_.Texts().back(), "Rejeição: NFC-e já cancelada");
  EXPECT_EQ(Texto("SELECT CANCELADO FROM CF_CUPOM WHERE COO = 102"), "N");
}

// The cancellation has no button: the owner gives "NFC-e: Cancelar" a key on
// "Teclas de Atalho" (its group is there), and a profile with the function
// cancels with that key; the log has who, where, which NFC-e and how it
// ended. A profile without it meets the supervisor's login naming it.
TEST_F(FormConsultaNFCETest, CancelsWithTheKeyGivenToItOnlyUnderTheRight) {
  // Profile 2 holds the cancel function and profile 3 holds none; the two attempts below differ in
  // that right.
  testing_telas::NovoPerfil(Conn(), 2, "CAIXA", {TFormConsultaNFCE::kTagCancelar});
  testing_telas::NovoPerfil(Conn(), 3, "FRENTISTA", {});
  Dm().vNomeEstacao = "CAIXA-01";
  {
    // The key is programmed, and this screen closed, before a query screen is opened, so the key
    // is already stored when that screen starts.
    core::TFormTeclaAtalho teclas(Dm());
    teclas.show();
    teclas.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&teclas));
    const QList<QTreeWidgetItem*> nos =
        teclas.TreeView1->findItems(QStringLiteral("NFC-e: Cancelar"), Qt::MatchStartsWith | Qt::MatchRecursive);
    ASSERT_EQ(nos.size(), 1);
    ASSERT_NE(nos[0]->parent(), nullptr);
    EXPECT_EQ(nos[0]->parent()->text(0), QStringLiteral("NF-e e NFC-e"));
    // The clicks go by coordinates, so the node must be expanded and scrolled into view for its
    // rectangle to be valid.
    nos[0]->parent()->setExpanded(true);
    teclas.TreeView1->scrollToItem(nos[0]);
    mensagens_.Script({1});  // Ctrl? "Não"
    const QPoint no = teclas.TreeView1->visualItemRect(nos[0]).center();
    // The single click makes the node current, the double click brings the "Ctrl" question, and F9
    // is then taken as the key to store.
    QTest::mouseClick(teclas.TreeView1->viewport(), Qt::LeftButton, {}, no);
    QTest::mouseDClick(teclas.TreeView1->viewport(), Qt::LeftButton, {}, no);
    QTest::keyClick(teclas.TreeView1, Qt::Key_F9);
    EXPECT_EQ(mensagens_.Texts(), (std::vector<std::string>{"Utiliza a tecla \"Ctrl\" ?",
                                                            "Tecla F9 programada com sucesso!"}));
  }

  ASSERT_EQ(Autorizar(101), "") << Servidor().Falha();
  ASSERT_EQ(Autorizar(102), "") << Servidor().Falha();
  Dm().FiscPosPrinter1.Modelo = devices::TPosPrinterModelo::ppTexto;
  testing_ui::ModalAnswerer modais;
  std::vector<std::string> avisos;
  // Answers the supervisor's login with a refusal and keeps its notice, so the size of avisos is
  // also the number of times a login was asked for.
  modais.On<core::TFormLogin>([&avisos](core::TFormLogin& login) {
    avisos.push_back(testing_telas::AvisoDeLiberacao(login));
    return int(QDialog::Rejected);
  });
  // Clicks the row before pressing the key, as a user would, which gives the grid the focus.
  // columnAt(1) is the column one pixel from the left edge, whatever its index. A failed ASSERT
  // leaves this lambda alone, not the test.
  const auto teclarF9 = [](TFormConsultaNFCE& tela, int linha) {
    tela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
    const QModelIndex celula = tela.GridAb->model()->index(linha, tela.GridAb->columnAt(1));
    QTest::mouseClick(tela.GridAb->viewport(), Qt::LeftButton, {}, tela.GridAb->visualRect(celula).center());
    QTest::keyClick(tela.GridAb, Qt::Key_F9);
  };

  Dm().xPerfil = 3;
  {
    auto tela = Abrir();
    teclarF9(*tela, 0);  // 102, the newest
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_NE(avisos[0].find("\"Cancelar\""), std::string::npos) << avisos[0];
    EXPECT_EQ(Texto("SELECT CANCELADO FROM CF_CUPOM WHERE COO = 102"), "N");
  }

  Dm().xPerfil = 2;
  auto tela = Abrir();
  teclarF9(*tela, 1);  // 101
  EXPECT_TRUE(mensagens_.Saw("Cancelamento realizado com sucesso!")) << Servidor().Falha();
  EXPECT_EQ(Texto("SELECT CANCELADO FROM CF_CUPOM WHERE COO = 101"), "S");
  // The one notice is still that of profile 3.
  EXPECT_EQ(avisos.size(), 1u) << "allowed: nobody asked";
  // One line after two key presses: the attempt refused to profile 3 is not logged as a
  // cancellation.
  const std::vector<std::string> log = testing_telas::LinhasDoLog(Audit(), TFormConsultaNFCE::kTagCancelar);
  ASSERT_EQ(log.size(), 1u);
  // rfind from position 0 that returns 0 means the line begins with this text.
  EXPECT_EQ(log[0].rfind("CANCELAMENTO DE NFC-e: NFC-e nº ", 0), 0u) << log[0];
  EXPECT_NE(log[0].find("(COO 101) - ESTAÇÃO CAIXA-01 - CANCELADA"), std::string::npos) << log[0];
}

// Works on 102, which has neither tender nor NFC-e: adds a tender, refuses and then confirms its
// removal, and fills in the customer twice, the second time with an invalid city code.
TEST_F(FormConsultaNFCETest, TenderAndCustomerCorrectionsOfACouponWithoutNFCe) {
  auto tela = Abrir();
  tela->qryConsultaNFCE.First();  // 102: no tender yet
  tela->acIncluirPag->trigger();
  tela->acIncluirPag->trigger();  // a second time does nothing
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CUPOM_FPG WHERE COO = 102"), 1);
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM CF_CUPOM_FPG WHERE COO = 102"), "DINHEIRO");
  // The tender is worth the item total, 3.0, and not the coupon's VALOR of 2.5.
  EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM CF_CUPOM_FPG WHERE COO = 102").AsFloat(), 3.0);

  mensagens_.Script({1});  // "NÃO"
  tela->acExcluirPag->trigger();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CUPOM_FPG WHERE COO = 102"), 1);
  mensagens_.Script({0});  // "SIM"
  tela->acExcluirPag->trigger();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CUPOM_FPG WHERE COO = 102"), 0);

  testing_ui::ModalAnswerer modais;
  std::string ibge = "3550308";
  // Captures ibge by reference, so the value assigned before the second trigger is what the dialog
  // then types.
  modais.On<cashier::TFormIdentificaCliente>([&](cashier::TFormIdentificaCliente& d) {
    d.EditCNPJ->setText("52998224725");
    d.EditNome->setText("FULANO DE TAL");
    d.EditPlaca->setText("ABC-1234");
    d.EditCMun->setText(QString::fromStdString(ibge));
    return static_cast<int>(QDialog::Accepted);
  });
  tela->acCliente->trigger();
  EXPECT_EQ(Texto("SELECT NOME FROM CF_CUPOM WHERE COO = 102"), "FULANO DE TAL");
  EXPECT_EQ(Contar("SELECT CODMUN FROM CF_CUPOM WHERE COO = 102"), 3550308);
  // The seeded text survives the customer's correction, although a plate was entered as well.
  EXPECT_EQ(Texto("SELECT INFADICIONALNFCE FROM CF_CUPOM WHERE COO = 102"), "OBRIGADO PELA PREFERENCIA");

  ibge = "SAO PAULO";  // no whole number: refused, nothing changes
  tela->acCliente->trigger();
  EXPECT_TRUE(mensagens_.Saw("Código IBGE inválido: SAO PAULO"));
  EXPECT_EQ(Contar("SELECT CODMUN FROM CF_CUPOM WHERE COO = 102"), 3550308);
}

// The profile is inserted with no functions. Both corrections must therefore ask for a login, and
// the refusal must leave the tables as they were.
TEST_F(FormConsultaNFCETest, CorrectionsArePermissionTestedFunctions) {
  Conn().ExecSQL("INSERT INTO PERFIL (CODIGO, DESCRICAO) VALUES (2, 'CAIXA')");
  Dm().xPerfil = 2;
  testing_ui::ModalAnswerer modais;
  int logins = 0;
  modais.On<core::TFormLogin>([&](core::TFormLogin&) {
    ++logins;
    return static_cast<int>(QDialog::Rejected);
  });
  auto tela = Abrir();
  tela->qryConsultaNFCE.First();
  for (core::TAction* a : {tela->acIncluirPag, tela->acCliente}) {
    // Opening the screen has registered the action's tag, exactly once; that row is what a profile
    // can be given.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM FUNCOES WHERE TAG = " + std::to_string(a->Tag())), 1);
    a->trigger();
  }
  EXPECT_EQ(logins, 2);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CUPOM_FPG WHERE COO = 102"), 0);
}

// The two coupons lie on either side of a month's end, and 102 is also cancelled, so it brings two
// files. The folder starts with leftovers that must not reach the result.
TEST_F(FormConsultaNFCETest, ExportsEachDayOfThePeriodIntoANewZip) {
  // The slash cannot stand in a file name; the archive expected below has POSTO_TESTE.
  Conn().ExecSQL("UPDATE CONTRIBUINTE SET NOMEFANTASIA = 'POSTO/TESTE'");
  Conn().ExecSQL("UPDATE CF_CUPOM SET DATA_MOVIMENTO = :D WHERE COO = 101", {{"D", rtl::TDateTime::EncodeDate(2024, 1, 28)}});
  Conn().ExecSQL("UPDATE CF_CUPOM SET DATA_MOVIMENTO = :D WHERE COO = 102", {{"D", rtl::TDateTime::EncodeDate(2024, 2, 3)}});
  ASSERT_EQ(Autorizar(101), "") << Servidor().Falha();
  ASSERT_EQ(Autorizar(102), "") << Servidor().Falha();
  Dm().FiscPosPrinter1.Modelo = devices::TPosPrinterModelo::ppTexto;
  // Cupom(102) is read here, after the authorisation, so it carries the number and key to cancel.
  ASSERT_EQ(Pedidos().CancelarNFCe(Cupom(102)).Resultado, invoicing::nfce::TResultadoCancelamento::Cancelado);
  const std::string n101 = Texto("SELECT NUMERONFCE FROM CF_CUPOM WHERE COO = 101");
  const std::string n102 = Texto("SELECT NUMERONFCE FROM CF_CUPOM WHERE COO = 102");

  const std::string pasta = invoicing::nfce::PastaXMLNFCe(TempFolder());
  const std::string zip = pasta + "/XMLs_NFCE_POSTO_TESTE_28012024_03022024.zip";
  testing_support::WriteFile(zip, "an old archive");
  testing_support::WriteFile(pasta + "/velho.xml", "<velho/>");

  auto tela = Abrir();
  // Start after end: the export has to stop with a message before it touches the period.
  tela->dtInicio->setDate(QDate(2024, 2, 3));
  tela->dtFinal->setDate(QDate(2024, 1, 28));
  mensagens_.Script({0});
  tela->btnGerarXMLClick();
  EXPECT_TRUE(mensagens_.Saw("A data inicial é posterior à data final."));

  tela->dtInicio->setDate(QDate(2024, 1, 28));
  tela->dtFinal->setDate(QDate(2024, 2, 3));
  mensagens_.Script({0, 0});  // "SIM", "ZIP"
  tela->btnGerarXMLClick();
  ASSERT_TRUE(mensagens_.Saw("Arquivos gerados com sucesso!")) << mensagens_.Texts().back();
  EXPECT_EQ(mensagens_.KindOf("Arquivos gerados com sucesso!"), core::MessConfirma);
  const auto entradas = LerZip(zip);
  std::vector<std::string> nomes;
  for (const auto& [nome, conteudo] : entradas) nomes.push_back(nome);
  // Sorted by name, the cancellation comes before its note because '-' precedes '.' in ASCII.
  EXPECT_EQ(nomes, (std::vector<std::string>{"NFCE_" + n101 + ".xml", "NFCE_" + n102 + "-Cancelada.xml",
                                             "NFCE_" + n102 + ".xml"}));
  nfe::TValidadorSchema validador(testing_support::NfeSchemasDir().string());
  for (const auto& [nome, conteudo] : entradas) {
    std::string erros;
    // The file name tells which schema applies, as a cancellation is an event document and not a
    // note.
    const bool cancelamento = nome.find("-Cancelada") != std::string::npos;
    EXPECT_TRUE(validador.Validar(conteudo, cancelamento ? "procEventoCancNFe_v1.00.xsd" : "procNFe_v4.00.xsd", erros))
        << nome << ": " << erros;
  }
  // Only the archive stays in the folder.
  std::vector<std::string> restantes;
  // The loose XML files and velho.xml must be gone, and the old archive replaced under the same
  // name.
  for (const auto& e : std::filesystem::directory_iterator(pasta)) restantes.push_back(e.path().filename().string());
  EXPECT_EQ(restantes, std::vector<std::string>{"XMLs_NFCE_POSTO_TESTE_28012024_03022024.zip"});

  // "XML": the files stay, the days outside the period are left out.
  tela->dtInicio->setDate(QDate(2024, 1, 29));
  mensagens_.Script({0, 1});
  tela->btnGerarXMLClick();
  EXPECT_TRUE(std::filesystem::exists(pasta + "/NFCE_" + n102 + ".xml"));
  EXPECT_FALSE(std::filesystem::exists(pasta + "/NFCE_" + n101 + ".xml"));
}

// On a full disk the export says so and leaves no empty file under a note's
// name, and the archive of an earlier export stays whole.
TEST_F(FormConsultaNFCETest, DiscoCheioNaoDeixaXMLVazioNemPerdeOZipAnterior) {
  const rtl::TDateTime dia = rtl::TDateTime::EncodeDate(2024, 1, 28);
  // Number and XML are written straight to the table, so no request is needed; the export would
  // name this note NFCE_7.xml.
  Conn().ExecSQL("UPDATE CF_CUPOM SET NUMERONFCE = 7, XML_RETORNO = :X, DATA_MOVIMENTO = :D WHERE COO = 101",
                 {{"X", "<nfeProc><NFe/></nfeProc>"}, {"D", dia}});
  // A note that does not compress into the room the old archive leaves.
  std::string nota = "<nfeProc>";
  // Appends pseudo-random numbers (1, then 1103527590, and so on) until the text reaches 32 KiB.
  // Unsigned overflow wraps by definition, and the fixed start gives the same text in each run.
  for (unsigned n = 1; nota.size() < 32 * 1024; n = n * 1103515245u + 12345u) nota += std::to_string(n);
  const std::string xml = TempFolder() + "/NFCE_8.xml";
  // Written to the ordinary temporary folder, so that the full disk affects the archive and not
  // its source.
  testing_support::WriteFile(xml, nota + "</nfeProc>");
  testing_support::SmallDisk disco(64 * 1024);
  const std::string zip = disco.File("XMLs_NFCE.zip");
  // The old archive has to be in place before Fill takes the remaining space.
  testing_support::WriteFile(zip, "an old archive");
  disco.Fill();

  EXPECT_THROW(invoicing::nfce::CompactarXMLNFCe({xml}, zip), std::runtime_error);
  EXPECT_EQ(testing_support::ReadFile(zip), "an old archive");
  EXPECT_THROW(invoicing::nfce::GerarXMLNFCe(Conn(), dia, dia, disco.Path().string(), {}), std::runtime_error);
  // The size is read just when the check fails, that is, when the file exists; file_size would
  // throw on a missing one.
  EXPECT_FALSE(std::filesystem::exists(disco.File("NFCE_7.xml")))
      << std::filesystem::file_size(disco.File("NFCE_7.xml")) << " bytes";
}

}  // namespace
