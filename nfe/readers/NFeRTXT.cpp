// The NF-e TXT reader: loading, the head and version lines, the line marks,
// the field lookup by name and the conversion of values.

#include "nfe/readers/NFeRTXT.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <stdexcept>

#include "nfe/model/CodePage.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/readers/ConversoesLeitura.h"
#include "nfe/readers/LayoutTXT.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

using T = TdfTipoCampo;
// In UTF-8 the mark takes two bytes, so code that strips it uses kMarca.size() and never a literal
// 1.
constexpr std::string_view kMarca = "\u00A7";  // the reader's own line mark, never in a file
// The bars at both ends let a search for "|4.00|" match a whole entry, so a fragment such as
// ".10|" is not taken for a version.
constexpr std::string_view kVersoes = "|1.10|2.00|3.10|4.00|";

bool CabecalhoAceito(const std::string& linha) {
  // The last test accepts a head line with other characters before the word, such as a byte order
  // mark, but then the "|" right after it is required.
  return linha.starts_with("NOTAFISCAL") || linha.starts_with("NOTA FISCAL") ||
         linha.find("NOTAFISCAL|") != std::string::npos;
}

// The version written in characters 3 to 6 of a version line; empty when it is none of the four.
std::string VersaoDaLinha(const std::string& linha) {
  // Six characters are needed because the version sits at indexes 2 to 5: "A|4.00|..." gives
  // "4.00".
  if (linha.size() < 6) return {};
  const std::string versao = linha.substr(2, 4);
  return kVersoes.find("|" + versao + "|") == std::string::npos ? std::string() : versao;
}

// Expects a version already accepted by VersaoDaLinha; "4.00" is what remains for the last return.
double VersaoComoNumero(const std::string& versao) {
  if (versao == "1.10") return 1.1;
  if (versao == "2.00") return 2.0;
  if (versao == "3.10") return 3.1;
  return 4.0;
}

// The record letter of a line: the text after the mark up to the first "|".
std::string LetraDaLinha(std::string_view linha) {
  // Works on marked and unmarked lines alike, since LerTxt calls it before the marks are added and
  // LerRegistro after. A line without "|" gives its whole text.
  if (linha.starts_with(kMarca)) linha.remove_prefix(kMarca.size());
  return leitura::MaiusculasAscii(linha.substr(0, linha.find('|')));
}

// Returns -1 for a character that is no hexadecimal digit, which makes TextoDosBytes give the
// digits back unchanged.
int ValorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The characters of the bytes that the hexadecimal digits give, two a byte,
// in the single-byte code page; the digits themselves when they are not that.
std::string TextoDosBytes(std::string_view digitos) {
  if (digitos.size() % 2 != 0) return std::string(digitos);
  std::string bytes;
  for (std::size_t i = 0; i < digitos.size(); i += 2) {
    const int alto = ValorHex(digitos[i]), baixo = ValorHex(digitos[i + 1]);
    if (alto < 0 || baixo < 0) return std::string(digitos);
    // "E7" gives 14 * 16 + 7 = 231, the single byte that Cp1252ParaUtf8 then turns into "ç".
    bytes += static_cast<char>(alto * 16 + baixo);
  }
  return Cp1252ParaUtf8(bytes);
}

