/*
 * Builds the in-memory instalment list in three steps: column definitions, creation of the empty
 * dataset, then display settings. The order matters because the formats, labels and visibility are
 * set on fields, which are there to be found only after CreateDataSet has run.
 */
#include "finance/receivables/Duplicatas.h"

#include "platform/db/ClientDataSet.h"

namespace finance {

void CriarDuplicatas(db::TClientDataSet& lista) {
  using db::TFieldType;
  // Closing and clearing first lets the same list be prepared again for another split without
  // defining its columns twice.
  lista.Close();
  lista.FieldDefs().Clear();
  lista.FieldDefs().Add("CNUMERO", TFieldType::String, 60);
  lista.FieldDefs().Add("DVENCIMENTO", TFieldType::Date);
  lista.FieldDefs().Add("NVALOR", TFieldType::Currency);
  lista.FieldDefs().Add("TBANCO", TFieldType::Integer);
  lista.FieldDefs().Add("IMPRESSAO", TFieldType::String, 1);
  lista.FieldDefs().Add("CONTA", TFieldType::String, 20);
  lista.FieldDefs().Add("FK_CLIENTE", TFieldType::Integer);
  lista.FieldDefs().Add("ID_FORNECEDOR", TFieldType::Integer);
  lista.FieldDefs().Add("NOME", TFieldType::String, 100);
  lista.FieldDefs().Add("COD_DESPESA", TFieldType::Integer);
  lista.FieldDefs().Add("GRUPO", TFieldType::String, 50);
  lista.FieldDefs().Add("TIPO", TFieldType::String, 50);
  lista.FieldDefs().Add("ID_CONTA", TFieldType::Integer);
  lista.FieldDefs().Add("DATA_PAG", TFieldType::DateTime);
  lista.FieldDefs().Add("COD_TIPO", TFieldType::Integer);
  lista.FieldDefs().Add("GERA_BOLETO", TFieldType::String, 1);
  lista.CreateDataSet();
  lista.FieldByName("DVENCIMENTO").DisplayFormat = "dd/mm/yyyy";
  lista.FieldByName("NVALOR").DisplayFormat = "###,###,##0.00";
  // A grid over the list shows the instalment's number, due date, value,
  // account and boleto flag; the other columns are for the caller.
  for (int c = 0; c < lista.FieldCount(); ++c) lista.Fields(c).Visible = false;
  // One pair has to spell out its type so that the element type can be deduced; bare braces alone
  // would not compile. A column named here must also be defined above.
  for (const auto& [coluna, titulo] : {std::pair{"CNUMERO", "Número"}, {"DVENCIMENTO", "Vencimento"},
                                       {"NVALOR", "Valor"}, {"CONTA", "Conta"}, {"GERA_BOLETO", "Gera Boleto"}}) {
    db::TField& campo = lista.FieldByName(coluna);
    campo.DisplayLabel = titulo;
    campo.Visible = true;
  }
}

}  // namespace finance
