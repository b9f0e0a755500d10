// The small registries and the sellers: include, edit and the first refusal
// of each screen, columns the screens do not edit, key edits, item lists,
// seller passwords and ID cards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "core/screens/base/FormPesquisaPadrao.h"
#include "core/PasswordHash.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/DataSetModel.h"
#include "registrations/screens/EditoresCadastro.h"
#include "registrations/screens/FormCadBandeiras.h"
#include "registrations/screens/FormCadRegistros.h"
#include "registrations/screens/FormCadVendedorNew.h"
#include "registrations/tests/CadastroFixture.h"

namespace {

using namespace registrations;

class FormCadRegistrosTest : public CadastroTest {
protected:
  template <class TTela>
  std::unique_ptr<TTela> Abrir() {
    auto f = std::make_unique<TTela>(Dm(), Cad());
    f->show();
    return f;
  }

  // Searches everything and opens the row whose column has the value.
  static void Editar(TFormCadRegistro& f, const std::string& coluna, const rtl::Variant& valor) {
    f.EditPesquisa->clear();
    f.btnPesquisa->click();
    ASSERT_TRUE(f.SQLPesquisa.Locate(coluna, {valor})) << coluna;
    f.Ac_Editar->trigger();
    ASSERT_TRUE(f.Editando());
  }

