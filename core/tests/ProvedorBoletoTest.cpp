// The payment provider's settings of the company record and the set-up of
// the provider's client after the login.

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/CredenciaisBoleto.h"
#include "core/InstallationSettings.h"
#include "core/ProvedorBoleto.h"
#include "core/SegredosEmpresa.h"
#include "core/tests/DataModuleFixture.h"

namespace {

// Records how the set-up configures it; authorises as told.
class ProvedorFalso : public core::IProvedorBoleto {
public:
  // One call to ConfigureService, with its arguments in the order in which they arrive; the braces
  // in push_back rely on that order.
  struct Configuracao {
    std::string ClientId, ClientSecret, Ambiente, Arquivo;
  };
  std::vector<Configuracao> configuracoes;
  int autorizacoes = 0;
  std::string palavra = "Connected";

  // When true, ConfigureService throws before it records anything, so a refused configuration adds
  // no entry to configuracoes.
  bool configuracaoInvalida = false;

  void ConfigureService(const std::string& clientId, const std::string& clientSecret, const std::string& ambiente,
                        const std::string& arquivo) override {
    if (configuracaoInvalida) throw std::runtime_error("config.json inválido");
    configuracoes.push_back({clientId, clientSecret, ambiente, arquivo});
  }
  bool Configurado() const override { return !configuracoes.empty(); }
  std::string GerenciaNetAuthorize() override {
    ++autorizacoes;
    return palavra;
  }
  std::string GerenciaNetRequest(const std::string&, const std::string&, const std::string&) override { return {}; }
  bool EnderecoDoProvedor(const std::string&) const override { return false; }
};

class ProvedorBoletoTest : public DataModuleTest {
protected:
  // The base SetUp comes first because the connection, the module and the temporary folder come
  // from it. TRUMO_HOME then points at that folder, so the installation keys of the test live
  // there.
  void SetUp() override {
    DataModuleTest::SetUp();
    ::setenv("TRUMO_HOME", TempFolder().c_str(), 1);
    Conn().ExecSQL("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL) VALUES (3, 'POSTO')");
    Dm().FEmpresa = 3;
    Dm().SetProvedorBoleto(&provedor);
  }
  void TearDown() override {
    ::unsetenv("TRUMO_HOME");
    DataModuleTest::TearDown();
  }

  void Gravar(const std::string& id, const std::string& segredo, const std::string& sandbox) {
    core::GravarCredenciaisBoleto(Conn(), 3, {id, segredo, sandbox});
  }
  // Gives the column's raw text, still encrypted, unlike LerCredenciaisBoleto, which decrypts it.
  std::string Coluna(const char* coluna) {
    return Conn().ExecScalar(std::string("SELECT ") + coluna + " FROM CONTRIBUINTE WHERE ID = 3").AsString();
  }

