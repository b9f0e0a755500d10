/*
 * Describes the tax classification screen as data and leaves the work of searching, loading and
 * saving to TFormCadRegistro. DefinicaoClassificacao builds the fields, tabs and checks; the class
 * adds what such a table cannot say. That is the ICMS situation letter derived from the CST, the
 * CSOSN demanded by the company's regime, and the two module queries that write the row. The
 * letter lives in vICMS_STB from load to save: PrepararInclusao empties it, CarregaCampos reads
 * it, cbxICMSCSTExit replaces it and ValoresDerivados hands it over.
 */
#include "registrations/screens/FormCadClassFiscalNew.h"

#include <QComboBox>

#include "registrations/CodigosFiscais.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/EditoresCadastro.h"

namespace registrations {

namespace {

using T = TTipoCampo;
using A = TFormCadClassFiscalNew::TAba;

// A field picked from a fixed list of codes. The caller gives the length of the code each item
// starts with: 1 for the origin and the base modes, 2 for the CSTs, 3 for the CSOSN.
TCampoRegistro Codigo(const char* coluna, const char* rotulo, const std::vector<std::string>& itens, int tamanho,
                      int aba, const char* nome) {
  TCampoRegistro campo = NovoCampo(coluna, QString::fromUtf8(rotulo), T::Lista);
  campo.Itens = Itens(itens);
  campo.TamanhoCodigo = tamanho;
  campo.Carga = TCargaLista::Numero;
  campo.Aba = aba;
  campo.Nome = nome;
  return campo;
}

TCampoRegistro Taxa(const char* coluna, const char* rotulo, int aba) {
  TCampoRegistro campo = NovoCampo(coluna, QString::fromUtf8(rotulo), T::Decimal);
  campo.Aba = aba;
  return campo;
}

TCampoRegistro Texto(const char* coluna, const char* rotulo, int aba, const char* nome) {
  TCampoRegistro campo = NovoCampo(coluna, QString::fromUtf8(rotulo), T::Texto);
  campo.Aba = aba;
  campo.Nome = nome;
  return campo;
}

// The IPI codes are demanded only of a company that pays IPI: a retailer's
// classification leaves them empty and its notes carry no IPI group.
bool ExigeIPI(const TdmCadastros& cad) {
  // A closed or empty company table answers false, so the IPI codes are then not demanded. The
  // order of the tests matters: IND16 is read only once a row is known to exist.
  const db::TTable& empresa = cad.Contribuinte;
  return empresa.Active() && !empresa.IsEmpty() && ContribuinteDoIPI(empresa.FieldByName("IND16").AsString());
}

// The column names double as keys: the constructor and ChecagemExtra find their lists by
// "ICMS_CST" and "SIMPLES_CSOSN", so renaming either here means changing it there too.
TDefinicaoRegistro DefinicaoClassificacao(const TdmCadastros& cad) {
  TDefinicaoRegistro d;
  d.Titulo = QStringLiteral("Classificação Fiscal");
  d.Tabela = "PRODUTOS_CLASSFISC";
  d.Pesquisa = {{"DESCRIÇÃO", "DESCRICAO", core::TComparacao::Prefixo},
                {"CÓD.", "ID", core::TComparacao::Numero}};
  d.Ordem = "ID";
  d.Grade = {{"ID", "Cód.", 8}, {"DESCRICAO", "Descrição", 60}};
  // The order must follow TAba, whose values the fields below carry as their page: TabIPI = 3 is
  // the fourth title.
  d.Abas = {QStringLiteral("ICMS"), QStringLiteral("PIS"), QStringLiteral("COFINS"), QStringLiteral("IPI")};
  TCampoRegistro descricao = NovoCampo("DESCRICAO", QStringLiteral("Descrição"), T::Texto, true);
  descricao.Nome = "EditDescricao";
  d.Campos = {
      descricao,
      Codigo("ICMS_ORIG", "ICMS Origem", ItensOrigemICMS(), 1, A::TabICMS, "cbxICMSOrig"),
      Codigo("ICMS_CST", "ICMS CST", ItensCSTICMS(), 2, A::TabICMS, "cbxICMSCST"),
      Taxa("ICMS_ALIQ", "% Aliquota", A::TabICMS),
      Codigo("ICMS_MODBC", "Mod. Base de Calculo", ItensModBaseICMS(), 1, A::TabICMS, "cbxICMSModBase"),
      Taxa("ICMS_ALIQRED", "% Redução", A::TabICMS),
      Codigo("ICMSST_MODBC", "Mod. Base de Calculo ST", ItensModBaseICMSST(), 1, A::TabICMS, "cbxICMSModBaseSTB"),
      Taxa("ICMSST_ALIQ", "% Aliquota ST", A::TabICMS),
      Taxa("ICMSST_ALIQRED", "% Redução ST", A::TabICMS),
      Taxa("ICMSST_MVA", "% MVA ST", A::TabICMS),
      Codigo("SIMPLES_CSOSN", "CSOSN", ItensCSOSN(), 3, A::TabICMS, "cbxCSOSN"),
      Taxa("SIMPLES_ALIQCRED", "% Aliquota Crédito", A::TabICMS),
      Taxa("SIMPLES_VLICMSCRED", "VL. ICMS Crédito", A::TabICMS),
      Taxa("SIMPLES_ICMS_RET", "ICMS Retido", A::TabICMS),
      Codigo("PIS_CST", "CST Saída", ItensCSTPISCOFINS(), 2, A::TabPIS, "cbxPISCSTSaida"),
      Taxa("PIS_ALIQ", "% Aliquota", A::TabPIS),
      Taxa("PISST_ALIQ", "% Aliquota ST", A::TabPIS),
      Taxa("PISST_VALIQPROD", "Valor Aliquota ST", A::TabPIS),
      Codigo("PIS_CST_E", "CST Entrada", ItensCSTPISCOFINS(), 2, A::TabPIS, "cbxPISCSTEntrada"),
      Taxa("PIS_ALIQ_E", "% Aliquota (Entrada)", A::TabPIS),
      Taxa("PISST_ALIQ_E", "% Aliquota ST (Entrada)", A::TabPIS),
      Taxa("PISST_VALIQPROD_E", "Valor Aliquota ST (Entrada)", A::TabPIS),
      Codigo("COFINS_CST", "CST Saída", ItensCSTPISCOFINS(), 2, A::TabCOFINS, "cbxCOFINSCSTSaida"),
      Taxa("COFINS_ALIQ", "% Aliquota", A::TabCOFINS),
      Taxa("COFINSST_ALIQ", "% Aliquota ST", A::TabCOFINS),
      Taxa("COFINSST_ALIQPROD", "Valor Aliquota ST", A::TabCOFINS),
      Codigo("COFINS_CST_E", "CST Entrada", ItensCSTPISCOFINS(), 2, A::TabCOFINS, "cbxCOFINSCSTEntrada"),
      Taxa("COFINS_ALIQ_E", "% Aliquota (Entrada)", A::TabCOFINS),
      Taxa("COFINSST_ALIQ_E", "% Aliquota ST (Entrada)", A::TabCOFINS),
      Taxa("COFINSST_ALIQPROD_E", "Valor Aliquota ST (Entrada)", A::TabCOFINS),
      Codigo("IPI_CST", "CST", ItensCSTIPI(), 2, A::TabIPI, "cbxIPICST"),
      Taxa("IPI_ALIQ", "% Aliquota", A::TabIPI),
      Texto("IPI_CLENQ", "Class. Enquadra.", A::TabIPI, "EditClasseEnquadIPI"),
      Texto("IPI_CNPJPROD", "CNPJ Produtor", A::TabIPI, "EditCNPJProdutor"),
      Texto("IPI_CODSELO", "Cód. Selo do Cont.", A::TabIPI, "EditCodSelo"),
      Texto("IPI_CODENQ", "Cód. Enquadra.", A::TabIPI, "EditCodEnquadIPI"),
  };
  // The IPI conditions are lambdas, so the company is read again at each check instead of once
  // when the screen is built. They hold cad by reference, so the module has to outlive this
  // definition.
  d.Checagens = {{"DESCRICAO", "Favor Preencher a Descrição"},
                 {"ICMS_ORIG", "Favor Preencher a Origem no ICMS"},
                 {"ICMS_CST", "Favor Preencher o CST no ICMS"},
                 {"IPI_CST", "Favor Preencher o CST no IPI", false, [&cad] { return ExigeIPI(cad); }},
                 {"IPI_CODENQ", "Favor Preencher o Código de Enquadramento no IPI", false,
                  [&cad] { return ExigeIPI(cad); }},
                 {"PIS_CST", "Favor Preencher o CST no PIS"},
                 {"COFINS_CST", "Favor Preencher o CST no COFINS"}};
  d.ErroInserir = "Erro ao Inserir Classificação ";
  d.ErroEditar = "Erro ao Editar Classificação ";
  return d;
}

}  // namespace

// The definition is built from the parameter cad because the member cad_ is not yet set while the
// base is being constructed.
TFormCadClassFiscalNew::TFormCadClassFiscalNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent)
    : TFormCadRegistro(dm, DefinicaoClassificacao(cad), parent), cad_(cad) {
  setObjectName("FormCadClassFiscalNew");
  QComboBox* cst = Lista("ICMS_CST");
  // Qt emits this signal for changes made by code as well as by the user, so filling the list from
  // a record can also reach the handler.
  connect(cst, &QComboBox::currentIndexChanged, this, [this] { cbxICMSCSTExit(); });
}

