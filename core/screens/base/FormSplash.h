#pragma once
// The start-up splash: picture of the business kind, the progress gauge, the
// status text, the logo and the download bar of the update steps.

#include <QDialog>
#include <string>

class QLabel;
class QProgressBar;

namespace core {

class TFormSplash : public QDialog {
  Q_OBJECT
public:
  explicit TFormSplash(QWidget* parent = nullptr);

  // The logo picture and the theme colour (a colour integer as text, the
  // red part in the low byte) taken when the splash is shown.
  void Configurar(const std::string& caminhoLogo, const std::string& corBase);
  // The picture over the upper area; an empty or unreadable path shows none.
  void CarregarFundo(const std::string& caminho);
  // Shows the text at once.
  void SetStatus(const QString& text);

  QLabel* Image1;
  QProgressBar* GCont;
  QLabel* Label1;
  QLabel* ImageLogo;
  QProgressBar* ProgressDownload;

protected:
  void showEvent(QShowEvent* event) override;

private:
  std::string caminhoLogo_;
  std::string corBase_;
};

// A colour integer as the configuration stores it (0x00BBGGRR); invalid
// when the text is not such a number.
QColor CorDeInteiro(const std::string& texto);

}  // namespace core
