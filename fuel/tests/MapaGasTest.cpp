// The monthly LPG map of a seeded March: the balance carried in, entries and
// exits (cancelled notes and coupons, returns and transfers left out), a
// month refused the second time, the sales import run twice, the totals
// after a document is removed, the months of a year whatever the
// distributor, the printed map read back from its PDF, and the screens.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "fuel/screens/FormMapaGas.h"
#include "fuel/screens/FormMapaGasInclusaoCF.h"
#include "fuel/screens/FormMapaInclusao.h"
#include "core/screens/base/GridDados.h"
#include "fuel/MapaGas.h"
#include "platform/db/Query.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/detail/TextMeasurer.h"
#include "registrations/tests/CadastroFixture.h"
#include "registrations/screens/EditoresCadastro.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

const fuel::TChaveMapa kMarco{3, 2024, 7};

class MapaGasTest : public CadastroTest {
protected:
  void SetUp() override {
    CadastroTest::SetUp();
    Dm().FEmpresa = 1;
    Sql("UPDATE CONTRIBUINTE SET CIDADE = 'SANTA BÁRBARA D''OESTE', RESPONSAVEL = 'JOÃO' WHERE ID = 1");
    Sql("INSERT INTO PRODUTOS (ID, DESCRICAO) VALUES (7, 'GAS P13')");
    Sql("INSERT INTO PRODUTOS (ID, DESCRICAO) VALUES (8, 'GAS P45')");
    Sql("INSERT INTO CLIENTES (ID, RAZAOSOCIAL, TIPO_CAD) VALUES (60, 'DISTRIBUIDORA GAS', 2)");
    Sql("INSERT INTO MAPA_GAS (MES, ANO, ID_PRODUTO, ID_FORNECEDOR, QTD_MES) VALUES (2, 2024, 7, 60, 100)");
    // Entries: note 500 with two items (200 + 100); a cancelled one and one of February don't count.
    Nota(1, "2", 500, "2024-03-04", "NULL", {{"5102", 200, 3000}, {"1102", 100, 1500}});
    Nota(2, "2", 501, "2024-03-05", "'135240000000001'", {{"1102", 50, 700}});
    Nota(3, "2", 502, "2024-02-28", "NULL", {{"1102", 70, 900}});
    // Exits: 900 (5102, 100) and 903 (6102, 120); a return, a cancelled sale and another product don't.
    Nota(4, "1", 900, "2024-03-10", "NULL", {{"5102", 100, 11000}});
    Nota(5, "1", 901, "2024-03-11", "NULL", {{"5202", 50, 5000}});
    Nota(6, "1", 902, "2024-03-11", "'135240000000002'", {{"6102", 30, 3000}});
    Nota(7, "1", 903, "2024-03-12", "NULL", {{"6102", 120, 13200}});
    // Coupons: 70 (2 of its 3 units, one item cancelled) and 73 (28); 71 cancelled, 72 all items cancelled.
    Cupom(70, "'N'", {{2, "N"}, {1, "S"}});
    Cupom(71, "'S'", {{5, "N"}});
    Cupom(72, "NULL", {{4, "S"}});
    Cupom(73, "NULL", {{28, "N"}});
  }

  void Sql(const std::string& sql) { Conn().ExecSQL(sql); }

