#pragma once
// March 2024 of a fuel station with a shop (company 1, Pernambuco), on the
// fixture's fresh database:
// - customers: a company with a Pernambuco registration, a person whose
//   registration reads "isento", and a São Paulo supplier with its own
//   state's registration;
// - products: petrol (single-phase, fuel code, nature of revenue 101) and
//   lubricant oil (PIS 1.65 %, COFINS 7.6 % on exit and entry);
// - notes: an authorised sale (1), a sale not yet authorised on the last
//   afternoon of the month with stale taxes (2, no document of the files), a
//   purchase (3), a cancelled sale (4), a sale of company 2 (5) and an
//   authorised April sale (6);
// - coupons: an authorised NFC-e with a cancelled item (100), a cancelled
//   NFC-e (101), an NFC-e without protocol (102) and a fiscal-printer coupon
//   (500) with its daily reduction;
// - the accountant and three accounts, two of them set up for the files.

#include <string>

#include "core/tests/DataModuleFixture.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"

class MesPostoTest : public DataModuleTest {
protected:
  static rtl::TDateTime Dia(int dia, int mes = 3) { return rtl::TDateTime::EncodeDate(2024, mes, dia); }
  static rtl::TDateTime Inicio() { return Dia(1); }
  static rtl::TDateTime Fim() { return Dia(31); }

  void SetUp() override {
    DataModuleTest::SetUp();
    Dm().FEmpresa = 1;
    Cadastros();
    Notas();
    Cupons();
  }

  void Sql(const std::string& sql, const db::TParamValues& params = {}) { Conn().ExecSQL(sql, params); }
  rtl::Variant Valor(const std::string& sql, const db::TParamValues& params = {}) {
    return Conn().ExecScalar(sql, params);
  }

  void Cadastros() {
    Sql("INSERT INTO CONTRIBUINTE (ID, CNPJ, RAZAOSOCIAL, IE, UF, CODMUN, REGIME) VALUES"
        " (1, '11.222.333/0001-81', 'POSTO AGUIA LTDA', '0321418-40', 'PE', 2611606, 3),"
        " (2, '00.000.000/0001-91', 'OUTRA EMPRESA', '', 'PE', 2611606, 3)");
    Sql("INSERT INTO CONTABILISTA (NOME, CPF, CRC, CEP, ENDERECO, NUMERO, BAIRRO, FONE1, EMAIL, COD_MUNICIPIO)"
        " VALUES ('MARIA CONTADORA', '529.982.247-25', 'PE-012345/O', '50030-230', 'RUA DO SOL', '100',"
        " 'SANTO ANTONIO', '8133334444', 'maria@contab.com.br', 2611606)");
    Sql("INSERT INTO CLIENTES (ID, RAZAOSOCIAL, CPF_CNPJ, IE, UF, CODMUN, ENDERECO, NUMERO, BAIRRO) VALUES"
        " (10, 'TRANSPORTES RECIFE LTDA', '04.252.011/0001-10', '0321418-40', 'PE', 2611606, 'AV NORTE', '500', 'CENTRO'),"
        " (11, 'JOSE DA SILVA', '529.982.247-25', 'Isento', 'PE', 2611606, 'RUA A', '', 'BOA VISTA'),"
        " (12, 'DISTRIBUIDORA PAULISTA SA', '00.000.000/0001-91', '110042490114', 'SP', 3550308, 'RUA B', 'S/N', 'SE')");
    Sql("INSERT INTO UNIDADES (UNIDADE, DESCRICAO) VALUES ('L', 'LITRO'), ('UN', 'UNIDADE'), ('KG', 'QUILO')");
    Sql("INSERT INTO NATUREZA (CODIGO, DESCRICAO) VALUES (1, 'VENDA DE MERCADORIA'), (2, 'COMBUSTIVEIS')");
    Sql("INSERT INTO PRODUTOS (ID, DESCRICAO, EAN, UNIDADE, TIPO_ITEM, NCM, GENERO, ICMS_ALIQ, CODANP, COD_NATUREZA,"
        " CODIGOCFOP, PIS_CST, PIS_ALIQ, PIS_ALIQPROD, COFINS_CST, COFINS_ALIQ, COFINS_ALIQPROD, PIS_CST_E, PIS_ALIQ_E,"
        " COFINS_CST_E, COFINS_ALIQ_E) VALUES"
        " (1, 'GASOLINA COMUM', '', 'L', 0, '27101259', '27', 18, '320102001', 101, 5656, '04', 0, 0, '04', 0, 0,"
        "  '70', 0, '70', 0),"
        " (2, 'OLEO LUBRIFICANTE', '7891234567895', 'UN', 7, '27101932', '27', 17.5, '  ', 1, 5102, '01', 1.65, 0,"
        "  '01', 7.6, 0, '50', 1.65, '50', 7.6)");
    Sql("INSERT INTO PLANO_CONTAS (CONTA, DESCRICAO, TIPO_CONTA, NATUREZA, COD_NAT_CC) VALUES"
        " ('1.1.01', 'ESTOQUE DE MERCADORIAS', 'Analítica', 'Débito', '01 - Contas de ativo'),"
        " ('3.1.01', 'RECEITA DE VENDAS', 'Analítica', 'Crédito', '04 - Contas de resultado'),"
        " ('9', 'NAO CONFIGURADA', 'Sintética', 'Crédito', '07 - Outra')");
    Sql("INSERT INTO PLANO_CONTAS_CONFIG (CONTA, BLOCO, TIPO_SPED) VALUES"
        " ('1.1.01', 'C170', 0), ('3.1.01', 'C170', 0), ('3.1.01', 'C175', 0), ('3.1.01', 'C481', 0),"
        " ('3.1.01', 'C485', 0)");
  }

