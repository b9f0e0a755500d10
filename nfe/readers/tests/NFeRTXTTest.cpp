// The NF-e TXT layout and reader: the four templates, the head and version
// lines, the field lookup and conversions, the records, and the notes of the
// writer's schema tests taken through the TXT layout and back to the same XML.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "nfe/model/FiscDFeException.h"
#include "nfe/model/tests/CasosSchema.h"
#include "nfe/model/tests/NotaTeste.h"
#include "nfe/readers/LayoutTXT.h"
#include "nfe/readers/NFeRTXT.h"
#include "nfe/readers/tests/EscritorTXT.h"
#include "platform/rtl/Strings.h"

using namespace nfe;
using namespace nfe_teste;
using T = TdfTipoCampo;

namespace {

// Tests the TXT note format from its templates up to whole notes. A reader gets its lines through
// ConteudoArquivo or a file, LerTxt fills the note it was built on, and LerNota reaches the
// further notes of the same file. LerLinhas and ErroDasLinhas wrap that path for a good and a
// refused file, and Arquivo supplies the surrounding lines so a test need only give its own
// records. The last tests send the schema cases through NotaEmTXT and back, and compare the XML
// written before and after.
std::vector<std::string> LinhasNaoVazias(const std::string& texto) {
  std::vector<std::string> r;
  for (std::string l : rtl::Split(texto, '\n')) {
    if (!l.empty() && l[0] == '\r') l.erase(0, 1);
    if (!l.empty()) r.push_back(l);
  }
  return r;
}

// The totals line with every field empty: what a whole note ends its core with.
const std::string kTotais = "W02" + std::string(24, '|');

// A 4.00 file of the given record lines after the head and version lines,
// closed by the totals line when the records hold none.
std::vector<std::string> Arquivo(std::initializer_list<std::string> registros, const std::string& versao = "4.00") {
  std::vector<std::string> linhas = {"NOTAFISCAL|1", "A|" + versao + "|NFe35240311222333000181550010000001231456789129"};
  linhas.insert(linhas.end(), registros);
  // A note without its W02 line is refused, so one is added unless the test brings its own.
  if (std::none_of(registros.begin(), registros.end(), [](const std::string& l) { return l.starts_with("W02|"); }))
    linhas.push_back(kTotais);
  return linhas;
}

// The reader works only while this runs; the filled note goes to the caller. A false result marks
// the test as failed but still returns the note, so the later checks run as well.
std::unique_ptr<TNFe> LerLinhas(std::vector<std::string> linhas) {
  auto n = std::make_unique<TNFe>();
  TNFeRTXT r(*n);
  r.ConteudoArquivo = std::move(linhas);
  EXPECT_TRUE(r.LerTxt());
  return n;
}

// Gives back the message of the refusal. A plain false from LerTxt and a successful read both
// return the no-error text, so comparing with a real message tells them from an exception.
std::string ErroDasLinhas(std::vector<std::string> linhas) {
  TNFe n;
  TNFeRTXT r(n);
  r.ConteudoArquivo = std::move(linhas);
  try {
    r.LerTxt();
  } catch (const EFiscDFeException& e) {
    return e.what();
  }
  return "<sem erro>";
}

}  // namespace

TEST(LayoutTXT, QuatroVersoesComSuasLinhas) {
  EXPECT_EQ(LinhasNaoVazias(TextoLayoutTXT("4.00")).size(), 130u);
  EXPECT_EQ(LinhasNaoVazias(TextoLayoutTXT("3.10")).size(), 118u);
  EXPECT_EQ(LinhasNaoVazias(TextoLayoutTXT("2.00")).size(), 105u);
  EXPECT_EQ(LinhasNaoVazias(TextoLayoutTXT("1.10")).size(), 87u);
  // The version must match to the character: a missing zero or a trailing blank gives an empty
  // template.
  for (const char* outra : {"4.0", "4.00 ", "", "5.00"}) EXPECT_EQ(TextoLayoutTXT(outra), "") << outra;
}

