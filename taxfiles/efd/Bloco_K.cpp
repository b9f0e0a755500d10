// Hand-written behaviour of block K: the checks of production and stock
// (they raise: such a file is refused), the quantities' decimals by layout
// and the reduced layout of 2024. The rest of the block is generated from
// SpedFiscal.txt.

#include "taxfiles/efd/Bloco_K.h"

#include "platform/rtl/Strings.h"
#include "taxfiles/efd/FiscSPEDFiscalException.h"

namespace taxfiles::efd {

namespace {

// Throws on the first condition that is false, so a record's later rules do not run once one is
// broken.
void Exige(bool condicao, const char* mensagem) {
  if (!condicao) throw EFiscSPEDFiscalException(mensagem);
}

// Both ends belong to the period: for a K100 of 1 to 31 March, 1 and 31 March are inside and 1
// April is outside.
bool Dentro(rtl::TDateTime data, const TRegistroK100& k100) { return data >= k100.DT_INI && data <= k100.DT_FIN; }

}  // namespace

// vlVersao112 is layout 013, the first with six decimals; vlVersao111, layout 012, still gives
// three.
int TBloco_K::DecimaisK() const { return Versao() >= TFiscVersaoLeiauteSPEDFiscal::vlVersao112 ? 6 : 3; }

// For older layouts the || stops at the version test and K010 is not read. From vlVersao117 only
// itlCompleto gives true, so itlRestritoSaldoEstoque counts as incomplete just like
// itlSimplificado.
bool TBloco_K::LeiauteCompleto() const {
  // From layout 018 a simplified K010 leaves the detail records out.
  return Versao() < TFiscVersaoLeiauteSPEDFiscal::vlVersao117 ||
         RegistroK001->RegistroK010.IND_TIPO_LEIAUTE == TFiscIndTipoLeiaute::itlCompleto;
}

void TBloco_K::CheckRegistroK100(TRegistroK100& r) {
  // Keeps the address of the record, not a copy. The checks that compare with the period read it
  // through k100_, so this one has to run before them and the K100 must stay in place meanwhile.
  k100_ = &r;
  const TRegistro0000& declarante = *Bloco0().Registro0000;
  // Each end is held against 0000 separately, so a K100 may cover part of the file's period: 1 to
  // 10 March passes in a file for the whole of March.
  Exige(r.DT_INI >= declarante.DT_INI && r.DT_INI <= declarante.DT_FIN, "A data inicial está fora do periodo do EFD!");
  Exige(r.DT_FIN >= declarante.DT_INI && r.DT_FIN <= declarante.DT_FIN, "A data final está fora do periodo do EFD!");
}

void TBloco_K::CheckRegistroK200(TRegistroK200& r) {
  Exige(r.DT_EST == k100_->DT_FIN,
        "A data do estoque deve ser igual à data final do período de apuração – campo DT_FIN do Registro K100");
  // Stock held by or belonging to a third party needs that participant. Trim makes a COD_PART of
  // spaces count as empty.
  if (r.IND_EST != TFiscIndEstoque::estPropInformantePoder) {
    Exige(!rtl::Trim(r.COD_PART).empty(), "O campo COD_PART será obrigatório conforme informação do campo IND_EST");
  }
}

void TBloco_K::CheckRegistroK210(TRegistroK210& r) {
  // The order fields are valid in three combinations: none given, start with document, or start,
  // document and end. The tests below refuse the others by presence first and compare dates
  // afterwards.
  const bool inicio = !r.DT_INI_OS.IsZero(), fim = !r.DT_FIN_OS.IsZero(), documento = !r.COD_DOC_OS.empty();
  if (documento || fim) {
    Exige(inicio, "O campo DT_INI_OS será obrigatório quando informado o campo COD_DOC_OS ou DT_FIN_OS");
  }
  if (inicio) Exige(documento, "O campo COD_DOC_OS será obrigatório quando informado o campo DT_INI_OS.");
  if (documento) {
    // Only the upper limit applies to the start, because an order may have been opened in an
    // earlier period. For March, a start of 20 February passes and one of 2 April is refused.
    Exige(r.DT_INI_OS <= k100_->DT_FIN, "O campo DT_INI_OS deve ser menor ou igual a DT_FIN do registro K100.");
  }
  // An order still open has no end: its end is tested only when given.
  if (documento && fim) {
    Exige(Dentro(r.DT_FIN_OS, *k100_),
          "O campo DT_FIN_OS deve estar compreendido no período de apuração do Registro K100");
  }
  // The start is known to be present here, since an end without a start was refused above.
  if (fim) Exige(r.DT_FIN_OS >= r.DT_INI_OS, "O campo DT_INI_OS não pode ser maior do que o campo DT_FIN_OS");
}

namespace {
constexpr const char* kNoPeriodo =
    "A data deve estar compreendida no período informado nos campos DT_INI e DT_FIN do Registro K100";

// The order checks of K230 and K290.
void ConfereOrdem(rtl::TDateTime inicio, rtl::TDateTime fim, const std::string& documento) {
  // Together the two tests leave either all three values empty or a start with a document, the end
  // being optional. Only presence is tested here, not the dates against K100.
  if (!documento.empty() || !fim.IsZero()) {
    Exige(!inicio.IsZero(), "O campo DT_INI_OP será obrigatório conforme informação do campo COD_DOC_OP ou DT_FIN_OP");
  }
  if (!inicio.IsZero() || !fim.IsZero()) {
    Exige(!documento.empty(),
          "O campo COD_DOC_OP será obrigatório conforme informação do campo DT_INI_OP ou DT_FIN_OP");
  }
}
}  // namespace

void TBloco_K::CheckRegistroK220(TRegistroK220& r) { Exige(Dentro(r.DT_MOV, *k100_), kNoPeriodo); }

void TBloco_K::CheckRegistroK230(TRegistroK230& r) {
  // The K235 check reads the start of production through this pointer, so a K230 must be checked
  // before its K235 records and stay in place while they are.
  k230_ = &r;
  ConfereOrdem(r.DT_INI_OP, r.DT_FIN_OP, r.COD_DOC_OP);
}

void TBloco_K::CheckRegistroK235(TRegistroK235& r) {
  Exige(r.DT_SAIDA >= k230_->DT_INI_OP,
        "A data de saída deve ser igual ou posterior ao início da produção, informado em DT_INI_OP do Registro K230");
}

void TBloco_K::CheckRegistroK250(TRegistroK250& r) { Exige(Dentro(r.DT_PROD, *k100_), kNoPeriodo); }

void TBloco_K::CheckRegistroK260(TRegistroK260& r) {
  Exige(r.DT_SAIDA <= k100_->DT_FIN, "A data de saída deve ser menor ou igual a DT_FIN do Registro K100");
}

void TBloco_K::CheckRegistroK280(TRegistroK280& r) {
  // Strictly earlier: with DT_INI on 1 March, a correction dated 28 February passes and one dated
  // 1 March is refused.
  Exige(r.DT_EST < k100_->DT_INI,
        "A data do estoque que está sendo corrigido deve ser anterior à data informada no campo DT_INI do Registro "
        "K100");
}

void TBloco_K::CheckRegistroK290(TRegistroK290& r) { ConfereOrdem(r.DT_INI_OP, r.DT_FIN_OP, r.COD_DOC_OP); }

void TBloco_K::CheckRegistroK291(TRegistroK291& r) {
  // Zero is refused as well as a negative quantity; K292, K301 and K302 follow the same rule.
  Exige(r.QTD > 0, "Não é admitida quantidade negativa, valor deve ser maior que zero, informado em QTD do Registro K291");
}

void TBloco_K::CheckRegistroK292(TRegistroK292& r) {
  Exige(r.QTD > 0, "Não é admitida quantidade negativa, valor deve ser maior que zero, informado em QTD do Registro K292");
}

void TBloco_K::CheckRegistroK300(TRegistroK300& r) { Exige(Dentro(r.DT_PROD, *k100_), kNoPeriodo); }

void TBloco_K::CheckRegistroK301(TRegistroK301& r) {
  Exige(r.QTD > 0, "Não é admitida quantidade negativa, valor deve ser maior que zero, informado em QTD do Registro K301");
}

void TBloco_K::CheckRegistroK302(TRegistroK302& r) {
  Exige(r.QTD > 0, "Não é admitida quantidade negativa, valor deve ser maior que zero, informado em QTD do Registro K302");
}

}  // namespace taxfiles::efd
