// A station's first day on a fresh installation, through the screens only:
// the data folder made as --init-embedded makes it, the company, a seller,
// a shop item and a fuel registered, the shift opened at the order desk, two
// orders sold and closed (split tenders with change; a credit sale to a new
// customer) and the desk's cashier report read back from its PDF; then the
// stock the day left.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/MenuScreens.h"
#include "cashier/screens/FormRelCaixaPedidos.h"
#include "core/EmbeddedSetup.h"
#include "core/FormAlias.h"
#include "core/FormLogin.h"
#include "core/FormParametros.h"
#include "core/FormPesquisaPadrao.h"
#include "core/dm.h"
#include "core/frmFiltroRelatorio.h"
#include "core/screens/FormCadEmpresa.h"
#include "core/InstallationSettings.h"
#include "core/screens/EditorSegredo.h"
#include "finance/expenses/dmdespesas.h"
#include "fuel/DMLMC.h"
#include "invoicing/FormConsultaNFe.h"
#include "invoicing/dmNFE.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "platform/db/MigrationRunner.h"
#include "platform/db/Query.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/FormCadClassFiscalNew.h"
#include "registrations/screens/FormCadClienteNew.h"
#include "registrations/screens/FormCadProdutoNew.h"
#include "registrations/screens/FormCadVendedorNew.h"
#include "sales/screens/FormChequePedido.h"
#include "sales/dmpedido.h"
#include "sales/screens/FormConfirmaPedido.h"
#include "sales/screens/FormConsultaPedido.h"
#include "sales/screens/FormNovoPedido.h"
#include "sales/screens/FormSenhaPedido.h"
#include "platform/rtl/SystemInfo.h"
#include "platform/ui/DataSetModel.h"
#include "taxfiles/screens/FormArqFiscais.h"
#include "tests/TestSupport.h"
#include "tests/certificados/CertificadosTeste.h"
#include "tests/sefaz/ServidorSefaz.h"
#include "tests/sped/SpedFileCheck.h"
#include "tests/ui/ScreenTest.h"

namespace {

constexpr const char* kSenhaAdmin = "primeiro-dia";
// The company of the test certificate, in São Paulo.
constexpr const char* kCnpjEmpresa = "11222333000181";

// The installation and the program's modules, opened as the program opens
// them; the screens come from the program's own menu table.
class PrimeiroDia : public ::testing::Test {
protected:
  void SetUp() override {
    testing_ui::App();
    const char* antiga = std::getenv("TRUMO_HOME");
    if (antiga) homeAntiga_ = antiga;
    tinhaHome_ = antiga != nullptr;
    ::setenv("TRUMO_HOME", pasta_.Path().c_str(), 1);
    ResponderEntradas();
  }
  void TearDown() override {
    sales::dmpedido = nullptr;
    pedido_.reset();
    finance::dmdespesas = nullptr;
    despesas_.reset();
    invoicing::dmNFE = nullptr;
    notas_.reset();
    registrations::dmCadastros = nullptr;
    cadastros_.reset();
    fuel::DMLMC = nullptr;
    livro_.reset();
    core::dm = nullptr;
    dm_.reset();
    if (tinhaHome_) ::setenv("TRUMO_HOME", homeAntiga_.c_str(), 1);
    else ::unsetenv("TRUMO_HOME");
  }

  // Each input box takes the next scripted text; with none left, its own proposal.
  void ResponderEntradas() {
    respostas_.On<QInputDialog>([this](QInputDialog& caixa) {
      perguntas_.push_back(caixa.labelText().toStdString());
      if (textos_.empty()) return static_cast<int>(QDialog::Accepted);
      caixa.setTextValue(QString::fromStdString(textos_.front()));
      textos_.pop_front();
      return static_cast<int>(QDialog::Accepted);
    });
  }

