// The boleto operations: the requests they send to the provider's stand-in.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/tests/DataModuleFixture.h"
#include "finance/provider/RespostaProvedor.h"
#include "finance/provider/dmBoleto.h"
#include "finance/tests/ProvedorFixture.h"
#include "platform/rtl/Format.h"

namespace {

using nlohmann::json;

class dmBoletoTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    // The e-mail is in mixed case because the request must carry it in lower case, while the CPF
    // must go out with its dots and dash.
    Conn().ExecSQL(
        "INSERT INTO CLIENTES (ID, TIPO_CAD, PESSOA, RAZAOSOCIAL, CPF_CNPJ, EMAIL, FONE1, ENDERECO, NUMERO, BAIRRO, "
        "CEP, CIDADE, COMPLEMENTO, UF) VALUES (40, 1, 'F', 'MARIA DA SILVA', '123.456.789-09', 'Maria@Exemplo.COM', "
        "'41999990000', 'RUA DAS FLORES', '12', 'CENTRO', '80010-000', 'CURITIBA', 'APTO 3', 'PR')");
    Conn().ExecSQL(
        "INSERT INTO CLIENTES (ID, TIPO_CAD, PESSOA, RAZAOSOCIAL, CPF_CNPJ, EMAIL, FONE1) VALUES "
        "(41, 1, 'J', 'TRANSPORTES X LTDA', '11.444.777/0001-61', 'FINANCEIRO@TX.COM.BR', '4133334444')");
    Conn().ExecSQL("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL) VALUES (42, 1, 'SEM PESSOA')");
    // Connecting comes before provedor.cliente is dereferenced to build the boleto module.
    provedor.Conectar();
    boleto = std::make_unique<finance::TdmBoleto>(Dm(), *provedor.cliente);
  }

  // Parsing throws on an empty body, so this is for use right after an operation that sends one,
  // not after a query by GET.
  json UltimoCorpo() { return json::parse(provedor.servidor.Requisicoes().back().Corpo); }
  // Today comes from the data module the operations run on, so the expected item name uses that
  // same date.
  std::string Hoje() { return rtl::DateToStr(Dm().sqlDataHojedata().AsDateTime()); }

  // Declared before boleto and so destroyed after it: the client that boleto was built on outlives
  // it.
  finance_test::TProvedorTeste provedor;
  std::unique_ptr<finance::TdmBoleto> boleto;
};

