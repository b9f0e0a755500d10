/*
 * Moves a hand-keyed note from the working copy into TNOTA and its child tables. Totalizar changes
 * only the working copy, so it has to run before Gravar for its totals to be stored. Gravar first
 * works out which stored boletos were dropped and has the new ones created at the provider, then
 * runs its deletes, updates and inserts in one transaction. Dropped charges are cancelled only
 * after the commit. The instalments pass between these steps as a vector of TParcela, which
 * carries each created boleto to InserirParcelas or, after a failure, to CancelarBoletosCriados.
 */
#include "invoicing/manual/screens/GravacaoNota.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <set>

#include "core/Exec.h"
#include "core/dm.h"
#include "finance/expenses/dmdespesas.h"
#include "finance/provider/RespostaProvedor.h"
#include "finance/receivables/Duplicatas.h"
#include "finance/provider/dmBoleto.h"
#include "finance/receivables/Recebiveis.h"
#include "invoicing/EstoqueEntrada.h"
#include "invoicing/LinhaDados.h"
#include "invoicing/dmNFE.h"
#include "invoicing/manual/BoletosNFe.h"
#include "invoicing/manual/screens/NotaManual.h"
#include "platform/db/Connection.h"
#include "platform/db/Insert.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace invoicing::manual {

namespace {

// NULL reads as 0, so callers can test a missing code and a zero one in the same way, as
// InserirItens does with FK_PRODUTO.
long long Inteiro(const db::TDataSet& ds, const char* coluna) {
  const db::TField& f = ds.FieldByName(coluna);
  return f.IsNull() ? 0 : f.AsInteger();
}

// The data columns of a list as the parameters of its insert or update;
// `fora` are left out.
db::TParamValues Colunas(const db::TDataSet& ds, const std::set<std::string>& fora = {}) {
  db::TParamValues colunas;
  for (int i = 0; i < ds.FieldCount(); ++i) {
    const db::TField& f = ds.Fields(i);
    // A calculated field lives only in the dataset; naming it in an INSERT or UPDATE would ask the
    // table for a column it does not have.
    if (f.Calculated() || fora.count(f.FieldName())) continue;
    colunas.emplace_back(f.FieldName(), f.Value());
  }
  return colunas;
}

// Replaces the value in place when the name is already listed and appends it otherwise, so a
// column does not end up twice in one statement. The match is exact, upper and lower case
// included.
void Definir(db::TParamValues& colunas, const std::string& nome, const rtl::Variant& valor) {
  for (auto& [coluna, v] : colunas)
    if (coluna == nome) {
      v = valor;
      return;
    }
  colunas.emplace_back(nome, valor);
}


using core::Aviso;

// LerDataHoje has to come first: the field read after it holds what that call loaded.
rtl::TDateTime HojeServidor(core::Tdm& dm) {
  dm.LerDataHoje();
  return dm.sqlDataHojedata().AsDateTime();
}

}  // namespace

// One instalment of the working copy, as it will be stored.
struct TGravacaoNota::TParcela {
  std::string CNUMERO, IMPRESSAO;
  rtl::TDateTime DVENCIMENTO;
  double NVALOR = 0;
  rtl::Variant TBANCO;
  bool GeraBoleto = false;
  std::optional<finance::TBoletoGerado> Boleto;  // created by this try
  finance::TDespesaDuplicatas Despesa;
  int ID_FORNECEDOR = 0;
  std::string NOME;
};

TGravacaoNota::TGravacaoNota(core::Tdm& dm, TdmNFE& dmNFE, TNotaManual& nota)
    : dm_(dm), dmNFE_(dmNFE), nota_(nota) {}

void TGravacaoNota::Totalizar(bool alteracao) {
  std::vector<TItemCalculo> itens = nota_.Itens();
  TTotaisNota totais = nota_.Totais();
  // Freight is shared before the totals are worked out, because TotaisGravacao reads the items and
  // has to see their freight shares. Without freight the item rows are not written back.
  if (totais.NTVFRETE > 0) {
    RateiaFrete(itens, totais.NTVFRETE);
    nota_.GravarItens(itens);
  }
  TotaisGravacao(totais, itens, alteracao);
  nota_.GravarTotais(totais);
}