  // --init-embedded, then the program's start: the profile chosen on its
  // panel, the modules in their start-up order, the administrator's login.
  void Instalar() {
    const core::EmbeddedSetup setup = core::EmbeddedSetup::Create(db::DefaultSchemaFolder(), kSenhaAdmin);
    ASSERT_TRUE(setup.AdministratorCreated);
    testing_ui::ModalAnswerer perfil;
    perfil.On<core::TFormAlias>([](core::TFormAlias& tela) {
      for (QPushButton* painel : tela.Paineis)
        if (painel->text().toStdString() == core::EmbeddedSetup::kEmpresa) painel->click();
      return tela.result();
    });
    dm_ = std::make_unique<core::Tdm>();
    core::dm = dm_.get();
    dm_->DataModuleCreate();
    ASSERT_TRUE(dm_->FConfirma);
    ASSERT_FALSE(dm_->TerminationRequested());
    livro_ = std::make_unique<fuel::TDMLMC>(*dm_);
    fuel::DMLMC = livro_.get();
    livro_->DataModuleCreate();
    cadastros_ = std::make_unique<registrations::TdmCadastros>(*dm_);
    registrations::dmCadastros = cadastros_.get();
    cadastros_->DataModuleCreate();
    notas_ = std::make_unique<invoicing::TdmNFE>(*dm_, *cadastros_);
    invoicing::dmNFE = notas_.get();
    notas_->DecifrarSegredo = [](const std::string& guardado) {
      return core::InstallationSettings::Current().ProfileCipher().Decrypt(guardado);
    };
    notas_->DataModuleCreate();
    pedido_ = std::make_unique<sales::Tdmpedido>(*dm_);
    sales::dmpedido = pedido_.get();
    pedido_->DataModuleCreate();
    despesas_ = std::make_unique<finance::Tdmdespesas>(*dm_);
    finance::dmdespesas = despesas_.get();
    despesas_->DataModuleCreate();
    telas_ = MenuServices(*dm_).Telas;

    core::TFormLogin login(*dm_);
    login.Esperar = [](std::chrono::milliseconds) {};
    login.show();
    login.edtUsuario->setText(core::EmbeddedSetup::kAdministrador);
    login.edtSenha->setText(kSenhaAdmin);
    login.btnEntrarClick();
    ASSERT_EQ(login.result(), QDialog::Accepted) << Mensagens();
    // What the menu takes from the login.
    dm_->FIDUsuario = static_cast<int>(login.sqlUsuario.FieldByName("ID").AsInteger());
    dm_->FNomeUsuario = login.sqlUsuario.FieldByName("NOMEUSUARIO").AsString();
    dm_->FEmpresa = login.vIDEmpresa;
    dm_->xPerfil = static_cast<int>(login.sqlUsuario.FieldByName("ID_PERFIL").AsInteger());
    ASSERT_GT(dm_->FIDUsuario, 0);
  }

  // The screen of a menu action, shown.
  template <class Tela> std::unique_ptr<Tela> Abrir(const std::string& acao) {
    auto tela = telas_.at(acao)(nullptr);
    auto* tipada = dynamic_cast<Tela*>(tela.get());
    EXPECT_NE(tipada, nullptr) << acao;
    if (!tipada) return nullptr;
    tela.release();
    std::unique_ptr<Tela> aberta(tipada);
    aberta->show();
    aberta->activateWindow();
    (void)QTest::qWaitForWindowActive(aberta.get());
    QApplication::processEvents();
    return aberta;
  }

  static void Escolher(QComboBox* lista, const QString& inicio) {
    ASSERT_NE(lista, nullptr);
    for (int i = 0; i < lista->count(); ++i)
      if (lista->itemText(i).startsWith(inicio)) return lista->setCurrentIndex(i);
    FAIL() << "no item " << inicio.toStdString();
  }

  std::string Mensagens() const {
    std::string todas;
    for (const std::string& m : mensagens_.Texts()) todas += m + "\n";
    return todas;
  }
  rtl::Variant Valor(const std::string& sql, const db::TParamValues& params = {}) {
    return dm_->Conexao.ExecScalar(sql, params);
  }

  // ---- the registrations

  void CadastrarEmpresa() {
    auto tela = Abrir<core::TFormCadEmpresa>("actEmpresa");
    ASSERT_TRUE(tela);
    tela->Ac_Editar->trigger();
    ASSERT_TRUE(tela->Editando()) << Mensagens();
    const auto linha = [&](const char* coluna) { return qobject_cast<QLineEdit*>(tela->Editor(coluna)); };
    for (auto [coluna, valor] :
         {std::pair{"RAZAOSOCIAL", "AUTO POSTO PRIMEIRO DIA LTDA"}, {"NOMEFANTASIA", "POSTO PRIMEIRO DIA"},
          {"IE", "110042490114"}, {"ENDERECO", "AVENIDA PAULISTA"}, {"NUMERO", "1000"}, {"BAIRRO", "BELA VISTA"},
          {"CIDADE", "SAO PAULO"}, {"UF", "SP"}, {"CODMUN", "3550308"}, {"CEP", "01310100"}}) {
      QLineEdit* editor = linha(coluna);
      ASSERT_NE(editor, nullptr) << coluna;
      editor->setText(QString::fromUtf8(valor));
    }
    tela->EditCNPJ->setText(kCnpjEmpresa);
    auto* ramo = qobject_cast<QComboBox*>(tela->Editor("RAMO"));
    ASSERT_NE(ramo, nullptr);
    ramo->setCurrentIndex(ramo->findText(QStringLiteral("Posto de Combustível")));
    tela->Ac_Salvar->trigger();
    EXPECT_FALSE(tela->Editando()) << Mensagens();
    EXPECT_EQ(Valor("SELECT CNPJ FROM CONTRIBUINTE WHERE ID = 1").AsString(), kCnpjEmpresa);
  }

