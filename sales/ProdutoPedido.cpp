#include "sales/ProdutoPedido.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sales {

namespace {

constexpr std::size_t kTamanhoBarras = 13;

constexpr const char* kProduto =
    "SELECT P.*, NULL AS G_ID_GRADE, NULL AS G_DESCRICAO, NULL AS G_VALOR FROM PRODUTOS P "
    "WHERE COALESCE(P.INATIVO, 'N') <> 'S' AND ";
constexpr const char* kProdutoGrade =
    "SELECT P.*, G.ID_GRADE AS G_ID_GRADE, G.DESCRICAO AS G_DESCRICAO, G.VALOR AS G_VALOR "
    "FROM PRODUTOS P INNER JOIN PRODUTOS_GRADE G ON G.ID_PRODUTO = P.ID "
    "WHERE COALESCE(P.INATIVO, 'N') <> 'S' AND ";

bool NumeroInteiro(const std::string& texto, long long& numero) {
  return rtl::IsAllDigits(texto) && rtl::TryStrToInt(texto, numero);
}

// A text the indexes answer exactly: upper-casing changes neither it nor a
// value that contains it.
bool BuscaIndexavel(const std::string& texto) {
  return !texto.empty() && rtl::UpperCase(texto) == texto && rtl::LowerCase(texto) == texto;
}

// The condition of the active product of least id whose columns contain the
// text :T (":P" the pattern): the equal values through each column's index,
// the longer ones through the index on its length, the least id taken over
// those few rows (an aggregate over the table itself would walk it in id
// order). One statement, so a scanned code is one round trip. The length is
// written as a number, not bound: a server's plan kept for the statement
// then knows from the index's statistics how few values are longer, and is
// used instead of planning each look-up again.
std::string MenorIdQueContem(const std::vector<const char*>& colunas, std::size_t tamanho) {
  std::string ramos;
  for (const char* coluna : colunas) {
    const std::string c = std::string("Q.") + coluna;
    for (const std::string& condicao :
         {c + " = :T", "LENGTH(" + c + ") > " + std::to_string(tamanho) + " AND " + c + " LIKE :P" +
                               db::Dialect::LikeEscape})
      ramos += std::string(ramos.empty() ? "" : " UNION ALL ") + "SELECT Q.ID FROM PRODUTOS Q WHERE " + condicao +
               " AND COALESCE(Q.INATIVO, 'N') <> 'S'";
  }
  return "P.ID = (SELECT MIN(C.ID) FROM (" + ramos + ") C)";
}

// A text as a phrase of SQLite's trigram indexes: every character as typed.
std::string FraseDosTrigramas(const std::string& texto) {
  return "\"" + rtl::ReplaceAll(texto, "\"", "\"\"") + "\"";
}

// The characters from which SQLite's trigram indexes answer.
constexpr std::size_t kTrigrama = 3;

// The condition of the active product of least id whose bar code, or
// reference with `referencia`, contains the text (":T" the pattern, ":M"
// the phrase), through the trigram index of the codes, whose matches come
// in id order: the first that holds the text upper-cased is the one.
std::string PrimeiroPelosTrigramas(bool referencia) {
  return std::string("P.ID = (SELECT Q.ID FROM PRODUTOS_CODIGOS_TRIGRAMAS C CROSS JOIN PRODUTOS Q ON Q.ID = C.rowid "
                     "WHERE PRODUTOS_CODIGOS_TRIGRAMAS MATCH :M AND COALESCE(Q.INATIVO, 'N') <> 'S' AND ") +
         (referencia ? "(UPPER(Q.EAN) LIKE :T ESCAPE '\\' OR UPPER(Q.REFERENCIA) LIKE :T ESCAPE '\\')"
                     : "UPPER(Q.EAN) LIKE :T ESCAPE '\\'") +
         " ORDER BY C.rowid LIMIT 1)";
}

}  // namespace

int TipoDoProduto(const std::string& tipo) {
  long long numero = 0;
  return rtl::TryStrToInt(rtl::Trim(tipo), numero) ? static_cast<int>(numero) : kTipoPeca;
}

TProdutosPedido::TProdutosPedido(db::TCustomConnection& conexao) : conexao_(conexao) {}

TProdutosPedido::~TProdutosPedido() = default;

