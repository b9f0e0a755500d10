#pragma once
// What the tax-file generations share, free of any screen: the output folder
// and file name, the account configured for a record, and digit cleaning.

#include <string>

#include "platform/rtl/DateTime.h"

namespace db {
class TCustomConnection;
}

namespace taxfiles::screens {

// The data folder's "FISCAL" folder (it must exist; nothing creates it).
std::string PastaFiscal();

// prefix + company name + "_" + start + "_" + end + ".txt", the dates as
// ddmmyyyy. The company name is made safe for a file name: characters that
// no file system takes (path separators, : * ? " < > | and control
// characters) become "_", so the file always lands in the fiscal folder.
std::string NomeArquivoFiscal(const std::string& prefixo, const std::string& razaoSocial, rtl::TDateTime inicio,
                              rtl::TDateTime fim);

// The account of the chart configured for the record or block `bloco` with
// the nature `natureza` ("Débito", "Crédito"); empty when there is none.
std::string BuscarContaBloco(db::TCustomConnection& conexao, const std::string& bloco, const std::string& natureza);

// The digits of the text, in order.
std::string SomenteNumeros(const std::string& texto);

}  // namespace taxfiles::screens
