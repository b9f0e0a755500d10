// Hand-written behaviour of block C: the document checks, the codes that
// depend on the period or on another field, the profile and direction checks
// of the record lists, and the records written only when filled. The rest of
// the block is generated from SpedFiscal.txt.

#include "taxfiles/efd/Bloco_C.h"

#include <algorithm>
#include <array>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "taxfiles/common/CodigosEnumeracao.h"
#include "taxfiles/common/FiscTXTUtils.h"

namespace taxfiles::efd {

namespace {

// The first days on which a new rule holds. They are compared with DT_INI, the start of the
// period, and not with the date of each document: a file that starts on 01/12/2011 takes the old
// side of k2012 and one that starts on 01/01/2012 the new side.
const rtl::TDateTime k2012 = rtl::TDateTime::EncodeDate(2012, 1, 1);
const rtl::TDateTime kJulho2012 = rtl::TDateTime::EncodeDate(2012, 7, 1);
const rtl::TDateTime k2014 = rtl::TDateTime::EncodeDate(2014, 1, 1);
const rtl::TDateTime k2018 = rtl::TDateTime::EncodeDate(2018, 1, 1);
const rtl::TDateTime kOutubro2013 = rtl::TDateTime::EncodeDate(2013, 10, 1);

// Record and field named when a document that needs a date has none. They live at namespace scope
// because Relata receives their address.
constexpr taxfiles::TCampo kDataC100{"C100", "DT_DOC", true};
constexpr taxfiles::TCampo kDataC800{"C800", "DT_DOC", true};

// Cancelled, denied and voided documents carry no values of their own.
bool SemValores(TFiscCodSit situacao) {
  // C100 and C800 both go by this list, in their checks and in the conditions below, so a
  // situation added here changes both records at once.
  return situacao == TFiscCodSit::sdCancelado || situacao == TFiscCodSit::sdCanceladoExtemp ||
         situacao == TFiscCodSit::sdDoctoDenegado || situacao == TFiscCodSit::sdDoctoNumInutilizada;
}

// Null means not given. A Variant that holds 0 is a given value and is not empty.
bool Vazio(const rtl::Variant& v) { return v.IsNull(); }

// A template because C815 and C880 are different types with the same field names; a field renamed
// in one of them stops the build here.
template <class R>
bool Preenchido(const R& r) {
  // One filled field is enough. The quantity and the converted unit value are compared with 0, so
  // a zero there counts as empty, while a zero in one of the Variants counts as filled: a record
  // whose only content is VL_UNIT_ICMS_OP_CONV = 0 is still written.
  return !r.COD_MOT_REST_COMPL.empty() || r.QUANT_CONV != 0 || !r.UNID.empty() || r.VL_UNIT_CONV != 0 ||
         !Vazio(r.VL_UNIT_ICMS_NA_OPERACAO_CONV) || !Vazio(r.VL_UNIT_ICMS_OP_CONV) ||
         !Vazio(r.VL_UNIT_ICMS_OP_ESTOQUE_CONV) || !Vazio(r.VL_UNIT_ICMS_ST_ESTOQUE_CONV) ||
         !Vazio(r.VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV) || !Vazio(r.VL_UNIT_ICMS_ST_CONV_REST) ||
         !Vazio(r.VL_UNIT_FCP_ST_CONV_REST) || !Vazio(r.VL_UNIT_ICMS_ST_CONV_COMPL) ||
         !Vazio(r.VL_UNIT_FCP_ST_CONV_COMPL);
}

}  // namespace

// ------------------------------------------------------------------ gates and profile

bool TBloco_C::DeclarantePE() const { return Bloco0().Registro0000->UF == "PE"; }

namespace {

// A profile check: reported once for a list that holds records, when the
// declarant has the profile the list is not meant for.
void CheckPerfil(const TBloco_C& bloco, TFiscIndPerfil declarante, const taxfiles::TObjectList& list,
                 TFiscIndPerfil perfil, const char* mensagem, std::string_view registro, std::string_view nome) {
  // The condition states what is right, and the message comes out when it is false. It needs two
  // %s, the record first and the profile second. The profile name is plain text beside the enum
  // value, so each caller has to keep the two in step.
  bloco.Check(list.Empty() || declarante != perfil, mensagem, {registro, nome});
}

}  // namespace

// ------------------------------------------------------------------ C100

bool TBloco_C::DocumentoCancelado(const TRegistroC100& r) const { return SemValores(r.COD_SIT); }

// Wider than DocumentoCancelado: a regular model 65 note gives true here and false there.
bool TBloco_C::SemValorST(const TRegistroC100& r) const {
  // A consumer note (model 65) has no substitution tax nor IPI of its own.
  return SemValores(r.COD_SIT) || r.COD_MOD == "65";
}

// Besides checking, this changes the record: a document without values loses its dates, freight
// and payment for good, not just in the written line.
void TBloco_C::CheckRegistroC100(TRegistroC100& r) {
  // Keeps the document at hand for the list checks of C120, C130, C160, C165, C180 and C181, which
  // read its direction. This check must therefore run before those of the lists below the same
  // document, and the record must stay alive and in place meanwhile, as only its address is kept.
  documento_ = &r;
  // A number that was voided has no note behind it and needs no key, but a cancelled or denied
  // note still does. A key of blanks counts as missing.
  const bool semChave = r.COD_MOD == "55" && r.COD_SIT != TFiscCodSit::sdDoctoNumInutilizada &&
                        rtl::Trim(r.CHV_NFE).empty();
  // The message is made only for a note that lacks its key.
  if (semChave)
    Check(false,
          "(C-C100) Nota: %s\r\n         Série: %s\r\n         Emitida no dia: %s\r\n         Modelo: %s\r\n"
          "         ChaveNF: %s\r\n",
          {r.NUM_DOC, r.SER, r.DT_DOC.IsZero() ? std::string() : rtl::DateToStr(r.DT_DOC), r.COD_MOD, r.CHV_NFE});
  // Comes after the key message, which still shows the date as typed. Because of the else, a
  // missing date is reported only for documents that carry values; for the others an empty date is
  // the wanted result.
  if (SemValores(r.COD_SIT)) {
    r.DT_DOC = rtl::TDateTime();
    r.DT_E_S = rtl::TDateTime();
    r.IND_FRT = TFiscIndFrt::tfNenhum;
    // With this value FieldC100_IND_PGTO finds no code and hands an empty text to LFill.
    r.IND_PGTO = TFiscIndPgto::tpNenhum;
  } else if (r.DT_DOC.IsZero()) {
    Relata(&kDataC100, "campo obrigatório não informado.");
  }
}

std::string TBloco_C::FieldC100_IND_PGTO(const TRegistroC100& r) const {
  // Before July 2012 the codes were 0, 1 and 9 (no payment); from then on
  // 0, 1 and 2 (others): each document's own code, never a neighbour's.
  std::string_view code;
  // Others and no payment share one code in either period: for a file starting on 01/06/2012 both
  // give "9", for one starting on 01/07/2012 both give "2".
  switch (r.IND_PGTO) {
    case TFiscIndPgto::tpVista: code = "0"; break;
    case TFiscIndPgto::tpPrazo: code = "1"; break;
    case TFiscIndPgto::tpOutros:
    case TFiscIndPgto::tpSemPagamento: code = DT_INI < kJulho2012 ? "9" : "2"; break;
    // The code stays the empty text it started as.
    case TFiscIndPgto::tpNenhum: break;
  }
  return LFill(code, 0, false, '0', &CampoC100_IND_PGTO);
}

std::string TBloco_C::FieldC100_IND_FRT(const TRegistroC100& r) const {
  // The row is the period and the column the position of the value in its enum, so reordering the
  // enum would silently change the codes written. The fourth value gives "1" before 2012, "0" from
  // 2012 to 2017 and "3" from 2018; until then it shares its code with the first value.
  static constexpr std::array<std::array<const char*, 7>, 3> kCodes = {{
      {"1", "2", "0", "1", "2", "9", ""},  // before 2012
      {"0", "1", "2", "0", "1", "9", ""},  // 2012 to 2017
      {"0", "1", "2", "3", "4", "9", ""},  // from 2018
  }};
  // The cut days belong to the newer period: a start of 31/12/2017 picks row 1 and one of
  // 01/01/2018 picks row 2.
  const std::size_t period = DT_INI < k2012 ? 0 : DT_INI < k2018 ? 1 : 2;
  return LFill(FromTable(kCodes[period], Ordinal(r.IND_FRT)), 0, false, '0', &CampoC100_IND_FRT);
}

void TBloco_C::CheckRegistroC105(TRegistroC105& r) {
  Check(ConferirUF(r.UF), "(C-C105) UF DESTINO: A UF \"%s\" informada é inválida!", {r.UF});
}

std::string TBloco_C::FieldC111_IND_PROC(const TRegistroC111& r) const {
  // Indexed by the position in the enum; the last three values have no code of their own and all
  // become "9".
  static constexpr std::array<const char*, 6> kCodes = {"0", "1", "2", "9", "9", "9"};
  return LFill(FromTable(kCodes, Ordinal(r.IND_PROC)), 0, false, '0', &CampoC111_IND_PROC);
}

std::string TBloco_C::FieldC115_IND_CARGA(const TRegistroC115& r) const {
  // The position is not the code throughout: the seventh value is written "9", not "6".
  static constexpr std::array<const char*, 7> kCodes = {"0", "1", "2", "3", "4", "5", "9"};
  return LFill(FromTable(kCodes, Ordinal(r.IND_CARGA)), 0, false, '0', &CampoC115_IND_CARGA);
}

// ------------------------------------------------------------------ C120 to C197

namespace {
// The record name is joined straight to "Registro", giving "RegistroC120"; the other two %s take
// the profile names.
constexpr const char* kSaidaAB =
    "O Registro%s, não deve ser gerado em movimentações de saída, no %s e no %s, conforme ATO COTEPE 09/08";
constexpr const char* kEntradaAB =
    "O Registro%s, não deve ser gerado em movimentações de entrada, no %s e no %s, conforme ATO COTEPE 09/08";
}  // namespace

// An empty list ends the condition before documento_ is read, so the kept document matters only
// when there are records to judge. The test is on the direction alone; the profile names just
// complete the text.
void TBloco_C::CheckListaRegistroC120(const TRegistroC120List& list) {
  Check(list.Empty() || documento_->IND_OPER != TFiscIndOper::tpSaidaPrestacao, kSaidaAB,
        {"C120", "PerfilA", "PerfilB"});
}

// The reverse of C120: this list, like those of C160 and C165, is reported on an entry instead of
// an exit.
void TBloco_C::CheckListaRegistroC130(const TRegistroC130List& list) {
  Check(list.Empty() || documento_->IND_OPER != TFiscIndOper::tpEntradaAquisicao, kEntradaAB,
        {"C130", "PerfilA", "PerfilB"});
}

void TBloco_C::CheckListaRegistroC160(const TRegistroC160List& list) {
  Check(list.Empty() || documento_->IND_OPER != TFiscIndOper::tpEntradaAquisicao, kEntradaAB,
        {"C160", "PerfilA", "PerfilB"});
}

void TBloco_C::CheckListaRegistroC165(const TRegistroC165List& list) {
  Check(list.Empty() || documento_->IND_OPER != TFiscIndOper::tpEntradaAquisicao, kEntradaAB,
        {"C165", "PerfilA", "PerfilB"});
}

std::string TBloco_C::FieldC140_IND_TIT(const TRegistroC140& r) const {
  // The fifth value is written "99", not "04", so the codes cannot be computed from the position.
  static constexpr std::array<const char*, 5> kCodes = {"00", "01", "02", "03", "99"};
  return LFill(FromTable(kCodes, Ordinal(r.IND_TIT)), 0, false, '0', &CampoC140_IND_TIT);
}

std::string TBloco_C::FieldC170_IND_APUR(const TRegistroC170& r) const {
  // No IPI: no period (a blank, which the trimming of the file empties).
  const char* code = r.IND_APUR == TFiscApuracaoIPI::iaMensal      ? "0"
                     : r.IND_APUR == TFiscApuracaoIPI::iaDecendial ? "1"
                                                                   : " ";
  return LFill(std::string_view(code), 0, false, '0', &CampoC170_IND_APUR);
}

namespace {
// The PIS and COFINS rates: four decimals from 2012, two before.
const std::string& TaxaPisCofins(rtl::TDateTime inicio) {
  // Static, so that the reference handed back stays valid after the return. Decimal separator
  // aside, the first mask shows 1.65 as 1.6500 and the second as 1.65.
  static const std::string kQuatro = "#0.0000", kDuas = "#0.00";
  return inicio >= k2012 ? kQuatro : kDuas;
}
}  // namespace

// The mask follows the start of the period, so all items of a file get the same number of
// decimals. COFINS below must keep to the same choice.
std::string TBloco_C::FieldC170_ALIQ_PIS_PERC(const TRegistroC170& r) const {
  return LFill(r.ALIQ_PIS_PERC.ToDouble(), 0, 4, true, '0', TaxaPisCofins(DT_INI), &CampoC170_ALIQ_PIS_PERC);
}

std::string TBloco_C::FieldC170_ALIQ_COFINS_PERC(const TRegistroC170& r) const {
  return LFill(r.ALIQ_COFINS_PERC.ToDouble(), 0, 4, true, '0', TaxaPisCofins(DT_INI), &CampoC170_ALIQ_COFINS_PERC);
}

std::string TBloco_C::FieldC175_IND_VEIC_OPER(const TRegistroC175& r) const {
  // The last value jumps from "3" to "9".
  static constexpr std::array<const char*, 5> kCodes = {"0", "1", "2", "3", "9"};
  return LFill(FromTable(kCodes, Ordinal(r.IND_VEIC_OPER)), 0, false, '0', &CampoC175_IND_VEIC_OPER);
}

namespace {
// One text for two causes, the direction or the profile, so it does not tell which of them
// applied.
constexpr const char* kSaidaOuPerfil =
    "O Registro%s, não deve ser gerado em movimentações de saída ou %s, conforme ATO COTEPE 09/08";
}  // namespace

// Either cause is enough: records on an exit are reported whatever the profile, and on an entry
// they are reported for profile C. An entry of profile A or B passes.
void TBloco_C::CheckListaRegistroC180(const TRegistroC180List& list) {
  Check(list.Empty() || (documento_->IND_OPER != TFiscIndOper::tpSaidaPrestacao &&
                         Bloco0().Registro0000->IND_PERFIL != TFiscIndPerfil::pfPerfilC),
        kSaidaOuPerfil, {"C180", "PerfilC"});
}

void TBloco_C::CheckListaRegistroC181(const TRegistroC181List& list) {
  Check(list.Empty() || (documento_->IND_OPER != TFiscIndOper::tpSaidaPrestacao &&
                         Bloco0().Registro0000->IND_PERFIL != TFiscIndPerfil::pfPerfilC),
        kSaidaOuPerfil, {"C181", "PerfilC"});
}

// ------------------------------------------------------------------ C300 to C495

namespace {
// Has the two %s that CheckPerfil fills, record and then profile.
constexpr const char* kSaidaPerfil =
    "O Registro%s, não deve ser gerado em movimentações de saída, no %s, conforme ATO COTEPE 09/08";
}  // namespace

// C300, C310, C320 and C321 are reported for profile A. The exit named in the message is not
// tested, only the profile.
void TBloco_C::CheckListaRegistroC300(const TRegistroC300List& list) {
  CheckPerfil(*this, Bloco0().Registro0000->IND_PERFIL, list, TFiscIndPerfil::pfPerfilA, kSaidaPerfil, "C300",
              "PerfilA");
}
void TBloco_C::CheckListaRegistroC310(const TRegistroC310List& list) {
  CheckPerfil(*this, Bloco0().Registro0000->IND_PERFIL, list, TFiscIndPerfil::pfPerfilA, kSaidaPerfil, "C310",
              "PerfilA");
}
void TBloco_C::CheckListaRegistroC320(const TRegistroC320List& list) {
  CheckPerfil(*this, Bloco0().Registro0000->IND_PERFIL, list, TFiscIndPerfil::pfPerfilA, kSaidaPerfil, "C320",
              "PerfilA");
}
void TBloco_C::CheckListaRegistroC321(const TRegistroC321List& list) {
  CheckPerfil(*this, Bloco0().Registro0000->IND_PERFIL, list, TFiscIndPerfil::pfPerfilA, kSaidaPerfil, "C321",
              "PerfilA");
}
// From here to C470 the profile reported is B, the opposite of the C300 group above.
void TBloco_C::CheckListaRegistroC350(const TRegistroC350List& list) {
  CheckPerfil(*this, Bloco0().Registro0000->IND_PERFIL, list, TFiscIndPerfil::pfPerfilB, kSaidaPerfil, "C350",
              "PerfilB");
}
void TBloco_C::CheckListaRegistroC370(const TRegistroC370List& list) {
  CheckPerfil(*this, Bloco0().Registro0000->IND_PERFIL, list, TFiscIndPerfil::pfPerfilB, kSaidaPerfil, "C370",
              "PerfilB");
}
void TBloco_C::CheckListaRegistroC390(const TRegistroC390List& list) {
  CheckPerfil(*this, Bloco0().Registro0000->IND_PERFIL, list, TFiscIndPerfil::pfPerfilB, kSaidaPerfil, "C390",
              "PerfilB");
}
void TBloco_C::CheckListaRegistroC460(const TRegistroC460List& list) {
  CheckPerfil(*this, Bloco0().Registro0000->IND_PERFIL, list, TFiscIndPerfil::pfPerfilB, kSaidaPerfil, "C460",
              "PerfilB");
}
void TBloco_C::CheckListaRegistroC465(const TRegistroC465List& list) {
  CheckPerfil(*this, Bloco0().Registro0000->IND_PERFIL, list, TFiscIndPerfil::pfPerfilB, kSaidaPerfil, "C465",
              "PerfilB");
}
void TBloco_C::CheckListaRegistroC470(const TRegistroC470List& list) {
  CheckPerfil(*this, Bloco0().Registro0000->IND_PERFIL, list, TFiscIndPerfil::pfPerfilB, kSaidaPerfil, "C470",
              "PerfilB");
}

// Calls Check directly because this text has a single %s, while CheckPerfil passes the record and
// the profile.
void TBloco_C::CheckListaRegistroC425(const TRegistroC425List& list) {
  Check(list.Empty() || Bloco0().Registro0000->IND_PERFIL != TFiscIndPerfil::pfPerfilA,
        "O RegistroC425, não é obrigatório no %s.", {"PerfilA"});
}

void TBloco_C::CheckRegistroC425(TRegistroC425& r) {
  // The item is looked up in the 0200 list of block 0, so the items have to be there before the
  // records of block C are checked.
  Check(Bloco0().Registro0001->Registro0200.LocalizaRegistro(r.COD_ITEM),
        "(C-C425) ITENS: O código do item \"%s\" não existe no registro 0200!", {r.COD_ITEM});
}

void TBloco_C::CheckListaRegistroC495(const TRegistroC495List& list) {
  // Reported only when three things meet: there are records, the period starts in 2014 or later
  // and the declarant is in BA. The same list in a file starting on 01/12/2013 passes.
  Check(list.Empty() || DT_INI < k2014 || Bloco0().Registro0000->UF != "BA",
        "A partir de 01/01/2014, os contribuintes situados na Bahia obrigados a este registro devem apresentar o "
        "registro C425.");
}

// The counter grows from six to nine digits with the periods that start in October 2013: 1234 is
// filled to "001234" before and to "000001234" from then on.
std::string TBloco_C::FieldC405_NUM_COO_FIN(const TRegistroC405& r) const {
  return LFill(static_cast<std::int64_t>(r.NUM_COO_FIN), DT_INI >= kOutubro2013 ? 9 : 6, false, '0',
               &CampoC405_NUM_COO_FIN);
}

// Follows the same cut day and widths as NUM_COO_FIN of C405; the two should change together.
std::string TBloco_C::FieldC460_NUM_DOC(const TRegistroC460& r) const {
  return LFill(r.NUM_DOC, DT_INI >= kOutubro2013 ? 9 : 6, false, '0', &CampoC460_NUM_DOC);
}

// ------------------------------------------------------------------ C500 to C897

void TBloco_C::CheckRegistroC500(TRegistroC500& r) {
  // The message below repeats these models as plain text, so a new model has to be added in both
  // places.
  static constexpr std::array<std::string_view, 4> kModelos = {"06", "28", "29", "66"};
  const bool modelo = std::any_of(kModelos.begin(), kModelos.end(),
                                  [&](std::string_view m) { return rtl::SameText(m, r.COD_MOD); });
  Check(modelo, "Registro C500 : O código do modelo \"%s\" não está na lista de valores válidos \"%s\" !",
        {r.COD_MOD, "[06, 28, 29, 66]"});
  // Judged apart from the model, as the valid classes depend on it; one record can thus bring two
  // messages.
  Check(ConferirClasseConsumo(r.COD_MOD, r.COD_CONS),
        "Registro C500 : Se o modelo for 06 (energia elétrica) ou 28 (gás canalizado), os valores válidos são "
        "\"%s\". Se o modelo for 29 (água canalizada), o valor deve constar da Tabela 4.4.2 do Ato COTEPE/ICMS nº "
        "09, de 18 de abril de 2008. !",
        {"[01, 02, 03, 04, 05, 06, 07, 08]"});
}

std::string TBloco_C::FieldC500_FIN_DOCe(const TRegistroC500& r) const {
  // Only the electronic energy note (model 66) has a purpose of issue.
  const std::string code = r.COD_MOD == "66" ? CodigoFinalidadeEmissao(r.FIN_DOCe) : std::string();
  // For the other models the field goes out from an empty text, whatever FIN_DOCe holds in the
  // record.
  return LFill(code, 0, false, '0', &CampoC500_FIN_DOCe);
}

std::string TBloco_C::FieldC500_IND_DEST(const TRegistroC500& r) const {
  // Only an exit has a recipient to classify.
  const int code = r.IND_OPER == TFiscIndOper::tpSaidaPrestacao ? CodigoIndicadorDestinatario(r.IND_DEST) : 0;
  // On an entry the code is 0 regardless of what IND_DEST holds.
  return LFill(static_cast<std::int64_t>(code), 0, true, '0', &CampoC500_IND_DEST);
}

namespace {
// The text speaks of entry and exit alike, so the checks that use it need no direction and look at
// the profile alone.
constexpr const char* kEntradaNemSaida =
    "O Registro%s, não deve ser gerado em movimentações de entrada nem saída, no %s , conforme ATO COTEPE 09/08";
}  // namespace

// C510 is the one of this group tied to profile B; C600, C601, C610 and C690 below are tied to
// profile A.
void TBloco_C::CheckListaRegistroC510(const TRegistroC510List& list) {
  CheckPerfil(*this, Bloco0().Registro0000->IND_PERFIL, list, TFiscIndPerfil::pfPerfilB, kEntradaNemSaida, "C510",
              "PerfilB");
}
void TBloco_C::CheckListaRegistroC600(const TRegistroC600List& list) {
  CheckPerfil(*this, Bloco0().Registro0000->IND_PERFIL, list, TFiscIndPerfil::pfPerfilA, kEntradaNemSaida, "C600",
              "PerfilA");
}
void TBloco_C::CheckListaRegistroC601(const TRegistroC601List& list) {
  CheckPerfil(*this, Bloco0().Registro0000->IND_PERFIL, list, TFiscIndPerfil::pfPerfilA, kEntradaNemSaida, "C601",
              "PerfilA");
}
void TBloco_C::CheckListaRegistroC610(const TRegistroC610List& list) {
  CheckPerfil(*this, Bloco0().Registro0000->IND_PERFIL, list, TFiscIndPerfil::pfPerfilA, kEntradaNemSaida, "C610",
              "PerfilA");
}
void TBloco_C::CheckListaRegistroC690(const TRegistroC690List& list) {
  CheckPerfil(*this, Bloco0().Registro0000->IND_PERFIL, list, TFiscIndPerfil::pfPerfilA, kEntradaNemSaida, "C690",
              "PerfilA");
}

bool TBloco_C::CupomCancelado(const TRegistroC800& r) const { return SemValores(r.COD_SIT); }

void TBloco_C::CheckRegistroC800(TRegistroC800& r) {
  if (SemValores(r.COD_SIT)) {
    // A cancelled coupon keeps no PIS and COFINS amounts.
    r.VL_PIS = rtl::Variant();
    // Null rather than zero, which keeps "not given" apart from an amount of 0. Unlike C100, the
    // date of the coupon is left as typed.
    r.VL_COFINS = rtl::Variant();
    r.VL_PIS_ST = rtl::Variant();
    r.VL_COFINS_ST = rtl::Variant();
  } else if (r.DT_DOC.IsZero()) {
    // Reached only by coupons that carry values; a cancelled one may lack its date.
    Relata(&kDataC800, "campo obrigatório não informado.");
  }
}

// A record with nothing filled is left out of the file, here and for C880, by the same test.
bool TBloco_C::EscreveRegistroC815(const TRegistroC815& r) const { return Preenchido(r); }
bool TBloco_C::EscreveRegistroC880(const TRegistroC880& r) const { return Preenchido(r); }

std::string TBloco_C::DocumentoC100(const TRegistroC100& r) const {
  // The direction is told for the notes, which the user finds apart.
  const bool nota = r.COD_MOD == "55" || r.COD_MOD == "01";
  // Models other than 55 and 01 pass an empty direction. For those two, whatever is not an entry
  // is told as an exit.
  return NomeDocumentoFiscal(r.COD_MOD, r.NUM_DOC, r.SER,
                             !nota ? "" : r.IND_OPER == TFiscIndOper::tpEntradaAquisicao ? "de entrada" : "de saída",
                             r.CUPOM);
}

std::string TBloco_C::DocumentoC500(const TRegistroC500& r) const {
  return NomeDocumentoFiscal(r.COD_MOD, r.NUM_DOC, r.SER);
}

// The coupon has no series to tell, so that place is passed empty, and NUM_CFE stands where the
// others give NUM_DOC.
std::string TBloco_C::DocumentoC800(const TRegistroC800& r) const { return NomeDocumentoFiscal(r.COD_MOD, r.NUM_CFE, {}); }

}  // namespace taxfiles::efd
