/*
 * Prints consumer receipts, event receipts, number invalidations and free reports by filling the
 * printer's Buffer with tagged text and then calling Imprimir. The print methods check printer and
 * copy count, clear the buffer, append the sections in paper order and send the result. For the
 * fiscal printouts a TCupom does the appending: it takes layout switches from the report object,
 * widths from the printer and data from the note. If one of its sections throws, the buffer is
 * emptied and the exception goes on to the caller. Printers with enough columns and page mode can
 * get two blocks side by side.
 */
#include "danfe/escpos/FiscNFeDANFeESCPOS.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "danfe/base/Formatos.h"
#include "nfe/model/ChaveAcesso.h"
#include "platform/devices/FiscPosPrinter.h"
#include "platform/rtl/Strings.h"

namespace danfe {

namespace {

const char* const kCRLF = "\r\n";

// Splits at line feeds and drops a carriage return before each. The test i <= size keeps a last
// empty line: an empty text gives one empty entry, and a text ending in a line feed gives one
// entry more than its visible lines.
std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> r;
  std::size_t i = 0;
  while (i <= texto.size()) {
    const std::size_t j = texto.find('\n', i);
    std::string linha = texto.substr(i, j == std::string::npos ? std::string::npos : j - i);
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    r.push_back(linha);
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return r;
}

std::string JuntarLinhas(const std::vector<std::string>& linhas) { return rtl::Join(linhas, kCRLF); }

// Called before the buffer is filled, so a count of 0 or less stops the print with a message and
// never reaches Imprimir.
void ExigirCopias(int copias) {
  if (copias < 1)
    throw std::runtime_error("Número de cópias inválido: " + std::to_string(copias) + " (deve ser ao menos 1)");
}

}  // namespace

// One receipt being built: the printer, the note and the sections of the
// receipt, each returning the text of its buffer entries.
struct TFiscNFeDANFeESCPOS::TCupom {
  // The references must outlive the receipt, which holds because each TCupom is local to one print
  // method. The note is a pointer because ImprimirINUTILIZACAO may have none; in that case only
  // members that do not read n may be called, such as Cols, FontTag, Add and Rodape.
  TFiscNFeDANFeESCPOS& d;
  devices::TFiscPosPrinter& p;
  const nfe::TNFe* n;

  // Must agree with FontTag: condensed columns are counted exactly when the condensed tag is sent,
  // or lines would be laid out for the wrong font.
  int Cols() const { return d.SuportaCondensado ? p.ColunasFonteCondensada() : p.ColunasFonteNormal(); }
  std::string FontTag() const { return d.SuportaCondensado ? "<c>" : ""; }
  int Half() const { return Cols() / 2; }
  // Page mode needs three things at once: condensed print, at least 48 columns, and a printer that
  // does not list the mp tag as unsupported. If one is missing, the callers use the stacked
  // layout.
  bool SideBySide() const {
    const auto tags = p.TagsNaoSuportadas();
    return d.SuportaCondensado && p.Colunas > 47 && std::find(tags.begin(), tags.end(), "<mp>") == tags.end();
  }
  void Add(std::string linha) { p.Buffer.push_back(std::move(linha)); }

  // Throws where a null pointer would otherwise be followed. It is asked for only when the note
  // lacks its own consultation URL or QR text, so a note passed in with both prints without a
  // component.
  TComponenteNFe& Componente() const {
    if (!d.FiscNFe()) throw std::runtime_error("Componente FiscNFe não atribuído");
    return *d.FiscNFe();
  }

  std::string TextoLogo() const {
    return p.ValidaLogoBmp(d.Logo) ? "<bmp>" + d.Logo + "</bmp>" : "</lf></logo>";
  }

