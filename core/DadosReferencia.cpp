#include "core/DadosReferencia.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "platform/db/Connection.h"
#include "platform/db/Insert.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

namespace core {

namespace {

constexpr const char* kCadastros = "CADASTROS";
constexpr const char* kVersaoCadastros = "1";

// Where a code table lives in the database.
struct TDestino {
  const char* Tabela;
  const char* Codigo;     // key column
  const char* Vinculo;    // second key column (the NCM of a CEST), or nullptr
  const char* Descricao;  // the column the official text goes to
  bool CodigoNumero;      // TCFOP keeps its code as an integer
  bool Ativo;             // TCFOP: a new code is written active (BATIVO 1)
};

constexpr TDestino kTabelaNcm{"COD_NCM", "NCM", nullptr, "DESCRICAO", false, false};
constexpr TDestino kTabelaCest{"COD_CEST", "CEST", "NCM", "DESCRICAO", false, false};
constexpr TDestino kTabelaCfop{"TCFOP", "CFOP", nullptr, "CDESCRICAO", true, true};
constexpr TDestino kTabelaAnp{"COD_ANP", "COD", nullptr, "PRODUTO", false, false};

// The CEST links of the program's first short code list that named the
// wrong products (the official rows of both codes replace them).
constexpr TCodigoOficial kCestsRetirados[] = {
    {"0600200", "ÁLCOOL ETÍLICO HIDRATADO COMBUSTÍVEL", "22071090"},
    {"0600600", "GASOLINA AUTOMOTIVA C COMUM", "27101259"},
};

// The first registry rows of a new installation: what a station and a shop
// sell in, get paid with (a form for each payment means of the NF-e and for
// each tender of the order desk), and the usual card brands with no fee.
struct TUnidade {
  const char* Unidade;
  const char* Descricao;
};
constexpr TUnidade kUnidades[] = {
    {"UN", "UNIDADE"},  {"LT", "LITRO"},    {"KG", "QUILOGRAMA"},    {"G", "GRAMA"},
    {"ML", "MILILITRO"}, {"M", "METRO"},     {"M2", "METRO QUADRADO"}, {"M3", "METRO CÚBICO"},
    {"CX", "CAIXA"},    {"PC", "PEÇA"},     {"PCT", "PACOTE"},       {"FD", "FARDO"},
    {"DZ", "DÚZIA"},    {"PAR", "PAR"},     {"KIT", "KIT"},          {"GL", "GALÃO"},
    {"FR", "FRASCO"},   {"SC", "SACO"},     {"RL", "ROLO"},          {"TON", "TONELADA"},
};
constexpr const char* kFormasPagamento[] = {
    "DINHEIRO", "CHEQUE", "CARTÃO DE CRÉDITO", "CARTÃO DE DÉBITO", "VALE", "NOTA CREDITO", "PIX", "BOLETO", "OUTROS",
};
// The cash drawer's account (the first, id 1: deposited cheques leave it) and
// the forms received into it, so that cash and cheques reach the cash book
// from the first day; cards, Pix and boletos go to a bank account the user
// adds. The second (id 2) is the station's cash of the shift worksheet, whose
// entries and exits the shift's result counts.
constexpr const char* kContaCaixa = "CAIXA";
constexpr const char* kContaCaixaPosto = "CAIXA POSTO";
constexpr const char* kFormasDoCaixa[] = {"DINHEIRO", "CHEQUE"};
struct TBandeira {
  int Id;
  const char* Descricao;
  int Prazo;  // days to the card receivable's due date
};
constexpr TBandeira kBandeiras[] = {
    {1, "VISA CRÉDITO", 30},       {2, "VISA DÉBITO", 1},  {3, "MASTERCARD CRÉDITO", 30},
    {4, "MASTERCARD DÉBITO", 1},   {5, "ELO CRÉDITO", 30}, {6, "ELO DÉBITO", 1},
    {7, "HIPERCARD CRÉDITO", 30},  {8, "AMERICAN EXPRESS CRÉDITO", 30},
};

struct TParTabela {
  const TTabelaOficial& Tabela;
  const TDestino& Destino;
};

std::vector<TParTabela> Pares(const TTabelasOficiais& t) {
  return {{t.Ncm, kTabelaNcm}, {t.Cest, kTabelaCest}, {t.Cfop, kTabelaCfop}, {t.Anp, kTabelaAnp}};
}

std::string Chave(const std::string& codigo, const std::string& vinculo) { return codigo + '\t' + vinculo; }

template <class TTabela>
bool Desatualizada(const std::map<std::string, std::string>& versoes, const TTabela& tabela) {
  const auto v = versoes.find(tabela.Nome);
  return v == versoes.end() || v->second < tabela.Data;
}

rtl::Variant Codigo(const TDestino& d, const char* codigo) {
  if (d.CodigoNumero) return std::stoll(codigo);
  return codigo;
}

// Code (and link) -> description of the rows the table holds.
std::unordered_map<std::string, std::string> Existentes(db::TConnection& conexao, const TDestino& d) {
  db::TQuery q(conexao);
  q.SetSQL(std::string("SELECT ") + d.Codigo + (d.Vinculo ? std::string(", ") + d.Vinculo : "") + ", " +
           d.Descricao + " FROM " + d.Tabela);
  q.Open();
  std::unordered_map<std::string, std::string> out;
  for (q.First(); !q.Eof(); q.Next()) {
    if (q.Fields(0).IsNull()) continue;
    out.emplace(Chave(q.Fields(0).AsString(), d.Vinculo ? q.Fields(1).AsString() : ""),
                q.FieldByName(d.Descricao).AsString());
  }
  return out;
}

void RetirarCestsErrados(db::TConnection& conexao) {
  for (const TCodigoOficial& c : kCestsRetirados)
    conexao.ExecSQL("DELETE FROM COD_CEST WHERE CEST = :CEST AND NCM = :NCM AND DESCRICAO = :DESCRICAO",
                    {{"CEST", c.Codigo}, {"NCM", c.Ncm}, {"DESCRICAO", c.Descricao}});
}

TAtualizacaoReferencia::TTabela Mesclar(db::TConnection& conexao, const TTabelaOficial& tabela,
                                        const TDestino& d) {
  TAtualizacaoReferencia::TTabela resultado{tabela.Nome, tabela.Data};
  if (&d == &kTabelaCest) RetirarCestsErrados(conexao);
  const auto existentes = Existentes(conexao, d);

  std::vector<std::string> colunas{d.Codigo, d.Descricao};
  if (d.Vinculo) colunas.emplace_back(d.Vinculo);
  if (d.Ativo) colunas.emplace_back("BATIVO");
  std::vector<std::vector<rtl::Variant>> novos;

  db::TQuery alteracao(conexao);
  alteracao.SetSQL(std::string("UPDATE ") + d.Tabela + " SET " + d.Descricao + " = :DESCRICAO WHERE " + d.Codigo +
                   " = :CODIGO" + (d.Vinculo ? std::string(" AND ") + d.Vinculo + " = :VINCULO" : ""));
  alteracao.Prepare();

  for (const TCodigoOficial& c : tabela.Codigos) {
    const auto atual = existentes.find(Chave(Codigo(d, c.Codigo).AsString(), d.Vinculo ? c.Ncm : ""));
    if (atual == existentes.end()) {
      std::vector<rtl::Variant> linha{Codigo(d, c.Codigo), c.Descricao};
      if (d.Vinculo) linha.emplace_back(c.Ncm);
      if (d.Ativo) linha.emplace_back(1);
      novos.push_back(std::move(linha));
    } else if (atual->second != c.Descricao) {
      alteracao.ParamByName("DESCRICAO").SetAsString(c.Descricao);
      alteracao.ParamByName("CODIGO").SetValue(Codigo(d, c.Codigo));
      if (d.Vinculo) alteracao.ParamByName("VINCULO").SetAsString(c.Ncm);
      alteracao.ExecSQL();
      ++resultado.Alterados;
    }
  }
  db::InsertRows(conexao, d.Tabela, colunas, novos);
  resultado.Incluidos = static_cast<int>(novos.size());
  return resultado;
}

bool Vazia(db::TConnection& conexao, const std::string& tabela) {
  return conexao.ExecScalar("SELECT COUNT(*) FROM " + tabela).AsInteger() == 0;
}

void SemearCadastros(db::TConnection& conexao) {
  if (Vazia(conexao, "UNIDADES")) {
    std::vector<std::vector<rtl::Variant>> linhas;
    for (const TUnidade& u : kUnidades) linhas.push_back({u.Unidade, u.Descricao});
    db::InsertRows(conexao, "UNIDADES", {"UNIDADE", "DESCRICAO"}, linhas);
  }
  rtl::Variant caixa;  // the account seeded now, if any
  if (Vazia(conexao, "CONTAS")) {
    db::InsertRows(conexao, "CONTAS", {"DESCRICAO"}, {{kContaCaixa}, {kContaCaixaPosto}});
    caixa = conexao.ExecScalar("SELECT MIN(ID) FROM CONTAS");
  }
  if (Vazia(conexao, "TIPOS_PAG")) {
    std::vector<std::vector<rtl::Variant>> linhas;
    for (const char* f : kFormasPagamento) {
      const bool doCaixa = std::find_if(std::begin(kFormasDoCaixa), std::end(kFormasDoCaixa), [f](const char* c) {
                             return std::string_view(c) == f;
                           }) != std::end(kFormasDoCaixa);
      linhas.push_back({f, doCaixa ? caixa : rtl::Variant()});
    }
    db::InsertRows(conexao, "TIPOS_PAG", {"DESCRICAO", "ID_CONTA"}, linhas);
  }
  if (Vazia(conexao, "CF_BANDEIRA")) {
    std::vector<std::vector<rtl::Variant>> linhas;
    for (const TBandeira& b : kBandeiras) linhas.push_back({b.Id, b.Descricao, b.Prazo, 0.0});
    db::InsertRows(conexao, "CF_BANDEIRA", {"ID", "DESCRICAO", "PRAZO", "TAXA"}, linhas);
  }
}

rtl::TDateTime Vigencia(const TMonofasicoOficial& m) {
  rtl::TDateTime d;
  if (!rtl::TDateTime::TryParseIso(m.Vigencia, d)) throw std::invalid_argument(std::string("vigência inválida: ") + m.Vigencia);
  return d;
}

// The single-phase fuels: a code the database lacks is inserted; a code it
// holds takes the official row only when that row applies from a later day
// than the stored one, so that an amount the accountant corrected or added
// for the same or a later start stays.
TAtualizacaoReferencia::TTabela MesclarMonofasico(db::TConnection& conexao, const TTabelaMonofasica& tabela) {
  TAtualizacaoReferencia::TTabela resultado{tabela.Nome, tabela.Data};
  std::unordered_map<std::string, rtl::Variant> existentes;  // code -> VIGENCIA_INICIO
  db::TQuery q(conexao);
  q.SetSQL("SELECT COD, VIGENCIA_INICIO FROM COD_ANP_MONO");
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) existentes.emplace(q.Fields(0).AsString(), q.Fields(1).Value());

