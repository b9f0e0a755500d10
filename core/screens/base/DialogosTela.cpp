/*
 * Answers the questions of the core modules with Qt screens: a function here opens a dialog
 * modally, waits for it and turns its outcome into a plain value. The splash is the exception, an
 * object that stays up while the start-up reports to it. InstalarDialogos hands them all over in
 * one table, so the modules need to know no widget.
 */
#include "core/screens/base/DialogosTela.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <algorithm>
#include <climits>

#include "core/Dialogos.h"
#include "core/screens/base/FormAlias.h"
#include "core/screens/base/FormLogin.h"
#include "core/screens/base/FormMensagem.h"
#include "core/screens/base/FormSplash.h"
#include "core/dm.h"
#include "platform/ui/Seams.h"

namespace core {

namespace {

// The kind is cast straight to TipoMensagem, so the two sides must keep the same numbering.
int MostrarMensagem(const ui::MessageRequest& pedido) {
  TFormMensagem form;
  form.MostrarIcone(static_cast<TipoMensagem>(pedido.kind));
  form.LabelTitulo->setText(QString::fromStdString(pedido.title));
  form.MemoMensagem->setPlainText(QString::fromStdString(pedido.text));
  form.CriarBotoes(pedido.buttons);
  form.setResult(99);
  return ui::ShowModal(form);
}

// Returns only whether a profile was picked; which one is left as the current row of dm.cdsAlias.
bool EscolherPerfil(Tdm& dm) {
  TFormAlias escolha(dm);
  ui::ShowModal(escolha);
  return escolha.FConfirma;
}

// The splash of the start-up, as the module drives it.
class TTelaInicio : public ITelaInicio {
public:
  // The object's lifetime is the splash's time on screen: shown here once logo, colour and
  // background are set, hidden by the destructor.
  explicit TTelaInicio(Tdm& dm) {
    splash_.Configurar(dm.vCaminhoLogo, dm.vCorBase);
    splash_.CarregarFundo(dm.vFundoSplash);
    splash_.show();
    splash_.GCont->setMaximum(100);
    splash_.GCont->setValue(0);
  }
  ~TTelaInicio() override { splash_.hide(); }

  void Gauge(int posicao) override {
    splash_.GCont->setValue(posicao);
    // Lets the splash repaint while the start-up keeps this thread busy.
    QCoreApplication::processEvents();
  }
  void Status(const std::string& texto) override { splash_.SetStatus(QString::fromStdString(texto)); }
  void BarraDownload(bool visivel) override { splash_.ProgressDownload->setVisible(visivel); }
  void Download(std::uint64_t recebidos, std::uint64_t total) override {
    // The bar counts in int, so both values are capped at 2147483647: a total of 3000000000 shows
    // as full once 2147483647 have arrived. A total of 0 gives the range 0 to 0, which Qt draws as
    // a busy bar.
    splash_.ProgressDownload->setMaximum(static_cast<int>(std::min<std::uint64_t>(total, INT32_MAX)));
    splash_.ProgressDownload->setValue(static_cast<int>(std::min<std::uint64_t>(recebidos, INT32_MAX)));
  }

private:
  TFormSplash splash_;
};

std::optional<TUsuarioLogado> Login(Tdm& dm) {
  TFormLogin login(dm);
  if (ui::ShowModal(login) != QDialog::Accepted) return std::nullopt;
  // The user is copied out of the login's own query before the dialog is destroyed.
  return TUsuarioLogado{static_cast<int>(login.sqlUsuario.FieldByName("ID").AsInteger()),
                        login.sqlUsuario.FieldByName("NOMEUSUARIO").AsString()};
}

// The platform's input dialog.
std::optional<std::string> SaldoInicial(const std::string& sugestao) {
  QInputDialog dialogo;
  dialogo.setInputMode(QInputDialog::TextInput);
  dialogo.setWindowTitle(QString::fromUtf8("Informe o saldo inicial do caixa"));
  dialogo.setLabelText(QString::fromUtf8("saldo inicial do caixa"));
  dialogo.setTextValue(QString::fromStdString(sugestao));
  if (ui::ShowModal(dialogo) != QDialog::Accepted) return std::nullopt;
  return dialogo.textValue().toStdString();
}

}  // namespace

void InstalarDialogos() {
  SetDialogos({MostrarMensagem, EscolherPerfil,
               [](Tdm& dm) -> std::unique_ptr<ITelaInicio> { return std::make_unique<TTelaInicio>(dm); },
               Login, SaldoInicial});
}

}  // namespace core
