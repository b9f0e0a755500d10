#include "core/dm.h"

#include <filesystem>
#include <fstream>

#include "core/AtualizacaoPrograma.h"
#include "core/CredenciaisBoleto.h"
#include "core/DadosReferencia.h"
#include "core/Dialogos.h"
#include "core/Exec.h"
#include "core/InstallationSettings.h"
#include "core/Parametros.h"
#include "core/ProvedorBoleto.h"
#include "danfe/escpos/FiscNFeDANFeESCPOS.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/MigrationRunner.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"

namespace core {

Tdm* dm = nullptr;

namespace {

constexpr const char* kDadosAdm = "DADOSADM";
constexpr const char* kConfig = "CONFIG";

// The pictures of the business kinds (params.ini ATIVIDADE 1 to 5).
constexpr const char* kFundosSplash[] = {"SplashLoja.jpg", "SplashPosto.jpg", "SplashRest.jpg",
                                   "SplashOfic.jpg", "SplashFarm.jpg"};

// The gauge positions of the start-up steps, in the order they run.
constexpr int kPassosSplash[] = {0, 15, 30, 45, 60, 75, 90, 98};

void DefinirCamposAlias(db::TFieldDefs& defs) {
  defs.Clear();
  defs.Add("EMPRESA", db::TFieldType::String, 100);
  defs.Add("SERVIDOR", db::TFieldType::String, 60);
  defs.Add("BASE", db::TFieldType::String, 60);
  defs.Add("USUARIO", db::TFieldType::String, 60);
  // Wide enough for the encrypted form of the longest passwords the editor
  // takes (60 and 100 characters of up to 3 bytes each).
  defs.Add("SENHA", db::TFieldType::String, 512);
  defs.Add("API_SERVER", db::TFieldType::String, 100);
  defs.Add("API_PORTA", db::TFieldType::String, 50);
  defs.Add("API_USER", db::TFieldType::String, 100);
  defs.Add("API_SENHA", db::TFieldType::String, 512);
  defs.Add("ONLINE", db::TFieldType::String, 10);
  defs.Add("PEDIDO", db::TFieldType::String, 10);
  // The certificate authority file a PostgreSQL server's certificate must
  // verify against; empty: the server is not verified.
  defs.Add("CA_SERVIDOR", db::TFieldType::String, 260);
}

void SomenteDono(const std::string& arquivo) {
  std::error_code ec;
  std::filesystem::permissions(arquivo,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::replace, ec);
}

bool ArquivoLegivel(const std::string& arquivo) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(arquivo, ec)) return false;
  std::ifstream in(arquivo);
  return in.good();
}

}  // namespace

Tdm::Tdm() : Tdm(Opcoes{}) {}

