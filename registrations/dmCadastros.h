#pragma once
// The master-data module: the current company record (Contribuinte, the
// CONTRIBUINTE row with the lowest ID), the direct tables over the
// registration tables (opened at creation; their posts and deletes pass the
// audit trail), the direct queries, the REST statement families through
// which the registration screens list, insert, update and delete rows (they
// run no event and write no audit row), and the in-memory IBPT table.
//
// The REST statements run on the profile's own database connection, inside
// any transaction open on it: a unit of work that writes through both paths
// commits or rolls back as one.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/ClientDataSet.h"
#include "platform/db/CustomConnection.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/net/HttpClient.h"

namespace core {
class Tdm;
}

namespace registrations {

class TDetailLink;
class TRegrasCadastro;

class TdmCadastros {
public:
  // The main data module must be connected (start-up done).
  explicit TdmCadastros(core::Tdm& dm);
  ~TdmCadastros();
  TdmCadastros(const TdmCadastros&) = delete;
  TdmCadastros& operator=(const TdmCadastros&) = delete;

  // Loads the IBPT table and opens the tables in their order; a table that
  // cannot be opened raises its database error. The product and customer
  // tables open on no row.
  void DataModuleCreate();

  // Puts the product table (and the detail tables that follow it) on the
  // active product `id`, read again when it is already there (pending edits
  // are posted first); false, the table empty, when no active product has it.
  // A row inserted through the table stays its row.
  bool AbrirProduto(std::int64_t id);
  // The same for the customer table and the customer `id`.
  bool AbrirCliente(std::int64_t id);

  // The checks, derived columns and calculated fields of the direct tables.
  TRegrasCadastro& Regras() { return *regras_; }

private:
  core::Tdm& dm_;
  db::TCustomConnection& direta_;  // Tdm::Conexao
  db::TCustomConnection& rest_;    // Tdm::RESTDataBase
  // Bound into the datasets' events; outlives them.
  std::unique_ptr<TRegrasCadastro> regras_;

public:
  // ---- direct tables (Tdm::Conexao), in the order they open
  db::TTable Contribuinte{direta_, "Contribuinte"};
  db::TTable LOJA{direta_, "LOJA"};
  db::TTable DEPOSITO{direta_, "DEPOSITO"};
  db::TTable USUARIO{direta_, "USUARIO"};
  db::TTable GRUPOSGERAL{direta_, "GRUPOSGERAL"};
  db::TTable TIPOS_CLIENTE{direta_, "TIPOS_CLIENTE"};
  db::TTable Grupos{direta_, "Grupos"};  // detail of GRUPOSGERAL
  db::TTable Produtos{direta_, "Produtos"};  // one active product: AbrirProduto
  db::TTable Clientes{direta_, "Clientes"};  // one customer: AbrirCliente
  db::TTable CLIENTES_VEICULO{direta_, "CLIENTES_VEICULO"};  // detail of Clientes
  db::TTable CLIENTES_OCORENCIA{direta_, "CLIENTES_OCORENCIA"};  // detail of Clientes
  db::TTable TNOTADUPLICATA{direta_, "TNOTADUPLICATA"};  // detail of Clientes: open instalments
  db::TTable NOTA_CREDITO{direta_, "NOTA_CREDITO"};  // detail of Clientes: open credit notes
  db::TTable VENDEDOR{direta_, "VENDEDOR"};
  db::TTable CARTAO_ID{direta_, "CARTAO_ID"};  // detail of VENDEDOR
  db::TTable TABELA_PRECO{direta_, "TABELA_PRECO"};
  // The station tables: the station-tree screen reads them each time it opens.
  db::TTable TANQUES{direta_, "TANQUES"};
  db::TTable BOMBAS{direta_, "BOMBAS"};
  db::TTable BICOS{direta_, "BICOS"};
  db::TTable TIPOS_PAG{direta_, "TIPOS_PAG"};
  db::TTable VEICULOS{direta_, "VEICULOS"};
  db::TTable FICHA{direta_, "FICHA"};
  db::TTable FICHA_ITEM{direta_, "FICHA_ITEM"};  // detail of FICHA
  db::TTable produtos_ficha{direta_, "produtos_ficha"};  // detail of Produtos (its sheet)
  db::TTable produtos_transf{direta_, "produtos_transf"};  // detail of Produtos
  db::TTable PRODUTOS_DEPOSITO{direta_, "PRODUTOS_DEPOSITO"};  // detail of Produtos
  db::TTable PRODUTOS_COMP{direta_, "PRODUTOS_COMP"};  // detail of Produtos
  db::TTable PRODUTOS_GRADE{direta_, "PRODUTOS_GRADE"};  // detail of Produtos
  db::TTable PRODUTOS_APLIC{direta_, "PRODUTOS_APLIC"};  // detail of Produtos
  db::TTable PRODUTOS_SIMILAR{direta_, "PRODUTOS_SIMILAR"};  // detail of Produtos
  db::TTable CONTABILISTA{direta_, "CONTABILISTA"};
  db::TTable UNIDADES{direta_, "UNIDADES"};
  db::TTable CF_BANDEIRA{direta_, "CF_BANDEIRA"};
  db::TTable FATOR{direta_, "FATOR"};
  db::TTable Cheques_local{direta_, "Cheques_local"};
  db::TTable CONTAS{direta_, "CONTAS"};
  db::TTable TCFOP{direta_, "TCFOP"};
  db::TTable PLANO_CONTAS{direta_, "PLANO_CONTAS"};
  db::TTable PLANO_CONTAS_CONFIG{direta_, "PLANO_CONTAS_CONFIG"};  // detail of PLANO_CONTAS
  // Opened by the screens that use them.
  db::TTable TABELA_PRODUTO{direta_, "TABELA_PRODUTO"};  // detail of Produtos: its price-table rows
  db::TTable MAPA_GAS{direta_, "MAPA_GAS"};
  db::TTable MAPA_GAS_ENTRADA{direta_, "MAPA_GAS_ENTRADA"};  // detail of MAPA_GAS
  db::TTable MAPA_GAS_SAIDA{direta_, "MAPA_GAS_SAIDA"};  // detail of MAPA_GAS
  db::TTable ProdutosRapida{direta_, "ProdutosRapida"};  // a second product table for quick lookups

