/*
 * Ties the tax enumerations to the code texts used in the note, one table per type, and maps ICMS
 * situations to the group ids they belong to. Several ICMS values share a written code, so those
 * have one row marked kEscrita and another marked kLeitura: cstPart10 is paired with "10" for one
 * direction and "10part" for the other, which leaves the plain "10" to cst10. The functions at the
 * end take the enumerator, not its text, because the text alone could not tell such values apart.
 */
#include "nfe/model/TabelasImpostos.h"

namespace nfe {

// Each row pairs an enumerator with its text, so a code need not follow the declaration order:
// TdfIndicadorTotal lists "1" before "0", and TdfMotivoDesoneracaoICMS goes from "12" to "16" and
// then "90". An empty text stands for no value, here through oeVazio and in some other tables
// through ValorNaoInformado. Tables without such a row, like TdfCstPis, have no code for an unset
// field. Where a third text is present, as in TdfIndicadorProcesso, it is a readable description.
NFE_DEFINIR_TABELA(TdfOrigemMercadoria,
  {oeNacional, "0"},
  {oeEstrangeiraImportacaoDireta, "1"},
  {oeEstrangeiraAdquiridaBrasil, "2"},
  {oeNacionalConteudoImportacaoSuperior40, "3"},
  {oeNacionalProcessosBasicos, "4"},
  {oeNacionalConteudoImportacaoInferiorIgual40, "5"},
  {oeEstrangeiraImportacaoDiretaSemSimilar, "6"},
  {oeEstrangeiraAdquiridaBrasilSemSimilar, "7"},
  {oeNacionalConteudoImportacaoSuperior70, "8"},
  {oeReservadoParaUsoFuturo, "9"},
  {oeVazio, ""})

NFE_DEFINIR_TABELA(TdfCSTIcms,
  {cst00, "00"},
  {cst10, "10"},
  {cst20, "20"},
  {cst30, "30"},
  {cst40, "40"},
  {cst41, "41"},
  {cst45, "45"},
  {cst50, "50"},
  {cst51, "51"},
  {cst60, "60"},
  {cst70, "70"},
  {cst80, "80"},
  {cst81, "81"},
  {cst90, "90"},
  {cstPart10, "10", {}, kEscrita},
  {cstPart10, "10part", {}, kLeitura},
  {cstPart90, "90", {}, kEscrita},
  {cstPart90, "90part", {}, kLeitura},
  {cstRep41, "41", {}, kEscrita},
  {cstRep41, "41rep", {}, kLeitura},
  {cstVazio, ""},
  {cstICMSOutraUF, "90", {}, kEscrita},
  {cstICMSOutraUF, "91", {}, kLeitura},
  {cstICMSSN, "SN"},
  {cstRep60, "60", {}, kEscrita},
  {cstRep60, "60rep", {}, kLeitura},
  {cst02, "02"},
  {cst15, "15"},
  {cst53, "53"},
  {cst61, "61"})

NFE_DEFINIR_TABELA(TdfCSOSNIcms,
  {csosnVazio, ""},
  {csosn101, "101"},
  {csosn102, "102"},
  {csosn103, "103"},
  {csosn201, "201"},
  {csosn202, "202"},
  {csosn203, "203"},
  {csosn300, "300"},
  {csosn400, "400"},
  {csosn500, "500"},
  {csosn900, "900"})

NFE_DEFINIR_TABELA(TdfDeterminacaoBaseIcms,
  {dbiMargemValorAgregado, "0"},
  {dbiPauta, "1"},
  {dbiPrecoTabelado, "2"},
  {dbiValorOperacao, "3"},
  {dbiNenhum, ""})

NFE_DEFINIR_TABELA(TdfDeterminacaoBaseIcmsST,
  {dbisPrecoTabelado, "0"},
  {dbisListaNegativa, "1"},
  {dbisListaPositiva, "2"},
  {dbisListaNeutra, "3"},
  {dbisMargemValorAgregado, "4"},
  {dbisPauta, "5"},
  {dbisValordaOperacao, "6"},
  {ValorNaoInformado<TdfDeterminacaoBaseIcmsST>, ""})

NFE_DEFINIR_TABELA(TdfMotivoDesoneracaoICMS,
  {mdiTaxi, "1"},
  {mdiDeficienteFisico, "2"},
  {mdiProdutorAgropecuario, "3"},
  {mdiFrotistaLocadora, "4"},
  {mdiDiplomaticoConsular, "5"},
  {mdiAmazoniaLivreComercio, "6"},
  {mdiSuframa, "7"},
  {mdiVendaOrgaosPublicos, "8"},
  {mdiOutros, "9"},
  {mdiDeficienteCondutor, "10"},
  {mdiDeficienteNaoCondutor, "11"},
  {mdiOrgaoFomento, "12"},
  {mdiOlimpiadaRio2016, "16"},
  {mdiSolicitadoFisco, "90"},
  {ValorNaoInformado<TdfMotivoDesoneracaoICMS>, ""})

NFE_DEFINIR_TABELA(TdfIndicadorTotal,
  {itSomaTotalNFe, "1"},
  {itNaoSomaTotalNFe, "0"})

NFE_DEFINIR_TABELA(TIndSomaPISST,
  {ispNenhum, ""},
  {ispPISSTNaoCompoe, "0"},
  {ispPISSTCompoe, "1"})

NFE_DEFINIR_TABELA(TIndSomaCOFINSST,
  {iscNenhum, ""},
  {iscCOFINSSTNaoCompoe, "0"},
  {iscCOFINSSTCompoe, "1"})

NFE_DEFINIR_TABELA(TdfCstIpi,
  {ipi00, "00"},
  {ipi49, "49"},
  {ipi50, "50"},
  {ipi99, "99"},
  {ipi01, "01"},
  {ipi02, "02"},
  {ipi03, "03"},
  {ipi04, "04"},
  {ipi05, "05"},
  {ipi51, "51"},
  {ipi52, "52"},
  {ipi53, "53"},
  {ipi54, "54"},
  {ipi55, "55"})

NFE_DEFINIR_TABELA(TdfCstPis,
  {pis01, "01"},
  {pis02, "02"},
  {pis03, "03"},
  {pis04, "04"},
  {pis05, "05"},
  {pis06, "06"},
  {pis07, "07"},
  {pis08, "08"},
  {pis09, "09"},
  {pis49, "49"},
  {pis50, "50"},
  {pis51, "51"},
  {pis52, "52"},
  {pis53, "53"},
  {pis54, "54"},
  {pis55, "55"},
  {pis56, "56"},
  {pis60, "60"},
  {pis61, "61"},
  {pis62, "62"},
  {pis63, "63"},
  {pis64, "64"},
  {pis65, "65"},
  {pis66, "66"},
  {pis67, "67"},
  {pis70, "70"},
  {pis71, "71"},
  {pis72, "72"},
  {pis73, "73"},
  {pis74, "74"},
  {pis75, "75"},
  {pis98, "98"},
  {pis99, "99"})

NFE_DEFINIR_TABELA(TdfCstCofins,
  {cof01, "01"},
  {cof02, "02"},
  {cof03, "03"},
  {cof04, "04"},
  {cof05, "05"},
  {cof06, "06"},
  {cof07, "07"},
  {cof08, "08"},
  {cof09, "09"},
  {cof49, "49"},
  {cof50, "50"},
  {cof51, "51"},
  {cof52, "52"},
  {cof53, "53"},
  {cof54, "54"},
  {cof55, "55"},
  {cof56, "56"},
  {cof60, "60"},
  {cof61, "61"},
  {cof62, "62"},
  {cof63, "63"},
  {cof64, "64"},
  {cof65, "65"},
  {cof66, "66"},
  {cof67, "67"},
  {cof70, "70"},
  {cof71, "71"},
  {cof72, "72"},
  {cof73, "73"},
  {cof74, "74"},
  {cof75, "75"},
  {cof98, "98"},
  {cof99, "99"})

NFE_DEFINIR_TABELA(TdfISSQNcSitTrib,
  {ISSQNcSitTribVazio, ""},
  {ISSQNcSitTribNORMAL, "N"},
  {ISSQNcSitTribRETIDA, "R"},
  {ISSQNcSitTribSUBSTITUTA, "S"},
  {ISSQNcSitTribISENTA, "I"})

NFE_DEFINIR_TABELA(TdfRegTribISSQN,
  {RTISSMicroempresaMunicipal, "1"},
  {RTISSEstimativa, "2"},
  {RTISSSociedadeProfissionais, "3"},
  {RTISSCooperativa, "4"},
  {RTISSMEI, "5"},
  {RTISSMEEPP, "6"},
  {RTISSNenhum, "0"})

NFE_DEFINIR_TABELA(TdfindISS,
  {iiExigivel, "1"},
  {iiNaoIncidencia, "2"},
  {iiIsencao, "3"},
  {iiExportacao, "4"},
  {iiImunidade, "5"},
  {iiExigSuspDecisaoJudicial, "6"},
  {iiExigSuspProcessoAdm, "7"})

NFE_DEFINIR_TABELA(TdfindIncentivo,
  {iiSim, "1"},
  {iiNao, "2"})

NFE_DEFINIR_TABELA(TmotRedAdRem,
  {motTranspColetivo, "1"},
  {motOutros, "9"})

NFE_DEFINIR_TABELA(TdfIndicadorProcesso,
  {ipSEFAZ, "0", "SEFAZ"},
  {ipJusticaFederal, "1", "JUSTIÇA FEDERAL"},
  {ipJusticaEstadual, "2", "JUSTIÇA ESTADUAL"},
  {ipSecexRFB, "3", "SECEX / RFB"},
  {ipCONFAZ, "4", "CONFAZ"},
  {ipOutros, "9", "OUTROS"})

NFE_DEFINIR_TABELA(TtpAto,
  {taNenhum, ""},
  {taTermoAcordo, "08"},
  {taRegimeEspecial, "10"},
  {taAutorizacaoEspecifica, "12"},
  {taAjusteSNIEF, "14"},
  {taConvenioICMS, "15"})

NFE_DEFINIR_TABELA(TindImport,
  {iiNacional, "0"},
  {iiImportado, "1"})

NFE_DEFINIR_TABELA(TIndicadorEx,
  {tieNenhum, ""},
  {tieSim, "1"},
  {tieNao, "0"})

NFE_DEFINIR_TABELA(TdfTipoViaTransp,
  {tvMaritima, "1"},
  {tvFluvial, "2"},
  {tvLacustre, "3"},
  {tvAerea, "4"},
  {tvPostal, "5"},
  {tvFerroviaria, "6"},
  {tvRodoviaria, "7"},
  {tvConduto, "8"},
  {tvMeiosProprios, "9"},
  {tvEntradaSaidaFicta, "10"},
  {tvCourier, "11"},
  {tvEmMaos, "12"},
  {tvPorReboque, "13"})

NFE_DEFINIR_TABELA(TdfTipoIntermedio,
  {tiContaPropria, "1"},
  {tiContaOrdem, "2"},
  {tiEncomenda, "3"})

std::string_view CSTIcmsToIdGrupo(TdfCSTIcms CST) {
  using enum TdfCSTIcms;
  // The result is a group id, not a CST code, although both look alike: cst00 gives "02", while
  // cst02 gives "13".
  switch (CST) {
    case cst00: return "02";
    case cst10: return "03";
    case cst20: return "04";
    case cst30: return "05";
    // These three situations share one group, so they share its id.
    case cst40: case cst41: case cst50: return "06";
    case cst51: return "07";
    case cst60: return "08";
    case cst70: return "09";
    case cst80: return "10";
    case cst81: return "11";
    case cst90: return "12";
    // Partition values have a group of their own: cst10 gives "03" but cstPart10 gives "10a", even
    // though both have the code "10" in the table.
    case cstPart10: case cstPart90: return "10a";
    // The same split applies here, since plain cst41 gives "06" and cst60 gives "08".
    case cstRep41: case cstRep60: return "10b";
    case cst02: return "13";
    case cst15: return "14";
    case cst53: return "15";
    case cst61: return "16";
    // Reached by cst45, cstVazio, cstICMSOutraUF and cstICMSSN. The empty view has a null data
    // pointer, so test it with empty() before using it as a C string.
    default: return {};
  }
}

namespace {

// Keeps the group name and its id together, so that one switch answers both public lookups and
// they cannot disagree.
struct TGrupoCSOSN {
  // The views point to string literals, which live for the whole program, so they stay valid after
  // the function returns.
  std::string_view grupo, id;
};

// Several CSOSN codes share a group named after one of them, so the group is not always the code
// itself.
TGrupoCSOSN GrupoCSOSN(TdfCSOSNIcms CSOSN) {
  using enum TdfCSOSNIcms;
  switch (CSOSN) {
    case csosn101: return {"101", "10c"};
    // For example csosn400 yields group "102" with id "10d"; the item's own code has to come from
    // the enumeration table.
    case csosn102: case csosn103: case csosn300: case csosn400: return {"102", "10d"};
    case csosn201: return {"201", "10e"};
    case csosn202: case csosn203: return {"202", "10f"};
    case csosn500: return {"500", "10g"};
    case csosn900: return {"900", "10h"};
    // csosnVazio ends here, with both group and id empty.
    default: return {};
  }
}

}  // namespace

// csosn203 gives "202", the name of the shared group; an unmapped value gives an empty view.
std::string_view CSOSNIcmsToGrupo(TdfCSOSNIcms CSOSN) { return GrupoCSOSN(CSOSN).grupo; }

// csosn203 gives "10f", taken from the same entry as its group name.
std::string_view CSOSNIcmsToIdGrupo(TdfCSOSNIcms CSOSN) { return GrupoCSOSN(CSOSN).id; }

}  // namespace nfe
