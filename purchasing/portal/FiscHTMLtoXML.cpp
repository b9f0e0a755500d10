/*
 * Turns the text of a note's complete view into an NF-e model and saves it as XML named by the
 * access key. ConverterPaginaNFe brings the page to one byte per character, and TLeitor reads it
 * front to back: SepararSecao cuts the next section off a shared remainder and LerValorCampo picks
 * values after their labels. The cuts must follow the page's order, since labels such as "CNPJ" or
 * "UF" recur and the first match wins. Products, totals, transport and billing come last and
 * partly reuse text kept by earlier steps. The writer then produces the XML, and a comment on its
 * origin goes in before saving.
 */
#include "purchasing/portal/FiscHTMLtoXML.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "nfe/model/ChaveAcesso.h"
#include "nfe/model/CodePage.h"
#include "nfe/model/NFe.h"
#include "nfe/model/NFeW.h"
#include "nfe/model/TabelasImpostos.h"
#include "nfe/model/TabelasPagamento.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace purchasing {

namespace {

using std::string;
// Must change together with kSeparadorLinha: Linha and InicioDosItens step over the separator by
// this count.
constexpr std::size_t kSep = 3;  // length of the separator

// A label or marker written here (UTF-8) in the page's code page.
string C(const char* texto) { return nfe::Utf8ParaCp1252(texto); }
// A value of the page for the model (UTF-8).
string U(const string& texto) { return nfe::Cp1252ParaUtf8(texto); }

char Dobrar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The first position of `alvo` in `texto` from `inicio`, a-z folded.
std::size_t Buscar(const string& texto, const string& alvo, std::size_t inicio = 0) {
  // An empty target finds nothing here, unlike std::string::find, which would match at once.
  if (alvo.empty() || texto.size() < alvo.size()) return string::npos;
  for (std::size_t p = inicio; p + alvo.size() <= texto.size(); ++p) {
    std::size_t i = 0;
    while (i < alvo.size() && Dobrar(texto[p + i]) == Dobrar(alvo[i])) ++i;
    if (i == alvo.size()) return p;
  }
  return string::npos;
}

string Digitos(const string& s) { return rtl::OnlyDigits(s); }

// Strips punctuation, so "12.345-X" becomes "12345X". The loop variable is unsigned because
// std::isalnum is undefined for negative values, which accented bytes may give as plain char.
string LetrasEDigitos(const string& s) {
  string r;
  for (unsigned char c : s)
    if (std::isalnum(c)) r += static_cast<char>(c);
  return r;
}

// The integer value of the text, or `padrao`.
int Inteiro(const string& s, int padrao) {
  long long v = 0;
  return rtl::TryStrToInt(rtl::Trim(s), v) ? static_cast<int>(v) : padrao;
}

// Text that is no number becomes zero through TextoParaValor, so an absent field and a zero field
// look alike to the callers.
rtl::Currency Moeda(const string& s) { return rtl::Currency::FromDouble(TextoParaValor(s)); }

// From the exact first `marcador` on; the whole text when absent.
string DesdeExato(const string& texto, const string& marcador) {
  // Unlike Buscar this compares case exactly. The marker itself stays at the head of the result,
  // so a label that begins there can still be read.
  const std::size_t p = texto.find(marcador);
  return p == string::npos ? texto : texto.substr(p);
}

// Drops everything through the first separator; the text before it.
string Linha(string& texto) {
  const std::size_t p = texto.find(kSeparadorLinha);
  if (p == string::npos) {
    // The last line has no separator after it: it is returned whole and the text emptied, which is
    // what ends the loops that read lists line by line.
    string tudo = texto;
    texto.clear();
    return tudo;
  }
  string linha = texto.substr(0, p);
  texto.erase(0, p + kSep);
  return linha;
}

// "dd/mm/yyyy..." of the date of issue; raises on characters that are no date.
rtl::TDateTime DataEmissao(const string& texto) {
  // No date at all gives the default date; only text that is present but unreadable raises.
  if (texto.empty()) return {};
  const auto parte = [&texto](std::size_t inicio, std::size_t tamanho) {
    // The start is clamped because substr throws beyond the end; a short text then fails the size
    // test and gets the message below. For "05/03/2024" the parts are year at 6, month at 3 and
    // day at 0; the characters between them are not checked.
    const string p = texto.substr(std::min(inicio, texto.size()), tamanho);
    if (p.size() != tamanho || !rtl::IsAllDigits(p))
      throw std::runtime_error("Data de emissão inválida na página: " + U(texto));
    return std::stoi(p);
  };
  rtl::TDateTime data;
  if (!rtl::TDateTime::TryEncodeDate(parte(6, 4), parte(3, 2), parte(0, 2), data))
    throw std::runtime_error("Data de emissão inválida na página: " + U(texto));
  return data;
}

// The tolerant counterpart of DataEmissao: unreadable text gives the default date, which Emissao
// and Marca recognise by a Value() of 0.
rtl::TDateTime DataHora(const string& texto) {
  rtl::TDateTime d;
  return rtl::TryStrToDateTime(texto, d) ? d : rtl::TDateTime();
}

string Substituir(string texto, const string& de, const string& para) {
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // cannot loop for ever.
  for (std::size_t p = texto.find(de); p != string::npos; p = texto.find(de, p + para.size()))
    texto.replace(p, de.size(), para);
  return texto;
}

[[noreturn]] void ChaveInvalida() {
  throw std::runtime_error("A página não traz uma chave de acesso válida (\"Chave de acesso\").");
}

// The file is named by the key: only 44 digits whose check digit holds name a note.
void ExigirChave(const string& chave) {
  int dv = -1;
  // The length test must come first: the 43-digit slice and chave[43] rely on it.
  if (chave.size() != 44 || !nfe::DigitoChaveAcesso(std::string_view(chave).substr(0, 43), dv) ||
      dv != chave[43] - '0')
    ChaveInvalida();
}

// A part of the key's digits as a number; raises when the key has none there.
int ParteDaChave(const string& chave, std::size_t inicio, std::size_t tamanho) {
  const string p = chave.size() >= inicio + tamanho ? chave.substr(inicio, tamanho) : string();
  if (p.empty() || !rtl::IsAllDigits(p)) ChaveInvalida();
  return std::stoi(p);
}

// The converter's ok flag is not passed on: for a code it does not know, the note takes whatever
// value the converter returns, and nothing is raised.
template <class E, class F>
E Codigo(F conversor, const string& texto) {
  bool ok = false;
  return conversor(ok, rtl::Trim(texto));
}

// The street before the first comma and up to 10 characters after it.
void Endereco(const string& valor, string& xLgr, string& nro) {
  // "RUA A,123 SALA 4" gives the street "RUA A" and the number "123 SALA 4", exactly the 10
  // characters allowed.
  const std::size_t virgula = valor.find(',');
  xLgr = virgula == string::npos ? string() : U(valor.substr(0, virgula));
  nro = U(virgula == string::npos ? valor.substr(0, 10) : valor.substr(virgula + 1, 10));
}

// substr throws when the start lies beyond the end; here such a start gives an empty text.
string Desde(const string& texto, std::size_t inicio, std::size_t maximo = string::npos) {
  return inicio < texto.size() ? texto.substr(inicio, maximo) : string();
}

// The portal's two known headers of its events table.
const string& CabecalhoEventos(int qual) {
  static const string h1 = C("Protocolo|&|Data / Hora|&|Data / Hora AN|&|Autorização de Uso (Cód.: 110100) |&|");
  static const string h2 = C("Protocolo|&|Data Autorização|&|Data Inclusão AN|&|Autorização de Uso |&|");
  return qual == 1 ? h1 : h2;
}

// Item numbers: 1, 2, ... each found after the previous one and within the
// products (before their totals); a number line elsewhere is no item.
std::vector<std::size_t> InicioDosItens(const string& itens) {
  std::size_t fim = itens.find("Totais");
  if (fim == string::npos) fim = itens.size();
  std::vector<std::size_t> inicios;
  std::size_t de = 0;
  for (int n = 1; n <= 990; ++n) {
    const std::size_t p = itens.find(string(kSeparadorLinha) + std::to_string(n) + kSeparadorLinha, de);
    if (p == string::npos || p >= fim) break;
    inicios.push_back(p);
    // Only the opening separator is passed, because the closing one may also open the next
    // number's line: in "|&|1|&|2|&|" item 1 starts at 0, the search goes on from 3 and finds item
    // 2 at 4.
    de = p + kSep;
  }
  return inicios;
}

// Reads one page into the note it is given. It holds the note by reference, so the note must
// outlive it, and the getters have their values only after Ler.
class TLeitor {
public:
  explicit TLeitor(nfe::TNFe& nfe) : n_(nfe) {}