  static void Preencher(TFormCadRegistro& f, const std::vector<std::pair<std::string, QString>>& valores) {
    for (const auto& [coluna, valor] : valores) {
      if (QComboBox* lista = f.Lista(coluna))
        Escolher(lista, valor);
      else
        PorTexto(f.Editor(coluna), valor.toStdString());
    }
  }
};

TEST_F(FormCadRegistrosTest, EachRegistryRefusesThenIncludesAndEdits) {
  struct TCaso {
    std::function<std::unique_ptr<TFormCadRegistro>()> abrir;
    const char* tabela;
    const char* recusa;
    std::vector<std::pair<std::string, QString>> valores;
    const char* colunaEditada;
    QString novoValor;
  };
  const TCaso casos[] = {
      {[this] { return Abrir<TFormCadGruposGeralNew>(); }, "GRUPOSGERAL", "Favor Preencher a Descrição",
       {{"DESCRICAO", "BEBIDAS"}}, "DESCRICAO", "BEBIDAS FRIAS"},
      {[this] { return Abrir<TFormCadUnidadesNew>(); }, "UNIDADES", "Favor Preencher a Unidade",
       {{"UNIDADE", "CX"}, {"DESCRICAO", "CAIXA"}}, "DESCRICAO", "CAIXA FECHADA"},
      {[this] { return Abrir<TFormCadFatorNew>(); }, "FATOR", "Favor Preencher a Descrição",
       {{"DESCRICAO", "CAIXA 12"}, {"FATOR", "2"}, {"VALOR", "12"}}, "VALOR", "-3"},
      {[this] { return Abrir<TFormCadFichaNew>(); }, "FICHA", "Favor Preencher a Descrição",
       {{"DESCRICAO", "OLEOS"}}, "DESCRICAO", "OLEOS MOTOR"},
      {[this] { return Abrir<TFormCadTiposClienteNew>(); }, "TIPOS_CLIENTE", "Favor Preencher a Descrição",
       {{"DESCRICAO", "FROTA"}}, "DESCRICAO", "FROTISTA"},
      {[this] { return Abrir<TFormCadVeiculoNew>(); }, "VEICULOS", "Favor Preencher a Marca",
       {{"MARCA", "FIAT"}, {"MODELO", "UNO"}}, "MODELO", "PALIO"},
      {[this] { return Abrir<TFormCadTabelaNew>(); }, "TABELA_PRECO", "Favor Preencher a Descrição",
       {{"DESCRICAO", "ATACADO"}}, "DESCRICAO", "ATACADO 2"},
      {[this] { return Abrir<TFormCadDespesasNew>(); }, "DESPESAS", "Favor Preencher a Descrição",
       {{"DESCRICAO", "ENERGIA"}, {"TIPO", "FIXA"}, {"GRUPO", "DESPESAS"}}, "DESCRICAO", "ENERGIA ELETRICA"},
      {[this] { return Abrir<TFormCadContasNew>(); }, "CONTAS", "Favor Preencher o Nome",
       {{"DESCRICAO", "CAIXA"}, {"BANCO", "001"}, {"ACEITE", "Sim"}}, "AGENCIA", "1234"},
      {[this] { return Abrir<TFormCadTipos_pagNew>(); }, "TIPOS_PAG", "Favor Preencher a Descrição",
       {{"DESCRICAO", "DINHEIRO"}}, "DESCRICAO", "DINHEIRO VIVO"},
      {[this] { return Abrir<TFormCadPlanos_ContaNew>(); }, "PLANO_CONTAS", "Favor Preencher a Conta",
       {{"CONTA", "1.1.01"}, {"DESCRICAO", "CAIXA"}, {"TIPO_CONTA", "Anal"}, {"NATUREZA", "D"},
        {"COD_NAT_CC", "01"}},
       "DESCRICAO", "CAIXA GERAL"},
      {[this] { return Abrir<TFormCadCentroCustoNew>(); }, "CENTROCUSTO", "Favor Preencher a Descrição",
       {{"DESCRICAO", "PISTA"}}, "DESCRICAO", "PISTA 1"},
      {[this] { return Abrir<TFormCadCFOPNew>(); }, "TCFOP", "Favor Preencher o CFOP",
       {{"CFOP", "5405"}, {"CDESCRICAO", "VENDA COM ST"}}, "CDESCRICAO", "VENDA DE MERCADORIA COM ST"},
  };
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(caso.tabela);
    auto f = caso.abrir();
    f->Ac_Incluir->trigger();
    f->Ac_Salvar->trigger();
    EXPECT_EQ(Ultima(), caso.recusa);
    Preencher(*f, caso.valores);
    f->Ac_Salvar->trigger();
    ASSERT_FALSE(f->Editando()) << Ultima();
    const std::string tabela = caso.tabela;
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM " + tabela), 1);
    Editar(*f, caso.valores.front().first, f->Valor(caso.valores.front().first).IsNull()
                                               ? rtl::Variant(caso.valores.front().second.toStdString())
                                               : f->Valor(caso.valores.front().first));
    PorTexto(f->Editor(caso.colunaEditada), caso.novoValor.toStdString());
    f->Ac_Salvar->trigger();
    ASSERT_FALSE(f->Editando()) << Ultima();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM " + tabela), 1);
    const rtl::Variant gravado = Valor("SELECT " + std::string(caso.colunaEditada) + " FROM " + tabela);
    if (caso.colunaEditada == std::string("VALOR"))
      EXPECT_EQ(gravado.AsFloat(), -3);
    else
      EXPECT_EQ(gravado.AsString(), caso.novoValor.toStdString());
  }
  EXPECT_EQ(Valor("SELECT FATOR FROM FATOR").AsInteger(), 2);
  EXPECT_EQ(Valor("SELECT COD_NAT_CC FROM PLANO_CONTAS").AsString(), "01 - Contas de ativo");
  EXPECT_EQ(Valor("SELECT BATIVO FROM TCFOP").AsInteger(), 1);
}

// The payment forms list their rows as the screen opens (a new database's
// forms wait there for their accounts); the other registries open empty
// until a search, and a picker lists at once.
TEST_F(FormCadRegistrosTest, ThePaymentFormsShowAsTheScreenOpens) {
  Conn().ExecSQL("INSERT INTO TIPOS_PAG (ID, DESCRICAO) VALUES (1, 'DINHEIRO'), (2, 'CHEQUE'), (3, 'PIX')");
  Conn().ExecSQL("INSERT INTO CONTAS (ID, DESCRICAO) VALUES (1, 'CAIXA'), (2, 'CAIXA POSTO')");
  struct Caso {
    std::function<std::unique_ptr<TFormCadRegistro>()> abrir;
    const char* tipo;
    int linhas;
  } casos[] = {{[this] { return Abrir<TFormCadTipos_pagNew>(); }, "C", 3},
               {[this] { return Abrir<TFormCadContasNew>(); }, "C", 0},
               {[this] {
                  auto f = std::make_unique<TFormCadContasNew>(Dm(), Cad());
                  f->VTipo = "P";
                  f->show();
                  return std::unique_ptr<TFormCadRegistro>(std::move(f));
                },
                "P", 2}};
  for (const Caso& c : casos) {
    const auto tela = c.abrir();
    QApplication::processEvents();
    EXPECT_EQ(tela->VTipo, c.tipo);
    EXPECT_EQ(tela->GridVales->model()->rowCount(), c.linhas) << tela->objectName().toStdString();
  }
  // Listed at open, the first row is the one "Editar" opens.
  const auto pagamento = Abrir<TFormCadTipos_pagNew>();
  pagamento->Ac_Editar->trigger();
  ASSERT_TRUE(pagamento->Editando());
  EXPECT_EQ(qobject_cast<QLineEdit*>(pagamento->Editor("DESCRICAO"))->text(), QStringLiteral("DINHEIRO"));
}