TEST(LayoutTXT, MaiusculasLfCrEMarcadores) {
  const std::string t = TextoLayoutTXT("4.00");
  // Lines are parted by LF followed by CR, the reverse of the usual pair, which is why
  // LinhasNaoVazias splits at LF and drops a leading CR.
  EXPECT_EQ(t.find("\r\n"), std::string::npos);
  EXPECT_NE(t.find(">\n\r"), std::string::npos - 1);
  const auto linhas = LinhasNaoVazias(t);
  EXPECT_NE(linhas[1].find("A|4.00|^ID^"), std::string::npos);
  EXPECT_NE(linhas[2].find("B|CUF\u00A8|CNF\u00A8|NATOP\u00A8|MOD\u00A8"), std::string::npos);
  std::string zb, zc, ya, n;
  for (const std::string& l : linhas) {
    // The definition is what follows the > of the line; its letter runs to the first bar, or is
    // the whole text when there is none, as with YA.
    const std::string def = rtl::Trim(l.substr(l.find('>') + 1));
    const std::string letra = def.substr(0, def.find('|'));
    if (letra == "ZB") zb = def;
    if (letra == "ZC") zc = def;
    // Compares the whole definition and not just the letter, so only a bare YA line counts.
    if (def == "YA") ya = def;
    if (letra == "N") n = def;
  }
  EXPECT_EQ(zb, "ZB|XNEMP\u00A8|XPED\u00A8|XCONT\u00A8");
  EXPECT_NE(zc.find("SAFRA"), std::string::npos);
  EXPECT_EQ(ya, "YA");
  EXPECT_EQ(n, "N|");
  // The older layouts keep their own lines, in place.
  const auto l200 = LinhasNaoVazias(TextoLayoutTXT("2.00"));
  EXPECT_NE(l200[3].find("B13|REFNFE"), std::string::npos);
  EXPECT_NE(TextoLayoutTXT("3.10").find("YA|TPAG\u00A8|VPAG\u00A8|CARD"), std::string::npos);
}

TEST(TNFeRTXT, CabecalhoEVersao) {
  TNFe n;
  TNFeRTXT r(n);
  EXPECT_FALSE(r.LerTxt());  // nothing loaded
  // An XML text and a head in lower case are both turned away with false, not with an exception.
  for (const auto& cabeca : {std::string("<?xml version=\"1.0\"?>"), std::string("notafiscal|1")}) {
    r.ConteudoArquivo = {cabeca, "A|4.00|NFe1"};
    EXPECT_FALSE(r.LerTxt()) << cabeca;
  }
  r.ConteudoArquivo = {"NOTA FISCAL|1", "A|4.0|NFe1"};
  EXPECT_FALSE(r.LerTxt());
  // The refused reads have left the note untouched.
  EXPECT_EQ(n.infNFe.ID, "");
  // A head with no version line after it is an error with a message, unlike a head that is not
  // recognised.
  EXPECT_NE(ErroDasLinhas({"NOTAFISCAL|1"}).find("linha de vers"), std::string::npos);

  // Text before NOTAFISCAL is tolerated. The identifier is all that follows the version, so its
  // closing bar stays in it.
  r.ConteudoArquivo = {"XXNOTAFISCAL|2", "A|4.00|NFe35|", kTotais};
  EXPECT_TRUE(r.LerTxt());
  EXPECT_EQ(n.infNFe.ID, "NFe35|");
  EXPECT_DOUBLE_EQ(n.infNFe.Versao(), 4.0);
  EXPECT_FALSE(r.LerTxt());  // the lines are marked now

  testing_support::TempDir dir;
  // A file that does not exist gives false here, where the XML tag reader throws.
  EXPECT_FALSE(r.CarregarArquivo(dir.File("nao-existe.txt")));
  testing_support::WriteFile(dir.File("nota.txt"), "NOTAFISCAL|1\r\nA|3.10|NFe9\r\nB|35|\r\n" + kTotais + "\r\n");
  // A fresh note and reader, as the lines of the first reader have been consumed.
  TNFe m;
  TNFeRTXT s(m);
  ASSERT_TRUE(s.CarregarArquivo(dir.File("nota.txt")));
  EXPECT_TRUE(s.LerTxt());
  EXPECT_DOUBLE_EQ(m.infNFe.Versao(), 3.1);
  EXPECT_EQ(m.Ide.cUF, 35);
}

TEST(TNFeRTXT, CamposPeloNomeNaLinhaDoModelo) {
  // The record letter may be in lower case, as in b. The line starting with a blank is not taken
  // as a C record, so the issuer's name stays empty, and the empty line, the bare Q and the
  // unknown N10X pass without error.
  auto n = LerLinhas(Arquivo({"b|35|12345678|VENDA A &amp; B|55|1|123|2024-01-05T10:20:30-03:00",  // the rest missing
                        " C|ignorada|", "", "Q|", "N10X|1|"}));
  EXPECT_EQ(n->Ide.cUF, 35);
  EXPECT_EQ(n->Ide.cNF, 12345678);
  EXPECT_EQ(n->Ide.natOp, "VENDA A & B");
  EXPECT_EQ(n->Ide.modelo, 55);
  EXPECT_EQ(n->Ide.dEmi, rtl::TDateTime::EncodeDateTime(2024, 1, 5, 10, 20, 30));
  // Fields beyond the end of a short line take their default, so this date is empty.
  EXPECT_EQ(n->Ide.dSaiEnt, rtl::TDateTime());
  EXPECT_EQ(n->Ide.indPag, TdfIndicadorPagamento::ipVista);  // not read from B in 4.00
  EXPECT_EQ(n->Emit.xNome, "");
  // The position counts fields after the letter from 1: CUF is 1 and CNF is 2. Zero means the line
  // has no such field.
  EXPECT_EQ(TNFeRTXT::LocalizarPosicaoTAG("CNF", "\u00A7B|CUF\u00A8|CNF\u00A8|"), 2);
  EXPECT_EQ(TNFeRTXT::LocalizarPosicaoTAG("XX", "\u00A7B|CUF\u00A8|CNF\u00A8|"), 0);
}

