// Sending notes through the component against the authority's stand-in: the
// batch signed, validated, received under a receipt and polled until each
// note has its protocol; the processed note saved and checked by the
// official schema and by xmlsec1; refusals before sending, rejected and
// denied notes, and the transport failures that leave the notes pending.

#include <gtest/gtest.h>

#define ZX_USE_UTF8
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <filesystem>
#include <vector>

#include "nfe/model/FiscDFeException.h"
#include "nfe/model/tests/NotaTeste.h"
#include "nfe/services/DANFeNFe.h"
#include "nfe/services/WebServices.h"
#include "nfe/services/tests/ComponenteTeste.h"

using namespace nfe;
using namespace nfe_teste;
using testing_sefaz::TFalha;

namespace {

// The text drawn as a QR symbol, as the receipt prints it, and read back by zxing-cpp.
std::string QRLidoDeVolta(const std::string& texto) {
  // Size 0 by 0 gives a matrix of one cell per module, which the loops below enlarge. The margin
  // of 4 is the quiet zone, in modules, that the QR standard asks for around the symbol.
  ZXing::MultiFormatWriter escritor(ZXing::BarcodeFormat::QRCode);
  escritor.setEncoding(ZXing::CharacterSet::UTF8);
  escritor.setMargin(4);
  const ZXing::BitMatrix matriz = escritor.encode(texto, 0, 0);
  // Each module becomes a block of 4 by 4 pixels: pixel x = 9 falls in module 9 / 4 = 2.
  constexpr int kModulo = 4;
  const int largura = matriz.width() * kModulo, altura = matriz.height() * kModulo;
  // One grey byte per pixel, all white at first; the loops write 0 where the module is dark.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(largura) * altura, 255);
  for (int y = 0; y < altura; ++y)
    for (int x = 0; x < largura; ++x)
      if (matriz.get(x / kModulo, y / kModulo)) pixels[static_cast<std::size_t>(y) * largura + x] = 0;
  ZXing::DecodeHints dicas;
  dicas.setFormats(ZXing::BarcodeFormat::QRCode);
  const ZXing::Result lido =
      ZXing::ReadBarcode(ZXing::ImageView(pixels.data(), largura, altura, ZXing::ImageFormat::Lum), dicas);
  // An unreadable symbol comes back as a text no QR content here equals, so the caller's
  // comparison fails and shows why.
  return lido.isValid() ? lido.text() : std::string("<não lido>");
}

class Autorizacao : public ComponenteTeste {};

// The whole asynchronous path for one note: sent, authorised with status 100, saved as a processed
// note, then loaded again from that file.
TEST_F(Autorizacao, NotaAutorizadaComProtocoloEProcessadaSalva) {
  NotaFiscal& nota = NovaNota(123);
  ASSERT_TRUE(nfe_.Enviar("1", false));
  EXPECT_TRUE(nota.Autorizada());
  EXPECT_EQ(nota.cStat(), 100);
  const TProcNFe& p = nota.NFe().ProcNFe;
  EXPECT_EQ(p.nProt.size(), 15u);
  EXPECT_EQ(p.chNFe, nota.NumID());
  ASSERT_FALSE(p.digVal.empty());
  // The digest in the protocol is the one in the note's own signature; that equality ties the
  // protocol to this exact text and not just to the access key.
  EXPECT_EQ(p.digVal, nota.NFe().Signature.DigestValue);
  EXPECT_EQ(sefaz_.NotasRecebidas(), 1);
  EXPECT_EQ(sefaz_.RecusadosPeloSchema(), 0);

  const std::string arquivo = nota.CalcularNomeArquivoCompleto();
  ASSERT_TRUE(std::filesystem::exists(arquivo)) << arquivo;
  const std::string salvo = testing_support::ReadFile(arquivo);
  EXPECT_TRUE(Contem(salvo, "<nfeProc")) << salvo.substr(0, 200);
  std::string erros;
  EXPECT_TRUE(ValidaNoSchema(salvo, "procNFe_v4.00.xsd", erros)) << erros;
  EXPECT_TRUE(XmlsecVerifica(salvo, "infNFe"));

  // Read back, the saved note is the same authorised note. The collection is
  // emptied first, and the sent note with it: its protocol is kept aside.
  const std::string protocolo = p.nProt;
  TNotasFiscais& lidas = nfe_.NotasFiscais();
  lidas.Clear();
  ASSERT_TRUE(lidas.LoadFromFile(arquivo));
  EXPECT_TRUE(lidas.Items(0).Autorizada());
  EXPECT_EQ(lidas.Items(0).NFe().ProcNFe.nProt, protocolo);
  EXPECT_TRUE(lidas.Items(0).VerificarAssinatura());
}

// A full batch whose first receipt query still finds it in processing, so the polling has to ask
// again before the 50 protocols arrive.
TEST_F(Autorizacao, LoteDe50NotasComEsperaNoProcessamento) {
  sefaz_.ConsultasEmProcessamento = 1;
  for (int n = 1; n <= 50; ++n) NovaNota(n);
  ASSERT_TRUE(nfe_.Enviar(7, false));
  EXPECT_EQ(sefaz_.NotasRecebidas(), 50);
  for (int i = 0; i < 50; ++i) {
    const NotaFiscal& nota = nfe_.NotasFiscais().Items(i);
    EXPECT_TRUE(nota.Autorizada()) << nota.NFe().Ide.nNF << ": " << nota.Msg();
    EXPECT_EQ(nota.NFe().ProcNFe.digVal, nota.NFe().Signature.DigestValue);
  }
  // A 51st note exceeds the batch: refused before anything goes out.
  const int pedidos = sefaz_.Pedidos();
  // The 50 authorised notes are still in the collection, so this one makes it 51; the request
  // count taken before shows the refusal happens without any contact with the server.
  NovaNota(51);
  EXPECT_THROW(nfe_.Enviar(8, false), EFiscDFeException);
  EXPECT_EQ(sefaz_.Pedidos(), pedidos);
}

// Twenty notes are well under the limit of 50, so what stops this batch is its size in bytes. Each
// note is given 50 items to get there.
TEST_F(Autorizacao, LoteAcimaDe500KbNaoEhEnviado) {
  for (int n = 1; n <= 20; ++n) {
    NotaFiscal& nota = NovaNota(n);
    TICMSTot& t = nota.NFe().Total.ICMSTot;
    for (int i = 1; i < 50; ++i) {
      NovoItem(nota.NFe(), 21.00);
      // The totals follow the items, so that the note is not refused for its sums before the size
      // is looked at. The i + 1 counts the item the note already had: the first pass gives 21.00 x
      // 2 = 42.00, the last, with i = 49, gives 1050.00.
      t.vBC = t.vProd = t.vNF = Cur(21.0 * (i + 1));
      t.vICMS = Cur(3.78 * (i + 1));
      t.vPIS = Cur(0.3465 * (i + 1));
      t.vCOFINS = Cur(1.596 * (i + 1));
    }
    // The payment has to follow the new total as well.
    nota.NFe().pag.Items(0).vPag = t.vNF;
  }
  try {
    nfe_.Enviar("12", false);
    // Reached only if Enviar returns; it records the failure without throwing, so the handler
    // below is not entered by it.
    ADD_FAILURE() << "batch sent";
  } catch (const EFiscDFeException& e) {
    EXPECT_TRUE(Contem(e.what(), "superior a 500 Kbytes")) << e.what();
  }
  EXPECT_EQ(sefaz_.Pedidos(), 0);
}

TEST_F(Autorizacao, NotaQueOSchemaRecusaNuncaEhEnviada) {
  NotaFiscal& nota = NovaNota(123);
  // The schema requires natOp, so emptying it makes the note invalid while the rest of it stays
  // good.
  nota.NFe().Ide.natOp.clear();
  EXPECT_THROW(nfe_.Enviar("1", false), EFiscNFeException);
  EXPECT_FALSE(nota.ErroValidacao().empty());
  EXPECT_EQ(sefaz_.Pedidos(), 0);
  // Still zero, because no answer was ever received for the note.
  EXPECT_EQ(nota.cStat(), 0);
}

TEST_F(Autorizacao, RejeitadaEDenegadaNaoSaoAutorizadas) {
  // The results are set per note number before sending: note 2 will be rejected with 539, note 3
  // denied with 302, and note 1 keeps the default authorisation.
  sefaz_.ResultadoDaNota(2, 539);
  sefaz_.ResultadoDaNota(3, 302);
  // These references are used after later notes are added, so the collection must keep its notes
  // in place as it grows.
  NotaFiscal& boa = NovaNota(1);
  NotaFiscal& rejeitada = NovaNota(2);
  NotaFiscal& denegada = NovaNota(3);
  // True although only one note was authorised: the return value says the batch was processed, and
  // the state of each note has to be read from the note.
  ASSERT_TRUE(nfe_.Enviar("2", false));
  EXPECT_TRUE(boa.Autorizada());
  EXPECT_EQ(rejeitada.cStat(), 539);
  EXPECT_FALSE(rejeitada.Autorizada());
  EXPECT_FALSE(rejeitada.Confirmada());
  // Only the signed note was saved for it, no processed one.
  EXPECT_FALSE(Contem(testing_support::ReadFile(rejeitada.CalcularNomeArquivoCompleto()), "<nfeProc"));
  EXPECT_EQ(denegada.cStat(), 302);
  EXPECT_TRUE(denegada.Denegada());
  EXPECT_FALSE(denegada.Autorizada());
  // The message of the receipt query lists the notes left without authorisation as number->status,
  // which is how a caller learns of them after a true result.
  const std::string& msg = nfe_.WebServices().Retorno().Msg;
  EXPECT_TRUE(Contem(msg, "2->539")) << msg;
  EXPECT_TRUE(Contem(msg, "denegadas")) << msg;
  EXPECT_TRUE(Contem(msg, "3->302")) << msg;
}

// With a synchronous sending the two outcomes part: a denial returns true, since the note got a
// final protocol, while a rejection leaves by an exception.
TEST_F(Autorizacao, SincronoDenegadaERejeitada) {
  sefaz_.ResultadoDaNota(5, 301);
  sefaz_.ResultadoDaNota(6, 539);
  NotaFiscal& denegada = NovaNota(5);
  EXPECT_TRUE(nfe_.Enviar("14", false, true));  // a final protocol, but no authorisation
  EXPECT_TRUE(denegada.Denegada());
  EXPECT_FALSE(denegada.Autorizada());
  EXPECT_TRUE(Contem(nfe_.WebServices().Enviar().Msg, "Denegado")) << nfe_.WebServices().Enviar().Msg;
  // Emptied so that the second batch holds note 6 alone; the reference denegada must not be used
  // from here on.
  nfe_.NotasFiscais().Clear();
  NotaFiscal& rejeitada = NovaNota(6);
  try {
    nfe_.Enviar("15", false, true);
    ADD_FAILURE() << "rejection reported as success";
  } catch (const EFiscDFeException& e) {
    EXPECT_TRUE(Contem(e.what(), "Rejeicao")) << e.what();
  }
  EXPECT_FALSE(rejeitada.Autorizada());
  // A rejection carries no protocol, so the note can be corrected and sent again under the same
  // number.
  EXPECT_TRUE(rejeitada.NFe().ProcNFe.nProt.empty());
}

TEST_F(Autorizacao, PollingEsgotadoDeixaPendenteComReciboEAConsultaResolve) {
  // Far more queries in processing than the polling will make, so it gives up with the batch still
  // unanswered.
  sefaz_.ConsultasEmProcessamento = 1000;
  NotaFiscal& nota = NovaNota(123);
  bool aviso = false;
  // The handler only looks for the warning and leaves its bool untouched. The warning comes from
  // TWebServices::Envia, which logs the pending batch instead of raising an error.
  nfe_.OnGerarLog = [&](const std::string& linha, bool&) { aviso = aviso || Contem(linha, "AVISO"); };
  EXPECT_FALSE(nfe_.Enviar("3", false));
  TNFeRetRecepcao& retorno = nfe_.WebServices().Retorno();
  EXPECT_TRUE(retorno.Pendente);
  EXPECT_FALSE(retorno.Recibo().empty());
  // The receipt survives in both objects, so either can be used to ask again later.
  EXPECT_EQ(retorno.Recibo(), nfe_.WebServices().Enviar().Recibo());
  EXPECT_TRUE(Contem(retorno.Msg, retorno.Recibo()));
  EXPECT_TRUE(aviso);
  EXPECT_FALSE(nota.Autorizada());
  EXPECT_TRUE(nota.NFe().ProcNFe.nProt.empty());

  // The next step is a query by receipt or key, never a new sending.
  const int notas = sefaz_.NotasRecebidas();
  sefaz_.ConsultasEmProcessamento = 0;
  TNFeRecibo& recibo = nfe_.WebServices().Recibo();
  recibo.Recibo(retorno.Recibo());
  ASSERT_TRUE(recibo.Executar());
  EXPECT_EQ(recibo.cStat, 104);
  ASSERT_EQ(recibo.NFeRetorno().ProtDFe.Count(), 1);
  EXPECT_EQ(recibo.NFeRetorno().ProtDFe.Items(0).cStat, 100);
  EXPECT_FALSE(nota.Autorizada());  // the single receipt query leaves the notes alone
  // Querying the notes themselves does what the receipt query did not: it attaches the protocol
  // and turns the note's XML into the processed form.
  ASSERT_TRUE(nfe_.Consultar());
  EXPECT_TRUE(nota.Autorizada());
  EXPECT_EQ(nota.NFe().ProcNFe.digVal, nota.NFe().Signature.DigestValue);
  EXPECT_TRUE(Contem(nota.XMLOriginal(), "<nfeProc"));
  EXPECT_EQ(sefaz_.NotasRecebidas(), notas);
}

// Separates a failure while sending, which ends in an exception, from a failure while asking for
// the receipt, where the batch is already with the authority and must be reported as pending.
TEST_F(Autorizacao, FalhasDoTransporte) {
  struct Caso {
    const char* nome;
    const char* caminho;
    TFalha falha;
    int atrasoMs;
    bool pendente;  // the batch was received: its receipt is kept
  };
  const Caso casos[] = {
      {"conexão derrubada no envio", "/ws/NFeAutorizacao4.asmx", TFalha::derrubarConexao, 0, false},
      {"resposta malformada no envio", "/ws/NFeAutorizacao4.asmx", TFalha::respostaMalformada, 0, false},
      {"resposta atrasada no envio", "", TFalha::nenhuma, 1500, false},
      {"conexão derrubada na consulta do recibo", "/ws/NFeRetAutorizacao4.asmx", TFalha::derrubarConexao, 0, true},
      {"resposta malformada na consulta do recibo", "/ws/NFeRetAutorizacao4.asmx", TFalha::respostaMalformada, 0, true},
  };
  // The component is reused from case to case, so the loop also shows that a pending mark or a
  // failure does not leak into the following sending.
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Only the late answer must outlast the timeout; the other cases get room for a loaded machine.
    nfe_.Configuracoes().WebServices().TimeOut(caso.atrasoMs > 0 ? 1000 : 15000);
    sefaz_.Falhar(caso.caminho, caso.falha);
    sefaz_.AtrasoMs = caso.atrasoMs;
    nfe_.NotasFiscais().Clear();
    NotaFiscal& nota = NovaNota(123);
    std::string erro;
    try {
      // The pending cases return false; the others throw before the expectation is evaluated, and
      // their text is kept in erro for the checks below.
      EXPECT_FALSE(nfe_.Enviar("4", false));
    } catch (const EFiscDFeException& e) {
      erro = e.what();
    }
    // The fault and the delay are removed before the checks, so that the next case starts with a
    // normal server.
    sefaz_.Falhar(caso.caminho, TFalha::nenhuma);
    sefaz_.AtrasoMs = 0;
    EXPECT_FALSE(nota.Autorizada());
    EXPECT_TRUE(nota.NFe().ProcNFe.nProt.empty());
    // When the sending itself fails, retorno_ never runs, and the mark is false because Envia
    // reset it beforehand.
    EXPECT_EQ(nfe_.WebServices().Retorno().Pendente, caso.pendente);
    if (caso.pendente) {
      EXPECT_TRUE(erro.empty()) << erro;
      EXPECT_FALSE(nfe_.WebServices().Retorno().Recibo().empty());
    } else {
      EXPECT_FALSE(erro.empty());
    }
  }
}

