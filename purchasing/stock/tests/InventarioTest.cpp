// Inventory counting and closing on a seeded shop: counts by code and in the
// grid, the closing's relative adjustments of the counted bucket with their
// log rows as one unit of work, the chooser, and the stock report's
// "Digitar Invenário" through to the printed differences.

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QHeaderView>
#include <QScrollBar>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/screens/base/GridDados.h"
#include "core/tests/DataModuleFixture.h"
#include "platform/report/screens/PreviewDialog.h"
#include "platform/ui/Seams.h"
#include "purchasing/stock/screens/FormDigitaInventario.h"
#include "purchasing/stock/screens/FormEscolheInventario.h"
#include "purchasing/stock/screens/TelasInventario.h"
#include "reports/screens/FrmRelProdutos.h"
#include "tests/ui/ScreenTest.h"

namespace {

using purchasing::TFormDigitaInventario;

// Seeds a shop whose current stocks differ from an inventory's snapshot, then counts and closes
// through the form's own handlers. The checks read the database directly, so they see what was
// really written.
class InventarioTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    testing_ui::App();
    // The company decides which inventories the screens accept, and user 3 is the one the closing
    // must record in ID_USUARIO_FECHA.
    Dm().FEmpresa = 1;
    Dm().FIDUsuario = 3;
    Executar("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL) VALUES (1, 'POSTO')");
    Executar("INSERT INTO GRUPOSGERAL (ID, DESCRICAO) VALUES (7, 'BEBIDAS')");
    Executar("INSERT INTO GRUPOS (CODIGO, DESCRICAO, ID_PAI) VALUES (71, 'AGUAS', 7)");
    // Shop stock as it stands at the closing: the water sold 2 since the start.
    Executar("INSERT INTO PRODUTOS (ID, DESCRICAO, EAN, REFERENCIA, ESTOQUE, QTD_DEPOSITO, INATIVO, ID_GRUPO_GERAL,"
             " ID_GRUPO) VALUES (1, 'AGUA', '7891000000011', 'AG500', 8, 5, 'N', 7, 71),"
             " (2, 'SUCO', '7891000000028', NULL, 6, 2, NULL, 7, 71), (3, 'SABAO', NULL, 'SB1', 4, 9, 'N', 9, 91),"
             " (4, 'CAMISETA', NULL, NULL, 5, 1, 'N', 9, 91), (5, 'ANTIGO', '7891000000042', NULL, 1, 0, 'S', 9, 91)");
    // The grades add up to the shirt's own row: 2 + 3 = 5 in the shop and 1 + 0 = 1 in the
    // warehouse. A closing has to move both levels by the same difference.
    Executar("INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, DESCRICAO, ESTOQUE, DEPOSITO) VALUES"
             " (4, 'P', 'PEQUENA', 2, 1), (4, 'G', 'GRANDE', 3, 0)");
  }

  void Executar(const std::string& sql) { Conn().ExecSQL(sql); }
  double Valor(const std::string& sql) { return Conn().ExecScalar(sql).AsFloat(); }
  // Reads a COUNT from the database. The overload with a form as its first argument does something
  // else: it types a count into the screen.
  long long Contar(const std::string& sql) { return Conn().ExecScalar(sql).AsInteger(); }

  // An open inventory of `campo` with the snapshot of the start.
  void Inventario(int id, const char* campo, int empresa = 1) {
    Conn().ExecSQL("INSERT INTO INVENTARIO (ID, DATA, HORA, TITULO, CAMPO, ID_CONTRIBUINTE) VALUES"
                   " (:ID, '2026-11-01', '2026-11-01 08:00:00', 'CONTAGEM', :CAMPO, :EMPRESA)",
                   {{"ID", id}, {"CAMPO", campo}, {"EMPRESA", empresa}});
    // The columns are product, description, grade code, grade description, shop stock, warehouse
    // stock and group. The water has 10 here but 8 in PRODUTOS, which is what lets the tests tell
    // an adjustment by the difference from a plain overwrite. Product 5 is left out.
    const char* itens[][7] = {{"1", "AGUA", "0", "", "10", "5", "7"},
                              {"2", "SUCO", "0", "", "6", "2", "7"},
                              {"3", "SABAO", "0", "", "4", "9", "9"},
                              {"4", "CAMISETA", "P", "PEQUENA", "2", "1", "9"},
                              {"4", "CAMISETA", "G", "GRANDE", "3", "0", "9"}};
    // QTD_ATUAL and SALDO are not inserted and stay null, which marks a row as not counted, as
    // opposed to counted as zero.
    for (const auto& i : itens)
      Conn().ExecSQL("INSERT INTO INVENTARIO_ITEM (ID_INVENTARIO, DATA, ID_PRODUTO, DESCRICAO, COD_GRADE, DESC_GRADE,"
                     " ESTOQUE, QTD_DEPOSITO, VALOR_CUSTO, VALOR_VENDA, ID_CONTRIBUINTE, ID_GRUPO_GERAL) VALUES"
                     " (:INV, '2026-11-01', :P, :D, :G, :DG, :E, :Q, 1.5, 3, :EMPRESA, :GR)",
                     {{"INV", id}, {"P", std::stoi(i[0])}, {"D", i[1]}, {"G", i[2]}, {"DG", i[3]},
                      {"E", std::stod(i[4])}, {"Q", std::stod(i[5])}, {"EMPRESA", empresa}, {"GR", std::stoi(i[6])}});
  }

  std::unique_ptr<TFormDigitaInventario> Digitar(int id) {
    auto tela = std::make_unique<TFormDigitaInventario>(Dm());
    // Set before show(), because opening the form loads the items of this inventory.
    tela->vIDInventario = std::to_string(id);
    tela->show();
    return tela;
  }
  // Counts `quantidade` of the product typed as `codigo`.
  static void Contar(TFormDigitaInventario& tela, const char* codigo, double quantidade) {
    // The order is that of the screen: the code first finds the item, then the quantity is
    // recorded on it. The handlers are called directly, so no focus or key events are needed.
    tela.EditCodigo->setText(QString::fromUtf8(codigo));
    tela.EditCodigoKeyPress();
    tela.EditEstoque->setValue(quantidade);
    tela.EditEstoqueKeyPress();
  }

  testing_ui::MessageRecorder mensagens;
};

