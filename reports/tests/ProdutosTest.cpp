// The stock report and the inventory start on a seeded shop: rows, filters
// and totals read back from the PDF and the XLSX, and the inventory's head
// and items as the database holds them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>

#include <filesystem>

#include "core/screens/base/FormLogin.h"
#include "platform/report/screens/PreviewDialog.h"
#include "platform/rtl/Format.h"
#include "platform/ui/Seams.h"
#include "reports/screens/FrmRelProdutos.h"
#include "reports/tests/RelatorioTeste.h"
#include "tests/TestSupport.h"

namespace {

using reports_test::Coluna;
using reports_test::EsperaTitulos;
using reports_test::LerPlanilha;
using reports_test::SomaColuna;
using Ids = std::vector<std::string>;

// The seed is small enough to work out each expected row and total by hand. Products 1, 2, 3 and 5
// are active and the shirt counts as two rows, so an unfiltered list has five. The row lists and
// sums below rest on these figures: a product added here changes them.
class ProdutosTest : public reports_test::RelatorioTest {
protected:
  void SetUp() override {
    RelatorioTest::SetUp();
    // The shirt has two variants, the large one without a price of its
    // own; the detergent's name holds a "%"; product 4 is inactive.
    Executar(R"(
      INSERT INTO GRUPOSGERAL (ID, DESCRICAO) VALUES (7, 'BEBIDAS'), (9, 'LIMPEZA');
      INSERT INTO GRUPOS (CODIGO, DESCRICAO, ID_PAI) VALUES (71, 'AGUAS', 7), (91, 'DIVERSOS', 9);
      INSERT INTO PRODUTOS (ID, DESCRICAO, LOCALIZACAO, REFERENCIA, NCM, UNIDADE, ID_GRUPO_GERAL, ID_GRUPO,
                            VALOR_VENDA, VALOR_CUSTO, ESTOQUE, QTD_DEPOSITO, INATIVO) VALUES
        (1, 'AGUA 500ML', 'A1', 'R1', '22011000', 'UN', 7, 71, 3.00, 1.00, 10, 5, NULL),
        (2, 'CAMISETA', NULL, NULL, '61091000', 'UN', 9, 91, 50.00, 20.00, 0, 0, 'N'),
        (3, 'SABAO', NULL, NULL, '34011190', 'UN', 9, 91, 4.00, 2.00, 0, 8, NULL),
        (4, 'ANTIGO', NULL, NULL, NULL, 'UN', 9, 91, 1.00, 1.00, 99, 0, 'S'),
        (5, 'DETERGENTE %', NULL, NULL, NULL, 'UN', 9, 91, 2.50, 1.00, -1, 0, NULL);
      INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, DESCRICAO, VALOR, ESTOQUE, DEPOSITO) VALUES
        (2, 'P', 'PEQUENA', 55.00, 2, 1), (2, 'G', 'GRANDE', 0, 3, 0)
    )");
  }

  // The mode is switched before the form is shown, so it first appears as the inventory screen.
  // Each call gives a new form on the same data module.
  std::unique_ptr<reports::TFrmRelProdutos> Abrir(bool inventario = false) {
    auto tela = std::make_unique<reports::TFrmRelProdutos>(Dm());
    if (inventario) tela->ModoInventario();
    tela->show();
    return tela;
  }

  // Exports with the filters now set on the form and returns the "Código" column. The old file is
  // deleted first: a filter that finds nothing leaves no new file, and without the deletion the
  // previous case's rows would be read again. The shirt's rows carry their variant code, G or P,
  // instead of the product's number.
  Ids Linhas(reports::TFrmRelProdutos& tela) {
    std::filesystem::remove(tela.ArquivoExcel());
    tela.btnExcel->click();
    if (!std::filesystem::exists(tela.ArquivoExcel())) return {};
    return Coluna(LerPlanilha(tela.ArquivoExcel()), "Código");
  }

  long long Contar(const std::string& sql) { return Conn().ExecScalar(sql).AsInteger(); }
};

