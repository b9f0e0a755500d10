/*
 * Sends the drawer pulse over a port opened and closed for that one write.
 */
#include "platform/devices/CashDrawer.h"

#include "platform/devices/PrinterPort.h"

namespace devices {

void AbrirGavetaNaPorta(const std::string& porta) {
  TPrinterPort port;
  port.Open(porta);
  port.Write(std::string(kPulsoGaveta) + "\r\n");
  port.Close();
}

}  // namespace devices
