/*
 * Brings the fiscal printer up and mirrors its identity and payment forms into the ECF table and
 * forma_pag. IniciarECF drives the sequence: configure or search, activate, record model and port,
 * create the row, load the forms. The order matters, because the forms update a row that must
 * already exist and the cash index is read back only after they are stored. The serial number ties
 * these steps together, and an exception at any of them becomes an inactive result with a message.
 */
#include "sales/InicioECF.h"

#include <exception>

#include "core/dm.h"
#include "platform/db/ClientDataSet.h"
#include "platform/devices/FiscECF.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Strings.h"

namespace sales {

namespace {

// The ECF column a payment form's index goes to; nullptr for none. The
// column names are this fixed list only.
const char* ColunaDaForma(const std::string& descricao) {
  const std::string d = rtl::UpperCase(rtl::Trim(descricao));
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. With trimming and upper-casing, " Cartao Credito" still gives IND_CARTAO.
  const auto comeca = [&d](const char* prefixo) { return d.rfind(prefixo, 0) == 0; };
  if (comeca("DINHEI")) return "IND_DIN";
  if (comeca("CHE")) return "IND_CHEQUE";
  if (comeca("CART")) return "IND_CARTAO";
  if (comeca("VALE") || comeca("CORRENTIST") || d == "VENDA A PRAZO") return "IND_VALE";
  if (comeca("NOTA")) return "IND_PRAZO";
  return nullptr;
}

// Inserts only when the serial has no row yet. An existing row is left alone, so the printer and
// store numbers from its creation are not refreshed here.
void GravarLinhaECF(core::Tdm& dm, devices::TFiscECF& ecf, const std::string& serial) {
  db::TConnection& c = dm.Conexao;
  if (c.ExecScalar("SELECT COUNT(*) FROM ECF WHERE SERIAL = :S", {{"S", serial}}).AsInteger() > 0) return;
  c.ExecSQL("INSERT INTO ECF (SERIAL, DATA_SB, VERSAO_SB, MARCA, MODELO, TIPO, ECF_CAIXA, ECF_LOJA) VALUES (:S, :D, "
            "'01.00.01', :M, :MOD, 'ECF-IF', :CX, :LJ)",
            {{"S", serial},
             {"D", ecf.DataHoraSB()},
             {"M", MarcaPorModelo(ecf.Modelo())},
             {"MOD", std::to_string(ecf.Modelo())},
             {"CX", ecf.NumECF()},
             {"LJ", ecf.NumLoja()}});
}

}  // namespace

std::string MarcaPorModelo(int modelo) {
  static const char* const kMarcas[] = {"Bematech", "Sweda",  "Daruma", "Schalter", "Mecaf",  "Yanco", "DataRegis",
                                        "Urano",    "ICash",  "Quattro", "FiscNET", "Epson",  "NCR",   "SwedaSTX",
                                        "EscECF"};
  // The list starts at model 2, hence the offset: 2 takes the first entry and 16 the fifteenth. A
  // new entry at the end needs the upper bound raised with it.
  return modelo >= 2 && modelo <= 16 ? kMarcas[modelo - 2] : std::string();
}

// Rows are matched by INDICE, so a repeated call refreshes forms instead of duplicating them. The
// data set is not emptied first, and an index the printer no longer reports stays in it.
void CarregarFormasPagamentoECF(core::Tdm& dm, devices::TFiscECF& ecf, const std::string& serial) {
  db::TClientDataSet& formas = dm.forma_pag;
  if (!formas.Active()) formas.CreateDataSet();
  for (const devices::TFormaPagamentoECF& f : ecf.FormasPagamento()) {
    if (rtl::Trim(f.Descricao).empty()) continue;
    if (formas.Locate("INDICE", {rtl::Variant(f.Indice)}))
      formas.Edit();
    else
      formas.Append();
    formas.FieldByName("INDICE").SetAsString(f.Indice);
    formas.FieldByName("DESCRICAO").SetAsString(f.Descricao);
    formas.FieldByName("VINCULADO").SetAsString(f.PermiteVinculado ? "S" : "N");
    formas.Post();
    // Each named form enters forma_pag, but only one with a known column changes the ECF row. A
    // column name cannot be a bound parameter, so it is joined into the text; the update finds
    // nothing unless the row of this serial exists.
    if (const char* coluna = ColunaDaForma(f.Descricao))
      dm.Conexao.ExecSQL(std::string("UPDATE ECF SET ") + coluna + " = :I WHERE SERIAL = :S",
                         {{"I", f.Indice}, {"S", serial}});
  }
}

TInicioECF IniciarECF(core::Tdm& dm, devices::TFiscECF& ecf, const std::string& arquivoIni) {
  TInicioECF inicio;
  try {
    rtl::TIniFile ini(arquivoIni);
    const int modelo = static_cast<int>(ini.ReadInteger("ECF", "MODELO", 0));
    // A missing or zero MODELO leads to the search. The model and port found are written to the
    // file below, so the next start takes the configured branch.
    if (modelo != 0) {
      ecf.Configurar(modelo, ini.ReadString("ECF", "PORTA", ""), static_cast<int>(ini.ReadInteger("ECF", "VELOCIDADE", 9600)));
      ecf.Ativar();
      if (ecf.ExigeLeituraX()) ecf.LeituraX();
    } else {
      // Leaves before anything is written, so Ativo stays false and the next start searches again.
      if (!ecf.AcharECF()) {
        inicio.Mensagem = "Nenhum ECF encontrado!";
        return inicio;
      }
      ecf.Ativar();
    }
    ini.WriteInteger("ECF", "MODELO", ecf.Modelo());
    ini.WriteString("ECF", "PORTA", ecf.Porta());
    const std::string serial = ecf.NumSerie();
    if (serial == "EMULADOR") ecf.DefinirPausaComandos(200);
    GravarLinhaECF(dm, ecf, serial);
    CarregarFormasPagamentoECF(dm, ecf, serial);
    // Read after the forms are loaded, so the station gets the cash index just stored.
    inicio.Estacao = {serial, ecf.NumECF(),
                      dm.Conexao.ExecScalar("SELECT IND_DIN FROM ECF WHERE SERIAL = :S", {{"S", serial}}).AsString()};
    // Set before the coupon check: an open coupon leaves the printer active and only adds a
    // message.
    inicio.Ativo = true;
    // A coupon of an earlier run is the operator's to settle, not ours to cancel.
    if (ecf.Estado() != devices::TEstadoECF::estLivre)
      inicio.Mensagem = "Há um cupom fiscal aberto na impressora. Conclua ou cancele o cupom antes de continuar.";
  } catch (const std::exception& e) {
    // Clears the whole result, because a late failure may come when Estacao and Ativo are already
    // set.
    inicio = {};
    inicio.Mensagem = std::string("Erro ao iniciar a impressora fiscal: ") + e.what();
  }
  return inicio;
}

}  // namespace sales
