// The product screen: the save's checks in order, the tax columns copied
// from the classification, a save that leaves what it did not change (stock
// above all), the clone, the price calculation, the code look-ups and
// pickers, and the variants' codes.
#include <gtest/gtest.h>

#include <QApplication>

#include <QScrollBar>

#include <QScrollArea>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "core/DadosReferencia.h"
#include "core/screens/base/FormPesquisaPadrao.h"
#include "platform/ui/DataSetModel.h"
#include "registrations/ProdutoCadastro.h"
#include "registrations/screens/FormCadClassFiscalNew.h"
#include "registrations/screens/FormCadProdutoNew.h"
#include "registrations/screens/FormCadRegistros.h"
#include "registrations/tests/CadastroFixture.h"

namespace {

using registrations::TFormCadProdutoNew;

class FormCadProdutoTest : public CadastroTest {
protected:
  void SetUp() override {
    CadastroTest::SetUp();
    Conn().ExecSQL("INSERT INTO UNIDADES (UNIDADE, DESCRICAO) VALUES ('UN', 'UNIDADE'), ('LT', 'LITRO')");
    Conn().ExecSQL(
        "INSERT INTO PRODUTOS_CLASSFISC (ID, DESCRICAO, ICMS_ORIG, ICMS_CST, ICMS_STB, ICMS_ALIQ, PIS_CST, "
        "PIS_ALIQ, COFINS_CST, IPI_CST, SIMPLES_CSOSN) VALUES "
        "(5, 'TRIBUTADO', '0', '00', 'T', 18, '01', 1.65, '01', '99', '102'), "
        "(6, 'MONOFASICO', '0', '61', NULL, 0, '04', 0, '04', '99', '500')");
    Conn().ExecSQL("INSERT INTO TCFOP (CFOP, CDESCRICAO, BATIVO) VALUES (5102, 'VENDA DE MERCADORIA', 1), "
                   "(5656, 'VENDA DE COMBUSTIVEL', 1)");
    Conn().ExecSQL("INSERT INTO GRUPOSGERAL (ID, DESCRICAO) VALUES (3, 'BEBIDAS')");
    Conn().ExecSQL("INSERT INTO GRUPOS (CODIGO, DESCRICAO, ID_PAI) VALUES (30, 'REFRIGERANTES', 3)");
    // The fiscal codes the tests type, whether or not the new database carries them.
    Garantir("COD_NCM", {{"NCM", "22021000"}, {"DESCRICAO", "ÁGUAS ADICIONADAS DE AÇÚCAR (REFRIGERANTES)"}});
    Garantir("COD_NCM", {{"NCM", "27101259"}, {"DESCRICAO", "GASOLINAS - OUTRAS"}});
    Garantir("COD_CEST", {{"CEST", "0600200"}, {"NCM", "22071090"}, {"DESCRICAO", "ÁLCOOL ETÍLICO HIDRATADO COMBUSTÍVEL"}});
    Garantir("COD_CEST", {{"CEST", "0300700"}, {"NCM", "22021000"}, {"DESCRICAO", "REFRIGERANTES EM LATA"}});
    Garantir("COD_CEST", {{"CEST", "0600600"}, {"NCM", "27101259"}, {"DESCRICAO", "GASOLINA AUTOMOTIVA C COMUM"}});
    Garantir("COD_ANP", {{"COD", "820101034"}, {"PRODUTO", "ÓLEO DIESEL B S10 - COMUM"}});
    Garantir("COD_ANP", {{"COD", "320102001"}, {"PRODUTO", "GASOLINA C COMUM"}});
  }

  // A code row (its code first) unless the table already has that code.
  void Garantir(const std::string& tabela, const std::vector<std::pair<std::string, std::string>>& linha) {
    std::string colunas, valores;
    db::TParamValues parametros;
    for (std::size_t i = 0; i < linha.size(); ++i) {
      colunas += (i ? ", " : "") + linha[i].first;
      valores += (i ? ", :V" : ":V") + std::to_string(i);
      parametros.emplace_back("V" + std::to_string(i), linha[i].second);
    }
    parametros.emplace_back("CODIGO", linha[0].second);
    Conn().ExecSQL("INSERT INTO " + tabela + " (" + colunas + ") SELECT " + valores + " WHERE NOT EXISTS (SELECT 1 FROM " +
                       tabela + " WHERE " + linha[0].first + " = :CODIGO)",
                   parametros);
  }

  std::unique_ptr<TFormCadProdutoNew> Abrir() {
    auto form = std::make_unique<TFormCadProdutoNew>(Dm(), Cad());
    form->show();
    // Active, so that focus changes reach the editors as they do for a user.
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
  }

  // A product that passes every check.
  static void Preencher(TFormCadProdutoNew& f) {
    f.cbxTipo->setCurrentIndex(1);
    f.EditDescricao->setText("REFRIGERANTE LATA");
    f.cbxEstoqueEnt->setCurrentIndex(0);
    f.Unidade.Edit->setText("UN");
    f.ClassFisc.Edit->setText("5");
    f.SairDoCodigo(f.ClassFisc);
    f.cbxTipoItem->setCurrentIndex(0);
    f.CFOP.Edit->setText("5102");
    f.NCM.Edit->setText("22021000");
    f.CEST.Edit->setText("0600200");
    f.EditPrecoVenda->setText("4,50");
  }

  void Buscar(TFormCadProdutoNew& f, int campo, const QString& texto) {
    f.cbxPesquisa->setCurrentIndex(campo);
    f.EditPesquisa->setText(texto);
    f.btnPesquisa->click();
  }

