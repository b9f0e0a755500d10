/*
 * Supplies the fixed code lists of the tax classification and answers three questions about a
 * stored code. Each list is a function-local static, built on the first call and returned by
 * reference, so callers share one copy that lives until the program ends. An item's code is its
 * leading digits, but the separator and the code's length differ from list to list. The functions
 * at the end work on the code text alone and do not consult the lists, so a code added to a list
 * has to be considered there separately.
 */
#include "registrations/CodigosFiscais.h"

#include "platform/rtl/Strings.h"

namespace registrations {

// The codes run from 0 to 8 without a gap, so here an item's index equals its code. Inserting or
// reordering items would break that.
const std::vector<std::string>& ItensOrigemICMS() {
  static const std::vector<std::string> itens = {
      "0 - Nacional, exceto as indicadas nos códigos 3 a 5;",
      "1 - Estrangeira - Importação direta, exceto a indicada no código 6;",
      "2 - Estrangeira - Adquirida no mercado interno, exceto a indicada no código 7;",
      "3 - Nacional, mercadoria ou bem com Conteúdo de Importação superior a 40% e inferior ou igual a 70%;",
      "4 - Nacional, cuja produção tenha sido feita em conformidade com os processos produtivos básicos;",
      "5 - Nacional, mercadoria ou bem com Conteúdo de Importação inferior ou igual a 40%;",
      "6 - Estrangeira - Importação direta, sem similar nacional, constante em lista da CAMEX e gás natural;",
      "7 - Estrangeira - Adquirida no mercado interno, sem similar nacional, constante em lista da CAMEX e gás natural;",
      "8 - Nacional, mercadoria ou bem com Conteúdo de Importação superior a 70%;"};
  return itens;
}

// Two-digit codes with gaps, so the index is not the code: "20" sits at index 4. Find an item by
// its first two characters. These are the codes SituacaoICMSDoCST and CSTMonofasico decide on.
const std::vector<std::string>& ItensCSTICMS() {
  static const std::vector<std::string> itens = {
      "00-Tributado Integral",
      "02-Tributação monofásica própria sobre combustíveis",
      "10-Tributado com cobrança do ICMS por ST ",
      "15-Tributação monofásica própria e com responsabilidade pela retenção sobre combustíveis",
      "20-Com redução na base de cálculo",
      "30-isenta ou não tributada e com cobrança do ICMS por ST ",
      "40-Isenta",
      "41-Não tributada",
      "50-Suspensão",
      "51-Diferimento",
      "53-Tributação monofásica sobre combustíveis com recolhimento diferido",
      "60-ICMS cobrado anteriormente por ST",
      "61-Tributação monofásica sobre combustíveis cobrada anteriormente",
      "70-Com redução de base de cálculo e cobrança por ST",
      "90-Outros"};
  return itens;
}

// Index and code agree, 0 to 3. The numbering is separate from the ST list below: "1" is Pauta
// here but Lista Negativa there, so a stored value must be read with its own list.
const std::vector<std::string>& ItensModBaseICMS() {
  static const std::vector<std::string> itens = {"0-Margem Valor Agregado", "1-Pauta", "2-Preço Tabelado Máx.",
                                                 "3-Valor da Operação"};
  return itens;
}

// Index and code agree here too, 0 to 5, with Pauta as "5".
const std::vector<std::string>& ItensModBaseICMSST() {
  static const std::vector<std::string> itens = {"0-Preço Tabelado ou Máximo", "1-Lista Negativa",
                                                 "2-Lista Positiva",           "3-Lista Neutra",
                                                 "4-Valor Agregado",           "5-Pauta"};
  return itens;
}

// The codes have three digits, unlike the CST lists, and are not contiguous: "500" is at index 8.
// Two characters are not enough to tell them apart, as 101, 102 and 103 all begin with "10".
const std::vector<std::string>& ItensCSOSN() {
  static const std::vector<std::string> itens = {
      "101 - Tributada pelo Simples Nacional com permissão de crédito",
      "102 - Tributada pelo Simples Nacional sem permissão de crédito",
      "103 - Isenção do ICMS no Simples Nacional para faixa de receita bruta",
      "201 - Tributada pelo Simples Nacional com permissão de crédito e com cobrança do ICMS por substituição tributária",
      "202 - Tributada pelo Simples Nacional sem permissão de crédito e com cobrança do ICMS por substituição tributária",
      "203 - Isenção do ICMS no Simples Nacional para faixa de receita bruta e com cobrança do ICMS por substituição tributária",
      "300 - Imune",
      "400 - Não tributada pelo Simples Nacional",
      "500 - ICMS cobrado anteriormente por substituição tributária (substituído) ou por antecipação",
      "900 - Outros"};
  return itens;
}

// A single blank separates code and description, with no dash, so splitting at "-" would cut
// inside descriptions such as "04 Operação Tributável Monofásica - Revenda a Alíquota Zero". The
// code is the first two characters. The numbering jumps from 09 to 49, so "49" is at index 9.
const std::vector<std::string>& ItensCSTPISCOFINS() {
  static const std::vector<std::string> itens = {
      "01 Operação Tributável com Alíquota Básica",
      "02 Operação Tributável com Alíquota Diferenciada",
      "03 Operação Tributável com Alíquota por Unidade de Medida de Produto",
      "04 Operação Tributável Monofásica - Revenda a Alíquota Zero",
      "05 Operação Tributável por Substituição Tributária",
      "06 Operação Tributável a Alíquota Zero",
      "07 Operação Isenta da Contribuição",
      "08 Operação sem Incidência da Contribuição",
      "09 Operação com Suspensão da Contribuição",
      "49 Outras Operações de Saída",
      "50 Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Tributada no Mercado Interno",
      "51 Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Não-Tributada no Mercado Interno",
      "52 Operação com Direito a Crédito - Vinculada Exclusivamente a Receita de Exportação",
      "53 Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno",
      "54 Operação com Direito a Crédito - Vinculada a Receitas Tributadas no Mercado Interno e de Exportação",
      "55 Operação com Direito a Crédito - Vinculada a Receitas Não Tributadas no Mercado Interno e de Exportação",
      "56 Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno e de Exportação",
      "60 Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Tributada no Mercado Interno",
      "61 Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Não-Tributada no Mercado Interno",
      "62 Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita de Exportação",
      "63 Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno",
      "64 Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas no Mercado Interno e de Exportação",
      "65 Crédito Presumido - Operação de Aquisição Vinculada a Receitas Não-Tributadas no Mercado Interno e de Exportação",
      "66 Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno e de Exportação",
      "67 Crédito Presumido - Outras Operações",
      "70 Operação de Aquisição sem Direito a Crédito",
      "71 Operação de Aquisição com Isenção",
      "72 Operação de Aquisição com Suspensão",
      "73 Operação de Aquisição a Alíquota Zero",
      "74 Operação de Aquisição sem Incidência da Contribuição",
      "75 Operação de Aquisição por Substituição Tributária",
      "98 Outras Operações de Entrada",
      "99 Outras Operações"};
  return itens;
}

// Codes up to 49 are for incoming goods and those from 50 on for outgoing ones. The two halves
// mirror each other: an entry code plus 50 is the matching exit code, as with 02 and 52 for
// exempt. The index follows the code only up to 05; "49" is at index 6.
const std::vector<std::string>& ItensCSTIPI() {
  static const std::vector<std::string> itens = {
      "00 - Entrada com recuperação de crédito", "01 - Entrada tributada com alíquota zero",
      "02 - Entrada isenta",                     "03 - Entrada não-tributada",
      "04 - Entrada imune",                      "05 - Entrada com suspensão",
      "49 - Outras entradas",                    "50 - Saída tributada",
      "51 - Saída tributada com alíquota zero",  "52 - Saída isenta",
      "53 - Saída não-tributada",                "54 - Saída imune",
      "55 - Saída com suspensão",                "99 - Outras Saídas"};
  return itens;
}

// Cutting to two characters lets a whole list item through: "20-Com redução na base de cálculo"
// becomes "20" and gives "T". An empty text stays empty and gives nothing. Of the 15 CSTs in the
// list, 11 get a letter. Pass a CST and not a CSOSN: "101" would be cut to "10" and give "F".
std::optional<std::string> SituacaoICMSDoCST(const std::string& cst) {
  const std::string codigo = cst.substr(0, 2);
  if (codigo == "00" || codigo == "20") return "T";
  if (codigo == "10" || codigo == "30" || codigo == "60" || codigo == "70") return "F";
  if (codigo == "40" || codigo == "90") return "I";
  if (codigo == "41" || codigo == "50" || codigo == "51") return "N";
  return std::nullopt;
}

// Compares the whole text, unlike SituacaoICMSDoCST, so the caller must pass the bare code: "61"
// is true, while "61-Tributação..." or "61 " is false.
bool CSTMonofasico(const std::string& cst) {
  return cst == "02" || cst == "15" || cst == "53" || cst == "61";
}

// Blanks around the value are ignored, and only the first character left counts: " 0" and "0-Sim"
// are true, "10" and an empty text are false.
bool ContribuinteDoIPI(const std::string& IND16) { return rtl::Trim(IND16).starts_with('0'); }

}  // namespace registrations
