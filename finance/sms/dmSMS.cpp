/*
 * Builds recipient lists from the customer registry, queues one SMS row per recipient in a
 * separate database and polls that table for the answers. Two connections are at work: the
 * business one supplies customers, the date and the batch and message counters, while
 * ZConnection1, opened through Conectar, holds only the queue. Batch number, date and matricula
 * tie a queue row back to its recipient, so sending and polling must use the same three values.
 */
#include "finance/sms/dmSMS.h"

#include <filesystem>
#include <map>
#include <stdexcept>

#include "core/InstallationSettings.h"
#include "core/dm.h"
#include "platform/rtl/FileReplace.h"
#include "platform/db/MigrationRunner.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Strings.h"

namespace finance {

TdmSMS* dmSMS = nullptr;

namespace {

constexpr const char* kConfig = "Config.ini";
// Upper bound on polls: ten reads have nine one-second pauses between them.
constexpr int kConsultas = 10;

}  // namespace

// Starts from a copy of the business parameters, so whatever is not replaced here stays the same.
// For an embedded database at /dados/loja.db the result is /dados/sms.db, and the ini file is not
// read at all.
db::ConnectionParams ParametrosFila(const db::ConnectionParams& principal, const std::string& arquivoConfig) {
  db::ConnectionParams p = principal;
  if (p.Engine == db::TEngine::SQLite) {
    p.Database = (std::filesystem::path(principal.Database).parent_path() / "sms.db").string();
    return p;
  }
  p.Database = "sms";
  rtl::TIniFile ini(arquivoConfig);
  const std::string usuario = ini.ReadString("SMS", "USUARIO", "");
  std::string senha = ini.ReadString("SMS", "SENHA", "");
  const core::SecretCipher cifra = core::InstallationSettings::Current().ProfileCipher();
  // A password typed in the clear is kept encrypted from its first use on.
  if (!senha.empty() && !core::SecretCipher::IsEncrypted(senha)) ini.WriteString("SMS", "SENHA", cifra.Encrypt(senha));
  // Without a configured user the business login stays in place, and the SENHA setting has no
  // effect on the connection.
  if (!usuario.empty()) {
    p.User = usuario;
    p.Password = cifra.Decrypt(senha);
  }
  return p;
}

// Spaces and other signs survive: "(11) 98765-4321" becomes "11 987654321".
std::string LimparFone(const std::string& fone) {
  std::string limpo;
  for (char c : fone)
    if (c != '-' && c != '(' && c != ')') limpo += c;
  return limpo;
}

// Enviar passes the phone as it stands in the list, Historico the cleaned one from the queue, so
// the same message may show two spellings.
std::string LinhaLog(const std::string& matricula, const std::string& fone, const std::string& retorno) {
  return "ID: " + matricula + " - Fone: " + fone + " Log: " + retorno;
}

TdmSMS::TdmSMS(core::Tdm& dm) : dm_(dm) {}

// The early return means the migration runs only when this method opens the connection. It has to
// follow Open, and it precedes any use of the table SMS by the callers here.
db::TConnection& TdmSMS::Conectar() {
  if (ZConnection1.Connected()) return ZConnection1;
  // Beside the business database unless placed already.
  if (ZConnection1.Params().Database.empty())
    ZConnection1.SetParams(ParametrosFila(dm_.Conexao.Params(), dm_.vCaminho + "/" + kConfig));
  ZConnection1.Open();
  db::MigrationRunner(ZConnection1, db::DefaultSchemaFolder() + "/sms").Update();
  return ZConnection1;
}

// Gives three entries in any case, blank for an unset number; Buscar relies on that when it
// indexes 0 to 2.
std::vector<std::string> TdmSMS::Controles() const {
  rtl::TIniFile ini(dm_.vCaminho + "/" + kConfig);
  return {ini.ReadString("MODEM", "FONE1", ""), ini.ReadString("MODEM", "FONE2", ""),
          ini.ReadString("MODEM", "FONE3", "")};
}

// Each optional condition adds its SQL text and its parameters together, so placeholders and
// values stay matched. Keep both in the same branch when adding a filter.
std::vector<TDestinatario> TdmSMS::Buscar(const TFiltroSMS& f, int* semCelular) {
  if (semCelular) *semCelular = 0;
  const db::Dialect& d = dm_.Conexao.SQLDialect();
  std::string sql = "SELECT ID, RAZAOSOCIAL, FONE2, DATA_CAD, DATA_NASC, BAIRRO, CIDADE FROM CLIENTES WHERE "
                    "COALESCE(INATIVO, 'N') = :INATIVO";
  db::TParams p;
  // A null INATIVO counts as active. The flag switches between the two groups: when set, only
  // inactive customers are found, not both.
  p.Add("INATIVO").SetAsString(f.Inativos ? "S" : "N");
  // A complete code range wins over the single customer. With CodigoDe 5 and CodigoAte 0 the range
  // is ignored and Cliente decides.
  if (f.CodigoDe != 0 && f.CodigoAte != 0) {
    sql += " AND ID BETWEEN :COD1 AND :COD2";
    p.Add("COD1").SetAsInteger(f.CodigoDe);
    p.Add("COD2").SetAsInteger(f.CodigoAte);
  } else if (f.Cliente != 0) {
    sql += " AND ID = :ID";
    p.Add("ID").SetAsInteger(f.Cliente);
  }
  if (f.CadastroDe.Value() != 0 && f.CadastroAte.Value() != 0) {
    sql += " AND DATA_CAD BETWEEN :D1 AND :D2";
    p.Add("D1").SetAsDate(f.CadastroDe.DateOnly());
    p.Add("D2").SetAsDate(f.CadastroAte.DateOnly());
  }
  // "2512" gives day 25 and month 12, whatever the year of birth. Text of another length, or with
  // a part that is not a number, adds no condition.
  if (f.Aniversario.size() == 4) {
    long long dia = 0, mes = 0;
    if (rtl::TryStrToInt(f.Aniversario.substr(0, 2), dia) && rtl::TryStrToInt(f.Aniversario.substr(2, 2), mes)) {
      sql += " AND " + d.DatePart(db::TDatePart::Day, "DATA_NASC") + " = :DIA AND " +
             d.DatePart(db::TDatePart::Month, "DATA_NASC") + " = :MES";
      p.Add("DIA").SetAsInteger(dia);
      p.Add("MES").SetAsInteger(mes);
    }
  }
  if (!f.Bairro.empty()) {
    sql += " AND UPPER(BAIRRO) LIKE :BAIRRO" + std::string(db::Dialect::LikeEscape);
    p.Add("BAIRRO").SetAsString(db::Dialect::LikeContains(rtl::UpperCase(f.Bairro)));
  }
  if (!f.Cidade.empty()) {
    sql += " AND UPPER(CIDADE) LIKE :CIDADE" + std::string(db::Dialect::LikeEscape);
    p.Add("CIDADE").SetAsString(db::Dialect::LikeContains(rtl::UpperCase(f.Cidade)));
  }
  db::TQuery q(dm_.Conexao, "sqlClientes");
  q.SetSQL(sql + " ORDER BY ID");
  q.Params() = p;
  q.SetFieldType("DATA_CAD", db::TFieldType::Date);
  q.SetFieldType("DATA_NASC", db::TFieldType::Date);
  q.Open();
  std::vector<TDestinatario> lista;
  for (q.First(); !q.Eof(); q.Next()) {
    if (rtl::Trim(q.FieldByName("FONE2").AsString()).empty()) {
      if (semCelular) ++*semCelular;
      continue;
    }
    lista.push_back({static_cast<int>(q.FieldByName("ID").AsInteger()), q.FieldByName("RAZAOSOCIAL").AsString(),
                     q.FieldByName("FONE2").AsString(), q.FieldByName("DATA_NASC").AsDateTime(),
                     q.FieldByName("DATA_CAD").AsDateTime(), q.FieldByName("BAIRRO").AsString(),
                     q.FieldByName("CIDADE").AsString()});
  }
  // Control numbers are added even when no customer matched. FONE2, for example, has index 1 and
  // becomes id 9999992, named "CONFIRMAÇÃO 002".
  const std::vector<std::string> controles = Controles();
  for (int i = 0; i < 3; ++i)
    if (!controles[i].empty())
      lista.push_back(TDestinatario::Avulso(9999991 + i, "CONFIRMAÇÃO 00" + std::to_string(i + 1), controles[i]));
  return lista;
}

// The column name is joined into the SQL text, so it must be a constant from the code, as in the
// two callers. A null counter starts at 1; no returned value means no company row matched, which
// raises.
int TdmSMS::Elevar(const char* coluna) {
  // Raise and read in one statement: another station's raise waits for this one.
  const std::string c = coluna;
  const rtl::Variant v = dm_.Conexao.ExecScalar("UPDATE CONTRIBUINTE SET " + c + " = COALESCE(" + c +
                                                    ", 0) + 1 WHERE ID = :ID" + dm_.Conexao.SQLDialect().Returning(c),
                                                {{"ID", dm_.EmpresaAtual()}});
  if (v.IsNull()) throw std::runtime_error("empresa não encontrada");
  return static_cast<int>(v.AsInteger());
}

int TdmSMS::NovoLote() { return Elevar("LOTESMS"); }
int TdmSMS::NovaSequencia() { return Elevar("SEQSMS"); }

// Reads without raising, so it gives the last batch number taken for the company, by whichever
// station.
int TdmSMS::LoteAtual() {
  return static_cast<int>(
      dm_.Conexao.ExecScalar("SELECT LOTESMS FROM CONTRIBUINTE WHERE ID = :ID", {{"ID", dm_.EmpresaAtual()}})
          .AsInteger());
}

// LerDataHoje must run before the field is read. The time is dropped because the queue compares
// DATA_CAD as a plain ISO date.
rtl::TDateTime TdmSMS::Hoje() {
  dm_.LerDataHoje();
  return dm_.sqlDataHojedata().AsDateTime().DateOnly();
}

std::vector<std::string> TdmSMS::Enviar(std::vector<TDestinatario>& lista, const std::string& mensagem) {
  // Connecting comes first, so a queue that cannot be opened uses up no batch number.
  db::TConnection& fila = Conectar();
  const int lote = NovoLote();
  // Taken once for both the inserts and the polls: a batch that waits past midnight still finds
  // its rows.
  const rtl::TDateTime hoje = Hoje();
  // Cleared so that the same list can be sent again and logged afresh.
  for (TDestinatario& d : lista) d.Processado = false;
  int espera = 0;
  for (const TDestinatario& d : lista) {
    fila.ExecSQL("INSERT INTO SMS (ID, LOTE, FONE, SMS, MATRICULA, DATA_CAD, NOME) VALUES "
                 "(:ID, :LOTE, :FONE, :SMS, :MATRICULA, :DATA_CAD, :NOME)",
                 {{"ID", NovaSequencia()},
                  {"LOTE", lote},
                  {"FONE", LimparFone(d.Fone)},
                  {"SMS", mensagem.substr(0, kTamanhoSMS)},
                  {"MATRICULA", d.Matricula},
                  {"DATA_CAD", hoje.ToIsoDate()},
                  {"NOME", d.Nome}});
    espera += 10;
  }
  // With no Esperar set there is no waiting, and the polls follow each other directly.
  const auto esperar = [this](int segundos, const std::string& texto) {
    if (Esperar) Esperar(segundos, texto);
  };
  esperar(10, "Favor Aguarde...");
  // Ten seconds per recipient, counted down to zero inclusive: three recipients give 31 one-second
  // steps after the initial ten.
  for (int s = espera; s >= 0; --s) esperar(1, "Espere " + std::to_string(s) + " Segundos ");

  std::vector<std::string> log;
  for (int consulta = 0; consulta < kConsultas; ++consulta) {
    if (consulta > 0) esperar(1, "Favor Aguarde...");  // give the gateway time between polls
    db::TQuery q(fila, "sqlVerifica");
    q.SetSQL("SELECT MATRICULA, RETORNO, MSG_RETORNO FROM SMS WHERE LOTE = :LOTE AND DATA_CAD = :HOJE ORDER BY ID");
    q.ParamByName("LOTE").SetAsInteger(lote);
    q.ParamByName("HOJE").SetAsString(hoje.ToIsoDate());
    q.Open();
    bool pendente = false;
    for (q.First(); !q.Eof(); q.Next()) {
      if (rtl::Trim(q.FieldByName("RETORNO").AsString()).empty()) {
        pendente = true;
        continue;
      }
      const int matricula = static_cast<int>(q.FieldByName("MATRICULA").AsInteger());
      // Every poll reads the whole batch again; Processado keeps an answer logged earlier from
      // being logged twice.
      for (TDestinatario& d : lista)
        if (d.Matricula == matricula && !d.Processado) {
          d.Processado = true;
          log.push_back(LinhaLog(std::to_string(matricula), d.Fone, q.FieldByName("MSG_RETORNO").AsString()));
          break;
        }
    }
    // Stops early once every row is answered. Recipients still unanswered after the last poll stay
    // unmarked and are missing from the log.
    if (q.IsEmpty() || !pendente) break;
  }
  return log;
}

// Covers every batch and date in the queue, not just the current batch.
int TdmSMS::ApagarPendentes() {
  return static_cast<int>(Conectar().ExecSQL("DELETE FROM SMS WHERE RETORNO IS NULL OR RETORNO = ''"));
}

// Asks for today's date anew, so yesterday's last batch gives an empty result even though its
// number is still current.
std::vector<std::string> TdmSMS::Historico() {
  db::TQuery q(Conectar(), "sqlVerifica2");
  q.SetSQL("SELECT MATRICULA, FONE, MSG_RETORNO FROM SMS WHERE LOTE = :LOTE AND DATA_CAD = :HOJE AND "
           "RETORNO IS NOT NULL ORDER BY ID");
  q.ParamByName("LOTE").SetAsInteger(LoteAtual());
  q.ParamByName("HOJE").SetAsString(Hoje().ToIsoDate());
  q.Open();
  std::vector<std::string> log;
  for (q.First(); !q.Eof(); q.Next())
    log.push_back(LinhaLog(q.FieldByName("MATRICULA").AsString(), q.FieldByName("FONE").AsString(),
                           q.FieldByName("MSG_RETORNO").AsString()));
  return log;
}

// The text replaces the earlier content instead of being appended; no lines give an empty file.
std::string TdmSMS::GravarLog(const std::string& nome, const std::vector<std::string>& linhas) const {
  const std::string caminho = dm_.vCaminho + "/" + nome;
  std::string texto;
  for (const std::string& l : linhas) texto += l + "\r\n";
  rtl::ReplaceFile(caminho, texto);
  return caminho;
}

}  // namespace finance
