/*
 * Builds the company registration screen in code, as a stack of scrollable form pages, and runs
 * its look-ups, secrets and saving. Builder helpers create editors, bind them to company columns
 * with VincularCampo and record them by column. Two groups stay outside that binding: secret
 * editors, which learn only whether a value is stored, and the accountant's editors, which belong
 * to the CONTABILISTA table. DadosMostrados refreshes both groups; on saving, changed secrets
 * enter the company row before the base form saves it, and the accountant is written afterwards.
 * Look-ups started by leaving a field write their answers into the dataset, so they run only
 * during an edit.
 */
#include "core/screens/FormCadEmpresa.h"

#include <openssl/bn.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QAbstractItemView>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

#include "core/Exec.h"
#include "core/InstallationSettings.h"
#include "core/SegredosEmpresa.h"
#include "core/dm.h"
#include "core/screens/EditorSegredo.h"
#include "nfe/services/AjudaConfiguracao.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"
#include "platform/ui/Controles.h"
#include "platform/ui/DialogoArquivo.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Textos.h"
#include "platform/validation/FiscValidador.h"
#include "registrations/dmCadastros.h"

namespace core {

namespace {

// Period of TimerJanela. MostrarPagina also runs the handler directly, so this only bounds how
// long the page buttons may lag behind a page changed by other means.
constexpr int kIntervaloJanelaMs = 500;
// Marks the item that shows a stored value a list does not offer.
constexpr int kNaoOferecido = 1;
// Whole-request limit in milliseconds, shared by the postal code and city finders; their
// connection limit is set apart, in the constructor.
constexpr long kConsultaMs = 10000;
// Captions by page index: button i opens page i of PageControl2, so this order must follow the
// Montar... calls of the constructor. The indicators page comes after the last caption and has no
// button.
const char* const kPaginas[] = {"DADOS", "FISCAL", "RESPONSÁVEL", "CONTADOR", "EMAIL", "CONFIG. NFE", "API's"};

using TItens = TFormCadEmpresa::TItens;

using ui::Q;

// Goes through QString because its upper-casing knows accented letters; working byte by byte on
// UTF-8 text would miss them.
std::string Maiusculas(const std::string& texto) { return Q(texto).toUpper().toStdString(); }

// Positions stored as text, for the lists whose values are their positions.
TItens Posicoes(std::initializer_list<const char*> textos) {
  // Sixteen entries, so a list built here may have at most 16 texts; the longest now, ListaPSP,
  // has 15. A longer list needs more numbers here first.
  static constexpr const char* kNumeros[] = {"0", "1", "2",  "3",  "4",  "5",  "6",  "7",
                                             "8", "9", "10", "11", "12", "13", "14", "15"};
  TItens itens;
  std::size_t i = 0;
  for (const char* texto : textos) itens.emplace_back(texto, kNumeros[i++]);
  return itens;
}

// The label itself is the stored value, so rewording a label, even by a space, disconnects it from
// the records saved with the old text.
TItens MesmoTexto(std::initializer_list<const char*> textos) {
  TItens itens;
  for (const char* texto : textos) itens.emplace_back(texto, texto);
  return itens;
}

// Shared by the responsible person's page and the accountant's. The whole text is stored, for
// example "900-Contador" and not "900".
const TItens& ListaQualificacao() {
  static const TItens itens = MesmoTexto(
      {"203-Diretor", "204-Conselheiro administrativo", "205-Administrador", "206- Administrador de grupo",
       "207- Administrador de sociedade filiada", "220- Administrador judicial – pessoa física",
       "222- Administrador judicial – pessoa jurídica", "223- Administrador judicial/gestor",
       "226-Gestor judicialBoletim Técnico", "309-Procurador", "312-Inventariante", "313-Liquidante",
       "315-Interventor", "801-Empresário", "900-Contador", "999-Outros"});
  return itens;
}

// The serial number and expiry date of the certificate in a PFX file.
struct TCertificadoEscolhido {
  std::string Serie;
  QDate Validade;
};

// Reads the file in two stages, container first and password second, so that each failure gets its
// own message. Failures are thrown as runtime_error; btnSerieCertificadoClick catches them and
// shows the text to the user.
TCertificadoEscolhido LerCertificado(const std::string& arquivo, const std::string& senha) {
  std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen(arquivo.c_str(), "rb"), &std::fclose);
  if (!f) throw std::runtime_error("arquivo " + arquivo + " não encontrado");
  // This only decodes the outer structure and needs no password, so a null result points at the
  // file's format and not at what was typed as password.
  std::unique_ptr<PKCS12, decltype(&PKCS12_free)> pfx(d2i_PKCS12_fp(f.get(), nullptr), &PKCS12_free);
  if (!pfx) throw std::runtime_error("o arquivo não é um certificado PFX");
  EVP_PKEY* chave = nullptr;
  X509* certificado = nullptr;
  STACK_OF(X509)* cadeia = nullptr;
  // PKCS12_parse can succeed on a file that holds no certificate, hence the second test. Whatever
  // it did hand out is released before throwing; both free functions accept null.
  if (PKCS12_parse(pfx.get(), senha.c_str(), &chave, &certificado, &cadeia) != 1 || !certificado) {
    EVP_PKEY_free(chave);
    sk_X509_pop_free(cadeia, X509_free);
    throw std::runtime_error("senha do certificado incorreta");
  }
  // The certificate gets an owner here, while the private key and the chain are released at once
  // because only the serial number and the expiry date are wanted.
  std::unique_ptr<X509, decltype(&X509_free)> dono(certificado, &X509_free);
  EVP_PKEY_free(chave);
  sk_X509_pop_free(cadeia, X509_free);

  TCertificadoEscolhido escolhido;
  // The serial number pointer still belongs to the certificate, so it must not be freed and is
  // valid only while dono lives. The BIGNUM made from it is a new object, owned by numero.
  std::unique_ptr<BIGNUM, decltype(&BN_free)> numero(ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificado), nullptr),
                                                      &BN_free);
  if (numero) {
    // OpenSSL allocates this string, so it has to go back through OPENSSL_free. Digits come in
    // whole bytes: serial 2748 gives "0ABC". A failed conversion leaves Serie empty.
    char* hex = BN_bn2hex(numero.get());
    escolhido.Serie = hex ? hex : "";
    OPENSSL_free(hex);
  }
  std::tm fim{};
  // std::tm counts years from 1900 and months from zero: tm_year 125, tm_mon 2, tm_mday 9 becomes
  // 9 March 2025. The time is in GMT, so the date is the GMT one. If the conversion fails,
  // Validade stays a null date.
  if (ASN1_TIME_to_tm(X509_get0_notAfter(certificado), &fim) == 1)
    escolhido.Validade = QDate(fim.tm_year + 1900, fim.tm_mon + 1, fim.tm_mday);
  return escolhido;
}

}  // namespace

// ---------------------------------------------------------------- lists

// The NF-e lists offer what the program does; their stored values are the
// positions the settings always had (1 OpenSSL, 0 normal emission, 3 layout 4.00).
const TItens& TFormCadEmpresa::ListaCertificado() {
  static const TItens itens = {{"OpenSSL (certificado A1 em arquivo PFX)", "1"}};
  return itens;
}

const TItens& TFormCadEmpresa::ListaFormaEmissao() {
  static const TItens itens = {{"Normal", "0"}, {"Contingência SVC (SVC-AN / SVC-RS)", "1"}};
  return itens;
}

// The stored value is the position, not the model number: choosing NFC-e stores "1", not "65".
const TItens& TFormCadEmpresa::ListaModelo() {
  static const TItens itens = {{"NF-e (modelo 55)", "0"}, {"NFC-e (modelo 65)", "1"}};
  return itens;
}