Tdm::Tdm(Opcoes opcoes)
    : RESTDataBase(Conexao),
      cdsAlias("cdsAlias"),
      sqltemp(RESTDataBase, "sqltemp"),
      sqlTemp2(RESTDataBase, "sqlTemp2"),
      sqltemp3(RESTDataBase, "sqltemp3"),
      sqlTemp4(RESTDataBase, "sqlTemp4"),
      sqlTemp5(RESTDataBase, "sqlTemp5"),
      sqlTemp6(RESTDataBase, "sqlTemp6"),
      QryProduto(Conexao, "QryProduto"),
      sqlGrade(Conexao, "sqlGrade"),
      sqlFator(Conexao, "sqlFator"),
      sqlLocalizacao(Conexao, "sqlLocalizacao"),
      sqlStatus(Conexao, "sqlStatus"),
      sqlPegaBico(Conexao, "sqlPegaBico"),
      sqlCaixa(Conexao, "sqlCaixa"),
      sqlCidade(Conexao, "sqlCidade"),
      QryECF(Conexao, "QryECF"),
      Bicos(Conexao, "Bicos"),
      sqlAbastec(Conexao, "sqlAbastec"),
      Contribuinte(RESTDataBase, "Contribuinte"),
      forma_pag("forma_pag"),
      sqlDataHoje(RESTDataBase, "sqlDataHoje"),
      sqlHoraHoje(RESTDataBase, "sqlHoraHoje"),
      FiscNFeDANFeESCPOS1(std::make_unique<danfe::TFiscNFeDANFeESCPOS>()),
      opcoes_(std::move(opcoes)),
      estoqueDiario_(std::make_shared<TSnapshotsEstoque>(Conexao)),
      stockSnapshots_(estoqueDiario_) {
  vCaminho = rtl::DataFolder();

  // A scratch dataset opens with its caller's statement and parameters only:
  // a filter an earlier use left on it (a search dialog's) is dropped.
  for (db::TQuery* avulsa : {&sqltemp, &sqlTemp2, &sqltemp3, &sqlTemp4, &sqlTemp5, &sqlTemp6})
    avulsa->BeforeOpen = [](db::TDataSet& d) {
      d.SetFiltered(false);
      d.SetFilter(nullptr);
    };

  QryECF.SetTableName("ECF");
  Bicos.SetTableName("BICOS");
  Bicos.SetOrderBy("NRBICO");
  sqlAbastec.SetTableName("BICOSABAST");
  // Fuellings not yet on a coupon, newest first.
  sqlAbastec.SetFilterSQL("COALESCE(CUPOM, '') = ''");
  sqlAbastec.SetOrderBy("ID DESC");
  // The company record is the row with the lowest id.
  Contribuinte.SetSQL("SELECT * FROM CONTRIBUINTE ORDER BY ID");

  forma_pag.FieldDefs().Add("INDICE", db::TFieldType::String, 10);
  forma_pag.FieldDefs().Add("DESCRICAO", db::TFieldType::String, 50);
  forma_pag.FieldDefs().Add("VINCULADO", db::TFieldType::String, 1);
  ConfigurarTabelasCaixa();
  ConfigurarComandos();
}

Tdm::~Tdm() {
  AguardarSnapshots();
  if (dm == this) dm = nullptr;
}

std::string Tdm::ArquivoConfigGeral() const { return rtl::PathJoin(vCaminho, kConfigGeral); }
std::string Tdm::ArquivoParams() const { return rtl::PathJoin(vCaminho, kParams); }
std::string Tdm::ArquivoAlias() const { return rtl::PathJoin(vCaminho, kAlias); }

// ---------------------------------------------------------------- profiles

void Tdm::cdsAliasAfterDelete(db::TDataSet&) {
  cdsAlias.SaveToFile(ArquivoAlias());
  SomenteDono(ArquivoAlias());
}

void Tdm::CarregarAlias() {
  cdsAlias.AfterPost = nullptr;
  cdsAlias.AfterDelete = nullptr;
  cdsAlias.Close();
  DefinirCamposAlias(cdsAlias.FieldDefs());
  cdsAlias.CreateDataSet();
  const std::string arquivo = ArquivoAlias();
  if (std::filesystem::exists(arquivo)) {
    // Read through a dataset of the file's own structure, so that the wider
    // secret fields of this version take older files as they are.
    db::TClientDataSet arquivoAlias("alias");
    arquivoAlias.LoadFromFile(arquivo);
    cdsAlias.CopyDataSet(arquivoAlias);
    // Plain secrets of older files are encrypted in memory; the next save
    // writes them so.
    const SecretCipher cifra = InstallationSettings::Current().ProfileCipher();
    for (cdsAlias.First(); !cdsAlias.Eof(); cdsAlias.Next()) {
      for (const char* nome : {"SENHA", "API_SENHA"}) {
        db::TField& segredo = cdsAlias.FieldByName(nome);
        const std::string valor = segredo.AsString();
        if (valor.empty() || SecretCipher::IsEncrypted(valor)) continue;
        cdsAlias.Edit();
        segredo.SetAsString(cifra.Encrypt(valor));
        cdsAlias.Post();
      }
    }
    cdsAlias.First();
  } else {
    cdsAlias.SaveToFile(arquivo);
  }
  SomenteDono(arquivo);
  auto salvar = [this](db::TDataSet& ds) { cdsAliasAfterDelete(ds); };
  cdsAlias.AfterPost = salvar;
  cdsAlias.AfterDelete = salvar;
}