// Rows come by group and then by name: the water of BEBIDAS, then in LIMPEZA the shirt GRANDE and
// PEQUENA, the detergent and the soap. The inactive product 4 has 99 in stock and would show in
// the sums if it slipped in.
TEST_F(ProdutosTest, StockValuedAtSalePriceWithTotals) {
  auto tela = Abrir();
  tela->chkPreco->setChecked(true);
  tela->chkTotal->setChecked(true);
  tela->btnExportarPDF->click();
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
  const std::string pdf = testing_support::PdfText(tela->ArquivoPdf());
  // The total's title, wider than its column, goes on in a second line.
  for (const char* esperado : {"RELATÓRIO DE PRODUTOS", "Grupo: BEBIDAS", "Sub-Grupo: AGUAS", "A1 R1 AGUA 500ML",
                               "CAMISETA GRANDE", "V. VENDA", "Est. Loja", "x VENDA", "Total por Grupo", "Total Geral",
                               "287,50", "Quantidade Geral: 5"})
    EXPECT_NE(pdf.find(esperado), std::string::npos) << esperado << "\n" << pdf;
  EXPECT_EQ(pdf.find("ANTIGO"), std::string::npos);

  // The comma operator runs the export before the file is read.
  const auto planilha = (tela->btnExcel->click(), LerPlanilha(tela->ArquivoExcel()));
  EsperaTitulos(*tela, planilha);
  EXPECT_EQ(Coluna(planilha, "Código"), (Ids{"1", "G", "P", "5", "3"}));
  // The large shirt sells at the product's price in its row and its total.
  EXPECT_EQ(Coluna(planilha, "Valor de venda")[1], "50");
  // Water 10 x 3,00, small shirt 2 x 55,00, large shirt 3 x 50,00, soap 0 and detergent -1 x 2,50
  // make 287,50, the total also looked for in the PDF. A negative stock lowers the sum; it is not
  // taken as 0.
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Venda da loja"), 30 + 110 + 150 + 0 - 2.5);
  // The variants are seeded without a cost, so both use the product's 20,00: 2 x 20 and 3 x 20.
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Custo da loja"), 10 + 40 + 60 + 0 - 1);
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Venda do depósito"), 15 + 55 + 0 + 32 + 0);
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Estoque da loja"), 14);
}

TEST_F(ProdutosTest, FiltersChooseTheRows) {
  auto tela = Abrir();
  struct Caso {
    const char* descricao;
    bool naoContem, zerados, comEstoque;
    int estoque;  // 0 "Todos", 1 "Depósito", 2 "Loja"
    const char* grupo;
    Ids esperado;
  } casos[] = {
      {"camiseta", false, false, false, 2, "", {"G", "P"}},
      {"CAMISETA", true, false, false, 2, "", {"1", "5", "3"}},
      {"DETERGENTE %", false, false, false, 2, "", {"5"}},
      {"DETERGENTE _", false, false, false, 2, "", {}},
      {"", false, true, false, 2, "", {"5", "3"}},
      {"", false, false, true, 2, "", {"1", "G", "P"}},
      {"", false, false, true, 1, "", {"1", "P", "3"}},
      {"", false, false, true, 0, "", {"1", "G", "P", "3"}},
      {"", false, false, false, 2, "9", {"G", "P", "5", "3"}},
  };
  // The filters are all set again for each case, so nothing carries over from the one before.
  for (const Caso& c : casos) {
    tela->eDITprODUTO->setText(c.descricao);
    tela->chkNaoContem->setChecked(c.naoContem);
    tela->chkZerados->setChecked(c.zerados);
    tela->chkEstoque->setChecked(c.comEstoque);
    tela->cbxEstoque->setCurrentIndex(c.estoque);
    tela->EditIDGrupo->setText(c.grupo);
    EXPECT_EQ(Linhas(*tela), c.esperado) << c.descricao << " " << c.estoque << " " << c.grupo;
  }
}

// The loop leaves the group field empty, which the next step needs: without a group, sub-group 71
// is not even looked up and the group is asked for first.
TEST_F(ProdutosTest, GroupCodesAreLookedUp) {
  auto tela = Abrir();
  for (const char* codigo : {"8", "7 OR 1=1"}) {
    tela->EditIDGrupo->setText(codigo);
    // setText does not emit editingFinished, so the test emits it, as leaving the field would.
    emit tela->EditIDGrupo->editingFinished();
    EXPECT_TRUE(tela->EditIDGrupo->text().isEmpty()) << codigo;
  }
  // "7 OR 1=1" gets the same answer as the unknown code 8; taken as part of the SQL it would have
  // found a group.
  EXPECT_EQ(mensagens_.Texts(), (std::vector<std::string>{"Grupo não encontrado.", "Grupo não encontrado."}));
  tela->EditIDSubGrupo->setText("71");
  emit tela->EditIDSubGrupo->editingFinished();
  EXPECT_EQ(mensagens_.Texts().back(), "Selecione primeiro o Grupo.");
  tela->EditIDGrupo->setText("9");
  emit tela->EditIDGrupo->editingFinished();
  EXPECT_EQ(tela->lblGrupo->text(), "LIMPEZA");
  tela->EditIDSubGrupo->setText("71");
  emit tela->EditIDSubGrupo->editingFinished();
  EXPECT_EQ(mensagens_.Texts().back(), "Sub-Grupo não encontrado.") << "sub-group 71 is another group's";
}