// With a single entry, any other stored value, such as "2", is not found in this list and is shown
// by MostrarValoresNaoOferecidos instead.
const TItens& TFormCadEmpresa::ListaVersao() {
  static const TItens itens = {{"4.00", "3"}};
  return itens;
}

// Positions are what gets stored, so a new provider may only be added at the end; inserting or
// reordering would change the meaning of saved records. cbxPSPChange also depends on positions 0
// and 1.
const TItens& TFormCadEmpresa::ListaPSP() {
  static const TItens itens = Posicoes(
      {"pspShipay", "pspBancoDoBrasil", "pspItau", "pspSantander", "pspSicredi", "pspSicoob", "pspPagSeguro",
       "pspGerenciaNet", "pspBradesco", "pspPixPDV", "pspBancoInter", "pspAilos", "pspMatera", "pspCielo",
       "pspMercadoPago"});
  return itens;
}

// ---------------------------------------------------------------- building

TFormCadEmpresa::TFormCadEmpresa(Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent)
    : TFormCadPadrao(dm, cad.Contribuinte, parent), cad_(cad) {
  setObjectName("FormCadEmpresa");
  setWindowTitle(QStringLiteral("Dados da Empresa"));
  resize(1000, 680);
  // Any company row may be edited here, not only the run's current one.
  FSubstituiFiltro = true;

  auto* corpo = new QVBoxLayout(pnlCadastro);
  auto* botoes = new QHBoxLayout();
  // The lambda copies i, so each button keeps its own page number after the loop has moved on.
  for (int i = 0; i < 7; ++i) {
    auto* botao = new QPushButton(QString::fromUtf8(kPaginas[i]), pnlCadastro);
    botao->setObjectName(QStringLiteral("btnPagina%1").arg(i));
    botao->setFlat(true);
    // In a dialog, an auto-default button can be pressed by Enter; without this, Enter in an
    // editor could switch pages.
    botao->setAutoDefault(false);
    botao->setCursor(Qt::PointingHandCursor);
    connect(botao, &QPushButton::clicked, this, [this, i] { MostrarPagina(i); });
    BotoesPaginas.push_back(botao);
    botoes->addWidget(botao);
  }
  corpo->addLayout(botoes);
  PageControl2 = new QStackedWidget(pnlCadastro);
  PageControl2->setObjectName("PageControl2");
  corpo->addWidget(PageControl2, 1);

  // NovaPagina appends, so the order of these calls fixes the page indexes that kPaginas relies
  // on. MontarIndicadores stays last: it takes index 7, one past the last button, and hides no
  // other page from the user.
  MontarDados();
  MontarFiscal();
  MontarResponsavel();
  MontarContador();
  MontarEmail();
  MontarConfigNFe();
  MontarAPIs();
  MontarIndicadores();

  TimerJanela = new QTimer(this);
  TimerJanela->setInterval(kIntervaloJanelaMs);
  connect(TimerJanela, &QTimer::timeout, this, &TFormCadEmpresa::TimerJanelaTimer);
  TimerJanela->start();

  DefinirPesquisa("CONTRIBUINTE",
                  {{"NOME / RAZÃO", "RAZAOSOCIAL", TComparacao::Prefixo},
                   {"APELIDO / FANTASIA", "NOMEFANTASIA", TComparacao::Prefixo},
                   {"CÓD.", "ID", TComparacao::Numero},
                   {"CPF / CNPJ", "CNPJ", TComparacao::Prefixo}},
                  "ID");
  // One line of the listing, 6 high, with three fields separated by gaps of 2: the ID covers 0 to
  // 20, the name 22 to 132 and the document 134 to 190. Widening a field means moving those to its
  // right.
  SecaoDados().Detail.Height = 6;
  SecaoDados().Detail.AddField({0, 0, 20, 6}, "ID");
  SecaoDados().Detail.AddField({22, 0, 110, 6}, "RAZAOSOCIAL");
  SecaoDados().Detail.AddField({134, 0, 56, 6}, "CNPJ");

  FSetfocus = EditCNPJ;
  // Both finders return their result directly, so the screen waits for them while the user leaves
  // a field. These limits bound that wait: 5 seconds to connect, 10 for the request.
  FiscCEP1.Opcoes.ConnectTimeoutMs = FiscIBGE1.Opcoes.ConnectTimeoutMs = 5000;
  FiscCEP1.Opcoes.TimeoutMs = FiscIBGE1.Opcoes.TimeoutMs = kConsultaMs;
  try {
    const InstallationSettings ajustes = InstallationSettings::Open(dm.vCaminho);
    FiscCEP1.Url = ajustes.CepServiceUrl();
    FiscCEP1.ChaveAcesso = ajustes.CepAccessKey();
    FiscIBGE1.Url = ajustes.IbgeServiceUrl();
  } catch (const std::exception&) {
    // Without readable settings the finders find nothing; the screen still works.
  }
  FiscIBGE1.ArquivoCache = rtl::PathJoin(dm.vCaminho, "FiscIBGE.txt");
  // The choosers are replaceable function members, and the button handlers go through them without
  // touching the dialog. A cancelled dialog becomes an empty string, which the callers take as no
  // choice.
  EscolherArquivo = [this](const QString& titulo, const QString& filtro, const QString& pasta) {
    return QString::fromStdString(
        ui::EscolherNoDisco(this, {.Titulo = titulo, .Filtro = filtro, .Pasta = pasta}).value_or(std::string()));
  };
  EscolherPasta = [this](const QString& titulo, const QString& pasta) {
    return QString::fromStdString(
        ui::EscolherNoDisco(this, {.Modo = ui::TModoArquivo::Pasta, .Titulo = titulo, .Pasta = pasta})
            .value_or(std::string()));
  };
}

// The stack receives the scroll area while Paginas receives the widget inside it, at the same
// index. The returned widget always has a QFormLayout, and the helpers that add rows cast to it
// without checking.
QWidget* TFormCadEmpresa::NovaPagina(const char* nome) {
  auto* rolagem = new QScrollArea(PageControl2);
  rolagem->setWidgetResizable(true);
  rolagem->setFrameShape(QFrame::NoFrame);
  auto* pagina = new QWidget(rolagem);
  pagina->setObjectName(QString::fromUtf8(nome));
  auto* campos = new QFormLayout(pagina);
  campos->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  rolagem->setWidget(pagina);
  PageControl2->addWidget(rolagem);
  Paginas.push_back(pagina);
  return pagina;
}

void TFormCadEmpresa::Linha(QWidget* pagina, const QString& rotulo, QWidget* editor) {
  // The unchecked cast is valid only for a page made by NovaPagina; a widget with another layout,
  // or none, must not be passed.
  static_cast<QFormLayout*>(pagina->layout())->addRow(rotulo, editor);
}

// The column name does three jobs: it names the widget ("CNPJ" gives "EditCNPJ"), binds it to the
// dataset field and is its key in editores_. A misspelt column therefore affects all three.
QLineEdit* TFormCadEmpresa::Texto(QWidget* pagina, const char* rotulo, const char* coluna, bool digitos) {
  auto* editor = new QLineEdit(pagina);
  editor->setObjectName(QStringLiteral("Edit") + QString::fromUtf8(coluna));
  ui::SetTag(editor, kTagEdicao);
  if (digitos) ui::ApenasNumeros(editor);
  Linha(pagina, QString::fromUtf8(rotulo), editor);
  VincularCampo(editor, coluna);
  // The map keeps one editor per column. RESPONSAVEL appears on two pages: both editors are bound,
  // but Editor() returns the one built last, on the responsible person's page.
  editores_[coluna] = editor;
  return editor;
}

