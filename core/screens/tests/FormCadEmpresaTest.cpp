// The company screen: its pages, the document checks and look-ups, the
// encrypted secrets and the accountant record; and the shops screen over the
// same rows.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QAbstractItemView>
#include <QScrollBar>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/CredenciaisBoleto.h"
#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/InstallationSettings.h"
#include "core/SegredosEmpresa.h"
#include "core/dm.h"
#include "core/screens/EditorSegredo.h"
#include "core/screens/FormCadEmpresa.h"
#include "core/screens/FormCadLoja.h"
#include "core/screens/tests/AdminFixture.h"
#include "platform/rtl/Strings.h"
#include "platform/net/tests/TestCertificates.h"
#include "tests/TestSupport.h"
#include "tests/lookup/ServidorConsultas.h"

namespace {

using core::TFormCadEmpresa;

// The server is told to accept this token and the client is given it in SetUp, so look-ups pass
// unless a test changes one side.
constexpr const char* kToken = "0123456789ABCDEFGHIJKLMNOPQR";
// Both documents have valid check digits, so the screen gets past that check. For this one the
// first weighted sum is 102, remainder 3 by 11, digit 11 - 3 = 8; the second is 120, remainder 10,
// digit 1: hence the final 81. No row holds it until a test inserts it.
constexpr const char* kCnpjNovo = "11222333000181";
// Company 1's document, written by SetUp. Its sums are 214 (remainder 5, digit 6) and 230
// (remainder 10, digit 1), which gives the final 61.
constexpr const char* kCnpjProprio = "11444777000161";

// Reads the raw bytes, in binary mode so that nothing is translated. A file that does not exist
// gives an empty string, which lets the secrets test ask for SQLite side files that may not be
// there.
std::string ConteudoArquivo(const std::filesystem::path& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Fixture for both screens: a known company 1 and a local HTTPS server that stands in for the
// look-up services. The server records the queries it gets, so a test can also prove that nothing
// was asked.
class FormCadEmpresaTest : public AdminTest {
protected:
  // The base class goes first, as the connection and the data module used below come from it.
  // Company 1 is changed by direct SQL before RestringirEmpresa(1) is called, the order
  // AnEmptiedSecretIsCleared follows too.
  void SetUp() override {
    AdminTest::SetUp();
    Conn().ExecSQL("UPDATE CONTRIBUINTE SET CNPJ = :C, NOMEFANTASIA = 'POSTO' WHERE ID = 1", {{"C", kCnpjProprio}});
    RestringirEmpresa(1);
    servidor_->TokenHubDev(kToken);
    auto& cliente = Cad().HUBDEVClient;
    cliente.Url = servidor_->UrlHubDev();
    cliente.Token = kToken;
    // The server's certificate is self-signed, so the client has to be given that same certificate
    // as its authority; otherwise the TLS handshake fails before any query is made.
    cliente.Http.Tls.CaFile = cert_.CertFile.string();
  }

  // The caller owns the screen, and it is destroyed at the end of the caller's scope. Tests that
  // check what closing leaves behind open it inside an inner block for that reason.
  std::unique_ptr<TFormCadEmpresa> Abrir() {
    auto tela = std::make_unique<TFormCadEmpresa>(Dm(), Cad());
    tela->show();
    return tela;
  }

  // Lists every company and edits the one with the id.
  void Editar(TFormCadEmpresa& tela, int id) {
    tela.cbxPesquisa->setCurrentIndex(2);  // "CÓD."
    tela.EditPesquisa->setText(QString::number(id));
    tela.btnPesquisa->click();
    // Works on the row the search has just found, so the search must come first.
    tela.Ac_Editar->trigger();
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on with
    // a failure already recorded.
    ASSERT_TRUE(tela.Editando());
  }

  // Gives nullptr both when the column has no editor and when its editor is not a line edit. Most
  // callers use the result at once, so the column must be a plain text one; the UF_RESP check
  // relies on the nullptr.
  QLineEdit* Linha(TFormCadEmpresa& tela, const std::string& coluna) {
    return qobject_cast<QLineEdit*>(tela.Editor(coluna));
  }

  // The order of these three fields matters: the certificate is written into the folder, and the
  // server reads the certificate's files. Destruction runs the other way, so the server is gone
  // before its folder is removed.
  testing_support::TempDir certificados_;
  net::testing::TTestCertificate cert_ = net::testing::MakeSelfSigned(certificados_.Path(), "consultas", "localhost",
                                                                      "DNS:localhost,IP:127.0.0.1");
  // "CHAVE" is the access key that the address look-up must present;
  // TheResponsiblesCepAndTheMunicipality gives the same text to FiscCEP1. It is separate from
  // kToken.
  std::unique_ptr<testing_lookup::ServidorConsultas> servidor_ = std::make_unique<testing_lookup::ServidorConsultas>(
      "CHAVE", testing_lookup::CertificadoServidor{cert_.CertFile.string(), cert_.KeyFile.string()});
};

// The screen opens on the list of companies, without a search first.
TEST_F(FormCadEmpresaTest, OpensOnTheListOfCompanies) {
  NovaEmpresa("FILIAL", "52998224725");
  auto tela = Abrir();
  EXPECT_EQ(tela->PageControl1->currentWidget(), tela->tsPesquisa);
  // Company 1 and the one just added, so the list is not limited to the company of the run.
  EXPECT_EQ(tela->GridPesquisa->model()->rowCount(), 2);
  // The list's columns carry the form's labels, not the column names.
  std::vector<std::string> titulos;
  // All the titles are gathered first because they are searched both ways: the labels must be
  // there and a raw column name must not.
  for (int c = 0; c < tela->GridPesquisa->model()->columnCount(); ++c)
    titulos.push_back(tela->GridPesquisa->model()->headerData(c, Qt::Horizontal).toString().toStdString());
  for (const char* titulo : {"CPF / CNPJ", "Nome / Razão Social", "Apelido / Nome Fantasia", "Isento", "Endereço"})
    EXPECT_NE(std::find(titulos.begin(), titulos.end(), titulo), titulos.end()) << titulo;
  EXPECT_EQ(std::find(titulos.begin(), titulos.end(), "RAZAOSOCIAL"), titulos.end());
  // No row was picked by hand: the action takes the list's current one, which must be company 1.
  tela->Ac_Editar->trigger();
  EXPECT_TRUE(tela->Editando());
  EXPECT_EQ(Cad().Contribuinte.FieldByName("ID").AsInteger(), 1);
}

// A registration list shows a whole CNPJ or CPF and whole titles: the header
// is bold and a 14-digit CNPJ is wider than the grid's default column.
TEST_F(FormCadEmpresaTest, TheListShowsWholeDocumentsAndTitles) {
  // This company brings an 11-digit CPF and a long name; company 1 brings the 14-digit CNPJ. The
  // document column is thus measured with both lengths.
  NovaEmpresa("FILIAL COM UM NOME BEM COMPRIDO DE POSTO", "52998224725");
  auto tela = Abrir();
  // Lets the pending layout and resize events run, so that the widths read below are the final
  // ones.
  QApplication::processEvents();
  QTableView* grade = tela->GridPesquisa;
  QAbstractItemModel* m = grade->model();
  ASSERT_EQ(m->rowCount(), 2);
  for (int c = 0; c < m->columnCount(); ++c) {
    // A hidden column reports a width of 0 and would fail the comparison below.
    if (grade->isColumnHidden(c)) continue;
    const QString titulo = m->headerData(c, Qt::Horizontal).toString();
    // The header's own size hint takes its font and margins into account, which measuring the
    // title with the grid's font would not.
    EXPECT_GE(grade->columnWidth(c), grade->horizontalHeader()->sectionSizeHint(c)) << titulo.toStdString();
    if (titulo != QStringLiteral("CPF / CNPJ")) continue;
    for (int linha = 0; linha < m->rowCount(); ++linha) {
      const QString documento = m->data(m->index(linha, c)).toString();
      // The 6 pixels leave room for the cell's margins; a column exactly as wide as the digits
      // would still cut them.
      EXPECT_GE(grade->columnWidth(c), grade->fontMetrics().horizontalAdvance(documento) + 6) << documento.toStdString();
    }
  }
}

// "Ramo da Empresa" decides the station's menus: it is on the first page
// without scrolling, and saving it tells the rest of the program at once.
TEST_F(FormCadEmpresaTest, TheLineOfBusinessIsInSightAndItsSaveIsToldAtOnce) {
  // Declared before the registration, so it outlives it: the callback holds a reference to this
  // vector.
  std::vector<core::Tdm::TAlteracao> avisos;
  const std::shared_ptr<void> registro = Dm().AoAlterar([&avisos](core::Tdm::TAlteracao a) { avisos.push_back(a); });
  auto tela = Abrir();
  Editar(*tela, 1);
  QApplication::processEvents();
  auto* ramo = qobject_cast<QComboBox*>(tela->Editor("RAMO"));
  ASSERT_NE(ramo, nullptr);
  auto* rolagem = qobject_cast<QScrollArea*>(tela->PageControl2->currentWidget());
  ASSERT_NE(rolagem, nullptr);
  // The position is taken relative to the viewport, not the page. A negative y would mean scrolled
  // off the top, and a bottom edge past the viewport's height would mean the user has to scroll.
  const QPoint topo = ramo->mapTo(rolagem->viewport(), QPoint(0, 0));
  EXPECT_GE(topo.y(), 0);
  EXPECT_LE(topo.y() + ramo->height(), rolagem->viewport()->height()) << "below the fold";

  ramo->setCurrentIndex(ramo->findText(QStringLiteral("Posto de Combustível")));
  tela->Ac_Cancelar->trigger();  // "SIM": nothing saved, nobody told
  EXPECT_TRUE(avisos.empty());
  Editar(*tela, 1);
  // Chosen again because the cancelled edit dropped the first choice.
  ramo->setCurrentIndex(ramo->findText(QStringLiteral("Posto de Combustível")));
  tela->Ac_Salvar->trigger();
  EXPECT_EQ(Coluna("CONTRIBUINTE", "RAMO", "ID = 1"), "2");
  // Compares the whole list, so a second notice or one of another kind fails as well as none.
  EXPECT_EQ(avisos, std::vector<core::Tdm::TAlteracao>{core::Tdm::TAlteracao::Empresa});
}

// A save keeps what was typed and says, in one warning, what the tax files
// will report of it: an empty or wrong state registration, no municipality,
// no accountant's CRC; a complete registration saves without a word.
TEST_F(FormCadEmpresaTest, ASaveWarnsOfWhatTheTaxFilesWillReport) {
  auto tela = Abrir();
  // Types key by key, as a user would, so that the editor treats each character as real input.
  // Clearing first matters because the second case starts from the row that the first one saved.
  const auto digitar = [&](const std::string& coluna, const char* texto) {
    auto* editor = qobject_cast<QLineEdit*>(tela->Editor(coluna));
    ASSERT_NE(editor, nullptr) << coluna;
    editor->clear();
    QTest::keyClicks(editor, QString::fromUtf8(texto));
  };
  // The two registrations differ only in the last digit. For 90123456 the first weighted sum is
  // 104, remainder 5 by 11, digit 6; with that digit added the second is 140, remainder 8, digit
  // 3. So 63 is right and 64 fails. The first case also leaves the municipality and the CRC empty,
  // and all three faults must come in one message.
  const struct {
    const char *ie, *municipio, *crc, *aviso;  // no warning: nullptr
  } casos[] = {
      {"90123456-64", "", "",
       "Cadastro salvo. Os arquivos fiscais (EFD ICMS/IPI, EFD-Contribuições e SEF II) vão relatar o que falta:\r\n"
       "- a inscrição estadual 9012345664 não confere com os dígitos verificadores de PR;\r\n"
       "- o município (Cód. IBGE) não está preenchido;\r\n"
       "- o CRC do contador (página Contador) não está preenchido."},
      {"90123456-63", "4106902", "PR-012345/O-6", nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ie);
    Editar(*tela, 1);
    digitar("UF", "PR");
    digitar("IE", c.ie);
    digitar("CODMUN", c.municipio);
    digitar("CONTABILISTA.CRC", c.crc);
    // The messages pile up over both cases, so each case counts from here.
    const std::size_t antes = mensagens_.Messages().size();
    tela->Ac_Salvar->trigger();
    // The edit ends in both cases: the warning informs and does not hold the save back.
    EXPECT_FALSE(tela->Editando());
    EXPECT_EQ(Coluna("CONTRIBUINTE", "IE", "ID = 1"), rtl::OnlyDigits(c.ie));  // the editor keeps the digits
    if (!c.aviso) {
      EXPECT_EQ(mensagens_.Messages().size(), antes) << Ultima();
      continue;
    }
    // Exactly one more message, however many things are missing.
    ASSERT_EQ(mensagens_.Messages().size(), antes + 1);
    EXPECT_EQ(Ultima(), c.aviso);
    EXPECT_EQ(mensagens_.Messages().back().kind, core::MessAviso);
  }
}

// Every list shows its choice whole ("Posto de Combustível" was cut after
// "Posto de Co"), and the generated ID looks like what it is: a box Tab
// passes by and nobody types into.
TEST_F(FormCadEmpresaTest, ListsShowTheirChoicesWholeAndTheIdLooksReadOnly) {
  auto tela = Abrir();
  Editar(*tela, 1);
  QApplication::processEvents();
  // Goes through every list on the screen, so one added later is checked without a change here.
  for (QComboBox* lista : tela->findChildren<QComboBox*>()) {
    int largo = 0;
    QString item;
    // Finds the widest choice in pixels, not in characters, and keeps its text for the failure
    // message.
    for (int i = 0; i < lista->count(); ++i)
      if (lista->fontMetrics().horizontalAdvance(lista->itemText(i)) > largo) {
        largo = lista->fontMetrics().horizontalAdvance(lista->itemText(i));
        item = lista->itemText(i);
      }
    // Choices wider than 440 pixels are left out: the FISCAL page's descriptions would force the
    // page wider than the window, which EveryPageFitsTheWindowsWidth forbids.
    if (largo > 440) continue;  // the long descriptions show whole in the open list
    QStyleOptionComboBox opcao;
    opcao.initFrom(lista);
    // Uses the size the list asks for, or its minimum if larger, and not its present size. Lists
    // on pages that were never shown can be measured this way.
    opcao.rect = QRect(QPoint(0, 0), lista->sizeHint().expandedTo(lista->minimumSize()));
    // The style gives the part left for text once the frame and the arrow are taken off; the outer
    // width would promise more room than there is.
    const QRect texto = lista->style()->subControlRect(QStyle::CC_ComboBox, &opcao, QStyle::SC_ComboBoxEditField, lista);
    EXPECT_GE(texto.width(), largo) << lista->objectName().toStdString() << ": " << item.toStdString();
  }

  auto* id = qobject_cast<QLineEdit*>(tela->Editor("ID"));
  auto* cnpj = qobject_cast<QLineEdit*>(tela->Editor("CNPJ"));
  ASSERT_TRUE(id && cnpj);
  EXPECT_TRUE(id->isReadOnly());
  EXPECT_NE(id->palette().color(QPalette::Base), cnpj->palette().color(QPalette::Base)) << "looks editable";
  tela->activateWindow();
  // Only the active window has a focus widget, so the window is made active before the focus is
  // set and the key is sent.
  QApplication::setActiveWindow(tela.get());
  cnpj->setFocus();
  // Tabbing backwards from the CNPJ is the way the focus would reach the ID if the ID accepted
  // Tab.
  QTest::keyClick(cnpj, Qt::Key_Backtab);
  EXPECT_NE(QApplication::focusWidget(), id) << "Tab stops on the read-only ID";
}

TEST_F(FormCadEmpresaTest, PagesAreChosenByTheirButtons) {
  auto tela = Abrir();
  ASSERT_EQ(tela->BotoesPaginas.size(), 7u);
  EXPECT_EQ(tela->Paginas.size(), 8u);  // the indicators' page has no button
  EXPECT_EQ(tela->PageControl2->currentIndex(), 0);
  // Buttons and pages share their indexes, so button 4 must open page 4.
  tela->BotoesPaginas[4]->click();
  EXPECT_EQ(tela->PageControl2->currentIndex(), 4);
  // The timer's handler is called directly, so the test does not wait for it to fire. It marks the
  // current page's button in red.
  tela->TimerJanelaTimer();
  EXPECT_TRUE(tela->BotoesPaginas[4]->styleSheet().contains("red"));
  EXPECT_FALSE(tela->BotoesPaginas[0]->styleSheet().contains("red"));
  // Page 4 is still open here, which makes the return to page 0 a real change.
  Editar(*tela, 1);
  EXPECT_EQ(tela->PageControl2->currentIndex(), 0);  // "Editar" shows "DADOS"
}

// Every page fits the window's width at the screen's own size: no sideways
// scroll bar, the FISCAL page's long CSOSN descriptions included; the open
// list still shows them whole. The NF-e environment lists the official codes.
TEST_F(FormCadEmpresaTest, EveryPageFitsTheWindowsWidth) {
  auto tela = Abrir();
  Editar(*tela, 1);
  for (std::size_t i = 0; i < tela->BotoesPaginas.size(); ++i) {
    QTest::mouseClick(tela->BotoesPaginas[i], Qt::LeftButton);
    // The scroll bars settle only once the page has been laid out, and that needs the event loop.
    QApplication::processEvents();
    auto* rolagem = qobject_cast<QScrollArea*>(tela->PageControl2->currentWidget());
    ASSERT_NE(rolagem, nullptr);
    // On failure the message gives the page's name and both widths: what the page needs and what
    // the window gives.
    EXPECT_FALSE(rolagem->horizontalScrollBar()->isVisible())
        << tela->BotoesPaginas[i]->text().toStdString() << ": " << rolagem->widget()->minimumSizeHint().width()
        << " > " << rolagem->viewport()->width();
  }
  auto* csosn = qobject_cast<QComboBox*>(tela->Editor("CSOSN"));
  ASSERT_NE(csosn, nullptr);
  // The closed box may be narrower than its longest text; the open list must be at least as wide
  // as that text.
  EXPECT_GE(csosn->view()->minimumWidth(), csosn->view()->sizeHintForColumn(0));
  auto* ambiente = qobject_cast<QComboBox*>(tela->Editor("CERTIFICADO_AMBIENTE"));
  ASSERT_NE(ambiente, nullptr);
  ASSERT_EQ(ambiente->count(), 2);
  EXPECT_EQ(ambiente->itemText(0), QStringLiteral("1 - Produção"));
  EXPECT_EQ(ambiente->itemText(1), QStringLiteral("2 - Homologação"));
}

TEST_F(FormCadEmpresaTest, SecretsAreStoredEncryptedAndNeverShown) {
  // Every value is different, so finding one in the audit or in a file points to the column it
  // leaked from.
  const std::map<std::string, std::string> segredos = {
      {"EMAIL_SENHA", "senha-do-email-1"},          {"CERTIFICADO_ID_TOKEN", "TOKEN-CSC-2024-XYZ"},
      {"CERTIFICADO_SENHA", "senha-do-pfx-77"},     {"TOKEN_PICPAY", "picpay-token-abc"},
      {"PIX_CLIENTID", "pix-client-id-001"},        {"PIX_CLIENTSECRET", "pix-client-secret-002"},
      {"PIX_APP_DEVKEY", "pix-dev-key-003"},        {"CLIENTID_GN", "Client_Id_gn_0123456789abcdef"},
      {"CLIENTSECRET_GN", "Client_Secret_gn_fedcba9876543210"}, {"ACCESSKEY_SHIPAY", "shipay-access-004"},
      {"SECRETKEY_SHIPAY", "shipay-secret-005"}};
  // A secret column added to the program but not to this map fails here, so it cannot go unchecked
  // below.
  ASSERT_EQ(segredos.size(), core::SegredosEmpresa().size());
  {
    // The inner block closes the screen before the table, the audit and the files are examined.
    auto tela = Abrir();
    Editar(*tela, 1);
    for (const auto& [coluna, valor] : segredos) {
      core::TEditorSegredo* editor = tela->Segredo(coluna);
      ASSERT_NE(editor, nullptr) << coluna;
      EXPECT_EQ(editor->echoMode(), QLineEdit::Password);
      editor->setFocus();
      QTest::keyClicks(editor, QString::fromStdString(valor));
    }
    tela->Ac_Salvar->trigger();
    ASSERT_FALSE(tela->Editando()) << Ultima();

    // Shown again masked: the editors never receive the stored values.
    Editar(*tela, 1);
    // Guardado() tells that a value is stored, while the text must not contain it. This is how the
    // user sees that a secret is set without seeing the secret.
    for (const auto& [coluna, valor] : segredos) {
      EXPECT_TRUE(tela->Segredo(coluna)->Guardado()) << coluna;
      EXPECT_FALSE(tela->Segredo(coluna)->text().contains(QString::fromStdString(valor)));
    }
    // Saving the masked editors must not write their mask or an empty text over the stored
    // secrets; the decryption check below would then fail.
    tela->Ac_Salvar->trigger();  // untouched editors keep the stored values
  }
  // Reads the row again, so that the decryption below works on what is stored and not on what the
  // dataset kept from the edit.
  Cad().Contribuinte.Refresh();
  for (const auto& [coluna, valor] : segredos) {
    const std::string guardado = Coluna("CONTRIBUINTE", coluna, "ID = 1");
    // Three checks for each column: the stored text is in encrypted form, it decrypts to what was
    // typed, and the plain value is in neither the old nor the new side of the audit.
    EXPECT_TRUE(core::SecretCipher::IsEncrypted(guardado)) << coluna;
    EXPECT_EQ(core::LerSegredoEmpresa(Cad().Contribuinte, coluna), valor);
    EXPECT_EQ(CountAudit("VALOR_ALTERADO LIKE '%" + valor + "%' OR VALOR_ANTERIOR LIKE '%" + valor + "%'"), 0)
        << coluna;
  }
  // The boleto client reads the provider's credentials as the screen stores them.
  const core::TCredenciaisBoleto boleto = core::LerCredenciaisBoleto(Conn(), 1);
  EXPECT_EQ(boleto.ClientId, "Client_Id_gn_0123456789abcdef");
  EXPECT_EQ(boleto.ClientSecret, "Client_Secret_gn_fedcba9876543210");
  // The company edit was audited, its secrets only as they are stored.
  EXPECT_GT(CountAudit("TABELA = 'Contribuinte' AND CAMPO = 'EMAIL_SENHA'"), 0);
  // With SQLite the database is a local file whose bytes can be searched.
  if (Engine() == db::TEngine::SQLite) {
    // SQLite may hold recently written pages in the write-ahead log or the rollback journal, so
    // the plain text is looked for there too. A side file that does not exist reads as empty and
    // passes.
    for (const char* sufixo : {"", "-wal", "-journal"}) {
      const std::string dados = ConteudoArquivo(MainParams().Database + sufixo);
      for (const auto& [coluna, valor] : segredos) EXPECT_EQ(dados.find(valor), std::string::npos) << coluna;
      const std::string auditoria = ConteudoArquivo(AuditParams().Database + sufixo);
      for (const auto& [coluna, valor] : segredos) EXPECT_EQ(auditoria.find(valor), std::string::npos) << coluna;
    }
  }
}

TEST_F(FormCadEmpresaTest, AnEmptiedSecretIsCleared) {
  // Stores a secret encrypted with the installation's own cipher, as the screen would have left
  // it.
  Conn().ExecSQL("UPDATE CONTRIBUINTE SET EMAIL_SENHA = :S WHERE ID = 1",
                 {{"S", core::InstallationSettings::Current().ProfileCipher().Encrypt("antiga")}});
  RestringirEmpresa(1);
  auto tela = Abrir();
  Editar(*tela, 1);
  core::TEditorSegredo* senha = tela->Segredo("EMAIL_SENHA");
  ASSERT_TRUE(senha->Guardado());
  senha->setFocus();
  senha->selectAll();
  // Emptying the editor by hand is told apart from leaving it alone: an untouched editor keeps the
  // stored secret, this one clears it.
  QTest::keyClick(senha, Qt::Key_Delete);
  tela->Ac_Salvar->trigger();
  EXPECT_EQ(Coluna("CONTRIBUINTE", "EMAIL_SENHA", "ID = 1"), "");
}

TEST_F(FormCadEmpresaTest, TheDocumentCheckSkipsTheCompanyBeingEdited) {
  const int outra = NovaEmpresa("OUTRA", "52998224725");
  const int terceira = NovaEmpresa("TERCEIRA", kCnpjNovo);
  auto tela = Abrir();
  Editar(*tela, 1);
  struct Caso {
    std::string documento;
    std::string mensagem;  // empty: none
    std::string fica;      // what the field holds afterwards
  };
  // The number of digits picks the check: 11 for a CPF, 14 for a CNPJ. 12345678900 is wrong only
  // in its last digit, as 123456789 calls for 09; 11222333000100 ends in 00 where 81 is due. A
  // duplicate CPF empties the field, while a duplicate CNPJ stays in it.
  const std::vector<Caso> casos = {
      // Its own document is no duplicate: the look-up is offered (and declined).
      {kCnpjProprio, "Deseja Tentar Buscar Dados Automaticamente?", kCnpjProprio},
      {"12345678900", "CPF INVÁLIDO!", "12345678900"},
      {"11222333000100", "CNPJ INVÁLIDO!", "11222333000100"},
      {"52998224725", "CPF Já Cadastrado\r\nID: " + std::to_string(outra), ""},
      {kCnpjNovo, "CNPJ Já Cadastrado\r\nID: " + std::to_string(terceira), kCnpjNovo},
      {"11144477735", "", "11144477735"},  // a CPF nobody has: no look-up is offered
  };
  // A single answer is enough: only the first case asks a question. The second button is "NÃO".
  mensagens_.Script({1});
  for (const Caso& caso : casos) {
    const std::size_t antes = mensagens_.Messages().size();
    // Setting the text does not leave the field, so the exit handler is called by hand.
    tela->EditCNPJ->setText(QString::fromStdString(caso.documento));
    tela->EditCNPJExit();
    if (caso.mensagem.empty()) {
      EXPECT_EQ(mensagens_.Messages().size(), antes) << caso.documento << ": " << Ultima();
    } else {
      EXPECT_EQ(Ultima(), caso.mensagem) << caso.documento;
    }
    EXPECT_EQ(tela->EditCNPJ->text().toStdString(), caso.fica);
  }
  // Neither the declined offer nor the refused documents may reach the service.
  EXPECT_TRUE(servidor_->ConsultasHubDev().empty());
}

TEST_F(FormCadEmpresaTest, ANewCnpjFillsTheCompanyFromTheLookup) {
  // The answer is deliberately untidy: mixed case, a lower-case state, a dotted CEP and two state
  // registrations. It carries no municipality code, so that has to come from the CEP answer below.
  servidor_->RespostaHubDev("CNPJ", kCnpjNovo, R"({"status":true,"return":"OK","result":{
      "nome":"Auto Posto São João Ltda","fantasia":"Posto São João","logradouro":"Rua das Flores",
      "numero":"100","complemento":"Sala 2","bairro":"Centro","municipio":"Curitiba","uf":"pr",
      "cep":"80.010-000","email":"contato@posto.com.br",
      "inscricoes_estaduais":[{"ie_uf_origem":"90.123.456-7"},{"ie_uf_origem":"999"}]}})");
  // Registered under the CEP's digits only: "80.010-000" from the company's answer has to be
  // reduced to 80010000 to find this one.
  servidor_->RespostaHubDev("CEP", "80010000",
                            R"({"status":true,"return":"OK","result":{"logradouro":"Rua das Flores",
      "bairro":"Centro","localidade":"Curitiba","uf":"PR","ibge":"4106902"}})");
  auto tela = Abrir();
  tela->Ac_Incluir->trigger();

  mensagens_.Script({1});  // "NÃO": nothing is looked up
  tela->EditCNPJ->setText(kCnpjNovo);
  tela->EditCNPJExit();
  EXPECT_EQ(Ultima(), "Deseja Tentar Buscar Dados Automaticamente?");
  EXPECT_TRUE(servidor_->ConsultasHubDev().empty());
  EXPECT_TRUE(Linha(*tela, "RAZAOSOCIAL")->text().isEmpty());

  // "SIM" this time. The same document asks again, so an earlier refusal is not remembered.
  mensagens_.Script({0});
  tela->EditCNPJExit();
  EXPECT_EQ(Linha(*tela, "RAZAOSOCIAL")->text(), QStringLiteral("AUTO POSTO SÃO JOÃO LTDA"));
  EXPECT_EQ(Linha(*tela, "NOMEFANTASIA")->text(), QStringLiteral("POSTO SÃO JOÃO"));
  EXPECT_EQ(Linha(*tela, "UF")->text(), QStringLiteral("PR"));
  EXPECT_EQ(Linha(*tela, "CEP")->text(), QStringLiteral("80010000"));
  // The first of the two registrations is taken and stripped to its digits: "90.123.456-7" becomes
  // 901234567, and "999" is ignored.
  EXPECT_EQ(Linha(*tela, "IE")->text(), QStringLiteral("901234567"));
  // Present only if the company look-up went on to look up its CEP.
  EXPECT_EQ(Linha(*tela, "CODMUN")->text(), QStringLiteral("4106902"));
  EXPECT_EQ(Linha(*tela, "EMAIL")->text(), QStringLiteral("CONTATO@POSTO.COM.BR"));
  tela->Ac_Salvar->trigger();
  // The row is found by its CNPJ because the new ID is generated by the save.
  EXPECT_EQ(Coluna("CONTRIBUINTE", "RAZAOSOCIAL", "CNPJ = '" + std::string(kCnpjNovo) + "'"),
            "AUTO POSTO SÃO JOÃO LTDA")
      << Ultima();
}