bool TProdutosPedido::Abrir(const std::string& sql, const db::TParamValues& parametros) {
  std::unique_ptr<db::TQuery>& consulta = consultas_[sql];
  if (!consulta) {
    consulta = std::make_unique<db::TQuery>(conexao_, "QryProduto");
    consulta->SetSQL(sql + " ORDER BY P.ID");
    consulta->Prepare();
  }
  qry_ = consulta.get();
  qry_->Close();
  for (const auto& [nome, valor] : parametros) qry_->ParamByName(nome).SetValue(valor);
  qry_->Open();
  return !qry_->IsEmpty();
}

TProdutoPedido TProdutosPedido::Atual(bool porBarras) const {
  const auto texto = [this](const char* campo) { return qry_->FieldByName(campo).AsString(); };
  const auto moeda = [this](const char* campo) { return qry_->FieldByName(campo).AsCurrency(); };
  const auto real = [this](const char* campo) { return qry_->FieldByName(campo).AsFloat(); };
  const auto inteiro = [this](const char* campo) { return qry_->FieldByName(campo).AsInteger(); };
  TProdutoPedido p;
  p.ID = inteiro("ID");
  p.EAN = texto("EAN");
  p.REFERENCIA = texto("REFERENCIA");
  p.DESCRICAO = texto("DESCRICAO");
  p.UNIDADE = texto("UNIDADE");
  p.TIPO = TipoDoProduto(texto("TIPO"));
  long long tipo = 0;
  p.TipoInformado = rtl::TryStrToInt(rtl::Trim(texto("TIPO")), tipo);
  p.VALOR_VENDA = moeda("VALOR_VENDA");
  p.VL_ATACADO = moeda("VL_ATACADO");
  p.VALOR_CUSTO = moeda("VALOR_CUSTO");
  p.ICMS_STB = texto("ICMS_STB");
  p.ICMS_ALIQ = real("ICMS_ALIQ");
  p.ISS_ALIQ = real("ISS_ALIQ");
  p.ESTOQUE = real("ESTOQUE");
  p.ESTOQUE_MIN = real("ESTOQUE_MIN");
  p.KM_GARANTIA = static_cast<int>(inteiro("KM_GARANTIA"));
  p.DT_GARANTIA = static_cast<int>(inteiro("DT_GARANTIA"));
  p.ID_VENDEDOR = inteiro("ID_VENDEDOR");
  p.PorBarras = porBarras;
  if (!qry_->FieldByName("G_ID_GRADE").IsNull()) {
    p.PorGrade = true;
    p.ID_GRADE = texto("G_ID_GRADE");
    p.DESC_GRADE = texto("G_DESCRICAO");
    p.VALOR_GRADE = moeda("G_VALOR");
  }
  return p;
}

std::optional<TProdutoPedido> TProdutosPedido::PorCodigo(const std::string& texto) {
  long long codigo = 0;
  if (!NumeroInteiro(texto, codigo)) return std::nullopt;
  if (AbrirPorId(codigo)) return Atual(false);
  return std::nullopt;
}

bool TProdutosPedido::AbrirQueContem(const std::string& texto, bool referencia) {
  const std::size_t tamanho = rtl::Utf8Length(texto);
  // A code as long as a bar code is answered by the indexes of the equal
  // and the longer codes, which are few; a shorter one is held by many
  // longer codes, which SQLite finds through their trigrams.
  if (conexao_.StatementConnection().Engine() == db::TEngine::SQLite && tamanho >= kTrigrama &&
      !(BuscaIndexavel(texto) && tamanho >= kTamanhoBarras))
    return Abrir(std::string(kProduto) + PrimeiroPelosTrigramas(referencia),
                 {{"M", (referencia ? "{EAN REFERENCIA} : " : "EAN : ") + FraseDosTrigramas(texto)},
                  {"T", db::Dialect::LikeContains(rtl::UpperCase(texto))}});
  if (!BuscaIndexavel(texto)) {
    const char* condicao =
        referencia ? "(UPPER(P.EAN) LIKE :T ESCAPE '\\' OR UPPER(P.REFERENCIA) LIKE :T ESCAPE '\\')"
                   : "UPPER(P.EAN) LIKE :T ESCAPE '\\'";
    return Abrir(std::string(kProduto) + condicao, {{"T", db::Dialect::LikeContains(rtl::UpperCase(texto))}});
  }
  const std::vector<const char*> colunas =
      referencia ? std::vector<const char*>{"EAN", "REFERENCIA"} : std::vector<const char*>{"EAN"};
  return Abrir(std::string(kProduto) + MenorIdQueContem(colunas, rtl::Utf8Length(texto)),
               {{"T", texto}, {"P", db::Dialect::LikeContains(texto)}});
}

