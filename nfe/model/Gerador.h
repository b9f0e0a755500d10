#pragma once
// The field writer behind every XML document of the fiscal stack: formats each
// field by its type, checks occurrence and size, writes it, and records each
// content problem as an alert line instead of failing.

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "nfe/model/GeradorOpcoes.h"
#include "nfe/model/TiposGerador.h"
#include "nfe/model/TrechoCanonico.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Variant.h"

namespace nfe {

class TGerador {
public:
  TGerador() = default;

  std::string ArquivoFormatoXML;
  std::vector<std::string> ListaDeAlertas;
  std::string TagNivel;  // open groups as "<name ...>", for alerts
  std::string IDNivel;
  TGeradorOpcoes Opcoes;
  std::string Prefixo;
  // Lists of tag prefixes, each item closed by "|" and the list opened by one.
  std::string IgnorarTagNivel;
  std::string IgnorarTagIdentacao;

  // A run of calls that writes one document. While it lasts, the writer keeps
  // the document, the open-group chain and the last group's ID in room of its
  // own and brings ArquivoFormatoXML, TagNivel and IDNivel up to date when it
  // ends, instead of after every call; the two lists, the prefix and whether
  // to indent are taken as they stand when it starts. Nothing but the
  // writer's own calls may read or change those fields meanwhile.
  class TLote {
  public:
    explicit TLote(TGerador& gerador);
    // A run that starts a new document, as if ArquivoFormatoXML were cleared
    // first: it writes over the room the last document left, which is
    // neither freed nor filled again.
    struct TNovoDocumento {};
    TLote(TGerador& gerador, TNovoDocumento);
    ~TLote();
    TLote(const TLote&) = delete;
    TLote& operator=(const TLote&) = delete;

  private:
    TGerador& gerador_;
    bool dono_ = false;
  };

  // Opens TAG (which may carry attributes after a space) or closes it when it
  // begins with "/": told apart here, where the tag is mostly a constant.
  [[gnu::always_inline]] void wGrupo(std::string_view TAG, std::string_view ID = {}, bool Identar = true) {
    if (!TAG.empty() && TAG.front() == '/')
      FecharGrupo(TAG, ID, Identar);
    else
      AbrirGrupo(TAG, ID, Identar);
  }

  // ocorrencias: 1 always written, 0 left out when empty, negative: skipped.
  void wCampo(TdfTipoCampo Tipo, std::string_view ID, std::string_view TAG, int min, int max,
              int ocorrencias, const rtl::Variant& valor, std::string_view Descricao,
              bool ParseTextoXML = true, std::string_view Atributo = {});

  // The same for a value of its own type, written exactly as the Variant
  // holding it would be, without boxing it: the writers call this one.
  template <class V>
    requires(!std::is_same_v<std::remove_cvref_t<V>, rtl::Variant>)
  [[gnu::always_inline]] inline void wCampo(TdfTipoCampo Tipo, std::string_view ID, std::string_view TAG, int min, int max,
              int ocorrencias, const V& valor, std::string_view Descricao, bool ParseTextoXML = true,
              std::string_view Atributo = {}) {
    Campo(Tipo, ID, TAG, nullptr, min, max, ocorrencias, valor, Descricao, ParseTextoXML, Atributo);
  }

  // The same with the tag named by a literal, as most are: its bytes, known
  // when compiled, are laid out here in 16, which a run without prefix or
  // indentation copies at once.
  template <class V, std::size_t N>
    requires(!std::is_same_v<std::remove_cvref_t<V>, rtl::Variant>)
  [[gnu::always_inline]] inline void wCampo(TdfTipoCampo Tipo, std::string_view ID, const char (&TAG)[N], int min, int max,
              int ocorrencias, const V& valor, std::string_view Descricao, bool ParseTextoXML = true,
              std::string_view Atributo = {}) {
    char tagFixa[kTagFixa];
    if constexpr (N <= kTagFixa) std::memcpy(tagFixa, TAG, N);
    // Whether the tag needs no trim is told on the literal's own bytes,
    // which the compiler reads.
    const std::string_view tag(TAG);
    const bool aparada = !tag.empty() && static_cast<unsigned char>(TAG[0]) > ' ' &&
                         static_cast<unsigned char>(TAG[tag.size() - 1]) > ' ';
    Campo(Tipo, ID, aparada ? tag : Aparado(tag), N <= kTagFixa && aparada ? tagFixa : nullptr, min, max, ocorrencias,
          valor, Descricao, ParseTextoXML, Atributo);
  }

private:
  static constexpr std::size_t kTagFixa = 16;