  void CadastrarVendedor() {
    auto tela = Abrir<registrations::TFormCadVendedorNew>("actVendedores");
    ASSERT_TRUE(tela);
    tela->Ac_Incluir->trigger();
    tela->Linha("NOME")->setText("CARLOS FRENTISTA");
    tela->EditSenha->setText("1234");
    tela->Ac_Salvar->trigger();
    EXPECT_FALSE(tela->Editando()) << Mensagens();
    vendedor_ = Valor("SELECT ID FROM VENDEDOR WHERE NOME = 'CARLOS FRENTISTA'").AsInteger();
    ASSERT_GT(vendedor_, 0) << Mensagens();
  }

  // The tax classification every product of the shop takes.
  void CadastrarClassificacao() {
    auto tela = Abrir<registrations::TFormCadClassFiscalNew>("actClassificacaoFiscal");
    ASSERT_TRUE(tela);
    tela->Ac_Incluir->trigger();
    tela->Linha("DESCRICAO")->setText("TRIBUTADO 18");
    Escolher(tela->Lista("ICMS_ORIG"), "0");
    Escolher(tela->Lista("ICMS_CST"), "00");
    Escolher(tela->Lista("IPI_CST"), "99");
    tela->Linha("IPI_CODENQ")->setText("999");
    Escolher(tela->Lista("PIS_CST"), "01");
    Escolher(tela->Lista("COFINS_CST"), "01");
    Escolher(tela->Lista("SIMPLES_CSOSN"), "102");
    tela->Linha("ICMS_ALIQ")->setText("18,00");
    tela->Ac_Salvar->trigger();
    EXPECT_FALSE(tela->Editando()) << Mensagens();
    classificacao_ = Valor("SELECT ID FROM PRODUTOS_CLASSFISC WHERE DESCRICAO = 'TRIBUTADO 18'").AsInteger();
    ASSERT_GT(classificacao_, 0) << Mensagens();
  }

  struct TProduto {
    int Tipo;  // index of "Tipo"
    const char *Descricao, *Unidade, *Cfop, *Ncm, *Cest, *Anp, *Preco, *Estoque;
  };
  long long CadastrarProduto(const TProduto& p) {
    auto tela = Abrir<registrations::TFormCadProdutoNew>("actProdutos");
    EXPECT_TRUE(tela);
    if (!tela) return 0;
    tela->Ac_Incluir->trigger();
    tela->cbxTipo->setCurrentIndex(p.Tipo);
    tela->EditDescricao->setText(p.Descricao);
    tela->cbxEstoqueEnt->setCurrentIndex(0);
    tela->Unidade.Edit->setText(p.Unidade);
    tela->ClassFisc.Edit->setText(QString::number(classificacao_));
    tela->SairDoCodigo(tela->ClassFisc);
    tela->cbxTipoItem->setCurrentIndex(0);
    tela->CFOP.Edit->setText(p.Cfop);
    tela->NCM.Edit->setText(p.Ncm);
    tela->CEST.Edit->setText(p.Cest);
    if (*p.Anp) tela->CodANP.Edit->setText(p.Anp);
    tela->EditPrecoVenda->setText(p.Preco);
    tela->EditEstoque->setText(p.Estoque);
    tela->Ac_Salvar->trigger();
    EXPECT_TRUE(tela->UltimoID.has_value()) << p.Descricao << "\n" << Mensagens();
    return tela->UltimoID.value_or(0);
  }