bool TProdutosPedido::AbrirPorId(std::int64_t id) {
  return Abrir(std::string(kProduto) + "P.ID = :ID", {{"ID", id}});
}

std::optional<TProdutoPedido> TProdutosPedido::PorBarrasOuReferencia(const std::string& texto, bool referencia) {
  if (!AbrirQueContem(texto, referencia)) return std::nullopt;
  return Atual(!referencia || qry_->FieldByName("REFERENCIA").AsString().empty());
}

std::optional<TProdutoPedido> TProdutosPedido::Localizar(const std::string& texto, bool lista) {
  std::optional<TProdutoPedido> achado;
  try {
    if (rtl::Utf8Length(texto) < kTamanhoBarras) {
      achado = PorCodigo(texto);
      if (!achado) achado = PorBarrasOuReferencia(texto, false);
    } else {
      achado = PorBarrasOuReferencia(texto, !lista);
      if (!achado) {
        long long codigo = 0;
        if (!NumeroInteiro(texto, codigo)) return std::nullopt;
        achado = PorCodigo(texto);
      }
    }
  } catch (const db::EDatabaseError&) {
    return std::nullopt;
  }
  if (achado) return achado;
  if (lista && Abrir(std::string(kProdutoGrade) + "G.ID_GRADE = :T", {{"T", rtl::Trim(texto)}})) return Atual(false);
  return lista ? std::nullopt : LocalizarGrade(rtl::Trim(texto));
}

bool TProdutosPedido::CodigoDeProduto(const std::string& texto) {
  if (rtl::Utf8Length(texto) >= kTamanhoBarras) return false;
  try {
    return PorCodigo(texto).has_value();
  } catch (const db::EDatabaseError&) {
    return false;
  }
}

std::optional<TProdutoPedido> TProdutosPedido::LocalizarGrade(const std::string& texto) {
  for (const char* coluna : {"G.ID_GRADE", "G.GRADE_BARRAS"})
    if (Abrir(std::string(kProdutoGrade) + coluna + " = :T", {{"T", texto}})) return Atual(false);
  return std::nullopt;
}

namespace {

// The search reads the table PRODUTOS_PESQUISA (S): a row per product or
// variant with the composed name (NOME) and, upper-cased, the name and the
// reference it is compared by. A stage of the search (the text as a
// beginning, then anywhere) lists the rows whose name or reference matches,
// the first kLinhas by name. For the text as a beginning, each of the two
// halves, names and references, is read one of two ways: its few
// candidates through an index and then sorted, or, when it has more
// candidates than the limit, the rows in name order until a screenful
// matches (then they are many, and near). A text anywhere is read on
// SQLite through the trigram index, which gives its matches in name order.
constexpr const char* kColunasPesquisa =
    "SELECT P.ID, K.ID_GRADE, K.NOME AS nome,"
    " CASE WHEN G.VALOR > 0 THEN G.VALOR ELSE P.VALOR_VENDA END AS valor_venda,"
    " P.VL_ATACADO,"
    " CASE WHEN G.ID_GRADE IS NOT NULL THEN G.ESTOQUE ELSE P.ESTOQUE END AS estoque,"
    " CASE WHEN G.ID_GRADE IS NOT NULL THEN G.DEPOSITO ELSE P.QTD_DEPOSITO END AS qtd_deposito,"
    " P.INATIVO, P.LOCALIZACAO,"
    " CASE WHEN COALESCE(P.REFERENCIA, '') <> '' THEN P.REFERENCIA ELSE P.EAN END AS REFERENCIA"
    " FROM (";
constexpr const char* kJuncaoPesquisa =
    ") K INNER JOIN PRODUTOS P ON P.ID = K.ID_PRODUTO"
    " LEFT JOIN PRODUTOS_GRADE G ON G.ID_PRODUTO = K.ID_PRODUTO AND G.ID_GRADE = K.ID_GRADE"
    " ORDER BY K.NOME, K.ID_PRODUTO, K.ID_GRADE";
constexpr const char* kLinhasDaTabela = "SELECT S.ID_PRODUTO, S.ID_GRADE, S.NOME FROM PRODUTOS_PESQUISA S";
constexpr const char* kOrdemDaTabela = " ORDER BY S.NOME, S.ID_PRODUTO, S.ID_GRADE";

// One half of a stage (the names or the references): where its candidates
// are listed, the condition that reads them through their index, and the
// one read in name order. Without a list it is always read in name order.
struct TMetade {
  std::string Candidatos;
  std::string PeloIndice;
  std::string EmOrdem;
};

class TPesquisa {
public:
  TPesquisa(db::TQuery& consulta, const std::string& maiusculo, std::int64_t veiculo,
            const TProdutosPedido::TLimitesPesquisa& limites)
      : consulta_(consulta),
        conexao_(consulta.Connection().StatementConnection()),
        maiusculo_(maiusculo),
        tamanho_(rtl::Utf8Length(maiusculo)),
        veiculo_(veiculo),
        limites_(limites) {
    valores_ = {{"A", maiusculo},
                {"L", db::Dialect::LikeStartsWith(maiusculo)},
                {"P", db::Dialect::LikeContains(maiusculo)}};
    if (std::string fim = rtl::PrefixUpperBound(maiusculo); !fim.empty()) valores_["B"] = std::move(fim);
  }