void Tdm::GravarSegredosPerfil(const std::string& senha, const std::string& apiSenha) {
  const SecretCipher cifra = InstallationSettings::Current().ProfileCipher();
  auto gravar = [this, &cifra](const char* nome, const std::string& valor) {
    db::TField& campo = cdsAlias.FieldByName(nome);
    const std::string cifrado = cifra.Encrypt(valor);
    // A cut ciphertext could never be read back: refuse rather than store it.
    if (cifrado.size() > static_cast<std::size_t>(campo.Size()))
      throw db::EDatabaseError("a senha é longa demais");
    campo.SetAsString(cifrado);
  };
  gravar("SENHA", senha);
  gravar("API_SENHA", apiSenha);
}

// ---------------------------------------------------------------- start-up

void Tdm::SetStatus(const std::string& text) {
  if (splash_) splash_->Status(text);
}

void Tdm::DataModuleCreate() {
  try {
    configGeral_ = std::make_unique<rtl::TIniFile>(ArquivoConfigGeral());
    CarregarAlias();
    EscolherPerfil();
    if (!FConfirma) {
      RequestTermination();
      return;
    }
    GravarDadosAdm();
    GravarModoEstacao();
    LerCores();
    LerAtividade();
    RodarSplash();
  } catch (const EAbort&) {
    FecharSplash();
  } catch (const std::exception& e) {
    // Unguarded failures (the shared tables, the IBPT step, a file that cannot
    // be written) end the start-up here, reported as the platform would.
    FecharSplash();
    TExec::ShowMess(e.what(), "Erro", {"OK"}, MessError);
    // Without the database nothing after the start-up can work.
    if (!Conexao.Connected()) RequestTermination();
  }
}

void Tdm::EscolherPerfil() {
  const auto& escolher = Dialogos().EscolherPerfil;
  FConfirma = escolher && escolher(*this);
}

void Tdm::GravarDadosAdm() {
  const SecretCipher cifra = InstallationSettings::Current().ProfileCipher();
  std::string senha, apiSenha;
  try {
    senha = cifra.Decrypt(cdsAlias.FieldByName("SENHA").AsString());
    apiSenha = cifra.Decrypt(cdsAlias.FieldByName("API_SENHA").AsString());
  } catch (const ESecretError& e) {
    TExec::ShowMess(std::string("Não foi possível ler as senhas da empresa: ") + e.what(), "Erro",
                    {"OK"}, MessError);
    RequestTermination();
    throw EAbort();
  }
  // The file is owner-only before the first connection value goes in; every
  // rewrite keeps that.
  if (!std::filesystem::exists(configGeral_->FileName()))
    rtl::ReplaceFile(configGeral_->FileName(), "", rtl::TFileMode::OwnerOnly);
  else
    SomenteDono(configGeral_->FileName());
  auto gravar = [this](const char* chave, const std::string& valor) {
    configGeral_->WriteString(kDadosAdm, chave, TExec::Crypt("C", valor));
  };
  auto campo = [this](const char* nome) { return cdsAlias.FieldByName(nome).AsString(); };
  gravar("SERVIDOR", campo("SERVIDOR"));
  gravar("BANCO", campo("BASE"));
  gravar("USUARIO", campo("USUARIO"));
  gravar("SENHA", senha);
  gravar("PORTA", "1433");
  gravar("API_SERVER", campo("API_SERVER"));
  gravar("API_PORT", campo("API_PORTA"));
  gravar("API_USER", campo("API_USER"));
  gravar("API_PASS", apiSenha);
  gravar("CA_SERVIDOR", campo("CA_SERVIDOR"));
  configGeral_.reset();
}

void Tdm::GravarModoEstacao() {
  rtl::TIniFile params(ArquivoParams());
  params.WriteString(kConfig, "ABREPREVENDA", cdsAlias.FieldByName("PEDIDO").AsString());
  params.WriteString(kConfig, "TERMONLINE", cdsAlias.FieldByName("ONLINE").AsString());
}

void Tdm::LerCores() {
  rtl::TIniFile config(ArquivoConfigGeral());
  vCorBase = config.ReadString("CORES", "ESTRUTURA", "");
  vCorTexto = config.ReadString("CORES", "TEXTO", "");
  vCaminhoLogo = config.ReadString("CORES", "LOGO", "");
}

