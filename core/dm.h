#pragma once
// The main data module: the three connections, the state of the run, the
// shared and scratch datasets, the company profiles and the start-up road
// (DataModuleCreate). Holds no widget: the start-up's profile chooser and
// splash are the installed dialogs of core/Dialogos.h.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/RESTDataBase.h"
#include "platform/db/Table.h"
#include "platform/rtl/IniFile.h"
#include "core/StartupServices.h"
#include "core/TrilhaAuditoria.h"
#include "core/ValorPorExtenso.h"
#include "core/SnapshotsEstoque.h"
#include "core/ComandoFixo.h"
#include "platform/devices/BematechMP2032.h"
#include "platform/devices/DarumaFramework.h"
#include "platform/devices/FiscPosPrinter.h"

namespace danfe {
class TFiscNFeDANFeESCPOS;
}

namespace core {

class ITelaInicio;
class IProvedorBoleto;

class Tdm {
public:
  struct Opcoes {
    // Called before each step of the gauge loop with the step's number.
    std::function<void(int)> AntesDoPasso;
  };

  static constexpr const char* kConfigGeral = "ConfigGeral.ini";
  static constexpr const char* kParams = "params.ini";
  static constexpr const char* kAlias = "alias.db";

  Tdm();
  explicit Tdm(Opcoes opcoes);
  ~Tdm();
  Tdm(const Tdm&) = delete;
  Tdm& operator=(const Tdm&) = delete;

  // The start-up road: profile choice, configuration files and the splash
  // with its steps. Errors are reported here; see TerminationRequested.
  void DataModuleCreate();

  // A profile was picked in the chooser.
  bool FConfirma = false;
  // The start-up asked the program to end (a failed step, or a cancelled
  // choice): the entry routine ends when its message loop starts.
  bool TerminationRequested() const { return terminar_; }
  void RequestTermination() { terminar_ = true; }
  // Every step of the gauge loop ran.
  bool InicializacaoConcluida = false;

  // ---- connections
  db::TConnection Conexao;
  db::TConnection ConnAuditoria;
  db::TRESTDataBase RESTDataBase;

  // ---- state of the run
  int FEmpresa = 0;
  // The master-data module's company record (TdmCadastros::Contribuinte),
  // which every login narrows to the chosen company; null without that module.
  db::TTable* ContribuinteCadastros = nullptr;
  int FIDUsuario = 0;
  std::string FNomeUsuario;
  int xPerfil = 0;
  std::string FNomePerfil;
  std::string FSerie;
  bool FAuditoria = false;
  bool TelaPedido = false;
  bool TermOnline = false;
  std::string vNomeEstacao;
  std::string vCaminho;
  int vTipoEmpresa = 0;
  std::string vFundoSplash;
  std::string vFundoEstacao;
  std::string vCorBase;
  std::string vCorTexto;
  std::string vCaminhoLogo;
  bool vFechaConta = false;
  bool vCodProd = false;
  // Receipt printer settings, loaded by the print dispatch.
  int vModelo = 0;
  std::string vPorta;
  int vTipoBema = 0;
  std::string usagaveta;
  std::string vTerminal;
  bool vNaoGuilhotina = false;  // NAOGUILHOTINA: receipts end with blank lines, no cut

  // ---- company profiles (alias.db)
  db::TClientDataSet cdsAlias;
  // Writes the whole list back to alias.db (after every post and delete).
  void cdsAliasAfterDelete(db::TDataSet& DataSet);
  // Loads alias.db (an empty list is created and saved when it is missing).
  void CarregarAlias();
  // Fills the current profile row's secrets, encrypted for alias.db.
  void GravarSegredosPerfil(const std::string& senha, const std::string& apiSenha);

