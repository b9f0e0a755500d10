#include "core/screens/base/FormaEmissao.h"

#include <QFileDialog>

#include "core/Exec.h"
#include "platform/ui/Seams.h"

namespace core {

std::string EscolherArquivoPdf(QWidget* pai) {
  QFileDialog dialogo(pai, QStringLiteral("Salvar PDF"));
  dialogo.setOption(QFileDialog::DontUseNativeDialog);
  dialogo.setAcceptMode(QFileDialog::AcceptSave);
  dialogo.setFileMode(QFileDialog::AnyFile);
  dialogo.setNameFilter(QStringLiteral("PDF (*.pdf)"));
  dialogo.setDefaultSuffix(QStringLiteral("pdf"));
  if (ui::ShowModal(dialogo) != QDialog::Accepted) return {};
  const QStringList arquivos = dialogo.selectedFiles();
  return arquivos.isEmpty() ? std::string() : arquivos.front().toStdString();
}

std::optional<report::TOutputRequest> TFormaEmissao::Perguntar(QWidget* pai, const std::string& documento) {
  const int escolha =
      TExec::ShowMess("Forma de Emissão", "Pergunta", {"Impressora", "PDF", "Tela"}, MessPergunta);
  report::TOutputRequest saida;
  saida.Print.DocumentName = documento;
  switch (escolha) {
    case 0:
      saida.Kind = report::TOutputKind::Printer;
      saida.Print.ShowDialog = true;
      break;
    case 1:
      saida.Kind = report::TOutputKind::Pdf;
      saida.FileName = EscolherArquivoPdf(pai);
      if (saida.FileName.empty()) return std::nullopt;
      break;
    case 2:
      saida.Kind = report::TOutputKind::Screen;
      saida.Print.ShowDialog = true;
      break;
    default:
      // Closed without a choice: as the previous print went (the preview the first time).
      if (anterior_) return anterior_;
      saida.Kind = report::TOutputKind::Screen;
      break;
  }
  anterior_ = saida;
  return saida;
}

}  // namespace core
