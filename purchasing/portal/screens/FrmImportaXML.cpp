/*
 * Runs a two-step dialog: one button fetches a fresh captcha picture, the other sends the key and
 * the typed answer and shows the resulting page text and XML. Both steps go through the one
 * TConsultaPortal that Consulta() creates on first use, so the second step continues the query the
 * first began. Button1's enabled state carries the order: a successful new query turns it on, and
 * a finished or failed reading turns it off. Failures arrive as exceptions and end in a message
 * box.
 */
#include "purchasing/portal/screens/FrmImportaXML.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <fstream>
#include <sstream>

#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Strings.h"

namespace purchasing {

namespace {

QLabel* Rotulo(QWidget* pai, const char* texto) { return new QLabel(QString::fromUtf8(texto), pai); }

QPushButton* Botao(QWidget* pai, const char* texto, const char* nome) {
  auto* botao = new QPushButton(QString::fromUtf8(texto), pai);
  botao->setObjectName(QString::fromUtf8(nome));
  // In a dialog an auto-default button is pressed by Enter, so without this Enter in a text field
  // could start a query.
  botao->setAutoDefault(false);
  return botao;
}

QPlainTextEdit* Texto(QWidget* pai, const char* nome) {
  auto* texto = new QPlainTextEdit(pai);
  texto->setObjectName(QString::fromUtf8(nome));
  texto->setReadOnly(true);
  return texto;
}

void Erro(const std::string& texto) { core::TExec::ShowMess(texto, "Erro", {"OK"}, core::MessError); }

}  // namespace

TFrmImportaXML::TFrmImportaXML(core::Tdm& dm, QWidget* parent) : TFormPadrao(dm, parent) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FrmImportaXML", {900, 640}, [this] { reject(); });
  QVBoxLayout* corpo = core::CorpoDaMoldura(moldura);
  setWindowTitle(QStringLiteral("Recuperar XML NF-e"));
  LabelTitulo = moldura.Titulo;
  LabelTitulo->setText(windowTitle());
  const rtl::TIniFile params(dm.ArquivoParams());
  // These are only starting values: Endereco and Http are public and may be replaced until the
  // first call of Consulta(), which passes them on.
  Endereco.Base = params.ReadString("PORTALNFE", "ENDERECO", "https://www.nfe.fazenda.gov.br");
  Endereco.TipoConteudo = params.ReadString("PORTALNFE", "TIPOCONTEUDO", "");

  auto* campos = new QGridLayout();
  edtChaveNFe = new QLineEdit(this);
  edtChaveNFe->setObjectName(QStringLiteral("edtChaveNFe"));
  edtChaveNFe->setMaxLength(44);
  edtCaptcha = new QLineEdit(this);
  edtCaptcha->setObjectName(QStringLiteral("edtCaptcha"));
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setMinimumSize(180, 50);
  btnNovaConsulta = Botao(this, "Nova Consulta", "btnNovaConsulta");
  Button1 = Botao(this, "Ler XML on-line", "Button1");
  Button1->setEnabled(false);
  campos->addWidget(Rotulo(this, "Chave de acesso da nota fiscal:"), 0, 0);
  campos->addWidget(edtChaveNFe, 0, 1, 1, 2);
  campos->addWidget(Rotulo(this, "Digite o código da imagem ao lado:"), 1, 0);
  campos->addWidget(edtCaptcha, 1, 1);
  campos->addWidget(Image1, 1, 2);
  campos->addWidget(btnNovaConsulta, 2, 1);
  campos->addWidget(Button1, 2, 2);
  corpo->addLayout(campos);

  PageControl = new QTabWidget(this);
  Memo2 = Texto(this, "Memo2");
  WBXML = Texto(this, "WBXML");
  PageControl->addTab(Memo2, QStringLiteral("Dados HTML"));
  PageControl->addTab(WBXML, QStringLiteral("Dados XML"));
  corpo->addWidget(PageControl, 1);

  connect(btnNovaConsulta, &QPushButton::clicked, this, &TFrmImportaXML::btnNovaConsultaClick);
  connect(Button1, &QPushButton::clicked, this, &TFrmImportaXML::Button1Click);
}

TFrmImportaXML::~TFrmImportaXML() = default;

TConsultaPortal& TFrmImportaXML::Consulta() {
  // Creation waits for the first query so that an Endereco or Http set after the constructor still
  // counts. Later calls return the same object.
  if (!consulta_) consulta_ = std::make_unique<TConsultaPortal>(Endereco, Http, dm_.vCaminho);
  return *consulta_;
}

void TFrmImportaXML::btnNovaConsultaClick() {
  // The old answer, text and picture go before the request, so a failed one leaves no outdated
  // captcha on show.
  edtCaptcha->clear();
  Memo2->clear();
  Image1->clear();
  try {
    const TCaptcha captcha = Consulta().NovaConsulta();
    QPixmap figura;
    // No format is given, so Qt detects it from the bytes; GIF and PNG pictures both load this
    // way.
    figura.loadFromData(reinterpret_cast<const uchar*>(captcha.Bytes.data()), static_cast<uint>(captcha.Bytes.size()));
    Image1->setPixmap(figura);
    Button1->setEnabled(true);
    edtChaveNFe->setFocus();
  } catch (const std::exception& e) {
    Button1->setEnabled(false);
    Erro(e.what());
  }
}

void TFrmImportaXML::Button1Click() {
  const std::string chave = rtl::OnlyDigits(edtChaveNFe->text().toStdString());
  if (chave.size() != 44) {
    core::TExec::ShowMess("Informe os 44 dígitos da chave de acesso.", "Aviso", {"OK"}, core::MessAviso);
    // Nothing has been sent yet, so the captcha and Button1 stay usable for another try.
    return;
  }
  try {
    FPath = Consulta().LerXmlOnline(chave, edtCaptcha->text().toStdString());
  } catch (const std::exception& e) {
    // Consulta() cannot fail to build here: Button1 is enabled only after a new query has already
    // created the object.
    Memo2->setPlainText(QString::fromStdString(Consulta().Texto()));
    Image1->clear();
    Button1->setEnabled(false);
    Erro(e.what());
    return;
  }
  Memo2->setPlainText(QString::fromStdString(Consulta().Texto()));
  Image1->clear();
  Button1->setEnabled(false);  // a captcha answers one query
  std::ifstream arquivo(FPath, std::ios::binary);
  std::ostringstream xml;
  xml << arquivo.rdbuf();
  WBXML->setPlainText(QString::fromStdString(xml.str()));
  PageControl->setCurrentWidget(WBXML);
  // Reached only on success. LerXmlOnline throws before FPath is assigned, so after a failure both
  // paths still name the previous file.
  FArquivo = FPath;
  core::TExec::ShowMess("XML " + FPath + " gerado com sucesso!", "Informação", {"OK"}, core::MessConfirma);
}

}  // namespace purchasing
