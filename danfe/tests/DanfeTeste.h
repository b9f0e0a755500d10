/*
 * Builds filled notes, events and voidings for report tests and provides a component that answers
 * the report's questions from plain public fields. A test fills a note, changes what it needs,
 * calls GerarChave again if a field of the key changed, and either passes the note to the report
 * or keeps it in the component. The event builders copy key, issuer and protocol from a finished
 * note, so the note must be filled first. Dates, protocols and the numeric code are fixed, which
 * lets tests compare whole texts and file names.
 */
#pragma once
// Notes, events and voidings of the DANFE tests, and an NF-e component that
// holds them as the real one does after loading a note or sending an event.

#include <memory>
#include <string>
#include <vector>

#include "danfe/base/ComponenteNFe.h"
#include "nfe/model/ChaveAcesso.h"
#include "nfe/model/tests/NotaBase.h"
#include "platform/rtl/Strings.h"

namespace danfe_teste {

using nfe_teste::Cur;

// Owns what it holds and hands out plain references and pointers, valid only while the test leaves
// the field in question alone. Tests set the fields directly, even between two prints.
class TComponenteNFeTeste : public danfe::TComponenteNFe {
public:
  // Held by pointer so that a reference from NovaNota survives later additions; clearing the list
  // ends it.
  std::vector<std::unique_ptr<nfe::TNFe>> Notas;
  std::unique_ptr<nfe::TEventoNFe> Eventos;
  std::unique_ptr<nfe::TinutNFe> Inutilizacao;
  // Returned as they are by EmissaoPathNFe and AdicionarLiteral; both start off.
  bool PorData = false, ComLiteral = false;
  // The mark reported as line break, the same one CartaCorrecao puts between its three lines.
  std::string Quebra = "|";
  // Counts the calls of GetURLQRCode.
  int PerguntasQRCode = 0;

  nfe::TNFe& NovaNota() { return *Notas.emplace_back(std::make_unique<nfe::TNFe>()); }

