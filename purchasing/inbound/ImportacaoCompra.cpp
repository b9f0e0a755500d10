/*
 * Brings a supplier's electronic invoice into the system as an inbound note. The supplier step
 * finds or registers the issuer, TPassoProdutos links the invoice lines to products and works out
 * entry quantities, costs and suggested prices, and Avancar checks the result. GravarNotaImportada
 * then writes header, items, product costs, instalments, payables, tank volumes and stock in one
 * transaction. The steps share the TImportacaoNFe they fill in: Emitente.TCLIENTE must be set
 * before the product step, whose supplier codes are looked up by it.
 */
#include "purchasing/inbound/ImportacaoCompra.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>

#include "core/Numerador.h"
#include "core/dm.h"
#include "finance/expenses/dmdespesas.h"
#include "fuel/ArvorePosto.h"
#include "invoicing/EstoqueEntrada.h"
#include "nfe/model/ValidadoresDFe.h"
#include "platform/db/Connection.h"
#include "platform/db/Insert.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace purchasing {

namespace {

using db::TParamValues;
using rtl::Variant;

// The digits of a stored document, as SQL: the punctuation a CPF or CNPJ may carry removed.
const char* const kDocumentoDigitos =
    "REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(COALESCE(CPF_CNPJ, ''), '.', ''), '/', ''), '-', ''), "
    "'(', ''), ')', ''), ',', ''), ' ', '')";

// Empty text is stored as null, not as an empty string.
Variant Texto(const std::string& s) { return s.empty() ? Variant() : Variant(s); }
using rtl::DateOrNull;
// Keeps the digits only. More than nine could overflow the int and make std::stoi throw, so such
// text becomes null, as does text without digits.
Variant Inteiro(const std::string& s) {
  const std::string d = rtl::OnlyDigits(s);
  return d.empty() || d.size() > 9 ? Variant() : Variant(std::stoi(d));
}

// Three decimals, for messages and also for comparing prices as text in Preparar.
std::string Formatar3(double v) { return rtl::FormatFloat("###,###,###0.000", v); }

// Returns the code if it is registered in TCFOP, otherwise 0. Apart from blanks around it the text
// must be plain digits: " 1102 " is looked up, "1.102" gives 0.
int CFOPNumero(db::TConnection& c, const std::string& cfop) {
  const std::string d = rtl::OnlyDigits(cfop);
  if (d.empty() || d.size() > 9 || d != rtl::Trim(cfop)) return 0;
  const Variant v = c.ExecScalar("SELECT CFOP FROM TCFOP WHERE CFOP = :C", {{"C", std::stoi(d)}});
  return v.IsNull() ? 0 : static_cast<int>(v.AsInteger());
}


// Columns shared by the insert and the update of GravarContraparte. UF is missing on purpose from
// the list, as it is added for the insert alone. TIPO_CAD is 1 for the company's own invoice and 2
// otherwise, the same split LocalizarContraparte searches by.
TParamValues ColunasContraparte(const TEmitenteImportacao& e, bool Isento) {
  return {{"CPF_CNPJ", rtl::OnlyDigits(e.CNPJCPF)},
          {"RAZAOSOCIAL", Texto(e.xNome)},
          {"NOMEFANTASIA", Texto(e.xFant)},
          {"IE", Texto(e.IE)},
          {"ISENTO_IE", Isento ? "S" : "N"},
          {"ENDERECO", Texto(e.xLgr)},
          {"NUMERO", Texto(e.nro)},
          {"COMPLEMENTO", Texto(e.xCpl)},
          {"BAIRRO", Texto(e.xBairro)},
          {"CODMUN", Inteiro(e.cMun)},
          {"CIDADE", Texto(e.xMun)},
          {"PESSOA", Texto(e.Pessoa)},
          {"FONE1", Texto(e.Fone)},
          {"TIPO_CAD", e.NfePropria ? 1 : 2},
          {"CEP", Texto(rtl::Trim(e.CEP))}};
}

}  // namespace

// ------------------------------------------------------------ supplier step

int LocalizarContraparte(db::TConnection& c, const TEmitenteImportacao& e) {
  const std::string doc = rtl::OnlyDigits(e.CNPJCPF);
  if (doc.empty()) return 0;
  // MIN returns one row even when nothing matches, with a null that becomes 0. If the document is
  // registered twice, the lowest ID is taken. Both sides are compared without punctuation, so
  // "11.222" and "11222" would match.
  const Variant id = c.ExecScalar(std::string("SELECT MIN(ID) FROM CLIENTES WHERE TIPO_CAD = :T AND ") +
                                      kDocumentoDigitos + " = :D",
                                  {{"T", e.NfePropria ? 1 : 2}, {"D", doc}});
  return id.IsNull() ? 0 : static_cast<int>(id.AsInteger());
}

// Takes the key, number and series confirmed by the user into the import. An invoice whose XML
// brought no key is refused even if one was typed.
void AplicarDadosNota(TEmitenteImportacao& e, const std::string& chave, const std::string& numero,
                      const std::string& serie) {
  if (rtl::Trim(e.chNFe).empty()) throw EImportacao("Arquivo XML não contém a chave. Arquivo inválido!");
  if (rtl::Trim(chave).empty()) throw EImportacao("Chave não pode ser em branco, Favor Revisar");
  // The length is measured before trimming, so a blank before or after the 44 characters is
  // refused too.
  if (chave.size() < 44) throw EImportacao("Chave Menor que o Permitido 44, Favor Revisar");
  if (chave.size() > 44) throw EImportacao("Chave Maior que o Permitido 44, Favor Revisar");
  if (rtl::Trim(numero).empty()) throw EImportacao("Favor Preencher o número da nota");
  if (rtl::Trim(serie).empty()) throw EImportacao("Favor Preencher a série da nota");
  // "000.012.345" becomes 12345. Nine digits is the limit because the number is kept in an int.
  const std::string n = rtl::OnlyDigits(numero);
  if (n.empty() || n.size() > 9) throw EImportacao("Favor Preencher o número da nota");
  e.chNFe = rtl::Trim(chave);
  e.nNF = std::stoi(n);
  // Going through a number drops leading zeros: "001" is kept as "1".
  e.serie = std::to_string(std::stoi(rtl::OnlyDigits(serie).substr(0, 3)));
}