  // ---- scratch datasets on the REST data server path: each use closes one,
  // sets its own statement and every parameter of it, then opens or runs it
  // (a filter of an earlier use is dropped when it opens). A use that shows
  // a dialog or outlives the handler is better off with a query of its own.
  db::TQuery sqltemp, sqlTemp2, sqltemp3, sqlTemp4, sqlTemp5, sqlTemp6;
  // ---- direct datasets whose statements the callers set
  db::TQuery QryProduto, sqlGrade, sqlFator, sqlLocalizacao, sqlStatus, sqlPegaBico, sqlCaixa,
      sqlCidade;
  // ---- statements with a fixed text run by the other subsystems (dmComandos.cpp)
  // Cashier openings with the operator's NOMEUSUARIO, DATA between :D1 and :D2
  // (REST; callers may replace the text).
  db::TQuery sqlCaixa2{RESTDataBase, "sqlCaixa2"};
  // EF of :NRBICO, :NRTANQUE, :NRBOMBA in the highest opening dated on or
  // before :DATA with an ID below :ID_NOVO; no row when there is none.
  db::TQuery sqlPegaencerrante{Conexao, "sqlPegaencerrante"};
  // A customer's (:FK_CLIENTE) instalments with SALDO above 0, by due date (REST).
  db::TQuery sqlDuplicatas{RESTDataBase, "sqlDuplicatas"};
  // The writes: one parameter per column, null unless the caller sets it.
  TComandoFixo sqlInserirDespesa{Conexao, "sqlInserirDespesa"};  // CF_DESPESAS
  TComandoFixo sqlInsertDuplicatas{RESTDataBase, "sqlInsertDuplicatas"};  // TNOTADUPLICATA
  TComandoFixo sqlInsertDuplicatas_rec{RESTDataBase, "sqlInsertDuplicatas_rec"};  // TNOTADUPLICATA_REC
  // SALDO, DATA_PAG_ULT and VALOR_PAG_ULT of the instalment :HANDLE while it is open (SALDO above 0).
  TComandoFixo UpdateDuplicatas{RESTDataBase, "UpdateDuplicatas"};
  // TNOTADUPLICATA_PAG; opened instead of executed, it returns the new ID.
  TComandoFixo sqlinsertRecebimentos{RESTDataBase, "sqlinsertRecebimentos"};
  // The customer and address columns of the coupon :COO, :SERIAL; a column
  // the caller leaves null keeps its value.
  TComandoFixo Update_CF_CUPOM{RESTDataBase, "Update_CF_CUPOM"};
  // REST statements whose text the callers set (qryReplicacao: the REPLICACAO rows).
  db::TQuery qryClientes{RESTDataBase, "qryClientes"};
  db::TQuery qryClientesVeiculos{RESTDataBase, "qryClientesVeiculos"};
  db::TQuery qryReplicacao{RESTDataBase, "qryReplicacao"};
  // ---- opened at start for the whole run
  db::TTable QryECF, Bicos, sqlAbastec;
  db::TQuery Contribuinte;
  db::TClientDataSet forma_pag;
  // ---- business date and server time (REST path)
  db::TQuery sqlDataHoje, sqlHoraHoje;
  db::TField& sqlDataHojedata();
  db::TField& sqlHoraHojehora();
  // Reads the server's date or time again.
  void LerDataHoje();
  void LerHoraHoje();

  // ---- lookups
  int GetVendedorVinculado(int vUsuario);
  int RetornaFK_CIDADE_NOME(const std::string& vMun);

  // ---- numbering, audit trail and function log (dmAuditoria.cpp)
  // The next value of a NUMERADOR sequence, atomic across stations; a name
  // without a row raises.
  std::int64_t CreateID(const std::string& vTabela);
  // Called from before-post and before-delete events: prepare the AUDITORIA
  // rows of the record. GravarAuditoria, from the after-post and after-delete
  // events, writes them once the change stands (see TTrilhaAuditoria).
  void Auditoria(db::TDataSet& vDataSet, const std::string& Chave);
  void AuditoriaExclusao(db::TDataSet& vDataSet, const std::string& Chave);
  void GravarAuditoria(db::TDataSet& vDataSet, const std::optional<std::string>& Chave = {});
  // Sets the dataset's post and delete events so that each change and its
  // audit rows, with that key text, commit together.
  void AuditarTabela(db::TDataSet& vDataSet, std::function<std::string(db::TDataSet&)> Chave);
  // Moves the audit rows of committed transactions to the audit database.
  void GravarAuditoriaPendente();
  // One LOG row (nothing while the audit database is closed).
  void Log(const std::string& Funcao, int ID_FUNCAO, int ID_USUARIO, const std::string& NOMEUSUARIO);
  // The LOG row of an operation of the logged-in user on a fiscal document
  // (sent, cancelled, corrected, voided, deleted, manifested): "OPERAÇÃO:
  // document - ESTAÇÃO name - how it ended", and " - LIBERADO POR name" when a
  // supervisor released it. A long outcome is cut so that the row keeps the
  // release. A failure to write it is shown; the operation stands as it ended.
  void LogOperacao(int ID_FUNCAO, const std::string& Operacao, const std::string& Documento,
                   const std::string& Resultado, const std::string& LiberadoPor = {});
  // How that row tells a failure that ended the operation before any
  // outcome: "FALHA: " and its message.
  static std::string FalhaDaOperacao(const std::string& mensagem) { return "FALHA: " + mensagem; }