  void Ler(const string& pagina) {
    // Every label search relies on this joining: a value ends at the next separator, and "|&|"
    // inside a label ties it to the edge of a line.
    resto_ = Substituir(pagina, "\r\n", kSeparadorLinha);
    Cabecalho();
    DadosDaNota();
    // Each section is the text before the marker of the next one, so the marker "Destinatário"
    // closes the issuer's summary. The calls also move resto_ forward. Emitente and Destinatario
    // later write these same four fields again from the detailed sections.
    Resumo(SepararSecao(C("Destinatário|&|"), resto_, resto_), n_.Emit.CNPJCPF, n_.Emit.xNome, n_.Emit.IE,
           n_.Emit.enderEmit.UF);
    Resumo(SepararSecao(C("Emissão|&|"), resto_, resto_), n_.Dest.CNPJCPF, n_.Dest.xNome, n_.Dest.IE,
           n_.Dest.EnderDest.UF);
    Emissao(SepararSecao(C("Dados do Emitente|&|"), resto_, resto_));
    // Kept in a member because Itens hands it to Totais when the page has no items.
    emitente_ = SepararSecao(C("Dados do destinatário|&|"), resto_, resto_);
    Emitente(emitente_);
    // From here on resto_ is not cut until TransporteECobranca: Destinatario and Itens work on
    // copies, so both find their titles in the same remainder.
    Destinatario();
    Itens();
    Totais();
    TransporteECobranca();
  }

