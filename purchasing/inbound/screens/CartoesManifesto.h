#pragma once
// The manifest screen's cards: one card per TMANIFESTO row of the list, three
// to a line, with a stripe telling whether the note is already among the
// purchases, a picture of its manifest status and its eight text lines. A
// double click on a card, or Ctrl+P, copies the note's key.

#include <cstdint>
#include <string>
#include <vector>

#include <QFont>
#include <QListView>
#include <QRect>

namespace db {
class TDataSet;
}
namespace ui {
class TDataSetModel;
}

namespace purchasing {

// The status picture of a row: the last of the rules that matches.
enum class TFiguraManifesto { Nenhuma, NaoManifestada, Manifestada, Ciente, Desconhecida, NaoRealizada };
TFiguraManifesto FiguraManifesto(const std::string& tipo, const std::string& status, const std::string& protocolo);

// What a card shows of a row of the list.
struct TCartaoManifesto {
  std::string Numero, Data, Valor, Chave, Protocolo, DataManifesto, Cnpj, Razao;
  TFiguraManifesto Figura = TFiguraManifesto::Nenhuma;
  bool Importada = false;  // green stripe; orange while not among the purchases
};
TCartaoManifesto CartaoManifesto(const db::TDataSet& lista, int linha);

// Where a card of `painel` draws its eight lines, and the font a line is
// drawn in: the view's own, smaller only where the line would not fit whole.
std::vector<QRect> AreasDoCartao(const QRect& painel);
QFont FonteQueCabe(const QFont& fonte, const QString& texto, int largura);

class TCartoesManifesto : public QListView {
  Q_OBJECT
public:
  TCartoesManifesto(ui::TDataSetModel* modelo, QWidget* parent = nullptr);

  // Puts the current card's key on the clipboard and says so (a double
  // click, or Ctrl+P `porTeclado`); nothing without a current card.
  void CopiarChave(bool porTeclado);

protected:
  void keyPressEvent(QKeyEvent* evento) override;

private:
  ui::TDataSetModel* modelo_;
};

}  // namespace purchasing
