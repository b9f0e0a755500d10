// The further actions on a sent note against the authority's, the payment
// provider's and an SMTP server's stand-ins: the instalments of a cancelled
// or deleted note, the situation query and the recovery of protocols, the
// import of an authorised XML, redoing a note, and the e-mail of a note, of
// its cancellation and of a correction letter over verified TLS.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "finance/provider/RespostaProvedor.h"
#include "finance/provider/dmBoleto.h"
#include "finance/tests/ProvedorFixture.h"
#include "invoicing/CancelamentoNFe.h"
#include "invoicing/CartaCorrecaoNFe.h"
#include "invoicing/EmailNFe.h"
#include "invoicing/ExclusaoNFe.h"
#include "invoicing/NovaNFe.h"
#include "invoicing/RecuperacaoNFe.h"
#include "invoicing/tests/SefazFixture.h"
#include "nfe/model/tests/NotaTeste.h"
#include "nfe/model/tests/RelogioFixo.h"
#include "tests/smtp/ServidorSmtp.h"

using namespace invoicing;
using namespace invoicing_test;
using testing_sefaz::TFalha;
namespace fs = std::filesystem;

namespace {

// An NF-e event takes a justification of 15 to 255 characters; this one has 29.
const char* kJustificativa = "Pedido cancelado pelo cliente";

// Starts from the base fixture's note 1, with a carrier added, and gives the tests short steps to
// authorise or cancel it and to write and read its instalments.
class AcoesNFeTest : public NotaSefazTest {
protected:
  void SetUp() override {
    NotaSefazTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be asked here before
    // the database is touched.
    if (IsSkipped()) return;
    // The carrier matters to the e-mail tests: its address is the second recipient they expect in
    // the envelope.
    Conn().ExecSQL("UPDATE TNOTA SET FK_TRANSPORTADORA = :T WHERE HANDLE = 1", {{"T", kTransportadora}});
  }
  // A fatal assertion in a helper leaves the helper, not the test, so after a failure here the
  // later checks of the test run and may fail as well.
  void Autorizar() { ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Autorizada) << Coluna("MSG_RETORNO"); }
  void Cancelar() {
    ASSERT_EQ(TCancelamentoNFe(NFE()).Cancelar(1, kJustificativa).Resultado, TResultadoEnvio::Autorizada)
        << Coluna("MSG_RETORNO");
  }
  long long Contar(const std::string& sql) { return Conn().ExecScalar(sql).AsInteger(); }
  // Gives "<null>" both for a null column and for a row that is gone, which is why asking for
  // HANDLE tells whether the instalment was deleted.
  std::string Parcela(int handle, const char* coluna) {
    const rtl::Variant v = Conn().ExecScalar(std::string("SELECT ") + coluna + " FROM TNOTADUPLICATA WHERE HANDLE = :H",
                                             {{"H", handle}});
    return v.IsNull() ? std::string("<null>") : v.AsString();
  }
  // Adds an instalment of note 1 with its whole value still open. An empty charge id leaves
  // ID_COBRANCA and STATUS unset, the case of an instalment never sent to the provider.
  void Parcela(int handle, const std::string& cobranca, double valor) {
    TColunas c = {{"HANDLE", handle}, {"TNOTA", 1}, {"CNUMERO", std::to_string(handle)}, {"NVALOR", valor},
                  {"SALDO", valor}, {"FK_CLIENTE", kConsumidorSP}, {"TIPO", "V"},
                  {"DVENCIMENTO", rtl::TDateTime::EncodeDate(2024, 4, 15)}};
    if (!cobranca.empty()) {
      c["ID_COBRANCA"] = cobranca;
      c["STATUS"] = "waiting";
    }
    Inserir("TNOTADUPLICATA", c);
  }
};

