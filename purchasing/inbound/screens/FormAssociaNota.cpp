/*
 * Builds a search over recorded notes from whichever filters are filled in, shows the result in a
 * grid and lets the user confirm one row. The caller sets the mode first, since it locks the
 * situation box or adds a condition to the search; btnPesquisaClick then fills lista_, and
 * confirming accepts the dialog. No choice is stored: HandleEscolhido reads the current row of
 * lista_, so the form must still exist when it is called.
 */
#include "purchasing/inbound/screens/FormAssociaNota.h"

#include <QComboBox>
#include <QLabel>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Controles.h"
#include "platform/ui/DataSetModel.h"
#include "purchasing/inbound/screens/PecasTela.h"

namespace purchasing {

namespace {

}  // namespace

TFormAssociaNota::TFormAssociaNota(core::Tdm& dm, QWidget* parent)
    : core::TFormPadrao(dm, parent), lista_(dm.Conexao, "sqlConsultaNota") {
  core::TMoldura moldura = core::MontarMoldura(*this, "FormAssociaNota", {900, 560}, [this] { reject(); });
  QVBoxLayout* corpo = core::CorpoDaMoldura(moldura);
  setWindowTitle(QStringLiteral("ASSOCIAR NOTA"));
  moldura.Titulo->setText(windowTitle());
  auto* form = new QFormLayout();
  Situacao = new QComboBox(this);
  Situacao->setObjectName(QStringLiteral("Situacao"));
  // The position of each entry matters: btnPesquisaClick switches on the index and DefinirModo
  // selects 5 for Garantia, so a new entry belongs at the end.
  Situacao->addItems({QStringLiteral("Todos"), QStringLiteral("Aguardando"), QStringLiteral("Autorizado"),
                      QStringLiteral("Cancelado"), QStringLiteral("Denegada"), QStringLiteral("Garantia")});
  form->addRow(QStringLiteral("Situação da Nfe"), Situacao);
  pNumero = Campo(this, "pNumero", form, "Número Nota Fiscal");
  pSerie = Campo(this, "pSerie", form, "Série");
  dt1 = Campo(this, "dt1", form, "Data Emissão inicial");
  dt2 = Campo(this, "dt2", form, "Data Emissão Final");
  EditCliente2 = Campo(this, "EditCliente2", form, "Cliente");
  ui::ApenasNumeros(EditCliente2);
  PesquisaChave = Campo(this, "PesquisaChave", form, "Chave da Nota");
  corpo->addLayout(form);
  auto* botoes = new QHBoxLayout();
  btnPesquisa = new QPushButton(QStringLiteral("PESQUISAR"), this);
  btnPesquisa->setObjectName(QStringLiteral("btnPesquisa"));
  btnImportar = new QPushButton(QStringLiteral("CONFIRMAR"), this);
  btnImportar->setObjectName(QStringLiteral("btnImportar"));
  botoes->addWidget(btnPesquisa);
  botoes->addWidget(btnImportar);
  corpo->addLayout(botoes);
  modelo_ = std::make_unique<ui::TDataSetModel>(&lista_);
  cxGrid1 = new core::TGridDados(modelo_.get(), QStringLiteral("cxGrid1"), this);
  corpo->addWidget(cxGrid1, 1);
  connect(btnPesquisa, &QPushButton::clicked, this, [this] { btnPesquisaClick(); });
  connect(btnImportar, &QPushButton::clicked, this, [this] { btnImportarClick(); });
  connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] { btnImportarClick(); });
}

// Members are destroyed before the base class deletes the child widgets, so the grid outlives
// modelo_. Detaching it here keeps it from reaching a model that is gone.
TFormAssociaNota::~TFormAssociaNota() { cxGrid1->setModel(nullptr); }

void TFormAssociaNota::DefinirModo(TModo modo) {
  modo_ = modo;
  if (modo == TModo::Garantia) Situacao->setCurrentIndex(5);
  Situacao->setEnabled(modo != TModo::Garantia);
}