TEST_F(FormCadRegistrosTest, ChecksOfTheirOwn) {
  auto fator = Abrir<TFormCadFatorNew>();
  fator->Ac_Incluir->trigger();
  Preencher(*fator, {{"DESCRICAO", "DUZIA"}});
  fator->Ac_Salvar->trigger();
  EXPECT_EQ(Ultima(), "Favor Preencher a Fator");
  Preencher(*fator, {{"FATOR", "2"}, {"VALOR", "0"}});
  fator->Ac_Salvar->trigger();
  EXPECT_EQ(Ultima(), "Informe o Valor");
  EXPECT_EQ(mensagens_.Messages().back().title, "Erro");

  auto despesa = Abrir<TFormCadDespesasNew>();
  Conn().ExecSQL("INSERT INTO DESPESAS (DESCRICAO, TIPO, GRUPO) VALUES ('ALUGUEL', 'Fixa', 'despesas')");
  Editar(*despesa, "DESCRICAO", "ALUGUEL");
  EXPECT_EQ(despesa->Lista("TIPO")->currentIndex(), -1);  // "Fixa" is no item
  EXPECT_EQ(despesa->Lista("GRUPO")->currentText(), "DESPESAS");
  despesa->Ac_Salvar->trigger();
  EXPECT_EQ(Ultima(), "Favor Preencher o Tipo");

  auto pagamento = Abrir<TFormCadTipos_pagNew>();
  pagamento->Ac_Incluir->trigger();
  Preencher(*pagamento, {{"DESCRICAO", "CARTAO"}});
  pagamento->Conta.Edit->setText("999");
  pagamento->EditContaExit();
  EXPECT_EQ(Ultima(), "Conta não encontrada.");
  EXPECT_TRUE(pagamento->Conta.Edit->text().isEmpty());
  pagamento->Ac_Salvar->trigger();
  EXPECT_TRUE(Valor("SELECT ID_CONTA FROM TIPOS_PAG").IsNull());

  // A payment form whose account is gone loads without it, quietly, and its save clears it.
  Conn().ExecSQL("UPDATE TIPOS_PAG SET ID_CONTA = 55");
  const std::size_t antes = mensagens_.Messages().size();
  Editar(*pagamento, "DESCRICAO", "CARTAO");
  EXPECT_EQ(mensagens_.Messages().size(), antes);
  EXPECT_TRUE(pagamento->Conta.Edit->text().isEmpty());
  pagamento->Ac_Salvar->trigger();
  EXPECT_TRUE(Valor("SELECT ID_CONTA FROM TIPOS_PAG").IsNull());
}

