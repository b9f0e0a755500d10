/*
 * Turns the user's answer to one question into an output request, and stores each completed
 * request as the fallback for a question closed unanswered.
 */
#include "core/screens/base/FormaEmissao.h"


#include "core/Exec.h"
#include "platform/ui/DialogoArquivo.h"

namespace core {

std::string EscolherArquivoPdf(QWidget* pai) {
  return ui::EscolherNoDisco(pai, {.Modo = ui::TModoArquivo::Salvar,
                                   .Titulo = QStringLiteral("Salvar PDF"),
                                   .Filtro = QStringLiteral("PDF (*.pdf)"),
                                   .Sufixo = QStringLiteral("pdf")})
      .value_or(std::string());
}

std::optional<report::TOutputRequest> TFormaEmissao::Perguntar(QWidget* pai, const std::string& documento) {
  const int escolha =
      TExec::ShowMess("Forma de Emissão", "Pergunta", {"Impressora", "PDF", "Tela"}, MessPergunta);
  report::TOutputRequest saida;
  saida.Print.DocumentName = documento;
  // The cases follow the order of the captions passed to ShowMess: 0 printer, 1 PDF, 2 screen.
  switch (escolha) {
    case 0:
      saida.Kind = report::TOutputKind::Printer;
      saida.Print.ShowDialog = true;
      break;
    case 1:
      saida.Kind = report::TOutputKind::Pdf;
      saida.FileName = EscolherArquivoPdf(pai);
      // Leaving here skips the assignment to anterior_, so a cancelled save dialog does not
      // replace the remembered answer.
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
  // Also reached by the first unanswered question, so the preview then becomes the remembered
  // choice.
  anterior_ = saida;
  return saida;
}

}  // namespace core
