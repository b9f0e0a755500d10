// A station's first day on a fresh installation, through the screens only:
// the data folder made as --init-embedded makes it, the company, a seller,
// a shop item and a fuel registered, the shift opened at the order desk, two
// orders sold and closed (split tenders with change; a credit sale to a new
// customer) and the desk's cashier report read back from its PDF; the stock
// the day left; the credit sale's NF-e issued from the desk, authorised by
// the authority's stand-in and its DANFE read back; the month's EFD ICMS/IPI
// written by the tax-files screen into the data folder and checked. Every
// file dialog of the program, browsed over the data folder and the folder
// above it, leaves the program's locks on its databases in place.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDateEdit>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/MenuScreens.h"
#include "app/ModulosDoPrograma.h"
#include "app/tests/ProgramaDeTeste.h"
#include "finance/provider/GerenciaNet.h"
#include "cashier/screens/FormRelCaixaPedidos.h"
#include "core/EmbeddedSetup.h"
#include "core/screens/base/FormAlias.h"
#include "core/screens/base/FormaEmissao.h"
#include "core/screens/base/FormLogin.h"
#include "core/screens/base/FormParametros.h"
#include "core/screens/base/FormPesquisaPadrao.h"
#include "core/dm.h"
#include "core/screens/base/frmFiltroRelatorio.h"
#include "core/screens/FormCadEmpresa.h"
#include "core/SegredosEmpresa.h"
#include "core/screens/EditorSegredo.h"
#include "finance/expenses/dmdespesas.h"
#include "finance/sms/dmSMS.h"
#include "finance/sms/screens/FormEnviarSMS.h"
#include "fuel/DMLMC.h"
#include "invoicing/screens/FormConsultaNFe.h"
#include "invoicing/dmNFE.h"
#include "nfe/model/ChaveAcesso.h"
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
#include "platform/ui/DialogoArquivo.h"
#include "platform/ui/Textos.h"
#include "purchasing/inbound/screens/FormTelaManifesto.h"
#include "taxfiles/screens/FormArqFiscais.h"
#include "tests/TestSupport.h"
#include "tests/certificados/CertificadosTeste.h"
#include "tests/db/OutroProcessoSqlite.h"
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
    ResponderEntradas();
  }
  void TearDown() override {
    modulos_.reset();
    core::dm = nullptr;
    dm_.reset();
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
    ASSERT_NO_FATAL_FAILURE(app_test::IniciarInstalacao(dm_, provedorBoleto_, kSenhaAdmin));
    modulos_ = std::make_unique<app::TModulosDoPrograma>(*dm_, provedorBoleto_, nullptr);
    livro_ = modulos_->Livro.get();
    cadastros_ = modulos_->Cadastros.get();
    notas_ = modulos_->Notas.get();
    pedido_ = modulos_->Pedidos.get();
    despesas_ = modulos_->Despesas.get();
    telas_ = MenuServices(*dm_).Telas;

    ASSERT_NO_FATAL_FAILURE(app_test::EntrarComoAdministrador(*dm_, kSenhaAdmin, [this] { return Mensagens(); }));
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

  // A tax classification: its ICMS code and rate, and its PIS and COFINS code.
  long long CadastrarClassificacao(const char* descricao, const char* icms, const char* aliquota,
                                   const char* contribuicoes) {
    auto tela = Abrir<registrations::TFormCadClassFiscalNew>("actClassificacaoFiscal");
    EXPECT_TRUE(tela);
    if (!tela) return 0;
    tela->Ac_Incluir->trigger();
    tela->Linha("DESCRICAO")->setText(descricao);
    Escolher(tela->Lista("ICMS_ORIG"), "0");
    Escolher(tela->Lista("ICMS_CST"), icms);
    Escolher(tela->Lista("IPI_CST"), "99");
    tela->Linha("IPI_CODENQ")->setText("999");
    Escolher(tela->Lista("PIS_CST"), contribuicoes);
    Escolher(tela->Lista("COFINS_CST"), contribuicoes);
    Escolher(tela->Lista("SIMPLES_CSOSN"), "102");
    tela->Linha("ICMS_ALIQ")->setText(aliquota);
    tela->Ac_Salvar->trigger();
    EXPECT_FALSE(tela->Editando()) << Mensagens();
    return Valor("SELECT ID FROM PRODUTOS_CLASSFISC WHERE DESCRICAO = :D", {{"D", std::string(descricao)}})
        .AsInteger();
  }

  struct TProduto {
    int Tipo;  // index of "Tipo"
    long long Classificacao;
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
    tela->ClassFisc.Edit->setText(QString::number(p.Classificacao));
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

  // The desk's closing and shift commands switched on in "Parâmetros", and
  // the NF-e's own stock lowering ("NF-e Baixa Estoque").
  void LigarCaixaNoPedido() {
    core::TFormParametros tela(*dm_);
    tela.show();
    for (const char* chave : {"CAIXATURNOPV", "FECHACONTA", "NFEESTOQUE"}) {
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

  // ---- the NF-e

  // The company's NF-e series and tax regime (page FISCAL) and its settings
  // on the page "CONFIG. NFE": the test certificate (its serial and validity read from it), the official
  // schemas, the authority's CA, homologation.
  void ConfigurarNFe() {
    const testing_support::TCadeiaTeste& cadeia = testing_support::CadeiaTeste();
    auto tela = Abrir<core::TFormCadEmpresa>("actEmpresa");
    ASSERT_TRUE(tela);
    tela->Ac_Editar->trigger();
    ASSERT_TRUE(tela->Editando()) << Mensagens();
    const auto linha = [&](const char* coluna) { return qobject_cast<QLineEdit*>(tela->Editor(coluna)); };
    const auto lista = [&](const char* coluna) { return qobject_cast<QComboBox*>(tela->Editor(coluna)); };
    linha("SERIE_NFE")->setText("1");
    Escolher(lista("REGIME"), "Normal");
    Escolher(lista("CERTIFICADO_TIPO_EMISSAO"), "OpenSSL");
    Escolher(lista("CERTIFICADO_FORMAEMISSAO"), "Normal");
    Escolher(lista("CERTIFICADO_MODELODF"), "NF-e");
    Escolher(lista("CERTIFICADO_VERSAODF"), "4.00");
    Escolher(lista("CERTIFICADO_AMBIENTE"), "2 - Homolog");
    linha("CERTIFICADO_CAMINHO")->setText(QString::fromStdString(cadeia.ArquivoPfx));
    tela->Segredo("CERTIFICADO_SENHA")->setFocus();
    QTest::keyClicks(tela->Segredo("CERTIFICADO_SENHA"), QString::fromStdString(cadeia.Senha));
    tela->btnSerieCertificado->click();
    EXPECT_FALSE(linha("CERTIFICADO_SERIE")->text().isEmpty()) << Mensagens();
    linha("CERTIFICADO_PATHSCHEMA")->setText(QString::fromStdString(testing_support::NfeSchemasDir().string()));
    linha("CERTIFICADO_PATHCA")->setText(QString::fromStdString(cadeia.ArquivoCaPem));
    tela->Ac_Salvar->trigger();
    EXPECT_FALSE(tela->Editando()) << Mensagens();
    EXPECT_EQ(Valor("SELECT CERTIFICADO_AMBIENTE FROM CONTRIBUINTE WHERE ID = 1").AsInteger(), 1);
  }

  // The authority's addresses in the data folder's services table, the way
  // the README tells an installation to override the built-in one.
  void ServicosNaPastaDeDados(const testing_sefaz::TServidorSefaz& sefaz) {
    std::string tabela;
    for (const std::string& linha : sefaz.Servicos("NFe_SP_H")) tabela += linha + "\r\n";
    testing_support::WriteFile(pasta_.Path() / "FiscNFeServicos.ini", tabela);
  }

  // "Gerar NF-e" of a closed order: the CFOP searched and chosen, the note
  // sent on "Deseja Enviar Nota?" without the NF-e screen (that road shows
  // no other note), its DANFE saved as a PDF.
  void EmitirNFe(sales::TFormConsultaPedido& desk, long long pedido, const std::string& danfe) {
    testing_ui::ModalAnswerer telas;
    ResponderEntradasEm(telas);
    std::string titulo;
    telas.On<core::TFormPesquisaPadrao>([&titulo](core::TFormPesquisaPadrao& pesquisa) {
      pesquisa.show();
      titulo = pesquisa.windowTitle().toStdString();
      pesquisa.EditorValor(0)->setText("5102");
      pesquisa.EditorValor(0)->setFocus();
      QTest::keyClick(pesquisa.EditorValor(0), Qt::Key_Return);  // the one row left is chosen
      return pesquisa.result();
    });
    bool mostrada = false;
    telas.On<invoicing::TFormConsultaNFe>([&mostrada](invoicing::TFormConsultaNFe& tela) {
      mostrada = true;
      tela.show();
      QApplication::processEvents();
      return tela.result();
    });
    telas.On<QFileDialog>([this, &danfe](QFileDialog& salvar) {
      Percorrer(salvar, "NF-e: salvar o DANFE");
      salvar.selectFile(QString::fromStdString(danfe));
      return static_cast<int>(QDialog::Accepted);
    });
    ASSERT_NO_FATAL_FAILURE(Selecionar(desk, pedido));
    mensagens_.Script({0, 1});  // "Deseja Enviar Nota?" Sim; "Como deseja gerar o Danfe?" Salvar
    desk.acGerarNFe->trigger();
    EXPECT_EQ(titulo, "Pesquisa de CFOPs");
    EXPECT_FALSE(mostrada) << Mensagens();
    EXPECT_TRUE(mensagens_.Saw("Deseja Enviar Nota?")) << Mensagens();
    EXPECT_TRUE(mensagens_.Saw("Como deseja gerar o Danfe?")) << Mensagens();
  }

  // The items of an NF-e's XML, in order.
  static std::vector<std::string> ItensDoXml(const std::string& xml) {
    std::vector<std::string> itens;
    for (std::size_t i = xml.find("<det nItem="); i != std::string::npos; i = xml.find("<det nItem=", i + 1))
      itens.push_back(xml.substr(i, xml.find("</det>", i) - i));
    return itens;
  }
  static std::string Elemento(const std::string& xml, const std::string& nome) {
    const std::size_t inicio = xml.find("<" + nome + ">");
    if (inicio == std::string::npos) return {};
    const std::size_t valor = inicio + nome.size() + 2;
    return xml.substr(valor, xml.find("</" + nome + ">", valor) - valor);
  }
  static bool Contem(const std::string& texto, const std::string& trecho) {
    return texto.find(trecho) != std::string::npos;
  }

  // ---- the tax files

  // The month's EFD ICMS/IPI from the tax-files screen, its period typed;
  // the lines of the file its final message names.
  std::vector<std::string> GerarEfd(const QDate& inicio) {
    auto tela = Abrir<taxfiles::screens::TFormArqFiscais>("btnArquivosFiscais");
    EXPECT_TRUE(tela);
    if (!tela) return {};
    tela->AguardarAcoes();
    // Filed once the month is over: the accountant's run is the next month's.
    const QDate proximo = inicio.addMonths(1);
    tela->Hoje = [proximo] { return rtl::TDateTime::EncodeDate(proximo.year(), proximo.month(), proximo.day()); };
    tela->acSpedFiscal->trigger();
    testing_ui::DigitarData(tela->DtIniSFiscal, inicio.toString("dd/MM/yyyy"));
    testing_ui::DigitarData(tela->DtFimSFiscal, inicio.addMonths(1).addDays(-1).toString("dd/MM/yyyy"));
    const std::size_t antes = mensagens_.Texts().size();
    tela->acGeraFiscal->trigger();
    const std::vector<std::string> textos = mensagens_.Texts();
    EXPECT_EQ(textos.size(), antes + 1) << Mensagens();
    if (textos.size() <= antes) return {};
    // Written: a success, or a warning when the writer's checks found what
    // the validator refuses (a first day's registrations leave some).
    const std::string& final = textos[antes];
    const std::string sucesso = "Arquivo gerado com sucesso ", aviso = "que o validador pode recusar: ";
    std::string arquivo;
    if (final.rfind(sucesso, 0) == 0) {
      arquivo = final.substr(sucesso.size(), final.find('\n') - sucesso.size());
    } else if (const std::size_t inicio = final.find(aviso); inicio != std::string::npos) {
      arquivo = final.substr(inicio + aviso.size(), final.find(". Corrija", inicio) - inicio - aviso.size());
    }
    EXPECT_FALSE(arquivo.empty()) << final;
    if (arquivo.empty()) return {};
    EXPECT_EQ(std::filesystem::path(arquivo).parent_path(), pasta_.Path() / "FISCAL");
    return testing_support::SpedFileLines(arquivo);
  }

  // The file's frame and field counts, and what the credit sale's note left
  // in it: its C100 on credit with its summaries, the customer.
  void ConferirEfd(const std::vector<std::string>& linhas, const std::string& chave) {
    using testing_support::SpedRecords;
    testing_support::CheckSpedFrame(linhas);
    testing_support::CheckSpedFieldCounts(linhas, testing_support::EfdIcmsIpiFieldCounts());
    std::vector<std::string> c100;
    std::vector<std::vector<std::string>> c170, c190;
    for (const std::string& linha : linhas) {
      const std::vector<std::string> campos = testing_support::SpedFields(linha);
      if (campos.empty()) continue;
      if (campos[0] == "C100") {
        if (!c100.empty()) break;  // the next document
        if (campos.at(8) == chave) c100 = campos;
      } else if (!c100.empty() && campos[0] == "C170") {
        c170.push_back(campos);
      } else if (!c100.empty() && campos[0] == "C190") {
        c190.push_back(campos);
      }
    }
    ASSERT_FALSE(c100.empty()) << "no C100 of the note " << chave;
    EXPECT_EQ(c100.at(1), "1") << "outgoing";
    EXPECT_EQ(c100.at(2), "0") << "issued by the station";
    EXPECT_EQ(c100.at(4), "55");
    EXPECT_EQ(c100.at(5), "00");
    EXPECT_EQ(c100.at(11), "78,40");
    EXPECT_EQ(c100.at(12), "1") << "on credit";
    ASSERT_EQ(c190.size(), 2u);
    EXPECT_EQ((std::vector<std::string>{c190[0].at(1), c190[0].at(2), c190[0].at(3), c190[0].at(4), c190[0].at(5),
                                        c190[0].at(6)}),
              (std::vector<std::string>{"000", "5102", "18,00", "16,50", "16,50", "2,97"}));
    // The gasoline keeps the CFOP of its own registration; the CFOP picked
    // for the note fills only the items that have none.
    EXPECT_EQ((std::vector<std::string>{c190[1].at(1), c190[1].at(2), c190[1].at(4), c190[1].at(6)}),
              (std::vector<std::string>{"060", "5656", "61,90", "0,00"}));
    for (const auto& item : c170) ADD_FAILURE() << "C170 of an NF-e the station issued: " << item.at(1);

    // The customer the C100 names.
    const auto participantes = SpedRecords(linhas, "0150");
    const auto cliente = std::find_if(participantes.begin(), participantes.end(),
                                      [&](const auto& p) { return p.at(1) == c100.at(3); });
    ASSERT_NE(cliente, participantes.end()) << "no 0150 for " << c100.at(3);
    EXPECT_EQ(cliente->at(2), "MARIA CLIENTE A PRAZO");
    EXPECT_EQ(cliente->at(5), "52998224725");
    EXPECT_EQ(cliente->at(7), "3550308");

    // Block 0 lists the items the file names and no other: none here, since
    // an NF-e the station issued is filed without its items and the month
    // has no inventory nor fuel-book day.
    std::set<std::string> nomeados, listados;
    for (auto [registro, campo] : {std::pair{"C170", 2}, {"H010", 1}, {"1300", 1}})
      for (const auto& r : SpedRecords(linhas, registro)) nomeados.insert(r.at(campo));
    for (const auto& r : SpedRecords(linhas, "0200")) listados.insert(r.at(1));
    EXPECT_EQ(listados, nomeados);
  }

  // ---- the file dialogs

  // The folder of the databases, and the files of every SQLite database in it.
  std::filesystem::path PastaDasBases() const {
    return std::filesystem::path(dm_->Conexao.Params().Database).parent_path();
  }
  std::vector<std::string> ArquivosDasBases() const {
    std::vector<std::string> arquivos;
    for (const auto& entrada : std::filesystem::directory_iterator(PastaDasBases()))
      if (entrada.path().extension() == ".db")
        for (const std::string& arquivo : db::fixture::ArquivosSqlite(entrada.path().string()))
          arquivos.push_back(arquivo);
    return arquivos;
  }
  int Bloqueios() const { return db::fixture::BloqueiosPosix(ArquivosDasBases()); }

  // A file dialog of the program, browsed as a user browses: the data folder,
  // then the folder above it. The program's locks stay while it lists them.
  void Percorrer(QFileDialog& dialogo, const std::string& qual) {
    EXPECT_EQ(dialogo.iconProvider(), &ui::IconesPeloNome()) << qual << ": not made by ui::EscolherNoDisco";
    const int antes = Bloqueios();
    for (const std::filesystem::path& pasta : {PastaDasBases(), PastaDasBases().parent_path()}) {
      EXPECT_TRUE(testing_ui::MostrarPasta(dialogo, ui::Q(pasta.string()))) << qual << " " << pasta;
      const int listando = Bloqueios();
      std::cout << "[bloqueios] " << qual << ", listando " << pasta.string() << ": " << antes << " antes, "
                << listando << " durante\n";
      EXPECT_GE(listando, repouso_) << qual << " over " << pasta;
      ApagarComATecla(dialogo, qual, pasta == PastaDasBases()
                                         ? std::filesystem::path(dm_->Conexao.Params().Database + "-wal")
                                         : PastaDasBases());
    }
    dialogo.hide();
  }

  // The Delete key over the live WAL (in the data folder, where the dialog's
  // filter lists it) or over the data folder (in the one above), as a hurried
  // user presses it, answering Yes to the dialog's question: both stay.
  void ApagarComATecla(QFileDialog& dialogo, const std::string& qual, const std::filesystem::path& alvo) {
    dialogo.setViewMode(QFileDialog::List);
    auto* lista = dialogo.findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(lista, nullptr) << qual;
    QModelIndex linha;
    for (int i = 0; i < lista->model()->rowCount(lista->rootIndex()); ++i) {
      const QModelIndex l = lista->model()->index(i, 0, lista->rootIndex());
      if (l.data().toString() == ui::Q(alvo.filename().string())) linha = l;
    }
    if (!linha.isValid()) return;  // not listed: the dialog's filter or a folder dialog
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(linha).center());
    dialogo.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialogo)) << qual;
    int perguntas = 0;
    QTimer sim;
    sim.setInterval(20);
    QObject::connect(&sim, &QTimer::timeout, [&] {
      if (auto* pergunta = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        ++perguntas;
        if (QAbstractButton* botao = pergunta->button(QMessageBox::Yes)) botao->click();
        else pergunta->reject();
      }
    });
    sim.start();
    lista->setFocus();
    QTest::keyClick(lista, Qt::Key_Delete);
    EXPECT_TRUE(std::filesystem::exists(alvo)) << qual << ": " << alvo << " was deleted";
    EXPECT_EQ(perguntas, 0) << qual << ": the dialog offered to delete " << alvo;
  }

  // `abrir` opens one file dialog, browsed and then cancelled.
  void Dialogo(const std::string& qual, const std::function<void()>& abrir) {
    const int antes = Bloqueios();
    EXPECT_GT(antes, 0) << "the program holds no lock on its databases";
    // A read in progress (a screen's cursor, the menu's timers) holds a lock
    // more for a moment; what no dialog may take away are the locks every
    // open connection keeps, the fewest seen while nothing happens.
    if (repouso_ == 0) {
      repouso_ = antes;
      for (int amostra = 0; amostra < 5; ++amostra) {
        QTest::qWait(20);
        repouso_ = std::min(repouso_, Bloqueios());
      }
    }
    int abertos = 0;
    testing_ui::ModalAnswerer dialogos;
    dialogos.On<QFileDialog>([&](QFileDialog& dialogo) {
      ++abertos;
      Percorrer(dialogo, qual);
      return static_cast<int>(QDialog::Rejected);
    });
    abrir();
    EXPECT_EQ(abertos, 1) << qual << "\n" << Mensagens();
    const int depois = Bloqueios();
    std::cout << "[bloqueios] " << qual << ": " << antes << " antes, " << depois << " depois\n";
    EXPECT_GE(depois, repouso_) << qual;
  }

  // The order last saved, selected on the desk.
  void Selecionar(sales::TFormConsultaPedido& desk, long long id) {
    desk.chkFechados->setChecked(!Valor("SELECT DATA_PAG FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = 'P'",
                                        {{"ID", id}}).IsNull());
    desk.Pesquisar();
    ASSERT_TRUE(pedido_->sqlPedido.Locate("ID", {rtl::Variant(id)})) << id;
  }
  long long UltimoPedido() { return Valor("SELECT MAX(ID) FROM QX_PEDIDO WHERE TIPO_PEDIDO = 'P'").AsInteger(); }

  app_test::TPastaDeDados pasta_;
  testing_ui::MessageRecorder mensagens_;
  testing_ui::ModalAnswerer respostas_;
  std::deque<std::string> textos_;
  std::vector<std::string> perguntas_;
  finance::TGerenciaNet provedorBoleto_;
  std::unique_ptr<core::Tdm> dm_;
  std::unique_ptr<app::TModulosDoPrograma> modulos_;
  fuel::TDMLMC* livro_ = nullptr;
  registrations::TdmCadastros* cadastros_ = nullptr;
  invoicing::TdmNFE* notas_ = nullptr;
  sales::Tdmpedido* pedido_ = nullptr;
  finance::Tdmdespesas* despesas_ = nullptr;
  std::map<std::string, core::TCriarTela> telas_;
  long long vendedor_ = 0, cliente_ = 0;
  int repouso_ = 0;  // the locks on the databases after log-in, with no screen reading
};