TEST_F(FormCadRegistrosTest, SavesLeaveTheColumnsTheScreensDoNotEdit) {
  Conn().ExecSQL("INSERT INTO GRUPOSGERAL (ID, DESCRICAO) VALUES (1, 'BEBIDAS'), (2, 'LANCHES')");
  Conn().ExecSQL("INSERT INTO GRUPOS (CODIGO, DESCRICAO, IMG, ID_PAI) VALUES (10, 'SUCOS', 'sucos.png', 1)");
  Conn().ExecSQL("INSERT INTO PLANO_CONTAS (CONTA, DESCRICAO, DATA_INCLUSAO, NIVEL) VALUES ('1.1', 'ATIVO', :D, 2)",
                 {{"D", rtl::TDateTime::EncodeDate(2020, 1, 2)}});
  Conn().ExecSQL("INSERT INTO TCFOP (CFOP, CDESCRICAO, BATIVO, TIPO) VALUES (5102, 'VENDA', 0, 'S')");
  Conn().ExecSQL("INSERT INTO CONTAS (DESCRICAO, SALDO, CONVENIO) VALUES ('BANCO', 1500, '77')");

  auto grupos = Abrir<TFormCadGruposGeralNew>();
  Editar(*grupos, "ID", 1);
  ASSERT_TRUE(grupos->Itens.pnlDados->isVisible());
  ASSERT_TRUE(grupos->Itens.Lista.Locate("CODIGO", {10}));
  grupos->EditDescSubGrupo->setText("SUCOS NATURAIS");
  grupos->btnPISClick();
  EXPECT_EQ(Valor("SELECT DESCRICAO || ' ' || IMG FROM GRUPOS WHERE CODIGO = 10").AsString(),
            "SUCOS NATURAIS sucos.png");
  // A transfer moves the sub-group only.
  testing_ui::ModalAnswerer respostas;
  respostas.On<core::TFormPesquisaPadrao>([](core::TFormPesquisaPadrao& d) {
    return d.dsPesquisa->DataSet()->Locate("ID", {2}) ? QDialog::Accepted : QDialog::Rejected;
  });
  grupos->btnICMSClick();
  EXPECT_EQ(Valor("SELECT ID_PAI FROM GRUPOS WHERE CODIGO = 10").AsInteger(), 2);
  EXPECT_TRUE(grupos->Itens.Lista.IsEmpty());
  grupos->EditDescSubGrupo->setText("REFRIGERANTES");
  grupos->btnIPIClick();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM GRUPOS WHERE ID_PAI = 1 AND IMG IS NULL"), 1);

  auto plano = Abrir<TFormCadPlanos_ContaNew>();
  Editar(*plano, "CONTA", "1.1");
  plano->Linha("DESCRICAO")->setText("ATIVO CIRCULANTE");
  plano->Ac_Salvar->trigger();
  EXPECT_EQ(Valor("SELECT NIVEL FROM PLANO_CONTAS").AsInteger(), 2);
  EXPECT_FALSE(Valor("SELECT DATA_INCLUSAO FROM PLANO_CONTAS").IsNull());

  auto cfop = Abrir<TFormCadCFOPNew>();
  Editar(*cfop, "CFOP", 5102);
  cfop->Ac_Salvar->trigger();
  EXPECT_EQ(Valor("SELECT BATIVO || TIPO FROM TCFOP").AsString(), "1S");

  auto contas = Abrir<TFormCadContasNew>();
  Editar(*contas, "DESCRICAO", "BANCO");
  contas->Linha("CONTA")->setText("5555");
  contas->Ac_Salvar->trigger();
  EXPECT_EQ(Valor("SELECT SALDO FROM CONTAS").AsFloat(), 1500);
  EXPECT_EQ(Valor("SELECT CONVENIO || CONTA FROM CONTAS").AsString(), "775555");

  // The search of CFOP codes by their first digits.
  Conn().ExecSQL("INSERT INTO TCFOP (CFOP, CDESCRICAO) VALUES (5405, 'ST'), (5401, 'ST PROPRIA'), (6102, 'FORA')");
  cfop->EditPesquisa->setText("54");
  cfop->btnPesquisa->click();
  EXPECT_EQ(cfop->SQLPesquisa.RecordCount(), 2);
}