  // The rows whose name or reference begins with the text; false when none.
  bool PeloInicio() {
    if (veiculo_ > 0) return Abrir({DoVeiculo(Comeca(kNome) + " OR " + Comeca(kReferencia))});
    if (maiusculo_.empty()) return Abrir({""});
    // A text of up to three characters is the whole key of an index on
    // the names' first characters, whose rows are already in name order.
    TMetade nomes = tamanho_ <= kIniciosIndexados ? TMetade{"", "", Bloco()} : Faixa(kNome, Bloco());
    return Abrir(Escolher({nomes, Faixa(kReferencia, Comeca(kReferencia))}));
  }

  // The rows whose name or reference holds the text anywhere.
  bool EmQualquerParte() {
    const std::string condicao = "(" + Contem(kNome) + " OR " + Contem(kReferencia) + ")";
    if (veiculo_ > 0) return Abrir({DoVeiculo(condicao)});
    // PostgreSQL's planner takes its trigram index for these by itself;
    // fewer characters than a trigram are read in name order.
    if (conexao_.Engine() != db::TEngine::SQLite || tamanho_ < kTrigrama) return Abrir({condicao});
    return AbrirLinhas(Trigramas(condicao));
  }

private:
  static constexpr const char* kNome = "NOME_MAIUSCULO";
  static constexpr const char* kReferencia = "REFERENCIA_MAIUSCULA";
  // The indexes of the names' first one, two and three characters.
  static constexpr std::size_t kIniciosIndexados = 3;

  static std::string Contem(const char* coluna) {
    return std::string("S.") + coluna + " LIKE :P" + db::Dialect::LikeEscape;
  }
  // The column begins with the text. On SQLite a comparison that no index
  // answers, so that the rows are read in name order; PostgreSQL's planner
  // reads how many values begin with a text from the column's statistics
  // only through LIKE, and then reads the rows in name order where they are
  // many (without it, it takes them for few, and sorts them all).
  std::string Comeca(const char* coluna) const {
    if (conexao_.Engine() != db::TEngine::SQLite)
      return std::string("S.") + coluna + " LIKE :L" + db::Dialect::LikeEscape;
    return Prefixo(coluna);
  }
  // The column's first characters are the text.
  std::string Prefixo(const char* coluna) const {
    return "SUBSTR(S." + std::string(coluna) + ", 1, " + std::to_string(tamanho_) + ") = :A";
  }
  // The names that begin with the text, in name order, through the index
  // on their first characters, which holds the upper-cased name for the
  // rest of the text (on PostgreSQL).
  std::string Bloco() {
    const std::size_t n = std::min(tamanho_, kIniciosIndexados);
    valores_["I"] = rtl::Utf8Left(maiusculo_, n);
    const std::string inicio = "SUBSTR(S.NOME_MAIUSCULO, 1, " + std::to_string(n) + ") = :I";
    return n == tamanho_ ? inicio : inicio + " AND " + Prefixo(kNome);
  }
  // The values of a column that begin with the text: a range of its index.
  TMetade Faixa(const char* coluna, std::string emOrdem) const {
    const std::string c = std::string("S.") + coluna;
    const std::string faixa = c + " >= :A" + (valores_.count("B") ? " AND " + c + " < :B" : "");
    return {"SELECT 1 FROM PRODUTOS_PESQUISA S WHERE " + faixa, faixa, std::move(emOrdem)};
  }
  // The rows that match `condicao` through SQLite's trigram index, whose
  // row numbers follow name order: the first matches of the rows in order
  // (a screenful, however many there are) and every match out of order.
  std::vector<std::string> Trigramas(const std::string& condicao) {
    valores_["M"] = FraseDosTrigramas(maiusculo_);
    const std::string casam =
        "SELECT S.ID_PRODUTO, S.ID_GRADE, S.NOME FROM PRODUTOS_PESQUISA_TRIGRAMAS T"
        " CROSS JOIN PRODUTOS_PESQUISA S ON S.ORDEM = T.rowid WHERE PRODUTOS_PESQUISA_TRIGRAMAS MATCH :M AND " +
        condicao;
    const std::string limite = conexao_.SQLDialect().Limit(limites_.Linhas);
    return {casam + " AND T.rowid >= 0 ORDER BY T.rowid" + limite, casam + " AND T.rowid < 0" + kOrdemDaTabela + limite};
  }
  std::string DoVeiculo(const std::string& condicao) {
    valores_["VEICULO"] = veiculo_;
    return "S.ID_PRODUTO IN (SELECT A.ID_PRODUTO FROM PRODUTOS_APLIC A WHERE A.ID_VEICULO = :VEICULO) AND (" +
           condicao + ")";
  }