  // ---- direct queries
  db::TQuery sqlReserva{direta_, "sqlReserva"};
  db::TQuery sqlValidaCliente{direta_, "sqlValidaCliente"};
  db::TQuery sqlValidaReferencia{direta_, "sqlValidaReferencia"};
  db::TQuery sqlgetTabela{direta_, "sqlgetTabela"};
  db::TQuery sqlProdComp{direta_, "sqlProdComp"};
  db::TQuery sqlTemp3{direta_, "sqlTemp3"};
  db::TQuery sqlTemp4{direta_, "sqlTemp4"};
  db::TQuery sqlProdutosFornecedor{direta_, "sqlProdutosFornecedor"};
  db::TQuery sqlNotaCredito{direta_, "sqlNotaCredito"};
  // ---- REST datasets and statement families (Tdm::RESTDataBase)
  // The profiles, by CODIGO: the profile screen edits them, the user and
  // permission screens list them.
  db::TTable PERFIL{rest_, "PERFIL"};
  db::TQuery qryCliente{rest_, "qryCliente"};
  db::TQuery qryClienteI{rest_, "qryClienteI"};
  db::TQuery qryClienteE{rest_, "qryClienteE"};
  db::TQuery qryClienteVeiculo{rest_, "qryClienteVeiculo"};
  db::TQuery qryClienteVeiculoI{rest_, "qryClienteVeiculoI"};
  db::TQuery qryClienteVeiculoE{rest_, "qryClienteVeiculoE"};
  db::TQuery qryClienteVeiculoD{rest_, "qryClienteVeiculoD"};
  db::TQuery qryClienteOcorrencia{rest_, "qryClienteOcorrencia"};
  db::TQuery qryClienteOcorrenciaI{rest_, "qryClienteOcorrenciaI"};
  db::TQuery qryClienteOcorrenciaD{rest_, "qryClienteOcorrenciaD"};
  db::TQuery qryTipoCli{rest_, "qryTipoCli"};
  db::TQuery qryTipoCliI{rest_, "qryTipoCliI"};
  db::TQuery qryTipoCliE{rest_, "qryTipoCliE"};
  db::TQuery qryVeiculos{rest_, "qryVeiculos"};
  db::TQuery qryVeiculosI{rest_, "qryVeiculosI"};
  db::TQuery qryVeiculosE{rest_, "qryVeiculosE"};
  db::TQuery qryVendedor{rest_, "qryVendedor"};
  db::TQuery qryVendedorI{rest_, "qryVendedorI"};
  db::TQuery qryVendedorE{rest_, "qryVendedorE"};
  db::TQuery qryCartaoID{rest_, "qryCartaoID"};
  db::TQuery qryCartaoIDI{rest_, "qryCartaoIDI"};
  db::TQuery qryCartaoIDE{rest_, "qryCartaoIDE"};
  db::TQuery qryCartaoIDD{rest_, "qryCartaoIDD"};
  db::TQuery qryProdutos{rest_, "qryProdutos"};
  db::TQuery qryProdutosI{rest_, "qryProdutosI"};
  db::TQuery qryProdutosE{rest_, "qryProdutosE"};
  db::TQuery qryProdGrade{rest_, "qryProdGrade"};
  db::TQuery qryProdGradeI{rest_, "qryProdGradeI"};
  db::TQuery qryProdGradeE{rest_, "qryProdGradeE"};
  db::TQuery qryProdGradeD{rest_, "qryProdGradeD"};
  db::TQuery qryProdComp{rest_, "qryProdComp"};
  db::TQuery qryProdCompI{rest_, "qryProdCompI"};
  db::TQuery qryProdCompE{rest_, "qryProdCompE"};
  db::TQuery qryProdCompD{rest_, "qryProdCompD"};
  db::TQuery qryProdAplic{rest_, "qryProdAplic"};
  db::TQuery qryProdAplicI{rest_, "qryProdAplicI"};
  db::TQuery qryProdAplicE{rest_, "qryProdAplicE"};
  db::TQuery qryProdAplicD{rest_, "qryProdAplicD"};
  db::TQuery qryProdSimilar{rest_, "qryProdSimilar"};
  db::TQuery qryProdSimilarI{rest_, "qryProdSimilarI"};
  db::TQuery qryProdSimilarE{rest_, "qryProdSimilarE"};
  db::TQuery qryProdSimilarD{rest_, "qryProdSimilarD"};
  db::TQuery qryProdFornec{rest_, "qryProdFornec"};
  db::TQuery qryProdFornecD{rest_, "qryProdFornecD"};
  db::TQuery qryProdFicha{rest_, "qryProdFicha"};
  db::TQuery qryProdFichaI{rest_, "qryProdFichaI"};
  db::TQuery qryProdFichaE{rest_, "qryProdFichaE"};
  db::TQuery qryProdFichaD{rest_, "qryProdFichaD"};
  db::TQuery qryProdTransf{rest_, "qryProdTransf"};
  db::TQuery qryProdTransfD{rest_, "qryProdTransfD"};
  db::TQuery sqltransf{rest_, "sqltransf"};
  db::TQuery qryClassificacao{rest_, "qryClassificacao"};
  db::TQuery qryClassificacaoI{rest_, "qryClassificacaoI"};
  db::TQuery qryClassificacaoE{rest_, "qryClassificacaoE"};
  db::TQuery qryTabelaP{rest_, "qryTabelaP"};
  db::TQuery qryTabelaPI{rest_, "qryTabelaPI"};
  db::TQuery qryTabelaPE{rest_, "qryTabelaPE"};
  db::TQuery qryTabelaPP{rest_, "qryTabelaPP"};
  db::TQuery qryTabelaPPI{rest_, "qryTabelaPPI"};
  db::TQuery qryTabelaPPE{rest_, "qryTabelaPPE"};
  db::TQuery qryTabelaPPD{rest_, "qryTabelaPPD"};
  db::TQuery qryGrupos{rest_, "qryGrupos"};
  db::TQuery qryGruposI{rest_, "qryGruposI"};
  db::TQuery qryGruposE{rest_, "qryGruposE"};
  db::TQuery qrySubGrupo{rest_, "qrySubGrupo"};
  db::TQuery qrySubGrupoI{rest_, "qrySubGrupoI"};
  db::TQuery qrySubGrupoE{rest_, "qrySubGrupoE"};
  db::TQuery qryUnidades{rest_, "qryUnidades"};
  db::TQuery qryUnidadesI{rest_, "qryUnidadesI"};
  db::TQuery qryUnidadesE{rest_, "qryUnidadesE"};
  db::TQuery qryFator{rest_, "qryFator"};
  db::TQuery qryFatorI{rest_, "qryFatorI"};
  db::TQuery qryFatorE{rest_, "qryFatorE"};
  db::TQuery sqlDespesas{rest_, "sqlDespesas"};
  db::TQuery sqlDespesasI{rest_, "sqlDespesasI"};
  db::TQuery sqlDespesasE{rest_, "sqlDespesasE"};
  db::TQuery sqlContas{rest_, "sqlContas"};
  db::TQuery sqlContasI{rest_, "sqlContasI"};
  db::TQuery sqlContasE{rest_, "sqlContasE"};
  db::TQuery qryTiposPag{rest_, "qryTiposPag"};
  db::TQuery qryTiposPagI{rest_, "qryTiposPagI"};
  db::TQuery qryTiposPagE{rest_, "qryTiposPagE"};
  db::TQuery qryContasCont{rest_, "qryContasCont"};
  db::TQuery qryContasContI{rest_, "qryContasContI"};
  db::TQuery qryContasContE{rest_, "qryContasContE"};
  db::TQuery qryContasContConfig{rest_, "qryContasContConfig"};
  db::TQuery qryContasContConfigI{rest_, "qryContasContConfigI"};
  db::TQuery qryContasContConfigD{rest_, "qryContasContConfigD"};
  db::TQuery qryCentroCusto{rest_, "qryCentroCusto"};
  db::TQuery qryCentroCustoI{rest_, "qryCentroCustoI"};
  db::TQuery qryCentroCustoE{rest_, "qryCentroCustoE"};
  db::TQuery qryCFOP{rest_, "qryCFOP"};
  db::TQuery qryCFOPI{rest_, "qryCFOPI"};
  db::TQuery qryCFOPE{rest_, "qryCFOPE"};
  db::TQuery qryAnpMonoI{rest_, "qryAnpMonoI"};
  db::TQuery qryAnpMonoE{rest_, "qryAnpMonoE"};
  db::TQuery qryFicha{rest_, "qryFicha"};
  db::TQuery qryFichaI{rest_, "qryFichaI"};
  db::TQuery qryFichaE{rest_, "qryFichaE"};
  db::TQuery qryFichaItem{rest_, "qryFichaItem"};
  db::TQuery qryFichaItemI{rest_, "qryFichaItemI"};
  db::TQuery qryFichaItemE{rest_, "qryFichaItemE"};
  db::TQuery qryFichaItemD{rest_, "qryFichaItemD"};
  db::TQuery qryNotaDuplicata{rest_, "qryNotaDuplicata"};
  db::TQuery sqlGetSaldo{rest_, "sqlGetSaldo"};  // ---- in-memory IBPT table: NCM, Ex, Tabela, AliqFederal,
  // AliqInternacional, AliqEstadual, AliqMunicipal, in file order
  db::TClientDataSet tmpCadastro{"tmpCadastro"};  // The IBPT file of the company's state in the data folder
  // (IBPT/TabelaIBPTax + UF + .csv).
  std::string ArquivoTabelaIBPT() const;
  // The loaded table's key and source, quoted with the approximate taxes.
  std::string ChaveIBPT, FonteIBPT;

