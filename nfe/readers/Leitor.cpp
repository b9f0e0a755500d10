/*
 * Reads fiscal XML by searching text instead of building a tree. rExtrai cuts a group out of the
 * level above, stores it at its own level and makes it current; rCampo, rCampoCNPJCPF and
 * rAtributo then read from that current group alone. A caller therefore cuts level 1 before level
 * 2, and reads a group's fields before cutting the next one. A generation counter marks each new
 * document or stored group, so that remembered skip positions are dropped once the text they refer
 * to has changed.
 */
#include "nfe/readers/Leitor.h"

#include <stdexcept>

#include "nfe/model/FiscDFeException.h"
#include "nfe/model/RotinasXml.h"
#include "nfe/readers/ConversoesLeitura.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

using T = TdfTipoCampo;
using leitura::DataHora;
using leitura::Numero;

// The closing tag of T: "</T>", else the start of a prefixed one "</T:".
std::size_t AcharFechamento(std::string_view texto, const std::string& T) {
  // The plain closing tag wins even when a prefixed one stands earlier in the text.
  const std::size_t p = texto.find("</" + T + ">");
  return p != std::string::npos ? p : texto.find("</" + T + ":");
}

rtl::TDateTime DataOuErro(std::optional<rtl::TDateTime> data, const std::string& TAG, const std::string& conteudo) {
  if (!data)
    throw EFiscDFeException("Tag <" + TAG + "> com data ou hora inválida: \"" + conteudo + "\"");
  return *data;
}

// Takes day-first dates with slashes, "25/12/2024 10:30:00", or year-first ones,
// "2024-12-25T10:30:00-03:00". Positions are 1-based. Nothing after the seconds is read, so a zone
// offset is dropped and the time stays as written.
rtl::TDateTime LerDataHora(const std::string& c, const std::string& TAG) {
  using leitura::Numero;
  std::optional<int> ano, mes, dia, hora, minuto, segundo;
  if (c.find('/') != std::string::npos) {
    dia = Numero(c, 1, 2);
    mes = Numero(c, 4, 2);
    ano = Numero(c, 7, 4);
    // With "T" or a blank after the date the hour starts at position 12; when the time follows
    // directly it starts at 11.
    const std::size_t h = c.size() > 10 && (c[10] == 'T' || c[10] == ' ') ? 12 : 11;
    hora = Numero(c, h, 2);
    minuto = Numero(c, h + 3, 2);
    segundo = Numero(c, h + 6, 2);
  } else {
    ano = Numero(c, 1, 4);
    mes = Numero(c, 6, 2);
    dia = Numero(c, 9, 2);
    hora = Numero(c, 12, 2);
    minuto = Numero(c, 15, 2);
    segundo = Numero(c, 18, 2);
  }
  // The seconds may be left out; every other part is required.
  if (!segundo) segundo = 0;
  return DataOuErro(DataHora(ano, mes, dia, hora, minuto, segundo), TAG, c);
}

// Empty or unreadable content gives the default currency value, not an exception.
rtl::Variant LerDecimal(const std::string& conteudo, int casas, bool inteiroComCasas) {
  if (conteudo.empty()) return rtl::Variant(rtl::Currency());
  std::string texto = conteudo;
  if (inteiroComCasas) {
    // Pads so that the point has room: with two places "5" becomes "05" and then ".05", while
    // "12345" becomes "123.45".
    if (static_cast<int>(texto.size()) < casas) texto.insert(0, static_cast<std::size_t>(casas) - texto.size(), '0');
    texto.insert(texto.size() - static_cast<std::size_t>(casas), ".");
  }
  const auto valor = leitura::DecimalDoTexto(texto);
  return valor ? *valor : rtl::Variant(rtl::Currency());
}

}  // namespace

void TLeitor::Arquivo(std::string texto) {
  arquivo_ = std::move(texto);
  // The new generation invalidates skip positions counted over the previous document. The groups
  // already cut stay stored until they are cut again.
  geracaoArquivo_ = ++geracao_;
}

