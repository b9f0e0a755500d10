// The open charges of instalments a changed note dropped: cancelled at the
// provider's stand-in and their stored instalments updated from its answer
// (dispensed when cancelled, the change log only while the station works
// online); a refusal or a provider out of reach is shown and the next
// charge still goes, and nothing fails the save that is already stored.

#include <gtest/gtest.h>

#include <set>

#include "finance/provider/RespostaProvedor.h"
#include "finance/provider/dmBoleto.h"
#include "finance/receivables/Recebiveis.h"
#include "finance/tests/ProvedorFixture.h"
#include "invoicing/manual/BoletosNFe.h"
#include "invoicing/tests/NotaFixture.h"
#include "platform/net/NetError.h"
#include "platform/rtl/Format.h"

using namespace invoicing_test;

namespace {

// The stand-in's client, with chosen operations that never get an answer.
class TProvedorInterrompido : public core::IProvedorBoleto {
public:
  // Only a reference is kept, so the wrapped client must outlive this object.
  explicit TProvedorInterrompido(core::IProvedorBoleto& real) : real_(real) {}
  std::set<std::string> SemResposta;

  void ConfigureService(const std::string& id, const std::string& segredo, const std::string& ambiente,
                        const std::string& arquivo) override {
    real_.ConfigureService(id, segredo, ambiente, arquivo);
  }
  bool Configurado() const override { return real_.Configurado(); }
  std::string GerenciaNetAuthorize() override { return real_.GerenciaNetAuthorize(); }
  std::string GerenciaNetRequest(const std::string& endpoint, const std::string& parametros,
                                 const std::string& corpo) override {
    if (SemResposta.count(endpoint)) throw net::ENetError("sem resposta do provedor");
    return real_.GerenciaNetRequest(endpoint, parametros, corpo);
  }
  bool EnderecoDoProvedor(const std::string& url) const override { return real_.EnderecoDoProvedor(url); }

private:
  core::IProvedorBoleto& real_;
};

class BoletosNFeTest : public NotaTest {
protected:
  // The base set-up runs first because the boleto module is built on Dm(), and it is given the
  // interrupting client, not the real one.
  void SetUp() override {
    NotaTest::SetUp();
    provedor_.Conectar();
    boleto_ = std::make_unique<finance::TdmBoleto>(Dm(), interrompido_);
  }

  // A stored instalment of 150,00 with an open charge at the stand-in.
  finance::TBoletoLinha Parcela(long long handle, const std::string& numero) {
    const auto gerado = finance::BoletoDaResposta(
        finance::LerRespostaProvedor(boleto_->GerarCobranca(kConsumidorSP, "15/04/2024", numero, rtl::Currency::FromDouble(150))));
    // A fatal assertion cannot be used in a function that returns a value. The test goes on after
    // a failure here, which is why the id below falls back to an empty string.
    EXPECT_TRUE(gerado.has_value());
    finance::TBoletoLinha linha;
    linha.HANDLE = handle;
    linha.FK_CLIENTE = kConsumidorSP;
    linha.ID_COBRANCA = gerado ? gerado->IdCobranca : std::string();
    linha.CNUMERO = numero;
    linha.NVALOR = rtl::Currency::FromDouble(150);
    // Starts as an open instalment, with TIPO "V", the full 150,00 as SALDO and STATUS "waiting",
    // the columns a cancellation is expected to change.
    Inserir("TNOTADUPLICATA", {{"HANDLE", handle}, {"FK_CLIENTE", kConsumidorSP}, {"TNOTA", 1},
                               {"CNUMERO", numero}, {"NVALOR", 150.0}, {"SALDO", 150.0}, {"TIPO", "V"},
                               {"ID_COBRANCA", linha.ID_COBRANCA}, {"STATUS", "waiting"}});
    return linha;
  }
  rtl::Variant Coluna(long long handle, const std::string& coluna) {
    return Conn().ExecScalar("SELECT " + coluna + " FROM TNOTADUPLICATA WHERE HANDLE = :H", {{"H", handle}});
  }
  // Counts the log rows of all tables, so a test must empty REPLICACAO before it relies on the
  // number.
  long long Replicacoes() { return Conn().ExecScalar("SELECT COUNT(*) FROM REPLICACAO").AsInteger(); }
  std::string StatusNoProvedor(const finance::TBoletoLinha& linha) {
    return provedor_.servidor.Cobranca(std::stoll(linha.ID_COBRANCA))->Status;
  }