// "&#x..;" references, each replaced by its text. A text so produced is read
// again together with the two characters before it, which is what replacing
// one reference after another in the whole value amounts to.
std::string DecodificarReferenciasHex(const std::string& valor) {
  // A deque, because decoded text is put back at the front to be read again.
  std::deque<char> resto(valor.begin(), valor.end());
  std::string saida;
  // Each step consumes more than it produces; the bound only guards the loop.
  std::size_t passos = 8 * valor.size() + 16;
  while (!resto.empty() && passos-- > 0) {
    if (resto.size() >= 3 && resto[0] == '&' && resto[1] == '#' && resto[2] == 'x') {
      // Without a closing ";" the reference runs to the end of the value, and the erase below then
      // empties resto.
      const auto fim = std::find(resto.begin() + 3, resto.end(), ';');
      std::string releitura = TextoDosBytes(std::string(resto.begin() + 3, fim));
      resto.erase(resto.begin(), fim == resto.end() ? fim : fim + 1);
      // Two characters are enough to complete a new "&#x" with the decoded text. In "&#&#x78;41;"
      // the output holds "&#" when 78 gives "x"; put back together they form "&#x41;", which then
      // gives "A".
      const std::size_t voltar = std::min<std::size_t>(2, saida.size());
      releitura.insert(0, saida, saida.size() - voltar, voltar);
      saida.resize(saida.size() - voltar);
      resto.insert(resto.begin(), releitura.begin(), releitura.end());
      continue;
    }
    saida += resto.front();
    resto.pop_front();
  }
  // Empty unless the step limit ended the loop; what is left is then kept undecoded instead of
  // being lost.
  saida.append(resto.begin(), resto.end());
  return saida;
}

std::string DecodificarValor(std::string s) {
  // Text inside CDATA is literal, so the markers are cut out and the entities are left as written.
  if (const std::size_t cdata = s.find("<![CDATA["); cdata != std::string::npos) {
    s.erase(cdata, 9);
    if (const std::size_t fim = s.find("]]>"); fim != std::string::npos) s.erase(fim, 3);
    return s;
  }
  s = rtl::ReplaceAll(std::move(s), "&amp;", "&");
  s = rtl::ReplaceAll(std::move(s), "&lt;", "<");
  s = rtl::ReplaceAll(std::move(s), "&gt;", ">");
  s = rtl::ReplaceAll(std::move(s), "&quot;", "\"");
  s = rtl::ReplaceAll(std::move(s), "&#39;", "'");
  if (s.find("&#x") != std::string::npos) s = DecodificarReferenciasHex(s);
  return s;
}

}  // namespace

bool TNFeRTXT::CarregarArquivo(const std::string& CaminhoArquivo) {
  std::error_code erro;
  if (!std::filesystem::is_regular_file(CaminhoArquivo, erro)) return false;
  ConteudoArquivo = leitura::LinhasDoArquivo(CaminhoArquivo);
  // LerNota refuses to work until LerTxt has marked the new lines and found where their notes
  // begin.
  lido_ = false;
  return true;
}

void TNFeRTXT::CarregarLayout(const std::string& versao) {
  // Notes of the same version in one file share the template already loaded.
  if (versao == versao_ && !LayoutArquivoTXT.empty()) return;
  versao_ = versao;
  LayoutArquivoTXT.clear();
  // The map holds indexes into LayoutArquivoTXT, so both are emptied and refilled together.
  linhaDoRegistro_.clear();
  for (const std::string& linha : rtl::Split(TextoLayoutTXT(versao), '\n')) {
    // Each template line ends with LF then CR: the CR starts the next piece.
    std::string texto = linha.starts_with("\r") ? linha.substr(1) : linha;
    // What stands before the first ">" of a template line is dropped, so the line then starts with
    // its record letter like a data line.
    const std::size_t fimId = texto.find('>');
    texto = std::string(kMarca) + rtl::Trim(fimId == std::string::npos ? texto : texto.substr(fimId + 1));
    // Runs before the push_back, when size() is still the index this line will get. If a letter
    // appears twice, try_emplace keeps the first line.
    if (texto.find('|') != std::string::npos)
      linhaDoRegistro_.try_emplace(LetraDaLinha(texto), LayoutArquivoTXT.size());
    LayoutArquivoTXT.push_back(std::move(texto));
  }
}