TEST_F(FormCadEmpresaTest, LookupFailuresAreShownAndChangeNothing) {
  auto tela = Abrir();
  Editar(*tela, 1);
  // A mark that any partial filling would overwrite.
  Linha(*tela, "ENDERECO")->setText("RUA ANTIGA");
  // One answer covers the test: the CNPJ look-up asks first, while the CEP look-up starts without
  // a question.
  mensagens_.Script({0});
  tela->EditCNPJ->setText(kCnpjNovo);  // the server does not know it
  tela->EditCNPJExit();
  EXPECT_EQ(Ultima(), "Erro ao consultar CNPJ: o serviço de consulta recusou o pedido: Não encontrado");
  tela->EditCEP->setText("99999999");
  tela->EditCEPExit();
  EXPECT_EQ(Ultima(), "Erro ao consultar CEP: o serviço de consulta recusou o pedido: Não encontrado");
  EXPECT_EQ(Linha(*tela, "ENDERECO")->text(), QStringLiteral("RUA ANTIGA"));
}

// A new installation has no look-up service: leaving the CEP says so once,
// and the address is typed by hand; the record's own CEP is not looked up.
TEST_F(FormCadEmpresaTest, AMissingLookupServiceIsToldOnce) {
  Conn().ExecSQL("UPDATE CONTRIBUINTE SET CEP = '80010000', ENDERECO = 'RUA GUARDADA' WHERE ID = 1");
  // An empty address is what "not configured" looks like to the client.
  Cad().HUBDEVClient.Url.clear();
  auto tela = Abrir();
  Editar(*tela, 1);
  // The CEP is still the stored one, so leaving the field neither looks it up nor complains.
  tela->EditCEPExit();
  EXPECT_TRUE(mensagens_.Messages().empty()) << Ultima();
  // Three exits with a changed CEP, one of them a repeat. Only the first may speak; 80020310 shows
  // that a different CEP does not bring the message back.
  for (const char* cep : {"01310100", "01310100", "80020310"}) {
    tela->EditCEP->setText(cep);
    tela->EditCEPExit();
  }
  ASSERT_EQ(mensagens_.Messages().size(), 1u);
  // The message has to name the setting to fill in and tell the user how to go on without it.
  EXPECT_NE(Ultima().find("URL_HUBDEV"), std::string::npos) << Ultima();
  EXPECT_NE(Ultima().find("Preencha o endereço à mão"), std::string::npos) << Ultima();
  EXPECT_EQ(Linha(*tela, "ENDERECO")->text(), QStringLiteral("RUA GUARDADA"));
}

