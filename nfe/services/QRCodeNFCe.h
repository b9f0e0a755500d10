#pragma once
// What the NF-e component computes for an NFC-e: the QR-code text with its
// SHA-1 hash over the query and the taxpayer's security code (CSC), the
// consultation address, and the security key of a note issued in paper
// contingency. The addresses come from the services table.

#include <string>

#include "nfe/model/NFe.h"
#include "nfe/model/VocabularioNFe.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace nfe {

class TFiscDFe;
class TGeralConfNFe;

// The QR-code version for a layout: veqr000 up to 3.10; for 4.00 veqr100 when
// the configured one is veqr000 or veqr100, else the configured one.
TdfVersaoQrCode AjustarVersaoQRCode(TdfVersaoQrCode AVersaoQRCode, TdfVersaoDF AVersaoXML);

std::string GetURLConsultaNFCe(TFiscDFe& componente, const TGeralConfNFe& geral, int CUF,
                               TdfTipoAmbiente TipoAmbiente, double Versao);

// Raises EFiscNFeException when no CSC is configured: a QR code under any
// other code would be refused by the authority.
std::string GetURLQRCode(TFiscDFe& componente, const TGeralConfNFe& geral, int CUF, TdfTipoAmbiente TipoAmbiente,
                         const std::string& AChaveNFe, const std::string& Destinatario,
                         rtl::TDateTime DataHoraEmissao, rtl::Currency ValorTotalNF, rtl::Currency ValorTotalICMS,
                         const std::string& DigestValue, double Versao);

// The 36 digits with their check digit.
std::string GerarChaveContingencia(const TNFe& FNFe);

}  // namespace nfe
