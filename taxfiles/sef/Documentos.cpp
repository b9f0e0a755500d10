// Hand-written names of the SEF II documents, as the writer's reports give
// them ("Registro C300 da NF-e 123 série 1, campo ..."). The rest of blocks C
// and E is generated from SEF2.txt.

#include <string>

#include "taxfiles/sef/Bloco_C.h"
#include "taxfiles/sef/Bloco_E.h"

namespace taxfiles::sef {

namespace {

std::string Sentido(TIndiceOperacao operacao) {
  return operacao == TIndiceOperacao::SefioEntrada ? "de entrada" : "de saída";
}

}  // namespace

std::string TBloco_C::DocumentoC020(const TRegistroSEFC020& r) const {
  const std::string modelo = CodigoDocFiscalReferenciado(r.COD_MOD);
  return NomeDocumentoFiscal(modelo, std::to_string(r.NUM_DOC), r.SER,
                             modelo == "55" || modelo == "01" ? Sentido(r.IND_OPER) : std::string());
}

std::string TBloco_E::DocumentoE020(const TRegistroSEFE020& r) const {
  const std::string modelo = CodigoDocFiscalReferenciado(r.COD_MOD);
  return NomeDocumentoFiscal(modelo, std::to_string(r.NUM_DOC), r.SER,
                             modelo == "55" || modelo == "01" ? Sentido(r.IND_OPER) : std::string(), r.CUPOM);
}

}  // namespace taxfiles::sef