// Each item shows its text and carries the stored value as item data, so labels may be reworded
// freely as long as the values stay the same.
QComboBox* TFormCadEmpresa::Lista(QWidget* pagina, const char* rotulo, const char* coluna, const TItens& itens) {
  auto* lista = new QComboBox(pagina);
  lista->setObjectName(QStringLiteral("cbx") + QString::fromUtf8(coluna));
  for (const auto& [texto, valor] : itens) lista->addItem(QString::fromUtf8(texto), QString::fromUtf8(valor));
  // Adding the first item to a combo box selects it. Going back to no selection keeps an unset
  // column from looking like a choice of the first item.
  lista->setCurrentIndex(-1);
  // A long item (the CSOSN's descriptions) would make the page wider than the
  // window: the box is as wide as its widest item up to a limit, and its open
  // list shows items whole.
  lista->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  lista->setMinimumContentsLength(12);
  ui::LarguraDosItens(lista);
  ui::SetTag(lista, kTagEdicao);
  Linha(pagina, QString::fromUtf8(rotulo), lista);
  VincularCampo(lista, coluna);
  editores_[coluna] = lista;
  return lista;
}

// The caption belongs to the box itself, so the row gets an empty label and the box lines up with
// the other editors.
QCheckBox* TFormCadEmpresa::Marca(QWidget* pagina, const char* rotulo, const char* coluna) {
  auto* marca = new QCheckBox(QString::fromUtf8(rotulo), pagina);
  marca->setObjectName(QStringLiteral("chk") + QString::fromUtf8(coluna));
  ui::SetTag(marca, kTagEdicao);
  Linha(pagina, QString(), marca);
  VincularCampo(marca, coluna);
  editores_[coluna] = marca;
  return marca;
}

// Unlike the other helpers this one does not call VincularCampo, which keeps the stored value out
// of the widget. DadosMostrados tells it whether a value exists, and GravarSegredos writes what
// was typed.
TEditorSegredo* TFormCadEmpresa::NovoSegredo(QWidget* pagina, const char* rotulo, const char* coluna) {
  auto* editor = new TEditorSegredo(pagina);
  editor->setObjectName(QStringLiteral("Edit") + QString::fromUtf8(coluna));
  ui::SetTag(editor, kTagEdicao);
  Linha(pagina, QString::fromUtf8(rotulo), editor);
  editores_[coluna] = editor;
  segredos_[coluna] = editor;
  return editor;
}

// These editors belong to the CONTABILISTA table, so they are listed in contador_ and not bound to
// the company's dataset. The key prefix keeps columns present in both tables apart: "ENDERECO" is
// the company's editor, "CONTABILISTA.ENDERECO" the accountant's.
QLineEdit* TFormCadEmpresa::Contador(QWidget* pagina, const char* rotulo, const char* coluna) {
  auto* editor = new QLineEdit(pagina);
  editor->setObjectName(QStringLiteral("EditContador") + QString::fromUtf8(coluna));
  ui::SetTag(editor, kTagEdicao);
  Linha(pagina, QString::fromUtf8(rotulo), editor);
  contador_.emplace_back(editor, coluna);
  editores_[std::string("CONTABILISTA.") + coluna] = editor;
  return editor;
}

void TFormCadEmpresa::MontarDados() {
  QWidget* p = NovaPagina("tsDados");
  auto* id = Texto(p, "ID", "ID");
  ui::SomenteLeitura(id);
  // Must come after Texto, which tags the editor with kTagEdicao; zero takes the ID out of the
  // editors marked as editable.
  ui::SetTag(id, 0);
  EditCNPJ = Texto(p, "CPF / CNPJ", "CNPJ", true);
  Texto(p, "Nome / Razão Social", "RAZAOSOCIAL");
  Texto(p, "Apelido / Nome Fantasia", "NOMEFANTASIA");
  // Near the top: the line of business decides which menus the station gets.
  Lista(p, "Ramo da Empresa", "RAMO",
        {{"Comércio", "1"}, {"Posto de Combustível", "2"}, {"Restaurante", "3"}, {"Oficina de Serviços", "4"}});
  Lista(p, "Parametro Restaurante", "TIPO_RESTAURANTE", MesmoTexto({"MESA", "CONTA CLIENTE"}));
  Texto(p, "IE / RG", "IE", true);
  Marca(p, "Isento", "ISENTO_IE");
  Texto(p, "IM", "IM", true);
  Texto(p, "CNAE", "CNAE", true);
  EditCEP = Texto(p, "CEP", "CEP", true);
  Texto(p, "Endereço", "ENDERECO");
  EditNumero = Texto(p, "Número", "NUMERO");
  Texto(p, "Complemento", "COMPLEMENTO");
  Texto(p, "Bairro", "BAIRRO");
  EditCidade = Texto(p, "Cidade", "CIDADE");
  EditUF = Texto(p, "UF", "UF");
  Texto(p, "Cód. IBGE", "CODMUN");
  EditFone = Texto(p, "Fone", "FONE1");
  Texto(p, "Celular", "FONE2");
  Texto(p, "Email", "EMAIL");
  Texto(p, "Responsável", "RESPONSAVEL");
  Texto(p, "Juros", "JUROS");
  Texto(p, "Multa", "MULTA");
  Lista(p, "Tipo de Juros", "TIPO_JUROS", {{"% JUROS POR MÊS", "P"}, {"R$ JUROS POR DIA", "V"}});
  Texto(p, "Dias após vencimento", "DIAS");
  Marca(p, "VALIDAR CLIENTE DEVEDOR", "FLAG_DEVEDOR");
  Marca(p, "VALIDAR LIMITE DE CRÉDITO", "FLAG_LIMITE");

  // Qt emits editingFinished on Enter or when the focus leaves, not on setText, so a value filled
  // in by one look-up does not by itself start the next. The signal also comes when nothing
  // changed; each handler has to decide whether there is work to do.
  connect(EditCNPJ, &QLineEdit::editingFinished, this, &TFormCadEmpresa::EditCNPJExit);
  connect(EditCEP, &QLineEdit::editingFinished, this, &TFormCadEmpresa::EditCEPExit);
  connect(EditUF, &QLineEdit::editingFinished, this, &TFormCadEmpresa::EditUFExit);
}

void TFormCadEmpresa::MontarFiscal() {
  QWidget* p = NovaPagina("tsFiscal");
  Texto(p, "OBS Fisco", "OBSFISCO");
  Texto(p, "OBS Cont.", "OBSCONT");
  Texto(p, "Numerador NFE", "SEQ_NFE");
  Texto(p, "Série NFE", "SERIE_NFE");
  Texto(p, "Data SCAN", "DATA_SCAN");
  Texto(p, "Contador SCAN", "SEQ_SCAN");
  Texto(p, "Série SCAN", "SERIE_SCAN");
  // There is no helper for memos, so the steps of Texto are repeated here: name, tag, row, binding
  // and registration. Leaving one out would make these two columns behave unlike the others.
  for (auto [rotulo, coluna] : {std::pair{"OBS NFE", "OBS_NFE"}, {"OBS SCAN", "OBS_SCAN"}}) {
    auto* memo = new QPlainTextEdit(p);
    memo->setObjectName(QStringLiteral("Edit") + QString::fromUtf8(coluna));
    memo->setMaximumHeight(70);
    ui::SetTag(memo, kTagEdicao);
    Linha(p, QString::fromUtf8(rotulo), memo);
    VincularCampo(memo, coluna);
    editores_[coluna] = memo;
  }
  Texto(p, "Numerador NFCE", "SEQ_NFCE");
  Texto(p, "Série NFCE", "SERIE_NFCE");
  Texto(p, "Nº Cupom", "SEQ_CUPOM");
  Texto(p, "Cód. do Orgão Manifesto", "CORGAO");
  Lista(p, "Regime Tributário", "REGIME",
        {{"Simples Nacional", "1"}, {"Simples Nacional - excesso", "2"}, {"Normal", "3"}});
  // The blank item stores "0", which is a choice like the others and differs from a list with
  // nothing selected.
  Lista(p, "Código de Situação da Operação no Simples Nacional - CSOSN", "CSOSN",
        {{"", "0"},
         {"101 - Tributada pelo Simples Nacional com permissão de crédito", "101"},
         {"102 - Tributada pelo Simples Nacional sem permissão de crédito", "102"},
         {"103 - Isenção do ICMS no Simples Nacional para faixa de receita bruta", "103"},
         {"201 - Tributada pelo Simples Nacional com permissão de crédito e com cobrança do ICMS por "
          "substituição tributária",
          "201"},
         {"202 - Tributada pelo Simples Nacional sem permissão de crédito e com cobrança do ICMS por "
          "substituição tributária",
          "202"},
         {"203 - Isenção do ICMS no Simples Nacional para faixa de receita bruta e com cobrança do ICMS por "
          "substituição tributária",
          "203"},
         {"300 - Imune", "300"},
         {"400 - Não tributada pelo Simples Nacional", "400"},
         {"500 - ICMS cobrado anteriormente por substituição tributária (substituído) ou por antecipação", "500"},
         {"900 - Outros", "900"}});
}