  struct TItem {
    const char* cfop;
    double qtd, valor;
  };
  void Nota(int handle, const char* tipo, int numero, const char* data, const char* cancelamento,
            std::vector<TItem> itens) {
    Sql("INSERT INTO TNOTA (HANDLE, CTIPONFE, NUMERONF, NSERIE, DDATAEMIT, CPROTCANCELAMENTO) VALUES (" +
        std::to_string(handle) + ", '" + tipo + "', " + std::to_string(numero) + ", '1', '" + data + " 09:30:00', " +
        cancelamento + ")");
    int n = 0;
    for (const TItem& i : itens)
      Sql("INSERT INTO TNOTAITEM (HANDLE, TNOTA, FK_PRODUTO, CCFOP, NQTDECOMERCIALIZADA, NVLRBRUTOPRODUTO) VALUES (" +
          std::to_string(handle * 10 + ++n) + ", " + std::to_string(handle) + ", 7, '" + i.cfop + "', " +
          std::to_string(i.qtd) + ", " + std::to_string(i.valor) + ")");
  }
  void Cupom(int coo, const char* cancelado, std::vector<std::pair<double, const char*>> itens) {
    Sql("INSERT INTO CF_CUPOM (COO, SERIAL, DATA_MOVIMENTO, CANCELADO) VALUES (" + std::to_string(coo) +
        ", 'E1', '2024-03-15', " + cancelado + ")");
    int n = 0;
    for (const auto& [qtd, canc] : itens)
      Sql("INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_PRODUTO, QTD, VALOR_LIQ, CANCELADO) VALUES (" +
          std::to_string(coo) + ", 'E1', " + std::to_string(++n) + ", 7, " + std::to_string(qtd) + ", " +
          std::to_string(qtd * 110) + ", '" + canc + "')");
  }

  fuel::TNovoMes Novo(fuel::TChaveMapa chave = kMarco) {
    fuel::TNovoMes n;
    n.Chave = chave;
    n.Fornecedor = 60;
    n.TipoInst = "DEP R.";
    n.Cnp = "123456";
    n.Capacidade = 1560;
    n.Peso = 13;
    return n;
  }
  double Campo(const char* campo, fuel::TChaveMapa c = kMarco) {
    return Conn()
        .ExecScalar(std::string("SELECT ") + campo + " FROM MAPA_GAS WHERE MES = " + std::to_string(c.Mes) +
                    " AND ANO = " + std::to_string(c.Ano) + " AND ID_PRODUTO = " + std::to_string(c.Produto))
        .AsFloat();
  }
  std::string Pdf(report::TPreparedReport r, const char* nome) {
    const std::string arquivo = TempFolder() + "/" + nome;
    report::TOutputRequest pedido;
    pedido.Kind = report::TOutputKind::Pdf;
    pedido.FileName = arquivo;
    report::SendPrepared(r, pedido);
    return testing_support::PdfText(arquivo);
  }
  const std::function<double()> naoPergunta_ = [] {
    ADD_FAILURE() << "asked for the balance";
    return 0.0;
  };
};

TEST_F(MapaGasTest, SeededMonthAgainstHandComputedFigures) {
  fuel::CriarMes(Dm(), Cad(), Novo(), naoPergunta_);
  EXPECT_DOUBLE_EQ(Campo("QTD_ANT"), 100);      // February's balance
  EXPECT_DOUBLE_EQ(Campo("QTD_ENTRADA"), 300);  // note 500
  EXPECT_DOUBLE_EQ(Campo("QTD_VENDA"), 250);    // 100 + 120 + 2 + 28
  EXPECT_DOUBLE_EQ(Campo("QTD_MES"), 150);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM MAPA_GAS_ENTRADA WHERE NUMERONF = '500' AND QTD = 300 AND VALOR = 4500"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM MAPA_GAS_SAIDA WHERE MODELO = '55'"), 2);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM MAPA_GAS_SAIDA WHERE MODELO = '2D' AND COO = 70 AND QTD = 2 AND VALOR = 220"),
            1);

  // The same month again is refused and changes nothing.
  EXPECT_THROW(fuel::CriarMes(Dm(), Cad(), Novo(), naoPergunta_), std::runtime_error);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM MAPA_GAS_SAIDA"), 4);

  // The import adds only what is new; run twice, nothing the second time.
  EXPECT_EQ(fuel::AtualizarMapa(Dm(), Cad(), kMarco), 0);
  Cupom(74, "NULL", {{10, "N"}});
  EXPECT_EQ(fuel::AtualizarMapa(Dm(), Cad(), kMarco), 1);
  EXPECT_EQ(fuel::AtualizarMapa(Dm(), Cad(), kMarco), 0);
  EXPECT_DOUBLE_EQ(Campo("QTD_VENDA"), 260);
  EXPECT_DOUBLE_EQ(Campo("QTD_MES"), 140);

  // Every exit removed: no sales, the whole stock carried out.
  Sql("DELETE FROM MAPA_GAS_SAIDA");
  fuel::AtualizarTotaisMapa(Dm(), Cad(), kMarco);
  EXPECT_DOUBLE_EQ(Campo("QTD_VENDA"), 0);
  EXPECT_DOUBLE_EQ(Campo("QTD_MES"), 400);

  fuel::ExcluirMovimento(Dm(), kMarco);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM MAPA_GAS WHERE MES = 3"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM MAPA_GAS_ENTRADA"), 0);
}

