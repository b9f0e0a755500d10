// The pump side of a station's first two days, from a database that holds
// nothing but its schema and the company record, through the screens' own
// actions: the forecourt registered on "Arvore do Posto" (two tanks, two
// pumps, three nozzles), the fuellings, coupons and card entries the front
// end writes for two openings and a supplier's note into a tank, the first
// opening conferred (readings, bleeding, cards) to "CAIXA OK!", the two book
// pages of each fuel generated and edited with measured closings, the book
// of one fuel printed to PDF and read back, and the shift imported into the
// worksheet and closed. Each fault the first days showed has its own case.
//
// Hand-worked figures (GASOLINA COMUM 6,19 in tank 001 through nozzles 001
// and 002; OLEO DIESEL 5,89 in tank 002 through nozzle 003):
//   day 1, opening 1: nozzle 001 100.000 -> 100.150,5: 50 l 309,50 (ANA),
//     80,5 l 498,30 (no attendant card) and a 20 l calibration (123,80);
//     nozzle 003 200.000 -> 200.200: 200 l 1.178,00 (ANA); a shop sale of
//     40,00. Sales 807,80 + 1.178,00 + 40,00 = 2.025,80 = cash 1.346,80 +
//     cards 309,50 + 369,50 = 679,00.
//   book day 1: gasoline 10.000 (the tank's level before note 5001) + 5.000 -
//     130,5 = 14.869,5, measured 14.860: -9,5 (0,064 %); diesel 8.000 - 200
//     = 7.800, measured 7.795.
//   day 2, opening 2: nozzle 001 30 l, nozzle 002 100 l, nozzle 003 50 l;
//     nozzle 001 is read at 100.181,5: 1 l the fuellings do not explain.
//   book day 2: gasoline 14.860 - 131 = 14.729, measured 14.725; diesel
//     7.795 - 50 = 7.745.
//   worksheet of opening 1: fuel 807,80 (130,5 l x 6,19 = 807,795 stored to
//     the cent) + 1.178,00, shop 40,00; cash 1.346,80 + cards 679,00: balanced.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QComboBox>
#include <functional>
#include <memory>

#include "cashier/screens/FormFechamentoCaixa.h"
#include "cashier/screens/FormFechamentoCaixa_item.h"
#include "cashier/screens/FormImportaCaixa.h"
#include "cashier/screens/FormSangria.h"
#include "cashier/screens/GradeEdicao.h"
#include "core/screens/base/FormPesquisaPadrao.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/FormEscolha.h"
#include "core/tests/DataModuleFixture.h"
#include "fuel/DMLMC.h"
#include "fuel/screens/FormCadAutomacao.h"
#include "fuel/screens/FormEditLMCNew.h"
#include "fuel/screens/FormLMCNew.h"
#include "fuel/screens/FormMapaInclusao.h"
#include "fuel/screens/FormPlanilha.h"
#include "fuel/screens/FormRelListaAbast.h"
#include "fuel/dmPlanilha.h"
#include "platform/report/PdfExport.h"
#include "platform/rtl/Format.h"
#include "platform/ui/DataSetModel.h"
#include "registrations/dmCadastros.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

using TValores = std::vector<std::pair<const char*, const char*>>;

// The days are fixed because the same dates are typed again as text and numbers further down:
// QDate(2025, 5, 5), "05/05/2025", month 5 and year 2025 on the book and worksheet screens. Moving
// kDia1 means moving all of those too.
const rtl::TDateTime kDia1 = rtl::TDateTime::EncodeDate(2025, 5, 5);
const rtl::TDateTime kDia2 = kDia1.IncDay(1);

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". The callers pass headings and names that cannot overlap themselves, so for them
// it is a plain count of appearances.
int Ocorrencias(const std::string& texto, const std::string& trecho) {
  int n = 0;
  for (auto at = texto.find(trecho); at != std::string::npos; at = texto.find(trecho, at + 1)) ++n;
  return n;
}

// Each step of the station's life is a method here, and what the step saw on its screen is kept in
// a member, because the screen is gone by the time a case asserts. The steps build on each other's
// rows in the order RegistrarPosto, LancarDias, ConferirDia1, ConferirDia2, then GerarLivro or
// ImportarTurno. A case may stop early, but a step moved forward would work on tanks, openings or
// readings that do not exist yet.
class PistaPrimeirosDiasTest : public DataModuleTest {
protected:
  // The company row has to exist before FEmpresa is read, and FEmpresa before SemearCadastros,
  // which binds it as :E in its rows. The data modules are built last, on a Dm() that already
  // carries the company and the user.
  void SetUp() override {
    testing_ui::App();
    DataModuleTest::SetUp();
    // The company record a new installation gets, of a fuel station.
    Sql("INSERT INTO CONTRIBUINTE (RAZAOSOCIAL, NOMEFANTASIA, RAMO, CNPJ, UF) "
        "VALUES ('POSTO PRIMEIROS DIAS LTDA', 'POSTO PRIMEIROS DIAS', 2, '11222333000181', 'PR')");
    Dm().FEmpresa = static_cast<int>(Conn().ExecScalar("SELECT MIN(ID) FROM CONTRIBUINTE").AsInteger());
    SemearCadastros();
    cad_ = std::make_unique<registrations::TdmCadastros>(Dm());
    cad_->DataModuleCreate();
    lmc_ = std::make_unique<fuel::TDMLMC>(Dm());
    lmc_->DataModuleCreate();
    planilha_ = std::make_unique<fuel::Tdmplanilha>(Dm());
    pdf_ = TempFolder() + "/pista.pdf";
  }
  // The three modules were constructed on Dm(), so they are released, in reverse order of
  // creation, before the base class tears down.
  void TearDown() override {
    planilha_.reset();
    lmc_.reset();
    cad_.reset();
    DataModuleTest::TearDown();
  }

  void Sql(const std::string& sql, const db::TParamValues& p = {}) { Conn().ExecSQL(sql, p); }
  // NULL becomes 0, which suits sums and counts. It also means that an expectation of 0 through
  // this helper cannot tell a stored zero from a missing value.
  double Valor(const std::string& sql, const db::TParamValues& p = {}) {
    const rtl::Variant v = Conn().ExecScalar(sql, p);
    return v.IsNull() ? 0.0 : v.AsFloat();
  }
  std::string Impresso() { return testing_support::PdfText(pdf_); }

  // ---- what another developer's seeding will give a new database: the
  // products, payment forms, an attendant with a card and the cashier.
  void SemearCadastros() {
    const db::TParamValues e = {{"E", Dm().FEmpresa}};
    Sql("INSERT INTO PRODUTOS (ID, TIPO, DESCRICAO, VALOR_VENDA, ID_CONTRIBUINTE) VALUES "
        "(1, '2', 'GASOLINA COMUM', 6.19, :E), (2, '2', 'OLEO DIESEL', 5.89, :E), (3, '0', 'AGUA MINERAL', 4.00, :E)",
        e);
    // The descriptions matter more than the ids to the later steps: the coupons' tenders are
    // written as "DINHEIRO" and "CARTAO", and CaixaFisico finds the worksheet's cash lines by the
    // same words.
    Sql("INSERT INTO TIPOS_PAG (ID, DESCRICAO, ID_CONTA) VALUES (1, 'DINHEIRO', 2), (2, 'CARTAO', 3), (3, 'VALE', 4)");
    Sql("INSERT INTO VENDEDOR (ID, NOME) VALUES (1, 'ANA')");
    // "A1" is what ties a fuelling to ANA: the fuellings and coupon items carry this card text and
    // no attendant's name. A fuelling without it belongs to nobody.
    Sql("INSERT INTO CARTAO_ID (ID_VENDEDOR, IDENTFID) VALUES (1, 'A1')");
    Sql("INSERT INTO USUARIO (ID, NOMEUSUARIO, ID_PERFIL, ID_CONTRIBUINTE) VALUES (7, 'CAIXA1', 1, :E)", e);
    // User 7 is also the ID_USUARIO that LancarDias writes on both openings, so the logged-in user
    // and the cashier of the openings are the same person.
    Dm().FIDUsuario = 7;
    Dm().FNomeUsuario = "CAIXA1";
    Dm().xPerfil = 1;
  }

