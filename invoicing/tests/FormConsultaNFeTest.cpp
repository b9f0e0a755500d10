// The NF-e screen: the list's filters, the actions the note's state allows,
// the detail page and the offer of the authorised note.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <vector>

#include "core/screens/base/GridDados.h"
#include "invoicing/ConsultaNFe.h"
#include "invoicing/screens/FormConsultaNFe.h"
#include "invoicing/tests/NotaFixture.h"
#include "platform/ui/DataSetModel.h"
#include "tests/ui/ScreenTest.h"

using namespace invoicing;
using namespace invoicing_test;

namespace {

// A moment in March 2024, at twenty past the given hour: Dia(1) is the 1st at 10:20, Dia(3, 23)
// the 3rd at 23:20.
rtl::TDateTime Dia(int d, int h = 10) { return rtl::TDateTime::EncodeDateTime(2024, 3, d, h, 20, 0); }

// Seven notes, one for each mix of protocol, reply text, kind and warranty date that the tests
// tell apart by handle. Changing a row here moves the expected lists of several tests at once.
class ConsultaNFeTest : public NotaTest {
protected:
  void SetUp() override {
    // Qt allows widgets only once an application object exists, and most tests here build the
    // screen.
    testing_ui::App();
    NotaTest::SetUp();
    // The reply speaks of a denial, but no protocol is given here: the list counts this note both
    // as waiting and as denied.
    Nota(1, kConsumidorSP, {{"MSG_RETORNO", "Rejeição: Uso Denegado do emitente"}, {"DDATAEMIT", Dia(1)}});
    Nota(2, kConsumidorSP, {{"CPROTOCOLO", ""}, {"DDATAEMIT", Dia(2)}});  // no reply text
    // Issued at 23:20, so a period ending on the 3rd has to reach the end of that day to hold it.
    Nota(3, kEmpresaPR, {{"CPROTOCOLO", "135240000000003"}, {"CSTAT", 100}, {"CCHAVENFE", "K3"},
                         {"XML_RETORNO", "<nfeProc>3</nfeProc>"}, {"DDATAEMIT", Dia(3, 23)}});
    // It has both protocols; the one of the cancellation wins, and the note leaves the authorised
    // list.
    Nota(4, kEmpresaPR, {{"CPROTOCOLO", "135240000000004"}, {"CPROTCANCELAMENTO", "135240000000044"},
                         {"CCHAVENFE", "K4"}, {"DDATAEMIT", Dia(4)}});
    // A denied note also carries a protocol, which is why notes 5 and 6 appear under Autorizado as
    // well as under Denegada.
    Nota(5, kConsumidorBA, {{"CPROTOCOLO", "135240000000005"}, {"CSTAT", 302}, {"CCHAVENFE", "K5"},
                            {"MSG_RETORNO", "Uso Denegado: Irregularidade fiscal do destinatario"},
                            {"XML_RETORNO", "<nfeProc>5</nfeProc>"}, {"DDATAEMIT", Dia(5)}});
    Nota(6, kEmpresaPR, {{"CPROTOCOLO", "135240000000006"}, {"CSTAT", 110}, {"MSG_RETORNO", "Uso Denegado"},
                         {"DDATAEMIT", Dia(6)}});
    // The one incoming note and the one with a warranty date: the Saida filter drops it and
    // Garantia finds it alone.
    Nota(7, kEmpresaPR, {{"CTIPONFE", "2"}, {"DTGARANTIA_ENVIO", Dia(7)}, {"DDATAEMIT", Dia(7)}});
    // Item 1 belongs to note 3, whose list row must then show this CFOP.
    Item(1, 3, {{"CCFOP", "6102"}});
  }

  // The screen's list of the notes of that kind issued in March 2024.
  static void Pesquisar(TFormConsultaNFe& tela, TTipoNotaFiltro tipo) {
    // Kind and dates are set before the search, which then covers the days of all seven notes
    // whatever period the screen opens with.
    tela.DefinirTipoNota(tipo);
    tela.dt1->setDate(QDate(2024, 3, 1));
    tela.dt2->setDate(QDate(2024, 3, 31));
    tela.PesquisarNFe();
  }
  // The text the list shows for the note under that column caption.
  std::string Celula(const TFormConsultaNFe& tela, int handle, const QString& coluna) {
    // The row comes from the query the screen has just filled, so Pesquisar has to run first.
    // Locate also leaves that query's cursor on the note.
    db::TQuery& q = NFE().sqlConsultaNota;
    if (!q.Locate("HANDLE", {handle})) return "<no note>";
    const QAbstractItemModel& m = *tela.GridNotas->model();
    // Hidden columns are passed over, so a column the user cannot see gives "<no column>". RecNo
    // counts from 1 and model rows from 0, hence the minus one.
    for (int c = 0; c < m.columnCount(); ++c)
      if (!tela.GridNotas->isColumnHidden(c) && m.headerData(c, Qt::Horizontal).toString() == coluna)
        return m.index(q.RecNo() - 1, c).data().toString().toStdString();
    return "<no column>";
  }