  void Cabecalho() {
    const nfe::TEmit& e = n->Emit;
    const nfe::TenderEmit& a = e.enderEmit;
    const std::string ft = FontTag();
    // The stacked form wraps at the full width and returns early, so the page mode code below runs
    // only for a side logo.
    if (!SideBySide() || !d.ImprimeLogoLateral) {
      Add("</zera></ce>" + TextoLogo());
      if (d.ImprimeNomeFantasia && !rtl::Trim(e.xFant).empty()) Add("</ce>" + ft + "<n>" + e.xFant + "</n>");
      Add("</ce>" + ft + QuebrarLinhas("CNPJ: " + FormatarCNPJ14(e.CNPJCPF) + " <n>" + e.xNome + "</n>", Cols()));
      Add(ft + QuebrarLinhas(rtl::Trim(a.xLgr) + ", " + rtl::Trim(a.nro) + " " + rtl::Trim(a.xCpl) + " " +
                                 rtl::Trim(a.xBairro) + " " + rtl::Trim(a.xMun) + "-" + rtl::Trim(a.UF) + " " +
                                 FormatarCEPComHifen(a.CEP),
                             Cols()));
      if (a.fone.empty())
        Add("</ce></fn>" + ft + "I.E.: " + FormatarIE(e.IE, a.UF));
      else
        Add("</ce></fn>" + ft +
            QuebrarLinhas("Fone:<n>" + FormatarFoneComMascara(a.fone) + "</n> I.E.:" + FormatarIE(e.IE, a.UF), Cols()));
      return;
    }
    // The text is built before anything is added, because its line count sets the height of both
    // regions.
    std::string t = ft;
    if (d.ImprimeNomeFantasia && !rtl::Trim(e.xFant).empty()) t += QuebrarLinhas("<n>" + e.xFant + " </n>", Half());
    t += QuebrarLinhas("<n>" + e.xNome + "</n>" + " CNPJ:" + FormatarCNPJ14(e.CNPJCPF) + " IE:" + FormatarIE(e.IE, a.UF),
                       Half()) + kCRLF;
    std::string endereco = rtl::Trim(a.xLgr);
    // Empty parts are left out together with their separators, so a street without a number prints
    // no comma.
    if (!rtl::Trim(a.nro).empty()) endereco += ", " + rtl::Trim(a.nro);
    endereco += " ";
    if (!rtl::Trim(a.xCpl).empty()) endereco += rtl::Trim(a.xCpl) + " ";
    if (!rtl::Trim(a.xBairro).empty()) endereco += rtl::Trim(a.xBairro) + " ";
    endereco += rtl::Trim(a.xMun) + "-" + rtl::Trim(a.UF) + " ";
    if (!rtl::Trim(a.fone).empty()) endereco += "<n>" + FormatarFoneComMascara(rtl::Trim(a.fone)) + "</n>";
    t += QuebrarLinhas(rtl::Trim(endereco), Half());
    // The height is never below 250, and text that needs more raises it for the logo's region too.
    const int h = std::max(250, p.CalcularAlturaTexto(static_cast<int>(Linhas(t).size())));
    // The mp block opens here and closes in the last Add, with the logo in between, so the three
    // entries must stay in this order. The text region starts at 270, where the logo's region of
    // 270 ends.
    Add("</zera><mp>" + p.ConfigurarRegiaoModoPagina(0, 0, h, 270, 0));
    Add(TextoLogo());
    Add(p.ConfigurarRegiaoModoPagina(270, 0, h, 325, 0) + t + "</mp>");
  }

  // The homologation and contingency notices; `fill` none is the side-by-side form.
  std::string AvisoSituacao(std::optional<char> fill) const {
    // Two independent notices: one for the test environment, one for a note issued outside normal
    // emission that has no protocol yet. Once nProt is filled the second one disappears. With
    // neither, the joined text is empty, and Titulo and the stacked receipt then add no entry.
    std::vector<std::string> l;
    const std::string ft = FontTag();
    if (n->Ide.tpAmb == nfe::TdfTipoAmbiente::taHomologacao)
      l.push_back("</ce>" + ft + "<n>" +
                  QuebrarLinhas("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL", fill ? Cols() : Half()) + "</n>");
    if (n->Ide.tpEmis != nfe::TdfTipoEmissao::teNormal && rtl::Trim(n->ProcNFe.nProt).empty()) {
      const std::string titulo = "EMITIDA EM CONTINGÊNCIA";
      // The size of the title follows the paper: half the normal columns in the side block, normal
      // size below 46 columns, and expanded print with its own column count from 46 on.
      if (!fill)
        l.push_back("</ce></fn><n>" + QuebrarLinhas(titulo, p.ColunasFonteNormal() / 2) + "</n>");
      else if (p.ColunasFonteNormal() < 46)
        l.push_back("</ce></fn><n>" + QuebrarLinhas(titulo, p.ColunasFonteNormal()) + "</n>");
      else
        l.push_back("</ce></fn><e><n>" + QuebrarLinhas(titulo, p.ColunasFonteExpandida()) + "</n></e>");
      // The fill character stretches the pending line to the full width: '=' under the title, a
      // blank near the QR code.
      if (fill)
        l.push_back(ft + "<n>" + Centralizar(" Pendente de autorização ", Cols(), *fill) + "</n>");
      else
        l.push_back("</ce>" + ft + "<n>Pendente de autorização</n>");
    }
    return JuntarLinhas(l);
  }

  void Titulo() {
    Add("</ce>" + FontTag() + "<n>" +
        QuebrarLinhas("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica", Cols()) + "</n>");
    const std::string aviso = AvisoSituacao('=');
    if (!rtl::Trim(aviso).empty()) Add(aviso);
  }

