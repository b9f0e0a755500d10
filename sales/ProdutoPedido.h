#pragma once
// The products of the order screens: what a typed or scanned code resolves
// to, the live search of the code box, and the prices that depend on the
// customer and the stock location. Inactive products are never found.
//
// A code is tried, first found wins:
//  - under 13 characters: the product code (a whole number), else the first
//    product whose bar code contains the text (found by bar code);
//  - 13 characters or more: a product whose bar code or reference contains
//    it (found by bar code when it has no reference), else the product code;
//  - then a variant by its code (ID_GRADE), then by its bar code.
// The product-list picker looks neither at the reference nor at a variant's
// bar code.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/db/Query.h"
#include "platform/rtl/Currency.h"

namespace sales {

// Product kinds that change the entry (PRODUTOS.TIPO).
enum TTipoProduto : int {
  kTipoPeca = 1,
  kTipoCombustivel = 2,
  kTipoServico = 3,
  kTipoBalanca = 4,
  kTipoKit = 5,
  kTipoGrade = 6,
  kTipoComposicao = 8,
  kTipoColorService = 9,
};

struct TProdutoPedido {
  std::int64_t ID = 0;
  std::string EAN, REFERENCIA, DESCRICAO, UNIDADE;
  int TIPO = kTipoPeca;  // a missing or unreadable kind counts as 1
  bool TipoInformado = false;
  rtl::Currency VALOR_VENDA, VL_ATACADO, VALOR_CUSTO;
  std::string ICMS_STB;
  double ICMS_ALIQ = 0, ISS_ALIQ = 0, ESTOQUE = 0, ESTOQUE_MIN = 0;
  int KM_GARANTIA = 0, DT_GARANTIA = 0;
  std::int64_t ID_VENDEDOR = 0;
  // How it was found.
  bool PorBarras = false;
  bool PorGrade = false;
  // The variant, when found as one.
  std::string ID_GRADE, DESC_GRADE;
  rtl::Currency VALOR_GRADE;
};

// The kind of a product as stored (text): a missing or unreadable kind is 1.
int TipoDoProduto(const std::string& tipo);

class TProdutosPedido {
public:
  // The look-ups run on `conexao` through statements of their own, each
  // kept prepared while this object lives (a scanned code is one round trip).
  explicit TProdutosPedido(db::TCustomConnection& conexao);
  ~TProdutosPedido();
  TProdutosPedido(const TProdutosPedido&) = delete;
  TProdutosPedido& operator=(const TProdutosPedido&) = delete;

  // The resolution of a code; nullopt when nothing is found. A database
  // failure of the product-code or bar-code reading counts as not found.
  std::optional<TProdutoPedido> Localizar(const std::string& texto) { return Localizar(texto, false); }
  // The picker's resolution.
  std::optional<TProdutoPedido> LocalizarNaLista(const std::string& texto) { return Localizar(texto, true); }
  // A variant by its code or, failing that, its bar code.
  std::optional<TProdutoPedido> LocalizarGrade(const std::string& texto);
  // The text is a whole number shorter than a bar code that is an active
  // product's ID: a code the cashier keyed, which the live search's rows
  // (names or references that merely contain it) must not override.
  bool CodigoDeProduto(const std::string& texto);

  // The live search: active products with their variants whose composed
  // name or reference holds the text (first as a beginning, then anywhere;
  // case ignored, every character as typed); with `veiculo` above 0 only
  // products with an application for that vehicle. Columns ID, ID_GRADE,
  // nome, valor_venda, VL_ATACADO, estoque, qtd_deposito, INATIVO,
  // LOCALIZACAO, REFERENCIA; the first Linhas rows by name (then product
  // and variant). CandidatosDoInicio: for the text as a beginning, the
  // matches above which the rows are read in name order instead of through
  // the index and then sorted; only the time depends on it (the walk in
  // name order of names that begin alike is short).
  static constexpr std::int64_t kLinhasPesquisa = 200;
  struct TLimitesPesquisa {
    std::int64_t Linhas = kLinhasPesquisa;
    std::int64_t CandidatosDoInicio = 3000;
  };
  static void Pesquisar(db::TQuery& consulta, const std::string& texto, std::int64_t veiculo,
                        const TLimitesPesquisa& limites);
  static void Pesquisar(db::TQuery& consulta, const std::string& texto, std::int64_t veiculo);

  // On SQLite, one step of the upkeep of the search rows' order numbers: the
  // first row saved out of order (no number was free between its
  // neighbours) past `aPartirDe` and the rows around it, enough of them for
  // room, are numbered again evenly, in a transaction of its own; a row that
  // has no room even among thousands of rows around it is left for a later
  // round. False when no row is left out of order past `aPartirDe` (which
  // then starts again from the first). Each row out of order is read apart
  // by every search of a text inside the names, and many of them slow it.
  static bool OrdenarPesquisa(db::TConnection& conexao, std::int64_t& aPartirDe);
  // The upkeep as a task of the program's background work, with a place of
  // its own in the rows out of order.
  static std::function<bool(db::TConnection&)> TarefaDeOrdenar();

  // The price of the product in the customer's price table (CLIENTES.TABELA);
  // 0 when the customer has none or the table has no price for it.
  static rtl::Currency PrecoTabelaCliente(db::TCustomConnection& conexao, std::int64_t cliente,
                                          std::int64_t produto);
  // The price of the product at a stock location; 0 when there is none.
  static rtl::Currency PrecoDeposito(db::TCustomConnection& conexao, std::int64_t produto, int deposito);

private:
  // Opens the prepared statement of `sql` (ordered by id) on the parameters.
  bool Abrir(const std::string& sql, const db::TParamValues& parametros);
  // Opens the first active product (by id) whose bar code, or reference with
  // `referencia`, contains the text.
  bool AbrirQueContem(const std::string& texto, bool referencia);
  bool AbrirPorId(std::int64_t id);
  TProdutoPedido Atual(bool porBarras) const;
  std::optional<TProdutoPedido> PorCodigo(const std::string& texto);
  std::optional<TProdutoPedido> PorBarrasOuReferencia(const std::string& texto, bool referencia);
  std::optional<TProdutoPedido> Localizar(const std::string& texto, bool lista);

  db::TCustomConnection& conexao_;
  std::map<std::string, std::unique_ptr<db::TQuery>> consultas_;  // by statement
  db::TQuery* qry_ = nullptr;  // the last one opened
};

}  // namespace sales
