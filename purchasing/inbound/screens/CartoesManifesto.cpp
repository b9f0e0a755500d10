/*
 * Shows the manifest list as a grid of cards and copies a note's access key to the clipboard. For
 * a row to be painted, the delegate has the record turned into display texts, a picture and an
 * imported flag, then draws them into rectangles computed from the card's size. View and dataset
 * share one current row through the model: selecting a card moves the dataset, and a move of the
 * dataset selects its card. The model must outlive the view.
 */
#include "purchasing/inbound/screens/CartoesManifesto.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyledItemDelegate>

#include "core/Exec.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"

namespace purchasing {

namespace {

constexpr int kLargura = 416, kAltura = 168, kMargem = 5, kFaixa = 9, kFigura = 30;

std::string DataHora(const rtl::Variant& v) {
  return v.IsNull() ? std::string() : rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", v.AsDateTime());
}

// The picture: a disc in the status colour with its sign.
void PintarFigura(QPainter& p, const QRect& r, TFiguraManifesto figura) {
  struct TDesenho {
    QColor Cor;
    const char* Sinal;
  };
  TDesenho d{};
  switch (figura) {
    case TFiguraManifesto::NaoManifestada: d = {QColor(255, 180, 21), "?"}; break;
    case TFiguraManifesto::Manifestada: d = {QColor(0, 160, 0), "\u2713"}; break;
    case TFiguraManifesto::Ciente: d = {QColor(30, 110, 220), "i"}; break;
    case TFiguraManifesto::Desconhecida: d = {QColor(200, 0, 0), "\u2717"}; break;
    case TFiguraManifesto::NaoRealizada: d = {QColor(110, 110, 110), "\u2014"}; break;
    case TFiguraManifesto::Nenhuma: return;
  }
  p.setPen(Qt::NoPen);
  p.setBrush(d.Cor);
  p.drawEllipse(r);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setBold(true);
  p.setFont(f);
  p.drawText(r, Qt::AlignCenter, QString::fromUtf8(d.Sinal));
}

class TDelegadoCartao : public QStyledItemDelegate {
public:
  explicit TDelegadoCartao(ui::TDataSetModel* modelo, QObject* pai) : QStyledItemDelegate(pai), modelo_(modelo) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {kLargura, kAltura}; }

  void paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override {
    const db::TDataSet* lista = modelo_->DataSet();
    if (!lista || !lista->Active()) return;
    const TCartaoManifesto c = CartaoManifesto(*lista, indice.row());
    p->save();
    const QRect painel = opcao.rect;
    const bool atual = opcao.state & QStyle::State_Selected;
    p->fillRect(painel, atual ? QColor(Qt::black) : QColor(236, 239, 241));
    const QRect corpo = painel.adjusted(kMargem, kMargem, -kMargem, -kMargem);
    p->fillRect(corpo, Qt::white);
    p->setPen(Qt::black);
    p->drawRect(corpo.adjusted(0, 0, -1, -1));
    p->fillRect(QRect(corpo.left(), corpo.top(), kFaixa, corpo.height()),
                c.Importada ? QColor(0, 255, 0) : QColor(255, 180, 21));
    // This rectangle must match the one in AreasDoCartao, which shortens the lines beside it.
    PintarFigura(*p, QRect(corpo.right() - kFigura - 4, corpo.top() + 4, kFigura, kFigura), c.Figura);
    // The order is that of the card from top to bottom, and the count must match the eight areas
    // of AreasDoCartao, whose size drives the loop below.
    const QString linhas[] = {QString::fromStdString(c.Numero),   QString::fromStdString(c.Data),
                              QString::fromStdString(c.Valor),    QString::fromStdString(c.Chave),
                              QString::fromStdString(c.Protocolo), QString::fromStdString(c.DataManifesto),
                              QString::fromStdString(c.Cnpj),     QString::fromStdString(c.Razao)};
    // PintarFigura may have left a white pen, which would make the text vanish on the white body.
    p->setPen(Qt::black);
    const std::vector<QRect> areas = AreasDoCartao(painel);
    const QFont fonte = p->font();
    for (std::size_t i = 0; i < areas.size(); ++i) {
      // Each line starts from the same font, so a long one that was shrunk does not make the
      // following lines smaller.
      p->setFont(FonteQueCabe(fonte, linhas[i], areas[i].width()));
      p->drawText(areas[i], Qt::AlignLeft | Qt::AlignVCenter, linhas[i]);
    }
    p->restore();
  }

private:
  ui::TDataSetModel* modelo_;
};

}  // namespace

// For a 416 by 168 card the body is 406 by 158 and a line is (158 - 8) / 8 = 18 pixels high. The
// picture ends 33 pixels below the body's top; lines start at 4, 22, 40 and so on, so the first
// two stop before it, 350 pixels wide, and the other six get 386.
std::vector<QRect> AreasDoCartao(const QRect& painel) {
  const QRect corpo = painel.adjusted(kMargem, kMargem, -kMargem, -kMargem);
  const int altura = (corpo.height() - 8) / 8;
  const int esquerda = corpo.left() + kFaixa + 6;
  const QRect figura(corpo.right() - kFigura - 4, corpo.top() + 4, kFigura, kFigura);
  std::vector<QRect> areas;
  for (int i = 0, y = corpo.top() + 4; i < 8; ++i, y += altura) {
    // Beside the picture a line stops before it; below it, a line (the key
    // above all) takes the card's whole width.
    const int direita = y < figura.bottom() ? figura.left() - 6 : corpo.right() - 4;
    areas.emplace_back(esquerda, y, direita - esquerda, altura);
  }
  return areas;
}

