// Hand-written behaviour of block 0: the record checks, the fields whose form
// depends on other fields or on the layout version, the conditions of the
// single records and the participant search. The rest of the block is
// generated from SpedPisCofins.txt.

#include "taxfiles/contribuicoes/Bloco_0.h"

#include <algorithm>
#include <array>

#include "platform/rtl/Strings.h"
#include "taxfiles/common/FiscTXTUtils.h"

namespace taxfiles::contribuicoes {

namespace {

bool IsBrazil(const std::string& codPais) { return codPais == "01058" || codPais == "1058"; }

// The nature codes of 0500, compared whole: an empty code is not one of them.
bool NaturezaContaValida(const std::string& code) {
  static constexpr std::array<std::string_view, 8> kCodes = {"01", "02", "03", "04", "05", "09", "10", "99"};
  return std::find(kCodes.begin(), kCodes.end(), code) != kCodes.end();
}

}  // namespace

void TBloco_0::CheckRegistro0000(TRegistro0000& r) {
  Check(ConferirCNPJ(r.CNPJ), "(0-0000) ENTIDADE: O CNPJ \"%s\" digitado é inválido!", {r.CNPJ});
  Check(ConferirUF(r.UF), "(0-0000) ENTIDADE: A UF \"%s\" digitada é inválido!", {r.UF});
  Check(ConferirCodigoMunicipio(r.COD_MUN), "(0-0000) ENTIDADE: O código do município \"%s\" digitado é inválido!",
        {std::to_string(r.COD_MUN)});
}

std::string TBloco_0::Field0000_NUM_REC_ANTERIOR(const TRegistro0000& r) const {
  // Only a rectifying file names the receipt of the file it replaces.
  if (r.TIPO_ESCRIT != TFiscTipoEscrit::tpEscrRetificadora) return Delimitador;
  return LFill(r.NUM_REC_ANTERIOR);
}

void TBloco_0::CheckRegistro0100(TRegistro0100& r) {
  // A nameless accountant is told first, and the other findings then read
  // "CONTADOR:" instead of naming nobody.
  const bool semNome = rtl::Trim(r.NOME).empty();
  Check(!semNome, "(0-0100) CONTADOR: O nome do contabilista/escritório é obrigatório!");
  const std::string contador = semNome ? std::string("(0-0100) CONTADOR: ") : "(0-0100) CONTADOR " + r.NOME + ": ";
  const auto achado = [&](bool condicao, const char* texto, std::initializer_list<std::string_view> valores) {
    if (!condicao) Check(false, contador + Format(texto, valores));
  };
  if (rtl::Trim(r.CPF).empty() && rtl::Trim(r.CNPJ).empty()) achado(false, "O CNPJ/CPF é obrigatório!", {});
  achado(!r.CRC.empty(), "O CRC é obrigatório!", {});
  achado(ConferirCPF(r.CPF), "O CPF \"%s\" digitado é inválido!", {r.CPF});
  achado(ConferirCNPJ(r.CNPJ), "O CNPJ \"%s\" digitado é inválido!", {r.CNPJ});
  achado(ConferirCodigoMunicipio(r.COD_MUN), "O código do município \"%s\" digitado é inválido!",
         {std::to_string(r.COD_MUN)});
}

std::string TBloco_0::Field0110_IND_APRO_CRED(const TRegistro0110& r) const {
  // The first layout always wrote the method; later ones leave it out for the
  // cumulative regime, which takes no credits.
  const bool cumulativo = r.COD_INC_TRIB == TFiscCodIncTrib::codEscrOpIncCumulativo;
  if (cumulativo && Versao() > TFiscCodVer::vlVersao100) return Delimitador;
  return LFill(CodigoIndAproCred(r.IND_APRO_CRED));
}

std::string TBloco_0::Field0110_IND_REG_CUM(const TRegistro0110& r) const {
  // The criterion of the cumulative regime, not for financial institutions.
  if (r.COD_INC_TRIB != TFiscCodIncTrib::codEscrOpIncCumulativo ||
      Registro0000->IND_ATIV == TFiscIndAtiv::indAtivoFincanceira) {
    return Delimitador;
  }
  return LFill(CodigoIndRegCum(r.IND_REG_CUM));
}

bool TBloco_0::EscreveRegistro0111(const TRegistro0111&) const {
  // The revenue split serves the proportional apportionment of credits.
  const TRegistro0110& regime = Registro0001->Registro0110;
  return regime.COD_INC_TRIB != TFiscCodIncTrib::codEscrOpIncCumulativo &&
         regime.IND_APRO_CRED == TFiscIndAproCred::indMetodoDeRateioProporcional;
}

bool TBloco_0::EscreveRegistro0145(const TRegistro0145& r) const { return !r.COD_INC_TRIB.empty(); }

void TBloco_0::CheckRegistro0150(TRegistro0150& r) {
  if (!r.CNPJ.empty()) {
    Check(ConferirCNPJ(r.CNPJ), "(0-0150) %s-%s, o CNPJ \"%s\" digitado é inválido!", {r.COD_PART, r.NOME, r.CNPJ});
  }
  if (!r.CPF.empty()) {
    Check(ConferirCPF(r.CPF), "(0-0150) %s-%s, o CPF \"%s\" digitado é inválido!", {r.COD_PART, r.NOME, r.CPF});
  }
  Check(!r.NOME.empty(), "(0-0150) O nome do participante é obrigatório!");
  ConfereParticipante(r.COD_PART, r.NOME, r.CNPJ, r.CPF, r.COD_MUN, IsBrazil(r.COD_PAIS), r.IE);
}

std::string TBloco_0::Field0150_COD_MUN(const TRegistro0150& r) const {
  // A participant abroad (or of no country) has no municipality.
  if (!IsBrazil(r.COD_PAIS)) return Delimitador;
  std::string out;
  PutMunicipioParticipante(out, r.COD_MUN, nullptr);
  return out;
}

void TBloco_0::CheckRegistro0200(TRegistro0200& r) {
  if (r.COD_GEN.empty()) return;
  Check(ConferirCodigoGenero(r.COD_GEN), "(0-0200) O código do gênero \"%s\" digitado é inválido!", {r.COD_GEN});
}

bool TBloco_0::EscreveRegistro0206(const TRegistro0206& r) const { return !rtl::Trim(r.COD_COMB).empty(); }

bool TBloco_0::EscreveRegistro0208(const TRegistro0208& r) const {
  return r.COD_TAB != TFiscIndCodIncidencia::codIndiTabNaoTem;
}

void TBloco_0::CheckRegistro0500(TRegistro0500& r) {
  const std::string natureza = CodigoNaturezaConta(r.COD_NAT_CC);
  Check(NaturezaContaValida(natureza),
        "(0-0500) O código da natureza da conta/grupo de contas \"%s\" digitado é inválido!", {natureza});
  const std::string indicador = CodigoIndCTA(r.IND_CTA);
  Check(indicador == "S" || indicador == "A",
        "(0-0500) O indicador \"%s\" do tipo de conta, deve ser informado  S ou A!", {indicador});
}

bool TRegistro0150List::LocalizaRegistro(std::string_view Value) const {
  for (int i = 0; i < Count(); ++i) {
    const TRegistro0150& r = *GetItem(i);
    const std::string& key = Value.size() == 14 ? r.CNPJ : Value.size() == 11 ? r.CPF : r.COD_PART;
    if (key == Value) return true;
  }
  return false;
}

std::string TBloco_0::Documento0150(const TRegistro0150& r) const { return NomeParticipante(r.COD_PART, r.NOME); }

std::string TBloco_0::Documento0200(const TRegistro0200& r) const { return NomeItem(r.COD_ITEM); }

}  // namespace taxfiles::contribuicoes