  ProvedorFalso provedor;
};

TEST_F(ProvedorBoletoTest, CredentialsAreStoredEncryptedAndReadBackAsTyped) {
  // The blanks around the id are part of the value: it must come back untrimmed.
  Gravar(" Client_Id_1 ", "segredo-do-cliente", "S");
  EXPECT_TRUE(core::SecretCipher::IsEncrypted(Coluna("CLIENTID_GN")));
  EXPECT_TRUE(core::SecretCipher::IsEncrypted(Coluna("CLIENTSECRET_GN")));
  EXPECT_EQ(Coluna("CLIENTSECRET_GN").find("segredo"), std::string::npos);
  const core::TCredenciaisBoleto lidas = core::LerCredenciaisBoleto(Conn(), 3);
  EXPECT_EQ(lidas.ClientId, " Client_Id_1 ");
  EXPECT_EQ(lidas.ClientSecret, "segredo-do-cliente");
  EXPECT_EQ(lidas.Ambiente(), "sandbox");

  // Values an older version stored in the clear are read as they are.
  Conn().ExecSQL("UPDATE CONTRIBUINTE SET CLIENTID_GN = 'antigo', CLIENTSECRET_GN = 'aberto' WHERE ID = 3");
  // Asked for company 0, the read answers here with the values of company 3.
  EXPECT_EQ(core::LerCredenciaisBoleto(Conn(), 0).ClientSecret, "aberto");
}

TEST_F(ProvedorBoletoTest, SetUpConfiguresWithTheStoredValuesAndTheEnvironment) {
  struct Caso {
    const char* sandbox;
    const char* ambiente;
    const char* rotulo;
  };
  // The environment is sandbox for an exact upper-case S; s, N and an empty value give api. The
  // label joins the environment's name with the word the client returned, so S and Connected give
  // "Boleto: Homologação Connected".
  for (const Caso& caso : {Caso{"S", "sandbox", "Boleto: Homologação Connected"},
                           Caso{"s", "api", "Boleto: Produção Connected"}, Caso{"N", "api", "Boleto: Produção Connected"},
                           Caso{"", "api", "Boleto: Produção Connected"}}) {
    Gravar("  id  ", " segredo ", caso.sandbox);
    EXPECT_EQ(Dm().ConectaGerencianet(), caso.rotulo) << caso.sandbox;
    ASSERT_FALSE(provedor.configuracoes.empty());
    const ProvedorFalso::Configuracao& ultima = provedor.configuracoes.back();
    EXPECT_EQ(ultima.ClientId, "  id  ");
    EXPECT_EQ(ultima.ClientSecret, " segredo ");
    EXPECT_EQ(ultima.Ambiente, caso.ambiente);
    EXPECT_EQ(ultima.Arquivo, "config.json");
  }
  // The loop's last pass stored an empty sandbox value, so both labels below name production.
  provedor.palavra = "Fail to connect";
  EXPECT_EQ(Dm().ConectaGerencianet(), "Boleto: Produção Fail to connect");
  provedor.palavra = "Connected";
  // A configuration that throws ends in the same label as a refused authorisation, although
  // palavra says Connected; the exception does not leave ConectaGerencianet.
  provedor.configuracaoInvalida = true;
  EXPECT_EQ(Dm().ConectaGerencianet(), "Boleto: Produção Fail to connect");
}

TEST_F(ProvedorBoletoTest, BlankCredentialsLeaveTheClientAloneAndTheLabelHidden) {
  // Blanks alone count as missing, and one missing credential is enough: the result is then an
  // empty optional, and the client is neither configured nor authorised.
  for (const auto& [id, segredo] : std::vector<std::pair<std::string, std::string>>{
           {"   ", "segredo"}, {"id", "  "}, {"", ""}}) {
    Gravar(id, segredo, "S");
    EXPECT_FALSE(Dm().ConectaGerencianet().has_value());
  }
  EXPECT_TRUE(provedor.configuracoes.empty());
  EXPECT_EQ(provedor.autorizacoes, 0);
}

TEST_F(ProvedorBoletoTest, CredentialsOfAnotherInstallationShowAFailedConnection) {
  Gravar("id", "segredo", "");
  // A value encrypted under another key does not decrypt here.
  Conn().ExecSQL("UPDATE CONTRIBUINTE SET CLIENTSECRET_GN = 'enc1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA' WHERE ID = 3");
  // The label names no environment here: the secret cannot be read, so the client is not
  // configured.
  EXPECT_EQ(Dm().ConectaGerencianet(), "Boleto: Fail to connect");
  EXPECT_TRUE(provedor.configuracoes.empty());
}

// A value an older version encrypted under this terminal's own key still
// works here, and is stored under the station key at its next save.
TEST_F(ProvedorBoletoTest, AnOlderValueUnderTheTerminalsKeyStillWorksAndMovesToTheStationKey) {
  const core::SecretCipher terminal = core::InstallationSettings::Current().ProfileCipher();
  Conn().ExecSQL("UPDATE CONTRIBUINTE SET CLIENTID_GN = :I, CLIENTSECRET_GN = :S WHERE ID = 3",
                 {{"I", terminal.Encrypt("id-antigo")}, {"S", terminal.Encrypt("segredo-antigo")}});
  EXPECT_EQ(core::LerCredenciaisBoleto(Conn(), 3).ClientSecret, "segredo-antigo");
  Gravar("id-antigo", "segredo-antigo", "");
  // The enc2: prefix marks a value under the station key, so it shows that the save moved the
  // secret.
  EXPECT_EQ(Coluna("CLIENTSECRET_GN").rfind("enc2:", 0), 0u);
  EXPECT_EQ(core::LerCredenciaisBoleto(Conn(), 3).ClientSecret, "segredo-antigo");
}

// Terminals are data folders here: each has its own Instalacao.ini.
TEST_F(ProvedorBoletoTest, ATerminalNeverStoresASecretUnderAStationKeyOtherThanTheDatabases) {
  Gravar("id", "segredo", "");  // this terminal makes the station key
  const std::string guardado = Coluna("CLIENTSECRET_GN");
  // This copy plays the part of the key carried from the first terminal to the second one further
  // down.
  const core::SecretCipher::Key chave = *core::InstallationSettings::Current().StationKey();

  const std::string outra = TempFolder() + "/outro-terminal";
  std::filesystem::create_directories(outra);
  ::setenv("TRUMO_HOME", outra.c_str(), 1);
  // Current follows TRUMO_HOME, so it now answers for the second terminal, whose new folder holds
  // no station key.
  EXPECT_FALSE(core::InstallationSettings::Current().StationKey().has_value());
  EXPECT_THROW(core::LerCredenciaisBoleto(Conn(), 3), core::ESecretError);
  // The database already holds a value under the first terminal's key. A new key made here would
  // leave the terminals unable to read each other's values, so the save throws and its message
  // names the option that imports the key.
  try {
    Gravar("outro", "outro", "");
    ADD_FAILURE() << "stored under a new key of its own";
  } catch (const core::ESecretError& e) {
    EXPECT_NE(std::string(e.what()).find("--import-station-key"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(core::InstallationSettings::Current().StationKey().has_value());
  // A key that is not the station's is refused just the same.
  core::SecretCipher::Key diferente = chave;
  // One flipped bit is enough to make another key.
  diferente[0] ^= 1;
  core::InstallationSettings::Current().SetStationKey(diferente);
  EXPECT_THROW(Gravar("outro", "outro", ""), core::ESecretError);
  EXPECT_EQ(Coluna("CLIENTSECRET_GN"), guardado);
  // With the station's key it reads and saves.
  core::InstallationSettings::Current().SetStationKey(chave);
  EXPECT_EQ(core::LerCredenciaisBoleto(Conn(), 3).ClientSecret, "segredo");
  Gravar("id", "novo", "");
  ::setenv("TRUMO_HOME", TempFolder().c_str(), 1);
  // Back on the first terminal, the value saved by the second one is readable, as both hold the
  // same key.
  EXPECT_EQ(core::LerCredenciaisBoleto(Conn(), 3).ClientSecret, "novo");
}

}  // namespace
