// Hand-written behaviour of block 0: the record checks, the municipality
// field of 0150, the 0002 and 0305 conditions and the 0150 search. The rest
// of the block is generated from SpedFiscal.txt.

#include "taxfiles/efd/Bloco_0.h"

#include <algorithm>
#include <array>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "taxfiles/common/FiscTXTUtils.h"

namespace taxfiles::efd {

namespace {

// The code is compared as text, with or without its leading zero. Whatever else it holds counts as
// abroad, an empty code included, and both the check and the municipality field of 0150 decide by
// this answer.
bool IsBrazil(const std::string& codPais) { return codPais == "01058" || codPais == "1058"; }

// The nature codes of 0500; an empty code is written "00" and so fails.
bool NaturezaContaValida(std::string_view written) {
  // The codes are two-character text, so "1" alone is not found; CheckRegistro0500 fills the code
  // with zeros before asking.
  static constexpr std::array<std::string_view, 8> kCodes = {"01", "02", "03", "04", "05", "09", "10", "99"};
  return std::find(kCodes.begin(), kCodes.end(), written) != kCodes.end();
}

}  // namespace

// The answer comes from 0000, so that record has to be filled before this is asked.
bool TBloco_0::EstabelecimentoIndustrial() const {
  return Registro0000->IND_ATIV == TFiscIndAtiv::atIndustrial;
}

void TBloco_0::CheckRegistro0000(TRegistro0000& r) {
  Check(ConferirCNPJ(r.CNPJ), "(0-0000) ENTIDADE: O CNPJ \"%s\" digitado é inválido!", {r.CNPJ});
  Check(ConferirCPF(r.CPF), "(0-0000) ENTIDADE: O CPF \"%s\" digitado é inválido!", {r.CPF});
  Check(ConferirUF(r.UF), "(0-0000) ENTIDADE: A UF \"%s\" digitada é inválido!", {r.UF});
  // Each state has its own format of registration, so the number is judged together with the UF.
  Check(ConferirIE(r.IE, r.UF), "(0-0000) ENTIDADE: A inscrição estadual \"%s\" digitada é inválida!", {r.IE});
  Check(ConferirCodigoMunicipio(r.COD_MUN),
        "(0-0000) ENTIDADE: O código do município \"%s\" digitado é inválido!", {std::to_string(r.COD_MUN)});
}

void TBloco_0::CheckRegistro0002(TRegistro0002& r) {
  // Asks only that a classification is present; whether the code exists in the table is not tested
  // here.
  Check(!r.CLAS_ESTAB_IND.empty(),
        "(0-0002) Contribuinte Industrial ou equiparado a industrial deve ser informada a classificação do "
        "estabelecimento conforme tabela 4.5.5!");
}

void TBloco_0::CheckRegistro0005(TRegistro0005& r) {
  // The postal code is matched against the declarant's state in 0000, so the UF has to be in place
  // there before this check runs.
  const std::string& uf = Registro0000->UF;
  Check(ConferirCEP(r.CEP, uf),
        "(0-0005) COMPLEMENTO DA ENTIDADE \"%s\": O CEP \"%s\" digitada é inválido para a unidade de federação \"%s\"!",
        {r.FANTASIA, r.CEP, uf});
}

void TBloco_0::CheckRegistro0015(TRegistro0015& r) {
  Check(ConferirUF(r.UF_ST), "(0-0015) CONTRIBUINTE SUBSTITUTO: A UF \"%s\" digitada é inválido!", {r.UF_ST});
  // The registration is judged by the state in UF_ST, not by the declarant's own UF in 0000.
  Check(ConferirIE(r.IE_ST, r.UF_ST),
        "(0-0015) CONTRIBUINTE SUBSTITUTO: A Inscrição Estadual \"%s\" digitada é inválida!", {r.IE_ST});
}

void TBloco_0::CheckRegistro0100(TRegistro0100& r) {
  // A nameless accountant is told first, and the other findings then start
  // with what is wrong instead of an empty name.
  const bool semNome = rtl::Trim(r.NOME).empty();
  Check(!semNome, "(0-0100) CONTADOR: O nome do contabilista/escritório é obrigatório!");
  // Each text carries one %s for the value. With a name, the prefix adds another %s before it and
  // the name goes first in the arguments: "CONTADOR: Ana, o CPF ...". Without one, the value is
  // the single argument, so the placeholders and arguments must change together.
  const auto achado = [&](bool condicao, const char* texto, const std::string& valor) {
    if (semNome)
      Check(condicao, std::string("(0-0100) CONTADOR: ") + texto, {valor});
    else
      Check(condicao, std::string("(0-0100) CONTADOR: %s, ") + texto, {r.NOME, valor});
  };
  achado(ConferirCPF(r.CPF), "o CPF \"%s\" digitado é inválido!", r.CPF);
  achado(ConferirCNPJ(r.CNPJ), "o CNPJ \"%s\" digitado é inválido!", r.CNPJ);
  achado(ConferirCodigoMunicipio(r.COD_MUN), "o código do município \"%s\" digitado é inválido!",
         std::to_string(r.COD_MUN));
}

void TBloco_0::CheckRegistro0150(TRegistro0150& r) {
  // Identifies the participant in the messages below; with one of the two filled, it is simply
  // that number.
  const std::string documento = r.CNPJ + r.CPF;
  // An empty CNPJ is not reported here, since a participant may be a person with a CPF instead.
  // The CPF below is treated the same way.
  if (!r.CNPJ.empty()) {
    Check(ConferirCNPJ(r.CNPJ), "(0-0150) %s-%s, o CNPJ \"%s\" digitado é inválido!", {r.COD_PART, r.NOME, r.CNPJ});
  }
  if (!r.CPF.empty()) {
    Check(ConferirCPF(r.CPF), "(0-0150) %s-%s, o CPF \"%s\" digitado é inválido!", {r.COD_PART, r.NOME, r.CPF});
  }
  // The name is what is missing, so the message points to the participant by the document number.
  Check(!r.NOME.empty(), "(0-0150) O nome do participante com CPF/CNPJ %s é obrigatório!", {documento});
  // The country goes in as a yes or no, so "1058" and "01058" are the same to the shared check.
  ConfereParticipante(r.COD_PART, r.NOME, r.CNPJ, r.CPF, r.COD_MUN, IsBrazil(r.COD_PAIS), r.IE);
  Check(!r.ENDERECO.empty(), "(0-150) O Endereço do participante \"%s - %s - CPF/CNPJ %s\" é obrigatório!",
        {r.COD_PART, r.NOME, documento});
}

void TBloco_0::CheckRegistro0175(TRegistro0175& r) {
  // Both ends belong to the period: for 01/03 to 31/03, a change dated 01/03 or 31/03 passes and
  // one dated 01/04 is reported.
  Check(DT_INI <= r.DT_ALT && r.DT_ALT <= DT_FIN,
        "(0-0175) ALTERAÇÃO NO CADASTRO DE CLIENTES/FORNECEDORES: A data da alteração deve estar no intervalo de: "
        "%s a %s!",
        {rtl::DateToStr(DT_INI), rtl::DateToStr(DT_FIN)});
}

void TBloco_0::CheckRegistro0200(TRegistro0200& r) {
  // An item may come without a genre. Leaving here also keeps the filling below from turning the
  // empty code into zeros.
  if (r.COD_GEN.empty()) return;
  // The filled code is stored back, so "5" becomes "05" in the record itself, and that is what the
  // check and its message then use.
  r.COD_GEN = CompletaZeros(r.COD_GEN, 2);
  Check(ConferirCodigoGenero(r.COD_GEN), "(0-0200) O código do gênero \"%s\" digitado é inválido! Produto %s %s",
        {r.COD_GEN, r.COD_BARRA, r.DESCR_ITEM});
}

void TBloco_0::CheckRegistro0500(TRegistro0500& r) {
  // Checked as the T2 field comes out (trimmed and filled), not as typed.
  const std::string written = CompletaZeros(rtl::Trim(r.COD_NAT_CC), 2);
  // The test uses the filled copy while the message shows the code as typed. Typed "1" is tested
  // as "01" and passes, and unlike COD_GEN of 0200 the record keeps "1".
  Check(NaturezaContaValida(written),
        "(0-0500) O código da natureza da conta/grupo de contas \"%s\" digitado é inválido!", {r.COD_NAT_CC});
  // The comparison is exact, so a lower-case "s" or "a" is reported too.
  Check(r.IND_CTA == "S" || r.IND_CTA == "A",
        "(0-0500) O indicador \"%s\" do tipo de conta, deve ser informado  S ou A!", {r.IND_CTA});
}

std::string TBloco_0::Field0150_COD_MUN(const TRegistro0150& r) const {
  // A participant abroad has the municipality code of abroad.
  if (!IsBrazil(r.COD_PAIS)) return LFill(std::string_view("9999999"), 0, false, '0', &Campo0150_COD_MUN);
  // The municipality is appended to this local text, so it starts empty and holds nothing but this
  // field.
  std::string out;
  PutMunicipioParticipante(out, r.COD_MUN, &Campo0150_COD_MUN);
  return out;
}

// Both fields are needed: with just the cost centre or just the function filled, the record is
// left out of the file.
bool TBloco_0::EscreveRegistro0305(const TRegistro0305& r) const { return !r.COD_CCUS.empty() && !r.FUNC.empty(); }

// Searches from the first participant on and stops at the first match, so an empty list gives
// false and a long one costs a full pass for each miss.
bool TRegistro0150List::LocalizaRegistro(std::string_view Value) const {
  for (int i = 0; i < Count(); ++i) {
    const TRegistro0150& r = *GetItem(i);
    // The length of the value picks the field compared: 14 characters the CNPJ, 11 the CPF,
    // anything else the participant code. The value must come without punctuation, as a CNPJ with
    // its dots, slash and dash has 18 characters and would be compared with the codes.
    const std::string& key = Value.size() == 14 ? r.CNPJ : Value.size() == 11 ? r.CPF : r.COD_PART;
    if (key == Value) return true;
  }
  return false;
}

std::string TBloco_0::Documento0150(const TRegistro0150& r) const { return NomeParticipante(r.COD_PART, r.NOME); }

std::string TBloco_0::Documento0200(const TRegistro0200& r) const { return NomeItem(r.COD_ITEM); }

}  // namespace taxfiles::efd