  int NotasFiscaisCount() const override { return static_cast<int>(Notas.size()); }
  // at() throws std::out_of_range for a bad index instead of reading past the list.
  const nfe::TNFe& NotaFiscal(int i) const override { return *Notas.at(i); }
  // Null until a test sets Eventos, which is how the case without an event is produced; InutNFe
  // works likewise.
  const nfe::TEventoNFe* EventoNFe() const override { return Eventos.get(); }
  const nfe::TinutNFe* InutNFe() const override { return Inutilizacao.get(); }
  std::string GetNomeModeloDFe() const override { return "NFCe"; }
  // Gives the same address for the same key and environment, with a fixed identifier and hash, so
  // a test can call it again for the expected value. The other arguments are ignored.
  std::string GetURLQRCode(int, nfe::TdfTipoAmbiente tpAmb, const std::string& chave, const std::string&,
                           rtl::TDateTime, rtl::Currency, rtl::Currency, const std::string&, double) const override {
    // The override is const, so the count goes through a cast; this is valid as long as the object
    // itself was not declared const.
    ++const_cast<TComponenteNFeTeste*>(this)->PerguntasQRCode;
    return "https://nfce.fazenda.sp.gov.br/qrcode?p=" + rtl::OnlyDigits(chave) + "|2|" +
           (tpAmb == nfe::TdfTipoAmbiente::taHomologacao ? "2" : "1") + "|1|0123456789ABCDEF0123456789ABCDEF01234567";
  }
  std::string GetURLConsultaNFCe(int, nfe::TdfTipoAmbiente, double) const override {
    return "https://www.nfce.fazenda.sp.gov.br/consulta";
  }
  // A fixed 36 digits whatever the note, which the contingency case expects in nine groups of
  // four.
  std::string GerarChaveContingencia(const nfe::TNFe&) const override { return "351234567890123456789012345678901234"; }
  bool EmissaoPathNFe() const override { return PorData; }
  bool AdicionarLiteral() const override { return ComLiteral; }
  std::string GetPath(const std::string& APath, const std::string& ALiteral, const std::string& CNPJ,
                      const std::string&, rtl::TDateTime Data, const std::string&) const override {
    // No separator is put after APath, so it must end in one: "x/" with CNPJ 11222333000181, the
    // year 2024 and literal "NFCe" gives "x/11222333000181/2024/NFCe".
    std::string r = APath + rtl::OnlyDigits(CNPJ) + "/" + std::to_string(Data.Year());
    if (!ALiteral.empty()) r += "/" + ALiteral;
    return r;
  }
  std::string QuebradeLinha() const override { return Quebra; }
};

// The access key of the note from its fields, as the writer computes it.
inline void GerarChave(nfe::TNFe& n) {
  // The enumeration counts from zero and the key's digit from one, hence the + 1. The numeric code
  // is a constant, so notes that agree in the other inputs get the same key.
  const std::string chave = nfe::MontarChaveAcesso(n.Ide.cUF, n.Ide.serie, n.Ide.nNF, static_cast<int>(n.Ide.tpEmis) + 1,
                                                   12345678, n.Ide.modelo, n.Ide.dEmi, n.Emit.CNPJCPF);
  n.infNFe.ID = "NFe" + chave;
  // Code and check digit are read back from the finished key, so the note's fields cannot disagree
  // with it.
  n.Ide.cNF = nfe::CodigoNumericoDaChave(chave);
  n.Ide.cDV = nfe::DigitoVerificadorDaChave(chave);
}

// Fills in the answer that makes a note count as authorised. Only the status varies; protocol,
// time and reason stay the same for another cStat.
inline void Autorizar(nfe::TNFe& n, int cStat = 100) {
  n.ProcNFe.cStat = cStat;
  n.ProcNFe.nProt = "135240000012345";
  n.ProcNFe.dhRecbto = rtl::TDateTime::EncodeDateTime(2024, 3, 15, 10, 21, 5);
  n.ProcNFe.xMotivo = "Autorizado o uso da NF-e";
}

// An authorised NF-e of the station with `itens` items.
inline void PreencherNFe(nfe::TNFe& n, int itens = 1) {
  nfe_teste::PreencherNota(n);
  // Starts at 1 because PreencherNota already supplies the first item: 3 items means two calls,
  // with 11 and 12. Asking for 0 still leaves one item.
  for (int i = 1; i < itens; ++i) nfe_teste::NovoItem(n, 10.0 + i);
  for (int i = 0; i < n.Det.Count(); ++i) n.Det.Items(i).Prod.xProd = "PRODUTO " + std::to_string(i + 1) + " OLEO 1L";
  rtl::Currency total;
  // Totals and payment are set from the items' own values, so they agree for any number of items.
  for (int i = 0; i < n.Det.Count(); ++i) total += n.Det.Items(i).Prod.vProd;
  n.Total.ICMSTot.vProd = total;
  n.Total.ICMSTot.vNF = total;
  n.pag.Items(0).vPag = total;
  nfe_teste::Assinar(n);
  GerarChave(n);
  Autorizar(n);
}

// An authorised NFC-e (model 65) with a fuel item and a card payment.
inline void PreencherNFCe(nfe::TNFe& n) {
  nfe_teste::PreencherNota(n);
  // Model, series and number are inputs of the key, so they are set before GerarChave below.
  n.Ide.modelo = 65;
  n.Ide.tpImp = nfe::TdfTipoImpressao::tiNFCe;
  n.Ide.nNF = 4567;
  n.Ide.serie = 2;
  n.Emit.xFant = "POSTO TRUMO";
  nfe::TProd& p = n.Det.Items(0).Prod;
  p.cProd = "1";
  p.xProd = "GASOLINA COMUM";
  p.uCom = "LT";
  p.qCom = Cur(10);
  p.vUnCom = 5.89;
  // 10 litres at 5.89 make 58.90, repeated by hand in the totals and the payment; change them
  // together.
  p.vProd = Cur(58.90);
  n.Total.ICMSTot.vProd = Cur(58.90);
  n.Total.ICMSTot.vNF = Cur(58.90);
  n.pag.Items(0).tPag = nfe::TdfFormaPagamento::fpCartaoCredito;
  n.pag.Items(0).tBand = nfe::TdfBandeiraCartao::bcVisa;
  n.pag.Items(0).vPag = Cur(58.90);
  n.Dest.CNPJCPF = "52998224725";
  nfe_teste::Assinar(n);
  GerarChave(n);
  Autorizar(n);
  n.infNFeSupl.urlChave = "https://www.nfce.fazenda.sp.gov.br/consulta";
}

// The authorised cancellation of the note, over whatever the item held.
inline void Cancelamento(nfe::TInfEventoCollectionItem& e, const nfe::TNFe& n) {
  // Starts from empty records, so nothing of an earlier event, such as a correction text, remains
  // in a reused item.
  e.InfEvento = nfe::TInfEvento();
  e.RetInfEvento = nfe::TRetInfEvento();
  // Event code 110111, the 44 digits of the key and the sequence in two digits, which must match
  // nSeqEvento below.
  e.InfEvento.id = "ID110111" + rtl::OnlyDigits(n.infNFe.ID) + "01";
  e.InfEvento.chNFe = rtl::OnlyDigits(n.infNFe.ID);
  e.InfEvento.cOrgao(35);
  e.InfEvento.CNPJ = n.Emit.CNPJCPF;
  e.InfEvento.dhEvento = rtl::TDateTime::EncodeDateTime(2024, 3, 15, 11, 0, 0);
  e.InfEvento.tpEvento = nfe::TdfTpEvento::teCancelamento;
  e.InfEvento.nSeqEvento = 1;
  e.InfEvento.versaoEvento = "1.00";
  // Comes from the note's authorisation, so Autorizar must have run on it.
  e.InfEvento.detEvento.nProt = n.ProcNFe.nProt;
  e.InfEvento.detEvento.xJust = "CLIENTE DESISTIU DA COMPRA";
  e.RetInfEvento.cStat = 135;
  e.RetInfEvento.xMotivo = "Evento registrado e vinculado a NF-e";
  e.RetInfEvento.nProt = "135240000099999";
  e.RetInfEvento.dhRegEvento = rtl::TDateTime::EncodeDateTime(2024, 3, 15, 11, 0, 3);
}

// An authorised correction letter of the note, its text in three lines.
inline void CartaCorrecao(nfe::TInfEventoCollectionItem& e, const nfe::TNFe& n) {
  // Takes the shared fields and the authority's answer from the cancellation, then replaces the id
  // and type and clears the protocol and reason that a correction does not carry.
  Cancelamento(e, n);
  e.InfEvento.id = "ID110110" + rtl::OnlyDigits(n.infNFe.ID) + "01";
  e.InfEvento.tpEvento = nfe::TdfTpEvento::teCCe;
  e.InfEvento.detEvento.nProt.clear();
  e.InfEvento.detEvento.xJust.clear();
  e.InfEvento.detEvento.xCorrecao = "ONDE SE LE PLACA ABC1234|LEIA-SE PLACA ABC1D34|SEM OUTRAS ALTERACOES";
  e.InfEvento.detEvento.xCondUso(
      "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de "
      "1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o "
      "erro nao esteja relacionado com: I - as variaveis que determinam o valor do imposto;II - a correcao de "
      "dados cadastrais;III - a data de emissao ou de saida.");
}

// The authority's answer to the voiding of numbers 100 to 110 of NFC-e series 2.
inline std::unique_ptr<nfe::TinutNFe> Inutilizacao() {
  // Only the answer is filled; the request's own fields keep their defaults. The caller owns the
  // result.
  auto v = std::make_unique<nfe::TinutNFe>();
  nfe::TRetInutNFe* r = &v->RetInutNFe;
  // Must agree with the fields below: 35, 24, the CNPJ, 65, 002, then 100 and 110 in nine digits
  // each.
  r->Id = "ID35241122233300018165002000000100000000110";
  r->versao = "4.00";
  r->verAplic = "SP_NFE_PL009_V4";
  r->cStat = 102;
  r->xMotivo = "Inutilização de número homologado";
  r->xJust = "FALHA NO SISTEMA DE EMISSAO NA SEQUENCIA DA NUMERACAO DAS NOTAS FISCAIS DO PDV";
  r->cUF = 35;
  r->ano = 24;
  r->CNPJ = "11222333000181";
  r->Modelo = 65;
  r->Serie = 2;
  r->nNFIni = 100;
  r->nNFFin = 110;
  r->dhRecbto = rtl::TDateTime::EncodeDateTime(2024, 3, 16, 9, 30, 0);
  r->nProt = "135240000077777";
  return v;
}

}  // namespace danfe_teste