bool TNFeRTXT::LerTxt() {
  if (ConteudoArquivo.empty() || !CabecalhoAceito(ConteudoArquivo[0])) return false;
  if (ConteudoArquivo.size() < 2) throw EFiscDFeException("Arquivo TXT de NF-e sem a linha de versão (linha 2)");
  std::size_t tamanho = 0;
  // The 2 added to each line stands for its line break.
  for (const std::string& linha : ConteudoArquivo) tamanho += linha.size() + 2;
  if (tamanho > leitura::kTamanhoMaximoDocumento)
    throw EFiscDFeException("Arquivo TXT maior que o limite de " +
                            std::to_string(leitura::kTamanhoMaximoDocumento / (1024 * 1024)) + " MB");
  if (VersaoDaLinha(ConteudoArquivo[1]).empty()) return false;

  // The version line is read by fixed character positions, which the marks added below would
  // shift, so an unmarked copy is kept.
  linhasOriginais_ = ConteudoArquivo;
  // The first note starts at index 1, right after the head line; each later line with the letter A
  // opens another.
  inicioNotas_ = {1};
  for (std::size_t i = 2; i < ConteudoArquivo.size(); ++i)
    if (LetraDaLinha(ConteudoArquivo[i]) == "A") inicioNotas_.push_back(i);
  // The closing "|" ends the last value like the others: "I|x" becomes the mark followed by
  // "I|x|". Since this shifts the version line, LerTxt can read a loaded file just once.
  for (std::string& linha : ConteudoArquivo) linha = std::string(kMarca) + linha + "|";
  // Must be set before LerNota, which returns false without it.
  lido_ = true;
  return LerNota(0, NFe);
}

bool TNFeRTXT::LerNota(int indice, TNFe& destino) {
  // Nothing here empties destino: record lists grow from what it already holds, so pass a fresh
  // note.
  if (!lido_ || indice < 0 || indice >= Notas()) return false;
  const std::size_t inicio = inicioNotas_[static_cast<std::size_t>(indice)];
  // A note ends where the next begins, or at the end of the file: with starts 1 and 40 in 90
  // lines, the first covers indexes 1 to 39 and the second 40 to 89.
  const std::size_t fim = static_cast<std::size_t>(indice) + 1 < inicioNotas_.size()
                              ? inicioNotas_[static_cast<std::size_t>(indice) + 1]
                              : ConteudoArquivo.size();
  return LerNotaDasLinhas(inicio, fim, destino);
}

bool TNFeRTXT::LerNotaDasLinhas(std::size_t inicio, std::size_t fim, TNFe& nota) {
  const std::string& linhaVersao = linhasOriginais_[inicio];
  // Each note brings its own version, so the template may change between notes of one file.
  const std::string versao = VersaoDaLinha(linhaVersao);
  if (versao.empty()) return false;
  CarregarLayout(versao);
  // "A|4.00|" takes seven characters, so the identifier starts at index 7.
  nota.infNFe.ID = linhaVersao.size() > 7 ? linhaVersao.substr(7) : std::string();
  nota.infNFe.Versao(VersaoComoNumero(versao));

  // The record methods write through nota_, which is set back to the bound note after the loop and
  // before each rethrow below.
  nota_ = &nota;
  std::size_t linhaDosTotais = 0;  // 1-based; 0 while none was read
  bool totalCompleto = false;
  for (std::size_t i = inicio; i < fim; ++i) {
    try {
      LerRegistro(ConteudoArquivo[i]);
      if (ID == "W02") {
        linhaDosTotais = i + 1;
        // Must directly follow LerRegistro, because TemCampo looks at the separators of the
        // current line.
        totalCompleto = TemCampo("vNF");
      }
    } catch (const EFiscDFeException& e) {
      nota_ = &NFe;
      throw EFiscDFeException(std::string(e.what()) + " (linha " + std::to_string(i + 1) + ", registro " + ID + ")");
    } catch (const std::out_of_range&) {
      nota_ = &NFe;
      throw EFiscDFeException("Registro " + ID + " sem o registro que o abre (linha " + std::to_string(i + 1) + ")");
    }
  }
  nota_ = &NFe;
  // A file cut short loses its end: the note's totals (always written, after
  // the items) are missing or stop before the note's value.
  const std::string daNota = " (nota da linha " + std::to_string(inicio + 1) + ")";
  if (linhaDosTotais == 0)
    throw EFiscDFeException("Arquivo TXT de NF-e incompleto: falta o registro W02 dos totais" + daNota);
  if (!totalCompleto)
    throw EFiscDFeException("Arquivo TXT de NF-e incompleto: o registro W02 termina antes do valor da nota (linha " +
                            std::to_string(linhaDosTotais) + ")");
  return true;
}

