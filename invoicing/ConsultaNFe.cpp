/*
 * Builds the note list's statement from the filters, with user values bound as parameters, and
 * derives from a note's flags which actions are open. A search by handle skips the other filters.
 * The texts for a disabled send rest on the same action rules, so message and button agree.
 */
#include "invoicing/ConsultaNFe.h"

#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace invoicing {

namespace {

// The closing 1 = 1 lets each filter be appended as " AND ...". The left join keeps notes without
// a customer, and MIN reduces the items' CFOPs to one value per note.
constexpr const char* kBase =
    "SELECT TNOTA.*, CLIENTES.RAZAOSOCIAL AS razaosocial, CLIENTES.CPF_CNPJ AS CPF_CNPJ, CLIENTES.IE AS IE, "
    "CLIENTES.UF AS uf, "
    "CLIENTES.CIDADE AS cidade, CLIENTES.CODMUN AS CODMUN, "
    "(SELECT MIN(I.CCFOP) FROM TNOTAITEM I WHERE I.TNOTA = TNOTA.HANDLE) AS CFOP "
    "FROM TNOTA LEFT JOIN CLIENTES ON TNOTA.FK_CLIENTE = CLIENTES.ID WHERE 1 = 1";

// A protocol kept as a denial: by its status, or by the reply text of notes
// stored before the status was kept.
constexpr const char* kFiltroDenegada = "(TNOTA.CSTAT IN (110, 301, 302, 303) OR TNOTA.MSG_RETORNO LIKE '%Denegado%')";

std::string CondicaoSituacao(TSituacaoFiltro s) {
  switch (s) {
    case TSituacaoFiltro::Aguardando:
      return " AND (TNOTA.CPROTOCOLO IS NULL OR (TNOTA.CPROTOCOLO = '' AND TNOTA.MSG_RETORNO NOT LIKE '%Denegado%'))";
    case TSituacaoFiltro::Autorizado:
      return " AND TNOTA.CPROTOCOLO <> '' AND (TNOTA.CPROTCANCELAMENTO IS NULL OR TNOTA.CPROTCANCELAMENTO = '')";
    case TSituacaoFiltro::Cancelado: return " AND TNOTA.CPROTCANCELAMENTO <> ''";
    case TSituacaoFiltro::Garantia: return " AND TNOTA.DTGARANTIA_ENVIO IS NOT NULL AND TNOTA.DTGARANTIA_DEV IS NULL";
    case TSituacaoFiltro::Denegada: return std::string(" AND ") + kFiltroDenegada;
    case TSituacaoFiltro::Todos: break;
  }
  return {};
}

// The list's note totals as money.
void AbrirLista(db::TQuery& lista) {
  lista.Open();
  if (db::TField* total = lista.FindField("NTVNF")) total->DisplayFormat = "###,###,##0.00";
}

}  // namespace

void PesquisarNFe(db::TQuery& lista, const TFiltroNFe& f) {
  std::string sql = kBase;
  db::TParamValues params;
  if (f.Handle) {
    lista.Close();
    lista.SetSQL(sql + " AND TNOTA.HANDLE = :HANDLE");
    lista.ParamByName("HANDLE").SetValue(*f.Handle);
    AbrirLista(lista);
    return;
  }
  // From 5 March to 5 March the bounds are 5 March 00:00 and 6 March 00:00, the latter excluded,
  // so a note issued at 23:59:59 is found. With only one date there is no date condition.
  if (f.dt1 && f.dt2) {
    // Emission carries the time of day: the last day counts up to its end.
    sql += " AND TNOTA.DDATAEMIT >= :D1 AND TNOTA.DDATAEMIT < :D2";
    params.emplace_back("D1", f.dt1->DateOnly());
    params.emplace_back("D2", f.dt2->DateOnly().IncDay(1));
  }
  const std::string texto = rtl::Trim(f.txtPesquisa);
  // Typing "12a" gives an empty list instead of dropping the condition and showing all notes.
  if (!f.PorChave && !texto.empty()) {
    long long numero = 0;
    if (rtl::TryStrToInt(texto, numero)) {
      sql += " AND TNOTA.NUMERONF = :NUMERO";
      params.emplace_back("NUMERO", numero);
    } else {
      sql += " AND 1 = 0";  // no note has a number that is no number
    }
  }
  sql += CondicaoSituacao(f.Situacao);
  if (f.Cliente) {
    sql += " AND TNOTA.FK_CLIENTE = :CLIENTE";
    params.emplace_back("CLIENTE", *f.Cliente);
  }
  if (f.TipoNota != TTipoNotaFiltro::Todos) {
    sql += " AND TNOTA.CTIPONFE = :TIPO";
    params.emplace_back("TIPO", f.TipoNota == TTipoNotaFiltro::Saida ? "1" : "2");
  }
  if (f.PorChave && !texto.empty()) {
    sql += " AND TNOTA.CCHAVENFE = :CHAVE";
    params.emplace_back("CHAVE", texto);
  }
  // The statement is set before the values, since the parameters belong to it; the names collected
  // above must match its placeholders.
  lista.Close();
  lista.SetSQL(sql);
  for (const auto& [nome, valor] : params) lista.ParamByName(nome).SetValue(valor);
  AbrirLista(lista);
}

// An online note with key, number and protocol, neither cancelled nor denied, gets all actions
// except Enviar, RefazerVisivel and ComprovanteCanc. Once it is cancelled, Cancelar and Boleto go
// off and the latter two come on.
TEstadoAcoesNFe EstadoAcoesNFe(const TNotaAcoes& n) {
  TEstadoAcoesNFe e{};
  e.Enviar = !n.Protocolo && n.ServicoOnline;
  e.RefazerVisivel = n.Chave && n.Cancelada;
  e.Cancelar = n.Chave && n.Protocolo && !n.Cancelada && !n.Denegada && n.ServicoOnline;
  e.Danfe = n.Chave;
  e.Email = n.Chave;
  e.Boleto = n.Chave && !n.Cancelada;
  e.Recuperar = n.Chave && n.Numero && n.ServicoOnline;
  e.Consultar = n.Chave && n.ServicoOnline;
  e.ComprovanteCanc = n.Chave && n.Protocolo && n.Cancelada;
  return e;
}

std::string MotivoSemEnvio(const TNotaAcoes& n, const std::string& motivoSemServico) {
  if (EstadoAcoesNFe(n).Enviar) return {};
  // An authorised, denied or cancelled note has its situation on the page:
  // nothing was meant to be sent, so nothing is said.
  if (n.Protocolo) return {};
  // Sending needs no protocol and a running service; with the protocol ruled out above, only the
  // service can be the cause.
  return ServicoIndisponivel("Envio", motivoSemServico);
}

// A full stop is added to the given reason, so it is passed without one.
std::string ServicoIndisponivel(const std::string& acao, const std::string& motivoSemServico) {
  return acao + " indisponível: " +
         (motivoSemServico.empty()
              ? std::string("o serviço da NF-e não foi confirmado nesta estação. Veja \"Status NF-e\" na tela "
                            "principal (certificado e ambiente em Configurações → Empresa).")
              : motivoSemServico + ".");
}

}  // namespace invoicing
