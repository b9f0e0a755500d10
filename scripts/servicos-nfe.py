#!/usr/bin/env python3
"""Builds the NF-e services table (nfe/services/FiscNFeServicos.ini) from the
published web-service address lists: nfe-webservices.csv, nfe-autorizadores.csv
and nfce-consulta.csv of the shared data folder.

usage: scripts/servicos-nfe.py <shared data folder> > nfe/services/FiscNFeServicos.ini
"""
import csv
import sys
from collections import OrderedDict
from pathlib import Path

NAMESPACE = "http://www.portalfiscal.inf.br/nfe"
UFS = ["AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA", "PB", "PE",
       "PI", "PR", "RJ", "RN", "RO", "RS", "RR", "SC", "SE", "SP", "TO"]
AUTORIZADORES = {"55": ["SVAN", "SVRS", "SVC-AN", "SVC-RS", "AN"], "65": ["SVAN", "SVRS"]}
PREFIXO = {"55": "NFe", "65": "NFCe"}
AMBIENTE = {"1": "P", "2": "H"}


def autorizador(nome):
    return {"SVCAN": "SVC-AN", "SVCRS": "SVC-RS"}.get(nome, nome)


def versao(texto):
    return "%.2f" % float(texto)


def chave(linha):
    """The table's key for one published row, or None for a service it does not carry."""
    servico, v, operacao = linha["servico"], linha["versao"], linha["operacao"]
    # The layout-4.00 operations end in 4, whatever version their messages carry.
    layout4 = operacao.endswith("4")
    if servico == "RecepcaoEvento":
        return "RecepcaoEvento_" + ("4.00" if layout4 else versao(v))
    if servico == "NfeConsultaCadastro":
        return "NfeConsultaCadastro_" + ("4.00" if layout4 else versao(v))
    if servico == "RecepcaoEPEC":
        return "EventoEPEC_" + versao(v)
    if servico == "CscNFCe":
        return "AdministrarCSCNFCe_" + versao(v)
    if servico == "NfeDistribuicaoDFe":
        return "NFeDistribuicaoDFe_" + versao(v)
    if servico == "NfeConsultaQR":
        return "URL-QRCode_" + versao(int(v) / 100)
    if servico in ("NfeStatusServico", "NfeAutorizacao", "NfeRetAutorizacao", "NfeConsultaProtocolo",
                   "NfeInutilizacao", "NfeDownloadNF"):
        return servico + "_" + versao(v)
    return None


def main(pasta):
    pasta = Path(pasta)
    secoes = OrderedDict()
    for modelo in ("55", "65"):
        for nome in UFS + AUTORIZADORES[modelo]:
            for amb in ("P", "H"):
                secoes["%s_%s_%s" % (PREFIXO[modelo], nome, amb)] = OrderedDict()
    soap = OrderedDict((nome, OrderedDict()) for nome in ("WSDL_V4", "SOAP_V4", "WSDL_V4_SP", "SOAP_V4_SP",
                                                          "SOAP_V4_BA"))

    with open(pasta / "nfe-autorizadores.csv", newline="") as f:
        for linha in csv.DictReader(f):
            uf, aut = linha["uf"], autorizador(linha["autorizador"])
            if uf in UFS and aut != uf:
                for amb in ("P", "H"):
                    secoes["%s_%s_%s" % (PREFIXO[linha["modelo"]], uf, amb)]["Usar"] = \
                        "%s_%s_%s" % (PREFIXO[linha["modelo"]], aut, amb)

    with open(pasta / "nfe-webservices.csv", newline="") as f:
        for linha in csv.DictReader(f):
            nome = chave(linha)
            if nome is None:
                continue
            secao = "%s_%s_%s" % (PREFIXO[linha["modelo"]], autorizador(linha["autorizador"]),
                                  AMBIENTE[linha["tpAmb"]])
            secoes.setdefault(secao, OrderedDict())[nome] = linha["url"]
            if nome.startswith("URL-QRCode"):
                secoes[secao]["URL-QRCode"] = linha["url"]
            if nome.endswith("_4.00") and not nome.startswith("URL-"):
                acao = "%s/wsdl/%s/%s" % (NAMESPACE, linha["operacao"], linha["metodo"])
                wsdl = "%s/wsdl/%s" % (NAMESPACE, linha["operacao"])
                sufixo = {"SP": "_SP", "BA": "_BA"}.get(linha["autorizador"], "")
                if sufixo != "_BA":
                    soap["WSDL_V4" + sufixo].setdefault(nome, wsdl)
                soap["SOAP_V4" + sufixo].setdefault(nome, acao)

    with open(pasta / "nfce-consulta.csv", newline="") as f:
        for linha in csv.DictReader(f):
            secao = "NFCe_%s_%s" % (linha["uf"], AMBIENTE[linha["tpAmb"]])
            if secao in secoes:
                secoes[secao]["URL-ConsultaNFCe"] = linha["url"]
                secoes[secao]["URL-ConsultaNFCe_2.00"] = linha["url"]

    for amb in ("P", "H"):
        secoes["NFe_BA_" + amb]["SoapAction"] = "SOAP_V4_BA"

    saida = ["; Services table of the NF-e component: web-service addresses by model, state or",
             "; authoriser, environment (P production, H homologation) and service with its layout",
             "; version. \"Usar\" names the section consulted for what a section does not hold.",
             "; Built by scripts/servicos-nfe.py from the published address lists",
             "; nfe-webservices.csv, nfe-autorizadores.csv and nfce-consulta.csv of the shared data",
             "; folder. The addresses change: a file named by the settings replaces this table."]
    for nome, chaves in list(secoes.items()) + list(soap.items()):
        saida.append("")
        saida.append("[%s]" % nome)
        saida.extend("%s=%s" % kv for kv in chaves.items())
    sys.stdout.buffer.write(("\r\n".join(saida) + "\r\n").encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "../shared/data")
