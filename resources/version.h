// The version numbers, defined once for the version block and the code.
#pragma once

#define DISSOLVE_VERSION_MAJOR 1
#define DISSOLVE_VERSION_MINOR 0
#define DISSOLVE_VERSION_PATCH 0
#define DISSOLVE_VERSION_BUILD 1

#define DISSOLVE_STRINGIZE2(x) #x
#define DISSOLVE_STRINGIZE(x) DISSOLVE_STRINGIZE2(x)

// "1.0.0.1"
#define DISSOLVE_VERSION_TEXT                                                                      \
    DISSOLVE_STRINGIZE(DISSOLVE_VERSION_MAJOR)                                                     \
    "." DISSOLVE_STRINGIZE(DISSOLVE_VERSION_MINOR) "." DISSOLVE_STRINGIZE(                         \
        DISSOLVE_VERSION_PATCH) "." DISSOLVE_STRINGIZE(DISSOLVE_VERSION_BUILD)

// The maker, as the version block and the author information name it; \251 is the sign (c), one
// byte in the Windows-1252 code page.
#define DISSOLVE_COMPANY_TEXT "The Dissolve project"
#define DISSOLVE_COPYRIGHT_TEXT "Copyright \251 2026 The Dissolve project"
#define DISSOLVE_WEB_ADDRESS_TEXT "https://dissolve.example.org/"
