#pragma once

// Asks twice for the support password on the terminal (without echo) and
// stores its hash in the installation settings; the process's exit code.
int SetSupportPasswordFromTerminal();