TEST_F(Autorizacao, TratadorDoLogNaoFazOEnvioPassarDeUmaRecusa) {
  std::vector<std::string> linhas;
  nfe_.OnGerarLog = [&](const std::string& linha, bool& tratado) {
    linhas.push_back(linha);
    // Marks the refusal as treated, so GerarException returns instead of throwing; the calls below
    // must then report false by themselves.
    tratado = true;
  };
  EXPECT_FALSE(nfe_.Enviar("1", false));  // no note
  EXPECT_FALSE(nfe_.EnviarEvento(1));     // no event
  sefaz_.Falhar("/ws/NFeAutorizacao4.asmx", TFalha::derrubarConexao);
  NotaFiscal& nota = NovaNota(123);
  EXPECT_FALSE(nfe_.Enviar("1", false));
  EXPECT_FALSE(nota.Autorizada());
  EXPECT_FALSE(nfe_.WebServices().Retorno().Pendente);
  // The two refusals above made no request, so the one counted is the dropped sending.
  EXPECT_EQ(sefaz_.Pedidos(), 1);  // the batch went out once; no receipt was polled
  EXPECT_GE(linhas.size(), 3u);
}

TEST_F(Autorizacao, ProtocoloComDigestAlheioNaoEhAnexado) {
  sefaz_.DigestAlheio = true;
  for (bool sincrono : {false, true}) {
    SCOPED_TRACE(sincrono ? "síncrono" : "com recibo");
    nfe_.NotasFiscais().Clear();
    NotaFiscal& nota = NovaNota(sincrono ? 20 : 21);
    try {
      nfe_.Enviar("6", false, sincrono);
      ADD_FAILURE() << "protocol attached";
    } catch (const EFiscDFeException& e) {
      EXPECT_TRUE(Contem(e.what(), "DigestValue")) << e.what();
    }
    // The note must be left as it was sent: no authorisation, and no processed document built
    // around the foreign protocol.
    EXPECT_FALSE(nota.Autorizada());
    EXPECT_FALSE(Contem(nota.XMLOriginal(), "<nfeProc"));
  }
}

