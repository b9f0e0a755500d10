#pragma once
// Options of the XML field writer.

#include <string>

namespace nfe {

class TGeradorOpcoes {
public:
  char DecimalChar = '.';
  bool SomenteValidar = false;  // format and check, write nothing
  bool IdentarXML = false;      // indent elements and end each with CR LF
  bool RetirarEspacos = true;
  bool RetirarAcentos = true;
  int NivelIdentacao = 0;  // kept by wGrupo
  int TamanhoIdentacao = 3;
  bool SuprimirDecimais = false;
  bool TagVaziaNoFormatoResumido = true;  // <TAG/> rather than <TAG></TAG>
  std::string FormatoAlerta = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
  std::string QuebraLinha;  // what a line break inside text content becomes
};

}  // namespace nfe