  std::int64_t Incluir(TFormCadProdutoNew& f) {
    f.Ac_Incluir->trigger();
    Preencher(f);
    f.Ac_Salvar->trigger();
    EXPECT_TRUE(f.UltimoID.has_value()) << Ultima();
    return f.UltimoID.value_or(0);
  }
};

// The long "DADOS" page scrolls to reach the prices; the page menu stays in
// sight, so that "FISCAL" is one click away wherever the form was scrolled.
TEST_F(FormCadProdutoTest, ThePageMenuStaysInSightWhenThePageScrolls) {
  auto f = Abrir();
  f->resize(900, 600);
  f->Ac_Incluir->trigger();
  QApplication::processEvents();
  auto* rolagem = f->findChild<QScrollArea*>();
  ASSERT_NE(rolagem, nullptr);
  ASSERT_GT(rolagem->verticalScrollBar()->maximum(), 0) << "the page fits: nothing to check";
  QPushButton* fiscal = f->BotoesMenu.at(1);
  const QPoint antes = fiscal->mapTo(f.get(), QPoint(0, 0));
  rolagem->verticalScrollBar()->setValue(rolagem->verticalScrollBar()->maximum());
  QApplication::processEvents();
  EXPECT_EQ(fiscal->mapTo(f.get(), QPoint(0, 0)), antes) << "the menu scrolled away with the page";
  EXPECT_TRUE(fiscal->isVisible());
}

// The list shows the price as money (a fuel's with its third decimal) and
// the stock without trailing zeros.
TEST_F(FormCadProdutoTest, TheListShowsThePriceAsMoney) {
  auto f = Abrir();
  const std::int64_t id = Incluir(*f);
  Conn().ExecSQL("UPDATE PRODUTOS SET VALOR_VENDA = 1234.5, ESTOQUE = 9869.5 WHERE ID = " + std::to_string(id));
  Buscar(*f, 1, QString::number(id));
  QAbstractItemModel* m = f->GridVales->model();
  ASSERT_EQ(m->rowCount(), 1);
  const auto celula = [&](const char* campo) {
    return m->data(m->index(0, f->GridVales->Modelo()->ColumnOfField(campo))).toString().toStdString();
  };
  EXPECT_EQ(celula("VALOR_VENDA"), "1.234,50");
  EXPECT_EQ(celula("ESTOQUE"), "9.869,5");
  Conn().ExecSQL("UPDATE PRODUTOS SET VALOR_VENDA = 6.199 WHERE ID = " + std::to_string(id));
  Buscar(*f, 1, QString::number(id));
  EXPECT_EQ(celula("VALOR_VENDA"), "6,199") << "a fuel price keeps its third decimal";
}

TEST_F(FormCadProdutoTest, SaveChecksRunInOrder) {
  auto f = Abrir();
  f->Ac_Incluir->trigger();
  using P = TFormCadProdutoNew::TPagina;
  const struct {
    std::function<void(TFormCadProdutoNew&)> estragar;
    const char* mensagem;
    P pagina;
  } casos[] = {
      {[](auto& t) { t.cbxTipo->setCurrentIndex(0); }, "Favor Preencher o Tipo", P::TabDados},
      {[](auto& t) { t.EditDescricao->setText("   "); }, "Favor Preencher a Descrição", P::TabDados},
      {[](auto& t) { t.cbxEstoqueEnt->setCurrentIndex(-1); }, "Favor Informe o Estoque de Entrada", P::TabDados},
      {[](auto& t) { t.Unidade.Edit->clear(); }, "Favor Preencher a Unidade de Venda", P::TabDados},
      {[](auto& t) { t.ClassFisc.Edit->clear(); }, "Favor Preencher a Classificação Fiscal", P::TabFiscal},
      {[](auto& t) { t.cbxTipoItem->setCurrentIndex(-1); }, "Favor Informe o Tipo do Item", P::TabFiscal},
      {[](auto& t) { t.CFOP.Edit->clear(); }, "Favor Preencher o CFOP", P::TabFiscal},
      {[](auto& t) { t.NCM.Edit->clear(); }, "Favor Preencher o NCM", P::TabFiscal},
      {[](auto& t) { t.CEST.Edit->clear(); }, "Favor Preencher o CEST", P::TabFiscal},
      {[](auto& t) { t.cbxTipo->setCurrentIndex(2); }, "Favor Preencher o Código da ANP", P::TabANP},
      {[](auto& t) { t.cbxTipo->setCurrentIndex(10); }, "Favor Preencher o Código da ANP", P::TabANP},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.mensagem);
    Preencher(*f);
    f->MostrarPagina(P::TabSimilar);
    caso.estragar(*f);
    f->Ac_Salvar->trigger();
    EXPECT_EQ(Ultima(), caso.mensagem);
    EXPECT_EQ(f->PaginaAtual(), caso.pagina);
    EXPECT_TRUE(f->Editando());
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS"), 0);

  // A single-phase CST needs an ANP code of the single-phase table; without a code it is not checked.
  Preencher(*f);
  f->ClassFisc.Edit->setText("6");
  f->SairDoCodigo(f->ClassFisc);
  EXPECT_EQ(f->vCSTICMS, "61");
  f->cbxTipo->setCurrentIndex(10);
  f->CodANP.Edit->setText("820101034");
  f->Ac_Salvar->trigger();
  EXPECT_NE(Ultima().find("não consta na tabela monofásica"), std::string::npos);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS"), 0);
  Conn().ExecSQL("INSERT INTO COD_ANP_MONO (COD, PRODUTO, ICMS) VALUES ('820101034', 'DIESEL S10', 1.12)");
  f->Ac_Salvar->trigger();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS WHERE CODANP = '820101034' AND TIPO = '10'"), 1);

  f->Ac_Incluir->trigger();
  Preencher(*f);
  f->ClassFisc.Edit->setText("6");
  f->SairDoCodigo(f->ClassFisc);
  f->Ac_Salvar->trigger();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS"), 2) << Ultima();
}

// With the official single-phase table a new installation loads, a gasoline
// under CST 61 saves: the station no longer falls back to CST 60.
TEST_F(FormCadProdutoTest, UmaGasolinaComCST61SalvaComATabelaMonofasicaOficial) {
  core::AtualizarDadosReferencia(Conn());
  auto f = Abrir();
  f->Ac_Incluir->trigger();
  Preencher(*f);
  f->cbxTipo->setCurrentIndex(2);
  f->EditDescricao->clear();
  QTest::keyClicks(f->EditDescricao, "GASOLINA COMUM");
  f->Unidade.Edit->setText("LT");
  f->ClassFisc.Edit->setText("6");
  f->SairDoCodigo(f->ClassFisc);
  ASSERT_EQ(f->vCSTICMS, "61");
  f->CFOP.Edit->setText("5656");
  f->NCM.Edit->setText("27101259");
  f->CEST.Edit->setText("0600600");
  QTest::keyClicks(f->CodANP.Edit, "320102001");
  f->Ac_Salvar->trigger();
  EXPECT_FALSE(f->Editando()) << Ultima();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS WHERE CODANP = '320102001' AND ICMS_CST = '61'"), 1) << Ultima();
}

TEST_F(FormCadProdutoTest, TheTaxColumnsComeFromTheClassificationAtEachSave) {
  auto f = Abrir();
  const std::int64_t id = Incluir(*f);
  EXPECT_EQ(Valor("SELECT MAX(ID) FROM PRODUTOS").AsInteger(), id);
  EXPECT_EQ(Valor("SELECT ICMS_CST FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).AsString(), "00");
  EXPECT_EQ(Valor("SELECT ICMS_ALIQ FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).AsFloat(), 18);
  EXPECT_EQ(Valor("SELECT PIS_ALIQ FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).AsFloat(), 1.65);
  EXPECT_EQ(Valor("SELECT SIMPLES_CSOSN FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).AsString(), "102");
  // Empty links and numbers typed in plain edits are stored as null.
  EXPECT_TRUE(Valor("SELECT ID_GRUPO_GERAL FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).IsNull());
  EXPECT_TRUE(Valor("SELECT KM_GARANTIA FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).IsNull());

  // The classification changes; the product takes it at its next save.
  Conn().ExecSQL("UPDATE PRODUTOS_CLASSFISC SET ICMS_ALIQ = 12, ICMS_CST = '20' WHERE ID = 5");
  Buscar(*f, 1, QString::number(id));
  f->Ac_Editar->trigger();
  f->cbxTipoItem->setCurrentIndex(11);
  f->Ac_Salvar->trigger();
  EXPECT_EQ(Valor("SELECT ICMS_ALIQ FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).AsFloat(), 12);
  EXPECT_EQ(Valor("SELECT ICMS_CST FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).AsString(), "20");
  EXPECT_EQ(Valor("SELECT TIPO_ITEM FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).AsInteger(), 11);
  f->Ac_Editar->trigger();
  EXPECT_EQ(f->cbxTipoItem->currentText(), "99-Outras");
  EXPECT_EQ(f->cbxTipoItem->itemText(2), "02-Embalagem");
}

TEST_F(FormCadProdutoTest, ASaveLeavesWhatItDidNotChangeAndWritesOnlyTypedStock) {
  auto f = Abrir();
  const std::int64_t id = Incluir(*f);
  Conn().ExecSQL(
      "UPDATE PRODUTOS SET ESTOQUE = 10, QTD_DEPOSITO = 4, VALOR_COMPRA = 2.1, IMG = 'lata.jpg', "
      "ENTRADA_NF = '123' WHERE ID = :ID",
      {{"ID", id}});
  Buscar(*f, 1, QString::number(id));
  f->Ac_Editar->trigger();
  EXPECT_EQ(f->EditEstoque->text(), "10,000");
  EXPECT_TRUE(f->EditEstoque->isEnabled()) << "this profile may type stock";

  // A sale and another station's price change land after the screen loaded the row.
  Conn().ExecSQL("UPDATE PRODUTOS SET ESTOQUE = 7, VL_ATACADO = 4 WHERE ID = :ID", {{"ID", id}});
  f->EditDescricao->setText("REFRIGERANTE LATA 350ML");
  f->Ac_Salvar->trigger();
  EXPECT_EQ(Valor("SELECT DESCRICAO FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).AsString(),
            "REFRIGERANTE LATA 350ML");
  EXPECT_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).AsFloat(), 7);
  EXPECT_EQ(Valor("SELECT QTD_DEPOSITO FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).AsFloat(), 4);
  EXPECT_EQ(Valor("SELECT VL_ATACADO FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).AsFloat(), 4);
  EXPECT_EQ(Valor("SELECT IMG FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).AsString(), "lata.jpg");
  EXPECT_EQ(Valor("SELECT ENTRADA_NF FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).AsString(), "123");
  EXPECT_EQ(Valor("SELECT VALOR_COMPRA FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).AsFloat(), 2.1);

  // A quantity typed here is written; the one not typed stays as the database has it.
  Conn().ExecSQL("UPDATE PRODUTOS SET ESTOQUE = 6 WHERE ID = :ID", {{"ID", id}});
  f->Ac_Editar->trigger();
  f->EditDeposito->setText("9");
  f->EditDeposito->setModified(true);
  f->Ac_Salvar->trigger();
  EXPECT_EQ(Valor("SELECT QTD_DEPOSITO FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).AsFloat(), 9);
  EXPECT_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).AsFloat(), 6);
}

TEST_F(FormCadProdutoTest, CloneCopiesTheCodesAndSavesANewProduct) {
  auto f = Abrir();
  f->Ac_Incluir->trigger();
  Preencher(*f);
  f->Grupo.Edit->setText("3");
  f->SairDoCodigo(f->Grupo);
  f->SubGrupo.Edit->setText("30");
  f->SairDoCodigo(f->SubGrupo);
  f->EditReferencia->setText("REF-1");
  f->Ac_Salvar->trigger();
  const std::int64_t original = *f->UltimoID;

  for (int ncm = 0; ncm < 2; ++ncm) {
    SCOPED_TRACE(ncm ? "with NCM and CEST" : "without NCM and CEST");
    Buscar(*f, 1, QString::number(original));
    mensagens_.Script({0, ncm ? 0 : 1});
    QTest::keyClick(f->GridVales, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(f->Editando());
    EXPECT_EQ(f->vOperacao, "I");
    EXPECT_EQ(f->cbxTipo->currentIndex(), 1);
    EXPECT_EQ(f->Grupo.Rotulo->text(), "BEBIDAS");
    EXPECT_EQ(f->SubGrupo.Rotulo->text(), "REFRIGERANTES");
    EXPECT_EQ(f->Unidade.Edit->text(), "UN");
    EXPECT_EQ(f->ClassFisc.Edit->text(), "5");
    EXPECT_EQ(f->CFOP.Edit->text(), "5102");
    EXPECT_EQ(f->cbxTipoItem->currentIndex(), 0);
    EXPECT_TRUE(f->EditDescricao->text().isEmpty());
    EXPECT_TRUE(f->EditReferencia->text().isEmpty());
    EXPECT_EQ(f->NCM.Edit->text().isEmpty(), ncm == 0);
    if (ncm == 0) {
      f->NCM.Edit->setText("22021000");
      f->CEST.Edit->setText("0600200");
    }
    f->EditDescricao->setText(QString("CLONE %1").arg(ncm));
    f->Ac_Salvar->trigger();
    EXPECT_FALSE(f->Editando()) << Ultima();
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS WHERE ID_GRUPO_GERAL = 3 AND ID_GRUPO = 30"), 3);
}

// A product saved here, new or cloned, belongs to the company the run works
// for, where the worksheet looks up its nozzle price.
TEST_F(FormCadProdutoTest, ASavedProductBelongsToTheRunsCompany) {
  Conn().ExecSQL("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL, UF, REGIME) VALUES (2, 'POSTO FILIAL', 'PR', 1)");
  Dm().FEmpresa = 2;
  auto f = Abrir();
  const std::int64_t novo = Incluir(*f);
  Buscar(*f, 1, QString::number(novo));
  mensagens_.Script({0});
  QTest::keyClick(f->GridVales, Qt::Key_C, Qt::ControlModifier);
  ASSERT_TRUE(f->Editando());
  f->EditDescricao->setFocus();
  QTest::keyClicks(f->EditDescricao, "REFRIGERANTE PET");
  f->Ac_Salvar->trigger();
  const std::int64_t clone = f->UltimoID.value_or(0);
  ASSERT_NE(clone, novo) << Ultima();
  EXPECT_EQ(Valor("SELECT VALOR_VENDA FROM PRODUTOS WHERE ID = :ID AND ID_CONTRIBUINTE = :E", {{"ID", novo}, {"E", 2}})
                .AsFloat(),
            4.5);
  EXPECT_EQ(Valor("SELECT ID_CONTRIBUINTE FROM PRODUTOS WHERE ID = :ID", {{"ID", clone}}).AsInteger(), 2);
}

TEST_F(FormCadProdutoTest, PriceCalculation) {
  EXPECT_EQ(registrations::CalcularPrecoVenda(10, 25), 12.5);
  EXPECT_EQ(registrations::CalcularPrecoVenda(3.333, 10), 3.67);  // 3.6663 rounded to cents
  EXPECT_EQ(registrations::CalcularPrecoVenda(0, 25), std::nullopt);
  EXPECT_EQ(registrations::CalcularPrecoVenda(10, 0), std::nullopt);
  EXPECT_EQ(registrations::CalcularPrecoVenda(10, -5), std::nullopt);

  auto f = Abrir();
  f->Ac_Incluir->trigger();
  f->EditPrecoCusto->setText("10");
  f->SpeedButton6Click();
  EXPECT_EQ(Ultima(), "Favor informar a margem e o preço de custo.");
  f->EditMargem->setText("25");
  f->EditPrecoVenda->setText("11,00");
  mensagens_.Script({0});  // "Atual" keeps the price
  f->SpeedButton6Click();
  ASSERT_EQ(mensagens_.Messages().back().buttons.size(), 3u);
  EXPECT_EQ(mensagens_.Messages().back().buttons[1], "Novo: 12,50");
  EXPECT_EQ(f->EditPrecoVenda->text(), "11,00");
  mensagens_.Script({1});
  f->SpeedButton6Click();
  EXPECT_EQ(f->EditPrecoVenda->text(), "12,50");
}

TEST_F(FormCadProdutoTest, AmountEditorsTakeOnlyTheCharactersOfANumber) {
  auto f = Abrir();
  f->Ac_Incluir->trigger();
  // Letters typed in a price never reach the editor, so the save cannot
  // store them as a price of 0.
  const struct {
    const char* digitado;
    const char* fica;
  } casos[] = {{"abc", ""}, {"6,199", "6,199"}, {"1.250,50", "1.250,50"}, {"5O,00", "5,00"}, {"-2,5", "-2,5"}};
  for (const auto& caso : casos) {
    for (QLineEdit* edit : {f->EditPrecoVenda, f->EditPrecoCusto, f->EditMargem}) {
      edit->clear();
      QTest::keyClicks(edit, caso.digitado);
      EXPECT_EQ(edit->text().toStdString(), caso.fica) << caso.digitado << " in " << edit->objectName().toStdString();
    }
  }
}

// Tab goes from field to field, as typed: it passes the product code, which
// looks read-only, and the search button beside a code field.
TEST_F(FormCadProdutoTest, TabGoesFromFieldToFieldPastTheCodeAndTheSearchButtons) {
  auto f = Abrir();
  f->Ac_Incluir->trigger();
  f->activateWindow();
  QApplication::setActiveWindow(f.get());
  EXPECT_TRUE(f->EditID->isReadOnly());
  EXPECT_NE(f->EditID->palette().color(QPalette::Base), f->EditDescricao->palette().color(QPalette::Base))
      << "the code looks editable";
  f->cbxTipo->setFocus();
  QTest::keyClick(f->cbxTipo, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), f->EditDescricao);
  for (registrations::TCampoCodigo* campo : {&f->Grupo, &f->Unidade, &f->NCM}) {
    campo->Edit->setFocus();
    QTest::keyClick(campo->Edit, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), campo->Botao) << campo->Edit->objectName().toStdString();
    EXPECT_NE(QApplication::focusWidget(), campo->Edit) << campo->Edit->objectName().toStdString();
  }
}

TEST_F(FormCadProdutoTest, CodesAreLookedUpWhenTypedAndRefusedWhenMissing) {
  Conn().ExecSQL("INSERT INTO FATOR (ID, DESCRICAO, FATOR, VALOR) VALUES (2, 'CAIXA 12', 1, 12)");
  Conn().ExecSQL("INSERT INTO FICHA (ID, DESCRICAO) VALUES (4, 'OLEOS')");
  Conn().ExecSQL("INSERT INTO VENDEDOR (ID, NOME) VALUES (8, 'JOAO')");
  auto f = Abrir();
  f->Ac_Incluir->trigger();
  f->cbxTipo->setCurrentIndex(2);  // shows the ANP page
  const struct {
    registrations::TCampoCodigo TFormCadProdutoNew::*campo;
    const char* existe;
    const char* descricao;
    const char* falta;
    const char* mensagem;
  } casos[] = {
      {&TFormCadProdutoNew::Grupo, "3", "BEBIDAS", "99", "Grupo não encontrado."},
      {&TFormCadProdutoNew::SubGrupo, "30", "REFRIGERANTES", "31", "Sub-Grupo não encontrado."},
      {&TFormCadProdutoNew::Unidade, "LT", "LITRO", "KG",
       "Unidade Não Encontrada. As unidades são cadastradas em Cadastros → Unidades de Medida."},
      {&TFormCadProdutoNew::Fator, "2", "CAIXA 12", "9", "Fator não Encontrado."},
      {&TFormCadProdutoNew::Ficha, "4", "OLEOS", "5", "Ficha não Encontrada."},
      {&TFormCadProdutoNew::Vendedor, "8", "JOAO", "1", "Vendedor não Encontrado."},
      {&TFormCadProdutoNew::ClassFisc, "5", "TRIBUTADO", "77", "Classificação não Encontrada."},
      // The official tables' own descriptions, whatever the database holds.
      {&TFormCadProdutoNew::CFOP, "5102", "SELECT CDESCRICAO FROM TCFOP WHERE CFOP = 5102", "5999",
       "CFOP não Encontrado."},
      {&TFormCadProdutoNew::NCM, "22021000", "SELECT DESCRICAO FROM COD_NCM WHERE NCM = '22021000'", "22021099",
       "NCM não Encontrado."},
      {&TFormCadProdutoNew::CEST, "0300700", "SELECT DESCRICAO FROM COD_CEST WHERE CEST = '0300700'", "0300799",
       "CEST não Encontrado."},
      {&TFormCadProdutoNew::CodANP, "320102001", "SELECT PRODUTO FROM COD_ANP WHERE COD = '320102001'", "320102999",
       "Código ANP não Encontrado."},
  };
  f->Grupo.Edit->setText("3");
  f->SairDoCodigo(f->Grupo);
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.mensagem);
    registrations::TCampoCodigo& campo = (*f).*(caso.campo);
    EXPECT_FALSE(campo.Edit->isReadOnly()) << "every code can be typed";
    // Typed as a user does, and left for the next editor.
    campo.Edit->clear();
    campo.Edit->setFocus();
    QTest::keyClicks(campo.Edit, caso.existe);
    f->EditDescricao->setFocus();
    EXPECT_EQ(campo.Edit->text(), caso.existe);
    const std::string descricao =
        std::string(caso.descricao).rfind("SELECT ", 0) == 0 ? Valor(caso.descricao).AsString() : caso.descricao;
    EXPECT_EQ(campo.Rotulo->text().toStdString(), descricao);
    if (caso.campo == &TFormCadProdutoNew::Grupo) continue;  // the sub-group needs it
    const auto vistas = mensagens_.Messages().size();
    campo.Edit->setText(caso.falta);
    f->SairDoCodigo(campo);
    EXPECT_EQ(mensagens_.Messages().size(), vistas + 1) << "one message";
    EXPECT_EQ(Ultima(), caso.mensagem);
    EXPECT_EQ(campo.Edit->text(), caso.falta) << "the text stays to be corrected";
    EXPECT_TRUE(campo.Rotulo->text().isEmpty());
    campo.Edit->setText(caso.existe);
    f->SairDoCodigo(campo);
  }
  f->ClassFisc.Edit->setText("77");
  f->SairDoCodigo(f->ClassFisc);
  EXPECT_TRUE(f->vCSTICMS.empty());
  f->Grupo.Edit->clear();
  f->SubGrupo.Edit->setText("30");
  f->SairDoCodigo(f->SubGrupo);
  EXPECT_EQ(Ultima(), "Selecione primeiro o Grupo.");
  EXPECT_TRUE(f->SubGrupo.Edit->text().isEmpty());

  // Closing the screen while a refused code holds the focus neither refuses
  // it again nor reaches a screen on its way out.
  f->CFOP.Edit->setText("5999");
  f->CFOP.Edit->setFocus();
  const auto vistas = mensagens_.Messages().size();
  f->reject();
  EXPECT_EQ(mensagens_.Messages().size(), vistas) << Ultima();
  f->show();
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
  f->CFOP.Edit->setFocus();
  f.reset();  // destroyed while shown, the focus in the editor
  EXPECT_EQ(mensagens_.Messages().size(), vistas);
}

// A code kept after its refusal does not reach the database: the save
// refuses it with the same message and shows its page.
TEST_F(FormCadProdutoTest, TheSaveRefusesACodeThatDoesNotExist) {
  auto f = Abrir();
  f->Ac_Incluir->trigger();
  using P = TFormCadProdutoNew::TPagina;
  const struct {
    registrations::TCampoCodigo TFormCadProdutoNew::*campo;
    const char* falta;
    const char* mensagem;
    P pagina;
  } casos[] = {
      {&TFormCadProdutoNew::Unidade, "XX",
       "Unidade Não Encontrada. As unidades são cadastradas em Cadastros → Unidades de Medida.", P::TabDados},
      {&TFormCadProdutoNew::CFOP, "5999", "CFOP não Encontrado.", P::TabFiscal},
      {&TFormCadProdutoNew::NCM, "22021099", "NCM não Encontrado.", P::TabFiscal},
      {&TFormCadProdutoNew::CEST, "0300799", "CEST não Encontrado.", P::TabFiscal},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.mensagem);
    Preencher(*f);
    ((*f).*(caso.campo)).Edit->setText(caso.falta);
    f->MostrarPagina(P::TabSimilar);
    f->Ac_Salvar->trigger();
    EXPECT_EQ(Ultima(), caso.mensagem);
    EXPECT_EQ(f->PaginaAtual(), caso.pagina);
    EXPECT_TRUE(f->Editando());
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS"), 0);
}

TEST_F(FormCadProdutoTest, CodesArePickedFromTheirLists) {
  testing_ui::ModalAnswerer respostas;
  // The registry pickers: search, choose the row, double click.
  respostas.On<registrations::TFormCadUnidadesNew>([](registrations::TFormCadUnidadesNew& t) {
    t.EditPesquisa->setText("LT");
    t.btnPesquisa->click();
    t.GridValesDblClick();
    return t.result();
  });
  // The search dialogs: the row with the code wanted, or no choice.
  std::string coluna, valor;
  respostas.On<core::TFormPesquisaPadrao>([&coluna, &valor](core::TFormPesquisaPadrao& d) {
    db::TDataSet* ds = d.dsPesquisa->DataSet();
    return !coluna.empty() && ds->Locate(coluna, {valor}) ? QDialog::Accepted : QDialog::Rejected;
  });
  auto f = Abrir();
  f->Ac_Incluir->trigger();
  f->PesquisarCodigo(f->Unidade);
  EXPECT_EQ(f->Unidade.Edit->text(), "LT");
  EXPECT_EQ(f->Unidade.Rotulo->text(), "LITRO");

  const struct {
    registrations::TCampoCodigo TFormCadProdutoNew::*campo;
    const char* coluna;
    const char* valor;
    const char* descricao;
  } casos[] = {
      {&TFormCadProdutoNew::NCM, "NCM", "27101259", "GASOLINAS - OUTRAS"},
      {&TFormCadProdutoNew::CEST, "CEST", "0600600", "GASOLINA AUTOMOTIVA C COMUM"},
      {&TFormCadProdutoNew::CFOP, "CFOP", "5656", "VENDA DE COMBUSTIVEL"},
      {&TFormCadProdutoNew::CodANP, "COD", "320102001", "GASOLINA C COMUM"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.coluna);
    coluna = caso.coluna;
    valor = caso.valor;
    registrations::TCampoCodigo& campo = (*f).*(caso.campo);
    f->PesquisarCodigo(campo);
    EXPECT_EQ(campo.Edit->text(), caso.valor);
    EXPECT_EQ(campo.Rotulo->text(), caso.descricao);
  }
  EXPECT_EQ(f->EditUFANP->text(), "PR");  // the company's state comes with an ANP code

  // A dialog closed without a choice leaves the editor as it was.
  coluna.clear();
  f->PesquisarCodigo(f->NCM);
  EXPECT_EQ(f->NCM.Edit->text(), "27101259");
}

// The classification look-up lists what is registered each time it opens:
// the second opening, like the first, offers the row to pick with a double click.
TEST_F(FormCadProdutoTest, TheClassificationLookUpListsItsRowsEveryTimeItOpens) {
  testing_ui::ModalAnswerer respostas;
  std::vector<int> linhas;
  respostas.On<registrations::TFormCadClassFiscalNew>([&linhas](registrations::TFormCadClassFiscalNew& t) {
    t.show();
    linhas.push_back(t.SQLPesquisa.Active() ? t.SQLPesquisa.RecordCount() : 0);
    if (linhas.back() < 2) return int(QDialog::Rejected);
    const QRect celula = t.GridVales->visualRect(t.dsGridPesquisa->index(1, 0));
    QTest::mouseClick(t.GridVales->viewport(), Qt::LeftButton, {}, celula.center());
    QTest::mouseDClick(t.GridVales->viewport(), Qt::LeftButton, {}, celula.center());
    return t.result();
  });
  auto f = Abrir();
  f->Ac_Incluir->trigger();
  f->MostrarPagina(TFormCadProdutoNew::TabFiscal);
  for (int vez = 0; vez < 2; ++vez) {
    f->ClassFisc.Edit->clear();
    f->ClassFisc.Botao->click();
    EXPECT_EQ(f->ClassFisc.Edit->text(), "6") << "opening " << vez + 1;
    EXPECT_EQ(f->ClassFisc.Rotulo->text(), "MONOFASICO");
  }
  EXPECT_EQ(linhas, (std::vector<int>{2, 2}));
}

// The look-ups of the FISCAL page as a user drives them: a search in the CFOP
// list narrowed to "5102" (chosen, or the list closed without a choice)
// leaves nothing behind. The NCM list then offers every NCM, a unit typed on
// the next product is found when its editor is left, and the product saves.
TEST_F(FormCadProdutoTest, ASearchInOneListLeavesTheNextLookUpsAlone) {
  Conn().ExecSQL("INSERT INTO TCFOP (CFOP, CDESCRICAO, BATIVO) VALUES (5405, 'VENDA COM ST', 1)");
  testing_ui::ModalAnswerer respostas;
  bool escolher = true;
  long long linhasNCM = -1;
  respostas.On<core::TFormPesquisaPadrao>([&](core::TFormPesquisaPadrao& d) {
    d.show();
    if (d.windowTitle() == "Pesquisa Código CFOP") {
      // "5102" in the CFOP row and Enter: the one row left is chosen at once.
      d.EditorValor(0)->setText("5102");
      d.EditorValor(0)->setFocus();
      if (escolher) {
        QTest::keyClick(d.EditorValor(0), Qt::Key_Return);
      } else {
        d.EditorValor(1)->setText("VENDA C");
        QTest::keyClick(d.EditorValor(0), Qt::Key_Return);  // nothing matches both: the list stays
        d.btnFechar->click();
      }
    } else {
      linhasNCM = d.dsPesquisa->DataSet()->RecordCount();
      d.dsPesquisa->DataSet()->Locate("NCM", {std::string("22021000")});
      d.accept();
    }
    return d.result();
  });
  const long long ncms = Contar("SELECT COUNT(*) FROM COD_NCM");
  auto f = Abrir();
  for (bool escolhe : {true, false}) {
    SCOPED_TRACE(escolhe ? "CFOP chosen" : "CFOP list closed");
    escolher = escolhe;
    f->Ac_Incluir->trigger();
    f->EditDescricao->setText("REFRIGERANTE LATA");
    f->MostrarPagina(TFormCadProdutoNew::TabFiscal);
    f->CFOP.Botao->click();
    EXPECT_EQ(f->CFOP.Edit->text(), escolhe ? "5102" : "");
    f->NCM.Botao->click();
    EXPECT_EQ(linhasNCM, ncms);
    EXPECT_EQ(f->NCM.Edit->text(), "22021000");

    // The unit of the product, typed and left.
    f->MostrarPagina(TFormCadProdutoNew::TabDados);
    f->Unidade.Edit->setFocus();
    QTest::keyClicks(f->Unidade.Edit, "un");
    f->EditDescricao->setFocus();
    EXPECT_EQ(f->Unidade.Rotulo->text(), "UNIDADE");
    EXPECT_EQ(f->EditDescricao->text(), "REFRIGERANTE LATA");
    EXPECT_TRUE(mensagens_.Messages().empty()) << Ultima();

    f->cbxTipo->setCurrentIndex(1);
    f->ClassFisc.Edit->setText("5");
    f->cbxTipoItem->setCurrentIndex(0);
    f->CFOP.Edit->setText("5102");
    f->CEST.Edit->setText("0300700");
    f->Ac_Salvar->trigger();
    EXPECT_FALSE(f->Editando()) << Ultima();
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS WHERE UNIDADE = 'UN' AND NCM = '22021000' AND CODIGOCFOP = 5102"),
            2);

  // A filter left on a scratch dataset of the main module by any use does
  // not reach the next statement run on it.
  db::TQuery& avulsa = Dm().sqltemp;
  avulsa.Close();
  avulsa.SetSQL("SELECT CFOP, CDESCRICAO FROM TCFOP");
  avulsa.Open();
  avulsa.SetFilter([](const db::TDataSet& d) { return d.Fields(0).AsInteger() == 5102; });
  avulsa.SetFiltered(true);
  ASSERT_EQ(avulsa.RecordCount(), 1);
  avulsa.Close();
  avulsa.SetSQL("SELECT DESCRICAO FROM UNIDADES ORDER BY UNIDADE");
  ASSERT_NO_THROW(avulsa.Open());
  EXPECT_EQ(avulsa.RecordCount(), 2);
  avulsa.Close();
}

// A failure that reaches the event loop (here the unit look-up's table is
// gone) is shown, and the product being typed stays on the screen as typed.
TEST_F(FormCadProdutoTest, AFailureInAFocusChangeKeepsTheProductBeingTyped) {
  auto f = Abrir();
  f->Ac_Incluir->trigger();
  f->EditDescricao->setFocus();
  QTest::keyClicks(f->EditDescricao, "REFRIGERANTE LATA");
  Conn().ExecSQL("DROP TABLE UNIDADES");
  f->Unidade.Edit->setFocus();
  QTest::keyClicks(f->Unidade.Edit, "UN");
  f->EditDescricao->setFocus();  // leaving the unit looks it up
  ASSERT_EQ(mensagens_.Messages().size(), 1u);
  EXPECT_EQ(mensagens_.Messages()[0].title, "Erro");
  EXPECT_EQ(mensagens_.Messages()[0].text.rfind("Erro inesperado: ", 0), 0u) << Ultima();
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->Editando());
  EXPECT_EQ(f->EditDescricao->text(), "REFRIGERANTE LATA");
  EXPECT_EQ(f->Unidade.Edit->text(), "UN");
  // The screen goes on: leaving the unit again looks it up again.
  f->Unidade.Edit->setFocus();
  QTest::keyClicks(f->Unidade.Edit, "N");
  f->EditDescricao->setFocus();
  EXPECT_EQ(mensagens_.Messages().size(), 2u);
}

// "Estoque Loja" typed as a user types it (the editor shows the number with
// its places again when left) is stored, on a new product and on a stored one.
TEST_F(FormCadProdutoTest, AStockQuantityTypedIsSaved) {
  auto f = Abrir();
  auto digitar = [&f](const char* quantidade) {
    f->EditEstoque->setFocus();
    f->EditEstoque->selectAll();
    QTest::keyClicks(f->EditEstoque, quantidade);
    f->EditEstoqueMin->setFocus();
  };
  f->Ac_Incluir->trigger();
  Preencher(*f);
  digitar("48");
  EXPECT_EQ(f->EditEstoque->text(), "48,000");
  f->Ac_Salvar->trigger();
  const std::int64_t id = f->UltimoID.value_or(0);
  EXPECT_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).AsFloat(), 48) << Ultima();
  EXPECT_EQ(Valor("SELECT QTD_DEPOSITO FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).AsFloat(), 0);

  Buscar(*f, 1, QString::number(id));
  f->Ac_Editar->trigger();
  digitar("50,5");
  f->Ac_Salvar->trigger();
  EXPECT_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).AsFloat(), 50.5) << Ultima();
}

// The shop stock of a product kept in a tank, typed here: its only tank takes
// it, whatever litres were read into the tank before; kept in two tanks, neither moves and the user is
// told which to correct.
TEST_F(FormCadProdutoTest, AStockTypedForAProductInATankKeepsTheTank) {
  auto f = Abrir();
  f->Ac_Incluir->trigger();
  Preencher(*f);
  f->EditDescricao->setText("ARLA 32 GRANEL");
  f->Ac_Salvar->trigger();
  const std::int64_t id = f->UltimoID.value_or(0);
  ASSERT_GT(id, 0) << Ultima();
  Conn().ExecSQL("UPDATE PRODUTOS SET ESTOQUE = 48 WHERE ID = :ID", {{"ID", id}});
  Conn().ExecSQL("INSERT INTO TANQUES (NRTANQUE, VOLUME, ID_PRODUTO, QTD_ESTOQUE) VALUES (1, 5000, :ID, 30), "
                 "(2, 5000, NULL, 100)",
                 {{"ID", id}});
  const auto tanques = [this] {
    return std::vector<double>{Valor("SELECT QTD_ESTOQUE FROM TANQUES WHERE NRTANQUE = 1").AsFloat(),
                               Valor("SELECT QTD_ESTOQUE FROM TANQUES WHERE NRTANQUE = 2").AsFloat()};
  };
  const auto digitar = [&](const char* quantidade) {
    Buscar(*f, 1, QString::number(id));
    f->Ac_Editar->trigger();
    f->EditEstoque->setFocus();
    f->EditEstoque->selectAll();
    QTest::keyClicks(f->EditEstoque, quantidade);
    f->EditEstoqueMin->setFocus();
    f->Ac_Salvar->trigger();
  };
  const std::size_t vistas = mensagens_.Messages().size();
  digitar("50,5");
  EXPECT_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).AsFloat(), 50.5) << Ultima();
  EXPECT_EQ(tanques(), (std::vector<double>{50.5, 100}));
  EXPECT_EQ(mensagens_.Messages().size(), vistas);

  Conn().ExecSQL("INSERT INTO BICOS (NRBICO, NRTANQUE, CODIGO) VALUES (2, 2, :ID)", {{"ID", id}});
  digitar("45");
  EXPECT_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = :ID", {{"ID", id}}).AsFloat(), 45);
  EXPECT_EQ(tanques(), (std::vector<double>{50.5, 100}));
  EXPECT_EQ(Ultima(), "O estoque de ARLA 32 GRANEL passou de 50,5 para 45 e ele está nos tanques 001 e 002: corrija o "
                      "estoque de cada tanque (\"LEITURA LITROS\") em Cadastros → Arvore do Posto.");
}

TEST_F(FormCadProdutoTest, ANewVariantCodeFollowsTheProductsOwnHighest) {
  Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, TIPO) VALUES (12, 'CAMISETA', '6'), (13, 'BONE', '6')");
  auto& rest = Dm().RESTDataBase;
  EXPECT_EQ(registrations::ProximoCodigoGrade(rest, 12), "12000001");
  // Rows of other products do not count; a deleted code does not come back.
  Conn().ExecSQL("INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, DESCRICAO) VALUES "
                 "(13, '13000001', 'P'), (13, '13000002', 'M'), (12, '12000001', 'P'), (12, '12000003', 'G')");
  EXPECT_EQ(registrations::ProximoCodigoGrade(rest, 12), "12000004");

  auto f = Abrir();
  Buscar(*f, 1, "12");
  f->Ac_Editar->trigger();
  f->MostrarPagina(TFormCadProdutoNew::TabGrade);
  f->EditDescGrade->setText("GG");
  f->EditPrecoGrade->clear();
  f->GradeInserir();
  EXPECT_EQ(Ultima(), "Informe o Preço");
  f->EditPrecoGrade->setText("39,90");
  mensagens_.Script({0});
  f->GradeInserir();
  EXPECT_EQ(Valor("SELECT DESCRICAO FROM PRODUTOS_GRADE WHERE ID_GRADE = '12000004'").AsString(), "GG");
  EXPECT_TRUE(Valor("SELECT AVARIA FROM PRODUTOS_GRADE WHERE ID_GRADE = '12000004'").IsNull());
  EXPECT_EQ(Cad().qryProdGrade.RecordCount(), 3);
}

// A variant's store and warehouse quantities are typed and stored; an edit
// writes those typed and keeps the rest (a sale since, the damaged quantity).
TEST_F(FormCadProdutoTest, AVariantsTypedQuantitiesAreStored) {
  Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, TIPO) VALUES (12, 'CAMISETA', '6')");
  auto f = Abrir();
  Buscar(*f, 1, "12");
  f->Ac_Editar->trigger();
  f->MostrarPagina(TFormCadProdutoNew::TabGrade);
  const auto digitar = [&f](QLineEdit* edit, const char* texto) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, texto);
    f->EditEANGrade->setFocus();
  };
  const auto inserir = [&](const char* descricao, const char* estoque, const char* deposito) {
    digitar(f->EditDescGrade, descricao);
    digitar(f->EditPrecoGrade, "39,90");
    digitar(f->EditEstoqueGrade, estoque);
    digitar(f->EditDepositoGrade, deposito);
    mensagens_.Script({0});
    f->GradeInserir();
  };
  const auto coluna = [this](const char* codigo, const char* nome) {
    return Valor(std::string("SELECT ") + nome + " FROM PRODUTOS_GRADE WHERE ID_GRADE = '" + codigo + "'");
  };
  inserir("P", "5", "2,5");
  inserir("PP", "1", "1");
  EXPECT_DOUBLE_EQ(coluna("12000001", "ESTOQUE").AsFloat(), 5) << Ultima();
  EXPECT_DOUBLE_EQ(coluna("12000001", "DEPOSITO").AsFloat(), 2.5);
  EXPECT_TRUE(coluna("12000001", "AVARIA").IsNull());
  EXPECT_DOUBLE_EQ(coluna("12000002", "ESTOQUE").AsFloat(), 1);

  // A sale lands after the list was read.
  Conn().ExecSQL("UPDATE PRODUTOS_GRADE SET ESTOQUE = 4, AVARIA = 1 WHERE ID_GRADE = '12000002'");
  QTableView* grade = f->GridGrade;
  QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(grade->model()->index(1, 0)).center());
  ASSERT_EQ(f->EditCodGrade->text(), "12000002");
  EXPECT_EQ(f->EditEstoqueGrade->text(), "1,000");
  digitar(f->EditDepositoGrade, "3");
  mensagens_.Script({0});
  f->GradeEditar();
  EXPECT_DOUBLE_EQ(coluna("12000002", "ESTOQUE").AsFloat(), 4) << "not typed: the sale stays";
  EXPECT_DOUBLE_EQ(coluna("12000002", "DEPOSITO").AsFloat(), 3);
  EXPECT_DOUBLE_EQ(coluna("12000002", "AVARIA").AsFloat(), 1);
  digitar(f->EditEstoqueGrade, "8");
  mensagens_.Script({0});
  f->GradeEditar();
  EXPECT_DOUBLE_EQ(coluna("12000002", "ESTOQUE").AsFloat(), 8);
  EXPECT_DOUBLE_EQ(coluna("12000001", "ESTOQUE").AsFloat(), 5);
}

}  // namespace

namespace {

// The history buttons open the screens the program gives, for the search
// list's current product; a button without its screen stays disabled, and
// a product being entered has no history.
TEST_F(FormCadProdutoTest, HistoryButtonsOpenTheCurrentProductsScreens) {
  std::vector<std::string> abertas;
  const auto gravar = [&abertas](const char* tipo) {
    return [&abertas, tipo](QWidget*, std::int64_t produto, const std::string& descricao) {
      abertas.push_back(std::string(tipo) + " " + std::to_string(produto) + " " + descricao);
    };
  };
  TFormCadProdutoNew::AbrirVendas = gravar("vendas");
  TFormCadProdutoNew::AbrirDevolucoes = gravar("devolucoes");
  struct TRestaurar {
    ~TRestaurar() { TFormCadProdutoNew::AbrirVendas = TFormCadProdutoNew::AbrirDevolucoes = nullptr; }
  } restaurar;
  auto f = Abrir();
  EXPECT_FALSE(f->btnCompras->isEnabled()) << "no purchases screen";
  EXPECT_TRUE(f->btnVendas->isEnabled());

  f->Ac_Incluir->trigger();
  EXPECT_FALSE(f->pnlHistorico->isVisibleTo(f.get()));
  bool tratada = false;
  f->FormKeyDown(120, Qt::NoModifier, tratada);  // F9
  Preencher(*f);
  f->Ac_Salvar->trigger();
  const std::int64_t id = f->UltimoID.value_or(0);
  EXPECT_TRUE(abertas.empty());

  Buscar(*f, 1, QString::number(id));
  tratada = false;
  f->FormKeyDown(120, Qt::NoModifier, tratada);  // on the search page
  EXPECT_TRUE(tratada);
  f->Ac_Editar->trigger();
  EXPECT_TRUE(f->pnlHistorico->isVisibleTo(f.get()));
  f->btnDevolucoes->click();
  const std::string produto = std::to_string(id) + " REFRIGERANTE LATA";
  EXPECT_EQ(abertas, (std::vector<std::string>{"vendas " + produto, "devolucoes " + produto}));
}

}  // namespace
