// The label printer's bytes for each command language, against golden
// outputs, written to a print file; and the ports it accepts.

#include <gtest/gtest.h>

#include "platform/devices/FiscETQ.h"
#include "platform/devices/PosPrinterException.h"
#include "tests/TestSupport.h"

namespace {

using devices::TETQBarras;
using devices::TETQModelo;
using devices::TETQOrientacao;
using devices::TFiscETQ;

// One label: a text, a reversed text, an EAN-13 and a box, 2 copies.
std::string Etiqueta(TETQModelo modelo) {
  TFiscETQ etq;
  etq.Modelo = modelo;
  etq.Temperatura = 12;
  etq.Velocidade = 3;
  etq.MargemEsquerda = 1;
  // The margin is added to the column and each unit becomes 8 dots: column 3 + 1 = 4 gives 32 and
  // row 17 gives 136, as in ^FO32,136. PPLA writes tenths instead, 0170 and 0040.
  etq.ImprimirTexto(TETQOrientacao::orNormal, 2, 3, 2, 17, 3, "R$ 5,50");
  // The quotes show the escaping: the EPL output puts a backslash before each, the other two leave
  // them alone. Reversal appears as ^FR in ZPL and as R instead of N in EPL, while the PPLA bytes
  // carry no mark for it.
  etq.ImprimirTexto(TETQOrientacao::orNormal, 2, 2, 2, 3, 20, "AGUA \"500\"", 0, true);
  etq.ImprimirBarras(TETQOrientacao::orNormal, TETQBarras::barEAN13, 2, 2, 5, 3, "7891000000011", 7, true);
  // ZPL takes a size and EPL the opposite corner: width 56 and height 13 give ^GB448,104, but
  // X168,80 ends at 168 + 448 = 616 and 80 + 104 = 184.
  etq.ImprimirCaixa(10, 20, 56, 13, 1, 1);
  return etq.Comandos(2, 0);
}

TEST(FiscETQ, EachLanguageWritesItsGoldenLabel) {
  const struct {
    TETQModelo modelo;
    std::string bytes;
  } casos[] = {
      {TETQModelo::etqPpla,
       "\x02L\r\nD11\r\nH12\r\nPD\r\n123200001700040R$ 5,50\r\n122200000300210AGUA \"500\"\r\n"
       "1F2207000500040" "7891000000011\r\n1X1100001000210B560130001001\r\nQ0002\r\nE\r\n"},
      {TETQModelo::etqZPLII,
       "~SD12^XA^PR3^MCY^FO32,136^A2N,40,60^FDR$ 5,50^FS^FO168,24^A2N,40,40^FR^FDAGUA \"500\"^FS"
       "^FO32,40^BY2,2.0,56^BEN,56,Y,N^FD7891000000011^FS^FO168,80^GB448,104,1^FS^PQ2^XZ\r\n"},
      {TETQModelo::etqEpl2,
       "\r\nN\r\nD12\r\nS3\r\nA32,136,0,2,3,2,N,\"R$ 5,50\"\r\nA168,24,0,2,2,2,R,\"AGUA \\\"500\\\"\"\r\n"
       "B32,40,0,E30,2,2,56,B,\"7891000000011\"\r\nX168,80,1,616,184\r\nP2\r\n"},
  };
  for (const auto& c : casos) EXPECT_EQ(Etiqueta(c.modelo), c.bytes) << devices::NomesModelo()[static_cast<int>(c.modelo)];
  // PPLB speaks the EPL command set.
  EXPECT_EQ(Etiqueta(TETQModelo::etqPplb), Etiqueta(TETQModelo::etqEpl2));
}

// A product without a bar code gets no bar-code command in any language; the
// rest of its label is written as usual.
TEST(FiscETQ, AnEmptyBarCodeWritesNoCommand) {
  // Comandos runs twice on the same label, which works because it leaves the queued items in
  // place; had it cleared them, the second result would lack the text. A code made only of spaces
  // counts as empty too, with or without an explicit type such as "E30".
  for (TETQModelo modelo : {TETQModelo::etqPpla, TETQModelo::etqPplb, TETQModelo::etqZPLII, TETQModelo::etqEpl2}) {
    for (const char* codigo : {"", "   "}) {
      TFiscETQ etq;
      etq.Modelo = modelo;
      etq.ImprimirTexto(TETQOrientacao::orNormal, 2, 3, 2, 17, 3, "R$ 5,50");
      const std::string soTexto = etq.Comandos(1, 0);
      etq.ImprimirBarras(TETQOrientacao::orNormal, TETQBarras::barEAN13, 2, 2, 5, 3, codigo, 7, true);
      etq.ImprimirBarras(TETQOrientacao::orNormal, TETQBarras::barEAN13, 2, 2, 5, 3, codigo, 7, true, "E30");
      EXPECT_EQ(etq.Comandos(1, 0), soTexto) << devices::NomesModelo()[static_cast<int>(modelo)] << " '" << codigo << "'";
    }
  }
}

// Both runs go through one activation and land one after the other in the file. The second holds
// only B, so Imprimir empties the label after sending it, unlike Comandos. With no temperature,
// speed or margin set, the output has ~SD10, no ^PR, and 2 * 8 = 16 as its position.
TEST(FiscETQ, APrintRunGoesToThePrintFileAndARefusedPortIsNeverOpened) {
  testing_support::TempDir pasta;
  TFiscETQ etq;
  etq.Modelo = TETQModelo::etqZPLII;
  etq.Porta = pasta.File("etiquetas.prn");
  etq.Ativar();
  etq.ImprimirTexto(TETQOrientacao::orNormal, 1, 1, 1, 2, 2, "A");
  etq.Imprimir(1, 0);
  etq.ImprimirTexto(TETQOrientacao::orNormal, 1, 1, 1, 2, 2, "B");
  etq.Imprimir(3, 0);
  etq.Desativar();
  EXPECT_EQ(testing_support::ReadFile(pasta.File("etiquetas.prn")),
            "~SD10^XA^MCY^FO16,16^A1N,10,10^FDA^FS^PQ1^XZ\r\n~SD10^XA^MCY^FO16,16^A1N,10,10^FDB^FS^PQ3^XZ\r\n");

  // Port names are accepted in either letter case, and a plain path passes when it ends in .prn.
  for (const char* porta : {"LPT1", "com2", "lp:", "lp:ZEBRA_1", "USB:lp0", "/dev/usb/lp1", "/tmp/x.prn"})
    EXPECT_TRUE(devices::PortaEtiquetaValida(porta)) << porta;
  // The .prn ending is not enough when the path climbs with "..", and a queue name may not hold
  // shell characters such as ';'. LPT numbers start at 1.
  for (const char* porta : {"", "\\\\servidor\\zebra", "/etc/passwd", "lp:fila;rm", "/tmp/../etc/x.prn", "LPT0", "C:"})
    EXPECT_FALSE(devices::PortaEtiquetaValida(porta)) << porta;
  etq.Porta = pasta.File("sem-extensao");
  try {
    etq.Ativar();
    ADD_FAILURE() << "a port without .prn is refused";
  } catch (const devices::EPosPrinterException& e) {
    // The refusal says what a port may be.
    const std::string texto = e.what();
    for (const char* forma : {"LPTn", "COMn", "lp:<fila>", ".prn"})
      EXPECT_NE(texto.find(forma), std::string::npos) << forma << " in " << texto;
  }
  // Opening a print file creates it, so its absence shows that the port was refused before any
  // open.
  EXPECT_FALSE(std::filesystem::exists(pasta.File("sem-extensao")));
  // The port is acceptable this time, so the exception can only come from the model.
  etq.Modelo = TETQModelo::etqEscLabel;
  etq.Porta = pasta.File("e.prn");
  EXPECT_THROW(etq.Ativar(), devices::EPosPrinterException);
}

}  // namespace
