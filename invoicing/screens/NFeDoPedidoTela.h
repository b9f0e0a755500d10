#pragma once
// The order desk's "Gerar NF-e": the operation code picked from the CFOP
// list, the note stored from the order, and the NF-e screen opened on it,
// asking "Deseja Enviar Nota?" as the editor does after storing a note.

#include <string>

class QWidget;

namespace core {
class Tdm;
}

namespace invoicing {

class TdmNFE;
class TFormConsultaNFe;

// Returns the new note's HANDLE, 0 when nothing was stored (no code chosen,
// or the order was refused with a notice). `abrir` shows the NF-e screen on
// the note (the program sets it; tests leave it unset).
int GerarNFeDoPedido(QWidget* pai, core::Tdm& dm, TdmNFE& dmNFE, long long idPedido, const std::string& tipoPedido,
                     void (*abrir)(TFormConsultaNFe&) = nullptr);

}  // namespace invoicing
