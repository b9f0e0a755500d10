// A registration screen on a terminal whose PostgreSQL server hangs while
// the user saves (the server machine frozen; a cable pulled or a switch
// down leave the same silence): within seconds the user reads that the
// connection was lost and what that means for the save, the typed values
// stay on the screen, and once the server goes on the same keys save.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "core/dm.h"
#include "platform/db/MigrationRunner.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/FormCadRegistros.h"
#include "tests/TestSupport.h"
#include "tests/db/ClusterTeste.h"
#include "tests/ui/ScreenTest.h"

namespace {

using Relogio = std::chrono::steady_clock;

class ServidorTravado : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("TRUMO_TEST_PG")) GTEST_SKIP() << "a PostgreSQL test (TRUMO_TEST_PG)";
    testing_ui::App();
    cluster_ = std::make_unique<testing_support::TClusterTeste>();
    db::TConnection servidor(cluster_->Params());
    servidor.Open();
    servidor.ExecSQL("CREATE DATABASE trumo");
    db::ConnectionParams base = cluster_->Params();
    base.Database = "trumo";
    dm_ = std::make_unique<core::Tdm>();
    dm_->vCaminho = pasta_.Path().string();
    dm_->Conexao.SetParams(base);
    dm_->Conexao.Open();
    db::BringUpToDate(dm_->Conexao, db::DefaultSchemaFolder(), db::TSchemaSet::Main);
    dm_->RESTDataBase.Open("", 0, "", "");
    dm_->FNomeUsuario = "SUPERVISOR";
    dm_->LerDataHoje();
    dm_->Conexao.ExecSQL("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL, UF, REGIME) VALUES (1, 'POSTO', 'PR', 1)");
    cad_ = std::make_unique<registrations::TdmCadastros>(*dm_);
    cad_->DataModuleCreate();
  }
  void TearDown() override {
    cad_.reset();
    dm_.reset();
  }

  // Ctrl+S with the server hung from the key on; the server goes on when
  // the save has ended, or after 40 s whatever happens. How long the save
  // held the screen.
  Relogio::duration SalvarComOServidorTravado(QWidget& tela) {
    cluster_->Congelar();
    std::promise<void> salvou;
    std::thread soltar([this, esperar = salvou.get_future()] {
      esperar.wait_for(std::chrono::seconds(40));
      cluster_->Descongelar();
    });
    const auto inicio = Relogio::now();
    QTest::keyClick(&tela, Qt::Key_S, Qt::ControlModifier);
    const auto espera = Relogio::now() - inicio;
    salvou.set_value();
    soltar.join();
    return espera;
  }

  static void Digitar(QLineEdit* campo, const QString& texto) {
    campo->setFocus();
    campo->selectAll();
    QTest::keyClick(campo, Qt::Key_Backspace);
    QTest::keyClicks(campo, texto);
  }

  long long Contar(const std::string& sql) { return dm_->Conexao.ExecScalar(sql).AsInteger(); }

  testing_support::TempDir pasta_;
  std::unique_ptr<testing_support::TClusterTeste> cluster_;
  std::unique_ptr<core::Tdm> dm_;
  std::unique_ptr<registrations::TdmCadastros> cad_;
};

TEST_F(ServidorTravado, OCadastroDizEmSegundosQueAConexaoCaiuEOQueFoiSalvo) {
  testing_ui::MessageRecorder mensagens;
  registrations::TFormCadUnidadesNew tela(*dm_, *cad_);
  tela.show();
  tela.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
  QTest::keyClick(&tela, Qt::Key_F2);
  Digitar(tela.Linha("UNIDADE"), "UN");
  Digitar(tela.Linha("DESCRICAO"), "UNIDADE");
  QTest::keyClick(&tela, Qt::Key_S, Qt::ControlModifier);
  ASSERT_FALSE(tela.Editando()) << testing::PrintToString(mensagens.Texts());

  // An edit: saved in a unit of work, which the server undoes.
  QTest::keyClick(&tela, Qt::Key_F4);
  ASSERT_TRUE(tela.Editando());
  Digitar(tela.Linha("DESCRICAO"), "UNIDADE AVULSA");
  EXPECT_LT(SalvarComOServidorTravado(tela), std::chrono::seconds(15));
  ASSERT_EQ(mensagens.Texts().size(), 1u);
  const std::string perdida = mensagens.Texts().back();
  EXPECT_NE(perdida.find("A conexão com o servidor da base de dados foi perdida"), std::string::npos) << perdida;
  EXPECT_NE(perdida.find("nada do que ela gravava foi salvo"), std::string::npos) << perdida;
  EXPECT_TRUE(tela.Editando());
  EXPECT_EQ(tela.Linha("DESCRICAO")->text(), "UNIDADE AVULSA");
  QTest::keyClick(&tela, Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(tela.Editando()) << testing::PrintToString(mensagens.Texts());
  EXPECT_EQ(dm_->Conexao.ExecScalar("SELECT DESCRICAO FROM UNIDADES WHERE UNIDADE = 'UN'").AsString(),
            "UNIDADE AVULSA");

  // A new unit: one statement of its own, which the server had taken.
  QTest::keyClick(&tela, Qt::Key_F2);
  Digitar(tela.Linha("UNIDADE"), "CX");
  Digitar(tela.Linha("DESCRICAO"), "CAIXA");
  EXPECT_LT(SalvarComOServidorTravado(tela), std::chrono::seconds(15));
  ASSERT_EQ(mensagens.Texts().size(), 2u);
  const std::string semResposta = mensagens.Texts().back();
  EXPECT_NE(semResposta.find("não é possível saber se a operação foi salva"), std::string::npos) << semResposta;
  EXPECT_NE(semResposta.find("confira se ela está gravada antes de repeti-la"), std::string::npos) << semResposta;
  EXPECT_TRUE(tela.Editando());
  EXPECT_EQ(tela.Linha("UNIDADE")->text(), "CX");
  for (int i = 0; i < 100 && Contar("SELECT COUNT(*) FROM UNIDADES WHERE UNIDADE = 'CX'") == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM UNIDADES WHERE UNIDADE = 'CX'"), 1);
}

}  // namespace
