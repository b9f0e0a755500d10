#include "taxfiles/geracao/ArquivosFiscais.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "platform/db/Query.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"

namespace taxfiles::screens {

std::string PastaFiscal(const std::string& pastaDados) { return rtl::PathJoin(pastaDados, "FISCAL"); }

void CriarPastaFiscal(const std::string& pasta) {
  std::error_code erro;
  std::filesystem::create_directories(pasta, erro);
  if (!erro && std::filesystem::is_directory(pasta, erro)) return;
  throw std::runtime_error("Não foi possível criar a pasta " + pasta + ": " +
                           (erro ? erro.message() : std::string("já existe um arquivo com esse nome")));
}

std::string NomeArquivoFiscal(const std::string& prefixo, const std::string& razaoSocial, rtl::TDateTime inicio,
                              rtl::TDateTime fim) {
  return prefixo + rtl::Trim(rtl::SafeFileName(razaoSocial)) + "_" + rtl::FormatDateTime("ddmmyyyy", inicio) + "_" +
         rtl::FormatDateTime("ddmmyyyy", fim) + ".txt";
}

std::string BuscarContaBloco(db::TCustomConnection& conexao, const std::string& bloco, const std::string& natureza) {
  db::TQuery q(conexao, "sqlTemp4");
  q.SetSQL(
      "SELECT P.CONTA FROM PLANO_CONTAS P JOIN PLANO_CONTAS_CONFIG C ON C.CONTA = P.CONTA "
      "WHERE C.BLOCO = :BLOCO AND P.NATUREZA = :NATUREZA ORDER BY P.CONTA");
  q.ParamByName("BLOCO").SetAsString(bloco);
  q.ParamByName("NATUREZA").SetAsString(natureza);
  q.Open();
  return q.IsEmpty() ? std::string() : q.FieldByName("CONTA").AsString();
}

std::string SomenteNumeros(const std::string& texto) { return rtl::OnlyDigits(texto); }

void ParametrosPeriodo(db::TQuery& q, int empresa, rtl::TDateTime inicio, rtl::TDateTime fim) {
  if (auto* p = q.Params().FindParam("E")) p->SetAsInteger(empresa);
  if (auto* p = q.Params().FindParam("D1")) p->SetAsDate(inicio.DateOnly());
  if (auto* p = q.Params().FindParam("D2")) p->SetAsDate(fim.DateOnly() + 1.0);
}

std::string Texto(const db::TQuery& q, std::string_view campo) { return q.FieldByName(campo).AsString(); }
std::string Aparado(const db::TQuery& q, std::string_view campo) { return rtl::Trim(Texto(q, campo)); }
double Numero(const db::TQuery& q, std::string_view campo) { return q.FieldByName(campo).AsFloat(); }
rtl::Currency Dinheiro(const db::TQuery& q, std::string_view campo) { return q.FieldByName(campo).AsCurrency(); }
int Inteiro(const db::TQuery& q, std::string_view campo) { return static_cast<int>(q.FieldByName(campo).AsInteger()); }
rtl::TDateTime Data(const db::TQuery& q, std::string_view campo) { return q.FieldByName(campo).AsDateTime(); }

bool Denegada(const db::TQuery& nota) {
  const int cstat = Inteiro(nota, "CSTAT");
  return cstat == 110 || (cstat >= 301 && cstat <= 303) ||
         Texto(nota, "MSG_RETORNO").find("Denegado") != std::string::npos;
}

std::string Limpo(std::string texto) {
  std::erase_if(texto, [](char c) { return std::string_view("(),./\\-").find(c) != std::string_view::npos; });
  return texto;
}

rtl::Currency Taxa(rtl::Currency valor, rtl::Currency base) {
  if (base.Scaled() == 0) return rtl::Currency();
  return rtl::Currency::FromDouble(rtl::RoundTo(valor.ToDouble() * 100.0 / base.ToDouble(), 2));
}

rtl::Currency Percentual(rtl::Currency base, rtl::Currency aliquota) {
  return rtl::Currency::FromDouble(rtl::RoundTo(base.ToDouble() * aliquota.ToDouble() / 100.0, 2));
}

std::string CstIcms(const std::string& origem, const std::string& cst) {
  const std::string c = rtl::Trim(cst);
  if (c.size() != 2) return c;
  const std::string o = rtl::Trim(origem);
  return (o.empty() ? std::string("0") : o.substr(0, 1)) + c;
}

std::string_view Tributacao(const std::string& cst) {
  return cst.size() >= 2 ? std::string_view(cst).substr(cst.size() - 2) : std::string_view(cst);
}

bool SemAliquota(std::string_view codigo) {
  return codigo == "60" || codigo == "40" || codigo == "41" || codigo == "30" || codigo == "50";
}

bool Monofasico(std::string_view codigo) { return codigo == "02" || codigo == "15" || codigo == "53" || codigo == "61"; }

std::string Numeracao(std::string texto) {
  texto = rtl::Trim(texto);
  const auto primeiro = texto.find_first_not_of('0');
  return primeiro == std::string::npos ? (texto.empty() ? texto : "0") : texto.substr(primeiro);
}

std::string SqlTanquesLmc() {
  auto soma = [](const char* tabela, const char* coluna) {
    return std::string("(SELECT SUM(X.") + coluna + ") FROM " + tabela +
           " X WHERE X.CODIGO_LMC = L.CODIGO_LMC AND X.NRTANQUE = CAST(T.NRTANQUE AS VARCHAR(3)) AND "
           "(X.ID_CONTRIBUINTE = L.ID_CONTRIBUINTE OR X.ID_CONTRIBUINTE IS NULL))";
  };
  return "SELECT L.CODIGO_LMC, T.NRTANQUE, " + soma("LMC_ABERTURA", "QTD") + " AS ABERTURA, " +
         soma("LMC_COMPRA", "VOLUME") + " AS ENTRADAS, " + soma("LMC_VENDA", "VENDABICO") + " AS SAIDAS, " +
         soma("LMC_FECHAMENTO", "PERDAS") + " AS PERDAS, " + soma("LMC_FECHAMENTO", "QTD") +
         " AS FECHAMENTO FROM LMC L JOIN TANQUES T ON T.ID_PRODUTO = L.PRODUTO AND T.ID_CONTRIBUINTE = "
         "L.ID_CONTRIBUINTE WHERE L.ID_CONTRIBUINTE = :E AND L.DATA >= :D1 AND L.DATA < :D2 "
         "ORDER BY L.CODIGO_LMC, T.NRTANQUE";
}

std::string ChaveNfce(const std::string& chave) {
  const std::string c = rtl::Trim(chave);
  return c.size() > 44 ? c.substr(3, 44) : c;
}

}  // namespace taxfiles::screens
