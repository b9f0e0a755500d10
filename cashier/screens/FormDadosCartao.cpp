/*
 * Asks for a card payment's network, brand, document number, authorisation number and time.
 * FormShow fills the brand list from bandeiras_ and leaves that query open, because Dados later
 * looks up the brand's PRAZO and TAXA in it. OK goes through btnDinClick, which accepts only
 * complete data; the opener should call Dados after that.
 */
#include "cashier/screens/FormDadosCartao.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace cashier {

TFormDadosCartao::TFormDadosCartao(core::Tdm& dm, QWidget* parent)
    : TFormPadrao(dm, parent), bandeiras_(dm.Conexao, "CF_BANDEIRA") {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormDadosCartao", {420, 280}, [this] { reject(); });
  setWindowTitle(QString::fromUtf8("Informe os Dados do Cartão"));
  LabelTitulo = moldura.Titulo;

  auto* campos = new QFormLayout();
  campos->setContentsMargins(10, 10, 10, 10);
  cbxREDE = new QComboBox(this);
  cbxREDE->setObjectName("cbxREDE");
  // The blank first entry means no network chosen, which btnDinClick refuses.
  cbxREDE->addItems({"", "REDECARD", "VISANET", "AMEX", "GETNET", "RMANUAL"});
  cbxBandeira = new QComboBox(this);
  cbxBandeira->setObjectName("cbxBandeira");
  EditDOC = new QLineEdit(this);
  EditDOC->setObjectName("EditDOC");
  EditAut = new QLineEdit(this);
  EditAut->setObjectName("EditAut");
  EditHora = new QLineEdit(this);
  EditHora->setObjectName("EditHora");
  // An untouched masked field still returns its colons, so a test for empty text would not work;
  // LerHora parses the parts instead.
  EditHora->setInputMask(QStringLiteral("99:99:99"));
  campos->addRow(QStringLiteral("REDE"), cbxREDE);
  campos->addRow(QStringLiteral("BANDEIRA"), cbxBandeira);
  campos->addRow(QStringLiteral("NUM DOC"), EditDOC);
  campos->addRow(QStringLiteral("NUM AUT"), EditAut);
  campos->addRow(QStringLiteral("HORA"), EditHora);
  moldura.Layout->addLayout(campos);

  auto* botoes = new QHBoxLayout();
  btnOK = NovoBotao(this, "OK", "btnOK");
  btnCancelar = NovoBotao(this, "CANCELAR", "btnCancelar");
  botoes->addWidget(btnOK);
  botoes->addWidget(btnCancelar);
  moldura.Layout->addLayout(botoes);
  connect(btnOK, &QPushButton::clicked, this, &TFormDadosCartao::btnDinClick);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormDadosCartao::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  // The brands are read again at each showing, and the list is cleared before refilling so that
  // entries do not double.
  bandeiras_.Close();
  bandeiras_.SetSQL("SELECT ID, DESCRICAO, PRAZO, TAXA FROM CF_BANDEIRA ORDER BY DESCRICAO");
  bandeiras_.Open();
  cbxBandeira->clear();
  // ID 0 marks the blank entry as no brand chosen.
  cbxBandeira->addItem(QString(), 0);
  for (bandeiras_.First(); !bandeiras_.Eof(); bandeiras_.Next())
    cbxBandeira->addItem(Q(bandeiras_.FieldByName("DESCRICAO").AsString()),
                         static_cast<int>(bandeiras_.FieldByName("ID").AsInteger()));
}

// Returns true only for three numeric parts within range and a time above zero. 12:30:00 passes,
// 25:10:00 fails on the hour, and 00:00:00 encodes as 0 and returns false.
bool TFormDadosCartao::LerHora(rtl::TDateTime& hora) const {
  const std::vector<std::string> partes = rtl::Split(EditHora->text().toStdString(), ':');
  if (partes.size() != 3) return false;
  long long h = 0, m = 0, s = 0;
  if (!rtl::TryStrToInt(rtl::Trim(partes[0]), h) || !rtl::TryStrToInt(rtl::Trim(partes[1]), m) ||
      !rtl::TryStrToInt(rtl::Trim(partes[2]), s) || h > 23 || m > 59 || s > 59)
    return false;
  hora = rtl::TDateTime::EncodeTime(static_cast<int>(h), static_cast<int>(m), static_cast<int>(s));
  return hora.Value() > 0;
}

// Checks the fields in screen order and stops at the first one missing, with the focus placed on
// it, so the user gets one message at a time.
void TFormDadosCartao::btnDinClick() {
  const auto recusar = [](const char* texto, QWidget* campo) {
    core::TExec::ShowMess(texto, "Aviso", {"OK"}, core::MessAviso);
    campo->setFocus();
  };
  rtl::TDateTime hora;
  if (rtl::Trim(cbxREDE->currentText().toStdString()).empty()) return recusar("Favor informar a REDE", cbxREDE);
  // Refused only when the ID is 0 and the text is blank too; a named brand passes even if its ID
  // is 0.
  if (cbxBandeira->currentData().toInt() == 0 && rtl::Trim(cbxBandeira->currentText().toStdString()).empty())
    return recusar("Favor informar a BANDEIRA", cbxBandeira);
  if (rtl::Trim(EditDOC->text().toStdString()).empty()) return recusar("Favor informar a NUM DOC.", EditDOC);
  if (rtl::Trim(EditAut->text().toStdString()).empty()) return recusar("Favor informar a NUM AUT.", EditAut);
  // The parsed time is used only for this check; Dados parses the field again.
  if (!LerHora(hora)) return recusar("Favor informar a HORA.", EditHora);
  accept();
}

TDadosCartao TFormDadosCartao::Dados() const {
  TDadosCartao dados;
  dados.Rede = cbxREDE->currentText().toStdString();
  dados.IdBandeira = cbxBandeira->currentData().toInt();
  dados.Bandeira = cbxBandeira->currentText().toStdString();
  // Without an open query, as before the first showing, PRAZO and TAXA keep the structure's
  // defaults. With it open, a null lookup result becomes 0.
  if (bandeiras_.Active()) {
    const rtl::Variant prazo = bandeiras_.Lookup("ID", {dados.IdBandeira}, "PRAZO");
    const rtl::Variant taxa = bandeiras_.Lookup("ID", {dados.IdBandeira}, "TAXA");
    dados.Prazo = prazo.IsNull() ? 0 : static_cast<int>(prazo.AsInteger());
    dados.Taxa = taxa.IsNull() ? 0 : taxa.AsFloat();
  }
  dados.NumDoc = EditDOC->text().toStdString();
  dados.NumAut = EditAut->text().toStdString();
  // The result can be ignored after OK, since btnDinClick has already required a valid time.
  LerHora(dados.Hora);
  return dados;
}

}  // namespace cashier