// Shrinks in half-point steps down to about 6 points; a text still too wide then keeps that size.
// A font sized in pixels reports -1 points and is returned unchanged.
QFont FonteQueCabe(const QFont& fonte, const QString& texto, int largura) {
  QFont f = fonte;
  while (QFontMetrics(f).horizontalAdvance(texto) > largura && f.pointSizeF() > 6) f.setPointSizeF(f.pointSizeF() - 0.5);
  return f;
}

// Kind and status must agree: "2" with "CIENTE" gives Ciente, while "2" with "MANIFESTADO" gives
// no picture. The protocol counts only in the first test, so a row with a protocol but no status
// is not shown as still to be manifested.
TFiguraManifesto FiguraManifesto(const std::string& tipo, const std::string& status, const std::string& protocolo) {
  TFiguraManifesto figura = TFiguraManifesto::Nenhuma;
  if (rtl::Trim(protocolo).empty() && rtl::Trim(status).empty()) figura = TFiguraManifesto::NaoManifestada;
  if (tipo == "1" && status == "MANIFESTADO") figura = TFiguraManifesto::Manifestada;
  if (tipo == "2" && status == "CIENTE") figura = TFiguraManifesto::Ciente;
  if (tipo == "3" && status == "DESCONHECIDO") figura = TFiguraManifesto::Desconhecida;
  if (tipo == "4" && status == "NAO REALIZADO") figura = TFiguraManifesto::NaoRealizada;
  return figura;
}

TCartaoManifesto CartaoManifesto(const db::TDataSet& lista, int linha) {
  const auto v = [&](const char* campo) { return lista.RowValue(linha, lista.FieldByName(campo).Index()); };
  TCartaoManifesto c;
  c.Numero = "NF: " + v("NUMERONF").AsString() + " - SR: " + v("SERIENF").AsString();
  c.Data = "DE: " + DataHora(v("DATA_EMISSAO"));
  c.Valor = "R$ " + rtl::FormatFloat("#,##0.000", v("VALOR").AsFloat());
  c.Chave = v("CHAVE").AsString();
  c.Protocolo = "PM: " + v("PROTOCOLONF").AsString();
  c.DataManifesto = "DM: " + DataHora(v("DATA_MANIFESTO"));
  c.Cnpj = core::TExec::Formata_CNPJ_CPF(v("CNPJ").AsString());
  c.Razao = v("RAZAO_SOCIAL").AsString();
  c.Figura = FiguraManifesto(v("TIPO").AsString(), v("STATUS").AsString(), v("PROTOCOLONF").AsString());
  c.Importada = v("ID_NOTA").AsInteger() != 0;
  return c;
}

TCartoesManifesto::TCartoesManifesto(ui::TDataSetModel* modelo, QWidget* parent)
    : QListView(parent), modelo_(modelo) {
  setObjectName(QStringLiteral("DBCtrlGrid1"));
  setModel(modelo_);
  setViewMode(QListView::IconMode);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  setResizeMode(QListView::Adjust);
  setMovement(QListView::Static);
  setUniformItemSizes(true);
  setGridSize(QSize(kLargura, kAltura));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setItemDelegate(new TDelegadoCartao(modelo_, this));
  setStyleSheet(QStringLiteral("QListView { background: rgb(236, 239, 241); }"));
  // setModel creates the selection model, so this must come after it, and another setModel would
  // lose the connection. An invalid index, as after a reset, leaves the dataset where it is.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& atual) {
    if (atual.isValid()) modelo_->MoveToRow(atual.row());
  });
  // The row comparison ends the echo: a selected card moves the dataset, which signals back with
  // the row that is already current. The range test covers an empty list or a row the model does
  // not hold.
  connect(modelo_, &ui::TDataSetModel::CurrentRowMoved, this, [this](int linha) {
    if (linha >= 0 && linha < modelo_->rowCount() && currentIndex().row() != linha)
      setCurrentIndex(modelo_->index(linha, 0));
  });
  connect(this, &QAbstractItemView::doubleClicked, this, [this] { CopiarChave(false); });
}

void TCartoesManifesto::CopiarChave(bool porTeclado) {
  const db::TDataSet* lista = modelo_->DataSet();
  const int linha = modelo_->CurrentRow();
  if (!lista || linha < 0) return;
  const TCartaoManifesto c = CartaoManifesto(*lista, linha);
  QClipboard* area = QGuiApplication::clipboard();
  area->setText(QString::fromStdString(c.Chave));
  // Read back to confirm that the key arrived; with an empty key or a refused copy no success
  // message appears.
  if (area->text().trimmed().isEmpty()) return;
  // The card names the note by its number line; Ctrl+P by the bare number.
  const std::string nota = porTeclado ? lista->RowValue(linha, lista->FieldByName("NUMERONF").Index()).AsString() : c.Numero;
  core::TExec::ShowMess("Chave da Nota " + nota + " Copiada com Sucesso", "Aviso", {"OK"}, core::MessConfirma);
}

void TCartoesManifesto::keyPressEvent(QKeyEvent* evento) {
  // The modifiers must be exactly Ctrl, so Ctrl+Shift+P goes to QListView like the navigation
  // keys.
  if (evento->key() == Qt::Key_P && evento->modifiers() == Qt::ControlModifier) {
    CopiarChave(true);
    return;
  }
  QListView::keyPressEvent(evento);
}

}  // namespace purchasing
