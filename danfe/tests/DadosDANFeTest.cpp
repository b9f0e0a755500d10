// The datasets the report layouts bind to, filled from a note, an event list
// and a voiding answer.

#include <gtest/gtest.h>

#include "danfe/report/FiscNFeDANFCEFR.h"
#include "danfe/report/FiscNFeDANFEFR.h"
#include "danfe/report/Layouts.h"
#include "danfe/tests/DanfeTeste.h"
#include "tests/TestSupport.h"

namespace danfe {
namespace {

using namespace danfe_teste;

// Fixture for tests that set fields on a note or on the component, prepare a report and read back
// the text of the dataset fields. No layout is drawn or exported, so the expectations pin the
// exact strings, separators included. Settings and note changes last through a test, so a later
// preparation in the same test starts from what the earlier steps left behind.
class DadosTest : public ::testing::Test {
protected:
  void SetUp() override {
    PreencherNFe(nota);
    a4.FiscNFe(&componente);
  }
  // Loads the note through the A4 component's builder and gives a field of a dataset.
  void Carregar(TFiscNFeFRClass& dados, const nfe::TNFe& n) {
    // The layout is picked by its name instead of a template path, and it has to be set before
    // PrepareReport. This helper forces the A4 portrait layout, which is why the NFC-e test
    // prepares its report by hand.
    dados.FastFile = kLayoutDANFeRetrato;
    dados.PrepareReport(&n);
  }
  // Reads the record the dataset stands on, so tests with several rows move the cursor themselves
  // with First, Next or Last.
  std::string Campo(TFiscNFeFRClass& dados, const char* ds, const char* campo) {
    return dados.DataSet(ds)->FieldByName(campo).AsString();
  }
  // Asks for null directly, since comparing the text with an empty string would not show whether
  // the field was ever filled.
  bool Nulo(TFiscNFeFRClass& dados, const char* ds, const char* campo) {
    return dados.DataSet(ds)->FieldByName(campo).Value().IsNull();
  }