TEST(TNFeRTXT, ConversoesDeValores) {
  TNFe n;
  TNFeRTXT r(n);
  // One full read comes first so that the reader has the 4.00 template by which LerCampo places
  // its values.
  r.ConteudoArquivo = Arquivo({});
  ASSERT_TRUE(r.LerTxt());
  const auto campo = [&](const std::string& valor, T tipo) {
    r.LerRegistro("\u00A7ZB|" + valor + "|");
    return r.LerCampo(tipo, "xNEmp");
  };
  EXPECT_EQ(campo("A &amp; B", T::tcStr).AsString(), "A & B");
  EXPECT_EQ(campo("A &amp; B", T::tcEsp).AsString(), "A &amp; B");
  EXPECT_EQ(campo("&#x41;&#xE7;", T::tcStr).AsString(), "A\xC3\xA7");
  // Decoding the first reference leaves &#x42;, which is decoded in turn to B.
  EXPECT_EQ(campo("&#x26;#x42;", T::tcStr).AsString(), "B");
  // A reference that is not a number loses its wrapping and keeps its letters.
  EXPECT_EQ(campo("&#xZZ;", T::tcStr).AsString(), "ZZ");
  // Text inside CDATA is taken as written, so the entity in it stays.
  EXPECT_EQ(campo("<![CDATA[a&amp;b]]>", T::tcStr).AsString(), "a&amp;b");
  // The mark that opens a record is not allowed to pass as content: the value reads empty.
  EXPECT_EQ(campo("\u00A7x", T::tcStr).AsString(), "");
  // As in the XML reader, an integer is its digits alone: 12.345-6 gives 123456.
  EXPECT_EQ(campo("12.345-6", T::tcInt).AsInteger(), 123456);
  EXPECT_EQ(campo("", T::tcInt).AsInteger(), 0);
  EXPECT_DOUBLE_EQ(campo("1.234,56", T::tcDe2).AsFloat(), 1234.56);
  EXPECT_DOUBLE_EQ(campo("1,234.56", T::tcDe2).AsFloat(), 1234.56);
  EXPECT_DOUBLE_EQ(campo("1,5", T::tcDe4).AsFloat(), 1.5);
  EXPECT_DOUBLE_EQ(campo("", T::tcDe2).AsFloat(), 0);
  EXPECT_EQ(campo("2024-01-05T10:20:30-03:00", T::tcDatHor).AsDateTime(),
            rtl::TDateTime::EncodeDateTime(2024, 1, 5, 10, 20, 30));
  EXPECT_EQ(campo("", T::tcDat).AsDateTime(), rtl::TDateTime());
  EXPECT_EQ(campo("08:30:00", T::tcHor).AsDateTime(), rtl::TDateTime::EncodeTime(8, 30, 0));
  // Stricter than the XML tag reader, which gives 0 for the first value, accepts a negative
  // decimal and takes a time without seconds; here each of them is an error.
  for (const auto& [valor, tipo] : std::vector<std::pair<std::string, T>>{
           {"99999999999", T::tcInt}, {"-5", T::tcDe2}, {"2024-02-30", T::tcDat}, {"2024-01-05T10:20", T::tcDatHor},
           {"x", T::tcBoolStr}}) {
    try {
      campo(valor, tipo);
      ADD_FAILURE() << valor;
    } catch (const EFiscDFeException& e) {
      // The message repeats the field name as the caller wrote it, not in the template's capitals,
      // and the value unchanged.
      EXPECT_EQ(std::string(e.what()), "Erro ao ler o campo xNEmp. Conteúdo inválido = " + valor);
    }
  }
}