// Registers the party when TCLIENTE is not set, otherwise overwrites the registered one with the
// invoice's data. Fields empty in the invoice go in as null in both cases.
void GravarContraparte(db::TConnection& c, TEmitenteImportacao& e, bool Isento) {
  TParamValues colunas = ColunasContraparte(e, Isento);
  if (e.TCLIENTE <= 0) {
    colunas.emplace_back("UF", Texto(e.UF));
    db::InsertRow(c, "CLIENTES", colunas);
    // The new ID is found again through the document, so later steps can use TCLIENTE.
    e.TCLIENTE = LocalizarContraparte(c, e);
    return;
  }
  std::string sets;
  // Builds "CPF_CNPJ = :CPF_CNPJ, RAZAOSOCIAL = :RAZAOSOCIAL, ..." from the column names.
  for (const auto& [nome, valor] : colunas) sets += (sets.empty() ? "" : ", ") + nome + " = :" + nome;
  // Added after the loop so that ID is bound for the WHERE without appearing in the SET list.
  colunas.emplace_back("ID", e.TCLIENTE);
  c.ExecSQL("UPDATE CLIENTES SET " + sets + " WHERE ID = :ID", colunas);
}

// ------------------------------------------------------------ products step

double AplicarFator(double q, int operacao, double valor) {
  // Converts the invoiced quantity to the stock unit. Ten boxes with operation 1 and value 12 give
  // 120; 24 units with operation 2 and value 12 give 2. A zero divisor or an unknown operation
  // leaves the quantity unchanged.
  switch (operacao) {
    case 1: return q * valor;
    case 2: return valor == 0 ? q : q / valor;
    case 3: return q + valor;
    case 4: return q - valor;
    default: return q;
  }
}

TPassoProdutos::TPassoProdutos(db::TConnection& conexao, TImportacaoNFe& importacao)
    : conexao_(conexao), imp_(importacao) {}

// Reads the whole product table into produtos_, keyed by ID. Clearing it first makes pointers got
// earlier from Produto() invalid, so none may be kept across a reload.
void TPassoProdutos::CarregarProdutos() {
  produtos_.clear();
  db::TQuery q(conexao_);
  q.SetSQL(
      "SELECT ID, DESCRICAO, EAN, NCM, EX_TIPI, TIPO, VALOR_VENDA, VALOR_CUSTO, VALOR_CUSTO_ANT, "
      "VALOR_CUSTO_MEDIO, MARGEM, ESTOQUE, ID_FATOR FROM PRODUTOS");
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) {
    TProdutoCompra p;
    p.ID = static_cast<int>(q.FieldByName("ID").AsInteger());
    p.DESCRICAO = q.FieldByName("DESCRICAO").AsString();
    p.EAN = q.FieldByName("EAN").AsString();
    p.NCM = q.FieldByName("NCM").AsString();
    p.EX_TIPI = q.FieldByName("EX_TIPI").AsString();
    p.TIPO = rtl::Trim(q.FieldByName("TIPO").AsString());
    p.VALOR_VENDA = q.FieldByName("VALOR_VENDA").AsFloat();
    p.VALOR_CUSTO = q.FieldByName("VALOR_CUSTO").AsFloat();
    p.VALOR_CUSTO_ANT = q.FieldByName("VALOR_CUSTO_ANT").AsFloat();
    p.VALOR_CUSTO_MEDIO = q.FieldByName("VALOR_CUSTO_MEDIO").AsFloat();
    p.MARGEM = q.FieldByName("MARGEM").AsFloat();
    p.ESTOQUE = q.FieldByName("ESTOQUE").AsFloat();
    p.ID_FATOR = static_cast<int>(q.FieldByName("ID_FATOR").AsInteger());
    produtos_[p.ID] = p;
  }
}

// Answers from the rows last loaded, and gives nullptr for an ID that is not among them, such as
// the 0 of an unlinked item.
const TProdutoCompra* TPassoProdutos::Produto(int id) const {
  auto p = produtos_.find(id);
  return p == produtos_.end() ? nullptr : &p->second;
}

// Finds the product this supplier's code was linked to before, ignoring case. The join leaves out
// links whose product no longer exists. If several links match, the first row returned is used.
std::optional<std::pair<int, std::string>> TPassoProdutos::CodigoFornecedor(const std::string& cProd) const {
  db::TQuery q(conexao_);
  q.SetSQL(
      "SELECT F.FK_PRODUTO, F.ID_GRADE FROM TPRODFORNEC F JOIN PRODUTOS P ON P.ID = F.FK_PRODUTO "
      "WHERE F.FK_PESSOA = :P AND UPPER(F.CODIGO) = UPPER(:C)");
  q.ParamByName("P").SetAsInteger(imp_.Emitente.TCLIENTE);
  q.ParamByName("C").SetAsString(cProd);
  q.Open();
  if (q.IsEmpty()) return std::nullopt;
  return std::pair{static_cast<int>(q.FieldByName("FK_PRODUTO").AsInteger()), q.FieldByName("ID_GRADE").AsString()};
}

// Sets the entry quantity and spreads the line's total over it. Goods of 100 with IPI 10, freight
// 5 and other costs 5 make 120; over 12 units the unit cost is 10.
void TPassoProdutos::Recalcular(TProdImportacao& p, double quantidade) {
  p.qtdEntrada = quantidade;
  // A zero quantity has no unit cost; "Avançar" refuses it.
  p.TemCusto = quantidade > 0;
  p.NCUSTOUNITARIO = p.TemCusto ? (p.vProd + p.vICMSST + p.vIPI + p.vFrete + p.vOutro) / quantidade : 0;
  ComporPreco(p);
}

// Takes the price and margin from the registration, replacing a margin typed on the item, and
// suggests a price over the cost: cost 10 with margin 30 gives 13. An item without a known product
// keeps its values.
void TPassoProdutos::ComporPreco(TProdImportacao& p) {
  const TProdutoCompra* produto = Produto(p.TPRODUTO);
  if (!produto) return;
  p.PRECO_VENDA = produto->VALOR_VENDA;
  p.MARGEM = produto->MARGEM;
  p.valor_venda = p.NCUSTOUNITARIO + p.NCUSTOUNITARIO * p.MARGEM / 100;
}