TEST_F(InventarioTest, AShopCountClosesIntoTheBucketsByTheDifferencesWithALogRowEach) {
  Inventario(20, "estoque");
  auto tela = Digitar(20);
  EXPECT_EQ(tela->LabelNumero->text(), "20");
  EXPECT_EQ(tela->LabelTituloInventario->text(), "CONTAGEM");
  Contar(*tela, "7891000000011", 9);  // by EAN, counted again below
  Contar(*tela, "AG500", 7);          // by reference: replaces the first count
  Contar(*tela, "3", 0);              // by id: counted nothing
  Contar(*tela, "4", 5);              // the first of the shirt's rows (G)
  // Any message would mean that one of the four counts was refused.
  ASSERT_TRUE(mensagens.Texts().empty()) << mensagens.Texts().front();
  // The balance is the count less the snapshot: 7 - 10 = -3. The replaced first count of 9 would
  // have given -1.
  EXPECT_DOUBLE_EQ(Valor("SELECT SALDO FROM INVENTARIO_ITEM WHERE ID_PRODUTO = 1"), -3);
  // 5 counted against a snapshot of 3. The P row of the same shirt stays uncounted.
  EXPECT_DOUBLE_EQ(Valor("SELECT SALDO FROM INVENTARIO_ITEM WHERE ID_PRODUTO = 4 AND COD_GRADE = 'G'"), 2);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM INVENTARIO_ITEM WHERE ID_PRODUTO = 4 AND COD_GRADE = 'P' AND QTD_ATUAL IS NULL"),
            1);
  ASSERT_TRUE(tela->Contagem.LocalizarProduto("1"));
  // The balance of -3 valued at the cost of 1.5 and then at the price of 3.
  EXPECT_DOUBLE_EQ(tela->Contagem.INVENTARIO_ITEM.FieldByName("TOTAL").AsFloat(), -4.5);
  EXPECT_DOUBLE_EQ(tela->Contagem.INVENTARIO_ITEM.FieldByName("TOTALVENDA").AsFloat(), -9);

  // Answer 0 confirms the closing; another test answers 1 to refuse it.
  mensagens.Script({0});
  tela->btnExportarClick();
  EXPECT_TRUE(mensagens.Saw(
      "Atenção este procedimento vai ajustar o estoque de acordo com o informado. Deseja continuar?"));
  EXPECT_EQ(tela->result(), QDialog::Accepted);
  // Product, its shop stock after the closing, its warehouse stock (untouched).
  struct Caso {
    int produto;
    double loja, deposito;
  } casos[] = {{1, 5, 5}, {2, 6, 2}, {3, 0, 9}, {4, 7, 1}};
  // The balances are added to the current stock. Water: 8 - 3 = 5, so the 2 sold since the start
  // stay sold, where writing the count would give 7. Soap: 4 - 4 = 0, as a count of zero is a real
  // count. Shirt: 5 + 2 = 7. The juice was not counted and keeps its 6.
  for (const Caso& c : casos) {
    EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = " + std::to_string(c.produto)), c.loja) << c.produto;
    EXPECT_DOUBLE_EQ(Valor("SELECT QTD_DEPOSITO FROM PRODUTOS WHERE ID = " + std::to_string(c.produto)), c.deposito);
  }
  EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS_GRADE WHERE ID_PRODUTO = 4 AND ID_GRADE = 'P'"), 2);
  // The grade moves with its product: 3 + 2 = 5, while P keeps its 2.
  EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS_GRADE WHERE ID_PRODUTO = 4 AND ID_GRADE = 'G'"), 5);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS_TRANSF"), 3) << "none for what was not counted";
  db::TQuery log(Conn());
  log.SetSQL("SELECT * FROM PRODUTOS_TRANSF WHERE ID_PRODUTO = 1");
  log.Open();
  // The log describes the count and not the stock at the closing: 10 is the snapshot and 7 the
  // quantity counted, although PRODUTOS went from 8 to 5.
  EXPECT_DOUBLE_EQ(log.FieldByName("ESTOQUE_ANT").AsFloat(), 10);
  EXPECT_DOUBLE_EQ(log.FieldByName("QTD_TRANSF").AsFloat(), -3);
  EXPECT_DOUBLE_EQ(log.FieldByName("ESTOQUE_ATUAL").AsFloat(), 7);
  EXPECT_EQ(log.FieldByName("ORIGEM").AsString(), "INVENTÁRIO");
  EXPECT_EQ(log.FieldByName("DESTINO").AsString(), "LOJA");
  EXPECT_EQ(log.FieldByName("USUARIO").AsString(), "SUPERVISOR");
  EXPECT_EQ(log.FieldByName("ID_INVENTARIO").AsInteger(), 20);
  // A product without grades is logged under grade "0", the same code its inventory item has.
  EXPECT_EQ(log.FieldByName("ID_GRADE").AsString(), "0");
  EXPECT_DOUBLE_EQ(log.FieldByName("V_CUSTO").AsFloat(), 1.5);
  // For a graded item the log joins the product's description and the grade's.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS_TRANSF WHERE ID_PRODUTO = 4 AND DESCRICAO = 'CAMISETA GRANDE'"
                   " AND ID_GRADE = 'G'"),
            1);
  // The closing date is what marks an inventory as closed.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM INVENTARIO WHERE ID = 20 AND DATA_FECHA IS NOT NULL AND ID_USUARIO_FECHA = 3"),
            1);
}

