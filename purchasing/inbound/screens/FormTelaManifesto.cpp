/*
 * Lists the notes issued against the company, sends the recipient's events for them and starts the
 * purchase import. One query, lista_, feeds the cards through modelo_; CarregarManifesto and
 * FiltrarManifestos reopen it with different conditions, and the buttons act on its current row
 * through Atual. An import takes its XML from a file or from TMANIFESTO, and both ways meet in
 * ImportarTexto, which opens the wizard once per note. Actions that can change the rows end by
 * applying the filter kept in filtro_ again, so the user stays in the same view.
 */
#include "purchasing/inbound/screens/FormTelaManifesto.h"

#include <QDateEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "invoicing/dmNFE.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Datas.h"
#include "platform/ui/DialogoArquivo.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/Seams.h"
#include "purchasing/inbound/screens/CartoesManifesto.h"
#include "purchasing/inbound/screens/FormImportar.h"
// After the NF-e headers: Qt's "emit" keyword would clash with a field of theirs.
#include "core/Exec.h"
#include "purchasing/inbound/screens/PecasTela.h"

namespace purchasing {

namespace {

// The alias M is the one SQLManifesto gives to TMANIFESTO. The parentheses matter: callers append
// further AND terms, and without them the OR would let rows through that fail those terms.
const char* const kPendentes = "(M.PROTOCOLONF IS NULL OR M.PROTOCOLONF = '')";
const char* const kNaoManifestadas =
    "(M.PROTOCOLONF IS NULL OR M.PROTOCOLONF = '') AND (M.STATUS IS NULL OR M.STATUS = '')";

// The logged company as the distribution and the events name it.
void DadosEmpresa(core::Tdm& dm, TManifestoDFe& m) {
  db::TQuery q(dm.Conexao);
  q.SetSQL("SELECT CNPJ, UF, CORGAO FROM CONTRIBUINTE WHERE ID = :ID");
  q.ParamByName("ID").SetAsInteger(dm.EmpresaAtual());
  q.Open();
  // Without a row for the company the three fields of m keep the values they had.
  if (q.IsEmpty()) return;
  m.CNPJ = q.FieldByName("CNPJ").AsString();
  m.UF = q.FieldByName("UF").AsString();
  const std::string orgao = rtl::OnlyDigits(q.FieldByName("CORGAO").AsString());
  // The length is tested before the conversion because std::stoi throws on an empty text and on a
  // number too large for an int. "35" gives 35, while an empty code or one with five digits gives
  // 0.
  m.CORGAO = orgao.empty() || orgao.size() > 4 ? 0 : std::stoi(orgao);
}

}  // namespace

// Builds the list's SELECT around a condition. ID_NOTA tells whether the note is already recorded:
// MIN reduces several notes with the same key to one handle, and COALESCE turns none into 0, the
// value CarregarXMLImportacao compares with. The condition enters as plain SQL text, so what the
// user types is bound as a parameter by the caller.
std::string SQLManifesto(const std::string& condicao) {
  return "SELECT M.*, COALESCE((SELECT MIN(N.HANDLE) FROM TNOTA N WHERE N.CCHAVENFE = M.CHAVE), 0) AS ID_NOTA "
         "FROM TMANIFESTO M WHERE " + condicao;
}

// Returns true when the reopened list has rows; false means either an empty list or an error
// already shown. Since the download and the query share one try, a failed download leaves the list
// as it was before the call.
bool CarregarManifesto(core::Tdm& dm, invoicing::TdmNFE& nfe, TManifestoDFe& manifesto, db::TQuery& lista) {
  try {
    // Just the station marked as NF-e server downloads, continuing from the last NSU stored in the
    // database. The other stations read the rows already in the table.
    if (nfe.ServidorNfe) manifesto.ListarManifesto(TManifestoDFe::UltimoNSU(dm.Conexao));
    lista.Close();
    lista.SetSQL(SQLManifesto(kPendentes) + " ORDER BY M.DATA_EMISSAO DESC");
    lista.Open();
    return !lista.IsEmpty();
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string("Erro ao consultar manifesto: ") + e.what(), "Erro", {"OK"}, core::MessError);
    return false;
  }
}

