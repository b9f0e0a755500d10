/*
 * Shows messages, pads and cleans text, filters typed digits, shapes and locks screen controls,
 * and scrambles text with a key into pairs of hex digits. A message goes to the installed handler
 * when there is one and otherwise to a modal dialog. The two-argument Crypt takes the key from the
 * installation settings and hands over to the three-argument one, which does the work. Scramble
 * and Unscramble mirror each other: both start the key at its first character and carry the
 * previous output value along, so a change to one needs the matching change in the other.
 */
#include "core/Exec.h"

#include <malloc.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRegion>
#include <QTextEdit>

#include "core/FormMensagem.h"
#include "core/InstallationSettings.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"
#include "platform/ui/Seams.h"
#include "platform/ui/Tag.h"
#include "platform/crypto/CryptoSupport.h"

namespace core {

namespace {

// Applies TExec::ApenasNumeros to the keys typed into an edit box.
class FiltroApenasNumeros : public QObject {
public:
  using QObject::QObject;

protected:
  // Returning true keeps the event away from the edit box; returning false lets it through.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Shortcuts (copy, paste, select all), navigation keys and control keys
    // (Tab, Enter, Escape, Backspace) are not typed text: they must reach the edit.
    if (key->text().isEmpty() || !key->text().front().isPrint() ||
        (key->modifiers() & Qt::ControlModifier))
      return false;
    QChar c = key->text().front();
    // A refused key comes back as a null character, and that null is what makes the filter swallow
    // the event.
    TExec::ApenasNumeros(watched, c);
    return c.isNull();
  }
};

QString Utf8(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

int TExec::ShowMess(const std::string& Mensagem, const std::string& Titulo,
                    const std::vector<std::string>& Botoes, TipoMensagem TipoMess) {
  // An installed handler answers in place of the dialog, so no widget is built on this path.
  if (const ui::MessageHandler& handler = ui::CurrentMessageHandler())
    return handler(ui::MessageRequest{Mensagem, Titulo, Botoes, static_cast<int>(TipoMess)});

  TFormMensagem form;
  form.MostrarIcone(TipoMess);
  form.LabelTitulo->setText(Utf8(Titulo));
  form.MemoMensagem->setPlainText(Utf8(Mensagem));
  form.CriarBotoes(Botoes);
  form.setResult(99);
  return ui::ShowModal(form);
}

void Aviso(const std::string& texto, TipoMensagem tipo) { TExec::ShowMess(texto, "Aviso", {"OK"}, tipo); }

void Aviso(const std::string& texto, const std::string& titulo, TipoMensagem tipo) {
  TExec::ShowMess(texto, titulo, {"OK"}, tipo);
}

std::string TExec::AjustaEsquerda(const std::string& value, int Space, char Caracter) {
  // A negative width counts as 0; cast directly to an unsigned size, -1 would ask for an enormous
  // field.
  return rtl::PadLeft(value, static_cast<std::size_t>(std::max(Space, 0)), Caracter);
}

std::string TExec::AjustaDireita(const std::string& value, int Space, char Caracter) {
  return rtl::PadRight(value, static_cast<std::size_t>(std::max(Space, 0)), Caracter);
}

void TExec::ApenasNumeros(QObject* /*Sender*/, QChar& Key) {
  const bool digito = Key >= QLatin1Char('0') && Key <= QLatin1Char('9');
  // The caller's key is changed in place: null means refused. Backspace (0x08) is let through
  // along with the digits.
  if (!digito && Key != QChar(0x08)) Key = QChar();
}

void TExec::ApenasNumeros(QWidget* edit) {
  // The edit box is the filter's parent, so Qt deletes the filter together with it.
  if (edit) edit->installEventFilter(new FiltroApenasNumeros(edit));
}

std::string TExec::RemoveCaractesresEspeciais(const std::string& valor) {
  std::string out;
  out.reserve(valor.size());
  for (char c : valor) {
    switch (c) {
      // Working byte by byte keeps accented letters whole, since the bytes of a multi-byte UTF-8
      // character are 0x80 or above and cannot equal these ASCII marks.
      case '(': case ')': case ',': case '.': case '/': case '\\': case '-': break;
      default: out += c;
    }
  }
  return out;
}

std::string TExec::Formata_CNPJ_CPF(const std::string& Texto) {
  // Existing punctuation is dropped first, so 123.456.789-01 becomes 11 characters and comes out
  // formatted the same way again. The length alone picks the format; the characters are not
  // checked to be digits.
  const QString s = Utf8(RemoveCaractesresEspeciais(Texto));
  if (s.size() == 14)
    return QStringLiteral("%1.%2.%3/%4-%5")
        .arg(s.mid(0, 2), s.mid(2, 3), s.mid(5, 3), s.mid(8, 4), s.mid(12, 2))
        .toStdString();
  if (s.size() == 11)
    return QStringLiteral("%1.%2.%3-%4")
        .arg(s.mid(0, 3), s.mid(3, 3), s.mid(6, 3), s.mid(9, 2))
        .toStdString();
  return {};
}

std::string TExec::RetiraAcento(const std::string& sValor) {
  // The two strings are read in parallel and must keep the same length and order: ã stands at
  // index 10 of the first and its replacement a at index 10 of the second. A character absent from
  // the first stays as it is.
  static const QString comAcento = QStringLiteral("áàéèíìóòúùãõüôÁÀÉÈÍÌÓÒÚÙÃÕÜÇçÔ");
  static const QString semAcento = QStringLiteral("aaeeiioouuaouoAAEEIIOOUUAOUCcO");
  QString s = Utf8(sValor);
  for (QChar& c : s) {
    const qsizetype i = comAcento.indexOf(c);
    if (i >= 0) c = semAcento[i];
  }
  return s.toStdString();
}

void TExec::ArredondaComponentes(QWidget* Control) {
  if (!Control) return;
  QPainterPath path;
  path.addRoundedRect(QRectF(Control->rect()), 10, 10);
  // The mask is cut from the size the control has now; after a resize this has to be called again
  // for the corners to fit.
  Control->setMask(QRegion(path.toFillPolygon().toPolygon()));
  if (auto* edit = qobject_cast<QLineEdit*>(Control)) edit->setTextMargins(5, 5, 5, 5);
  Control->update();
}

void TExec::Controle(bool value, QWidget* Formulario, int Tag, const QColor& cor) {
  if (!Formulario) return;
  // Reaches nested children too, and a true value means locked. A combo box has no read-only mode,
  // so it is disabled instead.
  for (QWidget* w : Formulario->findChildren<QWidget*>()) {
    if (ui::TagOf(w) != Tag) continue;
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(value);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->setReadOnly(value);
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->setReadOnly(value);
    else if (auto* d = qobject_cast<QAbstractSpinBox*>(w)) d->setReadOnly(value);
    else if (auto* c = qobject_cast<QComboBox*>(w)) c->setEnabled(!value);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    // Text editors paint their background with Base and plain widgets with Window, so both roles
    // get the colour.
    pal.setColor(QPalette::Base, cor);
    pal.setColor(QPalette::Window, cor);
    w->setPalette(pal);
  }
}

std::string TExec::NomePC() { return rtl::ComputerName(); }

void TExec::TrimAppMemorySize() {
  ::malloc_trim(0);
  QCoreApplication::processEvents();
}

std::string TExec::Crypt(const std::string& Action, const std::string& Src) {
  // Checked here as well so that a refused call returns before the installation's settings are
  // asked for the key.
  if ((Action != "C" && Action != "D") || Src.empty()) return {};
  return Crypt(Action, Src, InstallationSettings::Current().ScramblerKey());
}

namespace {

// Key positions run 1, 2, ..., length, 1, 2, ... over the characters.
class TKeyCycle {
public:
  // Keeps a reference, so the key string must outlive the cycle. It must not be empty either, as
  // Next would read a character that is not there; Crypt turns an empty key away beforehand.
  explicit TKeyCycle(const QString& key) : key_(key) {}
  int Next() {
    pos_ = pos_ < key_.size() ? pos_ + 1 : 1;
    return key_[pos_ - 1].unicode();
  }

private:
  const QString& key_;
  qsizetype pos_ = 0;
};

QString Scramble(int start, const QString& src, const QString& key) {
  TKeyCycle keys(key);
  int value = start;
  QString dest = QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
  for (QChar c : src) {
    // With running value 16, character A (65) and key character K (75), the sum 81 xor 75 gives
    // 26, so the text so far reads 101A. The result is also the running value for the next
    // character.
    value = ((value + c.unicode()) % 255) ^ keys.Next();
    dest += QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
  }
  return dest;
}

// Damaged input gives meaningless text rather than an error: the connection
// that uses it then fails with its own message.
QString Unscramble(const QString& src, const QString& key) {
  TKeyCycle keys(key);
  // A pair that is not hexadecimal reads as 0, because toInt returns 0 on failure.
  auto pair = [&](qsizetype at) { return src.mid(at, 2).toInt(nullptr, 16); };
  int value = pair(0);
  QString dest;
  for (qsizetype pos = 2; pos < src.size(); pos += 2) {
    const int s = pair(pos);
    const int t = s ^ keys.Next();
    // Undoes the sum modulo 255. From 200, a 65 was stored as 265 - 255 = 10; since 10 is not
    // above 200, 255 + 10 - 200 gives 65 again.
    dest += QChar(static_cast<char16_t>(t > value ? t - value : 255 + t - value));
    value = s;
  }
  return dest;
}

}  // namespace

std::string TExec::Crypt(const std::string& Action, const std::string& Src,
                         const std::string& Key) {
  if ((Action != "C" && Action != "D") || Src.empty() || Key.empty()) return {};
  const QString key = Utf8(Key);
  const QString src = Utf8(Src);
  if (Action == "D") return Unscramble(src, key).toStdString();

  // The sums are taken modulo 255, so a character 255 that meets a running
  // value of 255 comes back as 0. Such a start value is passed over for the
  // next one that reads back; a text that no start value can carry (characters
  // above 255) is scrambled from the random start as it is.
  const int random = static_cast<int>(crypto::RandomBytes(1)[0]);
  // Tries the 256 possible start values once, beginning at the random one and wrapping after 255,
  // and keeps the first whose result unscrambles to the source.
  for (int offset = 0; offset < 256; ++offset) {
    const QString dest = Scramble((random + offset) % 256, src, key);
    if (Unscramble(dest, key) == src) return dest.toStdString();
  }
  return Scramble(random, src, key).toStdString();
}

}  // namespace core