  // `tagFixa`, when not null, holds TAG's bytes in the first of 16.
  template <class V>
  [[gnu::always_inline]] inline void Campo(TdfTipoCampo Tipo, std::string_view ID, std::string_view TAG,
                                           const char* tagFixa, int min, int max, int ocorrencias, const V& valor,
                                           std::string_view Descricao, bool ParseTextoXML, std::string_view Atributo) {
    using U = std::remove_cvref_t<V>;
    if (ocorrencias < 0) return;
    // Many of a note's fields are optional and left empty: such a field is
    // neither written nor reported, which is told here, before anything is
    // set up for it.
    if constexpr (std::is_convertible_v<const V&, std::string_view>) {
      // A blank text (see Emitir).
      if (Tipo == TdfTipoCampo::tcStr && ocorrencias == 0 && max >= 0 && Aparado(valor).empty()) return;
    } else if constexpr (std::is_integral_v<U> && !std::is_same_v<U, bool>) {
      // A zero, unless its zeros would pass the maximum size.
      if ((Tipo == TdfTipoCampo::tcInt || Tipo == TdfTipoCampo::tcInt64) && valor == 0 && ocorrencias == 0 &&
          std::max(1, min) <= max)
        return;
    } else if constexpr (std::is_same_v<U, rtl::Currency>) {
      // A zero amount, its "0.00" (or the zeros up to the minimum) counted
      // with the separator.
      const int casas = CasasDecimais(Tipo);
      if (casas >= 0 && valor.Scaled() == 0 && ocorrencias == 0 && !Opcoes.SuprimirDecimais &&
          std::max(casas + 2, min + 1) <= max + 1)
        return;
    }
    // A tag or attribute that the caller names as it stands needs no trim,
    // which is told here, where it is known.
    TCampo campo{Tipo, ID, Aparado(TAG), min, max, ocorrencias, Descricao, ParseTextoXML, Aparado(Atributo), tagFixa};
    if (campo.TAG.data() != TAG.data()) campo.tagFixa = nullptr;  // trimmed in front
    if constexpr (std::is_convertible_v<const V&, std::string_view>) {
      CampoTexto(campo, std::string_view(valor));
    } else if constexpr (std::is_integral_v<U> && !std::is_same_v<U, bool>) {
      if constexpr (std::is_unsigned_v<U> && sizeof(U) >= sizeof(std::int64_t)) {
        // The Variant refuses what does not fit; let it say so.
        if (valor > static_cast<U>(std::numeric_limits<std::int64_t>::max()))
          return CampoVariant(campo, rtl::Variant(valor));
      }
      CampoInteiro(campo, static_cast<std::int64_t>(valor));
    } else if constexpr (std::is_same_v<U, double>) {
      CampoReal(campo, valor);
    } else if constexpr (std::is_same_v<U, rtl::Currency>) {
      CampoMoeda(campo, valor);
    } else if constexpr (std::is_same_v<U, rtl::TDateTime>) {
      CampoDataHora(campo, valor);
    } else {
      CampoVariant(campo, rtl::Variant(valor));
    }
  }

public:
  // "CNPJ" or "CPF" element from one document number.
  void wCampoCNPJCPF(std::string_view ID1, std::string_view ID2, std::string_view CNPJCPF,
                     bool obrigatorio, bool PreencheZeros);
  // "CNPJ" element of a party in the country cPais (1058 Brazil).
  void wCampoCNPJ(std::string_view ID, std::string_view CNPJ, int cPais, bool obrigatorio);

  void wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao,
               std::string_view Alerta);
  // Appends text that is already XML.
  void wTexto(std::string_view Texto);

  // The stretch of the document that the last run wrote in canonical form
  // (see TTrechoCanonico); none once anything is written outside a run.
  std::optional<TTrecho> TrechoCanonico() const { return trecho_.Trecho(); }

  // Text content made fit for an element, by the accent, space and line-break options.
  std::string PrepararTextoXML(std::string_view texto) const;

