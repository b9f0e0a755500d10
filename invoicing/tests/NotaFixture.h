/*
 * Seeds one company and its registrations, builds the data modules over them, and gives tests
 * helpers that write note rows straight into the tables. SetUp inserts the rows first, then
 * creates the registrations, invoice and sending modules, each built on a reference to the one
 * before. A test usually calls Nota, then Item for each line, then Totais, because neither of the
 * first two writes the head totals. All helpers write through the connection of the base fixture,
 * so it must outlive the modules.
 */
#pragma once
// A company (SP, test certificate, homologation), its customers, carrier,
// products (lubricant oil, S10 diesel and gasoline with their ANP codes) and
// operation codes on a fresh database, with the master-data and invoice data
// modules, for the tests that build and send notes. Notes and items are
// inserted column by column, so that each case shows what it changes.

#include <map>
#include <memory>
#include <string>

#include "core/tests/DataModuleFixture.h"
#include "invoicing/dmEnviarNFE.h"
#include "invoicing/dmNFE.h"
#include "platform/db/Insert.h"
#include "registrations/dmCadastros.h"
#include "tests/TestSupport.h"
#include "tests/certificados/CertificadosTeste.h"

namespace invoicing_test {

using TColunas = std::map<std::string, rtl::Variant>;

inline rtl::Currency Cur(double v) { return rtl::Currency::FromDouble(v); }

// These values are the ids written to CLIENTES and PRODUTOS, and notes and items refer to them as
// foreign keys. PedidoTest also writes 10 and 20 as literals in its SQL, so renumbering a product
// here means changing those statements too.
enum Cliente { kConsumidorSP = 1, kEmpresaPR = 2, kConsumidorBA = 3, kTransportadora = 4, kEmpresaIsenta = 5 };
enum Produto { kOleo = 10, kDieselS10 = 20, kGasolina = 30 };

class NotaTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    SemearEmpresa();
    SemearCadastros();
    cad_ = std::make_unique<registrations::TdmCadastros>(Dm());
    cad_->DataModuleCreate();
    nfe_ = std::make_unique<invoicing::TdmNFE>(Dm(), *cad_);
    nfe_->DataModuleCreate();
    enviar_ = std::make_unique<invoicing::TdmEnviarNFE>(*nfe_);
    // The sending module's clock is pinned, so results do not depend on the day of the run. Notes
    // default to an emission at 10:20:30 of the same day, which is 3 h 39 min 30 s before this
    // time.
    enviar_->Agora = [] { return rtl::TDateTime::EncodeDateTime(2024, 3, 15, 14, 0, 0); };
  }
  // Releases the modules in reverse order of creation, since each holds on to the one before, and
  // only then lets the base fixture close down. Resetting a pointer that SetUp never filled does
  // nothing.
  void TearDown() override {
    enviar_.reset();
    nfe_.reset();
    cad_.reset();
    DataModuleTest::TearDown();
  }

  // The accessors dereference the pointers, so they are valid only between SetUp and TearDown.
  registrations::TdmCadastros& Cad() { return *cad_; }
  invoicing::TdmNFE& NFE() { return *nfe_; }
  invoicing::TdmEnviarNFE& Enviar() { return *enviar_; }

  void Inserir(const std::string& tabela, const TColunas& colunas) {
    db::InsertRow(Conn(), tabela, db::TParamValues(colunas.begin(), colunas.end()));
  }
  // Changes the company record and loads the settings again.
  void Empresa(const TColunas& colunas) {
    // The column name is joined into the SQL because an identifier cannot be a bound parameter;
    // the value is bound. There is no WHERE, which relies on CONTRIBUINTE holding a single row.
    for (const auto& [coluna, valor] : colunas)
      Conn().ExecSQL("UPDATE CONTRIBUINTE SET " + coluna + " = :V", {{"V", valor}});
    // The dataset is reopened before LerConfiguracao, so that the settings are read over the
    // changed row.
    Cad().Contribuinte.Close();
    Cad().Contribuinte.Open();
    NFE().LerConfiguracao();
  }

  // An outbound note in cash of one item's value, numbered, to a customer;
  // the columns given replace the defaults.
  void Nota(int handle, int cliente, TColunas colunas = {}) {
    // The number follows the handle: note 1 gets NUMERONF 101. Passing a null Variant for a column
    // overrides its default, which is how NotaSefazTest leaves its note without a number.
    TColunas c = {{"HANDLE", handle}, {"CTIPONFE", "1"}, {"NUMERONF", 100 + handle}, {"NSERIE", "1"},
                  {"FK_CLIENTE", cliente}, {"DDATAEMIT", rtl::TDateTime::EncodeDateTime(2024, 3, 15, 10, 20, 30)},
                  {"DDATAENTSAIDA", rtl::TDateTime::EncodeDate(2024, 3, 15)}, {"NINDFORMAPAGAMENTO", 1},
                  {"CFINALIDADEEMISSAO", "1"}, {"CTIPOIMPRESSAO", "1"}, {"CMODFRETE", "9"},
                  {"ID_CONTRIBUINTE", 1}};
    // Assignment through c[k] replaces a default or adds a column that has none; insert() would
    // keep the default.
    for (auto& [k, v] : colunas) c[k] = v;
    Inserir("TNOTA", c);
  }
  // An item of the lubricant under CST 00 at 18 %, PIS and COFINS by rate.
  void Item(int handle, int nota, TColunas colunas = {}) {
    TColunas c = {{"HANDLE", handle}, {"TNOTA", nota}, {"NORDEMITEM", handle % 100}, {"FK_PRODUTO", kOleo},
                  {"CDESCRICAOPRODUTO", "OLEO LUBRIFICANTE 1L"}, {"NCODEAN", "SEM GTIN"}, {"CEANTRIB", "SEM GTIN"},
                  {"NCODNCM", "27101932"}, {"CCFOP", "5102"}, {"CUNIDADECOMERCIAL", "UN"},
                  {"NQTDECOMERCIALIZADA", 2.0}, {"NVLRUNITCOMERCIALIZACAO", 10.5}, {"NVLRBRUTOPRODUTO", 21.0},
                  {"CUNIDADETRIBUTAVEL", "UN"}, {"NQTDETRIBUTAVEL", 2.0}, {"NVLRUNITTRIBUTAVEL", 10.5},
                  {"CICMS_ORIG", "0"}, {"CICMS_CST", "00"}, {"CICMS_MODBC", "3"}, {"NICMS_VBC", 21.0},
                  {"NICMS_PICMS", 18.0}, {"NICMS_VLRICMS", 3.78}, {"CCSOSN", "102"}, {"CPIS_CST", "01"},
                  {"NPIS_VLRBC", 21.0}, {"NPIS_PPIS", 1.65}, {"NPIS_VPIS", 0.35}, {"CCOFINS_CST", "01"},
                  {"NCOFINS_VLRBC", 21.0}, {"NCOFINS_PCOFINS", 7.6}, {"NCOFINS_VLRCOFINS", 1.60}};
    for (auto& [k, v] : colunas) c[k] = v;
    Inserir("TNOTAITEM", c);
  }
  // The head totals of a note of `itens` lubricant items as Item writes them.
  void Totais(int nota, int itens, TColunas extra = {}) {
    // Multiplies the rounded amounts of one item, so the head equals the sum of the lines: two
    // items give PIS 0.70, where rounding 2 x 0.3465 would give 0.69.
    TColunas c = {{"NTVBCICMS", 21.0 * itens}, {"NTVICMS", 3.78 * itens}, {"NTVPROD_SERV", 21.0 * itens},
                  {"NTVPIS", 0.35 * itens}, {"NTVCOFINS", 1.60 * itens}, {"NTVNF", 21.0 * itens}};
    for (auto& [k, v] : extra) c[k] = v;
    // The note must already be inserted, as an UPDATE on an unknown handle changes no row and
    // raises no error.
    for (const auto& [coluna, valor] : c)
      Conn().ExecSQL("UPDATE TNOTA SET " + coluna + " = :V WHERE HANDLE = :H", {{"V", valor}, {"H", nota}});
  }