void TFormCadEmpresa::MontarResponsavel() {
  QWidget* p = NovaPagina("tsResponsavel");
  Texto(p, "Nome", "RESPONSAVEL");
  Texto(p, "Endereço", "ENDERECO_RESP");
  EditNumeroResp = Texto(p, "Número", "NUMERO_RESP");
  Texto(p, "Complemento", "COMPLEMENTO_RESP");
  Texto(p, "Bairro", "BAIRRO_RESP");
  Texto(p, "Cidade", "CIDADE_RESP");
  EditCEPResp = Texto(p, "CEP", "CEP_RESP", true);
  Texto(p, "Fone", "FONE_RESP");
  // The mobile number is kept in the column named for a fax.
  Texto(p, "Celular", "FAX_RESP");
  Texto(p, "Email", "EMAIL_RESP");
  Texto(p, "CPF", "CPF_RESP", true);
  Lista(p, "Código de Qualificação do Assinante?", "QUALIFICACAO_RESP", ListaQualificacao());
  connect(EditCEPResp, &QLineEdit::editingFinished, this, &TFormCadEmpresa::EditCEPRespExit);
}

void TFormCadEmpresa::MontarContador() {
  QWidget* p = NovaPagina("tsContador");
  // The CPF column takes either document, as its label says.
  for (auto [rotulo, coluna] :
       {std::pair{"Nome", "NOME"}, {"CPF / CNPJ", "CPF"}, {"CRC", "CRC"}, {"Fone", "FONE1"}, {"Celular", "FONE2"},
        {"Caixa Postal", "CAIXA_POSTAL"}, {"Email", "EMAIL"}, {"Endereço", "ENDERECO"}, {"Número", "NUMERO"},
        {"Complemento", "COMPLEMENTO"}, {"Bairro", "BAIRRO"}, {"Cód. Municipio", "COD_MUNICIPIO"}, {"CEP", "CEP"}})
    Contador(p, rotulo, coluna);
  // Built by hand because Lista would bind the box to the company's dataset; it has to go into
  // contador_, so that MostrarContador and GravarContador handle it with the other accountant
  // editors.
  auto* qualificacao = new QComboBox(p);
  qualificacao->setObjectName("cbxContadorQUALIFICACAO");
  for (const auto& [texto, valor] : ListaQualificacao())
    qualificacao->addItem(QString::fromUtf8(texto), QString::fromUtf8(valor));
  ui::SetTag(qualificacao, kTagEdicao);
  Linha(p, QStringLiteral("Código de Qualificação do Assinante?"), qualificacao);
  contador_.emplace_back(qualificacao, "QUALIFICACAO");
  editores_["CONTABILISTA.QUALIFICACAO"] = qualificacao;
}

void TFormCadEmpresa::MontarEmail() {
  QWidget* p = NovaPagina("tsEmail");
  Texto(p, "Host", "EMAIL_HOST");
  Marca(p, "SSL Seguro", "EMAIL_SSL");
  Marca(p, "Autenticação Usuário", "EMAIL_AUTENTICA");
  Texto(p, "Usuário / Email", "EMAIL_USUARIO");
  NovoSegredo(p, "Senha", "EMAIL_SENHA");
  Texto(p, "Porta de Comunicação", "EMAIL_PORTA");
  Texto(p, "Tempo de Espera (TimeOut)", "EMAIL_TIMEOUT");
  Marca(p, "Autentica TSL", "EMAIL_METODO_SSL");
}

void TFormCadEmpresa::MontarConfigNFe() {
  QWidget* p = NovaPagina("tsConfigNFe");
  // Adds a bold heading as a row of its own; addRow with a single widget makes it span both the
  // label and the editor columns.
  auto grupo = [p](const char* titulo) {
    auto* rotulo = new QLabel(QString::fromUtf8(titulo), p);
    QFont fonte = rotulo->font();
    fonte.setBold(true);
    rotulo->setFont(fonte);
    static_cast<QFormLayout*>(p->layout())->addRow(rotulo);
    return rotulo;
  };
  grupo("Certificado");
  Lista(p, "Tipo de Emissão", "CERTIFICADO_TIPO_EMISSAO", ListaCertificado());
  Texto(p, "ID CSC", "CERTIFICADO_ID_CSC");
  NovoSegredo(p, "Token CSC", "CERTIFICADO_ID_TOKEN");
  Texto(p, "Caminho Certificado", "CERTIFICADO_CAMINHO");
  btnCaminhoCertificado = new QToolButton(p);
  btnCaminhoCertificado->setObjectName("btnCaminhoCertificado");
  btnCaminhoCertificado->setText(QStringLiteral("..."));
  static_cast<QFormLayout*>(p->layout())->addRow(QString(), btnCaminhoCertificado);
  NovoSegredo(p, "Senha Certificado", "CERTIFICADO_SENHA");
  Texto(p, "Número de Série", "CERTIFICADO_SERIE");
  btnSerieCertificado = new QToolButton(p);
  btnSerieCertificado->setObjectName("btnSerieCertificado");
  btnSerieCertificado->setText(QStringLiteral("Selecionar Certificado"));
  static_cast<QFormLayout*>(p->layout())->addRow(QString(), btnSerieCertificado);
  Texto(p, "Validade", "VALIDADE_CER");
  grupo("Geral");
  // These are the lists whose saved values may no longer be offered; MostrarValoresNaoOferecidos
  // visits them. A braced list is evaluated left to right, so the rows land on the page in the
  // order written.
  listasNFe_ = {Lista(p, "Forma de Emissão", "CERTIFICADO_FORMAEMISSAO", ListaFormaEmissao()),
                Lista(p, "Modelo Documento Fiscal", "CERTIFICADO_MODELODF", ListaModelo()),
                Lista(p, "Versão Documento Fiscal", "CERTIFICADO_VERSAODF", ListaVersao())};
  // This list was created earlier, under the certificate heading, so it is fetched from the map.
  // It is appended after the assignment above, which would otherwise discard it.
  listasNFe_.push_back(qobject_cast<QComboBox*>(Editor("CERTIFICADO_TIPO_EMISSAO")));
  Texto(p, nfe::kRotuloSchemas, "CERTIFICADO_PATHSCHEMA");
  Ajuda(p, "lblAjudaSchemas",
        "Os arquivos .xsd do pacote oficial de schemas da NF-e 4.00 (PL_009, publicado no Portal Nacional da NF-e), "
        "descompactados nesta pasta. Vazio: a pasta Schemas da pasta de dados.");
  grupo("WebService");
  // The digit in the label is not the stored value: "1 - Produção" stores "0" and "2 -
  // Homologação" stores "1". Code reading the column must use the stored position.
  Lista(p, "Ambiente", "CERTIFICADO_AMBIENTE", {{"1 - Produção", "0"}, {"2 - Homologação", "1"}});
  Texto(p, nfe::kRotuloAutoridades, "CERTIFICADO_PATHCA");
  auto* botoes = new QHBoxLayout();
  // The column accepts a file or a folder, and the chooser handles one kind at a time, hence two
  // buttons that write to the same column.
  btnAutoridadesArquivo = new QToolButton(p);
  btnAutoridadesArquivo->setObjectName("btnAutoridadesArquivo");
  btnAutoridadesArquivo->setText(QStringLiteral("Arquivo..."));
  btnAutoridadesPasta = new QToolButton(p);
  btnAutoridadesPasta->setObjectName("btnAutoridadesPasta");
  btnAutoridadesPasta->setText(QStringLiteral("Pasta..."));
  botoes->addWidget(btnAutoridadesArquivo);
  botoes->addWidget(btnAutoridadesPasta);
  botoes->addStretch();
  static_cast<QFormLayout*>(p->layout())->addRow(QString(), botoes);
  Ajuda(p, "lblAjudaAutoridades",
        "Os servidores da SEFAZ usam certificados da ICP-Brasil, que o sistema não reconhece sozinho: instale a "
        "cadeia de certificados da ICP-Brasil (raiz e intermediárias, publicada pelo ITI) e informe aqui o arquivo "
        "(.pem, .crt ou .cer) ou a pasta com os arquivos.");

  connect(btnCaminhoCertificado, &QToolButton::clicked, this, &TFormCadEmpresa::btnCaminhoCertificadoClick);
  connect(btnSerieCertificado, &QToolButton::clicked, this, &TFormCadEmpresa::btnSerieCertificadoClick);
  connect(btnAutoridadesArquivo, &QToolButton::clicked, this, &TFormCadEmpresa::btnAutoridadesArquivoClick);
  connect(btnAutoridadesPasta, &QToolButton::clicked, this, &TFormCadEmpresa::btnAutoridadesPastaClick);
}