  const std::vector<std::string> colunas{"COD", "PRODUTO", "ICMS", "UNIDADE", "VIGENCIA_INICIO", "NORMA"};
  std::vector<std::vector<rtl::Variant>> novos;
  db::TQuery alteracao(conexao);
  alteracao.SetSQL("UPDATE COD_ANP_MONO SET PRODUTO = :PRODUTO, ICMS = :ICMS, UNIDADE = :UNIDADE, "
                   "VIGENCIA_INICIO = :VIGENCIA_INICIO, NORMA = :NORMA WHERE COD = :COD");
  alteracao.Prepare();
  for (const TMonofasicoOficial& m : tabela.Codigos) {
    const rtl::TDateTime vigencia = Vigencia(m);
    const auto atual = existentes.find(m.Codigo);
    if (atual == existentes.end()) {
      novos.push_back({m.Codigo, m.Descricao, m.Icms, m.Unidade, vigencia, m.Norma});
    } else if (atual->second.IsNull() || atual->second.AsDateTime().DateOnly() < vigencia.DateOnly()) {
      alteracao.ParamByName("PRODUTO").SetAsString(m.Descricao);
      alteracao.ParamByName("ICMS").SetAsFloat(m.Icms);
      alteracao.ParamByName("UNIDADE").SetAsString(m.Unidade);
      alteracao.ParamByName("VIGENCIA_INICIO").SetAsDate(vigencia);
      alteracao.ParamByName("NORMA").SetAsString(m.Norma);
      alteracao.ParamByName("COD").SetAsString(m.Codigo);
      alteracao.ExecSQL();
      ++resultado.Alterados;
    }
  }
  db::InsertRows(conexao, "COD_ANP_MONO", colunas, novos);
  resultado.Incluidos = static_cast<int>(novos.size());
  return resultado;
}

void GravarVersao(db::TConnection& conexao, const std::string& dados, const std::string& versao, int codigos) {
  const rtl::Variant agora = conexao.ExecScalar("SELECT " + conexao.SQLDialect().CurrentTimestamp());
  conexao.ExecSQL(conexao.SQLDialect().Upsert("DADOS_REFERENCIA", {"DADOS", "VERSAO", "CODIGOS", "CARREGADO_EM"},
                                              {"DADOS"}),
                  {{"DADOS", dados},
                   {"VERSAO", versao},
                   {"CODIGOS", codigos},
                   {"CARREGADO_EM", agora}});
}

std::string DataBrasileira(const std::string& iso) {
  return iso.size() == 10 ? iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4) : iso;
}

}  // namespace

