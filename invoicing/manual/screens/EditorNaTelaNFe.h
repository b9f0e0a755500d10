#pragma once
// The manual NF-e editor on the NF-e screen: "Nova Nota" starts a note of
// the screen's note type, "Alterar/Itens" changes the items of the current
// note (only looked at when the note has a protocol). A stored new note is
// shown in the screen's list and may be sent from it at once.

namespace core {
class Tdm;
}
namespace finance {
class TdmBoleto;
class Tdmdespesas;
}  // namespace finance

namespace invoicing {
class TdmNFE;
class TFormConsultaNFe;
}  // namespace invoicing

namespace invoicing::manual {

// Function ids of the two actions.
inline constexpr int kTagNovaNota = 9560, kTagAlterarItens = 9561;

void LigarEditorNFe(TFormConsultaNFe& tela, core::Tdm& dm, TdmNFE& dmNFE, finance::TdmBoleto* boleto,
                    finance::Tdmdespesas* despesas);

// The list of the screen on the note's day with the note current.
void MostrarNotaNaTela(TFormConsultaNFe& tela, core::Tdm& dm, TdmNFE& dmNFE, long long handle);

}  // namespace invoicing::manual
