/*
 * Builds the SEF/eDOC generation screen and runs the generation from it. The constructor creates
 * the writer and lays out the fields; each showing resets the period to today and brings the block
 * list in line with the chosen content. Gerar turns the fields into an options record, hands it to
 * TGeracaoSEF with the screen's long-lived writer, and collects the writer's messages on the way.
 * The outcome is one of three dialogs: failure, success, or file written with check messages. Item
 * positions tie the screen to the options, so list order matters throughout.
 */
#include "taxfiles/screens/FormGeracaoSEF.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/rtl/SystemInfo.h"
#include "platform/ui/Datas.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/FormWait.h"
#include "taxfiles/geracao/ArquivosFiscais.h"
#include "taxfiles/screens/BotaoAcao.h"
#include "taxfiles/screens/EditorData.h"
#include "taxfiles/sef/FiscSEF2.h"

namespace taxfiles::screens {

namespace {

// Decodes the literals as UTF-8, so accented captions such as "Versão" come out right.
QString U(const char* texto) { return QString::fromUtf8(texto); }

// The parent owns the combo. The first item starts selected, and callers later read the choice by
// position, not by text.
QComboBox* ComboDeItens(QWidget* pai, const char* nome, std::initializer_list<const char*> itens) {
  auto* c = new QComboBox(pai);
  c->setObjectName(nome);
  for (const char* i : itens) c->addItem(U(i));
  c->setCurrentIndex(0);
  return c;
}

}  // namespace

TFormGeracaoSEF::TFormGeracaoSEF(core::Tdm& dm, QWidget* parent)
    : TFormPadrao(dm, parent), FiscSEF2(std::make_unique<sef::TFiscSEF2>()) {
  MontarTela();
}

// Defaulted here, where the include makes TFiscSEF2 a complete type, as its unique_ptr needs to
// delete it.
TFormGeracaoSEF::~TFormGeracaoSEF() = default;

void TFormGeracaoSEF::MontarTela() {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormGeracaoSEF", {720, 560}, [this] { reject(); });
  setWindowTitle(U("SEF2012 e EDOC"));
  // Copies the window title, so the title has to be set first.
  moldura.Titulo->setText(windowTitle());
  QVBoxLayout* corpo = core::CorpoDaMoldura(moldura);

  auto* campos = new QFormLayout();
  // The order is a contract: Opcoes casts the position straight to TSEFIICodFinalidade.
  cbxFinalidade = ComboDeItens(this, "cbxFinalidade",
                        {"0-Arquivo Original", "1-Arquivo Substituído", "2-Arquivo Retificado"});
  cbxBeneficioICMS = ComboDeItens(this, "cbxBeneficioICMS", {"Nenhum", "Prodepe"});
  EditBISS = new QLineEdit(QStringLiteral("0"), this);
  EditBISS->setObjectName("EditBISS");
  cbxVersaoSEF = ComboDeItens(this, "cbxVersaoSEF", {"2000"});
  EditNorma = new QLineEdit(QStringLiteral("Norma"), this);
  EditNorma->setObjectName("EditNorma");
  EDataI = EditorData(this, "EDataI");
  EDataF = EditorData(this, "EDataF");
  campos->addRow(U("Finalidade"), cbxFinalidade);
  campos->addRow(U("Beneficio ICMS"), cbxBeneficioICMS);
  campos->addRow(U("Beneficio ISS"), EditBISS);
  campos->addRow(U("Versão"), cbxVersaoSEF);
  campos->addRow(U("Norma"), EditNorma);
  campos->addRow(U("Data Inicial"), EDataI);
  campos->addRow(U("Data Final"), EDataF);
  corpo->addLayout(campos);

  auto* conteudo = new QGroupBox(U("Tabela Conteúdo do Arquivo-texto"), this);
  auto* lc = new QVBoxLayout(conteudo);
  rgConteudoArquivo = new QButtonGroup(conteudo);
  // Serves as both object name suffix and group id: the fourth option becomes rgConteudoArquivo3
  // with id 3. Opcoes casts that id to the content enum, so reordering the texts changes what is
  // generated.
  int posicao = 0;
  for (const char* item : {"20 -(SEF2)  Lançamentos de operações e resultados fiscais",
                           "21 -(SEF2) Lançamentos de controles fiscais",
                           "30 -(SEF2) Resumos e informações consolidadas",
                           "91 -(eDOC)  Extrato de documentos fiscais"}) {
    auto* r = new QRadioButton(U(item), conteudo);
    r->setObjectName(QStringLiteral("rgConteudoArquivo%1").arg(posicao));
    rgConteudoArquivo->addButton(r, posicao++);
    lc->addWidget(r);
  }
  rgConteudoArquivo->button(0)->setChecked(true);
  // idClicked fires on user clicks only, not on the setChecked above; FormShow therefore calls the
  // handler itself.
  connect(rgConteudoArquivo, &QButtonGroup::idClicked, this, [this] { rgConteudoArquivoClick(); });
  corpo->addWidget(conteudo);

  chkBlocos = new QListWidget(this);
  chkBlocos->setObjectName("chkBlocos");
  // Marcado looks blocks up by row, so a new or moved row must be matched in the kItem constants.
  for (const char* item : {"Bloco (E) Icms- LA (Livros da Apuração)", "Bloco (F) Livro de Movimentação de Combustíveis",
                           "Bloco (F) Registro de Impressão de Documentos Fiscais",
                           "Bloco (H) Icms-RI (Registro de Inventário)"}) {
    auto* i = new QListWidgetItem(U(item), chkBlocos);
    i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
    i->setCheckState(Qt::Unchecked);
  }
  corpo->addWidget(chkBlocos);

  // The actions come before the buttons, which are built from them.
  acoes_ = new core::TActionManager(this);
  acPerfil_ = acoes_->Add("actPerfil", U("Perfil"), kPerfil, kFuncao, [this](core::TAction&) { cxButton2Click(); });
  acGerar_ = acoes_->Add("actGerar", U("Gerar"), kGerar, kFuncao, [this](core::TAction&) { cxButton1Click(); });
  auto* botoes = new QHBoxLayout();
  cxButton2 = BotaoAcao(this, acPerfil_, "cxButton2");
  cxButton1 = BotaoAcao(this, acGerar_, "cxButton1");
  botoes->addWidget(cxButton2);
  botoes->addStretch();
  botoes->addWidget(cxButton1);
  corpo->addLayout(botoes);
  FActionmanagerPadrao = acoes_;
  FPerfil = dm_.xPerfil;
}

void TFormGeracaoSEF::FormShow() {
  TFormPadrao::FormShow();
  // Checked at each showing, since the callback may be assigned after construction.
  acPerfil_->SetBloqueio(core::TAction::SemTela, !AbrirEmpresa);
  const QDate hoje = ui::QDataDe(Hoje());
  EDataI->setDate(hoje);
  EDataF->setDate(hoje);
  rgConteudoArquivoClick();
}

void TFormGeracaoSEF::rgConteudoArquivoClick() {
  // Unmarking is one-way: going back to a SEF2 content enables the list again but does not restore
  // the mark on block E.
  const bool edoc = rgConteudoArquivo->checkedId() == kConteudoEdoc;
  // The extract carries no books of entries: block E goes, the others keep their marks.
  if (edoc) chkBlocos->item(kItemE)->setCheckState(Qt::Unchecked);
  chkBlocos->setEnabled(!edoc);
}

bool TFormGeracaoSEF::Marcado(int item) const { return chkBlocos->item(item)->checkState() == Qt::Checked; }

TOpcoesSEF TFormGeracaoSEF::Opcoes() const {
  // A snapshot of the screen; edits made after this call do not reach a run already started.
  TOpcoesSEF o;
  o.Empresa = dm_.FEmpresa;
  o.DtIni = ui::DataDe(EDataI->date());
  o.DtFim = ui::DataDe(EDataF->date());
  // currentIndex is -1 when nothing is selected; max turns that into 0, the original file, before
  // the cast.
  o.Finalidade = static_cast<sef::TSEFIICodFinalidade>(std::max(0, cbxFinalidade->currentIndex()));
  // Only position 1 gives Prodepe; any other, -1 included, means no benefit.
  o.BeneficioIcms = cbxBeneficioICMS->currentIndex() == 1 ? sef::TSEFIIBeniFiscalICMS::bfProdepe
                                                          : sef::TSEFIIBeniFiscalICMS::bfNenhum;
  o.BeneficioIss = EditBISS->text().toStdString();
  o.Conteudo = static_cast<sef::TSEFIIConteudArquivo>(std::max(0, rgConteudoArquivo->checkedId()));
  o.BlocoE = Marcado(kItemE);
  o.BlocoF = Marcado(kItemF);
  o.BlocoH = Marcado(kItemH);
  // The configured path wins; the data folder stands in when it is empty.
  o.Pasta = PastaFiscal(dm_.vCaminho.empty() ? rtl::DataFolder() : dm_.vCaminho);
  return o;
}

void TFormGeracaoSEF::cxButton1Click() {
  std::string arquivo, falha;
  std::vector<std::string> verificacoes;
  // One run at a time: the wait window repaints the screen meanwhile.
  acGerar_->SetBloqueio(core::TAction::EmExecucao, true);
  // The handler holds a reference to a local vector while the writer outlives this method, so it
  // has to be removed before returning.
  FiscSEF2->SetOnError([&verificacoes](const std::string& m) { verificacoes.push_back(m); });
  {
    // The inner scope closes the wait window before any result dialog opens.
    ui::WaitWindow espera;
    TGeracaoSEF geracao(dm_.RESTDataBase, Opcoes());
    geracao.Status = [&espera](const std::string& linha) { espera.SetText(QString::fromStdString(linha)); };
    // Turning the exception into text lets the handler removal and the unblocking below run after
    // a failure too.
    try {
      arquivo = geracao.Gerar(*FiscSEF2);
    } catch (const std::exception& e) {
      falha = e.what();
    }
  }
  FiscSEF2->SetOnError({});
  acGerar_->SetBloqueio(core::TAction::EmExecucao, false);
  // Failure comes first: its text is shown alone, without the check messages gathered until then.
  if (!falha.empty()) {
    core::TExec::ShowMess("Não foi possível gerar o arquivo: " + falha, "Erro", {"OK"}, core::MessError);
    return;
  }
  if (verificacoes.empty()) {
    core::TExec::ShowMess("Arquivo gerado com sucesso " + arquivo, "Aviso", {"OK"}, core::MessConfirma);
    return;
  }
  // What the checks found the validator refuses: the file is written, not done.
  constexpr std::size_t kListados = 15;
  std::string texto = AvisoDeVerificacoes(arquivo, verificacoes.size());
  // Lists at most 15 messages to keep the dialog readable: with 18, 15 are shown followed by "(e
  // mais 3)"; with exactly 15 there is no such line.
  for (std::size_t i = 0; i < verificacoes.size() && i < kListados; ++i) texto += "\n- " + verificacoes[i];
  if (verificacoes.size() > kListados)
    texto += "\n(e mais " + std::to_string(verificacoes.size() - kListados) + ")";
  core::TExec::ShowMess(texto, "Atenção", {"OK"}, core::MessAtencao);
}

void TFormGeracaoSEF::cxButton2Click() {
  // An empty std::function throws when called, hence the test even though FormShow blocks the
  // action.
  if (AbrirEmpresa) AbrirEmpresa(this);
}

}  // namespace taxfiles::screens