  const string& Chave() const { return chave_; }
  const string& Protocolo() const { return protocolo_; }
  rtl::TDateTime Recebimento() const { return recebimento_; }
  const string& Digest() const { return digest_; }

private:
  // The label is converted to the page's code page before the search. The result is still in that
  // code page and needs U before it enters the model, unless only digits or ASCII are kept.
  string V(const string& texto, const char* rotulo, int largura = 0) { return LerValorCampo(texto, C(rotulo), largura); }

  void Cabecalho() {
    const string secao = SepararSecao(C("Dados da NF-e"), resto_, resto_);
    chave_ = Digitos(V(secao, "Chave de acesso"));
    // Checked before anything else is read, since the model, the series and the file's name all
    // come from the key. Without the marker "Dados da NF-e" the section is empty and the
    // conversion stops here.
    ExigirChave(chave_);
    n_.infNFe.ID = chave_;
    n_.ProcNFe.chNFe = chave_;
    n_.Ide.nNF = Inteiro(Digitos(V(secao, "|&|Número")), 0);
    // Anything but "1.00" counts as "2.00". The value only chooses between label wordings in
    // Totais; the layout version of the XML is set in ConverterPaginaNFe.
    versao_ = V(secao, "|&|Versão") == "1.00" ? "1.00" : "2.00";
    n_.Ide.cNF = nfe::CodigoNumericoDaChave(chave_);
  }

  void DadosDaNota() {
    const string secao = SepararSecao(C("Emitente|&|"), resto_, resto_);
    n_.Ide.dEmi = DataEmissao(V(secao, "Data de emissão"));
    n_.Total.ICMSTot.vNF = Moeda(V(secao, "ValorTotalDaNotaFiscal"));
    // The label appears in two spellings; the second is tried when the first gives zero.
    if (n_.Total.ICMSTot.vNF == rtl::Currency()) n_.Total.ICMSTot.vNF = Moeda(V(secao, "Valor Total da Nota Fiscal"));
    // Positions count from 0: digits "55" at 20 and "001" at 22 give model 55 and series 1.
    n_.Ide.modelo = ParteDaChave(chave_, 20, 2);
    n_.Ide.serie = ParteDaChave(chave_, 22, 3);
  }

  void Resumo(const string& secao, string& cnpj, string& nome, string& ie, string& uf) {
    cnpj = Digitos(V(secao, "CNPJ"));
    nome = U(V(secao, "Nome / Razão Social"));
    ie = LetrasEDigitos(V(secao, "Inscrição Estadual"));
    uf = U(V(secao, "UF"));
  }

  void Emissao(const string& secao) {
    nfe::TIde& ide = n_.Ide;
    // Coded fields are read with a fixed width, which takes the code and leaves the description
    // after it.
    ide.procEmi = Codigo<nfe::TdfProcessoEmissao>(nfe::StrToProcessoEmissao, V(secao, "Processo", 1));
    ide.verProc = U(V(secao, "Versão do Processo"));
    ide.tpEmis = Codigo<nfe::TdfTipoEmissao>(nfe::StrToTipoEmissao, V(secao, "Tipo de Emissão", 1));
    ide.finNFe = Codigo<nfe::TdfFinalidadeNFe>(nfe::StrToFinalidadeNFe, V(secao, "Finalidade", 1));
    ide.natOp = U(V(secao, "Natureza da Operação"));
    ide.tpNF = Codigo<nfe::TdfTipoNFe>(nfe::StrToTipoNFe, V(secao, "Tipo da Operação", 1));
    ide.indPag = Codigo<nfe::TdfIndicadorPagamento>(nfe::StrToIndicadorPagamento, V(secao, "Forma de Pagamento", 1));
    digest_ = U(V(secao, "Digest Value da NF-e"));
    string protocolo = V(secao, "Protocolo");
    // In the events table the line "Protocolo" holds no value, so the read above gives empty. The
    // whole header then serves as the label, and the line after it is the protocol.
    for (int h = 1; h <= 2 && protocolo.empty(); ++h) protocolo = LerValorCampo(secao, CabecalhoEventos(h), 0);
    protocolo_ = U(protocolo);
    recebimento_ = DataHora(V(secao, "Data/Hora"));
    // The date is the cell after the protocol, so the label is the header plus that protocol. It
    // uses the local `protocolo`, still in the page's code page, and not the converted member. "
    // às " becomes a blank: "01/02/2024 às 10:20:30" is read as "01/02/2024 10:20:30".
    for (int h = 1; h <= 2 && recebimento_.Value() == 0; ++h)
      recebimento_ = DataHora(
          Substituir(LerValorCampo(secao, CabecalhoEventos(h) + protocolo + kSeparadorLinha, 0), C(" às "), " "));
  }