// A provider with a client authorised and the boleto module on it.
struct TProvedor {
  // Connecting comes first because the boleto module is built on the client dereferenced here.
  explicit TProvedor(core::Tdm& dm) {
    provedor.Conectar();
    boleto = std::make_unique<finance::TdmBoleto>(dm, *provedor.cliente);
  }
  // Returns the id as text, the form in which ID_COBRANCA is filled. The check is an EXPECT
  // because a fatal assertion cannot be used in a function that returns a value.
  std::string NovaCobranca(double valor) {
    const auto r = finance::LerRespostaProvedor(
        boleto->GerarCobranca(kConsumidorSP, "15/04/2024", "1", rtl::Currency::FromDouble(valor)));
    EXPECT_TRUE(r.Aceita) << r.MensagemRecusa("");
    return std::to_string(r.Dados["charge_id"].get<long long>());
  }
  // Declared before the module, so the module, built on this provider's client, is destroyed
  // first.
  finance_test::TProvedorTeste provedor;
  std::unique_ptr<finance::TdmBoleto> boleto;
};

// Three instalments take the three ways out: 11 has an open charge and is cancelled, 12 has no
// charge and is deleted, 13 has a paid charge and is reported as an error.
TEST_F(AcoesNFeTest, CancelamentoCancelaCobrancasEExcluiParcelasSemCobranca) {
  Autorizar();
  TProvedor p(Dm());
  const std::string aberta = p.NovaCobranca(20.0), paga = p.NovaCobranca(10.0);
  p.provedor.servidor.Pagar(std::stoll(paga), 1000, "2024-03-20");
  Parcela(11, aberta, 20.0);
  Parcela(12, "", 12.0);
  Parcela(13, paga, 10.0);  // paid at the provider, not read here yet
  TCancelamentoNFe canc(NFE());
  EXPECT_EQ(canc.AcertarParcelas(1, p.boleto.get()).ParcelasExcluidas, 0) << "a note not cancelled keeps them";
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA"), 3);

  Cancelar();
  const TAcertoParcelas r = canc.AcertarParcelas(1, p.boleto.get());
  EXPECT_EQ(r.CobrancasCanceladas, 1);
  EXPECT_EQ(r.ParcelasExcluidas, 1);
  ASSERT_EQ(r.Erros.size(), 1u);
  // Compared as a prefix, since the provider's own wording may follow. The id is that of the
  // second charge created, so swapping the two creations above would break this line.
  EXPECT_EQ(r.Erros[0].rfind("Erro ao Cancelar Cobrança 3500020 cancel_error", 0), 0u) << r.Erros[0];
  EXPECT_EQ(p.provedor.servidor.Cobranca(std::stoll(aberta))->Status, "canceled");
  EXPECT_EQ(Parcela(11, "STATUS"), "canceled");
  // A cancelled instalment is kept as a record: balance zero, TIPO changed from "V" to "E" and the
  // date of the waiver filled in.
  EXPECT_DOUBLE_EQ(std::stod(Parcela(11, "SALDO")), 0.0);
  EXPECT_EQ(Parcela(11, "TIPO"), "E");
  EXPECT_NE(Parcela(11, "DATA_DISPENSA"), "<null>");
  EXPECT_EQ(Parcela(12, "HANDLE"), "<null>");
  // The provider refused the paid one: it stays as it was, for the receivables screen.
  EXPECT_EQ(Parcela(13, "STATUS"), "waiting");
  EXPECT_TRUE(p.provedor.servidor.Problemas().empty()) << p.provedor.servidor.Problemas().front();

  // Without the provider's module a waiting charge is reported, never dropped.
  Parcela(14, "999", 5.0);
  const TAcertoParcelas semProvedor = canc.AcertarParcelas(1, nullptr);
  // Two errors, not one: instalment 13 is still waiting from the first call, and 14 has just
  // joined it.
  ASSERT_EQ(semProvedor.Erros.size(), 2u);
  EXPECT_EQ(Parcela(14, "STATUS"), "waiting");
}

