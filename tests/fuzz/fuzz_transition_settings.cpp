// libFuzzer target: any byte string is a settings text; the result is in range and the text
// untouched.
#include "settings_text/transition_settings.h"
#include "tests/native/settings_text_size.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cbData)
{
    // The text ends at its first NUL, as the host's would.
    std::vector<char> text(pData, pData + cbData);
    text.push_back('\0');
    const std::vector<char> before = text;

    TransitionSettings settings = ParseTransitionSettings(text.data());

    if (settings.nBlockSize < kMinBlockSize || settings.nBlockSize > kMaxBlockSize)
        std::abort();
    if (settings.nDelay < kMinDelay || settings.nDelay > kMaxDelay)
        std::abort();
    if (std::memcmp(before.data(), text.data(), text.size()) != 0)
        std::abort();

    char szOut[kMaxSettingsText];
    FormatTransitionSettings(settings, szOut);
    TransitionSettings back = ParseTransitionSettings(szOut);
    if (back.nBlockSize != settings.nBlockSize || back.nDelay != settings.nDelay)
        std::abort();
    return 0;
}
