// The editor's screens driven offscreen: the header's checks and what it
// writes, the item screen's look-ups, calculations, numbering and removal,
// and a note keyed in from the NF-e screen, stored, sent to the authority's
// stand-in and authorised.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "core/screens/base/ActionManager.h"
#include "core/screens/base/GridDados.h"
#include "core/DadosReferencia.h"
#include "core/Exec.h"
#include "fuel/screens/FormNotaTanque.h"
#include "invoicing/screens/FormConsultaNFe.h"
#include "invoicing/manual/screens/EditorNaTelaNFe.h"
#include "invoicing/manual/screens/FormDadosAdicionais.h"
#include "invoicing/manual/screens/FormDadostransportadora.h"
#include "invoicing/manual/screens/FormItem.h"
#include "invoicing/manual/screens/FormNewNfe.h"
#include "invoicing/manual/screens/NotaManual.h"
#include "invoicing/tests/NotaFixture.h"
#include "platform/db/ClientDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/ui/DataSetModel.h"
#include "tests/sefaz/ServidorSefaz.h"
#include "tests/ui/ScreenTest.h"

using namespace invoicing_test;
using namespace invoicing::manual;

namespace {

void Digitar(QWidget* campo, const std::string& texto) {
  auto* e = qobject_cast<QLineEdit*>(campo);
  ASSERT_NE(e, nullptr);
  e->setText(QString::fromStdString(texto));
  Q_EMIT e->editingFinished();
}

class EditorNFeTest : public NotaTest {
protected:
  void SetUp() override {
    testing_ui::App();
    NotaTest::SetUp();
    Conn().ExecSQL(
        "UPDATE PRODUTOS SET VALOR_VENDA = 12.5, ICMS_ALIQ = 18, ICMS_CST = '00', ICMS_ORIG = '0', ICMS_MODBC = '3', "
        "PIS_CST = '01', PIS_ALIQ = 1.65, COFINS_CST = '01', COFINS_ALIQ = 7.6, PESO_BRUTO = 2, PESO_LIQ = 1.5, "
        "IPI_CST = '53' WHERE ID = :ID",
        {{"ID", kOleo}});
    Cad().Contribuinte.Close();
    Cad().Contribuinte.Open();
    nota_ = std::make_unique<TNotaManual>(Dm().Conexao);
    editor_ = std::make_unique<TEditorNFe>(TEditorNFe{Dm(), NFE(), *nota_, nullptr, nullptr, {}, {}});
    editor_->EnviarNota = [this](long long h) { enviada_ = h; };
  }
  void TearDown() override {
    editor_.reset();
    nota_.reset();
    NotaTest::TearDown();
  }
  // A header of an outbound note to the customer, dated, ready for "Avançar".
  void Preencher(TFormNewNfe& c, const std::string& cliente = std::to_string(kConsumidorSP)) {
    c.FormShow();
    Digitar(c.EditCliente, cliente);
    c.dtEmissao->setText("15/03/2024");
    c.DtNota->setText("15/03/2024");
  }
  std::string Nota(const char* coluna) {
    const db::TField& f = nota_->cdsNota.FieldByName(coluna);
    return f.IsNull() ? "<null>" : f.AsString();
  }
  // One item of the lubricant: code, operation code, quantity.
  void Item(TFormItem& t, const std::string& quantidade) {
    Digitar(t.Editor("FK_PRODUTO"), std::to_string(kOleo));
    Digitar(t.Editor("CCFOP"), "5102");
    Digitar(t.Editor("NQTDECOMERCIALIZADA"), quantidade);
  }

  // Notes are sent to the authority's stand-in.
  void EnviarPara(testing_sefaz::TServidorSefaz& sefaz) {
    nfe::TConfiguracoesNFe& conf = NFE().FiscNFe1.Configuracoes();
    conf.WebServices().Params = sefaz.Servicos("NFe_SP_H");
    conf.WebServices().AguardarConsultaRet = 0;
    NFE().AguardarConsultaRet = 0;  // also after a later load of the settings
    conf.WebServices().IntervaloTentativas(0);
    conf.WebServices().Tentativas(2);
    conf.WebServices().TimeOut(5000);
    NFE().FiscNFe1.SSL().CaArquivo = testing_support::CadeiaTeste().ArquivoCaPem;
    NFE().ServidorNfe = true;
  }

