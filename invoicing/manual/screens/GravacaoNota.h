#pragma once
// Stores the hand-keyed note of the working copy: the head, the items, the
// instalments (with a boleto at the payment provider where one is asked
// for, and a payable where the instalment names an expense type), the tank
// volumes and the referenced coupons, all in one transaction. A failure
// writes nothing (a changed note keeps its stored rows), leaves the working
// copy as it was for another try, and cancels the boletos this try created.
// A changed note keeps the boletos of the instalments it still has; the
// open boletos of instalments it dropped are cancelled after the commit,
// and paid ones are never touched.

#include <string>
#include <vector>

namespace core {
class Tdm;
}
namespace finance {
class TdmBoleto;
class Tdmdespesas;
}  // namespace finance

namespace invoicing {
class TdmNFE;
}

namespace invoicing::manual {

class TNotaManual;

class TGravacaoNota {
public:
  TGravacaoNota(core::Tdm& dm, TdmNFE& dmNFE, TNotaManual& nota);

  // The provider's boleto operations; without them an instalment that asks
  // for a boleto is stored as an ordinary receivable (with the message).
  finance::TdmBoleto* Boleto = nullptr;
  // The payables of instalments with an expense type (new notes only).
  finance::Tdmdespesas* Despesas = nullptr;

  // The freight shared over the items (when the note has freight) and the
  // totals at save, into the working copy.
  void Totalizar(bool alteracao);
  // Writes the note; `alteracao`: the copy holds a stored note being changed.
  // Returns the note's HANDLE; raises with nothing written.
  long long Gravar(bool alteracao);

private:
  struct TParcela;
  std::vector<TParcela> Parcelas(bool alteracao);
  void CriarBoletos(std::vector<TParcela>& parcelas);
  void CancelarBoletosCriados(const std::vector<TParcela>& parcelas);
  void InserirNota();
  void AtualizarNota(long long handle);
  void InserirItens(long long handle);
  void InserirParcelas(long long handle, const std::vector<TParcela>& parcelas, bool comDespesas);
  void InserirTanquesECupons(long long handle);

  core::Tdm& dm_;
  TdmNFE& dmNFE_;
  TNotaManual& nota_;
};

}  // namespace invoicing::manual
