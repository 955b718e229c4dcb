// The code page of the dictionary's text. DBFDATA holds the bytes of the
// tables it was imported from; the screens show them (and take typed text
// back) in DBFDATA's own code page when its code-page byte names one, else
// in the configured page (KORAL_CODEPAGE, else 437). Tables the programs
// create, DBFDATA among them, get the id byte of the configured page.
#pragma once

#include "platform/codepage.h"

// Called once at start: new tables get the configured page's id byte. A
// KORAL_CODEPAGE that names no page is reported on standard error.
void dict_codepage_setup();
// The page of DBFDATA.DBF in the current directory as it stands now.
const plat::CodePage& dict_codepage();
// The screen shows the dictionary's text in dict_codepage().
void dict_codepage_to_screen();