  // A note head: handle, type ("1" out, "2" in), issue time, customer, company.
  void Nota(int handle, const char* tipo, rtl::TDateTime emissao, int cliente, int empresa, const char* protocolo,
            const char* cancelamento, double total, double pis, double cofins) {
    Sql("INSERT INTO TNOTA (HANDLE, CTIPONFE, NUMERONF, NSERIE, CMODELONF, DDATAEMIT, DDATAENTSAIDA, FK_CLIENTE,"
        " ID_CONTRIBUINTE, CPROTOCOLO, CPROTCANCELAMENTO, CCHAVENFE, NINDFORMAPAGAMENTO, CMODFRETE, NTVNF,"
        " NTVPROD_SERV, NTVDESC, NTVFRETE, NTVSEGURO, NTVOUTRO, NTVBCICMS, NTVICMS, NTVBCICMSST, NTICMSST, NTVIPI,"
        " NTVPIS, NTVCOFINS) VALUES (:H, :T, :NUM, '1', '55', :EMIT, :EMIT, :CLI, :EMP, :PROT, :CANC, :CHAVE, 1,"
        " '9', :TOTAL, :TOTAL, 0, 0, 0, 0, 0, 0, 0, 0, 0, :PIS, :COFINS)",
        {{"H", handle},
         {"T", std::string(tipo)},
         {"NUM", 1000 + handle},
         {"EMIT", emissao},
         {"CLI", cliente},
         {"EMP", empresa},
         {"PROT", protocolo ? rtl::Variant(std::string(protocolo)) : rtl::Variant()},
         {"CANC", cancelamento ? rtl::Variant(std::string(cancelamento)) : rtl::Variant()},
         {"CHAVE", "262403112223330001815500100000" + std::to_string(1000 + handle) + "1000000" +
                       std::to_string(handle)},
         {"TOTAL", total},
         {"PIS", pis},
         {"COFINS", cofins}});
  }