// The third argument asks for a synchronous sending and the fourth for a compressed one; the last
// request then carries the nfeDadosMsgZip element in place of the plain message.
TEST_F(Autorizacao, ZipadoESincrono) {
  NotaFiscal& nota = NovaNota(9);
  ASSERT_TRUE(nfe_.Enviar("5", false, true, true));
  EXPECT_TRUE(nota.Autorizada()) << nota.Msg();
  EXPECT_EQ(nota.NFe().ProcNFe.digVal, nota.NFe().Signature.DigestValue);
  EXPECT_TRUE(Contem(sefaz_.UltimoPedido(), "nfeDadosMsgZip"));
}

}  // namespace

namespace {

TEST_F(Autorizacao, NFCeSincronaComQRCodeQueSeLeDeVolta) {
  TConfiguracoesNFe& conf = nfe_.Configuracoes();
  // The configured model chooses the services, while each note carries its own model; both must
  // say NFC-e, which is 65 in the note.
  conf.Geral().ModeloDF(TdfModeloDF::moNFCe);
  conf.Geral().IdCSC("2");
  conf.Geral().CSC("CSC-DE-TESTE-0001");
  std::vector<std::string> servicos = sefaz_.Servicos("NFCe_SP_H");
  // Put in at position 1, so the first entry of the service list stays first.
  servicos.insert(servicos.begin() + 1, {"URL-QRCode_2.00=https://127.0.0.1/qrcode",
                                         "URL-ConsultaNFCe_2.00=https://127.0.0.1/consulta"});
  conf.WebServices().Params = servicos;
  NotaFiscal& nota = NovaNota(77);
  nota.NFe().Ide.modelo = 65;
  nota.NFe().Ide.tpImp = TdfTipoImpressao::tiNFCe;
  ASSERT_TRUE(nfe_.Enviar("10", false));  // an NFC-e goes synchronously
  EXPECT_TRUE(nota.Autorizada()) << nota.Msg();
  // No synchronous argument was given, yet the request asks for a synchronous answer, because of
  // the model.
  EXPECT_TRUE(Contem(sefaz_.UltimoPedido(), "<indSinc>1</indSinc>"));
  const std::string& qr = nota.NFe().infNFeSupl.qrCode;
  // Checked as far as the third 2; the whole text is then compared after a trip through a drawn
  // symbol, which would show a character the QR encoding changed.
  ASSERT_TRUE(Contem(qr, "https://127.0.0.1/qrcode?p=" + nota.NumID() + "|2|2|2|")) << qr;
  EXPECT_EQ(QRLidoDeVolta(qr), qr);

  const std::string salvo = testing_support::ReadFile(nota.CalcularNomeArquivoCompleto());
  std::string erros;
  EXPECT_TRUE(ValidaNoSchema(salvo, "procNFe_v4.00.xsd", erros)) << erros;
  EXPECT_TRUE(Contem(salvo, "<infNFeSupl><qrCode>"));
  // The supplement with the QR text stands beside infNFe and outside the signed element, so the
  // signature must still hold with it present.
  EXPECT_TRUE(XmlsecVerifica(salvo, "infNFe"));
}

// The QR text of an NFC-e cannot be built without the CSC, so the refusal must come before any
// request.
TEST_F(Autorizacao, NFCeSemCSCNaoEhEnviada) {
  nfe_.Configuracoes().Geral().ModeloDF(TdfModeloDF::moNFCe);
  NotaFiscal& nota = NovaNota(78);
  nota.NFe().Ide.modelo = 65;
  nota.NFe().Ide.tpImp = TdfTipoImpressao::tiNFCe;
  try {
    nfe_.Enviar("11", false);
    ADD_FAILURE() << "sent without CSC";
  } catch (const EFiscDFeException& e) {
    EXPECT_TRUE(Contem(e.what(), "CSC")) << e.what();
  }
  EXPECT_EQ(sefaz_.Pedidos(), 0);
}

}  // namespace