// Applies the conversion factor registered for the item's product. It starts from the invoiced
// quantity, not from qtdEntrada, so calling it again does not convert twice.
void TPassoProdutos::CalcularFator(std::size_t item) {
  TProdImportacao& p = imp_.Prod.at(item);
  if (p.TPRODUTO <= 0) throw EImportacao("Produto Sem Associação.");
  const TProdutoCompra* produto = Produto(p.TPRODUTO);
  double q = p.qCom;
  if (produto && produto->ID_FATOR > 0) {
    db::TQuery f(conexao_);
    f.SetSQL("SELECT FATOR, VALOR FROM FATOR WHERE ID = :ID");
    f.ParamByName("ID").SetAsInteger(produto->ID_FATOR);
    f.Open();
    // A factor that is no longer registered leaves the quantity as invoiced.
    if (!f.IsEmpty())
      q = AplicarFator(p.qCom, static_cast<int>(f.FieldByName("FATOR").AsInteger()), f.FieldByName("VALOR").AsFloat());
  }
  Recalcular(p, q);
}

// Converts with an operation and value typed by the user instead of the registered factor. tipo
// counts from 0 while AplicarFator counts from 1, so tipo 1 divides: 24 with value 12 enters as 2.
void TPassoProdutos::FazerCalculo(std::size_t item, int tipo, double valor) {
  if (tipo < 0 || tipo > 3) throw EImportacao("Fafor informar o tipo de calculo");
  if (valor <= 0) throw EImportacao("Fafor informar o valor para o calculo");
  TProdImportacao& p = imp_.Prod.at(item);
  Recalcular(p, AplicarFator(p.qCom, tipo + 1, valor));
}

// First pass over the items: recognises known supplier codes, computes quantities and costs, flags
// changed prices and converts the CFOP. The products are loaded first because the factor and the
// price are looked up in produtos_.
void TPassoProdutos::Preparar() {
  CarregarProdutos();
  for (std::size_t i = 0; i < imp_.Prod.size(); ++i) {
    TProdImportacao& p = imp_.Prod[i];
    if (auto codigo = CodigoFornecedor(p.cProd)) {
      p.TPRODUTO = codigo->first;
      p.ID_GRADE = codigo->second;
      CalcularFator(i);
    } else {
      // Without a link there is no factor to apply, so the invoiced quantity stands until Associar
      // is called.
      Recalcular(p, p.qCom);
    }
    // The last price paid for the product: the newest inbound note by issue date, with the higher
    // HANDLE winning on the same day.
    db::TQuery ultima(conexao_);
    ultima.SetSQL(
        "SELECT I.NVLRUNITCOMERCIALIZACAO FROM TNOTAITEM I JOIN TNOTA N ON N.HANDLE = I.TNOTA "
        "WHERE N.CTIPONFE = '2' AND I.FK_PRODUTO = :P ORDER BY N.DDATAEMIT DESC, N.HANDLE DESC LIMIT 1");
    ultima.ParamByName("P").SetAsInteger(p.TPRODUTO);
    ultima.Open();
    // Compared as text with three decimals, so 10.0001 and 10.0004 count as equal. A product never
    // bought before is not flagged.
    p.flag_preco = !ultima.IsEmpty() && Formatar3(p.vUnCom) != Formatar3(ultima.Fields(0).AsFloat()) ? "S" : "N";
    // CFOP2 keeps the supplier's code and is filled just once. The entry code is derived from it,
    // so running this again does not convert an already converted CFOP.
    if (p.CFOP2.empty()) p.CFOP2 = p.CFOP;
    if (!imp_.Emitente.NfePropria) {
      p.CFOP = CFOPEntrada(p.CFOP2);
      ComporPreco(p);
    }
  }
}

// Links an item to a product by hand and remembers the link for the supplier's next invoices. An
// item already linked must go through CancelarAssociacao first.
void TPassoProdutos::Associar(std::size_t item, int produto, const std::string& grade,
                              const std::string& descricaoGrade) {
  TProdImportacao& p = imp_.Prod.at(item);
  if (p.TPRODUTO > 0) throw EImportacao("Produto já associado.");
  // Reloaded so that a product registered since the last load is found.
  CarregarProdutos();
  if (!Produto(produto)) throw EImportacao("Produto não encontrado: " + std::to_string(produto));
  // Set before CalcularFator, which refuses an item without a product.
  p.TPRODUTO = produto;
  CalcularFator(item);
  if (!grade.empty()) {
    p.ID_GRADE = grade;
    p.DESCRICAO_ADIC = descricaoGrade;
  }
  // A link already stored for this code is kept as it is and no second one is inserted.
  if (!CodigoFornecedor(p.cProd))
    db::InsertRow(conexao_, "TPRODFORNEC",
            {{"CODIGO", p.cProd}, {"EAN_CODIGO", Texto(p.cEAN)}, {"NCM_CODIGO", Texto(p.NCM)},
             {"NCM_EXTIPI", Texto(p.EXTIPI)}, {"DESCRICAO", Texto(p.xProd)}, {"UNIDADE", Texto(p.uCom)},
             {"FK_CFOP", CFOPNumero(conexao_, p.CFOP2)}, {"FK_PESSOA", imp_.Emitente.TCLIENTE},
             {"FK_PRODUTO", produto}, {"ID_GRADE", Texto(grade)}});
}

// Deletes the stored link as well as clearing the item. With TPRODUTO back at 0, Associar accepts
// the item again; its quantity and cost stay until they are recalculated.
void TPassoProdutos::CancelarAssociacao(std::size_t item) {
  TProdImportacao& p = imp_.Prod.at(item);
  conexao_.ExecSQL("DELETE FROM TPRODFORNEC WHERE FK_PESSOA = :P AND CODIGO = :C",
                   {{"P", imp_.Emitente.TCLIENTE}, {"C", p.cProd}});
  p.TPRODUTO = 0;
}