  // An item as the editor stored it (taxes as given).
  void Item(int handle, int nota, int produto, double qtd, double unit, const char* cst_icms, const char* pis_cst,
            double pis_aliq, double pis_valor, double cofins_aliq, double cofins_valor, const char* cfop) {
    Sql("INSERT INTO TNOTAITEM (HANDLE, TNOTA, ID_CONTRIBUINTE, NORDEMITEM, FK_PRODUTO, CDESCRICAOPRODUTO, CCFOP,"
        " CUNIDADECOMERCIAL, NQTDECOMERCIALIZADA, NVLRUNITCOMERCIALIZACAO, NVLRBRUTOPRODUTO, NDESC_VALOR,"
        " CICMS_ORIG, CICMS_CST, NICMS_VBC, NICMS_PICMS, NICMS_VLRICMS, CIPITRIB_CST, CPIS_CST, NPIS_VLRBC,"
        " NPIS_PPIS, NPIS_VPIS, CCOFINS_CST, NCOFINS_VLRBC, NCOFINS_PCOFINS, NCOFINS_VLRCOFINS) VALUES"
        " (:H, :N, 1, 1, :P, :D, :CFOP, :U, :Q, :V, :B, 0, '0', :ICMS, 0, 0, 0, NULL, :PCST, :BASE, :PA, :PV, :PCST,"
        " :BASE, :CA, :CV)",
        {{"H", handle},
         {"N", nota},
         {"P", produto},
         {"D", std::string(produto == 1 ? "GASOLINA COMUM" : "OLEO LUBRIFICANTE")},
         {"CFOP", std::string(cfop)},
         {"U", std::string(produto == 1 ? "L" : "UN")},
         {"Q", qtd},
         {"V", unit},
         {"B", qtd * unit},
         {"ICMS", cst_icms ? rtl::Variant(std::string(cst_icms)) : rtl::Variant()},
         {"PCST", pis_cst ? rtl::Variant(std::string(pis_cst)) : rtl::Variant()},
         {"BASE", pis_aliq > 0 ? qtd * unit : 0.0},
         {"PA", pis_aliq},
         {"PV", pis_valor},
         {"CA", cofins_aliq},
         {"CV", cofins_valor}});
  }

  void Notas() {
    // 1: authorised sale of 2 oils at 25.00: PIS 0.83, COFINS 3.80.
    Nota(1, "1", Dia(5) + 0.4, 11, 1, "126240000000001", nullptr, 50, 0.83, 3.80);
    Item(11, 1, 2, 2, 25, "00", "01", 1.65, 0.83, 7.6, 3.80, "5102");
    // 2: not authorised, 31 March 15:30, 3 oils at 20.00 with stale taxes.
    Nota(2, "1", Dia(31) + 0.65, 10, 1, nullptr, nullptr, 60, 0, 0);
    Item(21, 2, 2, 3, 20, "", "99", 0, 0, 0, 0, "5102");
    // 3: purchase of 1,000 litres of petrol at 5.50.
    Nota(3, "2", Dia(10), 12, 1, nullptr, nullptr, 5500, 0, 0);
    Item(31, 3, 1, 1000, 5.5, "61", nullptr, 0, 0, 0, 0, "1652");
    // 4: cancelled sale.
    Nota(4, "1", Dia(12), 10, 1, "126240000000004", "126240000000099", 25, 0.41, 1.90);
    Item(41, 4, 2, 1, 25, "00", "01", 1.65, 0.41, 7.6, 1.90, "5102");
    // 5: another company's sale; 6: an April sale.
    Nota(5, "1", Dia(15), 10, 2, nullptr, nullptr, 60, 0, 0);
    Item(51, 5, 2, 3, 20, "", "99", 0, 0, 0, 0, "5102");
    Nota(6, "1", Dia(2, 4), 10, 1, "126240000000006", nullptr, 60, 0, 0);
    Item(61, 6, 2, 3, 20, "", "99", 0, 0, 0, 0, "5102");
  }