  void Itens() {
    if (!d.ImprimeItens) return;
    const std::string ft = FontTag();
    const int cols = Cols();
    // The bars between the captions let DistribuirColunas share out the blanks, so the heading
    // fills the line at whatever width the printer has.
    Add("</ae>" + ft + DistribuirColunas("#|Código|Descrição|Qtde|Un|Valor unit.|Valor total", cols));
    for (int i = 0; i < n->Det.Count(); ++i) {
      const nfe::TDetCollectionItem& det = n->Det.Items(i);
      const nfe::TProd& prod = det.Prod;
      const std::string num = ZerosAEsquerda(prod.nItem, 3);
      const std::string codigo = d.ManterCodigo(prod.cEAN, prod.cProd);
      std::string desc = d.ManterXProd(*n, i);
      const std::string qtde = d.FormatarQuantidade(prod.qCom.ToDouble(), false);
      const std::string un = rtl::Trim(prod.uCom);
      const std::string preco = d.FormatarValorUnitario(prod.vUnCom);
      const std::string total = FormatarValorBR(prod.vProd);
      if (d.ImprimeEmUmaLinha()) {
        // The mark holds the place of the description until the rest of the line is known, since
        // the description gets the columns left over.
        const std::string marca = "[DesProd]";
        std::string linha = num + " " + codigo + " " + marca + " " + qtde + " " + un + " X " + preco + " " + total;
        std::string resto;
        // Only the first line of the description fits into the item line; what follows a line
        // break is placed below, starting at the description's column.
        const std::size_t quebra = desc.find(kCRLF);
        if (quebra != std::string::npos) {
          resto = desc.substr(quebra + 2);
          desc = desc.substr(0, quebra);
        }
        // The mark's own 9 characters are added back because they will be replaced: at 64 columns,
        // a line of 45 characters including the mark leaves 64 - 45 + 9 = 28 for the description.
        // A negative result counts as 0 in CompletarDireita.
        const int largura = cols - static_cast<int>(rtl::Utf8Length(linha)) + static_cast<int>(marca.size());
        const std::size_t pos = linha.find(marca);
        // Counted in characters and not bytes, or an accented letter before the mark would push
        // the indent too far right.
        const std::size_t coluna = rtl::Utf8Length(linha.substr(0, pos));
        linha.replace(pos, marca.size(), CompletarDireita(desc, largura));
        if (!resto.empty()) linha += kCRLF + std::string(coluna, ' ') + resto;
        Add("</ae>" + ft + linha);
      } else {
        Add("</ae>" + ft + num + " " + codigo + " " + desc);
        // From 48 columns on, the fields before the bar have fixed widths, 15 + 1 + 6 + 3 + 13 =
        // 38 characters, so they line up from item to item. Narrower paper spreads the three
        // fields instead.
        const std::string linha = cols < 48 ? qtde + "|" + un + " X " + preco + "|" + total
                                            : CompletarDireita(qtde, 15) + " " + CompletarDireita(un, 6) + " X " +
                                                  CompletarDireita(preco, 13) + "|" + total;
        Add("</ae>" + ft + DistribuirColunas(linha, cols));
      }
      if (d.ImprimeDescAcrescItem) {
        // Insurance and other charges are shown as one surcharge, while freight keeps a line of
        // its own.
        const rtl::Currency acrescimo = prod.vSeg + prod.vOutro;
        const std::string liquido = FormatarValorBR(d.CalcularValorLiquidoItem(*n, i));
        const double desconto = d.CalcularValorDescontoItem(*n, i);
        auto linhaAjuste = [&](const std::string& texto) { Add("</ae>" + ft + DistribuirColunas(texto, cols)); };
        // The net value goes on the last adjustment line that prints. With a discount of 2,00,
        // freight of 5,00 and no surcharge, the discount line stands without it and the freight
        // line carries it.
        if (desconto > 0)
          linhaAjuste("Desconto " + CompletarEsquerda(FormatarValorBR(desconto, "-,0.00"), 15) +
                      ((acrescimo + prod.vFrete).Scaled() <= 0 ? "|" + liquido : ""));
        if (prod.vFrete.Scaled() > 0)
          linhaAjuste("Frete " + CompletarEsquerda(FormatarValorBR(prod.vFrete, "+,0.00"), 15) +
                      (acrescimo.Scaled() <= 0 ? "|" + liquido : ""));
        if (acrescimo.Scaled() > 0)
          linhaAjuste("Acréscimo " + CompletarEsquerda(FormatarValorBR(acrescimo, "+,0.00"), 15) + "|" + liquido);
      }
      if (d.ExibeInforAdicProduto == TinfAdcProd::infSeparadamente && !rtl::Trim(det.infAdProd).empty())
        Add(ft + det.infAdProd);
    }
  }

  void Totais() {
    const nfe::TICMSTot& t = n->Total.ICMSTot;
    const std::string ft = FontTag();
    const int cols = Cols();
    // From 46 columns on, the main amount is printed inside the e tag, where the layout counts two
    // columns per character: at 64 columns its text is spread over 32.
    const bool largo = cols >= 46;
    const std::string eOn = largo ? "<e>" : "", eOff = largo ? "</e>" : "";
    const int divisor = largo ? 2 : 1;
    const std::string sufixo = d.ImprimeDescAcrescItem ? " total" : "";
    // Decides which amount is emphasised. Without adjustments the gross total is the enlarged
    // line; with them it prints plain, the adjustments follow, and vNF closes the block enlarged.
    const bool ajustado = t.vDesc.Scaled() > 0 || (t.vOutro + t.vFrete + t.vSeg).Scaled() > 0;
    Add(ft + DistribuirColunas("Qtde. total de itens|" + ZerosAEsquerda(n->Det.Count(), 3), cols));
    // Goods and services are added up, so a note with both shows a single gross total.
    const std::string bruto = FormatarValorBR(t.vProd + n->Total.ISSQNtot.vServ);
    if (ajustado)
      Add(ft + DistribuirColunas("Valor total R$|" + bruto, cols));
    else
      Add("</ae>" + ft + eOn + DistribuirColunas("Valor total R$|" + bruto, cols / divisor) + eOff);
    const double desconto = d.CalcularValorDescontoTotal(*n);
    if (desconto > 0) Add(ft + DistribuirColunas("Desconto" + sufixo + "|" + FormatarValorBR(desconto, "-,0.00"), cols));
    if ((t.vOutro + t.vSeg).Scaled() > 0)
      Add(ft + DistribuirColunas("Acréscimo" + sufixo + "|" + FormatarValorBR(t.vOutro + t.vSeg, "+,0.00"), cols));
    if (t.vFrete.Scaled() > 0)
      Add(ft + DistribuirColunas("Frete" + sufixo + "|" + FormatarValorBR(t.vFrete, "+,0.00"), cols));
    if (ajustado)
      Add("</ae>" + ft + eOn + DistribuirColunas("Valor a Pagar R$|" + FormatarValorBR(t.vNF), cols / divisor) + eOff);
  }