  std::unique_ptr<TNotaManual> nota_;
  std::unique_ptr<TEditorNFe> editor_;
  long long enviada_ = 0;
};

TEST_F(EditorNFeTest, CabecalhoRecusaChaveForaDoTamanhoECamposObrigatorios) {
  testing_ui::MessageRecorder mensagens;
  TFormNewNfe c(*editor_);
  Preencher(c);
  c.editChaveReferenciada->setText(QString(43, '1'));
  EXPECT_FALSE(c.btnAvancarClick());
  c.editChaveReferenciada->setText(QString(45, '1'));
  EXPECT_FALSE(c.btnAvancarClick());
  c.editChaveReferenciada->clear();
  c.EditCliente->clear();
  c.EditSerie->clear();
  EXPECT_FALSE(c.btnAvancarClick());
  EXPECT_EQ(mensagens.Texts(), (std::vector<std::string>{"Chave Menor que o Permitido 44, Favor Revisar",
                                                         "Chave Maior que o Permitido 44, Favor Revisar",
                                                         "Favor preencher os campos obrigatórios."}));
  EXPECT_TRUE(nota_->cdsNota.IsEmpty());
}

TEST_F(EditorNFeTest, CabecalhoNovoEAlteradoGravamAsColunas) {
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  QString botao, titulo;
  modais.On<TFormItem>([&](TFormItem& t) {
    botao = t.btnItem->text();
    titulo = t.windowTitle();
    return int(QDialog::Rejected);  // "Voltar"
  });
  TFormNewNfe c(*editor_);
  Preencher(c);
  EXPECT_EQ(c.LabelChave->text().toStdString(), "Chave Nfe - Referenciada");
  c.cbxFormaPag->setCurrentIndex(1);     // "A prazo"
  c.cbxFinalidade->setCurrentIndex(3);   // "Devolução"
  const std::string chave(44, '3');
  c.editChaveReferenciada->setText(QString::fromStdString(chave));
  ASSERT_TRUE(c.btnAvancarClick());
  EXPECT_EQ(botao.toStdString(), "Confirmar Item");
  EXPECT_NE(titulo.indexOf("FULANO DE TAL"), -1);
  EXPECT_EQ(Nota("NINDFORMAPAGAMENTO"), "2");
  EXPECT_EQ(Nota("CFINALIDADEEMISSAO"), "4");
  EXPECT_EQ(Nota("REFNFE"), chave);
  EXPECT_EQ(Nota("CCHAVENFE"), "<null>");
  EXPECT_EQ(Nota("DTGARANTIA_ENVIO"), "<null>");  // no guarantee date: none stored
  EXPECT_EQ(Nota("CMODELONF"), "55");
  EXPECT_EQ(Nota("NSERIE"), "1");
  EXPECT_EQ(Nota("FK_NATOP"), "0");
  EXPECT_EQ(nota_->cdsNOTAITEM.RecordCount(), 0);  // the pending row was left with "Voltar"
  const std::string handle = Nota("HANDLE");

  // Back on the header: the same head is changed, never created again; a
  // number typed leaves the freight modality alone.
  nota_->cdsNota.Edit();
  nota_->cdsNota.FieldByName("CMODFRETE").SetAsString("1");
  nota_->cdsNota.Post();
  c.editNumero->setText("77");
  ASSERT_TRUE(c.btnAvancarClick());
  EXPECT_EQ(nota_->cdsNota.RecordCount(), 1);
  EXPECT_EQ(Nota("HANDLE"), handle);
  EXPECT_EQ(Nota("NUMERONF"), "77");
  EXPECT_EQ(Nota("CMODFRETE"), "1");
  // A changed head is checked too.
  c.EditCliente->clear();
  EXPECT_FALSE(c.btnAvancarClick());
  EXPECT_TRUE(mensagens.Saw("Favor preencher os campos obrigatórios."));
}

// "Voltar" from the items of a new note and "Avançar" again: the same head,
// and no blank item left by the row the item screen had opened.
TEST_F(EditorNFeTest, VoltarDosItensNaoDeixaItemEmBranco) {
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  int vezes = 0;
  modais.On<TFormItem>([&](TFormItem& t) {
    ++vezes;
    t.btnVoltar->click();
    return t.result();
  });
  TFormNewNfe c(*editor_);
  Preencher(c);
  ASSERT_TRUE(c.btnAvancarClick());
  const std::string handle = Nota("HANDLE");
  ASSERT_TRUE(c.btnAvancarClick());
  ASSERT_TRUE(c.btnAvancarClick());
  EXPECT_EQ(vezes, 3);
  EXPECT_EQ(nota_->cdsNota.RecordCount(), 1);
  EXPECT_EQ(Nota("HANDLE"), handle);
  EXPECT_EQ(nota_->cdsNOTAITEM.RecordCount(), 0);
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TNOTA").AsInteger(), 0) << "nothing stored before the confirmation";
}

TEST_F(EditorNFeTest, CabecalhoDeEntradaGuardaAChaveEOProtocolo) {
  testing_ui::ModalAnswerer modais;
  modais.On<TFormItem>([](TFormItem&) { return int(QDialog::Rejected); });
  TFormNewNfe c(*editor_);
  c.cbxTipoNota->setCurrentIndex(1);
  Preencher(c);
  // The supplier's note's own key has its field, named so.
  EXPECT_EQ(c.LabelChave->text().toStdString(), "Chave de Acesso da NF-e");
  QTest::keyClicks(c.editChaveReferenciada, QString(44, '5'));
  c.EditProtocolo->setText("135240000000009");
  ASSERT_TRUE(c.btnAvancarClick());
  EXPECT_EQ(Nota("CTIPONFE"), "2");
  EXPECT_EQ(Nota("CCHAVENFE"), std::string(44, '5'));
  EXPECT_EQ(Nota("CPROTOCOLO"), "135240000000009");
  EXPECT_EQ(Nota("REFNFE"), "<null>");
}

// The header's fields and buttons keep a margin from the frame's edge; only
// the title bar runs edge to edge.
TEST_F(EditorNFeTest, CabecalhoTemMargemDaMoldura) {
  TFormNewNfe c(*editor_);
  c.show();
  QApplication::processEvents();
  const auto caixa = [&c](QWidget* w) { return QRect(w->mapTo(&c, QPoint(0, 0)), w->size()); };
  EXPECT_GE(caixa(c.cbxTipoNota).left(), 8 + 20) << "no margin before the \"Tipo Nota Fiscal\" label";
  EXPECT_GE(caixa(c.btnVisualizar).left(), 8);
  EXPECT_GE(c.width() - caixa(c.NomeCliente).right(), 8);
  EXPECT_GE(c.width() - caixa(c.btnFechar).right(), 8);
  EXPECT_GE(c.height() - caixa(c.btnFechar).bottom(), 8);
}

// The item screen fits a 1280 x 800 display: the tax lists' long texts do
// not widen their boxes, and every long text is whole in the open list.
TEST_F(EditorNFeTest, TelaDeItensCabeNaTela) {
  TFormItem t(*editor_);
  EXPECT_LE(t.minimumSizeHint().width(), 1280);
  EXPECT_LE(t.minimumSizeHint().height(), 800);
  for (QComboBox* c : t.findChildren<QComboBox*>()) {
    if (c->count() == 0) continue;
    EXPECT_GE(c->view()->minimumWidth(), c->view()->sizeHintForColumn(0)) << c->objectName().toStdString();
  }
}

// At 1280 x 800 the item grid shows every column whole, the product's
// description taking the width the others leave: no sideways scroll.
TEST_F(EditorNFeTest, GradeDeItensSemRolagemLateral) {
  TFormItem t(*editor_);
  t.resize(1280, 760);
  t.show();
  QApplication::processEvents();
  ASSERT_GT(t.GridItens->model()->columnCount(), 0);
  EXPECT_EQ(t.GridItens->horizontalScrollBar()->maximum(), 0);
  EXPECT_LE(t.GridItens->horizontalHeader()->length(), t.GridItens->viewport()->width());
  const int produto = t.GridItens->Modelo()->ColumnOfField("CDESCRICAOPRODUTO");
  EXPECT_GE(t.GridItens->columnWidth(produto), 100) << "the description is not squeezed out";
}

TEST_F(EditorNFeTest, ItensCalculadosNumeradosERemovidos) {
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  modais.On<TFormItem>([&](TFormItem& t) {
    t.FormShow();
    Digitar(t.Editor("FK_PRODUTO"), std::to_string(kOleo));
    EXPECT_EQ(t.NomeProduto->text().toStdString(), "OLEO LUBRIFICANTE 1L");
    t.btnItemClick();  // no operation code yet
    EXPECT_TRUE(mensagens.Saw("Favor preencher a CFOP."));
    Digitar(t.Editor("CCFOP"), "5102");
    Digitar(t.Editor("NQTDECOMERCIALIZADA"), "4");  // 4 x 12,50 = 50; ICMS 18 % = 9; PIS 1,65 % = 0,83
    db::TDataSet& i = nota_->cdsNOTAITEM;
    EXPECT_DOUBLE_EQ(i.FieldByName("NVLRBRUTOPRODUTO").AsFloat(), 50);
    EXPECT_DOUBLE_EQ(i.FieldByName("NICMS_VBC").AsFloat(), 50);
    EXPECT_DOUBLE_EQ(i.FieldByName("NICMS_VLRICMS").AsFloat(), 9);
    EXPECT_NEAR(i.FieldByName("NPIS_VPIS").AsFloat(), 0.83, 1e-9);
    Digitar(t.Editor("NDESC_PERC"), "10");  // 10 % of 50 = 5; base 45, ICMS 8,10
    EXPECT_DOUBLE_EQ(i.FieldByName("NDESC_VALOR").AsFloat(), 5);
    EXPECT_DOUBLE_EQ(i.FieldByName("NICMS_VLRICMS").AsFloat(), 8.1);
    t.btnItemClick();
    EXPECT_EQ(i.State(), db::TDataSetState::Insert);  // a new row pending
    for (const char* q : {"2", "1"}) {
      Item(t, q);
      t.btnItemClick();
    }
    t.btnDesfazerClick();
    EXPECT_EQ(i.RecordCount(), 3);
    i.Last();
    EXPECT_EQ(i.FieldByName("NORDEMITEM").AsInteger(), 3);
    i.First();
    EXPECT_DOUBLE_EQ(i.FieldByName("NPESO").AsFloat(), 8);  // 2 kg x 4
    EXPECT_DOUBLE_EQ(nota_->cdsNota.FieldByName("NTVNF").AsFloat(), 45 + 25 + 12.5);
    nota_->cdsDuplicatas.Append();
    nota_->cdsDuplicatas.FieldByName("CNUMERO").SetAsString("01");
    nota_->cdsDuplicatas.Post();
    i.SetRecNo(2);
    t.ExcluirItem();
    EXPECT_EQ(i.RecordCount(), 2);
    i.Last();
    EXPECT_EQ(i.FieldByName("NORDEMITEM").AsInteger(), 2);
    EXPECT_DOUBLE_EQ(i.FieldByName("NQTDECOMERCIALIZADA").AsFloat(), 1);
    EXPECT_TRUE(nota_->cdsDuplicatas.IsEmpty());

    mensagens.Script({1, 1});  // no freight; not sent
    EXPECT_TRUE(t.btnconfirmarClick());
    return t.result();
  });
  TFormNewNfe c(*editor_);
  Preencher(c);
  ASSERT_TRUE(c.btnAvancarClick());
  EXPECT_TRUE(c.NotaGravada);
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TNOTAITEM").AsInteger(), 2);
  EXPECT_DOUBLE_EQ(Conn().ExecScalar("SELECT NTVNF FROM TNOTA").AsFloat(), 57.5);
  EXPECT_EQ(enviada_, 0);
  EXPECT_TRUE(nota_->cdsNota.IsEmpty());  // the working copy is emptied after the save
  EXPECT_TRUE(mensagens.Saw("Esta nota contém frete?"));
  EXPECT_TRUE(mensagens.Saw("Deseja Enviar Nota?"));
}

// Diesel under CST 02 to a public body: the single-phase ICMS per litre and
// the income-tax withholding of fuel (0,24 %) at the item's confirmation.
TEST_F(EditorNFeTest, DieselMonofasicoERetencaoDeOrgaoPublico) {
  // Single-phase PIS and COFINS (04) have no rate: the item keeps the code.
  Conn().ExecSQL("UPDATE PRODUTOS SET VALOR_VENDA = 6, ICMS_CST = '02', TIPO = 2, PIS_CST = '04', COFINS_CST = '04' "
                 "WHERE ID = :ID",
                 {{"ID", kDieselS10}});
  Conn().ExecSQL("UPDATE CLIENTES SET ORGPUBLI = 'S' WHERE ID = :ID", {{"ID", kConsumidorSP}});
  testing_ui::ModalAnswerer modais;
  modais.On<TFormItem>([&](TFormItem& t) {
    Digitar(t.Editor("FK_PRODUTO"), std::to_string(kDieselS10));
    Digitar(t.Editor("CCFOP"), "5656");
    Digitar(t.Editor("NQTDECOMERCIALIZADA"), "100");  // 600,00
    t.btnItemClick();
    return int(QDialog::Rejected);
  });
  TFormNewNfe c(*editor_);
  Preencher(c);
  ASSERT_TRUE(c.btnAvancarClick());
  db::TDataSet& i = nota_->cdsNOTAITEM;
  i.First();
  EXPECT_EQ(i.FieldByName("CICMS_CST").AsString(), "02");
  EXPECT_EQ(i.FieldByName("CPIS_CST").AsString(), "04");
  EXPECT_EQ(i.FieldByName("CCOFINS_CST").AsString(), "04");
  EXPECT_DOUBLE_EQ(i.FieldByName("NICMSMONO_ALIQ").AsFloat(), 1.0635);
  EXPECT_DOUBLE_EQ(i.FieldByName("NICMSMONO_VALOR").AsFloat(), 106.35);  // 1,0635 x 100
  EXPECT_DOUBLE_EQ(nota_->cdsNota.FieldByName("NTVICMSMONO").AsFloat(), 106.35);
  EXPECT_DOUBLE_EQ(nota_->cdsNota.FieldByName("NRETBCIRRF").AsFloat(), 600);
  EXPECT_DOUBLE_EQ(nota_->cdsNota.FieldByName("NRETVIRRF").AsFloat(), 1.44);  // 0,24 % of 600
}

// A purchase of diesel typed by hand asks for the tank that received it, the
// tanks its nozzles draw from proposed: closed without a volume the note stays
// to be confirmed; with the litres in a tank it is stored with its tank row.
TEST_F(EditorNFeTest, CompraDeCombustivelDigitadaPedeOTanque) {
  Conn().ExecSQL("UPDATE PRODUTOS SET VALOR_VENDA = 6, TIPO = '2' WHERE ID = :ID", {{"ID", kDieselS10}});
  Inserir("TCFOP", {{"CFOP", 1652}, {"CDESCRICAO", "COMPRA DE COMBUSTIVEL"}, {"BATIVO", 1}});
  for (int tanque : {1, 2}) {
    Inserir("TANQUES", {{"NRTANQUE", tanque}, {"VOLUME", 15000.0}, {"ID_PRODUTO", kDieselS10}});
    Inserir("BICOS", {{"NRBICO", tanque}, {"NRTANQUE", tanque}, {"CODIGO", kDieselS10}});
  }
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  std::vector<std::string> propostos;
  bool informar = false;
  modais.On<fuel::TFormNotaTanque>([&](fuel::TFormNotaTanque& d) {
    d.show();
    db::TClientDataSet& t = nota_->cdsTanque;
    propostos.clear();
    for (t.First(); !t.Eof(); t.Next())
      propostos.push_back(t.FieldByName("NRTANQUE").AsString() + "=" + rtl::FloatToStr(t.FieldByName("QTD").AsFloat()));
    if (!informar) return int(QDialog::Rejected);
    t.First();
    t.Edit();
    t.FieldByName("QTD").SetAsFloat(500);
    t.Post();
    d.btnGravarClick();
    return d.result();
  });
  std::vector<bool> gravou;
  modais.On<TFormItem>([&](TFormItem& t) {
    Digitar(t.Editor("FK_PRODUTO"), std::to_string(kDieselS10));
    Digitar(t.Editor("CCFOP"), "1652");
    Digitar(t.Editor("NQTDECOMERCIALIZADA"), "500");
    t.btnItemClick();
    mensagens.Script({1});  // no freight
    gravou.push_back(t.btnconfirmarClick());
    EXPECT_TRUE(mensagens.Saw("Favor informar o TANQUE P/LMC!"));
    informar = true;
    mensagens.Script({1});  // not sent
    gravou.push_back(t.btnconfirmarClick());
    return t.result();
  });
  TFormNewNfe c(*editor_);
  c.cbxTipoNota->setCurrentIndex(1);
  Preencher(c);
  ASSERT_TRUE(c.btnAvancarClick());
  EXPECT_EQ(gravou, (std::vector<bool>{false, true})) << testing::PrintToString(mensagens.Texts());
  EXPECT_EQ(propostos, (std::vector<std::string>{"001=0", "002=0"}));
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TNOTA WHERE CTIPONFE = '2'").AsInteger(), 1);
  EXPECT_EQ(Conn().ExecScalar("SELECT NRTANQUE || '=' || CAST(QTD AS INTEGER) FROM TNOTATANQUE").AsString(), "001=500");
}

// Gasoline resold under CST 61, with the single-phase table as the program
// ships it: the ICMS charged before is the amount per litre on the litres.
TEST_F(EditorNFeTest, GasolinaMonofasicaCobradaAnteriormente) {
  core::AtualizarDadosReferencia(Conn());
  Conn().ExecSQL("UPDATE PRODUTOS SET VALOR_VENDA = 6.29, ICMS_CST = '61', TIPO = 2, PIS_CST = '04', "
                 "COFINS_CST = '04' WHERE ID = :ID",
                 {{"ID", kGasolina}});
  testing_ui::ModalAnswerer modais;
  modais.On<TFormItem>([&](TFormItem& t) {
    Digitar(t.Editor("FK_PRODUTO"), std::to_string(kGasolina));
    Digitar(t.Editor("CCFOP"), "5656");
    Digitar(t.Editor("NQTDECOMERCIALIZADA"), "40");
    t.btnItemClick();
    return int(QDialog::Rejected);
  });
  TFormNewNfe c(*editor_);
  Preencher(c);
  ASSERT_TRUE(c.btnAvancarClick());
  db::TDataSet& i = nota_->cdsNOTAITEM;
  i.First();
  EXPECT_EQ(i.FieldByName("CICMS_CST").AsString(), "61");
  EXPECT_DOUBLE_EQ(i.FieldByName("NICMSMONORET_ALIQ").AsFloat(), 1.57);
  EXPECT_DOUBLE_EQ(i.FieldByName("NICMSMONORET_VALOR").AsFloat(), 62.8);  // 1,57 x 40
  EXPECT_DOUBLE_EQ(i.FieldByName("NICMSMONO_VALOR").AsFloat(), 0);
  EXPECT_DOUBLE_EQ(nota_->cdsNota.FieldByName("NTVICMSMONORET").AsFloat(), 62.8);
}

TEST_F(EditorNFeTest, TransporteRateiaOFreteEDadosAdicionaisTerminamEmCrLf) {
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  modais.On<TFormItem>([&](TFormItem& t) {
    Item(t, "8");  // 100
    t.btnItemClick();
    Item(t, "24");  // 300
    t.btnItemClick();
    t.btnDesfazerClick();
    TFormDadostransportadora transporte(*editor_, t);
    transporte.FormShow();
    transporte.show();
    QApplication::processEvents();
    testing_ui::EsperaDentroDaMoldura(transporte, {transporte.CodProd, transporte.EditFrete, transporte.btnGravar});
    Digitar(transporte.CodProd, std::to_string(kConsumidorSP));  // a customer is no carrier
    EXPECT_TRUE(mensagens.Saw("Código da transportadora não existe."));
    Digitar(transporte.CodProd, std::to_string(kTransportadora));
    EXPECT_EQ(transporte.NomeProduto->text().toStdString(), "TRANSPORTADORA TESTE");
    Digitar(transporte.EditFrete, "40");
    transporte.btnGravarClick();
    db::TDataSet& i = nota_->cdsNOTAITEM;
    i.First();
    EXPECT_DOUBLE_EQ(i.FieldByName("NVFRETE").AsFloat(), 10);
    i.Last();
    EXPECT_DOUBLE_EQ(i.FieldByName("NVFRETE").AsFloat(), 30);
    EXPECT_TRUE(mensagens.Saw("Atenção a base de cálculo de ICMS dos itens será corrigido para o valor com o frete."));

    TFormDadosAdicionais adicionais(Dm(), nota_->cdsNota);
    adicionais.FormShow();
    adicionais.show();
    QApplication::processEvents();
    testing_ui::EsperaDentroDaMoldura(adicionais, {adicionais.Memo1, adicionais.btnGravar, adicionais.btnFechar});
    adicionais.Memo1->setPlainText("ABC");
    adicionais.btnGravarClick();
    EXPECT_EQ(Nota("CINFADCPL"), "ABC\r\n");
    TFormDadosAdicionais denovo(Dm(), nota_->cdsNota);
    denovo.FormShow();
    denovo.btnGravarClick();
    EXPECT_EQ(Nota("CINFADCPL"), "ABC\r\n");
    return int(QDialog::Rejected);
  });
  TFormNewNfe c(*editor_);
  Preencher(c);
  ASSERT_TRUE(c.btnAvancarClick());
  EXPECT_EQ(Nota("FK_TRANSPORTADORA"), std::to_string(kTransportadora));
  EXPECT_DOUBLE_EQ(nota_->cdsNota.FieldByName("NTVFRETE").AsFloat(), 40);
}

// An inbound item of a product sold by the box: the quantity typed is
// converted by the product's factor; a division by an amount of 0 is refused.
TEST_F(EditorNFeTest, FatorDoProdutoNaEntrada) {
  Inserir("FATOR", {{"ID", 5}, {"DESCRICAO", "CAIXA 12"}, {"FATOR", 1}, {"VALOR", 12.0}});
  Inserir("FATOR", {{"ID", 6}, {"DESCRICAO", "ERRADO"}, {"FATOR", 2}, {"VALOR", 0.0}});
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  modais.On<QInputDialog>([](QInputDialog& d) {
    d.setTextValue("2");
    return int(QDialog::Accepted);
  });
  double quantidade = -1;
  modais.On<TFormItem>([&](TFormItem& t) {
    Digitar(t.Editor("FK_PRODUTO"), std::to_string(kOleo));
    quantidade = nota_->cdsNOTAITEM.FieldByName("NQTDECOMERCIALIZADA").AsFloat();
    return int(QDialog::Rejected);
  });
  for (auto [fator, esperado] : {std::pair{5, 24.0}, std::pair{6, 0.0}}) {
    Conn().ExecSQL("UPDATE PRODUTOS SET ID_FATOR = :F WHERE ID = :ID", {{"F", fator}, {"ID", kOleo}});
    nota_->Limpar();
    TFormNewNfe c(*editor_);
    c.cbxTipoNota->setCurrentIndex(1);
    Preencher(c);
    ASSERT_TRUE(c.btnAvancarClick());
    EXPECT_DOUBLE_EQ(quantidade, esperado) << fator;  // 2 boxes of 12; refused: nothing typed
  }
  EXPECT_TRUE(mensagens.Saw("Fator de conversão com valor zero: a quantidade não pode ser convertida."));
}

// "Alterar/Itens" on the NF-e screen: a stored note changed and stored again;
// a note with a protocol is only looked at.
TEST_F(EditorNFeTest, AlterarItensDaTelaDeNFe) {
  NotaTest::Nota(1, kConsumidorSP, {{"DDATAEMIT", rtl::TDateTime::EncodeDateTime(2024, 3, 15, 10, 0, 0)}});
  NotaTest::Item(1, 1);
  NotaTest::Item(2, 1);
  NotaTest::Nota(3, kConsumidorSP, {{"CPROTOCOLO", "135240000000003"},
                                     {"DDATAEMIT", rtl::TDateTime::EncodeDateTime(2024, 3, 15, 11, 0, 0)}});
  NotaTest::Item(3, 3);
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  bool itemHabilitado = true;
  modais.On<TFormItem>([&](TFormItem& t) {
    if (!t.btnconfirmar->isEnabled()) {  // the note with a protocol
      itemHabilitado = t.btnItem->isEnabled();
      return int(QDialog::Rejected);
    }
    EXPECT_EQ(t.btnconfirmar->text().toStdString(), "Alterar Nota (F3)");
    t.FormShow();
    Digitar(t.Editor("NQTDECOMERCIALIZADA"), "3");  // the first item: 3 x 10,50 = 31,50
    mensagens.Script({1});                          // no freight
    EXPECT_TRUE(t.btnconfirmarClick());
    return t.result();
  });
  invoicing::TFormConsultaNFe tela(Dm(), NFE());
  LigarEditorNFe(tela, Dm(), NFE(), nullptr, nullptr);
  core::TAction* alterar = tela.findChild<core::TAction*>("actAlterarItens");
  MostrarNotaNaTela(tela, Dm(), NFE(), 1);
  alterar->Execute();
  EXPECT_TRUE(mensagens.Saw("Nota fiscal Alterada com sucesso."));
  EXPECT_EQ(mensagens.KindOf("Nota fiscal Alterada com sucesso."), core::MessConfirma);
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TNOTAITEM WHERE TNOTA = 1").AsInteger(), 2);
  EXPECT_DOUBLE_EQ(
      Conn().ExecScalar("SELECT NVLRBRUTOPRODUTO FROM TNOTAITEM WHERE TNOTA = 1 AND NORDEMITEM = 1").AsFloat(), 31.5);
  EXPECT_DOUBLE_EQ(Conn().ExecScalar("SELECT NTVNF FROM TNOTA WHERE HANDLE = 1").AsFloat(), 31.5 + 21);

  MostrarNotaNaTela(tela, Dm(), NFE(), 3);
  alterar->Execute();
  EXPECT_FALSE(itemHabilitado);
}

// From the NF-e screen's "Nova Nota" to an authorised note.
TEST_F(EditorNFeTest, NovaNotaDaTelaDeNFeAteAutorizada) {
  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
  ASSERT_TRUE(NFE().Configurado()) << NFE().ErroConfiguracao();
  testing_sefaz::TServidorSefaz sefaz;
  EnviarPara(sefaz);

  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  modais.On<TFormNewNfe>([&](TFormNewNfe& c) {
    Preencher(c);
    c.btnAvancarClick();
    return c.result();
  });
  modais.On<TFormItem>([&](TFormItem& t) {
    Item(t, "2");
    mensagens.Script({1, 0, 1});  // no freight; send it; the DANFE to a file
    t.btnconfirmarClick();
    return t.result();
  });
  modais.On<QFileDialog>([](QFileDialog&) { return int(QDialog::Rejected); });  // the DANFE offered: not now
  invoicing::TFormConsultaNFe tela(Dm(), NFE());
  tela.DefinirTipoNota(invoicing::TTipoNotaFiltro::Saida);
  LigarEditorNFe(tela, Dm(), NFE(), nullptr, nullptr);
  tela.FormShow();
  // With no note yet the list page is the one shown: the button is there.
  auto* nova = tela.Paginas->currentWidget()->findChild<QToolButton*>("btnNovaNota");
  ASSERT_NE(nova, nullptr);
  ASSERT_TRUE(nova->isEnabled());
  nova->click();

  const auto coluna = [&](const char* c) { return Conn().ExecScalar(std::string("SELECT ") + c + " FROM TNOTA").AsString(); };
  EXPECT_EQ(coluna("FLAG_RETORNO"), "P") << coluna("MSG_RETORNO");
  EXPECT_EQ(coluna("CSTAT"), "100");
  EXPECT_EQ(coluna("CCHAVENFE").size(), 44u);
  EXPECT_EQ(tela.editSituacao->text().toStdString(), "AUTORIZADA");
  EXPECT_EQ(sefaz.NotasRecebidas(), 1);
  EXPECT_TRUE(mensagens.Saw("Como deseja gerar o Danfe?"));
}

// "Refazer NF-e" on a cancelled note: the header comes with the old note's
// party, payment form and purpose and today's dates; the new note is stored
// with the old one's items and instalment, sent and authorised, and the
// cancelled note stays as it was.
TEST_F(EditorNFeTest, RefazerNotaCanceladaAteAutorizada) {
  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
  ASSERT_TRUE(NFE().Configurado()) << NFE().ErroConfiguracao();
  testing_sefaz::TServidorSefaz sefaz;
  EnviarPara(sefaz);
  const std::string chaveAntiga = "35240311222333000181550010000001071000001070";
  NotaTest::Nota(7, kConsumidorSP,
                 {{"NINDFORMAPAGAMENTO", 2}, {"CFINALIDADEEMISSAO", "1"}, {"CCHAVENFE", chaveAntiga},
                  {"CPROTOCOLO", "135240000000107"}, {"CPROTCANCELAMENTO", "135240000000207"}, {"CSTAT", 135}});
  NotaTest::Item(701, 7);
  Totais(7, 1);
  Inserir("TNOTADUPLICATA", {{"HANDLE", 71}, {"TNOTA", 7}, {"FK_CLIENTE", kConsumidorSP}, {"CNUMERO", "01"},
                             {"DVENCIMENTO", rtl::TDateTime::EncodeDate(2024, 4, 15)}, {"NVALOR", 21.0},
                             {"SALDO", 21.0}, {"TIPO", "V"}});

  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  Dm().LerDataHoje();
  const std::string hoje = rtl::FormatDateTime("dd/mm/yyyy", Dm().sqlDataHojedata().AsDateTime());
  modais.On<TFormNewNfe>([&](TFormNewNfe& c) {
    c.FormShow();
    EXPECT_EQ(c.cbxTipoNota->currentIndex(), 0);
    EXPECT_EQ(c.EditCliente->text().toStdString(), std::to_string(kConsumidorSP));
    EXPECT_EQ(c.NomeCliente->text().toStdString(), "FULANO DE TAL");
    EXPECT_EQ(c.cbxFormaPag->currentIndex(), 1);
    EXPECT_EQ(c.cbxFinalidade->currentIndex(), 0);
    EXPECT_EQ(c.dtEmissao->text().toStdString(), hoje);
    EXPECT_EQ(c.DtNota->text().toStdString(), hoje);
    EXPECT_TRUE(c.editNumero->text().isEmpty());
    c.btnAvancarClick();
    return c.result();
  });
  modais.On<TFormItem>([&](TFormItem& t) {
    t.FormShow();
    mensagens.Script({1, 1, 0, 1});  // no freight; instalments as they are; send it; the DANFE to a file
    EXPECT_TRUE(t.btnconfirmarClick());
    return t.result();
  });
  modais.On<QFileDialog>([](QFileDialog&) { return int(QDialog::Rejected); });
  invoicing::TFormConsultaNFe tela(Dm(), NFE());
  tela.DefinirTipoNota(invoicing::TTipoNotaFiltro::Saida);
  LigarEditorNFe(tela, Dm(), NFE(), nullptr, nullptr);
  MostrarNotaNaTela(tela, Dm(), NFE(), 7);
  core::TAction* refazer = tela.findChild<core::TAction*>("actRefazer");
  ASSERT_NE(refazer, nullptr);
  ASSERT_FALSE(refazer->Bloqueada(core::TAction::PorSituacao));
  refazer->Execute();

  EXPECT_TRUE(mensagens.Saw("Deseja refazer a nota cancelada?"));
  EXPECT_TRUE(mensagens.Saw("Nota com pagamento a prazo, deseja atualizar as duplicatas?"));
  const auto antiga = [&](const char* c) {
    return Conn().ExecScalar(std::string("SELECT ") + c + " FROM TNOTA WHERE HANDLE = 7").AsString();
  };
  EXPECT_EQ(antiga("CCHAVENFE"), chaveAntiga);
  EXPECT_EQ(antiga("CPROTCANCELAMENTO"), "135240000000207");
  EXPECT_EQ(antiga("CSTAT"), "135");
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TNOTAITEM WHERE TNOTA = 7").AsInteger(), 1);
  EXPECT_EQ(Conn().ExecScalar("SELECT TNOTA FROM TNOTADUPLICATA WHERE HANDLE = 71").AsInteger(), 7);

  const auto nova = [&](const char* c) {
    return Conn().ExecScalar(std::string("SELECT ") + c + " FROM TNOTA WHERE HANDLE <> 7").AsString();
  };
  EXPECT_EQ(nova("FLAG_RETORNO"), "P") << nova("MSG_RETORNO");
  EXPECT_EQ(nova("CSTAT"), "100");
  EXPECT_EQ(nova("CCHAVENFE").size(), 44u);
  EXPECT_NE(nova("CCHAVENFE"), chaveAntiga);
  EXPECT_TRUE(nova("CPROTCANCELAMENTO").empty());
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TNOTAITEM WHERE TNOTA <> 7").AsInteger(), 1);
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE TNOTA <> 7 AND CNUMERO = '01'").AsInteger(),
            1);
  EXPECT_EQ(sefaz.NotasRecebidas(), 1);
  EXPECT_EQ(tela.editSituacao->text().toStdString(), "AUTORIZADA");
}

}  // namespace