TEST_F(InventarioTest, AWarehouseCountAdjustsTheWarehouseBuckets) {
  Inventario(21, "qtd_deposito");
  auto tela = Digitar(21);
  Contar(*tela, "1", 2);  // snapshot 5
  Contar(*tela, "4", 4);  // grade G, snapshot 0
  mensagens.Script({0});
  tela->btnExportarClick();
  // Water: 2 - 5 = -3, taken from a warehouse stock of 5. Its shop stock must stay at 8.
  EXPECT_DOUBLE_EQ(Valor("SELECT QTD_DEPOSITO FROM PRODUTOS WHERE ID = 1"), 2);
  EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 1"), 8);
  // The shirt's balance is 4 - 0 = 4, which takes the product from 1 to 5 and grade G from 0 to 4.
  EXPECT_DOUBLE_EQ(Valor("SELECT QTD_DEPOSITO FROM PRODUTOS WHERE ID = 4"), 5);
  EXPECT_DOUBLE_EQ(Valor("SELECT DEPOSITO FROM PRODUTOS_GRADE WHERE ID_PRODUTO = 4 AND ID_GRADE = 'G'"), 4);
  EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS_GRADE WHERE ID_PRODUTO = 4 AND ID_GRADE = 'G'"), 3);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS_TRANSF WHERE DESTINO = 'DEPÓSITO'"), 2);
}