TEST(TNFeRTXT, IdentificacaoPorVersao) {
  auto n = LerLinhas(Arquivo({"B|35|1|VENDA|0|55|1|9|2012-03-04|2012-03-05|08:30:00|1|3550308|1|1|5|1|1|0|TRUMO||"}, "2.00"));
  // In 2.00 the B line has a plain issue date and a separate exit time, which lands in hSaiEnt and
  // not in dSaiEnt.
  EXPECT_EQ(n->Ide.dEmi, rtl::TDateTime::EncodeDate(2012, 3, 4));
  EXPECT_EQ(n->Ide.dSaiEnt, rtl::TDateTime::EncodeDate(2012, 3, 5));
  EXPECT_EQ(n->Ide.hSaiEnt, rtl::TDateTime::EncodeTime(8, 30, 0));
  EXPECT_EQ(n->Ide.indPag, TdfIndicadorPagamento::ipVista);
  EXPECT_EQ(n->Ide.verProc, "TRUMO");
  n = LerLinhas(Arquivo({"B|35|1|VENDA|1|55|1|9|2012-03-04|2012-03-05|1|3550308|1|1|5|1|1|0|TRUMO|"}, "1.10"));
  // The 1 on this line must be read to give ipPrazo. ipVista alone would prove little, since it is
  // also what a note has when the field is not read.
  EXPECT_EQ(n->Ide.indPag, TdfIndicadorPagamento::ipPrazo);
  // The 1.10 line has no exit time: the field after the exit date is already the next one, and
  // hSaiEnt must stay empty.
  EXPECT_EQ(n->Ide.hSaiEnt, rtl::TDateTime());
  EXPECT_EQ(n->Ide.dhCont, rtl::TDateTime());
}

TEST(TNFeRTXT, EmitenteDestinatarioEReferencias) {
  // The issuer's document read before its C line is kept.
  auto n = LerLinhas(Arquivo({"C02|11222333000181|", "C|POSTO||110042490114||||3|", "C05|AV|1||CENTRO|3550308|SP|SP|"}));
  EXPECT_EQ(n->Emit.CNPJCPF, "11222333000181");
  EXPECT_EQ(n->Emit.xNome, "POSTO");
  EXPECT_EQ(n->Emit.CRT, TdfCRT::crtRegimeNormal);
  // The C05 line ends before the country, and the issuer's address is completed with Brazil's code
  // and name.
  EXPECT_EQ(n->Emit.enderEmit.cPais, 1058);
  EXPECT_EQ(n->Emit.enderEmit.xPais, "BRASIL");
  n = LerLinhas(Arquivo({"C|POSTO|", "C02|11222333000181|", "C02a|52998224725|", "F|ESTRADA|1||CENTRO|3550308|SP|SP|"}));
  // For the issuer the CPF of C02a does not replace the CNPJ already read, unlike the recipient
  // below, where the later record wins.
  EXPECT_EQ(n->Emit.CNPJCPF, "11222333000181");
  // The default country is for the issuer only; the pick-up place keeps 0.
  EXPECT_EQ(n->Retirada.cPais, 0);
  n = LerLinhas(Arquivo({"BA13|11222333000181|", "BA10|35|2403|ISENTO|04|1|7||", "BA14|52998224725|", "BA02|3524|",
                   "E|FULANO|9||||f@x.com|", "E02|11222333000181|", "E03|52998224725|", "GA02|11222333000181|",
                   "GA03|52998224725|"}));
  // BA13, BA10 and BA14 end up in a single reference and BA02 in a second one. Within the first,
  // the document is the one from BA14, the record that came last.
  ASSERT_EQ(n->Ide.NFref.Count(), 2);
  EXPECT_EQ(n->Ide.NFref.Items(0).RefNFP.modelo, "04");
  EXPECT_EQ(n->Ide.NFref.Items(0).RefNFP.CNPJCPF, "52998224725");
  EXPECT_EQ(n->Ide.NFref.Items(1).refNFe, "3524");
  EXPECT_EQ(n->Dest.CNPJCPF, "52998224725");  // the last of E02 and E03 wins
  EXPECT_EQ(n->Dest.indIEDest, TdfindIEDest::inNaoContribuinte);
  EXPECT_EQ(n->Dest.email, "f@x.com");
  // GA02 and GA03 add one entry each instead of overwriting each other.
  ASSERT_EQ(n->autXML.Count(), 2);
  // In layout 1.10 the places' own CNPJ is not read.
  n = LerLinhas(Arquivo({"F|11222333000181|RUA|1|"}, "1.10"));
  EXPECT_EQ(n->Retirada.CNPJCPF, "");
  // The document is passed over but still takes its place on the line, so the street comes from
  // the second field.
  EXPECT_EQ(n->Retirada.xLgr, "RUA");
}

