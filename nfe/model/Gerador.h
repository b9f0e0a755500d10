#pragma once
// The field writer behind every XML document of the fiscal stack: formats each
// field by its type, checks occurrence and size, writes it, and records each
// content problem as an alert line instead of failing.

#include <string>
#include <string_view>
#include <vector>

#include "nfe/model/GeradorOpcoes.h"
#include "nfe/model/TiposGerador.h"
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

  // Opens TAG (which may carry attributes after a space) or closes it when it
  // begins with "/".
  void wGrupo(std::string_view TAG, std::string_view ID = {}, bool Identar = true);

  // ocorrencias: 1 always written, 0 left out when empty, negative: skipped.
  void wCampo(TdfTipoCampo Tipo, std::string_view ID, std::string_view TAG, int min, int max,
              int ocorrencias, const rtl::Variant& valor, std::string_view Descricao,
              bool ParseTextoXML = true, std::string_view Atributo = {});

  // "CNPJ" or "CPF" element from one document number.
  void wCampoCNPJCPF(std::string_view ID1, std::string_view ID2, std::string_view CNPJCPF,
                     bool obrigatorio, bool PreencheZeros);
  // "CNPJ" element of a party in the country cPais (1058 Brazil).
  void wCampoCNPJ(std::string_view ID, std::string_view CNPJ, int cPais, bool obrigatorio);

  void wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao,
               std::string_view Alerta);
  // Appends text that is already XML.
  void wTexto(std::string_view Texto) { ArquivoFormatoXML += Texto; }

  // Text content made fit for an element, by the accent, space and line-break options.
  std::string PrepararTextoXML(std::string_view texto) const;

  // Writes ArquivoFormatoXML followed by a line break, replacing the file: in
  // UTF-8 when the text declares that encoding, else in Windows-1252. Throws
  // EFiscDFeException when the file cannot be written.
  bool SalvarArquivo(const std::string& CaminhoArquivo,
                     TdfFormatoGravacao FormatoGravacao = TdfFormatoGravacao::fgXML) const;

private:
  void Identacao();
  void FimDeLinha();
};

}  // namespace nfe