TEST_F(MapaGasTest, BalanceCarriedIn) {
  // January takes December of the year before; a balance of 0 is asked for.
  Sql("INSERT INTO MAPA_GAS (MES, ANO, ID_PRODUTO, QTD_MES) VALUES (12, 2023, 7, 42)");
  EXPECT_EQ(fuel::SaldoAnterior(Dm(), {1, 2024, 7}), std::optional<double>(42));
  Sql("UPDATE MAPA_GAS SET QTD_MES = 0 WHERE ANO = 2023");
  EXPECT_EQ(fuel::SaldoAnterior(Dm(), {1, 2024, 7}), std::nullopt);
  // Without a record, the last stock snapshot of the previous month.
  Sql("INSERT INTO PRODUTOS_MES (DATA, ID_PRODUTO, COD_GRADE, QTD_ESTOQUE) VALUES ('2024-04-10', 8, '0', 30)");
  Sql("INSERT INTO PRODUTOS_MES (DATA, ID_PRODUTO, COD_GRADE, QTD_ESTOQUE) VALUES ('2024-04-29', 8, '0', 35)");
  EXPECT_EQ(fuel::SaldoAnterior(Dm(), {5, 2024, 8}), std::optional<double>(35));
  // Nothing at all: the user is asked; a cancelled box gives 0.
  int perguntas = 0;
  fuel::CriarMes(Dm(), Cad(), Novo({6, 2024, 8}), [&perguntas] {
    ++perguntas;
    return 0.0;
  });
  EXPECT_EQ(perguntas, 1);
  EXPECT_DOUBLE_EQ(Campo("QTD_ANT", {6, 2024, 8}), 0);
}

