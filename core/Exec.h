#pragma once
// The program's utility routines: the one message box, text padding and
// formatting, the station name and the ConfigGeral.ini scrambler. No
// widget: the message box is an installed dialog (core/Dialogos.h); the key
// rule and control shaping of the screens are in platform/ui/Controles.h.

#include <string>
#include <vector>

namespace core {

// Message kinds; the value picks the icon (and the bold text of an error).
enum TipoMensagem { MessAviso = 0, MessAtencao = 1, MessPergunta = 2, MessConfirma = 3, MessError = 4 };

class TExec {
public:
  TExec() = delete;

  // Shows the message box and returns the index of the pressed button (0 for
  // the first), or 99 when the box was closed without a button.
  static int ShowMess(const std::string& Mensagem, const std::string& Titulo,
                      const std::vector<std::string>& Botoes, TipoMensagem TipoMess);

  // `value` right-aligned (AjustaEsquerda) or left-aligned (AjustaDireita) in
  // a field of `Space` characters filled with `Caracter`; never cut.
  static std::string AjustaEsquerda(const std::string& value, int Space, char Caracter);
  static std::string AjustaDireita(const std::string& value, int Space, char Caracter);

  static std::string RemoveCaractesresEspeciais(const std::string& valor);
  // 99.999.999/9999-99 for 14 characters, 999.999.999-99 for 11, else empty.
  static std::string Formata_CNPJ_CPF(const std::string& Texto);
  static std::string RetiraAcento(const std::string& sValor);

  static std::string NomePC();

  // Returns freed heap memory to the system, then lets pending events run.
  static void TrimAppMemorySize();

  // "C" scrambles, "D" unscrambles with the installation's key; any other
  // action and an empty text give an empty text.
  static std::string Crypt(const std::string& Action, const std::string& Src);
  // The same with an explicit key (the installation's key is one of these).
  static std::string Crypt(const std::string& Action, const std::string& Src,
                           const std::string& Key);
};

// The message box with its one OK button, titled "Aviso" or as given.
void Aviso(const std::string& texto, TipoMensagem tipo = MessAviso);
void Aviso(const std::string& texto, const std::string& titulo, TipoMensagem tipo = MessAviso);

}  // namespace core