// A failed company look-up says why, so the user knows what to do.
TEST_F(FormCadEmpresaTest, AFailedCnpjLookupSaysWhy) {
  // The server does know this company. If a case got through by mistake, the name would be filled
  // in and the last check of the loop would catch it.
  servidor_->RespostaHubDev("CNPJ", kCnpjNovo, R"({"return":"OK","result":{"nome":"POSTO NOVO"}})");
  const std::string url = servidor_->UrlHubDev();
  struct Caso {
    const char* nome;
    std::string url, token, comeco;
  };
  // Only the start of each message is compared, so a detail added at its end does not matter. Port
  // 1 on the local machine has no listener, which gives a connection error without leaving the
  // machine.
  const Caso casos[] = {
      {"no service set up", "", kToken, "Erro ao consultar CNPJ: o serviço de consulta não está configurado"},
      {"no access key", url, "", "Erro ao consultar CNPJ: falta a chave de acesso do serviço de consulta"},
      {"key refused", url, "OUTRA-CHAVE", "Erro ao consultar CNPJ: o serviço de consulta recusou o pedido: Token Inválido"},
      {"no network", "https://127.0.0.1:1", kToken, "Erro ao consultar CNPJ: sem conexão com o serviço de consulta"},
  };
  auto tela = Abrir();
  Editar(*tela, 1);
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Both settings are written in every case, so none inherits the fault of the one before.
    Cad().HUBDEVClient.Url = caso.url;
    Cad().HUBDEVClient.Token = caso.token;
    mensagens_.Script({0});  // "SIM": look it up
    tela->EditCNPJ->setText(kCnpjNovo);
    tela->EditCNPJExit();
    // rfind with position 0 can match only at the beginning, which makes this a "starts with"
    // test.
    EXPECT_EQ(Ultima().rfind(caso.comeco, 0), 0u) << Ultima();
    EXPECT_EQ(mensagens_.Messages().back().kind, core::MessError);
    EXPECT_NE(Linha(*tela, "RAZAOSOCIAL")->text(), QStringLiteral("POSTO NOVO"));
  }
}