  void Pagamentos() {
    const std::string ft = FontTag();
    Add(ft + DistribuirColunas("FORMA DE PAGAMENTO | VALOR PAGO R$", Cols()));
    for (int i = 0; i < n->pag.Count(); ++i) {
      const nfe::TpagCollectionItem& pag = n->pag.Items(i);
      Add(ft + DistribuirColunas(d.ManterDescricaoPagamentos(pag) + "|" + FormatarValorBR(pag.vPag), Cols()));
    }
    // Change stored in the note wins; the report's vTroco is used only when the note has none, and
    // if neither is above zero no line prints.
    const rtl::Currency troco = n->pag.vTroco.Scaled() > 0 ? n->pag.vTroco : d.vTroco;
    if (troco.Scaled() > 0) Add(ft + DistribuirColunas("Troco R$|" + FormatarValorBR(troco), Cols()));
  }

  void ChaveConsulta() {
    const std::string ft = FontTag();
    Add("</ce>" + ft + "<n>Consulte pela Chave de Acesso em</n>");
    // The note's own URL is preferred, so the component is needed only when that is empty.
    const std::string url = !n->infNFeSupl.urlChave.empty()
                                ? n->infNFeSupl.urlChave
                                : Componente().GetURLConsultaNFCe(n->Ide.cUF, n->Ide.tpAmb, n->infNFe.Versao());
    Add("</ce>" + ft + QuebrarLinhas(url, Cols()));
    // The ID is reduced to digits first, because letters in front of the key would shift the
    // blocks.
    Add("</ce>" + ft + QuebrarLinhas(nfe::FormatarChaveAcessoEmBlocos(SomenteDigitos(n->infNFe.ID)), Cols()));
  }

  std::string TextoQRCode() const {
    // A QR text stored in the note is used unchanged. Otherwise the component builds one from the
    // note's fields, the signature's DigestValue among them, and a foreign id takes precedence
    // over the CNPJ or CPF.
    if (!rtl::Trim(n->infNFeSupl.qrCode).empty()) return n->infNFeSupl.qrCode;
    const std::string destinatario = !n->Dest.idEstrangeiro.empty() ? n->Dest.idEstrangeiro : n->Dest.CNPJCPF;
    return Componente().GetURLQRCode(n->Ide.cUF, n->Ide.tpAmb, n->infNFe.ID, destinatario, n->Ide.dEmi,
                                     n->Total.ICMSTot.vNF, n->Total.ICMSTot.vICMS, n->Signature.DigestValue,
                                     n->infNFe.Versao());
  }

  std::string Consumidor(bool lado) const {
    const int largura = lado ? Half() : Cols();
    const nfe::TDest& dest = n->Dest;
    std::string r;
    if (!dest.idEstrangeiro.empty() || !dest.CNPJCPF.empty()) {
      // The foreign id is tried first; after that the length picks the label, so 11 digits print
      // as a CPF and 14 as a CNPJ.
      std::string rotulo;
      if (!dest.idEstrangeiro.empty()) rotulo = "CONSUMIDOR - Id. Estrangeiro " + dest.idEstrangeiro;
      else if (rtl::Trim(dest.CNPJCPF).size() < 12) rotulo = "CONSUMIDOR - CPF " + FormatarCPF11(dest.CNPJCPF);
      else rotulo = "CONSUMIDOR - CNPJ " + FormatarCNPJ14(dest.CNPJCPF);
      r += "</ce>" + FontTag() + "<n>" + QuebrarLinhas(rotulo, largura) + "</n> " + kCRLF;
      r += QuebrarLinhas(rtl::Trim(dest.xNome), largura) + kCRLF;
      const nfe::TenderDest& a = dest.EnderDest;
      // The house number depends on the street: without xLgr it would stand alone and is left out.
      // If every part is empty the text trims to nothing and no address line is added.
      const std::string endereco =
          rtl::Trim(rtl::Trim(a.xLgr) + " " + (rtl::Trim(a.xLgr).empty() ? std::string() : rtl::Trim(a.nro)) + " " +
                    rtl::Trim(a.xCpl) + " " + rtl::Trim(a.xBairro) + " " + rtl::Trim(a.xMun) + " " + rtl::Trim(a.UF));
      if (!endereco.empty()) r += FontTag() + QuebrarLinhas(endereco, largura) + kCRLF;
    } else {
      r += FontTag() + "CONSUMIDOR NÃO IDENTIFICADO" + kCRLF;
    }
    return r;
  }