// On a machine kept in Tokyo's zone the note, its correction letter and its
// cancellation all carry the wall time of the company's state with its
// offset; the authority's stand-in refuses an event dated ahead of it (578).
TEST_F(AcoesNFeTest, NotaEEventosNaHoraDoEstado) {
  // The fixed time is in UTC. Three hours back crosses midnight, so a wrong zone shows in the date
  // as well as in the hour; Tokyo's would read 10:30 of the 11th.
  const nfe_teste::TRelogioFixo relogio(2026, 3, 11, 1, 30, 0);  // 22:30 of the 10th in São Paulo
  const std::string momento = "2026-03-10T22:30:00-03:00";
  Enviar().Agora = [this] { return NFE().Agora(); };  // the program's own clock, not the fixture's
  Autorizar();
  const std::string nota = Coluna("XML_RETORNO");
  EXPECT_NE(nota.find("<dhEmi>" + momento + "</dhEmi>"), std::string::npos) << nota.substr(nota.find("<dhEmi>"), 40);

  TCartaCorrecaoNFe cce(NFE());
  const int carta = cce.Criar(1, "Correcao do endereco de entrega da mercadoria");
  const rtl::Variant flag = Conn().ExecScalar("SELECT FLAG_RETORNO FROM TNOTACCE WHERE HANDLE = :H", {{"H", carta}});
  // "P" also proves the date was accepted, because an event ahead of the authority's clock would
  // have been refused.
  EXPECT_EQ(flag.IsNull() ? std::string() : flag.AsString(), "P");
  EXPECT_NE(sefaz_->UltimoPedido().find("<dhEvento>" + momento + "</dhEvento>"), std::string::npos)
      << sefaz_->UltimoPedido();

  Cancelar();
  EXPECT_NE(sefaz_->UltimoPedido().find("<dhEvento>" + momento + "</dhEvento>"), std::string::npos)
      << sefaz_->UltimoPedido();
  // The batch number reads as month, day, hour, minute and second run together: 3, 10, 22, 30, 00.
  // The month loses its leading zero, and the hour is the state's, not UTC's 01.
  EXPECT_EQ(TCancelamentoNFe::LoteDoEvento(NFE().Agora()), 310223000);
}

// Instalment 11 outlives its note because it records a charge that existed at the provider; 12,
// which never had one, goes with the note.
TEST_F(AcoesNFeTest, ExclusaoCancelaACobrancaAntesEMantemSuaParcela) {
  // The note is rejected first, so it has been sent but holds no authorisation when it is deleted.
  sefaz_->ResultadoDaNota(1, 778);
  ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Erro);
  TProvedor p(Dm());
  const std::string cobranca = p.NovaCobranca(30.0);
  Parcela(11, cobranca, 30.0);
  Parcela(12, "", 12.0);
  const TAcertoParcelas r = TExclusaoNFe(NFE()).Excluir(1, p.boleto.get());
  EXPECT_TRUE(r.Erros.empty());
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTA"), 0);
  EXPECT_EQ(p.provedor.servidor.Cobranca(std::stoll(cobranca))->Status, "canceled");
  EXPECT_EQ(Parcela(11, "STATUS"), "canceled");
  EXPECT_EQ(Parcela(12, "HANDLE"), "<null>");
}

TEST_F(AcoesNFeTest, RecuperacaoGuardaOAutorizadoEMoveOEstoqueUmaVez) {
  // So many answers of "still processing" outlast the send's own queries: it ends as Pendente
  // although the authority holds the note. Setting 0 afterwards lets the recovery see the result.
  sefaz_->ConsultasEmProcessamento = 100;
  ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Pendente);
  sefaz_->ConsultasEmProcessamento = 0;
  TRecuperacaoNFe rec(NFE());
  const TSituacaoNFe s = rec.ConsultarSituacaoNFe(1);
  // 100 is the NF-e status for an authorised note, and its protocol has 15 digits.
  EXPECT_EQ(s.cStat, 100) << s.Mensagem;
  EXPECT_EQ(s.Protocolo.size(), 15u);

  const TEnvioNota r = rec.Recuperar(1, true);
  ASSERT_EQ(r.Resultado, TResultadoEnvio::Autorizada) << r.Mensagem;
  EXPECT_EQ(Coluna("FLAG_RETORNO"), "P");
  EXPECT_EQ(Coluna("FLAG_ENVIAR"), "<null>");
  EXPECT_EQ(Coluna("CPROTOCOLO"), s.Protocolo);
  // Once the authorised document is stored, the copy kept from the send is cleared.
  EXPECT_EQ(Coluna("XML_ENVIADO"), "<null>");
  std::string erros;
  // The schema is that of the note and its protocol together, so storing the bare protocol or the
  // bare note would fail here.
  EXPECT_TRUE(nfe_teste::ValidaNoSchema(Coluna("XML_RETORNO"), "procNFe_v4.00.xsd", erros)) << erros;
  // The note takes 4 units from a stock of 100. A second lowering would show as 92.
  EXPECT_DOUBLE_EQ(Estoque(), 96.0);
  ASSERT_EQ(rec.Recuperar(1, true).Resultado, TResultadoEnvio::Autorizada);
  EXPECT_DOUBLE_EQ(Estoque(), 96.0) << "asked twice, lowered once";
  // Recovery asks about the note and does not send it again, so the authority still counts one.
  EXPECT_EQ(sefaz_->NotasRecebidas(), 1);
}