private:
  void SemearEmpresa() {
    // CNPJ, file path and password come from the same test chain, which keeps the company's CNPJ
    // in step with its certificate.
    const testing_support::TCadeiaTeste& cert = testing_support::CadeiaTeste();
    Inserir("CONTRIBUINTE",
            {{"RAZAOSOCIAL", "EMPRESA TESTE LTDA"}, {"NOMEFANTASIA", "POSTO TESTE"}, {"CNPJ", cert.CNPJ},
             {"IE", "110042490114"}, {"ENDERECO", "AV PAULISTA"}, {"NUMERO", "1000"}, {"BAIRRO", "BELA VISTA"},
             {"CODMUN", 3550308}, {"CIDADE", "SAO PAULO"}, {"UF", "SP"}, {"CEP", "01310-100"},
             {"FONE1", "1133334444"}, {"REGIME", 3}, {"RAMO", 2}, {"SERIE_NFE", "1"}, {"OBSFISCO", ""},
             {"CERTIFICADO_CAMINHO", cert.ArquivoPfx}, {"CERTIFICADO_SENHA", cert.Senha},
             {"CERTIFICADO_TIPO_EMISSAO", 1}, {"CERTIFICADO_FORMAEMISSAO", 0}, {"CERTIFICADO_MODELODF", 0},
             {"CERTIFICADO_VERSAODF", 3}, {"CERTIFICADO_AMBIENTE", 1},
             {"CERTIFICADO_PATHSCHEMA", testing_support::NfeSchemasDir().string()}});
  }
  void SemearCadastros() {
    // std::pair's deduction turns the literals into const char*, so texts of different lengths
    // still give one element type, as the braced list needs.
    for (const auto& [cfop, texto] : {std::pair{5102, "VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS"},
                                      std::pair{6102, "VENDA DE MERCADORIA A OUTRO ESTADO"},
                                      std::pair{5656, "VENDA DE COMBUSTIVEL AO CONSUMIDOR"},
                                      std::pair{5929, "LANCAMENTO RELATIVO A CUPOM FISCAL"}})
      Inserir("TCFOP", {{"CFOP", cfop}, {"CDESCRICAO", texto}, {"BATIVO", 1}});
    // Address, postcode and e-mail are the same for everyone; only the arguments vary. Inside the
    // lambda, `pessoa` is the parameter, not the lambda itself.
    const auto pessoa = [&](int id, int tipo, const char* pessoa, const char* doc, const char* nome, const char* ie,
                            const char* isento, const char* uf, int mun, const char* cidade) {
      Inserir("CLIENTES", {{"ID", id}, {"TIPO_CAD", tipo}, {"PESSOA", pessoa}, {"CPF_CNPJ", doc},
                           {"RAZAOSOCIAL", nome}, {"IE", ie}, {"ISENTO_IE", isento}, {"UF", uf}, {"CODMUN", mun},
                           {"CIDADE", cidade}, {"ENDERECO", "RUA A"}, {"NUMERO", "10"}, {"BAIRRO", "CENTRO"},
                           {"CEP", "01001000"}, {"EMAIL", "contato@exemplo.com.br"}});
    };
    pessoa(kConsumidorSP, 1, "F", "52998224725", "FULANO DE TAL", "", "S", "SP", 3550308, "SAO PAULO");
    // This company, the carrier and the exempt company share one CNPJ, so a search by CPF_CNPJ
    // matches three rows; use the id to pick one.
    pessoa(kEmpresaPR, 1, "J", "11444777000161", "TRANSPORTES PR LTDA", "9012345678", "N", "PR", 4106902, "CURITIBA");
    pessoa(kConsumidorBA, 1, "F", "39053344705", "CICLANO DA BAHIA", "", "S", "BA", 2927408, "SALVADOR");
    pessoa(kTransportadora, 3, "J", "11444777000161", "TRANSPORTADORA TESTE", "110042490114", "N", "SP", 3550308,
           "SAO PAULO");
    // Exempt with the word ISENTO in IE, whereas the two consumers carry the same flag with an
    // empty IE.
    pessoa(kEmpresaIsenta, 1, "J", "11444777000161", "ASSOCIACAO ISENTA", "ISENTO", "S", "SP", 3550308, "SAO PAULO");
    // Tax columns are not filled here; a test that needs them on the product sets them itself, as
    // PedidoTest does.
    const auto produto = [&](int id, const char* descricao, const char* ncm, const char* anp) {
      Inserir("PRODUTOS", {{"ID", id}, {"DESCRICAO", descricao}, {"REFERENCIA", "REF" + std::to_string(id)},
                           {"NCM", ncm}, {"UNIDADE", "UN"}, {"ESTOQUE", 100.0}, {"CODANP", anp}, {"UF_ANP", "SP"}});
    };
    produto(kOleo, "OLEO LUBRIFICANTE 1L", "27101932", "");
    produto(kDieselS10, "OLEO DIESEL S10", "27101921", "820101012");
    produto(kGasolina, "GASOLINA COMUM", "27101259", "320102001");
    // Only the diesel's ANP code gets a row, so the gasoline has a code with no match in this
    // table.
    Inserir("COD_ANP_MONO", {{"COD", "820101012"}, {"PRODUTO", "OLEO DIESEL B S10"}, {"ICMS", 1.0635}});
  }

  // Declared in order of creation, so that destruction without TearDown would also run from the
  // dependent module back.
  std::unique_ptr<registrations::TdmCadastros> cad_;
  std::unique_ptr<invoicing::TdmNFE> nfe_;
  std::unique_ptr<invoicing::TdmEnviarNFE> enviar_;
};

}  // namespace invoicing_test