// After a count the code typed stays selected, so the next code scanned
// replaces it; prices show as money and stocks without trailing zeros.
TEST_F(InventarioTest, TheNextCodeReplacesTheLastAndTheGridShowsMoneyAndStocks) {
  Inventario(24, "estoque");
  auto tela = Digitar(24);
  Contar(*tela, "7891000000011", 9);
  // The EAN typed has been replaced by the product's id.
  EXPECT_EQ(tela->EditCodigo->text(), "1");
  EXPECT_EQ(tela->EditCodigo->selectedText(), "1");
  ASSERT_TRUE(tela->Contagem.LocalizarProduto("1"));
  // Finds a cell by the heading the user reads, skipping hidden columns, in the grid's current
  // row. A missing heading gives a text that shows up in the failure instead of an invalid index.
  const auto celula = [&](const char* titulo) {
    const QAbstractItemModel& m = *tela->GridProdutos->model();
    const int linha = tela->GridProdutos->currentIndex().row();
    for (int c = 0; c < m.columnCount(); ++c)
      if (!tela->GridProdutos->isColumnHidden(c) && m.headerData(c, Qt::Horizontal).toString() == QString::fromUtf8(titulo))
        return m.index(linha, c).data().toString().toStdString();
    return std::string("<no column>");
  };
  EXPECT_EQ(celula("Vlr. Custo"), "1,50");
  EXPECT_EQ(celula("Vlr. Venda"), "3,00");
  EXPECT_EQ(celula("Estoque Ant."), "10");
  EXPECT_EQ(celula("Qtd. Atual"), "9");
  // 9 counted less the snapshot of 10; at a cost of 1.5 that makes the -1,50 below.
  EXPECT_EQ(celula("Saldo"), "-1");
  EXPECT_EQ(celula("Total Custo"), "-1,50");
}

// The grid heads its columns in words, for the shop and the warehouse, when
// it opens, after a count and after a filter: never with a field's name.
TEST_F(InventarioTest, TheGridHeadsItsColumnsInWords) {
  const auto titulos = [](TFormDigitaInventario& tela) {
    std::vector<std::string> t;
    const QAbstractItemModel& m = *tela.GridProdutos->model();
    const QHeaderView& cabecalho = *tela.GridProdutos->horizontalHeader();
    for (int v = 0; v < cabecalho.count(); ++v) {  // in the order the user sees them
      const int c = cabecalho.logicalIndex(v);
      if (!tela.GridProdutos->isColumnHidden(c)) t.push_back(m.headerData(c, Qt::Horizontal).toString().toStdString());
    }
    return t;
  };
  // The two inventories share one database, so they need different ids.
  const struct {
    int id;
    const char* campo;
  } casos[] = {{24, "estoque"}, {25, "qtd_deposito"}};
  for (const auto& caso : casos) {
    Inventario(caso.id, caso.campo);
    auto tela = Digitar(caso.id);
    // The list is the same for both kinds of count, although "Estoque Ant." stands for a different
    // stock in each.
    const std::vector<std::string> esperados = {"Cód.",       "Descrição", "Vlr. Custo",  "Vlr. Venda", "Estoque Ant.",
                                                "Qtd. Atual", "Saldo",     "Total Custo", "Total Venda"};
    EXPECT_EQ(titulos(*tela), esperados) << caso.campo << ": on opening";
    Contar(*tela, "1", 2);
    EXPECT_EQ(titulos(*tela), esperados) << caso.campo << ": after a count";
    // Typed as keys with no Enter after them, so the filter must react to the typing itself. AG
    // leaves the water alone.
    QTest::keyClicks(tela->eDITprODUTO, "AG");
    EXPECT_EQ(tela->Contagem.INVENTARIO_ITEM.RecordCount(), 1);
    EXPECT_EQ(titulos(*tela), esperados) << caso.campo << ": after a filter";
  }
}

