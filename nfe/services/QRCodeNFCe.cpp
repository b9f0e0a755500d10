/*
 * Builds the consultation address and the QR code URL of an NFC-e, and the numeric key of a
 * contingency note. Both address functions first settle the QR code version from the layout and
 * look up the base address with it. GetURLQRCode then shapes its parameters by that version and
 * closes them with a SHA-1 hash; the CSC enters the hash but is not written in the URL.
 * GerarChaveContingencia stands apart, joining fixed-width fields of the note and ending with a
 * modulo 11 digit.
 */
#include "nfe/services/QRCodeNFCe.h"

#include <openssl/evp.h>

#include <cctype>
#include <cstdint>

#include "nfe/model/FiscDFeException.h"
#include "nfe/model/FusoHorario.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/FiscDFe.h"
#include "nfe/services/TextoXml.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

std::string Hex(std::string_view bytes, bool minusculas) {
  static const char* const kMaiusculas = "0123456789ABCDEF";
  static const char* const kMinusculas = "0123456789abcdef";
  const char* digitos = minusculas ? kMinusculas : kMaiusculas;
  std::string r;
  r.reserve(bytes.size() * 2);
  // Unsigned, because a negative char would shift to a negative index into the digit table.
  for (unsigned char c : bytes) {
    r += digitos[c >> 4];
    r += digitos[c & 0x0F];
  }
  return r;
}

// The 20 digest bytes become 40 upper-case digits, whatever case the state uses for its other hex
// fields.
std::string Sha1Hex(const std::string& texto) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(texto.data(), texto.size(), digest, &n, EVP_sha1(), nullptr);
  return Hex(std::string_view(reinterpret_cast<char*>(digest), n), false);
}

TdfVersaoQrCode VersaoEmUso(const TGeralConfNFe& geral, double Versao) {
  bool ok = false;
  const TdfVersaoDF layout = DblToVersaoDF(ok, Versao);
  return AjustarVersaoQRCode(geral.VersaoQRCode, layout);
}

std::string Endereco(TFiscDFe& componente, int CUF, TdfTipoAmbiente ambiente, const char* chave,
                     TdfVersaoQrCode versao) {
  return componente.LerURLDeParams("NFCe", CodigoUFToSigla(CUF), ambiente, chave, VersaoQrCodeToDbl(versao));
}

std::string ValorComDuasCasas(rtl::Currency v) { return rtl::FormatFixed(v.ToDouble(), 2, '.'); }

}  // namespace

// Layouts up to ve310 force veqr000 whatever is configured; later ones raise veqr000 to veqr100
// and keep any other choice. The first test relies on the enumeration's order.
TdfVersaoQrCode AjustarVersaoQRCode(TdfVersaoQrCode AVersaoQRCode, TdfVersaoDF AVersaoXML) {
  if (AVersaoXML <= TdfVersaoDF::ve310) return TdfVersaoQrCode::veqr000;
  return AVersaoQRCode == TdfVersaoQrCode::veqr000 ? TdfVersaoQrCode::veqr100 : AVersaoQRCode;
}

std::string GetURLConsultaNFCe(TFiscDFe& componente, const TGeralConfNFe& geral, int CUF,
                               TdfTipoAmbiente TipoAmbiente, double Versao) {
  return Endereco(componente, CUF, TipoAmbiente, "URL-ConsultaNFCe", VersaoEmUso(geral, Versao));
}