  // Declared before a4, which is given its address in SetUp. Members are destroyed in reverse
  // order, so the component outlives the report object that refers to it.
  TComponenteNFeTeste componente;
  TFiscNFeDANFEFR a4;
  nfe::TNFe nota;
};

// Dots and slashes vanish without leaving a space, so "Cruzes/SP" closes up to "CRUZESSP", while
// hyphens and apostrophes stay. The ligature, which has no single plain letter, turns into a space
// instead of being dropped.
TEST(MaiusculasSemAcentoTest, Cidades) {
  EXPECT_EQ(MaiusculasSemAcento("São José do Rio Preto"), "SAO JOSE DO RIO PRETO");
  EXPECT_EQ(MaiusculasSemAcento("Sta. Luzia"), "STA LUZIA");
  EXPECT_EQ(MaiusculasSemAcento("Ipojuca-PE"), "IPOJUCA-PE");
  EXPECT_EQ(MaiusculasSemAcento("Moji das Cruzes/SP"), "MOJI DAS CRUZESSP");
  EXPECT_EQ(MaiusculasSemAcento("Œ"), " ");
  EXPECT_EQ(MaiusculasSemAcento("Pôrto d'Água Ñ"), "PORTO D'AGUA N");
}

TEST_F(DadosTest, IdentificationIssuerAndAddresseeOfAnNFe) {
  nota.compra.xPed = "OC-55";
  nota.Dest.idEstrangeiro = "X99";
  TFiscNFeFRClass& d = a4.Dados();
  Carregar(d, nota);
  EXPECT_EQ(Campo(d, "Identificacao", "Id"), rtl::OnlyDigits(nota.infNFe.ID));
  // The number is padded to nine digits and grouped in threes, so 123 gives 000.000.123.
  EXPECT_EQ(Campo(d, "Identificacao", "NNF"), "000.000.123");
  EXPECT_EQ(Campo(d, "Identificacao", "DEmi"), "15/03/2024");
  EXPECT_EQ(Campo(d, "Identificacao", "MensagemFiscal"), "");
  EXPECT_EQ(Campo(d, "Identificacao", "xPed"), "OC-55");
  EXPECT_EQ(Campo(d, "Emitente", "DADOS_ENDERECO"),
            "AV PAULISTA, 1000 - BELA VISTA - SAO PAULO - SP - CEP: 01310-100\r Fone: (11)3333-4444");
  EXPECT_EQ(Campo(d, "Emitente", "DESCR_CST"), "CST");
  // The foreign identifier has no field of its own here; it comes out in the field for the tax
  // number.
  EXPECT_EQ(Campo(d, "Destinatario", "CNPJCPF"), "X99");
  EXPECT_EQ(Campo(d, "Destinatario", "Consumidor"), "");
  EXPECT_EQ(d.DataSet("LocalRetirada")->RecordCount(), 0);
  EXPECT_EQ(Campo(d, "Transportador", "ModFrete"), "9 - SEM FRETE");
}

TEST_F(DadosTest, NfceMessagesAndConsumer) {
  TFiscNFeDANFCEFR nfce;
  nfce.FiscNFe(&componente);
  nfe::TNFe n;
  PreencherNFCe(n);
  n.Ide.tpAmb = nfe::TdfTipoAmbiente::taHomologacao;
  nfce.Dados().FastFile = kLayoutDANFeNFCe;
  nfce.Dados().PrepareReport(&n);
  TFiscNFeFRClass& d = nfce.Dados();
  EXPECT_EQ(Campo(d, "Identificacao", "MensagemFiscal"), "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
  EXPECT_EQ(Campo(d, "Identificacao", "DEmi"), "15/03/2024 10:20:30");
  EXPECT_EQ(Campo(d, "Destinatario", "Consumidor"),
            "CONSUMIDOR CPF: 529.982.247-25 FULANO DE TAL\rRUA A, 10\rCENTRO - SAO PAULO/SP");
  // The same note is now turned into an offline one with no protocol, tax number or address.
  // FastFile keeps the NFC-e layout from the first preparation.
  n.Ide.tpEmis = nfe::TdfTipoEmissao::teOffLine;
  n.ProcNFe.nProt.clear();
  n.Dest.CNPJCPF.clear();
  n.Dest.EnderDest = {};
  nfce.vTroco = Cur(5);
  nfce.ImprimeItens = false;
  d.PrepareReport(&n);
  // The messages stack up: contingency and pending authorisation come first, then a blank line and
  // the homologation text.
  EXPECT_EQ(Campo(d, "Identificacao", "MensagemFiscal"),
            "EMITIDA EM CONTINGÊNCIA\r\nPendente de autorização\r\n\r\nEMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
  // The addressee's name was not cleared, so a name alone does not make the consumer identified.
  EXPECT_EQ(Campo(d, "Destinatario", "Consumidor"), "CONSUMIDOR NÃO IDENTIFICADO");
  EXPECT_EQ(d.DataSet("DadosProdutos")->RecordCount(), 0);
  EXPECT_DOUBLE_EQ(d.DataSet("CalculoImposto")->FieldByName("vTroco").AsFloat(), 5);
  EXPECT_DOUBLE_EQ(d.DataSet("CalculoImposto")->FieldByName("vTotPago").AsFloat(), 63.90);
  db::TClientDataSet& pag = *d.DataSet("Pagamento");
  // The change is added as a row after the note's own payments, so it is looked for on the last
  // record.
  pag.Last();
  EXPECT_EQ(pag.FieldByName("tPag").AsString(), "Troco R$");
  EXPECT_DOUBLE_EQ(pag.FieldByName("vPag").AsFloat(), 5);
  EXPECT_EQ(Campo(d, "Parametros", "DescricaoViaEstabelec"), "Via Estabelecimento");
}

TEST_F(DadosTest, StampsAndKeyArea) {
  TFiscNFeFRClass& d = a4.Dados();
  nota.Ide.tpAmb = nfe::TdfTipoAmbiente::taHomologacao;
  Carregar(d, nota);
  // The "\n\r" ending stands before the watermark text and remains when that text is empty. The
  // stamps themselves are joined with "\r\n", as the cancelled case below shows.
  EXPECT_EQ(Campo(d, "Parametros", "Mensagem0"), "SEM VALOR FISCAL\n\r");
  EXPECT_EQ(Campo(d, "Parametros", "Contingencia_Valor"), "135240000012345 15/03/2024 10:21:05");
  EXPECT_EQ(Campo(d, "Parametros", "ResumoCanhoto"),
            "Emissão: 15/03/2024  Dest/Reme: FULANO DE TAL  Valor Total: 21,00");
  EXPECT_EQ(Campo(d, "Parametros", "Sistema"), kSistemaPadrao);
  EXPECT_EQ(Campo(d, "Parametros", "Usuario"), "");

  // Cancelled (135) in homologation without protocol: every stamp, uncut, and the key area agrees.
  nota.ProcNFe.cStat = 135;
  nota.ProcNFe.nProt.clear();
  a4.MarcaDaguaMSG = "CÓPIA";
  Carregar(d, nota);
  EXPECT_EQ(Campo(d, "Parametros", "Mensagem0"),
            "SEM VALOR FISCAL\r\nNFE CANCELADA\r\nSem Autorização de Uso da SEFAZ\n\rCÓPIA");
  // The status code decides the description, while the missing protocol decides the value, so the
  // two fields are checked together.
  EXPECT_EQ(Campo(d, "Parametros", "Contingencia_Descricao"), "PROTOCOLO DE HOMOLOGAÇÃO DO CANCELAMENTO");
  EXPECT_EQ(Campo(d, "Parametros", "Contingencia_Valor"), "NFe sem Autorização de Uso da SEFAZ");

  a4.MarcaDaguaMSG.clear();
  nota.ProcNFe.cStat = 100;
  // The note's protocol is still empty from the step above, so the number and date can only come
  // from this setting. It is split at the " - " into nProt and dhRecbto, while the key area shows
  // it whole.
  a4.Protocolo = "135240000054321 - 16/03/2024 08:30:00";
  Carregar(d, nota);
  EXPECT_EQ(Campo(d, "Parametros", "nProt"), "135240000054321");
  EXPECT_EQ(d.DataSet("Parametros")->FieldByName("dhRecbto").AsDateTime().Value(),
            rtl::TDateTime::EncodeDateTime(2024, 3, 16, 8, 30, 0).Value());
  EXPECT_EQ(Campo(d, "Parametros", "Contingencia_Valor"), a4.Protocolo);

  a4.Protocolo.clear();
  nota.Ide.tpEmis = nfe::TdfTipoEmissao::teFSDA;
  Carregar(d, nota);
  // The contingency data has 36 digits; the ID carries them unbroken and the value shows them as
  // nine groups of four.
  EXPECT_EQ(Campo(d, "Parametros", "Contingencia_ID"), "351234567890123456789012345678901234");
  EXPECT_EQ(Campo(d, "Parametros", "Contingencia_Valor"), "3512 3456 7890 1234 5678 9012 3456 7890 1234");
  EXPECT_EQ(Campo(d, "Parametros", "ConsultaAutenticidade"), "");

  // A logo file that is not there leaves the logo empty.
  a4.Logo = "/nao/existe/logo.png";
  Carregar(d, nota);
  EXPECT_TRUE(Nulo(d, "Parametros", "LogoCarregado"));
  EXPECT_EQ(Campo(d, "Parametros", "Imagem"), "");
}

TEST_F(DadosTest, ItemsTotalsAndBilling) {
  TFiscNFeFRClass& d = a4.Dados();
  nfe_teste::NovoItem(nota);
  nfe_teste::NovoItem(nota);
  nfe::TProd& terceiro = nota.Det.Items(2).Prod;
  // The semicolon stands for a line break: in the product name it becomes "\r", and in the
  // additional information "\r\n".
  terceiro.xProd = "CAFE;MOIDO";
  terceiro.nItemPed = "17";
  terceiro.uTrib = "KG";
  terceiro.qTrib = Cur(0.5);
  terceiro.vUnTrib = 42;
  // With both units asked for, the third item prints two lines because its taxable unit KG differs
  // from UN. The first item keeps a single line.
  a4.ImprimeValor = nfe::TImprimirUnidQtdeValor::iuComercialETributavel;
  a4.ImprimeTributos = TdfTributos::trbNenhum;
  nota.Total.ICMSTot.vTotTrib = Cur(3);
  nota.infNFe.Versao(3.10);
  nota.Ide.indPag = nfe::TdfIndicadorPagamento::ipVista;
  nota.Cobr.Dup.New().nDup = "001";
  nota.InfAdic.infCpl = "A;B";
  Carregar(d, nota);
  db::TClientDataSet& itens = *d.DataSet("DadosProdutos");
  ASSERT_EQ(itens.RecordCount(), 3);
  itens.First();
  EXPECT_EQ(itens.FieldByName("Unidade").AsString(), "UN");
  itens.Last();
  EXPECT_EQ(itens.FieldByName("XProd").AsString(), "CAFE\rMOIDO");
  EXPECT_EQ(itens.FieldByName("nItemPed").AsInteger(), 17);  // the buyer's order item
  EXPECT_EQ(itens.FieldByName("Unidade").AsString(), "UN\r\nKG");
  EXPECT_EQ(itens.FieldByName("Quantidade").AsString(), "2,00\r\n0,50");
  EXPECT_TRUE(Nulo(d, "CalculoImposto", "VTotTrib"));
  // Hiding the tax amount does not stop the percentage: 3.00 of tax on a 21.00 note gives 300 /
  // 21, about 14.29. The division does not come out even, hence the tolerance.
  EXPECT_NEAR(d.DataSet("CalculoImposto")->FieldByName("VTribPerc").AsFloat(), 300.0 / 21, 1e-9);
  EXPECT_EQ(d.DataSet("Duplicatas")->RecordCount(), 0);  // cash before layout 4.00
  EXPECT_EQ(Campo(d, "Fatura", "Pagamento"), "PAGAMENTO À VISTA");
  EXPECT_EQ(Campo(d, "InformacoesAdicionais", "OBS"), "A\r\nB\r\n");
  EXPECT_EQ(d.DataSet("InformacoesAdicionais")->FieldByName("LinhasOBS").AsInteger(), 1);
  EXPECT_EQ(d.DataSet("Pagamento")->RecordCount(), 0);  // payments not in a box of their own

  // Only the layout version changes, so the same instalment that was left out under 3.10 now gives
  // a row.
  nota.infNFe.Versao(4.00);
  Carregar(d, nota);
  EXPECT_EQ(d.DataSet("Duplicatas")->RecordCount(), 1);
  EXPECT_EQ(d.DataSet("Fatura")->RecordCount(), 0);  // no invoice number from 4.00
}

TEST_F(DadosTest, EventAndVoidingDatasets) {
  TFiscNFeFRClass& d = a4.Dados();
  // The events are read from the component attached in SetUp; the note is passed alongside them.
  // FastFileEvento is a separate setting from FastFile.
  componente.Eventos = std::make_unique<nfe::TEventoNFe>();
  CartaCorrecao(componente.Eventos->Evento.New(), nota);
  Cancelamento(componente.Eventos->Evento.New(), nota);
  componente.Eventos->Evento.Items(1).InfEvento.tpAmb = nfe::TdfTipoAmbiente::taHomologacao;
  d.FastFileEvento = kLayoutEventos;
  d.PrepareReportEvento(&nota);
  db::TClientDataSet& ev = *d.DataSet("Eventos");
  ASSERT_EQ(ev.RecordCount(), 2);
  ev.First();
  EXPECT_EQ(ev.FieldByName("xCorrecao").AsString(), "ONDE SE LE PLACA ABC1234\rLEIA-SE PLACA ABC1D34\rSEM OUTRAS ALTERACOES");
  const std::string uso = ev.FieldByName("xCondUso").AsString();
  // Only the breaks are checked: the long conditions text gets a "\r" before its numbered clauses.
  EXPECT_NE(uso.find("com:\r I - as variaveis"), std::string::npos);
  EXPECT_NE(uso.find("imposto;\rII"), std::string::npos);
  // Each kind of event fills its own text and leaves the other null: a correction has no
  // justification, and a cancellation has no correction.
  EXPECT_TRUE(ev.FieldByName("xJust").Value().IsNull());
  EXPECT_EQ(ev.FieldByName("Modelo").AsString(), "55");
  EXPECT_EQ(ev.FieldByName("Numero").AsString(), "000000123");
  EXPECT_EQ(ev.FieldByName("MesAno").AsString(), "03/24");
  ev.Next();
  EXPECT_EQ(ev.FieldByName("xJust").AsString(), "CLIENTE DESISTIU DA COMPRA");
  EXPECT_TRUE(ev.FieldByName("xCorrecao").Value().IsNull());
  EXPECT_EQ(ev.FieldByName("tpAmb").AsString(), "HOMOLOGAÇÃO - SEM VALOR FISCAL");

  // A voiding printed right after a DANFE carries nothing of that note.
  nota.Ide.tpAmb = nfe::TdfTipoAmbiente::taHomologacao;
  // Loading a homologation note first puts a stamp in Parametros, as the stamps test shows.
  // Without it, the empty Mensagem0 below would prove nothing about leftovers.
  Carregar(d, nota);
  componente.Inutilizacao = Inutilizacao();
  d.FastFileInutilizacao = kLayoutInutilizacao;
  d.PrepareReportInutilizacao();
  EXPECT_EQ(Campo(d, "Parametros", "Mensagem0"), "");
  EXPECT_TRUE(Nulo(d, "Parametros", "QtdeItens"));
  db::TClientDataSet& inut = *d.DataSet("Inutilizacao");
  EXPECT_EQ(inut.FieldByName("xJust").AsString(), componente.Inutilizacao->RetInutNFe.xJust);  // its whole 80 characters
  // The state comes out as its abbreviation and the tax number with its punctuation.
  EXPECT_EQ(inut.FieldByName("cUF").AsString(), "SP");
  EXPECT_EQ(inut.FieldByName("CNPJ").AsString(), "11.222.333/0001-81");
}

// Only a DANFE is prepared, yet the event and voiding datasets must be found in the report too,
// because layouts bind to datasets by name. A dataset added or renamed has to be reflected in this
// list.
TEST_F(DadosTest, EveryPreparationSeesTheEighteenDatasets) {
  TFiscNFeFRClass& d = a4.Dados();
  Carregar(d, nota);
  const char* nomes[] = {"Identificacao", "Emitente", "Destinatario", "DadosProdutos", "CalculoImposto",
                         "Transportador", "Veiculo", "Volumes", "Eventos", "ISSQN", "Fatura", "LocalRetirada",
                         "LocalEntrega", "InformacoesAdicionais", "Pagamento", "Parametros", "Duplicatas",
                         "Inutilizacao"};
  for (const char* n : nomes) EXPECT_NE(d.frxReport()->FindDataSet(n), nullptr) << n;
  // The datasets class cannot exist without an owner, so a null one is refused in the constructor.
  EXPECT_THROW(TFiscNFeFRClass(nullptr), EFiscNFeException);
}

}  // namespace
}  // namespace danfe
