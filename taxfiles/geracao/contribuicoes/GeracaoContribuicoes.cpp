/*
 * Fills the writer's record objects from the database, has them written block by block and
 * assesses the contributions for block M on the way. GerarContribuicoes prepares the writer and
 * takes one TGeracao through blocks 0, A, C, D, F, M, 1 and 9. Block C adds its items and groups
 * to apuracao_ and naturezas_, which block M then turns into records, so that order is fixed.
 * Notes come from a dataset and consumer invoices from a forward reader; one Documento template
 * serves both, but the invoices are written at once. An exception discards the file begun and is
 * reported with the position kept in Onde.
 */
#include "taxfiles/geracao/contribuicoes/GeracaoContribuicoes.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/Exec.h"
#include "platform/db/Leitor.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"
#include "taxfiles/contribuicoes/ApuracaoContribuicoes.h"
#include "taxfiles/contribuicoes/FiscSPEDPisCofins.h"
#include "taxfiles/geracao/ArquivosFiscais.h"
#include "taxfiles/geracao/contribuicoes/ReceitasPorNatureza.h"
#include "taxfiles/geracao/contribuicoes/RegrasContribuicoes.h"
#include "taxfiles/geracao/contribuicoes/dmSPEDPIS.h"

namespace taxfiles::contribuicoes_dados {

using namespace taxfiles::contribuicoes;

namespace {

// The member at a combo box's position; outside the list the field keeps its value.
template <class E>
void Posicao(E& campo, int posicao, E ultimo) {
  // Relies on enumerators numbered from 0 to ultimo without gaps. A position of -1, a box with
  // nothing chosen, leaves the record's default.
  if (posicao >= 0 && posicao <= static_cast<int>(ultimo)) campo = static_cast<E>(posicao);
}

int Inteiro(const db::TField& f) {
  long long n = 0;
  // A null or a text that is no integer gives 0 instead of raising, so a missing municipality code
  // is stored as 0.
  return !f.IsNull() && rtl::TryStrToInt(rtl::Trim(f.AsString()), n) ? static_cast<int>(n) : 0;
}

rtl::Currency Moeda(const db::TField& f) {
  return f.IsNull() ? rtl::Currency() : rtl::Currency::FromDouble(f.AsFloat());
}
// Keeps null apart from 0.0, which Moeda does not: use it where an absent value must not turn into
// a stated zero.
rtl::Variant Numero(const db::TField& f) { return f.IsNull() ? rtl::Variant() : rtl::Variant(f.AsFloat()); }
// A number field's value for the sign check: 0 for an empty one.
double Valor(const rtl::Variant& v) { return v.IsNull() ? 0.0 : v.AsFloat(); }

// The columns of a document's row that its C100 reads, in the order of kCamposC100.
enum class CampoC100 {
  // The position here is the index into kCamposC100, so both lists have to change together. The
  // order is not that of the C100: Outras comes before Seguro, as NTVOUTRO comes before NTVSEGURO
  // below.
  Handle, TipoNfe, Cliente, Modelo, Situacao, Serie, Numero, Chave, Emissao, EntradaSaida, Total, FormaPagamento,
  Desconto, Produtos, ModoFrete, Frete, Outras, Seguro, BaseIcms, Icms, BaseIcmsSt, IcmsSt, Ipi, Pis, Cofins, Serial,
  Origem
};
constexpr const char* kCamposC100[] = {
    "HANDLE", "TIPONFE", "FK_CLIENTE", "CMODELONF", "SITUACAONFE", "NSERIE", "NUMERONF", "CCHAVENFE", "DDATAEMIT",
    "DDATAENTSAIDA", "NTVNF", "NINDFORMAPAGAMENTO", "NTVDESC", "NTVPROD_SERV", "CMODFRETE", "NTVFRETE", "NTVOUTRO",
    "NTVSEGURO", "NTVBCICMS", "NTVICMS", "NTVBCICMSST", "NTICMSST", "NTVIPI", "NTVPIS", "NTVCOFINS", "SERIAL",
    "ORIGEM"};
constexpr std::size_t kQuantosCamposC100 = std::size(kCamposC100);

// A document's row of the notes' dataset, its fields found once ...
class TLinhaDaNota {
public:
  // Keeps the addresses of the dataset's fields, so it has to be built after the query is open; as
  // the dataset moves, the same pointers give the new row's values.
  explicit TLinhaDaNota(const db::TDataSet& d) {
    for (std::size_t i = 0; i < kQuantosCamposC100; ++i) campos_[i] = &d.FieldByName(kCamposC100[i]);
  }
  bool Nulo(CampoC100 c) const { return Campo(c).IsNull(); }
  std::string_view Texto(CampoC100 c) const { return Campo(c).AsString(); }
  long long Inteiro(CampoC100 c) const { return Campo(c).AsInteger(); }
  double Numero(CampoC100 c) const { return Campo(c).AsFloat(); }
  rtl::TDateTime Data(CampoC100 c) const { return Campo(c).AsDateTime(); }
  rtl::Variant Valor(CampoC100 c) const { return Campo(c).Value(); }

private:
  const db::TField& Campo(CampoC100 c) const { return *campos_[static_cast<std::size_t>(c)]; }
  std::array<const db::TField*, kQuantosCamposC100> campos_{};
};

// ... or of the consumer invoices' reader, its columns found once (and the
// values the same for every invoice, which it does not give).
class TLinhaDoCupom {
public:
  explicit TLinhaDoCupom(const db::TLeitor& l) : l_(l) {
    // Splits the columns into those the reader gives and those with one value for all invoices.
    // The search by name is done here once, so that reading a row costs only an index.
    const auto constantes = TdmSPEDPIS::ConstantesDosCupons();
    for (std::size_t i = 0; i < kQuantosCamposC100; ++i) {
      const auto constante = std::find_if(constantes.begin(), constantes.end(),
                                          [&](const auto& c) { return c.first == kCamposC100[i]; });
      if (constante == constantes.end()) {
        colunas_[i] = l.FieldIndex(kCamposC100[i]);
      } else {
        // A negative index marks a constant; Constante tests just that.
        colunas_[i] = -1;
        constantes_[i] = constante->second;
        // Kept as a string of its own because Texto returns a view, which would dangle if it
        // pointed at a temporary.
        textos_[i] = constante->second.IsNull() ? std::string() : constante->second.AsString();
      }
    }
  }
  // This accessor and the ones below first ask whether the column is a constant; handing its -1 to
  // the reader would name no column.
  bool Nulo(CampoC100 c) const { return Constante(c) ? Fixo(c).IsNull() : l_.IsNull(Coluna(c)); }
  // (In place: valid while the reader stands on the row.)
  std::string_view Texto(CampoC100 c) const {
    return Constante(c) ? std::string_view(textos_[static_cast<std::size_t>(c)]) : l_.AsText(Coluna(c));
  }
  long long Inteiro(CampoC100 c) const { return Constante(c) ? Fixo(c).AsInteger() : l_.AsInteger(Coluna(c)); }
  double Numero(CampoC100 c) const { return Constante(c) ? Fixo(c).AsFloat() : l_.AsFloat(Coluna(c)); }
  rtl::TDateTime Data(CampoC100 c) const { return Constante(c) ? Fixo(c).AsDateTime() : l_.AsDateTime(Coluna(c)); }
  rtl::Variant Valor(CampoC100 c) const { return Constante(c) ? Fixo(c) : l_.Value(Coluna(c)); }

private:
  int Coluna(CampoC100 c) const { return colunas_[static_cast<std::size_t>(c)]; }
  bool Constante(CampoC100 c) const { return Coluna(c) < 0; }
  const rtl::Variant& Fixo(CampoC100 c) const { return constantes_[static_cast<std::size_t>(c)]; }
  // Held by reference, so the reader has to outlive this object.
  const db::TLeitor& l_;
  std::array<int, kQuantosCamposC100> colunas_{};
  std::array<rtl::Variant, kQuantosCamposC100> constantes_{};
  std::array<std::string, kQuantosCamposC100> textos_{};
};

// Inteiro and Moeda of a document's column.
template <class Fonte>
int Inteiro(const Fonte& d, CampoC100 c) {
  long long n = 0;
  return !d.Nulo(c) && rtl::TryStrToInt(rtl::Trim(d.Texto(c)), n) ? static_cast<int>(n) : 0;
}
template <class Fonte>
rtl::Currency Moeda(const Fonte& d, CampoC100 c) {
  return d.Nulo(c) ? rtl::Currency() : rtl::Currency::FromDouble(d.Numero(c));
}

// PeloCodigo of a code, looked up once a run: a month repeats a few codes
// over a great many records.
template <class E, class F>
E PeloCodigoVisto(std::unordered_map<std::string, E>& vistos, const std::string& codigo, F codigoDe, E ultimo,
                  const char* campo) {
  // The map is keyed by the code alone, so each one may serve a single enumeration. If PeloCodigo
  // raises, nothing is stored and the same code is examined again next time.
  if (const auto visto = vistos.find(codigo); visto != vistos.end()) return visto->second;
  return vistos.emplace(codigo, PeloCodigo(codigo, codigoDe, ultimo, campo)).first->second;
}

// Holds the state of one run: the assessment, the revenue by nature, the codes already converted
// and the records reused for consumer invoices. The block methods are meant to be called in file
// order, once each.
class TGeracao {
public:
  // Options and status are kept by reference and have to live as long as the run.
  TGeracao(TdmSPEDPIS& dados, TFiscSPEDPisCofins& sped, int empresa, const TOpcoesContribuicoes& o,
           const TStatusGeracao& status)
      : dados_(dados), sped_(sped), o_(o), status_(status), periodo_{empresa, o.Inicio, o.Fim} {}