  // The address of the issuer's or the recipient's details.
  template <class TEndereco>
  void LerEndereco(const string& texto, TEndereco& end) {
    Endereco(V(texto, "Endereço"), end.xLgr, end.nro);
    end.xBairro = U(V(texto, "Bairro / Distrito"));
    end.CEP = Inteiro(Digitos(V(texto, "CEP")), 0);
    // The code is the first 7 characters after the label; the name below is taken from offset 9 of
    // the same value, at most 60 characters.
    end.cMun = Inteiro(V(texto, "Município", 7), 0);
    end.xMun = U(Desde(V(texto, "Município"), 9, 60));
    end.fone = LetrasEDigitos(V(texto, "Telefone"));
    end.UF = U(V(texto, "UF"));
    // "1058 - BRASIL" gives code 1058 and, from offset 7, the name "BRASIL". A code that cannot be
    // read also becomes 1058.
    end.cPais = Inteiro(V(texto, "País", 4), 1058);
    end.xPais = U(Desde(V(texto, "País"), 7, 60));
  }

  void Emitente(const string& secao) {
    nfe::TEmit& e = n_.Emit;
    nfe::TenderEmit& end = e.enderEmit;
    e.xNome = U(V(secao, "Nome / Razão Social"));
    e.xFant = U(V(secao, "Nome Fantasia"));
    e.CNPJCPF = Digitos(V(secao, "CNPJ"));
    e.IE = LetrasEDigitos(V(secao, "Inscrição Estadual"));
    LerEndereco(secao, end);
    // The state's code is the first two digits of the municipality's: "3550308" gives 35.
    n_.Ide.cUF = Inteiro(V(secao, "Município", 2), 0);
    n_.Ide.cMunFG = Inteiro(V(secao, "Município da Ocorrência do Fato Gerador do ICMS"), 0);
  }

  void Destinatario() {
    const std::size_t inicio = Buscar(resto_, C("Dados do destinatário"));
    string bloco = inicio == string::npos ? resto_ : resto_.substr(inicio);
    const std::size_t fim = Buscar(bloco, C("Dados dos Produtos e Serviços"));
    // Cut at the products' title so that the recipient's labels cannot match text further down;
    // without that title the block runs to the page's end.
    if (fim != string::npos) bloco.resize(fim);
    nfe::TDest& d = n_.Dest;
    nfe::TenderDest& end = d.EnderDest;
    d.xNome = U(V(bloco, "Nome / Razão social"));
    d.CNPJCPF = Digitos(V(bloco, "CNPJ/CPF"));
    // Replaces the value read above. "CNPJ" also matches inside the label "CNPJ/CPF": from
    // "CNPJ/CPF123" it takes "/CPF123", and Digitos leaves "123".
    d.CNPJCPF = Digitos(V(bloco, "CNPJ"));
    LerEndereco(bloco, end);
    d.IE = LetrasEDigitos(V(bloco, "Inscrição estadual"));
  }

  void Itens() {
    const string titulo = C("Dados dos Produtos e Serviços");
    const std::size_t p = resto_.find(titulo);
    const string itens = p == string::npos ? resto_ : resto_.substr(p);
    const std::vector<std::size_t> inicios = InicioDosItens(itens);
    // With no item found, Totais searches the issuer's section instead.
    ultimoItem_ = emitente_;
    for (std::size_t s = 1; s <= inicios.size(); ++s) {
      // Item 1 starts at the top of the products and so includes the table's header, which Item
      // looks for; the others start at their own number line.
      const std::size_t de = s == 1 ? 0 : inicios[s - 1];
      // The last item runs to the end of the text and so carries the "Totais" block that Totais
      // reads from ultimoItem_.
      const std::size_t ate = s < inicios.size() ? inicios[s] : itens.size();
      ultimoItem_ = Item(static_cast<int>(s), itens.substr(de, ate - de));
    }
  }