// The instalments to store: those of the copy that are not stored with a
// boleto, or the single one of an on-credit note without instalments.
std::vector<TGravacaoNota::TParcela> TGravacaoNota::Parcelas(bool alteracao) {
  std::vector<TParcela> parcelas;
  db::TClientDataSet& d = nota_.cdsDuplicatas;
  // Posts a row still being edited, so that its last keyed values are read too.
  d.CheckBrowseMode();
  for (d.First(); !d.Eof(); d.Next()) {
    // Such a row is already in TNOTADUPLICATA and survives the delete in Gravar; returning it here
    // would insert the instalment a second time.
    if (alteracao && !TextoAparado(d, "ID_COBRANCA").empty()) continue;  // kept as stored
    TParcela p;
    p.CNUMERO = TextoAparado(d, "CNUMERO");
    p.DVENCIMENTO = d.FieldByName("DVENCIMENTO").AsDateTime();
    p.NVALOR = d.FieldByName("NVALOR").AsFloat();
    p.TBANCO = d.FieldByName("TBANCO").Value();
    p.IMPRESSAO = TextoAparado(d, "IMPRESSAO");
    p.GeraBoleto = TextoAparado(d, "GERA_BOLETO") == "S";
    p.Despesa.COD_DESPESA = static_cast<int>(Inteiro(d, "COD_DESPESA"));
    p.Despesa.GRUPO = TextoAparado(d, "GRUPO");
    p.Despesa.TIPO = TextoAparado(d, "TIPO");
    // The payment date and COD_TIPO are taken together: without a date both keep their defaults,
    // whatever COD_TIPO the row holds.
    if (!d.FieldByName("DATA_PAG").IsNull()) {
      p.Despesa.DATA_PAG = d.FieldByName("DATA_PAG").AsDateTime();
      p.Despesa.COD_TIPO = static_cast<int>(Inteiro(d, "COD_TIPO"));
    }
    p.Despesa.ID_CONTA = static_cast<int>(Inteiro(d, "ID_CONTA"));
    p.ID_FORNECEDOR = static_cast<int>(Inteiro(d, "ID_FORNECEDOR"));
    p.NOME = TextoAparado(d, "NOME");
    parcelas.push_back(std::move(p));
  }
  // The test is on the copy's list, not on `parcelas`. A changed note whose two instalments both
  // have an ID_COBRANCA yields an empty vector, yet must not gain an extra instalment "01" for the
  // whole value.
  if (d.IsEmpty() && TextoAparado(nota_.cdsNota, "NINDFORMAPAGAMENTO") == "2") {
    TParcela unica;
    unica.CNUMERO = "01";
    unica.DVENCIMENTO = nota_.cdsNota.FieldByName("DDATAEMIT").AsDateTime();
    unica.NVALOR = nota_.cdsNota.FieldByName("NTVNF").AsFloat();
    parcelas.push_back(std::move(unica));
  }
  return parcelas;
}

// Fills p.Boleto for the instalments that ask for one. An instalment whose p.Boleto stays empty is
// still stored, as an ordinary receivable, so a provider problem does not stop the note.
void TGravacaoNota::CriarBoletos(std::vector<TParcela>& parcelas) {
  const int cliente = static_cast<int>(Inteiro(nota_.cdsNota, "FK_CLIENTE"));
  for (TParcela& p : parcelas) {
    if (!p.GeraBoleto) continue;
    if (Boleto) {
      try {
        const finance::TRespostaProvedor resposta = finance::LerRespostaProvedor(
            Boleto->GerarCobranca(cliente, rtl::FormatDateTime("dd/mm/yyyy", p.DVENCIMENTO), p.CNUMERO,
                                  rtl::Currency::FromDouble(p.NVALOR)));
        if (!resposta.Aceita)
          Aviso(resposta.MensagemRecusa("Erro ao Gerar Cobrança "), "Erro", core::MessError);
        // A refused answer comes through here as well. From this point on what counts is whether
        // p.Boleto holds a value, not Aceita.
        p.Boleto = finance::BoletoDaResposta(resposta);
      } catch (const std::exception& e) {
        // The provider could not be reached: the instalment is still stored.
        Aviso(std::string("Erro ao Gerar Cobrança ") + e.what(), "Erro", core::MessError);
      }
    }
    // Reached alike after a refusal, a failed call and when no Boleto object was set. A failed
    // call therefore shows two messages, its own and this one.
    if (!p.Boleto) Aviso("Erro ao gerar boleto, será lançado uma cobrança comum.", "Atenção", core::MessAtencao);
  }
}