void Tdm::LerAtividade() {
  rtl::TIniFile params(ArquivoParams());
  const long long atividade = params.ReadInteger(kConfig, "ATIVIDADE", 1);
  vTipoEmpresa = static_cast<int>(atividade - 1);
  vFundoSplash.clear();
  if (atividade >= 1 && atividade <= 5)
    vFundoSplash = rtl::PathJoin(vCaminho, std::string("Imagens/") + kFundosSplash[atividade - 1]);
}

void Tdm::FecharSplash() { splash_.reset(); }

void Tdm::RodarSplash() {
  if (const auto& abrir = Dialogos().AbrirTelaInicio) splash_ = abrir(*this);
  SetStatus("Iniciando...");
  vNomeEstacao = TExec::NomePC();

  // The gauge moves as each step starts, so the splash lasts as long as the
  // start-up work and no longer.
  for (const int gauge : kPassosSplash) {
    if (splash_) splash_->Gauge(gauge);
    if (opcoes_.AntesDoPasso) opcoes_.AntesDoPasso(gauge);
    if (Passo(gauge) == Resultado::Para) return;
  }
  if (splash_) splash_->Gauge(100);
  FecharSplash();
  configGeralLeitura_.reset();
  InicializacaoConcluida = true;
}

Tdm::Resultado Tdm::Passo(int gauge) {
  switch (gauge) {
    case 15:
      SetStatus("Carregando Configurações...");
      return AbrirConfiguracao();
    case 30:
      SetStatus("Conectando com o Servidor...");
      return ConectarServidor();
    case 45:
      SetStatus("Verificando Atualizações da Aplicação...");
      VerificarAtualizacoes();
      return Resultado::Continua;
    case 60:
      SetStatus("Validando Base de Dados...");
      return ValidarBaseDados();
    case 75:
      SetStatus("Abrindo Tabelas...");
      AbrirTabelas();
      return Resultado::Continua;
    case 90:
      SetStatus("Verificando Tabela IBPT...");
      VerificarIBPT();
      return Resultado::Continua;
    case 98:
      SetStatus("Abrindo...");
      return Resultado::Continua;
    default:
      return Resultado::Continua;
  }
}

Tdm::Resultado Tdm::Falha(const std::string& mensagem) {
  SetStatus("ERRO");
  TExec::ShowMess(mensagem, "Erro", {"OK"}, MessError);
  RequestTermination();
  FecharSplash();
  return Resultado::Para;
}

std::string Tdm::LerDadosAdm(const std::string& chave, const std::string& padrao) const {
  const std::string valor = configGeralLeitura_->ReadString(kDadosAdm, chave, "");
  return valor.empty() ? padrao : TExec::Crypt("D", valor);
}

Tdm::Resultado Tdm::AbrirConfiguracao() {
  const std::string arquivo = ArquivoConfigGeral();
  if (!ArquivoLegivel(arquivo))
    return Falha("Não foi possivel abrir arquivo de configuração, favor contactar o suporte.");
  try {
    configGeralLeitura_ = std::make_unique<rtl::TIniFile>(arquivo);
  } catch (const std::exception&) {
    return Falha("Não foi possivel abrir arquivo de configuração, favor contactar o suporte.");
  }
  return Resultado::Continua;
}

Tdm::Resultado Tdm::ConectarServidor() {
  try {
    const std::string servidor = LerDadosAdm("API_SERVER");
    const std::string portaTexto = rtl::Trim(LerDadosAdm("API_PORT"));
    int porta = 0;
    if (!portaTexto.empty()) {
      if (!rtl::IsAllDigits(portaTexto) || portaTexto.size() > 5)
        throw db::EDatabaseError("\"" + portaTexto + "\" não é uma porta válida");
      porta = std::stoi(portaTexto);
    }
    RESTDataBase.Bind(Conexao);
    RESTDataBase.Open(servidor, porta, LerDadosAdm("API_USER"), LerDadosAdm("API_PASS"));
  } catch (const std::exception& e) {
    return Falha(std::string("Não foi possivel conectar ao Servidor") + e.what());
  }
  return Resultado::Continua;
}

void Tdm::VerificarAtualizacoes() {
  try {
    if (!programUpdate_) programUpdate_ = TAtualizacaoPrograma::DaInstalacao(InstallationSettings::Current());
    // The installed versions are rows of the company database: it is opened
    // here already when it can be (gauge 60 reports when it cannot).
    if (programUpdate_->PrecisaBaseDados() && !Conexao.Connected()) {
      try {
        ConectarBaseDados();
      } catch (const std::exception&) {
        Conexao.Close();
      }
    }
    programUpdate_->VerificarAtualizacao(*this);
  } catch (const EAbort&) {
  } catch (const std::exception&) {
    SetStatus("ERRO");
  }
}