namespace {

// Counts what the component asks of its DANFE.
class DANFEFalso : public TDANFeNFe {
public:
  // A call without a note is recorded as -1, to stand apart from the note numbers.
  void ImprimirDANFE(const TNFe* n) override { impressas.push_back(n ? n->Ide.nNF : -1); }
  void ImprimirDANFECancelado(const TNFe*) override {}
  void ImprimirDANFEResumido(const TNFe*) override {}
  void ImprimirDANFEPDF(const TNFe*) override {}
  void ImprimirDANFEPDF(std::ostream&, const TNFe*) override {}
  void ImprimirDANFEResumidoPDF(const TNFe*) override {}
  void ImprimirDANFEResumidoPDF(std::ostream&, const TNFe*) override {}
  void ImprimirEVENTO(const TNFe*) override { ++eventos; }
  void ImprimirEVENTOPDF(const TNFe*) override {}
  void ImprimirINUTILIZACAO(const TNFe*) override {}
  void ImprimirINUTILIZACAOPDF(const TNFe*) override {}
  // Landscape, unlike the portrait of the base note, so the test can tell which of the two set
  // tpImp.
  TdfTipoImpressao TipoDANFE() const override { return TdfTipoImpressao::tiPaisagem; }
  std::string ArquivoPDF() const override { return {}; }
  // Records links and unlinks in order; a null pointer is an unlink.
  void FiscNFeVinculado(TFiscNFe* c) override { vinculos.push_back(c); }