TEST_F(FormCadEmpresaTest, TheCepIsLookedUpOnlyWhileEditing) {
  servidor_->RespostaHubDev("CEP", "80010000",
                            R"({"return":"OK","result":{"logradouro":"Rua XV de Novembro","bairro":"Centro",
      "localidade":"Curitiba","uf":"PR","ibge":"4106902"}})");
  auto tela = Abrir();
  // The search shows a row but does not put it in edit, so leaving the CEP must not send a query.
  tela->btnPesquisa->click();
  tela->EditCEP->setText("80010000");
  tela->EditCEPExit();
  EXPECT_TRUE(servidor_->ConsultasHubDev().empty());
  Editar(*tela, 1);
  tela->EditCEP->setText("80010000");
  tela->EditCEPExit();
  EXPECT_EQ(Linha(*tela, "ENDERECO")->text(), QStringLiteral("RUA XV DE NOVEMBRO"));
  EXPECT_EQ(Linha(*tela, "CIDADE")->text(), QStringLiteral("CURITIBA"));
  EXPECT_EQ(Linha(*tela, "CODMUN")->text(), QStringLiteral("4106902"));
  // The street is filled in but the answer has no house number, so the focus goes to the field the
  // user still has to type.
  EXPECT_EQ(tela->focusWidget(), tela->EditNumero);
}

