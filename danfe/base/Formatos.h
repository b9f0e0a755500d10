#pragma once
// The text formats every DANFE and receipt prints through, so that all
// printouts agree: Brazilian numbers with masks, document masks, fixed date
// forms, folders, and the column rules of the 40/48-column receipts. None
// depends on the machine's locale and none fails on empty input.

#include <string>
#include <string_view>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace danfe {

// Numeric pattern: "0" a digit always shown, "#" a digit shown when
// significant, "." the decimal point, "," before the point turns on thousands
// groups, any other character is copied where it stands; a negative value
// gets "-" in front. "," decimals, "." groups; halves round away from zero.
// An empty mask means ",0.00".
std::string FormatarValorBR(double valor, std::string_view mascara = {});
std::string FormatarValorBR(rtl::Currency valor, std::string_view mascara = {});
// "0" below 1 place, else ",0." followed by that many zeros.
std::string MascaraDecimais(int casas);

std::string SomenteDigitos(std::string_view texto);
// 14 digits as a CNPJ, any other length as a CPF, empty stays empty.
std::string FormatarCNPJCPF(std::string_view texto);
std::string FormatarCNPJ14(std::string_view texto);  // 99.999.999/9999-99
std::string FormatarCPF11(std::string_view texto);   // 999.999.999-99
std::string FormatarCEPComHifen(int cep);            // 99999-999
std::string FormatarFoneComMascara(std::string_view fone);
// The state registration with its state's punctuation; one that fits no
// mask of the state (exempt, foreign) comes back unchanged.
std::string FormatarIE(std::string_view ie, std::string_view uf);
std::string ZerosAEsquerda(long long numero, int digitos);

std::string FormatarDataBR(rtl::TDateTime data);      // dd/mm/yyyy
std::string FormatarDataHoraBR(rtl::TDateTime data);  // dd/mm/yyyy hh:nn:ss
// The workstation's date and time form: dd/mm/yyyy hh:nn:ss, the time left
// out when it is exactly midnight.
std::string FormatarDataHoraSistema(rtl::TDateTime data);

// The trimmed folder with a final "/" (empty stays empty).
std::string PastaComBarra(std::string_view pasta);
// The program's data folder, ending with "/".
std::string PastaDoPrograma();

// Receipt columns. Fields separated by "|" spread across `largura` columns.
std::string DistribuirColunas(std::string_view texto, int largura);
// Word wrap at blanks and line feeds; lines end with CR LF.
std::string QuebrarLinhas(std::string_view texto, int largura);
std::string CompletarDireita(std::string_view texto, int n);
std::string CompletarEsquerda(std::string_view texto, int n);
std::string Centralizar(std::string_view texto, int n, char preenchimento);

// Every `de` replaced by `para`, letter case ignored (ASCII).
std::string SubstituirSemCaixa(std::string texto, std::string_view de, std::string_view para);

}  // namespace danfe