bool TNFeRTXT::TemCampo(std::string_view TAG) const {
  const auto linha = linhaDoRegistro_.find(ID);
  if (linha == linhaDoRegistro_.end()) return false;
  // A marked "W02|a|b|" has three bars, so fields 1 and 2 are reached and field 3 is not. An empty
  // value still counts as reached.
  const int k = LocalizarPosicaoTAG(leitura::MaiusculasAscii(TAG), LayoutArquivoTXT[linha->second]);
  // The value runs from the k-th "|" to the next one.
  return k > 0 && separadores_.size() > static_cast<std::size_t>(k);
}

int TNFeRTXT::LocalizarPosicaoTAG(std::string_view TAG, std::string_view Conteudo) {
  const std::string nome = rtl::Trim(TAG);
  // The bar before and the "¨" after the name force a whole match, so VBC does not stop at VBCST.
  // The comparison is case sensitive, which is why callers pass the name in upper case.
  const std::size_t p = Conteudo.find("|" + nome + "\u00A8");
  if (p == std::string::npos) return 0;
  int k = 0;
  // Counting includes the bar in front of the name, so the result is also the number of the bar
  // that opens the value in a data line.
  for (char c : Conteudo.substr(0, p + 1))
    if (c == '|') ++k;
  return k;
}

std::string TNFeRTXT::RetornarConteudoTag(std::string_view TAG) {
  int k = 0;
  if (const auto linha = linhaDoRegistro_.find(ID); linha != linhaDoRegistro_.end())
    k = LocalizarPosicaoTAG(leitura::MaiusculasAscii(TAG), LayoutArquivoTXT[linha->second]);
  if (separadores_.empty()) return Registro;
  // For a name the template lacks, this returns the text before the first bar. It starts with the
  // mark, by which LerCampo recognises an absent field.
  if (k == 0) return Registro.substr(0, separadores_.front());
  // The k-th "|", or the last when the line has fewer; the value runs to the next.
  const std::size_t indice = std::min<std::size_t>(static_cast<std::size_t>(k), separadores_.size()) - 1;
  const std::size_t inicio = separadores_[indice] + 1;
  const std::size_t fim = indice + 1 < separadores_.size() ? separadores_[indice + 1] : Registro.size();
  return Registro.substr(inicio, fim - inicio);
}

