/*
 * Builds, for the purchasing tests, a station database and the XML a supplier would send to it. A
 * test calls NotaDoFornecedor, whose callback may add lines with ItemComprado and must end with
 * Fechar so that the totals agree; the note is signed after that, and Carregar turns the text into
 * the import records. Supplier and company each use their own certificate and their own component,
 * so signing a note leaves the company's configuration alone. ResumoDoFornecedor stands apart: it
 * gives the short summary of a note, unsigned, for the distribution tests.
 */
#pragma once
// Purchase notes as a supplier sends them: built in the document model,
// signed with the supplier's test certificate (11.444.777/0001-61) and
// wrapped with an authorisation protocol, to the company of the invoicing
// fixture; with the inbound CFOPs, fuel tanks and nozzles, a conversion
// factor and an expense type of the station on a fresh database.

#include <functional>
#include <string>

#include "invoicing/tests/NotaFixture.h"
#include "nfe/model/tests/NotaBase.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/TextoXml.h"
#include "purchasing/inbound/ImportacaoCompra.h"
#include "purchasing/inbound/ImportacaoNFe.h"
#include "tests/certificados/CertificadosTeste.h"

namespace purchasing_test {

using invoicing_test::TColunas;

// Digits only, as the summaries and access keys need it; NotaDoFornecedor writes the same number
// with its punctuation.
inline constexpr const char* kFornecedor = "11444777000161";
inline constexpr int kCaixa12 = 40;  // a product bought in boxes of 12 units

// The distribution's summary of a note of the supplier, of the amount `valor`.
inline std::string ResumoDoFornecedor(const std::string& chave, const char* valor = "1500.00") {
  // Only the key and the amount vary. The amount is text and goes in as given, so a test can send
  // one that no numeric field can hold.
  return std::string("<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>") + chave +
         "</chNFe><CNPJ>" + kFornecedor + "</CNPJ><xNome>DISTRIBUIDORA TESTE LTDA</xNome><IE>9012345678</IE>"
         "<dhEmi>2024-05-01T10:20:30-03:00</dhEmi><tpNF>1</tpNF><vNF>" + valor +
         "</vNF><digVal>2jmj7l5rSw0yVb/vlWAYkK/YBwk=</digVal><dhRecbto>2024-05-01T10:21:00-03:00</dhRecbto>"
         "<nProt>135240000000001</nProt><cSitNFe>1</cSitNFe></resNFe>";
}

// What a test changes in the supplier's note before it is signed.
using TAjusteNota = std::function<void(nfe::TNFe&)>;

class CompraTest : public invoicing_test::NotaTest {
protected:
  void SetUp() override {
    invoicing_test::NotaTest::SetUp();
    // Inbound codes only. The supplier's items carry outbound ones, such as 6102, and the import
    // looks for the counterpart among these, here 2102; a code missing from this list counts as
    // not registered in Contexto.
    for (int cfop : {1102, 1403, 1652, 2102, 2403, 2652, 5405, 5655, 6655})
      Inserir("TCFOP", {{"CFOP", cfop}, {"CDESCRICAO", "CFOP " + std::to_string(cfop)}, {"BATIVO", 1}});
    // Diesel fills tanks 1 and 2; gasoline tank 3.
    Conn().ExecSQL("UPDATE PRODUTOS SET TIPO = '2' WHERE ID IN (20, 30)");
    // Nozzle and tank share a number, so tank 3 is fed through nozzle 3 with product 30. Diesel
    // has two tanks on purpose: its litres have to be split, while gasoline leaves no choice.
    for (auto [tanque, produto] : {std::pair{1, 20}, {2, 20}, {3, 30}}) {
      Inserir("TANQUES", {{"NRTANQUE", tanque}, {"VOLUME", 15000.0}, {"ID_PRODUTO", produto}});
      Inserir("BICOS", {{"NRBICO", tanque}, {"NRTANQUE", tanque}, {"CODIGO", produto}});
    }
    // The factor comes before the product that points to it through ID_FATOR.
    Inserir("FATOR", {{"ID", 7}, {"DESCRICAO", "CAIXA COM 12"}, {"FATOR", 1}, {"VALOR", 12.0}});
    Inserir("PRODUTOS", {{"ID", kCaixa12}, {"DESCRICAO", "AGUA MINERAL 500ML"}, {"UNIDADE", "UN"}, {"ID_FATOR", 7},
                         {"ESTOQUE", 24.0}, {"VALOR_CUSTO", 1.0}, {"VALOR_CUSTO_MEDIO", 1.0}, {"VALOR_VENDA", 3.0},
                         {"MARGEM", 50.0}});
    Conn().ExecSQL("UPDATE PRODUTOS SET VALOR_VENDA = 30, MARGEM = 40 WHERE ID = 10");
    Conn().ExecSQL("UPDATE PRODUTOS SET VALOR_VENDA = 6.5 WHERE ID IN (20, 30)");
    Inserir("DESPESAS", {{"CODIGO", 3}, {"DESCRICAO", "FORNECEDORES"}, {"GRUPO", "COMPRAS"}, {"TIPO", "FIXA"}});
    Inserir("DEPOSITO", {{"ID", 1}, {"DESCRICAO", "LOJA"}});
    // Runs last, after the rows above were given explicit IDs; tests later insert products without
    // an ID and leave the numbering to the database.
    for (const char* tabela : {"CLIENTES", "PRODUTOS", "FATOR", "DEPOSITO"}) SeguirChaves(tabela);
  }