// The recovered protocol and its stock move are one unit: a failure between
// them stores neither, and the next recovery stores both, the stock once.
TEST_F(AcoesNFeTest, FalhaNaBaixaDoEstoqueNaoGravaOProtocoloRecuperadoSemABaixa) {
  sefaz_->ConsultasEmProcessamento = 100;
  ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Pendente);
  sefaz_->ConsultasEmProcessamento = 0;
  TRecuperacaoNFe rec(NFE());
  // Despite the helper's name, the last argument makes it refuse updates: with "1 = 1" each UPDATE
  // of PRODUTOS fails, which breaks the stock step after the protocol has been obtained.
  RecusarInsercao("PRODUTOS", "1 = 1", "UPDATE");
  const TEnvioNota r = rec.Recuperar(1, true);
  ASSERT_EQ(r.Resultado, TResultadoEnvio::Erro) << r.Mensagem;
  EXPECT_NE(r.Mensagem.find("recuperado da SEFAZ, mas não foi gravado"), std::string::npos) << r.Mensagem;
  // The message is stored although the protocol and the stock move are undone, so it has to be
  // written outside the unit that was rolled back.
  EXPECT_EQ(Coluna("MSG_RETORNO"), r.Mensagem);
  EXPECT_EQ(Coluna("CPROTOCOLO"), "<null>");
  EXPECT_EQ(Coluna("ESTOQUE_BAIXADO"), "<null>");
  // The sent XML must survive the failure, as the note has no authorised document yet; a recovery
  // that succeeds clears it.
  EXPECT_NE(Coluna("XML_ENVIADO"), "<null>");
  EXPECT_DOUBLE_EQ(Estoque(), 100.0);

  RetirarRecusa("PRODUTOS", "UPDATE");
  // The first pass completes the recovery, the second repeats it on a finished note: the mark "S"
  // stays and the stock must not fall to 92.
  for (int vez = 1; vez <= 2; ++vez) {
    const TEnvioNota depois = rec.Recuperar(1, true);
    ASSERT_EQ(depois.Resultado, TResultadoEnvio::Autorizada) << vez << ": " << depois.Mensagem;
    EXPECT_TRUE(depois.ErroPosterior.empty()) << depois.ErroPosterior;
    EXPECT_EQ(Coluna("FLAG_RETORNO"), "P");
    EXPECT_EQ(Coluna("CPROTOCOLO").size(), 15u);
    EXPECT_EQ(Coluna("ESTOQUE_BAIXADO"), "S");
    EXPECT_DOUBLE_EQ(Estoque(), 96.0) << "recovered " << vez << " times, lowered once";
  }
  EXPECT_EQ(sefaz_->NotasRecebidas(), 1);
}

