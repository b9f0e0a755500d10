#include "invoicing/RegrasNota.h"

#include <algorithm>
#include <array>

#include "nfe/model/FiscDFeException.h"
#include "platform/rtl/Strings.h"

namespace invoicing {

bool StatusDenegado(int cStat) { return cStat == 110 || (cStat >= 301 && cStat <= 303); }

bool StatusAutorizado(int cStat) { return cStat == 100 || cStat == 150 || StatusDenegado(cStat); }

std::string SituacaoNota(const TEstadoNota& nota) {
  std::string situacao;
  if (!rtl::Trim(nota.CPROTCANCELAMENTO).empty())
    situacao = kCancelada;
  else if (!rtl::Trim(nota.CPROTOCOLO).empty())
    situacao = kAutorizada;
  else if (rtl::Trim(nota.CTIPONFE) == "2")
    situacao = kEntradaManual;
  else
    situacao = kAguardando;
  if (StatusDenegado(nota.CSTAT) || nota.MSG_RETORNO.find("Denegado") != std::string::npos) situacao = kDenegada;
  return situacao;
}

std::optional<std::string> TextoStatusNFe(nfe::TStatusFiscNFe status) {
  using S = nfe::TStatusFiscNFe;
  switch (status) {
    case S::stNFeStatusServico: return "Verificando Status do servico...";
    case S::stNFeRecepcao: return "Enviando dados da NFe...";
    case S::stNFeRetRecepcao: return "Recebendo dados da NFe...";
    case S::stNFeConsulta: return "Consultando NFe...";
    case S::stNFeCancelamento: return "Enviando cancelamento de NFe...";
    case S::stNFeInutilizacao: return "Enviando pedido de Inutilização...";
    case S::stNFeRecibo: return "Consultando Recibo de Lote...";
    case S::stNFeCadastro: return "Consultando Cadastro...";
    case S::stNFeEmail: return "Enviando Email...";
    default: return std::nullopt;
  }
}

nfe::TdfTipoEmissao FormaEmissaoDaEmpresa(int formaEmissao, int codigoUF) {
  // The states whose contingency authority is SVC-RS; the others use SVC-AN.
  static constexpr std::array<int, 12> kUFsSVCRS = {13, 15, 21, 22, 24, 26, 29, 32, 41, 50, 51, 52};
  switch (formaEmissao) {
    case 0: return nfe::TdfTipoEmissao::teNormal;
    case 1:
      return std::find(kUFsSVCRS.begin(), kUFsSVCRS.end(), codigoUF) != kUFsSVCRS.end()
                 ? nfe::TdfTipoEmissao::teSVCRS
                 : nfe::TdfTipoEmissao::teSVCAN;
    default:
      throw nfe::EFiscDFeException("Forma de emissão da NF-e desconhecida no cadastro da empresa: " +
                                   std::to_string(formaEmissao) + " (0 normal, 1 contingência SVC)");
  }
}

std::string CodigoDoisDigitos(const std::string& codigo) {
  const std::string c = rtl::Trim(codigo);
  return c.size() == 1 ? "0" + c : c;
}

}  // namespace invoicing