// Every column is whole in the grid's width: the description takes what the
// others leave, and the grid never scrolls sideways.
TEST_F(InventarioTest, TheGridShowsItsLastColumnWhole) {
  Inventario(24, "estoque");
  auto tela = Digitar(24);
  Contar(*tela, "7891000000011", 9);
  // Lets pending layout and resize events run first, as the widths measured below are not final
  // until then.
  QApplication::processEvents();
  // A maximum of 0 means that there is nothing to scroll sideways.
  EXPECT_EQ(tela->GridProdutos->horizontalScrollBar()->maximum(), 0);
  const QHeaderView& cabecalho = *tela->GridProdutos->horizontalHeader();
  EXPECT_LE(cabecalho.length(), tela->GridProdutos->viewport()->width());
}

TEST_F(InventarioTest, CodesThatAreNoItemOfTheInventoryAreNotFound) {
  Inventario(22, "estoque");
  auto tela = Digitar(22);
  // An empty code is refused with the same message as an unknown one. Product 5 exists with this
  // EAN but has no row in the inventory.
  for (const char* codigo : {"999", "7891000000042", "XYZ", ""}) {  // unknown, inactive product's EAN, text
    mensagens.Script({0});
    tela->EditCodigo->setText(QString::fromUtf8(codigo));
    tela->EditCodigoKeyPress();
    EXPECT_EQ(mensagens.Texts().back(), "Produto não encontrado!") << codigo;
  }
  // One message for each code tried, and none besides.
  EXPECT_EQ(mensagens.Texts().size(), 4u);
}

TEST_F(InventarioTest, AFilterNarrowsTheRowsButTheClosingTakesEveryCount) {
  Inventario(23, "estoque");
  auto tela = Digitar(23);
  Contar(*tela, "3", 1);  // SABAO, group 9
  tela->EditIDGrupo->setText("7");
  // Leaving the field is what looks up the group and applies the filter: water and juice are the
  // two items of group 7.
  tela->EditIDGrupoExit();
  EXPECT_EQ(tela->LabelGrupo->text(), "BEBIDAS");
  EXPECT_EQ(tela->Contagem.INVENTARIO_ITEM.RecordCount(), 2);
  tela->eDITprODUTO->setText("SU");
  tela->FiltrarItens();
  EXPECT_EQ(tela->Contagem.INVENTARIO_ITEM.RecordCount(), 1);
  tela->EditIDSubGrupo->clear();
  // Group 8 does not exist, so the field must be emptied again after the message.
  tela->EditIDGrupo->setText("8");
  mensagens.Script({0});
  tela->EditIDGrupoExit();
  EXPECT_EQ(mensagens.Texts().back(), "Grupo não encontrado.");
  EXPECT_TRUE(tela->EditIDGrupo->text().isEmpty());
  // The group filter is put back so that the soap, counted earlier, is hidden when the inventory
  // is closed.
  tela->EditIDGrupo->setText("7");
  tela->EditIDGrupoExit();
  // A price edited in the grid of a row not counted does not count it.
  ASSERT_TRUE(tela->Contagem.LocalizarProduto("2"));
  tela->Contagem.INVENTARIO_ITEM.Edit();
  tela->Contagem.INVENTARIO_ITEM.FieldByName("VALOR_CUSTO").SetAsFloat(2.25);
  tela->Contagem.INVENTARIO_ITEM.Post();
  // A null SALDO shows that the row is still uncounted although its cost was saved.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM INVENTARIO_ITEM WHERE ID_PRODUTO = 2 AND SALDO IS NULL AND VALOR_CUSTO = 2.25"),
            1);
  mensagens.Script({0});
  tela->btnExportarClick();
  // The soap's balance is 1 - 4 = -3, so its stock of 4 ends at 1.
  EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 3"), 1) << "hidden by the filter, still adjusted";
  EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 2"), 6);
  // The one log row is the soap's; the juice with the edited cost gets none.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS_TRANSF"), 1);
}