std::map<std::string, std::string> VersoesReferencia(db::TConnection& conexao) {
  db::TQuery q(conexao);
  q.SetSQL("SELECT DADOS, VERSAO FROM DADOS_REFERENCIA");
  q.Open();
  std::map<std::string, std::string> out;
  for (q.First(); !q.Eof(); q.Next()) out[q.FieldByName("DADOS").AsString()] = q.FieldByName("VERSAO").AsString();
  return out;
}

bool ReferenciaDesatualizada(db::TConnection& conexao, const TTabelasOficiais& tabelas) {
  const auto versoes = VersoesReferencia(conexao);
  if (!versoes.contains(kCadastros)) return true;
  for (const TParTabela& p : Pares(tabelas))
    if (Desatualizada(versoes, p.Tabela)) return true;
  return Desatualizada(versoes, tabelas.AnpMono);
}

TAtualizacaoReferencia AtualizarDadosReferencia(db::TConnection& conexao, const TTabelasOficiais& tabelas) {
  TAtualizacaoReferencia resultado;
  db::TTransaction transacao(conexao);
  const auto versoes = VersoesReferencia(conexao);
  for (const TParTabela& p : Pares(tabelas)) {
    if (!Desatualizada(versoes, p.Tabela)) continue;
    resultado.Tabelas.push_back(Mesclar(conexao, p.Tabela, p.Destino));
    GravarVersao(conexao, p.Tabela.Nome, p.Tabela.Data, static_cast<int>(p.Tabela.Codigos.size()));
  }
  if (Desatualizada(versoes, tabelas.AnpMono)) {
    resultado.Tabelas.push_back(MesclarMonofasico(conexao, tabelas.AnpMono));
    GravarVersao(conexao, tabelas.AnpMono.Nome, tabelas.AnpMono.Data, static_cast<int>(tabelas.AnpMono.Codigos.size()));
  }
  if (!versoes.contains(kCadastros)) {
    SemearCadastros(conexao);
    GravarVersao(conexao, kCadastros, kVersaoCadastros, 0);
    resultado.Cadastros = true;
  }
  transacao.Commit();
  return resultado;
}

std::string DescreverTabelas(const TTabelasOficiais& tabelas) {
  std::string out;
  for (const TParTabela& p : Pares(tabelas)) {
    std::set<std::string> codigos;
    for (const TCodigoOficial& c : p.Tabela.Codigos) codigos.insert(c.Codigo);
    out += (out.empty() ? "" : ", ") + std::string(p.Tabela.Nome) + " de " + DataBrasileira(p.Tabela.Data) + " (" +
           rtl::FormatFloat("###,###,##0", static_cast<double>(codigos.size())) +
           (codigos.size() == 1 ? " código)" : " códigos)");
  }
  const std::size_t mono = tabelas.AnpMono.Codigos.size();
  out += ", ANP monofásico de " + DataBrasileira(tabelas.AnpMono.Data) + " (" +
         rtl::FormatFloat("###,###,##0", static_cast<double>(mono)) + (mono == 1 ? " código)" : " códigos)");
  return out;
}

}  // namespace core