// No CST chosen, or a CST for which SituacaoICMSDoCST gives no letter, leaves vICMS_STB as it was.
void TFormCadClassFiscalNew::cbxICMSCSTExit() {
  const rtl::Variant cst = Valor("ICMS_CST");
  if (cst.IsNull()) return;
  if (auto letra = SituacaoICMSDoCST(cst.AsString())) vICMS_STB = *letra;
}

void TFormCadClassFiscalNew::PrepararInclusao() {
  // A new record starts without the letters of the one loaded before.
  vICMS_STB.clear();
  vICMS_IPPT.clear();
  vICMS_IAT.clear();
}

// The base goes first: filling the CST list may derive a letter, and the stored one read
// afterwards has to win.
void TFormCadClassFiscalNew::CarregaCampos() {
  TFormCadRegistro::CarregaCampos();
  vICMS_STB = SQLPesquisa.FieldByName("ICMS_STB").AsString();
  vICMS_IPPT = SQLPesquisa.FieldByName("ICMS_IPPT").AsString();
  vICMS_IAT = SQLPesquisa.FieldByName("ICMS_IAT").AsString();
}

// Regime 3 is the one that needs no CSOSN. A missing company row, a null regime or another number
// counts as not normal: with REGIME 1 and nothing selected (index -1) the ICMS page is shown, the
// list gets the focus and the save is refused.
bool TFormCadClassFiscalNew::ChecagemExtra() {
  const db::TField& regime = cad_.Contribuinte.FieldByName("REGIME");
  const bool normal = !cad_.Contribuinte.IsEmpty() && !regime.IsNull() && regime.AsInteger() == 3;
  if (!normal && Lista("SIMPLES_CSOSN")->currentIndex() < 0) {
    Aviso("Favor Preencher o CSOSN");
    MostrarAba(TabICMS);
    Lista("SIMPLES_CSOSN")->setFocus();
    return false;
  }
  return true;
}

TColunasValores TFormCadClassFiscalNew::ValoresDerivados() {
  // The letter follows the CST chosen at save time too, not only when the
  // list loses the focus.
  cbxICMSCSTExit();
  // An empty letter goes to the table as null, not as an empty text.
  return {{"ICMS_STB", vICMS_STB.empty() ? rtl::Variant() : rtl::Variant(vICMS_STB)},
          {"ICMS_IPPT", "T"},
          {"ICMS_IAT", "T"}};
}

db::TQuery& TFormCadClassFiscalNew::ComandoInserir() { return cad_.qryClassificacaoI; }
db::TQuery& TFormCadClassFiscalNew::ComandoEditar() { return cad_.qryClassificacaoE; }

}  // namespace registrations