  // The desk's closing and shift commands switched on in "Parâmetros".
  void LigarCaixaNoPedido() {
    core::TFormParametros tela(*dm_);
    tela.show();
    for (const char* chave : {"CAIXATURNOPV", "FECHACONTA"}) {
      auto* caixa = tela.findChild<QCheckBox*>(chave);
      ASSERT_NE(caixa, nullptr) << chave;
      caixa->setChecked(true);
    }
    tela.btnConferencia->click();
  }

  // ---- the desk

  // Launches an order in the item entry: the seller, the lines typed by
  // code with their quantities, and what `antes` does before the save.
  void Lancar(sales::TFormConsultaPedido& desk, const std::vector<std::pair<long long, std::string>>& linhas,
              const std::function<void(sales::TFormNovoPedido&)>& antes = {},
              const std::function<void(testing_ui::ModalAnswerer&)>& outrasTelas = {}) {
    testing_ui::ModalAnswerer entrada;
    ResponderEntradasEm(entrada);
    if (outrasTelas) outrasTelas(entrada);
    entrada.On<sales::TFormSenhaPedido>([](sales::TFormSenhaPedido& senha) {
      senha.Password->setText("1234");
      return static_cast<int>(QDialog::Accepted);
    });
    entrada.On<sales::TFormNovoPedido>([&](sales::TFormNovoPedido& tela) {
      tela.show();
      tela.activateWindow();
      QApplication::processEvents();
      tela.EditVendedor->setText(QString::number(vendedor_));
      tela.EditVendedorExit();
      for (const auto& [produto, quantidade] : linhas) {
        textos_.push_back(quantidade);
        tela.editBarras->setFocus();
        tela.editBarras->setText(QString::number(produto));
        tela.editBarrasChange();
        QChar enter(13);
        tela.FormKeyPress(enter);
      }
      if (antes) antes(tela);
      const bool salvo = tela.btnOKClick();
      EXPECT_TRUE(salvo) << Mensagens();
      tela.hide();
      return tela.result();
    });
    desk.acLancamento->trigger();
  }
  void ResponderEntradasEm(testing_ui::ModalAnswerer& respostas) {
    respostas.On<QInputDialog>([this](QInputDialog& caixa) {
      perguntas_.push_back(caixa.labelText().toStdString());
      if (textos_.empty()) return static_cast<int>(QDialog::Accepted);
      caixa.setTextValue(QString::fromStdString(textos_.front()));
      textos_.pop_front();
      return static_cast<int>(QDialog::Accepted);
    });
  }

  // The order last saved, selected on the desk.
  void Selecionar(sales::TFormConsultaPedido& desk, long long id) {
    desk.chkFechados->setChecked(!Valor("SELECT DATA_PAG FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = 'P'",
                                        {{"ID", id}}).IsNull());
    desk.Pesquisar();
    ASSERT_TRUE(pedido_->sqlPedido.Locate("ID", {rtl::Variant(id)})) << id;
  }
  long long UltimoPedido() { return Valor("SELECT MAX(ID) FROM QX_PEDIDO WHERE TIPO_PEDIDO = 'P'").AsInteger(); }