TEST_F(MapaGasTest, MonthsOfTheYearAndThePrintedMap) {
  fuel::CriarMes(Dm(), Cad(), Novo(), naoPergunta_);
  fuel::TNovoMes semDistribuidor = Novo({3, 2024, 8});
  semDistribuidor.Fornecedor = 0;
  fuel::CriarMes(Dm(), Cad(), semDistribuidor, [] { return 10.0; });
  db::TQuery meses(Conn());
  fuel::AbrirMesesDoAno(meses, 2024);
  EXPECT_EQ(meses.RecordCount(), 3);  // February, and March of both products
  ASSERT_TRUE(meses.Locate("MES;ID_PRODUTO", {rtl::Variant(std::int64_t{3}), rtl::Variant(std::int64_t{8})}));
  EXPECT_EQ(meses.FieldByName("NOMEMES").AsString(), "MARÇO");
  EXPECT_TRUE(meses.FieldByName("RAZAOSOCIAL").IsNull());

  const rtl::TDateTime hoje = rtl::TDateTime::EncodeDate(2024, 4, 2);
  const std::string detalhado = Pdf(fuel::PrepararMapa(Dm(), kMarco, true, hoje), "mapa.pdf");
  for (const char* parte :
       {"MAPA DE CONTROLE DE MOVIMENTAÇÃO MENSAL", "REGISTRO CNP: 123456", "Peso Unitário: 13,00Kg",
        "DISTRIBUIDORA: DISTRIBUIDORA GAS", "MOVIMENTO MÊS/ANO: 03 / 2024", "RESPONSÁVEL: JOÃO",
        "SALDO DO MÊS ANTERIOR", "TOTAL OU A TRANSPORTAR", "300,00", "Nº CUPOM", "VENDAS DO MES", "250,00",
        "SALDO PARA O MÊS SEGUINTE", "150,00", "SANTA BÁRBARA D'OESTE, 02 de abril de 2024", "VISTO DO AGENTE"})
    EXPECT_NE(detalhado.find(parte), std::string::npos) << parte << "\n" << detalhado;
  // Every caption is whole in its box, the bold ones above all ("SALDO PARA O MÊS SEGUINTE").
  report::detail::TTextMeasurer medida;
  int negritos = 0;
  for (const report::TPreparedPage& pagina : fuel::PrepararMapa(Dm(), kMarco, true, hoje).Pages)
    for (const report::TPreparedItem& item : pagina.Items)
      if (const auto* texto = std::get_if<report::TPreparedText>(&item))
        for (const report::TPreparedLine& linha : texto->Lines) {
          if (linha.Text.empty()) continue;
          if (texto->Font.Bold) ++negritos;
          const double largura = medida.Break(linha.Text, texto->Font, 1e6, false).front().Width;
          EXPECT_LE(largura, texto->Bounds.Width + 0.01) << linha.Text;
        }
  EXPECT_GE(negritos, 8);
  // The simple map sums the exits per day: the two coupons of the 15th as one line of 30.
  const std::string simples = Pdf(fuel::PrepararMapa(Dm(), kMarco, false, hoje), "simples.pdf");
  EXPECT_NE(simples.find("30,00"), std::string::npos) << simples;
  EXPECT_EQ(simples.find("Nº CUPOM"), std::string::npos);
}

