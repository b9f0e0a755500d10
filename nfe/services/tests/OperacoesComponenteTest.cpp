// The component's composite operations against the authority's stand-in,
// each on an authorised note: the protocol query (also of a key alone),
// cancellation on time and late, correction letters in sequence, number
// voiding, the registry query; and the failures each reports.

#include <gtest/gtest.h>

#include <filesystem>

#include "nfe/model/FiscDFeException.h"
#include "nfe/model/tests/NotaTeste.h"
#include "nfe/services/WebServices.h"
#include "nfe/services/tests/ComponenteTeste.h"

using namespace nfe;
using namespace nfe_teste;

namespace {

// Drives the component's operations over HTTP services answered by sefaz_, reading each outcome
// from the service or event object that keeps the last answer. Tests that need an authorised note
// get it from Autorizada, which creates and sends it. A refusal has two faces: without a log
// handler the operation throws, and once TratarRecusas has installed one it returns false. The
// handler stays for the rest of the test, so checks for an exception must come before that call.
class Operacoes : public ComponenteTeste {
protected:
  // Uses EXPECT because the ASSERT macros need a function returning void; a failed sending is
  // reported here and the test goes on with the note. The reference points into the component's
  // collection, so it must not be used once that collection is emptied.
  NotaFiscal& Autorizada(int nNF) {
    NotaFiscal& nota = NovaNota(nNF);
    EXPECT_TRUE(nfe_.Enviar(nNF, false));
    EXPECT_TRUE(nota.Autorizada());
    return nota;
  }

  // Refusals reach the log handler, which treats them: the operations return false.
  std::vector<std::string> TratarRecusas() {
    // Setting tratado is what turns the exception into a false result; the line is kept so that a
    // test can check that something was reported.
    nfe_.OnGerarLog = [this](const std::string& linha, bool& tratado) {
      log_.push_back(linha);
      tratado = true;
    };
    return {};
  }