// The accountant keeps the single-phase fuels: a code the ANP table lacks
// and an amount of zero are refused; January's new amount is typed over the
// old one with the day it applies from.
TEST_F(FormCadRegistrosTest, CombustiveisMonofasicosCorrigidosPeloContador) {
  Conn().ExecSQL("INSERT INTO COD_ANP_MONO (COD, PRODUTO, ICMS, UNIDADE, VIGENCIA_INICIO, NORMA) VALUES "
                 "('320102001', 'GASOLINA C COMUM', 1.57, 'LT', :D, 'Convênio ICMS 15/2023')",
                 {{"D", rtl::TDateTime::EncodeDate(2026, 1, 1)}});
  auto f = Abrir<TFormCadAnpMonoNew>();
  const auto digitar = [&f](const char* coluna, const char* texto) {
    QLineEdit* edit = f->Linha(coluna);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->setFocus();
    QTest::keyClicks(edit, texto);
  };
  f->Ac_Incluir->trigger();
  f->Ac_Salvar->trigger();
  EXPECT_EQ(Ultima(), "Favor Preencher o Código ANP");
  digitar("COD", "999999999");
  digitar("PRODUTO", "oleo diesel b s10");
  digitar("ICMS", "1,17");
  digitar("UNIDADE", "LT");
  f->Ac_Salvar->trigger();
  EXPECT_EQ(Ultima(), "Código ANP não Encontrado.");
  digitar("COD", "820101034");
  digitar("ICMS", "-1");
  f->Ac_Salvar->trigger();
  EXPECT_EQ(Ultima(), "O ICMS por unidade deve ser maior que zero.");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM COD_ANP_MONO"), 1) << "nothing saved while refused";
  digitar("ICMS", "1,17");
  f->Ac_Salvar->trigger();
  ASSERT_FALSE(f->Editando()) << Ultima();
  EXPECT_EQ(Valor("SELECT PRODUTO || ' ' || UNIDADE FROM COD_ANP_MONO WHERE COD = '820101034'").AsString(),
            "OLEO DIESEL B S10 LT");

  Editar(*f, "COD", "320102001");
  digitar("ICMS", "1,6234");
  digitar("VIGENCIA_INICIO", "01012027");
  f->Ac_Salvar->trigger();
  ASSERT_FALSE(f->Editando()) << Ultima();
  EXPECT_DOUBLE_EQ(Valor("SELECT ICMS FROM COD_ANP_MONO WHERE COD = '320102001'").AsFloat(), 1.6234);
  EXPECT_EQ(Valor("SELECT VIGENCIA_INICIO FROM COD_ANP_MONO WHERE COD = '320102001'").AsDateTime().ToIsoDate(),
            "2027-01-01");
  EXPECT_EQ(Valor("SELECT NORMA FROM COD_ANP_MONO WHERE COD = '320102001'").AsString(), "Convênio ICMS 15/2023");
}

TEST_F(FormCadRegistrosTest, KeyEditsNeverOrphanTheirReferences) {
  Conn().ExecSQL("INSERT INTO UNIDADES (UNIDADE, DESCRICAO) VALUES ('UN', 'UNIDADE'), ('PC', 'PECA')");
  Conn().ExecSQL("INSERT INTO PRODUTOS (DESCRICAO, UNIDADE) VALUES ('PARAFUSO', 'UN')");
  auto unidades = Abrir<TFormCadUnidadesNew>();
  Editar(*unidades, "UNIDADE", "UN");
  unidades->Linha("UNIDADE")->setText("UND");
  unidades->Ac_Salvar->trigger();
  EXPECT_NE(Ultima().find("Erro ao Editar Unidade "), std::string::npos);
  EXPECT_NE(Ultima().find("em uso"), std::string::npos);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM UNIDADES WHERE UNIDADE = 'UN'"), 1);
  unidades->Ac_Cancelar->trigger();
  Editar(*unidades, "UNIDADE", "PC");  // not in use: the code changes
  unidades->Linha("UNIDADE")->setText("PCA");
  unidades->Ac_Salvar->trigger();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM UNIDADES WHERE UNIDADE = 'PCA' AND DESCRICAO = 'PECA'"), 1);

  Conn().ExecSQL("INSERT INTO PLANO_CONTAS (CONTA, DESCRICAO) VALUES ('1.1', 'CAIXA'), ('1.2', 'BANCOS')");
  auto plano = Abrir<TFormCadPlanos_ContaNew>();
  Editar(*plano, "CONTA", "1.1");
  testing_ui::ModalAnswerer respostas;
  std::vector<QString> textos = {"0500", "0"};
  respostas.On<QInputDialog>([&textos](QInputDialog& d) {
    d.setTextValue(textos.front());
    textos.erase(textos.begin());
    return QDialog::Accepted;
  });
  plano->btnIPIClick();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PLANO_CONTAS_CONFIG WHERE CONTA = '1.1'"), 1);
  plano->Linha("CONTA")->setText("1.1.01");
  plano->Ac_Salvar->trigger();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PLANO_CONTAS_CONFIG WHERE CONTA = '1.1.01' AND BLOCO = '0500'"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PLANO_CONTAS WHERE CONTA = '1.1'"), 0);

  // A block and file type belong to one account only.
  Editar(*plano, "CONTA", "1.2");
  textos = {"0500", "0"};
  plano->btnIPIClick();
  EXPECT_EQ(Ultima(), "Configuração já cadastrada");
  textos = {"0500", "1"};
  plano->btnIPIClick();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PLANO_CONTAS_CONFIG WHERE CONTA = '1.2' AND TIPO_SPED = 1"), 1);
}