  // Reads item s from its text; the text as left after its reading.
  string Item(int s, string texto) {
    nfe::TDetCollectionItem& det = n_.Det.Add();
    nfe::TProd& prod = det.Prod;
    prod.nItem = s;
    const string numero = string(kSeparadorLinha) + std::to_string(s) + kSeparadorLinha;
    // The number between separators is the label here, so the value is the whole next line, the
    // description.
    prod.xProd = U(LerValorCampo(texto, numero, 0));
    const std::size_t cabecalho = texto.find("|&|Valor(R$)");
    // 19 is the 12 characters of "|&|Valor(R$)" plus the 7 of "|&|1|&|". Later items have no
    // header and drop 7 for their number line. For item 10 that leaves one "|" before the
    // description, which goes away with it in the next call.
    texto.erase(0, cabecalho != string::npos ? cabecalho + 19 : 7);
    Linha(texto);
    // The table row is read by position: quantity, unit, value. Each Linha removes its line, so no
    // call may be left out or moved, not even this one, although qCom is set again below from its
    // label.
    prod.qCom = Moeda(Linha(texto));
    prod.uCom = U(Linha(texto));
    prod.vProd = Moeda(Linha(texto));
    prod.cProd = U(V(texto, "Código do Produto"));
    prod.NCM = U(V(texto, "Código NCM"));
    prod.CFOP = U(V(texto, "CFOP"));
    prod.vFrete = Moeda(V(texto, "Valor Total do Frete"));
    prod.cEAN = U(V(texto, "Código EAN Comercial"));
    prod.qCom = Moeda(V(texto, "Quantidade Comercial"));
    prod.cEANTrib = U(V(texto, "Código EAN Tributável"));
    prod.uTrib = U(V(texto, "Unidade Tributável"));
    prod.qTrib = Moeda(V(texto, "Quantidade Tributável"));
    prod.vUnCom = TextoParaValor(V(texto, "Valor unitário de comercialização"));
    prod.vUnTrib = TextoParaValor(V(texto, "Valor unitário de tributação"));
    prod.vDesc = Moeda(V(texto, "Valor do Desconto"));
    prod.vOutro = Moeda(V(texto, "Outras despesas acessórias"));
    Veiculo(texto, prod.veicProd);
    Icms(texto, det.Imposto.ICMS);
    // Must come after the other reads: it takes the text by reference and may cut away what
    // precedes the IPI block. Whatever it leaves is returned and, for the last item, searched by
    // Totais.
    Ipi(texto, det.Imposto.IPI);
    return texto;
  }

  void Veiculo(const string& texto, nfe::TveicProd& v) {
    const string chassi = V(texto, "Chassi do veículo ");
    // No chassis means the item is no vehicle; with one, both years must be numbers or the whole
    // conversion stops.
    if (chassi.empty()) return;
    const auto ano = [this, &texto](const char* rotulo) {
      const string valor = rtl::Trim(V(texto, rotulo));
      long long a = 0;
      if (!rtl::TryStrToInt(valor, a)) throw std::runtime_error("Ano do veículo inválido na página: " + U(valor));
      return static_cast<int>(a);
    };
    v.chassi = U(chassi);
    v.cCor = U(V(texto, "Cor "));
    v.xCor = U(V(texto, "Descrição da cor "));
    v.nSerie = U(V(texto, "Serial (Série) "));
    v.tpComb = U(V(texto, "Tipo de Combustível "));
    v.nMotor = U(V(texto, "Número de Motor "));
    v.anoMod = ano("Ano Modelo de Fabricação ");
    v.anoFab = ano("Ano de Fabricação ");
  }

