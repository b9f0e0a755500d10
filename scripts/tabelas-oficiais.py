#!/usr/bin/env python3
"""Builds the official code tables built into the program (core/TabelasOficiaisDados.cpp)
from the shared reference folder: ncm.csv, cest.csv (with its NCM links), cfop.csv,
anp.csv and anp-mono.csv (the fuels of the single-phase ICMS with the amount per unit),
and their provenance notes SOURCES.md, which give each file's checksum, row count and
source, and each source's date (for the single-phase table, the day the agreements that
set its amounts were published).

usage: scripts/tabelas-oficiais.py <shared reference folder> > core/TabelasOficiaisDados.cpp

A file whose checksum or row count differs from SOURCES.md is refused, so the date the
program reports always belongs to the rows it loads.
"""
import csv
import hashlib
import re
import sys
from pathlib import Path

# Table name in the program, file, columns read, code length.
TABELAS = [
    ("NCM", "ncm.csv", ("codigo", None, "descricao"), 8),
    ("CEST", "cest.csv", ("cest", "ncm", "descricao"), 7),
    ("CFOP", "cfop.csv", ("codigo", None, "descricao"), 4),
    ("ANP", "anp.csv", ("codigo", None, "descricao"), 9),
]
MONOFASICO = ("ANP_MONO", "anp-mono.csv")


def falha(texto):
    sys.exit("tabelas-oficiais: " + texto)


def procedencia(pasta):
    """Per file: its sha256 and row count, and the date of its source."""
    texto = (pasta / "SOURCES.md").read_text(encoding="utf-8")
    arquivos = {}
    for m in re.finditer(r"^\| `([a-z-]+\.csv)` \|[^|]*\| ([\d,]+)[^|]*\| `([0-9a-f]{64})` \|$", texto, re.M):
        arquivos[m.group(1)] = {"linhas": int(m.group(2).replace(",", "")), "sha256": m.group(3)}
    # Source rows in order; "same commit" takes the date of the row above.
    datas, ultima = {}, None
    for m in re.finditer(r"^\| (S\d+) \| [^|]* \| ([^|]*) \|", texto, re.M):
        d = re.search(r"\((\d{4}-\d{2}-\d{2})\)", m.group(2))
        if d:
            ultima = d.group(1)
        elif "same commit" not in m.group(2):
            ultima = None
        datas[m.group(1)] = ultima
    for m in re.finditer(r"^- `([a-z]+\.csv)`, from (.*)$", texto, re.M):
        fonte = re.search(r"\b(S\d+)\b", m.group(2))
        if m.group(1) in arquivos and fonte:
            arquivos[m.group(1)]["data"] = datas.get(fonte.group(1))
    # The single-phase table's amounts come from agreements, not from a source
    # row: its date is the day they were published, as its own section says.
    secao = re.search(r"^## The single-phase fuel ICMS table \(`anp-mono\.csv`\)$(.*?)(?=^## |\Z)", texto, re.M | re.S)
    publicado = secao and re.search(r"published in the Di.rio Oficial da Uni.o on (\d{4}-\d{2}-\d{2})", secao.group(1))
    if MONOFASICO[1] in arquivos and publicado:
        arquivos[MONOFASICO[1]]["data"] = publicado.group(1)
    return arquivos


def linhas_conferidas(pasta, arquivo, esperado):
    """The rows of a file whose checksum, row count and date SOURCES.md gives."""
    dados = (pasta / arquivo).read_bytes()
    if hashlib.sha256(dados).hexdigest() != esperado["sha256"]:
        falha("%s does not match the checksum in SOURCES.md" % arquivo)
    if not esperado.get("data"):
        falha("SOURCES.md gives no date for the source of %s" % arquivo)
    linhas = list(csv.DictReader(dados.decode("utf-8").splitlines(), delimiter=";"))
    if len(linhas) != esperado["linhas"]:
        falha("%s has %d rows, SOURCES.md says %d" % (arquivo, len(linhas), esperado["linhas"]))
    return linhas