// Touches only charges created by the current try, the ones with p.Boleto filled. Each
// cancellation has its own try block, so one that fails neither stops the rest nor replaces the
// error Gravar is about to rethrow.
void TGravacaoNota::CancelarBoletosCriados(const std::vector<TParcela>& parcelas) {
  if (!Boleto) return;
  for (const TParcela& p : parcelas) {
    if (!p.Boleto) continue;
    try {
      Boleto->CancelarCobranca(p.Boleto->IdCobranca);
    } catch (const std::exception&) {
      // Nothing was stored for it; the provider's own expiry ends it.
    }
  }
}

void TGravacaoNota::InserirNota() {
  db::TParamValues colunas = Colunas(nota_.cdsNota);
  // A note without a number is stored with NULL, not with empty text.
  if (TextoAparado(nota_.cdsNota, "NUMERONF").empty()) Definir(colunas, "NUMERONF", rtl::Variant());
  db::InsertRow(dm_.Conexao, "TNOTA", colunas);
}

void TGravacaoNota::AtualizarNota(long long handle) {
  // The key and the protocols stay as the tax authority gave them; whether
  // the goods are in stock is the stock move's to say.
  db::TParamValues colunas =
      Colunas(nota_.cdsNota, {"HANDLE", "CCHAVENFE", "CPROTOCOLO", "CPROTCANCELAMENTO", "ESTOQUE_ENTRADA"});
  if (TextoAparado(nota_.cdsNota, "NUMERONF").empty()) Definir(colunas, "NUMERONF", rtl::Variant());
  std::string sets;
  // Builds the SET list from the column names: NUMERONF and NSERIE give "NUMERONF = :NUMERONF,
  // NSERIE = :NSERIE".
  for (const auto& [coluna, valor] : colunas) sets += (sets.empty() ? "" : ", ") + coluna + " = :" + coluna;
  // Added after the SET list is built, so it serves the WHERE clause only and is not taken for a
  // column.
  colunas.emplace_back("HANDLE_NOTA", handle);
  dm_.Conexao.ExecSQL("UPDATE TNOTA SET " + sets + " WHERE HANDLE = :HANDLE_NOTA", colunas);
}

void TGravacaoNota::InserirItens(long long handle) {
  db::TClientDataSet& itens = nota_.cdsNOTAITEM;
  for (itens.First(); !itens.Eof(); itens.Next()) {
    // A row without a product, such as a line left blank, is not stored.
    if (Inteiro(itens, "FK_PRODUTO") == 0) continue;
    db::TParamValues colunas = Colunas(itens);
    // The row's own HANDLE and TNOTA are overwritten: items get new handles even on a changed
    // note, whose old item rows Gravar has already deleted.
    Definir(colunas, "HANDLE", dmNFE_.CreateHandle("TNOTAITEM"));
    Definir(colunas, "TNOTA", handle);
    db::InsertRow(dm_.Conexao, "TNOTAITEM", colunas);
  }
}