  // ---- company, person and postal-code web lookup (dmConsultaWeb.cpp)
  // The last answer's `result` object as one row, fields named as in the
  // JSON; and the state registrations of the last company lookup.
  db::TClientDataSet cdsHUBDEV{"cdsHUBDEV"};
  db::TClientDataSet cdsHUBDEVIE{"cdsHUBDEVIE"};
  // The service: its base address and access token (settings of the
  // installation, read at creation and again at a lookup after the file
  // changed) and the HTTPS client's options.
  struct THubDevServico {
    std::string Url;
    std::string Token;
    net::THttpOptions Http;
  };
  THubDevServico HUBDEVClient;
  // Looks a CEP, CNPJ or CPF up (Tipo exactly "CEP", "CNPJ" or "CPF"; Data,
  // the birth date as typed, for "CPF" only; Token is not used, the
  // configured one is sent). "OK" when the tables hold the answer, "Erro"
  // when the request or the answer failed (the tables keep what they had),
  // an empty text for any other Tipo.
  std::string HubDevConsulta(const std::string& Texto, const std::string& Tipo, const std::string& Data,
                             const std::string& Token);
  // Why the last lookup gave "Erro", in words for the user (no settings, no
  // access key, no network, refused); empty after an "OK".
  std::string HubDevMotivo;
  // Whether the look-up service has its address and access key; without them
  // a screen says so once and lets the address be typed.
  bool HubDevConfigurado() const { return !HUBDEVClient.Url.empty() && !HUBDEVClient.Token.empty(); }
  static constexpr const char* kSemConsultaCEP =
      "\r\nPreencha o endereço à mão: este aviso não se repete enquanto a tela estiver aberta.";