  // Writes ArquivoFormatoXML followed by a line break, replacing the file: in
  // UTF-8 when the text declares that encoding, else in Windows-1252. Throws
  // EFiscDFeException when the file cannot be written.
  bool SalvarArquivo(const std::string& CaminhoArquivo,
                     TdfFormatoGravacao FormatoGravacao = TdfFormatoGravacao::fgXML) const;

private:
  // rtl::TrimView without a call for what the writer mostly trims: tags,
  // attributes and values that are empty or have no blank at either end.
  [[gnu::always_inline]] static std::string_view Aparado(std::string_view s) {
    if (s.empty() || (static_cast<unsigned char>(s.front()) > ' ' && static_cast<unsigned char>(s.back()) > ' '))
      return s;
    return rtl::TrimView(s);
  }

  // TAG and Atributo trimmed (the ID is trimmed only for the alert that names it).
  struct TCampo {
    TdfTipoCampo Tipo;
    std::string_view ID, TAG;
    int min, max, ocorrencias;
    std::string_view Descricao;
    bool ParseTextoXML;
    std::string_view Atributo;
    // When not null, TAG in the first bytes of 16, which a run without
    // prefix or indentation copies all at once (the rest, never set, falls
    // in room past the document's end that later writes cover).
    const char* tagFixa;
  };
  // The value as written, and how it counts for the occurrence rules.
  struct TValor {
    std::string_view texto;
    bool vazio = false;
    bool invalido = false;  // the value could not be taken as the field's type
    bool simples = false;   // digits and separators only: the preparation would keep it as it is
  };
  // The value as passed, as text, for the rare alert that quotes it.
  struct TOrigem {
    std::string (*texto)(const void*);
    const void* valor;
  };

  void AbrirGrupo(std::string_view TAG, std::string_view ID, bool Identar);
  void FecharGrupo(std::string_view TAG, std::string_view ID, bool Identar);
  // `plano`: in a run without prefix or indentation, which the steps below
  // then need not look at again.
  template <bool fecha, bool plano> [[gnu::always_inline]] inline void Grupo(std::string_view TAG, std::string_view ID, bool Identar);

  // The steps declared inline here are defined, and used, in Gerador.cpp
  // only, inlined into each kind of field.
  // The tag with its prefix.
  inline void Prefixar(TCampo& campo);
  // Each takes the field as the caller passed it; a type that the field's
  // kind does not read directly goes through the Variant's conversions.
  void CampoVariant(TCampo& campo, const rtl::Variant& valor);
  void CampoTexto(TCampo& campo, std::string_view valor);
  void CampoInteiro(TCampo& campo, std::int64_t valor);
  void CampoReal(TCampo& campo, double valor);
  void CampoMoeda(TCampo& campo, rtl::Currency valor);
  // The amounts that are not written the usual way: of a kind that is not
  // decimal (casas below 0), or, on a field already prefixed, any other.
  void CampoMoedaIncomum(TCampo& campo, int casas, rtl::Currency valor);
  void CampoDataHora(TCampo& campo, rtl::TDateTime valor);
  // The text kinds, on a field already prefixed.
  void CampoTextoAparado(const TCampo& campo, std::string_view valor);
  void EmitirInteiro(const TCampo& campo, std::int64_t n, bool invalido, const TOrigem& origem);
  inline bool DecimalUsual() const;
  // Decimal fields: SuprimirDecimais, the zeros to min and the sizes widened by the separator.
  inline void CampoDecimal(const TCampo& campo, int casas, bool invalido, double x, const rtl::Currency* moeda,
                           const TOrigem& origem);
  // Size and occurrence alerts, then the element.
  inline void Emitir(const TCampo& campo, int min, int max, const TValor& v, const TOrigem& origem);
  // Each of the steps below is inlined where it is called.
  template <bool plano = false>
  [[gnu::always_inline]] inline void EscreverElemento(const TCampo& campo, std::string_view texto,
                                                      std::size_t escapado, bool resumido);
  template <bool plano = false>
  [[gnu::always_inline]] inline char* AbrirElemento(const TCampo& campo, std::size_t conteudo);
  template <bool plano = false> [[gnu::always_inline]] inline void FecharElemento(const TCampo& campo, char* p);
  template <bool plano> [[gnu::always_inline]] inline char* CopiarTag(char* p, const TCampo& campo);
  template <bool plano = false> [[gnu::always_inline]] inline void TerminarLinha(char* p);
  template <bool plano>
  [[gnu::always_inline]] inline bool EscreverSemAlerta(const TCampo& campo, std::string_view texto);
  template <bool plano>
  [[gnu::always_inline]] inline void EscreverInteiroUsual(const TCampo& campo, std::size_t zeros,
                                                          std::string_view digitos);
  template <bool plano>
  [[gnu::always_inline]] inline void EscreverRealUsual(const TCampo& campo, std::string_view digitos);
  template <bool plano, class Casas>
  [[gnu::always_inline]] inline bool EscreverMoedaUsual(const TCampo& campo, rtl::Currency valor, Casas casas);
  void Alertar(const TCampo& campo, std::string_view alerta);
  template <bool plano = false> [[gnu::always_inline]] inline std::size_t Recuo() const;  // the indentation of the next line