TEST_F(AcoesNFeTest, RecuperacaoSemProtocoloDeixaPendenteEOfflineEhErro) {
  sefaz_->ResultadoDaNota(1, 778);
  ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Erro);
  TRecuperacaoNFe rec(NFE());
  const TEnvioNota r = rec.Recuperar(1, true);
  // A rejected note has nothing to recover. The query itself worked, so the result is Pendente and
  // the flag is cleared, not set to "E".
  EXPECT_EQ(r.Resultado, TResultadoEnvio::Pendente) << r.Mensagem;
  EXPECT_EQ(Coluna("FLAG_RETORNO"), "<null>");
  // Coluna shows a null as "<null>", so the empty text means that the column was written without a
  // protocol.
  EXPECT_EQ(Coluna("CPROTOCOLO"), "");
  // 217 is the authority's status for a note that is not in its database.
  EXPECT_NE(Coluna("MSG_RETORNO").find("217"), std::string::npos) << Coluna("MSG_RETORNO");
  EXPECT_DOUBLE_EQ(Estoque(), 100.0);

  // With the connection dropped nothing is known about the note, and that is an error: the flag
  // becomes "E", where the answer above had left it null.
  sefaz_->Falhar("", TFalha::derrubarConexao);
  EXPECT_EQ(rec.ConsultarSituacaoNFe(1).Mensagem.rfind("Erro: ", 0), 0u);
  EXPECT_EQ(rec.Recuperar(1, true).Resultado, TResultadoEnvio::Erro);
  EXPECT_EQ(Coluna("FLAG_RETORNO"), "E");
  EXPECT_EQ(Coluna("CPROTOCOLO"), "");
}

TEST_F(AcoesNFeTest, RecuperacaoDoCancelamentoPeloStatusDevolveOEstoque) {
  Autorizar();
  Cancelar();
  // Taken before the columns are cleared below, to prove that the recovery brings back the same
  // protocol and not a new one.
  const std::string protocolo = Coluna("CPROTCANCELAMENTO");
  // The cancellation's answer was lost here: the note still looks authorised.
  Conn().ExecSQL(
      "UPDATE TNOTA SET CPROTCANCELAMENTO = NULL, XML_CANCELAMENTO = NULL, ESTOQUE_BAIXADO = 'S' WHERE HANDLE = 1");
  // The cancellation had already returned the stock to 100; 96 restores the state of a note still
  // counted as lowered.
  Conn().ExecSQL("UPDATE PRODUTOS SET ESTOQUE = 96");
  const TEnvioNota r = TRecuperacaoNFe(NFE()).Recuperar(1, true);
  ASSERT_EQ(r.Resultado, TResultadoEnvio::Autorizada) << r.Mensagem;
  EXPECT_EQ(Coluna("CPROTCANCELAMENTO"), protocolo);
  EXPECT_NE(Coluna("XML_CANCELAMENTO").find(protocolo), std::string::npos);
  EXPECT_EQ(Coluna("FLAG_RETORNO"), "P");
  EXPECT_DOUBLE_EQ(Estoque(), 100.0);
  // The repeated recovery may end in any way but an error. What counts is the stock: returned
  // twice it would be 104.
  ASSERT_NE(TRecuperacaoNFe(NFE()).Recuperar(1, true).Resultado, TResultadoEnvio::Erro);
  EXPECT_DOUBLE_EQ(Estoque(), 100.0);
}

