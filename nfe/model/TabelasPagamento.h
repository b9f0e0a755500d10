/*
 * Declares the enums for payment, freight, vehicles and weapons and the functions that give their
 * print texts. An enumerator's value is its position; the code written in the document is in the
 * matching table of TabelasPagamento.cpp. Enums that also have an NFE_DESCRICAO line are the ones
 * whose table rows carry a print text. Vehicle restriction, species, type, colour, fuel and VIN
 * have no enum: their codes come in as int or text and go straight to a function.
 */
#pragma once
// Code tables of payment, freight, vehicles and weapons, with the print texts of the DANFE and the receipt.

#include <cstdint>
#include <string>
#include <string_view>

#include "nfe/model/EnumTabela.h"
#include "nfe/model/VocabularioNFe.h"

namespace nfe {

enum class TdfFormaPagamento : std::uint8_t {
  fpDinheiro, fpCheque, fpCartaoCredito, fpCartaoDebito, fpCreditoLoja, fpValeAlimentacao,
  fpValeRefeicao, fpValePresente, fpValeCombustivel, fpDuplicataMercantil, fpBoletoBancario,
  fpDepositoBancario, fpPagamentoInstantaneo, fpTransfBancario, fpProgramaFidelidade,
  fpSemPagamento, fpRegimeEspecial, fpOutro
};
NFE_CONVERSORES(FormaPagamento, TdfFormaPagamento)
NFE_DESCRICAO(FormaPagamento, TdfFormaPagamento)

enum class TdfBandeiraCartao : std::uint8_t {
  // No member stands for a missing brand; the table gives the empty code to ValorNaoInformado
  // instead.
  bcVisa, bcMasterCard, bcAmericanExpress, bcSorocred, bcDinersClub, bcElo, bcHipercard, bcAura,
  bcCabal, bcAlelo, bcBanesCard, bcCalCard, bcCredz, bcDiscover, bcGoodCard, bcGreenCard, bcHiper,
  bcJcB, bcMais, bcMaxVan, bcPolicard, bcRedeCompras, bcSodexo, bcValeCard, bcVerocheque, bcVR,
  bcTicket, bcOutros
};
NFE_CONVERSORES(BandeiraCartao, TdfBandeiraCartao)
NFE_DESCRICAO(BandeiraCartao, TdfBandeiraCartao)

enum class TtpIntegra : std::uint8_t {
  // Zero is "not informed", whose code is the empty text.
  tiNaoInformado, tiPagIntegrado, tiPagNaoIntegrado
};
NFE_CONVERSORES(TpIntegra, TtpIntegra)

enum class TdfModalidadeFrete : std::uint8_t {
  mfContaEmitente, mfContaDestinatario, mfContaTerceiros, mfProprioRemetente,
  mfProprioDestinatario, mfSemFrete
};
NFE_CONVERSORES(ModalidadeFrete, TdfModalidadeFrete)

enum class TdfTipoOperacao : std::uint8_t {
  // toOutros is last in position but has code "0", so position and code differ throughout.
  toVendaConcessionaria, toFaturamentoDireto, toVendaDireta, toOutros
};
NFE_CONVERSORES(TipoOperacao, TdfTipoOperacao)
NFE_DESCRICAO(TipoOperacao, TdfTipoOperacao)

enum class TdfCondicaoVeiculo : std::uint8_t {
  cvAcabado, cvInacabado, cvSemiAcabado
};
NFE_CONVERSORES(CondicaoVeiculo, TdfCondicaoVeiculo)
NFE_DESCRICAO(CondicaoVeiculo, TdfCondicaoVeiculo)

enum class TdfTipoArma : std::uint8_t {
  taUsoPermitido, taUsoRestrito
};
NFE_CONVERSORES(TipoArma, TdfTipoArma)
NFE_DESCRICAO(TipoArma, TdfTipoArma)

enum class TdfIndEscala : std::uint8_t {
  // ieNenhum has the empty code but value 2; a zeroed field reads as ieRelevante, code "S".
  ieRelevante, ieNaoRelevante, ieNenhum
};
NFE_CONVERSORES(IndEscala, TdfIndEscala)

// The freight print text changes with layout 4.00.
std::string ModalidadeFreteToDescricao(TdfModalidadeFrete modalidade, TdfVersaoDF versao);

// Vehicle print texts; a code outside the table gives the code followed by the fallback text.
std::string RestricaoVeiculoToDescricao(int tpRest);
std::string EspecieVeiculoToDescricao(int espVeic);
std::string TipoVeiculoToDescricao(int tpVeic);
// Colour and fuel take text, so that a code that is not a number can be repeated in the fallback.
std::string CorDENATRANToDescricao(std::string_view cCorDENATRAN);
std::string CombustivelVeiculoToDescricao(std::string_view tpComb);
std::string VINToDescricao(std::string_view VIN);

}  // namespace nfe
