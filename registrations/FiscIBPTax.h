#pragma once
// The reader of the published IBPT table of a state: the approximate federal
// (national and imported), state and municipal tax rates per code.
//
// The file is text: a header line, then one record per line with 13 fields
// separated by ";" (a field may be enclosed in double quotes, "" inside a
// quoted field being one quote). A line with another number of fields is
// left out. Otherwise a file is read whole or not at all: a record whose
// values cannot be read stops the reading with an error naming the line, and
// the records read before it are dropped.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace registrations {

class EFiscIBPTax : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TRegistroIBPT {
  std::string NCM;             // the code (NCM, NBS or service item)
  std::optional<int> Ex;       // exception number; empty in most lines
  int Tabela = 0;              // table type: 0 NCM, 1 NBS, 2 service item
  std::string Descricao;
  double AliqFederal = 0;        // percent, national origin
  double AliqInternacional = 0;  // percent, imported origin
  double AliqEstadual = 0;
  double AliqMunicipal = 0;
  std::string VigenciaInicio, VigenciaFim;  // "dd/mm/yyyy" as published
  std::string Chave, Versao, Fonte;
};

class TFiscIBPTax {
public:
  static constexpr int kCampos = 13;

  // Reads the file into Registros. A missing file gives no records (the
  // table has not been downloaded yet); an unreadable file or a malformed
  // line raises EFiscIBPTax and leaves Registros empty.
  void AbrirTabela(const std::string& arquivo);
  // The same from text already in memory; `origem` names it in messages.
  void AbrirTexto(const std::string& texto, const std::string& origem);

  std::vector<TRegistroIBPT> Registros;
};

}  // namespace registrations