TEST_F(AcoesNFeTest, ImportacaoSoDoXmlAutorizadoDaNota) {
  Autorizar();
  const std::string autorizado = Coluna("XML_RETORNO");
  // Puts the note back to a failed send without its document, while the authority still holds it
  // as authorised.
  Conn().ExecSQL("UPDATE TNOTA SET XML_RETORNO = '', FLAG_RETORNO = 'E' WHERE HANDLE = 1");
  TRecuperacaoNFe rec(NFE());

  std::string alterado = autorizado;
  // 7 is the length of "<xProd>", so the index falls on the first letter of the product's name.
  // Changing it leaves readable XML with the right key, and only the signature can give it away.
  const std::size_t p = alterado.find("<xProd>") + 7;
  alterado[p] = alterado[p] == 'X' ? 'Y' : 'X';
  const std::string chave = Coluna("CCHAVENFE");
  // Replaces the last four digits of the key with "0000", or with "1111" if they were already
  // zeros, so the stored key differs whatever the note drew. The file itself is genuine, which
  // leaves the key as the sole reason to refuse it.
  Conn().ExecSQL("UPDATE TNOTA SET CCHAVENFE = :C WHERE HANDLE = 1",
                 {{"C", chave.substr(0, 40) + (chave.substr(40) == "0000" ? "1111" : "0000")}});
  EXPECT_EQ(rec.ImportarXml(1, autorizado).Mensagem, "a Chave da nota importada é diferente da nota selecionada.");
  // The true key must be back before the next cases, or they would stop at the key and never reach
  // their own messages.
  Conn().ExecSQL("UPDATE TNOTA SET CCHAVENFE = :C WHERE HANDLE = 1", {{"C", chave}});
  struct Caso {
    const char* nome;
    std::string xml;
    std::string mensagem;
  };
  for (const Caso& c : {Caso{"ilegível", "<nada/>", "Arquivo XML Inválido"},
                        Caso{"alterado", alterado, "A assinatura digital do XML não confere"}}) {
    const TEnvioNota r = rec.ImportarXml(1, c.xml);
    EXPECT_EQ(r.Resultado, TResultadoEnvio::Erro) << c.nome;
    // Matched from the start of the message, so details may follow the expected text.
    EXPECT_EQ(r.Mensagem.rfind(c.mensagem, 0), 0u) << c.nome << ": " << r.Mensagem;
  }
  // The refused imports changed nothing: both columns are as the test set them above.
  EXPECT_EQ(Coluna("XML_RETORNO"), "");
  EXPECT_EQ(Coluna("FLAG_RETORNO"), "E");

  // The signed note without its protocol: the authority's answer confirms it.
  const std::size_t inicio = autorizado.find("<NFe"), fim = autorizado.find("</NFe>") + 6;
  // 6 is the length of "</NFe>", so the cut keeps the closing tag and drops the outer element and
  // the protocol.
  const TEnvioNota semProtocolo = rec.ImportarXml(1, autorizado.substr(inicio, fim - inicio));
  ASSERT_EQ(semProtocolo.Resultado, TResultadoEnvio::Autorizada) << semProtocolo.Mensagem;
  EXPECT_EQ(Coluna("FLAG_RETORNO"), "P");
  std::string erros;
  // The protocol from the authority's answer has been joined to the note, since this schema asks
  // for both.
  EXPECT_TRUE(nfe_teste::ValidaNoSchema(Coluna("XML_RETORNO"), "procNFe_v4.00.xsd", erros)) << erros;
  ASSERT_EQ(rec.ImportarXml(1, autorizado).Resultado, TResultadoEnvio::Autorizada);
}

// Redoing starts a fresh note from an old one and is open to a cancelled or a denied note; the
// refusal is checked both as a text and as an exception.
TEST_F(AcoesNFeTest, RefazerSoNotaCanceladaOuDenegada) {
  Autorizar();
  // RecusaRefazer answers with the reason, or with empty text when the note may be redone.
  EXPECT_EQ(RecusaRefazer(NFE(), 1), "Somente uma nota cancelada ou denegada pode ser refeita.");
  // The action checks the rule itself, so a caller that forgets to ask for the reason is stopped
  // too.
  EXPECT_THROW(RefazerNFe(NFE(), 1), std::exception);
  Cancelar();
  const TNovaNFe nova = RefazerNFe(NFE(), 1);
  EXPECT_EQ(nova.NotaOrigem, 1);
  EXPECT_EQ(nova.CTIPONFE, "1");
  EXPECT_EQ(nova.Nota.at("FK_CLIENTE").AsInteger(), kConsumidorSP);
  // Customer and total are carried over from the origin note, while the handle checked next is
  // already assigned.
  EXPECT_DOUBLE_EQ(nova.Nota.at("NTVNF").AsFloat(), 42.0);
  EXPECT_GT(nova.Nota.at("HANDLE").AsInteger(), 0);
  // What belongs to the origin's own passage through the authority must be absent from the map,
  // not merely null.
  for (const char* proprio : {"NUMERONF", "CCHAVENFE", "CPROTOCOLO", "XML_RETORNO", "FLAG_RETORNO"})
    EXPECT_EQ(nova.Nota.count(proprio), 0u) << proprio;
  // 302 is a status of denied use: such a note has a protocol although it was not authorised, so
  // the protocol alone does not bar redoing it.
  Nota(2, kConsumidorSP, {{"CPROTOCOLO", "135240000000002"}, {"CSTAT", 302}});
  EXPECT_EQ(RecusaRefazer(NFE(), 2), "");
}