  // Declaration order matters: the interrupting client is initialised from provedor_ and boleto_
  // uses that client, so each is built after, and destroyed before, what it refers to.
  finance_test::TProvedorTeste provedor_;
  TProvedorInterrompido interrompido_{*provedor_.cliente};
  std::unique_ptr<finance::TdmBoleto> boleto_;
  testing_ui::MessageRecorder mensagens_;
};

TEST_F(BoletosNFeTest, CancelledChargeLeavesTheInstalmentDispensed) {
  for (const bool online : {true, false}) {
    SCOPED_TRACE(online ? "online" : "offline");
    // Each pass starts with an empty log, so the count below belongs to this pass alone.
    Conn().ExecSQL("DELETE FROM REPLICACAO");
    Dm().TermOnline = online;
    // The first pass leaves its row in the table, so the second needs another handle.
    const long long handle = online ? 501 : 502;
    const finance::TBoletoLinha linha = Parcela(handle, online ? "01" : "02");

    invoicing::manual::CancelarCobrancasRetiradas(Dm(), *boleto_, {linha});

    EXPECT_TRUE(mensagens_.Messages().empty());
    EXPECT_EQ("canceled", StatusNoProvedor(linha));
    EXPECT_EQ("canceled", Coluna(handle, "STATUS").AsString());
    EXPECT_EQ("E", Coluna(handle, "TIPO").AsString());
    EXPECT_DOUBLE_EQ(0, Coluna(handle, "SALDO").AsFloat());
    // Compared as day text, so a time of day in the column makes no difference.
    EXPECT_EQ(rtl::FormatDateTime("dd/mm/yyyy", rtl::TDateTime::Today()),
              rtl::FormatDateTime("dd/mm/yyyy", Coluna(handle, "DATA_DISPENSA").AsDateTime()));
    EXPECT_EQ(online ? 1 : 0, Replicacoes());
    if (online) {
      // The log names the key column in CAMPO_CHAVE and holds the key's value, 501, in DADOS. TIPO
      // here is the log's own column, unrelated to the instalment's TIPO.
      EXPECT_EQ("501", Conn().ExecScalar("SELECT DADOS FROM REPLICACAO WHERE TABELA = 'TNOTADUPLICATA' AND "
                                         "TIPO = 'I' AND CAMPO_CHAVE = 'HANDLE'").AsString());
    }
  }
  EXPECT_TRUE(provedor_.servidor.Problemas().empty());
}

TEST_F(BoletosNFeTest, EachFailureIsShownAndTheNextChargeStillGoes) {
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    const char* mensagem;
  };
  const std::vector<Caso> casos{
      {"cancellation refused",
       [&] {
         // The expected text is the fixed prefix followed by code, error and description of this
         // answer: 400, invalid_status, cobranca paga.
         provedor_.servidor.RecusarProxima(400, {{"code", 400}, {"error", "invalid_status"},
                                                 {"error_description", "cobranca paga"}});
       },
       "Erro ao Cancelar Cobrança 400 invalid_status cobranca paga"},
      {"provider out of reach", [&] { interrompido_.SemResposta = {"cancelCharge"}; },
       "Erro ao Cancelar Cobrança sem resposta do provedor"},
      {"query out of reach", [&] { interrompido_.SemResposta = {"detailCharge"}; },
       "Erro ao Consultar Cobrança sem resposta do provedor"},
  };
  // Two handles are used per case, 601 and 602 up to 605 and 606, because earlier rows stay in the
  // table.
  long long handle = 600;
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // The recorder keeps the messages of earlier cases, so only those from this position on are
    // judged.
    const std::size_t antes = mensagens_.Messages().size();
    // Lifts the former case's interruption before new charges are created; the case's own failure
    // is prepared only after both exist.
    interrompido_.SemResposta.clear();
    const finance::TBoletoLinha primeira = Parcela(++handle, "01"), segunda = Parcela(++handle, "02");
    caso.preparar();
    const bool soAPrimeira = interrompido_.SemResposta.empty();  // a refusal hits one request only

    EXPECT_NO_THROW(invoicing::manual::CancelarCobrancasRetiradas(Dm(), *boleto_, {primeira, segunda}));

    const std::vector<ui::MessageRequest> vistas(mensagens_.Messages().begin() + static_cast<long>(antes),
                                                 mensagens_.Messages().end());
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(vistas.empty());
    EXPECT_EQ(caso.mensagem, vistas.front().text);
    EXPECT_EQ("Erro", vistas.front().title);
    // Only the stored row is checked for the failures, not the charge's status at the provider.
    EXPECT_EQ("waiting", Coluna(primeira.HANDLE, "STATUS").AsString());  // stored as it was
    EXPECT_DOUBLE_EQ(150, Coluna(primeira.HANDLE, "SALDO").AsFloat());
    // After a refusal the second charge is cancelled and one message was shown. An unreachable
    // endpoint fails for both charges, so the second also stays "waiting" and there are two
    // messages, which shows that the first failure did not end the loop.
    EXPECT_EQ(soAPrimeira ? "canceled" : "waiting", Coluna(segunda.HANDLE, "STATUS").AsString());
    EXPECT_EQ(soAPrimeira ? 1u : 2u, vistas.size());
  }
}

}  // namespace
