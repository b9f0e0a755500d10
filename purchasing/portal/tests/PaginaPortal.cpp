// The values of one note as the portal's complete view shows them.
#include "purchasing/portal/tests/PaginaPortal.h"

#include "nfe/model/ChaveAcesso.h"

namespace portal_teste {

// The values of one note as the page shows them, line by line.
std::string Chave() {
  // Built by the program's own function, so the check digit is right without being written here.
  // The arguments must stay in step with Pagina and with the converter test's expected values: 41,
  // number 1234, November 2025 and the issuer's CNPJ. The model 55 and the code 12345678 have no
  // line of their own on the page, so the XML can take them only from this key.
  return nfe::MontarChaveAcesso(41, 1, 1234, 1, 12345678, 55, rtl::TDateTime::EncodeDate(2025, 11, 15),
                                "12345678000195");
}

// Gives the page as text lines, in UTF-8, with each label joined directly to its value, as "UFPR"
// for UF and PR. Labels such as CNPJ, UF and the address ones come back under several headings, so
// a value is known only by its section, and moving a line to another section changes its meaning.
// Some literals are split because a hex escape swallows following hex digits: "\xAD" "da" must not
// be joined.
std::vector<std::string> Pagina(bool comObservacoes) {
  // Most amounts agree with each other: the items' 5.500,00 and 250,00 make 5.750,00, 18% of
  // 225,00 is 40,50, and 1.234,56 less 4,56 leaves 1.230,00, paid in two parts of 615,00. The
  // note's total of 1.234,56 is not the sum of its products, so a total computed from the items
  // would not pass for the one read from the page. Change a value here together with the converter
  // test's table.
  std::vector<std::string> l = {
      "Consulta Completa",
      "Chave de acesso" + Chave(),
      "N\xC3\xBAmero1234",
      "Vers\xC3\xA3oXML4.00",
      "Dados da NF-e",
      "Data de emiss\xC3\xA3o15/11/2025 10:30:00-03:00",
      "Valor Total da Nota Fiscal1.234,56",
      "Emitente",
      "CNPJ12.345.678/0001-95",
      "Nome / Raz\xC3\xA3o SocialDISTRIBUIDORA ALFA LTDA",
      "Inscri\xC3\xA7\xC3\xA3o Estadual90.123.456-78",
      "UFPR",
      "Destinat\xC3\xA1rio",
      "CNPJ98.765.432/0001-10",
      "Nome / Raz\xC3\xA3o SocialPOSTO TRUMO LTDA",
      "Inscri\xC3\xA7\xC3\xA3o Estadual1234567890",
      "UFPR",
      "Emiss\xC3\xA3o",
      "Processo0 - com aplicativo do Contribuinte",
      "Vers\xC3\xA3o do ProcessoAPP 3.2",
      "Tipo de Emiss\xC3\xA3o1 - Normal",
      "Finalidade1 - Normal",
      "Natureza da Opera\xC3\xA7\xC3\xA3oVENDA DE MERCADORIA",
      "Tipo da Opera\xC3\xA7\xC3\xA3o1 - Sa\xC3\xAD" "da",
      "Forma de Pagamento1 - A prazo",
      "Digest Value da NF-eAbCdEf123456=",
      "Protocolo",
      "Data / Hora",
      "Data / Hora AN",
      "Autoriza\xC3\xA7\xC3\xA3o de Uso (C\xC3\xB3" "d.: 110100) ",
      "141250000123456",
      "15/11/2025 \xC3\xA0s 10:31:02",
      "Dados do Emitente",
      "Nome / Raz\xC3\xA3o SocialDISTRIBUIDORA ALFA LTDA",
      "Nome FantasiaALFA",
      "CNPJ12.345.678/0001-95",
      "Endere\xC3\xA7oRUA DAS FLORES, 100 FUNDOS BLOCO",
      "Bairro / DistritoCENTRO",
      "CEP80010-000",
      "Munic\xC3\xADpio4106902 - CURITIBA",
      "Telefone(41) 3333-4444",
      "UFPR",
      "Pa\xC3\xADs1058 - BRASIL",
      "Inscri\xC3\xA7\xC3\xA3o Estadual90.123.456-78",
      "Munic\xC3\xADpio da Ocorr\xC3\xAAncia do Fato Gerador do ICMS4106902",
      "Dados do destinat\xC3\xA1rio",
      "Nome / Raz\xC3\xA3o SocialPOSTO TRUMO LTDA",
      "CNPJ/CPF98.765.432/0001-10",
      "Endere\xC3\xA7oAV BRASIL SEM NUMERO",
      "Bairro / DistritoBATEL",
      "CEP80420-000",
      "Munic\xC3\xADpio4106902 - CURITIBA",
      "Telefone4199998888",
      "UFPR",
      "Pa\xC3\xADs1058 - BRASIL",
      "Inscri\xC3\xA7\xC3\xA3o estadual1234567890",
      "Dados dos Produtos e Servi\xC3\xA7os",
      "Num.", "Descri\xC3\xA7\xC3\xA3o", "Qtd.", "Unidade Comercial", "Valor(R$)",
      "1", "GASOLINA COMUM", "1.000,0000", "LT", "5.500,00",
      "C\xC3\xB3" "digo do Produto101",
      "C\xC3\xB3" "digo NCM27101259",
      "CFOP1652",
      "Valor Total do Frete15,00",
      "C\xC3\xB3" "digo EAN ComercialSEM GTIN",
      "Quantidade Comercial1.000,0000",
      "C\xC3\xB3" "digo EAN Tribut\xC3\xA1velSEM GTIN",
      "Unidade Tribut\xC3\xA1velLT",
      "Quantidade Tribut\xC3\xA1vel1.000,0000",
      "Valor unit\xC3\xA1rio de comercializa\xC3\xA7\xC3\xA3o5,5000",
      "Valor unit\xC3\xA1rio de tributa\xC3\xA7\xC3\xA3o5,5000",
      "Valor do Desconto10,00",
      "Outras despesas acess\xC3\xB3rias2,00",
      "Origem da Mercadoria0 - Nacional",
      "Tributa\xC3\xA7\xC3\xA3o do ICMS60 - Cobrado anteriormente por substitui\xC3\xA7\xC3\xA3o",
      "2", "OLEO MOTOR 1L", "10,0000", "UN", "250,00",
      "C\xC3\xB3" "digo do Produto202",
      "C\xC3\xB3" "digo NCM27101932",
      "CFOP1403",
      "Quantidade Comercial10,0000",
      "ICMS Normal e ST",
      "IMPOSTO SOBRE PRODUTOS INDUSTRIALIZADOS ",
      "PIS",
      "Origem da Mercadoria2 - Estrangeira",
      "Tributa\xC3\xA7\xC3\xA3o do ICMS70 - Com redu\xC3\xA7\xC3\xA3o",
      "Modalidade Defini\xC3\xA7\xC3\xA3o da BC ICMS NORMAL",
      "Percentual Redu\xC3\xA7\xC3\xA3o de BC do ICMS Normal10,00",
      "Base de C\xC3\xA1lculo225,00",
      "Al\xC3\xADquota18,00",
      "Valor40,50",
      "Percentual da Margen de Valor Adicionado do ICMS ST30,00",
      "Percentual da Redu\xC3\xA7\xC3\xA3o de BC do ICMS ST5,00",
      "Valor da BC do ICMS ST300,00",
      "Al\xC3\xADquota do Imposto do ICMS ST18,00",
      "Valor do ICMS ST13,50",
      "IMPOSTO SOBRE PRODUTOS INDUSTRIALIZADOS",
      "C\xC3\xB3" "digo de Enquadramento999",
      "Base de C\xC3\xA1lculo250,00",
      "Al\xC3\xADquota5,00",
      "Valor IPI12,50",
      "CST50 - Sa\xC3\xAD" "da tributada",
      "Totais",
      "Base de C\xC3\xA1lculo ICMS225,00",
      "Valor do ICMS40,50",
      "Base de C\xC3\xA1lculo ICMS ST300,00",
      "Valor ICMS Substitui\xC3\xA7\xC3\xA3o13,50",
      "Valor Total dos Produtos5.750,00",
      "Valor do Frete15,00",
      "Valor do Seguro1,00",
      "Outras Despesas Acess\xC3\xB3rias2,00",
      "Valor Total do IPI12,50",
      "Valor Total dos Descontos10,00",
      "Valor do II0,00",
      "Valor do PIS3,25",
      "Valor da COFINS15,00",
      "Dados do Transporte",
      "Modalidade do Frete0 - Por conta do emitente",
      "CNPJ11.222.333/0001-44",
      "Raz\xC3\xA3o Social / NomeTRANSPORTES BETA",
      "Inscri\xC3\xA7\xC3\xA3o Estadual1122334455",
      "Endere\xC3\xA7o CompletoROD BR 277 KM 10",
      "Munic\xC3\xADpioCURITIBA",
      "UFPR",
      "PlacaABC1D23",
      "VOLUMES",
      "3",  // a stray number line: no item
      "Quantidade4",
      "Esp\xC3\xA9" "cieGRANEL",
      "MarcaBETA",
      "Numera\xC3\xA7\xC3\xA3o001",
      "Peso L\xC3\xADquido750,000",
      "Peso Bruto760,000",
      "Dados de Cobran\xC3\xA7" "a",
      "N\xC3\xBAmero1234",
      "Valor Original1.234,56",
      "Valor Desconto4,56",
      "Valor L\xC3\xADquido1.230,00",
      "DUPLICATAS",
      "N\xC3\xBAmero", "Vencimento", "Valor ",
      "001", "15/12/2025", "615,00",
      "002", "15/01/2026", "615,00",
      "Informa\xC3\xA7\xC3\xB5" "es Adicionais",
      "INFORMA\xC3\x87\xC3\x95" "ES COMPLEMENTARES DE INTERESSE DO FISCO ",
      "PIS E COFINS MONOFASICOS",
      "INFORMA\xC3\x87\xC3\x95" "ES COMPLEMENTARES DE INTERESSE DO CONTRIBUINTE ",
      "PEDIDO 778",
  };
  // The section has a heading and two column titles, then alternating names and texts: PLACA with
  // ABC1D23, MOTORISTA with JOAO. The names and texts must stay in pairs.
  if (comObservacoes) {
    for (const char* linha : {"OBSERVA\xC3\x87\xC3\x95" "ES DO CONTRIBUINTE ", "Campo", "Texto ", "PLACA",
                              "ABC1D23", "MOTORISTA", "JOAO"})
      l.push_back(linha);
    // One more heading closes the section, so the last pair is not the end of the page.
    l.push_back("Dados de Nota Fiscal Avulsa");
  }
  return l;
}

// Makes the plain text the converter takes, with a CRLF after each line, the last included. An
// empty list gives an empty string.
std::string Juntar(const std::vector<std::string>& linhas) {
  std::string texto;
  for (const std::string& l : linhas) texto += l + "\r\n";
  return texto;
}

// Wraps the lines in a page for the whole path from the portal to the XML. The script block puts a
// "function" line and a lone "}" before the content, which the text cleaning has to drop.
std::string Html(const std::vector<std::string>& linhas) {
  std::string html = "<html><head><script type=\"text/javascript\">\r\nfunction abrir() {\r\n"
                     "  document.forms[0].submit();\r\n}\r\n</script></head><body>\r\n<table>\r\n";
  // Without tags and "&nbsp;" a row such as UFPR is again the bare line that Juntar would write.
  // Lines are inserted without escaping, so they must not contain "<", which could be taken for
  // the start of a tag.
  for (const std::string& l : linhas) {
    // Label and value sit in adjacent cells of one line; blank lines and
    // non-breaking spaces come between them.
    html += "<tr><td class=\"txt\">&nbsp;" + l + "</td></tr>\r\n   \r\n";
  }
  return html + "</table></body></html>\r\n";
}

}  // namespace portal_teste