def ler_monofasico(pasta, arquivo, esperado, anp):
    """The single-phase rows: every code one of the ANP table's, a positive amount
    per unit with at most four decimals (the NF-e's ad rem rate), a unit, the day
    the amount applies from and the agreement."""
    saida, vistos = [], set()
    for n, linha in enumerate(linhas_conferidas(pasta, arquivo, esperado), start=2):
        c, d, icms = linha["codigo"], linha["descricao"], linha["icms"]
        unidade, vigencia, norma = linha["unidade"], linha["vigencia_inicio"], linha["norma"]
        if (c not in anp or not d.strip() or not re.fullmatch(r"\d+(\.\d{1,4})?", icms) or float(icms) <= 0
                or not re.fullmatch(r"[A-Z0-9]{1,6}", unidade) or not re.fullmatch(r"\d{4}-\d{2}-\d{2}", vigencia)
                or not norma.strip()):
            falha("%s line %d: bad row %r" % (arquivo, n, linha))
        if c in vistos:
            falha("%s line %d: code %s repeated" % (arquivo, n, c))
        vistos.add(c)
        saida.append((c, d, icms, unidade, vigencia, norma))
    return {"nome": MONOFASICO[0], "data": esperado["data"], "sha256": esperado["sha256"], "linhas": saida}


def ler(pasta, nome, arquivo, colunas, tamanho, esperado):
    linhas = linhas_conferidas(pasta, arquivo, esperado)
    codigo, vinculo, descricao = colunas
    vistos, saida = set(), []
    for n, linha in enumerate(linhas, start=2):
        c, v, d = linha[codigo], (linha[vinculo] if vinculo else ""), linha[descricao]
        if not (c.isdigit() and len(c) == tamanho) or (v and not v.isdigit()) or not d.strip():
            falha("%s line %d: bad row %r" % (arquivo, n, linha))
        if (c, v) in vistos:
            falha("%s line %d: code %s %s repeated" % (arquivo, n, c, v))
        vistos.add((c, v))
        saida.append((c, v, d))
    return {"nome": nome, "data": esperado["data"], "sha256": esperado["sha256"], "linhas": saida}


def literal(texto):
    s = texto.replace("\\", "\\\\").replace('"', '\\"').replace("?", "\\?")
    return '"' + s + '"'


def main(pasta):
    pasta = Path(pasta)
    arquivos = procedencia(pasta)
    tabelas = []
    for nome, arquivo, colunas, tamanho in TABELAS:
        if arquivo not in arquivos:
            falha("SOURCES.md does not list %s" % arquivo)
        tabelas.append(ler(pasta, nome, arquivo, colunas, tamanho, arquivos[arquivo]))
    if MONOFASICO[1] not in arquivos:
        falha("SOURCES.md does not list %s" % MONOFASICO[1])
    anp = {c for c, _, _ in tabelas[-1]["linhas"]}
    mono = ler_monofasico(pasta, MONOFASICO[1], arquivos[MONOFASICO[1]], anp)

    saida = ["// The official code tables built into the program, with the date of each source.",
             "// Generated by scripts/tabelas-oficiais.py from the shared reference folder; do not",
             "// edit: rerun the generator on a newer copy and rebuild.",
             "// clang-format off",
             '#include "core/TabelasOficiais.h"',
             "",
             "namespace core {",
             "",
             "namespace {",
             ""]
    for t in tabelas:
        saida.append("// %s: %d rows, from a source dated %s (file sha256 %s)." % (t["nome"], len(t["linhas"]), t["data"],
                                                                     t["sha256"]))
        saida.append("constexpr TCodigoOficial k%s[] = {" % t["nome"].capitalize())
        for c, v, d in t["linhas"]:
            if v or t["nome"] == "CEST":
                saida.append("  {%s, %s, %s}," % (literal(c), literal(d), literal(v)))
            else:
                saida.append("  {%s, %s}," % (literal(c), literal(d)))
        saida.append("};")
        saida.append("")
    saida.append("// %s: %d rows, amounts set by agreements published %s (file sha256 %s)." %
                 (mono["nome"], len(mono["linhas"]), mono["data"], mono["sha256"]))
    saida.append("constexpr TMonofasicoOficial kAnpMono[] = {")
    for c, d, icms, unidade, vigencia, norma in mono["linhas"]:
        saida.append("  {%s, %s, %s, %s, %s, %s}," % (literal(c), literal(d), icms, literal(unidade), literal(vigencia),
                                                    literal(norma)))
    saida.append("};")
    saida.append("")
    saida.append("}  // namespace")
    saida.append("")
    saida.append("const TTabelasOficiais& TabelasOficiais() {")
    saida.append("  static const TTabelasOficiais tabelas{")
    for t in tabelas:
        saida.append('    {"%s", "%s", k%s},' % (t["nome"], t["data"], t["nome"].capitalize()))
    saida.append('    {"%s", "%s", kAnpMono},' % (mono["nome"], mono["data"]))
    saida.append("  };")
    saida.append("  return tabelas;")
    saida.append("}")
    saida.append("")
    saida.append("}  // namespace core")
    sys.stdout.buffer.write(("\n".join(saida) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "../shared/data/reference")
