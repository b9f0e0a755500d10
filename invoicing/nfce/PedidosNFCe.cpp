/*
 * Asks a separate server process for NFC-e work through flags in the coupon's own row, then polls
 * that row for the answer. Each request clears FLAG_RETORNO together with setting its request
 * flags, waits until the flag is filled, and treats 'E' as refusal with the text in MSG_RETORNO. A
 * successful send loads the returned XML into the shared document component and prepares the
 * receipt objects; a successful cancellation first reverses the sale in one transaction and then
 * prints the event. Queries and recoveries work through a list and collect failure texts. The
 * document component holds one note at a time, so the methods that read it depend on what was
 * loaded last.
 */
#include "invoicing/nfce/PedidosNFCe.h"

#include <chrono>
#include <thread>

#include "cashier/FormasCupom.h"
#include "core/Exec.h"
#include "core/dm.h"
#include "nfe/model/FusoHorario.h"
#include "nfe/model/VocabularioNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "registrations/dmCadastros.h"

namespace invoicing::nfce {

namespace {

// Null and blank both become empty, which is why an empty Flag can stand for "not answered yet".
std::string Texto(const rtl::Variant& v) { return v.IsNull() ? std::string() : rtl::Trim(v.AsString()); }

// However a send or a cancellation ends, the receipt printer is the DANFE
// again and the wait message is cleared.
struct TFimPedido {
  TPedidosNFCe& p;
  // Being a local object's destructor, this runs on early returns and exceptions as well. The
  // methods that use it create it first, before anything that can fail.
  ~TFimPedido() {
    p.FiscNFe1.DANFE(&p.FiscECF1);
    p.Aguarde({});
  }
};

db::TParamValues Chave(const TCupomNFCe& c) { return {{"COO", c.COO}, {"SERIAL", c.SERIAL}}; }

// Starts with a space so it can be appended to a statement directly. Statements that use it must
// bind both COO and SERIAL, as Chave does.
constexpr const char* kDoCupom = " WHERE COO = :COO AND SERIAL = :SERIAL";

}  // namespace

// One reading of the server's answer. The default state, with an empty Flag, also stands for a row
// that was not found.
struct TPedidosNFCe::TRetorno {
  std::string Flag, Msg, Xml, XmlCancelamento, Protocolo;
  rtl::Variant Valor;
};

TPedidosNFCe::TPedidosNFCe(core::Tdm& dm, registrations::TdmCadastros& cad) : dm_(dm), cad_(cad) {
  // The waits of sending, querying and cancelling go through this callable, so replacing it
  // changes the pace of them all.
  Esperar = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  Agora = [this] { return AgoraDaEmpresa(); };
  FiscNFe1.Configuracoes().Geral().ModeloDF(nfe::TdfModeloDF::moNFCe);
  FiscNFe1.DANFE(&FiscECF1);
  FiscECF1.SetPosPrinter(&dm_.FiscPosPrinter1);
}

// The components hold plain pointers to each other and to the data module's printer; they are
// unlinked here before the members are destroyed.
TPedidosNFCe::~TPedidosNFCe() {
  FiscNFe1.DANFE(nullptr);
  FiscECF1.SetPosPrinter(nullptr);
}

// The clock follows the state in the company record, not the computer's own zone. The table is
// opened if needed and left open; without a company row the state code is looked up from an empty
// text.
rtl::TDateTime TPedidosNFCe::AgoraDaEmpresa() {
  db::TTable& empresa = cad_.Contribuinte;
  if (!empresa.Active()) empresa.Open();
  const std::string uf = empresa.IsEmpty() ? std::string() : Texto(empresa.FieldByName("UF").Value());
  return nfe::AgoraNoFuso({nfe::TTimeZoneModoDeteccao::tzUF, {}}, nfe::SiglaUFToCodigo(rtl::UpperCase(uf)));
}

void TPedidosNFCe::Registrar(const std::string& texto) {
  // Log lines carry the computer's time, not the company time that Agora gives.
  Log(rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", rtl::TDateTime::Now()) + texto);
}

// Uses a new query for each reading. XmlCancelamento is filled only when asked for, and stays
// empty otherwise whatever the row holds.
TPedidosNFCe::TRetorno TPedidosNFCe::Ler(const TCupomNFCe& cupom, bool comCancelamento) {
  db::TQuery q(dm_.RESTDataBase, "qryRetornoNFCe");
  q.SetSQL(std::string("SELECT FLAG_RETORNO, MSG_RETORNO, XML_RETORNO, PROTOCOLONFCE, VALOR") +
           (comCancelamento ? ", XML_CANCELAMENTO" : "") + " FROM CF_CUPOM" + kDoCupom);
  q.ParamByName("COO").SetAsInteger(cupom.COO);
  q.ParamByName("SERIAL").SetAsString(cupom.SERIAL);
  q.Open();
  TRetorno r;
  // A missing row looks like an unanswered one, so the caller goes on polling until its time runs
  // out.
  if (q.Eof()) return r;
  r.Flag = Texto(q.FieldByName("FLAG_RETORNO").Value());
  r.Msg = Texto(q.FieldByName("MSG_RETORNO").Value());
  r.Xml = Texto(q.FieldByName("XML_RETORNO").Value());
  r.Protocolo = Texto(q.FieldByName("PROTOCOLONFCE").Value());
  r.Valor = q.FieldByName("VALOR").Value();
  if (comCancelamento) r.XmlCancelamento = Texto(q.FieldByName("XML_CANCELAMENTO").Value());
  return r;
}

// r is input as well as output: if the caller's own first reading already holds a flag, this
// returns true without waiting. Otherwise it sleeps before each reading, and an unanswered request
// takes Tentativas times intervalo plus EsperaFinalMs, besides the time of the readings. On false,
// r holds the last reading.
bool TPedidosNFCe::Aguardar(const TCupomNFCe& cupom, int intervalo, bool comCancelamento, TRetorno& r,
                            const std::function<void()>& aCadaLeitura) {
  for (int leitura = 0; leitura < Tentativas && r.Flag.empty(); ++leitura) {
    Esperar(intervalo);
    r = Ler(cupom, comCancelamento);
    // Called after each polling read, but not after the final one below.
    if (aCadaLeitura) aCadaLeitura();
  }
  if (r.Flag.empty()) {
    // One last read: an answer written just after the last poll still counts.
    Esperar(EsperaFinalMs);
    r = Ler(cupom, comCancelamento);
  }
  return !r.Flag.empty();
}

// Puts the XML in place of whatever note was loaded and sets the emission type in two places, the
// note and the component's configuration, so that they agree. An XML that yields no note still
// changes the configuration.
void TPedidosNFCe::CarregarNFCe(const std::string& xml, bool normal) {
  nfe::TNotasFiscais& notas = FiscNFe1.NotasFiscais();
  notas.Clear();
  notas.LoadFromString(xml);
  const nfe::TdfTipoEmissao forma = normal ? nfe::TdfTipoEmissao::teNormal : nfe::TdfTipoEmissao::teOffLine;
  if (notas.Count() > 0) notas.Items(0).NFe().Ide.tpEmis = forma;
  FiscNFe1.Configuracoes().Geral().FormaEmissao = forma;
}

// Returns an empty text for success and otherwise the message to show. An answer without XML also
// counts as success, but then the receipt objects are not filled.
std::string TPedidosNFCe::EnviarNFCE(const TCupomNFCe& cupom) {
  const TFimPedido fim{*this};
  db::TParamValues params = Chave(cupom);
  // DATASAIDA gets the company's local time at the request; the report's checkbox compares its
  // month and year with those of DATA_MOVIMENTO.
  params.emplace_back("AGORA", Agora());
  // Clearing FLAG_RETORNO in the same statement keeps an answer to an earlier request from being
  // taken for this one's.
  dm_.RESTDataBase.StatementConnection().ExecSQL(
      std::string("UPDATE CF_CUPOM SET FLAG_ENVIAR = 'S', FLAG_RETORNO = NULL, DATASAIDA = :AGORA") + kDoCupom,
      params);
  Esperar(IntervaloMs);
  // This early reading can already hold the answer, in which case Aguardar returns at once.
  TRetorno r = Ler(cupom, false);
  Aguarde("Aguardando o servidor de NF-e...");
  if (!Aguardar(cupom, IntervaloMs, false, r)) return kEnvioExcedido;
  if (r.Flag == "E") return r.Msg.empty() ? std::string("Erro no envio da NFC-e") : r.Msg;
  if (!r.Xml.empty()) {
    // XML without a protocol is loaded as issued off-line, with a protocol as a normal emission.
    CarregarNFCe(r.Xml, !r.Protocolo.empty());
    // Must follow the loading, since the taxes are summed from the items of the loaded note.
    const std::string tributos = GerarTextoTributos();
    nfe::TNFe& n = FiscNFe1.NotasFiscais().Items(0).NFe();
    n.InfAdic.infCpl += "\r\n" + tributos;
    // The amount comes from the row's VALOR; null gives zero. It is set on all three receipt
    // objects, so it does not matter which one prints.
    const rtl::Currency troco = r.Valor.IsNull() ? rtl::Currency() : rtl::Currency::FromDouble(r.Valor.AsFloat());
    for (danfe::TFiscNFeDANFCEClass* d : {static_cast<danfe::TFiscNFeDANFCEClass*>(&FiscECF1),
                                          static_cast<danfe::TFiscNFeDANFCEClass*>(&FiscNFCE),
                                          static_cast<danfe::TFiscNFeDANFCEClass*>(&FiscNFCEGeneric)})
      d->vTroco = troco;
  }
  return {};
}

// Looks the note up by number and series instead of by the coupon key, and judges the first row by
// COO. With exigeXml the search is limited to the same SERIAL and the XML must be present too, so
// a recovery is still allowed for an authorised note whose XML is missing.
bool TPedidosNFCe::JaAutorizada(const TCupomNFCe& cupom, bool exigeXml) {
  long long numero = 0, serie = 0;
  if (!rtl::TryStrToInt(rtl::Trim(cupom.NUMERONFCE), numero)) return false;  // never numbered: nothing authorised
  rtl::TryStrToInt(rtl::Trim(cupom.SERIENFCE), serie);
  db::TQuery q(dm_.Conexao, "qryAutorizadas");
  q.SetSQL("SELECT COO, PROTOCOLONFCE, XML_RETORNO FROM CF_CUPOM WHERE NUMERONFCE = :NUMERO AND SERIENFCE = :SERIE" +
           std::string(exigeXml ? " AND SERIAL = :SERIAL" : "") + " ORDER BY COO");
  q.ParamByName("NUMERO").SetAsInteger(numero);
  q.ParamByName("SERIE").SetAsInteger(serie);
  if (exigeXml) q.ParamByName("SERIAL").SetAsString(cupom.SERIAL);
  q.Open();
  if (q.Eof()) return false;
  const bool protocolo = !Texto(q.FieldByName("PROTOCOLONFCE").Value()).empty();
  return exigeXml ? protocolo && !Texto(q.FieldByName("XML_RETORNO").Value()).empty() : protocolo;
}

// Handles the coupons one after another; a failure adds one text to the result and the loop goes
// on with the next. An empty result means that each coupon was answered without error.
std::vector<std::string> TPedidosNFCe::Solicitar(const std::vector<TCupomNFCe>& cupons, bool recuperar) {
  const std::string falha = recuperar ? "Não foi possível Recuperar a NFC-e: " : "Não foi possível Consultar a NFC-e: ";
  std::vector<std::string> falhas;
  for (const TCupomNFCe& cupom : cupons) {
    // Clears the wait message at the end of each round, whether it succeeded or failed.
    struct TFim {
      TPedidosNFCe& p;
      ~TFim() { p.Aguarde({}); }
    } fim{*this};
    try {
      Aguarde("Aguardando o servidor de NF-e...");
      // Thrown before the UPDATE, so a refused coupon's row is not changed; the catch below turns
      // it into an entry of the list.
      if (JaAutorizada(cupom, recuperar)) throw std::runtime_error(kJaAutorizadas);
      db::TParamValues params = Chave(cupom);
      std::string sql = "UPDATE CF_CUPOM SET FLAG_CONSULTA = 'S', FLAG_CANCELAR = NULL, FLAG_RETORNO = NULL";
      // Recovery is a send request with FLAG_REC set and the key and number to recover.
      // FLAG_CANCELAR is cleared in both statements, as a cancellation sets it together with
      // FLAG_ENVIAR.
      if (recuperar) {
        sql = "UPDATE CF_CUPOM SET FLAG_ENVIAR = 'S', FLAG_REC = 'S', CHAVEREC = :CHAVE, NOTAREC = :NOTA, "
              "FLAG_CANCELAR = NULL, FLAG_RETORNO = NULL";
        params.emplace_back("CHAVE", rtl::Trim(cupom.CHAVENFCE));
        params.emplace_back("NOTA", rtl::Trim(cupom.NUMERONFCE));
      }
      dm_.Conexao.ExecSQL(sql + kDoCupom, params);
      // Starts empty, so no reading takes place before the first wait.
      TRetorno r;
      if (!Aguardar(cupom, IntervaloMs, false, r)) throw std::runtime_error(kConsultaExcedida);
      if (r.Flag == "E") throw std::runtime_error(r.Msg);
    } catch (const std::exception& e) {
      falhas.push_back(falha + e.what());
    }
  }
  return falhas;
}

std::vector<std::string> TPedidosNFCe::SolicitarConsultaNFCe(const std::vector<TCupomNFCe>& cupons) {
  return Solicitar(cupons, false);
}

std::vector<std::string> TPedidosNFCe::RecuperarNFCe(const std::vector<TCupomNFCe>& cupons) {
  return Solicitar(cupons, true);
}

// The sale is reversed only when the server returns a cancellation event. A timeout, a refusal or
// an answer without the event returns earlier, with a message and the sale untouched.
TCancelamentoNFCe TPedidosNFCe::CancelarNFCe(const TCupomNFCe& cupom) {
  const TFimPedido fim{*this};
  TCancelamentoNFCe resultado;
  dm_.RESTDataBase.StatementConnection().ExecSQL(
      std::string("UPDATE CF_CUPOM SET FLAG_ENVIAR = 'S', FLAG_CANCELAR = 'S', FLAG_RETORNO = NULL") + kDoCupom,
      Chave(cupom));
  Registrar("- iniciando cancelamento(Update CF_CUPOM)");
  Esperar(IntervaloCancelamentoMs);
  TRetorno r = Ler(cupom, true);
  Registrar("- Selecionando retorno 1.");
  Aguarde("Aguardando o cancelamento da NFC-e...");
  // The callback logs each polling read, which shows in the log how long the server took.
  if (!Aguardar(cupom, IntervaloCancelamentoMs, true, r, [this] { Registrar("- Selecionando While.(espera)"); })) {
    resultado.Mensagem = kCancelamentoExcedido;
    return resultado;
  }
  // The server's own text has priority; the fixed one stands in when it sent none.
  if (r.Flag == "E") {
    resultado.Resultado = TResultadoCancelamento::Recusado;
    resultado.Mensagem = r.Msg.empty() ? std::string("Erro no cancelamento da NFC-e") : r.Msg;
    return resultado;
  }
  if (r.XmlCancelamento.empty()) {
    resultado.Resultado = TResultadoCancelamento::SemCancelamento;
    resultado.Mensagem = "O servidor de NF-e respondeu sem o evento de cancelamento: nada foi desfeito.";
    return resultado;
  }
  // Runs before the receipt and outside the try below: a database error reaches the caller, while
  // a printing error cannot bring the sale back and ends up in FalhaImpressao.
  DesfazerVenda(cupom);
  resultado.Resultado = TResultadoCancelamento::Cancelado;
  // The receipt: the NFC-e marked cancelled, its totalisers as additional text.
  try {
    // Here the additional text is replaced, unlike the send, which appends to it.
    CarregarNFCe(r.Xml, true);
    if (FiscNFe1.NotasFiscais().Count() > 0)
      FiscNFe1.NotasFiscais().Items(0).NFe().InfAdic.infCpl = TextoEncerrantes(cupom);
    // Events from an earlier cancellation are dropped first, so that they are not printed with
    // this one.
    FiscNFe1.EventoNFe().Evento.Clear();
    FiscNFe1.EventoNFe().LerXMLFromString(r.XmlCancelamento);
    FiscNFe1.DANFE(&FiscECF1);
    FiscNFe1.ImprimirEvento();
    Registrar("- Impressão Final");
  } catch (const std::exception& e) {
    resultado.FalhaImpressao = e.what();
  }
  return resultado;
}

// Undoes the coupon's traces in one transaction: fuelling records, coupon, items, tenders,
// instalments and the linked order. Commit is the last database step, so an exception on the way
// leaves before it and no part is committed alone.
void TPedidosNFCe::DesfazerVenda(const TCupomNFCe& cupom) {
  db::TConnection& c = dm_.Conexao;
  const db::TParamValues chave = Chave(cupom);
  db::TTransaction transacao(c);

  db::TQuery itens(c, "qryItensCupom");
  itens.SetSQL(std::string("SELECT ITEM, SEQ_ABAST, AFERICAO FROM CF_CUPOM_ITEM") + kDoCupom + " ORDER BY ITEM");
  itens.ParamByName("COO").SetAsInteger(cupom.COO);
  itens.ParamByName("SERIAL").SetAsString(cupom.SERIAL);
  itens.Open();
  Registrar("- Selecionando Itens");
  // The numbers are gathered first and the updates run once the query is closed, so no statement
  // runs while the item list is being read.
  std::vector<long long> abastecimentos;
  for (; !itens.Eof(); itens.Next()) {
    // Items with no fuelling record have nothing to release, and those with AFERICAO 'S' keep
    // their link.
    if (itens.FieldByName("SEQ_ABAST").IsNull() || Texto(itens.FieldByName("AFERICAO").Value()) == "S") continue;
    abastecimentos.push_back(itens.FieldByName("SEQ_ABAST").AsInteger());
  }
  itens.Close();
  for (long long id : abastecimentos) {
    Registrar("- Voltando abastecimento antes");
    // Takes the coupon off the fuelling record and sets its mark back to '0'.
    c.ExecSQL("UPDATE BICOSABAST SET CUPOM = NULL, CUPOM_SN = '0' WHERE ID = :ID", {{"ID", id}});
    Registrar("- Voltando abastecimento Depois");
  }

  Registrar("- Cancelando cupom antes");
  c.ExecSQL(std::string("UPDATE CF_CUPOM SET CANCELADO = 'S'") + kDoCupom, chave);
  Registrar("- Cancelando cupom Depois");
  Registrar("- Selecionado itens");
  // Touches only items whose mark is null or 'N'; the others keep what they have.
  c.ExecSQL(std::string("UPDATE CF_CUPOM_ITEM SET CANCELADO = 'S'") + kDoCupom + " AND COALESCE(CANCELADO, 'N') = 'N'",
            chave);
  Registrar("- Depois cancelando itens");
  c.ExecSQL(std::string("UPDATE CF_CUPOM_FPG SET CANCELADO = 'S'") + kDoCupom, chave);
  Registrar("- Depois cancelando forma pag");

  // Instalments of the sale: one nobody paid goes; one with a payment stays
  // with its payments, and what it still owed is settled.
  db::TQuery duplicatas(c, "qryValesCupom");
  duplicatas.SetSQL(
      "SELECT D.HANDLE, D.SALDO, (SELECT COUNT(*) FROM TNOTADUPLICATA_REC R WHERE R.HANDLE = D.HANDLE) AS PAGAMENTOS, "
      "D.DATA_PAG_ULT FROM TNOTADUPLICATA D WHERE D.N_CUPOM = :COO AND D.SERIAL = :SERIAL ORDER BY D.HANDLE");
  duplicatas.ParamByName("COO").SetAsInteger(cupom.COO);
  duplicatas.ParamByName("SERIAL").SetAsString(cupom.SERIAL);
  // Without payments and with no last payment date, an instalment is deleted. With one payment and
  // a balance of 50.00 it is settled; with a payment and a balance of 0 it goes in neither list
  // and stays as it is.
  std::vector<long long> apagar, quitar;
  for (duplicatas.Open(); !duplicatas.Eof(); duplicatas.Next()) {
    // Either sign is enough: a payment row or a last payment date.
    const bool paga = duplicatas.FieldByName("PAGAMENTOS").AsInteger() > 0 ||
                      !duplicatas.FieldByName("DATA_PAG_ULT").IsNull();
    const long long handle = duplicatas.FieldByName("HANDLE").AsInteger();
    if (!paga)
      apagar.push_back(handle);
    else if (duplicatas.FieldByName("SALDO").AsFloat() > 0)
      quitar.push_back(handle);
  }
  duplicatas.Close();
  // Called before sqlDataHojedata is read for the settlement date below.
  dm_.LerDataHoje();
  for (long long handle : apagar) {
    c.ExecSQL("DELETE FROM TNOTADUPLICATA WHERE HANDLE = :HANDLE", {{"HANDLE", handle}});
    // Each changed instalment is also registered for replication inside the transaction, with "D"
    // after a delete here and "I" after the update below.
    cashier::RegistrarReplicacao(dm_, std::to_string(handle), "D", "TNOTADUPLICATA", "HANDLE");
  }
  for (long long handle : quitar) {
    c.ExecSQL("UPDATE TNOTADUPLICATA SET SALDO = 0, DATA_DISPENSA = :HOJE WHERE HANDLE = :HANDLE",
              {{"HOJE", dm_.sqlDataHojedata().Value()}, {"HANDLE", handle}});
    cashier::RegistrarReplicacao(dm_, std::to_string(handle), "I", "TNOTADUPLICATA", "HANDLE");
  }
  Registrar("- Depois cancelando Vales");

  db::TQuery pedido(c, "qryPedidoCupom");
  pedido.SetSQL(std::string("SELECT ID, TIPO_PEDIDO FROM QX_PEDIDO") + kDoCupom + " ORDER BY ID");
  pedido.ParamByName("COO").SetAsInteger(cupom.COO);
  pedido.ParamByName("SERIAL").SetAsString(cupom.SERIAL);
  pedido.Open();
  Registrar("- Selecionado pedido");
  // A sale without an order skips this part; if several orders carry the coupon, the one with the
  // lowest ID is taken.
  if (!pedido.Eof()) {
    // The values are taken before the query is closed and then serve both statements below.
    const db::TParamValues doPedido = {{"ID", pedido.FieldByName("ID").Value()},
                                       {"TIPO", pedido.FieldByName("TIPO_PEDIDO").Value()}};
    pedido.Close();
    // Clears the payment date, issue date and coupon key, so the order no longer points to the
    // cancelled coupon; its tenders are deleted next.
    c.ExecSQL("UPDATE QX_PEDIDO SET DATA_PAG = NULL, DATA_EMISSAO = NULL, COO = NULL, SERIAL = NULL "
              "WHERE ID = :ID AND TIPO_PEDIDO = :TIPO",
              doPedido);
    Registrar("- Cancelando pedido depois");
    c.ExecSQL("DELETE FROM QX_PEDIDO_FPG WHERE ID = :ID AND TIPO_PEDIDO = :TIPO", doPedido);
    Registrar("- Excluindo forma pag pedido");
  }
  transacao.Commit();
  Registrar("- Fim dos updates");
}

// Sums the approximate taxes of the loaded note and returns them as text; on the way it also
// stores both totals on the three receipt objects. With no note loaded the totals are zero and the
// text is still produced.
std::string TPedidosNFCe::GerarTextoTributos() {
  double federal = 0, estadual = 0;
  db::TClientDataSet& ibpt = cad_.tmpCadastro;
  nfe::TNotasFiscais& notas = FiscNFe1.NotasFiscais();
  if (notas.Count() > 0) {
    const nfe::TNFe& n = notas.Items(0).NFe();
    for (int i = 0; i < n.Det.Count(); ++i) {
      const nfe::TProd& p = n.Det.Items(i).Prod;
      db::TLocateOptions opcoes;
      opcoes.CaseInsensitive = true;
      // Needs tmpCadastro to be open on the rates by NCM. If it is closed, or the code is not
      // found, the item adds nothing to either sum.
      if (!ibpt.Active() || !ibpt.Locate("NCM", {rtl::Variant(rtl::Trim(p.NCM))}, opcoes)) continue;
      // A product value of 100.00 with 10.00 discount and 5.00 other costs gives a base of 95.00;
      // rates of 10 and 18 percent then add 9.50 federal and 17.10 state tax.
      const double base = (p.vProd - p.vDesc + p.vOutro).ToDouble();
      federal += base * ibpt.FieldByName("AliqFederal").AsFloat() / 100;
      estadual += base * ibpt.FieldByName("AliqEstadual").AsFloat() / 100;
    }
  }
  // Converted to currency once, after the sum, so single items are not rounded.
  const rtl::Currency fed = rtl::Currency::FromDouble(federal), est = rtl::Currency::FromDouble(estadual);
  for (danfe::TFiscDFeDANFeReport* d : {static_cast<danfe::TFiscDFeDANFeReport*>(&FiscECF1),
                                        static_cast<danfe::TFiscDFeDANFeReport*>(&FiscNFCE),
                                        static_cast<danfe::TFiscDFeDANFeReport*>(&FiscNFCEGeneric)}) {
    d->vTribFed = fed;
    d->vTribEst = est;
  }
  const auto f = [](rtl::Currency v) { return rtl::FormatFloat("###,###,##0.00", v.ToDouble()); };
  return "Trib aprox R$ " + f(fed) + " Federal, R$ " + f(est) + " Estadual";
}

// Builds one text line per item that has a fuelling record, with nozzle, opening and closing
// readings and quantity; the lines are joined by line breaks, and without such items the result is
// empty.
std::string TPedidosNFCe::TextoEncerrantes(const TCupomNFCe& cupom) {
  db::TQuery q(dm_.RESTDataBase, "qryEncerrantes");
  q.SetSQL(std::string("SELECT BICO, EI, EF, QTD, CANCELADO, SEQ_ABAST FROM CF_CUPOM_ITEM") + kDoCupom +
           " ORDER BY ITEM");
  q.ParamByName("COO").SetAsInteger(cupom.COO);
  q.ParamByName("SERIAL").SetAsString(cupom.SERIAL);
  // Removes the dots and brings the text to ten characters with zeros. With a dot for thousands
  // and a comma for decimals, 1234.5 turns into "1.234,500" and then "1234,500" before it is
  // filled up.
  const auto numero = [](double v) {
    return core::TExec::AjustaEsquerda(rtl::ReplaceAll(rtl::FormatFloat("###,###,###0.000", v), ".", ""), 10, '0');
  };
  std::vector<std::string> linhas;
  // The limit of four counts lines produced, so skipped items do not use it up.
  for (q.Open(); !q.Eof() && linhas.size() < 4; q.Next()) {
    const std::string cancelado = Texto(q.FieldByName("CANCELADO").Value());
    if ((cancelado.empty() ? "N" : cancelado) != "N" || q.FieldByName("SEQ_ABAST").IsNull()) continue;
    // The nozzle's three-digit number from its second digit.
    const std::string bico = core::TExec::AjustaEsquerda(Texto(q.FieldByName("BICO").Value()), 3, '0').substr(1, 2);
    linhas.push_back("#CF:B" + bico + " EI" + numero(q.FieldByName("EI").AsFloat()) + " EF" +
                     numero(q.FieldByName("EF").AsFloat()) + " V" + numero(q.FieldByName("QTD").AsFloat()));
  }
  return rtl::Join(linhas, "\r\n");
}

}  // namespace invoicing::nfce