  testing_support::TempDir pasta_;
  std::string homeAntiga_;
  bool tinhaHome_ = false;
  testing_ui::MessageRecorder mensagens_;
  testing_ui::ModalAnswerer respostas_;
  std::deque<std::string> textos_;
  std::vector<std::string> perguntas_;
  std::unique_ptr<core::Tdm> dm_;
  std::unique_ptr<fuel::TDMLMC> livro_;
  std::unique_ptr<registrations::TdmCadastros> cadastros_;
  std::unique_ptr<invoicing::TdmNFE> notas_;
  std::unique_ptr<sales::Tdmpedido> pedido_;
  std::unique_ptr<finance::Tdmdespesas> despesas_;
  std::map<std::string, core::TCriarTela> telas_;
  long long vendedor_ = 0, classificacao_ = 0, cliente_ = 0;
};

TEST_F(PrimeiroDia, FromAnEmptyDataFolderToTheDaysStock) {
  ASSERT_NO_FATAL_FAILURE(Instalar());

  // ---- registrations, on the loaded official tables
  ASSERT_NO_FATAL_FAILURE(CadastrarEmpresa());
  ASSERT_NO_FATAL_FAILURE(CadastrarVendedor());
  ASSERT_NO_FATAL_FAILURE(CadastrarClassificacao());
  const long long refrigerante =
      CadastrarProduto({1, "REFRIGERANTE COLA LATA 350ML", "UN", "5102", "22021000", "0301100", "", "5,50", "48"});
  const long long gasolina =
      CadastrarProduto({2, "GASOLINA C COMUM", "LT", "5656", "27101259", "0600201", "320102001", "6,19", "0"});
  ASSERT_GT(refrigerante, 0);
  ASSERT_GT(gasolina, 0);
  ASSERT_NO_FATAL_FAILURE(LigarCaixaNoPedido());

  // ---- the shift at the desk
  auto desk = Abrir<sales::TFormConsultaPedido>("actPreVenda");
  ASSERT_TRUE(desk);
  ASSERT_TRUE(desk->lblAbrirCaixa->isVisibleTo(desk.get())) << "the shift commands after the parameter";
  textos_ = {"100,00"};
  bool tratada = false;
  desk->FormKeyDown(114, Qt::NoModifier, tratada);  // F3
  const long long caixa = dm_->GetCaixaAbertoDia(dm_->FIDUsuario);
  ASSERT_GT(caixa, 0) << Mensagens();
  EXPECT_EQ(Valor("SELECT SALDO_INICIAL FROM CAIXA WHERE ID = :ID", {{"ID", caixa}}).AsCurrency(),
            rtl::Currency::FromDouble(100));

  // First order: two cans and 20,5 L, paid 30,00 by card and 120,00 in cash.
  ASSERT_NO_FATAL_FAILURE(Lancar(*desk, {{refrigerante, "2"}, {gasolina, "20,5"}}));
  const long long avista = UltimoPedido();
  ASSERT_GT(avista, 0);
  // 2 x 5,50 + 20,5 x 6,19 = 11,00 + 126,90 (126,895 in cents)
  EXPECT_EQ(Valor("SELECT SUM(TOTAL) FROM QX_PEDIDO_ITEM WHERE ID = :ID AND TIPO_PEDIDO = 'P'", {{"ID", avista}}).AsCurrency(),
            rtl::Currency::FromDouble(137.90));
  std::string troco;
  {
    testing_ui::ModalAnswerer fechamento;
    ResponderEntradasEm(fechamento);
    fechamento.On<sales::TFormBandeira>([](sales::TFormBandeira& b) {
      EXPECT_FALSE(b.Botoes.empty()) << "card brands on a new installation";
      if (!b.Botoes.empty()) b.Botoes.front()->click();
      return b.result();
    });
    fechamento.On<sales::TFormTroco>([&troco](sales::TFormTroco& t) {
      troco = t.LabelTroco->text().toStdString();
      return static_cast<int>(QDialog::Accepted);
    });
    fechamento.On<sales::TFormConfirmaPedido>([](sales::TFormConfirmaPedido& tela) {
      tela.show();
      QApplication::processEvents();
      EXPECT_EQ(tela.LabelTotalBruto->text().toStdString(), "137,90");
      tela.ValorPag->setText("30,00");
      tela.btnCartaoClick();
      EXPECT_EQ(tela.TotalRestante->text().toStdString(), "107,90");
      tela.ValorPag->setText("120,00");
      tela.btnDinClick();
      return tela.result();
    });
    ASSERT_NO_FATAL_FAILURE(Selecionar(*desk, avista));
    desk->acFecharConta->trigger();
  }
  EXPECT_EQ(troco, "TROCO: 12,10");
  EXPECT_FALSE(Valor("SELECT DATA_PAG FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = 'P'", {{"ID", avista}}).IsNull())
      << Mensagens();
  EXPECT_FALSE(mensagens_.Saw("FALTA -0,01"));

  // Second order: a credit sale to a customer registered from the entry.
  {
    const auto cadastro = [this](testing_ui::ModalAnswerer& respostas) {
    respostas.On<registrations::TFormCadClienteNew>([this](registrations::TFormCadClienteNew& tela) {
      tela.show();
      EXPECT_EQ(tela.Linha("CPF_CNPJ")->text().toStdString(), "52998224725");
      tela.Linha("RAZAOSOCIAL")->setText("MARIA CLIENTE A PRAZO");
      for (auto [coluna, valor] : {std::pair{"CEP", "01001000"}, {"ENDERECO", "RUA DIREITA"}, {"NUMERO", "10"},
                                   {"BAIRRO", "SE"}, {"CIDADE", "SAO PAULO"}, {"UF", "SP"}, {"CODMUN", "3550308"}})
        tela.Linha(coluna)->setText(valor);
      tela.Ac_Salvar->trigger();
      QApplication::processEvents();
      EXPECT_FALSE(tela.Editando()) << Mensagens();
      return tela.result();
    });
    };
    ASSERT_NO_FATAL_FAILURE(Lancar(
        *desk, {{refrigerante, "3"}, {gasolina, "10"}},
        [this](sales::TFormNovoPedido& tela) {
          textos_.push_front("529.982.247-25");
          tela.btnCadastrarClienteClick();
          EXPECT_EQ(tela.NomeCliente->text().toStdString(), "MARIA CLIENTE A PRAZO") << Mensagens();
        },
        cadastro));
  }
  const long long aprazo = UltimoPedido();
  ASSERT_NE(aprazo, avista);
  cliente_ = Valor("SELECT ID FROM CLIENTES WHERE CPF_CNPJ = '52998224725'").AsInteger();
  ASSERT_GT(cliente_, 0);
  {
    testing_ui::ModalAnswerer fechamento;
    ResponderEntradasEm(fechamento);
    fechamento.On<sales::TFormConfirmaPedido>([this](sales::TFormConfirmaPedido& tela) {
      tela.show();
      QApplication::processEvents();
      // 3 x 5,50 + 10 x 6,19
      EXPECT_EQ(tela.LabelTotalBruto->text().toStdString(), "78,40");
      textos_ = {"15/01/2027"};
      mensagens_.Script({0});
      tela.btnValeClick();
      return tela.result();
    });
    ASSERT_NO_FATAL_FAILURE(Selecionar(*desk, aprazo));
    desk->acFecharConta->trigger();
  }
  EXPECT_FALSE(Valor("SELECT DATA_PAG FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = 'P'", {{"ID", aprazo}}).IsNull())
      << Mensagens();
  EXPECT_EQ(Valor("SELECT NVALOR FROM TNOTADUPLICATA WHERE VALE = :V", {{"V", "PED." + std::to_string(aprazo)}})
                .AsCurrency(),
            rtl::Currency::FromDouble(78.40));
  EXPECT_EQ(Valor("SELECT FK_CLIENTE FROM TNOTADUPLICATA WHERE VALE = :V", {{"V", "PED." + std::to_string(aprazo)}})
                .AsInteger(),
            cliente_);

  // The desk's cashier report, exported to PDF and read back.
  {
    std::vector<std::string> abertos;
    core::TfrmFiltroRelatorio::AbrirArquivo = [&abertos](const std::string& a) { abertos.push_back(a); };
    testing_ui::ModalAnswerer relatorio;
    relatorio.On<cashier::TFormRelCaixaPedidos>([&](cashier::TFormRelCaixaPedidos& tela) {
      tela.show();
      tela.EditCaixa->setText(QString::number(caixa));
      tela.btnExportarPDF->click();
      return static_cast<int>(QDialog::Accepted);
    });
    desk->acRelaixas->trigger();
    core::TfrmFiltroRelatorio::AbrirArquivo = nullptr;
    ASSERT_EQ(abertos.size(), 1u) << Mensagens();
    const std::string texto = testing_support::PdfText(abertos.front());
    for (const char* esperado : {"FORMA: DINHEIRO", "FORMA: CARTAO", "FORMA: VALE", "MARIA CLIENTE A PRAZO", "107,90",
                                 "30,00", "78,40"})
      EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  }

  // The shift closed with F12, confirmed.
  ASSERT_TRUE(desk->lblFecharCaixa->isVisibleTo(desk.get())) << "the shift's closing command";
  mensagens_.Script({0});
  tratada = false;
  desk->FormKeyDown(123, Qt::NoModifier, tratada);  // F12
  EXPECT_TRUE(mensagens_.Saw("Confirma o fechamento do Caixa?")) << Mensagens();
  EXPECT_TRUE(mensagens_.Saw("TURNO FECHADO COM SUCESSO!")) << Mensagens();
  EXPECT_FALSE(Valor("SELECT DATA_FECHA FROM CAIXA WHERE ID = :ID", {{"ID", caixa}}).IsNull()) << Mensagens();

  // ---- the stock after the day: the registration's 48 cans less the five
  // sold; the litres sold out of a fuel registered with none.
  const auto estoque = [this](long long produto) {
    return Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = :ID", {{"ID", produto}}).AsFloat();
  };
  EXPECT_DOUBLE_EQ(estoque(refrigerante), 43);
  EXPECT_DOUBLE_EQ(estoque(gasolina), -30.5);
}

}  // namespace