  // ---- "Arvore do Posto": one row typed into a grid, Insert or Down past
  // the last row starting it and Down saving it.
  void Incluir(cashier::TGradeEdicao* grade, const TValores& valores, Qt::Key tecla = Qt::Key_Insert) {
    // The row is written through the edit model as text, the way a user types it, so the screen's
    // own conversions and rules apply. A failed ASSERT leaves only this helper, and the calling
    // step goes on with its next row.
    grade->setFocus();
    cashier::TModeloEdicao* m = grade->ModeloEdicao();
    // Down starts a new row only from the last one, so the cursor is put there first. In an empty
    // grid there is no row to stand on and the key is sent as it is.
    if (tecla == Qt::Key_Down && m->rowCount() > 0) grade->setCurrentIndex(m->index(m->rowCount() - 1, 0));
    QTest::keyClick(grade, tecla);
    const int linha = m->LinhaNova();
    ASSERT_GE(linha, 0) << "no row started";
    for (const auto& [campo, texto] : valores)
      EXPECT_TRUE(m->setData(m->index(linha, m->ColumnOfField(campo)), texto)) << campo;
    // This Down asks for the row to be saved. If the screen refuses it, nothing is thrown here:
    // the row stays pending and LinhaNova() still gives its index, which RegistrarPosto and the
    // forecourt case rely on.
    QTest::keyClick(grade, Qt::Key_Down);
  }
  // Tanks come first, then pumps, then nozzles, since a nozzle names both its tank and its pump
  // and is refused when the tank is unknown. The second tank and the second pump are started with
  // Down and the other rows with Insert, so both ways of adding a row are used.
  void RegistrarPosto() {
    fuel::TFormCadAutomacao tela(Dm(), Cad());
    tela.show();
    // The 10.000 l typed here are the level at which the gasoline book must open on day 1, even
    // though LancarDias later raises the same column to 15.000.
    Incluir(tela.GridTanques, {{"DESCRICAO", "TANQUE GASOLINA"}, {"ID_PRODUTO", "1"}, {"VOLUME", "15000"},
                               {"QTD_ESTOQUE", "10000"}, {"NRTANQUE", "1"}});
    Incluir(tela.GridTanques,
            {{"DESCRICAO", "TANQUE DIESEL"}, {"ID_PRODUTO", "2"}, {"VOLUME", "10000"}, {"QTD_ESTOQUE", "8000"},
             {"NRTANQUE", "2"}},
            Qt::Key_Down);
    tela.btnBombas->click();
    Incluir(tela.GridBombas, {{"SERIE", "SB-0001"}, {"NRBOMBA", "1"}});
    Incluir(tela.GridBombas, {{"SERIE", "SB-0002"}, {"NRBOMBA", "2"}}, Qt::Key_Down);
    tela.btnBicos->click();
    // ENCERRANTE_MIL is the nozzle's totalizer at registration. The first opening has no earlier
    // conference to continue from, so its start readings must come from these three values:
    // 100000, 50000 and 200000.
    Incluir(tela.GridBicos, {{"NOME", "GASOLINA COMUM"}, {"ENCERRANTE_MIL", "100000"}, {"CODIGO", "1"},
                             {"NRTANQUE", "1"}, {"NRBOMBA", "1"}, {"NRBICO", "1"}});
    Incluir(tela.GridBicos, {{"NOME", "GASOLINA COMUM"}, {"ENCERRANTE_MIL", "50000"}, {"CODIGO", "1"},
                             {"NRTANQUE", "1"}, {"NRBOMBA", "2"}, {"NRBICO", "2"}});
    // The diesel nozzle typed with a tank the station does not have: refused, kept, corrected.
    Incluir(tela.GridBicos, {{"NOME", "OLEO DIESEL"}, {"ENCERRANTE_MIL", "200000"}, {"CODIGO", "2"},
                             {"NRTANQUE", "9"}, {"NRBOMBA", "2"}, {"NRBICO", "3"}});
    cashier::TModeloEdicao* bicos = tela.GridBicos->ModeloEdicao();
    // Two nozzles are saved as rows 0 and 1, so the refused third one must still be pending at
    // index 2. The tank was typed as "9" and the message names it as 009. The outcome is only
    // noted here, because nearly every case runs this step and a single one asserts it.
    recusaTanque_ = mensagens_.Saw("Tanque 009 não cadastrado.") && bicos->LinhaNova() == 2;
    // Only the tank is typed again. The nozzle saved by the next Down must still have the name,
    // totalizer, pump and number entered before the refusal, which the forecourt case checks as
    // "3/2/2/2/200000".
    bicos->setData(bicos->index(bicos->LinhaNova(), bicos->ColumnOfField("NRTANQUE")), "2");
    QTest::keyClick(tela.GridBicos, Qt::Key_Down);
    tela.close();
  }