TEST_F(dmBoletoTest, APersonsChargeCarriesNameCpfAndTheAmountInCents) {
  const auto resposta =
      finance::LerRespostaProvedor(boleto->GerarCobranca(40, "05/03/2025", "01", rtl::Currency::FromDouble(10.5)));
  ASSERT_TRUE(resposta.Aceita) << resposta.MensagemRecusa("");
  EXPECT_TRUE(provedor.servidor.Problemas().empty());
  // The body is compared as text, which pins the order of the members as well as their values. The
  // date changes from day first to ISO, 05/03/2025 to 2025-03-05, and 10.50 becomes 1050 cents.
  const std::string esperado =
      R"({"items":[{"name":"Parcela 01 da venda no dia )" + Hoje() +
      R"(","value":1050,"amount":1}],"payment":{"banking_billet":{"customer":{"name":"MARIA DA SILVA",)"
      R"("cpf":"123.456.789-09","email":"maria@exemplo.com","phone_number":"41999990000","address":{)"
      R"("street":"RUA DAS FLORES","number":"12","neighborhood":"CENTRO","zipcode":"80010-000","city":"CURITIBA",)"
      R"("complement":"APTO 3","state":"PR"}},"expire_at":"2025-03-05"}}})";
  EXPECT_EQ(provedor.servidor.Requisicoes().back().Corpo, esperado);
  // Looks the charge up on the server by the number the reply gave, to check what was recorded and
  // not only what was sent.
  const auto cobranca = provedor.servidor.Cobranca(resposta.Dados["charge_id"].get<long long>());
  ASSERT_TRUE(cobranca);
  EXPECT_EQ(cobranca->ValorCentavos, 1050);
  EXPECT_EQ(resposta.TextoDados("status"), "waiting");
}

TEST_F(dmBoletoTest, AFirmsChargeCarriesOnlyTheJuridicalPerson) {
  ASSERT_TRUE(finance::LerRespostaProvedor(boleto->GerarCobranca(41, "31/12/2025", "02", rtl::Currency::FromDouble(0.29))).Aceita);
  const json corpo = UltimoCorpo();
  const json& cliente = corpo["payment"]["banking_billet"]["customer"];
  // The members must be missing, not empty. contains() is the way to ask, since operator[] on a
  // const json requires the key to exist.
  EXPECT_FALSE(cliente.contains("name"));
  EXPECT_FALSE(cliente.contains("cpf"));
  EXPECT_EQ(cliente["juridical_person"], json({{"corporate_name", "TRANSPORTES X LTDA"}, {"cnpj", "11.444.777/0001-61"}}));
  EXPECT_EQ(cliente["email"], "financeiro@tx.com.br");
  // 0.29 * 100 is slightly under 29 in binary floating point, so cutting the fraction instead of
  // rounding would give 28.
  EXPECT_EQ(corpo["items"][0]["value"], 29);
  EXPECT_TRUE(provedor.servidor.Problemas().empty());
}

TEST_F(dmBoletoTest, AmountsGoInWholeCentsRounded) {
  struct Caso {
    double valor;
    long long centavos;
  };
  // The cases sit on both sides of the rounding: 33.3333 goes down to 3333, the half in 33.335
  // goes up to 3334, and 1234.567 gives 123457.
  for (const Caso& c : {Caso{0.29, 29}, Caso{10.5, 1050}, Caso{33.3333, 3333}, Caso{33.335, 3334}, Caso{100, 10000},
                        Caso{1234.567, 123457}})
    EXPECT_EQ(finance::Centavos(rtl::Currency::FromDouble(c.valor)), c.centavos) << c.valor;
}

TEST_F(dmBoletoTest, ACustomerWithoutRowOrWithABadDateNeverBecomesACharge) {
  // 31 February has the right shape but is no date, so the check has to go beyond the format.
  EXPECT_THROW(boleto->GerarCobranca(40, "31/02/2025", "01", rtl::Currency::FromInt(10)), std::invalid_argument);
  EXPECT_THROW(boleto->AtualizaVencimento("1001", "amanhã"), std::invalid_argument);
  // Counted after the two rejected dates, so the difference below belongs to the unknown customer
  // alone.
  const auto pedidos = provedor.servidor.Requisicoes().size();
  // An unknown customer sends empty members, and the provider refuses them.
  const auto recusa =
      finance::LerRespostaProvedor(boleto->GerarCobranca(999, "10/03/2025", "01", rtl::Currency::FromInt(10)));
  EXPECT_FALSE(recusa.Aceita);
  // Exactly one more request: the charge does reach the provider, and the refusal is the
  // provider's.
  EXPECT_EQ(provedor.servidor.Requisicoes().size(), pedidos + 1);
  // A customer whose PESSOA is empty counts as a person.
  boleto->GerarCobranca(42, "10/03/2025", "01", rtl::Currency::FromInt(10));
  // Customer 42 has no CPF_CNPJ either, so the member is present even without a value to put in
  // it.
  EXPECT_TRUE(UltimoCorpo()["payment"]["banking_billet"]["customer"].contains("cpf"));
}

TEST_F(dmBoletoTest, TheChargeOperationsReachTheirRoutesWithTheirBodies) {
  const auto criada =
      finance::LerRespostaProvedor(boleto->GerarCobranca(40, "10/03/2025", "01", rtl::Currency::FromInt(25)));
  // The number the provider gave becomes part of the routes checked at the end.
  const std::string id = std::to_string(criada.Dados["charge_id"].get<long long>());

  EXPECT_TRUE(finance::LerRespostaProvedor(boleto->AtualizaVencimento(id, "20/03/2025")).Aceita);
  EXPECT_EQ(provedor.servidor.Requisicoes().back().Corpo, R"({"expire_at":"2025-03-20"})");
  EXPECT_EQ(provedor.servidor.Cobranca(std::stoll(id))->Vencimento, "2025-03-20");

  // The charge number selects the route and the customer code the address: 40 gives Maria's
  // e-mail, again in lower case.
  EXPECT_TRUE(finance::LerRespostaProvedor(boleto->ReenviaCobranca(id, 40)).Aceita);
  EXPECT_EQ(provedor.servidor.Requisicoes().back().Corpo, R"({"email":"maria@exemplo.com"})");

  const auto detalhe = finance::LerRespostaProvedor(boleto->ConsultaCobranca(id));
  EXPECT_EQ(detalhe.TextoDados("status"), "waiting");
  EXPECT_TRUE(provedor.servidor.Requisicoes().back().Corpo.empty());

  // The cancellation must come before the settlement attempt, because the refusal tested below
  // depends on the charge being cancelled.
  EXPECT_TRUE(finance::LerRespostaProvedor(boleto->CancelarCobranca(id)).Aceita);
  EXPECT_EQ(finance::LerRespostaProvedor(boleto->ConsultaCobranca(id)).TextoDados("status"), "canceled");
  // A cancelled charge cannot be settled: the provider's refusal comes back.
  const auto quitacao = finance::LerRespostaProvedor(boleto->QuitarManual(id));
  EXPECT_FALSE(quitacao.Aceita);
  EXPECT_EQ(quitacao.Erro, "settle_error");

  std::vector<std::string> rotas;
  for (const auto& r : provedor.servidor.Requisicoes()) rotas.push_back(r.Metodo + " " + r.Caminho);
  // The order counts as well as the routes. The authorization appears once at the head, so the
  // seven operations after it share one login.
  const std::vector<std::string> esperadas = {"POST /v1/authorize",
                                              "POST /v1/charge/one-step",
                                              "PUT /v1/charge/" + id + "/billet",
                                              "POST /v1/charge/" + id + "/billet/resend",
                                              "GET /v1/charge/" + id,
                                              "PUT /v1/charge/" + id + "/cancel",
                                              "GET /v1/charge/" + id,
                                              "PUT /v1/charge/" + id + "/settle"};
  EXPECT_EQ(rotas, esperadas);
  EXPECT_TRUE(provedor.servidor.Problemas().empty());
  // One name=value pair closed by a CRLF.
  EXPECT_EQ(finance::ParametrosCobranca("123"), "id=123\r\n");
}

}  // namespace
