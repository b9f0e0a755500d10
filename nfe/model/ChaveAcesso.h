#pragma once
// The 44-digit access key of a fiscal document: building, checking, taking it
// apart, and the random numeric code it carries.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/DateTime.h"

namespace nfe {

// cNF 0 (or -1) draws a code; any other negative cNF is written as 0.
// `reservado` is passed as -1 by every caller.
std::string MontarChaveAcesso(int cUF, int serie, int nNF, int tpEmis, int cNF, int modelo,
                              rtl::TDateTime dEmi, std::string_view CNPJCPF, int reservado = -1);

// False unless the text holds exactly 43 digits (other characters are dropped).
bool DigitoChaveAcesso(std::string_view chave43, int& DV);

// A uniform code of `digitos` digits from the system's cryptographic source,
// drawn again until CodigoNumericoPermitido accepts it.
std::int64_t SortearCodigoNumerico(std::int64_t nNF, int digitos);
bool CodigoNumericoPermitido(std::int64_t codigo, std::int64_t nNF, int digitos);

bool ConferirChaveAcesso(std::string_view chave);

std::string ModeloDaChave(std::string_view chave);  // positions 21-22 as they stand
int CodigoUFDaChave(std::string_view chave);
int SerieDaChave(std::string_view chave);
int CodigoNumericoDaChave(std::string_view chave);
int TipoEmissaoDaChave(std::string_view chave);
int DigitoVerificadorDaChave(std::string_view chave);
std::string DocumentoEmitenteDaChave(std::string_view chave);

std::string FormatarNumeroNFComPontos(std::string_view numero);  // 000.001.234
std::string FormatarChaveAcessoEmBlocos(std::string_view chave);  // groups of four

}  // namespace nfe