  // Text in room that only grows: appending and cutting it costs no call.
  class TTexto {
  public:
    std::string_view Ver() const { return {bytes_.data(), tamanho_}; }
    std::size_t Tamanho() const { return tamanho_; }
    [[gnu::always_inline]] char* Crescer(std::size_t n) {
      if (tamanho_ + n > bytes_.size()) bytes_.resize(2 * bytes_.size() + n + 64);
      char* p = bytes_.data() + tamanho_;
      tamanho_ += n;
      return p;
    }
    void Cortar(std::size_t tamanho) { tamanho_ = tamanho; }
    inline void Atribuir(std::string_view texto);
    void Apagar(std::size_t inicio, std::size_t n);

  private:
    std::vector<char> bytes_;
    std::size_t tamanho_ = 0;
  };

  // The document grown by n bytes, for the caller to fill: where they start.
  template <bool plano = false> [[gnu::always_inline]] inline char* Crescer(std::size_t n);
  bool emLote_ = false;
  bool plano_ = false;  // a run without prefix or indentation
  TTrechoCanonico trecho_;
  std::size_t fimNoLote_ = 0;  // in a run, where the document ends in ArquivoFormatoXML's room
  // IDNivel is the ID of the last group, upper-cased; a run keeps it as
  // given and upper-cases it when it ends.
  inline void DefinirIDNivel(std::string_view ID);
  void DefinirIDNivelForaDoLote(std::string_view ID);
  TTexto idNivel_;  // in a run, IDNivel as given

  // A "|a|b|" list taken apart into its items, those of one first byte
  // side by side.
  struct TListaDeTags {
    std::string fonte;
    std::vector<std::string> itens;
    std::array<std::uint16_t, 256> primeiro{};  // where the items of each first byte start
    // Of each first byte, bit (second byte % 64) of each item's second byte
    // (all bits for an item of one byte): most tags are told apart by it.
    std::array<std::uint64_t, 256> segundos{};
    // True when one item of the list is a prefix of the tag text; a list read
    // again only when its text changed, and in a run not at all.
    inline bool Contem(const std::string& lista, std::string_view tag, bool lerDeNovo);
    bool ContemPelaInicial(std::string_view tag) const;
    void LerSeMudou(const std::string& lista);
  };
  TListaDeTags listaNivel_, listaIdentacao_;

  // The open-group chain, TagNivel's text, and, while no entry holds "<" or
  // ">" of its own, where each "<...>" entry starts.
  TTexto nivel_;
  struct TEntradaNivel {
    std::uint32_t inicio, tamanho;
    // The marks (see MarcaDoNome) of the texts of this entry and of all
    // before it: a text whose mark is missing is in none of them.
    std::uint64_t marcasAte;
  };
  std::vector<TEntradaNivel> entradasNivel_;
  inline void AcrescentarEntrada(std::size_t inicio, std::size_t tamanho);
  void RemarcarDesde(std::size_t entrada);
  bool nivelSimples_ = true;
  // The chain as alerts quote it: TagNivel, or in a run the writer's own.
  std::string_view NivelAtual() const { return emLote_ ? nivel_.Ver() : std::string_view(TagNivel); }
  void LerNivel(std::string_view texto);
  void ReconhecerNivel();
  // Puts the opening tag ("<" + tag + ">") at the end of the chain.
  inline void AbrirNoNivel(std::string_view tag);
  inline void FecharNoNivel(std::string_view nome, std::string_view tag);
  void TirarDoNivel(std::size_t entrada);
  void FecharNoTexto(std::string_view nome, std::string_view aberto);
  std::string numero_;  // scratch of the formatted value, reused field after field
  std::string tag_;     // scratch of a tag with its prefix
};

}  // namespace nfe
