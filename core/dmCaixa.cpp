// Cashier openings (table CAIXA) and the nozzle lookups of the main data
// module. An opening is open while DATA_FECHA is empty.

#include <cstdint>
#include <functional>

#include "core/AberturaCaixa.h"
#include "core/Dialogos.h"
#include "core/Exec.h"
#include "core/dm.h"
#include "platform/db/Transaction.h"
#include "platform/db/TransactionLock.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"

namespace core {

namespace {

constexpr int kRamoRestaurante = 3;

// Opens the query and gives the first column of its first row, null when
// there is none; the query is closed again for its next caller.
rtl::Variant PrimeiroValor(db::TQuery& consulta) {
  consulta.Open();
  rtl::Variant valor = consulta.IsEmpty() ? rtl::Variant() : consulta.Fields(0).Value();
  consulta.Close();
  return valor;
}

int PrimeiroInteiro(db::TQuery& consulta) {
  const rtl::Variant valor = PrimeiroValor(consulta);
  return valor.IsNull() ? 0 : static_cast<int>(valor.AsInteger());
}

// Nozzle numbers are stored as integers; a text that is not a number names
// no nozzle.
bool NumeroBico(const std::string& vnrbico, long long& numero) {
  return rtl::TryStrToInt(rtl::Trim(vnrbico), numero);
}

// Asked through the installed dialog; a cancelled dialog keeps the preset.
std::string PerguntarSaldoInicial() {
  const std::string preset = "0,00";
  const auto& perguntar = Dialogos().SaldoInicial;
  return (perguntar ? perguntar(preset) : std::nullopt).value_or(preset);
}

// The lock of one user's openings: openings of different users never wait
// for each other.
std::int64_t TravaDaAbertura(int usuario) {
  return (std::int64_t{0x43414958} << 32) | static_cast<std::uint32_t>(usuario);
}

// The cashier is opened for whoever logs in here; they become the current user.
bool LoginCaixa(Tdm& modulo) {
  const auto& login = Dialogos().Login;
  const std::optional<TUsuarioLogado> usuario = login ? login(modulo) : std::nullopt;
  if (!usuario) return false;
  modulo.FIDUsuario = usuario->ID;
  modulo.FNomeUsuario = usuario->NOMEUSUARIO;
  return true;
}

}  // namespace

int Tdm::EmpresaAtual() {
  if (FEmpresa > 0) return FEmpresa;
  sqlCaixa.Close();
  sqlCaixa.SetSQL("SELECT ID FROM CONTRIBUINTE ORDER BY ID" + Conexao.SQLDialect().Limit(1));
  return PrimeiroInteiro(sqlCaixa);
}

int Tdm::GetCaixaAberto(int vUsuario) {
  sqlCaixa.Close();
  sqlCaixa.SetSQL(
      "SELECT ID FROM CAIXA WHERE ID_USUARIO = :ID_USUARIO AND DATA_FECHA IS NULL ORDER BY ID");
  sqlCaixa.ParamByName("ID_USUARIO").SetAsInteger(vUsuario);
  return PrimeiroInteiro(sqlCaixa);
}

int Tdm::GetCaixaAbertoDia(int vUsuario) {
  LerDataHoje();
  const int empresa = EmpresaAtual();
  sqlCaixa.Close();
  sqlCaixa.SetSQL("SELECT RAMO FROM CONTRIBUINTE WHERE ID = :ID");
  sqlCaixa.ParamByName("ID").SetAsInteger(empresa);
  // A restaurant's tables stay open across midnight: any day's opening counts.
  const bool qualquerDia = PrimeiroInteiro(sqlCaixa) == kRamoRestaurante;

  sqlCaixa.Close();
  sqlCaixa.SetSQL(std::string("SELECT ID FROM CAIXA WHERE ID_USUARIO = :ID_USUARIO "
                              "AND DATA_FECHA IS NULL") +
                  (qualquerDia ? "" : " AND DATA = :DATA") + " ORDER BY ID");
  sqlCaixa.ParamByName("ID_USUARIO").SetAsInteger(vUsuario);
  if (!qualquerDia) sqlCaixa.ParamByName("DATA").SetAsDate(sqlDataHojedata().AsDateTime());
  return PrimeiroInteiro(sqlCaixa);
}

std::string Tdm::GetUsuarioCaixa(int vCaixa) {
  sqlCaixa.Close();
  sqlCaixa.SetSQL(
      "SELECT U.NOMEUSUARIO FROM CAIXA C INNER JOIN USUARIO U ON U.ID = C.ID_USUARIO "
      "WHERE C.ID = :ID");
  sqlCaixa.ParamByName("ID").SetAsInteger(vCaixa);
  return PrimeiroValor(sqlCaixa).AsString();
}

int Tdm::AbrirCaixa(int vUsuario) {
  if (vUsuario < 1) {
    if (!LoginCaixa(*this)) {
      TExec::ShowMess("Favor informar Usuário e senha!", "Aviso", {"OK"}, MessAviso);
      return 0;
    }
    vUsuario = FIDUsuario;
  }
  if (GetCaixaAberto(vUsuario) >= 1 || GetCaixaAbertoDia(vUsuario) >= 1) {
    TExec::ShowMess("Já existe um caixa aberto!", "Aviso", {"OK"}, MessAviso);
    return 0;
  }

  const double saldo = rtl::StrToFloatDef(rtl::Trim(PerguntarSaldoInicial()), 0.0);
  // Another station may have opened this cashier while the balance was typed.
  const int caixa = GravarAberturaCaixa(*this, vUsuario, saldo);
  if (caixa < 1) {
    TExec::ShowMess("Já existe um caixa aberto!", "Aviso", {"OK"}, MessAviso);
    return 0;
  }
  TExec::ShowMess("Caixa Aberto com Sucesso!", "Aviso", {"OK"}, MessConfirma);
  return caixa;
}

int GravarAberturaCaixa(Tdm& dm, int vUsuario, double saldo) {
  db::TTransaction transacao(dm.Conexao);
  db::TransactionLock(dm.Conexao, TravaDaAbertura(vUsuario));
  if (dm.GetCaixaAberto(vUsuario) >= 1 || dm.GetCaixaAbertoDia(vUsuario) >= 1) return 0;
  dm.LerHoraHoje();
  db::TParams valores;
  valores.Add("ID_USUARIO").SetAsInteger(vUsuario);
  valores.Add("DATA").SetAsDate(dm.sqlDataHojedata().AsDateTime());
  valores.Add("HORA").SetAsDateTime(dm.sqlHoraHojehora().AsDateTime());
  valores.Add("SALDO_INICIAL").SetAsCurrency(rtl::Currency::FromDouble(rtl::RoundTo(saldo, 2)));
  valores.Add("ID_CONTRIBUINTE").SetAsInteger(dm.EmpresaAtual());
  dm.Conexao.ExecSQL(
      "INSERT INTO CAIXA (ID_USUARIO, DATA, HORA, SALDO_INICIAL, ID_CONTRIBUINTE) "
      "VALUES (:ID_USUARIO, :DATA, :HORA, :SALDO_INICIAL, :ID_CONTRIBUINTE)",
      valores);
  const int caixa = dm.GetCaixaAbertoDia(vUsuario);
  transacao.Commit();
  return caixa;
}

bool Tdm::FecharCaixa(int vUsuario) {
  const int caixa = GetCaixaAberto(vUsuario);
  if (caixa < 1) {
    TExec::ShowMess("Não existe caixa aberto para o usuário!", "AVISO", {"OK"}, MessAviso);
    return false;
  }
  try {
    LerHoraHoje();
    sqltemp.Close();
    sqltemp.SetSQL("UPDATE CAIXA SET DATA_FECHA = :DATA_FECHA, HORA_FECHA = :HORA_FECHA WHERE ID = :ID");
    sqltemp.ParamByName("DATA_FECHA").SetAsDate(sqlDataHojedata().AsDateTime());
    sqltemp.ParamByName("HORA_FECHA").SetAsDateTime(sqlHoraHojehora().AsDateTime());
    sqltemp.ParamByName("ID").SetAsInteger(caixa);
    sqltemp.ExecSQL();
  } catch (const std::exception& e) {
    // A failure never shows the success icon.
    TExec::ShowMess(std::string("ERRO AO FECHAR TURNO: ") + e.what(), "AVISO", {"OK"}, MessError);
    return false;
  }
  TExec::ShowMess("TURNO FECHADO COM SUCESSO!", "AVISO", {"OK"}, MessConfirma);
  return true;
}

double Tdm::GetPrecoBico(const std::string& vnrbico) {
  long long numero = 0;
  if (!NumeroBico(vnrbico, numero)) return 0.0;
  // A nozzle bound to a price table takes its price from there, not from here.
  sqlPegaBico.Close();
  sqlPegaBico.SetSQL(
      "SELECT CASE WHEN COALESCE(CAST(B.TABELA_PRECO AS VARCHAR(20)), '') <> '' THEN 0 "
      "ELSE COALESCE(P.VALOR_VENDA, 0) END AS PRECO "
      "FROM BICOS B LEFT JOIN PRODUTOS P ON P.ID = B.CODIGO WHERE B.NRBICO = :NRBICO");
  sqlPegaBico.ParamByName("NRBICO").SetAsInteger(numero);
  sqlPegaBico.SetFieldType("PRECO", db::TFieldType::Float);
  return PrimeiroValor(sqlPegaBico).AsFloat();
}

std::string Tdm::GetProdutoNomeBico(const std::string& vnrbico) {
  long long numero = 0;
  if (!NumeroBico(vnrbico, numero)) return {};
  sqlPegaBico.Close();
  sqlPegaBico.SetSQL(
      "SELECT P.DESCRICAO FROM BICOS B INNER JOIN PRODUTOS P ON P.ID = B.CODIGO "
      "WHERE B.NRBICO = :NRBICO");
  sqlPegaBico.ParamByName("NRBICO").SetAsInteger(numero);
  return PrimeiroValor(sqlPegaBico).AsString();
}

// ---------------------------------------------------------------- conference tables

void Tdm::ConfigurarTabelasCaixa() {
  CAIXA_BICOS.SetTableName("CAIXA_BICOS");
  CAIXA_BICOS.SetKeyFields("NRBICO;DATA;ID_CAIXA");
  CAIXA_BICOS.SetOrderBy("NRBICO");
  CAIXA_BICOS.AddCalcField("FALTA", db::TFieldType::Float).DisplayFormat = "###,###,###0.000";
  CAIXA_BICOS.AddCalcField("EI_CALC", db::TFieldType::Float);
  CAIXA_BICOS.AddCalcField("EF_CALC", db::TFieldType::Float);
  // Totalizers, calibrations and sales are litres, shown as the difference is.
  CAIXA_BICOS.AfterOpen = [](db::TDataSet& ds) {
    for (const char* litros : {"EI", "EF", "AFERICAO", "VENDAS"}) ds.FieldByName(litros).DisplayFormat = "###,###,###0.000";
  };
  // The litres the totalizers show beyond what the fuellings and the
  // calibrations explain; nothing while the closing reading is missing.
  CAIXA_BICOS.OnCalcFields = [](db::TDataSet& ds) {
    const double medido = ds.FieldByName("EF").AsFloat() - ds.FieldByName("EI").AsFloat();
    const double explicado = ds.FieldByName("VENDAS").AsFloat() + ds.FieldByName("AFERICAO").AsFloat();
    ds.FieldByName("FALTA").SetAsFloat(medido <= 0 ? 0.0 : medido - explicado);
  };
  AuditarTabela(CAIXA_BICOS, [](db::TDataSet& ds) {
    return "CAIXA: " + ds.FieldByName("ID_CAIXA").AsString() + ", BICO:" + ds.FieldByName("NRBICO").AsString();
  });

  CAIXAFISICO.SetTableName("CAIXAFISICO");
  CAIXAFISICO.SetKeyFields("ID_CAIXA;INDICE");
  CAIXAFISICO.SetOrderBy("INDICE");
  CAIXAFISICO.AddCalcField("DIF", db::TFieldType::Float);
  CAIXAFISICO.AfterOpen = [](db::TDataSet& ds) { ds.FieldByName("VALOR").DisplayFormat = "###,###,##0.00"; };
  CAIXAFISICO.OnCalcFields = [](db::TDataSet& ds) {
    ds.FieldByName("DIF").SetAsFloat(ds.FieldByName("VALOR").AsFloat() - ds.FieldByName("VALOR_CALC").AsFloat());
  };
  AuditarTabela(CAIXAFISICO, [](db::TDataSet& ds) {
    return "CAIXA: " + ds.FieldByName("ID_CAIXA").AsString() + ", FPG:" + ds.FieldByName("DESCRICAO").AsString();
  });

  CAIXA_TANQUES.SetTableName("CAIXA_TANQUES");
  CAIXA_TANQUES.SetKeyFields("NRTANQUE;DATA;ID_CAIXA");
  CAIXA_TANQUES.SetOrderBy("NRTANQUE");
  AuditarTabela(CAIXA_TANQUES, [](db::TDataSet& ds) {
    return "CAIXA: " + ds.FieldByName("ID_CAIXA").AsString() + ", TQ:" + ds.FieldByName("NRTANQUE").AsString();
  });

  CAIXADESPESAS.SetTableName("CF_DESPESAS");
  CAIXADESPESAS.SetKeyFields("ID");
  CAIXADESPESAS.SetOrderBy("ID");
  AuditarTabela(CAIXADESPESAS, [](db::TDataSet& ds) {
    return "CAIXA: " + ds.FieldByName("ID_CAIXA").AsString() + ", FPG:" + ds.FieldByName("ID").AsString();
  });

  const auto porId = [](db::TDataSet& ds) { return "ID: " + ds.FieldByName("ID").AsString(); };
  CHEQUES.SetTableName("CF_CHEQUE");
  CHEQUES.SetKeyFields("ID");
  CHEQUES.SetOrderBy("ID");
  AuditarTabela(CHEQUES, porId);

  LIVROCAIXA.SetTableName("LIVROCAIXA");
  LIVROCAIXA.SetKeyFields("ID");
  LIVROCAIXA.SetOrderBy("ID");
  LIVROCAIXA.AfterOpen = [](db::TDataSet& ds) {
    ds.FieldByName("DATA").DisplayFormat = "dd/mm/yyyy";  // a day, without its time
    ds.FieldByName("HORA").DisplayFormat = "hh:mm";
    ds.FieldByName("VALOR").DisplayFormat = "###,###,##0.00";
  };
  AuditarTabela(LIVROCAIXA, porId);
}

}  // namespace core