  void Icms(const string& texto, nfe::TICMS& icms) {
    icms.orig = Codigo<nfe::TdfOrigemMercadoria>(nfe::StrToOrigemMercadoria, V(texto, "Origem da Mercadoria", 1));
    const string cst = rtl::Trim(V(texto, "Tributação do ICMS", 3));
    icms.CST = Codigo<nfe::TdfCSTIcms>(nfe::StrToCSTIcms, cst);
    // Skips the text before "Modalidade", where the short labels used below could match too early.
    // Without that word the search covers the whole item.
    string bloco = DesdeExato(texto, "Modalidade");
    const auto valor = [this, &bloco](const char* rotulo) { return Moeda(V(bloco, rotulo)); };
    const auto desdeAliquota = [&bloco](const char* marcador) { bloco = DesdeExato(bloco, C(marcador)); };
    if (cst.find("70") != string::npos) {
      icms.pRedBC = valor("Percentual Redução de BC do ICMS Normal");
      icms.vBC = valor("Base de Cálculo");
      icms.pICMS = valor("Alíquota");
      // "Valor" alone would match the first such word in the block, so the block is first cut at
      // the rate and the next "Valor" is the tax amount. The rate must be read before this cut,
      // and the ST fields after it.
      desdeAliquota("Alíquota");
      icms.vICMS = valor("Valor");
      icms.pMVAST = valor("Percentual da Margen de Valor Adicionado do ICMS ST");
      icms.pRedBCST = valor("Percentual da Redução de BC do ICMS ST");
      icms.vBCST = valor("Valor da BC do ICMS ST");
      icms.pICMSST = valor("Alíquota do Imposto do ICMS ST");
      icms.vICMSST = valor("Valor do ICMS ST");
      return;
    }
    // The other tax codes share these labels; those absent from the page give zero.
    icms.vBC = valor("Base de Cálculo do ICMS Normal");
    icms.pICMS = valor("Alíquota ICMS Normal");
    desdeAliquota("Alíquota ICMS Normal");
    icms.vICMS = valor("Valor do ICMS Normal");
    icms.vBCST = valor("Base de Cálculo do ICMS ST");
    icms.pICMSST = valor("Alíquota do ICMS ST");
    icms.vICMSST = valor("Valor do ICMS ST");
  }

  void Ipi(string& texto, nfe::TIPI& ipi) {
    // Without the IPI title, or with nothing on the line after it, the IPI fields and the text
    // stay as they are.
    if (V(texto, "|&|IMPOSTO SOBRE PRODUTOS INDUSTRIALIZADOS |&|").empty()) return;
    texto = DesdeExato(texto, "|&|IMPOSTO SOBRE PRODUTOS INDUSTRIALIZADOS|&|");
    ipi.cEnq = U(V(texto, "Código de Enquadramento"));
    ipi.vBC = Moeda(V(texto, "Base de Cálculo"));
    ipi.pIPI = Moeda(V(texto, "Alíquota"));
    ipi.vIPI = Moeda(V(texto, "Valor IPI"));
    ipi.CST = Codigo<nfe::TdfCstIpi>(nfe::StrToCstIpi, V(texto, "CST", 2));
  }

  void Totais() {
    const string texto = DesdeExato(ultimoItem_, "Totais");
    nfe::TICMSTot& t = n_.Total.ICMSTot;
    const bool atual = versao_ == "2.00";
    const auto valor = [this, &texto](const char* rotulo) { return Moeda(V(texto, rotulo)); };
    // This label is also the beginning of "Base de Cálculo ICMS ST", so the right value depends on
    // the plain base standing first on the page.
    t.vBC = valor("Base de Cálculo ICMS");
    t.vICMS = valor("Valor do ICMS");
    t.vBCST = valor("Base de Cálculo ICMS ST");
    t.vST = valor("Valor ICMS Substituição");
    t.vProd = valor(atual ? "Valor Total dos Produtos" : "Valor dos Produtos");
    t.vFrete = valor("Valor do Frete");
    t.vSeg = valor("Valor do Seguro");
    t.vOutro = valor("Outras Despesas Acessórias");
    t.vIPI = valor("Valor Total do IPI");
    // Falls back to the other label when the first gives zero.
    if (t.vIPI == rtl::Currency()) t.vIPI = valor("Valor IPI");
    t.vDesc = valor(atual ? "Valor Total dos Descontos" : "Valor dos Descontos");
    t.vII = valor("Valor do II");
    t.vPIS = valor("Valor do PIS");
    t.vCOFINS = valor("Valor da COFINS");
  }

  void TransporteECobranca() {
    const std::size_t inicio = Buscar(resto_, C("Dados do Transporte"));
    if (inicio != string::npos) resto_.erase(0, inicio);
    const string cobranca = C("Dados de Cobrança"), adicionais = C("Informações Adicionais");
    // A page without billing keeps its transport up to the additional data
    // (or the end), and one without additional data its billing to the end.
    string depoisDoTransporte = resto_;
    const string transporte = Buscar(resto_, cobranca) != string::npos ? Antes(resto_, cobranca, &depoisDoTransporte)
                                                                       : Antes(resto_, adicionais);
    Transporte(transporte);
    // Preset because Antes leaves it untouched when the marker is absent; Adicionais then reads
    // from the billing title on, or from the transport when there is no billing either.
    string depoisDaCobranca = depoisDoTransporte;
    const string transporteECobranca = Antes(resto_, adicionais, &depoisDaCobranca);
    if (!rtl::Trim(transporte).empty()) Cobranca(transporteECobranca);
    Adicionais(depoisDaCobranca);
    // Observacoes reads pairs until its text runs out, so it needs a definite end: without the
    // closing title it gets an empty text and adds nothing.
    Observacoes(Antes(resto_, C("Dados de Nota Fiscal Avulsa"), nullptr, true));
  }

