/*
 * Turns the period's rows into positional lists of text fields and hands them, one record per
 * call, to a library that holds the file being built. Gerar drives the blocks in the order 0, A,
 * C, D, F, M, 1 and 9, each record passing through Chamar, which converts the text and notes a
 * nonzero result in FErro. A refused record does not stop the run; it shows in the final
 * situation. The datasets of dados_ are opened just before they are walked. Block C gathers the
 * revenue by nature in naturezas_ and block M reads it, so C has to come before M.
 */
#include "taxfiles/geracao/contribuicoes/GeracaoBiblioteca.h"

#include <filesystem>
#include <tuple>

#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"
#include "taxfiles/geracao/contribuicoes/RegrasContribuicoes.h"

namespace taxfiles::contribuicoes_dados {

namespace {

// The zeros force one integer digit and two decimals, so a zero amount still prints in full
// instead of vanishing.
constexpr const char* kMascaraDinheiro = "###,###,##0.00";

// A column's own text form: integers as digits, dates "dd/mm/yyyy", numbers
// with the decimal comma and no grouping.
std::string Texto(const db::TField& f) {
  // Tested before the type, so that a null date or number becomes an empty text and not a
  // formatted zero.
  if (f.IsNull()) return "";
  switch (f.DataType()) {
    case db::TFieldType::Date:
    case db::TFieldType::DateTime:
      return rtl::DateToStr(f.AsDateTime());
    case db::TFieldType::Float:
    case db::TFieldType::Currency:
      return rtl::FloatToStr(f.AsFloat());
    default:
      // Integers land here too and go as their own text, without the blanks around it.
      return rtl::Trim(f.AsString());
  }
}

std::string Dinheiro(double valor) { return rtl::FormatFloat(kMascaraDinheiro, valor); }
// A null amount is stated as zero here, while Texto leaves the field empty; swapping one for the
// other changes what the library receives for a null column.
std::string Dinheiro(const db::TField& f) { return Dinheiro(f.IsNull() ? 0.0 : f.AsFloat()); }
std::string Dinheiro(rtl::Currency valor) { return rtl::FormatCurr(kMascaraDinheiro, valor); }
// The amount of a money text passed, as the library reads it back.
rtl::Currency Lido(const std::string& dinheiro) {
  rtl::Currency valor;
  // A text that does not parse counts as zero, so the difference taken in GerarItensNota does not
  // depend on a failed conversion.
  return rtl::Currency::TryParse(dinheiro, valor) ? valor : rtl::Currency();
}
std::string TextoDoNumero(double valor) { return rtl::FloatToStr(valor); }

long long InteiroDoTextoOu(const std::string& texto, long long padrao) {
  long long n = 0;
  return rtl::TryStrToInt(rtl::Trim(texto), n) ? n : padrao;
}

}  // namespace

// Only 2012 and 2013 have an adjustment. Another year gives nullopt, not a default, so the caller
// has to test the result. The numbers follow the order of TAjusteAno: 2013 sets version "003" and
// positions 1, 1 and 3.
std::optional<TAjusteAno> AjustePorAno(int ano) {
  if (ano == 2012) return TAjusteAno{"002", 0, 0, 0};
  if (ano == 2013) return TAjusteAno{"003", 1, 1, 3};
  return std::nullopt;
}

// Keeps references to dados and biblioteca, so both have to outlive this object; the folder is
// taken over by value.
TGeracaoBiblioteca::TGeracaoBiblioteca(TdmSPEDPIS& dados, IBibliotecaContribuicoes& biblioteca, int empresa,
                                       std::string pasta)
    : dados_(dados), biblioteca_(biblioteca), empresa_(empresa), pasta_(std::move(pasta)) {}

// Passes one record, its fields by position, as Latin-1 C strings. A caller that adds or drops a
// field shifts the meaning of those after it.
void TGeracaoBiblioteca::Chamar(const std::string& registro, const TArgs& campos) {
  std::vector<std::string> latin1;
  latin1.reserve(campos.size());
  for (const std::string& c : campos) latin1.push_back(rtl::Utf8ToLatin1(c));
  // The pointers are taken only once latin1 is complete: a string moved by a growing vector could
  // leave c_str() pointing at its old place.
  std::vector<const char*> ponteiros;
  ponteiros.reserve(latin1.size());
  // An empty field goes as a null pointer, not as an empty text. A caller that wants a blank has
  // to pass " ", as GerarBloco0 does with the receipt.
  for (const std::string& c : latin1) ponteiros.push_back(c.empty() ? nullptr : c.c_str());
  // Both vectors live until the call returns, which is as long as the pointers can be used.
  VerificarRetorno(registro, biblioteca_.Registro(registro, ponteiros));
}

void TGeracaoBiblioteca::VerificarRetorno(const std::string&, int resultado) {
  // Sets the flag and never clears it, so one refused record among thousands is enough to mark the
  // run; Gerar resets it at the start.
  if (resultado != 0) FErro = true;
}

void TGeracaoBiblioteca::AvancarProgresso() {
  ++progresso_;
  // Calling an empty std::function would throw, so a run without a listener just counts. Each list
  // that shows progress sets progresso_ and maximo_ anew before its first step.
  if (Progresso) Progresso(progresso_, maximo_);
}

TResultadoGeracao TGeracaoBiblioteca::Gerar(const TOpcoesGeracao& opcoes) {
  // Checked before the folder is created and before the state of the last run is cleared.
  ConferePeriodoEVersao(opcoes.DataInicial, opcoes.DataFinal, opcoes.Versao);
  screens::CriarPastaFiscal(pasta_);
  FErro = false;
  // The object can run more than once; without this the revenue of the earlier run would be added
  // to the new block M.
  naturezas_ = {};
  opcoes_ = opcoes;
  periodo_ = {empresa_, opcoes.DataInicial, opcoes.DataFinal};
  // Bound to this scope, so it ends with the run on a return as well as on an exception.
  const screens::TCacheDaGeracao cache(dados_.Conexao());
  const std::filesystem::path pasta(pasta_);
  TResultadoGeracao r;
  // Filled before the first return, so that an interrupted run names its error file as well.
  r.ArquivoErros = std::filesystem::absolute(pasta / "erro.txt").string();
  const std::string latin1 = rtl::Utf8ToLatin1(pasta_);
  // Set up front for the two early returns below; a run that reaches the end replaces it.
  r.Situacao = TResultadoGeracao::Interrompida;
  if (biblioteca_.Inicia_SPED(latin1.c_str(), latin1.c_str()) != 0) {
    r.Mensagem = "Erro durante chamada da função Inicia_SPED.";
    return r;
  }
  // False means only that the receipt is missing. Refused records in block 0 set FErro and still
  // give true, so the run goes on. The library has been started by now, hence the Finaliza_SPED
  // before leaving.
  if (!GerarBloco0()) {
    biblioteca_.Finaliza_SPED();
    r.Mensagem = "Geração interrompida: o número do recibo da escrituração anterior não foi informado.";
    return r;
  }
  GerarBlocoVazio("A");
  GerarBlocoC();
  for (const char* bloco : {"D", "F"}) GerarBlocoVazio(bloco);
  GerarBlocoM();
  GerarBlocoVazio("1");
  GerarBloco9();
  const std::string arquivo = (pasta / "Sped.txt").string();
  // Asked for after block C has filled naturezas_. The warnings travel beside the situation and do
  // not turn a success into an error.
  r.Avisos = naturezas_.Avisos(dados_);
  r.Situacao = FErro ? TResultadoGeracao::ComErro : TResultadoGeracao::Sucesso;
  r.Mensagem = (FErro ? "Arquivo gerado com Erro " : "Arquivo gerado com sucesso ") + arquivo;
  return r;
}

bool TGeracaoBiblioteca::GerarBloco0() {
  // One blank instead of an empty text, which Chamar would pass as a null pointer.
  std::string recibo = " ";
  if (opcoes_.Retificadora) {
    // A missing callback, a cancelled prompt and a text of blanks all count as no receipt. The
    // question comes before the first record, so an abandoned run has passed none.
    const std::optional<std::string> lido = PedirRecibo ? PedirRecibo() : std::nullopt;
    if (!lido || rtl::Trim(*lido).empty()) return false;
    recibo = *lido;
  }
  // Contribuinte is read again by GerarBlocoC for the C010 and by GerarItensNota for the tax
  // regime, so it has to stay open on this row after block 0.
  dados_.AbrirEmpresa(empresa_);
  const db::TDataSet& e = dados_.Contribuinte;
  const auto emp = [&e](const char* campo) { return Texto(e.FieldByName(campo)); };
  Chamar("0000", {opcoes_.Versao, opcoes_.Retificadora ? "1" : "0", opcoes_.IndSitEsp, recibo,
                  rtl::DateToStr(opcoes_.DataInicial), rtl::DateToStr(opcoes_.DataFinal), emp("RAZAOSOCIAL"),
                  emp("CNPJ"), emp("UF"), emp("CODMUN"), "", opcoes_.IndNatPJ, opcoes_.IndAtiv});
  Chamar("0001", {"0"});
  const db::TDataSet& c = dados_.Contabilista;
  // Without an accountant's row the 0100 is still passed, with all its fields empty.
  const auto cont = [&c](const char* campo) { return c.IsEmpty() ? std::string() : Texto(c.FieldByName(campo)); };
  Chamar("0100", {cont("NOME"), cont("CPF"), cont("CRC"), "", cont("CEP"), cont("ENDERECO"), cont("NUMERO"),
                  cont("COMPLEMENTO"), cont("BAIRRO"), cont("FONE1"), cont("FONE2"), cont("EMAIL"),
                  cont("COD_MUNICIPIO")});
  // The two forms are separate record names for the library. In the short one a CodTipoCont of "0"
  // becomes an empty field; in the full one it goes as it stands.
  if (opcoes_.IndRegCum == "0")
    Chamar("0110_SEM_CAMPO05", {opcoes_.CodIncTrib, opcoes_.IndAproCred,
                                opcoes_.CodTipoCont == "0" ? std::string() : opcoes_.CodTipoCont});
  else
    Chamar("0110", {opcoes_.CodIncTrib, opcoes_.IndAproCred, opcoes_.CodTipoCont, opcoes_.IndRegCum});
  if (opcoes_.UsarRateio) {
    TArgs receitas(opcoes_.Receitas.begin(), opcoes_.Receitas.end());
    // Only the fourth and fifth revenues are blanked, and only for the exact text "0": a list of
    // 0, 0, 100, 0, 100 goes as 0, 0, 100, empty, 100.
    for (std::size_t i = 3; i < 5; ++i)
      if (receitas[i] == "0") receitas[i].clear();
    Chamar("0111", receitas);
  }
  Chamar("0140", {"1", emp("RAZAOSOCIAL"), emp("CNPJ"), emp("UF"), emp("IE"), emp("CODMUN"), "", ""});
  GerarParticipantes();
  const std::vector<TdmSPEDPIS::TUnidade> unidades = dados_.UnidadesDoPeriodo(periodo_);
  progresso_ = 0;
  maximo_ = static_cast<int>(unidades.size());
  for (const TdmSPEDPIS::TUnidade& u : unidades) {
    Chamar("0190", {u.unidade, u.descricao});
    AvancarProgresso();
  }
  GerarProdutos();
  dados_.AbrirContas();
  // The account's date is the start of the period, not one of its own. Taking substr from position
  // 0 is valid on shorter texts too, so an empty column gives an empty field.
  for (db::TDataSet& a = dados_.sqlContas; !a.Eof(); a.Next())
    Chamar("0500", {rtl::DateToStr(opcoes_.DataInicial), a.FieldByName("COD_NAT_CC").AsString().substr(0, 2),
                    a.FieldByName("TIPO_CONTA").AsString().substr(0, 1), "1.1", Texto(a.FieldByName("CONTA")),
                    Texto(a.FieldByName("DESCRICAO")), "", ""});
  Chamar("0990", {});
  return true;
}

void TGeracaoBiblioteca::GerarParticipantes() {
  dados_.AbrirClientes(periodo_);
  progresso_ = 0;
  maximo_ = dados_.sqlClientes.RecordCount();
  for (db::TDataSet& p = dados_.sqlClientes; !p.Eof(); p.Next()) {
    // One column holds either kind of document; the split gives the two values that fill the
    // separate CNPJ and CPF positions.
    const TDocumento doc = SepararDocumento(p.FieldByName("CPF_CNPJ").AsString());
    Chamar("0150", {Texto(p.FieldByName("ID")), Texto(p.FieldByName("RAZAOSOCIAL")), "1058", doc.Cnpj, doc.Cpf,
                    InscricaoParticipante(p.FieldByName("IE").AsString()),
                    Texto(p.FieldByName("CODMUN")), "", Texto(p.FieldByName("ENDERECO")),
                    DigitosOuZero(p.FieldByName("NUMERO").AsString()), Texto(p.FieldByName("COMPLEMENTO")),
                    Texto(p.FieldByName("BAIRRO"))});
    AvancarProgresso();
  }
}

void TGeracaoBiblioteca::GerarProdutos() {
  dados_.AbrirProdutos(periodo_);
  progresso_ = 0;
  // The dataset holds one batch at a time, so the total for the progress comes from a count of its
  // own and not from RecordCount.
  maximo_ = dados_.ProdutosDoPeriodo(periodo_);
  // AbrirProdutos has already loaded the first batch, so it is walked before the next one is asked
  // for; testing first would skip it.
  do {
    for (db::TDataSet& p = dados_.sqlProdutos; !p.Eof(); p.Next()) GerarProduto(p);
  } while (dados_.ProximosProdutos());
}

void TGeracaoBiblioteca::GerarProduto(const db::TDataSet& p) {
  // A null rate leaves the field empty, while a rate of zero is written as a zero.
  const db::TField& aliq = p.FieldByName("ICMS_ALIQ");
  Chamar("0200", {Texto(p.FieldByName("ID")), Texto(p.FieldByName("DESCRICAO")), Texto(p.FieldByName("EAN")), "",
                  Texto(p.FieldByName("UNIDADE")), TipoItemProduto(p.FieldByName("TIPO_ITEM").Value()),
                  Texto(p.FieldByName("NCM")), Texto(p.FieldByName("EX_TIPI")), Texto(p.FieldByName("GENERO")),
                  Texto(p.FieldByName("ISS_CODSERV")), aliq.IsNull() ? std::string() : TextoDoNumero(aliq.AsFloat())});
  const std::string anp = rtl::Trim(p.FieldByName("CODANP").AsString());
  // Has to follow its 0200 at once, since the record carries the code alone and nothing that names
  // the product.
  if (!anp.empty()) Chamar("0206", {anp});
  AvancarProgresso();
}

// In the opening record "1" says that the block has no data; blocks with data pass "0". For "A"
// this gives A001 with "1" and then A990.
void TGeracaoBiblioteca::GerarBlocoVazio(const char* bloco) {
  const std::string b(bloco);
  Chamar(b + "001", {"1"});
  Chamar(b + "990", {});
}

void TGeracaoBiblioteca::GerarBlocoC() {
  Chamar("C001", {"0"});
  Chamar("C010", {Texto(dados_.Contribuinte.FieldByName("CNPJ")), opcoes_.IndEscri});
  dados_.AbrirDocumentos(periodo_);
  progresso_ = 0;
  maximo_ = dados_.sqlDadosC100.RecordCount();
  for (db::TDataSet& d = dados_.sqlDadosC100; !d.Eof(); d.Next()) {
    // Takes the row from the dataset's current position. The items are read through other
    // datasets, so this loop keeps its place.
    GerarDocumento();
    AvancarProgresso();
  }
  GerarECFs();
  Chamar("C990", {});
}

// Builds the C100 from the current row, replaces amounts by position for coupons, blanks what an
// invalid document may not state, and then passes the children the model calls for.
void TGeracaoBiblioteca::GerarDocumento() {
  const db::TDataSet& d = dados_.sqlDadosC100;
  const auto t = [&d](const char* campo) { return Texto(d.FieldByName(campo)); };
  const auto m = [&d](const char* campo) { return Dinheiro(d.FieldByName(campo)); };
  const bool valido = t("SITUACAONFE") == "00";
  // An empty model becomes "0", which matches neither "55" nor "65", so such a document gets no
  // child records.
  const std::string modelo = t("CMODELONF").empty() ? std::string("0") : t("CMODELONF");
  TArgs c100 = {t("TIPONFE"), t("TIPOEMITENTE"), t("FK_CLIENTE"), modelo, t("SITUACAONFE"), t("NSERIE"),
                t("NUMERONF"), t("CCHAVENFE"), t("DDATAEMIT"), t("DDATAENTSAIDA"), m("NTVNF"),
                IndicadorPagamentoNota(d.FieldByName("NINDFORMAPAGAMENTO").Value()), m("NTVDESC"), "0", m("NTVPROD_SERV"),
                IndicadorFreteNota(d.FieldByName("CMODFRETE").Value()), m("NTVFRETE"), m("NTVSEGURO"), m("NTVOUTRO"),
                m("NTVBCICMS"), m("NTVICMS"), m("NTVBCICMSST"), m("NTICMSST"), m("NTVIPI"), m("NTVPIS"),
                m("NTVCOFINS"), "0", "0"};
  const long long coo = d.FieldByName("HANDLE").AsInteger();
  const std::string serial = d.FieldByName("SERIAL").AsString();
  if (d.FieldByName("ORIGEM").AsInteger() == 1) {
    // A coupon's amounts are the sums of its items.
    const TCupomNFCe& cupom = dados_.Cupom(coo, serial);
    // The numbers are zero-based positions in c100: 10 is the total, 12 the discount, 14 the
    // goods, 18 other charges, 24 PIS and 25 COFINS. A field inserted in the list above moves
    // them, and also the 19 and 20 used for the ICMS below.
    for (const auto& [i, soma] : {std::pair{10, &cupom.Documento}, std::pair{12, &cupom.Desconto},
                                  std::pair{14, &cupom.Mercadorias}, std::pair{18, &cupom.Outras},
                                  std::pair{24, &cupom.Pis}, std::pair{25, &cupom.Cofins}})
      c100[i] = Dinheiro(soma->Valor());
  }
  if (modelo == "65") {
    // The coupon's own ICMS, as the other tax files state it.
    const screens::TIcmsCupom& icms = dados_.IcmsCupom(coo, serial);
    c100[19] = Dinheiro(icms.Base().ToDouble());
    c100[20] = Dinheiro(icms.Icms().ToDouble());
  }
  if (!valido) {
    // A cancelled or denied document keeps only its identification.
    for (std::size_t i : {2u, 8u, 9u}) c100[i].clear();
    // With positions 2, 8 and 9 cleared before, what remains is 0, 1 and 3 to 7: operation,
    // issuer, model, status, series, number and key.
    for (std::size_t i = 10; i < c100.size(); ++i) c100[i].clear();
  }
  Chamar("C100", c100);
  if (!valido) return;
  const long long handle = d.FieldByName("HANDLE").AsInteger();
  // This text picks the account in BuscarContaBloco, and GerarItensNota also compares it to tell
  // an incoming note, so its spelling has to match in both places.
  const std::string natureza = t("TIPONFE") == "1" ? "Crédito" : "Débito";
  if (modelo == "55") GerarItensNota(handle, natureza);
  if (modelo == "65") GerarGruposNFCe(handle, t("SERIAL"));
}

void TGeracaoBiblioteca::GerarBlocoM() {
  // The library assesses block M from the block C lines passed; the lines do
  // not carry the natures of revenue its M410 and M810 state, which these
  // calls give it.
  Chamar("M001", {"0"});
  // A named local because the loop keeps pointers into its two sides.
  const contribuicoes::TNaturezasDaReceita naturezas = naturezas_.Naturezas();
  for (const auto& [registro, detalhe, lado] :
       {std::tuple{"M400", "M410", &naturezas.pis}, {"M800", "M810", &naturezas.cofins}}) {
    for (const auto& [cst, porNatureza] : *lado) {
      // The parent states the sum of its details: natures of 30.00 and 20.00 under one CST give an
      // M400 of 50.00 followed by two M410.
      rtl::Currency total;
      for (const auto& [natureza, valor] : porNatureza) total += valor;
      Chamar(registro, {cst, Dinheiro(total), "", ""});
      for (const auto& [natureza, valor] : porNatureza) Chamar(detalhe, {natureza, Dinheiro(valor), "", ""});
    }
  }
  Chamar("M990", {});
}

void TGeracaoBiblioteca::GerarItensNota(long long handle, const std::string& natureza) {
  dados_.AbrirItensNota(handle);
  const int regime = static_cast<int>(dados_.Contribuinte.FieldByName("REGIME").AsInteger());
  const bool entrada = natureza == "Débito";
  for (db::TDataSet& i = dados_.sqlDadosC170; !i.Eof(); i.Next()) {
    // Caught per item: a failure marks the run, is reported with the note's ID, and the loop moves
    // on to the next item.
    try {
      const auto t = [&i](const char* campo) { return Texto(i.FieldByName(campo)); };
      const auto m = [&i](const char* campo) { return Dinheiro(i.FieldByName(campo)); };
      // The converted code also decides whether the item's quantity is stated as a base by unit;
      // PIS and COFINS are decided apart, so one may carry it and the other not.
      const std::string cstPis = CstContribuicaoItem(i.FieldByName("CPIS_CST").Value(), entrada);
      const std::string cstCofins = CstContribuicaoItem(i.FieldByName("CCOFINS_CST").Value(), entrada);
      const auto moeda = [&i](const char* campo) { return rtl::Currency::FromDouble(i.FieldByName(campo).AsFloat()); };
      const screens::TStDoItem st =
          screens::StCobrado(t("CICMS_CST"), moeda("NICMS_VBCST"), moeda("NICMS_VICMSST"));
      // When no ST was charged, its base, rate and amount all go as zero, even if the columns hold
      // values.
      const bool comSt = st.icms.Scaled() != 0;
      // The items carry no nature of operation of their own: no code, no 0400.
      const TArgs c170 = {t("NORDEMITEM"), t("FK_PRODUTO"), t("CDESCRICAOPRODUTO"), t("NQTDECOMERCIALIZADA"),
                          t("CUNIDADECOMERCIAL"), m("NVLRBRUTOPRODUTO"), m("NDESC_VALOR"), "0",
                          CstIcmsItem(i, regime), t("CCFOP"), "", m("NICMS_VBC"), t("NICMS_PICMS"),
                          m("NICMS_VLRICMS"), comSt ? m("NICMS_VBCST") : Dinheiro(0.0),
                          comSt ? t("NICMS_PICMSST") : "0", comSt ? m("NICMS_VICMSST") : Dinheiro(0.0), "0",
                          t("CIPITRIB_CST"), "999", m("NIPITRIB_VLRBC"), t("NIPITRIB_PIPI"), m("NIPITRIB_VIPI"),
                          cstPis, m("NPIS_VLRBC"), t("NPIS_PPIS"),
                          CstPorUnidade(cstPis) ? t("NQTDECOMERCIALIZADA") : "", t("NPIS_VLRALIQPROD"),
                          m("NPIS_VPIS"), cstCofins, m("NCOFINS_VLRBC"), t("NCOFINS_PCOFINS"),
                          CstPorUnidade(cstCofins) ? t("NQTDECOMERCIALIZADA") : "", t("NCOFINS_ALIQPROD"),
                          m("NCOFINS_VLRCOFINS"), dados_.BuscarContaBloco("C170", natureza)};
      Chamar("C170", c170);
      if (!entrada) {
        const db::TField& produto = i.FieldByName("FK_PRODUTO");
        // The revenue is read back from the texts just passed, gross amount less discount, so it
        // agrees with the C170: 100.00 with 10.00 off counts as 90.00. A null product goes as
        // nullopt and not as product 0.
        naturezas_.Item(cstPis, cstCofins, produto.IsNull() ? std::nullopt : std::optional(produto.AsInteger()),
                        NaturezaReceita(i.FieldByName("COD_NATUREZA").AsString()), Lido(c170[5]) - Lido(c170[6]));
      }
    } catch (const std::exception& e) {
      FErro = true;
      if (AvisarErroItem)
        AvisarErroItem("Erro na nota ID=" + std::to_string(handle) + " Registro C170: " + e.what());
    }
  }
}

void TGeracaoBiblioteca::GerarGruposNFCe(long long coo, const std::string& serial) {
  std::vector<TGrupoNFCe> grupos;
  dados_.GruposNFCe(dados_.Cupom(coo, serial), grupos);
  for (const TGrupoNFCe& x : grupos) {
    try {
      Chamar("C175", {x.Cfop, Dinheiro(x.VlOpr), Dinheiro(x.VlDesc), x.CstPis, Dinheiro(x.BasePis),
                      Dinheiro(x.AliqPis), "", "", Dinheiro(x.VlPis), x.CstCofins, Dinheiro(x.BaseCofins),
                      Dinheiro(x.AliqCofins), "", "", Dinheiro(x.VlCofins), dados_.BuscarContaBloco("C175", "Crédito"),
                      ""});
      // Comes after the call, so a group that raised on its way is not counted as revenue.
      naturezas_.Grupo(x);
    } catch (const std::exception& e) {
      FErro = true;
      if (AvisarErroItem) AvisarErroItem("Erro na nota ID=" + std::to_string(coo) + " Registro C175: " + e.what());
    }
  }
}

// Nests three levels in the order the records need: the machine, its daily reductions, and for
// each day the PIS lines followed by the COFINS lines.
void TGeracaoBiblioteca::GerarECFs() {
  dados_.AbrirECFs(periodo_);
  for (db::TDataSet& ecf = dados_.sqlDadosC400; !ecf.Eof(); ecf.Next()) {
    const std::string serial = Texto(ecf.FieldByName("SERIAL"));
    Chamar("C400", {Texto(ecf.FieldByName("MODELO")), Texto(ecf.FieldByName("ECF_MODELO")), serial,
                    Texto(ecf.FieldByName("ECF_CAIXA"))});
    dados_.AbrirReducoes(periodo_, serial);
    for (db::TDataSet& z = dados_.sqlDadosC405; !z.Eof(); z.Next()) {
      // The CRO is padded to three digits: "7" becomes "007", and a text that is no integer
      // becomes "000".
      Chamar("C405", {Texto(z.FieldByName("DATA_MOVIMENTO")),
                      rtl::PadLeft(std::to_string(InteiroDoTextoOu(z.FieldByName("CRO").AsString(), 0)), 3, '0'),
                      Texto(z.FieldByName("CRZ")), Texto(z.FieldByName("COO_FINAL")), Texto(z.FieldByName("GT_FINAL")),
                      Texto(z.FieldByName("VENDABRUTA"))});
      const rtl::TDateTime dia = z.FieldByName("DATA_MOVIMENTO").AsDateTime();
      for (const auto& [registro, linhas] : {std::pair{"C481", &dados_.sqlDadosC481},
                                             std::pair{"C485", &dados_.sqlDadosC485}}) {
        // The pointer tells which query to run. It is opened again for each day, just before the
        // walk, because both datasets are reused from one reduction to the next.
        if (linhas == &dados_.sqlDadosC481)
          dados_.AbrirLinhasPis(empresa_, serial, dia);
        else
          dados_.AbrirLinhasCofins(empresa_, serial, dia);
        for (db::TDataSet& l = *linhas; !l.Eof(); l.Next()) {
          const double aliq = l.FieldByName("ALIQ").AsFloat();
          const double valor = rtl::RoundTo(l.FieldByName("VALOR_ITEM").AsFloat(), 2);
          // The amount, already rounded to two places, serves as item value and as base. A rate of
          // 1.65 on 200.00 gives 3.30 of tax; a rate of zero or less gives 0.
          Chamar(registro, {CstContribuicaoItem(l.FieldByName("CST").Value(), false), TextoDoNumero(valor), TextoDoNumero(valor),
                            TextoDoNumero(aliq), "", Texto(l.FieldByName("ALIQPROD")),
                            TextoDoNumero(aliq > 0 ? rtl::RoundTo(aliq / 100 * valor, 2) : 0.0), Texto(l.FieldByName("ID")),
                            dados_.BuscarContaBloco(registro, "Crédito")});
        }
      }
    }
  }
}

void TGeracaoBiblioteca::GerarBloco9() {
  Chamar("9001", {"0"});
  for (const char* r : {"9900", "9990", "9999"}) Chamar(r, {});
  // Comes after the last record, since it closes what Inicia_SPED began.
  biblioteca_.Finaliza_SPED();
}

}  // namespace taxfiles::contribuicoes_dados