// Answers the dialogs an inventory opens and records which came up, so the tests can check
// prompts, previews and logins. The handlers write to the members below, and each is a local of
// its test, so it is gone before the fixture is.
class InventarioTest : public ProdutosTest {
protected:
  // Answers the title question with `titulo` and records the previews' titles.
  // Answers the title prompt with `titulo` (none: cancels it) and the date
  // prompt with `data` (none: its default, today).
  ui::ScopedModalHandler Responder(std::string titulo, std::string data = {}) {
    // The two answers are captured by value because the handler outlives this call.
    return ui::ScopedModalHandler([this, titulo, data](QDialog& d) -> std::optional<int> {
      if (auto* pergunta = qobject_cast<QInputDialog*>(&d)) {
        // The date prompt is known by its window title and has to be tested first: any other input
        // dialog is taken as the title question.
        if (pergunta->windowTitle() == QStringLiteral("Data do Inventário")) {
          // The offered text is recorded before the answer overwrites it; this is how the default
          // date can be checked.
          datasPedidas_.push_back(pergunta->textValue().toStdString());
          if (!data.empty()) pergunta->setTextValue(QString::fromStdString(data));
          return QDialog::Accepted;
        }
        if (titulo.empty()) return QDialog::Rejected;
        pergunta->setTextValue(QString::fromStdString(titulo));
        return QDialog::Accepted;
      }
      if (dynamic_cast<report::TPreviewDialog*>(&d)) {
        previas_.push_back(d.windowTitle().toStdString());
        return QDialog::Rejected;
      }
      // A login is counted and then refused, so a supervisor's release is never given in these
      // tests.
      logins_ += qobject_cast<core::TFormLogin*>(&d) != nullptr;
      return QDialog::Rejected;
    });
  }
  std::vector<std::string> previas_;
  int logins_ = 0;
  std::vector<std::string> datasPedidas_;  // the date prompts' defaults
};

TEST_F(InventarioTest, StartingStoresTheListAndAReprintShowsWhatWasStored) {
  // Another company's open inventory is not this company's.
  Executar("INSERT INTO INVENTARIO (ID, TITULO, CAMPO, ID_CONTRIBUINTE) VALUES (50, 'OUTRA', 'estoque', 2)");
  SeguirChaves("INVENTARIO");
  Dm().xPerfil = 1;
  auto tela = Abrir(true);
  auto modal = Responder("contagem de novembro");
  tela->cbxEstoque->setCurrentIndex(0);
  tela->btnIniciar->click();
  EXPECT_EQ(mensagens_.Texts(), std::vector<std::string>{"Favor escolher o Estoque Depósito ou Loja a ser contado!"});

  tela->cbxEstoque->setCurrentIndex(2);
  tela->btnIniciar->click();
  // The one message is still the refusal above; a start that succeeds says nothing.
  ASSERT_EQ(mensagens_.Messages().size(), 1u) << mensagens_.Texts().back();
  const long long id = Contar("SELECT ID FROM INVENTARIO WHERE ID_CONTRIBUINTE = 1");
  // The title typed in small letters is stored in capitals, 'estoque' is the shop chosen with
  // index 2, and an empty DATA_FECHA marks the inventory as open.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM INVENTARIO WHERE ID_CONTRIBUINTE = 1 AND TITULO = 'CONTAGEM DE NOVEMBRO'"
                   " AND CAMPO = 'estoque' AND DATA_FECHA IS NULL"),
            1);
  // Products 1, 3 and 5 and the shirt's two variants; the inactive product 4 is not counted.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM INVENTARIO_ITEM WHERE ID_INVENTARIO = " + std::to_string(id)), 5);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM INVENTARIO_ITEM WHERE ID_PRODUTO = 2 AND COD_GRADE IN ('P', 'G')"), 2);
  EXPECT_EQ(previas_.size(), 1u);
  char numero[32];
  std::snprintf(numero, sizeof numero, "%06lld", id);
  EXPECT_EQ(tela->QrTitulo->Text, std::string("RELATÓRIO PARA INVENÁRIO Nº ") + numero);

  // The stock moves on; the reprint, chosen once, lists the stored count.
  Conn().ExecSQL("UPDATE PRODUTOS SET ESTOQUE = 99 WHERE ID = 1");
  tela = Abrir(true);
  // Answers the question about the open inventory: 0 is the reprint, 1 the deletion tested further
  // down.
  mensagens_.Script({0});
  tela->btnIniciar->click();
  // Filtering after the choice must not ask again: the refusal and one question make the two
  // messages expected.
  tela->eDITprODUTO->setText("A");
  tela->Filtrar();
  EXPECT_EQ(mensagens_.Texts().back(), "Já existe um inventário aberto. Escolha a opção desejada");
  EXPECT_EQ(mensagens_.Messages().size(), 2u) << "asked once";
  EXPECT_EQ(previas_.size(), 2u);
  EXPECT_EQ(tela->QrTitulo->Text, std::string("RELATÓRIO PARA INVENÁRIO Nº ") + numero);
  ASSERT_TRUE(tela->sqlRelatorio.Locate("ID", {rtl::Variant("1")}));
  // 10 is the stock when the count started; 99 would mean the list was read from PRODUTOS again.
  EXPECT_EQ(tela->sqlRelatorio.FieldByName("ESTOQUE").AsFloat(), 10);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM INVENTARIO WHERE ID_CONTRIBUINTE = 1"), 1) << "never a second one";
}