TEST_F(InventarioTest, AClosingAnsweredNoOrFailingHalfWayChangesNothing) {
  Inventario(24, "estoque");
  auto tela = Digitar(24);
  Contar(*tela, "1", 7);
  Contar(*tela, "2", 1);
  // Answer 1 refuses the closing. The checks at the end cover this attempt as well as the failing
  // one.
  mensagens.Script({1});
  tela->btnExportarClick();
  // Makes the database refuse the log row of product 2, so the closing fails after the user has
  // confirmed it.
  RecusarInsercao("PRODUTOS_TRANSF", "NEW.ID_PRODUTO = 2");
  mensagens.Script({0});
  tela->btnExportarClick();
  // Checks the beginning of the message alone, since what follows is the database's own error
  // text.
  EXPECT_EQ(mensagens.Texts().back().rfind("Erro ao finalizar inventário: ", 0), 0u) << mensagens.Texts().back();
  // Product 1 had a balance of -3 and would stand at 5 if its part had been kept; 8 shows that the
  // whole closing was rolled back.
  EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 1"), 8);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS_TRANSF"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM INVENTARIO WHERE DATA_FECHA IS NULL"), 1);
  EXPECT_TRUE(tela->isVisible());
  // Counts are saved as they are typed, apart from the closing, so a failed closing does not lose
  // them and can be tried again.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM INVENTARIO_ITEM WHERE QTD_ATUAL IS NOT NULL"), 2) << "the counts stay";
}

TEST_F(InventarioTest, AnInventoryIsClosedOnceAndOnlyForItsCompany) {
  Inventario(25, "estoque");
  Inventario(26, "estoque", 2);
  Inventario(27, "todos");
  auto primeira = Digitar(25);
  // Both forms open the inventory while it is still open, so the second can learn of the closing
  // only when it tries its own.
  auto segunda = Digitar(25);
  Contar(*primeira, "1", 7);
  mensagens.Script({0, 0});
  primeira->btnExportarClick();
  segunda->btnExportarClick();
  EXPECT_EQ(mensagens.Texts().back(), "Erro ao finalizar inventário: o inventário já foi finalizado.");
  // One adjustment gives 8 - 3 = 5; a second would have given 2.
  EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 1"), 5) << "adjusted once";
  // Another company's inventory, one with an unusable CAMPO and the one just closed. 25 comes
  // last, so the message checked after the loop is the one for a closed inventory.
  for (int id : {26, 27, 25}) {
    mensagens.Script({0});
    auto tela = Digitar(id);
    EXPECT_EQ(tela->Contagem.INVENTARIO_ITEM.Active(), false) << id;
  }
  EXPECT_EQ(mensagens.Texts().back(), "Inventário não encontrado.");
}