class EmailNFeTest : public AcoesNFeTest {
protected:
  void SetUp() override {
    AcoesNFeTest::SetUp();
    if (IsSkipped()) return;
    Autorizar();
  }
  // The company's account on the stand-in, its certificate trusted.
  void Conta(testing_smtp::TServidorSmtp& smtp, bool ssl = false) {
    // The port comes from the running server, so this is called again for each new one. EMAIL_SSL
    // "N" does not mean plain text: the first test uses it and still requires the message to
    // travel under TLS.
    Empresa({{"EMAIL_HOST", "127.0.0.1"}, {"EMAIL_PORTA", std::to_string(smtp.Porta())},
             {"EMAIL_USUARIO", "envio@posto.com.br"}, {"EMAIL_SENHA", "senha-smtp"}, {"EMAIL_SSL", ssl ? "S" : "N"},
             {"EMAIL", "contato@posto.com.br"}});
    NFE().TlsEmail.CaFile = smtp.ArquivoCa();
  }
  TEmailNFe Email() {
    TEmailNFe e(NFE());
    // A folder inside the test's own one, so that TempVazia can tell whether a send left
    // attachments behind.
    e.PastaTemp = TempFolder() + "/Temp";
    return e;
  }
  // A folder that was never created, or was removed afterwards, counts as empty.
  bool TempVazia() { return !fs::exists(TempFolder() + "/Temp") || fs::is_empty(TempFolder() + "/Temp"); }
  std::string TextoDoPdf(const std::string& bytes) {
    const std::string arquivo = TempFolder() + "/anexo.pdf";
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before the
    // text is extracted from the path.
    std::ofstream(arquivo, std::ios::binary) << bytes;
    return testing_support::PdfText(arquivo);
  }
};

TEST_F(EmailNFeTest, NotaVaiComXmlEDanfeSobTlsVerificado) {
  testing_smtp::TServidorSmtp smtp("envio@posto.com.br", "senha-smtp");
  Conta(smtp);
  // The spaces and capitals are deliberate: the envelope below expects the address trimmed and in
  // lower case.
  Email().EnviarNota(1, " Cliente@Exemplo.COM.br ", true);
  const testing_smtp::TMensagem& m = smtp.Mensagem();
  for (const std::string& p : smtp.Problemas()) ADD_FAILURE() << p;
  const std::string chave = Coluna("CCHAVENFE");
  EXPECT_TRUE(m.Tls);
  EXPECT_EQ(m.EnvelopeDe, "envio@posto.com.br");
  EXPECT_NE(m.De.find("POSTO TESTE"), std::string::npos) << m.De;
  // The carrier gets a blind copy: in the envelope, not in the headers.
  EXPECT_EQ(m.EnvelopePara, (std::vector<std::string>{"cliente@exemplo.com.br", "contato@exemplo.com.br"}));
  EXPECT_EQ(m.Para.find("contato@exemplo"), std::string::npos) << m.Para;
  EXPECT_EQ(m.Assunto, "Emissão de Nota Fiscal Eletrônica Nº " + Coluna("NUMERONF"));
  EXPECT_NE(m.Html.find("Envio de Emissão de Nota"), std::string::npos);
  EXPECT_NE(m.Html.find("EMPRESA TESTE LTDA"), std::string::npos);
  ASSERT_EQ(m.Anexos.size(), 2u);
  const testing_smtp::TAnexo* xml = m.Anexo(chave + ".xml");
  const testing_smtp::TAnexo* pdf = m.Anexo(chave + ".pdf");
  ASSERT_TRUE(xml && pdf);
  EXPECT_EQ(xml->Descricao, "XML");
  EXPECT_EQ(pdf->Descricao, "PDF");
  // The attachment is the stored document byte for byte; any reformatting could invalidate its
  // signature.
  EXPECT_EQ(xml->Conteudo, Coluna("XML_RETORNO"));
  std::string erros;
  EXPECT_TRUE(nfe_teste::ValidaNoSchema(xml->Conteudo, "procNFe_v4.00.xsd", erros)) << erros;
  const std::string texto = TextoDoPdf(pdf->Conteudo);
  EXPECT_NE(texto.find("DANFE"), std::string::npos) << texto.substr(0, 200);
  EXPECT_NE(texto.find(Coluna("CPROTOCOLO")), std::string::npos);
  EXPECT_TRUE(TempVazia());
}