void ImportarManifesto(core::Tdm& dm, invoicing::TdmNFE& nfe, QWidget* pai) {
  TFormTelaManifesto tela(dm, nfe, pai);
  ui::ShowModal(tela);
}

TFormTelaManifesto::TFormTelaManifesto(core::Tdm& dm, invoicing::TdmNFE& nfe, QWidget* parent)
    : core::TFormPadrao(dm, parent), nfe_(nfe), lista_(dm.Conexao, "TManifesto"),
      manifesto_(std::make_unique<TManifestoDFe>(dm.Conexao, nfe.FiscNFe1)) {
  core::TMoldura moldura = core::MontarMoldura(*this, "FormTelaManifesto", {1280, 760}, [this] { reject(); },
                                               "SpeedButton1");
  setWindowTitle(QStringLiteral("Manifesto de Documentos Fiscais"));
  moldura.Titulo->setText(windowTitle());
  // The screen's body keeps the margins and spacing of the other screens
  // (the frame's layout is flush with its edge).
  auto* corpo = new QVBoxLayout();
  corpo->setContentsMargins(10, 8, 10, 10);
  corpo->setSpacing(8);
  moldura.Layout->addLayout(corpo, 1);
  const auto linha = [corpo] {
    auto* l = new QHBoxLayout();
    l->setSpacing(6);
    corpo->addLayout(l);
    return l;
  };
  QHBoxLayout* filtros = linha();
  filtros->addWidget(new QLabel(QStringLiteral("Filtro pelo período:"), this));
  dtInicio = new ui::TDateEdit(QDate::currentDate(), this);
  dtInicio->setObjectName(QStringLiteral("dtInicio"));
  dtFinal = new ui::TDateEdit(QDate::currentDate(), this);
  dtFinal->setObjectName(QStringLiteral("dtFinal"));
  for (QDateEdit* d : {dtInicio, dtFinal}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  }
  filtros->addWidget(dtInicio);
  filtros->addWidget(new QLabel(QStringLiteral("a"), this));
  filtros->addWidget(dtFinal);
  filtros->addSpacing(16);
  filtros->addWidget(new QLabel(QStringLiteral("Filtro por Chave ou Número:"), this));
  editChaveNumero = new QLineEdit(this);
  editChaveNumero->setObjectName(QStringLiteral("editChaveNumero"));
  filtros->addWidget(editChaveNumero, 1);
  btnCarregaNotas = Botao(this, "btnCarregaNotas", "Consultar Notas", filtros);
  QHBoxLayout* status = linha();
  status->addWidget(new QLabel(QStringLiteral("Filtro: Status da Nota"), this));
  btnNaoManifestadas = Botao(this, "btnNaoManifestadas", "Não Manifestadas", status);
  btnFManifestadas = Botao(this, "btnFManifestadas", "Manifestadas", status);
  btnFCientes = Botao(this, "btnFCientes", "Cientes", status);
  btnFDesconhecidas = Botao(this, "btnFDesconhecidas", "Desconhecidas", status);
  btnFNaoRealizadas = Botao(this, "btnFNaoRealizadas", "Não Realizadas", status);
  status->addStretch();
  // The model reads lista_ directly, so reopening the query is what changes the cards; no rows are
  // copied between them here.
  modelo_ = std::make_unique<ui::TDataSetModel>(&lista_);
  DBCtrlGrid1 = new TCartoesManifesto(modelo_.get(), this);
  corpo->addWidget(DBCtrlGrid1, 1);
  QHBoxLayout* acoes = linha();
  btnManifestar = Botao(this, "btnManifestar", "Manifestar", acoes);
  btnCiencia = Botao(this, "btnCiencia", "Ciencia", acoes);
  btnDesconhece = Botao(this, "btnDesconhece", "Desconhecer", acoes);
  btnNaoRalizado = Botao(this, "btnNaoRalizado", "Não Realizado", acoes);
  acoes->addStretch();
  btnImportar = Botao(this, "btnImportar", "Download XML", acoes);
  btnImportarMa = Botao(this, "btnImportarMa", "Importar XML", acoes);

  // The query brings in new rows and reopens the list with the wider pending condition; the filter
  // then narrows it to the notes without a status and records 0 as the current view.
  connect(btnCarregaNotas, &QPushButton::clicked, this, [this] {
    ConsultarManifestos();
    FiltrarManifestos(0);
  });
  // The order of the buttons gives the filter number, which indexes kStatus in FiltrarManifestos.
  // btnFCientes is third, gets 2 and so selects the CIENTE rows. Reordering this list without the
  // array would show the wrong notes.
  int filtro = 0;
  for (QPushButton* b : {btnNaoManifestadas, btnFManifestadas, btnFCientes, btnFDesconhecidas, btnFNaoRealizadas})
    connect(b, &QPushButton::clicked, this, [this, f = filtro++] { FiltrarManifestos(f); });
  // Event types start at 1 and follow the button order, which must match the botoes array in
  // EnviarEventoManifesto and the M.TIPO values in kStatus: btnDesconhece sends 3, and filter 3
  // looks for M.TIPO = 3.
  int tipo = 1;
  for (QPushButton* b : {btnManifestar, btnCiencia, btnDesconhece, btnNaoRalizado})
    connect(b, &QPushButton::clicked, this, [this, t = tipo++] { EnviarEventoManifesto(t, StatusDoManifesto(t)); });
  connect(btnImportar, &QPushButton::clicked, this, [this] { CarregarXMLImportacao(); });
  connect(btnImportarMa, &QPushButton::clicked, this, [this] { CarregarArquivoImportacao(); });
  // Whether the download is allowed depends on the current card, so the button is worked out again
  // each time another one is selected.
  connect(modelo_.get(), &ui::TDataSetModel::CurrentRowMoved, this, [this](int) { AtualizarBotoes(); });

  // A cancelled file dialog becomes an empty string, which CarregarArquivoImportacao takes as
  // nothing to import.
  EscolherArquivo = [](QWidget* pai) {
    return ui::EscolherNoDisco(
               pai, {.Titulo = QStringLiteral("Selecione a NFe"),
                     .Filtro = QStringLiteral("Arquivos XML (*.XML *.xml);;Todos os Arquivos (*.*)")})
        .value_or(std::string());
  };
  Importar = [this](QWidget* pai, TImportacaoNFe& importacao) {
    TFormImportar passo(dm_, importacao, pai);
    ui::ShowModal(passo);
  };
  // The company's data has to be in manifesto_ before the first query, because on the server
  // station that query already downloads.
  DadosEmpresa(dm, *manifesto_);
  ConsultarManifestos();
}