// Marks the items as having no cost. Avancar then skips the comparison with the sale price, the
// note's items store cost 0, and AtualizarProdutos leaves the products' costs alone.
void TPassoProdutos::ZerarCusto() {
  for (TProdImportacao& p : imp_.Prod) {
    p.TemCusto = false;
    p.NCUSTOUNITARIO = 0;
  }
}

// Price from margin, for when the user changes the margin; RecalcularMargem goes the other way.
void TPassoProdutos::RecalcularPrecoSugerido(std::size_t item) {
  TProdImportacao& p = imp_.Prod.at(item);
  p.valor_venda = p.MARGEM / 100 * p.NCUSTOUNITARIO + p.NCUSTOUNITARIO;
}

void TPassoProdutos::RecalcularMargem(std::size_t item) {
  TProdImportacao& p = imp_.Prod.at(item);
  if (p.NCUSTOUNITARIO == 0) return;  // no cost, no margin over it
  // The inner factor of 100 makes a percentage, the outer pair rounds it to two decimals: cost 3
  // and price 4 give 33.33.
  p.MARGEM = std::round((p.valor_venda - p.NCUSTOUNITARIO) * 100 / p.NCUSTOUNITARIO * 100) / 100;
}

std::vector<std::string> TPassoProdutos::TanquesDoProduto(int produto) const {
  return fuel::TanquesDoCombustivel(conexao_, produto);
}

// Builds one warning for the products with tanks that no nozzle leads to, naming a product once
// even if several items bring it. The result is empty when there is nothing to warn about.
std::string TPassoProdutos::AvisoTanquesSemBico() const {
  std::string aviso;
  std::vector<int> vistos;
  for (const TProdImportacao& p : imp_.Prod) {
    if (p.TPRODUTO <= 0 || std::find(vistos.begin(), vistos.end(), p.TPRODUTO) != vistos.end()) continue;
    vistos.push_back(p.TPRODUTO);
    const std::vector<std::string> tanques = fuel::TanquesSemBico(conexao_, p.TPRODUTO);
    if (tanques.empty()) continue;
    std::string numeros;
    for (const std::string& t : tanques) numeros += (numeros.empty() ? "" : ", ") + t;
    const TProdutoCompra* produto = Produto(p.TPRODUTO);
    aviso += (aviso.empty() ? "" : " ") + (produto ? produto->DESCRICAO : p.xProd) +
             (tanques.size() == 1 ? " tem o tanque " : " tem os tanques ") + numeros + " sem bico cadastrado.";
  }
  if (aviso.empty()) return {};
  return aviso + " O tanque do LMC é achado pelos bicos: cadastre os bicos do tanque em Cadastros → Arvore do Posto "
                 "para informá-lo nesta nota.";
}

// Adds a tank line for the tanks of the note's products. A tank already listed is skipped, so
// calling this again keeps the volumes typed so far.
void TPassoProdutos::InformarTanques() {
  for (const TProdImportacao& p : imp_.Prod) {
    const std::vector<std::string> tanques = TanquesDoProduto(p.TPRODUTO);
    for (const std::string& t : tanques) {
      bool existe = false;
      for (const auto& linha : imp_.Tanque) existe = existe || linha.NRTANQUE == t;
      if (existe) continue;
      TTanqueImportacao linha{t, 0, 0, p.NCUSTOUNITARIO, imp_.Emitente.dSaiEnt};
      // With a single tank the whole entry goes into it. With several the volumes start at 0, for
      // the user to divide.
      if (tanques.size() == 1) linha.QTD = linha.SALDO = p.qtdEntrada;
      imp_.Tanque.push_back(linha);
    }
  }
}

// Checks the whole step before the user moves on, throwing at the first problem. The products are
// reloaded so that the checks use the current prices and types.
void TPassoProdutos::Avancar() {
  CarregarProdutos();
  std::map<int, double> combustivel;  // litres received per fuel product
  for (std::size_t i = 0; i < imp_.Prod.size(); ++i) {
    // Recorded before the checks, so that after a throw itemFalha_ tells which item caused it.
    itemFalha_ = i;
    const TProdImportacao& p = imp_.Prod[i];
    if (p.TPRODUTO <= 0) throw EImportacao("Favor associar produto!");
    if (p.qtdEntrada <= 0)
      throw EImportacao("Produto " + std::to_string(p.nItem) + " com quantidade de entrada zero: corrija o fator "
                        "de conversão ou a quantidade!");
    if (rtl::Trim(p.CFOP).empty()) throw EImportacao("Favor configurar CFOP dos produtos!");
    // A code starting with 5 or 6 is an outgoing operation and cannot describe an entry. The blank
    // check before this guarantees a first character to look at.
    if (p.CFOP[0] == '5' || p.CFOP[0] == '6')
      throw EImportacao("Não é Permitido CFOP de Saida Para Nota de Entrada! Informe CFOP Iniciado com 1");
    if (CFOPNumero(conexao_, p.CFOP) == 0) throw EImportacao("CFOP não cadastrada!");
    // A cost above the sale price often means a wrong conversion factor. The check does not apply
    // when the item has no cost, when costs are not to be updated, or when the item is flagged "S"
    // in flag_altera.
    if (p.TemCusto && p.NCUSTOUNITARIO > p.PRECO_VENDA && !NaoAtualizaCusto && p.flag_altera != "S")
      throw EImportacao("Produto " + std::to_string(p.nItem) + "\rCom Valor de Custo " + Formatar3(p.NCUSTOUNITARIO) +
                        "\rMaior que Valor de Venda " + Formatar3(p.PRECO_VENDA) +
                        "\rCorrigir Fator de Conversão, Quantidade ou Preço de Custo!");
    const TProdutoCompra* produto = Produto(p.TPRODUTO);
    // Tank volumes are asked for only if the product has a tank to put them in. Items of the same
    // product are added up: 3000 and 2000 litres make 5000 to be divided.
    if (produto && produto->TIPO == "2" && !TanquesDoProduto(p.TPRODUTO).empty()) {
      if (imp_.Tanque.empty()) throw EImportacao("Favor informar o TANQUE P/LMC!");
      combustivel[p.TPRODUTO] += p.qtdEntrada;
    }
  }
  // The litres typed per tank must add up to what each fuel item brings.
  for (const auto& [produto, litros] : combustivel) {
    double tanques = 0;
    for (const std::string& t : TanquesDoProduto(produto))
      for (const auto& linha : imp_.Tanque)
        if (linha.NRTANQUE == t) tanques += linha.QTD;
    // The tolerance is half of the last decimal shown. Against 5000 litres, 4999.9998 passes and
    // 4999.999 is refused.
    if (std::fabs(tanques - litros) > 0.0005) {
      // The loop does not stop at a match, so the last item of the product is the one reported.
      for (std::size_t i = 0; i < imp_.Prod.size(); ++i)
        if (imp_.Prod[i].TPRODUTO == produto) itemFalha_ = i;
      throw EImportacao("Os volumes informados nos tanques (" + Formatar3(tanques) +
                        ") não somam a quantidade do produto " + Produto(produto)->DESCRICAO + " (" +
                        Formatar3(litros) + ")!");
    }
  }
}