  // The condition of each half: its candidates through their index when
  // they are fewer than the limit, else the rows in name order. The
  // candidates of both are counted in one statement.
  std::vector<std::string> Escolher(const std::vector<TMetade>& metades) {
    const std::int64_t limite = limites_.CandidatosDoInicio;
    std::string contagem;
    for (std::size_t i = 0; i < metades.size(); ++i)
      contagem += std::string(contagem.empty() ? "SELECT " : ", ") +
                  (metades[i].Candidatos.empty()
                       ? "NULL"
                       : "(SELECT COUNT(*) FROM (" + metades[i].Candidatos +
                             conexao_.SQLDialect().Limit(limite) + ") C" + std::to_string(i) + ")");
    db::TQuery contados(conexao_);
    contados.SetSQL(contagem);
    Valores(contados);
    contados.Open();
    std::vector<std::string> condicoes;
    for (std::size_t i = 0; i < metades.size(); ++i) {
      const db::TField& candidatos = contados.Fields(static_cast<int>(i));
      const bool poucos = !candidatos.IsNull() && candidatos.AsInteger() < limite;
      condicoes.push_back(poucos ? metades[i].PeloIndice : metades[i].EmOrdem);
    }
    return condicoes;
  }

  // The first rows by name of the halves' rows together.
  bool Abrir(const std::vector<std::string>& condicoes) {
    const std::string limite = conexao_.SQLDialect().Limit(limites_.Linhas);
    std::vector<std::string> linhas;
    for (const std::string& condicao : condicoes)
      linhas.push_back(kLinhasDaTabela + (condicao.empty() ? "" : " WHERE " + condicao) + kOrdemDaTabela + limite);
    return AbrirLinhas(linhas);
  }

  // The first rows by name of those the statements list (each the columns
  // ID_PRODUTO, ID_GRADE and NOME of search rows) together.
  bool AbrirLinhas(const std::vector<std::string>& selecoes) {
    std::string linhas;
    for (std::size_t i = 0; i < selecoes.size(); ++i)
      linhas += std::string(i ? " UNION " : "") + "SELECT * FROM (" + selecoes[i] + ") K" + std::to_string(i);
    consulta_.Close();
    consulta_.SetSQL(kColunasPesquisa + linhas + kJuncaoPesquisa + conexao_.SQLDialect().Limit(limites_.Linhas));
    Valores(consulta_);
    consulta_.Open();
    return !consulta_.IsEmpty();
  }

  // The values the statement names.
  void Valores(db::TQuery& q) const {
    for (const auto& [nome, valor] : valores_)
      if (q.Params().FindParam(nome)) q.ParamByName(nome).SetValue(valor);
  }