  // The text before the folded `marcador` (all of it without the marker, or
  // nothing when `vazioSemMarcador`); `depois` takes the text from the marker on.
  static string Antes(const string& texto, const string& marcador, string* depois = nullptr,
                      bool vazioSemMarcador = false) {
    const std::size_t p = Buscar(texto, marcador);
    if (p == string::npos) return vazioSemMarcador ? string() : texto;
    // Written before the leading part is cut from `texto`, so `depois` must not point to the same
    // string, unlike SepararSecao, which allows that.
    if (depois) *depois = texto.substr(p);
    return texto.substr(0, p);
  }

  void Transporte(const string& secao) {
    nfe::TTransp& t = n_.Transp;
    t.modFrete = Codigo<nfe::TdfModalidadeFrete>(nfe::StrToModalidadeFrete, V(secao, "Modalidade do Frete", 1));
    t.Transporta.CNPJCPF = Digitos(V(secao, "CNPJ"));
    // A carrier without digits after "CNPJ" is looked up by its CPF.
    if (t.Transporta.CNPJCPF.empty()) t.Transporta.CNPJCPF = Digitos(V(secao, "CPF"));
    t.Transporta.xNome = U(V(secao, "Razão Social / Nome"));
    t.Transporta.IE = U(V(secao, "Inscrição Estadual"));
    t.Transporta.xEnder = U(V(secao, "Endereço Completo"));
    t.Transporta.xMun = U(V(secao, "Município"));
    t.Transporta.UF = U(V(secao, "UF"));
    t.veicTransp.placa = U(V(secao, "Placa"));
    // The vehicle takes the carrier's state; no label of its own is read.
    t.veicTransp.UF = t.Transporta.UF;
    // Without a volumes block no entry is added; with one, exactly one entry is, from the first
    // value of each label.
    if (Buscar(secao, "VOLUMES") == string::npos) return;
    nfe::TVolCollectionItem& vol = t.Vol.Add();
    vol.qVol = Inteiro(V(secao, "Quantidade"), 0);
    vol.esp = U(V(secao, "Espécie"));
    vol.marca = U(V(secao, "Marca"));
    vol.nVol = U(V(secao, "Numeração"));
    vol.pesoL = Moeda(V(secao, "Peso Líquido"));
    vol.pesoB = Moeda(V(secao, "Peso Bruto"));
  }

  // The list under a title: from `salto` characters after the title, then
  // `saltoCabecalho` after the first `cabecalho` in it; empty without the title.
  static string Lista(const string& texto, const string& titulo, std::size_t salto, const char* cabecalho) {
    const std::size_t p = Buscar(texto, titulo);
    if (p == string::npos) return {};
    string lista = Desde(texto, p + salto);
    const std::size_t q = Buscar(lista, cabecalho);
    // The 9 covers the five letters of "VALOR" or "TEXTO" and four characters after them; a header
    // of another length needs another skip. The callers' skips of 13 and 30 are the title's
    // length, 10 or 27, plus its separator.
    return q == string::npos ? string() : Desde(lista, q + 9);
  }

  void Cobranca(const string& texto) {
    nfe::TFat& fat = n_.Cobr.Fat;
    fat.nFat = U(V(texto, "Número"));
    fat.vOrig = Moeda(V(texto, "Valor Original"));
    fat.vDesc = Moeda(V(texto, "Valor Desconto"));
    fat.vLiq = Moeda(V(texto, "Valor Líquido"));
    // Each turn takes three lines: number, due date and value. Linha shortens or empties the list
    // each time, so the loop ends; a rest of up to 4 characters is ignored.
    for (string lista = Lista(texto, "DUPLICATAS", 13, "VALOR"); lista.size() > 4;) {
      nfe::TDupCollectionItem& dup = n_.Cobr.Dup.Add();
      dup.nDup = U(Linha(lista));
      dup.dVenc = DataHora(Linha(lista));
      dup.vDup = Moeda(Linha(lista));
    }
  }

  void Adicionais(const string& texto) {
    // `salto` is the title's length plus four: 48 + 4 = 52 and 55 + 4 = 59. It counts one byte per
    // accented letter, as in the page's code page, and must change with the title. Only the first
    // line after it is kept.
    const auto campo = [&texto](const char* titulo, std::size_t salto) {
      const std::size_t p = Buscar(texto, C(titulo));
      if (p == string::npos) return string();
      string resto = Desde(texto, p + salto);
      return U(Linha(resto));
    };
    n_.InfAdic.infAdFisco = campo("INFORMAÇÕES COMPLEMENTARES DE INTERESSE DO FISCO", 52);
    n_.InfAdic.infCpl = campo("INFORMAÇÕES COMPLEMENTARES DE INTERESSE DO CONTRIBUINTE", 59);
  }

