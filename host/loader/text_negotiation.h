// The size negotiation of the plug-in's informational texts, as a host runs it.
#pragma once

#include "include/dissolve_plugin.h"

#include <string>

// Asks with a size of 0 to learn the length, then offers a buffer of length + 1 with the length
// as its size. False, with strError naming pszEntryPoint and what it returned, when the module
// does not keep to the negotiation.
bool NegotiateText(PFN_KVPLG_GETTEXT pfnGetText, const char* pszEntryPoint, std::string& strText,
                   std::string& strError);