void TLeitor::Grupo(std::string texto) {
  grupo_ = std::move(texto);
  // The upper-case copy belongs to the old group; left valid, rCampo would find positions in the
  // wrong text.
  maiusculoValido_ = false;
}

const std::string& TLeitor::Nivel(int nivel) const {
  if (nivel < 0 || nivel >= kNiveis) throw std::out_of_range("Nível fora dos limites: " + std::to_string(nivel));
  return nivel == 0 ? arquivo_ : nivel_[static_cast<std::size_t>(nivel)];
}

const std::string& TLeitor::Fonte(int nivel) const { return Nivel(nivel); }

std::uint64_t TLeitor::GeracaoDaFonte(int nivel) const {
  // Does no range check of its own; rExtrai checks the level before calling it.
  return nivel == 0 ? geracaoArquivo_ : geracaoNivel_[static_cast<std::size_t>(nivel)];
}

const std::string& TLeitor::GrupoMaiusculo() {
  if (!maiusculoValido_) {
    // Made on the first field read and kept for the later ones. rCampo applies positions found
    // here to grupo_, so both texts must have the same length.
    grupoMaiusculo_ = leitura::MaiusculasAscii(grupo_);
    maiusculoValido_ = true;
  }
  return grupoMaiusculo_;
}

bool TLeitor::CarregarArquivo(const std::string& CaminhoArquivo) {
  std::string texto;
  for (const std::string& linha : leitura::LinhasDoArquivo(CaminhoArquivo)) {
    texto += linha;
    texto += "\r\n";
  }
  Arquivo(std::move(texto));
  return true;
}

std::string TLeitor::rExtrai(int nivel, std::string_view TagInicio, std::string_view TagFim, int item) {
  if (nivel < 1 || nivel >= kNiveis)
    throw std::out_of_range("Nível fora dos limites: " + std::to_string(nivel));
  const std::string inicio = rtl::Trim(TagInicio);
  std::string fim = rtl::Trim(TagFim);
  if (fim.empty()) fim = inicio;
  const std::string_view fonte = Fonte(nivel - 1);
  // Clears the current group up front, so a group that is not found leaves nothing to read. The
  // source is a view of the document or of a level, not of grupo_, and stays valid.
  Grupo({});

  // Skip the groups before the one asked for, going on from where the last
  // count over the same text stopped.
  TSalto& salto = saltos_[{nivel, fim}];
  // Going from item 1 to 2 to 3 skips one closing tag per call. A changed source or a lower item
  // than last time starts again from the beginning.
  if (salto.geracaoFonte != GeracaoDaFonte(nivel - 1) || salto.saltos > item - 1)
    salto = {GeracaoDaFonte(nivel - 1), 0, 0};
  const std::string fechamento = "</" + fim + ">";
  while (salto.saltos < item - 1) {
    const std::size_t p = fonte.find(fechamento, salto.posicao);
    // With no closing tag left the position still moves on, but is held at the end of the text,
    // because substr below throws when started beyond it.
    salto.posicao =
        p == std::string::npos ? std::min(fonte.size(), salto.posicao + fim.size() + 2) : p + fechamento.size();
    ++salto.saltos;
  }
  std::string_view trabalho = fonte.substr(salto.posicao);

  // The opening tag must begin before the first closing tag.
  const std::size_t j = AcharFechamento(trabalho, fim);
  trabalho = trabalho.substr(0, j == std::string::npos ? fim.size() + 3 : j + fim.size() + 4);

  std::size_t abertura = trabalho.find("<" + inicio + ">");
  // The character after the name is part of the search, so "ide" does not match a longer name. The
  // second form finds tags with attributes, such as <det nItem="1">.
  if (abertura == std::string::npos) abertura = trabalho.find("<" + inicio + " ");
  if (abertura == std::string::npos) abertura = trabalho.find("<" + inicio + ":");
  if (abertura == std::string::npos) return {};
  trabalho = trabalho.substr(abertura);

  const std::size_t k = AcharFechamento(trabalho, fim);
  std::string resultado =
      rtl::TrimRight(trabalho.substr(0, k == std::string::npos ? fim.size() + 2 : k + fim.size() + 3));
  nivel_[static_cast<std::size_t>(nivel)] = resultado;
  // A new generation for this level makes counts over its inner groups restart, since they were
  // taken from the group it replaces.
  geracaoNivel_[static_cast<std::size_t>(nivel)] = ++geracao_;
  Grupo(resultado);
  return resultado;
}

