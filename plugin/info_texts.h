// The module's informational texts, which the entry points hand over by the size negotiation.
#pragma once

extern const char g_szPluginName[];
extern const char g_szPluginVersion[];
// Four lines, CR LF between them and none after the last.
extern const char g_szAuthorInfo[];