  // ---- what the front end writes: two openings of the cashier with their
  // fuellings, coupons, items, tenders and card entries.
  void Abastecimento(int id, int bico, rtl::TDateTime dia, double litros, double preco, double total, double ei,
                     const char* cartao, const char* cupom, int caixa) {
    db::TParams p;
    p.Add("ID").SetAsInteger(id);
    p.Add("B").SetAsInteger(bico);
    p.Add("D").SetAsDate(dia);
    // A date-time counts in days, so 10.0 / 24 is ten in the morning. The fuellings page is later
    // expected to show it as 10:00:00.
    p.Add("H").SetAsDateTime(dia + 10.0 / 24);
    // :L is bound once and fills both TOTAL_LITROS and TOTAL_LITROS_AJUSTADO, so no fuelling here
    // has adjusted litres that differ from the dispensed ones.
    p.Add("L").SetAsFloat(litros);
    p.Add("P").SetAsFloat(preco);
    p.Add("T").SetAsFloat(total);
    p.Add("EA").SetAsFloat(ei);
    // The end reading is derived from the start, so a fuelling always agrees with itself. The
    // caller has to keep the chain between fuellings: the next one on the nozzle must start where
    // this one ended.
    p.Add("E").SetAsFloat(ei + litros);
    // A fuelling without a card is stored as NULL, with the type given so that the parameter still
    // has one. The coupon item of the same sale stores an empty string instead, so the screens
    // meet both forms of "no card".
    if (*cartao) p.Add("C").SetAsString(cartao); else p.Add("C").Clear(db::TFieldType::String);
    p.Add("CUPOM").SetAsString(cupom);
    p.Add("CX").SetAsInteger(caixa);
    Conn().ExecSQL("INSERT INTO BICOSABASTHIST (ID, NRBICO, DATA, HORA, TOTAL_LITROS, TOTAL_LITROS_AJUSTADO, "
                   "PRECO_UNITARIO, TOTAL_PAGAR, DESCONTO, ACRESCIMO, ENCERRANTE_ANTERIOR, ENCERRANTE, CARTAO, CUPOM, "
                   "ID_CAIXA) VALUES (:ID, :B, :D, :H, :L, :L, :P, :T, 0, 0, :EA, :E, :C, :CUPOM, :CX)",
                   p);
  }
  // A coupon with one item (a fuelling's when `abastecimento` > 0) and its tenders.
  void Cupom(int coo, int caixa, rtl::TDateTime dia, int produto, const char* descricao, double qtd, double unitario,
             double total, int abastecimento, int bico, const char* cartao, const std::vector<std::pair<const char*, double>>& formas) {
    // One call writes the whole coupon: its header, a single item and one row per tender. COO with
    // the serial 'ECF1' links the three tables, and the COO doubles as the NFC-e number. The
    // tenders have to add up to `total`, which nothing here checks: coupon 3 has 808,50 + 369,50 =
    // 1.178,00.
    db::TParams c;
    c.Add("COO").SetAsInteger(coo);
    c.Add("CX").SetAsInteger(caixa);
    c.Add("D").SetAsDate(dia);
    c.Add("H").SetAsDateTime(dia + 10.0 / 24);
    c.Add("E").SetAsInteger(Dm().FEmpresa);
    Conn().ExecSQL("INSERT INTO CF_CUPOM (COO, SERIAL, ID_CAIXA, DATA_MOVIMENTO, DATAHORA, CANCELADO, NUMERONFCE, "
                   "ID_CONTRIBUINTE) VALUES (:COO, 'ECF1', :CX, :D, :H, 'N', :COO, :E)",
                   c);
    db::TParams i;
    i.Add("COO").SetAsInteger(coo);
    i.Add("CX").SetAsInteger(caixa);
    i.Add("P").SetAsInteger(produto);
    i.Add("DESC").SetAsString(descricao);
    i.Add("Q").SetAsFloat(qtd);
    i.Add("V").SetAsFloat(unitario);
    i.Add("T").SetAsFloat(total);
    if (abastecimento > 0) {
      // A fuel item points to its fuelling by id and leaves the seller at 0, so the attendant can
      // come only from the card. A shop item has no fuelling or nozzle, and names its seller
      // directly.
      i.Add("SEQ").SetAsInteger(abastecimento);
      i.Add("B").SetAsInteger(bico);
      i.Add("VEND").SetAsInteger(0);
    } else {
      // NULL and not 0, so that a shop item does not point to a fuelling or a nozzle numbered
      // zero.
      i.Add("SEQ").Clear(db::TFieldType::Integer);
      i.Add("B").Clear(db::TFieldType::Integer);
      i.Add("VEND").SetAsInteger(1);  // ANA at the shop counter
    }
    i.Add("CARTAO").SetAsString(cartao);
    Conn().ExecSQL("INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_CAIXA, ID_PRODUTO, DESCRICAO, QTD, VALOR, VALOR_LIQ, "
                   "DESCONTO, DESCONTO_RAT, ACRESCIMO, ACRESCIMO_RAT, CANCELADO, SEQ_ABAST, BICO, ID_VENDEDOR, "
                   "IDF_VENDEDOR) VALUES (:COO, 'ECF1', 1, :CX, :P, :DESC, :Q, :V, :T, 0, 0, 0, 0, 'N', :SEQ, :B, :VEND, "
                   ":CARTAO)",
                   i);
    int item = 0;
    for (const auto& [forma, valor] : formas) {
      db::TParams f;
      f.Add("COO").SetAsInteger(coo);
      // Tenders are numbered from 1 within the coupon, in the order given: on coupon 3 the cash is
      // item 1 and the card item 2.
      f.Add("I").SetAsInteger(++item);
      f.Add("V").SetAsFloat(valor);
      f.Add("CX").SetAsInteger(caixa);
      f.Add("DESC").SetAsString(forma);
      Conn().ExecSQL("INSERT INTO CF_CUPOM_FPG (COO, SERIAL, ITEM, VALOR, CANCELADO, ID_CAIXA, DESCRICAO) "
                     "VALUES (:COO, 'ECF1', :I, :V, 'N', :CX, :DESC)",
                     f);
    }
  }
  // A card entry names its coupon by COO and serial but carries no opening, so the opening can be
  // reached only through the coupon. `valor` has to repeat the coupon's card tender: 309,50,
  // 369,50 and 619,00.
  void Cartao(int id, int coo, rtl::TDateTime dia, const char* bandeira, double valor) {
    db::TParams p;
    p.Add("ID").SetAsInteger(id);
    p.Add("COO").SetAsInteger(coo);
    p.Add("B").SetAsString(bandeira);
    p.Add("H").SetAsDateTime(dia + 10.0 / 24);
    p.Add("V").SetAsFloat(valor);
    p.Add("NSU").SetAsString("NSU" + std::to_string(id));
    Conn().ExecSQL("INSERT INTO CF_BANDEIRAS_FPG (ID, COO, SERIAL, NOME_BANDEIRA, HOST, REDE, NSU, DTHORA_TEF, VALOR) "
                   "VALUES (:ID, :COO, 'ECF1', :B, :B, 'REDE', :NSU, :H, :V)",
                   p);
  }
  // RegistrarPosto must have run before this step. The last statement raises the stock of tank 1,
  // and an UPDATE that matches no row changes nothing and reports no error.
  void LancarDias() {
    // The ids 1 and 2 are the opening numbers passed to every fuelling and coupon below. Both
    // openings start at 07:00, before their fuellings at 10:00.
    for (const auto& [id, dia] : {std::pair{1, kDia1}, std::pair{2, kDia2}}) {
      db::TParams p;
      p.Add("ID").SetAsInteger(id);
      p.Add("D").SetAsDate(dia);
      p.Add("H").SetAsDateTime(dia + 7.0 / 24);
      p.Add("E").SetAsInteger(Dm().FEmpresa);
      Conn().ExecSQL("INSERT INTO CAIXA (ID, ID_USUARIO, DATA, HORA, SALDO_INICIAL, ID_CONTRIBUINTE) "
                     "VALUES (:ID, 7, :D, :H, 0, :E)",
                     p);
    }
    // Day 1.
    // The day's first fuelling is of an attendant the front end did not identify.
    Abastecimento(1, 1, kDia1, 80.5, 6.19, 498.30, 100000, "", "2", 1);
    // Nozzle 001 must read without gaps: 100.000 + 80,5 = 100.080,5, + 50 = 100.130,5, + 20 =
    // 100.150,5, the end reading typed in ConferirDia1. The coupon numbers are crossed on purpose
    // of the data: fuelling 2 is on coupon 1 and fuelling 1 on coupon 2, so id and coupon cannot
    // be swapped unnoticed.
    Abastecimento(2, 1, kDia1, 50, 6.19, 309.50, 100080.5, "A1", "1", 1);
    // "F" stands where a coupon number would, and no coupon is written for this fuelling. Its 20 l
    // move the totalizer but are not sold, which is why 150,5 l through the nozzle give only 130,5
    // l of sales.
    Abastecimento(3, 1, kDia1, 20, 6.19, 123.80, 100130.5, "", "F", 1);
    Abastecimento(4, 3, kDia1, 200, 5.89, 1178.00, 200000, "A1", "3", 1);
    Cupom(1, 1, kDia1, 1, "GASOLINA COMUM", 50, 6.19, 309.50, 2, 1, "A1", {{"CARTAO", 309.50}});
    Cupom(2, 1, kDia1, 1, "GASOLINA COMUM", 80.5, 6.19, 498.30, 1, 1, "", {{"DINHEIRO", 498.30}});
    Cupom(3, 1, kDia1, 2, "OLEO DIESEL", 200, 5.89, 1178.00, 4, 3, "A1", {{"DINHEIRO", 808.50}, {"CARTAO", 369.50}});
    // With 0 as the fuelling, the item takes the shop branch of Cupom and goes to ANA by seller
    // id, despite the empty card text.
    Cupom(4, 1, kDia1, 3, "AGUA MINERAL", 10, 4.00, 40.00, 0, 0, "", {{"DINHEIRO", 40.00}});
    Cartao(1, 1, kDia1, "VISA", 309.50);
    Cartao(3, 3, kDia1, "MASTERCARD", 369.50);
    // Day 2.
    Abastecimento(5, 1, kDia2, 30, 6.19, 185.70, 100150.5, "A1", "5", 2);
    // Nozzle 002 sold nothing on day 1, so it still starts at its registered 50000.
    Abastecimento(6, 2, kDia2, 100, 6.19, 619.00, 50000, "A1", "6", 2);
    Abastecimento(7, 3, kDia2, 50, 5.89, 294.50, 200200, "", "7", 2);
    Cupom(5, 2, kDia2, 1, "GASOLINA COMUM", 30, 6.19, 185.70, 5, 1, "A1", {{"DINHEIRO", 185.70}});
    Cupom(6, 2, kDia2, 1, "GASOLINA COMUM", 100, 6.19, 619.00, 6, 2, "A1", {{"CARTAO", 619.00}});
    Cupom(7, 2, kDia2, 2, "OLEO DIESEL", 50, 5.89, 294.50, 7, 3, "", {{"DINHEIRO", 294.50}});
    Cartao(5, 6, kDia2, "VISA", 619.00);
    // The supplier's note 5001, issued the day before, unloaded into tank 001 on day 1.
    db::TParams nota;
    // Issue and entry fall on different days. The litres belong to the page of the entry, so day 1
    // must show 10.000 + 5.000 = 15.000 and name note 5001.
    nota.Add("M").SetAsDateTime(kDia1.IncDay(-1));
    nota.Add("EN").SetAsDateTime(kDia1 + 14.0 / 24);
    nota.Add("E").SetAsInteger(Dm().FEmpresa);
    Conn().ExecSQL("INSERT INTO TNOTA (HANDLE, CTIPONFE, NUMERONF, DDATAEMIT, DDATAENTSAIDA, ID_CONTRIBUINTE) "
                   "VALUES (1, '2', 5001, :M, :EN, :E)",
                   nota);
    // The tank is written here as the three-digit text '001', while TANQUES holds the number 1.
    // Code that joins the two has to allow for both forms.
    Sql("INSERT INTO TNOTATANQUE (TNOTA, NRTANQUE, QTD, SALDO) VALUES (1, '001', 5000, 5000)");
    // Its litres are in the tank, as the note's import puts them.
    Sql("UPDATE TANQUES SET QTD_ESTOQUE = QTD_ESTOQUE + 5000 WHERE NRTANQUE = 1");
  }