// The count is of a day the user gives (today by default): the inventory and
// its items carry it, as the tax files' inventory of that date takes them; a
// text that is no date starts nothing.
TEST_F(InventarioTest, TheCountCarriesTheInventorysDate) {
  Dm().xPerfil = 1;
  {
    // This text has the form of a date but no such day exists, so checking the pattern alone would
    // not do. The block ends this handler before the next one is installed.
    auto modal = Responder("contagem", "31/02/2026");
    auto tela = Abrir(true);
    tela->cbxEstoque->setCurrentIndex(2);
    tela->btnIniciar->click();
    EXPECT_EQ(mensagens_.Texts().back(), "Data do inventário inválida: 31/02/2026. Informe a data como dd/mm/aaaa.");
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM INVENTARIO"), 0);
  }
  auto modal = Responder("fim de novembro", "30/11/2026");
  auto tela = Abrir(true);
  tela->cbxEstoque->setCurrentIndex(2);
  tela->btnIniciar->click();
  ASSERT_EQ(datasPedidas_.size(), 2u);
  Dm().LerDataHoje();
  EXPECT_EQ(datasPedidas_.back(), rtl::DateToStr(Dm().sqlDataHojedata().AsDateTime())) << "today by default";
  // The half-open range finds the day whatever time is stored with it.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM INVENTARIO WHERE DATA >= '2026-11-30' AND DATA < '2026-12-01'"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM INVENTARIO_ITEM WHERE DATA >= '2026-11-30' AND DATA < '2026-12-01'"), 5);
}

TEST_F(InventarioTest, DeletingTheOpenInventoryNeedsThePermission) {
  Executar(R"(
    INSERT INTO INVENTARIO (ID, TITULO, CAMPO, ID_CONTRIBUINTE) VALUES (7, 'ABERTO', 'estoque', 1);
    INSERT INTO INVENTARIO_ITEM (ID_INVENTARIO, DATA, ID_PRODUTO, COD_GRADE, ID_CONTRIBUINTE, ESTOQUE)
      VALUES (7, '2026-11-01', 1, '0', 1, 10)
  )");
  // Cancels a title question, so no new inventory can take the place of the deleted one and upset
  // the counts.
  auto modal = Responder("");
  Dm().xPerfil = 5;  // a profile without the function
  {
    auto tela = Abrir(true);
    mensagens_.Script({1});
    tela->btnIniciar->click();
    EXPECT_EQ(logins_, 1) << "a supervisor is asked to release it";
    // The login was refused, so the item must still be there although the deletion was chosen.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM INVENTARIO_ITEM"), 1);
  }
  Dm().xPerfil = 1;
  auto tela = Abrir(true);
  mensagens_.Script({1});
  tela->btnIniciar->click();
  // Head and items have to go together; an item left behind would point to no inventory.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM INVENTARIO"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM INVENTARIO_ITEM"), 0);
  EXPECT_TRUE(previas_.empty());
}

TEST_F(InventarioTest, AFailedStartLeavesNoInventory) {
  // Product 3 is one of the five rows to store, so the start fails while it is saving the items,
  // and whatever was written by then must be undone.
  RecusarInsercao("INVENTARIO_ITEM", "NEW.ID_PRODUTO = 3");
  Dm().xPerfil = 1;
  auto tela = Abrir(true);
  auto modal = Responder("contagem");
  tela->btnIniciar->click();
  ASSERT_FALSE(mensagens_.Messages().empty());
  // rfind from position 0 checks only that the message begins this way; what follows is left open.
  EXPECT_EQ(mensagens_.Texts().back().rfind("Erro ao iniciar inventário: ", 0), 0u) << mensagens_.Texts().back();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM INVENTARIO"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM INVENTARIO_ITEM"), 0);
}