void TGravacaoNota::InserirParcelas(long long handle, const std::vector<TParcela>& parcelas, bool comDespesas) {
  const db::TDataSet& nota = nota_.cdsNota;
  const rtl::TDateTime hoje = HojeServidor(dm_);
  // Anything but "1", an empty CTIPONFE included, gives "C".
  const std::string tipo = TextoAparado(nota, "CTIPONFE") == "1" ? "V" : "C";
  for (const TParcela& p : parcelas) {
    db::TParamValues colunas = {{"HANDLE", dmNFE_.CreateHandle("TNOTADUPLICATA")},
                                {"FK_CLIENTE", nota.FieldByName("FK_CLIENTE").Value()},
                                {"TNOTA", handle},
                                {"CNUMERO", p.CNUMERO},
                                {"DVENCIMENTO", p.DVENCIMENTO.DateOnly()},
                                {"NVALOR", p.NVALOR},
                                {"TBANCO", p.TBANCO},
                                {"IMPRESSAO", p.IMPRESSAO},
                                {"DATA_VENDA", hoje.DateOnly()},
                                {"SALDO", p.NVALOR},
                                {"TIPO", tipo}};
    // Without a boleto these columns are left out of the insert. That empty ID_COBRANCA is how a
    // later change of the note recognises the row as one it may delete and write again.
    if (p.Boleto) {
      for (const auto& [coluna, valor] : {std::pair{"SEQ_BOLETO", p.Boleto->IdCobranca},
                                          std::pair{"ID_COBRANCA", p.Boleto->IdCobranca},
                                          std::pair{"BARRAS", p.Boleto->Barras}, std::pair{"LINK", p.Boleto->Link},
                                          std::pair{"PDF", p.Boleto->Pdf}, std::pair{"STATUS", p.Boleto->Status}})
        colunas.emplace_back(coluna, valor);
      colunas.emplace_back("DESCRICAO",
                           "Parcela " + p.CNUMERO + " da venda no dia " + rtl::FormatDateTime("dd/mm/yyyy", hoje));
    }
    db::InsertRow(dm_.Conexao, "TNOTADUPLICATA", colunas);
    // Gravar passes comDespesas as false for a changed note, so saving it again does not enter the
    // same payable twice.
    if (!comDespesas || p.Despesa.COD_DESPESA <= 0 || !Despesas) continue;
    finance::TLancamentoDespesa despesa;
    despesa.CodDespesa = p.Despesa.COD_DESPESA;
    despesa.Tipo = p.Despesa.TIPO;
    despesa.Grupo = p.Despesa.GRUPO;
    // Number 123 of series 1 gives "REF A NFE 123.1".
    despesa.Referencia = "REF A NFE " + TextoAparado(nota, "NUMERONF") + "." + TextoAparado(nota, "NSERIE");
    despesa.Vencimento = p.DVENCIMENTO;
    despesa.Valor = p.NVALOR;
    despesa.IdFornecedor = p.ID_FORNECEDOR;
    despesa.NomeFornecedor = p.NOME;
    despesa.IdConta = p.Despesa.ID_CONTA;
    despesa.Pagamento = p.Despesa.DATA_PAG;
    despesa.IdForma = p.Despesa.COD_TIPO;
    Despesas->Gravar(despesa, true, 0, "");
  }
}

void TGravacaoNota::InserirTanquesECupons(long long handle) {
  db::TClientDataSet& tanques = nota_.cdsTanque;
  tanques.CheckBrowseMode();
  for (tanques.First(); !tanques.Eof(); tanques.Next()) {
    // Tanks left at zero or without a volume get no row.
    if (tanques.FieldByName("QTD").AsFloat() <= 0) continue;
    db::InsertRow(dm_.Conexao, "TNOTATANQUE",
            {{"TNOTA", handle}, {"NRTANQUE", tanques.FieldByName("NRTANQUE").Value()},
             {"QTD", tanques.FieldByName("QTD").Value()}});
  }
  db::TClientDataSet& cupons = nota_.cdsCupomREF;
  cupons.CheckBrowseMode();
  for (cupons.First(); !cupons.Eof(); cupons.Next())
    db::InsertRow(dm_.Conexao, "TNOTACUPOM",
            {{"TNOTA", handle}, {"COO", cupons.FieldByName("COO").Value()},
             {"ECF", cupons.FieldByName("ECF").Value()}, {"MODELO", cupons.FieldByName("MODELO").Value()},
             {"CHAVE", cupons.FieldByName("CHAVE").Value()}, {"ID_CONTRIBUINTE", dm_.EmpresaAtual()}});
}