void TFormCadEmpresa::Ajuda(QWidget* pagina, const char* nome, const char* texto) {
  auto* ajuda = new QLabel(QString::fromUtf8(texto), pagina);
  ajuda->setObjectName(QString::fromUtf8(nome));
  ajuda->setWordWrap(true);
  QFont fonte = ajuda->font();
  fonte.setItalic(true);
  ajuda->setFont(fonte);
  static_cast<QFormLayout*>(pagina->layout())->addRow(QString(), ajuda);
}

// A stored value the lists no longer offer is shown as it is, so that saving
// the record keeps it.
void TFormCadEmpresa::MostrarValoresNaoOferecidos() {
  // An insert into an empty table has no row yet but does have fields being filled, so editing
  // counts as having a row.
  const bool temLinha = dsDados.Active() && (Editando() || !dsDados.IsEmpty());
  for (QComboBox* lista : listasNFe_) {
    // The item added for the previous record goes first, or it would remain selectable in the next
    // one. It is found by a marker in a second data role, because the default role holds the
    // stored value.
    const int extra = lista->findData(kNaoOferecido, Qt::UserRole + 1);
    if (extra >= 0) lista->removeItem(extra);
    const db::TField* campo = temLinha ? dsDados.FindField(ColunaDaLista(lista)) : nullptr;
    if (campo == nullptr || campo->IsNull() || lista->findData(Q(campo->AsString())) >= 0) continue;
    // For example, CERTIFICADO_VERSAODF holding "2": the list offers only "3", so findData returns
    // -1 and an item "Não suportado (código 2)" carrying "2" is added and selected. Null columns
    // and values on offer have already been skipped.
    lista->addItem(QStringLiteral("Não suportado (código %1)").arg(Q(campo->AsString())), Q(campo->AsString()));
    lista->setItemData(lista->count() - 1, kNaoOferecido, Qt::UserRole + 1);
    lista->setCurrentIndex(lista->count() - 1);
  }
}

// The reverse of Editor(): a linear search by pointer, which is enough for the few lists that ask.
std::string TFormCadEmpresa::ColunaDaLista(const QComboBox* lista) const {
  for (const auto& [coluna, editor] : editores_)
    if (editor == lista) return coluna;
  return {};
}

void TFormCadEmpresa::MontarAPIs() {
  QWidget* p = NovaPagina("tsAPIs");
  NovoSegredo(p, "Token", "TOKEN_PICPAY");
  NovoSegredo(p, "Client ID", "PIX_CLIENTID");
  NovoSegredo(p, "Client Secret", "PIX_CLIENTSECRET");
  NovoSegredo(p, "Developer Application Key", "PIX_APP_DEVKEY");
  Lista(p, "Tipo Chave", "PIX_TIPOCHAVE",
        Posicoes({"tchNenhuma", "tchEmail", "tchCPF", "tchCNPJ", "tchCelular", "tchAleatoria"}));
  cbxPSP = Lista(p, "PSP", "PIX_TIPOPSP", ListaPSP());
  Lista(p, "Tipo Ambiente", "PIX_TIPOAMB", Posicoes({"ambTeste", "ambProducao", "ambPreProducao"}));
  Texto(p, "Chave", "PIX_CHAVEPIX");
  Lista(p, "Tipo QrCode", "PIX_TIPOQR", Posicoes({"qrDinamico", "qrEstatico"}));
  Texto(p, "Caminho Certificado:", "PIX_CAMINHOCERT");
  btnCertificadoPix = new QToolButton(p);
  btnCertificadoPix->setObjectName("btnCertificadoPix");
  btnCertificadoPix->setText(QStringLiteral("..."));
  static_cast<QFormLayout*>(p->layout())->addRow(QString(), btnCertificadoPix);
  Texto(p, "Senha Certificado:", "PIX_CAMINHOKEY");
  btnChavePix = new QToolButton(p);
  btnChavePix->setObjectName("btnChavePix");
  btnChavePix->setText(QStringLiteral("..."));
  static_cast<QFormLayout*>(p->layout())->addRow(QString(), btnChavePix);
  cbxVersaoBB = Lista(p, "Versão API BB", "PIX_VERSAOAPI_BB", Posicoes({"apiVersao1", "apiVersao2"}));
  // Linha lets the layout create the label, so it is fetched back here; cbxPSPChange needs it to
  // hide the caption together with the list. The cast may give null, which is why it is tested
  // there.
  LabelVersaoBB = qobject_cast<QLabel*>(static_cast<QFormLayout*>(p->layout())->labelForField(cbxVersaoBB));
  NovoSegredo(p, "GerenciaNet Client ID", "CLIENTID_GN");
  NovoSegredo(p, "GerenciaNet Client Secret", "CLIENTSECRET_GN");
  Marca(p, "SandBox", "SANDBOX_GN");
  NovoSegredo(p, "Shipay Access Key", "ACCESSKEY_SHIPAY");
  NovoSegredo(p, "Shipay Secret Key", "SECRETKEY_SHIPAY");

  // The activated signal comes only from a choice by the user, so showing a record does not raise
  // the warning, and the handler can reset the list without calling itself again. FormShow calls
  // the handler once by hand to set the initial visibility.
  connect(cbxPSP, qOverload<int>(&QComboBox::activated), this, &TFormCadEmpresa::cbxPSPChange);
  connect(btnCertificadoPix, &QToolButton::clicked, this, &TFormCadEmpresa::btnCertificadoPixClick);
  connect(btnChavePix, &QToolButton::clicked, this, &TFormCadEmpresa::btnChavePixClick);
}

void TFormCadEmpresa::MontarIndicadores() {
  // The tax-file profile indicators: kept with the record, reached by no button.
  QWidget* p = NovaPagina("tsIndicadores");
  for (int i = 1; i <= 17; ++i) {
    const std::string coluna = "IND" + std::to_string(i);
    Texto(p, coluna.c_str(), coluna.c_str());
  }
}