// ------------------------------------------------------------ the write

int LocalizarTransportadora(db::TConnection& c, const std::string& documento) {
  const std::string doc = rtl::OnlyDigits(documento);
  if (doc.empty()) return 0;
  // Limited to TIPO_CAD 3, so a firm registered as a supplier under the same document is not taken
  // for the carrier.
  const Variant id = c.ExecScalar(
      std::string("SELECT MIN(ID) FROM CLIENTES WHERE TIPO_CAD = 3 AND ") + kDocumentoDigitos + " = :D", {{"D", doc}});
  return id.IsNull() ? 0 : static_cast<int>(id.AsInteger());
}

// Finds the carrier by its document or registers it, leaving its ID in TTRANSP. Without a document
// nothing is done, and a carrier already registered is not changed.
void GravarTransportadora(db::TConnection& c, TEmitenteImportacao& e, bool Isento) {
  const std::string doc = rtl::OnlyDigits(e.CNPJCPF_TRANSP);
  if (doc.empty()) return;
  e.TTRANSP = LocalizarTransportadora(c, doc);
  if (e.TTRANSP > 0) return;
  // More than 11 digits cannot be a CPF, so a 14-digit CNPJ makes PESSOA "J" and an 11-digit CPF
  // makes it "F".
  TParamValues colunas = {{"CPF_CNPJ", doc},
                          {"RAZAOSOCIAL", Texto(e.xNome_transp)},
                          {"NOMEFANTASIA", Texto(e.xNome_transp)},
                          {"ISENTO_IE", Isento ? "S" : "N"},
                          {"ENDERECO", Texto(e.xEnder_TRANSP)},
                          {"TIPO_CAD", 3},
                          {"UF", Texto(e.UF_transp)},
                          {"CODMUN", e.cMunTransp ? Variant(e.cMunTransp) : Variant()},
                          {"CIDADE", Texto(e.xMun_TRANSP)},
                          {"PESSOA", doc.size() > 11 ? "J" : "F"}};
  if (!Isento) colunas.emplace_back("IE", Texto(e.IE_TRANSP));
  db::InsertRow(c, "CLIENTES", colunas);
  e.TTRANSP = LocalizarTransportadora(c, doc);
}

// True only for an inbound note without an authorisation protocol. A handle that does not exist
// counts zero rows and gives false.
bool NotaSubstituivel(db::TConnection& c, int handle) {
  return c.ExecScalar("SELECT COUNT(*) FROM TNOTA WHERE HANDLE = :H AND CTIPONFE = '2' AND "
                      "(CPROTOCOLO IS NULL OR CPROTOCOLO = '')",
                      {{"H", handle}})
             .AsInteger() > 0;
}

