/*
 * Stateless helpers that work from their arguments alone; the account lookup is the one that
 * reaches the database.
 */
#include "taxfiles/screens/ArquivosFiscais.h"

#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"

namespace taxfiles::screens {

std::string PastaFiscal(const std::string& pastaDados) { return rtl::PathJoin(pastaDados, "FISCAL"); }

std::string NomeArquivoFiscal(const std::string& prefixo, const std::string& razaoSocial, rtl::TDateTime inicio,
                              rtl::TDateTime fim) {
  // Prefix "EFD_", company "POSTO" and March 2024 give "EFD_POSTO_01032024_31032024.txt"; no
  // separator is put after the prefix, so the caller includes it.
  return prefixo + rtl::Trim(rtl::SafeFileName(razaoSocial)) + "_" + rtl::FormatDateTime("ddmmyyyy", inicio) + "_" +
         rtl::FormatDateTime("ddmmyyyy", fim) + ".txt";
}

std::string BuscarContaBloco(db::TCustomConnection& conexao, const std::string& bloco, const std::string& natureza) {
  db::TQuery q(conexao, "sqlTemp4");
  q.SetSQL(
      "SELECT P.CONTA FROM PLANO_CONTAS P JOIN PLANO_CONTAS_CONFIG C ON C.CONTA = P.CONTA "
      "WHERE C.BLOCO = :BLOCO AND P.NATUREZA = :NATUREZA ORDER BY P.CONTA");
  q.ParamByName("BLOCO").SetAsString(bloco);
  q.ParamByName("NATUREZA").SetAsString(natureza);
  q.Open();
  // Several accounts may match: ORDER BY makes the first CONTA win, so repeated runs pick the same
  // one.
  return q.IsEmpty() ? std::string() : q.FieldByName("CONTA").AsString();
}

std::string SomenteNumeros(const std::string& texto) { return rtl::OnlyDigits(texto); }

}  // namespace taxfiles::screens