TEST_F(InventarioTest, TheChooserListsTheCompanysInventoriesOfAPeriodAndTitle) {
  Inventario(30, "estoque");
  Inventario(31, "estoque", 2);
  // The two titles differ only where one has an underscore and the other an X, which an unescaped
  // LIKE would treat as equal.
  Executar("INSERT INTO INVENTARIO (ID, DATA, TITULO, CAMPO, ID_CONTRIBUINTE) VALUES"
           " (32, '2026-11-03 00:00:00', 'BALANCO_ANUAL', 'estoque', 1), (33, '2026-11-03', 'BALANCOXANUAL', 'estoque', 1)");
  purchasing::TFormEscolheInventario tela(Dm());
  tela.show();
  mensagens.Script({0});
  tela.btnExportarClick();
  EXPECT_TRUE(mensagens.Saw("Favor selecionar um inventário.")) << "today has none";
  tela.D1->setDate(QDate(2026, 11, 1));
  tela.D2->setDate(QDate(2026, 11, 3));
  tela.CarregarInventarios();
  // Inventories 30, 32 and 33. Number 31 falls in the period but belongs to company 2, and the
  // last day is included.
  EXPECT_EQ(tela.sqlInventarios.RecordCount(), 3);
  // Lower case still matches, as CarregarInventarios upper-cases both the typed title and the
  // column.
  tela.EditTitulo->setText("balanco_");
  tela.CarregarInventarios();
  ASSERT_EQ(tela.sqlInventarios.RecordCount(), 1) << "the _ is no wildcard";
  tela.btnExportarClick();
  EXPECT_EQ(tela.result(), QDialog::Accepted);
  EXPECT_EQ(tela.Escolhido(), 32);
}

TEST_F(InventarioTest, TheStockReportCountsTheOpenInventoryAndPrintsItsDifferences) {
  // The report opens these screens through static function pointers, so they must be set before
  // its buttons are clicked.
  reports::TFrmRelProdutos::DigitarInventario = purchasing::DigitarInventario;
  reports::TFrmRelProdutos::EscolherInventario = purchasing::EscolherInventario;
  Inventario(40, "estoque");
  std::vector<std::string> previas;
  // Stands in for the user in all the dialogs the report opens, told apart by type: the counting
  // form is filled in and closed, the chooser is given a period and accepted, and a preview is
  // noted and dismissed.
  ui::ScopedModalHandler modal([&](QDialog& d) -> std::optional<int> {
    if (auto* digitar = dynamic_cast<TFormDigitaInventario*>(&d)) {
      digitar->show();
      Contar(*digitar, "1", 7);
      digitar->btnExportarClick();
      // Passes on what the closing itself set, so a failed closing would reach the report as not
      // accepted.
      return digitar->result();
    }
    if (auto* escolha = dynamic_cast<purchasing::TFormEscolheInventario*>(&d)) {
      escolha->show();
      escolha->D1->setDate(QDate(2026, 11, 1));
      escolha->CarregarInventarios();
      return QDialog::Accepted;
    }
    if (dynamic_cast<report::TPreviewDialog*>(&d)) previas.push_back(d.windowTitle().toStdString());
    return QDialog::Rejected;
  });
  auto relatorio = std::make_unique<reports::TFrmRelProdutos>(Dm());
  relatorio->ModoInventario();
  relatorio->show();
  mensagens.Script({0, 0});  // "Gravar"? SIM; valued at cost
  relatorio->btnDigitar->click();
  // The count of 7 against the snapshot of 10 takes 3 from the current 8.
  EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 1"), 5);
  ASSERT_EQ(previas.size(), 1u);
  // Of the five items only the counted one is printed, valued at cost: -3 × 1.5 = -4.5.
  EXPECT_EQ(relatorio->sqlRelInventario.RecordCount(), 1);
  EXPECT_DOUBLE_EQ(relatorio->sqlRelInventario.FieldByName("TOTAL").AsFloat(), -4.5);
  // The reprint of the closed inventory through the chooser.
  mensagens.Script({0});
  relatorio->btnImprimirInventario->click();
  // The second preview shows that a closed inventory can still be chosen and printed.
  EXPECT_EQ(previas.size(), 2u);
  // The pointers are static and would otherwise stay set for the tests that run later.
  reports::TFrmRelProdutos::DigitarInventario = nullptr;
  reports::TFrmRelProdutos::EscolherInventario = nullptr;
}

}  // namespace