  // A signed, authorised note of the supplier to the company; `ajustar`
  // changes it before signing. Returns the nfeProc text.
  std::string NotaDoFornecedor(int nNF, const TAjusteNota& ajustar = {}, bool comProtocolo = true) {
    // A component of its own, because the supplier's certificate must not replace the company's in
    // NFE(). `nota` and `n` are references into it and end with this function; only text is
    // returned.
    nfe::TFiscNFe fornecedor;
    const testing_support::TCadeiaTeste& cert = testing_support::OutraCadeiaTeste();
    fornecedor.Configuracoes().Certificados().DadosPFX(cert.Pfx);
    fornecedor.Configuracoes().Certificados().Senha(cert.Senha);
    nfe::NotaFiscal& nota = fornecedor.NotasFiscais().Add();
    nfe::TNFe& n = nota.NFe();
    // The base note is filled first and the supplier's data laid over it. Whatever is not assigned
    // below keeps the base values, including the first item, worth 21.00.
    nfe_teste::PreencherNota(n);
    n.Ide.nNF = nNF;
    // Follows the number, so note 801 gets 20000801 and two notes of one test differ here too.
    n.Ide.cNF = 20000000 + nNF;
    n.Ide.natOp = "VENDA DE MERCADORIA";
    n.Ide.tpAmb = nfe::TdfTipoAmbiente::taHomologacao;
    n.Ide.indFinal = nfe::TdfConsumidorFinal::cfNao;
    n.Emit.CNPJCPF = "11.444.777/0001-61";
    n.Emit.xNome = "DISTRIBUIDORA TESTE LTDA";
    n.Emit.xFant = "DISTRIBUIDORA";
    n.Emit.IE = "9012345678";
    n.Emit.enderEmit.xLgr = "RUA DAS INDUSTRIAS";
    n.Emit.enderEmit.nro = "500";
    n.Emit.enderEmit.xBairro = "DISTRITO INDUSTRIAL";
    n.Emit.enderEmit.cMun = 4106902;
    n.Emit.enderEmit.xMun = "CURITIBA";
    n.Emit.enderEmit.UF = "PR";
    n.Emit.enderEmit.CEP = 1310100;  // keeps its leading zero: 01310100
    n.Dest.CNPJCPF = testing_support::CadeiaTeste().CNPJ;
    n.Dest.xNome = "EMPRESA TESTE LTDA";
    n.Dest.IE = "110042490114";
    n.Dest.indIEDest = nfe::TdfindIEDest::inContribuinte;
    n.Dest.EnderDest.UF = "SP";
    // Agrees with the addresses, PR to SP, and with the 6xxx CFOP of the item; a test that changes
    // one of them should change the others.
    n.Ide.idDest = nfe::TdfDestinoOperacao::doInterestadual;
    n.Det.Items(0).Prod.CFOP = "6102";
    n.Det.Items(0).Prod.cProd = "OL-1";
    // An empty std::function must not be called, as it would throw, hence the test. The change has
    // to come before Assinar: the signature covers the content, and a later edit would no longer
    // match it.
    ajustar ? ajustar(n) : void();
    nota.Assinar();
    if (!comProtocolo) return nota.XMLAssinado();
    // Assembled after signing because digVal repeats the digest of the signature.
    const std::string protocolo =
        "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE</verAplic><chNFe>" + nota.NumID() +
        "</chNFe><dhRecbto>2024-03-15T10:21:00-03:00</dhRecbto><nProt>135240000000" + std::to_string(100 + nNF) +
        "</nProt><digVal>" + n.Signature.DigestValue +
        "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>";
    // An XML declaration may stand only at the very start of a document, so the NFe element alone
    // is cut out of the signed text and one declaration is put before the wrapper.
    return std::string(nfe::kDeclaracaoUtf8) + "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" +
           nfe::ElementoXML(nota.XMLAssinado(), "NFe") + protocolo + "</nfeProc>";
  }