  // ---- functions, permissions and numeric limits (dmFuncoes.cpp)
  void CadastrarFuncao(int pTag, int pGrupo, const std::string& pDescricao);
  bool VerificaFuncao(int pTag, int pPerfil);
  void SalvarFuncao(int pTag, int pPerfil, const std::string& sAtivo);
  void SalvarTecla(int pTag, int pTecla, const std::string& sCtrl);
  int RetornaPerfilUsuario(int vID);
  // The profile's limit vCampo (a numeric PERFIL column) when it is above 0;
  // otherwise a supervisor logs in and the supervisor profile's limit counts.
  double ValidaLiberacao(const std::string& vCampo, int vPerfil, int& FIDUsuarioLib,
                         std::string& FUsuarioLib);
  // The main menu's size, taken by the login and the full-window screens.
  int vLoginWidth = 0;
  int vLoginHeight = 0;

  // ---- cashier openings and nozzles (dmCaixa.cpp)
  // The company the run works for: the logged-in company, else the company
  // record with the lowest id.
  int EmpresaAtual();
  int GetCaixaAberto(int vUsuario);
  int GetCaixaAbertoDia(int vUsuario);
  std::string GetUsuarioCaixa(int vCaixa);
  int AbrirCaixa(int vUsuario);
  bool FecharCaixa(int vUsuario);
  double GetPrecoBico(const std::string& vnrbico);
  std::string GetProdutoNomeBico(const std::string& vnrbico);
  // A cashier opening's nozzle and tank readings and counted cash (filtered
  // by the caller), with their calculated FALTA and DIF; its exits, the
  // counter cheques and the cash book. Every change to them is audited.
  db::TTable CAIXA_BICOS{Conexao, "CAIXA_BICOS"};
  db::TTable CAIXA_TANQUES{Conexao, "CAIXA_TANQUES"};
  db::TTable CAIXAFISICO{Conexao, "CAIXAFISICO"};
  db::TTable CAIXADESPESAS{Conexao, "CAIXADESPESAS"};  // table CF_DESPESAS
  db::TTable CHEQUES{Conexao, "CHEQUES"};              // table CF_CHEQUE
  db::TTable LIVROCAIXA{Conexao, "LIVROCAIXA"};

  // ---- daily stock snapshots on this thread's connection, for the business
  // date (dmEstoque.cpp); the start-up runs them on worker threads.
  void SalvarEstoque();
  void SalvarEstoqueCombustivel();

  // ---- receipt printing (dmImpressao.cpp)
  void CarregaImpressora();
  void EnviarImpressao(const std::vector<std::string>& vDados);
  void EnviarImpressaoPadrao(const std::vector<std::string>& vDados);
  void EnviarImpressaoDarumaDLL(const std::vector<std::string>& vDados);
  void EnviarImpressaoBematechDLL(const std::vector<std::string>& vDados);
  void EnviarImpressaoFISC(const std::vector<std::string>& vDados);
  devices::TFiscPosPrinter FiscPosPrinter1;
  // Held by pointer: its header brings the whole note model.
  std::unique_ptr<danfe::TFiscNFeDANFeESCPOS> FiscNFeDANFeESCPOS1;
  devices::TDarumaFramework DarumaFramework;
  devices::TBematechMP2032 BematechMP2032;

  // ---- amount in words of the receipts (lower case, "real"/"reais")
  TValorPorExtenso ValorPorExtenso1;

  // ---- payment provider
  // The client of the boleto operations (not owned); set by the entry routine.
  void SetProvedorBoleto(IProvedorBoleto* provedor) { provedorBoleto_ = provedor; }
  IProvedorBoleto* ProvedorBoleto() const { return provedorBoleto_; }
  // Run once after the login: configures and authorises the client with the
  // current company's settings. Gives the text of the main menu's boleto
  // label ("Boleto: Produção Connected"), or nothing (the label stays
  // hidden) when the company has no credentials or there is no client.
  std::optional<std::string> ConectaGerencianet();