TEST(TNFeRTXT, ItensProdutosEImpostos) {
  auto n = LerLinhas(Arquivo({"H|7|OBS|", "I|A&amp;B||OLEO|27101932||5.102|UN|2|10.5|21|||2|10.5|||||1||||S||",
                        "I18|1|2024-03-01|SANTOS|SP|2024-03-05|1|12.50|1||||", "I25|1|1|FAB|1.00||",
                        "L|0|AB-0012|C1|PISTOLA|", "N10a|0|10|3|21.00|||||||||||MG|",
                        "O07|50|12.50|", "O10|21.00|5.00||", "H|3||", "N10b|0|60|",
                        "N10c|0|101|2.56|0.54|", "O07|50|12.50|", "O10|21.00|5.00|3.00|",
                        "U|1|5|1|3550308|14.01||||||1||||||", "UA|100|2.10|"}));
  ASSERT_EQ(n->Det.Count(), 2);
  const TDetCollectionItem& a = n->Det.Items(0);
  // Items are numbered by their order in the file: the second H line says 3 and its item is still
  // 2.
  EXPECT_EQ(a.Prod.nItem, 1);
  EXPECT_EQ(a.infAdProd, "OBS");
  EXPECT_EQ(a.Prod.cProd, "A&B");
  // The code keeps its dot because it is read as text; so is the serial number AB-0012 further
  // down, hyphen and zeros included.
  EXPECT_EQ(a.Prod.CFOP, "5.102");
  EXPECT_EQ(a.Prod.IndTot, TdfIndicadorTotal::itSomaTotalNFe);
  EXPECT_EQ(a.Prod.indEscala, TdfIndEscala::ieRelevante);
  ASSERT_EQ(a.Prod.DI.Count(), 1);
  // I25 hangs from the I18 before it, which has to come first.
  EXPECT_EQ(a.Prod.DI.Items(0).adi.Count(), 1);
  EXPECT_EQ(a.Prod.arma.Items(0).nSerie, "AB-0012");
  EXPECT_EQ(a.Imposto.ICMS.CST, TdfCSTIcms::cstPart10);
  EXPECT_EQ(a.Imposto.ICMS.UFST, "MG");
  EXPECT_EQ(a.Imposto.IPI.vIPI, Cur(12.5));  // O10 without its own vIPI keeps O07's
  const TDetCollectionItem& b = n->Det.Items(1);
  EXPECT_EQ(b.Prod.nItem, 2);
  EXPECT_EQ(b.Imposto.ICMS.CST, TdfCSTIcms::cstVazio);  // N10c has no CST and resets it
  EXPECT_EQ(b.Imposto.ICMS.CSOSN, TdfCSOSNIcms::csosn101);
  EXPECT_EQ(b.Imposto.ICMS.vCredICMSSN, Cur(0.54));
  // Here O10 has its own value, and 3.00 replaces the 12.50 that O07 had set.
  EXPECT_EQ(b.Imposto.IPI.vIPI, Cur(3));
  EXPECT_EQ(b.Imposto.ISSQN.indISS, TdfindISS::iiExigivel);
  // The 3550308 on the U line does not go to cMun, which keeps its zero.
  EXPECT_EQ(b.Imposto.ISSQN.cMun, 0);
  EXPECT_EQ(b.pDevol, Cur(100));
  EXPECT_EQ(b.vIPIDevol, rtl::Currency());  // on this line only pDevol is read
  // A 3.10 UA line carries vIPIDevol too; a 3.10 LA line its pMixGN.
  n = LerLinhas(Arquivo({"H|1|", "UA||50|IPI|2.10|", "LA|210203001|0.5000|||SP|"}, "3.10"));
  EXPECT_EQ(n->Det.Items(0).pDevol, Cur(50));
  EXPECT_EQ(n->Det.Items(0).vIPIDevol, rtl::Currency());
  EXPECT_EQ(n->Det.Items(0).Prod.comb.pMixGN, Cur(0.5));
  EXPECT_EQ(n->Det.Items(0).Prod.comb.UFcons, "SP");
}