rtl::Variant TLeitor::rCampo(TdfTipoCampo Tipo, std::string_view TAGArg, std::string_view TAGparadaArg) {
  const std::string TAG = leitura::MaiusculasAscii(rtl::Trim(TAGArg));
  const std::string parada = leitura::MaiusculasAscii(rtl::Trim(TAGparadaArg));
  // Tag names are compared in upper case, so their case does not matter here; the content is still
  // taken from grupo_ as written.
  const std::string& maiusculo = GrupoMaiusculo();

  // Positions are 1-based below, 0 meaning "not found".
  const auto posicao = [&](const std::string& alvo) {
    const std::size_t p = maiusculo.find(alvo);
    return p == std::string::npos ? std::size_t{0} : p + 1;
  };
  const std::size_t ini = posicao("<" + TAG + ">");
  const std::size_t fechamento = posicao("</" + TAG + ">");
  std::size_t fimBusca = fechamento;
  if (!parada.empty()) {
    fimBusca = posicao("<" + parada + ">");
    // Without the stop tag in the group, the limit falls back to the opening tag and the test
    // below lets the field through.
    if (fimBusca == 0) fimBusca = ini;
  }

  std::string conteudo;
  if (fimBusca >= ini) {
    std::size_t comeco = 0;  // 0-based
    if (ini > 0) {
      comeco = ini - 1 + TAG.size() + 2;
    } else if (fimBusca > 0) {
      // The opening tag carries attributes: the content follows its last ">".
      const std::size_t gt = std::string_view(grupo_).substr(0, fimBusca).rfind('>');
      // For <a x="1">5</a> the plain opening is not found and the closing is at 1-based 11; the
      // last ">" before it is at 0-based 8, so the content starts at 9 and is "5".
      comeco = gt == std::string::npos ? 0 : gt + 1;
    }
    // Fails for a missing closing tag, for empty content and for a closing tag ahead of the
    // content; the field then reads as empty.
    if (fechamento > 0 && fechamento - 1 > comeco)
      conteudo = rtl::Trim(std::string_view(grupo_).substr(comeco, fechamento - 1 - comeco));
  }

  // Text and integers are settled before the empty check further down: a missing tag gives empty
  // text or 0. The refused types raise even when the tag is missing.
  switch (Tipo) {
    case T::tcStr: return DecodificarTextoXML(conteudo);
    case T::tcEsp: return conteudo;
    case T::tcInt:
    case T::tcInt64: {
      const auto n = leitura::InteiroDosDigitos(conteudo, Tipo == T::tcInt64);
      return rtl::Variant(static_cast<long long>(n.value_or(0)));
    }
    case T::tcBoolStr:
    case T::tcStrOrig:
    case T::tcNumStr:
    case T::tcDe1: throw EFiscDFeException("Tag <" + TAG + "> com conteúdo inválido. " + conteudo);
    default: break;
  }
  if (const int casas = CasasDecimais(Tipo); casas > 0) return LerDecimal(conteudo, casas, FloatIsIntString);

  if (conteudo.empty()) return rtl::Variant(rtl::TDateTime());
  const std::string& c = conteudo;
  const std::string nome = rtl::Trim(TAGArg);
  // The types differ only in where the parts stand: tcDatVcto reads "25/12/2024", tcDatBol
  // "25122024" and tcDatCFe "20241225".
  switch (Tipo) {
    case T::tcDat: return DataOuErro(DataHora(Numero(c, 1, 4), Numero(c, 6, 2), Numero(c, 9, 2)), nome, c);
    case T::tcDatHor: return LerDataHora(c, nome);
    case T::tcHor: return DataOuErro(leitura::Hora(Numero(c, 1, 2), Numero(c, 4, 2), Numero(c, 7, 2)), nome, c);
    case T::tcDatCFe: return DataOuErro(DataHora(Numero(c, 1, 4), Numero(c, 5, 2), Numero(c, 7, 2)), nome, c);
    case T::tcHorCFe: return DataOuErro(leitura::Hora(Numero(c, 1, 2), Numero(c, 3, 2), Numero(c, 5, 2)), nome, c);
    case T::tcDatVcto: return DataOuErro(DataHora(Numero(c, 7, 4), Numero(c, 4, 2), Numero(c, 1, 2)), nome, c);
    case T::tcDatBol: return DataOuErro(DataHora(Numero(c, 5, 4), Numero(c, 3, 2), Numero(c, 1, 2)), nome, c);
    case T::tcDatHorCFe:
      return DataOuErro(DataHora(Numero(c, 1, 4), Numero(c, 5, 2), Numero(c, 7, 2), Numero(c, 9, 2),
                                 Numero(c, 11, 2), Numero(c, 13, 2)),
                        nome, c);
    default: throw EFiscDFeException("Tag <" + TAG + "> com conteúdo inválido. " + conteudo);
  }
}