namespace {

void ExcluirNota(db::TConnection& c, int handle) {
  if (!NotaSubstituivel(c, handle))
    throw EImportacao("Só uma nota de entrada sem protocolo de autorização pode ser substituída.");
  // The stock goes back before the rows are deleted, because the call receives just the handle and
  // the items must still be there. The child tables are then emptied before the header.
  invoicing::MoverEstoqueDaEntrada(c, handle, false);
  for (const char* tabela : {"TNOTADUPLICATA", "TNOTATANQUE", "TNOTAITEM"})
    c.ExecSQL(std::string("DELETE FROM ") + tabela + " WHERE TNOTA = :H", {{"H", handle}});
  c.ExecSQL("DELETE FROM TNOTA WHERE HANDLE = :H", {{"H", handle}});
}

// Writes the note's header. CTIPONFE "2" is what later marks it as a purchase for NotaSubstituivel
// and for the last-price query in Preparar. Volume and weight totals are null, not 0, when the
// invoice lists no volumes.
void InserirCabecalho(db::TConnection& c, std::int64_t handle, std::int64_t codigo, const TImportacaoNFe& imp,
                      const TOpcoesGravacao& op) {
  const TEmitenteImportacao& e = imp.Emitente;
  // The header has room for one operation code, so the last item's CFOP is used, or 0 when there
  // are no items.
  const int natop = imp.Prod.empty() ? 0 : CFOPNumero(c, imp.Prod.back().CFOP);
  db::InsertRow(c, "TNOTA",
          {{"HANDLE", handle}, {"CODIGO", codigo}, {"FK_CLIENTE", e.TCLIENTE}, {"FK_EMITENTE", op.Empresa},
           {"FK_NATOP", natop}, {"NINDFORMAPAGAMENTO", e.FormaPagamento}, {"NSERIE", Texto(e.serie)},
           {"NUMERONF", e.nNF}, {"DDATAEMIT", DateOrNull(e.dEmi)}, {"DDATAENTSAIDA", DateOrNull(e.dSaiEnt)}, {"CTIPONFE", "2"},
           {"CTIPOIMPRESSAO", Texto(e.tpImp)}, {"CFINALIDADEEMISSAO", Texto(e.finNFe)},
           {"CMODELONF", Texto(e.modelo)}, {"CMOVIMENTACAO", "S"}, {"NREGIMETRIBUTACAO", op.RegimeTributario},
           {"NTVBCICMS", e.vBC_TOTAL}, {"NTVICMS", e.vICMS_TOTAL}, {"NTVBCICMSST", e.vBCST_TOTAL},
           {"NTICMSST", e.vST_TOTAL}, {"NTVPROD_SERV", e.vProd_TOTAL}, {"NTVFRETE", e.vFrete_TOTAL},
           {"NTVSEGURO", e.vSeg_TOTAL}, {"NTVDESC", e.vDesc_TOTAL}, {"NTVII", e.vII_TOTAL},
           {"NTVIPI", e.vIPI_TOTAL}, {"NTVPIS", e.vPIS_TOTAL}, {"NTVCOFINS", e.vCOFINS_TOTAL},
           {"NTVOUTRO", e.vOutro_TOTAL}, {"NTVNF", e.vNF_TOTAL},
           {"FK_TRANSPORTADORA", e.TTRANSP > 0 ? Variant(e.TTRANSP) : Variant()},
           {"CPLACAVEICTRANSP", Texto(e.placa)}, {"CUFVEICTRANSP", Texto(e.UF_placa)},
           {"CRNTCVEICTRANSP", Texto(e.RNTC)}, {"CMODFRETE", Texto(e.modFrete)},
           {"QTDVOLUME", e.Volumes.empty() ? Variant() : Variant(e.QtdVolumes())},
           {"ESPECIEVOL", Texto(e.EspecieVolumes())},
           {"NTOTAL_PESO_LIQUIDO", e.Volumes.empty() ? Variant() : Variant(e.PesoLiquido())},
           {"NTOTAL_PESO", e.Volumes.empty() ? Variant() : Variant(e.PesoBruto())}, {"CCHAVENFE", e.chNFe},
           {"CPROTOCOLO", Texto(e.nProt)}, {"CINFADCPL", Texto(e.InfAdic)}, {"TARIFA", e.TARIFA},
           {"ID_DEPOSITO", e.ID_DEPOSITO > 0 ? Variant(e.ID_DEPOSITO) : Variant()},
           {"ID_CONTRIBUINTE", op.Empresa}, {"XML_RETORNO", imp.XML}});
}

// Stores one line of the note. The quantity is the converted one while the unit price stays as
// invoiced, which is the price Preparar compares with on the next import. The discount percentage
// comes from the values, 5 on 200 being 2.5, and is 0 when the line has no value.
void InserirItem(db::TConnection& c, std::int64_t nota, const TProdImportacao& p, const TImportacaoNFe& imp,
                 const TOpcoesGravacao& op) {
  db::InsertRow(c, "TNOTAITEM",
          {{"HANDLE", core::TNumerador::CreateID(c, "TNOTAITEM")}, {"TNOTA", nota}, {"NORDEMITEM", p.nItem},
           {"FK_PRODUTO", p.TPRODUTO}, {"NCODEAN", Texto(p.cEAN)}, {"CEANTRIB", Texto(p.cEAN)},
           {"CDESCRICAOPRODUTO", Texto(p.xProd)}, {"NCODNCM", Texto(p.NCM)}, {"CEX_TIPI", Texto(p.EXTIPI)},
           {"CCFOP", Texto(p.CFOP)}, {"FK_TCFOP", CFOPNumero(c, p.CFOP)}, {"CUNIDADECOMERCIAL", Texto(p.uCom)},
           {"NQTDECOMERCIALIZADA", p.qtdEntrada}, {"NVLRUNITCOMERCIALIZACAO", p.vUnCom},
           {"NVLRUNITTRIBUTAVEL", p.vUnCom}, {"NVLRBRUTOPRODUTO", p.vProd}, {"CUNIDADETRIBUTAVEL", Texto(p.uTrib)},
           {"NQTDETRIBUTAVEL", p.qTrib}, {"NCUSTOUNITARIO", p.TemCusto ? p.NCUSTOUNITARIO : 0.0},
           {"NDESC_VALOR", p.vDesc}, {"NDESC_PERC", p.vProd > 0 ? p.vDesc * 100 / p.vProd : 0.0},
           {"NVFRETE", p.vFrete}, {"NVSEG", p.vSeg}, {"NVOUTRAS", p.vOutro}, {"CICMS_ORIG", Texto(p.orig)},
           {"CICMS_CST", Texto(p.CST)}, {"CICMS_MODBC", Texto(p.modBC)}, {"NICMS_PREDBC", p.pRedBC},
           {"NICMS_VBC", p.vBC}, {"NICMS_PICMS", p.pICMS}, {"NICMS_VLRICMS", p.vICMS},
           {"CICMS_MODBCST", Texto(p.modBCST)}, {"NICMS_PMVAST", p.pMVAST}, {"NICMS_PREDBCST", p.pRedBCST},
           {"NICMS_VBCST", p.vBCST}, {"NICMS_PICMSST", p.pICMSST}, {"NICMS_VICMSST", p.vICMSST},
           {"NVALBASEICMSRET", p.vBCSTRet}, {"NVALICMSRET", p.vICMSSTRet},
           {"CIPITRIB_CST", Texto(p.CSTIPI)}, {"CCIPI_CLENQ", Texto(p.cEnq)}, {"CIPI_CNPJPROD", Texto(p.CNPJProd)},
           {"CIPI_CODSELO", Texto(p.cSelo)}, {"CIPI_QTDESELO", p.qSelo ? Variant(std::to_string(p.qSelo)) : Variant()},
           {"NIPITRIB_VLRBC", p.vBCIPI}, {"NIPITRIB_VLRUNID", p.vUnid_IPI}, {"NIPITRIB_PIPI", p.pIPI},
           {"NIPITRIB_VIPI", p.vIPI}, {"CPIS_CST", p.CST_PIS}, {"NPIS_VLRBC", p.vBC_PIS}, {"NPIS_PPIS", p.pPIS},
           {"NPIS_VPIS", p.vPIS}, {"NPIS_VLRALIQPROD", p.vAliqProd_PIS}, {"NPIS_QTDTRIB", p.qBCProd_PIS},
           {"NPISST_VBC", p.vBc_PISST}, {"NPISST_PPIS", p.pPis_PISST}, {"NPISST_VALIQPROD", p.vAliqProd_PISST},
           {"NPISST_VPIS", p.vPIS_PISST}, {"NPISST_QTDTRIB", p.qBCProd_PISST}, {"CCOFINS_CST", p.CST_COFINS},
           {"NCOFINS_VLRBC", p.vBC_COFINS}, {"NCOFINS_PCOFINS", p.pCOFINS}, {"NCOFINS_ALIQPROD", p.vAliqProd_COFINS},
           {"NCOFINS_VLRCOFINS", p.vCOFINS}, {"NCOFINSST_VLRBC", p.vBC_COFINSST},
           {"NCOFINSST_PCOFINS", p.pCOFINS_COFINSST}, {"NCOFINSST_ALIQPROD", p.vAliqProd_COFINSST},
           {"NCOFINSST_VCOFINS", p.vCOFINSST}, {"NCOFINSST_QTDTRIB", p.qBCProd_COFINSST},
           {"CINFADPROD", Texto(p.infAdProd)}, {"ID_GRADE", Texto(p.ID_GRADE)},
           {"DESCRICAO_ADIC", Texto(p.DESCRICAO_ADIC)}, {"ID_CONTRIBUINTE", op.Empresa},
           {"ID_DEPOSITO", imp.Emitente.ID_DEPOSITO > 0 ? Variant(imp.Emitente.ID_DEPOSITO) : Variant()}});
}

// The purchase of each product, written once: purchase price and missing
// codes of its last item, and the cost with its average weighted by the
// quantities (the stock on hand and what this note brings).
void AtualizarProdutos(db::TConnection& c, const TImportacaoNFe& imp, const TOpcoesGravacao& op) {
  // The distinct products in order of appearance, so a product on several items is updated once.
  std::vector<int> ordem;
  for (const auto& p : imp.Prod)
    if (std::find(ordem.begin(), ordem.end(), p.TPRODUTO) == ordem.end()) ordem.push_back(p.TPRODUTO);
  for (int id : ordem) {
    db::TQuery q(c);
    q.SetSQL("SELECT NCM, EAN, EX_TIPI, ESTOQUE, VALOR_CUSTO, VALOR_CUSTO_MEDIO FROM PRODUTOS WHERE ID = :ID");
    q.ParamByName("ID").SetAsInteger(id);
    q.Open();
    if (q.IsEmpty()) throw EImportacao("Produto " + std::to_string(id) + " não encontrado no cadastro.");
    double quantidadeCusto = 0, valorCusto = 0;
    // Never null after the loop, since the IDs come from these same items. ultimoComCusto stays
    // null when none of the product's items has a cost.
    const TProdImportacao* ultimo = nullptr;
    const TProdImportacao* ultimoComCusto = nullptr;
    for (const auto& p : imp.Prod) {
      if (p.TPRODUTO != id) continue;
      ultimo = &p;
      if (p.TemCusto && p.NCUSTOUNITARIO > 0) {
        ultimoComCusto = &p;
        quantidadeCusto += p.qtdEntrada;
        valorCusto += p.NCUSTOUNITARIO * p.qtdEntrada;
      }
    }
    const double estoque = q.FieldByName("ESTOQUE").AsFloat();
    TParamValues v = {{"ID", id}, {"VALOR_COMPRA", ultimo->vUnCom}};
    std::string sets = "VALOR_COMPRA = :VALOR_COMPRA";
    // Fills a code on the product only where the registered one is blank and the note brings one,
    // so codes already registered are not overwritten.
    const auto codigo = [&](const char* coluna, const std::string& valor) {
      if (rtl::Trim(q.FieldByName(coluna).AsString()).empty() && !valor.empty()) {
        sets += std::string(", ") + coluna + " = :" + coluna;
        v.emplace_back(coluna, valor);
      }
    };
    codigo("NCM", ultimo->NCM);
    codigo("EAN", nfe::GTINDoItem(ultimo->cEAN));  // "SEM GTIN" is no bar code
    codigo("EX_TIPI", ultimo->EXTIPI);
    if (ultimoComCusto && !op.NaoAtualizaCusto) {
      // The stock on hand at its average; a product registered by hand has
      // only the cost typed with it, which then stands for that average.
      const double medio = q.FieldByName("VALOR_CUSTO_MEDIO").AsFloat() > 0 ? q.FieldByName("VALOR_CUSTO_MEDIO").AsFloat()
                                                                              : q.FieldByName("VALOR_CUSTO").AsFloat();
      // Ten in stock at 8 and 20 bought at 11 give (80 + 220) / 30 = 10. Without stock or a known
      // average, the average of this note's items stands alone. The divisor is positive because
      // GravarNotaImportada has refused zero quantities.
      const double novoMedio = estoque > 0 && medio > 0
                                   ? (medio * estoque + valorCusto) / (estoque + quantidadeCusto)
                                   : valorCusto / quantidadeCusto;
      sets += ", VALOR_CUSTO_ANT = :ANT, VALOR_CUSTO = :CUSTO, VALOR_CUSTO_MEDIO = :MEDIO";
      // The cost read before the update becomes the previous cost.
      v.emplace_back("ANT", q.FieldByName("VALOR_CUSTO").Value());
      v.emplace_back("CUSTO", ultimoComCusto->NCUSTOUNITARIO);
      v.emplace_back("MEDIO", novoMedio);
    }
    c.ExecSQL("UPDATE PRODUTOS SET " + sets + " WHERE ID = :ID", v);
  }
  // New prices go in only for items flagged "S". When two items of one product are flagged, the
  // later one wins.
  for (const auto& p : imp.Prod)
    if (p.flag_altera == "S")
      c.ExecSQL("UPDATE PRODUTOS SET MARGEM = :M, VALOR_VENDA = :V WHERE ID = :ID",
                {{"M", p.MARGEM}, {"V", p.valor_venda}, {"ID", p.TPRODUTO}});
}

// Writes the note's instalments and, if an expense type was chosen, a payable for each one
// written. Instalments without a positive value are skipped in both places.
void InserirDuplicatas(db::TConnection& c, std::int64_t nota, const TImportacaoNFe& imp, const TOpcoesGravacao& op) {
  const TEmitenteImportacao& e = imp.Emitente;
  const Variant nome =
      op.Despesa ? c.ExecScalar("SELECT RAZAOSOCIAL FROM CLIENTES WHERE ID = :ID", {{"ID", e.TCLIENTE}}) : Variant();
  for (const TDupImportacao& d : imp.Dup) {
    if (d.vDup <= 0) continue;
    db::InsertRow(c, "TNOTADUPLICATA",
            {{"HANDLE", core::TNumerador::CreateID(c, "TNOTADUPLICATA")}, {"TNOTA", nota}, {"FK_CLIENTE", e.TCLIENTE},
             {"CNUMERO", Texto(d.nDup)}, {"DVENCIMENTO", DateOrNull(d.dVenc)}, {"NVALOR", d.vDup},
             {"TIPO", e.NfePropria ? "V" : "C"}});
    if (!op.Despesa) continue;
    const finance::TDespesaDuplicatas& tipo = *op.Despesa;
    // Through the expense module's audited table: the payable and its audit
    // rows belong to the note's transaction.
    db::TTable& movimento = op.Despesas->DESPESAS_MOVIMENTO;
    movimento.Append();
    const auto por = [&movimento](const char* campo, const Variant& v) { movimento.FieldByName(campo).SetValue(v); };
    por("DATA", DateOrNull(d.dVenc));
    por("VALOR", d.vDup);
    por("REFERENCIA", "REF A NFE " + std::to_string(e.nNF) + "." + e.serie);
    por("COD_DESPESA", tipo.COD_DESPESA);
    por("GRUPO", Texto(tipo.GRUPO));
    por("TIPO", Texto(tipo.TIPO));
    por("ID_FORNECEDOR", e.TCLIENTE);
    por("NOME", nome);
    // A payment date means the payables are entered as already paid, together with the way of
    // payment; without it both fields are left unset.
    if (tipo.DATA_PAG) {
      por("DATA_PAG", DateOrNull(*tipo.DATA_PAG));
      por("COD_TIPO", tipo.COD_TIPO);
    }
    if (tipo.ID_CONTA > 0) por("ID_CONTA", tipo.ID_CONTA);
    movimento.Post();
  }
}

}  // namespace

