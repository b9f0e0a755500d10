#include "danfe/escpos/FiscNFeDANFeESCPOS.h"

#include "platform/devices/FiscPosPrinter.h"

#include <stdexcept>

namespace danfe {

devices::TFiscPosPrinter& TFiscNFeDANFeESCPOS::PrinterObrigatoria() const {
  if (!posPrinter_) throw std::runtime_error("Componente PosPrinter não associado");
  return *posPrinter_;
}

void TFiscNFeDANFeESCPOS::ImprimirRelatorio(const std::vector<std::string>& ATexto, int AVias, bool ACortaPapel,
                                            bool ALogo) {
  devices::TFiscPosPrinter& printer = PrinterObrigatoria();
  // A receipt that failed to print earlier is still in the driver's buffer:
  // it must not come out in front of this one.
  printer.Buffer.clear();
  printer.Buffer.push_back(std::string("</zera>") + (ALogo ? "</ce></logo>" : "") + "</ae>");
  printer.Buffer.insert(printer.Buffer.end(), ATexto.begin(), ATexto.end());
  printer.Buffer.push_back(ACortaPapel ? "</corte>" : "</pular_linhas>");
  printer.Imprimir("", true, true, true, AVias);
}

}  // namespace danfe