  void Linha(const std::string& texto) {
    if (status_.Linha) status_.Linha(texto);
  }

  void Bloco0();
  void BlocoC();
  // Block M assessed from the lines block C wrote.
  void BlocoM();
  // A block without data: its opening record says so.
  void BlocoSemDados(const char* nome, TFiscIndMov& indMov, const std::function<void()>& escrever);

  // Where the run stands, for the message of a stop.
  screens::TPosicaoGeracao Onde;

private:
  void Empresa();
  void Participantes();
  void Produtos();
  void Produto(const db::TDataSet& p);
  void Contas();
  // One document of block C: its C100 and what follows it; a step of the progress.
  // `icms`: a consumer invoice's ICMS when the caller has looked it up.
  template <class Fonte> void Documento(const Fonte& d, int& i, int n, const screens::TIcmsCupom* icms = nullptr);
  template <class Fonte> void Documento(const Fonte& d, const screens::TIcmsCupom* icms);
  void ItensNota(const TRegistroC100& documento, long long handle, bool entrada);
  // The groups' C175 (in the lists, or in c175_ for a C100 written at once:
  // their number).
  std::size_t GruposNFCe(const TCupomNFCe& cupom, bool direto);
  void ReceitaDosGrupos();

  // The C175 groups' revenue by their CSTs and rates, summed as the groups
  // are written and assessed once at the end of block C: sums of money, the
  // same as assessing each group (the groups carry no base by unit).
  struct TChaveDosGrupos {
    // The rates belong to the key, so groups with equal CSTs but rates of 1.65 and 0 are summed
    // apart.
    TFiscCstPis cstPis;
    TFiscCstCofins cstCofins;
    double aliqPis, aliqCofins;
    auto operator<=>(const TChaveDosGrupos&) const = default;
  };
  struct TSomaDosGrupos {
    // One amount serves both contributions, while each has a base of its own.
    rtl::Currency valor, basePis, baseCofins;
  };