  // ---- "Caixas": the conference of an opening, done by `conferir` while it is shown.
  using TConferir = std::function<void(cashier::TFormFechamentoCaixa_item&)>;
  // Runs `conferir` inside the modal conference window of one opening. The handler has to be
  // registered before Conferencia() opens that window, and the list must be searched and placed on
  // the opening first, since Conferencia() is given no id. The window is closed here, so
  // `conferir` only has to do its work and must save by itself if the conference is to be kept.
  void Conferir(int caixa, const TConferir& conferir) {
    cashier::TFormFechamentoCaixa lista(Dm());
    lista.show();
    lista.DataInicial->setDate(QDate(2025, 5, 5));
    lista.DataFinal->setDate(QDate(2025, 5, 6));
    lista.rbTodos->setChecked(true);
    lista.Pesquisar();
    ASSERT_TRUE(Dm().sqlCaixa2.Locate("ID", {caixa}));
    testing_ui::ModalAnswerer dialogos;
    dialogos.On<cashier::TFormFechamentoCaixa_item>([&conferir](cashier::TFormFechamentoCaixa_item& c) {
      c.show();
      c.AguardarEncerrantes();
      conferir(c);
      c.close();
      return c.result();
    });
    lista.Conferencia();
    // Read from the list's own dataset with no new search in between, so a list that still held
    // the old flag would show up here. The next conference overwrites the member: after
    // ConferirDia2 it speaks of opening 2.
    listaConferido_ = Dm().sqlCaixa2.FieldByName("FLAG_CONF").AsString();
  }
  // Locate moves the dataset, and the model's current row follows it, so the reading is written on
  // the right nozzle whatever the order of the grid. The value is text with a decimal comma, as
  // typed.
  void Encerrante(cashier::TFormFechamentoCaixa_item& c, int bico, const char* ef) {
    ui::TDataSetModel* m = c.GridEncerrantes->Modelo();
    ASSERT_TRUE(Dm().CAIXA_BICOS.Locate("NRBICO", {bico}));
    EXPECT_TRUE(m->setData(m->index(m->CurrentRow(), m->ColumnOfField("EF")), ef)) << bico;
  }
  // The opening's start readings as the conference created them.
  std::vector<double> InicioLeituras(int caixa) {
    // The values are returned in nozzle order 1, 2, 3 and compared exactly, which works because
    // whole and half litres have exact binary values.
    std::vector<double> ei;
    for (int bico = 1; bico <= 3; ++bico)
      ei.push_back(Valor("SELECT EI FROM CAIXA_BICOS WHERE ID_CAIXA = :C AND NRBICO = :B", {{"C", caixa}, {"B", bico}}));
    return ei;
  }
  // Day 1: the end readings, the cash bled, the result and the printout.
  void ConferirDia1(const TConferir& alem = {}) {
    // The order inside is fixed: readings, bleeding, result, printout, the caller's `alem`, and
    // the save last. `alem` therefore acts on a conference that is complete but still open, and
    // whatever it does to the rows comes before they are saved.
    Conferir(1, [this, &alem](cashier::TFormFechamentoCaixa_item& c) {
      Encerrante(c, 1, "100150,5");
      // Nozzle 002 ends at the reading it started with, so it contributes no litres to day 1.
      Encerrante(c, 2, "50000");
      Encerrante(c, 3, "200200");
      testing_ui::ModalAnswerer sangria;
      sangria.On<cashier::TFormSangria>([](cashier::TFormSangria& s) {
        s.PausaImpressaoMs = 0;
        s.show();
        // The cash of the three coupons that took any: 498,30 + 808,50 + 40,00 = 1.346,80. The
        // cards are not bled; their 679,00 must reach the physical total from the card entries.
        s.DefinirValor("DINHEIRO", "1.346,80");
        s.GravarClick();
        return s.result();
      });
      mensagens_.Script({0});  // "O que deseja lançar?": SANGRIA
      c.BtnIncSangria->click();
      c.btnResultado->click();
      resultado_ = c.LabelDiferenca->text().toStdString();
      vendas_ = c.LabelTotalVendas->text().toStdString();
      fisico_ = c.LabelTotalFisico->text().toStdString();
      c.SaidaCaixa = {};
      c.SaidaCaixa.Kind = report::TOutputKind::Pdf;
      c.SaidaCaixa.FileName = pdf_;
      c.BtnImprimir->click();
      // The text is taken at once because pdf_ is a single path that the printing of the book
      // writes again.
      conferenciaImpressa_ = Impresso();
      if (alem) alem(c);
      mensagens_.Script({0});  // "Confirma a conferência do caixa?": SIM
      c.BtnSalvarConferencia->click();
    });
  }
  void ConferirDia2() {
    // This conference is looked at and closed without saving, so opening 2 stays unconferred.
    // Opening it is still enough to create its reading rows, whose starts InicioLeituras(2) reads
    // afterwards.
    Conferir(2, [this](cashier::TFormFechamentoCaixa_item& c) {
      Encerrante(c, 1, "100181,5");
      Encerrante(c, 2, "50100");
      Encerrante(c, 3, "200250");
      ui::TDataSetModel* m = c.GridEncerrantes->Modelo();
      // Typing the readings left the dataset on nozzle 003, so it has to be put back on 001. The
      // fuellings there end at 100.180,5 and the reading is 100.181,5, hence a FALTA of 1,000.
      ASSERT_TRUE(Dm().CAIXA_BICOS.Locate("NRBICO", {1}));
      diferencaDia2_ = m->data(m->index(m->CurrentRow(), m->ColumnOfField("FALTA"))).toString().toStdString();
    });
  }