  db::TQuery& consulta_;
  db::TConnection& conexao_;
  const std::string maiusculo_;
  const std::size_t tamanho_;
  const std::int64_t veiculo_;
  const TProdutosPedido::TLimitesPesquisa limites_;
  std::map<std::string, rtl::Variant> valores_;
};

}  // namespace

namespace {

// A search row's place in name order, compared with the values of a row
// (:NOME, :PRODUTO, :GRADE) as the database's own triggers compare them.
constexpr const char* kChave = "(S.NOME, S.ID_PRODUTO, S.ID_GRADE)";
constexpr const char* kValoresDaChave = "(:NOME, :PRODUTO, :GRADE)";
constexpr const char* kOrdemDaChave = "S.NOME, S.ID_PRODUTO, S.ID_GRADE";
constexpr const char* kOrdemInversa = "S.NOME DESC, S.ID_PRODUTO DESC, S.ID_GRADE DESC";
// Rows taken on each side of a row out of order, and the room asked for
// between two rows numbered again (for rows saved later): widened while
// there is not that room, each step a bounded amount of work.
constexpr std::pair<std::int64_t, std::int64_t> kJanelas[] = {{64, 65536}, {512, 1}};
constexpr std::int64_t kPassoNoFim = 4294967296;  // past the last row, as the triggers number them

struct TLinhaDaPesquisa {
  std::int64_t Id = 0;
  rtl::Variant Nome, Produto, Grade;
};

db::TParamValues ValoresDaChave(const TLinhaDaPesquisa& linha) {
  return {{"NOME", linha.Nome}, {"PRODUTO", linha.Produto}, {"GRADE", linha.Grade}};
}

// Up to `quantas` rows next to `linha` in name order, the nearest first:
// before it or after it.
std::vector<TLinhaDaPesquisa> Vizinhas(db::TConnection& conexao, const TLinhaDaPesquisa& linha, bool antes,
                                      std::int64_t quantas) {
  db::TQuery q(conexao);
  q.SetSQL(std::string("SELECT S.ID, S.NOME, S.ID_PRODUTO, S.ID_GRADE FROM PRODUTOS_PESQUISA S WHERE ") + kChave +
           (antes ? " < " : " > ") + kValoresDaChave + " ORDER BY " + (antes ? kOrdemInversa : kOrdemDaChave) +
           " LIMIT " + std::to_string(quantas));
  for (const auto& [nome, valor] : ValoresDaChave(linha)) q.ParamByName(nome).SetValue(valor);
  q.Open();
  std::vector<TLinhaDaPesquisa> linhas;
  for (q.First(); !q.Eof(); q.Next())
    linhas.push_back({q.FieldByName("ID").AsInteger(), q.FieldByName("NOME").Value(),
                      q.FieldByName("ID_PRODUTO").Value(), q.FieldByName("ID_GRADE").Value()});
  return linhas;
}

// The number of the nearest row in order before or after `linha`; null
// when there is none.
rtl::Variant NumeroEmOrdem(db::TConnection& conexao, const TLinhaDaPesquisa& linha, bool antes) {
  return conexao.ExecScalar(std::string("SELECT S.ORDEM FROM PRODUTOS_PESQUISA S WHERE S.ORDEM >= 0 AND ") + kChave +
                                (antes ? " < " : " > ") + kValoresDaChave + " ORDER BY " +
                                (antes ? kOrdemInversa : kOrdemDaChave) + " LIMIT 1",
                            ValoresDaChave(linha));
}

}  // namespace

