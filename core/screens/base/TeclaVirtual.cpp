/*
 * Translates between stored virtual-key codes and Qt keys, in both directions. Digits, letters,
 * keypad digits and function keys are computed from their ranges; other keys are looked up in one
 * table that both directions scan. A range changed in TeclaQt must be changed in TeclaVirtualDe
 * too, or a captured key would no longer come back as the same shortcut.
 */
#include "core/screens/base/TeclaVirtual.h"

namespace core {

namespace {

struct TTecla {
  int Codigo;
  int Tecla;  // Qt::Key, with Qt::KeypadModifier for the numeric keypad
};

constexpr int kKeypad = Qt::KeypadModifier;

constexpr TTecla kTeclas[] = {
    {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},      {0x0D, Qt::Key_Return},
    {0x10, Qt::Key_Shift},     {0x11, Qt::Key_Control},  {0x12, Qt::Key_Alt},
    {0x13, Qt::Key_Pause},     {0x14, Qt::Key_CapsLock}, {0x1B, Qt::Key_Escape},
    {0x20, Qt::Key_Space},     {0x21, Qt::Key_PageUp},   {0x22, Qt::Key_PageDown},
    {0x23, Qt::Key_End},       {0x24, Qt::Key_Home},     {0x25, Qt::Key_Left},
    {0x26, Qt::Key_Up},        {0x27, Qt::Key_Right},    {0x28, Qt::Key_Down},
    {0x2C, Qt::Key_Print},     {0x2D, Qt::Key_Insert},   {0x2E, Qt::Key_Delete},
    {0x6A, kKeypad | Qt::Key_Asterisk}, {0x6B, kKeypad | Qt::Key_Plus},
    {0x6D, kKeypad | Qt::Key_Minus},    {0x6E, kKeypad | Qt::Key_Period},
    {0x6F, kKeypad | Qt::Key_Slash},
    {0x90, Qt::Key_NumLock},   {0x91, Qt::Key_ScrollLock},
    {0xBA, Qt::Key_Semicolon}, {0xBB, Qt::Key_Equal},    {0xBC, Qt::Key_Comma},
    {0xBD, Qt::Key_Minus},     {0xBE, Qt::Key_Period},   {0xBF, Qt::Key_Slash},
    {0xC0, Qt::Key_QuoteLeft}, {0xDB, Qt::Key_BracketLeft}, {0xDC, Qt::Key_Backslash},
    {0xDD, Qt::Key_BracketRight}, {0xDE, Qt::Key_Apostrophe},
};

int TeclaQt(int chave) {
  if (chave >= 0x30 && chave <= 0x39) return Qt::Key_0 + (chave - 0x30);
  if (chave >= 0x41 && chave <= 0x5A) return Qt::Key_A + (chave - 0x41);
  // The modifier keeps the two digit rows apart: 0x31 gives Key_1, while 0x61 gives Key_1 with the
  // keypad flag.
  if (chave >= 0x60 && chave <= 0x69) return kKeypad | (Qt::Key_0 + (chave - 0x60));
  // 0x70 to 0x87 are 24 codes, F1 to F24; 0x74 gives F5.
  if (chave >= 0x70 && chave <= 0x87) return Qt::Key_F1 + (chave - 0x70);
  for (const TTecla& t : kTeclas)
    if (t.Codigo == chave) return t.Tecla;
  return 0;
}

}  // namespace

int TeclaVirtualDe(int teclaQt, bool teclado_numerico) {
  const int tecla = teclado_numerico ? (teclaQt | kKeypad) : teclaQt;
  if (tecla >= Qt::Key_0 && tecla <= Qt::Key_9) return 0x30 + (tecla - Qt::Key_0);
  if (tecla >= Qt::Key_A && tecla <= Qt::Key_Z) return 0x41 + (tecla - Qt::Key_A);
  if (tecla >= (kKeypad | Qt::Key_0) && tecla <= (kKeypad | Qt::Key_9))
    return 0x60 + (tecla - (kKeypad | Qt::Key_0));
  if (tecla >= Qt::Key_F1 && tecla <= Qt::Key_F24) return 0x70 + (tecla - Qt::Key_F1);
  // Qt has separate keys for Return and Enter but both share 0x0D, which TeclaQt turns back into
  // Key_Return.
  if (tecla == Qt::Key_Enter || tecla == (kKeypad | Qt::Key_Enter)) return 0x0D;
  for (const TTecla& t : kTeclas)
    if (t.Tecla == tecla) return t.Codigo;
  // A keypad key without a code of its own (e.g. the keypad's arrows).
  return teclado_numerico ? TeclaVirtualDe(teclaQt, false) : 0;
}

// Code 0 from TeclaQt must be caught before Ctrl is added, or an unknown code would become a
// shortcut of Ctrl alone.
QKeySequence AtalhoDeTeclaVirtual(int chave, bool ctrl) {
  const int tecla = TeclaQt(chave);
  if (tecla == 0) return {};
  return QKeySequence(ctrl ? (tecla | Qt::ControlModifier) : tecla);
}

}  // namespace core