  // ---- "LMC": a day's pages generated through the questions, then each
  // fuel's page edited with its measured closing.
  int Pagina(int produto, rtl::TDateTime dia) {
    // Gives 0 when the fuel has no page on that day.
    const rtl::Variant v = Conn().ExecScalar("SELECT CODIGO_LMC FROM LMC WHERE PRODUTO = :P AND DATA = :D",
                                             {{"P", produto}, {"D", dia}});
    return v.IsNull() ? 0 : static_cast<int>(v.AsInteger());
  }
  double Cabecalho(int produto, rtl::TDateTime dia, const std::string& coluna) {
    // A column name cannot be bound as a parameter, so it is joined into the text; the callers
    // pass literals only. Without a page the lookup is made with code 0 and the result is 0.
    return Valor("SELECT " + coluna + " FROM LMC WHERE CODIGO_LMC = :C", {{"C", Pagina(produto, dia)}});
  }
  std::unique_ptr<fuel::TFormLMCNew> TelaLivro() {
    auto tela = std::make_unique<fuel::TFormLMCNew>(Dm(), Lmc());
    tela->EditMes->setValue(5);
    tela->EditAno->setValue(2025);
    // Replaces the screen's output, so whatever form of emission is chosen, the prepared report
    // ends in pdf_, where Impresso() can read it. The lambda uses the fixture, which outlives the
    // screen.
    tela->Enviar = [this](report::TPreparedReport& r, const report::TOutputRequest&) { report::ExportPdf(r, pdf_); };
    tela->show();
    return tela;
  }
  // Generates the day `dia` (page `folha`), answering the preview question.
  void GerarDia(fuel::TFormLMCNew& tela, const char* dia, bool conferirNaTela) {
    // btnIncluir asks for the date and then for the page through the same kind of dialog, so one
    // handler serves both. It notes the label with the proposed value before typing over it, and
    // replaces only the date. The page number is accepted as proposed, which lets the first case
    // check that the pages go from 1 to 2.
    testing_ui::ModalAnswerer perguntas;
    perguntas.On<QInputDialog>([this, dia](QInputDialog& d) {
      propostas_.push_back(d.labelText().toStdString() + d.textValue().toStdString());
      if (d.labelText() == "Data:") d.setTextValue(dia);
      return int(QDialog::Accepted);
    });
    mensagens_.Script({conferirNaTela ? 0 : 1});
    tela.btnIncluir->click();
  }
  // The measured closing of the page's tank typed in the editor; what the
  // editor shows at once is kept.
  struct TEditado {
    std::string perdas, percentual, escritural, abertura;
  };
  TEditado Medir(fuel::TFormLMCNew& tela, int produto, rtl::TDateTime dia, const char* tanque, const char* medido) {
    // The pages are loaded again before the search because a generation may just have added some.
    // The texts are read while the editor is open and before btnSair, so they show what the user
    // sees on typing, not what a save computes. If the editor never opened, the result would be
    // four empty strings and the callers' comparisons would fail.
    TEditado visto;
    tela.CarregarPaginas('P');
    EXPECT_TRUE(Lmc().SqlLMCNovo.Locate("CODIGO_LMC", {Pagina(produto, dia)}));
    testing_ui::ModalAnswerer editor;
    editor.On<fuel::TFormEditLMCNew>([&](fuel::TFormEditLMCNew& e) {
      e.show();
      cashier::TModeloEdicao* m = e.GridFechamento->ModeloEdicao();
      EXPECT_TRUE(Lmc().LMC_FECHAMENTO.Locate("NRTANQUE", {tanque}));
      EXPECT_TRUE(m->setData(m->index(m->CurrentRow(), m->ColumnOfField("QTD")), medido));
      QCoreApplication::processEvents();
      visto = {e.Campo("PERDASGANHOS")->text().toStdString(), e.EditPercentual->text().toStdString(),
               e.Campo("ESTOQUEESCRITURAL")->text().toStdString(), e.Campo("ESTOQUEABERTURA")->text().toStdString()};
      e.btnSair->click();
      return e.result();
    });
    tela.Editar();
    return visto;
  }
  void GerarLivro() {
    // The closings of day 1 have to be typed before day 2 is generated, because a page opens at
    // the previous measured closing: gasoline on the 6th must open at 14.860, not at the book's
    // 14.869,5. What the editor showed on day 2 is not kept; those figures are read from the
    // stored headers.
    auto tela = TelaLivro();
    GerarDia(*tela, "05/05/2025", false);
    gasolina1_ = Medir(*tela, 1, kDia1, "001", "14860");
    diesel1_ = Medir(*tela, 2, kDia1, "002", "7795");
    GerarDia(*tela, "06/05/2025", true);  // the day's pages shown for checking
    Medir(*tela, 1, kDia2, "001", "14725");
    Medir(*tela, 2, kDia2, "002", "7745");
  }
  // The print page: the gasoline book of May.
  std::string ImprimirLivroGasolina() {
    auto tela = TelaLivro();
    tela->btnImpressao->click();
    // findText gives -1 for a fuel that is not in the list, which would leave the combo with no
    // choice, so the name must match the product's description exactly.
    tela->cbxProduto->setCurrentIndex(tela->cbxProduto->findText("GASOLINA COMUM"));
    tela->btnPesquisarImpressao->click();
    // A date's pages of every fuel shown afterwards, as after a generation.
    tela->ImprimirPaginasData(kDia2);
    mensagens_.Script({2});  // "Forma de Emissão": Tela
    tela->btnImprimirLivro->click();
    return Impresso();
  }

  // ---- "Planilha de Automação": opening 1 imported as a shift.
  void ImportarTurno(fuel::TFormPlanilha& tela) {
    // Two dialogs follow each other inside IncluirMovimentoClick: the picker of openings, then the
    // choice of date and turn. Both handlers and the scripted IMPORTAR must be in place before
    // that call.
    tela.show();
    tela.EditMes->setValue(5);
    tela.EditAno->setValue(2025);
    tela.PeriodoMudou();
    mensagens_.Script({0});  // "Escolha uma operação.": IMPORTAR
    testing_ui::ModalAnswerer dialogos;
    dialogos.On<cashier::TFormImportaCaixa>([this](cashier::TFormImportaCaixa& picker) {
      picker.show();
      // The same number at both ends narrows the picker to opening 1. That is why row 0 can be
      // read without a search and selectAll() takes just the one opening.
      picker.EditNumeroInicial->setText("1");
      picker.EditNumeroFinal->setText("1");
      picker.FiltrarClick();
      ui::TDataSetModel* m = picker.gCaixas->Modelo();
      dataConciliacao_ = m->data(m->index(0, m->ColumnOfField("DATA_CONF"))).toString().toStdString();
      picker.gCaixas->selectAll();
      picker.ConfirmarClick();
      return picker.result();
    });
    dialogos.On<core::TFormEscolha>([this](core::TFormEscolha& turno) {
      turno.show();
      // The proposed date is noted and left alone, so the shift's own date shows whether the
      // screen proposed the opening's day.
      dataProposta_ = turno.Data->date();
      turno.cbxTurno->setCurrentText(QString::fromUtf8("MANHÃ"));
      return int(QDialog::Accepted);
    });
    tela.IncluirMovimentoClick();
  }
  // The physical cash typed in the worksheet's cash grid.
  static void CaixaFisico(fuel::TFormPlanilha& tela, const char* forma, const char* valor) {
    // The line is found by its exact description and the first match is filled. A missing line
    // fails the test here, since otherwise the cash would silently stay out of the balance.
    cashier::TModeloEdicao* m = tela.gCaixa->ModeloEdicao();
    for (int linha = 0; linha < m->rowCount(); ++linha)
      if (m->data(m->index(linha, m->ColumnOfField("DESCRICAO"))).toString() == forma) {
        EXPECT_TRUE(m->setData(m->index(linha, m->ColumnOfField("VALOR")), valor)) << forma;
        return;
      }
    ADD_FAILURE() << "no cash line " << forma;
  }

