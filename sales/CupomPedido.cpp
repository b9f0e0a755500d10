/*
 * Prints the coupon of an order on the fiscal printer and then writes the coupon's data back to
 * the order. EmitirCupomPedido reads the head for the buyer, opens the coupon, sends the live
 * items, adjusts the subtotal, pays and closes, in that order, and the final UPDATE runs once the
 * coupon is closed. AliquotaECF and MarcaECF translate the item's tax data and the printer's
 * serial for it.
 */
#include "sales/CupomPedido.h"

#include "core/dm.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/devices/FiscECF.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "sales/dmpedido.h"

namespace sales {

std::string AliquotaECF(const std::string& stb, double aliquota) {
  // Without a rate, a code other than "F" or "N", even an empty one, ends as "II".
  if (aliquota <= 0) return stb == "F" ? "FF" : stb == "N" ? "NN" : "II";
  return rtl::FloatToStr(aliquota) + (stb == "S" ? "S" : "");
}

std::string MarcaECF(const std::string& serial) {
  const std::string inicio = serial.substr(0, 2);
  if (inicio == "BE") return "Bematech";
  if (inicio == "DR") return "Daruma";
  if (inicio == "EP") return "Epson";
  if (inicio == "EL") return "Elgin";
  return "Outros";
}

void EmitirCupomPedido(Tdmpedido& pedido, devices::TFiscECF& ecf, const TEcfEstacao& estacao, std::int64_t id,
                       const std::string& tipoPedido) {
  core::Tdm& dm = pedido.Dm();
  db::TQuery cabecalho(dm.RESTDataBase);
  cabecalho.SetSQL("SELECT CPF_CNPJ, NOME, ENDERECO FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = :TIPO");
  cabecalho.ParamByName("ID").SetAsInteger(id);
  cabecalho.ParamByName("TIPO").SetAsString(tipoPedido);
  cabecalho.Open();
  if (ecf.Estado() == devices::TEstadoECF::estLivre) {
    const std::string documento = rtl::Trim(cabecalho.FieldByName("CPF_CNPJ").AsString());
    // The buyer's name and address are sent only together with a document; without one the coupon
    // is opened with blanks.
    if (documento.empty())
      ecf.AbreCupom("", "", "");
    else
      ecf.AbreCupom(documento, cabecalho.FieldByName("NOME").AsString(), cabecalho.FieldByName("ENDERECO").AsString());
  }

  db::TQuery itens(dm.RESTDataBase);
  itens.SetSQL(
      "SELECT * FROM QX_PEDIDO_ITEM WHERE ID = :ID AND TIPO_PEDIDO = :TIPO AND COALESCE(CANCELADO, 'N') <> 'S' "
      "ORDER BY ITEM");
  itens.ParamByName("ID").SetAsInteger(id);
  itens.ParamByName("TIPO").SetAsString(tipoPedido);
  itens.Open();
  rtl::Currency desconto, acrescimo;
  for (itens.First(); !itens.Eof(); itens.Next()) {
    const auto moeda = [&itens](const char* campo) { return itens.FieldByName(campo).AsCurrency(); };
    std::string descricao = itens.FieldByName("DESCRICAO").AsString();
    const std::string adicional = rtl::Trim(itens.FieldByName("DESCRICAO_ADIC").AsString());
    if (!adicional.empty()) descricao += " " + adicional;
    ecf.VendeItem(std::to_string(itens.FieldByName("ID_PRODUTO").AsInteger()), descricao,
                  AliquotaECF(itens.FieldByName("STB").AsString(), itens.FieldByName("ALIQUOTA").AsFloat()),
                  itens.FieldByName("QTD").AsFloat(), moeda("VALOR").ToDouble(), 0, itens.FieldByName("UN").AsString(),
                  "$", "", -1);
    const rtl::Currency d = moeda("DESCONTO") + moeda("DESCONTO_RAT");
    const rtl::Currency a = moeda("ACRESCIMO") + moeda("ACRESCIMO_RAT");
    if (d > rtl::Currency())
      desconto += d;
    else if (a > rtl::Currency())
      acrescimo += a;
  }
  // One signed adjustment covers the order: surcharges of 5 and discounts of 12 give -7.
  ecf.SubtotalizaCupom((acrescimo - desconto).ToDouble());
  // Subtotal() is asked after the adjustment, so that the payment covers the adjusted amount.
  ecf.EfetuaPagamento(estacao.IndDin, ecf.Subtotal());
  ecf.FechaCupom("PEDIDO: " + rtl::FormatFloat("0000000000", static_cast<double>(id)));

  // The results of the two conversions are not tested, so a number that cannot be read does not
  // stop the record of a coupon already printed.
  long long coo = 0, ccf = 0;
  rtl::TryStrToInt(ecf.NumCupom(), coo);
  rtl::TryStrToInt(ecf.NumCCF(), ccf);
  // Called before sqlDataHojedata() is read for DATA_CUPOM; the hour comes from the printer
  // instead.
  dm.LerDataHoje();
  dm.RESTDataBase.StatementConnection().ExecSQL(
      "UPDATE QX_PEDIDO SET COO_CUPOM = :COO, SERIAL_CUPOM = :SERIAL, DATA_CUPOM = :DATA, HORA_CUPOM = :HORA, "
      "CCF_CUPOM = :CCF, ECF_CUPOM = :ECF, MARCA_CUPOM = :MARCA, MODELO_CUPOM = :MODELO "
      "WHERE ID = :ID AND TIPO_PEDIDO = :TIPO",
      {{"COO", coo},
       {"SERIAL", estacao.Serial},
       {"DATA", dm.sqlDataHojedata().AsDateTime()},
       {"HORA", ecf.DataHora()},
       {"CCF", ccf},
       {"ECF", estacao.EcfCaixa},
       {"MARCA", MarcaECF(estacao.Serial)},
       {"MODELO", ecf.ModeloStr()},
       {"ID", id},
       {"TIPO", tipoPedido}});
}

}  // namespace sales
