#pragma once
// The fuel movement book's data module: the fuels that keep a book, the page
// lists, the rows of one page (editable, each saved at once through the row
// rules, which complete the page head), the page computation, the
// generation and deletion of a day's pages, and the terms of a month.
//
// A day's generation is one unit of work: a refusal or a failure leaves none
// of its pages behind, so the day can be generated again. Recomputing a page
// brings the month-to-date figures of the product's later pages in line.

#include <functional>
#include <stdexcept>
#include <string>

#include "fuel/CalculoLMC.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"

namespace core {
class Tdm;
}
namespace db {
class TConnection;
}

namespace fuel {

// A refusal the user reads as a warning ("Aviso"); nothing was written.
class ERecusaLMC : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TDMLMC {
public:
  explicit TDMLMC(core::Tdm& dm);
  TDMLMC(const TDMLMC&) = delete;
  TDMLMC& operator=(const TDMLMC&) = delete;

  // Opens the fuels, the terms and the company record.
  void DataModuleCreate();
  core::Tdm& Dm() { return dm_; }
  // The current company (the logged-in one, else the lowest id).
  int Empresa();

  // ---- the fuels that keep a book (CODIGO, NOME, PRECO_CONS), by id; the
  // current row is the product the rules work with.
  db::TQuery Produtos;
  // Reads the fuels again: the registry may have changed since the module
  // opened them (a fuel registered in the same session).
  void RelerProdutos();
  bool LocalizarProduto(int produto);
  int ProdutoAtual() const;
  std::string NomeProduto() const;
  double PrecoProduto() const;

  // ---- page lists
  db::TQuery sqlLMC;      // pages to print or edit
  db::TQuery SqlLMCNovo;  // the month's list
  // The company's pages of the month, newest date first, then by product.
  void CarregarPaginasMes(int mes, int ano);
  // sqlLMC: the current product's pages of the month by date.
  void CarregarPaginasProduto(int mes, int ano);
  // sqlLMC: every fuel's pages of a date, by product.
  void CarregarPaginasData(rtl::TDateTime dia);
  // sqlLMC: one page.
  void CarregarPagina(int codigo);

  // ---- the rows of one page, each posted at once through the row rules
  db::TQuery LMC_ABERTURA, LMC_FECHAMENTO, LMC_COMPRAS, LMC_VENDA;
  // The page head, with SOMAPERDAS, SOMASOBRAS and RESULTADO: the month-to-
  // date losses, gains and their sum up to the page's day.
  db::TQuery LMCPrincipal;
  void AbrirPagina(int codigo);
  // The open page's closing rows and head read again (what the page
  // computation writes), the other rows left where they are.
  void RelerTotaisPagina();
  void FecharPagina();
  int PaginaAberta() const { return pagina_; }

  // The stored rows and head of a page.
  TPaginaLMC LerPagina(int codigo);
  // Recomputes the page's tanks and head, then the month-to-date figures of
  // the product's later pages; one unit. A tank that cannot be written fails
  // the whole computation, naming the tank and the day.
  void CalcularLMCNew(int codigo);

  // ---- generation and deletion of a day's pages
  using TProgresso = std::function<void(const std::string&)>;
  // The pages of date `dia`, numbered `folha`, one per fuel; `mes` and `ano`
  // are the listed month. Raises ERecusaLMC for a date outside that month,
  // pages that exist already or no fuel to write a page for.
  void GerarPaginas(rtl::TDateTime dia, int folha, int mes, int ano, const TProgresso& progresso = {});
  // Every fuel's page of the date, with its rows.
  void ExcluirPaginas(rtl::TDateTime dia);

  // ---- terms
  db::TQuery LMC_TERMOS;      // the current term (opening or closing) of the month and fuel
  db::TQuery CONTRIBUINTE;    // the company record
  // The month's two terms of the current fuel, created the first time and
  // refreshed with the fuel's name, tank capacity and `paginas`; the
  // closing term is left current.
  void PrepararTermos(int mes, int ano, int paginas);
  // Makes the term of kind (1 opening, 2 closing) current.
  void AbrirTermo(int mes, int ano, int tipo);

private:
  db::TConnection& Con();
  void ConfigurarDetalhe(db::TQuery& detalhe, const std::string& tabela, const std::string& chave,
                         const std::string& ordem);
  void RegrasLinha(db::TDataSet& linha, char tipo);
  void AtualizarCabecalho(const std::string& mensagem, bool temMensagem);
  void AplicarTotais(db::TDataSet& cabecalho);
  void CalcularCampos(db::TDataSet& cabecalho);
  double CapacidadeTanque(const std::string& tanque);
  // The litres registered as the tank's level ("LEITURA LITROS"); 0 when none.
  double NivelTanque(const std::string& tanque);
  // The tank's level at the opening of `dia`, for a fuel's first page.
  double NivelNaAbertura(const std::string& tanque, rtl::TDateTime dia);
  void AnteriorNoMes(int produto, rtl::TDateTime dia, double& valor, double& litros);
  void AtualizarAcumulados(int produto, rtl::TDateTime dia);
  int NovoCodigo();
  void GerarPagina(rtl::TDateTime dia, int folha, const TProgresso& progresso);
  void InserirPagina(const TPaginaLMC& pagina);
  void ApagarPagina(int codigo);

  core::Tdm& dm_;
  int pagina_ = 0;
};

// The one fuel-book module of the program.
extern TDMLMC* DMLMC;

}  // namespace fuel