TEST_F(PrimeiroDia, FromAnEmptyDataFolderToTheDaysStock) {
  ASSERT_NO_FATAL_FAILURE(Instalar());

  // ---- registrations, on the loaded official tables
  ASSERT_NO_FATAL_FAILURE(CadastrarEmpresa());
  ASSERT_NO_FATAL_FAILURE(CadastrarVendedor());
  // The shop's goods taxed at 18 %; the fuel with its ICMS charged before
  // (substitution) and single-phase PIS and COFINS.
  const long long tributado = CadastrarClassificacao("TRIBUTADO 18", "00", "18,00", "01");
  const long long monofasico = CadastrarClassificacao("COMBUSTIVEL ST MONOFASICO", "60", "0,00", "04");
  ASSERT_GT(tributado, 0) << Mensagens();
  ASSERT_GT(monofasico, 0) << Mensagens();
  const long long refrigerante = CadastrarProduto(
      {1, tributado, "REFRIGERANTE COLA LATA 350ML", "UN", "5102", "22021000", "0301100", "", "5,50", "48"});
  const long long gasolina = CadastrarProduto(
      {2, monofasico, "GASOLINA C COMUM", "LT", "5656", "27101259", "0600201", "320102001", "6,19", "0"});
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

  // ---- the NF-e of the credit sale, from the desk to the authority
  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
  testing_sefaz::TServidorSefaz sefaz;
  ASSERT_NO_FATAL_FAILURE(ConfigurarNFe());
  ServicosNaPastaDeDados(sefaz);
  const std::string danfe = (pasta_.Path() / "danfe-a-prazo.pdf").string();
  ASSERT_NO_FATAL_FAILURE(EmitirNFe(*desk, aprazo, danfe));
  const auto nota = [&](const char* coluna) {
    return Valor(std::string("SELECT ") + coluna + " FROM TNOTA WHERE ID_PEDIDO = :P AND TIPO_PEDIDO = 'P'",
                 {{"P", aprazo}});
  };
  ASSERT_EQ(nota("CSTAT").AsString(), "100") << nota("MSG_RETORNO").AsString() << "\n" << Mensagens();
  EXPECT_EQ(sefaz.RecusadosPeloSchema(), 0);
  EXPECT_EQ(sefaz.NotasRecebidas(), 1);
  const std::string xml = nota("XML_RETORNO").AsString();
  const std::string chave = nota("CCHAVENFE").AsString();
  const std::string protocolo = nota("CPROTOCOLO").AsString();
  ASSERT_EQ(chave.size(), 44u) << chave;
  // Paid as sold: the whole note on credit, its instalment the VALE's.
  EXPECT_EQ(Elemento(xml, "vNF"), "78.40");
  EXPECT_TRUE(Contem(xml, "<detPag><indPag>1</indPag><tPag>05</tPag><vPag>78.40</vPag></detPag>")) << xml;
  EXPECT_TRUE(Contem(xml, "<dVenc>2027-01-15</dVenc><vDup>78.40</vDup></dup>")) << xml;
  EXPECT_FALSE(Contem(xml, "<tPag>01</tPag>")) << xml;
  // Issued when it was sent, on São Paulo's clock.
  const std::string dhEmi = Elemento(xml, "dhEmi");
  ASSERT_EQ(dhEmi.size(), 25u) << dhEmi;
  EXPECT_EQ(dhEmi.substr(19), "-03:00") << dhEmi;
  EXPECT_EQ(dhEmi.substr(0, 10),
            QDateTime::currentDateTimeUtc().addSecs(-3 * 3600).date().toString(Qt::ISODate).toStdString());
  // Each item with its product's codes: the can's ICMS 00 and PIS/COFINS 01,
  // the gasoline's ICMS 60 and single-phase PIS/COFINS 04.
  const std::vector<std::string> itens = ItensDoXml(xml);
  ASSERT_EQ(itens.size(), 2u) << xml;
  for (const char* trecho : {"<ICMS00><orig>0</orig><CST>00</CST>", "<PISAliq><CST>01</CST>", "<COFINSAliq><CST>01</CST>"})
    EXPECT_TRUE(Contem(itens[0], trecho)) << trecho << "\n" << itens[0];
  for (const char* trecho : {"<CST>60</CST>", "<PISNT><CST>04</CST></PISNT>", "<COFINSNT><CST>04</CST></COFINSNT>",
                             "<cProdANP>320102001</cProdANP>", "<UFCons>SP</UFCons>"})
    EXPECT_TRUE(Contem(itens[1], trecho)) << trecho << "\n" << itens[1];
  EXPECT_DOUBLE_EQ(estoque(refrigerante), 43) << "the closing moved the stock; the note does not again";
  EXPECT_DOUBLE_EQ(estoque(gasolina), -30.5);

  // ---- its DANFE, read back from the PDF
  {
    const std::string texto = testing_support::PdfText(danfe);
    for (const std::string& esperado : {std::string("78,40"), std::string("16,50"), std::string("61,90"),
                                        nfe::FormatarChaveAcessoEmBlocos(chave), protocolo,
                                        std::string("529.982.247-25")})
      EXPECT_TRUE(Contem(texto, esperado)) << esperado << "\n" << texto;
  }

  // ---- the month's EFD ICMS/IPI, written through the tax-files screen
  const rtl::TDateTime emissao = nota("DDATAEMIT").AsDateTime();
  const std::vector<std::string> efd = GerarEfd(QDate(emissao.Year(), emissao.Month(), 1));
  ASSERT_FALSE(efd.empty()) << Mensagens();
  ConferirEfd(efd, chave);
}