namespace {

// The official code tables and first registry rows the open database lacks.
// A failure is shown and the start goes on; the next start tries again.
void AtualizarReferencia(db::TConnection& conexao, const std::function<void(const std::string&)>& status) {
  try {
    if (!ReferenciaDesatualizada(conexao)) return;
    status("Atualizando Tabelas Oficiais...");
    AtualizarDadosReferencia(conexao);
  } catch (const std::exception& e) {
    TExec::ShowMess(std::string("Não foi possível atualizar as tabelas oficiais (NCM, CEST, CFOP, ANP): ") +
                        e.what() + ". Nada foi alterado; a atualização será tentada de novo ao abrir o programa.",
                    "Aviso", {"OK"}, MessAviso);
  }
}

}  // namespace

Tdm::Resultado Tdm::ValidarBaseDados() {
  try {
    ConectarBaseDados();
  } catch (const std::exception& e) {
    Conexao.Close();
    return Falha(std::string("Não foi possível conectar na base de dados: ") + e.what());
  }
  AtualizarReferencia(Conexao, [this](const std::string& texto) { SetStatus(texto); });

  try {
    AbrirAuditoria();
    try {
      GravarAuditoriaPendente();  // rows of changes committed before a stop
    } catch (const std::exception&) {
      // The rows stay queued for the next audit write; the date, the
      // switches and the station mode below must still be read.
    }
    LerDataHoje();
    LerHoraHoje();
    LerParametros();
    SetStatus("Salvando Estoques...");
    IniciarSnapshots();
    ConfigurarTerminal();
  } catch (const std::exception&) {
    SetStatus("ERRO");
  }
  return Resultado::Continua;
}

void Tdm::ConectarBaseDados() {
  // The port of [DADOSADM] is kept for the file's readers; the connection
  // takes the port its server names, or the engine's own.
  Conexao.Close();
  Conexao.SetParams(db::ConnectionFromProfile(LerDadosAdm("SERVIDOR"), LerDadosAdm("BANCO"),
                                              LerDadosAdm("USUARIO"), LerDadosAdm("SENHA"), vCaminho,
                                              LerDadosAdm("CA_SERVIDOR")));
  if (Conexao.Engine() == db::TEngine::SQLite && !std::filesystem::exists(Conexao.Params().Database))
    throw db::EDatabaseError("o arquivo " + Conexao.Params().Database + " não existe");
  Conexao.Open();
  db::BringUpToDate(Conexao, db::DefaultSchemaFolder(), db::TSchemaSet::Main);
}

void Tdm::AbrirAuditoria() {
  try {
    ConnAuditoria.Close();
    ConnAuditoria.SetParams(db::AuditConnectionFor(Conexao.Params()));
    // An embedded audit file that is not there has not been created.
    if (ConnAuditoria.Engine() == db::TEngine::SQLite &&
        !std::filesystem::exists(ConnAuditoria.Params().Database))
      throw db::EDatabaseError("base de auditoria inexistente");
    ConnAuditoria.Open();
    db::BringUpToDate(ConnAuditoria, db::DefaultSchemaFolder(), db::TSchemaSet::Audit);
    FAuditoria = true;
  } catch (const std::exception&) {
    ConnAuditoria.Close();
    FAuditoria = false;
    TExec::ShowMess("Favor Criar Base de Auditoria", "Aviso", {"OK"}, MessAviso);
  }
}

void Tdm::LerDataHoje() {
  sqlDataHoje.Close();
  sqlDataHoje.SetSQL("SELECT " + Conexao.SQLDialect().CurrentDate() + " AS DATA");
  sqlDataHoje.SetFieldType("DATA", db::TFieldType::Date);
  sqlDataHoje.Open();
}

void Tdm::LerHoraHoje() {
  sqlHoraHoje.Close();
  sqlHoraHoje.SetSQL("SELECT " + Conexao.SQLDialect().CurrentTimestamp() + " AS HORA");
  sqlHoraHoje.SetFieldType("HORA", db::TFieldType::DateTime);
  sqlHoraHoje.Open();
}

