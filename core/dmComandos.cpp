// The statements with a fixed text that the cashier, finance, invoicing and
// fuel screens run through the main data module.

#include <string>
#include <vector>

#include "core/dm.h"
#include "platform/db/Insert.h"
#include "platform/rtl/Strings.h"

namespace core {

namespace {

using Colunas = std::vector<std::string>;


const Colunas kDuplicata = {
    "HANDLE",       "TNOTA",         "CNUMERO",         "DVENCIMENTO", "NVALOR",     "TBANCO",
    "IMPRESSAO",    "SEQ_REMESSA",   "FK_CLIENTE",      "TIPO",        "IDUSUARIO",  "NOMEUSUARIO",
    "NUMEROCAIXA",  "N_CUPOM",       "SERIAL",          "SALDO",       "DATA_PAG_ULT", "VALOR_PAG_ULT",
    "FLAG_ENTRADA", "COD_PLANO",     "DATA_VENDA",      "JUROS",       "MULTA",      "VALE",
    "ID_CONTRIBUINTE", "ID_TURNO",   "ID_PRODUTO",      "DESCRICAO",   "PRECO",      "QTD",
    "PLACA",        "KM",            "ID_CONTA",        "SEQ_BOLETO",  "BARRAS",     "LINK",
    "PDF",          "ID_COBRANCA",   "STATUS"};

const Colunas kDuplicataRecebida = {
    "HANDLE",       "TNOTA",         "CNUMERO",         "DVENCIMENTO", "NVALOR",     "TBANCO",
    "IMPRESSAO",    "SEQ_REMESSA",   "FK_CLIENTE",      "TIPO",        "IDUSUARIO",  "NOMEUSUARIO",
    "NUMEROCAIXA",  "N_CUPOM",       "SERIAL",          "SALDO",       "DATA_PAG_ULT", "VALOR_PAG_ULT",
    "FLAG_ENTRADA", "COD_PLANO",     "DATA_VENDA",      "JUROS",       "MULTA",      "SEQUENCIAL"};

const Colunas kRecebimento = {
    "ID_CLIENTE",   "ID_FORMA",      "FORMA_RETAGUARDA", "VALOR",      "DATA_PAG",   "HORA_PAG",
    "COO",          "SERIAL",        "IDUSUARIO",       "NOMEUSUARIO", "NUMEROCAIXA", "JUROS",
    "MULTA",        "DESCONTO",      "VALOR_PAG",       "SEQUENCIAL",  "BANCO",      "AGENCIA",
    "CONTA",        "CHEQUE",        "DATA_CHEQUE"};

const Colunas kClienteCupom = {
    "CPF_CNPJ",     "ID_CLIENTE",    "NOME",            "PLACA",       "HODOMETRO",  "ENDERECO",
    "NUMERO",       "COMPLEMENTO",   "BAIRRO",          "CEP",         "UF",         "CIDADE",
    "CODMUN",       "INFADICIONALNFCE"};

// The callers of the coupon update each write some of its columns; a column
// left without a value keeps what the front end stored.
std::string AlteracaoClienteCupom() {
  std::vector<std::string> sets;
  for (const std::string& c : kClienteCupom) sets.push_back(c + " = COALESCE(:" + c + ", " + c + ")");
  return "UPDATE CF_CUPOM SET " + rtl::Join(sets, ", ") + " WHERE COO = :COO AND SERIAL = :SERIAL";
}

}  // namespace

void Tdm::ConfigurarComandos() {
  sqlCaixa2.SetSQL(
      "SELECT U.NOMEUSUARIO, C.ID, C.ID_USUARIO, C.DATA, C.HORA, C.SALDO_INICIAL, C.DATA_FECHA, "
      "C.HORA_FECHA, C.DATA_LIVRO, C.FLAG_CONF, C.DATA_CONF, C.ID_USUARIO_CONF, C.USUARIO_CONF, "
      "C.ID_CONTRIBUINTE FROM CAIXA C INNER JOIN USUARIO U ON U.ID = C.ID_USUARIO "
      "WHERE C.DATA BETWEEN :D1 AND :D2 ORDER BY C.DATA, U.NOMEUSUARIO, C.ID");

  // The closing totalizer of the nozzle in the last opening before the new one.
  sqlPegaencerrante.SetSQL(
      "SELECT B.EF FROM CAIXA_BICOS B WHERE B.NRBICO = :NRBICO AND B.NRTANQUE = :NRTANQUE "
      "AND B.NRBOMBA = :NRBOMBA AND B.ID_CAIXA = (SELECT MAX(C.ID) FROM CAIXA C "
      "WHERE C.DATA <= :DATA AND C.ID < :ID_NOVO) ORDER BY B.DATA DESC");

  // The exit belongs to the company of its cashier opening.
  sqlInserirDespesa.SetSQL(
      "INSERT INTO CF_DESPESAS (ID, ID_CAIXA, DATA, VALOR, HISTORICO, TIPO, ID_VENDEDOR, "
      "ID_CONTRIBUINTE) VALUES (:ID, :ID_CAIXA, :DATA, :VALOR, :HISTORICO, :TIPO, :ID_VENDEDOR, "
      "(SELECT ID_CONTRIBUINTE FROM CAIXA WHERE ID = :ID_CAIXA))");

  // A customer's open debt: every instalment with a balance, partly paid ones included.
  sqlDuplicatas.SetSQL(
      "SELECT * FROM TNOTADUPLICATA WHERE FK_CLIENTE = :FK_CLIENTE AND SALDO > 0 "
      "ORDER BY DVENCIMENTO, HANDLE");

  sqlInsertDuplicatas.SetSQL(db::InsertSql("TNOTADUPLICATA", kDuplicata));
  sqlInsertDuplicatas_rec.SetSQL(db::InsertSql("TNOTADUPLICATA_REC", kDuplicataRecebida));
  // Only an open instalment: of two stations settling the same one, the
  // second changes no row and so knows it was too late.
  UpdateDuplicatas.SetSQL(
      "UPDATE TNOTADUPLICATA SET SALDO = :SALDO, DATA_PAG_ULT = :DATA_PAG_ULT, "
      "VALOR_PAG_ULT = :VALOR_PAG_ULT WHERE HANDLE = :HANDLE AND SALDO > 0");
  // The change log names a tender row by the ID the table gives it: opened,
  // the statement returns it.
  sqlinsertRecebimentos.SetSQL(db::InsertSql("TNOTADUPLICATA_PAG", kRecebimento) + " RETURNING ID");
  Update_CF_CUPOM.SetSQL(AlteracaoClienteCupom());
}

}  // namespace core
