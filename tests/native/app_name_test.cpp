// The application-name rule: the module's file name without its extension.
#include "framework/app_name.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

struct NameCase
{
    const char* pszPath;
    const char* pszName;
};

// module path, application name
const NameCase kNameCases[] = {
    {"C:\\Program Files\\Stagrell\\Transitions\\Dissolve.tns", "Dissolve"},
    {"Dissolve.tns", "Dissolve"},
    {"C:\\a.dir\\Dissolve", "Dissolve"},         // a folder's dot is no extension
    {"C:\\x\\Dissolve.tns.old", "Dissolve.tns"}, // only the last extension goes
    {"\\\\server\\share\\My Effects.v2.tns", "My Effects.v2"},
    {"C:/mixed/slashes\\Dissolve.TNS", "Dissolve"},
    {"C:Dissolve.tns", "Dissolve"}, // drive-relative
    {"C:\\x\\.tns", ""},
    {"C:\\x\\", ""},
    {"", ""},
};

TEST(AppNameTest, IsTheFileNameWithoutExtension)
{
    for (const NameCase& c : kNameCases)
    {
        char szName[64];
        std::memset(szName, 'x', sizeof(szName));
        int cch = AppNameFromModulePath(c.pszPath, szName, sizeof(szName));
        EXPECT_STREQ(c.pszName, szName) << "path \"" << c.pszPath << "\"";
        EXPECT_EQ(static_cast<int>(std::strlen(c.pszName)), cch) << "path \"" << c.pszPath << "\"";
    }
}

TEST(AppNameTest, TruncatesToTheBufferAndTerminates)
{
    char szName[5];
    std::memset(szName, 'x', sizeof(szName));
    EXPECT_EQ(4, AppNameFromModulePath("C:\\Dissolve.tns", szName, sizeof(szName)));
    EXPECT_STREQ("Diss", szName);

    char ch = 'x';
    EXPECT_EQ(0, AppNameFromModulePath("Dissolve.tns", &ch, 1));
    EXPECT_EQ('\0', ch);
    ch = 'y';
    EXPECT_EQ(0, AppNameFromModulePath("Dissolve.tns", &ch, 0)); // no room at all: untouched
    EXPECT_EQ('y', ch);
}

} // namespace
