/*
 * Sums revenue for each distinct trio of PIS code, COFINS code and nature, fed by note items and
 * consumer-invoice groups, both through Soma. Naturezas and Avisos read that state without
 * changing it, so they are complete only once the last item and group are in.
 */
#include "taxfiles/geracao/contribuicoes/ReceitasPorNatureza.h"

#include <algorithm>

#include "taxfiles/geracao/contribuicoes/dmSPEDPIS.h"

namespace taxfiles::contribuicoes_dados {

void TReceitasPorNatureza::Soma(const std::string& cstPis, const std::string& cstCofins, const std::string& natureza,
                                rtl::Currency valor) {
  // One code without contribution is enough to keep the revenue; it is dropped only when neither
  // code is such.
  if (!contribuicoes::CstSemContribuicao(cstPis) && !contribuicoes::CstSemContribuicao(cstCofins)) return;
  const auto r = std::find_if(receitas_.begin(), receitas_.end(), [&](const TReceita& x) {
    return x.natureza == natureza && x.cstPis == cstPis && x.cstCofins == cstCofins;
  });
  // An empty nature gets an entry of its own, so revenue without a nature still counts in the
  // tally.
  if (r == receitas_.end()) receitas_.push_back({cstPis, cstCofins, natureza, valor});
  else r->valor += valor;
}

contribuicoes::TNaturezasDaReceita TReceitasPorNatureza::Naturezas() const {
  contribuicoes::TNaturezasDaReceita naturezas;
  for (const TReceita& r : receitas_) naturezas.Soma(r.cstPis, r.cstCofins, r.natureza, r.valor);
  return naturezas;
}

void TReceitasPorNatureza::Item(const std::string& cstPis, const std::string& cstCofins,
                                std::optional<long long> produto, const std::string& natureza, rtl::Currency valor) {
  Soma(cstPis, cstCofins, natureza, valor);
  // An item that names no product is summed above but cannot be reported, as the report goes by
  // product.
  if (!natureza.empty() || !produto) return;
  for (const std::string* cst : {&cstPis, &cstCofins})
    if (contribuicoes::CstSemContribuicao(*cst)) {
      // The PIS code is tried first, and emplace keeps the first CST recorded, so later items of
      // the same product change nothing.
      semNatureza_.emplace(*produto, *cst);
      return;
    }
}

void TReceitasPorNatureza::Grupo(const TGrupoNFCe& grupo) {
  for (const TParteNatureza& p : grupo.Naturezas) Soma(grupo.CstPis, grupo.CstCofins, p.natureza, p.valor);
}

std::vector<std::string> TReceitasPorNatureza::Avisos(TdmSPEDPIS& dados) const {
  std::map<long long, std::string> produtos = semNatureza_;
  // insert leaves existing keys alone: a product found in both sources is reported once, with the
  // CST from the notes.
  produtos.insert(dados.ProdutosSemNatureza().begin(), dados.ProdutosSemNatureza().end());
  std::vector<long long> ids;
  for (const auto& [id, cst] : produtos) ids.push_back(id);
  const std::map<long long, std::string> descricoes = dados.DescricoesDosProdutos(ids);
  std::vector<std::string> avisos;
  for (const auto& [id, cst] : produtos) {
    const auto d = descricoes.find(id);
    avisos.push_back("Registros M410 e M810, campo NAT_REC: o produto " + std::to_string(id) + " (" +
                     (d == descricoes.end() ? std::string("sem cadastro") : d->second) +
                     ") tem receita sem contribuição (CST " + cst +
                     ") e não tem o código da natureza da receita, que o validador exige. Informe o código (tabelas "
                     "4.3.10 a 4.3.16 do EFD-Contribuições) em Cadastros → Produtos (página FISCAL, campo Cód. "
                     "Natureza) e gere o arquivo de novo.");
  }
  return avisos;
}

}  // namespace taxfiles::contribuicoes_dados