  purchasing::TContextoImportacao Contexto() {
    purchasing::TContextoImportacao c;
    c.CNPJEmpresa = testing_support::CadeiaTeste().CNPJ;
    // Both callbacks hold `this`, so the context must not outlive the fixture.
    c.CFOPCadastrado = [this](int cfop) { return NFE().RetornaHandleCFOP(std::to_string(cfop)) > 0; };
    c.CodigoCidade = [this](const std::string& cidade) { return Dm().RetornaFK_CIDADE_NOME(cidade); };
    return c;
  }

  // The records of the only note of the text.
  purchasing::TImportacaoNFe Carregar(const std::string& texto) {
    auto docs = purchasing::CarregarImportacao(NFE().FiscNFe1.NotasFiscais(), texto, Contexto());
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value. With no note
    // the test goes on with blank records and fails at its own checks.
    EXPECT_EQ(docs.size(), 1u);
    return docs.empty() ? purchasing::TImportacaoNFe{} : std::move(docs.front());
  }

  double Real(const std::string& sql, const db::TParamValues& p = {}) { return Conn().ExecScalar(sql, p).AsFloat(); }
  long long Inteiro(const std::string& sql, const db::TParamValues& p = {}) {
    return Conn().ExecScalar(sql, p).AsInteger();
  }
  std::string Texto(const std::string& sql, const db::TParamValues& p = {}) {
    return Conn().ExecScalar(sql, p).AsString();
  }
};

// An item of `quantidade` units at `unitario`, CST 00 at 18 %.
inline nfe::TDetCollectionItem& ItemComprado(nfe::TNFe& n, const std::string& codigo, const std::string& descricao,
                                             double quantidade, double unitario, const std::string& cfop = "6102") {
  // The item's amount is the product of both figures: 3 units at 12.00 give 36.00. Commercial and
  // taxable quantities and prices are kept equal, so no unit conversion comes from the note
  // itself.
  nfe::TDetCollectionItem& det = nfe_teste::NovoItem(n, quantidade * unitario);
  det.Prod.cProd = codigo;
  det.Prod.xProd = descricao;
  det.Prod.CFOP = cfop;
  det.Prod.qCom = nfe_teste::Cur(quantidade);
  det.Prod.qTrib = nfe_teste::Cur(quantidade);
  det.Prod.vUnCom = unitario;
  det.Prod.vUnTrib = unitario;
  return det;
}

// Totals, payment and instalments that agree with the items.
inline void Fechar(nfe::TNFe& n, std::initializer_list<std::pair<const char*, double>> parcelas = {}) {
  // Call it after the last item is added, since it sums what is there. The base note's own item
  // counts as well: 21.00 plus a filter line of 36.00 gives 57.00.
  nfe::TICMSTot& t = n.Total.ICMSTot;
  double prod = 0, icms = 0, pis = 0, cofins = 0;
  for (int i = 0; i < n.Det.Count(); ++i) {
    prod += n.Det.Items(i).Prod.vProd.ToDouble();
    icms += n.Det.Items(i).Imposto.ICMS.vICMS.ToDouble();
    pis += n.Det.Items(i).Imposto.PIS.vPIS.ToDouble();
    cofins += n.Det.Items(i).Imposto.COFINS.vCOFINS.ToDouble();
  }
  // One sum serves as tax base, products and note total, which holds only while the items have no
  // freight, discount or exempt part.
  t.vBC = t.vProd = t.vNF = nfe_teste::Cur(prod);
  t.vICMS = nfe_teste::Cur(icms);
  t.vPIS = nfe_teste::Cur(pis);
  t.vCOFINS = nfe_teste::Cur(cofins);
  n.pag.Items(0).vPag = nfe_teste::Cur(prod);
  // The first instalment falls due on 15/04/2024 and each next one 30 days later, so three of them
  // give 15/04, 15/05 and 14/06.
  rtl::TDateTime vencimento = rtl::TDateTime::EncodeDate(2024, 4, 15);
  for (const auto& [numero, valor] : parcelas) {
    auto& d = n.Cobr.Dup.New();
    d.nDup = numero;
    d.dVenc = vencimento;
    d.vDup = nfe_teste::Cur(valor);
    vencimento = vencimento.IncDay(30);
  }
}

}  // namespace purchasing_test