bool TProdutosPedido::OrdenarPesquisa(db::TConnection& conexao, std::int64_t& aPartirDe) {
  if (conexao.Engine() != db::TEngine::SQLite) return false;
  db::TTransaction transacao(conexao);
  db::TQuery fora(conexao);
  fora.SetSQL("SELECT S.ID, S.ORDEM, S.NOME, S.ID_PRODUTO, S.ID_GRADE FROM PRODUTOS_PESQUISA S "
              "WHERE S.ORDEM < 0 AND S.ORDEM > :DE ORDER BY S.ORDEM LIMIT 1");
  fora.ParamByName("DE").SetAsInteger(aPartirDe);
  fora.Open();
  if (fora.IsEmpty()) {
    aPartirDe = std::numeric_limits<std::int64_t>::min();  // the next round looks at them all again
    return false;
  }
  aPartirDe = fora.FieldByName("ORDEM").AsInteger();
  const TLinhaDaPesquisa linha{fora.FieldByName("ID").AsInteger(), fora.FieldByName("NOME").Value(),
                               fora.FieldByName("ID_PRODUTO").Value(), fora.FieldByName("ID_GRADE").Value()};
  // The rows around it, widened until the numbers of the rows in order
  // just outside them leave room for them all; the wider, the less room
  // asked for between two of them.
  std::vector<TLinhaDaPesquisa> antes, depois;
  std::int64_t primeiro = -1, passo = 0;
  for (const auto& [janela, folga] : kJanelas) {
    antes = Vizinhas(conexao, linha, true, janela);
    depois = Vizinhas(conexao, linha, false, janela);
    const rtl::Variant anterior = NumeroEmOrdem(conexao, antes.empty() ? linha : antes.back(), true);
    const rtl::Variant seguinte = NumeroEmOrdem(conexao, depois.empty() ? linha : depois.back(), false);
    primeiro = anterior.IsNull() ? -1 : anterior.AsInteger();
    const std::int64_t linhas = static_cast<std::int64_t>(antes.size() + depois.size()) + 1;
    passo = seguinte.IsNull() ? kPassoNoFim : (seguinte.AsInteger() - primeiro) / (linhas + 1);
    if (passo >= folga) break;
  }
  // No room even among the widest: it stays where it is, read apart, and
  // the next step takes the next row out of order.
  if (passo < 1) return true;
  std::string ids = std::to_string(linha.Id);
  for (const auto* lado : {&antes, &depois})
    for (const TLinhaDaPesquisa& vizinha : *lado) ids += "," + std::to_string(vizinha.Id);
  // Out of the way first: the numbers are unique.
  conexao.ExecSQL("UPDATE PRODUTOS_PESQUISA SET ORDEM = -ID WHERE ORDEM >= 0 AND ID IN (" + ids + ")");
  conexao.ExecSQL(std::string("UPDATE PRODUTOS_PESQUISA SET ORDEM = R.NOVA FROM (SELECT S.ID, :PRIMEIRO + :PASSO * "
                              "ROW_NUMBER() OVER (ORDER BY ") +
                      kOrdemDaChave + ") AS NOVA FROM PRODUTOS_PESQUISA S WHERE S.ID IN (" + ids +
                      ")) R WHERE PRODUTOS_PESQUISA.ID = R.ID",
                  {{"PRIMEIRO", primeiro}, {"PASSO", passo}});
  transacao.Commit();
  return true;
}

std::function<bool(db::TConnection&)> TProdutosPedido::TarefaDeOrdenar() {
  return [aPartirDe = std::numeric_limits<std::int64_t>::min()](db::TConnection& conexao) mutable {
    return OrdenarPesquisa(conexao, aPartirDe);
  };
}

void TProdutosPedido::Pesquisar(db::TQuery& consulta, const std::string& texto, std::int64_t veiculo,
                                const TLimitesPesquisa& limites) {
  TPesquisa pesquisa(consulta, rtl::UpperCase(texto), veiculo, limites);
  if (!pesquisa.PeloInicio()) pesquisa.EmQualquerParte();
}

void TProdutosPedido::Pesquisar(db::TQuery& consulta, const std::string& texto, std::int64_t veiculo) {
  Pesquisar(consulta, texto, veiculo, TLimitesPesquisa());
}

rtl::Currency TProdutosPedido::PrecoTabelaCliente(db::TCustomConnection& conexao, std::int64_t cliente,
                                                  std::int64_t produto) {
  return conexao.StatementConnection()
      .ExecScalar(
          "SELECT T.VALOR FROM TABELA_PRECO_PROD T INNER JOIN CLIENTES C ON C.TABELA = T.ID_TABELA "
          "WHERE C.ID = :CLIENTE AND T.ID_PRODUTO = :PRODUTO",
          {{"CLIENTE", cliente}, {"PRODUTO", produto}})
      .AsCurrency();
}

rtl::Currency TProdutosPedido::PrecoDeposito(db::TCustomConnection& conexao, std::int64_t produto, int deposito) {
  return conexao.StatementConnection()
      .ExecScalar("SELECT VALOR FROM PRODUTOS_DEPOSITO WHERE ID_PRODUTO = :PRODUTO AND ID_DEPOSITO = :DEPOSITO",
                  {{"PRODUTO", produto}, {"DEPOSITO", deposito}})
      .AsCurrency();
}

}  // namespace sales
