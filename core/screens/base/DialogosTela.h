#pragma once
// The screens that answer what the modules of core ask (core/Dialogos.h):
// the message box TFormMensagem, the profile chooser TFormAlias, the splash
// TFormSplash, the login TFormLogin and the opening balance's input dialog.

namespace core {

// Installs them; the program does at its start, before its first screen.
void InstalarDialogos();

}  // namespace core