  void Observacoes(const string& texto) {
    // Each entry takes two lines, the field's name and its text.
    for (string lista = Lista(texto, C("OBSERVAÇÕES DO CONTRIBUINTE"), 30, "TEXTO"); lista.size() > 4;) {
      nfe::TobsContCollectionItem& obs = n_.InfAdic.obsCont.Add();
      obs.xCampo = U(Linha(lista));
      obs.xTexto = U(Linha(lista));
    }
  }

  nfe::TNFe& n_;
  // resto_, emitente_ and ultimoItem_ stay in the page's code page, while protocolo_ and digest_
  // are already UTF-8 for the head comment.
  string resto_, emitente_, ultimoItem_, chave_, versao_, protocolo_, digest_;
  rtl::TDateTime recebimento_;
};

// The head comment that marks the file as read from the portal's page.
string Marca(const TLeitor& leitor) {
  string texto = "Documento lido da consulta completa do portal nacional da NF-e: sem assinatura e sem protocolo de "
                 "autoriza\xC3\xA7\xC3\xA3o anexado; n\xC3\xA3o \xC3\xA9 uma NF-e autorizada.";
  // The receipt date is added only together with a protocol, and the digest independently of both.
  if (!leitor.Protocolo().empty()) {
    texto += " Protocolo informado pela p\xC3\xA1gina: " + leitor.Protocolo();
    if (leitor.Recebimento().Value() != 0) texto += " de " + rtl::DateTimeToStr(leitor.Recebimento());
    texto += ".";
  }
  if (!leitor.Digest().empty()) texto += " Digest: " + leitor.Digest() + ".";
  return "<!-- " + Substituir(texto, "--", "- -") + " -->";
}

}  // namespace

string SepararSecao(const string& marcador, const string& texto, string& resto) {
  const std::size_t p = Buscar(texto, rtl::Trim(marcador));
  if (p == string::npos) return {};
  // Copied before `resto` is assigned, because TLeitor passes the same string as `texto` and
  // `resto`.
  string secao = texto.substr(0, p);
  resto = texto.substr(p);
  return secao;
}

string LerValorCampo(const string& texto, const string& rotulo, int largura) {
  const string r = rtl::Trim(rotulo);
  const std::size_t p = Buscar(texto, r);
  if (p == string::npos) return {};
  // The value begins right after the label: in "|&|UFSP|&|" the label "UF" gives "SP".
  const std::size_t inicio = p + r.size();
  // The width is counted before trimming, so a blank between label and value uses up part of it:
  // width 1 on "Tipo 1" after "Tipo" gives an empty text.
  if (largura > 0) return rtl::Trim(Desde(texto, inicio, static_cast<std::size_t>(largura)));
  const std::size_t fim = texto.find(kSeparadorLinha, inicio);
  if (fim == string::npos) return {};
  return rtl::Trim(texto.substr(inicio, fim - inicio));
}

double TextoParaValor(const string& texto) {
  string s;
  // Points are dropped as thousands marks and the comma becomes the decimal point: "1.234,56"
  // gives 1234.56, but "12.5" gives 125.
  for (char c : rtl::Trim(texto))
    if (c != '.') s += c == ',' ? '.' : c;
  if (s.empty()) return 0;
  std::size_t fim = 0;
  try {
    const double v = std::stod(s, &fim);
    // Trailing text makes the whole value 0, so "12 UN" is no number. std::stod follows the C
    // locale, so this needs one whose decimal mark is a point.
    return fim == s.size() ? v : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

string ConverterPaginaNFe(const string& pagina, const string& pasta) {
  nfe::TNFe nota;
  // The written layout is fixed, whatever version the page shows.
  nota.infNFe.Versao(4.00);
  TLeitor leitor(nota);
  // Conversion comes first because the fixed offsets in TLeitor count one byte per character.
  leitor.Ler(nfe::Utf8ParaCp1252(pagina));
  if (!std::filesystem::is_directory(pasta)) throw std::runtime_error("Pasta não encontrada: " + pasta);
  nfe::TNFeW escritor(nota);
  escritor.GerarXml();
  // A reference, so that the inserts below change the writer's own text and not a copy.
  string& xml = escritor.Gerador.ArquivoFormatoXML;
  // Guarantees a declaration, so the search for "?>" below finds its end; XML allows no comment
  // before the declaration.
  if (xml.rfind("<?xml", 0) != 0) xml.insert(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  xml.insert(xml.find("?>") + 2, Marca(leitor));
  const string caminho = (std::filesystem::path(pasta) / (leitor.Chave() + "-nfe.xml")).string();
  escritor.Gerador.SalvarArquivo(caminho);
  return caminho;
}

}  // namespace purchasing