// The model is a member and is destroyed before the base class deletes the child widgets.
// Detaching it first keeps the cards from referring to a model that is gone.
TFormTelaManifesto::~TFormTelaManifesto() { DBCtrlGrid1->setModel(nullptr); }

// Each showing starts from today's dates and the notes still without a status.
void TFormTelaManifesto::FormShow() {
  core::TFormPadrao::FormShow();
  dtInicio->setDate(QDate::currentDate());
  dtFinal->setDate(QDate::currentDate());
  FiltrarManifestos(0);
}

void TFormTelaManifesto::FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) {
  // The base form gets the key first; F10 is taken here if it was left unhandled, and is then
  // marked as handled.
  core::TFormPadrao::FormKeyDown(Key, Shift, Handled);
  if (!Handled && Key == kF10) {
    AtualizarNSUForcado();
    Handled = true;
  }
}

void TFormTelaManifesto::ConsultarManifestos() {
  // The list reopens with the pending rows whether or not this station downloads.
  CarregarManifesto(dm_, nfe_, *manifesto_, lista_);
}

// Reopens the list for one view, from 0 (no status yet) to 4. The number is used as an array index
// without a check, so callers must stay in that range. It is stored first, which lets the other
// actions reload the same view later.
void TFormTelaManifesto::FiltrarManifestos(int filtro) {
  filtro_ = filtro;
  static const char* const kStatus[] = {
      nullptr, "M.TIPO = 1 AND M.STATUS = 'MANIFESTADO'", "M.TIPO = 2 AND M.STATUS = 'CIENTE'",
      "M.TIPO = 3 AND M.STATUS = 'DESCONHECIDO'", "M.TIPO = 4 AND M.STATUS = 'NAO REALIZADO'"};
  std::string condicao = filtro == 0 ? kNaoManifestadas : kStatus[filtro];
  db::TParamValues p;
  const std::string texto = editChaveNumero->text().toStdString();
  if (!rtl::Trim(texto).empty()) {
    // The length of the text decides what is searched: more than ten characters are compared with
    // the access key, anything shorter with the note number. A number made of digits is padded
    // with zeros, so "1234" gets five of them and is looked up as "000001234"; other text is
    // compared as typed.
    condicao += texto.size() > 10 ? " AND M.CHAVE = :FILTRO" : " AND M.NUMERONF = :FILTRO";
    std::string valor = rtl::Trim(texto);
    // The number is stored with its nine digits.
    if (texto.size() <= 10 && rtl::OnlyDigits(valor) == valor && valor.size() < 9)
      valor = std::string(9 - valor.size(), '0') + valor;
    p.emplace_back("FILTRO", valor);
  }
  // The period applies to the views with a status. Notes not yet manifested are listed whatever
  // their issue date, so an old one is not hidden by the dates on screen.
  if (filtro > 0) {
    condicao += " AND M.DATA_EMISSAO >= :D1 AND M.DATA_EMISSAO < :D2";
    p.emplace_back("D1", ui::DataDe(dtInicio->date()));
    // The upper limit is the day after the final date, exclusive, so notes issued at any hour of
    // that day are included: a period from the 10th to the 12th reads up to, but not including,
    // the 13th.
    p.emplace_back("D2", ui::DataDe(dtFinal->date()).IncDay(1));
  }
  lista_.Close();
  lista_.SetSQL(SQLManifesto(condicao) + " ORDER BY M.DATA_EMISSAO DESC");
  // Parameters are set after SetSQL, since they belong to the new statement; :FILTRO, :D1 and :D2
  // exist just when the matching condition was added.
  for (const auto& [nome, valor] : p) lista_.ParamByName(nome).SetValue(valor);
  try {
    lista_.Open();
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string("Erro ao consultar manifesto: ") + e.what(), "Erro", {"OK"}, core::MessError);
  }
  AtualizarBotoes();
}