db::TField& Tdm::sqlDataHojedata() { return sqlDataHoje.FieldByName("DATA"); }
db::TField& Tdm::sqlHoraHojehora() { return sqlHoraHoje.FieldByName("HORA"); }

void Tdm::LerParametros() {
  const TParametros params(ArquivoParams());
  vFechaConta = params.Ligado(parametros::FECHACONTA);
  vCodProd = params.Ligado(parametros::CODIGOMANUAL);
  vFundoEstacao = params.Texto(parametros::FUNDOTELA);
}

void Tdm::IniciarSnapshots() {
  AguardarSnapshots();
  std::shared_ptr<IStockSnapshots> servico = stockSnapshots_;
  // A failed run ends quietly; the next run completes the missing rows.
  snapshotThreads_.emplace_back([servico] {
    try { servico->SalvarEstoque(); } catch (...) {}
  });
  snapshotThreads_.emplace_back([servico] {
    try { servico->SalvarEstoqueCombustivel(); } catch (...) {}
  });
}

void Tdm::AguardarSnapshots() {
  for (std::thread& t : snapshotThreads_)
    if (t.joinable()) t.join();
  snapshotThreads_.clear();
}

void Tdm::ConfigurarTerminal() {
  SetStatus("Configurando Terminal...");
  rtl::TIniFile params(ArquivoParams());
  TelaPedido = params.ReadString(kConfig, "ABREPREVENDA", "N") == "S";
  TermOnline = params.ReadString(kConfig, "TERMONLINE", "N") == "S";
}

std::shared_ptr<void> Tdm::AoAlterar(TOuvinteAlteracao ouvinte) {
  auto registrado = std::make_shared<TOuvinteAlteracao>(std::move(ouvinte));
  std::erase_if(ouvintes_, [](const std::weak_ptr<TOuvinteAlteracao>& o) { return o.expired(); });
  ouvintes_.push_back(registrado);
  return registrado;
}

void Tdm::Alterado(TAlteracao alteracao) {
  // The change is already stored: a holder that cannot read it again says so
  // and the others are still told.
  for (const std::exception_ptr& falha : Reler(alteracao)) {
    try {
      std::rethrow_exception(falha);
    } catch (const std::exception& e) {
      TExec::ShowMess(std::string("A alteração foi gravada, mas não pôde ser aplicada: ") + e.what() +
                          "\nEla vale a partir da próxima entrada no sistema.",
                      "Erro", {"OK"}, MessError);
    }
  }
}

std::vector<std::exception_ptr> Tdm::Reler(TAlteracao alteracao) {
  std::vector<std::exception_ptr> falhas;
  const auto ler = [&falhas](const std::function<void()>& leitura) {
    try {
      leitura();
    } catch (const std::exception&) {
      falhas.push_back(std::current_exception());
    }
  };
  ler([this, alteracao] {
    if (alteracao == TAlteracao::Parametros) {
      LerParametros();
      return;
    }
    if (Contribuinte.Active()) Contribuinte.Refresh();
    // The master-data module's copy, unless a screen is editing it.
    if (ContribuinteCadastros && ContribuinteCadastros->Active() &&
        ContribuinteCadastros->State() == db::TDataSetState::Browse)
      ContribuinteCadastros->Refresh();
    if (Conexao.Connected()) assinaturaEmpresa_ = AssinaturaEmpresa();
  });
  // A holder may register or drop others while it is told.
  const std::vector<std::weak_ptr<TOuvinteAlteracao>> ouvintes = ouvintes_;
  for (const std::weak_ptr<TOuvinteAlteracao>& o : ouvintes)
    if (const std::shared_ptr<TOuvinteAlteracao> ouvinte = o.lock()) ler([&] { (*ouvinte)(alteracao); });
  return falhas;
}

std::size_t Tdm::AssinaturaEmpresa() {
  db::TQuery empresas(Conexao, "sqlAssinaturaEmpresa");
  empresas.SetSQL("SELECT * FROM CONTRIBUINTE ORDER BY ID");
  empresas.Open();
  std::string texto;
  for (empresas.First(); !empresas.Eof(); empresas.Next())
    for (int i = 0; i < empresas.FieldCount(); ++i) {
      const db::TField& campo = empresas.Fields(i);
      texto += campo.IsNull() ? std::string("\x01") : campo.AsString();
      texto += '\x00';
    }
  return std::hash<std::string>{}(texto);
}

