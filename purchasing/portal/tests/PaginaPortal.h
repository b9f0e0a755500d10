#pragma once
// A note's complete view as the portal shows it, for the converter's and
// the recovery's tests: its text lines (UTF-8), the text joined by CR LF,
// and the page as HTML.

#include <string>
#include <vector>

namespace portal_teste {

// The access key of the note on the page.
std::string Chave();
// The page's lines; without observations it lacks "Dados de Nota Fiscal Avulsa".
std::vector<std::string> Pagina(bool comObservacoes = true);
std::string Juntar(const std::vector<std::string>& linhas);
// The lines in table cells, with a script block, blank lines and &nbsp;.
std::string Html(const std::vector<std::string>& linhas);

}  // namespace portal_teste