// Text of a column in the current row, or an empty string when the list is closed or has no rows.
// That lets the buttons and actions call it without checking the list first, even after a query
// that failed.
std::string TFormTelaManifesto::Atual(const char* coluna) const {
  return lista_.Active() && !lista_.IsEmpty() ? lista_.FieldByName(coluna).AsString() : std::string();
}

void TFormTelaManifesto::AtualizarBotoes() {
  // The download is offered for a note whose manifested event, type 1, is recorded; with no
  // current row both texts are empty and the button is disabled.
  btnImportar->setEnabled(Atual("TIPO") == "1" && Atual("STATUS") == "MANIFESTADO");
}

// Sends one event for the current note after the permission and the confirmation, then records the
// operation and reloads the view. Without a current note, or with a type outside 1 to 4, nothing
// happens; that range also guards the array index below.
void TFormTelaManifesto::EnviarEventoManifesto(int tipo, const std::string& status) {
  const std::string chave = Atual("CHAVE");
  if (chave.empty() || tipo < 1 || tipo > 4) return;
  // Each event is a function the owner grants, named after its button.
  const QPushButton* botoes[] = {btnManifestar, btnCiencia, btnDesconhece, btnNaoRalizado};
  // The four permissions have consecutive tags in the order of the types, so type 3 uses
  // kTagManifestar + 2.
  const int tag = kTagManifestar + tipo - 1;
  if (!Liberada(tag, botoes[tipo - 1]->text())) return;
  // ShowMess returns the index of the chosen button, so 0 is "SIM" and any other answer cancels.
  if (core::TExec::ShowMess("Deseja Enviar o Evento?", "Pergunta", {"SIM", "NÃO"}, core::MessPergunta) != 0) return;
  // Type and status are handed over through fields of manifesto_, so both must be set before
  // ManifestoNfeEvento runs.
  manifesto_->vTipoEventoManifesto = tipo;
  manifesto_->vTipoStatusManifesto = status;
  dm_.Conexao.ExecSQL("UPDATE TMANIFESTO SET FLAG_MANIFESTO = 'S' WHERE CHAVE = :C", {{"C", chave}});
  // Put together while the current row is still the chosen note; the reload at the end may move to
  // another one.
  const std::string documento = "NF-e nº " + rtl::Trim(Atual("NUMERONF")) + " chave " + chave + " (" + status + ")";
  // The event is sent here, while the arguments are evaluated, and its result goes straight into
  // the recorded operation.
  RegistrarOperacao(tag, "MANIFESTO DO DESTINATÁRIO", documento, manifesto_->ManifestoNfeEvento(chave));
  FiltrarManifestos(filtro_);
}