// Sends the letter first and then, once the note is cancelled, the note itself, to see that each
// message carries its own event.
TEST_F(EmailNFeTest, CancelamentoVaiComOEventoEACartaComOSeu) {
  TCartaCorrecaoNFe cce(NFE());
  const int carta = cce.Criar(1, "Correcao do endereco de entrega da mercadoria");
  ASSERT_EQ(Conn().ExecScalar("SELECT FLAG_RETORNO FROM TNOTACCE WHERE HANDLE = :H", {{"H", carta}}).AsString(), "P");
  {
    testing_smtp::TServidorSmtp smtp("envio@posto.com.br", "senha-smtp", true);
    Conta(smtp, true);
    Email().EnviarCarta(carta, "cliente@exemplo.com.br");
    const testing_smtp::TMensagem& m = smtp.Mensagem();
    for (const std::string& p : smtp.Problemas()) ADD_FAILURE() << p;
    EXPECT_EQ(m.Assunto, "Carta de Correção Nota Fiscal Eletrônica Nº " + Coluna("NUMERONF"));
    const testing_smtp::TAnexo* xml = m.Anexo(Coluna("CCHAVENFE") + ".xml");
    ASSERT_TRUE(xml);
    EXPECT_NE(xml->Conteudo.find("<procEventoNFe"), std::string::npos);
    // 110110 is the NF-e event code of a correction letter.
    EXPECT_NE(xml->Conteudo.find("110110"), std::string::npos);
    ASSERT_TRUE(m.Anexo(Coluna("CCHAVENFE") + ".pdf"));
  }
  Cancelar();
  testing_smtp::TServidorSmtp smtp("envio@posto.com.br", "senha-smtp");
  Conta(smtp);
  // The same call as for an authorised note: the note's state picks the subject, the text and the
  // attachments, now those of the cancellation.
  Email().EnviarNota(1, "cliente@exemplo.com.br", true);
  const testing_smtp::TMensagem& m = smtp.Mensagem();
  for (const std::string& p : smtp.Problemas()) ADD_FAILURE() << p;
  EXPECT_EQ(m.Assunto.rfind("Cancelamento de Nota Fiscal Eletrônica Nº ", 0), 0u) << m.Assunto;
  EXPECT_NE(m.Html.find("arquivos de cancelamento"), std::string::npos);
  const testing_smtp::TAnexo* xml = m.Anexo(Coluna("CCHAVENFE") + ".xml");
  ASSERT_TRUE(xml);
  EXPECT_EQ(xml->Conteudo, Coluna("XML_CANCELAMENTO"));
  const testing_smtp::TAnexo* pdf = m.Anexo(Coluna("CCHAVENFE") + ".pdf");
  ASSERT_TRUE(pdf);
  // The PDF must show the cancellation's protocol, so the plain DANFE of the note would not pass.
  EXPECT_NE(TextoDoPdf(pdf->Conteudo).find(Coluna("CPROTCANCELAMENTO")), std::string::npos);
  EXPECT_TRUE(TempVazia());
}

TEST_F(EmailNFeTest, ServidorNaoConfiavelRecusadoSemDeixarArquivos) {
  testing_smtp::TServidorSmtp smtp("envio@posto.com.br", "senha-smtp");
  Conta(smtp);
  NFE().TlsEmail.CaFile = testing_support::CadeiaTeste().ArquivoCaPem;  // another authority
  EXPECT_THROW(Email().EnviarNota(1, "cliente@exemplo.com.br", true), std::exception);
  EXPECT_TRUE(smtp.Mensagem().EnvelopeDe.empty());
  EXPECT_TRUE(smtp.Mensagem().Usuario.empty()) << "no credentials before a verified TLS";
  // The files are removed on the failing path as well, after the exception.
  EXPECT_TRUE(TempVazia());
}

}  // namespace