  // Empty until TratarRecusas installs the handler that fills it.
  std::vector<std::string> log_;
};

TEST_F(Operacoes, ConsultaDaChaveEDasNotasCarregadas) {
  NotaFiscal& nota = Autorizada(31);
  // Copied now because the query by key further down empties the collection and the note goes with
  // it.
  const std::string chave = nota.NumID();
  const std::string nProt = nota.NFe().ProcNFe.nProt;
  ASSERT_TRUE(nfe_.Consultar());
  EXPECT_EQ(nfe_.WebServices().Consulta().cStat, 100);
  EXPECT_EQ(nfe_.WebServices().Consulta().Protocolo, nProt);
  EXPECT_TRUE(nota.Autorizada());

  ASSERT_TRUE(nfe_.Consultar(chave));
  // Querying by key drops the loaded notes; the answer is then found only in the service object.
  EXPECT_EQ(nfe_.NotasFiscais().Count(), 0);
  EXPECT_EQ(nfe_.WebServices().Consulta().protNFe.digVal.size(), 28u);
}

TEST_F(Operacoes, ConsultaDeChaveDesconhecidaFalha) {
  NotaFiscal& nota = NovaNota(32);
  // The note is never sent; generating its XML gives it a key that the authority does not know.
  nota.GerarXML();
  const std::string chave = nota.NumID();
  EXPECT_THROW(nfe_.Consultar(chave), EFiscDFeException);
  TratarRecusas();
  EXPECT_FALSE(nfe_.Consultar(chave));
  // The answer's status remains readable after the failed call, so a caller can tell why it was
  // refused.
  EXPECT_EQ(nfe_.WebServices().Consulta().cStat, 217);
  EXPECT_FALSE(log_.empty());
}

TEST_F(Operacoes, CancelamentoNoPrazoEForaDoPrazo) {
  for (bool foraDoPrazo : {false, true}) {
    SCOPED_TRACE(foraDoPrazo ? "fora do prazo" : "no prazo");
    sefaz_.EventosForaDePrazo = foraDoPrazo;
    // Leaves only this round's note loaded, as Cancelamento and the query without a key work on
    // the collection.
    nfe_.NotasFiscais().Clear();
    NotaFiscal& nota = Autorizada(foraDoPrazo ? 34 : 33);
    ASSERT_TRUE(nfe_.Cancelamento("Cancelamento por erro de digitacao", 9));
    const TRetInfEvento& ret = nfe_.EventoNFe().Evento.Items(0).RetInfEvento;
    // The same request is accepted in both rounds, with 155 when late and 135 when on time.
    EXPECT_EQ(ret.cStat, foraDoPrazo ? 155 : 135);
    // The test passes no protocol number: the component takes it from the authorised note.
    EXPECT_EQ(nfe_.EventoNFe().Evento.Items(0).InfEvento.detEvento.nProt, nota.NFe().ProcNFe.nProt);
    ASSERT_TRUE(std::filesystem::exists(ret.NomeArquivo)) << ret.NomeArquivo;
    std::string erros;
    EXPECT_TRUE(ValidaNoSchema(testing_support::ReadFile(ret.NomeArquivo), "procEventoNFe_v1.00.xsd", erros))
        << erros;
    // The authority now answers the note as cancelled, with its event.
    ASSERT_TRUE(nfe_.Consultar());
    EXPECT_EQ(nfe_.WebServices().Consulta().cStat, 101);
    // After cancellation the query reports the event's protocol, no longer that of the
    // authorisation.
    EXPECT_EQ(nfe_.WebServices().Consulta().Protocolo, ret.nProt);
  }
  // The key's query brings its events, saved one by one.
  const std::string chave = nfe_.NotasFiscais().Items(0).NumID();
  // Taken before the query by key empties the collection; the file is loaded again below to have a
  // note to cancel a second time.
  const std::string processada = nfe_.NotasFiscais().Items(0).CalcularNomeArquivoCompleto();
  ASSERT_TRUE(nfe_.Consultar(chave, true));
  TNFeConsulta& consulta = nfe_.WebServices().Consulta();
  ASSERT_EQ(consulta.procEventoNFe.Count(), 1);
  // Event type 110111, the 44 digits of the key and the sequence number in two digits, 01 for the
  // first.
  const std::string idEvento = "110111" + chave + "01";
  const std::string arquivo = nfe_.Configuracoes().Arquivos().GetPathEvento(TdfTpEvento::teCancelamento, "11222333000181") +
                              "/" + idEvento + "-procEventoNFe.xml";
  ASSERT_TRUE(std::filesystem::exists(arquivo)) << arquivo;
  std::string erros;
  EXPECT_TRUE(ValidaNoSchema(testing_support::ReadFile(arquivo), "procEventoNFe_v1.00.xsd", erros)) << erros;
  ASSERT_TRUE(nfe_.NotasFiscais().LoadFromFile(processada));

  // The same cancellation again is refused as a duplicate.
  TratarRecusas();
  // Here a duplicate makes the operation return false, unlike the correction letter further down,
  // where the call succeeds and only the event carries the 573.
  EXPECT_FALSE(nfe_.Cancelamento("Cancelamento por erro de digitacao"));
  EXPECT_EQ(nfe_.EventoNFe().Evento.Items(0).RetInfEvento.cStat, 573);
}

TEST_F(Operacoes, CartasDeCorrecaoEmSequencia) {
  NotaFiscal& nota = Autorizada(35);
  // Builds and sends one letter. The event list belongs to the component and outlives the call, so
  // it is cleared first; otherwise the previous letter would still be in it.
  const auto carta = [&](int sequencia) {
    TEventoNFe& cce = nfe_.CartaCorrecao().CCe;
    cce.Evento.Clear();
    TInfEvento& e = cce.Evento.New().InfEvento;
    e.chNFe = nota.NumID();
    e.CNPJ = "11222333000181";
    e.cOrgao(35);
    e.dhEvento = nfe_.Configuracoes().WebServices().Agora();
    e.nSeqEvento = sequencia;
    e.detEvento.xCorrecao = "Correcao numero " + std::to_string(sequencia) + " do endereco de entrega";
    return nfe_.EnviarCartaCorrecao(sequencia);
  };
  for (int sequencia : {1, 2}) {
    ASSERT_TRUE(carta(sequencia));
    // The letter was filled in under CartaCorrecao().CCe, but its result is read from EventoNFe().
    const TRetInfEvento& ret = nfe_.EventoNFe().Evento.Items(0).RetInfEvento;
    EXPECT_EQ(ret.cStat, 135) << ret.xMotivo;
    EXPECT_EQ(nfe_.WebServices().EnvEvento().EventoRetorno->retEvento.Items(0).RetInfEvento.nSeqEvento, sequencia);
    // The fixed "0" in front suits sequences of one digit: 2 gives "02-procEventoNFe.xml".
    EXPECT_TRUE(ret.NomeArquivo.ends_with("0" + std::to_string(sequencia) + "-procEventoNFe.xml")) << ret.NomeArquivo;
  }
  ASSERT_TRUE(carta(1));  // the batch is processed; its event is a duplicate
  EXPECT_EQ(nfe_.EventoNFe().Evento.Items(0).RetInfEvento.cStat, 573);
}

TEST_F(Operacoes, InutilizacaoConfirmadaOuRecusada) {
  ASSERT_TRUE(nfe_.Inutilizar("11222333000181", "Numeracao pulada por falha do sistema", 24, 1, 40, 45));
  EXPECT_EQ(nfe_.WebServices().Inutilizacao().cStat, 102);
  // From here on the authority answers with 563, so the request that has just succeeded is
  // refused; first as an exception, then, with the handler in place, as false.
  sefaz_.cStatInutilizacao = 563;
  EXPECT_THROW(nfe_.Inutilizar("11222333000181", "Numeracao pulada por falha do sistema", 24, 1, 40, 45),
               EFiscDFeException);
  TratarRecusas();
  EXPECT_FALSE(nfe_.Inutilizar("11222333000181", "Numeracao pulada por falha do sistema", 24, 1, 40, 45));
  EXPECT_EQ(nfe_.WebServices().Inutilizacao().cStat, 563);
}

TEST_F(Operacoes, ConsultaCadastro) {
  // Needs no note: the service object is given state and CNPJ, then run directly.
  TNFeConsultaCadastro& cadastro = nfe_.WebServices().ConsultaCadastro();
  cadastro.UF("SP");
  cadastro.CNPJ("11222333000181");
  ASSERT_TRUE(cadastro.Executar()) << cadastro.RetornoWS;
  EXPECT_EQ(cadastro.cStat, 111);
  ASSERT_EQ(cadastro.RetConsCad().InfCad.Count(), 1);
  const TInfCadCollectionItem& cad = cadastro.RetConsCad().InfCad.Items(0);
  EXPECT_EQ(cad.xNome, "POSTO TRUMO LTDA");
  EXPECT_EQ(cad.IE, "110042490114");
  EXPECT_EQ(cad.cSit, 1);
  EXPECT_EQ(cad.cMun, 3550308);
  EXPECT_EQ(sefaz_.RecusadosPeloSchema(), 0);
}

TEST_F(Operacoes, AdministracaoDoCSC) {
  // Model and service table must both be switched before the first call, as this service is looked
  // up among the NFC-e addresses.
  nfe_.Configuracoes().Geral().ModeloDF(TdfModeloDF::moNFCe);
  nfe_.Configuracoes().WebServices().Params = sefaz_.Servicos("NFCe_SP_H");
  // One object serves all the calls below, and its answer is that of the latest one.
  TAdministrarCSCNFCe& csc = nfe_.WebServices().AdministrarCSCNFCe();
  ASSERT_TRUE(nfe_.AdministrarCSC("11222333", TdfIndOperacao::ioConsultaCSC, 0, ""));
  EXPECT_EQ(csc.retAdmCSCNFCe().cStat, 150);
  ASSERT_EQ(csc.retAdmCSCNFCe().dadosCsc.Count(), 2);
  // Positions count from 0 and the codes' ids from 1, so Items(1) holds id 2.
  EXPECT_EQ(csc.retAdmCSCNFCe().dadosCsc.Items(1).idCsc, 2);
  EXPECT_EQ(csc.retAdmCSCNFCe().dadosCsc.Items(1).codigoCsc, "H8G7F6E5D4C3B2A1");
  ASSERT_TRUE(nfe_.AdministrarCSC("11222333", TdfIndOperacao::ioNovoCSC, 0, ""));
  EXPECT_EQ(csc.retAdmCSCNFCe().dadosCsc.Items(0).codigoCsc, "NOVOCSC000000003");
  // Revoking has to name the code by id and text, while querying and creating pass 0 and an empty
  // string.
  ASSERT_TRUE(nfe_.AdministrarCSC("11222333", TdfIndOperacao::ioRevogaCSC, 1, "A1B2C3D4E5F6G7H8"));
  EXPECT_EQ(csc.retAdmCSCNFCe().cStat, 152);
  EXPECT_EQ(csc.retAdmCSCNFCe().dadosCsc.Items(0).idCsc, 1);
  EXPECT_EQ(sefaz_.RecusadosPeloSchema(), 0);
  // A code of the wrong size never goes out.
  const int pedidos = sefaz_.Pedidos();
  EXPECT_THROW(nfe_.AdministrarCSC("11222333", TdfIndOperacao::ioRevogaCSC, 1, "CURTO"), EFiscDFeException);
  EXPECT_EQ(sefaz_.Pedidos(), pedidos);
}

}  // namespace