  std::string Identificacao(bool lado) const {
    const int largura = lado ? Half() : Cols();
    // A bar marks a place where the half-width block breaks the line and the full width needs only
    // a blank, so one text serves both layouts.
    const auto P = [lado](std::string x) { return rtl::ReplaceAll(std::move(x), "|", lado ? kCRLF : " "); };
    const std::string ft = FontTag();
    const std::string numero =
        d.FormatarNumeroDocumento ? ZerosAEsquerda(n->Ide.nNF, 9) : std::to_string(n->Ide.nNF);
    // The bold tag closed at the end of this text is opened in r further down, so the two must be
    // changed together.
    std::string linha = "NFC-e nº " + numero + " Série " + ZerosAEsquerda(n->Ide.serie, 3) + "|" +
                        FormatarDataHoraSistema(n->Ide.dEmi) + "</n>";
    const std::string protocolo = rtl::Trim(n->ProcNFe.nProt);
    // The name of the copy is printed only while the note has no protocol.
    if (protocolo.empty()) linha += d.ViaConsumidor ? "|Via Consumidor" : "|Via Empresa";
    std::string r = "</ce>" + ft + "<n>" + QuebrarLinhas(P(linha), largura) + kCRLF;
    // Left out only for an offline note without a protocol; other emission types print the caption
    // even while the number is still empty.
    if (n->Ide.tpEmis != nfe::TdfTipoEmissao::teOffLine || !protocolo.empty()) {
      r += QuebrarLinhas(P(ft + "<n>Protocolo de Autorização:</n>|" + protocolo), largura) + kCRLF;
      if (!n->ProcNFe.dhRecbto.IsZero())
        r += QuebrarLinhas(P(ft + "<n>Data de Autorização</n>|" + FormatarDataHoraSistema(n->ProcNFe.dhRecbto)), largura) +
             kCRLF;
    }
    return r + "</fn>";
  }

  std::string MensagensFiscais() const {
    std::vector<std::string> l;
    const std::string fisco = rtl::Trim(n->InfAdic.infAdFisco);
    // A semicolon in this text stands for a line break, as it does in the taxpayer's messages
    // further down.
    if (!fisco.empty()) l.push_back(FontTag() + rtl::ReplaceAll(fisco, ";", kCRLF));
    const std::string msg = rtl::Trim(n->ProcNFe.xMsg);
    if (!msg.empty()) l.push_back(FontTag() + msg);
    return JuntarLinhas(l);
  }

  std::string BlocoQRCode(const std::string& qr, bool moldura) const {
    std::vector<std::string> l;
    // The frame belongs to the event receipt, which does not call Identificacao and therefore
    // shows the note's protocol here. The normal receipt passes false, or the protocol would print
    // twice.
    if (moldura) {
      l.push_back("</fn></linha_simples>");
      l.push_back("</ce>Consulta via leitor de QR Code");
    }
    l.push_back("<qrcode_tipo>2</qrcode_tipo><qrcode_error>0</qrcode_error><qrcode_largura>" +
                std::to_string(p.ConfigQRCode.LarguraModulo) + "</qrcode_largura><qrcode>" + qr + "</qrcode>");
    if (moldura) {
      l.push_back(FontTag() + "Protocolo de Autorização");
      l.push_back(FontTag() + rtl::Trim(n->ProcNFe.nProt) + " " +
                  (n->ProcNFe.dhRecbto.IsZero() ? std::string() : FormatarDataHoraSistema(n->ProcNFe.dhRecbto)) + "</fn>");
      l.push_back("</linha_simples>");
    }
    return JuntarLinhas(l);
  }

  void LadoALado(const std::string& qr) {
    Add(" ");
    // The right-hand column is joined and split again so that each line, whichever section it came
    // from, ends with one CR LF.
    std::string r;
    for (const std::string& l :
         Linhas(std::string(kCRLF) + Consumidor(true) + Identificacao(true) + MensagensFiscais() + AvisoSituacao(std::nullopt)))
      r += l + kCRLF;
    const int hq = p.CalcularAlturaQRCodeAlfaNumM(qr);
    // r ends with CR LF, so Linhas returns one empty entry too many, which is taken off before the
    // height is worked out.
    const int ht = p.CalcularAlturaTexto(static_cast<int>(Linhas(r).size()) - 1);
    const int h = std::max(hq, ht);
    // Moves the QR code in from the left edge. For a height of 300, base is 270 - 150 = 120,
    // esquerda is 60 and the region gets 270 - 60 = 210, so it still ends at 270 where the text
    // begins. From a height of 540 on, it starts at 0.
    const int base = 270 - hq / 2;
    const int esquerda = (base > 0 ? base : 0) / 2;
    // As in the header, mp opens in this entry and closes in the next, so nothing may be added
    // between them.
    Add("<mp>" + p.ConfigurarRegiaoModoPagina(esquerda, 0, h, 270 - esquerda, 0) + BlocoQRCode(qr, false));
    Add(p.ConfigurarRegiaoModoPagina(270, 0, h, 325, 0) + r + "</mp>");
  }

