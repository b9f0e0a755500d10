#pragma once
// The working records of a supplier's NF-e being imported as a purchase: its
// head with the counterpart, totals, carrier and volumes; its items with
// their taxes and what the products step decides for each; its instalments
// and the fuel received per tank. The loader fills them from a note that has
// passed the import checks; the wizard's steps read and extend them.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace nfe {
class NotaFiscal;
class TNotasFiscais;
}  // namespace nfe

namespace purchasing {

// A refused import step; the text is the message the user sees.
class EImportacao : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The note's head (one per document).
struct TEmitenteImportacao {
  // Counterpart: the issuer, or the recipient of a note the company issued.
  std::string CNPJCPF, IE, xNome, xFant, IEST, IM, CNAE, CRT, Fone, CEP, xLgr, nro, xCpl, xBairro, cMun, xMun,
      UF, cPais, xPais;
  double vBC_TOTAL = 0, vICMS_TOTAL = 0, vBCST_TOTAL = 0, vST_TOTAL = 0, vProd_TOTAL = 0, vFrete_TOTAL = 0,
         vSeg_TOTAL = 0, vDesc_TOTAL = 0, vII_TOTAL = 0, vIPI_TOTAL = 0, vPIS_TOTAL = 0, vCOFINS_TOTAL = 0,
         vOutro_TOTAL = 0, vNF_TOTAL = 0;
  std::string modFrete, CNPJCPF_TRANSP, xNome_transp, IE_TRANSP, xEnder_TRANSP, xMun_TRANSP, UF_transp, placa,
      UF_placa, RNTC;
  // Volumes: every one is kept (the head shows the first).
  struct TVolume {
    int qVol = 0;
    std::string esp, marca, nVol;
    double pesoL = 0, pesoB = 0;
  };
  std::vector<TVolume> Volumes;
  std::string chNFe, xMotivo, cNF, natOp, indPag, modelo, serie;
  // The payment form as the note's head stores it (NINDFORMAPAGAMENTO: 1 in
  // cash, 2 on credit, 3 other), from its instalments and indicators.
  int FormaPagamento = 1;
  int nNF = 0;
  rtl::TDateTime dEmi, dSaiEnt, hSaiEnt;
  std::string tpNF, finNFe, nProt, tpImp, tpEmis;
  int TCLIENTE = 0;  // the counterpart's CLIENTES id (supplier step)
  int TTRANSP = 0;   // the carrier's CLIENTES id (carrier step)
  std::string InfAdic;
  bool NfePropria = false;
  std::string Pessoa = "J";
  int cMunTransp = 0;
  int ID_DEPOSITO = 0;
  double TARIFA = 0;

  // Volume totals for the note head: count summed, species of the first.
  int QtdVolumes() const;
  std::string EspecieVolumes() const;
  double PesoLiquido() const;
  double PesoBruto() const;
};

// One item of the note.
struct TProdImportacao {
  int nItem = 0;
  std::string cProd, cEAN, xProd, NCM, EXTIPI, CFOP, uCom;
  double qCom = 0, vUnCom = 0, vProd = 0;
  std::string cEANTrib, uTrib;
  double qTrib = 0, vUnTrib = 0, vFrete = 0, vSeg = 0, vDesc = 0, vOutro = 0;
  std::string indTot, infAdProd;
  // ICMS and ICMS-ST
  std::string CST, orig, modBC, modBCST;
  double vBC = 0, pICMS = 0, vICMS = 0, pRedBC = 0, pMVAST = 0, pRedBCST = 0, vBCST = 0, pICMSST = 0,
         vICMSST = 0;
  // ST withheld by an earlier link of the chain (CST 60): not tax this note charges.
  double vBCSTRet = 0, vICMSSTRet = 0;
  // IPI
  std::string CSTIPI, clEnq, CNPJProd, cSelo, cEnq;
  int qSelo = 0;
  double vBCIPI = 0, qUnid_IPI = 0, vUnid_IPI = 0, pIPI = 0, vIPI = 0;
  // PIS, COFINS and their ST
  std::string CST_PIS = "98", CST_COFINS = "98";
  double vBC_PIS = 0, pPIS = 0, vPIS = 0, qBCProd_PIS = 0, vAliqProd_PIS = 0;
  double vBc_PISST = 0, pPis_PISST = 0, qBCProd_PISST = 0, vAliqProd_PISST = 0, vPIS_PISST = 0;
  double vBC_COFINS = 0, pCOFINS = 0, vCOFINS = 0, qBCProd_COFINS = 0, vAliqProd_COFINS = 0;
  double vBC_COFINSST = 0, pCOFINS_COFINSST = 0, qBCProd_COFINSST = 0, vAliqProd_COFINSST = 0, vCOFINSST = 0;
  // What the products step decides.
  int TPRODUTO = 0;  // the own product; 0 while not associated
  std::string CFOP2;  // the supplier's CFOP as loaded
  double qtdEntrada = 0;
  bool TemCusto = false;  // NCUSTOUNITARIO is set (cleared by "Zerar Custo")
  double NCUSTOUNITARIO = 0;
  std::string DESCRICAO_ADIC, ID_GRADE;
  std::string flag_preco = "N", flag_altera = "N";
  double MARGEM = 0, PRECO_VENDA = 0, valor_venda = 0;
};

struct TDupImportacao {
  std::string nDup;
  rtl::TDateTime dVenc;
  double vDup = 0;
};

struct TTanqueImportacao {
  std::string NRTANQUE;  // three digits
  double QTD = 0, SALDO = 0, CUSTO = 0;
  rtl::TDateTime DATA;
};

// The records of one document and the note's XML as it was read.
struct TImportacaoNFe {
  TEmitenteImportacao Emitente;
  std::vector<TProdImportacao> Prod;
  std::vector<TDupImportacao> Dup;
  std::vector<TTanqueImportacao> Tanque;
  std::string XML;
};

// What the loader needs of the company and the registrations.
struct TContextoImportacao {
  std::string CNPJEmpresa;
  // Whether the CFOP (as an integer) is registered in TCFOP.
  std::function<bool(int)> CFOPCadastrado;
  // IBGE code of a city name (0 when unknown).
  std::function<int(const std::string&)> CodigoCidade;
};

// The checks a note must pass before it is imported: its signature
// verifies, its recipient is the company (or the company issued it), its
// protocol says authorised and carries the note's own key. Raises
// EImportacao naming the check that failed.
void VerificarNotaImportada(nfe::NotaFiscal& nota, const std::string& CNPJEmpresa);

// The records of one checked note.
TImportacaoNFe PreencherImportacao(nfe::NotaFiscal& nota, const TContextoImportacao& contexto);

// Loads every NF-e of the text into the collection (emptied first), checks
// each and fills one set of records per note, in the text's order. A text
// that cannot be read raises EImportacao "Arquivo NFe Inválido".
std::vector<TImportacaoNFe> CarregarImportacao(nfe::TNotasFiscais& notas, const std::string& texto,
                                               const TContextoImportacao& contexto);

// The CFOP of a purchase for the supplier's outbound one; empty when the
// user must type it.
std::string CFOPEntrada(const std::string& CFOPFornecedor);

}  // namespace purchasing
