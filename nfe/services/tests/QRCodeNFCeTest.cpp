// NFC-e QR code, consultation address and contingency key: each text is
// rebuilt here from the layout's rules, with its own hash, and compared.

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cstdio>

#include "nfe/model/ChaveAcesso.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/model/FusoHorario.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/FiscDFe.h"
#include "nfe/services/QRCodeNFCe.h"
#include "platform/rtl/Strings.h"

using namespace nfe;

namespace {

// Compares the URLs and keys produced by the library with texts put together by hand. Ambiente
// provides the address table, the CSC and the time zone; ChaveNFCe makes the access key, and HexDe
// and Sha1 encode the expected parts without using the code under test. The table gives each QR
// code version its own path, so an address picked for the wrong version shows up in the
// comparison. The contingency key is checked the same way, with its digit computed by Digito.
const char* kTabelaQRCode =
    "[NFCe_SP_H]\r\nURL-QRCode_2.00=https://127.0.0.1:8443/qrcode\r\nURL-QRCode=https://127.0.0.1:8443/qrcode1\r\n"
    "URL-ConsultaNFCe_2.00=127.0.0.1:8443/consulta\r\nURL-ConsultaNFCe=http://127.0.0.1:8443/consulta1\r\n"
    "[NFCe_RS_P]\r\nURL-QRCode=https://127.0.0.1:8443/qr?x=1\r\nURL-QRCode_2.00=https://127.0.0.1:8443/qr2\r\n";

// The time zone is global state: it is saved by the member initialiser, before the constructor
// body changes it, and put back by the destructor, so that no test leaves its zone to the next.
// Addresses go into componente and the CSC into conf, and the tests pass both.
struct Ambiente {
  TFiscDFe componente;
  TConfiguracoesNFe conf;
  TFusoHorario anterior = FusoHorarioAtual();
  Ambiente() {
    DefinirFusoHorario({TTimeZoneModoDeteccao::tzUF, ""});
    for (std::string& l : rtl::Split(kTabelaQRCode, '\n')) {
      // The emptiness test must come first, since back() on an empty string is undefined.
      if (!l.empty() && l.back() == '\r') l.pop_back();
      componente.Configuracoes().WebServices().Params.push_back(l);
    }
    conf.Geral().CSC("CSC-DE-TESTE-0123");
    conf.Geral().IdCSC("7");
  }
  ~Ambiente() { DefinirFusoHorario(anterior); }
};

std::string HexDe(const std::string& bytes, bool minusculas) {
  std::string r;
  char b[3];
  // Reading the bytes as unsigned keeps values from 0x80 up at two digits; a negative char would
  // be widened to ffffff.. and cut by the 3-character buffer.
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, minusculas ? "%02x" : "%02X", c);
    r += b;
  }
  return r;
}

std::string Sha1(const std::string& t) {
  unsigned char d[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(t.data()), t.size(), d);
  // The length is passed explicitly because a digest may contain zero bytes. 20 bytes become 40
  // upper-case digits.
  return HexDe(std::string(reinterpret_cast<char*>(d), SHA_DIGEST_LENGTH), false);
}

const rtl::TDateTime kEmissao = rtl::TDateTime::EncodeDateTime(2024, 5, 7, 9, 8, 7);
const std::string kDigest = "q1qBY4jSCSNiuySvAeDLbmXmtT4=";

std::string ChaveNFCe(int cUF, int tpEmis) {
  return MontarChaveAcesso(cUF, 1, 55, tpEmis, 12345678, 65, kEmissao, "11222333000181");
}

TEST(QRCodeNFCe, Versao200) {
  Ambiente a;
  const std::string chave = ChaveNFCe(35, 1);
  // The amounts and the digest are passed but do not appear in the online form of the code.
  const std::string qr = GetURLQRCode(a.componente, a.conf.Geral(), 35, TdfTipoAmbiente::taHomologacao, chave, "",
                                      kEmissao, rtl::Currency::FromInt(50), rtl::Currency(), kDigest, 4.00);
  const std::string consulta = chave + "|2|2|";
  // The hash covers the id and the CSC joined with no separator; the CSC itself never appears in
  // the address.
  EXPECT_EQ(qr, "https://127.0.0.1:8443/qrcode?p=" + consulta + "7|" + Sha1(consulta + "7" + "CSC-DE-TESTE-0123"));
}

TEST(QRCodeNFCe, Versao200EmContingenciaOffline) {
  Ambiente a;
  const std::string chave = ChaveNFCe(35, 9);
  // Before the emission type come state 2, year and month 4, CNPJ 14, model 2, series 3 and number
  // 9 digits: 34, hence index 34.
  ASSERT_EQ(chave[34], '9');
  const std::string qr = GetURLQRCode(a.componente, a.conf.Geral(), 35, TdfTipoAmbiente::taHomologacao, chave, "",
                                      kEmissao, rtl::Currency::FromScaled(1234500), rtl::Currency(), kDigest, 4.00);
  // Offline the code adds the day of issue, 07, the total, 1234500 / 10000 = 123.45, and the
  // digest's base64 text in hex, not its decoded bytes.
  const std::string consulta = chave + "|2|2|07|123.45|" + HexDe(kDigest, true) + "|";
  EXPECT_EQ(qr, "https://127.0.0.1:8443/qrcode?p=" + consulta + "7|" + Sha1(consulta + "7CSC-DE-TESTE-0123"));
}