// ---------------------------------------------------------------- screen

QWidget* TFormCadEmpresa::Editor(const std::string& coluna) const {
  // Gives null for a column without an editor. Accountant columns are looked up with their
  // "CONTABILISTA." prefix.
  auto achado = editores_.find(coluna);
  return achado == editores_.end() ? nullptr : achado->second;
}

TEditorSegredo* TFormCadEmpresa::Segredo(const std::string& coluna) const {
  auto achado = segredos_.find(coluna);
  return achado == segredos_.end() ? nullptr : achado->second;
}

void TFormCadEmpresa::FormShow() {
  TFormCadPadrao::FormShow();
  // The few company rows are listed at once, not after a search.
  Pesquisa();
  MostrarPagina(0);
  try {
    // The table may still be open from an earlier showing; refreshing then picks up what changed
    // in between. If either call fails the user is told and the company part of the screen goes
    // on.
    if (cad_.CONTABILISTA.Active()) cad_.CONTABILISTA.Refresh();
    else cad_.CONTABILISTA.Open();
  } catch (const std::exception& e) {
    TExec::ShowMess(std::string("Não foi possivel Fazer a Consulta ") + e.what(), "Erro", {"OK"}, MessError);
  }
  // Called again here because the accountant's table has only now been opened or refreshed; its
  // editors would otherwise not show the current row.
  DadosMostrados();
  cbxPSPChange();
}

// Runs the timer's handler at once, so the buttons follow the click without waiting for the next
// tick.
void TFormCadEmpresa::MostrarPagina(int indice) {
  PageControl2->setCurrentIndex(indice);
  TimerJanelaTimer();
}

void TFormCadEmpresa::TimerJanelaTimer() {
  const int atual = PageControl2->currentIndex();
  for (int i = 0; i < static_cast<int>(BotoesPaginas.size()); ++i) {
    QPushButton* botao = BotoesPaginas[static_cast<std::size_t>(i)];
    const QString estilo = i == atual ? QStringLiteral("color: red; text-decoration: underline;")
                                      : QStringLiteral("color: black; text-decoration: none;");
    // Setting a style sheet makes Qt restyle the widget even when the text is equal. The
    // comparison keeps the twice-a-second timer from doing that for nothing.
    if (botao->styleSheet() != estilo) botao->setStyleSheet(estilo);
  }
}

void TFormCadEmpresa::DadosMostrados() {
  const bool temLinha = dsDados.Active() && (Editando() || !dsDados.IsEmpty());
  for (const auto& [coluna, editor] : segredos_) {
    // Only the fact that the field is not empty is passed on, never its content. Without a row, or
    // without the column, the editor is shown as having no stored value.
    const db::TField* campo = temLinha ? dsDados.FindField(coluna) : nullptr;
    editor->Mostrar(campo && !campo->AsString().empty());
  }
  MostrarValoresNaoOferecidos();
  MostrarContador();
  // Remembering the record's own code makes EditCEPExit return when the field is left unchanged,
  // so merely passing through it does not replace the saved address.
  cepConsultado_ = rtl::Trim(EditCEP->text().toStdString());  // the record's own address
}

void TFormCadEmpresa::MostrarContador() {
  if (salvando_) return;  // the typed accountant is written after the company
  db::TTable& contador = cad_.CONTABILISTA;
  // The pairing of editor and column lives only in contador_. A closed or empty table passes a
  // null field, so this can run even when opening CONTABILISTA failed.
  for (const auto& [editor, coluna] : contador_)
    MostrarCampo(editor, contador.Active() && !contador.IsEmpty() ? contador.FindField(coluna) : nullptr);
}

// Copies every accountant editor into the current row and posts it. The table is opened here if it
// is not active, since opening it in FormShow may have failed.
void TFormCadEmpresa::GravarContador() {
  db::TTable& contador = cad_.CONTABILISTA;
  if (!contador.Active()) contador.Open();
  contador.Edit();  // an empty table: its first row
  for (const auto& [editor, coluna] : contador_) GravarCampo(editor, contador.FieldByName(coluna));
  contador.Post();
}

// ---------------------------------------------------------------- actions

void TFormCadEmpresa::Ac_IncluirExecute() {
  // The editor set in FSetfocus is on page 0, and a widget on a hidden page cannot usefully take
  // the focus, so the page changes before the base action runs.
  MostrarPagina(0);
  TFormCadPadrao::Ac_IncluirExecute();
}

void TFormCadEmpresa::Ac_EditarExecute() {
  MostrarPagina(0);
  TFormCadPadrao::Ac_EditarExecute();
}

// Three outcomes per secret: an untouched editor leaves the column alone, an emptied one clears
// it, and a typed one stores the result of CifrarSegredoEmpresa. Skipping untouched editors is
// essential: their Valor() is empty, and writing it would erase the stored secret. The dataset
// must already be editing.
void TFormCadEmpresa::GravarSegredos() {
  for (const auto& [coluna, editor] : segredos_) {
    if (!editor->Alterado()) continue;
    db::TField& campo = dsDados.FieldByName(coluna);
    const std::string valor = editor->Valor();
    if (valor.empty()) campo.Clear();
    else campo.SetAsString(CifrarSegredoEmpresa(dm_.Conexao, coluna, valor));
  }
}

void TFormCadEmpresa::Ac_SalvarExecute() {
  // Saving while only browsing opens an edit first, so changes typed in the accountant's editors,
  // which do not touch the company's dataset, can still be saved. With no row to edit, nothing
  // happens.
  if (!Editando() && !dsDados.IsEmpty()) dsDados.Edit();
  if (!Editando()) return;
  // Has to precede the base save, which stores the row: the secret editors are not bound, so
  // nothing else would carry their values into it.
  GravarSegredos();
  salvando_ = true;
  // The flag must be lowered on an exception too; left raised, it would stop MostrarContador from
  // ever refreshing the accountant again.
  try {
    TFormCadPadrao::Ac_SalvarExecute();
  } catch (...) {
    salvando_ = false;
    throw;
  }
  salvando_ = false;
  // A refused save keeps the screen editing, and the accountant as typed.
  if (Editando()) {
    MostrarContador();
    return;
  }
  // Reached only when the company's edit has ended, so a refused company save never leaves a
  // changed accountant behind.
  GravarContador();
  MostrarContador();
  // The menus of the line of business and every later screen follow at once.
  dm_.Alterado(Tdm::TAlteracao::Empresa);
  AvisarDadosFiscais();
}

// Runs after the save and only informs: it gathers what is missing into one message and shows
// nothing if the list is empty. Values are trimmed, so a column of blanks counts as not filled in.
void TFormCadEmpresa::AvisarDadosFiscais() {
  const auto texto = [](const db::TDataSet& d, const char* coluna) { return rtl::Trim(d.FieldByName(coluna).AsString()); };
  std::vector<std::string> faltas;
  // A company marked exempt has no state registration to check. Otherwise ProblemaIE gives a text
  // describing the problem, and an empty text means there is none.
  if (texto(dsDados, "ISENTO_IE") != "S")
    if (std::string ie = validation::TFiscValidador::ProblemaIE(texto(dsDados, "IE"), texto(dsDados, "UF"));
        !ie.empty())
      faltas.push_back(std::move(ie));
  if (texto(dsDados, "CODMUN").empty()) faltas.emplace_back("o município (Cód. IBGE) não está preenchido");
  const db::TTable& contador = cad_.CONTABILISTA;
  if (!contador.Active() || contador.IsEmpty() || texto(contador, "CRC").empty())
    faltas.emplace_back("o CRC do contador (página Contador) não está preenchido");
  if (faltas.empty()) return;
  std::string mensagem =
      "Cadastro salvo. Os arquivos fiscais (EFD ICMS/IPI, EFD-Contribuições e SEF II) vão relatar o que falta:";
  // Each item ends in a semicolon and the last one is then turned into a full stop: two items give
  // "- first;" and "- second.". The early return guarantees that there is an item to end.
  for (const std::string& f : faltas) mensagem += "\r\n- " + f + ";";
  mensagem.back() = '.';
  TExec::ShowMess(mensagem, "Aviso", {"OK"}, MessAviso);
}

