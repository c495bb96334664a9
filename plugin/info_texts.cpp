// The module's name, version and author text: the version as the public header gives it, the
// maker as the version block names it.
#include "plugin/info_texts.h"

#include "include/dissolve_plugin.h"
#include "resources/maker_notices.h"

const char g_szPluginName[] = "Dissolve";
const char g_szPluginVersion[] = DISSOLVE_VERSION_TEXT;
const char g_szAuthorInfo[] = "Dissolve Transition Plugin\r\n" DISSOLVE_COMPANY_TEXT
                              "\r\n" DISSOLVE_COPYRIGHT_TEXT "\r\n" DISSOLVE_WEB_ADDRESS_TEXT;