TEST(QRCodeNFCe, Versao100ComDestinatarioEEnderecoComInterrogacao) {
  Ambiente a;
  a.conf.Geral().VersaoQRCode = TdfVersaoQrCode::veqr100;
  const std::string chave = ChaveNFCe(43, 1);
  const std::string qr = GetURLQRCode(a.componente, a.conf.Geral(), 43, TdfTipoAmbiente::taProducao, chave,
                                      " 52998224725 ", kEmissao, rtl::Currency::FromScaled(105000),
                                      rtl::Currency::FromScaled(18900), kDigest, 4.00);
  // Upper-case hex outside the states 35, 41 and 50.
  const std::string consulta = "chNFe=" + chave + "&nVersao=100&tpAmb=1&cDest=52998224725&dhEmi=" +
                               HexDe("2024-05-07T09:08:07-03:00", false) + "&vNF=10.50&vICMS=1.89&digVal=" +
                               HexDe(kDigest, false) + "&cIdToken=";
  // The table's address already has a "?", so the parameters are joined with "&", and the hash
  // starts at chNFe, leaving out x=1. Version 1.00 pads the id to six digits, 7 becoming 000007,
  // where 2.00 uses it as it is. The blanks around the recipient's document are gone.
  EXPECT_EQ(qr, "https://127.0.0.1:8443/qr?x=1&" + consulta + "000007&cHashQRCode=" +
                    Sha1(consulta + "000007CSC-DE-TESTE-0123"));
}

TEST(QRCodeNFCe, SemCSCARecusaComMensagem) {
  Ambiente a;
  a.conf.Geral().CSC("");
  try {
    GetURLQRCode(a.componente, a.conf.Geral(), 35, TdfTipoAmbiente::taHomologacao, ChaveNFCe(35, 1), "", kEmissao,
                 rtl::Currency(), rtl::Currency(), kDigest, 4.00);
    ADD_FAILURE();
  } catch (const EFiscNFeException& e) {
    EXPECT_NE(std::string(e.what()).find("CSC"), std::string::npos);
  }
}

TEST(QRCodeNFCe, EnderecoDeConsultaEVersoes) {
  Ambiente a;
  EXPECT_EQ(GetURLConsultaNFCe(a.componente, a.conf.Geral(), 35, TdfTipoAmbiente::taHomologacao, 4.00),
            "127.0.0.1:8443/consulta");
  a.conf.Geral().VersaoQRCode = TdfVersaoQrCode::veqr100;
  EXPECT_EQ(GetURLConsultaNFCe(a.componente, a.conf.Geral(), 35, TdfTipoAmbiente::taHomologacao, 4.00),
            "http://127.0.0.1:8443/consulta1");
  // Layout 3.10 turns version 2.00 into veqr000, while 4.00 raises veqr000 to 1.00 and leaves 2.00
  // alone.
  EXPECT_EQ(AjustarVersaoQRCode(TdfVersaoQrCode::veqr200, TdfVersaoDF::ve310), TdfVersaoQrCode::veqr000);
  EXPECT_EQ(AjustarVersaoQRCode(TdfVersaoQrCode::veqr000, TdfVersaoDF::ve400), TdfVersaoQrCode::veqr100);
  EXPECT_EQ(AjustarVersaoQRCode(TdfVersaoQrCode::veqr200, TdfVersaoDF::ve400), TdfVersaoQrCode::veqr200);
}

// The layout's weights and digit, computed over the 35 digits apart.
char Digito(const std::string& corpo) {
  // From the right the weights run 2 to 9 and start again, which over 35 digits leaves 4, 3, 2 at
  // the left end.
  const std::string pesos = "43298765432987654329876543298765432";
  int soma = 0;
  for (std::size_t i = 0; i < 35; ++i) soma += (corpo[i] - '0') * (pesos[i] - '0');
  const int r = soma % 11;
  // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0. The
  // body in the test below sums to 423, remainder 5, digit 6.
  return static_cast<char>('0' + (r <= 1 ? 0 : 11 - r));
}

TEST(ChaveDeContingencia, ComposicaoEDigito) {
  TNFe n;
  n.Ide.tpNF = TdfTipoNFe::tnSaida;
  n.Ide.tpEmis = TdfTipoEmissao::teFSDA;
  n.Ide.dEmi = kEmissao;
  n.Dest.CNPJCPF = "529.982.247-25";
  n.Dest.EnderDest.cMun = 4314902;
  n.Total.ICMSTot.vNF = rtl::Currency::FromScaled(1234567);  // 123.4567
  n.Total.ICMSTot.vICMS = rtl::Currency::FromInt(10);
  const std::string chave = GerarChaveContingencia(n);
  // State from the municipality code, emission type, CPF without punctuation padded to 14, total
  // rounded to 123.46 and written in cents over 14 digits, 1 for ICMS present, 2 for no ICMS-ST,
  // day of issue.
  const std::string corpo = "43" "5" "00052998224725" "00000000012346" "1" "2" "07";
  ASSERT_EQ(corpo.size(), 35u);
  EXPECT_EQ(chave, corpo + Digito(corpo));

  n.Dest.EnderDest.UF = "EX";
  n.Ide.tpEmis = TdfTipoEmissao::teNormal;
  const std::string exterior = GerarChaveContingencia(n);
  // For a recipient abroad the state becomes 99 and the document all zeros, although the CPF is
  // still filled in; normal emission gives 0.
  EXPECT_EQ(exterior.substr(0, 17), "99" "0" "00000000000000");
  EXPECT_EQ(exterior.size(), 36u);
}

}  // namespace
