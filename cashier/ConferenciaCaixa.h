#pragma once
// The conference of cashier openings: what the openings sold (fuel by
// product and the shop's products) set against what the cashier accounts
// for (bleedings and expenses, vouchers and credit sales, cheques, cards,
// wallets and the station's shortage and surplus entries), for the whole
// openings or one attendant, and the detail lists behind those figures.
// Widget-free: the conference screen shows what this computes.
//
// An attendant's fuellings and fuel items are those made with any of the
// attendant's cards (CARTAO_ID), so an attendant with two cards is one
// attendant. Card and wallet tenders count only on the coupon's movement
// day.

#include <string>

#include "cashier/ListaCaixas.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Query.h"

namespace db {
class TCustomConnection;
}

namespace cashier {

// Colours of the difference label (BGR integers as the screens store them).
inline constexpr int kCorFalta = 255;
inline constexpr int kCorCaixaOk = 16711680;
inline constexpr int kCorSobra = 32768;
inline constexpr int kCorPedidos = 33023;  // orange: confer elsewhere

struct TTotaisConferencia {
  double Vendas = 0;
  double Fisico = 0;
  double Diferenca = 0;  // vendas - físico, in cents, halves to the even cent
  std::string TextoVendas, TextoFisico, TextoDiferenca;
  int Cor = kCorCaixaOk;
};

// The totals and the three labels of the result. The conference counts
// the front end's coupons only: openings with `pedidosBalcao` orders paid at
// the order desk are never called OK here, the label says where those are
// conferred.
TTotaisConferencia CalcularTotais(double vendas, double caixaFisico, double contasFalta, double contasSobra,
                                  int pedidosBalcao = 0);

// "ELO_DEB" is the terminal's name for the brand listed as "ELO DEBITO".
std::string NomeBandeira(const std::string& host);

class TConferenciaCaixa {
public:
  // Statements run on `conexao` (the REST path or the direct connection).
  explicit TConferenciaCaixa(db::TCustomConnection& conexao);

  void DefinirCaixas(TListaCaixas caixas) { caixas_ = std::move(caixas); }
  const TListaCaixas& Caixas() const { return caixas_; }

  // ---- in-memory lists
  db::TClientDataSet cdsFrentistas{"cdsFrentistas"};  // CARTAO, ID, NOME
  db::TClientDataSet cdsENTRADAS{"cdsENTRADAS"};      // ORDEM, DESCRICAO, qtd, VALOR
  db::TClientDataSet cdsFinanceiro{"cdsFinanceiro"};  // ORDEM, DESCRICAO, VALOR

  // ---- figures of the last computation
  double FCancelamentos = 0, FDescontos = 0, FAcrescimos = 0;
  double FAfericaoVL = 0, FAfericaoLT = 0;
  double ContasPostoSobra = 0, ContasPostoFalta = 0;
  double FTotalCaixaFisico = 0;
  double TotalCombustivel = 0, TotalProdutos = 0;
  // Orders of the openings paid at the order desk (not in the coupons).
  int FPedidosBalcao = 0;
  TTotaisConferencia Totais() const;

  // The attendants of the openings: those with fuellings made with a known
  // card, and the sellers with bleedings or expenses; by name.
  void CarregarFrentistas();
  // The result for an attendant (0 or less: all of them).
  void CalcularResultado(int vendedor);

  // ---- detail lists, each for an attendant (0 or less: all)
  db::TQuery sqlCombustivel, sqlProdutos, sqlCartoes, sqlCarteiras, sqlVales, sqlSangrias, sqlFaltaSobra,
      sqlVendasFormas, sqlFrentista, sqlEncerrantes;
  void CarregarCombustivel(int vendedor);
  void CarregarProdutos(int vendedor);
  void CarregarCartoes(int vendedor);
  void CarregarCarteiras(int vendedor);
  void CarregarVales(int vendedor);
  void CarregarSangrias(int vendedor);
  void CarregarFaltaSobra(int vendedor);
  // Every item and tender of the openings' coupons (not per attendant).
  void CarregarVendasFormas();
  // The openings' nozzle readings with each nozzle's fuel, for the printout.
  void CarregarEncerrantes();

private:
  void Abrir(db::TQuery& consulta, const std::string& sql, int vendedor);
  double Somar(const std::string& sql, int vendedor);
  void AdicionarEntrada(const std::string& descricao, double qtd, double valor);
  double AdicionarFinanceiro(const std::string& sql, int vendedor);
  void CalcularVendas(int vendedor);
  void CalcularCaixaFisico(int vendedor);
  void CalcularFrentistas(int vendedor);

  db::TCustomConnection& conexao_;
  TListaCaixas caixas_;
  db::TQuery temp_;
};

}  // namespace cashier