  // Runs the filter without a screen and returns the handles sorted, so the expected lists do not
  // depend on the order of the query.
  std::vector<int> Lista(const TFiltroNFe& f) {
    db::TQuery& q = NFE().sqlConsultaNota;
    PesquisarNFe(q, f);
    std::vector<int> r;
    for (q.First(); !q.Eof(); q.Next()) r.push_back(static_cast<int>(q.FieldByName("HANDLE").AsInteger()));
    std::sort(r.begin(), r.end());
    return r;
  }
};

TEST_F(ConsultaNFeTest, FiltrosDaLista) {
  struct Caso {
    const char* nome;
    TFiltroNFe filtro;
    std::vector<int> notas;
  };
  // A filter by situation alone; everything else keeps its default.
  const auto situacao = [](TSituacaoFiltro s) {
    TFiltroNFe f;
    f.Situacao = s;
    return f;
  };
  // Two conditions together: notes 1, 5 and 6 are denied, and of these only 6 belongs to this
  // customer.
  TFiltroNFe denegadaDoCliente = situacao(TSituacaoFiltro::Denegada);
  denegadaDoCliente.Cliente = kEmpresaPR;
  TFiltroNFe periodo;
  // Note 2 was issued at exactly this moment, so the lower bound is inclusive.
  periodo.dt1 = Dia(2);
  periodo.dt2 = Dia(3, 0);  // the last day up to its end
  TFiltroNFe numero;
  // The spaces around the number must not matter; 103 is the number of note 3.
  numero.txtPesquisa = " 103 ";
  TFiltroNFe numeroInvalido;
  // Text that is no number must give an empty list. Pasted into the SQL as it stands, its OR would
  // match every note.
  numeroInvalido.txtPesquisa = "1' OR '1'='1";
  TFiltroNFe chave;
  // The same search text is now read as an access key instead of a number.
  chave.PorChave = true;
  chave.txtPesquisa = "K4";
  TFiltroNFe saida;
  saida.TipoNota = TTipoNotaFiltro::Saida;
  const Caso casos[] = {
      {"Todos", {}, {1, 2, 3, 4, 5, 6, 7}},
      // never sent, even with "Denegado" in the text; an empty protocol without text is hidden
      {"Aguardando", situacao(TSituacaoFiltro::Aguardando), {1, 7}},
      {"Autorizado", situacao(TSituacaoFiltro::Autorizado), {3, 5, 6}},
      {"Cancelado", situacao(TSituacaoFiltro::Cancelado), {4}},
      {"Denegada", situacao(TSituacaoFiltro::Denegada), {1, 5, 6}},
      {"DenegadaDoCliente", denegadaDoCliente, {6}},
      {"Garantia", situacao(TSituacaoFiltro::Garantia), {7}},
      {"Periodo", periodo, {2, 3}},
      {"Numero", numero, {3}},
      {"NumeroInvalido", numeroInvalido, {}},
      {"Chave", chave, {4}},
      {"Saida", saida, {1, 2, 3, 4, 5, 6}},
  };
  for (const Caso& c : casos) EXPECT_EQ(Lista(c.filtro), c.notas) << c.nome;
  // The loop ends on the list of outgoing notes, so the number filter runs again to make note 3
  // the current record for the checks below.
  PesquisarNFe(NFE().sqlConsultaNota, numero);
  EXPECT_EQ(NFE().sqlConsultaNota.FieldByName("CFOP").AsString(), "6102");
  EXPECT_EQ(NFE().sqlConsultaNota.FieldByName("razaosocial").AsString(), "TRANSPORTES PR LTDA");
  EXPECT_EQ(NFE().sqlConsultaNota.FieldByName("SITUACAO").AsString(), "AUTORIZADA");
}

TEST(EstadoAcoesNFe, PelaSituacaoDaNota) {
  // The flags are positional. By the cases below, the third marks a cancelled note, the fifth a
  // denied one and the sixth a service that answers; a field inserted among them would silently
  // change every case. Here the service is off: what needs it goes, while DANFE, e-mail and boleto
  // stay.
  TNotaAcoes semServico{true, true, false, true, false, false};
  TEstadoAcoesNFe e = EstadoAcoesNFe(semServico);
  EXPECT_FALSE(e.Enviar || e.Cancelar || e.Recuperar || e.Consultar);
  EXPECT_TRUE(e.Danfe && e.Email && e.Boleto);

  TNotaAcoes cancelada{true, true, true, true, false, true};
  e = EstadoAcoesNFe(cancelada);
  EXPECT_TRUE(e.RefazerVisivel && e.ComprovanteCanc);
  EXPECT_FALSE(e.Boleto || e.Cancelar || e.Enviar);

  // With the service up, a note never sent can be sent and nothing else: there is no reply yet to
  // recover, consult or print.
  TNotaAcoes nova{false, false, false, false, false, true};
  e = EstadoAcoesNFe(nova);
  EXPECT_TRUE(e.Enviar);
  EXPECT_FALSE(e.Danfe || e.Recuperar || e.Consultar || e.RefazerVisivel);

  TNotaAcoes autorizada{true, true, false, true, false, true};
  EXPECT_TRUE(EstadoAcoesNFe(autorizada).Cancelar);
  // It differs from the authorised note in the fifth flag alone, so nothing else can explain the
  // lost Cancelar.
  TNotaAcoes denegada{true, true, false, true, true, true};
  EXPECT_FALSE(EstadoAcoesNFe(denegada).Cancelar);  // a denied note cannot be cancelled
}

// Where "Enviar Nota" is off for a note still to send the screen says why;
// never when it is on, nor for a note the authority has answered for good
// (authorised, denied or cancelled: its situation is on the page).
TEST(EstadoAcoesNFe, OMotivoDeNaoEnviar) {
  const TNotaAcoes nova{false, false, false, false, false, true};
  const TNotaAcoes semServico{false, false, false, false, false, false};
  const TNotaAcoes autorizada{true, true, false, true, false, true};
  const TNotaAcoes cancelada{true, true, true, true, false, false};
  const TNotaAcoes denegada{true, true, false, true, true, true};
  // With the service up the reason is ignored, even when one is passed.
  EXPECT_EQ(MotivoSemEnvio(nova, "qualquer"), "");
  for (const TNotaAcoes& respondida : {autorizada, cancelada, denegada})
    EXPECT_EQ(MotivoSemEnvio(respondida, "o servidor NF-e 10.0.0.5 não respondeu"), "");
  // The reason is set between a fixed opening and a full stop, so it has to arrive without its own
  // final stop.
  EXPECT_EQ(MotivoSemEnvio(semServico, "o servidor NF-e 10.0.0.5 não respondeu"),
            "Envio indisponível: o servidor NF-e 10.0.0.5 não respondeu.");
  // Without a reason a general text stands in. Only its beginning and the mention of "Status NF-e"
  // are fixed here.
  const std::string naoConfirmado = MotivoSemEnvio(semServico, "");
  EXPECT_EQ(naoConfirmado.rfind("Envio indisponível: o serviço da NF-e não foi confirmado", 0), 0u) << naoConfirmado;
  EXPECT_NE(naoConfirmado.find("Status NF-e"), std::string::npos);
}

// The list shows each note's total as money.
TEST_F(ConsultaNFeTest, TotalDaNotaNaListaComoDinheiro) {
  // The amount shows both the thousands dot and the cents filled up to two digits.
  Conn().ExecSQL("UPDATE TNOTA SET NTVNF = 1234.5 WHERE HANDLE = 3");
  TFormConsultaNFe tela(Dm(), NFE());
  Pesquisar(tela, TTipoNotaFiltro::Saida);
  EXPECT_EQ(Celula(tela, 3, "Total Nota"), "1.234,50");
}

TEST_F(ConsultaNFeTest, TheListNamesTheNotesKind) {
  TFormConsultaNFe tela(Dm(), NFE());
  Pesquisar(tela, TTipoNotaFiltro::Todos);
  EXPECT_EQ(Celula(tela, 3, "Tipo Nfe"), "1 - Saída");
  EXPECT_EQ(Celula(tela, 7, "Tipo Nfe"), "2 - Entrada");
}

// The lamp tells whether the NF-e service answers, green or red.
TEST_F(ConsultaNFeTest, TheStatusLampShowsTheService) {
  struct Caso {
    bool servidor;
    const char* texto;
    QColor cor;
  };
  for (const Caso& c : {Caso{true, "Status: ONLINE", QColor(0x00, 0x80, 0x00)},
                        Caso{false, "Status: OFFLINE", QColor(0xc0, 0x00, 0x00)}}) {
    // The state is set before the screen is built, and each case gets a new screen, so the lamp is
    // read as first shown.
    NFE().ServidorNfe = c.servidor;
    TFormConsultaNFe tela(Dm(), NFE());
    tela.show();
    EXPECT_EQ(tela.LabelStatus->text().toStdString(), c.texto);
    // A colour given by a style sheet reaches the palette only once the widget is polished.
    tela.LabelStatus->ensurePolished();
    EXPECT_EQ(tela.LabelStatus->palette().color(QPalette::WindowText), c.cor) << c.texto;
    EXPECT_TRUE(tela.LabelStatus->isVisibleTo(&tela));
  }
}

TEST_F(ConsultaNFeTest, TelaDetalheEDanfeSoDeNotaCarregavel) {
  // Both recorders are declared before the screen and so outlive it.
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  TFormConsultaNFe tela(Dm(), NFE());
  Pesquisar(tela, TTipoNotaFiltro::Saida);
  ASSERT_EQ(NFE().sqlConsultaNota.RecordCount(), 6);
  ASSERT_TRUE(NFE().sqlConsultaNota.Locate("HANDLE", {3}));
  // The test moves the cursor itself and then calls the handler, so that the page and the actions
  // follow the located note.
  tela.dsPesquisaDataChange();
  EXPECT_EQ(tela.NomeCliente->text().toStdString(), "TRANSPORTES PR LTDA");
  EXPECT_EQ(tela.editSituacao->text().toStdString(), "AUTORIZADA");
  EXPECT_EQ(tela.TotalNota->text().toStdString(), "0,00");
  EXPECT_EQ(tela.cbxTipoNota->currentText().toStdString(), "Saída");
  // An action may be off for lack of permission or because of the note's situation. The first
  // depends on the user and is accepted here; the second must not apply to note 3.
  EXPECT_TRUE(tela.actDanfe->isEnabled() || tela.actDanfe->Bloqueada(core::TAction::AguardandoPermissao));
  EXPECT_FALSE(tela.actDanfe->Bloqueada(core::TAction::PorSituacao));
  // A note with a protocol is never sent again; without the service nothing is sent.
  EXPECT_TRUE(tela.actNota->Bloqueada(core::TAction::PorSituacao));
  // Its stored XML is no note: nothing is printed.
  tela.btnDanfeClick();
  // The next check reads the last message, which an empty list does not have.
  ASSERT_FALSE(mensagens.Texts().empty());
  EXPECT_EQ(mensagens.Texts().back().rfind("Nenhuma NF-e pôde ser carregada do XML desta nota.\nO documento não é uma NF-e", 0), 0u)
      << mensagens.Texts().back();

  // A denied note is not offered as authorised; a note without key has no offer.
  ASSERT_TRUE(NFE().sqlConsultaNota.Locate("HANDLE", {5}));
  tela.dsPesquisaDataChange();
  tela.btnDanfeClick();
  // Note 5 has a protocol and a stored XML, yet the denial is reported before the XML matters.
  EXPECT_TRUE(mensagens.Saw("Nota fiscal denegada: não há DANFE de nota autorizada.")) << mensagens.Texts().size();
  ASSERT_TRUE(NFE().sqlConsultaNota.Locate("HANDLE", {1}));
  tela.dsPesquisaDataChange();
  EXPECT_TRUE(tela.actDanfe->Bloqueada(core::TAction::PorSituacao));
  EXPECT_EQ(tela.Memo1->toPlainText().toStdString(), "Rejeição: Uso Denegado do emitente");
  EXPECT_TRUE(tela.actNota->Bloqueada(core::TAction::PorSituacao));
  // The detail page says why, in the words of the check that turned it off.
  tela.Paginas->setCurrentIndex(1);
  // Widgets on a page that is not current count as hidden, so the detail page has to be opened
  // before this check.
  EXPECT_TRUE(tela.LabelSemEnvio->isVisibleTo(&tela));
  // The label takes up a new reason when the data change is handled, hence the call that follows.
  NFE().MotivoSemServico = "o servidor NF-e 10.0.0.5 (porta 4040, Base.ini) não respondeu";
  tela.dsPesquisaDataChange();
  EXPECT_EQ(tela.LabelSemEnvio->text().toStdString(),
            "Envio indisponível: o servidor NF-e 10.0.0.5 (porta 4040, Base.ini) não respondeu.");
  // Only the service changes: note 1 becomes sendable and the explanation disappears.
  NFE().ServidorNfe = true;
  tela.dsPesquisaDataChange();
  EXPECT_FALSE(tela.actNota->Bloqueada(core::TAction::PorSituacao));
  EXPECT_FALSE(tela.LabelSemEnvio->isVisibleTo(&tela));
  // Everything was told by messages; no dialog waited for an answer.
  EXPECT_EQ(modais.Count(), 0);
}

}  // namespace
