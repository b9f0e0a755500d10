#pragma once
// The program speaks Brazilian Portuguese, Qt's own dialogs and calendars
// included: Qt's translations of its standard texts ("Salvar como",
// "Cancelar"), the pt_BR locale for month and day names, dates and numbers,
// and the file dialogs' dates in that locale (platform/ui/DialogoArquivo.h).
// Set up right after the application object is created and before any
// window, by the program and by the screen tests.

#include <string>

namespace ui {

// Installs both; false when Qt's Portuguese translations are not found (the
// locale is set either way, the dialogs' buttons then stay in English).
bool UsarPortuguesDoBrasil();

// Where Qt's translations are looked for.
std::string PastaTraducoesQt();

}  // namespace ui
