/*
 * Ties each payment, freight, vehicle and weapon enumerator to its code in the document, and
 * builds the texts printed for them. The NFE_DEFINIR_TABELA rows hold the enumerator, the code
 * and, in some tables, a print text. Freight has its own function because two of its texts depend
 * on the layout version. Vehicle codes that have no enum go through small numbered tables: a text
 * code is first turned into an integer by InteiroOuZero, then TextoNumerado looks it up or falls
 * back to the code as it was given.
 */
#include "nfe/model/TabelasPagamento.h"

namespace nfe {

// The code cannot be worked out from the enumerator's position, because the codes have gaps:
// fpCreditoLoja is "05" and the next member, fpValeAlimentacao, is "10". The leading zero is part
// of the code.
NFE_DEFINIR_TABELA(TdfFormaPagamento,
  {fpDinheiro, "01", "Dinheiro"},
  {fpCheque, "02", "Cheque"},
  {fpCartaoCredito, "03", "Cartão de Crédito"},
  {fpCartaoDebito, "04", "Cartão de Débito"},
  {fpCreditoLoja, "05", "Crédito Loja"},
  {fpValeAlimentacao, "10", "Vale Alimentação"},
  {fpValeRefeicao, "11", "Vale Refeição"},
  {fpValePresente, "12", "Vale Presente"},
  {fpValeCombustivel, "13", "Vale Combustível"},
  {fpDuplicataMercantil, "14", "Duplicata Mercantil"},
  {fpBoletoBancario, "15", "Boleto Bancário"},
  {fpDepositoBancario, "16", "Deposito Bancário"},
  {fpPagamentoInstantaneo, "17", "Pagamento Instantâneo (PIX)"},
  {fpTransfBancario, "18", "Transferência Bancária"},
  {fpProgramaFidelidade, "19", "Programa Fidelidade"},
  {fpSemPagamento, "90", "Sem Pagamento"},
  {fpRegimeEspecial, "98", "Regime Especial NFF"},
  {fpOutro, "99", "Outro"})

NFE_DEFINIR_TABELA(TdfBandeiraCartao,
  {bcVisa, "01", "Visa"},
  {bcMasterCard, "02", "MasterCard"},
  {bcAmericanExpress, "03", "AmericanExpress"},
  {bcSorocred, "04", "Sorocred"},
  {bcDinersClub, "05", "Diners Club"},
  {bcElo, "06", "Elo"},
  {bcHipercard, "07", "Hipercard"},
  {bcAura, "08", "Aura"},
  {bcCabal, "09", "Cabal"},
  {bcAlelo, "10", "Alelo"},
  {bcBanesCard, "11", "BanesCard"},
  {bcCalCard, "12", "CalCard"},
  {bcCredz, "13", "Credz"},
  {bcDiscover, "14", "Discover"},
  {bcGoodCard, "15", "GoodCard"},
  {bcGreenCard, "16", "GreenCard"},
  {bcHiper, "17", "Hiper"},
  {bcJcB, "18", "JcB"},
  {bcMais, "19", "Mais"},
  {bcMaxVan, "20", "MaxVan"},
  {bcPolicard, "21", "Policard"},
  {bcRedeCompras, "22", "RedeCompras"},
  {bcSodexo, "23", "Sodexo"},
  {bcValeCard, "24", "ValeCard"},
  {bcVerocheque, "25", "Verocheque"},
  {bcVR, "26", "VR"},
  {bcTicket, "27", "Ticket"},
  {bcOutros, "99", "Outros"},
  {ValorNaoInformado<TdfBandeiraCartao>, ""})

NFE_DEFINIR_TABELA(TtpIntegra,
  {tiNaoInformado, ""},
  {tiPagIntegrado, "1"},
  {tiPagNaoIntegrado, "2"})

NFE_DEFINIR_TABELA(TdfModalidadeFrete,
  {mfContaEmitente, "0"},
  {mfContaDestinatario, "1"},
  {mfContaTerceiros, "2"},
  {mfProprioRemetente, "3"},
  {mfProprioDestinatario, "4"},
  {mfSemFrete, "9"})

NFE_DEFINIR_TABELA(TdfTipoOperacao,
  {toVendaConcessionaria, "1", "1-VENDA CONCESSIONÁRIA"},
  {toFaturamentoDireto, "2", "2-FAT. DIRETO CONS. FINAL"},
  {toVendaDireta, "3", "3-VENDA DIRETA"},
  {toOutros, "0", "0-OUTROS"})

NFE_DEFINIR_TABELA(TdfCondicaoVeiculo,
  {cvAcabado, "1", "1-ACABADO"},
  {cvInacabado, "2", "2-INACABADO"},
  {cvSemiAcabado, "3", "3-SEMI-ACABADO"})

NFE_DEFINIR_TABELA(TdfTipoArma,
  {taUsoPermitido, "0", "0-USO PERMITIDO"},
  {taUsoRestrito, "1", "1-USO RESTRITO"})

NFE_DEFINIR_TABELA(TdfIndEscala,
  {ieRelevante, "S"},
  {ieNaoRelevante, "N"},
  {ieNenhum, ""})

std::string ModalidadeFreteToDescricao(TdfModalidadeFrete modalidade, TdfVersaoDF versao) {
  // Just the texts of codes 0 and 1 depend on this flag. With ve400 mfContaEmitente gives "0 -
  // REMETENTE"; with any other version it gives "0 - EMITENTE".
  const bool layout4 = versao == TdfVersaoDF::ve400;
  // Without a default label, a compiler that warns about enum switches points out an enumerator
  // added without a text here.
  switch (modalidade) {
    case TdfModalidadeFrete::mfContaEmitente: return layout4 ? "0 - REMETENTE" : "0 - EMITENTE";
    case TdfModalidadeFrete::mfContaDestinatario: return layout4 ? "1 - DESTINATARIO" : "1 - DEST/REM";
    case TdfModalidadeFrete::mfContaTerceiros: return "2 - TERCEIROS";
    case TdfModalidadeFrete::mfProprioRemetente: return "3 - PROP/REMT";
    case TdfModalidadeFrete::mfProprioDestinatario: return "4 - PROP/DEST";
    case TdfModalidadeFrete::mfSemFrete: return "9 - SEM FRETE";
  }
  // Reached by a value that is none of the enumerators, such as one cast from an integer; the text
  // is then empty.
  return {};
}

namespace {

// One row of a vehicle table. The text already begins with its code, so it is printed as it
// stands; the view points at a string literal, which lives as long as the program.
struct TTextoNumerado {
  int codigo;
  std::string_view texto;
};

// The one table here with a row for 0, and it jumps from 4 to 9, which is why rows are found by
// code and not by index.
constexpr TTextoNumerado kRestricoes[] = {{0, "0-NÃO HÁ"},
                                          {1, "1-ALIENAÇÃO FIDUCIÁRIA"},
                                          {2, "2-RESERVA DE DOMICÍLIO"},
                                          {3, "3-RESERVA DE DOMÍNIO"},
                                          {4, "4-PENHOR DE VEÍCULOS"},
                                          {9, "9-OUTRAS"}};

// Must have no row for 0: InteiroOuZero returns 0 for a text that is not a number, and a row 0
// would give every such text a colour instead of the fallback.
constexpr TTextoNumerado kCores[] = {{1, "01-AMARELO"}, {2, "02-AZUL"},    {3, "03-BEGE"},     {4, "04-BRANCA"},
                                     {5, "05-CINZA"},   {6, "06-DOURADA"}, {7, "07-GRENÁ"},    {8, "08-LARANJA"},
                                     {9, "09-MARROM"},  {10, "10-PRATA"},  {11, "11-PRETA"},   {12, "12-ROSA"},
                                     {13, "13-ROXA"},   {14, "14-VERDE"},  {15, "15-VERMELHA"}, {16, "16-FANTASIA"}};

constexpr TTextoNumerado kEspecies[] = {{1, "01-PASSAGEIRO"}, {2, "02-CARGA"},    {3, "03-MISTO"},
                                        {4, "04-CORRIDA"},    {5, "05-TRAÇÃO"},   {6, "06-ESPECIAL"},
                                        {7, "07-COLEÇÃO"}};

constexpr TTextoNumerado kTiposVeiculo[] = {
    {1, "01-BICICLETA"},        {2, "02-CICLOMOTOR"},       {3, "03-MOTONETA"},       {4, "04-MOTOCICLETA"},
    {5, "05-TRICICLO"},         {6, "06-AUTOMÓVEL"},        {7, "07-MICROONIBUS"},    {8, "08-ONIBUS"},
    {9, "09-BONDE"},            {10, "10-REBOQUE"},         {11, "11-SEMI-REBOQUE"},  {12, "12-CHARRETE"},
    {13, "13-CAMIONETA"},       {14, "14-CAMINHÃO"},        {15, "15-CARROÇA"},       {16, "16-CARRO DE MÃO"},
    {17, "17-CAMINHÃO TRATOR"}, {18, "18-TRATOR DE RODAS"}, {19, "19-TRATOR DE ESTEIRAS"},
    {20, "20-TRATOR MISTO"},    {21, "21-QUADRICICLO"},     {22, "22-CHASSI/PLATAFORMA"},
    {23, "23-CAMINHONETE"},     {24, "24-SIDE-CAR"},        {25, "25-UTILITÁRIO"},    {26, "26-MOTOR-CASA"}};

// Looked up through InteiroOuZero like kCores, so code 0 has to stay absent here too.
constexpr TTextoNumerado kCombustiveis[] = {
    {1, "01-ÁLCOOL"},          {2, "02-GASOLINA"},          {3, "03-DIESEL"},
    {4, "04-GASOGÊNIO"},       {5, "05-GÁS METANO"},        {6, "06-ELETRICO/F INTERNA"},
    {7, "07-ELETRICO/F EXTERNA"}, {8, "08-GASOLINA/GNC"},   {9, "09-ÁLCOOL/GNC"},
    {10, "10-DIESEL / GNC"},   {11, "11-VIDE CAMPO OBSERVAÇÃO"}, {12, "12-ÁLCOOL/GNV"},
    {13, "13-GASOLINA/GNV"},   {14, "14-DIESEL/GNV"},       {15, "15-GÁS NATURAL VEICULAR"},
    {16, "16-ÁLCOOL/GASOLINA"}, {17, "17-GASOLINA/ÁLCOOL/GNV"}, {18, "18-GASOLINA/ELÉTRICO"}};

// N is deduced from the array, so tables of different lengths share this search. The caller passes
// the code twice: as a number to compare and as text to show when no row matches.
template <std::size_t N>
std::string TextoNumerado(const TTextoNumerado (&tabela)[N], int codigo, std::string_view codigoTexto,
                          std::string_view semTexto) {
  // The first match wins; a second row with the same code would never be reached.
  for (const auto& t : tabela)
    if (t.codigo == codigo) return std::string(t.texto);
  // The two texts are joined without a separator: colour "20" gives "20NÃO DEFINIDA", and an empty
  // code gives the fallback alone.
  return std::string(codigoTexto) + std::string(semTexto);
}

// The text read as an integer, 0 when it is not one.
int InteiroOuZero(std::string_view texto) {
  // Nine digits reach at most 999999999, which fits a 32-bit int, so the loop below cannot
  // overflow. Longer texts count as not a number, even when they are padded with zeros.
  if (texto.empty() || texto.size() > 9) return 0;
  int n = 0;
  for (char c : texto) {
    // A sign, a blank or a letter anywhere makes the whole text 0, so "5A" is not read as 5.
    if (c < '0' || c > '9') return 0;
    // For "16" n goes from 0 to 1 and then to 16; leading zeros add nothing, so "04" gives 4.
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

// Code 0 is found and gives "0-NÃO HÁ"; code 5 has no row and gives "5NÃO DEFINIDO".
std::string RestricaoVeiculoToDescricao(int tpRest) {
  return TextoNumerado(kRestricoes, tpRest, std::to_string(tpRest), "NÃO DEFINIDO");
}

// The fallback shows the integer without padding, so 9 gives "9NÃO DEFINIDA" although the table's
// own texts use two digits.
std::string EspecieVeiculoToDescricao(int espVeic) {
  return TextoNumerado(kEspecies, espVeic, std::to_string(espVeic), "NÃO DEFINIDA");
}

std::string TipoVeiculoToDescricao(int tpVeic) {
  return TextoNumerado(kTiposVeiculo, tpVeic, std::to_string(tpVeic), "NÃO DEFINIDO");
}

// "4" and "04" both find "04-BRANCA", since the comparison is on the number. The original text is
// passed on for the fallback, so a code such as "XY" still shows up in print.
std::string CorDENATRANToDescricao(std::string_view cCorDENATRAN) {
  return TextoNumerado(kCores, InteiroOuZero(cCorDENATRAN), cCorDENATRAN, "NÃO DEFINIDA");
}

std::string CombustivelVeiculoToDescricao(std::string_view tpComb) {
  return TextoNumerado(kCombustiveis, InteiroOuZero(tpComb), tpComb, "NÃO DEFINIDO");
}

// Compares the whole text with case, so "r" is not "R". The fallback leaves out the code, unlike
// the numbered tables.
std::string VINToDescricao(std::string_view VIN) {
  if (VIN == "R") return "R-REMARCADO";
  if (VIN == "N") return "N-NORMAL";
  return "NÃO DEFINIDA";
}

}  // namespace nfe