TEST_F(FormCadRegistrosTest, PriceTableItems) {
  Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, VALOR_VENDA) VALUES (1, 'GASOLINA', 6.19), (2, 'ETANOL', 4.29)");
  Conn().ExecSQL("INSERT INTO TABELA_PRECO (ID, DESCRICAO) VALUES (1, 'FROTA')");
  auto f = Abrir<TFormCadTabelaNew>();
  f->Ac_Incluir->trigger();
  EXPECT_FALSE(f->Itens.pnlDados->isVisible());  // products come after the table is saved
  f->Ac_Cancelar->trigger();
  Editar(*f, "ID", 1);
  testing_ui::ModalAnswerer respostas;
  respostas.On<core::TFormPesquisaPadrao>([](core::TFormPesquisaPadrao& d) {
    return d.dsPesquisa->DataSet()->Locate("ID", {1}) ? QDialog::Accepted : QDialog::Rejected;
  });
  f->btnIPIClick();
  ASSERT_EQ(f->Itens.Lista.RecordCount(), 1);
  EXPECT_EQ(Valor("SELECT TIPO || ' ' || PERCENTUAL FROM TABELA_PRECO_PROD").AsString().substr(0, 3), "P 0");
  EXPECT_EQ(Valor("SELECT VALOR FROM TABELA_PRECO_PROD").AsFloat(), 6.19);
  Conn().ExecSQL("UPDATE PRODUTOS SET VALOR_VENDA = 6.49 WHERE ID = 1");  // the table keeps its price
  EXPECT_EQ(Valor("SELECT VALOR FROM TABELA_PRECO_PROD").AsFloat(), 6.19);

  f->EditValTab->setText("9,000");
  f->EditPercentualTab->setText("10");
  Escolher(f->cbxTipo, "D");
  f->btnPISClick();
  EXPECT_EQ(Valor("SELECT TIPO FROM TABELA_PRECO_PROD").AsString(), "D");
  EXPECT_EQ(Valor("SELECT VALOR FROM TABELA_PRECO_PROD").AsFloat(), 9);
  EXPECT_EQ(Valor("SELECT PERCENTUAL FROM TABELA_PRECO_PROD").AsFloat(), 10);
  f->EditValTab->setText("0");
  f->btnPISClick();
  EXPECT_EQ(Ultima(), "Informe o Valor");

  mensagens_.Script({1});  // "NAO"
  f->btnICMSClick();
  EXPECT_EQ(Ultima(), "Deseja deletar o item GASOLINA?");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TABELA_PRECO_PROD"), 1);
  f->btnICMSClick();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TABELA_PRECO_PROD"), 0);
}

TEST_F(FormCadRegistrosTest, SpecSheetFields) {
  Conn().ExecSQL("INSERT INTO FICHA (ID, DESCRICAO) VALUES (1, 'ROUPAS'), (2, 'CALCADOS')");
  Conn().ExecSQL("INSERT INTO FICHA_ITEM (ID_FICHA, CAMPO, ORDEM) VALUES (2, 'COR', 1)");
  auto f = Abrir<TFormCadFichaNew>();
  Editar(*f, "ID", 1);
  f->EditCampo->setText("COR");
  f->btnIPIClick();
  EXPECT_EQ(Ultima(), "Informe o Nº de ordem");
  f->EditOrdem->setText("x");
  f->btnIPIClick();
  EXPECT_EQ(Ultima(), "Informe um número inteiro no Nº de ordem");
  f->EditOrdem->setText("1");
  f->btnIPIClick();
  ASSERT_EQ(f->Itens.Lista.RecordCount(), 1);
  f->EditCampo->setText("COR EXTERNA");
  f->btnPISClick();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM FICHA_ITEM WHERE ID_FICHA = 1 AND CAMPO = 'COR EXTERNA'"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM FICHA_ITEM WHERE ID_FICHA = 2 AND CAMPO = 'COR'"), 1);
  f->btnICMSClick();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM FICHA_ITEM"), 1);
}

