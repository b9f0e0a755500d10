/*
 * Receives the records of an EFD-Contribuições file one call at a time, as lists of Latin-1 texts,
 * and fills the writer's record objects from them. Registro is the gate: it checks the session and
 * the argument count, runs Executar, and sends both thrown errors and those the writer reports to
 * erro.txt. The order of calls matters, because C100, M400 and M800 leave state that later calls
 * use and the closing calls write out what has been gathered. C170 and C175 lines also feed a
 * running assessment, restarted by 0110, from which M990 fills block M.
 */
#include "taxfiles/geracao/contribuicoes/BibliotecaContribuicoes.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "taxfiles/contribuicoes/ApuracaoContribuicoes.h"
#include "taxfiles/common/FiscSPED.h"
#include "taxfiles/contribuicoes/FiscSPEDPisCofins.h"
#include "taxfiles/geracao/contribuicoes/RegrasContribuicoes.h"

namespace taxfiles::contribuicoes_dados {

using namespace taxfiles::contribuicoes;

namespace {

constexpr const char* kArquivo = "Sped.txt";
constexpr const char* kArquivoErros = "erro.txt";

// The arguments each record function takes.
const std::map<std::string, std::size_t>& Aridade() {
  // Registro checks these counts before Executar reads by index, so a field added to or removed
  // from a record must change both places. Records that Executar does nothing with, such as 9001,
  // are listed too, or they would be refused as unknown.
  static const std::map<std::string, std::size_t> aridade = {
      {"0000", 13}, {"0001", 1}, {"0100", 13}, {"0110", 4}, {"0110_SEM_CAMPO05", 3}, {"0111", 5},
      {"0140", 8},  {"0150", 12}, {"0190", 2}, {"0200", 11}, {"0206", 1}, {"0400", 2}, {"0500", 8},
      {"0990", 0},  {"A001", 1}, {"A990", 0}, {"C001", 1}, {"C010", 2}, {"C100", 28}, {"C170", 36},
      {"C175", 17}, {"C400", 4}, {"C405", 6}, {"C481", 9}, {"C485", 9}, {"C990", 0}, {"D001", 1},
      {"D990", 0},  {"F001", 1}, {"F990", 0}, {"M001", 1}, {"M400", 4}, {"M410", 4}, {"M800", 4},
      {"M810", 4},  {"M990", 0}, {"1001", 1}, {"1990", 0},
      {"9001", 1},  {"9900", 0}, {"9990", 0}, {"9999", 0}};
  return aridade;
}

// For the enums whose code in the file is simply their numeric value.
std::string Ordinal(int i) { return std::to_string(i); }

// The texts of one call, read as the record's fields need them.
class TCampos {
public:
  explicit TCampos(const std::vector<const char*>& campos) : campos_(campos) {}