  TdmSPEDPIS& dados_;
  TFiscSPEDPisCofins& sped_;
  const TOpcoesContribuicoes& o_;
  const TStatusGeracao& status_;
  TPeriodo periodo_;
  // This regime is provisional: BlocoC replaces the whole object with one built from the regime in
  // the 0110.
  TApuracaoContribuicoes apuracao_{TFiscCodIncTrib::codEscrOpIncAmbos};
  TReceitasPorNatureza naturezas_;
  std::unordered_map<std::string, TFiscCodSit> situacoes_;
  std::unordered_map<std::string, TFiscCstPis> cstsPis_;
  std::unordered_map<std::string, TFiscCstCofins> cstsCofins_;
  std::map<TChaveDosGrupos, TSomaDosGrupos> receitaDosGrupos_;
  std::vector<TGrupoNFCe> grupos_;          // of the consumer invoice being written
  // The consumer invoices' C100 and C175, written at once, each one made
  // again in the same place.
  std::optional<TRegistroC100> c100_;
  std::unique_ptr<TRegistroC175[]> c175_;
  // The places allocated in c175_, not the groups in use; GruposNFCe returns that number.
  std::size_t lugaresC175_ = 0;
  std::optional<std::string> contaC175_;  // the account its groups name, looked up once
};

void TGeracao::Bloco0() {
  Linha("Iniciando do Bloco 0...");
  const db::TDataSet& e = dados_.Contribuinte;
  auto* r = sped_.Bloco_0.Registro0000New();
  // The boxes arrive as list positions. One out of range leaves the default the new record came
  // with.
  Posicao(r->COD_VER, o_.Versao, TFiscCodVer::vlVersao320);
  Posicao(r->TIPO_ESCRIT, o_.Escrituracao, TFiscTipoEscrit::tpEscrRetificadora);
  Posicao(r->IND_SIT_ESP, o_.SituacaoEspecial, TFiscIndSitEsp::indNenhum);
  Posicao(r->IND_NAT_PJ, o_.Natureza, TFiscIndNatPJ::indNatPJNenhum);
  Posicao(r->IND_ATIV, o_.Atividade, TFiscIndAtiv::indAtivoOutros);
  r->NUM_REC_ANTERIOR.clear();
  r->NOME = e.FieldByName("RAZAOSOCIAL").AsString();
  r->CNPJ = Limpo(e.FieldByName("CNPJ").AsString());
  r->UF = e.FieldByName("UF").AsString();
  r->COD_MUN = Inteiro(e.FieldByName("CODMUN"));
  Linha("Inserindo Contador...");
  sped_.Bloco_0.Registro0001New()->IND_MOV = TFiscIndMov::imComDados;
  const db::TDataSet& c = dados_.Contabilista;
  // The record is made even when there is no accountant; its fields then stay as created.
  auto* k = sped_.Bloco_0.Registro0100New();
  if (!c.IsEmpty()) {
    k->NOME = c.FieldByName("NOME").AsString();
    k->CPF = Limpo(c.FieldByName("CPF").AsString());
    k->CRC = Limpo(c.FieldByName("CRC").AsString());
    k->CEP = Limpo(c.FieldByName("CEP").AsString());
    k->ENDERECO = c.FieldByName("ENDERECO").AsString();
    k->NUM = c.FieldByName("NUMERO").AsString();
    k->COMPL = c.FieldByName("COMPLEMENTO").AsString();
    k->BAIRRO = c.FieldByName("BAIRRO").AsString();
    k->FONE = c.FieldByName("FONE1").AsString();
    k->FAX = c.FieldByName("FONE2").AsString();
    k->EMAIL = c.FieldByName("EMAIL").AsString();
    k->COD_MUN = Inteiro(c.FieldByName("COD_MUNICIPIO"));
  }
  Linha("Inserindo Regime...");
  auto* regime = sped_.Bloco_0.Registro0110New();
  Posicao(regime->COD_INC_TRIB, o_.IncidenciaTributaria, TFiscCodIncTrib::codEscrOpIncAmbos);
  Posicao(regime->IND_APRO_CRED, o_.MetodoApropriacao, TFiscIndAproCred::indMetodoDeRateioProporcional);
  Posicao(regime->COD_TIPO_CONT, o_.TipoContribuicao, TFiscCodTipoCont::codIndTipoAliqEspecificas);
  Posicao(regime->IND_REG_CUM, o_.CriterioEscrituracao, TFiscIndRegCum::codRegimeCompetEscritDetalhada);
  auto* receitas = sped_.Bloco_0.Registro0111New();
  // The indices follow the order of the options' list. The total is taken from there as given, not
  // added up from the other four.
  receitas->REC_BRU_NCUM_TRIB_MI = o_.Receitas[0];
  receitas->REC_BRU_NCUM_NT_MI = o_.Receitas[1];
  receitas->REC_BRU_NCUM_EXP = o_.Receitas[2];
  receitas->REC_BRU_CUM = o_.Receitas[3];
  receitas->REC_BRU_TOTAL = o_.Receitas[4];
  Empresa();
  Participantes();
  Linha("Inserindo Unidades...");
  for (const TdmSPEDPIS::TUnidade& u : dados_.UnidadesDoPeriodo(periodo_)) {
    auto* x = sped_.Bloco_0.Registro0190New();
    x->UNID = u.unidade;
    x->DESCR = u.descricao;
  }
  Produtos();
  Contas();
  // Comes once all the block's records are in place, because the lists are written as they stand
  // at this moment.
  sped_.WriteBloco_0();
  Linha("Finalizado Bloco 0...");
}

void TGeracao::Empresa() {
  Linha("Inserindo Empresa...");
  const db::TDataSet& e = dados_.Contribuinte;
  auto* x = sped_.Bloco_0.Registro0140New();
  x->COD_EST = "1";
  x->NOME = e.FieldByName("RAZAOSOCIAL").AsString();
  x->CNPJ = Limpo(e.FieldByName("CNPJ").AsString());
  x->UF = e.FieldByName("UF").AsString();
  x->IE = Limpo(e.FieldByName("IE").AsString());
  x->COD_MUN = Inteiro(e.FieldByName("CODMUN"));
}

void TGeracao::Participantes() {
  Linha("Inserindo Clientes...");
  dados_.AbrirClientes(periodo_);
  for (db::TDataSet& p = dados_.sqlClientes; !p.Eof(); p.Next()) {
    // A single column holds the CNPJ or the CPF; the split fills the two fields.
    const TDocumento doc = SepararDocumento(p.FieldByName("CPF_CNPJ").AsString());
    auto* x = sped_.Bloco_0.Registro0150New();
    x->COD_PART = p.FieldByName("ID").AsString();
    x->NOME = p.FieldByName("RAZAOSOCIAL").AsString();
    x->COD_PAIS = "1058";
    x->CNPJ = doc.Cnpj;
    x->CPF = doc.Cpf;
    x->IE = InscricaoParticipante(p.FieldByName("IE").AsString());
    x->COD_MUN = Inteiro(p.FieldByName("CODMUN"));
    x->ENDERECO = p.FieldByName("ENDERECO").AsString();
    x->NUM = p.FieldByName("NUMERO").AsString();
    x->COMPL = p.FieldByName("COMPLEMENTO").AsString();
    x->BAIRRO = p.FieldByName("BAIRRO").AsString();
  }
}

void TGeracao::Produtos() {
  Linha("Inserindo Produtos/Serviços...");
  dados_.AbrirProdutos(periodo_);
  // The first batch is already loaded by AbrirProdutos, so the test for more comes after the walk.
  do {
    for (db::TDataSet& p = dados_.sqlProdutos; !p.Eof(); p.Next()) Produto(p);
  } while (dados_.ProximosProdutos());
}

void TGeracao::Produto(const db::TDataSet& p) {
  auto* x = sped_.Bloco_0.Registro0200New();
  x->COD_ITEM = p.FieldByName("ID").AsString();
  x->DESCR_ITEM = p.FieldByName("DESCRICAO").AsString();
  x->COD_BARRA = p.FieldByName("EAN").AsString();
  x->UNID_INV = p.FieldByName("UNIDADE").AsString();
  x->TIPO_ITEM = PeloCodigo(TipoItemProduto(p.FieldByName("TIPO_ITEM").Value()), CodigoTipoItem,
                            TFiscTipoItem::tiOutras, "TIPO_ITEM");
  x->COD_NCM = p.FieldByName("NCM").AsString();
  x->EX_IPI = p.FieldByName("EX_TIPI").AsString();
  x->COD_GEN = p.FieldByName("GENERO").AsString();
  x->COD_LST = p.FieldByName("ISS_CODSERV").AsString();
  // A product without a rate keeps a null here, which is not the same as a rate of 0.
  x->ALIQ_ICMS = Numero(p.FieldByName("ICMS_ALIQ"));
  const std::string anp = rtl::Trim(p.FieldByName("CODANP").AsString());
  // Belongs to the 0200 just created, so it has to be made before the next product's.
  if (!anp.empty()) sped_.Bloco_0.Registro0206New()->COD_COMB = anp;
}

void TGeracao::Contas() {
  Linha("Inserindo Planos de Contas...");
  dados_.AbrirContas();
  for (db::TDataSet& a = dados_.sqlContas; !a.Eof(); a.Next()) {
    auto* x = sped_.Bloco_0.Registro0500New();
    x->DT_ALT = o_.Inicio;
    const std::string natureza = a.FieldByName("COD_NAT_CC").AsString().substr(0, 2);
    const std::pair<const char*, TFiscNaturezaConta> naturezas[] = {
        {"01", TFiscNaturezaConta::ncgAtivo},     {"02", TFiscNaturezaConta::ncgPassivo},
        {"03", TFiscNaturezaConta::ncgLiquido},   {"04", TFiscNaturezaConta::ncgResultado},
        {"05", TFiscNaturezaConta::ncgCompensacao}, {"09", TFiscNaturezaConta::ncgOutras}};
    // A code outside the table leaves COD_NAT_CC as the new record had it.
    for (const auto& [codigo, valor] : naturezas)
      if (natureza == codigo) x->COD_NAT_CC = valor;
    // Any text that does not begin with "A", the empty one included, makes the account synthetic.
    x->IND_CTA = a.FieldByName("TIPO_CONTA").AsString().starts_with("A") ? TFiscIndCTA::indCTAnalitica
                                                                         : TFiscIndCTA::indCTASintetica;
    x->NIVEL = "0";
    x->COD_CTA = a.FieldByName("CONTA").AsString();
    x->NOME_CTA = a.FieldByName("DESCRICAO").AsString();
  }
}

void TGeracao::BlocoC() {
  Linha("Iniciando Bloco C...");
  // Replaced before the first document, so the sums start from zero under the regime that the 0110
  // holds.
  apuracao_ = TApuracaoContribuicoes(sped_.Bloco_0.Registro0110New()->COD_INC_TRIB);
  sped_.Bloco_C.RegistroC001New()->IND_MOV = TFiscIndMov::imComDados;
  Linha("Identificando Estabelecimento...");
  auto* est = sped_.Bloco_C.RegistroC010New();
  est->CNPJ = Limpo(dados_.Contribuinte.FieldByName("CNPJ").AsString());
  // Only position 1 means consolidated; any other value, a box without a choice too, gives
  // individual records.
  est->IND_ESCRI = o_.IndApuracao == 1 ? TFiscIndEscrituracao::IndEscriConsolidado
                                       : TFiscIndEscrituracao::IndEscriIndividualizado;
  Linha("Inserindo Notas...");
  dados_.AbrirNotas(periodo_);
  // The total covers notes and consumer invoices, because both loops below advance the same
  // counter.
  const int n = dados_.sqlDadosC100.RecordCount() + dados_.CuponsDoPeriodo(periodo_);
  int i = 0;
  // Built after AbrirNotas, since it looks up the fields of the open dataset, and then shared by
  // all the rows.
  const TLinhaDaNota nota(dados_.sqlDadosC100);
  for (db::TDataSet& d = dados_.sqlDadosC100; !d.Eof(); d.Next()) Documento(nota, i, n);
  db::TLeitor& cupons = dados_.AbrirCupons(periodo_);
  // A stop leaves no statement open (on SQLite it would hold the file as it was).
  const struct TFecha {
    db::TLeitor& leitor;
    // Runs on a normal end as well as on an exception.
    ~TFecha() { leitor.Close(); }
  } fecha{cupons};
  const TLinhaDoCupom cupom(cupons);
  // The notes' lines first: the consumer invoices' follow them at once, each as it is read.
  sped_.Bloco_C.WriteRegistroC001();
  // An invoice for which IcmsComItens gives no result is left out altogether and does not advance
  // the counter. Otherwise the pointer goes along, which spares Documento a second lookup.
  while (cupons.Next())
    if (const screens::TIcmsCupom* icms =
            dados_.IcmsComItens(cupom.Inteiro(CampoC100::Handle), std::string(cupom.Texto(CampoC100::Serial))))
      Documento(cupom, i, n, icms);
  // Has to wait for the last group and still come before BlocoM, which reads the assessment.
  ReceitaDosGrupos();
  Onde.Limpa();
  // The batches pass false and this last call true, so it has to come after all the documents.
  sped_.WriteBloco_C(true);
  Linha("Finalizado Bloco C...");
}

// Wraps one document with the counting, the progress message and the periodic write, for both
// kinds of source.
template <class Fonte>
void TGeracao::Documento(const Fonte& d, int& i, int n, const screens::TIcmsCupom* icms) {
  // Counted before the work, so the first message says 1 and the batches fall on whole multiples:
  // with 50 to a batch, after documents 50, 100 and so on.
  ++i;
  if (status_.Progresso && screens::PassoDeProgresso(i, n))
    status_.Progresso("Inserindo (" + std::to_string(i) + " de " + std::to_string(n) + ")...");
  Documento(d, icms);
  // Written a few at a time, so that their records are freed while their
  // memory is still at hand.
  if (i % screens::kDocumentosPorEscrita == 0) {
    Onde.Limpa();  // a failure to write is the file's, not a document's
    sped_.WriteBloco_C(false);
  }
}

// Fills the C100 from the row, puts the coupon's own sums over it, checks the signs and then adds
// the children. A document whose status is not "00" keeps its identification and dates but gets no
// participant, amounts or children.
template <class Fonte>
void TGeracao::Documento(const Fonte& d, const screens::TIcmsCupom* icmsCupom) {
  using C = CampoC100;
  // A consumer invoice of the reader (an NFC-e, whose only children are its
  // groups) is written at once instead of kept in the lists.
  constexpr bool direto = std::is_same_v<Fonte, TLinhaDoCupom>;
  const std::string situacao(d.Texto(C::Situacao));
  const bool valido = situacao == "00";
  const std::string modelo = rtl::Trim(d.Texto(C::Modelo));
  const bool saida = d.Texto(C::TipoNfe) == "1";
  const std::string serial(d.Texto(C::Serial));
  // emplace destroys the previous invoice's record and builds a new one in the same storage, so no
  // field carries over. A note's record instead lives in the writer's lists until a batch is
  // written.
  TRegistroC100* x = direto ? &c100_.emplace() : sped_.Bloco_C.RegistroC100New();
  x->SER = d.Texto(C::Serie);
  x->NUM_DOC = d.Texto(C::Numero);
  // Set as soon as number and series are known, so that a failure in the conversions below names
  // the document, as in "NF-e de saída 123 série 1".
  Onde.Documento("C100", std::string(modelo == "65" ? "NFC-e " : saida ? "NF-e de saída " : "NF-e de entrada ") +
                                rtl::Trim(x->NUM_DOC) + " série " + rtl::Trim(x->SER));
  x->IND_OPER = saida ? TFiscIndTipoOper::tpSaidaPrestacao : TFiscIndTipoOper::tpEntradaAquisicao;
  // The issuer is derived from the direction: outgoing means own issue, incoming means third
  // parties.
  x->IND_EMIT = saida ? TFiscEmitente::edEmissaoPropria : TFiscEmitente::edTerceiros;
  if (valido) x->COD_PART = d.Texto(C::Cliente);
  x->COD_MOD = modelo.empty() ? "0" : modelo;
  // A coupon's HANDLE is its number (COO).
  if (modelo == "65") x->CUPOM = rtl::Trim(d.Texto(C::Handle));
  x->COD_SIT = PeloCodigoVisto(situacoes_, situacao, CodigoSituacao, TFiscCodSit::sdfEspecial, "COD_SIT");
  x->CHV_NFE = screens::SomenteNumeros(d.Texto(C::Chave));
  // A null date becomes a default TDateTime instead of a converted null.
  x->DT_DOC = d.Nulo(C::Emissao) ? rtl::TDateTime() : d.Data(C::Emissao);
  x->DT_E_S = d.Nulo(C::EntradaSaida) ? rtl::TDateTime() : d.Data(C::EntradaSaida);
  // An unknown payment code falls back to tpNenhum, the last argument; the freight mode below goes
  // through PeloCodigo, which is given no fallback.
  x->IND_PGTO = PeloCodigoOu(IndicadorPagamentoNota(d.Valor(C::FormaPagamento)), CodigoIndPgto,
                             TFiscIndPgto::tpNenhum, TFiscIndPgto::tpNenhum);
  // The value an invalid document keeps; a valid one replaces it just below.
  x->IND_FRT = TFiscIndFrt::tfNenhum;
  const TCupomNFCe* cupom = nullptr;  // a coupon's sums, looked up once
  if (valido) {
    // The NF-e's freight mode (0 to 4, 9) is the layout's code; none is 9, as the NF-e went out.
    x->IND_FRT = modelo == "65" ? TFiscIndFrt::tfSemCobrancaFrete
                                : PeloCodigo(IndicadorFreteNota(d.Valor(C::ModoFrete)), CodigoIndFrt,
                                             TFiscIndFrt::tfSemCobrancaFrete, "IND_FRT");
    // The row's own amounts go in first. For a coupon some of them are replaced below, while
    // freight, insurance, ICMS-ST and IPI stay as the row gives them.
    x->VL_DOC = Moeda(d, C::Total);
    x->VL_DESC = Moeda(d, C::Desconto);
    x->VL_MERC = Moeda(d, C::Produtos);
    x->VL_FRT = Moeda(d, C::Frete);
    x->VL_SEG = Moeda(d, C::Seguro);
    x->VL_OUT_DA = Moeda(d, C::Outras);
    x->VL_BC_ICMS = Moeda(d, C::BaseIcms);
    x->VL_ICMS = Moeda(d, C::Icms);
    x->VL_BC_ICMS_ST = Moeda(d, C::BaseIcmsSt);
    x->VL_ICMS_ST = Moeda(d, C::IcmsSt);
    x->VL_IPI = Moeda(d, C::Ipi);
    x->VL_PIS = Moeda(d, C::Pis);
    x->VL_COFINS = Moeda(d, C::Cofins);
    // The same column is the coupon's number and the note's key; together with the serial it finds
    // the coupon.
    const long long coo = d.Inteiro(C::Handle);
    if (d.Inteiro(C::Origem) == 1) {
      // A coupon's amounts are the sums of its items.
      cupom = &dados_.Cupom(coo, serial);
      x->VL_DOC = cupom->Documento.Moeda();
      x->VL_DESC = cupom->Desconto.Moeda();
      x->VL_MERC = cupom->Mercadorias.Moeda();
      x->VL_OUT_DA = cupom->Outras.Moeda();
      x->VL_PIS = cupom->Pis.Moeda();
      x->VL_COFINS = cupom->Cofins.Moeda();
    }
    if (modelo == "65") {
      // The coupon's own ICMS, as the other tax files state it.
      const screens::TIcmsCupom& icms = icmsCupom ? *icmsCupom : dados_.IcmsCupom(coo, serial);
      x->VL_BC_ICMS = icms.Base();
      x->VL_ICMS = icms.Icms();
    }
    // Placed after the replacements, so the amounts tested are the ones the record will carry and
    // not the row's first values.
    screens::ConfereNaoNegativos(
        {{"VL_DOC", x->VL_DOC.ToDouble()}, {"VL_DESC", x->VL_DESC.ToDouble()}, {"VL_MERC", x->VL_MERC.ToDouble()},
         {"VL_FRT", x->VL_FRT.ToDouble()}, {"VL_SEG", x->VL_SEG.ToDouble()}, {"VL_OUT_DA", x->VL_OUT_DA.ToDouble()},
         {"VL_BC_ICMS", x->VL_BC_ICMS.ToDouble()}, {"VL_ICMS", x->VL_ICMS.ToDouble()},
         {"VL_BC_ICMS_ST", x->VL_BC_ICMS_ST.ToDouble()}, {"VL_ICMS_ST", x->VL_ICMS_ST.ToDouble()},
         {"VL_IPI", x->VL_IPI.ToDouble()}, {"VL_PIS", x->VL_PIS.ToDouble()}, {"VL_COFINS", x->VL_COFINS.ToDouble()}});
  }
  // Stays 0 for an invoice without groups or not valid, which then goes out as a C100 alone.
  std::size_t grupos = 0;
  if (valido) {
    const long long handle = d.Inteiro(C::Handle);
    if (!direto && modelo == "55") ItensNota(*x, handle, !saida);
    // Reuses the coupon found above, or looks it up when the row's ORIGEM did not call for its
    // sums.
    if (modelo == "65") grupos = GruposNFCe(cupom ? *cupom : dados_.Cupom(handle, serial), direto);
  }
  if constexpr (direto) {
    Onde.Limpa();  // a failure to write is the file's, not a document's
    // The span is taken after GruposNFCe, which may have replaced the array. It covers only this
    // invoice's groups, since places beyond them can hold those of an earlier one; with no array
    // yet, a null pointer and a count of 0 make a valid empty span.
    sped_.Bloco_C.WriteDiretoC100(*x, std::span(c175_.get(), grupos));
  }
}

// Writes one C170 per item of the note and adds it to the assessment. Both directions are
// assessed, but only outgoing items count as revenue by nature.
void TGeracao::ItensNota(const TRegistroC100& documento, long long handle, bool entrada) {
  dados_.AbrirItensNota(handle);
  const int regime = Inteiro(dados_.Contribuinte.FieldByName("REGIME"));
  // Names the side under which the account is looked up: incoming items use "Débito", outgoing
  // ones "Crédito".
  const std::string natureza = entrada ? "Débito" : "Crédito";
  for (db::TDataSet& i = dados_.sqlDadosC170; !i.Eof(); i.Next()) {
    const auto f = [&i](const char* campo) -> const db::TField& { return i.FieldByName(campo); };
    // Narrows the position down to the item, so that an error below points at it within the
    // document already named.
    Onde.Registro("C170 (item " + rtl::Trim(f("NORDEMITEM").AsString()) + ")");
    auto* x = sped_.Bloco_C.RegistroC170New();
    x->NUM_ITEM = f("NORDEMITEM").AsString();
    x->COD_ITEM = f("FK_PRODUTO").AsString();
    x->DESCR_COMPL = f("CDESCRICAOPRODUTO").AsString();
    // Quantities and the PIS and COFINS figures are read with Numero and keep their nulls; the
    // other amounts go through Moeda and become zero.
    x->QTD = Numero(f("NQTDECOMERCIALIZADA"));
    x->UNID = f("CUNIDADECOMERCIAL").AsString();
    x->VL_ITEM = Moeda(f("NVLRBRUTOPRODUTO"));
    x->VL_DESC = Moeda(f("NDESC_VALOR"));
    x->IND_MOV = TFiscIndMovFisica::mfSim;
    x->CST_ICMS = PeloCodigoOu(CstIcmsItem(i, regime), CodigoCstIcms,
                               TFiscCstIcms::sticmsTributacaoMonofasicaCombustiveisCobradoAnteriormente,
                               TFiscCstIcms::sticmsNenhum);
    x->CFOP = f("CCFOP").AsString();
    // The items carry no nature of operation of their own: no code, no 0400.
    x->VL_BC_ICMS = Moeda(f("NICMS_VBC"));
    x->ALIQ_ICMS = Moeda(f("NICMS_PICMS"));
    x->VL_ICMS = Moeda(f("NICMS_VLRICMS"));
    const screens::TStDoItem st =
        screens::StCobrado(f("CICMS_CST").AsString(), Moeda(f("NICMS_VBCST")), Moeda(f("NICMS_VICMSST")));
    x->VL_BC_ICMS_ST = st.base;
    // The rate follows the tax: when StCobrado finds no ST charged, a rate left in the column is
    // not stated.
    x->ALIQ_ST = st.icms.Scaled() == 0 ? rtl::Currency() : Moeda(f("NICMS_PICMSST"));
    x->VL_ICMS_ST = st.icms;
    x->IND_APUR = TFiscApuracaoIPI::iaMensal;
    x->CST_IPI = PeloCodigoOu(CodigoDoisDigitos(f("CIPITRIB_CST").Value(), 10), CodigoCstIpi, TFiscCstIpi::stipiVazio,
                              TFiscCstIpi::stipiVazio);
    x->COD_ENQ = f("CIPI_CODENQ").AsString();
    x->VL_BC_IPI = Moeda(f("NIPITRIB_VLRBC"));
    x->ALIQ_IPI = Moeda(f("NIPITRIB_PIPI"));
    x->VL_IPI = Moeda(f("NIPITRIB_VIPI"));
    // The code as text is needed three times: for the enumerator, for the test by unit and for the
    // revenue by nature.
    const std::string pis = CstContribuicaoItem(f("CPIS_CST").Value(), entrada);
    const std::string cofins = CstContribuicaoItem(f("CCOFINS_CST").Value(), entrada);
    x->CST_PIS = PeloCodigoOu(pis, CodigoCstPis, TFiscCstPis::stpisNenhum, TFiscCstPis::stpisNenhum);
    x->CST_COFINS = PeloCodigoOu(cofins, CodigoCstCofins, TFiscCstCofins::stcofinsNenhum, TFiscCstCofins::stcofinsNenhum);
    x->VL_BC_PIS = Numero(f("NPIS_VLRBC"));
    x->ALIQ_PIS_PERC = Numero(f("NPIS_PPIS"));
    // The quantity is a base only for a CST charged by unit. For the others the field stays null,
    // not zero, so the record does not state a base it lacks.
    x->QUANT_BC_PIS = CstPorUnidade(pis) ? Numero(f("NQTDECOMERCIALIZADA")) : rtl::Variant();
    x->ALIQ_PIS_R = Numero(f("NPIS_VLRALIQPROD"));
    x->VL_PIS = Numero(f("NPIS_VPIS"));
    x->VL_BC_COFINS = Numero(f("NCOFINS_VLRBC"));
    x->ALIQ_COFINS_PERC = Numero(f("NCOFINS_PCOFINS"));
    x->QUANT_BC_COFINS = CstPorUnidade(cofins) ? Numero(f("NQTDECOMERCIALIZADA")) : rtl::Variant();
    x->ALIQ_COFINS_R = Numero(f("NCOFINS_ALIQPROD"));
    x->VL_COFINS = Numero(f("NCOFINS_VLRCOFINS"));
    x->COD_CTA = dados_.BuscarContaBloco("C170", natureza);
    // Comes before the item is added to the assessment. A null passes through Valor as 0 and so
    // does not count as negative.
    screens::ConfereNaoNegativos(
        {{"QTD", Valor(x->QTD)}, {"VL_ITEM", x->VL_ITEM.ToDouble()}, {"VL_DESC", x->VL_DESC.ToDouble()},
         {"VL_BC_ICMS", x->VL_BC_ICMS.ToDouble()}, {"VL_ICMS", x->VL_ICMS.ToDouble()},
         {"VL_BC_ICMS_ST", x->VL_BC_ICMS_ST.ToDouble()}, {"VL_ICMS_ST", x->VL_ICMS_ST.ToDouble()},
         {"VL_BC_IPI", x->VL_BC_IPI.ToDouble()}, {"VL_IPI", x->VL_IPI.ToDouble()}, {"VL_BC_PIS", Valor(x->VL_BC_PIS)},
         {"QUANT_BC_PIS", Valor(x->QUANT_BC_PIS)}, {"VL_PIS", Valor(x->VL_PIS)},
         {"VL_BC_COFINS", Valor(x->VL_BC_COFINS)}, {"QUANT_BC_COFINS", Valor(x->QUANT_BC_COFINS)},
         {"VL_COFINS", Valor(x->VL_COFINS)}});
    // Receives the document along with the item, because the item's record has no field set here
    // for the direction of the operation.
    apuracao_.Soma(documento, *x);
    if (!entrada) {
      const db::TField& produto = f("FK_PRODUTO");
      // The revenue is net of the discount: 100.00 with 10.00 off counts as 90.00. A null product
      // is passed as nullopt and not as product 0.
      naturezas_.Item(pis, cofins, produto.IsNull() ? std::nullopt : std::optional(produto.AsInteger()),
                      NaturezaReceita(f("COD_NATUREZA").AsString()), x->VL_ITEM - x->VL_DESC);
    }
  }
}

// Turns the coupon's groups into C175 records and returns how many there are. In the direct case
// they fill the first places of c175_; otherwise they go to the writer's lists.
std::size_t TGeracao::GruposNFCe(const TCupomNFCe& cupom, bool direto) {
  dados_.GruposNFCe(cupom, grupos_);
  // Leaves before the account is looked up, so a run without groups never asks for it.
  if (grupos_.empty()) return 0;
  // An optional, so that an account found empty still counts as looked up and is not searched
  // again for each invoice.
  if (!contaC175_) contaC175_ = dados_.BuscarContaBloco("C175", "Crédito");
  const std::string& conta = *contaC175_;
  if (direto && grupos_.size() > lugaresC175_) {
    // The groups written before are already in the file's lines: the room grows empty.
    lugaresC175_ = std::max<std::size_t>(8, 2 * grupos_.size());
    c175_ = std::make_unique<TRegistroC175[]>(lugaresC175_);
  }
  for (std::size_t i = 0; i < grupos_.size(); ++i) {
    const TGrupoNFCe& t = grupos_[i];
    Onde.Registro("C175");
    // A place in c175_ still holds a group of an earlier invoice, so any field set for one group
    // has to be set for all of them, or the old value goes into the file.
    TRegistroC175* x = direto ? &c175_[i] : sped_.Bloco_C.RegistroC175New();
    x->CFOP = t.Cfop;
    x->VL_OPR = t.VlOpr;
    x->VL_DESC = t.VlDesc;
    // Goes through the run's cache, since the same few codes return in invoice after invoice.
    x->CST_PIS = PeloCodigoVisto(cstsPis_, t.CstPis, CodigoCstPis, TFiscCstPis::stpisNenhum, "CST_PIS");
    x->VL_BC_PIS = t.BasePis;
    x->ALIQ_PIS = t.AliqPis;
    x->VL_PIS = t.VlPis;
    x->CST_COFINS =
        PeloCodigoVisto(cstsCofins_, t.CstCofins, CodigoCstCofins, TFiscCstCofins::stcofinsNenhum, "CST_COFINS");
    x->VL_BC_COFINS = t.BaseCofins;
    x->ALIQ_COFINS = t.AliqCofins;
    x->VL_COFINS = t.VlCofins;
    x->COD_CTA = conta;
    // Tested before the sums below, so that they take in amounts already checked.
    screens::ConfereNaoNegativos({{"VL_OPR", Valor(x->VL_OPR)}, {"VL_DESC", Valor(x->VL_DESC)},
                                  {"VL_BC_PIS", Valor(x->VL_BC_PIS)}, {"VL_PIS", Valor(x->VL_PIS)},
                                  {"VL_BC_COFINS", Valor(x->VL_BC_COFINS)}, {"VL_COFINS", Valor(x->VL_COFINS)}});
    // The group's amount is already net of its discount, which it states
    // only for the record.
    TSomaDosGrupos& soma = receitaDosGrupos_[{x->CST_PIS, x->CST_COFINS, t.AliqPis, t.AliqCofins}];
    // The entry starts at zero the first time its key appears. Two groups of 10.00 and 5.00 with
    // equal CSTs and rates end as one sum of 15.00.
    soma.valor += x->VL_OPR.AsCurrency();
    soma.basePis += x->VL_BC_PIS.AsCurrency();
    soma.baseCofins += x->VL_BC_COFINS.AsCurrency();
    naturezas_.Grupo(t);
  }
  return grupos_.size();
}

void TGeracao::ReceitaDosGrupos() {
  // Hands each sum to the assessment once, with the same revenue for PIS and COFINS but each with
  // its own base and rate.
  for (const auto& [chave, soma] : receitaDosGrupos_)
    apuracao_.Receita({CodigoCstPis(chave.cstPis), soma.valor, soma.basePis, chave.aliqPis},
                      {CodigoCstCofins(chave.cstCofins), soma.valor, soma.baseCofins, chave.aliqCofins});
  // Emptied so that another call would not add the same revenue twice.
  receitaDosGrupos_.clear();
}

void TGeracao::BlocoM() {
  Linha("Iniciando Bloco M...");
  // The products without a nature of revenue are reported through the writer's error event;
  // without a handler the list is not even built.
  if (const TErrorEvent& relata = sped_.OnError())
    for (const std::string& aviso : naturezas_.Avisos(dados_)) relata(aviso);
  // Combines the sums of block C with the natures of revenue, so it has to run after BlocoC and
  // before the write on the next line.
  apuracao_.Preenche(sped_.Bloco_M, naturezas_.Naturezas());
  sped_.WriteBloco_M();
  Linha("Finalizado Bloco M...");
}

void TGeracao::BlocoSemDados(const char* nome, TFiscIndMov& indMov, const std::function<void()>& escrever) {
  Linha(std::string("Iniciando Bloco ") + nome + "...");
  // The reference leads into the writer's own opening record, so the indicator has to be set
  // before escrever sends that record to the file.
  indMov = TFiscIndMov::imSemDados;
  escrever();
  Linha(std::string("Finalizado Bloco ") + nome + "...");
}

}  // namespace

// Runs the whole generation and gives back the path of the file. The writer belongs to the caller
// and is reset at the start and again after a failure.
std::string GerarContribuicoes(TdmSPEDPIS& dados, TFiscSPEDPisCofins& sped, int empresa, const std::string& pasta,
                               const TOpcoesContribuicoes& opcoes, const TStatusGeracao& status) {
  // The default stands when the option is out of range, so an unset box means this version.
  TFiscCodVer versao = TFiscCodVer::vlVersao320;
  Posicao(versao, opcoes.Versao, TFiscCodVer::vlVersao320);
  // Outside the try block: the period and version are checked before the writer is touched.
  ConferePeriodoEVersao(opcoes.Inicio, opcoes.Fim, CodigoVersao(versao));
  // Declared before the try block so that the handler can still read the position in Onde.
  TGeracao g(dados, sped, empresa, opcoes, status);
  const screens::TCacheDaGeracao cache(dados.Conexao());
  std::string arquivo;
  try {
    // Every run starts from a writer as new, so the file named at the end is the one written.
    sped.FinalizaGeracao();
    g.Linha("Início da Geração do Arquivo...");
    // Has to come before the file is named, because the name uses the company's RAZAOSOCIAL.
    dados.AbrirEmpresa(empresa);
    screens::CriarPastaFiscal(pasta);
    sped.SetPath(pasta);
    sped.SetArquivo(screens::NomeArquivoFiscal("SPEDContribuicao_", dados.Contribuinte.FieldByName("RAZAOSOCIAL").AsString(),
                                               opcoes.Inicio, opcoes.Fim));
    sped.SetDT_INI(opcoes.Inicio);
    sped.SetDT_FIN(opcoes.Fim);
    sped.SetDelimitador("|");
    sped.SetCurMascara("#0.00");
    sped.IniciaGeracao();
    // Read back from the writer instead of being put together here, so the path returned is the
    // one it holds.
    arquivo = sped.Path() + sped.Arquivo();
    g.Linha("Gerando Arquivo em " + arquivo);
    g.Bloco0();
    // The blocks go out in file order. A, D, F and 1 carry just the mark that they have no data.
    g.BlocoSemDados("A", sped.Bloco_A.RegistroA001->IND_MOV, [&sped] { sped.WriteBloco_A(true); });
    g.BlocoC();
    g.BlocoSemDados("D", sped.Bloco_D.RegistroD001->IND_MOV, [&sped] { sped.WriteBloco_D(); });
    g.BlocoSemDados("F", sped.Bloco_F.RegistroF001->IND_MOV, [&sped] { sped.WriteBloco_F(); });
    // Cannot move ahead of BlocoC, whose documents supply the sums it states.
    g.BlocoM();
    g.BlocoSemDados("1", sped.Bloco_1.Registro1001->IND_MOV, [&sped] { sped.WriteBloco_1(); });
    g.Linha("Iniciando Bloco 9...");
    // Last because block 9 holds the counts of the records written in the blocks before it.
    sped.WriteBloco_9();
    g.Linha("Finalizado Bloco 9...");
    g.Linha("Arquivo Gerado...");
  } catch (const std::exception& e) {
    // The file begun is dropped: the old one stays.
    sped.FinalizaGeracao();
    // Passes on the error together with the document and record that were being worked on.
    g.Onde.Interrompe(e);
  }
  return arquivo;
}

}  // namespace taxfiles::contribuicoes_dados
