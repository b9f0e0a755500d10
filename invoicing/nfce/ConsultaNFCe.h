#pragma once
// What the NFC-e screen lists and allows, free of widgets: the coupons of a
// period with their NFC-e, by situation and search; the actions the current
// coupon's state allows; and the cash tender of a coupon without one.

#include <string>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace core {
class Tdm;
}
namespace db {
class TQuery;
}

namespace invoicing::nfce {

struct TCupomNFCe;

enum class TSituacaoNFCe { Todos, Autorizado, Pendente, Cancelado };
enum class TPesquisaNFCe { Todos, Sequencial, NumeroNFCe, ChaveNFCe };

struct TFiltroNFCe {
  rtl::TDateTime Inicio, Fim;
  TSituacaoNFCe Situacao = TSituacaoNFCe::Todos;
  TPesquisaNFCe Pesquisa = TPesquisaNFCe::Todos;
  std::string Busca;
};

// Opens `q` on the fiscal coupons with items of the period (newest first),
// with TOTALCUPOM (items not cancelled) and PEDIDO (the order it closed).
void PesquisarNFCe(db::TQuery& q, const TFiltroNFCe& filtro);

// The buttons the coupon's state enables.
struct TAcoesNFCe {
  bool Cancelar = false, Transmitir = false, Consultar = false, Informar = false, Pagamentos = false;
};
TAcoesNFCe AcoesDoCupom(const std::string& protocolo, const std::string& cancelado, const std::string& xmlRetorno);

// "Incluir": a coupon without any tender gets one cash tender of its total;
// false (nothing written) when it already has one.
bool IncluirPagamentoDinheiro(core::Tdm& dm, const TCupomNFCe& cupom, double total, const rtl::Variant& empresa);

}  // namespace invoicing::nfce