  registrations::TdmCadastros& Cad() { return *cad_; }
  fuel::TDMLMC& Lmc() { return *lmc_; }
  fuel::Tdmplanilha& Planilha() { return *planilha_; }

  // Answers the message boxes and keeps their texts. Script() takes the indexes of the buttons to
  // press, counted from 0, and has to be called before the action that asks.
  testing_ui::MessageRecorder mensagens_;
  std::unique_ptr<registrations::TdmCadastros> cad_;
  std::unique_ptr<fuel::TDMLMC> lmc_;
  std::unique_ptr<fuel::Tdmplanilha> planilha_;
  std::string pdf_;
  // What the steps saw.
  bool recusaTanque_ = false;
  // Label texts are kept as displayed, with Brazilian separators, so the cases check the
  // formatting along with the amount.
  std::string resultado_, vendas_, fisico_, conferenciaImpressa_, listaConferido_, diferencaDia2_;
  std::vector<std::string> propostas_;
  TEditado gasolina1_, diesel1_;
  std::string dataConciliacao_;
  QDate dataProposta_;
};

// ---------------------------------------------------------------- the two days

TEST_F(PistaPrimeirosDiasTest, TwoDaysOfAStationFromAnEmptyDatabase) {
  RegistrarPosto();
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TANQUES"), 2);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM BOMBAS"), 2);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM BICOS"), 3);
  LancarDias();

  ConferirDia1();
  EXPECT_EQ(vendas_, "Total das Vendas R$ 2.025,80");
  EXPECT_EQ(fisico_, "Total do Caixa Físico R$ 2.025,80");
  EXPECT_EQ(resultado_, "CAIXA OK!");
  EXPECT_EQ(Conn().ExecScalar("SELECT FLAG_CONF FROM CAIXA WHERE ID = 1").AsString(), "S");
  ConferirDia2();
  EXPECT_EQ(diferencaDia2_, "1,000");

  GerarLivro();
  // Two entries for each generated day, date then page. With an empty book the date proposed is
  // today; once the 5th exists, the day after it is proposed.
  EXPECT_EQ(propostas_,
            (std::vector<std::string>{"Data:" + rtl::DateToStr(rtl::TDateTime::Today()), "Página:1", "Data:06/05/2025",
                                      "Página:2"}));
  EXPECT_NEAR(Cabecalho(1, kDia1, "ESTOQUEESCRITURAL"), 14869.5, 1e-6);
  EXPECT_NEAR(Cabecalho(1, kDia1, "PERDASGANHOS"), -9.5, 1e-6);
  EXPECT_NEAR(Cabecalho(2, kDia1, "ESTOQUEESCRITURAL"), 7800, 1e-6);
  EXPECT_NEAR(Cabecalho(1, kDia2, "ESTOQUEABERTURA"), 14860, 1e-6);
  EXPECT_NEAR(Cabecalho(1, kDia2, "ESTOQUEESCRITURAL"), 14729, 1e-6);
  EXPECT_NEAR(Cabecalho(1, kDia2, "ESTOQUEFECHAMENTO"), 14725, 1e-6);
  EXPECT_NEAR(Cabecalho(2, kDia2, "ESTOQUEESCRITURAL"), 7745, 1e-6);
  // The running total of the month's gasoline sales: 130,5 l on the 5th plus 131 l on the 6th.
  EXPECT_NEAR(Cabecalho(1, kDia2, "LITROSACUMULADO"), 261.5, 1e-6);

  const std::string livro = ImprimirLivroGasolina();
  // The title stands once on each page, so two titles mean one page for each of the two days.
  EXPECT_EQ(Ocorrencias(livro, "LIVRO DE MOVIMENTAÇÃO DE COMBUSTÍVEIS (LMC)"), 2) << livro;
  for (const char* esperado : {"1-GASOLINA COMUM", "05/05/2025", "06/05/2025", "10.000,0000", "Nota Fiscal Nº: 5001",
                               "5.000,0000", "15.000,0000", "130,5000", "14.869,5000", "14.860,0000", "-9,5000",
                               "131,0000", "14.729,0000", "14.725,0000", "-4,0000", "9) Fechamento Físico"})
    EXPECT_NE(livro.find(esperado), std::string::npos) << esperado << "\n" << livro;
  EXPECT_EQ(livro.find("DIESEL"), std::string::npos) << livro;

  fuel::TFormPlanilha planilha(Dm(), Planilha());
  ImportarTurno(planilha);
  EXPECT_EQ(dataProposta_, QDate(2025, 5, 5));
  // Fuel and shop sales are shown apart: 807,80 + 1.178,00 = 1.985,80 here, and the 40,00 of water
  // in lblB.
  EXPECT_EQ(planilha.lblA->text().toStdString(), "1.985,80");
  EXPECT_EQ(planilha.lblB->text().toStdString(), "40,00");
  CaixaFisico(planilha, "DINHEIRO", "1346,80");
  CaixaFisico(planilha, "CARTAO", "679,00");
  planilha.CalcularValoresClick();
  EXPECT_EQ(planilha.lblResultado->text().toStdString(), "0,00");
  mensagens_.Script({0, 1});  // "SIM", "CONFIRMAR"
  planilha.FecharCaixaClick();
  EXPECT_TRUE(Planilha().TurnoConsolidado());
  // The closing posts the shift to the cash book under the shift's id, not the opening's. The
  // entries must add up to the day's sales, 1.346,80 + 679,00.
  EXPECT_NEAR(Valor("SELECT SUM(VALOR) FROM LIVROCAIXA WHERE ID_CAIXA = :T", {{"T", Planilha().TurnoId()}}), 2025.80, 1e-6);
}

// ---------------------------------------------------------------- one case per fault

TEST_F(PistaPrimeirosDiasTest, TheForecourtIsRegisteredOnItsGridsAndANozzleOfAnUnknownTankIsRefused) {
  RegistrarPosto();
  EXPECT_TRUE(recusaTanque_) << "the nozzle of tank 009 was taken";
  db::TQuery bicos(Conn());
  bicos.SetSQL("SELECT NRBICO, NRTANQUE, NRBOMBA, CODIGO, ENCERRANTE_MIL FROM BICOS ORDER BY NRBICO");
  bicos.Open();
  std::vector<std::string> linhas;
  for (bicos.First(); !bicos.Eof(); bicos.Next())
    linhas.push_back(bicos.FieldByName("NRBICO").AsString() + "/" + bicos.FieldByName("NRTANQUE").AsString() + "/" +
                     bicos.FieldByName("NRBOMBA").AsString() + "/" + bicos.FieldByName("CODIGO").AsString() + "/" +
                     rtl::FormatFloat("0", bicos.FieldByName("ENCERRANTE_MIL").AsFloat()));
  EXPECT_EQ(linhas, (std::vector<std::string>{"1/1/1/1/100000", "2/1/2/1/50000", "3/2/2/2/200000"}));
  EXPECT_EQ(Valor("SELECT QTD_ESTOQUE FROM TANQUES WHERE NRTANQUE = 2"), 8000);

  // A row left without its tank keeps the screen open, saying what is missing.
  fuel::TFormCadAutomacao tela(Dm(), Cad());
  tela.show();
  tela.btnBicos->click();
  Incluir(tela.GridBicos, {{"NOME", "SEM TANQUE"}, {"NRBICO", "4"}});
  // Three nozzles are saved as rows 0 to 2, so the unsaved one is at index 3.
  EXPECT_EQ(tela.GridBicos->ModeloEdicao()->LinhaNova(), 3) << "kept with what was typed";
  tela.close();
  // close() has been called, but the pending row makes the screen refuse it, so the user does not
  // lose what was typed.
  EXPECT_TRUE(tela.isVisible());
  EXPECT_TRUE(mensagens_.Saw("O campo \"Tanque\" é obrigatório."));
  // Deleting a pump asks first.
  tela.btnBombas->click();
  tela.GridBombas->setFocus();
  tela.GridBombas->setCurrentIndex(tela.GridBombas->Modelo()->index(1, 0));
  // Index 1 is the refusal, so both pumps must still be counted after Delete.
  mensagens_.Script({1});  // "NÃO"
  QTest::keyClick(tela.GridBombas, Qt::Key_Delete);
  EXPECT_TRUE(mensagens_.Saw("Confirma a exclusão do registro?"));
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM BOMBAS"), 2);
}