  std::vector<int> impressas;
  std::vector<TFiscNFe*> vinculos;
  int eventos = 0;
};

TEST_F(Autorizacao, ImprimeSoAsAutorizadasPeloDANFEVinculado) {
  // No DANFE is linked yet, and printing an event without one is an error.
  EXPECT_THROW(nfe_.ImprimirEvento(), EFiscNFeException);
  DANFEFalso danfe;
  {
    // Lives in its own block so that its destructor has run before the count is checked: one entry
    // for the link, one null for the end of the component.
    TFiscNFe outro;
    outro.DANFE(&danfe);
    outro.DANFE(&danfe);  // linking the same again tells nothing
  }
  ASSERT_EQ(danfe.vinculos.size(), 2u);
  EXPECT_EQ(danfe.vinculos[1], nullptr);  // the component unlinks itself when it goes
  danfe.vinculos.clear();

  nfe_.DANFE(&danfe);
  EXPECT_EQ(danfe.vinculos, std::vector<TFiscNFe*>{&nfe_});
  sefaz_.ResultadoDaNota(2, 539);
  NotaFiscal& primeira = NovaNota(1);
  NovaNota(2);
  EXPECT_EQ(primeira.NFe().Ide.tpImp, TdfTipoImpressao::tiRetrato);  // the base note sets its own
  EXPECT_EQ(NotaFiscal(nfe_).NFe().Ide.tpImp, TdfTipoImpressao::tiPaisagem);  // a new note takes the DANFE's
  // Called without the second argument, which the other tests give as false, this sending also
  // prints.
  ASSERT_TRUE(nfe_.Enviar("13"));
  // Note 2 was rejected with 539, so the printed list holds note 1 alone.
  EXPECT_EQ(danfe.impressas, std::vector<int>{1});
  nfe_.ImprimirEvento();
  EXPECT_EQ(danfe.eventos, 1);
  // danfe is a local and goes before the fixture's component does, so the link is cut while both
  // still exist.
  nfe_.DANFE(nullptr);
}

}  // namespace