TEST_F(FormCadRegistrosTest, SellersNeedAPasswordKeptAsAHash) {
  auto f = Abrir<TFormCadVendedorNew>();
  f->Ac_Incluir->trigger();
  EXPECT_FALSE(f->Cartoes.pnlDados->isVisible());
  f->Ac_Salvar->trigger();
  EXPECT_EQ(Ultima(), "Favor Preencher Nome");
  Preencher(*f, {{"NOME", "JOAO"}, {"CPF", "52998224725"}});
  f->Ac_Salvar->trigger();
  EXPECT_EQ(Ultima(), "Favor Preencher a Senha");
  // The password box lines up with the other boxes.
  QApplication::processEvents();
  EXPECT_EQ(f->EditSenha->mapTo(f.get(), QPoint(0, 0)).x(), f->Linha("NOME")->mapTo(f.get(), QPoint(0, 0)).x());
  EXPECT_EQ(f->EditSenha->mapTo(f.get(), QPoint(0, 0)).x(), f->Linha("EMAIL")->mapTo(f.get(), QPoint(0, 0)).x());
  f->EditSenha->setFocus();
  QTest::keyClicks(f->EditSenha, "abc123");
  f->Ac_Salvar->trigger();
  ASSERT_TRUE(f->UltimoID);
  const std::string hash = Valor("SELECT SENHA FROM VENDEDOR").AsString();
  EXPECT_TRUE(core::VerifyPassword("ABC123", hash));  // typed in upper case
  EXPECT_EQ(hash.find("ABC123"), std::string::npos);

  Conn().ExecSQL("UPDATE VENDEDOR SET RG = '1234567', ID_CONTRIBUINTE = 1");
  Editar(*f, "NOME", "JOAO");
  EXPECT_TRUE(f->EditSenha->text().isEmpty());  // never shown
  f->Linha("FONE1")->setText("4133334444");
  f->Ac_Salvar->trigger();
  EXPECT_EQ(Valor("SELECT SENHA FROM VENDEDOR").AsString(), hash);
  EXPECT_EQ(Valor("SELECT RG || '/' || ID_CONTRIBUINTE || '/' || FONE1 FROM VENDEDOR").AsString(),
            "1234567/1/4133334444");
}

TEST_F(FormCadRegistrosTest, OneActiveCardPerSellerAndPerNumber) {
  Conn().ExecSQL("INSERT INTO VENDEDOR (ID, NOME, SENHA) VALUES (1, 'ANA', 'h'), (2, 'BRUNO', 'h')");
  Conn().ExecSQL("INSERT INTO CARTAO_ID (ID_VENDEDOR, IDENTFID) VALUES (2, 'CARD-B'), (2, 'CARD-X')");
  Conn().ExecSQL("UPDATE CARTAO_ID SET DATA_CANC = :D, MOTIVO = 'PERDIDO' WHERE IDENTFID = 'CARD-X'",
                 {{"D", rtl::TDateTime::EncodeDate(2024, 1, 1)}});
  auto f = Abrir<TFormCadVendedorNew>();
  Editar(*f, "ID", 1);
  ASSERT_TRUE(f->Cartoes.pnlDados->isVisible());
  f->CartaoInserir();
  EXPECT_EQ(Ultima(), "Informe o Cartão");
  f->EditCartao->setText("CARD-B");
  f->CartaoInserir();
  EXPECT_EQ(Ultima(), "Cartão já cadastrado para o vendedor de ID 2");
  f->EditCartao->setText("CARD-X");  // cancelled elsewhere: free again
  f->CartaoInserir();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CARTAO_ID WHERE ID_VENDEDOR = 1 AND DATA_CANC IS NULL"), 1);
  f->EditCartao->setText("CARD-A2");
  f->CartaoInserir();
  EXPECT_EQ(Ultima(),
            "Já existe cartão cadastrado para esse vendedor, cancele o cartão antigo para inserir um novo");

  // Editing checks the new number like an insert.
  ASSERT_TRUE(f->Cartoes.Lista.Locate("Cartao", {"CARD-X"}));
  f->EditCartao->setText("CARD-B");
  f->CartaoEditar();
  EXPECT_EQ(Ultima(), "Cartão já cadastrado para o vendedor de ID 2");
  f->EditCartao->setText("CARD-A");
  f->CartaoEditar();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CARTAO_ID WHERE ID_VENDEDOR = 1 AND IDENTFID = 'CARD-A'"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CARTAO_ID WHERE ID_VENDEDOR = 2 AND IDENTFID = 'CARD-X'"), 1);

  // A cancel needs its reason; a cancelled card is no longer edited.
  testing_ui::ModalAnswerer respostas;
  bool confirma = false;
  respostas.On<QInputDialog>([&confirma](QInputDialog& d) {
    d.setTextValue("quebrado");
    return confirma ? QDialog::Accepted : QDialog::Rejected;
  });
  ASSERT_TRUE(f->Cartoes.Lista.Locate("Cartao", {"CARD-A"}));
  f->CartaoCancelar();
  EXPECT_EQ(Ultima(), "Preencha o motivo do cancelamento");
  confirma = true;
  f->CartaoCancelar();
  EXPECT_EQ(Valor("SELECT MOTIVO FROM CARTAO_ID WHERE IDENTFID = 'CARD-A'").AsString(), "QUEBRADO");
  ASSERT_TRUE(f->Cartoes.Lista.Locate("Cartao", {"CARD-A"}));
  f->CartaoEditar();
  EXPECT_EQ(Ultima(), "Cartão já cancelado não pode ser editado");
  f->CartaoCancelar();
  EXPECT_EQ(Ultima(), "Cartão já cancelado");
  f->EditCartao->setText("CARD-N");
  f->CartaoInserir();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CARTAO_ID WHERE ID_VENDEDOR = 1 AND DATA_CANC IS NULL"), 1);
}

