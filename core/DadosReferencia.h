#pragma once
// The reference data of a business database: the official code tables the
// program ships (TabelasOficiais.h) and the first rows of the registries a
// sale needs on a new installation (units, payment forms, card brands).
// Table DADOS_REFERENCIA records what a database holds: one row per code
// table with the date of its source, and one for the first registry rows.

#include <map>
#include <string>
#include <vector>

#include "core/TabelasOficiais.h"

namespace db {
class TConnection;
}

namespace core {

struct TAtualizacaoReferencia {
  struct TTabela {
    std::string Nome;    // "NCM", "CEST", "CFOP", "ANP", "ANP_MONO"
    std::string Versao;  // the source date now loaded
    int Incluidos = 0;   // codes the database lacked
    int Alterados = 0;   // codes whose description (single-phase: whole row) changed
  };
  std::vector<TTabela> Tabelas;  // the code tables this run brought up to date
  bool Cadastros = false;        // whether this run put in the first registry rows
  bool Nada() const { return Tabelas.empty() && !Cadastros; }
};

// Whether AtualizarDadosReferencia has anything to do on this database.
bool ReferenciaDesatualizada(db::TConnection& conexao, const TTabelasOficiais& tabelas = TabelasOficiais());

// One transaction: every code table whose loaded version is missing or older
// than the one given is merged (the codes the database lacks are inserted,
// changed descriptions updated; no code is ever deleted, so those products
// and notes use stay); and, once per database, the first registry rows go
// into each of those registries that is still empty, never beside a user's
// rows. A failure raises and leaves the database as it was.
TAtualizacaoReferencia AtualizarDadosReferencia(db::TConnection& conexao,
                                                const TTabelasOficiais& tabelas = TabelasOficiais());

// What the database holds: DADOS -> VERSAO ("NCM" -> "2026-02-03", ...).
std::map<std::string, std::string> VersoesReferencia(db::TConnection& conexao);

// "NCM de 03/02/2026 (10515 códigos), CEST de ..." for the messages that say
// how old the shipped tables are.
std::string DescreverTabelas(const TTabelasOficiais& tabelas = TabelasOficiais());

}  // namespace core
