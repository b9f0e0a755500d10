/*
 * Corrects a stored coupon, found by COO and SERIAL, with direct statements. ExcluirForma removes
 * a tender and then the side rows its description calls for, passing those whose deletion is
 * logged to ExcluirComLog, all in one transaction. AlterarBandeira and IdentificarCliente each run
 * a single UPDATE and open no transaction of their own.
 */
#include "cashier/ManutencaoCupom.h"

#include <vector>

#include "core/Exec.h"
#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace cashier {

namespace {

// Returns a fresh set on each call, so a parameter added for one statement does not reach another.
db::TParams ParamsCupom(const TChaveCupom& cupom) {
  db::TParams p;
  p.Add("COO").SetAsInteger(cupom.Coo);
  p.Add("SERIAL").SetAsString(cupom.Serial);
  return p;
}

}  // namespace

// Selects the keys first and deletes row by row, because each log entry needs the key of its row.
// The key must be the selection's first column and a whole number. It opens no transaction;
// ExcluirForma's covers the deletes and their log rows.
void TManutencaoCupom::ExcluirComLog(const std::string& selecao, const db::TParams& params, const std::string& tabela,
                                     const std::string& chave) {
  db::TQuery linhas(dm_.Conexao);
  linhas.SetSQL(selecao);
  // Sets just the parameters the selection names. The instalment selection is handed VALOR as well
  // but has no use for it.
  for (int i = 0; i < params.Count(); ++i)
    if (db::TParam* p = linhas.Params().FindParam(params[i].Name())) p->SetValue(params[i].Value());
  linhas.Open();
  std::vector<std::string> chaves;
  for (linhas.First(); !linhas.Eof(); linhas.Next()) chaves.push_back(linhas.Fields(0).AsString());
  // The keys are all in memory and the query is closed before the first delete, so no cursor is
  // open on the rows being removed.
  linhas.Close();
  for (const std::string& valor : chaves) {
    dm_.Conexao.ExecSQL("DELETE FROM " + tabela + " WHERE " + chave + " = :CHAVE", {{"CHAVE", rtl::StrToInt(valor)}});
    RegistrarReplicacao(dm_, valor, "D", tabela, chave);
  }
}

// The tender row goes by its item number. Its side rows are found through the description and, for
// wallet and card, the value, so both must belong to that same item.
void TManutencaoCupom::ExcluirForma(const TChaveCupom& cupom, int item, const std::string& descricao, double valor) {
  db::TTransaction transacao(dm_.Conexao);
  db::TParams p = ParamsCupom(cupom);
  p.Add("ITEM").SetAsInteger(item);
  dm_.Conexao.ExecSQL("DELETE FROM CF_CUPOM_FPG WHERE COO = :COO AND SERIAL = :SERIAL AND ITEM = :ITEM", p);

  db::TParams comValor = ParamsCupom(cupom);
  comValor.Add("VALOR").SetAsFloat(valor);
  if (FormaCredito(descricao))
    ExcluirComLog("SELECT HANDLE FROM TNOTADUPLICATA WHERE N_CUPOM = :COO AND SERIAL = :SERIAL "
                  "AND DATA_PAG_ULT IS NULL ORDER BY HANDLE",
                  comValor, "TNOTADUPLICATA", "HANDLE");
  if (FormaCarteira(descricao)) {
    // The wallet's own payment only: not card entries, nor a second wallet payment of the same value.
    ExcluirComLog("SELECT MIN(ID) FROM CF_CARTEIRAS_FPG WHERE COO = :COO AND SERIAL = :SERIAL AND VALOR = :VALOR "
                  "HAVING COUNT(*) > 0",
                  comValor, "CF_CARTEIRAS_FPG", "ID");
  } else if (FormaCartao(descricao)) {
    // Reached only when the description is not a wallet's, so one tender never clears both tables.
    // An entry whose NUMDOC is null or empty is not selected and stays.
    ExcluirComLog("SELECT ID FROM CF_BANDEIRAS_FPG WHERE COO = :COO AND SERIAL = :SERIAL AND VALOR = :VALOR "
                  "AND COALESCE(NUMDOC, '') <> '' ORDER BY ID",
                  comValor, "CF_BANDEIRAS_FPG", "ID");
  }
  // Cheques are matched by coupon alone; the tender's value plays no part.
  if (FormaCheque(descricao))
    dm_.Conexao.ExecSQL("DELETE FROM CF_CHEQUE WHERE COO = :COO AND SERIAL = :SERIAL", ParamsCupom(cupom));
  transacao.Commit();
}

// Matches on the old brand and the instalment. When no entry matches, nothing changes and nothing
// is raised.
void TManutencaoCupom::AlterarBandeira(const TChaveCupom& cupom, int bandeiraAntiga, int parcela, int bandeira,
                                       const std::string& nomeBandeira) {
  db::TParams p = ParamsCupom(cupom);
  p.Add("ANTIGA").SetAsInteger(bandeiraAntiga);
  p.Add("PARCELA").SetAsInteger(parcela);
  p.Add("ID_BANDEIRA").SetAsInteger(bandeira);
  p.Add("NOME_BANDEIRA").SetAsString(nomeBandeira);
  dm_.Conexao.ExecSQL(
      "UPDATE CF_BANDEIRAS_FPG SET ID_BANDEIRA = :ID_BANDEIRA, NOME_BANDEIRA = :NOME_BANDEIRA "
      "WHERE COO = :COO AND SERIAL = :SERIAL AND ID_BANDEIRA = :ANTIGA AND PARCELA = :PARCELA",
      p);
}

// The command belongs to the data module and is shared, so its parameters are set on each call,
// blank ones included.
void TManutencaoCupom::IdentificarCliente(const TChaveCupom& cupom, const TClienteCupom& cliente) {
  core::TComandoFixo& update = dm_.Update_CF_CUPOM;
  long long codmun = 0;
  if (!rtl::TryStrToInt(rtl::Trim(cliente.CodMun), codmun)) codmun = 0;
  update.ParamByName("CPF_CNPJ").SetAsString(cliente.CpfCnpj);
  update.ParamByName("ID_CLIENTE").SetAsInteger(cliente.IdCliente);
  // The trim only decides whether the name is blank; a name with text is stored with its spaces.
  update.ParamByName("NOME").SetAsString(rtl::Trim(cliente.Nome).empty() ? "CONSUMIDOR" : cliente.Nome);
  update.ParamByName("ENDERECO").SetAsString(cliente.Endereco);
  update.ParamByName("NUMERO").SetAsString(cliente.Numero);
  update.ParamByName("COMPLEMENTO").SetAsString(cliente.Complemento);
  update.ParamByName("BAIRRO").SetAsString(cliente.Bairro);
  update.ParamByName("CEP").SetAsString(cliente.Cep);
  update.ParamByName("UF").SetAsString(cliente.Uf);
  update.ParamByName("CIDADE").SetAsString(cliente.Cidade);
  update.ParamByName("CODMUN").SetAsInteger(codmun);
  update.ParamByName("PLACA").SetAsString(core::TExec::RemoveCaractesresEspeciais(cliente.Placa));
  update.ParamByName("HODOMETRO").SetAsString(cliente.Hodometro);
  update.ParamByName("COO").SetAsInteger(cupom.Coo);
  update.ParamByName("SERIAL").SetAsString(cupom.Serial);
  update.ExecSQL();
}

}  // namespace cashier