// Turns XML text into import records and runs the wizard for each. The context lends the loader
// two lookups, whether a CFOP is registered and the code of a city by name, so it needs no access
// to this screen. The whole text is loaded before the first wizard opens, so an EImportacao from
// the loader means that no note is imported.
void TFormTelaManifesto::ImportarTexto(const std::string& texto) {
  TContextoImportacao ctx;
  ctx.CNPJEmpresa = manifesto_->CNPJ;
  ctx.CFOPCadastrado = [this](int cfop) { return nfe_.RetornaHandleCFOP(std::to_string(cfop)) > 0; };
  ctx.CodigoCidade = [this](const std::string& cidade) { return dm_.RetornaFK_CIDADE_NOME(cidade); };
  std::vector<TImportacaoNFe> documentos;
  try {
    documentos = CarregarImportacao(nfe_.FiscNFe1.NotasFiscais(), texto, ctx);
  } catch (const EImportacao& e) {
    core::TExec::ShowMess(e.what(), "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  // One note at a time, each with records of its own.
  for (TImportacaoNFe& documento : documentos) Importar(this, documento);
}

// Imports from a file on disk. Cancelling the choice still reloads the list, while a file that
// cannot be opened ends with a message and leaves the list alone.
void TFormTelaManifesto::CarregarArquivoImportacao() {
  const std::string arquivo = EscolherArquivo(this);
  if (!arquivo.empty()) {
    QFile f(QString::fromStdString(arquivo));
    if (!f.open(QIODevice::ReadOnly)) {
      core::TExec::ShowMess("Arquivo NFe Inválido", "Aviso", {"OK"}, core::MessAviso);
      return;
    }
    ImportarTexto(f.readAll().toStdString());
  }
  FiltrarManifestos(filtro_);
}

void TFormTelaManifesto::CarregarXMLImportacao() {
  // The key is copied at the start because the queries below can reopen the list and change its
  // current row; from here on the note is found by this copy.
  const std::string chave = Atual("CHAVE");
  if (chave.empty()) return;
  if (Atual("ID_NOTA") != "0")
    core::TExec::ShowMess("Nota Fiscal Já Existe No Sistema", "Aviso", {"OK"}, core::MessAviso);
  else if (Atual("XML_COMP") != "S")
    ConsultarManifestos();
  // Read again from the table by key, since the download just attempted may have completed the XML
  // after the list's row was read.
  const rtl::Variant completo = dm_.Conexao.ExecScalar("SELECT XML_COMP FROM TMANIFESTO WHERE CHAVE = :C", {{"C", chave}});
  if (completo.AsString() != "S") {
    core::TExec::ShowMess("XML Indisponivel Tente Novamente Mais Tarde!", "Aviso", {"OK"}, core::MessAviso);
    FiltrarManifestos(filtro_);
    return;
  }
  ImportarTexto(dm_.Conexao.ExecScalar("SELECT XML_NOTA FROM TMANIFESTO WHERE CHAVE = :C", {{"C", chave}}).AsString());
  FiltrarManifestos(filtro_);
}

// Offers to replace the stored NSU when the service reports another one; it does nothing on a
// station that is not the NF-e server. The callback receives both values and returns true for
// "SIM", leaving the decision to the user.
void TFormTelaManifesto::AtualizarNSUForcado() {
  if (!nfe_.ServidorNfe) return;
  try {
    manifesto_->AtualizarNSUForcado([](const std::string& armazenado, const std::string& servico) {
      return core::TExec::ShowMess(" O Ultimo NSU no Sistema [" + armazenado + "] é diferente do NSU Consultado na "
                                   "Sefaz [" + servico + "], Deseja Atualizar o NSU Forçado no Sistema?",
                                   "Pergunta", {"SIM", "NAO"}, core::MessPergunta) == 0;
    });
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
  }
}

}  // namespace purchasing