// Every file dialog of the program, over the data folder and the folder
// above it: the program keeps its locks on the databases, so another process
// that opens the database and checkpoints leaves the WAL the program writes,
// and what the program saves next is there for everyone.
TEST_F(PrimeiroDia, NoFileDialogDropsTheDatabaseLocks) {
  ASSERT_NO_FATAL_FAILURE(Instalar());
  {
    auto empresa = Abrir<core::TFormCadEmpresa>("actEmpresa");
    ASSERT_TRUE(empresa);
    Dialogo("Empresa: Certificado", [&] { empresa->btnCaminhoCertificadoClick(); });
    Dialogo("Empresa: Autoridades (arquivo)", [&] { empresa->btnAutoridadesArquivoClick(); });
    Dialogo("Empresa: Autoridades (pasta)", [&] { empresa->btnAutoridadesPastaClick(); });
  }
  {
    core::TFormParametros parametros(*dm_);
    parametros.show();
    Dialogo("Parâmetros: imagem de fundo", [&] { parametros.SpeedButton1Click(); });
  }
  Dialogo("Forma de Emissão: PDF", [&] {
    mensagens_.Script({1});  // "PDF"
    core::TFormaEmissao().Perguntar(nullptr, "Relatório");
  });
  {
    auto manifesto = Abrir<purchasing::TFormTelaManifesto>("actNFeManifesto");
    ASSERT_TRUE(manifesto);
    Dialogo("Manifesto: Selecione a NFe", [&] { manifesto->EscolherArquivo(manifesto.get()); });
  }
  {
    auto notas = Abrir<invoicing::TFormConsultaNFe>("actNFeSaida");
    ASSERT_TRUE(notas);
    Dialogo("NF-e: Imprimir Lista em PDF", [&] {
      mensagens_.Script({1});  // "PDF"
      notas->btnImprimirClick();
    });
  }
  {
    finance::TdmSMS sms(*dm_);
    finance::TFormEnviarSMS envio(*dm_, sms);
    Dialogo("SMS: Importar Planilha", [&] { envio.EscolherArquivo(); });
  }

  const std::string banco = dm_->Conexao.Params().Database;
  const ino_t wal = db::fixture::Inode(banco + "-wal");
  ASSERT_NE(wal, 0u);
  EXPECT_EQ(db::fixture::ConsultaDeOutroProcesso(banco, "SELECT COUNT(*) FROM CONTRIBUINTE"),
            Valor("SELECT COUNT(*) FROM CONTRIBUINTE").AsString());
  EXPECT_EQ(db::fixture::Inode(banco + "-wal"), wal) << "another process deleted the live WAL";
  dm_->Conexao.ExecSQL("UPDATE CONTRIBUINTE SET NOMEFANTASIA = 'DEPOIS DOS DIALOGOS'");
  EXPECT_EQ(db::fixture::ConsultaDeOutroProcesso(
                banco, "SELECT COUNT(*) FROM CONTRIBUINTE WHERE NOMEFANTASIA = 'DEPOIS DOS DIALOGOS'"),
            "1");
}

}  // namespace