long long TGravacaoNota::Gravar(bool alteracao) {
  nota_.cdsNota.CheckBrowseMode();
  nota_.cdsNOTAITEM.CheckBrowseMode();
  // The handle must already be in the copy for a new note too: InserirNota stores it with the
  // head, and the child rows point to it through TNOTA.
  const long long handle = Inteiro(nota_.cdsNota, "HANDLE");

  // A changed note: its stored boletos that the copy no longer holds and that
  // are still open at the provider.
  std::vector<finance::TBoletoLinha> retiradas;
  if (alteracao) {
    std::set<std::string> mantidas;
    db::TClientDataSet& d = nota_.cdsDuplicatas;
    for (d.First(); !d.Eof(); d.Next())
      if (!TextoAparado(d, "ID_COBRANCA").empty()) mantidas.insert(TextoAparado(d, "ID_COBRANCA"));
    db::TQuery q(dm_.Conexao);
    q.SetSQL(
        "SELECT HANDLE, FK_CLIENTE, ID_COBRANCA, CNUMERO, DVENCIMENTO, NVALOR, STATUS FROM TNOTADUPLICATA "
        "WHERE TNOTA = :TNOTA AND ID_COBRANCA IS NOT NULL AND ID_COBRANCA <> '' AND STATUS = 'waiting'");
    q.ParamByName("TNOTA").SetAsInteger(handle);
    for (q.Open(); !q.Eof(); q.Next()) {
      finance::TBoletoLinha linha;
      linha.HANDLE = q.FieldByName("HANDLE").AsInteger();
      linha.FK_CLIENTE = static_cast<int>(Inteiro(q, "FK_CLIENTE"));
      linha.ID_COBRANCA = TextoAparado(q, "ID_COBRANCA");
      linha.CNUMERO = TextoAparado(q, "CNUMERO");
      linha.DVENCIMENTO = q.FieldByName("DVENCIMENTO").AsDateTime();
      linha.NVALOR = rtl::Currency::FromDouble(q.FieldByName("NVALOR").AsFloat());
      // With A, B and C waiting in the table and A and C still in the copy, only B ends up in
      // `retiradas`.
      if (!mantidas.count(linha.ID_COBRANCA)) retiradas.push_back(linha);
    }
  }

  // The provider is called before the transaction opens, so the inserts can store the charge data
  // it returns and the transaction does not stay open during those calls.
  std::vector<TParcela> parcelas = Parcelas(alteracao);
  CriarBoletos(parcelas);
  try {
    // Declared inside the try block, so it is already destroyed when the catch block starts
    // talking to the provider.
    db::TTransaction transacao(dm_.Conexao);
    // The goods an imported note put into stock follow its changed rows.
    const bool noEstoque = alteracao && MoverEstoqueDaEntrada(dm_.Conexao, handle, false);
    if (alteracao) {
      dm_.Conexao.ExecSQL("DELETE FROM TNOTAITEM WHERE TNOTA = :TNOTA", {{"TNOTA", handle}});
      AtualizarNota(handle);
    } else {
      InserirNota();
    }
    InserirItens(handle);
    if (alteracao)
      dm_.Conexao.ExecSQL(
          "DELETE FROM TNOTADUPLICATA WHERE TNOTA = :TNOTA AND (ID_COBRANCA IS NULL OR ID_COBRANCA = '')",
          {{"TNOTA", handle}});
    InserirParcelas(handle, parcelas, !alteracao);
    if (alteracao) {
      dm_.Conexao.ExecSQL("DELETE FROM TNOTATANQUE WHERE TNOTA = :TNOTA", {{"TNOTA", handle}});
      dm_.Conexao.ExecSQL("DELETE FROM TNOTACUPOM WHERE TNOTA = :TNOTA AND ID_CONTRIBUINTE = :ID_CONTRIBUINTE",
                          {{"TNOTA", handle}, {"ID_CONTRIBUINTE", dm_.EmpresaAtual()}});
    }
    InserirTanquesECupons(handle);
    // Counterpart of the call with false at the start. That one has to run while the old items are
    // still in TNOTAITEM, this one once the new items are in, and only if the first reported goods
    // in stock.
    if (noEstoque) MoverEstoqueDaEntrada(dm_.Conexao, handle, true);
    transacao.Commit();
  } catch (...) {
    // The charges exist outside the database, so undoing the transaction does not remove them. The
    // original error is then passed on to the caller.
    CancelarBoletosCriados(parcelas);
    throw;
  }

  // The charges of instalments the note dropped.
  if (Boleto) CancelarCobrancasRetiradas(dm_, *Boleto, retiradas);
  return handle;
}

}  // namespace invoicing::manual