TEST_F(FormCadEmpresaTest, TheResponsiblesCepAndTheMunicipality) {
  // These two look-ups run on the screen's own components and not on the client SetUp prepares, so
  // the test sets up different answers, addresses and certificates for them.
  servidor_->Endereco("80010000", {"Rua", "XV de Novembro", "Centro", "Curitiba", "PR"});
  // Two codes under one name, to show which one the screen takes.
  servidor_->Municipios("PR", {{4106902, "Curitiba"}, {4199999, "Curitiba"}});
  auto tela = Abrir();
  // Set after the screen exists, since the components belong to it. Each needs the test
  // certificate as its authority, and the address one also the access key.
  tela->FiscCEP1.Url = servidor_->UrlCep();
  tela->FiscCEP1.ChaveAcesso = "CHAVE";
  tela->FiscCEP1.Opcoes.Tls.CaFile = cert_.CertFile.string();
  tela->FiscIBGE1.Url = servidor_->UrlIbge();
  tela->FiscIBGE1.Opcoes.Tls.CaFile = cert_.CertFile.string();
  Editar(*tela, 1);
  tela->EditCEPResp->setText("80010000");
  tela->EditCEPRespExit();
  // The street type and the street name come as separate fields and are joined: "Rua" and "XV de
  // Novembro" give this text.
  EXPECT_EQ(Linha(*tela, "ENDERECO_RESP")->text(), QStringLiteral("RUA XV DE NOVEMBRO"));
  EXPECT_EQ(Linha(*tela, "CIDADE_RESP")->text(), QStringLiteral("CURITIBA"));
  EXPECT_EQ(Linha(*tela, "UF_RESP"), nullptr);  // no editor: the look-up fills the column
  EXPECT_EQ(Cad().Contribuinte.FieldByName("UF_RESP").AsString(), "PR");
  // Two cities of that name: the last one's code is taken.
  tela->EditCidade->setText("Curitiba");
  tela->EditUF->setText("PR");
  // Leaving the state starts the municipality look-up, so the city and the state must both be
  // filled in before it.
  tela->EditUFExit();
  EXPECT_EQ(Linha(*tela, "CODMUN")->text(), QStringLiteral("4199999"));
}