TEST(TNFeRTXT, TotaisTransportePagamentoEAdicionais) {
  auto n = LerLinhas(Arquivo({"X|1|", "x25a|VAGAO-1|", "X25B|BALSA-2|", "X26|2|CAIXA||||", "X33|L1|", "X26|1|", "X33|L2|",
                        "YA01|0|03|20.00|", "YA04|11222333000181|01|123|", "YA|01|10.00|1|||", "YA09|5.00|",
                        "ZB|NE1|PED|CT|", "ZC|2023/2024|03/2024|63|100|163|630|5|625|", "ZC04|1|10.5|", "ZC04|2|11|",
                        "Z04|Vendedor|JOSE|", "ZD07|1|abc=|"}));
  // The letter was written x25a in lower case and is still recognised.
  EXPECT_EQ(n->Transp.vagao, "VAGAO-1");
  EXPECT_EQ(n->Transp.balsa, "BALSA-2");
  ASSERT_EQ(n->Transp.Vol.Count(), 2);
  // A seal belongs to the volume opened last: L1 goes to the first X26 and L2 to the second.
  EXPECT_EQ(n->Transp.Vol.Items(1).Lacres.Items(0).nLacre, "L2");
  ASSERT_EQ(n->pag.Count(), 1);  // a YA line changes nothing in 4.00
  EXPECT_EQ(n->pag.Items(0).tpIntegra, TtpIntegra::tiPagIntegrado);
  EXPECT_EQ(n->pag.Items(0).tBand, TdfBandeiraCartao::bcVisa);
  // YA04 completes the payment opened by YA01 and does not add another, so the count above stays
  // 1.
  EXPECT_EQ(n->pag.Items(0).cAut, "123");
  // The change is kept on the payment list itself, not on one of its entries.
  EXPECT_EQ(n->pag.vTroco, Cur(5));
  EXPECT_EQ(n->compra.xPed, "PED");
  EXPECT_DOUBLE_EQ(n->cana.qTotGer, 163);
  EXPECT_EQ(n->cana.fordia.Count(), 2);
  EXPECT_EQ(n->InfAdic.obsCont.Items(0).xTexto, "JOSE");
  EXPECT_EQ(n->infRespTec.idCSRT, 1);
  n = LerLinhas(Arquivo({"YA|01|10.00|1|11222333000181|02|9|", "X22|ABC1234|SP||VAGAO|BALSA|",
                   "W17|10|10|0.5|0|0|2024-03-15|"},
                  "3.10"));
  // In 3.10 the YA line is itself the payment and carries the card's data, while in 4.00 YA01
  // opens it.
  ASSERT_EQ(n->pag.Count(), 1);
  EXPECT_EQ(n->pag.Items(0).vPag, Cur(10));
  EXPECT_EQ(n->pag.Items(0).tpIntegra, TtpIntegra::tiPagIntegrado);
  EXPECT_EQ(n->pag.Items(0).tBand, TdfBandeiraCartao::bcMasterCard);
  // A wagon given on the X22 line is not taken up; the 4.00 note above got its own from X25a.
  EXPECT_EQ(n->Transp.vagao, "");
  EXPECT_EQ(n->Total.ISSQNtot.dCompet, rtl::TDateTime::EncodeDate(2024, 3, 15));
  n = LerLinhas(Arquivo({"W17|10|10|0.5|0|0|"}, "2.00"));
  EXPECT_EQ(n->Total.ISSQNtot.vServ, Cur(10));
  // The 2.00 line has no such date, so it stays empty while the values before it are read.
  EXPECT_EQ(n->Total.ISSQNtot.dCompet, rtl::TDateTime());
}

TEST(TNFeRTXT, RegistroSemOGrupoQueOAbreDaErroComALinha) {
  for (const char* linha : {"I|1|", "I25|1|", "X33|L1|", "YA04|1|"}) {
    const std::string erro = ErroDasLinhas(Arquivo({linha}));
    EXPECT_NE(erro.find("linha 3"), std::string::npos) << linha << ": " << erro;
  }
  EXPECT_NE(ErroDasLinhas(Arquivo({"H|1|", "I25|1|"})).find("I25"), std::string::npos);
  // The amount has 21 digits, too many for a currency value, and is refused instead of being cut.
  EXPECT_EQ(ErroDasLinhas(Arquivo({"W02|555555555555555555555|"})),
            "Erro ao ler o campo vBC. Conteúdo inválido = 555555555555555555555 (linha 3, registro W02)");
  const std::string erro = ErroDasLinhas(Arquivo({"B|35|x|", "W02|-1|"}));
  EXPECT_EQ(erro, "Erro ao ler o campo vBC. Conteúdo inválido = -1 (linha 4, registro W02)");
}