void TFormAssociaNota::btnPesquisaClick() {
  // The first matching CASE branch wins: a note with both a protocol and a cancellation protocol
  // reads CANCELADA, not AUTORIZADA. The CFOP subquery yields the lowest code among the items,
  // keeping one row per note where a join would repeat it. WHERE 1 = 1 lets every filter below
  // start with AND.
  std::string sql =
      "SELECT N.HANDLE, (SELECT MIN(I.CCFOP) FROM TNOTAITEM I WHERE I.TNOTA = N.HANDLE) AS CFOP, "
      "N.DDATAEMIT, N.NUMERONF, N.NSERIE, "
      "CASE WHEN COALESCE(N.MSG_RETORNO, '') LIKE '%Denegado%' THEN 'DENEGADA' "
      "WHEN COALESCE(N.CPROTCANCELAMENTO, '') <> '' THEN 'CANCELADA' "
      "WHEN COALESCE(N.CPROTOCOLO, '') <> '' THEN 'AUTORIZADA' "
      "WHEN N.CTIPONFE = '2' THEN 'ENTRADA MANUAL' ELSE 'AGUARDANDO' END AS SITUACAO, "
      "C.RAZAOSOCIAL, N.NTVNF, N.CTIPONFE, N.DTGARANTIA_ENVIO "
      "FROM TNOTA N LEFT JOIN CLIENTES C ON C.ID = N.FK_CLIENTE WHERE 1 = 1";
  db::TParamValues p;
  std::optional<rtl::TDateTime> d1, d2;
  // A date that is refused ends the search before lista_ is touched, so the previous result stays
  // on screen.
  if (!ui::DataParaAcao(*dt1, d1) || !ui::DataParaAcao(*dt2, d2)) return;
  // The period needs both dates. Its end is exclusive and one day later, so 10/03 to 10/03 covers
  // the whole of that day, whatever the time of emission.
  if (d1 && d2) {
    sql += " AND N.DDATAEMIT >= :D1 AND N.DDATAEMIT < :D2";
    p.emplace_back("D1", *d1);
    p.emplace_back("D2", d2->IncDay(1));
  }
  const std::string numero = rtl::OnlyDigits(pNumero->text().toStdString());
  // Nine digits at most, 999999999, fit an int, so stoi cannot overflow; a longer number adds no
  // filter. "1.234" searches for 1234.
  if (!numero.empty() && numero.size() <= 9) {
    sql += " AND N.NUMERONF = :NUMERO";
    p.emplace_back("NUMERO", std::stoi(numero));
  }
  if (!pSerie->text().isEmpty()) {
    sql += " AND N.NSERIE = :SERIE";
    p.emplace_back("SERIE", pSerie->text().toStdString());
  }
  // Index 0 adds no condition. These filters are not the exact counterpart of the SITUACAO column:
  // index 1 also returns notes without protocol whose CTIPONFE is '2', which the grid shows as
  // ENTRADA MANUAL.
  switch (Situacao->currentIndex()) {
    case 1:
      sql += " AND COALESCE(N.CPROTOCOLO, '') = '' AND COALESCE(N.MSG_RETORNO, '') NOT LIKE '%Denegado%'";
      break;
    case 2: sql += " AND COALESCE(N.CPROTOCOLO, '') <> '' AND COALESCE(N.CPROTCANCELAMENTO, '') = ''"; break;
    case 3: sql += " AND COALESCE(N.CPROTCANCELAMENTO, '') <> ''"; break;
    case 4: sql += " AND COALESCE(N.MSG_RETORNO, '') LIKE '%Denegado%'"; break;
    case 5: sql += " AND N.DTGARANTIA_ENVIO IS NOT NULL AND N.DTGARANTIA_DEV IS NULL"; break;
    default: break;
  }
  const std::string cliente = rtl::OnlyDigits(EditCliente2->text().toStdString());
  if (!cliente.empty() && cliente.size() <= 9) {
    sql += " AND N.FK_CLIENTE = :CLIENTE";
    p.emplace_back("CLIENTE", std::stoi(cliente));
  }
  if (!PesquisaChave->text().trimmed().isEmpty()) {
    sql += " AND N.CCHAVENFE = :CHAVE";
    p.emplace_back("CHAVE", PesquisaChave->text().toStdString());
  }
  // Only an inbound note without protocol may give way to an imported one.
  if (modo_ == TModo::Substituicao) sql += " AND N.CTIPONFE = '2' AND COALESCE(N.CPROTOCOLO, '') = ''";
  sql += " ORDER BY N.DDATAEMIT DESC, N.HANDLE DESC";
  // The parameters exist only once the new text is set, which is why the values were gathered in p
  // and are bound here, between SetSQL and Open.
  lista_.Close();
  lista_.SetSQL(sql);
  for (const auto& [nome, valor] : p) lista_.ParamByName(nome).SetValue(valor);
  lista_.Open();
}

void TFormAssociaNota::btnImportarClick() {
  if (!lista_.Active() || lista_.IsEmpty()) {
    core::TExec::ShowMess("Favor escolher uma Nota.", "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  accept();
}

// Empty before a first search or when the search found nothing; a new search changes the answer.
std::optional<int> TFormAssociaNota::HandleEscolhido() const {
  if (!lista_.Active() || lista_.IsEmpty()) return std::nullopt;
  return static_cast<int>(lista_.FieldByName("HANDLE").AsInteger());
}

}  // namespace purchasing