TEST_F(PistaPrimeirosDiasTest, TanksAndNozzlesWrittenElsewhereShowWhenTheTreeOpensAgain) {
  RegistrarPosto();
  // Another station registers a third tank and a nozzle on it while this program runs.
  Sql("INSERT INTO TANQUES (NRTANQUE, VOLUME, QTD_ESTOQUE, ID_PRODUTO, ID_CONTRIBUINTE) VALUES (3, 5000, 1000, 1, :E)",
      {{"E", Dm().FEmpresa}});
  // Both rows are written straight to the database, behind the data module that the first screen
  // already used. The new screen shares that module through Cad(), so it shows 3 tanks and 4
  // nozzles only if it reads the tables again on opening.
  Sql("INSERT INTO BICOS (NRBICO, NRTANQUE, NRBOMBA, CODIGO, ID_CONTRIBUINTE) VALUES (4, 3, 1, 1, :E)",
      {{"E", Dm().FEmpresa}});
  fuel::TFormCadAutomacao tela(Dm(), Cad());
  tela.show();
  EXPECT_EQ(tela.GridTanques->Modelo()->rowCount(), 3);
  EXPECT_EQ(tela.GridBicos->Modelo()->rowCount(), 4);
  // The index counts from 0: this is the gauge of tank 3, which must appear along with the grid
  // row.
  EXPECT_TRUE(tela.Tanques[2].Barra->isVisible());
  EXPECT_EQ(tela.Tanques[2].Leitura->text(), QString("LT: 1000"));
}

TEST_F(PistaPrimeirosDiasTest, TheFirstOpeningStartsAtTheRegisteredTotalizers) {
  RegistrarPosto();
  LancarDias();
  // The callback wipes the start readings and then uses the button that restores them, before the
  // conference is saved. The expected 100000, 50000 and 200000 therefore prove the button as well
  // as the first creation of the rows.
  ConferirDia1([this](cashier::TFormFechamentoCaixa_item& c) {
    // The adjustment gives the same starts.
    Sql("UPDATE CAIXA_BICOS SET EI = 0 WHERE ID_CAIXA = 1");
    c.BtnEncInicial->click();
  });
  EXPECT_EQ(InicioLeituras(1), (std::vector<double>{100000, 50000, 200000}));
  ConferirDia2();
  // The second opening starts where the first one ended, so the conference of day 1 must be saved
  // first. Nozzle 002 did not move and keeps 50000.
  EXPECT_EQ(InicioLeituras(2), (std::vector<double>{100150.5, 50000, 200200}));
}

TEST_F(PistaPrimeirosDiasTest, TheFirstBookPagesOpenAtTheTanksRegisteredLevels) {
  RegistrarPosto();
  LancarDias();
  ConferirDia1();
  ConferirDia2();
  GerarLivro();
  // TANQUES already holds 15.000 l when the page is generated. The opening must leave out the
  // note's 5.000 l, which the page lists as received and would otherwise count twice.
  EXPECT_EQ(gasolina1_.abertura, "10.000,0000");
  EXPECT_NEAR(Cabecalho(1, kDia1, "ESTOQUEABERTURA"), 10000, 1e-6);
  EXPECT_NEAR(Cabecalho(2, kDia1, "ESTOQUEABERTURA"), 8000, 1e-6);
  auto tela = TelaLivro();
  EXPECT_FALSE(tela->LabelAviso->isVisible()) << tela->LabelAviso->text().toStdString();
}

TEST_F(PistaPrimeirosDiasTest, TheEditorShowsTheLossAsSoonAsTheClosingIsTyped) {
  RegistrarPosto();
  LancarDias();
  ConferirDia1();
  GerarLivro();
  EXPECT_EQ(gasolina1_.escritural, "14.869,5000");
  EXPECT_EQ(gasolina1_.perdas, "-9,5000");
  // The loss over the book stock: -9,5 / 14.869,5 = -0,0639 %, shown with three decimals.
  EXPECT_EQ(gasolina1_.percentual, "-0,064");
  EXPECT_EQ(diesel1_.perdas, "-5,0000");
}

TEST_F(PistaPrimeirosDiasTest, ImprimirLivroPrintsTheChosenFuelAfterAnotherDayWasShown) {
  RegistrarPosto();
  LancarDias();
  ConferirDia1();
  ConferirDia2();
  GerarLivro();
  const std::string livro = ImprimirLivroGasolina();
  // The pages of the 6th for every fuel were shown just before the print. The book must still hold
  // the two gasoline days and no diesel page.
  EXPECT_EQ(Ocorrencias(livro, "1-GASOLINA COMUM"), 2) << livro;
  EXPECT_EQ(livro.find("OLEO DIESEL"), std::string::npos) << livro;
  EXPECT_NE(livro.find("9) Fechamento Físico"), std::string::npos) << livro;
  EXPECT_EQ(livro.find("Fìsico"), std::string::npos);
}

TEST_F(PistaPrimeirosDiasTest, TheFuellingListNamesNoAttendantForAFuellingWithoutACard) {
  RegistrarPosto();
  LancarDias();
  fuel::TFormRelListaAbast tela(Dm());
  tela.show();
  tela.Data1->setDate(QDate(2025, 5, 5));
  tela.data2->setDate(QDate(2025, 5, 6));
  std::vector<std::string> abertos;
  const auto abrirAntes = core::TfrmFiltroRelatorio::AbrirArquivo;
  // The hook is static and the new one holds a reference to a local vector, so the previous one is
  // put back before the first assertion that can leave the test.
  core::TfrmFiltroRelatorio::AbrirArquivo = [&abertos](const std::string& f) { abertos.push_back(f); };
  testing_ui::ModalAnswerer previa;
  previa.On<QDialog>([](QDialog& d) { return int(QDialog::Rejected); });
  tela.btnVisualizarClick();
  tela.btnExportarPDFClick();
  core::TfrmFiltroRelatorio::AbrirArquivo = abrirAntes;
  EXPECT_FALSE(mensagens_.Saw("Erro")) << (mensagens_.Texts().empty() ? "" : mensagens_.Texts().front());
  // The preview opens no file and the export opens one, so a single path is expected, and it is
  // the exported PDF.
  ASSERT_EQ(abertos.size(), 1u) << (mensagens_.Texts().empty() ? "" : mensagens_.Texts().front());
  const std::string texto = testing_support::PdfText(abertos.back());
  // Each of the seven fuellings prints the label, but only 2, 4, 5 and 6 carry ANA's card; 1, 3
  // and 7 must stay without a name. The 530,500 l include the 20 l calibration, because this list
  // shows fuellings and not sales.
  EXPECT_EQ(Ocorrencias(texto, "Vendedor:"), 7) << texto;
  EXPECT_EQ(Ocorrencias(texto, "Vendedor: ANA"), 4) << texto;
  EXPECT_NE(texto.find("Total de Litros: 530,500"), std::string::npos) << texto;
}