// ---------------------------------------------------------------- document and look-ups

int TFormCadEmpresa::EmpresaComDocumento(const std::string& documento) {
  // This query object is shared with other code through cad_, so it is closed before its SQL is
  // changed and again after the result is read.
  db::TQuery& q = cad_.sqlTemp3;
  q.Close();
  // The company being edited is not a duplicate of itself.
  const bool editando = dsDados.State() == db::TDataSetState::Edit;
  // The ID parameter exists only in the text used for an existing record, so it must be set under
  // the same condition. During an insert, any row with the document counts as a duplicate.
  q.SetSQL(std::string("SELECT ID FROM CONTRIBUINTE WHERE CNPJ = :CNPJ") + (editando ? " AND ID <> :ID" : "") +
           " ORDER BY ID");
  q.ParamByName("CNPJ").SetAsString(documento);
  if (editando) q.ParamByName("ID").SetAsInteger(dsDados.FieldByName("ID").AsInteger());
  q.Open();
  // Zero means that no other company has the document; the caller uses the result directly as a
  // condition. If several match, the lowest ID is reported.
  const int id = q.IsEmpty() ? 0 : static_cast<int>(q.FieldByName("ID").AsInteger());
  q.Close();
  return id;
}

void TFormCadEmpresa::EditCNPJExit() {
  const std::string documento = rtl::Trim(EditCNPJ->text().toStdString());
  if (!Editando() || documento.empty()) return;
  // The query and the look-ups can throw, and Qt does not support exceptions passing through its
  // event loop, so they have to end inside this handler.
  try {
    // Length decides the kind: 11 digits are checked as a CPF and 14 as a CNPJ. Anything shorter
    // than 14, even 12 or 13, goes to the CPF check.
    const bool cpf = documento.size() < 14;
    const bool valido = cpf ? validation::TFiscValidador::ValidaCPF(documento)
                            : validation::TFiscValidador::ValidaCNPJ(documento);
    if (!valido) {
      TExec::ShowMess(cpf ? "CPF INVÁLIDO!" : "CNPJ INVÁLIDO!", "Erro", {"OK"}, MessError);
      EditCNPJ->selectAll();
      EditCNPJ->setFocus();
      return;
    }
    if (const int outra = EmpresaComDocumento(documento)) {
      TExec::ShowMess(std::string(cpf ? "CPF" : "CNPJ") + " Já Cadastrado\r\nID: " + std::to_string(outra), "Erro",
                      {"OK"}, MessError);
      // A duplicate CPF is removed from both the editor and the field, while a duplicate CNPJ
      // stays visible for correction. Neither goes on to the look-up.
      if (cpf) {
        EditCNPJ->clear();
        dsDados.FieldByName("CNPJ").Clear();
      }
      EditCNPJ->setFocus();
      return;
    }
    // The automatic look-up exists only for a CNPJ, so a valid CPF ends here.
    if (cpf) return;
    // ShowMess returns the index of the button, so only "SIM", at index 0, continues.
    if (TExec::ShowMess("Deseja Tentar Buscar Dados Automaticamente?", "Pergunta", {"SIM", "NÃO"},
                        MessPergunta) != 0)
      return;
    BuscarDadosCNPJ(documento);
  } catch (const std::exception& e) {
    TExec::ShowMess(e.what(), "Erro", {"OK"}, MessError);
  }
}

// Reads one column of the last HubDevConsulta answer. A closed or empty answer, or one without the
// column, gives an empty text and no exception, so callers need not test for each field.
std::string TFormCadEmpresa::Resposta(const char* campo) const {
  const db::TField* f = cad_.cdsHUBDEV.Active() && !cad_.cdsHUBDEV.IsEmpty() ? cad_.cdsHUBDEV.FindField(campo)
                                                                               : nullptr;
  return f ? f->AsString() : std::string();
}

// Writes to the dataset and not to the editor, so the record must already be in edit or insert;
// callers check Editando() or PorEmEdicao() first.
void TFormCadEmpresa::Preencher(const char* coluna, const std::string& valor) {
  dsDados.FieldByName(coluna).SetAsString(valor);
}

void TFormCadEmpresa::BuscarDadosCNPJ(const std::string& cnpj) {
  if (cad_.HubDevConsulta(cnpj, "CNPJ", "", "") != "OK") {
    TExec::ShowMess("Erro ao consultar CNPJ: " + cad_.HubDevMotivo, "Erro", {"OK"}, MessError);
    return;
  }
  // The number just typed may so far exist only in the editor; it is put into the field before the
  // rest of the record is filled from the answer.
  GravarCampo(EditCNPJ, dsDados.FieldByName("CNPJ"));
  // Every listed column is overwritten: a field missing from the answer comes back empty from
  // Resposta and empties the column.
  for (auto [coluna, campo] : {std::pair{"RAZAOSOCIAL", "nome"}, {"NOMEFANTASIA", "fantasia"},
                               {"ENDERECO", "logradouro"}, {"NUMERO", "numero"}, {"COMPLEMENTO", "complemento"},
                               {"BAIRRO", "bairro"}, {"CIDADE", "municipio"}, {"UF", "uf"}, {"EMAIL", "email"}})
    Preencher(coluna, Maiusculas(Resposta(campo)));
  const std::string cep = TExec::RemoveCaractesresEspeciais(Resposta("cep"));
  Preencher("CEP", cep);
  db::TClientDataSet& inscricoes = cad_.cdsHUBDEVIE;
  if (inscricoes.Active() && !inscricoes.IsEmpty() && inscricoes.FindField("ie_uf_origem")) {
    // Several registrations may come back; the first row is the one used.
    inscricoes.First();
    Preencher("IE", Maiusculas(TExec::RemoveCaractesresEspeciais(inscricoes.FieldByName("ie_uf_origem").AsString())));
  }
  if (!rtl::Trim(cep).empty()) {
    // The city code comes from a second look-up, by postal code. Resposta reads the same cdsHUBDEV
    // for both, so everything needed from the CNPJ answer has to be taken before this call. If it
    // fails, the fields already filled stay.
    if (cad_.HubDevConsulta(cep, "CEP", "", "") != "OK")
      TExec::ShowMess("Erro ao consultar IBGE: " + cad_.HubDevMotivo, "Erro", {"OK"}, MessError);
    else
      Preencher("CODMUN", Resposta("ibge"));
  }
  EditFone->setFocus();
}

void TFormCadEmpresa::EditCEPExit() {
  const std::string cep = rtl::Trim(EditCEP->text().toStdString());
  if (cep.empty()) cepConsultado_.clear();  // typed again, it is looked up again
  // Leaving the field again neither repeats a failure nor overwrites an
  // address corrected by hand.
  if (!Editando() || cep.empty() || cep == cepConsultado_) return;
  // Set before the call, so a failed code is remembered too. Example: a record opens with 11111111
  // and leaving the field does nothing; typing 22222222 looks it up once, and leaving again does
  // nothing; emptying the field, leaving it and typing 22222222 again repeats the look-up.
  cepConsultado_ = cep;
  try {
    // When no service is configured the user is told once; later codes return here in silence.
    // Once a service is configured the first test fails and look-ups go ahead.
    if (!cad_.HubDevConfigurado() && semConsultaAvisada_) return;
    if (cad_.HubDevConsulta(cep, "CEP", "", "") != "OK") {
      const bool semServico = !cad_.HubDevConfigurado();
      // A failure with a configured service resets the flag, so such failures are reported for
      // every new code.
      semConsultaAvisada_ = semServico;
      TExec::ShowMess("Erro ao consultar CEP: " + cad_.HubDevMotivo + (semServico ? cad_.kSemConsultaCEP : ""),
                      "Erro", {"OK"}, MessError);
      return;
    }
    // The city is called "localidade" in a postal code answer but "municipio" in the CNPJ one.
    // Number and complement are not part of this answer and stay as typed.
    for (auto [coluna, campo] : {std::pair{"ENDERECO", "logradouro"}, {"BAIRRO", "bairro"},
                                 {"CIDADE", "localidade"}, {"UF", "uf"}, {"CODMUN", "ibge"}})
      Preencher(coluna, Maiusculas(Resposta(campo)));
    EditNumero->setFocus();
  } catch (const std::exception&) {
    // A failed look-up leaves the address as it was.
  }
}

