#pragma once
// A closed pre-sale of the order desk on the note fixture's company: order 5
// of the SP consumer with a lubricant line (its own and a prorated
// discount), a service line, a cancelled line and a diesel line, the
// products' ICMS, PIS and COFINS, and the helpers that add the tenders,
// card slips and receivables the desk's closing writes, and send a note to
// the authority's stand-in.

#include <string>

#include "invoicing/EnvioNFe.h"
#include "invoicing/tests/NotaFixture.h"
#include "tests/sefaz/ServidorSefaz.h"

namespace invoicing_test {

class PedidoTest : public NotaTest {
protected:
  void SetUp() override {
    NotaTest::SetUp();
    Empresa({{"CSOSN", "102"}});
    NFE().Agora = [] { return rtl::TDateTime::EncodeDateTime(2024, 3, 15, 14, 41, 0); };
    Conn().ExecSQL("UPDATE PRODUTOS SET ICMS_ORIG = '0', ICMS_CST = '00', ICMS_ALIQ = 18, ICMS_MODBC = '3', "
                   "EAN = 'SEM GTIN' WHERE ID IN (10, 20)");
    // The lubricant pays PIS and COFINS on its value; the diesel is single-phase (04).
    Conn().ExecSQL("UPDATE PRODUTOS SET PIS_CST = '01', PIS_ALIQ = 1.65, COFINS_CST = '01', COFINS_ALIQ = 7.6 "
                   "WHERE ID = 10");
    Conn().ExecSQL("UPDATE PRODUTOS SET PIS_CST = '04', COFINS_CST = '04' WHERE ID = 20");
    Pedido(5, {{"DATA_PAG", rtl::TDateTime::EncodeDateTime(2024, 3, 15, 9, 0, 0)}});
    Linha(5, 1, kOleo, 2, 10, {{"DESCONTO", 1.0}, {"DESCONTO_RAT", 0.5}, {"TOTAL", 18.5}});
    Linha(5, 2, kOleo, 1, 50, {{"TIPO_PRODUTO", 3}, {"TOTAL", 50.0}});
    Linha(5, 3, kOleo, 1, 10, {{"CANCELADO", "S"}, {"TOTAL", 10.0}});
    Linha(5, 4, kDieselS10, 10, 6, {{"TOTAL", 60.0}});
  }
  void Pedido(long long id, TColunas extra = {}) {
    TColunas c = {{"ID", id}, {"TIPO_PEDIDO", "P"}, {"ID_CLIENTE", kConsumidorSP}, {"NOME", "FULANO DE TAL"},
                  {"DATA_CADASTRO", rtl::TDateTime::EncodeDateTime(2024, 3, 15, 8, 30, 0)}};
    for (auto& [k, v] : extra) c[k] = v;
    Inserir("QX_PEDIDO", c);
  }
  void Linha(long long id, int item, int produto, double qtd, double valor, TColunas extra) {
    TColunas c = {{"ID", id}, {"TIPO_PEDIDO", "P"}, {"ITEM", item}, {"ID_PRODUTO", produto}, {"QTD", qtd},
                  {"VALOR", valor}, {"UN", "UN"}, {"DESCRICAO", "PRODUTO " + std::to_string(produto)},
                  {"TIPO_PRODUTO", 1}};
    for (auto& [k, v] : extra) c[k] = v;
    Inserir("QX_PEDIDO_ITEM", c);
  }
  rtl::Variant Valor(const std::string& sql) { return Conn().ExecScalar(sql); }
  // A tender of order `id` as the desk's closing writes it.
  void Forma(long long id, int item, const char* descricao, double valor) {
    Inserir("QX_PEDIDO_FPG", {{"ID", id}, {"TIPO_PEDIDO", "P"}, {"ITEM", item}, {"DESCRICAO", descricao},
                              {"VALOR", valor}});
  }
  void Cartao(long long id, int slip, const char* bandeira, double valor) {
    Inserir("CF_BANDEIRAS_FPG", {{"ID", slip}, {"COO", id}, {"SERIAL", "P"}, {"ID_BANDEIRA", slip},
                                 {"NOME_BANDEIRA", bandeira}, {"VALOR", valor}});
  }
  // The receivable of a VALE line of order `id`, as the closing writes it.
  void Parcela(long long id, int handle, int item, rtl::TDateTime vencimento, double valor) {
    Inserir("TNOTADUPLICATA", {{"HANDLE", handle}, {"CNUMERO", std::to_string(item)}, {"DVENCIMENTO", vencimento},
                               {"NVALOR", valor}, {"SALDO", valor}, {"FK_CLIENTE", kConsumidorSP}, {"TIPO", "V"},
                               {"VALE", "PED." + std::to_string(id)}});
  }
  // Sends the note to the authority's stand-in, which checks it against the
  // official schema and its signature; the authorised XML.
  std::string Autorizada(int handle) {
    testing_sefaz::TServidorSefaz sefaz;
    nfe::TConfiguracoesNFe& conf = NFE().FiscNFe1.Configuracoes();
    conf.WebServices().Params = sefaz.Servicos("NFe_SP_H");
    conf.WebServices().AguardarConsultaRet = 0;
    NFE().AguardarConsultaRet = 0;  // also after a later load of the settings
    conf.WebServices().IntervaloTentativas(0);
    NFE().FiscNFe1.SSL().CaArquivo = testing_support::CadeiaTeste().ArquivoCaPem;
    const invoicing::TEnvioNota r = invoicing::TEnvioNFe(NFE(), Enviar()).EnviarNota(handle, false, false);
    EXPECT_EQ(r.Resultado, invoicing::TResultadoEnvio::Autorizada) << r.Mensagem;
    EXPECT_EQ(sefaz.RecusadosPeloSchema(), 0);
    return Conn().ExecScalar("SELECT XML_RETORNO FROM TNOTA WHERE HANDLE = :H", {{"H", handle}}).AsString();
  }
};

}  // namespace invoicing_test
