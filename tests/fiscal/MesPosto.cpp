/*
 * Fills a database with one month of a fuel station's fiscal data: registers, tanks and pumps,
 * notes, coupons, the fuel book and month-end stock. Each public seeding function first sets the
 * shared month, then passes a Semeador to functions that build column lists and insert them row by
 * row. Dates written for March 2024 go through Dia or Hora, which read that shared month, so it
 * has to be set before the first row. Rows of another company, of neighbouring months and of
 * cancelled or refused documents lie among the valid ones, and the amounts are tied together
 * across tables.
 */
#include "tests/fiscal/MesPosto.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Insert.h"
#include "platform/rtl/Format.h"

namespace testing_fiscal {
namespace {

using rtl::TDateTime;
using rtl::Variant;
using Colunas = std::vector<std::pair<std::string, Variant>>;

// Inserts one row per call, so the seeding functions read as lists of table and columns. It holds
// only a reference, so the connection has to outlive it.
class Semeador {
public:
  explicit Semeador(db::TConnection& conn) : conn_(conn) {}

  // Names and parameters are filled in the same pass, which keeps each column name paired with its
  // parameter. A column left out of the list is not mentioned in the INSERT at all.
  void operator()(const std::string& tabela, Colunas colunas) {
    std::vector<std::string> nomes;
    db::TParams params;
    for (const auto& [coluna, valor] : colunas) {
      nomes.push_back(coluna);
      // A day without a time goes in as a date, as the program's screens
      // write DATE columns.
      const auto* data = valor.Get<TDateTime>();
      // Get yields null for a value that is no TDateTime. Dia(3, 1) goes in as a date, while
      // Hora(3, 1, 6) keeps its time and takes the other branch.
      if (data != nullptr && data->TimeOnly().IsZero()) params.Add(coluna).SetAsDate(*data);
      else params.Add(coluna).SetValue(valor);
    }
    conn_.ExecSQL(db::InsertSql(tabela, nomes), params);
  }

private:
  db::TConnection& conn_;
};

// The month being seeded; the rows are written as of March 2024 (February
// the month before, April the one after) and moved to it.
TMes mesSemeado;

// Maps a day of the written calendar to the seeded one. The month is shifted by its distance from
// March: with January 2025 seeded, month 2 gives 1 + (2 - 3) = 0, which wraps to December 2024.
TDateTime Dia(int mes, int dia) {
  int ano = mesSemeado.ano, m = mesSemeado.mes + (mes - 3);
  if (m < 1) m += 12, --ano;
  // With December seeded, month 4 gives 13, which becomes January of the next year.
  if (m > 12) m -= 12, ++ano;
  // The last days of a month stay as far from its end.
  const int desdeOFim = rtl::DaysInMonth(2024, mes) - dia;
  // Days up to 28 exist in every month and stay as they are. Later ones count back from the end:
  // March 31 is 0 days from it and becomes April 30, March 30 is 1 day from it and becomes April
  // 29.
  if (dia > 28) dia = rtl::DaysInMonth(ano, m) - desdeOFim;
  return TDateTime::EncodeDate(ano, m, dia);
}
TDateTime Hora(int mes, int dia, int hora) {
  // Goes through Dia first, so a timed row falls on the same shifted day as an untimed one.
  const TDateTime d = Dia(mes, dia);
  return TDateTime::EncodeDateTime(d.Year(), d.Month(), d.Day(), hora, 0, 0);
}
// The year and month of an access key (AAMM) of a day of the seeded month.
std::string AnoMes(int mes) { return rtl::FormatDateTime("yymm", Dia(mes, 1)); }
// An access key of 44 digits that ends in the document's number.
std::string Chave(const std::string& prefixo, int numero) {
  // Zeros fill the middle: a prefix of 10 characters and the number 101 leave 44 - 10 - 3 = 31
  // zeros. Prefix and number together must not pass 44 characters, because the subtraction is
  // unsigned.
  std::string n = std::to_string(numero);
  return prefixo + std::string(44 - prefixo.size() - n.size(), '0') + n;
}

// Inserts the companies, parties, products, accounts and card brands whose ids the later rows use.
void Cadastros(Semeador& s) {
  using namespace mes_posto;
  s("CONTRIBUINTE", {{"ID", kEmpresa}, {"RAZAOSOCIAL", kRazaoSocial}, {"NOMEFANTASIA", "Posto Trumo"},
                     {"CNPJ", "11.222.333/0001-81"}, {"IE", "90123456-63"}, {"IM", "12.345-6"}, {"UF", "PR"},
                     {"CODMUN", 4106902}, {"CIDADE", "Curitiba"}, {"CEP", "80.010-000"},
                     {"ENDERECO", "Rua XV de Novembro"}, {"NUMERO", "100"}, {"COMPLEMENTO", "Loja 1"},
                     {"BAIRRO", "Centro"}, {"FONE1", "(41) 3333-4444"}, {"FONE2", "(41) 3333-5555"},
                     {"EMAIL", "Fiscal@PostoTrumo.com.br"}, {"RAMO", 2}, {"REGIME", 3}});
  s("CONTRIBUINTE", {{"ID", kOutraEmpresa}, {"RAZAOSOCIAL", "Mercado Vizinho Ltda"}, {"CNPJ", "22.333.444/0001-81"},
                     {"UF", "PR"}, {"CODMUN", 4106902}, {"RAMO", 1}});
  s("CONTABILISTA", {{"CODIGO", 1}, {"NOME", "Maria Contadora"}, {"CPF", "123.456.789-09"}, {"CRC", "PR-012345/O-6"},
                     {"CEP", "80.020-000"}, {"ENDERECO", "Rua das Flores"}, {"NUMERO", "20"}, {"BAIRRO", "Centro"},
                     {"UF", "PR"}, {"COD_MUNICIPIO", 4106902}, {"FONE1", "(41) 3222-1111"},
                     {"EMAIL", "Maria@Contabil.com.br"}});

  // TIPO_CAD is 1 for the parties of outgoing notes and 2 for those of incoming notes and the card
  // administrator. The street number is derived from the id, so client 6 lives at 60.
  auto cliente = [&](int id, int tipo, const char* pessoa, const char* nome, const char* doc, const char* ie,
                     const char* isento) {
    s("CLIENTES", {{"ID", id}, {"TIPO_CAD", tipo}, {"PESSOA", pessoa}, {"RAZAOSOCIAL", nome}, {"CPF_CNPJ", doc},
                   {"IE", ie}, {"ISENTO_IE", isento}, {"UF", "PR"}, {"CODMUN", 4106902}, {"CIDADE", "Curitiba"},
                   {"ENDERECO", "Avenida Brasil"}, {"NUMERO", std::to_string(id * 10)}, {"BAIRRO", "Rebouças"},
                   {"CEP", "80.220-000"}, {"ID_CONTRIBUINTE", kEmpresa}});
  };
  cliente(kDistribuidora, 2, "J", "Distribuidora Combustíveis Sul Ltda", "33.444.555/0001-81", "10112233-69", "N");
  cliente(kAtacado, 2, "J", "Atacado Conveniência Ltda", "44.555.666/0001-81", "ISENTO", "S");
  cliente(kClienteEmpresa, 1, "J", "Transportes Rápido Ltda", "55.666.777/0001-81", "99887766-00", "N");
  cliente(kClientePessoa, 1, "F", "João da Silva", "529.982.247-25", "", "N");
  cliente(kAdministradora, 2, "J", "Administradora de Cartões S.A.", "66.777.888/0001-81", "", "S");
  // Clients 6 to 10 each appear in a single note (13, 14, 15, 3 and 4 in that order), so finding
  // one of them in a result tells which note brought it there.
  cliente(6, 1, "J", "Cliente da Nota Cancelada Ltda", "77.888.999/0001-81", "", "S");
  cliente(7, 1, "F", "Cliente da Nota Denegada", "111.444.777-35", "", "N");
  cliente(8, 1, "F", "Cliente da Nota Rejeitada", "222.555.888-46", "", "N");
  cliente(9, 2, "J", "Fornecedor do Mercado Ltda", "88.999.000/0001-98", "", "S");
  cliente(10, 2, "J", "Fornecedor de Abril Ltda", "99.000.111/0001-65", "", "S");

  s("UNIDADES", {{"UNIDADE", "L"}, {"DESCRICAO", "Litro"}});
  s("UNIDADES", {{"UNIDADE", "UN"}, {"DESCRICAO", "Unidade"}});
  s("UNIDADES", {{"UNIDADE", "CX"}, {"DESCRICAO", "Caixa"}});
  s("UNIDADES", {{"UNIDADE", "KG"}, {"DESCRICAO", "Quilograma"}});
  // The lubricant refers to this factor. Its purchase of 10 CX for 2160.00 therefore stands for
  // 120 units at 18.00, the cost that Estoque records.
  s("FATOR", {{"ID", 1}, {"DESCRICAO", "Caixa com 12"}, {"FATOR", 12}, {"VALOR", 12.0}});

  // The factor and the nature code are Variants so that a product without one can pass nullptr,
  // which a plain int could not express.
  auto produto = [&](int id, const char* tipo, const char* descricao, const char* unidade, const char* ncm,
                     const char* anp, const char* cst, double aliq, int cfop, Variant fator, const char* ean,
                     Variant natureza) {
    s("PRODUTOS", {{"ID", id}, {"TIPO", tipo}, {"DESCRICAO", descricao}, {"UNIDADE", unidade}, {"NCM", ncm},
                   {"CODANP", anp}, {"ICMS_ORIG", "0"}, {"ICMS_CST", cst}, {"ICMS_ALIQ", aliq}, {"CODIGOCFOP", cfop},
                   {"ID_FATOR", fator}, {"EAN", ean}, {"TIPO_ITEM", 0}, {"COD_NATUREZA", natureza},
                   {"ID_CONTRIBUINTE", kEmpresa}});
  };
  produto(kGasolina, "2", "Gasolina Comum", "L", "27101259", "320102001", "61", 0, 5656, nullptr, "", 101);
  produto(kDiesel, "2", "Óleo Diesel S10", "L", "27101921", "820101034", "61", 0, 5656, nullptr, "", 102);
  // The ANP code here consists of blanks, so a reader that does not trim it sees a filled value.
  produto(kLubrificante, "1", "Óleo Lubrificante 1L", "UN", "27101932", "   ", "60", 0, 5405, 1, "7891234567895",
          nullptr);
  produto(kRefrigerante, "1", "Refrigerante Lata 350ml", "UN", "22021000", "", "00", 18, 5102, nullptr,
          "7894900011517", nullptr);
  produto(kLavagem, "3", "Lavagem Completa", "UN", "00000000", "", "41", 0, 5933, nullptr, "", nullptr);

  // COD_NAT_CC comes in two forms, a bare code here and a code followed by its description on the
  // next account; whoever reads the column meets both.
  s("PLANO_CONTAS", {{"CONTA", "1"}, {"DESCRICAO", "Ativo"}, {"TIPO_CONTA", "Sintética"}, {"NATUREZA", "Débito"},
                     {"COD_NAT_CC", "01"}});
  s("PLANO_CONTAS", {{"CONTA", "1.1.3.01"}, {"DESCRICAO", "Estoque de Mercadorias"}, {"TIPO_CONTA", "Analítica"},
                     {"NATUREZA", "Débito"}, {"COD_NAT_CC", "01 - Contas de ativo"}});
  s("PLANO_CONTAS", {{"CONTA", "3.1.01"}, {"DESCRICAO", "Receita de Vendas"}, {"TIPO_CONTA", "Analítica"},
                     {"NATUREZA", "Crédito"}, {"COD_NAT_CC", "07"}});
  s("PLANO_CONTAS_CONFIG", {{"CONTA", "1.1.3.01"}, {"BLOCO", "C170"}, {"TIPO_SPED", 1}});
  s("PLANO_CONTAS_CONFIG", {{"CONTA", "3.1.01"}, {"BLOCO", "C170"}, {"TIPO_SPED", 1}});

  // Both brands lead to the same administrator, so totals per administrator add credit and debit
  // together.
  s("CF_BANDEIRA", {{"ID", 1}, {"DESCRICAO", "CREDITO"}, {"ID_CLIENTE", kAdministradora}});
  s("CF_BANDEIRA", {{"ID", 2}, {"DESCRICAO", "DEBITO"}, {"ID_CLIENTE", kAdministradora}});
}

void Posto(Semeador& s) {
  using namespace mes_posto;
  // Gasoline sits in tanks 1 and 3, so its figures for the station are sums over two tanks. Tank
  // 11 holds the same product but belongs to the other company.
  for (auto [tanque, produto, empresa] : {std::tuple{1, kGasolina, kEmpresa}, std::tuple{2, kDiesel, kEmpresa},
                                          std::tuple{3, kGasolina, kEmpresa}, std::tuple{11, kGasolina, kOutraEmpresa}})
    s("TANQUES", {{"NRTANQUE", tanque}, {"VOLUME", 15000.0}, {"ID_PRODUTO", static_cast<int>(produto)},
                  {"ID_CONTRIBUINTE", empresa}});
  // The seal dates are fixed and do not move with the seeded month, unlike the dates made by Dia.
  s("BOMBAS", {{"NRBOMBA", 1}, {"SERIE", "BB-1001"}, {"FABRICANTE", "BB"}, {"NOME_FABRICANTE", "Bombas Brasil"},
               {"MODELO", "Eletrônica 4B"}, {"TIPO_MEDICAO", "1"}, {"NUM_LACRE", "L-0001"},
               {"DT_APLICACAO", TDateTime::EncodeDate(2023, 11, 10)}, {"NUM_LACRE2", "L-0002"},
               {"DT_APLICACAO2", TDateTime::EncodeDate(2024, 1, 5)}, {"ID_CONTRIBUINTE", kEmpresa}});
  // The second seal is blank and has no date, unlike that of pump 1.
  s("BOMBAS", {{"NRBOMBA", 2}, {"SERIE", "BB-2002"}, {"FABRICANTE", "BB"}, {"NOME_FABRICANTE", "Bombas Brasil"},
               {"MODELO", "Mecânica 2B"}, {"TIPO_MEDICAO", "0"}, {"NUM_LACRE", "L-0003"},
               {"DT_APLICACAO", TDateTime::EncodeDate(2023, 6, 1)}, {"NUM_LACRE2", "   "},
               {"ID_CONTRIBUINTE", kEmpresa}});
  // Nozzles 1 and 4 draw from the same tank through different pumps, so grouping by tank and
  // grouping by pump give different results. The fuel book pages use these same pairs of nozzle
  // and tank.
  for (auto [bico, tanque, bomba, produto] : {std::tuple{1, 1, 1, kGasolina}, std::tuple{2, 2, 1, kDiesel},
                                              std::tuple{3, 3, 2, kGasolina}, std::tuple{4, 1, 2, kGasolina}})
    s("BICOS", {{"NRBICO", bico}, {"NRTANQUE", tanque}, {"NRBOMBA", bomba}, {"CODIGO", static_cast<int>(produto)},
                {"NOME", "Bico " + std::to_string(bico)}, {"ID_CONTRIBUINTE", kEmpresa}});
  // Two closed tills, on days 1 and 2. Their ids are the ones the coupons pass as ID_CAIXA.
  s("CAIXA", {{"ID", 1}, {"ID_USUARIO", 1}, {"DATA", Dia(3, 1)}, {"HORA", Hora(3, 1, 6)}, {"SALDO_INICIAL", 100.0},
              {"DATA_FECHA", Dia(3, 1)}, {"ID_CONTRIBUINTE", kEmpresa}});
  s("CAIXA", {{"ID", 2}, {"ID_USUARIO", 1}, {"DATA", Dia(3, 2)}, {"HORA", Hora(3, 2, 6)}, {"SALDO_INICIAL", 100.0},
              {"DATA_FECHA", Dia(3, 2)}, {"ID_CONTRIBUINTE", kEmpresa}});
}

// Merges two column lists: a column already in the base gets the new value in its old place, a new
// one goes to the end. Each name thus stays unique as long as the base has no repeats. The base is
// a copy, so shared lists such as autorizada are left unchanged.
Colunas Mais(Colunas base, const Colunas& extra) {
  for (const auto& [coluna, valor] : extra) {
    bool trocou = false;
    for (auto& [c, v] : base)
      if (c == coluna) v = valor, trocou = true;
    if (!trocou) base.emplace_back(coluna, valor);
  }
  return base;
}

// A note head of company 1 dated `data`; `extra` completes or replaces it.
void Nota(Semeador& s, int handle, const char* tipo, int cliente, int numero, TDateTime data, const Colunas& extra) {
  // Incoming notes (type "2") get a key of the month before and another issuer part. With March
  // 2024 seeded, note 5001 starts with 4124023344 and outgoing note 101 with 4124031122. The key
  // follows the type alone, not the note's date.
  const std::string chave = Chave(tipo[0] == '2' ? "41" + AnoMes(2) + "3344" : "41" + AnoMes(3) + "1122", numero);
  s("TNOTA", Mais({{"HANDLE", handle}, {"CTIPONFE", tipo}, {"FK_CLIENTE", cliente}, {"NUMERONF", numero},
                   {"NSERIE", "1"}, {"CMODELONF", "55"}, {"DDATAEMIT", data}, {"DDATAENTSAIDA", data},
                   {"ID_CONTRIBUINTE", mes_posto::kEmpresa}, {"CCHAVENFE", chave}, {"NINDFORMAPAGAMENTO", 1},
                   {"CMODFRETE", "9"}, {"NTVFRETE", 0.0}, {"NTVSEGURO", 0.0}, {"NTVDESC", 0.0}, {"NTVOUTRO", 0.0},
                   {"NTVBCICMS", 0.0}, {"NTVICMS", 0.0}, {"NTVBCICMSST", 0.0}, {"NTICMSST", 0.0}, {"NTVIPI", 0.0},
                   {"NTVPIS", 0.0}, {"NTVCOFINS", 0.0}},
                  extra));
}

// An item of note `nota`: quantity, unit and gross value; `extra` the taxes.
void Item(Semeador& s, int handle, int nota, int ordem, int produto, const char* descricao, double qtd,
          const char* unidade, double valor, const char* cst, const char* cfop, const Colunas& extra = {}) {
  // The unit price is derived from the gross value, so qtd must not be zero: 50000.00 over 10000 L
  // gives 5.00. A discount is not taken off it. Taxes start at zero, and an item names only those
  // it has.
  s("TNOTAITEM", Mais({{"HANDLE", handle}, {"TNOTA", nota}, {"ID_CONTRIBUINTE", mes_posto::kEmpresa},
                       {"NORDEMITEM", ordem}, {"FK_PRODUTO", produto}, {"CDESCRICAOPRODUTO", descricao},
                       {"NQTDECOMERCIALIZADA", qtd}, {"CUNIDADECOMERCIAL", unidade},
                       {"NVLRUNITCOMERCIALIZACAO", valor / qtd}, {"NVLRBRUTOPRODUTO", valor}, {"NDESC_VALOR", 0.0},
                       {"CICMS_ORIG", "0"}, {"CICMS_CST", cst}, {"CCFOP", cfop}, {"NICMS_VBC", 0.0},
                       {"NICMS_VLRICMS", 0.0}, {"NICMS_VBCST", 0.0}, {"NICMS_VICMSST", 0.0},
                       {"NIPITRIB_VLRBC", 0.0}, {"NIPITRIB_VIPI", 0.0}, {"NPIS_VLRBC", 0.0}, {"NPIS_VPIS", 0.0},
                       {"NCOFINS_VLRBC", 0.0}, {"NCOFINS_VLRCOFINS", 0.0}},
                      extra));
}

// The fuel load was issued on the last day of the previous month and entered on day 1, so choosing
// notes by issue date or by entry date gives different sets. Item values add up to NTVPROD_SERV
// wherever a note of company 1 in the seeded month has items.
void Notas(Semeador& s) {
  using namespace mes_posto;
  // Incoming: the fuel load and the shop purchase.
  Nota(s, 1, "2", kDistribuidora, 5001, Dia(3, 1),
       {{"DDATAEMIT", Hora(2, 29, 17)}, {"NINDFORMAPAGAMENTO", 2}, {"CMODFRETE", "0"}, {"FK_NATOP", 1652},
        {"NTVPROD_SERV", 77500.0}, {"NTVNF", 77500.0}});
  // The bar in the description is also the field separator of SPED text files, so a writer of
  // those has to deal with it.
  Item(s, 1, 1, 1, kGasolina, "GASOLINA COMUM | GC", 10000, "L", 50000.0, "61", "1652");
  // The supplier's CST is 60, while the product register has 61 for diesel; the item and the
  // register disagree here.
  Item(s, 2, 1, 2, kDiesel, "OLEO DIESEL S10", 5000, "L", 27500.0, "60", "1652");
  // The tank lines split the items: 6000 + 4000 L of gasoline and 5000 L of diesel, the same
  // volumes the fuel book receives on day 1. Tank numbers are three-digit text here but integers
  // in TANQUES.
  s("TNOTATANQUE", {{"TNOTA", 1}, {"NRTANQUE", "001"}, {"QTD", 6000.0}});
  s("TNOTATANQUE", {{"TNOTA", 1}, {"NRTANQUE", "003"}, {"QTD", 4000.0}});
  s("TNOTATANQUE", {{"TNOTA", 1}, {"NRTANQUE", "002"}, {"QTD", 5000.0}});

  // 2160.00 + 200.00 gives 2360.00, less the discount of 10.00 makes 2350.00. The tax totals come
  // from the second item alone: 18% of 200.00 is 36.00.
  Nota(s, 2, "2", kAtacado, 7001, Dia(3, 10),
       {{"NTVPROD_SERV", 2360.0}, {"NTVDESC", 10.0}, {"NTVNF", 2350.0}, {"NTVBCICMS", 200.0}, {"NTVICMS", 36.0},
        {"NTVPIS", 3.30}, {"NTVCOFINS", 15.20}});
  Item(s, 3, 2, 1, kLubrificante, "OLEO LUBRIFICANTE 1L CX12", 10, "CX", 2160.0, "60", "1403",
       {{"NDESC_VALOR", 10.0}});
  Item(s, 4, 2, 2, kRefrigerante, "REFRIGERANTE LATA", 100, "UN", 200.0, "00", "1102",
       {{"NICMS_VBC", 200.0}, {"NICMS_PICMS", 18.0}, {"NICMS_VLRICMS", 36.0}, {"NPIS_VLRBC", 200.0},
        {"NPIS_PPIS", 1.65}, {"NPIS_VPIS", 3.30}, {"NCOFINS_VLRBC", 200.0}, {"NCOFINS_PCOFINS", 7.6},
        {"NCOFINS_VLRCOFINS", 15.20}});

  // Outside: company 2's purchase and one of April.
  Nota(s, 3, "2", 9, 8001, Dia(3, 12), {{"ID_CONTRIBUINTE", kOutraEmpresa}, {"NTVPROD_SERV", 99.0}, {"NTVNF", 99.0}});
  // The unit KG and the car wash product are used by no other note item, so either of them in the
  // month's result for company 1 means that an outside note got in.
  Item(s, 5, 3, 1, kLavagem, "OUTRA EMPRESA", 1, "KG", 99.0, "00", "1102");
  Nota(s, 4, "2", 10, 9001, Dia(4, 2), {{"NTVPROD_SERV", 88.0}, {"NTVNF", 88.0}});
  Item(s, 6, 4, 1, kLavagem, "ABRIL", 1, "KG", 88.0, "00", "1102");

  // Outgoing NF-e.
  const Colunas autorizada = {{"CPROTOCOLO", "141240000000101"}, {"CSTAT", 100}, {"FLAG_RETORNO", "P"}};
  // 100.00 + 60.00 in goods plus 10.00 of freight make 170.00. The freight is on the first item
  // only, and ICMS is charged on that item's 100.00 without it.
  Nota(s, 11, "1", kClienteEmpresa, 101, Dia(3, 5),
       Mais(autorizada, {{"DDATAEMIT", Hora(3, 5, 10)}, {"NINDFORMAPAGAMENTO", 2}, {"CMODFRETE", "1"},
                         {"NTVPROD_SERV", 160.0}, {"NTVFRETE", 10.0}, {"NTVNF", 170.0}, {"NTVBCICMS", 100.0},
                         {"NTVICMS", 18.0}}));
  Item(s, 11, 11, 1, kRefrigerante, "REFRIGERANTE LATA", 20, "UN", 100.0, "00", "5102",
       {{"NVFRETE", 10.0}, {"NICMS_VBC", 100.0}, {"NICMS_PICMS", 18.0}, {"NICMS_VLRICMS", 18.0}});
  Item(s, 12, 11, 2, kLubrificante, "OLEO LUBRIFICANTE 1L", 2, "UN", 60.0, "60", "5405");

  // The protocol given here replaces the one in autorizada, so each note keeps its own.
  Nota(s, 12, "1", kClientePessoa, 102, Dia(3, 12),
       Mais(autorizada, {{"CPROTOCOLO", "141240000000102"}, {"NTVPROD_SERV", 600.0}, {"NTVNF", 600.0}}));
  Item(s, 13, 12, 1, kDiesel, "OLEO DIESEL S10", 100, "L", 600.0, "61", "5656");

  // Shared by the three notes that do not count as valid sales: 18% of 50.00 is 9.00.
  const Colunas refrigerante50 = {{"NTVPROD_SERV", 50.0}, {"NTVNF", 50.0}, {"NTVBCICMS", 50.0}, {"NTVICMS", 9.0}};
  // Cancelled after authorisation: the status is still 100, and only the cancellation protocol
  // sets it apart from a valid note.
  Nota(s, 13, "1", 6, 103, Dia(3, 15),
       Mais(Mais(autorizada, refrigerante50),
            {{"CPROTOCOLO", "141240000000103"}, {"CPROTCANCELAMENTO", "141240000000199"}}));
  // Denied: it has a protocol and the same return flag as an authorised note, so only the status
  // and its message tell the difference.
  Nota(s, 14, "1", 7, 104, Dia(3, 18),
       Mais(refrigerante50, {{"CPROTOCOLO", "141240000000104"}, {"CSTAT", 302}, {"MSG_RETORNO", "Uso Denegado"},
                             {"FLAG_RETORNO", "P"}}));
  // Rejected: there is no protocol, and the return flag is "E".
  Nota(s, 15, "1", 8, 105, Dia(3, 20),
       Mais(refrigerante50, {{"CSTAT", 225}, {"MSG_RETORNO", "Rejeição: Falha no Schema XML"}, {"FLAG_RETORNO", "E"}}));
  // The item handle is the note's plus one, giving 14, 15 and 16, which follow the 13 used above
  // without a clash.
  for (int nota : {13, 14, 15})
    Item(s, nota + 1, nota, 1, kRefrigerante, "REFRIGERANTE LATA", 10, "UN", 50.0, "00", "5102",
         {{"NICMS_VBC", 50.0}, {"NICMS_PICMS", 18.0}, {"NICMS_VLRICMS", 9.0}});
}

// A coupon with its NFC-e; `extra` completes or replaces its columns.
void Cupom(Semeador& s, int coo, const char* serial, int caixa, TDateTime hora, const Colunas& extra = {}) {
  // Coupon 1001 becomes NFC-e 501, so coo has to be above 500. The key is built from this number
  // and the seeded month, not from the serial, so two coupons with equal COO share a key and must
  // be told apart by serial.
  const int numero = coo - 500;
  s("CF_CUPOM", Mais({{"COO", coo}, {"SERIAL", serial}, {"ID_CAIXA", caixa}, {"ID_CONTRIBUINTE", mes_posto::kEmpresa},
                      {"DATA_MOVIMENTO", hora.DateOnly()}, {"DATAHORA", hora}, {"CANCELADO", "N"},
                      {"ECF_TIPO", "NFC-E"}, {"ECF_MODELO", "NFC-e"}, {"SERIENFCE", 1}, {"NUMERONFCE", numero},
                      {"CHAVENFCE", "NFe" + Chave("41" + AnoMes(3) + "1122", numero)}, {"DATAEMISSAONFCE", hora},
                      {"PROTOCOLONFCE", "14124000000" + std::to_string(coo)}},
                     extra));
}

// VALOR_LIQ is quantity times price with no discount taken off; an item with a discount has to
// pass both DESCONTO and VALOR_LIQ in `extra`. Product ids up to 2 are sold in litres and the
// others by unit, so the fuel ids have to stay within that range.
void CupomItem(Semeador& s, int coo, const char* serial, int item, int produto, double qtd, double preco,
               double aliq, const Colunas& extra = {}) {
  s("CF_CUPOM_ITEM", Mais({{"COO", coo}, {"SERIAL", serial}, {"ITEM", item}, {"ID_PRODUTO", produto},
                           {"QTD", qtd}, {"VALOR", preco}, {"VALOR_LIQ", qtd * preco}, {"DESCONTO", 0.0},
                           {"ALIQ", aliq}, {"CANCELADO", "N"}, {"UNIDADE", produto <= 2 ? "L" : "UN"}},
                          extra));
}

// Index, description and card type go together: 1 with "0" for cash, 3 with "1" for credit, 4 with
// "2" for debit. The amount is not checked against the items, so the caller has to make them
// agree.
void Pagamento(Semeador& s, int coo, const char* serial, int item, int indice, const char* descricao,
               const char* cartao, double valor, int empresa = mes_posto::kEmpresa) {
  s("CF_CUPOM_FPG", {{"COO", coo}, {"SERIAL", serial}, {"ITEM", item}, {"VALOR", valor}, {"CANCELADO", "N"},
                     {"INDICE", indice}, {"DESCRICAO", descricao}, {"TIPO_CART", cartao},
                     {"ID_CONTRIBUINTE", empresa}});
}

// Records the brand of a card payment. The row has no payment item number, so it is tied to its
// payment by coupon, serial and amount; the caller repeats the amount given to Pagamento.
void Cartao(Semeador& s, int id, int coo, const char* serial, int bandeira, double valor,
            int empresa = mes_posto::kEmpresa) {
  s("CF_BANDEIRAS_FPG", {{"ID", id}, {"COO", coo}, {"SERIAL", serial}, {"ID_BANDEIRA", bandeira},
                         {"VALOR", valor}, {"ID_CONTRIBUINTE", empresa}});
}

// Valid card sales of company 1 in the month are 20.00 on credit and 20.00 + 295.00 on debit,
// 335.00 for the administrator.
void Cupons(Semeador& s) {
  using namespace mes_posto;
  const char* serial = "NFCE01";
  Cupom(s, 1001, serial, 1, Hora(3, 1, 8));
  CupomItem(s, 1001, serial, 1, kGasolina, 30, 6.0, 0);
  Pagamento(s, 1001, serial, 1, 1, "DINHEIRO", "0", 180.0);

  Cupom(s, 1002, serial, 1, Hora(3, 1, 9));
  CupomItem(s, 1002, serial, 1, kRefrigerante, 2, 5.0, 18);
  CupomItem(s, 1002, serial, 2, kLubrificante, 1, 30.0, 0);
  // This item is cancelled inside a valid coupon. The other two give 2 × 5.00 + 30.00 = 40.00,
  // which is what the two cards pay.
  CupomItem(s, 1002, serial, 3, kRefrigerante, 1, 5.0, 18, {{"CANCELADO", "S"}});
  Pagamento(s, 1002, serial, 1, 3, "CARTAO CREDITO", "1", 20.0);
  Pagamento(s, 1002, serial, 2, 4, "CARTAO DEBITO", "2", 20.0);
  Cartao(s, 1, 1002, serial, 1, 20.0);
  Cartao(s, 2, 1002, serial, 2, 20.0);

  Cupom(s, 1003, serial, 2, Hora(3, 2, 14));
  // 50 L at 6.00 is 300.00; the discount of 5.00 leaves the 295.00 paid by card.
  CupomItem(s, 1003, serial, 1, kGasolina, 50, 6.0, 0, {{"DESCONTO", 5.0}, {"VALOR_LIQ", 295.0}});
  Pagamento(s, 1003, serial, 1, 4, "CARTAO DEBITO", "2", 295.0);
  Cartao(s, 3, 1003, serial, 2, 295.0);

  // Only the head is marked as cancelled. The item and the payment keep CANCELADO "N", so a sum
  // over those tables has to look at the coupon too.
  Cupom(s, 1004, serial, 2, Hora(3, 2, 15), {{"CANCELADO", "S"}, {"PROTOCOLONFCECANCEL", "141240000009004"}});
  CupomItem(s, 1004, serial, 1, kGasolina, 10, 6.0, 0);
  Pagamento(s, 1004, serial, 1, 1, "DINHEIRO", "0", 60.0);

  // A coupon without an authorisation protocol and without a cancellation mark; the null replaces
  // the protocol that Cupom would have built.
  Cupom(s, 1005, serial, 2, Hora(3, 2, 16), {{"PROTOCOLONFCE", nullptr}});
  CupomItem(s, 1005, serial, 1, kGasolina, 5, 6.0, 0);
  Pagamento(s, 1005, serial, 1, 1, "DINHEIRO", "0", 30.0);

  // The same coupon numbers elsewhere: another serial in April, company 2.
  Cupom(s, 1002, "NFCE02", 2, Hora(4, 1, 9));
  // The quantity is derived from the amount, so that 50 / 6 L at 6.00 comes back to the 50.00
  // paid.
  CupomItem(s, 1002, "NFCE02", 1, kGasolina, 50 / 6.0, 6.0, 0);
  Pagamento(s, 1002, "NFCE02", 1, 3, "CARTAO CREDITO", "1", 50.0);
  Cartao(s, 4, 1002, "NFCE02", 1, 50.0);
  // The item rows carry no company, so only the head shows whose coupon this is. Payment and card
  // default to company 1 and need the other company passed explicitly.
  Cupom(s, 1003, "NFCE09", 2, Hora(3, 5, 9), {{"ID_CONTRIBUINTE", kOutraEmpresa}});
  CupomItem(s, 1003, "NFCE09", 1, kGasolina, 70 / 6.0, 6.0, 0);
  Pagamento(s, 1003, "NFCE09", 1, 3, "CARTAO CREDITO", "1", 70.0, kOutraEmpresa);
  Cartao(s, 5, 1003, "NFCE09", 1, 70.0, kOutraEmpresa);
}

// One page of the fuel book with its tank lines; `tanques` per tank:
// number (three digits, as the book stores it), opening, received,
// physical closing and loss (−) or gain (+).
struct TanquePagina {
  const char* tanque;
  double abertura, compra, fechamento, perdas;
};
// Readings of the nozzle's meter, not tank volumes. From 100000 to 100100 with 20 L of
// calibration, 80 L were sold.
struct BicoPagina {
  const char* tanque;
  const char* bico;
  double abertura, fechamento, afericoes;
};

// Writes one page, adding up the tank and nozzle lines for its head. The gain or loss is taken as
// given, so the caller has to keep closing = opening + received - sales + loss or gain for each
// tank.
void Pagina(Semeador& s, int codigo, int produto, TDateTime data, int empresa,
            const std::vector<TanquePagina>& tanques, const std::vector<BicoPagina>& bicos) {
  double abertura = 0, recebido = 0, vendas = 0, fechamento = 0, perdas = 0;
  for (const auto& t : tanques) {
    abertura += t.abertura, recebido += t.compra, fechamento += t.fechamento, perdas += t.perdas;
    s("LMC_ABERTURA", {{"CODIGO_LMC", codigo}, {"NRTANQUE", t.tanque}, {"QTD", t.abertura}, {"ID_CONTRIBUINTE", empresa}});
    // A tank that received nothing gets no purchase row. The note number is fixed, so every
    // receipt on a page counts as coming from the fuel load.
    if (t.compra != 0)
      s("LMC_COMPRA", {{"CODIGO_LMC", codigo}, {"NRTANQUE", t.tanque}, {"VOLUME", t.compra}, {"DATA", data},
                       {"NOTA", "5001"}, {"ID_CONTRIBUINTE", empresa}});
    s("LMC_FECHAMENTO", {{"CODIGO_LMC", codigo}, {"NRTANQUE", t.tanque}, {"QTD", t.fechamento}, {"PERDAS", t.perdas},
                         {"ID_CONTRIBUINTE", empresa}});
  }
  for (const auto& b : bicos) {
    // Calibration fuel passes through the meter without being sold, so it is taken off.
    const double venda = b.fechamento - b.abertura - b.afericoes;
    vendas += venda;
    s("LMC_VENDA", {{"CODIGO_LMC", codigo}, {"NRTANQUE", b.tanque}, {"NRBICO", b.bico}, {"CODIGO", produto},
                    {"ABERTURA", b.abertura}, {"FECHAMENTO", b.fechamento}, {"AFERICOES", b.afericoes},
                    {"VENDABICO", venda}, {"PRECO", 6.0}, {"ID_CONTRIBUINTE", empresa}});
  }
  // Book stock is opening plus receipts less sales, before any loss or gain; the physical closing
  // is stored beside it. Sales are valued at the same 6.00 as the nozzle lines.
  s("LMC", {{"CODIGO_LMC", codigo}, {"PRODUTO", produto}, {"DATA", data}, {"ID_CONTRIBUINTE", empresa},
            {"ESTOQUEABERTURA", abertura}, {"TOTALRECEBIDO", recebido}, {"VOLUMEDISPONIVEL", abertura + recebido},
            {"VENDASNODIA", vendas}, {"ESTOQUEESCRITURAL", abertura + recebido - vendas},
            {"ESTOQUEFECHAMENTO", fechamento}, {"PERDASGANHOS", perdas}, {"VENDASVALOR", vendas * 6.0}});
}

void LivroCombustiveis(Semeador& s) {
  using namespace mes_posto;
  // Sales are 80 + 100 + 50 = 230 L, so book stock is 7000 + 10000 - 230 = 16770. The tanks
  // measure 16767.5, which is the net loss of 2.5 (-5 and +2.5).
  Pagina(s, 1, kGasolina, Dia(3, 1), kEmpresa, {{"001", 5000, 6000, 10815, -5}, {"003", 2000, 4000, 5952.5, 2.5}},
         {{"001", "1", 100000, 100100, 20}, {"001", "4", 50100, 50200, 0}, {"003", "3", 20050, 20100, 0}});
  // Opens with the tank closings and the meter reading of the day before. Tank 003 sold nothing:
  // it keeps its stock and has no nozzle line.
  Pagina(s, 2, kGasolina, Dia(3, 2), kEmpresa, {{"001", 10815, 0, 10615, 0}, {"003", 5952.5, 0, 5952.5, 0}},
         {{"001", "1", 100100, 100300, 0}});
  // 5000 L received, less 100 sold and 10 lost, leave 4890.
  Pagina(s, 3, kDiesel, Dia(3, 1), kEmpresa, {{"002", 0, 5000, 4890, -10}}, {{"002", "2", 300000, 300100, 0}});
  // Same product and day as page 1 but of the other company, so only the company separates the two
  // pages.
  Pagina(s, 4, kGasolina, Dia(3, 1), kOutraEmpresa, {{"011", 100, 0, 90, 0}}, {{"011", "9", 10, 20, 0}});
  // The day after the seeded month ends; it continues from tank 001's closing on page 2.
  Pagina(s, 5, kGasolina, Dia(4, 1), kEmpresa, {{"001", 10615, 0, 10515, 0}}, {{"001", "1", 100300, 100400, 0}});
}

// Quantities are given directly and are not derived from the notes, coupons or fuel book above.
void Estoque(Semeador& s) {
  using namespace mes_posto;
  auto linha = [&](TDateTime data, int produto, double loja, double deposito, double custo, double venda,
                   const char* grade = "0") {
    s("PRODUTOS_MES", {{"DATA", data}, {"ID_PRODUTO", produto}, {"COD_GRADE", grade},
                       {"DESCRICAO", "Produto " + std::to_string(produto)}, {"QTD_ESTOQUE", loja},
                       {"QTD_DEPOSITO", deposito}, {"VALOR_CUSTO", custo}, {"VALOR_VENDA", venda}});
  };
  // Becomes the last day of the seeded month, whatever its length.
  const TDateTime dia = Dia(3, 31);
  linha(dia, kGasolina, 16000, 0, 5.00, 6.00);
  // A product with no stock at all still has a row.
  linha(dia, kDiesel, 0, 0, 5.50, 6.00);
  linha(dia, kLubrificante, 20, 0, 18.00, 30.00);
  // Two variants, each row carrying the product's warehouse stock.
  linha(dia, kRefrigerante, 6, 5, 2.00, 5.00, "7890001");
  // The product has 6 + 4 in the shop and 5 in the warehouse, 15 in all; adding up both columns of
  // both rows would give 20.
  linha(dia, kRefrigerante, 4, 5, 2.00, 5.00, "7890002");
  linha(dia, 99, 3, 0, 1.00, 2.00);
  // A row of the day before, with a different quantity; only the last day is the month's closing
  // stock.
  linha(Dia(3, 30), kRefrigerante, 40, 5, 2.00, 5.00);
}

// Adds the less usual cases to a month already seeded: its rows point to parties and products that
// Cadastros inserts, and its handles and coupon number are ones SemearMesPosto does not use.
void CasosDoMes(Semeador& s) {
  using namespace mes_posto;
  // A range of a single number, the one right after note 105. The year is stored with two digits,
  // 2024 as 24.
  s("INUTILIZAR", {{"ANO", mesSemeado.ano % 100}, {"MODELO", 55}, {"SERIE", 1}, {"NUMERO_INICIAL", 106},
                   {"NUMERO_FINAL", 106}, {"JUSTIFICATIVA", "Numero pulado por falha do sistema"},
                   {"FLAG_RETORNO", "P"}, {"PROTOCOLO", "141240000000106"}, {"DATA_RECIBO", Hora(3, 20, 11)}});

  // 299.00 + 60.00 = 359.00. The tax substitution amounts are on the first item only, while the
  // head keeps the zeros set by Nota.
  Nota(s, 21, "2", kAtacado, 7002, Dia(3, 12), {{"NTVPROD_SERV", 359.0}, {"NTVNF", 359.0}});
  // 299.00 / 12 has no exact value in cents: rounded to 24.92, the unit price times 12 gives
  // 299.04. The substituted tax is 18% of 77.00, 13.86.
  Item(s, 31, 21, 1, kLubrificante, "OLEO LUBRIFICANTE 1L", 12, "UN", 299.0, "60", "1403",
       {{"NICMS_VBCST", 77.0}, {"NICMS_VICMSST", 13.86}});
  // The unit PCT is not among those Cadastros registers.
  Item(s, 32, 21, 2, kRefrigerante, "REFRIGERANTE LATA PACOTE", 5, "PCT", 60.0, "60", "1403");

  // This brand names no administrator; the card payment of coupon 1006 uses it.
  s("CF_BANDEIRA", {{"ID", 3}, {"DESCRICAO", "ELO CREDITO"}});
  const char* serial = "NFCE01";
  Cupom(s, 1006, serial, 2, Hora(3, 2, 17));
  CupomItem(s, 1006, serial, 1, kGasolina, 10, 6.0, 0);
  Pagamento(s, 1006, serial, 1, 3, "CARTAO CREDITO", "1", 60.0);
  Cartao(s, 6, 1006, serial, 3, 60.0);
}

// Puts both fuels in one document, first a note (60.00 + 90.00 = 150.00), then a coupon (60.00 +
// 120.00 = 180.00), so that amounts per fuel differ from the document's total. It too needs the
// registers of Cadastros.
void CombustiveisJuntos(Semeador& s) {
  using namespace mes_posto;
  Nota(s, 17, "1", kClienteEmpresa, 107, Dia(3, 22),
       {{"CPROTOCOLO", "141240000000107"}, {"CSTAT", 100}, {"FLAG_RETORNO", "P"}, {"NTVPROD_SERV", 150.0},
        {"NTVNF", 150.0}});
  Item(s, 41, 17, 1, kGasolina, "GASOLINA COMUM", 10, "L", 60.0, "61", "5656");
  Item(s, 42, 17, 2, kDiesel, "OLEO DIESEL S10", 15, "L", 90.0, "61", "5656");

  const char* serial = "NFCE01";
  Cupom(s, 1007, serial, 2, Hora(3, 2, 18));
  CupomItem(s, 1007, serial, 1, kGasolina, 10, 6.0, 0);
  CupomItem(s, 1007, serial, 2, kDiesel, 20, 6.0, 0);
  Pagamento(s, 1007, serial, 1, 1, "DINHEIRO", "0", 180.0);
}

}  // namespace

TMes MesDeHoje() {
  // Today is read once, so year and month belong to the same day even if midnight passes between
  // the two calls.
  const rtl::TDateTime hoje = rtl::TDateTime::Today();
  return {hoje.Year(), hoje.Month()};
}

void SemearCombustiveisJuntos(db::TConnection& conn, TMes mes) {
  // The month is state shared by the whole file and stays set after the call, so every entry point
  // sets it anew before inserting.
  mesSemeado = mes;
  Semeador s(conn);
  CombustiveisJuntos(s);
}

void SemearCasosDoMes(db::TConnection& conn, TMes mes) {
  mesSemeado = mes;
  Semeador s(conn);
  CasosDoMes(s);
}

// Takes the month's real length, so February 2024 ends on day 29.
TDateTime TMes::Fim() const { return TDateTime::EncodeDate(ano, mes, rtl::DaysInMonth(ano, mes)); }

// Registers come first because the later rows refer to their ids. The ids are fixed, so a second
// call on the same database would insert the same ones again.
void SemearMesPosto(db::TConnection& conn, TMes mes) {
  mesSemeado = mes;
  Semeador s(conn);
  Cadastros(s);
  Posto(s);
  Notas(s);
  Cupons(s);
  LivroCombustiveis(s);
  Estoque(s);
}

void MesPostoTest::SetUp() {
  // The base class goes first, since seeding needs the connection that Conn() returns.
  DatabaseTest::SetUp();
  SemearMesPosto(Conn());
}

}  // namespace testing_fiscal
