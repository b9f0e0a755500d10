#pragma once
// One NF-e (model 55) or NFC-e (model 65) in memory: a tree of groups named
// after the layout's groups. It holds data only; the writer decides what is
// written and when.

#include "nfe/model/Avulsa.h"
#include "nfe/model/Cana.h"
#include "nfe/model/Cobr.h"
#include "nfe/model/Compra.h"
#include "nfe/model/DetCollection.h"
#include "nfe/model/Dest.h"
#include "nfe/model/Emit.h"
#include "nfe/model/Entrega.h"
#include "nfe/model/Exporta.h"
#include "nfe/model/Ide.h"
#include "nfe/model/InfAdic.h"
#include "nfe/model/InfNFe.h"
#include "nfe/model/ProcNFe.h"
#include "nfe/model/Retirada.h"
#include "nfe/model/Signature.h"
#include "nfe/model/Total.h"
#include "nfe/model/Transp.h"
#include "nfe/model/autXMLCollection.h"
#include "nfe/model/infIntermed.h"
#include "nfe/model/infNFeSupl.h"
#include "nfe/model/infRespTec.h"
#include "nfe/model/pagCollection.h"

namespace nfe {

class TNFe {
public:
  TNFe() {
    Emit.enderEmit.cPais = 1058;
    Emit.enderEmit.xPais = "BRASIL";
    Dest.EnderDest.cPais = 1058;
    Dest.EnderDest.xPais = "BRASIL";
  }
  TNFe(const TNFe&) = delete;
  TNFe& operator=(const TNFe&) = delete;

  TInfNFe infNFe;
  TIde Ide;
  TEmit Emit;
  TAvulsa Avulsa;
  TDest Dest;
  TRetirada Retirada;
  TEntrega Entrega;
  TDetCollection Det;
  TTotal Total;
  TTransp Transp;
  TCobr Cobr;
  TpagCollection pag;
  TinfIntermed infIntermed;
  TInfAdic InfAdic;
  TExporta exporta;
  TCompra compra;
  TCana cana;
  TSignature Signature;
  TProcNFe ProcNFe;
  TautXMLCollection autXML;
  TinfNFeSupl infNFeSupl;
  TinfRespTec infRespTec;
};

}  // namespace nfe