std::string GetURLQRCode(TFiscDFe& componente, const TGeralConfNFe& geral, int CUF, TdfTipoAmbiente TipoAmbiente,
                         const std::string& AChaveNFe, const std::string& Destinatario,
                         rtl::TDateTime DataHoraEmissao, rtl::Currency ValorTotalNF, rtl::Currency ValorTotalICMS,
                         const std::string& DigestValue, double Versao) {
  const std::string csc = geral.CSC();
  if (csc.empty())
    throw EFiscNFeException(
        "CSC (código de segurança do contribuinte) não configurado: a NFC-e não pode ter o QR Code montado.");
  const TdfVersaoQrCode versao = VersaoEmUso(geral, Versao);
  const std::string base = Endereco(componente, CUF, TipoAmbiente, "URL-QRCode", versao);
  const std::string chave = rtl::OnlyDigits(AChaveNFe);
  const std::string destinatario = rtl::Trim(Destinatario);
  // Picks the case of the date and digest hex only. Both end up inside the hashed text, so a
  // change of case changes the hash too.
  const bool minusculas = CUF == 35 || CUF == 41 || CUF == 50;
  const std::string dhEmiHex = Hex(DataHoraComFuso(DataHoraEmissao, CUF), minusculas);
  const std::string digestHex = Hex(DigestValue, minusculas);
  const std::string ambiente = TipoAmbienteToStr(TipoAmbiente);
  long long idToken = 0;
  // An identifier that is not a number counts as 0.
  if (!rtl::TryStrToInt(geral.IdCSC(), idToken)) idToken = 0;
  // An identifier of "000001" becomes "1" under veqr200 and stays "000001" in the other versions.
  const std::string token = versao == TdfVersaoQrCode::veqr200 ? std::to_string(idToken)
                                                              : rtl::PadLeft(std::to_string(idToken), 6, '0');

  std::string consulta;
  if (versao == TdfVersaoQrCode::veqr200) {
    consulta = chave + "|2|" + ambiente + "|";
    // Index 34 is the key's emission type digit, and the size test keeps a short key from being
    // read past its end. Other emission types leave out day, total and digest.
    if (chave.size() > 34 && chave[34] == '9')  // offline contingency
      consulta += DoisDigitos(DataHoraEmissao.DecodeDate().day) + "|" + ValorComDuasCasas(ValorTotalNF) + "|" + digestHex + "|";
  } else {
    consulta = "chNFe=" + chave + "&nVersao=100&tpAmb=" + ambiente;
    if (!destinatario.empty()) consulta += "&cDest=" + destinatario;
    consulta += "&dhEmi=" + dhEmiHex + "&vNF=" + ValorComDuasCasas(ValorTotalNF) + "&vICMS=" + ValorComDuasCasas(ValorTotalICMS) +
                "&digVal=" + digestHex + "&cIdToken=";
  }
  // The hash covers exactly the parameters and token that go into the URL, with the CSC joined on
  // without a separator. Anything changed in them after this point would no longer match it.
  const std::string hash = Sha1Hex(consulta + token + csc);
  // The base address may already carry the "?p=", which must not appear twice.
  if (versao == TdfVersaoQrCode::veqr200)
    return base + (base.find("?p=") == std::string::npos ? "?p=" : "") + consulta + token + "|" + hash;
  return base + (base.find('?') == std::string::npos ? "?" : "&") + consulta + token + "&cHashQRCode=" + hash;
}

std::string GerarChaveContingencia(const TNFe& FNFe) {
  const bool exterior = FNFe.Dest.EnderDest.UF == "EX";
  std::string chave;
  if (exterior) {
    chave = "99";
  } else {
    // The state is the first two digits of the seven-digit municipality code, so 3550308 gives
    // "35". An outgoing note uses the recipient's municipality, any other the emitter's.
    const int cMun = FNFe.Ide.tpNF == TdfTipoNFe::tnSaida ? FNFe.Dest.EnderDest.cMun : FNFe.Emit.enderEmit.cMun;
    chave = rtl::PadLeft(std::to_string(cMun), 7, '0').substr(0, 2);
  }
  switch (FNFe.Ide.tpEmis) {
    case TdfTipoEmissao::teContingencia:
    case TdfTipoEmissao::teDPEC:
    case TdfTipoEmissao::teFSDA:
    case TdfTipoEmissao::teSVCAN: chave += TipoEmissaoToStr(FNFe.Ide.tpEmis); break;
    // Every other form, teSVCRS included, is written as 0.
    default: chave += "0"; break;
  }
  // An 11-digit CPF gets three leading zeros, so the field keeps its 14 positions.
  chave += exterior ? std::string(14, '0') : rtl::PadLeft(rtl::OnlyDigits(FNFe.Dest.CNPJCPF), 14, '0');
  const std::int64_t escalado = FNFe.Total.ICMSTot.vNF.Scaled();  // four decimals: to the nearest cent
  // Half a cent is added away from zero before the truncating division: 12.3450 is 123450 scaled,
  // plus 50 is 123500, which gives 1235 cents.
  const std::int64_t centavos = (escalado >= 0 ? escalado + 50 : escalado - 50) / 100;
  chave += rtl::PadLeft(std::to_string(centavos), 14, '0');
  // For this flag and the next, 1 means a nonzero amount and 2 a zero one.
  chave += FNFe.Total.ICMSTot.vICMS != rtl::Currency() ? "1" : "2";
  chave += FNFe.Total.ICMSTot.vST != rtl::Currency() ? "1" : "2";
  chave += DoisDigitos(FNFe.Ide.dEmi.DecodeDate().day);
  // Weights run from 2 to 9 and repeat, counted from the right, one for each of the 35 digits: 2 +
  // 1 + 14 + 14 + 1 + 1 + 2. A field of another width would shift digits against their weights.
  static constexpr std::string_view kPesos = "43298765432987654329876543298765432";
  int soma = 0;
  for (std::size_t i = 0; i < chave.size() && i < kPesos.size(); ++i) soma += (chave[i] - '0') * (kPesos[i] - '0');
  const int resto = soma % 11;
  // Remainders 0 and 1 would give 11 and 10, which do not fit one digit, so they become 0; a
  // remainder of 4 gives 7.
  chave += std::to_string(resto <= 1 ? 0 : 11 - resto);
  return chave;
}

}  // namespace nfe