TEST_F(FormCadEmpresaTest, ShipayNeverSticksAndTheBankVersionFollowsThePsp) {
  auto tela = Abrir();
  Editar(*tela, 1);
  tela->cbxPSP->setCurrentIndex(0);
  tela->cbxPSPChange();
  EXPECT_EQ(Ultima(), "O PSP Selecionado Possui Integração Nativa, Favor Selecionar Outro PSP");
  // The refused choice is undone to "none selected", so a save cannot store it.
  EXPECT_EQ(tela->cbxPSP->currentIndex(), -1);
  // isHidden() tells whether the box itself was hidden. isVisible() would also be false just
  // because its page is not the open one.
  EXPECT_TRUE(tela->cbxVersaoBB->isHidden());
  tela->cbxPSP->setCurrentIndex(1);
  tela->cbxPSPChange();
  EXPECT_FALSE(tela->cbxVersaoBB->isHidden());
  EXPECT_FALSE(tela->LabelVersaoBB->isHidden());
  // Moves on from the one PSP tested here that shows the version, to prove the box is hidden again
  // and not merely hidden at the start.
  tela->cbxPSP->setCurrentIndex(7);
  tela->cbxPSPChange();
  EXPECT_TRUE(tela->cbxVersaoBB->isHidden());
  tela->Ac_Salvar->trigger();
  EXPECT_EQ(Coluna("CONTRIBUINTE", "PIX_TIPOPSP", "ID = 1"), "7");
}

TEST_F(FormCadEmpresaTest, SavesTheListsValuesAndTheAccountant) {
  auto tela = Abrir();
  Editar(*tela, 1);
  // Chooses by the text the user reads. A text that is not in the list gives index -1 and clears
  // the choice, so the stored value checked below would not match.
  auto escolher = [&](const char* coluna, const char* texto) {
    auto* lista = qobject_cast<QComboBox*>(tela->Editor(coluna));
    ASSERT_NE(lista, nullptr) << coluna;
    lista->setCurrentIndex(lista->findText(QString::fromUtf8(texto)));
  };
  escolher("RAMO", "Posto de Combustível");
  escolher("TIPO_JUROS", "R$ JUROS POR DIA");
  escolher("CSOSN", "500 - ICMS cobrado anteriormente por substituição tributária (substituído) ou por antecipação");
  escolher("CERTIFICADO_FORMAEMISSAO", "Contingência SVC (SVC-AN / SVC-RS)");
  escolher("QUALIFICACAO_RESP", "900-Contador");
  qobject_cast<QCheckBox*>(tela->Editor("FLAG_DEVEDOR"))->setChecked(true);
  Linha(*tela, "CONTABILISTA.NOME")->setText("MARIA CONTADORA");
  Linha(*tela, "CONTABILISTA.CRC")->setText("PR-012345/O-1");
  tela->Ac_Salvar->trigger();
  // What is stored is often not what is shown: the line of business becomes "2", interest per day
  // "V", the CSOSN only its three digits. The qualification is stored as its whole text.
  EXPECT_EQ(Coluna("CONTRIBUINTE", "RAMO", "ID = 1"), "2");
  EXPECT_EQ(Coluna("CONTRIBUINTE", "TIPO_JUROS", "ID = 1"), "V");
  EXPECT_EQ(Coluna("CONTRIBUINTE", "CSOSN", "ID = 1"), "500");
  EXPECT_EQ(Coluna("CONTRIBUINTE", "CERTIFICADO_FORMAEMISSAO", "ID = 1"), "1");
  EXPECT_EQ(Coluna("CONTRIBUINTE", "QUALIFICACAO_RESP", "ID = 1"), "900-Contador");
  EXPECT_EQ(Coluna("CONTRIBUINTE", "FLAG_DEVEDOR", "ID = 1"), "S");
  // The first accountant row is created by the save.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CONTABILISTA"), 1);
  EXPECT_EQ(Coluna("CONTABILISTA", "CRC", "NOME = 'MARIA CONTADORA'"), "PR-012345/O-1");
}