void TFormCadEmpresa::EditCEPRespExit() {
  const std::string cep = rtl::Trim(EditCEPResp->text().toStdString());
  if (!Editando() || cep.empty()) return;
  try {
    const std::vector<registrations::TEnderecoCEP> enderecos = FiscCEP1.Buscar(cep);
    // Each address overwrites the one before, so with several results the last one stays; with
    // none, the fields and the focus are left alone.
    for (const registrations::TEnderecoCEP& e : enderecos) {
      // The type and the name of the street arrive apart: "Rua" and "das Flores" become "RUA DAS
      // FLORES".
      Preencher("ENDERECO_RESP", Maiusculas(e.TipoLogradouro + " " + e.Logradouro));
      Preencher("BAIRRO_RESP", Maiusculas(e.Bairro));
      Preencher("CIDADE_RESP", Maiusculas(e.Municipio));
      // No page has an editor for this column; the look-up is what fills it on this screen.
      Preencher("UF_RESP", Maiusculas(e.UF));
    }
    if (!enderecos.empty()) EditNumeroResp->setFocus();
  } catch (const std::exception&) {
    // A failed look-up leaves the address as it was.
  }
}

void TFormCadEmpresa::EditUFExit() {
  const std::string cidade = rtl::Trim(EditCidade->text().toStdString());
  const std::string uf = rtl::Trim(EditUF->text().toStdString());
  if (!Editando() || cidade.empty() || uf.empty()) return;
  try {
    const std::vector<registrations::TCidadeIBGE> cidades = FiscIBGE1.BuscarPorNome(cidade, uf);
    // When several cities match the name and state, the last one in the list gives the code.
    if (!cidades.empty()) Preencher("CODMUN", std::to_string(cidades.back().Codigo));
  } catch (const std::exception&) {
    // Without the list the code stays as it was.
  }
}

void TFormCadEmpresa::cbxPSPChange() {
  // The index equals the stored value because ListaPSP stores positions. Choosing the first item
  // shows the warning and clears the list; the index is then -1, so the test below hides the
  // version list as well.
  if (cbxPSP->currentIndex() == 0) {
    TExec::ShowMess("O PSP Selecionado Possui Integração Nativa, Favor Selecionar Outro PSP", "Aviso", {"OK"},
                    MessAviso);
    cbxPSP->setCurrentIndex(-1);
    cbxPSP->setFocus();
  }
  const bool bancoDoBrasil = cbxPSP->currentIndex() == 1;
  cbxVersaoBB->setVisible(bancoDoBrasil);
  if (LabelVersaoBB) LabelVersaoBB->setVisible(bancoDoBrasil);
}

// ---------------------------------------------------------------- certificate and files

bool TFormCadEmpresa::PorEmEdicao() {
  // An insert or edit already under way is kept as it is. The state is read again afterwards, so
  // callers learn whether the edit really began before they write any field.
  if (!Editando()) dsDados.Edit();
  return Editando();
}

void TFormCadEmpresa::EscolherPara(const char* coluna, const QString& titulo, const QString& filtro) {
  // The file is chosen before any edit is opened, so cancelling leaves the record exactly as it
  // was.
  const QString arquivo = EscolherArquivo(titulo, filtro, Q(dm_.vCaminho));
  if (arquivo.isEmpty()) return;
  try {
    // Like the certificate's own button, the file is taken into an edit.
    if (PorEmEdicao()) Preencher(coluna, arquivo.toStdString());
  } catch (const std::exception& e) {
    TExec::ShowMess(e.what(), "Erro", {"OK"}, MessError);
  }
}

void TFormCadEmpresa::btnCaminhoCertificadoClick() {
  EscolherPara("CERTIFICADO_CAMINHO", QStringLiteral("Selecione o Certificado"),
               QStringLiteral("Arquivos PFX (*.pfx);;Todos os Arquivos (*.*)"));
}

void TFormCadEmpresa::btnAutoridadesArquivoClick() {
  EscolherPara("CERTIFICADO_PATHCA", QStringLiteral("Selecione a cadeia de certificados da ICP-Brasil"),
               QStringLiteral("Certificados (*.pem *.crt *.cer);;Todos os Arquivos (*.*)"));
}

void TFormCadEmpresa::btnAutoridadesPastaClick() {
  // Writes to the same column as the file button, so the later choice replaces the earlier one.
  const QString pasta =
      EscolherPasta(QStringLiteral("Selecione a pasta da cadeia de certificados da ICP-Brasil"), Q(dm_.vCaminho));
  if (pasta.isEmpty()) return;
  try {
    if (PorEmEdicao()) Preencher("CERTIFICADO_PATHCA", pasta.toStdString());
  } catch (const std::exception& e) {
    TExec::ShowMess(e.what(), "Erro", {"OK"}, MessError);
  }
}

void TFormCadEmpresa::btnCertificadoPixClick() {
  EscolherPara("PIX_CAMINHOCERT", QStringLiteral("Selecione o Certificado"),
               QStringLiteral("Arquivos pem (*.pem);;Arquivos cer (*.cer)"));
}

void TFormCadEmpresa::btnChavePixClick() {
  EscolherPara("PIX_CAMINHOKEY", QStringLiteral("Selecione a Chave"), QStringLiteral("Arquivos key (*.key)"));
}

std::string TFormCadEmpresa::SenhaCertificado() const {
  // Used without a null test because MontarConfigNFe always creates this editor.
  const TEditorSegredo* editor = Segredo("CERTIFICADO_SENHA");
  // What was typed wins over the stored password, so a certificate can be checked before saving. A
  // cleared editor counts as typed and gives an empty password.
  if (editor->Alterado()) return editor->Valor();
  return LerSegredoEmpresa(dsDados, "CERTIFICADO_SENHA");
}

void TFormCadEmpresa::btnSerieCertificadoClick() {
  try {
    if (!PorEmEdicao()) return;
    // A path typed by hand may not have reached the field yet, and the certificate is read from
    // the path in the field. The typed password is not written here; that waits for
    // GravarSegredos.
    GravarCampo(Editor("CERTIFICADO_CAMINHO"), dsDados.FieldByName("CERTIFICADO_CAMINHO"));
    const TCertificadoEscolhido escolhido =
        LerCertificado(dsDados.FieldByName("CERTIFICADO_CAMINHO").AsString(), SenhaCertificado());
    // Both columns are written only after the certificate has been read, so a wrong password or a
    // missing file leaves the previous serial number and expiry date in place. A null date formats
    // as an empty text.
    Preencher("CERTIFICADO_SERIE", escolhido.Serie);
    Preencher("VALIDADE_CER", escolhido.Validade.toString(QStringLiteral("dd/MM/yyyy")).toStdString());
  } catch (const std::exception& e) {
    TExec::ShowMess(std::string("Erro ao ler o certificado: ") + e.what(), "Erro", {"OK"}, MessError);
  }
}

}  // namespace core