TEST_F(InventarioTest, TheReportOfAClosedInventoryListsItsDifferences) {
  Executar(R"(
    INSERT INTO INVENTARIO (ID, DATA, DATA_FECHA, TITULO, CAMPO, ID_CONTRIBUINTE) VALUES
      (3, '2026-11-01', '2026-11-02', 'FECHADO', 'estoque', 1), (4, '2026-11-03', NULL, 'ABERTO', 'estoque', 1);
    INSERT INTO INVENTARIO_ITEM (ID_INVENTARIO, DATA, ID_PRODUTO, DESCRICAO, COD_GRADE, ID_CONTRIBUINTE, ESTOQUE,
                                 QTD_ATUAL, SALDO, VALOR_CUSTO, VALOR_VENDA, DESC_GRUPO_GERAL, DESC_GRUPO) VALUES
      (3, '2026-11-01', 1, 'AGUA', '0', 1, 10, 8, -2, 1.00, 3.00, 'BEBIDAS', 'AGUAS'),
      (3, '2026-11-01', 3, 'SABAO', '0', 1, 0, 0, 0, 2.00, 4.00, 'LIMPEZA', 'DIVERSOS'),
      (3, '2026-11-01', 5, 'DETERGENTE', '0', 1, -1, 4, 5, 1.00, 2.50, 'LIMPEZA', 'DIVERSOS');
    INSERT INTO INVENTARIO_ITEM (ID_INVENTARIO, DATA, ID_PRODUTO, COD_GRADE, ID_CONTRIBUINTE, SALDO)
      VALUES (4, '2026-11-03', 1, '0', 1, 3)
  )");
  auto modal = Responder("");
  auto tela = Abrir(true);
  // Answers "Informe o Valor para Cálculo do Saldo", which the report asks.
  mensagens_.Script({1});
  tela->RelInventario(3);
  EXPECT_EQ(previas_.size(), 1u);
  EXPECT_EQ(tela->sqlRelInventario.RecordCount(), 2) << "no line without a difference";
  double total = 0;
  for (tela->sqlRelInventario.First(); !tela->sqlRelInventario.Eof(); tela->sqlRelInventario.Next())
    total += tela->sqlRelInventario.FieldByName("TOTALVENDA").AsFloat();
  // Differences keep their sign: 2 waters short at 3,00 give -6,00 and 5 detergents over at 2,50
  // give 12,50, together 6,50.
  EXPECT_DOUBLE_EQ(total, -2 * 3.00 + 5 * 2.50);

  // An inventory still open has no differences yet: its report prints its
  // head without rows (printed here from the preview to a PDF file).
  testing_support::TempDir pasta;
  const std::string arquivo = pasta.File("aberto.pdf");
  // Installed while `modal` is still alive, and must get the dialogs in its place, since that one
  // closes the preview without printing. `arquivo` is captured by reference and declared earlier,
  // so it outlives the handler.
  ui::ScopedModalHandler impressao([&](QDialog& d) -> std::optional<int> {
    if (auto* impressora = qobject_cast<QPrintDialog*>(&d)) {
      impressora->printer()->setOutputFormat(QPrinter::PdfFormat);
      impressora->printer()->setOutputFileName(QString::fromStdString(arquivo));
      return QDialog::Accepted;
    }
    if (dynamic_cast<report::TPreviewDialog*>(&d)) {
      previas_.push_back(d.windowTitle().toStdString());
      // The click opens the print dialog, which reaches this same handler while the preview is
      // still open. The button is found by its object name, so renaming it breaks this step.
      d.findChild<QToolButton*>("btnImprimir")->click();
    }
    return QDialog::Rejected;
  });
  mensagens_.Script({0});
  tela->RelInventario(4);
  // The item of inventory 4 has a SALDO of 3 and still gives no row, as the inventory has no
  // closing date.
  EXPECT_EQ(tela->sqlRelInventario.RecordCount(), 0);
  EXPECT_EQ(previas_.size(), 2u);
  EXPECT_EQ(mensagens_.Texts().back(), "Informe o Valor para Cálculo do Saldo") << "no other message";
  const std::string pdf = testing_support::PdfText(arquivo);
  for (const char* esperado : {"INVENTÁRIO NÚMERO:   000004", "DATA ABERTURA:       03/11/2026", "ABERTO"})
    EXPECT_NE(pdf.find(esperado), std::string::npos) << esperado << "\n" << pdf;
  EXPECT_EQ(pdf.find("Grupo:"), std::string::npos) << pdf;
}

}  // namespace