// A save with nothing typed writes no audit row for the empty boxes the
// screen writes into the company's empty fields (the check boxes do store
// their "N" into empty flags the first time), and a second such save none
// at all; a field typed is written.
TEST_F(FormCadEmpresaTest, ASaveWithNothingChangedLeavesNoAuditRow) {
  auto tela = Abrir();
  // The first save may fill empty flags with "N"; the second brings the row to its settled state
  // before the count is taken.
  for (int vez = 0; vez < 2; ++vez) {
    Editar(*tela, 1);
    tela->Ac_Salvar->trigger();
    ASSERT_FALSE(tela->Editando());
  }
  // COALESCE makes NULL and an empty text equal. A plain comparison with NULL is never true in SQL
  // and would not find the rows this looks for. An empty flag turned into "N" is a real change and
  // is not counted.
  EXPECT_EQ(CountAudit("COALESCE(VALOR_ANTERIOR, '') = COALESCE(VALOR_ALTERADO, '')"), 0);
  // Taken only after both saves, so later differences come from the saves that follow.
  const long long antes = CountAudit();
  Editar(*tela, 1);
  tela->Ac_Salvar->trigger();
  EXPECT_EQ(CountAudit(), antes);

  Editar(*tela, 1);
  QLineEdit* fantasia = Linha(*tela, "NOMEFANTASIA");
  fantasia->setFocus();
  fantasia->selectAll();
  QTest::keyClicks(fantasia, QStringLiteral("POSTO DO TREVO"));
  tela->Ac_Salvar->trigger();
  // One field changed, one row: the other columns written by the same save leave no trace.
  EXPECT_EQ(CountAudit(), antes + 1);
  EXPECT_EQ(CountAudit("OPERACAO = 'ALTERAÇÃO' AND CAMPO = 'NOMEFANTASIA' AND VALOR_ANTERIOR = 'POSTO' AND "
                       "VALOR_ALTERADO = 'POSTO DO TREVO'"),
            1);
}

TEST_F(FormCadEmpresaTest, ClosingGivesTheTableBackTheRunsCompany) {
  const int outra = NovaEmpresa("OUTRA", "52998224725");
  {
    // The inner block ends the screen's life before the shared table is checked.
    auto tela = Abrir();
    Editar(*tela, outra);  // another company than the run's can be edited here
    EXPECT_EQ(Cad().Contribuinte.FieldByName("ID").AsInteger(), outra);
    Linha(*tela, "NOMEFANTASIA")->setText("FILIAL");
    tela->Ac_Salvar->trigger();
  }
  EXPECT_EQ(Coluna("CONTRIBUINTE", "NOMEFANTASIA", "ID = " + std::to_string(outra)), "FILIAL");
  // The search had widened the table to other companies; destroying the screen must leave it with
  // company 1 alone, as the rest of the program reads its company from there.
  ASSERT_EQ(Cad().Contribuinte.RecordCount(), 1);
  EXPECT_EQ(Cad().Contribuinte.FieldByName("ID").AsInteger(), 1);
}

TEST_F(FormCadEmpresaTest, TheCertificateChoiceReadsSerialAndExpiry) {
  const std::string pfx = net::testing::MakePfx(cert_, "senha-pfx");
  const std::string arquivo = TempFolder() + "/empresa.pfx";
  // The temporary stream is closed at the end of this statement, so the whole file is on disk
  // before the screen reads it.
  std::ofstream(arquivo, std::ios::binary) << pfx;
  auto tela = Abrir();
  // Takes the place of the file dialog, which would wait for a user. It also checks that the
  // filter offers PFX files.
  tela->EscolherArquivo = [&](const QString&, const QString& filtro, const QString&) {
    EXPECT_TRUE(filtro.contains("*.pfx"));
    return QString::fromStdString(arquivo);
  };
  tela->btnPesquisa->click();
  tela->btnCaminhoCertificado->click();  // puts the row in edit
  ASSERT_TRUE(tela->Editando());
  EXPECT_EQ(Linha(*tela, "CERTIFICADO_CAMINHO")->text().toStdString(), arquivo);
  tela->Segredo("CERTIFICADO_SENHA")->setFocus();
  // The wrong password is tried first: the error must name the password, and a second try in the
  // same edit must still work.
  QTest::keyClicks(tela->Segredo("CERTIFICADO_SENHA"), "errada");
  tela->btnSerieCertificado->click();
  EXPECT_EQ(Ultima(), "Erro ao ler o certificado: senha do certificado incorreta");
  // Selects the old text so that typing replaces it instead of adding to it.
  tela->Segredo("CERTIFICADO_SENHA")->selectAll();
  QTest::keyClicks(tela->Segredo("CERTIFICADO_SENHA"), "senha-pfx");
  tela->btnSerieCertificado->click();
  // The certificate is made anew for each test, so the serial is checked only for being there and
  // the expiry only for the length of a full date.
  EXPECT_FALSE(Linha(*tela, "CERTIFICADO_SERIE")->text().isEmpty());
  EXPECT_EQ(Linha(*tela, "VALIDADE_CER")->text().size(), 10);
}