TEST_F(FormCadRegistrosTest, CardBrandsAreKeptThroughTheAuditedTable) {
  TFormCadBandeiras f(Dm(), Cad());
  f.show();
  f.Incluir();
  f.EditDescricao->setText("VISA");  // ID 0: the new row is dropped
  f.BitBtn1Click();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_BANDEIRA"), 0);
  EXPECT_EQ(f.result(), QDialog::Accepted);

  f.Incluir();
  f.EditID->setText("7");
  f.EditDescricao->setText("MASTER");
  f.EditPrazo->setText("30");
  f.EditTaxa->setText("2,5");
  f.BitBtn1Click();
  EXPECT_EQ(Valor("SELECT DESCRICAO || ' ' || PRAZO FROM CF_BANDEIRA WHERE ID = 7").AsString(), "MASTER 30");
  EXPECT_EQ(Valor("SELECT TAXA FROM CF_BANDEIRA WHERE ID = 7").AsFloat(), 2.5);
  EXPECT_GT(CountAudit("TABELA = 'CF_BANDEIRA' AND CHAVE = 'ID: 7'"), 0);

  // A repeated ID is refused by the database and nothing changes.
  f.Incluir();
  f.EditID->setText("7");
  f.EditDescricao->setText("OUTRA");
  f.BitBtn1Click();
  EXPECT_EQ(mensagens_.Messages().back().title, "Erro");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_BANDEIRA"), 1);
}

// A record without a date shows an empty date editor, never the zero date
// (30/12/1899); an editor left empty or holding no real date saves no date.
TEST(EditoresCadastroTest, NoDateIsAnEmptyDateEditor) {
  testing_ui::App();
  QWidget tela;
  QLineEdit* data = NovaData(&tela);
  struct Caso {
    rtl::Variant valor;
    const char* digitos;  // what the editor shows, without the mask's slashes
  };
  for (const Caso& caso : {Caso{rtl::TDateTime::EncodeDate(2026, 12, 17), "17122026"}, Caso{rtl::Variant(), ""},
                           Caso{rtl::TDateTime(), ""}}) {
    data->setText(QStringLiteral("01/01/2020"));
    PorData(data, caso.valor);
    EXPECT_EQ(data->text().remove(QLatin1Char('/')).trimmed().toStdString(), caso.digitos) << caso.digitos;
    if (*caso.digitos)
      EXPECT_EQ(DataDe(data), caso.valor);
    else
      EXPECT_TRUE(DataDe(data).IsNull()) << "an empty editor saves no date";
  }
  for (const char* texto : {"", "  /  /    ", "31/02/2026"}) {
    data->setText(QString::fromUtf8(texto));
    EXPECT_TRUE(DataDe(data).IsNull()) << texto;
  }
}

}  // namespace
