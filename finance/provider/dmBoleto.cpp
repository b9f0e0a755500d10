/*
 * Turns the receivables screen's actions into requests to the payment provider. Customer data
 * comes through LerCliente, which leaves the row open in the shared query dm_.sqltemp; the methods
 * that use it copy what they need and close it before the request goes out. Amounts pass through
 * Centavos and due dates through DataProvedor, so a date that cannot be read raises before
 * anything is sent. The constructor also gives the boleto list a calculated column with the status
 * wording.
 */
#include "finance/provider/dmBoleto.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/ProvedorBoleto.h"
#include "core/dm.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace finance {

// Starts null; constructing a TdmBoleto does not set it.
TdmBoleto* dmBoleto = nullptr;

namespace {

using ordered_json = nlohmann::ordered_json;

// dd/mm/yyyy as the provider's yyyy-mm-dd.
std::string DataProvedor(const std::string& data) {
  rtl::TDateTime valor;
  if (!rtl::TryStrToDate(rtl::Trim(data), valor)) throw std::invalid_argument("'" + data + "' não é uma data válida");
  return valor.ToIsoDate();
}

}  // namespace

std::string ParametrosCobranca(const std::string& id) { return "id=" + id + "\r\n"; }

// After Round(2) the scaled integer is a multiple of Scale / 100, so the integer division drops
// nothing: 12.345 becomes 12.35 and then 1235.
long long Centavos(rtl::Currency valor) { return valor.Round(2).Scaled() / (rtl::Currency::Scale / 100); }

std::string SituacaoCobranca(const std::string& status) {
  static const std::pair<const char*, const char*> kSituacoes[] = {
      {"new", "Nova"},           {"waiting", "Aguardando pagamento"}, {"link", "Link de pagamento"},
      {"paid", "Paga"},          {"settled", "Baixada manualmente"},  {"unpaid", "Não paga"},
      {"refunded", "Devolvida"}, {"contested", "Contestada"},          {"canceled", "Cancelada"},
      {"expired", "Expirada"}};
  for (const auto& [palavra, situacao] : kSituacoes)
    if (status == palavra) return situacao;
  return status;
}

// The queries take the parameter dm, not dm_: members are initialised in declaration order, and
// dm_ is declared after them.
TdmBoleto::TdmBoleto(core::Tdm& dm, core::IProvedorBoleto& provedor)
    : SqlValesCR(dm.RESTDataBase, "SqlValesCR"),
      SqlBoletosCR(dm.RESTDataBase, "SqlBoletosCR"),
      sqlBoletoE(dm.RESTDataBase, "sqlBoletoE"),
      dm_(dm),
      provedor_(provedor) {
  SqlBoletosCR.AddCalcField("SITUACAO", db::TFieldType::String, 40);
  SqlBoletosCR.OnCalcFields = [](db::TDataSet& ds) {
    ds.FieldByName("SITUACAO").SetAsString(SituacaoCobranca(ds.FieldByName("STATUS").AsString()));
  };
}

// Whatever sqltemp held before is lost. On return it stands open on the customer's row, or empty
// for an unknown id, and the caller closes it.
void TdmBoleto::LerCliente(int ID) {
  db::TQuery& cliente = dm_.sqltemp;
  cliente.Close();
  cliente.SetSQL("SELECT * FROM CLIENTES WHERE ID = :ID");
  cliente.ParamByName("ID").SetAsInteger(ID);
  cliente.Open();
}

std::string TdmBoleto::CorpoCobranca(int ID, const std::string& Data, const std::string& Item, rtl::Currency Preco) {
  // Converted before the customer is read, so a bad date raises while sqltemp is still untouched.
  const std::string vencimento = DataProvedor(Data);
  LerCliente(ID);
  const db::TQuery& c = dm_.sqltemp;
  // A customer id without a row gives empty members; the provider refuses it.
  const auto campo = [&c](const char* nome) { return c.IsEmpty() ? std::string() : c.FieldByName(nome).AsString(); };

  ordered_json item;
  item["name"] = "Parcela " + Item + " da venda no dia " + rtl::DateToStr(dm_.sqlDataHojedata().AsDateTime());
  item["value"] = Centavos(Preco);
  item["amount"] = 1;

  ordered_json endereco;
  endereco["street"] = campo("ENDERECO");
  endereco["number"] = campo("NUMERO");
  endereco["neighborhood"] = campo("BAIRRO");
  endereco["zipcode"] = campo("CEP");
  endereco["city"] = campo("CIDADE");
  endereco["complement"] = campo("COMPLEMENTO");
  endereco["state"] = campo("UF");

  // Only PESSOA "J" counts as a company; any other value, or a missing customer, takes the branch
  // for a person. A company's name and CNPJ go into juridical_person after the address, a person's
  // name and CPF at the top of the customer object.
  const bool empresa = campo("PESSOA") == "J";
  ordered_json cliente;
  if (!empresa) {
    cliente["name"] = campo("RAZAOSOCIAL");
    cliente["cpf"] = campo("CPF_CNPJ");
  }
  cliente["email"] = rtl::LowerCase(campo("EMAIL"));
  cliente["phone_number"] = campo("FONE1");
  cliente["address"] = endereco;
  if (empresa) {
    ordered_json juridica;
    juridica["corporate_name"] = campo("RAZAOSOCIAL");
    juridica["cnpj"] = campo("CPF_CNPJ");
    cliente["juridical_person"] = juridica;
  }
  // campo reads from the open query at each call, so the close has to follow its last use.
  dm_.sqltemp.Close();

  ordered_json boleto;
  boleto["customer"] = cliente;
  boleto["expire_at"] = vencimento;
  ordered_json corpo;
  // array() states outright that this is a list of one item, instead of leaving the meaning of the
  // braces to the JSON library.
  corpo["items"] = ordered_json::array({item});
  corpo["payment"]["banking_billet"] = boleto;
  return corpo.dump();
}

std::string TdmBoleto::GerarCobranca(int ID, const std::string& Data, const std::string& Item, rtl::Currency Preco) {
  return provedor_.GerenciaNetRequest("payOneStep", {}, CorpoCobranca(ID, Data, Item, Preco));
}

std::string TdmBoleto::ConsultaCobranca(const std::string& ID) {
  return provedor_.GerenciaNetRequest("detailCharge", ParametrosCobranca(ID), {});
}

std::string TdmBoleto::CancelarCobranca(const std::string& ID) {
  return provedor_.GerenciaNetRequest("cancelCharge", ParametrosCobranca(ID), {});
}

std::string TdmBoleto::QuitarManual(const std::string& ID) {
  return provedor_.GerenciaNetRequest("settleCharge", ParametrosCobranca(ID), {});
}

std::string TdmBoleto::ReenviaCobranca(const std::string& ID, int ID_CLIENTE) {
  // An unknown customer gives an empty e-mail, and the request is still sent.
  LerCliente(ID_CLIENTE);
  ordered_json corpo;
  corpo["email"] = dm_.sqltemp.IsEmpty() ? std::string() : rtl::LowerCase(dm_.sqltemp.FieldByName("EMAIL").AsString());
  dm_.sqltemp.Close();
  return provedor_.GerenciaNetRequest("resendBillet", ParametrosCobranca(ID), corpo.dump());
}

std::string TdmBoleto::AtualizaVencimento(const std::string& ID, const std::string& Data) {
  ordered_json corpo;
  corpo["expire_at"] = DataProvedor(Data);
  return provedor_.GerenciaNetRequest("updateBillet", ParametrosCobranca(ID), corpo.dump());
}

}  // namespace finance
