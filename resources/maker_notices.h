// The maker, as LICENSE, the version block and the author information name it; \251 is the sign
// (c), one byte in the Windows-1252 code page.
#pragma once

#define DISSOLVE_COMPANY_TEXT "The Dissolve project"
#define DISSOLVE_COPYRIGHT_TEXT "Copyright \251 2026 The Dissolve project"
#define DISSOLVE_WEB_ADDRESS_TEXT "https://dissolve.example.org/"