std::string TLeitor::rCampoCNPJCPF(std::string_view TAGparada) {
  std::string documento = rCampo(T::tcStr, "CNPJ", TAGparada).AsString();
  if (rtl::Trim(documento).empty()) documento = rCampo(T::tcStr, "CPF", TAGparada).AsString();
  return documento;
}

rtl::Variant TLeitor::rAtributo(std::string_view AtributoArg, std::string_view TagArg) {
  const std::string atributo = rtl::Trim(AtributoArg);
  if (atributo.empty()) return std::string();
  // Searches the group as written, so unlike rCampo the case of attribute and tag must match.
  const std::string_view g = grupo_;

  // Where the attribute's name starts and how long the searched text is.
  const auto localizar = [&](std::size_t de, std::size_t& comprimento) {
    if (atributo.back() == '=') {
      comprimento = atributo.size();
      return g.find(atributo, de);
    }
    comprimento = atributo.size() + 1;
    const std::size_t p = g.find(atributo + "=", de);
    return p != std::string::npos ? p : g.find(atributo + " ", de);
  };
  const std::string tag = rtl::Trim(TagArg);
  const std::size_t t = tag.empty() ? std::string::npos : g.find(tag);
  std::size_t comprimento = 0;
  std::size_t a = localizar(0, comprimento);
  // A hit before the tag belongs to an earlier element, so the search is repeated from the tag. If
  // the tag is not in the group, the first hit anywhere counts.
  if (t != std::string::npos && (a == std::string::npos || a < t)) a = localizar(t, comprimento);
  if (a == std::string::npos) return std::string();

  const std::string resto = rtl::Trim(g.substr(a + comprimento));
  const std::size_t duplas = resto.find('"'), simples = resto.find('\'');
  if (duplas == std::string::npos && simples == std::string::npos) return std::string();
  // Whichever quote comes first opens the value and the same kind closes it, so 'a "b" c' keeps
  // its inner double quotes.
  const bool usarSimples = simples != std::string::npos && (duplas == std::string::npos || simples < duplas);
  const char aspa = usarSimples ? '\'' : '"';
  const std::string depois = rtl::TrimLeft(std::string_view(resto).substr((usarSimples ? simples : duplas) + 1));
  const std::size_t fimValor = depois.find(aspa);
  const std::string valor = depois.substr(0, fimValor);
  if (valor.empty()) return std::string();
  return DecodificarTextoXML(valor);
}

std::size_t TLeitor::PosLast(std::string_view SubStr, std::string_view S) {
  // rfind would report an empty text as found at the end of S.
  if (SubStr.empty()) return 0;
  const std::size_t p = S.rfind(SubStr);
  return p == std::string::npos ? 0 : p + 1;
}

}  // namespace nfe