  // Every query dataset of the module (direct queries and REST families).
  std::vector<db::TQuery*> Consultas();

  // Column lists of the insert and update statements, per table: the
  // columns the screens edit (and derive), never the ones kept by others.
  static const std::vector<std::string>& ColunasProdutos();
  static const std::vector<std::string>& ColunasClientes();

private:
  // The text with the access key (as configured and as it goes in the
  // address) replaced by "***".
  std::string SemToken(std::string texto) const;
  void DefinirTabelas();
  void DefinirConsultas();
  void DefinirFamilias();
  void LigarMestres();
  void LigarEventos();
  void CarregaTabelaIBPT();
  void DefinirTabelaIBPT();
  // Loads a JSON object (one row) or array of objects (one row each) into the
  // table, its fields rebuilt from the members; an empty text leaves it as it was.
  static void CarregaJSON(db::TClientDataSet& tabela, const std::string& json);
  void DefinirConsultaWeb();
  // The service's settings again when Instalacao.ini changed since they
  // were read (an address or token typed there while the program runs).
  void AtualizarConsultaWeb();
  long long consultaWebLida_ = -1;  // the file's modification time then; -1 none

  std::vector<std::unique_ptr<TDetailLink>> links_;
};  // The one master-data module of the program.
extern TdmCadastros* dmCadastros;

}  // namespace registrations
