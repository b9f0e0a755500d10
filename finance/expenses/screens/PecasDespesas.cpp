/*
 * Helpers for the expense screens: one turns typed text into a usable code, the other lets the
 * user pick a supplier.
 */
#include "finance/expenses/screens/PecasDespesas.h"

#include <QLineEdit>
#include <cstdint>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Seams.h"
#include "registrations/screens/EditoresCadastro.h"
#include "registrations/screens/FormCadClienteNew.h"

namespace finance {

// Parsed as 64 bits and range-checked before the cast, so a large number cannot wrap: " 12 " gives
// 12, while "-5", "abc" and "3000000000" give 0.
int CodigoDigitado(const QLineEdit* edit) {
  long long valor = 0;
  return rtl::TryStrToInt(rtl::Trim(edit->text().toStdString()), valor) && valor > 0 && valor <= INT32_MAX
             ? static_cast<int>(valor)
             : 0;
}

void EscolherFornecedor(core::Tdm& dm, registrations::TdmCadastros& cad, QWidget* pai,
                        registrations::TCampoCodigo& campo) {
  registrations::TFormCadClienteNew tela(dm, cad, pai);
  tela.VTipo = std::string(1, 'P');
  tela.FTipo_cad = 2;
  // Cancelling, or accepting without a current record, leaves `campo` as it was.
  if (ui::ShowModal(tela) != QDialog::Accepted || !tela.SQLPesquisa.Active() || tela.SQLPesquisa.IsEmpty()) return;
  campo.Definir(tela.SQLPesquisa.FieldByName("ID").AsString(), tela.SQLPesquisa.FieldByName("RAZAOSOCIAL").AsString());
}

}  // namespace finance
