/*
 * Turns the printer library's calls into ESC/POS bytes and sends them through one port. Text,
 * reset and cut commands are built with TEscPosBuilder, while raw commands skip it; all of them
 * leave through Enviar. IniciaPorta has to succeed before anything can be sent. Printer exceptions
 * end here as a 0 result with their message in ultimoErro_, which a later success does not clear.
 */
#include "platform/devices/BematechMP2032.h"

#include "platform/devices/EscPosBuilder.h"
#include "platform/devices/PosPrinterException.h"

namespace devices {

// A refused code leaves the earlier model in place.
int TBematechMP2032::ConfiguraModeloImpressora(int modelo) {
  if (modelo < 0 || modelo > 8) {
    ultimoErro_ = "Modelo de impressora inválido: " + std::to_string(modelo);
    return 0;
  }
  modelo_ = modelo;
  return 1;
}

int TBematechMP2032::Enviar(const std::string& bytes) {
  if (!port_.IsOpen()) {
    ultimoErro_ = "Porta não iniciada";
    return 0;
  }
  try {
    port_.Write(bytes);
  } catch (const EPosPrinterException& e) {
    ultimoErro_ = e.what();
    return 0;
  }
  return 1;
}

int TBematechMP2032::IniciaPorta(const std::string& porta) {
  try {
    port_.Open(porta);
  } catch (const EPosPrinterException& e) {
    ultimoErro_ = e.what();
    return 0;
  }
  TEscPosBuilder out(pagina_);
  out.Inicializar();
  out.SelecionarPaginaCodigo();
  return Enviar(out.Bytes());
}

int TBematechMP2032::BematechTX(const std::string& texto) {
  // The caller's line feeds are kept; other control bytes cannot come from text.
  TEscPosBuilder out(pagina_);
  std::size_t inicio = 0;
  // The loop runs one step past the end to send the last piece: "a\nb" gives a, a line feed and b,
  // with no feed added after b.
  for (std::size_t i = 0; i <= texto.size(); ++i) {
    if (i == texto.size() || texto[i] == '\n') {
      out.Texto(std::string_view(texto).substr(inicio, i - inicio));
      if (i < texto.size()) out.AvancarLinha();
      inicio = i + 1;
    }
  }
  return Enviar(out.Bytes());
}

int TBematechMP2032::ComandoTX(const std::string& comando, int tamanho) {
  if (tamanho < 0 || static_cast<std::size_t>(tamanho) > comando.size()) {
    ultimoErro_ = "Tamanho do comando inválido";
    return 0;
  }
  return Enviar(comando.substr(0, static_cast<std::size_t>(tamanho)));
}

int TBematechMP2032::AcionaGuilhotina(int modo) {
  TEscPosBuilder out(pagina_);
  // Any mode other than 1 passes true to Cortar.
  out.Cortar(modo != 1);
  return Enviar(out.Bytes());
}

int TBematechMP2032::FechaPorta() {
  try {
    port_.Close();
  } catch (const EPosPrinterException& e) {
    ultimoErro_ = e.what();
    return 0;
  }
  return 1;
}

}  // namespace devices
