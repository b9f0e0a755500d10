#pragma once
// The order desk's "Gerar NF-e": the operation code picked from the CFOP
// list, the note stored from the order and, on "Deseja Enviar Nota?", its
// send. That road shows no other note: the NF-e screen is made for the send
// alone, never shown, and freed.

#include <string>

class QWidget;

namespace core {
class Tdm;
}

namespace invoicing {

class TdmNFE;

// Returns the new note's HANDLE, 0 when nothing was stored (no code chosen,
// or the order was refused with a notice).
int GerarNFeDoPedido(QWidget* pai, core::Tdm& dm, TdmNFE& dmNFE, long long idPedido, const std::string& tipoPedido);

}  // namespace invoicing