  std::string Texto(std::size_t i) const {
    // A null pointer reads as an empty text. An index past the end throws, which Registro turns
    // into an erro.txt line.
    const char* c = campos_.at(i);
    return c ? rtl::Trim(rtl::Latin1ToUtf8(c)) : std::string();
  }
  bool Vazio(std::size_t i) const { return Texto(i).empty(); }
  // An empty text gives a default date without error; a text that is no date throws with the
  // field's name, and Registro reports it.
  rtl::TDateTime Data(std::size_t i, const char* campo) const {
    const std::string t = Texto(i);
    if (t.empty()) return {};
    rtl::TDateTime d;
    if (!rtl::TryStrToDate(t, d)) throw std::invalid_argument(std::string("campo ") + campo + " com data inválida: \"" + t + "\"");
    return d;
  }
  // Empty counts as 0. Where an empty field must stay distinct from zero, Variante is used
  // instead.
  double Numero(std::size_t i, const char* campo) const {
    const std::string t = Texto(i);
    if (t.empty()) return 0;
    double v = 0;
    if (!rtl::TryStrToFloat(t, v)) throw std::invalid_argument(std::string("campo ") + campo + " com número inválido: \"" + t + "\"");
    return v;
  }
  // Same rules as Numero for whole numbers: empty is 0, and anything that does not parse throws.
  long long Inteiro(std::size_t i, const char* campo) const {
    const std::string t = Texto(i);
    if (t.empty()) return 0;
    long long v = 0;
    if (!rtl::TryStrToInt(t, v)) throw std::invalid_argument(std::string("campo ") + campo + " com número inválido: \"" + t + "\"");
    return v;
  }
  // An empty text becomes 0.00 here, whereas Variante keeps it empty.
  rtl::Currency Moeda(std::size_t i, const char* campo) const { return rtl::Currency::FromDouble(Numero(i, campo)); }
  // An empty text stays an empty field.
  rtl::Variant Variante(std::size_t i, const char* campo) const {
    return Vazio(i) ? rtl::Variant() : rtl::Variant(Numero(i, campo));
  }

private:
  // A reference, not a copy: the caller's vector has to outlive this object.
  const std::vector<const char*>& campos_;
};


// Block C's document records.
TRegistroC100* ExecutarC100(TFiscSPEDPisCofins& s, const TCampos& c) {
  // The indexes follow the argument order of the call. The first text that fails to convert
  // throws, so the fields after it are not read.
  auto* x = s.Bloco_C.RegistroC100New();
  x->IND_OPER = PeloCodigo(c.Texto(0), CodigoIndTipoOper, TFiscIndTipoOper::tpSaidaPrestacao, "IND_OPER");
  x->IND_EMIT = PeloCodigo(c.Texto(1), [](TFiscEmitente v) { return Ordinal(static_cast<int>(v)); },
                           TFiscEmitente::edTerceiros, "IND_EMIT");
  x->COD_PART = c.Texto(2);
  x->COD_MOD = c.Texto(3);
  x->COD_SIT = PeloCodigo(c.Texto(4), CodigoSituacao, TFiscCodSit::sdfEspecial, "COD_SIT");
  x->SER = c.Texto(5);
  x->NUM_DOC = c.Texto(6);
  // Keeps the digits alone, so a key given as "NFe 3519" is stored as "3519".
  x->CHV_NFE = rtl::OnlyDigits(c.Texto(7));
  x->DT_DOC = c.Data(8, "DT_DOC");
  x->DT_E_S = c.Data(9, "DT_E_S");
  x->VL_DOC = c.Moeda(10, "VL_DOC");
  // Empty is mapped to the "none" value before PeloCodigo is asked. Fields without this branch,
  // such as IND_OPER, hand their empty text to PeloCodigo.
  x->IND_PGTO = c.Vazio(11) ? TFiscIndPgto::tpNenhum
                            : PeloCodigo(c.Texto(11), CodigoIndPgto, TFiscIndPgto::tpNenhum, "IND_PGTO");
  x->VL_DESC = c.Moeda(12, "VL_DESC");
  x->VL_ABAT_NT = c.Moeda(13, "VL_ABAT_NT");
  x->VL_MERC = c.Moeda(14, "VL_MERC");
  x->IND_FRT = c.Vazio(15) ? TFiscIndFrt::tfNenhum
                           : PeloCodigo(c.Texto(15), CodigoIndFrt, TFiscIndFrt::tfNenhum, "IND_FRT");
  x->VL_FRT = c.Moeda(16, "VL_FRT");
  x->VL_SEG = c.Moeda(17, "VL_SEG");
  x->VL_OUT_DA = c.Moeda(18, "VL_OUT_DA");
  x->VL_BC_ICMS = c.Moeda(19, "VL_BC_ICMS");
  x->VL_ICMS = c.Moeda(20, "VL_ICMS");
  x->VL_BC_ICMS_ST = c.Moeda(21, "VL_BC_ICMS_ST");
  x->VL_ICMS_ST = c.Moeda(22, "VL_ICMS_ST");
  x->VL_IPI = c.Moeda(23, "VL_IPI");
  x->VL_PIS = c.Moeda(24, "VL_PIS");
  x->VL_COFINS = c.Moeda(25, "VL_COFINS");
  x->VL_PIS_ST = c.Moeda(26, "VL_PIS_ST");
  x->VL_COFINS_ST = c.Moeda(27, "VL_COFINS_ST");
  return x;
}

// Shared by C170, C175, C481 and M400, so they all read an empty CST as "none".
TFiscCstPis CstPis(const TCampos& c, std::size_t i) {
  return c.Vazio(i) ? TFiscCstPis::stpisNenhum
                    : PeloCodigo(c.Texto(i), CodigoCstPis, TFiscCstPis::stpisNenhum, "CST_PIS");
}

// The COFINS twin of CstPis, apart because the two taxes have their own enum types and code
// functions.
TFiscCstCofins CstCofins(const TCampos& c, std::size_t i) {
  return c.Vazio(i) ? TFiscCstCofins::stcofinsNenhum
                    : PeloCodigo(c.Texto(i), CodigoCstCofins, TFiscCstCofins::stcofinsNenhum, "CST_COFINS");
}

// Returns the filled record so that Executar can add it to the assessment together with its C100.
TRegistroC170* ExecutarC170(TFiscSPEDPisCofins& s, const TCampos& c) {
  auto* x = s.Bloco_C.RegistroC170New();
  x->NUM_ITEM = c.Texto(0);
  x->COD_ITEM = c.Texto(1);
  x->DESCR_COMPL = c.Texto(2);
  // A variant, so a quantity not given stays an empty field instead of becoming 0.
  x->QTD = c.Variante(3, "QTD");
  x->UNID = c.Texto(4);
  x->VL_ITEM = c.Moeda(5, "VL_ITEM");
  x->VL_DESC = c.Moeda(6, "VL_DESC");
  x->IND_MOV = PeloCodigo(c.Texto(7), [](TFiscIndMovFisica v) { return Ordinal(static_cast<int>(v)); },
                          TFiscIndMovFisica::mfNao, "IND_MOV");
  x->CST_ICMS = c.Vazio(8) ? TFiscCstIcms::sticmsNenhum
                           : PeloCodigo(c.Texto(8), CodigoCstIcms, TFiscCstIcms::sticmsTributacaoMonofasicaCombustiveisCobradoAnteriormente,
                                        "CST_ICMS");
  x->CFOP = c.Texto(9);
  x->COD_NAT = c.Texto(10);
  x->VL_BC_ICMS = c.Moeda(11, "VL_BC_ICMS");
  x->ALIQ_ICMS = c.Moeda(12, "ALIQ_ICMS");
  x->VL_ICMS = c.Moeda(13, "VL_ICMS");
  x->VL_BC_ICMS_ST = c.Moeda(14, "VL_BC_ICMS_ST");
  x->ALIQ_ST = c.Moeda(15, "ALIQ_ST");
  x->VL_ICMS_ST = c.Moeda(16, "VL_ICMS_ST");
  x->IND_APUR = c.Vazio(17) ? TFiscApuracaoIPI::iaVazio
                            : PeloCodigo(c.Texto(17), CodigoApuracaoIPI, TFiscApuracaoIPI::iaVazio, "IND_APUR");
  x->CST_IPI = c.Vazio(18) ? TFiscCstIpi::stipiVazio
                           : PeloCodigo(c.Texto(18), CodigoCstIpi, TFiscCstIpi::stipiVazio, "CST_IPI");
  x->COD_ENQ = c.Texto(19);
  x->VL_BC_IPI = c.Moeda(20, "VL_BC_IPI");
  x->ALIQ_IPI = c.Moeda(21, "ALIQ_IPI");
  x->VL_IPI = c.Moeda(22, "VL_IPI");
  x->CST_PIS = CstPis(c, 23);
  // The tax fields of PIS and COFINS are variants because a line may be taxed by percentage or by
  // quantity: the pair that is not given stays empty, which differs from a stated zero.
  x->VL_BC_PIS = c.Variante(24, "VL_BC_PIS");
  x->ALIQ_PIS_PERC = c.Variante(25, "ALIQ_PIS_PERC");
  x->QUANT_BC_PIS = c.Variante(26, "QUANT_BC_PIS");
  x->ALIQ_PIS_R = c.Variante(27, "ALIQ_PIS_R");
  x->VL_PIS = c.Variante(28, "VL_PIS");
  x->CST_COFINS = CstCofins(c, 29);
  x->VL_BC_COFINS = c.Variante(30, "VL_BC_COFINS");
  x->ALIQ_COFINS_PERC = c.Variante(31, "ALIQ_COFINS_PERC");
  x->QUANT_BC_COFINS = c.Variante(32, "QUANT_BC_COFINS");
  x->ALIQ_COFINS_R = c.Variante(33, "ALIQ_COFINS_R");
  x->VL_COFINS = c.Variante(34, "VL_COFINS");
  x->COD_CTA = c.Texto(35);
  return x;
}

// The PIS fields take positions 3 to 8 and the COFINS fields 9 to 14, in the same order: CST,
// base, percent rate, quantity, rate per quantity, value.
TRegistroC175* ExecutarC175(TFiscSPEDPisCofins& s, const TCampos& c) {
  auto* x = s.Bloco_C.RegistroC175New();
  x->CFOP = c.Texto(0);
  x->VL_OPR = c.Variante(1, "VL_OPR");
  x->VL_DESC = c.Variante(2, "VL_DESC");
  x->CST_PIS = CstPis(c, 3);
  x->VL_BC_PIS = c.Variante(4, "VL_BC_PIS");
  x->ALIQ_PIS = c.Variante(5, "ALIQ_PIS");
  x->QUANT_BC_PIS = c.Variante(6, "QUANT_BC_PIS");
  x->ALIQ_PIS_QUANT = c.Variante(7, "ALIQ_PIS_QUANT");
  x->VL_PIS = c.Variante(8, "VL_PIS");
  x->CST_COFINS = CstCofins(c, 9);
  x->VL_BC_COFINS = c.Variante(10, "VL_BC_COFINS");
  x->ALIQ_COFINS = c.Variante(11, "ALIQ_COFINS");
  x->QUANT_BC_COFINS = c.Variante(12, "QUANT_BC_COFINS");
  x->ALIQ_COFINS_QUANT = c.Variante(13, "ALIQ_COFINS_QUANT");
  x->VL_COFINS = c.Variante(14, "VL_COFINS");
  x->COD_CTA = c.Texto(15);
  x->INFO_COMPL = c.Texto(16);
  return x;
}

// The PIS (C481) or COFINS (C485) line of a fiscal-printer reduction.
void ExecutarC48x(TFiscSPEDPisCofins& s, const std::string& r, const TCampos& c) {
  // C481 and C485 take the same nine arguments but their records name the members differently, so
  // the members come in by reference. The CST is read by the caller, since its enum type differs.
  // Error texts carry the shared names, such as "VL_BC", for both records.
  const auto preencher = [&c](auto* x, auto& cst, auto cstLido, auto& vlItem, auto& base, auto& aliq, auto& quant,
                              auto& aliqQuant, auto& valor) {
    cst = cstLido;
    vlItem = c.Moeda(1, "VL_ITEM");
    base = c.Variante(2, "VL_BC");
    aliq = c.Variante(3, "ALIQ");
    quant = c.Variante(4, "QUANT_BC");
    aliqQuant = c.Variante(5, "ALIQ_QUANT");
    valor = c.Variante(6, "VL");
    x->COD_ITEM = c.Texto(7);
    x->COD_CTA = c.Texto(8);
  };
  if (r == "C481") {
    auto* x = s.Bloco_C.RegistroC481New();
    preencher(x, x->CST_PIS, CstPis(c, 0), x->VL_ITEM, x->VL_BC_PIS, x->ALIQ_PIS, x->QUANT_BC_PIS, x->ALIQ_PIS_QUANT,
              x->VL_PIS);
  } else {
    auto* x = s.Bloco_C.RegistroC485New();
    preencher(x, x->CST_COFINS, CstCofins(c, 0), x->VL_ITEM, x->VL_BC_COFINS, x->ALIQ_COFINS, x->QUANT_BC_COFINS,
              x->ALIQ_COFINS_QUANT, x->VL_COFINS);
  }
}

}  // namespace

TBibliotecaContribuicoes::TBibliotecaContribuicoes() : sped_(std::make_unique<TFiscSPEDPisCofins>()) {
  // The writer reports through this callback instead of throwing; the messages wait in the list
  // until Registro adds the record and its document to them.
  sped_->SetOnError([this](const std::string& m) { errosDoRegistro_.push_back(m); });
}

// Defined here because the header only forward-declares the types held by the unique_ptr members,
// and deleting them needs the full types.
TBibliotecaContribuicoes::~TBibliotecaContribuicoes() = default;

void TBibliotecaContribuicoes::Erro(const std::string& mensagem) {
  ++erros_;
  // The file is opened and closed for each message, so what was written is on disk between calls.
  // Binary mode keeps the explicit "\r\n" from being translated again on Windows.
  std::ofstream(arquivoErros_, std::ios::app | std::ios::binary) << rtl::Utf8ToLatin1(mensagem) << "\r\n";
}

std::int32_t TBibliotecaContribuicoes::Inicia_SPED(const char* pasta, const char* pastaErros) {
  // Ends whatever generation an earlier, unfinished session left open.
  sped_->FinalizaGeracao();
  // Stays false until every check below has passed, so after a failed start Registro and
  // Finaliza_SPED return -1.
  iniciado_ = false;
  erros_ = 0;
  // A provisional incidence; the 0110 call replaces the object with one for the incidence it
  // names.
  apuracao_ = std::make_unique<TApuracaoContribuicoes>(TFiscCodIncTrib::codEscrOpIncAmbos);
  naturezas_ = {};
  // This pointer leads into naturezas_, which has just been emptied, so it has to be cleared with
  // it.
  naturezasDoCst_ = nullptr;
  documento_ = nullptr;
  documentoNome_.clear();
  const std::filesystem::path dir(pasta ? rtl::Latin1ToUtf8(pasta) : std::string());
  // A null error folder means the output folder. An empty, non-null text does not: it is no
  // directory, and the start fails.
  const std::filesystem::path dirErros(pastaErros ? rtl::Latin1ToUtf8(pastaErros) : dir.string());
  std::error_code ec;
  // The error_code overloads report an unreadable path as "not a directory" instead of throwing
  // across the call.
  if (dir.empty() || !std::filesystem::is_directory(dir, ec) || !std::filesystem::is_directory(dirErros, ec))
    return -1;
  arquivoErros_ = (dirErros / kArquivoErros).string();
  // Truncating drops the messages of the previous run, and a failed open shows that the folder
  // cannot be written to.
  std::ofstream erros(arquivoErros_, std::ios::trunc | std::ios::binary);
  if (!erros) return -1;
  // The old Sped.txt stays until the new one is complete (9999).
  sped_->SetPath(dir.string());
  sped_->SetArquivo(kArquivo);
  iniciado_ = true;
  return 0;
}

std::int32_t TBibliotecaContribuicoes::Finaliza_SPED() {
  // Also the answer to a second call in a row, since the first one clears iniciado_.
  if (!iniciado_) return -1;
  sped_->FinalizaGeracao();
  iniciado_ = false;
  return 0;
}

std::int32_t TBibliotecaContribuicoes::Registro(const std::string& registro, const std::vector<const char*>& campos) {
  // Nothing is logged here, because the path of erro.txt is only set by a successful start.
  if (!iniciado_) return -1;
  errosDoRegistro_.clear();
  const auto aridade = Aridade().find(registro);
  if (aridade == Aridade().end()) {
    Erro("Registro " + registro + ": registro desconhecido");
    return -1;
  }
  // Refused before any record object is created. A C170 with 35 texts logs "35 campos recebidos,
  // 36 esperados".
  if (campos.size() != aridade->second) {
    Erro("Registro " + registro + ": " + std::to_string(campos.size()) + " campos recebidos, " +
         std::to_string(aridade->second) + " esperados");
    return -1;
  }
  try {
    Executar(registro, campos);
  } catch (const std::exception& e) {
    // A thrown error joins those the writer has already reported for this record, so it comes last
    // in the list.
    errosDoRegistro_.push_back(e.what());
  }
  // Called even when there are no errors: for a C100 it also stores the document's name, which the
  // messages of the following C170 and C175 need.
  const std::string onde = Onde(registro, campos);
  for (const std::string& m : errosDoRegistro_) Erro("Registro " + registro + (onde.empty() ? "" : " " + onde) + ": " + m);
  // One message is enough to fail the call, even if the record itself was created.
  return errosDoRegistro_.empty() ? 0 : -1;
}

std::string TBibliotecaContribuicoes::Onde(const std::string& registro, const std::vector<const char*>& campos) {
  const TCampos c(campos);
  if (registro == "0150") return NomeParticipante(c.Texto(0), c.Texto(1));
  if (registro == "0200") return NomeItem(c.Texto(0));
  if (registro == "C100") {
    const std::string modelo = c.Texto(3);
    // The direction is named only for models 55 and 01; "0" in the first argument reads as an
    // entry, anything else as an exit.
    const bool nota = modelo == "55" || modelo == "01";
    documentoNome_ = NomeDocumentoFiscal(modelo, c.Texto(6), c.Texto(5),
                                         !nota ? "" : c.Texto(0) == "0" ? "de entrada" : "de saída");
  }
  // A C170 or C175 carries no document number of its own, so it answers with the name kept from
  // the last C100.
  if (registro == "C100" || registro == "C170" || registro == "C175") return documentoNome_;
  return {};
}

// Picks the branch by record name. Registro has already checked the name and the argument count,
// so the indexes used below are in range.
void TBibliotecaContribuicoes::Executar(const std::string& r, const std::vector<const char*>& campos) {
  const TCampos c(campos);
  TFiscSPEDPisCofins& s = *sped_;
  // Common to the opening records of the blocks, whose single argument is the indicator of
  // movement.
  const auto movimento = [&](TFiscIndMov& ind) {
    ind = PeloCodigo(c.Texto(0), [](TFiscIndMov v) { return Ordinal(static_cast<int>(v)); }, TFiscIndMov::imSemDados,
                     "IND_MOV");
  };
  if (r == "0000") {
    auto* x = s.Bloco_0.Registro0000New();
    x->COD_VER = PeloCodigo(c.Texto(0), CodigoVersao, TFiscCodVer::vlVersao320, "COD_VER");
    x->TIPO_ESCRIT = PeloCodigo(c.Texto(1), [](TFiscTipoEscrit v) { return Ordinal(static_cast<int>(v)); },
                                TFiscTipoEscrit::tpEscrRetificadora, "TIPO_ESCRIT");
    x->IND_SIT_ESP = PeloCodigo(c.Texto(2), CodigoIndSitEsp, TFiscIndSitEsp::indNenhum, "IND_SIT_ESP");
    x->NUM_REC_ANTERIOR = c.Texto(3);
    // The period is set on the writer itself, not on the 0000 record.
    s.SetDT_INI(c.Data(4, "DT_INI"));
    s.SetDT_FIN(c.Data(5, "DT_FIN"));
    x->NOME = c.Texto(6);
    x->CNPJ = rtl::OnlyDigits(c.Texto(7));
    x->UF = c.Texto(8);
    // An empty municipality code becomes 0, as Inteiro reads it.
    x->COD_MUN = static_cast<int>(c.Inteiro(9, "COD_MUN"));
    x->SUFRAMA = c.Texto(10);
    x->IND_NAT_PJ = PeloCodigo(c.Texto(11), CodigoIndNatPJ, TFiscIndNatPJ::indNatPJNenhum, "IND_NAT_PJ");
    x->IND_ATIV = PeloCodigo(c.Texto(12), CodigoIndAtiv, TFiscIndAtiv::indAtivoOutros, "IND_ATIV");
    // Comes last in the branch: a bad field throws earlier, and the generation is then not
    // started.
    s.IniciaGeracao();
  } else if (r == "0001") {
    movimento(s.Bloco_0.Registro0001New()->IND_MOV);
  } else if (r == "0100") {
    auto* x = s.Bloco_0.Registro0100New();
    x->NOME = c.Texto(0);
    x->CPF = rtl::OnlyDigits(c.Texto(1));
    x->CRC = c.Texto(2);
    x->CNPJ = rtl::OnlyDigits(c.Texto(3));
    x->CEP = rtl::OnlyDigits(c.Texto(4));
    x->ENDERECO = c.Texto(5);
    x->NUM = c.Texto(6);
    x->COMPL = c.Texto(7);
    x->BAIRRO = c.Texto(8);
    x->FONE = rtl::OnlyDigits(c.Texto(9));
    x->FAX = rtl::OnlyDigits(c.Texto(10));
    x->EMAIL = c.Texto(11);
    x->COD_MUN = static_cast<int>(c.Inteiro(12, "COD_MUN"));
  } else if (r == "0110" || r == "0110_SEM_CAMPO05") {
    // Both names fill the same record; the short form has no fourth argument, so index 3 is read
    // for "0110" alone.
    auto* x = s.Bloco_0.Registro0110New();
    x->COD_INC_TRIB = PeloCodigo(c.Texto(0), CodigoCodIncTrib, TFiscCodIncTrib::codEscrOpIncAmbos, "COD_INC_TRIB");
    x->IND_APRO_CRED = PeloCodigo(c.Texto(1), CodigoIndAproCred, TFiscIndAproCred::indMetodoDeRateioProporcional,
                                  "IND_APRO_CRED");
    // When empty, the field is not assigned and keeps the value the new record came with.
    if (!c.Vazio(2))
      x->COD_TIPO_CONT =
          PeloCodigo(c.Texto(2), CodigoCodTipoCont, TFiscCodTipoCont::codIndTipoAliqEspecificas, "COD_TIPO_CONT");
    if (r == "0110")
      x->IND_REG_CUM = PeloCodigo(c.Texto(3), CodigoIndRegCum, TFiscIndRegCum::codRegimeCompetEscritDetalhada,
                                  "IND_REG_CUM");
    // Replaces the assessment object, and any sums in it, so 0110 has to come before the first
    // C170 or C175.
    apuracao_ = std::make_unique<TApuracaoContribuicoes>(x->COD_INC_TRIB);
  } else if (r == "0111") {
    auto* x = s.Bloco_0.Registro0111New();
    x->REC_BRU_NCUM_TRIB_MI = c.Moeda(0, "REC_BRU_NCUM_TRIB_MI");
    x->REC_BRU_NCUM_NT_MI = c.Moeda(1, "REC_BRU_NCUM_NT_MI");
    x->REC_BRU_NCUM_EXP = c.Moeda(2, "REC_BRU_NCUM_EXP");
    x->REC_BRU_CUM = c.Moeda(3, "REC_BRU_CUM");
    x->REC_BRU_TOTAL = c.Moeda(4, "REC_BRU_TOTAL");
  } else if (r == "0140") {
    auto* x = s.Bloco_0.Registro0140New();
    x->COD_EST = c.Texto(0);
    x->NOME = c.Texto(1);
    x->CNPJ = rtl::OnlyDigits(c.Texto(2));
    x->UF = c.Texto(3);
    x->IE = rtl::OnlyDigits(c.Texto(4));
    x->COD_MUN = static_cast<int>(c.Inteiro(5, "COD_MUN"));
    x->IM = c.Texto(6);
    x->SUFRAMA = c.Texto(7);
  } else if (r == "0150") {
    auto* x = s.Bloco_0.Registro0150New();
    x->COD_PART = c.Texto(0);
    x->NOME = c.Texto(1);
    x->COD_PAIS = c.Texto(2);
    x->CNPJ = c.Texto(3);
    x->CPF = c.Texto(4);
    x->IE = c.Texto(5);
    x->COD_MUN = static_cast<int>(c.Inteiro(6, "COD_MUN"));
    x->SUFRAMA = c.Texto(7);
    x->ENDERECO = c.Texto(8);
    x->NUM = c.Texto(9);
    x->COMPL = c.Texto(10);
    x->BAIRRO = c.Texto(11);
  } else if (r == "0190") {
    auto* x = s.Bloco_0.Registro0190New();
    x->UNID = c.Texto(0);
    x->DESCR = c.Texto(1);
  } else if (r == "0200") {
    auto* x = s.Bloco_0.Registro0200New();
    x->COD_ITEM = c.Texto(0);
    x->DESCR_ITEM = c.Texto(1);
    x->COD_BARRA = c.Texto(2);
    x->COD_ANT_ITEM = c.Texto(3);
    x->UNID_INV = c.Texto(4);
    x->TIPO_ITEM = PeloCodigo(c.Texto(5), CodigoTipoItem, TFiscTipoItem::tiOutras, "TIPO_ITEM");
    x->COD_NCM = c.Texto(6);
    x->EX_IPI = c.Texto(7);
    x->COD_GEN = c.Texto(8);
    x->COD_LST = c.Texto(9);
    x->ALIQ_ICMS = c.Variante(10, "ALIQ_ICMS");
  } else if (r == "0206") {
    s.Bloco_0.Registro0206New()->COD_COMB = c.Texto(0);
  } else if (r == "0400") {
    auto* x = s.Bloco_0.Registro0400New();
    x->COD_NAT = c.Texto(0);
    x->DESCR_NAT = c.Texto(1);
  } else if (r == "0500") {
    auto* x = s.Bloco_0.Registro0500New();
    x->DT_ALT = c.Data(0, "DT_ALT");
    x->COD_NAT_CC = PeloCodigo(c.Texto(1), CodigoNaturezaConta, TFiscNaturezaConta::ncgOutras, "COD_NAT_CC");
    x->IND_CTA = PeloCodigo(c.Texto(2), CodigoIndCTA, TFiscIndCTA::indCTAnalitica, "IND_CTA");
    x->NIVEL = c.Texto(3);
    x->COD_CTA = c.Texto(4);
    x->NOME_CTA = c.Texto(5);
    x->COD_CTA_REF = c.Texto(6);
    x->CNPJ_EST = c.Texto(7);
  } else if (r == "0990") {
    // The closing calls have no arguments; they make the writer put out the block's records
    // gathered so far.
    s.WriteBloco_0();
  } else if (r == "A001") {
    // The blocks A, D, F and 1 already hold their opening record, so it is filled in place; blocks
    // 0 and C create theirs with a New call.
    movimento(s.Bloco_A.RegistroA001->IND_MOV);
  } else if (r == "A990") {
    s.WriteBloco_A(true);
  } else if (r == "C001") {
    movimento(s.Bloco_C.RegistroC001New()->IND_MOV);
  } else if (r == "C010") {
    auto* x = s.Bloco_C.RegistroC010New();
    x->CNPJ = rtl::OnlyDigits(c.Texto(0));
    if (!c.Vazio(1))
      x->IND_ESCRI = PeloCodigo(c.Texto(1), CodigoIndEscrituracao, TFiscIndEscrituracao::IndEscriIndividualizado,
                                "IND_ESCRI");
  } else if (r == "C100") {
    // Remembered for the C170 calls that follow, until the next C100 or the end of the block.
    documento_ = ExecutarC100(s, c);
  } else if (r == "C170") {
    const TRegistroC170* item = ExecutarC170(s, c);
    // The assessment takes the item together with its document, so an item with no C100 before it
    // is not added to the sums.
    if (documento_) apuracao_->Soma(*documento_, *item);
  } else if (r == "C175") {
    // Unlike a C170, this line is added on its own, without the document.
    apuracao_->Soma(*ExecutarC175(s, c));
  } else if (r == "C400") {
    auto* x = s.Bloco_C.RegistroC400New();
    x->COD_MOD = c.Texto(0);
    x->ECF_MOD = c.Texto(1);
    x->ECF_FAB = c.Texto(2);
    x->ECF_CX = static_cast<int>(c.Inteiro(3, "ECF_CX"));
  } else if (r == "C405") {
    auto* x = s.Bloco_C.RegistroC405New();
    x->DT_DOC = c.Data(0, "DT_DOC");
    x->CRO = static_cast<int>(c.Inteiro(1, "CRO"));
    x->CRZ = static_cast<int>(c.Inteiro(2, "CRZ"));
    x->NUM_COO_FIN = static_cast<int>(c.Inteiro(3, "NUM_COO_FIN"));
    x->GT_FIN = c.Moeda(4, "GT_FIN");
    x->VL_BRT = c.Moeda(5, "VL_BRT");
  } else if (r == "C481" || r == "C485") {
    ExecutarC48x(s, r, c);
  } else if (r == "C990") {
    // The pointer leads to a record of block C, so it is dropped before the block is written out.
    documento_ = nullptr;
    s.WriteBloco_C(true);
  } else if (r == "D001") {
    movimento(s.Bloco_D.RegistroD001->IND_MOV);
  } else if (r == "D990") {
    s.WriteBloco_D();
  } else if (r == "F001") {
    movimento(s.Bloco_F.RegistroF001->IND_MOV);
  } else if (r == "F990") {
    s.WriteBloco_F();
  } else if (r == "M001") {
    // Assessed from block C at M990, whatever the call says.
  } else if (r == "M400" || r == "M800") {
    // The CST whose natures follow; the total written is block C's.
    const std::string cst = r == "M400" ? CodigoCstPis(CstPis(c, 0)) : CodigoCstCofins(CstCofins(c, 0));
    // Read only so that an invalid number is refused; the result is not used.
    c.Moeda(1, "VL_TOT_REC");
    // Selects, and creates if need be, the list of natures for this CST. The key is the code taken
    // back from the enum, not the raw text of the call.
    naturezasDoCst_ = &(r == "M400" ? naturezas_.pis : naturezas_.cofins)[cst];
    // Tells the two taxes apart, so that an M810 cannot add to the list an M400 opened.
    registroDoCst_ = r;
  } else if (r == "M410" || r == "M810") {
    const char* total = r == "M410" ? "M400" : "M800";
    // An M410 right after an M800 is refused, since the open list belongs to COFINS. Once
    // accepted, a nature that is repeated adds up: 100.00 and then 50.00 under one code give
    // 150.00.
    if (!naturezasDoCst_ || registroDoCst_ != total)
      throw std::invalid_argument(std::string("sem o registro ") + total + " do seu CST");
    (*naturezasDoCst_)[c.Texto(0)] += c.Moeda(1, "VL_REC");
  } else if (r == "M990") {
    // Fills block M from the sums of block C and the natures named so far, so it must come after
    // all C170, C175, M410 and M810 calls and before the block is written.
    apuracao_->Preenche(s.Bloco_M, naturezas_);
    s.WriteBloco_M();
  } else if (r == "1001") {
    movimento(s.Bloco_1.Registro1001->IND_MOV);
  } else if (r == "1990") {
    s.WriteBloco_1();
  } else if (r == "9999") {
    // Block 9 holds the record counts of the whole file, so this call has to come after the other
    // blocks are closed.
    s.WriteBloco_9();
  }
  // 9001, 9900 and 9990 come with block 9, written whole at 9999.
}

}  // namespace taxfiles::contribuicoes_dados
