/*
 * Derives statuses, texts and codes for a stored note from plain values, with a few lookups in
 * TNOTA and CLIENTES. The functions keep no state, and the ones taking a connection only read.
 * RecusaDoDestinatario combines the customer check with the note's display name to build its
 * message.
 */
#include "invoicing/RegrasNota.h"

#include <algorithm>
#include <array>

#include "nfe/model/FiscDFeException.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace invoicing {

bool StatusDenegado(int cStat) { return cStat == 110 || (cStat >= 301 && cStat <= 303); }

bool StatusAutorizado(int cStat) { return cStat == 100 || cStat == 150 || StatusDenegado(cStat); }

// The cancellation protocol is tested before the authorisation because a cancelled note can hold
// both. With both filled the result is CANCELADA; the same row with CSTAT 302 ends as DENEGADA,
// since the denial test runs last and overwrites.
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
  // The text search is case-sensitive, so "denegado" in small letters does not count.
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
  // The state matters only for form 1: code 41 is in the table and gives SVC-RS, code 35 is not
  // and gives SVC-AN.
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

std::string IdentificacaoNota(const std::string& numero, const std::string& serie, long long handle) {
  const std::string n = rtl::Trim(numero);
  // A stored "0" counts as not numbered, just like an empty text.
  if (n.empty() || n == "0") return "NF-e seq. " + std::to_string(handle) + " (sem número)";
  return "NF-e nº " + n + " série " + rtl::Trim(serie);
}

std::string IdentificacaoNota(db::TConnection& conexao, long long vHandle) {
  // The column name is pasted into the SQL, so it must stay a literal from this function; the
  // handle is bound as a parameter. A null column becomes an empty text.
  const auto texto = [&](const char* coluna) {
    const rtl::Variant v =
        conexao.ExecScalar(std::string("SELECT ") + coluna + " FROM TNOTA WHERE HANDLE = :H", {{"H", vHandle}});
    return v.IsNull() ? std::string() : v.AsString();
  };
  return IdentificacaoNota(texto("NUMERONF"), texto("NSERIE"), vHandle);
}

bool ClienteCadastrado(db::TConnection& conexao, long long id) {
  // Ids of zero or below are answered without a query.
  return id > 0 && conexao.ExecScalar("SELECT COUNT(*) FROM CLIENTES WHERE ID = :ID", {{"ID", id}}).AsInteger() > 0;
}

std::string RecusaDoDestinatario(db::TConnection& conexao, long long vHandle) {
  const rtl::Variant cliente = conexao.ExecScalar("SELECT FK_CLIENTE FROM TNOTA WHERE HANDLE = :H", {{"H", vHandle}});
  // A null or non-numeric customer becomes 0, which counts as no customer and keeps the code out
  // of the message.
  const long long id = cliente.IsNull() ? 0 : rtl::StrToIntDef(rtl::Trim(cliente.AsString()), 0);
  if (ClienteCadastrado(conexao, id)) return {};
  return "A " + IdentificacaoNota(conexao, vHandle) + " não tem cliente cadastrado" +
         (id > 0 ? " (código " + std::to_string(id) + ")" : std::string()) +
         ": ela não é numerada nem enviada. Exclua a nota e gere-a de novo para um cliente cadastrado.";
}

std::string CodigoDoisDigitos(const std::string& codigo) {
  const std::string c = rtl::Trim(codigo);
  // Only a single character is padded: " 4 " gives "04", while "104" passes unchanged.
  return c.size() == 1 ? "0" + c : c;
}

}  // namespace invoicing