TEST_F(MapaGasTest, ScreenCreatesEditsAndPrintsAMonth) {
  Sql("INSERT INTO CLIENTES (ID, RAZAOSOCIAL, TIPO_CAD) VALUES (61, 'CLIENTE COMUM', 1)");
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  modais.On<fuel::TFormMapaInclusao>([](fuel::TFormMapaInclusao& d) {
    d.show();
    d.EditCliente->setText("61");  // a customer, not a supplier
    EXPECT_FALSE(d.EditClienteExit());
    d.EditCliente->setText("60");
    EXPECT_TRUE(d.EditClienteExit());
    EXPECT_EQ(d.NomeCliente->text().toStdString(), "DISTRIBUIDORA GAS");
    d.CodProd->setText("7");
    EXPECT_TRUE(d.CodProdExit());
    EXPECT_FALSE(d.btnGravarClick());  // no month chosen
    d.cbxMes->setCurrentIndex(2);
    d.cbxTipo->setCurrentText("DEP R.");
    d.EditPeso->setText("13,00");
    EXPECT_TRUE(d.btnGravarClick());
    return d.result();
  });
  modais.On<fuel::TFormMapaGasInclusaoCF>([](fuel::TFormMapaGasInclusaoCF& d) {
    d.show();
    d.EditNumero->setText("77");
    EXPECT_FALSE(d.btnGravarClick());  // no date
    registrations::PorData(d.EditData, rtl::TDateTime::EncodeDate(2024, 3, 20));
    EXPECT_FALSE(d.btnGravarClick());  // no quantity
    d.EditQtd->setText("40,00");
    d.EditModelo->setText("55");
    EXPECT_TRUE(d.btnGravarClick());
    return d.result();
  });
  fuel::TFormMapaGas tela(Dm(), Cad());
  std::string pdf;
  tela.MostrarRelatorio = [&](report::TPreparedReport& r) { pdf = Pdf(r, "tela.pdf"); };
  tela.HojeEstacao = rtl::TDateTime::EncodeDate(2024, 4, 2);
  tela.show();
  tela.EditAno->setValue(2024);
  EXPECT_EQ(tela.sqlMes.RecordCount(), 1);  // February
  tela.IncluirMovimentoClick();
  EXPECT_TRUE(mensagens.Saw("Código do cliente não encontrado!"));
  EXPECT_TRUE(mensagens.Saw("Favor informar o Mês"));
  ASSERT_EQ(tela.sqlMes.RecordCount(), 2);
  tela.sqlMes.Last();
  ASSERT_EQ(tela.MesAtual()->Mes, 3);
  EXPECT_EQ(tela.LabelSaldo->text().toStdString(), "150,00");
  tela.IncluirVendaClick();
  EXPECT_EQ(tela.LabelSaidas->text().toStdString(), "290,00");
  EXPECT_EQ(tela.LabelSaldo->text().toStdString(), "110,00");
  mensagens.Script({1});  // "NÃO"
  tela.ApagarDocumento(true);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM MAPA_GAS_SAIDA"), 5);
  mensagens.Script({1});  // "Simples"
  tela.ImprimirMapaClick();
  EXPECT_NE(pdf.find("DOCUMENTOS FISCAIS DE SAÍDA"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("110,00"), std::string::npos) << pdf;
  mensagens.Script({0});
  tela.ExcluirMovimentoClick();
  EXPECT_EQ(tela.sqlMes.RecordCount(), 1);
}

// A year without a map month: every action on a month says so and opens no dialog.
TEST_F(MapaGasTest, ActionsWithoutAMonthSaySo) {
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  fuel::TFormMapaGas tela(Dm(), Cad());
  tela.show();
  tela.EditAno->setValue(2023);
  ASSERT_EQ(tela.sqlMes.RecordCount(), 0);
  for (QPushButton* botao : {tela.btnIncluirNota, tela.btnIncluirVenda, tela.btnApagarNota, tela.btnApagarVenda,
                             tela.btnExcluirMovimento, tela.btnAtualizar, tela.btnImprimir})
    botao->click();
  const std::string aviso =
      "Nenhum mês do mapa escolhido. Escolha um mês na lista ou crie-o com \"INCLUIR MOVIMENTO\".";
  EXPECT_EQ(mensagens.Texts(), std::vector<std::string>(7, aviso));
  EXPECT_EQ(modais.Count(), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM MAPA_GAS_ENTRADA") + Contar("SELECT COUNT(*) FROM MAPA_GAS_SAIDA"), 0);
}

TEST_F(MapaGasTest, DistributorTypedByName) {
  Sql("INSERT INTO CLIENTES (ID, RAZAOSOCIAL, CPF_CNPJ, TIPO_CAD) VALUES (62, 'DISTRIBUIDORA 100%', '1', 2)");
  Sql("INSERT INTO CLIENTES (ID, RAZAOSOCIAL, TIPO_CAD, INATIVO) VALUES (63, 'DISTRIBUIDORA VELHA', 2, 'S')");
  Sql("INSERT INTO CLIENTES (ID, RAZAOSOCIAL, TIPO_CAD) VALUES (64, 'DISTRIBUIDORA CLIENTE', 1)");
  fuel::TFormMapaInclusao d(Dm(), Cad(), 2024);
  d.show();
  const auto digitar = [&d](const char* texto) {
    d.NomeCliente->setFocus();
    d.NomeCliente->clear();
    QTest::keyClicks(d.NomeCliente, texto);
  };
  // Active suppliers only, by the beginning of the name, whatever the case.
  digitar("distrib");
  EXPECT_TRUE(d.GridFornecedores->isVisible());
  EXPECT_EQ(d.sqlFornecedores.RecordCount(), 2);
  // "%" and "_" are taken as they are.
  digitar("DISTRIBUIDORA _");
  EXPECT_FALSE(d.GridFornecedores->isVisible());
  digitar("D");
  EXPECT_TRUE(d.GridFornecedores->isVisible());
  QTest::keyClick(d.NomeCliente, Qt::Key_Backspace);  // an empty box hides the grid
  EXPECT_FALSE(d.GridFornecedores->isVisible());

  // Enter in the name box with one match takes it; the focus goes to the month.
  digitar("DISTRIBUIDORA 1");
  ASSERT_EQ(d.sqlFornecedores.RecordCount(), 1);
  QTest::keyClick(d.NomeCliente, Qt::Key_Return);
  EXPECT_EQ(d.EditCliente->text().toStdString(), "62");
  EXPECT_EQ(d.NomeCliente->text().toStdString(), "DISTRIBUIDORA 100%");
  EXPECT_FALSE(d.GridFornecedores->isVisible());
  EXPECT_EQ(d.focusWidget(), d.cbxMes);

  // With two matches the down arrow goes to the grid, Enter takes its row.
  digitar("DIS");
  QTest::keyClick(d.NomeCliente, Qt::Key_Down);
  EXPECT_EQ(d.focusWidget(), d.GridFornecedores);
  d.sqlFornecedores.First();  // DISTRIBUIDORA 100% sorts first
  d.sqlFornecedores.Next();
  QTest::keyClick(d.GridFornecedores, Qt::Key_Return);
  EXPECT_EQ(d.EditCliente->text().toStdString(), "60");
  EXPECT_EQ(d.NomeCliente->text().toStdString(), "DISTRIBUIDORA GAS");
}

// The map and its dialogs keep a margin between the frame and their fields,
// and the fields of a dialog a gap from their captions; only the title bar
// runs edge to edge.
TEST_F(MapaGasTest, ScreensKeepAMarginFromTheFrame) {
  const auto caixa = [](QWidget& tela, QWidget* w) { return QRect(w->mapTo(&tela, QPoint(0, 0)), w->size()); };
  const auto dentro = [&caixa](QWidget& tela, std::initializer_list<QWidget*> pecas) {
    for (QWidget* peca : pecas) {
      const QRect r = caixa(tela, peca);
      EXPECT_GE(r.left(), 8) << peca->objectName().toStdString();
      EXPECT_GE(tela.width() - 1 - r.right(), 8) << peca->objectName().toStdString();
      EXPECT_GE(tela.height() - 1 - r.bottom(), 8) << peca->objectName().toStdString();
    }
  };
  fuel::TFormMapaGas mapa(Dm(), Cad());
  mapa.show();
  QApplication::processEvents();
  dentro(mapa, {mapa.EditAno, mapa.GridMeses, mapa.btnAtualizar, mapa.GridEntradas, mapa.btnApagarVenda});
  QWidget* barra = mapa.findChild<QLabel*>("LabelCaption")->parentWidget();
  EXPECT_GE(caixa(mapa, mapa.EditAno).top() - caixa(mapa, barra).bottom(), 6);

  fuel::TFormMapaInclusao inclusao(Dm(), Cad(), 2024);
  inclusao.show();
  QApplication::processEvents();
  dentro(inclusao, {inclusao.EditCliente, inclusao.CodProd, inclusao.EditPeso, inclusao.btnFechar});
  QLabel* rotulo = nullptr;
  for (QLabel* l : inclusao.findChildren<QLabel*>())
    if (l->text() == QString::fromUtf8("Cód. Produto - GÁS")) rotulo = l;
  ASSERT_NE(rotulo, nullptr);
  EXPECT_GE(caixa(inclusao, inclusao.CodProd).left() - caixa(inclusao, rotulo).right(), 4)
      << "the caption and its box do not touch";

  fuel::TFormMapaGasInclusaoCF saida(Dm());
  saida.show();
  QApplication::processEvents();
  dentro(saida, {saida.EditData, saida.EditModelo, saida.btnFechar});
}

}  // namespace