bool Tdm::ConferirEmpresa() {
  if (!Conexao.Connected()) return false;
  const std::size_t assinatura = AssinaturaEmpresa();
  // The first reading has nothing to compare with: what the run holds was
  // read at its start.
  if (!assinaturaEmpresa_ || *assinaturaEmpresa_ == assinatura) {
    assinaturaEmpresa_ = assinatura;
    return false;
  }
  // Another terminal's change, not this user's: a reading that fails is the
  // failure of what asked for it (the connection lost, nothing of it done),
  // and the next check reads the change again.
  const std::optional<std::size_t> anterior = assinaturaEmpresa_;
  const std::vector<std::exception_ptr> falhas = Reler(TAlteracao::Empresa);
  if (!falhas.empty()) {
    assinaturaEmpresa_ = anterior;
    std::rethrow_exception(falhas.front());
  }
  return true;
}

void Tdm::AbrirTabelas() {
  forma_pag.CreateDataSet();
  // The printers, nozzles, pending fuellings and cities are read where they
  // are used; the start reads none of them.
  Contribuinte.Open();
  assinaturaEmpresa_ = AssinaturaEmpresa();
}

void Tdm::VerificarIBPT() {
  std::filesystem::create_directories(rtl::PathJoin(vCaminho, "IBPT"));
  if (programUpdate_) programUpdate_->VerificarTabelaIBPT(*this);
  SetStatus("Carregando Tabela IBPT...");
  SetStatus("Inicializando o programa...");
}

// ---------------------------------------------------------------- lookups

int Tdm::GetVendedorVinculado(int vUsuario) {
  sqltemp3.Close();
  sqltemp3.SetSQL("SELECT ID_VENDEDOR FROM USUARIO WHERE ID = :ID");
  sqltemp3.ParamByName("ID").SetAsInteger(vUsuario);
  sqltemp3.Open();
  const int vendedor = sqltemp3.IsEmpty() ? 0 : static_cast<int>(sqltemp3.Fields(0).AsInteger());
  sqltemp3.Close();
  return vendedor;
}

int Tdm::RetornaFK_CIDADE_NOME(const std::string& vMun) {
  sqltemp3.Close();
  sqltemp3.SetSQL("SELECT CODMUN FROM CIDADE WHERE UPPER(CIDADE) = :NOME");
  sqltemp3.ParamByName("NOME").SetAsString(rtl::UpperCase(vMun));
  sqltemp3.Open();
  const int codigo = sqltemp3.IsEmpty() ? 0 : static_cast<int>(sqltemp3.Fields(0).AsInteger());
  sqltemp3.Close();
  return codigo;
}

// ---------------------------------------------------------------- services

void Tdm::SetProgramUpdate(std::unique_ptr<IProgramUpdate> service) {
  programUpdate_ = std::move(service);
}

void Tdm::SetStockSnapshots(std::shared_ptr<IStockSnapshots> service) {
  stockSnapshots_ = std::move(service);
}

std::optional<std::string> Tdm::ConectaGerencianet() {
  if (!provedorBoleto_) return std::nullopt;
  TCredenciaisBoleto credenciais;
  try {
    credenciais = LerCredenciaisBoleto(Conexao, FEmpresa);
  } catch (const ESecretError&) {
    // Settings encrypted by another installation: shown as a failed
    // connection, and the client stays unconfigured.
    return std::string("Boleto: Fail to connect");
  }
  if (!credenciais.Configuradas()) return std::nullopt;
  const std::string rotulo = "Boleto: " + credenciais.StatusAmbiente() + " ";
  try {
    provedorBoleto_->ConfigureService(credenciais.ClientId, credenciais.ClientSecret, credenciais.Ambiente(),
                                      "config.json");
  } catch (const std::exception&) {
    // Unusable provider settings: the boleto operations stay refused.
    return rotulo + "Fail to connect";
  }
  return rotulo + provedorBoleto_->GerenciaNetAuthorize();
}

}  // namespace core