  void MensagensContribuinte() {
    if (d.ImprimeInfContr)
      for (int i = 0; i < n->InfAdic.obsCont.Count(); ++i) {
        const auto& o = n->InfAdic.obsCont.Items(i);
        Add(FontTag() + rtl::ReplaceAll(rtl::Trim(o.xCampo) + ": " + rtl::Trim(o.xTexto), ";", kCRLF));
      }
    // Printed whatever ImprimeInfContr says; that switch governs only the obsCont pairs above.
    if (!rtl::Trim(n->InfAdic.infCpl).empty()) Add(FontTag() + rtl::ReplaceAll(n->InfAdic.infCpl, ";", kCRLF));
  }

  void Tributos() {
    if (d.ImprimeTributos == TdfTributos::trbNenhum) return;
    // The split by government level needs both its mode and a sum above zero. Otherwise the note's
    // vTotTrib is printed as one total, and if that is zero too, nothing is.
    const rtl::Currency soma = d.vTribFed + d.vTribEst + d.vTribMun;
    if (d.ImprimeTributos == TdfTributos::trbSeparadamente && soma.Scaled() > 0) {
      Add(FontTag() + QuebrarLinhas("Tributos Incidentes Lei Federal 12.741/12 - Total R$ " + FormatarValorBR(soma) +
                                        " Federal R$ " + FormatarValorBR(d.vTribFed) + " Estadual R$ " +
                                        FormatarValorBR(d.vTribEst) + " Municipal R$ " + FormatarValorBR(d.vTribMun),
                                    Cols()));
    } else if (n->Total.ICMSTot.vTotTrib.Scaled() > 0) {
      Add(FontTag() + QuebrarLinhas("Tributos Totais Incidentes(Lei Federal 12.741/12): R$ " +
                                        FormatarValorBR(n->Total.ICMSTot.vTotTrib),
                                    Cols()));
    }
  }