// Writes the whole import and returns the new note's handle. A failure inside the transaction
// undoes everything, including the removal of a replaced note, and reaches the caller as
// EImportacao.
std::int64_t GravarNotaImportada(db::TConnection& c, const TImportacaoNFe& imp, const TOpcoesGravacao& op) {
  // The payables are posted through the expense module's own connection. On another connection
  // they would fall outside this transaction and survive its rollback.
  if (op.Despesa && (!op.Despesas || &op.Despesas->Dm().Conexao != &c))
    throw EImportacao("Erro ao importar a nota: as despesas precisam do módulo de despesas na mesma conexão.");
  try {
    db::TTransaction t(c);
    // The replaced note goes first, otherwise its own key would trip the duplicate check that
    // follows.
    if (op.HandleSubstituida > 0) ExcluirNota(c, op.HandleSubstituida);
    if (c.ExecScalar("SELECT COUNT(*) FROM TNOTA WHERE CCHAVENFE = :K", {{"K", imp.Emitente.chNFe}}).AsInteger() > 0)
      throw EImportacao("Não foi possível importar. Nota fiscal já existe no sistema");
    // Repeats the essential checks of Avancar, as the averages below divide by these quantities
    // and the items need a product.
    for (const auto& p : imp.Prod)
      if (p.TPRODUTO <= 0 || p.qtdEntrada <= 0)
        throw EImportacao("Item " + std::to_string(p.nItem) + " sem produto associado ou com quantidade zero.");
    const std::int64_t handle = core::TNumerador::CreateID(c, "TNOTA");
    const std::int64_t codigo = core::TNumerador::CreateID(c, "TNOTA");
    InserirCabecalho(c, handle, codigo, imp, op);
    // Marks the warranty note with this note's entry date and handle.
    if (op.HandleGarantia > 0)
      c.ExecSQL("UPDATE TNOTA SET DTGARANTIA_DEV = :D, NFGARANTIA_DEV = :N WHERE HANDLE = :H",
                {{"D", DateOrNull(imp.Emitente.dSaiEnt)}, {"N", handle}, {"H", op.HandleGarantia}});
    for (const auto& p : imp.Prod) InserirItem(c, handle, p, imp, op);
    // Must run before the stock movement at the end: the average cost weighs the stock as it was
    // before this purchase.
    AtualizarProdutos(c, imp, op);
    InserirDuplicatas(c, handle, imp, op);
    // Tanks left at zero are not stored. The balance starts equal to the volume received.
    for (const TTanqueImportacao& tanque : imp.Tanque)
      if (tanque.QTD > 0)
        db::InsertRow(c, "TNOTATANQUE",
                {{"TNOTA", handle}, {"NRTANQUE", tanque.NRTANQUE}, {"QTD", tanque.QTD}, {"SALDO", tanque.QTD},
                 {"CUSTO", tanque.CUSTO}, {"DATA", DateOrNull(tanque.DATA.DateOnly())}});
    // Comes after the items are stored, since the movement is given only the note's handle.
    // ExcluirNota makes the same call with false to take the stock back.
    invoicing::MoverEstoqueDaEntrada(c, handle, true);
    t.Commit();
    // Left until after the commit, so pending audit entries are not written for a note that was
    // rolled back.
    if (op.Despesa) op.Despesas->Dm().GravarAuditoriaPendente();
    return handle;
  } catch (const std::exception& e) {
    // The payables table kept in memory forgets the rows rolled back.
    if (op.Despesa) {
      // The transaction object belongs to the try block, so it is already gone when this runs.
      // Cancel drops a half-filled row and Refresh reads the table again; an error here is
      // swallowed so that the original one is reported.
      try {
        op.Despesas->DESPESAS_MOVIMENTO.Cancel();
        op.Despesas->DESPESAS_MOVIMENTO.Refresh();
      } catch (const std::exception&) {
      }
    }
    throw EImportacao(std::string("Erro ao importar a nota: ") + e.what());
  }
}

}  // namespace purchasing