// The NF-e settings speak Portuguese and offer what the program does, with
// the values stored as they always were; a value stored before that is not
// offered is shown and kept by a save.
TEST_F(FormCadEmpresaTest, NFeSettingsOfferWhatTheProgramDoes) {
  // Type 2 is the value the screen no longer offers; version 3 is the stored code behind "4.00".
  // They are set by SQL because the lists could not produce the first one.
  Conn().ExecSQL("UPDATE CONTRIBUINTE SET CERTIFICADO_TIPO_EMISSAO = 2, CERTIFICADO_VERSAODF = 3, "
                 "CERTIFICADO_FORMAEMISSAO = 0, CERTIFICADO_MODELODF = 0 WHERE ID = 1");
  auto tela = Abrir();
  // Gives an empty list when the column has no list editor, so the comparisons below fail plainly
  // instead of crashing.
  const auto textos = [&](const char* coluna) {
    QStringList t;
    auto* lista = qobject_cast<QComboBox*>(tela->Editor(coluna));
    for (int i = 0; lista && i < lista->count(); ++i) t << lista->itemText(i);
    return t;
  };
  Editar(*tela, 1);
  EXPECT_EQ(textos("CERTIFICADO_VERSAODF"), QStringList{"4.00"});
  EXPECT_EQ(textos("CERTIFICADO_MODELODF"), (QStringList{"NF-e (modelo 55)", "NFC-e (modelo 65)"}));
  EXPECT_EQ(textos("CERTIFICADO_FORMAEMISSAO"),
            (QStringList{"Normal", QString::fromUtf8("Contingência SVC (SVC-AN / SVC-RS)")}));
  // The second entry is there only because the row holds 2; it lets the list show the stored code
  // without offering it as a supported choice.
  EXPECT_EQ(textos("CERTIFICADO_TIPO_EMISSAO"),
            (QStringList{"OpenSSL (certificado A1 em arquivo PFX)", QString::fromUtf8("Não suportado (código 2)")}));
  // Catches internal identifiers shown to the user: one of four short prefixes followed at once by
  // a capital letter or a digit.
  for (const char* coluna : {"CERTIFICADO_VERSAODF", "CERTIFICADO_MODELODF", "CERTIFICADO_FORMAEMISSAO"})
    for (const QString& t : textos(coluna))
      EXPECT_FALSE(QRegularExpression("^(lib|te|mo|ve)[A-Z0-9]").match(t).hasMatch()) << t.toStdString();
  EXPECT_EQ(qobject_cast<QComboBox*>(tela->Editor("CERTIFICADO_VERSAODF"))->currentText(), "4.00");

  Linha(*tela, "NOMEFANTASIA")->setText("POSTO CENTRAL");
  tela->Ac_Salvar->trigger();
  ASSERT_FALSE(tela->Editando()) << Ultima();
  // An unrelated field was changed, so the save did write the row and still left both codes as
  // they were.
  EXPECT_EQ(Coluna("CONTRIBUINTE", "CERTIFICADO_TIPO_EMISSAO", "ID = 1"), "2") << "kept as stored";
  EXPECT_EQ(Coluna("CONTRIBUINTE", "CERTIFICADO_VERSAODF", "ID = 1"), "3");
  EXPECT_EQ(Coluna("CONTRIBUINTE", "NOMEFANTASIA", "ID = 1"), "POSTO CENTRAL");

  // Chosen again among the offered ones, the value is the program's own.
  Editar(*tela, 1);
  // Index 0 is the supported choice, stored as 1.
  qobject_cast<QComboBox*>(tela->Editor("CERTIFICADO_TIPO_EMISSAO"))->setCurrentIndex(0);
  tela->Ac_Salvar->trigger();
  EXPECT_EQ(Coluna("CONTRIBUINTE", "CERTIFICADO_TIPO_EMISSAO", "ID = 1"), "1");
  // Opened again, the row holds an offered value and the extra entry is gone.
  Editar(*tela, 1);
  EXPECT_EQ(textos("CERTIFICADO_TIPO_EMISSAO"), QStringList{"OpenSSL (certificado A1 em arquivo PFX)"});
}

// The page says what to install for the schemas and the servers' chain, and
// the chain is chosen as a file or as a folder, kept with the company.
TEST_F(FormCadEmpresaTest, TheSchemasAndTheServersChainAreExplained) {
  auto tela = Abrir();
  // The labels are found by object name, so renaming them on the form breaks this test.
  auto* schemas = tela->findChild<QLabel*>("lblAjudaSchemas");
  auto* cadeia = tela->findChild<QLabel*>("lblAjudaAutoridades");
  ASSERT_NE(schemas, nullptr);
  ASSERT_NE(cadeia, nullptr);
  EXPECT_TRUE(schemas->text().contains("PL_009"));
  EXPECT_TRUE(cadeia->text().contains("ICP-Brasil"));

  // Both choosers are replaced by fixed paths. The paths need not exist, as the screen only stores
  // the text.
  tela->EscolherArquivo = [](const QString&, const QString& filtro, const QString&) {
    EXPECT_TRUE(filtro.contains("*.crt"));
    return QStringLiteral("/opt/icp/ac-raiz.crt");
  };
  tela->EscolherPasta = [](const QString&, const QString&) { return QStringLiteral("/opt/icp"); };
  tela->btnPesquisa->click();
  tela->btnAutoridadesArquivo->click();  // puts the row in edit
  ASSERT_TRUE(tela->Editando());
  EXPECT_EQ(Linha(*tela, "CERTIFICADO_PATHCA")->text(), "/opt/icp/ac-raiz.crt");
  // File and folder share one column, so the later choice replaces the earlier one.
  tela->btnAutoridadesPasta->click();
  EXPECT_EQ(Linha(*tela, "CERTIFICADO_PATHCA")->text(), "/opt/icp");
  tela->Ac_Salvar->trigger();
  EXPECT_EQ(Coluna("CONTRIBUINTE", "CERTIFICADO_PATHCA", "ID = 1"), "/opt/icp");
}

// ---------------------------------------------------------------- shops

TEST_F(FormCadEmpresaTest, AShopIsAddedFoundAndChangedOnTheShopsScreen) {
  // Kept to prove at the end that work on the shop did not touch company 1, which lives in the
  // same table.
  const std::string empresa = Coluna("CONTRIBUINTE", "RAZAOSOCIAL", "ID = 1");
  auto tela = std::make_unique<core::TFormCadLoja>(Dm(), Cad());
  tela->show();
  // Uses EXPECT because ASSERT cannot be used in a lambda that returns a value.
  const auto campo = [&](const char* coluna) {
    auto* editor = qobject_cast<QLineEdit*>(tela->Editor(coluna));
    EXPECT_NE(editor, nullptr) << coluna;
    return editor;
  };
  tela->Ac_Incluir->trigger();
  ASSERT_TRUE(tela->Editando());
  EXPECT_TRUE(campo("ID")->isReadOnly());
  for (auto [coluna, valor] : {std::pair{"RAZAOSOCIAL", "POSTO FILIAL LTDA"}, {"NOMEFANTASIA", "POSTO FILIAL"},
                               {"CNPJ", kCnpjNovo}, {"CIDADE", "CURITIBA"}, {"UF", "PR"}})
    campo(coluna)->setText(QString::fromUtf8(valor));
  tela->Ac_Salvar->trigger();
  ASSERT_FALSE(tela->Editando()) << Ultima();
  // The ID was generated, so the shop is found by its CNPJ. From here on the ID is kept as text to
  // build the conditions.
  const std::string filial = Coluna("CONTRIBUINTE", "ID", "CNPJ = '" + std::string(kCnpjNovo) + "'");
  ASSERT_FALSE(filial.empty());
  EXPECT_NE(filial, "1");
  EXPECT_EQ(Coluna("CONTRIBUINTE", "UF", "ID = " + filial), "PR");

  // Index 2 is not the code here as it is on the company screen: it takes the beginning of a name.
  // "POSTO FIL" leaves out company 1, whose trade name is just "POSTO".
  tela->cbxPesquisa->setCurrentIndex(2);
  tela->EditPesquisa->setText("POSTO FIL");
  tela->btnPesquisa->click();
  ASSERT_EQ(tela->SQLPesquisa.RecordCount(), 1);
  // The editors already show the row that was found, before any edit starts.
  EXPECT_EQ(campo("ID")->text().toStdString(), filial);
  tela->Ac_Editar->trigger();
  campo("FONE1")->setText("4133334444");
  tela->Ac_Salvar->trigger();
  ASSERT_FALSE(tela->Editando()) << Ultima();
  EXPECT_EQ(Coluna("CONTRIBUINTE", "FONE1", "ID = " + filial), "4133334444");
  EXPECT_EQ(Coluna("CONTRIBUINTE", "RAZAOSOCIAL", "ID = 1"), empresa);
}

}  // namespace