  // ---- saved changes that long-lived holders of copies must hear of at once
  enum class TAlteracao {
    Parametros,  // params.ini was written
    Empresa,     // the company record was saved
  };
  using TOuvinteAlteracao = std::function<void(TAlteracao)>;
  // A module or window that keeps copies of those values registers how to
  // read them again; it is told until it drops the returned handle.
  [[nodiscard]] std::shared_ptr<void> AoAlterar(TOuvinteAlteracao ouvinte);
  // Called by the screen that saved: this module reads its own copies again,
  // then every registered holder is told, so what opens next sees the change.
  // A holder that fails shows why; the others are still told.
  void Alterado(TAlteracao alteracao);
  // The company record is the database's, which other terminals change too:
  // reads it again and, when it differs from what this run last read, does
  // what Alterado(Empresa) does. True when it changed. Called before what
  // depends on it (a note's checks, the NF-e settings) and by the menu's
  // timer; a failed reading raises, the first failure of them all (nothing
  // is shown: the change is not the user's), and the next call reads again.
  bool ConferirEmpresa();

  // ---- services of later changes
  void SetProgramUpdate(std::unique_ptr<IProgramUpdate> service);
  void SetStockSnapshots(std::shared_ptr<IStockSnapshots> service);
  // Waits for the snapshot threads started at gauge 60.
  void AguardarSnapshots();

  // The splash's status text (shown at once); nothing while no splash is up.
  void SetStatus(const std::string& text);
  // The splash of the running start-up, else nullptr.
  ITelaInicio* Splash() const { return splash_.get(); }

  std::string ArquivoConfigGeral() const;
  std::string ArquivoParams() const;
  std::string ArquivoAlias() const;

private:
  enum class Resultado { Continua, Para };

  void EscolherPerfil();
  void GravarDadosAdm();
  void GravarModoEstacao();
  void LerCores();
  void LerAtividade();
  void RodarSplash();
  Resultado Passo(int gauge);
  Resultado AbrirConfiguracao();
  Resultado ConectarServidor();
  void VerificarAtualizacoes();
  Resultado ValidarBaseDados();
  // Opens the direct connection on the profile's database and brings it up
  // to date; raises what the engine raises.
  void ConectarBaseDados();
  void AbrirAuditoria();
  void LerParametros();
  void IniciarSnapshots();
  void ConfigurarTerminal();
  void AbrirTabelas();
  void VerificarIBPT();
  void ConfigurarTabelasCaixa();
  void ConfigurarComandos();
  Resultado Falha(const std::string& mensagem);
  std::string LerDadosAdm(const std::string& chave, const std::string& padrao = {}) const;
  void FecharSplash();

  Opcoes opcoes_;
  bool terminar_ = false;
  std::unique_ptr<rtl::TIniFile> configGeral_;        // opened for writing at step 1
  std::unique_ptr<rtl::TIniFile> configGeralLeitura_;  // opened for reading at gauge 15
  std::unique_ptr<ITelaInicio> splash_;
  // The installation's update, chosen at gauge 45 unless a test set one.
  std::unique_ptr<IProgramUpdate> programUpdate_;
  std::shared_ptr<TSnapshotsEstoque> estoqueDiario_;  // shared by both threads' runs
  std::shared_ptr<IStockSnapshots> stockSnapshots_;
  IProvedorBoleto* provedorBoleto_ = nullptr;
  std::vector<std::thread> snapshotThreads_;
  std::vector<std::weak_ptr<TOuvinteAlteracao>> ouvintes_;
  // A digest of the company table as this run last read it.
  std::optional<std::size_t> assinaturaEmpresa_;
  std::size_t AssinaturaEmpresa();
  // Reads again what the change touched, then tells every holder; the
  // failures, each caught, in order.
  std::vector<std::exception_ptr> Reler(TAlteracao alteracao);
  std::unique_ptr<TTrilhaAuditoria> trilha_ = std::make_unique<TTrilhaAuditoria>(*this);
};

// The one main data module of the program.
extern Tdm* dm;

}  // namespace core