// As on the XML side: a note whose file was cut before its totals or inside
// them, or with more items than the layout allows, is refused with the reason.
TEST(TNFeRTXT, NotaCortadaOuComMaisDe990ItensERecusada) {
  const std::vector<std::string> cabeca = {"NOTAFISCAL|1", "A|4.00|NFe35240311222333000181550010000001231456789129",
                                           "B|35|", "H|1|", "I|A|"};
  const auto com = [&](std::vector<std::string> resto) {
    std::vector<std::string> linhas = cabeca;
    linhas.insert(linhas.end(), resto.begin(), resto.end());
    return linhas;
  };
  std::vector<std::string> itens;
  // Items 2 to 991 join the one in the head, making 991, one above the limit.
  for (int i = 2; i <= 991; ++i) {
    itens.push_back("H|" + std::to_string(i) + "|");
    itens.push_back("I|P" + std::to_string(i) + "|");
  }
  std::vector<std::string> demais = itens;
  demais.push_back(kTotais);
  const struct {
    const char* caso;
    std::vector<std::string> linhas;
    const char* motivo;
  } casos[] = {
      {"cortada antes dos totais", com({}), "falta o registro W02 dos totais (nota da linha 2)"},
      {"cortada nos itens", com({"H|2|"}), "falta o registro W02"},
      {"cortada dentro dos totais", com({"W02|100.00|18.00|0.00|"}), "termina antes do valor da nota (linha 6)"},
      {"segunda nota cortada", com({kTotais, "A|4.00|NFe2", "B|35|"}), "(nota da linha 7)"},
      {"991 itens", com(demais), "mais de 990 itens"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    TNFe n;
    TNFeRTXT r(n);
    r.ConteudoArquivo = c.linhas;
    std::string erro = "<sem erro>";
    try {
      // LerTxt fills only the first note. A fault in the second comes out when it is asked for, so
      // both calls stand inside the try.
      if (r.LerTxt() && r.Notas() > 1) r.LerNota(1, n);
    } catch (const EFiscDFeException& e) {
      erro = e.what();
    }
    EXPECT_NE(erro.find(c.motivo), std::string::npos) << erro;
  }
  // 990 items and the totals up to the note's value read whole.
  itens.resize(itens.size() - 2);
  itens.push_back("W02|100.00|18.00|0|0|0|0|0|0|100.00|0|0|0|0|0|0|0|0|0|100.00|");
  const auto n = LerLinhas(com(itens));
  EXPECT_EQ(n->Det.Count(), 990);
  EXPECT_EQ(n->Total.ICMSTot.vNF, Cur(100));
}

TEST(TNFeRTXT, ArquivoAlemDoLimiteERecusado) {
  // One record of over 33 MiB, so the refusal comes from the size and not from the number of
  // lines.
  EXPECT_NE(ErroDasLinhas(Arquivo({"Z|" + std::string(33u * 1024 * 1024, 'x') + "|"})).find("limite"), std::string::npos);
}

TEST(TNFeRTXT, DuasNotasNoArquivoSaoDuasNotas) {
  TNFe primeira;
  TNFeRTXT r(primeira);
  // Each A line opens a note with its own version and its own item count. The YA01 after the first
  // totals still belongs to NFe1, as that note runs up to the next A.
  r.ConteudoArquivo = {"NOTAFISCAL|2", "A|4.00|NFe1", "B|35|", "H|1|", "I|A|", kTotais, "YA01||01|1.00|",
                       "A|3.10|NFe2", "B|41|", "H|1|", "I|B|", "H|2|", "I|C|", kTotais};
  ASSERT_TRUE(r.LerTxt());
  EXPECT_EQ(r.Notas(), 2);
  EXPECT_EQ(primeira.infNFe.ID, "NFe1");
  EXPECT_EQ(primeira.Ide.cUF, 35);
  EXPECT_EQ(primeira.Det.Count(), 1);
  EXPECT_EQ(primeira.pag.Count(), 1);
  TNFe segunda;
  // Notes are counted from 0, so 1 is the second, and it may go into a different object from the
  // one the reader was built on.
  ASSERT_TRUE(r.LerNota(1, segunda));
  EXPECT_EQ(segunda.infNFe.ID, "NFe2");
  EXPECT_DOUBLE_EQ(segunda.infNFe.Versao(), 3.1);
  EXPECT_EQ(segunda.Ide.cUF, 41);
  ASSERT_EQ(segunda.Det.Count(), 2);
  EXPECT_EQ(segunda.Det.Items(1).Prod.cProd, "C");
  // Reading the second note has not added its items to the first.
  EXPECT_EQ(primeira.Det.Count(), 1);
  // Asking past the last note gives false, with no exception.
  EXPECT_FALSE(r.LerNota(2, segunda));
}

// ---- through the TXT layout and back ----

namespace {

// What the TXT layout does not carry, so the case cannot come back whole.
const std::set<std::string> kForaDoLeiaute = {
    "ICMS10", "ICMS20", "ICMS30", "ICMS40", "ICMS51", "ICMS70", "ICMS90",  // ICMS-ST relief, deduction flag, FCP deferral
    "ICMSPart10", "ICMS02", "ICMS15", "ICMS53", "ICMS61", "SimplesComMonofasico", "Combustivel",  // monophasic fuel ICMS
    "GLP", "GLPSoDePetroleo",                                    // fuel origin and biodiesel share
    "DetalhesDoProduto",                                         // cBarra, presumed credit, item observations
    "PISSTECOFINSST",                                            // the ST totalling flags
    "CartaoComTroco", "PagamentoComCNPJTransacional",            // payment date, CNPJs and terminal
    "Intermediador", "InformacoesAdicionais",                    // intermediary, act type
    "NFCeComSuplemento",                                         // QR code
};

// One schema case per run, limited to those whose content the TXT layout can hold.
class PeloTXT : public TesteComFuso, public testing::WithParamInterface<CasoSchema> {};

// Writes the case as XML, sends the same note through TXT into an empty one and writes that again.
// The note is not signed here, unlike in the XML round trip.
TEST_P(PeloTXT, VoltaAoMesmoXML) {
  TNFe original;
  PreencherNota(original);
  TNFeW w(original);
  GetParam().alterar(original, w);
  w.GerarXml();
  const std::string xml = w.Gerador.ArquivoFormatoXML;

  TNFe lida;
  TNFeRTXT r(lida);
  // The writer ends its lines with CR LF; splitting at LF leaves a CR on each, which the loop
  // removes so that it does not join the last field.
  r.ConteudoArquivo = rtl::Split(NotaEmTXT(original), '\n');
  for (std::string& l : r.ConteudoArquivo)
    if (!l.empty() && l.back() == '\r') l.pop_back();
  ASSERT_TRUE(r.LerTxt());
  TNFeW w2(lida);
  // Options and CSRT data belong to the writer, so the TXT cannot bring them back and they are
  // copied by hand.
  w2.Opcoes = w.Opcoes;
  w2.IdCSRT = w.IdCSRT;
  w2.CSRT = w.CSRT;
  w2.GerarXml();
  // On failure the TXT is shown too, which tells whether the value was lost in writing it or in
  // reading it.
  EXPECT_EQ(w2.Gerador.ArquivoFormatoXML, xml) << NotaEmTXT(original);
}

// A text holding the layout's separator goes in as a character reference,
// so that it cannot shift the fields after it and hide a lost value.
TEST_F(TesteComFuso, TextoComOSeparadorVoltaInteiro) {
  TNFe original;
  PreencherNota(original);
  original.Det.Items(0).Prod.xProd = "GASOLINA | ADITIVADA";
  // A second text in another record, so the check does not rest on the product line alone.
  original.InfAdic.infCpl = "Pedido 12|Vendedor 3";
  TNFe lida;
  TNFeRTXT r(lida);
  r.ConteudoArquivo = rtl::Split(NotaEmTXT(original), '\n');
  for (std::string& l : r.ConteudoArquivo)
    if (!l.empty() && l.back() == '\r') l.pop_back();
  ASSERT_TRUE(r.LerTxt());
  EXPECT_EQ(lida.Det.Items(0).Prod.xProd, "GASOLINA | ADITIVADA");
  EXPECT_EQ(lida.InfAdic.infCpl, "Pedido 12|Vendedor 3");
  // The bar in xProd, if written raw, would push every later field of the line one place on, and
  // the NCM would come back wrong.
  EXPECT_EQ(lida.Det.Items(0).Prod.NCM, original.Det.Items(0).Prod.NCM);  // the fields after it stay in place
}

std::vector<CasoSchema> CasosNoLeiaute() {
  std::vector<CasoSchema> r;
  for (const CasoSchema& c : TodosOsCasos())
    if (!kForaDoLeiaute.contains(c.nome)) r.push_back(c);
  return r;
}

// Guards the exclusion list against stale names, which would otherwise exclude nothing and go
// unnoticed.
TEST(PeloTXT, CasosDeixadosDeForaExistem) {
  std::set<std::string> nomes;
  for (const CasoSchema& c : TodosOsCasos()) nomes.insert(c.nome);
  for (const std::string& fora : kForaDoLeiaute) EXPECT_TRUE(nomes.contains(fora)) << fora;
  // The two sizes add up only if each excluded name stands for exactly one case; a name shared by
  // two cases would leave the sum one short.
  EXPECT_EQ(CasosNoLeiaute().size() + kForaDoLeiaute.size(), TodosOsCasos().size());
}

INSTANTIATE_TEST_SUITE_P(Notas, PeloTXT, testing::ValuesIn(CasosNoLeiaute()),
                         [](const testing::TestParamInfo<CasoSchema>& i) { return i.param.nome; });

}  // namespace