TEST_F(PistaPrimeirosDiasTest, ThePrintedConferenceCountsNoCalibrationAsAnAttendantsSale) {
  RegistrarPosto();
  LancarDias();
  ConferirDia1();
  const std::string& texto = conferenciaImpressa_;
  const std::size_t secao = texto.find("TOTAIS POR VENDEDOR");
  ASSERT_NE(secao, std::string::npos) << texto;
  // The text is cut at the heading so that an equal figure elsewhere on the printout cannot
  // satisfy or spoil the checks below.
  const std::string vendedores = texto.substr(secao);
  // ANA 260 l (50 + 200 of fuel, 10 at the shop) 1.527,50; no card 80,5 l 498,30.
  for (const char* esperado : {"260,000", "1.527,50", "80,500", "498,30", "340,500", "2.025,80"})
    EXPECT_NE(vendedores.find(esperado), std::string::npos) << esperado << "\n" << vendedores;
  // These are the totals with the calibration counted as a sale: 340,5 + 20 = 360,5 l and 2.025,80
  // + 123,80 = 2.149,60.
  EXPECT_EQ(vendedores.find("360,500"), std::string::npos) << vendedores;
  EXPECT_EQ(vendedores.find("2.149,60"), std::string::npos) << vendedores;
}

TEST_F(PistaPrimeirosDiasTest, ABalancedShiftShowsItsResultAndItsClosingIsConfirmed) {
  RegistrarPosto();
  LancarDias();
  ConferirDia1();
  fuel::TFormPlanilha planilha(Dm(), Planilha());
  ImportarTurno(planilha);
  CaixaFisico(planilha, "DINHEIRO", "1346,80");
  CaixaFisico(planilha, "CARTAO", "679,00");
  planilha.CalcularValoresClick();
  EXPECT_EQ(planilha.lblResultado->text().toStdString(), "0,00");
  EXPECT_EQ(planilha.lblResultado->styleSheet(), QString("color: blue"));
  mensagens_.Script({0, 1});
  planilha.FecharCaixaClick();
  EXPECT_EQ(mensagens_.Texts().back(), "CAIXA FECHADO COM SUCESSO!");
}

TEST_F(PistaPrimeirosDiasTest, TheImportedShiftIsOfTheOpeningsDayAndTheListShowsItsConference) {
  RegistrarPosto();
  LancarDias();
  ConferirDia1();
  fuel::TFormPlanilha planilha(Dm(), Planilha());
  ImportarTurno(planilha);
  EXPECT_EQ(dataProposta_, QDate(2025, 5, 5));
  EXPECT_EQ(rtl::DateToStr(Planilha().TurnoData()), "05/05/2025");
  EXPECT_FALSE(dataConciliacao_.empty()) << "\"Data Conc.\" of a conferred opening";
  // Only the first ten characters, the dd/mm/yyyy part, are compared, so a time shown after the
  // date does not matter.
  EXPECT_EQ(dataConciliacao_.substr(0, 10),
            rtl::DateToStr(Conn().ExecScalar("SELECT DATA_CONF FROM CAIXA WHERE ID = 1").AsDateTime()));
}

TEST_F(PistaPrimeirosDiasTest, TheLpgMapsDistributorSearchIsTitledForDistributors) {
  Sql("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL) VALUES (20, 2, 'DISTRIBUIDORA DE GAS')");
  fuel::TFormMapaInclusao tela(Dm(), Cad(), 2025);
  tela.show();
  QString titulo;
  std::vector<std::string> colunas;
  testing_ui::ModalAnswerer pesquisa;
  pesquisa.On<core::TFormPesquisaPadrao>([&titulo, &colunas](core::TFormPesquisaPadrao& p) {
    titulo = p.windowTitle();
    // The titles are collected while the search is open, and it is then rejected, so no
    // distributor is chosen.
    for (int i = 0; i < p.ListaField().Count(); ++i) colunas.push_back(p.ListaField().Items(i)->Label());
    return int(QDialog::Rejected);
  });
  tela.btnClienteClick();
  EXPECT_EQ(titulo, QString("Pesquisa de Distribuidoras"));
  EXPECT_EQ(colunas, (std::vector<std::string>{"Nome", "Código"})) << "titles, not column names";
}

TEST_F(PistaPrimeirosDiasTest, TheOpeningsListShowsTheConferenceJustSaved) {
  RegistrarPosto();
  LancarDias();
  ConferirDia1();
  // The flag as the list showed it right after the save; the first case reads the same flag from
  // the database.
  EXPECT_EQ(listaConferido_, "S");
}

TEST_F(PistaPrimeirosDiasTest, TheFuellingsPageShowsWholeColumnHeadsAndDates) {
  RegistrarPosto();
  LancarDias();
  Conferir(1, [](cashier::TFormFechamentoCaixa_item& c) {
    c.btnCombustivel->click();
    auto* grade = c.findChild<core::TGridDados*>("GridCombustivel");
    ASSERT_NE(grade, nullptr);
    ui::TDataSetModel* m = grade->Modelo();
    // The heads are measured with the header's own font and the date below with the grid's, since
    // the two may differ in width. The title text comes from the model, so a longer title raises
    // the width required.
    const QFontMetrics cabecalho = grade->horizontalHeader()->fontMetrics();
    for (const char* campo : {"CUPOM", "ENCERRANTE_ANTERIOR", "PRECO_UNITARIO"}) {
      const int coluna = m->ColumnOfField(campo);
      EXPECT_GE(grade->columnWidth(coluna), cabecalho.horizontalAdvance(m->headerData(coluna, Qt::Horizontal).toString()))
          << campo;
    }
    const int data = m->ColumnOfField("DATA");
    EXPECT_EQ(m->data(m->index(0, data)).toString(), QString("05/05/2025"));
    EXPECT_GE(grade->columnWidth(data), grade->fontMetrics().horizontalAdvance(QString("05/05/2025")));
    const int hora = m->ColumnOfField("HORA");
    EXPECT_EQ(m->data(m->index(0, hora)).toString(), QString("10:00:00"));
  });
}

TEST_F(PistaPrimeirosDiasTest, TheNozzleSaleValueIsStoredInCents) {
  RegistrarPosto();
  LancarDias();
  ConferirDia1();
  fuel::TFormPlanilha planilha(Dm(), Planilha());
  ImportarTurno(planilha);
  // 130,5 l x 6,19 = 807,795.
  const double valor = Valor("SELECT VENDAS_VALOR FROM BICOS_MOVIMENTO WHERE BICO = '001'");
  // Four decimals are printed so that a value stored unrounded would show as 807,7950.
  EXPECT_EQ(rtl::FormatFloat("0.0000", valor), "807,8000");
  // An edit of the row stores its value to the cent too.
  db::TTable& bicos = Planilha().BICOS_MOVIMENTO;
  ASSERT_TRUE(bicos.Locate("BICO", {"001"}));
  bicos.Edit();
  // The row's start and calibration stay as imported: 100.150,6 - 100.000 - 20 = 130,6 l, and
  // 130,6 x 6,19 = 808,414 must be stored as 808,41.
  bicos.FieldByName("EF").SetAsFloat(100150.6);  // 130,6 l: 808,414
  bicos.Post();
  EXPECT_EQ(rtl::FormatFloat("0.0000", Valor("SELECT VENDAS_VALOR FROM BICOS_MOVIMENTO WHERE BICO = '001'")),
            "808,4100");
}

}  // namespace