  void Rodape() {
    if (!d.Sistema.empty()) Add("</ce>" + FontTag() + QuebrarLinhas(d.Sistema, Cols()));
    if (!d.Site.empty()) Add("</ce>" + FontTag() + QuebrarLinhas(d.Site, Cols()));
    // Has to be the last entry, since text added after it would come out behind the cut.
    Add(p.CortaPapel ? "</corte>" : "</pular_linhas>");
  }
};

// The print methods get their printer through here, so a missing one raises a readable error
// before any line is added.
devices::TFiscPosPrinter& TFiscNFeDANFeESCPOS::PrinterObrigatoria() const {
  if (!posPrinter_) throw std::runtime_error("Componente PosPrinter não associado");
  return *posPrinter_;
}

// Forgets the printer if it is the one going away, so that PrinterObrigatoria raises its error and
// does not hand out a reference to a removed object. Another printer, or null, changes nothing.
void TFiscNFeDANFeESCPOS::Notification(const devices::TFiscPosPrinter* removida) {
  if (removida && removida == posPrinter_) posPrinter_ = nullptr;
}

// A note passed in wins and needs no component; otherwise the first loaded note is used. The
// result is a reference to that same object, not a copy, so the note must stay alive while the
// receipt is built.
const nfe::TNFe& TFiscNFeDANFeESCPOS::NotaObrigatoria(const nfe::TNFe* NFE) const {
  if (NFE) return *NFE;
  if (!FiscNFe()) throw std::runtime_error("Componente FiscNFe não atribuído");
  if (FiscNFe()->NotasFiscaisCount() == 0)
    throw std::runtime_error("XML da NFe não informado, obrigatório para o modelo ESCPOS");
  return FiscNFe()->NotaFiscal(0);
}

void TFiscNFeDANFeESCPOS::ImprimirDANFE(const nfe::TNFe* NFE) {
  if (Cancelada) {
    ImprimirDANFECancelado(NFE);
    return;
  }
  ImprimirCupom(NFE, false);
}

void TFiscNFeDANFeESCPOS::ImprimirDANFEResumido(const nfe::TNFe* NFE) {
  // The switch belongs to the report and outlives this call, so it is put back on both paths. Left
  // false, the next full receipt would come out without items.
  const bool itens = ImprimeItens;
  ImprimeItens = false;
  try {
    ImprimirCupom(NFE, true);
  } catch (...) {
    ImprimeItens = itens;
    throw;
  }
  ImprimeItens = itens;
}

void TFiscNFeDANFeESCPOS::ImprimirCupom(const nfe::TNFe* NFE, bool resumo) {
  // Printer, copy count and note are checked before the buffer is cleared, so a refused call
  // leaves the buffer's contents alone.
  devices::TFiscPosPrinter& printer = PrinterObrigatoria();
  ExigirCopias(NumCopias());
  printer.Ativar();
  const nfe::TNFe& nota = NotaObrigatoria(NFE);
  printer.Buffer.clear();
  TCupom c{*this, printer, &nota};
  try {
    c.Cabecalho();
    c.Titulo();
    if (!resumo) c.Itens();
    c.Totais();
    c.Pagamentos();
    c.ChaveConsulta();
    // Taken before the layouts part, because the side-by-side form also needs the text to work out
    // the height of the code.
    const std::string qr = c.TextoQRCode();
    if (c.SideBySide() && ImprimeQRCodeLateral) {
      c.LadoALado(qr);
    } else {
      c.Add(c.Consumidor(false));
      c.Add(c.Identificacao(false));
      const std::string fiscais = c.MensagensFiscais();
      if (!rtl::Trim(fiscais).empty()) c.Add(fiscais);
      const std::string aviso = c.AvisoSituacao(' ');
      if (!rtl::Trim(aviso).empty()) c.Add(aviso);
      c.Add(c.BlocoQRCode(qr, false));
    }
    c.MensagensContribuinte();
    c.Tributos();
    c.Rodape();
  } catch (...) {
    printer.Buffer.clear();  // half a receipt must not wait for the next print
    throw;
  }
  // Stands outside the try block: the receipt is complete here, and whatever a failed print leaves
  // behind is removed by the clear at the start of the next print method.
  printer.Imprimir("", false, true, true, NumCopias());
}

void TFiscNFeDANFeESCPOS::ImprimirEVENTO(const nfe::TNFe* NFE) { ImprimirDANFECancelado(NFE); }

void TFiscNFeDANFeESCPOS::ImprimirDANFECancelado(const nfe::TNFe* NFE) {
  const nfe::TNFe& nota = NotaObrigatoria(NFE);
  // NotaObrigatoria lets a passed note through without a component, but the events are read from
  // the component, so it is required here in any case.
  if (!FiscNFe()) throw std::runtime_error("Componente FiscNFe não atribuído");
  const nfe::TEventoNFe* eventos = FiscNFe()->EventoNFe();
  if (!eventos) throw std::runtime_error("Arquivo de Evento não informado!");
  devices::TFiscPosPrinter& printer = PrinterObrigatoria();
  ExigirCopias(NumCopias());
  printer.Ativar();
  printer.Buffer.clear();
  TCupom c{*this, printer, &nota};
  try {
    c.Cabecalho();
    // Only the first event is printed. With an empty list, the receipt still gets its header,
    // consumer, QR code and footer.
    if (eventos->Evento.Count() > 0) {
      const nfe::TInfEvento& inf = eventos->Evento.Items(0).InfEvento;
      const nfe::TRetInfEvento& ret = eventos->Evento.Items(0).RetInfEvento;
      const std::string numero = FormatarNumeroDocumento ? ZerosAEsquerda(nota.Ide.nNF, 9) : std::to_string(nota.Ide.nNF);
      c.Add("</fn></ce><n>Nota Fiscal para Consumidor Final</n>");
      c.Add("Número: " + numero + " Série: " + ZerosAEsquerda(nota.Ide.serie, 3));
      c.Add("Emissão: " + FormatarDataHoraSistema(nota.Ide.dEmi) + "</n>");
      if (nota.Total.ICMSTot.vNF.Scaled() > 0)
        c.Add("Valor Documento: R$ " + FormatarValorBR(nota.Total.ICMSTot.vNF) + "</n>");
      c.Add(" ");
      c.Add(c.FontTag() + "CHAVE ACESSO");
      c.Add(nfe::FormatarChaveAcessoEmBlocos(SomenteDigitos(nota.infNFe.ID)));
      c.Add("</linha_simples>");
      c.Add("</fn><n>EVENTO</n>");
      // Labels are filled to 11 characters so that the values start in one column. Descrição: has
      // 10 characters but 12 bytes, so padding by bytes would break the alignment.
      c.Add("</fn></ae>" + CompletarDireita("Evento:", 11) + inf.TipoEvento());
      c.Add(CompletarDireita("Descrição:", 11) + inf.DescEvento());
      c.Add(CompletarDireita("Orgão:", 11) + std::to_string(inf.cOrgao()));
      c.Add(CompletarDireita("Ambiente:", 11) +
            (ret.tpAmb == nfe::TdfTipoAmbiente::taHomologacao ? "HOMOLOGAÇÃO - SEM VALOR FISCAL" : "PRODUCAO"));
      c.Add(CompletarDireita("Emissão:", 11) + FormatarDataHoraSistema(inf.dhEvento));
      c.Add(CompletarDireita("Sequencia:", 11) + std::to_string(inf.nSeqEvento));
      c.Add(CompletarDireita("Versão:", 11) + inf.versaoEvento);
      c.Add(CompletarDireita("Status:", 11) + ret.xMotivo);
      c.Add(CompletarDireita("Protocolo:", 11) + ret.nProt);
      c.Add(CompletarDireita("Registro:", 11) + FormatarDataHoraSistema(ret.dhRegEvento));
      c.Add("</linha_simples>");
    }
    c.Add(c.Consumidor(false));
    // Tested again because the consumer block stands between the two event parts. A justification
    // takes precedence over a correction text, and an event with neither adds nothing.
    if (eventos->Evento.Count() > 0) {
      const nfe::TDetEvento& det = eventos->Evento.Items(0).InfEvento.detEvento;
      if (!det.xJust.empty()) {
        c.Add("</linha_simples>");
        c.Add("</fn></ce><n>JUSTIFICATIVA</n>");
        c.Add("</fn></ae>" + det.xJust);
      } else if (!det.xCorrecao.empty()) {
        c.Add("</linha_simples>");
        c.Add("</fn></ce><n>CORREÇÃO</n>");
        c.Add("</fn></ae>" + det.xCorrecao);
      }
    }
    // The frame shows the protocol of the note itself, while the one listed above belongs to the
    // event.
    c.Add(c.BlocoQRCode(c.TextoQRCode(), true));
    c.Rodape();
  } catch (...) {
    printer.Buffer.clear();
    throw;
  }
  printer.Imprimir("", false, true, true, NumCopias());
}

void TFiscNFeDANFeESCPOS::ImprimirINUTILIZACAO(const nfe::TNFe* NFE) {
  if (!FiscNFe()) throw std::runtime_error("Componente FiscNFe não atribuído");
  // The note is optional here because it only supplies the header; without one the pointer stays
  // null and the header is skipped.
  const nfe::TNFe* nota = NFE ? NFE : (FiscNFe()->NotasFiscaisCount() > 0 ? &FiscNFe()->NotaFiscal(0) : nullptr);
  if (!FiscNFe()->InutNFe()) throw std::runtime_error("Objeto de inutilização não atribuído.");
  const nfe::TRetInutNFe* inut = &FiscNFe()->InutNFe()->RetInutNFe;
  devices::TFiscPosPrinter& printer = PrinterObrigatoria();
  ExigirCopias(NumCopias());
  printer.Buffer.clear();
  TCupom c{*this, printer, nota};
  try {
    c.Add("</ce>" + c.FontTag() + "<n>" + QuebrarLinhas("INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E", c.Cols()) + "</n>");
    c.Add("</ae> Não possui valor fiscal, simples representação do fato indicado abaixo.");
    c.Add("CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA");
    c.Add("</linha_simples>");
    if (nota) {
      c.Cabecalho();
      c.Add("</linha_simples>");
    }
    // 18 places hold the longest label, NUM. INUTILIZADA: with its 17 characters, and one blank.
    const auto rotulo = [](const char* texto) { return CompletarDireita(texto, 18); };
    c.Add("</fn></ce><n>INUTILIZAÇÃO</n>");
    c.Add("</fn></ae>" + rotulo("ÓRGÃO:") + std::to_string(inut->cUF));
    c.Add(rotulo("AMBIENTE:") +
          (inut->tpAmb == nfe::TdfTipoAmbiente::taProducao ? "PRODUÇÃO" : "HOMOLOGAÇÃO - SEM VALOR FISCAL"));
    c.Add(rotulo("ANO:") + std::to_string(inut->ano));
    c.Add(rotulo("MODELO:") + std::to_string(inut->Modelo));
    c.Add(rotulo("SERIE:") + std::to_string(inut->Serie));
    // Always printed as a range, so a single number appears on both sides, as in 15 a 15.
    c.Add(rotulo("NUM. INUTILIZADA:") + std::to_string(inut->nNFIni) + " a " + std::to_string(inut->nNFFin));
    c.Add(rotulo("STATUS:") + std::to_string(inut->cStat) + " - " + inut->xMotivo);
    c.Add(rotulo("NÚM. PROTOCOLO:") + inut->nProt + " " + FormatarDataHoraBR(inut->dhRecbto));
    c.Add("</linha_simples>");
    if (!inut->xJust.empty()) {
      c.Add("</fn></ce><n>JUSTIFICATIVA</n>");
      c.Add("</fn></ae>" + inut->xJust);
      c.Add("</linha_simples>");
    }
    c.Rodape();
  } catch (...) {
    printer.Buffer.clear();
    throw;
  }
  printer.Imprimir("", false, true, true, NumCopias());
}

void TFiscNFeDANFeESCPOS::ImprimirRelatorio(const std::vector<std::string>& ATexto, int AVias, bool ACortaPapel,
                                            bool ALogo) {
  // Prints the caller's lines as they stand, without wrapping them, and needs neither a note nor
  // the component. The number of copies comes from AVias and not from NumCopias.
  devices::TFiscPosPrinter& printer = PrinterObrigatoria();
  ExigirCopias(AVias);
  // A receipt that failed to print earlier is still in the driver's buffer:
  // it must not come out in front of this one.
  printer.Buffer.clear();
  // The ae tag comes last, so the centring requested for the logo does not carry over to the
  // report's text.
  printer.Buffer.push_back(std::string("</zera>") + (ALogo ? "</ce></logo>" : "") + "</ae>");
  printer.Buffer.insert(printer.Buffer.end(), ATexto.begin(), ATexto.end());
  printer.Buffer.push_back(ACortaPapel ? "</corte>" : "</pular_linhas>");
  printer.Imprimir("", true, true, true, AVias);
}

}  // namespace danfe