rtl::Variant TNFeRTXT::LerCampo(TdfTipoCampo Tipo, std::string_view TAG) {
  std::string s = rtl::TrimLeft(RetornarConteudoTag(TAG));
  // A leading mark means the field is not in the template, so it is treated as empty.
  if (s.starts_with(kMarca)) s.clear();
  const auto invalido = [&]() {
    return EFiscDFeException("Erro ao ler o campo " + std::string(TAG) + ". Conteúdo inválido = " + s);
  };
  using leitura::Numero;
  switch (Tipo) {
    case T::tcStr: return rtl::Trim(DecodificarValor(s));
    // Keeps the text as written: entities are not decoded and trailing spaces stay.
    case T::tcEsp: return s;
    case T::tcInt:
    case T::tcInt64: {
      const auto n = leitura::InteiroDosDigitos(s, Tipo == T::tcInt64);
      if (!n) throw invalido();
      return rtl::Variant(static_cast<long long>(*n));
    }
    // The decimal types share one path, so the number of places in the type's name is not enforced
    // here.
    case T::tcDe2:
    case T::tcDe3:
    case T::tcDe4:
    case T::tcDe10: {
      // The leading "0" lets an empty field read as zero instead of failing.
      const auto v = leitura::DecimalDoTexto("0" + s);
      if (!v) throw invalido();
      return *v;
    }
    case T::tcDat:
    case T::tcDatHor:
    case T::tcHor: {
      if (s.empty()) return rtl::Variant(rtl::TDateTime());
      std::optional<rtl::TDateTime> valor;
      // Parts are taken by position, counted from 1: in "2024-03-15T10:20:30" the year is at 1,
      // the month at 6, the day at 9 and the time at 12, 15 and 18. What follows, such as a zone
      // offset, is not read.
      if (Tipo == T::tcHor)
        valor = leitura::Hora(Numero(s, 1, 2), Numero(s, 4, 2), Numero(s, 7, 2));
      else if (Tipo == T::tcDat)
        valor = leitura::DataHora(Numero(s, 1, 4), Numero(s, 6, 2), Numero(s, 9, 2));
      else
        valor = leitura::DataHora(Numero(s, 1, 4), Numero(s, 6, 2), Numero(s, 9, 2), Numero(s, 12, 2),
                                  Numero(s, 15, 2), Numero(s, 18, 2));
      if (!valor) throw invalido();
      return *valor;
    }
    // A type without a conversion raises an error instead of passing as an empty value.
    default: throw invalido();
  }
}

std::string TNFeRTXT::Str(std::string_view tag) { return LerCampo(T::tcStr, tag).AsString(); }
std::string TNFeRTXT::Esp(std::string_view tag) { return LerCampo(T::tcEsp, tag).AsString(); }
int TNFeRTXT::Int(std::string_view tag) { return static_cast<int>(LerCampo(T::tcInt, tag).AsInteger()); }
rtl::Currency TNFeRTXT::Moeda(std::string_view tag, TdfTipoCampo tipo) {
  // A second check after LerCampo: a number that parsed but gives no currency value raises the
  // same message.
  const auto moeda = leitura::ComoMoeda(LerCampo(tipo, tag));
  if (!moeda)
    throw EFiscDFeException("Erro ao ler o campo " + std::string(tag) +
                            ". Conteúdo inválido = " + rtl::TrimLeft(RetornarConteudoTag(tag)));
  return *moeda;
}
// Does not pass through ComoMoeda, so the value stays a double.
double TNFeRTXT::Real(std::string_view tag, TdfTipoCampo tipo) { return LerCampo(tipo, tag).AsFloat(); }
rtl::TDateTime TNFeRTXT::Data(std::string_view tag, TdfTipoCampo tipo) { return LerCampo(tipo, tag).AsDateTime(); }

bool TNFeRTXT::Eh(std::initializer_list<std::string_view> letras) const {
  // Compares with the upper-case ID, so the letters in the lists must be upper case too: a "B20d"
  // line is matched by "B20D".
  for (std::string_view l : letras)
    if (ID == l) return true;
  return false;
}

// The last item added is the one that detail records complete. With no item the index is -1, the
// case LerNotaDasLinhas reports as a missing opening record.
TDetCollectionItem& TNFeRTXT::ItemAtual() { return nota_->Det.Items(nota_->Det.Count() - 1); }

void TNFeRTXT::LerRegistro(const std::string& linha) {
  // Registro, separadores_ and ID describe one line together and must be set before the blocks
  // run, because the field readers take their values from them.
  Registro = linha;
  separadores_.clear();
  for (std::size_t p = Registro.find('|'); p != std::string::npos; p = Registro.find('|', p + 1))
    separadores_.push_back(p);
  ID = LetraDaLinha(linha);
  // A blank line holds only the mark and the closing bar, so its letter is empty and it is
  // skipped.
  if (ID.empty()) return;
  // Each block tests ID itself, so a letter that none of them knows, like the A of the version
  // line, passes without effect.
  LerIdentificacao();
  LerPartes();
  LerProduto();
  LerImpostos();
  LerFechamento();
}

}  // namespace nfe