  void Cupom(int coo, const char* serial, const char* tipo, const char* protocolo, const char* cancelado) {
    Sql("INSERT INTO CF_CUPOM (COO, SERIAL, ID_CONTRIBUINTE, ECF_TIPO, DATA_MOVIMENTO, DATAHORA, DATAEMISSAONFCE,"
        " CANCELADO, PROTOCOLONFCE, SERIENFCE, NUMERONFCE, CHAVENFCE, ECF_MODELO, ECF_CAIXA) VALUES"
        " (:COO, :S, 1, :T, :D, :DH, :DH, :C, :P, 1, :COO, :CH, 'MP-4000 TH FI', 1)",
        {{"COO", coo},
         {"S", std::string(serial)},
         {"T", std::string(tipo)},
         {"D", Dia(20)},
         {"DH", Dia(20) + 0.5},
         {"C", cancelado ? rtl::Variant(std::string(cancelado)) : rtl::Variant()},
         {"P", protocolo ? rtl::Variant(std::string(protocolo)) : rtl::Variant()},
         {"CH", "26240311222333000181650010000" + std::to_string(coo) + "100000001"}});
  }

  void CupomItem(int coo, const char* serial, int item, int produto, double qtd, double valor, double liq,
                 double desconto, const char* cancelado) {
    Sql("INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_PRODUTO, DESCRICAO, UNIDADE, QTD, VALOR, VALOR_LIQ,"
        " DESCONTO, DESCONTO_RAT, ACRESCIMO, ACRESCIMO_RAT, CANCELADO, ALIQ) VALUES"
        " (:COO, :S, :I, :P, 'ITEM', :U, :Q, :V, :L, :DESC, NULL, 0, NULL, :C, 18)",
        {{"COO", coo},
         {"S", std::string(serial)},
         {"I", item},
         {"P", produto},
         {"U", std::string(produto == 1 ? "L" : "KG")},
         {"Q", qtd},
         {"V", valor},
         {"L", liq},
         {"DESC", desconto},
         {"C", cancelado ? rtl::Variant(std::string(cancelado)) : rtl::Variant()}});
  }

  void Cupons() {
    // 100: petrol 10 L at 6.00, two oils at 30.00 (one with a 2.00 discount)
    // and a cancelled oil.
    Cupom(100, "NFCE01", "NFC-E", "126240000000100", "N");
    CupomItem(100, "NFCE01", 1, 1, 10, 6, 60, 0, nullptr);
    CupomItem(100, "NFCE01", 2, 2, 1, 30, 28, 2, nullptr);
    CupomItem(100, "NFCE01", 3, 2, 1, 30, 30, 0, "N");
    CupomItem(100, "NFCE01", 4, 2, 1, 30, 30, 0, "S");
    Cupom(101, "NFCE01", "NFC-E", "126240000000101", "S");
    CupomItem(101, "NFCE01", 1, 2, 1, 30, 30, 0, nullptr);
    Cupom(102, "NFCE01", "NFC-E", nullptr, nullptr);
    CupomItem(102, "NFCE01", 1, 2, 1, 30, 30, 0, nullptr);
    // 500: a fiscal-printer coupon of 20 L of petrol, and the day's reduction.
    Cupom(500, "ECF001", "ECF", nullptr, nullptr);
    CupomItem(500, "ECF001", 1, 1, 20, 6, 120, 0, nullptr);
    Sql("INSERT INTO ECF (SERIAL, MODELO, ECF_CAIXA) VALUES ('ECF001', 'MP-4000 TH FI', 1)");
    Sql("INSERT INTO CF_RZ (SERIAL, DATA_MOVIMENTO, CRO, CRZ, COO_INICIAL, COO_FINAL, GT_INICIAL, GT_FINAL,"
        " VENDABRUTA) VALUES ('ECF001', :D, '7', 45, 500, 500, 99880, 100000, 120)",
        {{"D", Dia(20)}});
  }
};
