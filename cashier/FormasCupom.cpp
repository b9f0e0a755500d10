/*
 * Sorts coupon tenders into classes by their description and offers helpers for card entries,
 * replication, the current company and typed amounts. The class tests look at the text alone and
 * are independent of each other, so one description can satisfy two of them. The card, replication
 * and company helpers work through the data module.
 */
#include "cashier/FormasCupom.h"

#include <QString>

#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace cashier {

namespace {

// Locale-aware upper case (accented letters included).
std::string Maiusculas(const std::string& texto) { return QString::fromStdString(texto).toUpper().toStdString(); }

// Searching backwards from position 0 can match only at the start, which makes this a prefix test.
// The prefix must be given in upper case.
bool Comeca(const std::string& descricao, const char* prefixo) {
  return Maiusculas(descricao).rfind(prefixo, 0) == 0;
}

long long Contar(core::Tdm& dm, const std::string& sql, const TChaveCupom& cupom) {
  return dm.Conexao.ExecScalar(sql, {{"COO", cupom.Coo}, {"SERIAL", cupom.Serial}}).AsInteger();
}

}  // namespace

bool FormaCarteira(const std::string& descricao) { return Comeca(descricao, "CARTEIRA"); }
// The short prefix takes in "CARTAO", "CARTÃO" and "CARTEIRA", so code that treats wallets apart
// has to test FormaCarteira first.
bool FormaCartao(const std::string& descricao) { return Comeca(descricao, "CART"); }
bool FormaCheque(const std::string& descricao) { return Comeca(descricao, "CHEQUE"); }
bool FormaDinheiro(const std::string& descricao) { return Comeca(descricao, "DINHEI"); }

// "VALE" and "CORRENTIST" match as prefixes, the rest as whole texts: "Vale 10" is credit, "VENDA
// A PRAZO 30" is not.
bool FormaCredito(const std::string& descricao) {
  const std::string texto = Maiusculas(descricao);
  return texto.rfind("VALE", 0) == 0 || texto.rfind("CORRENTIST", 0) == 0 || texto == "NOTAS_A_COBRAR" ||
         rtl::Trim(texto) == "NOTAS A PRAZO" || texto == "VENDA A PRAZO";
}

// A null REDE counts as a network other than "RMANUAL", and a null NUMDOC as empty.
bool TemCartaoTEF(core::Tdm& dm, const TChaveCupom& cupom) {
  return Contar(dm,
                "SELECT COUNT(*) FROM CF_BANDEIRAS_FPG WHERE COO = :COO AND SERIAL = :SERIAL "
                "AND COALESCE(REDE, '') <> 'RMANUAL' AND COALESCE(NUMDOC, '') = ''",
                cupom) > 0;
}

bool TemCartaoDeRede(core::Tdm& dm, const TChaveCupom& cupom) {
  return Contar(dm,
                "SELECT COUNT(*) FROM CF_BANDEIRAS_FPG WHERE COO = :COO AND SERIAL = :SERIAL "
                "AND COALESCE(REDE, '') <> 'RMANUAL'",
                cupom) > 0;
}

void RegistrarReplicacao(core::Tdm& dm, const std::string& dados, const std::string& tipo,
                         const std::string& tabela, const std::string& campoChave) {
  if (!dm.TermOnline) return;
  // This query is shared, so a result that a caller still has open on it is lost here.
  db::TQuery& log = dm.qryReplicacao;
  log.Close();
  log.SetSQL("INSERT INTO REPLICACAO (DADOS, TIPO, TABELA, CAMPO_CHAVE) VALUES (:DADOS, :TIPO, :TABELA, :CAMPO_CHAVE)");
  log.ParamByName("DADOS").SetAsString(dados);
  log.ParamByName("TIPO").SetAsString(tipo);
  log.ParamByName("TABELA").SetAsString(tabela);
  log.ParamByName("CAMPO_CHAVE").SetAsString(campoChave);
  log.ExecSQL();
}

int EmpresaAtual(core::Tdm& dm) {
  if (dm.FEmpresa > 0) return dm.FEmpresa;
  // MIN over an empty table gives null, which becomes 0.
  const rtl::Variant id = dm.Conexao.ExecScalar("SELECT MIN(ID) FROM CONTRIBUINTE");
  return id.IsNull() ? 0 : static_cast<int>(id.AsInteger());
}

double ValorDigitado(const std::string& texto) {
  std::string semGrupo = rtl::Trim(texto);
  // "1.234,56" becomes "1234,56" before conversion; by the same rule "12.50" becomes "1250".
  if (const std::size_t ponto = semGrupo.find('.'); ponto != std::string::npos) semGrupo.erase(ponto, 1);
  double valor = 0;
  return rtl::TryStrToFloat(semGrupo, valor) ? valor : 0.0;
}

}  // namespace cashier
