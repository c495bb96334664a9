// Dissolve.tns loaded from beside the test or benchmark program, and its entry points by name.
#pragma once

#include "host/loader/text_negotiation.h"
#include "include/dissolve_plugin.h"

#include <windows.h>

#include <string>

// Owns one reference to the loaded module.
class CPluginLibrary
{
  public:
    CPluginLibrary() : m_hModule(LoadLibraryA("Dissolve.tns")) {}
    ~CPluginLibrary()
    {
        Free();
    }
    CPluginLibrary(const CPluginLibrary&) = delete;
    CPluginLibrary& operator=(const CPluginLibrary&) = delete;

    void Free()
    {
        if (m_hModule != nullptr)
            FreeLibrary(m_hModule);
        m_hModule = nullptr;
    }

    HMODULE Handle() const
    {
        return m_hModule;
    }

    template <typename PFN> PFN Find(const char* pszName) const
    {
        return m_hModule != nullptr ? reinterpret_cast<PFN>(reinterpret_cast<void*>(
                                          GetProcAddress(m_hModule, pszName)))
                                    : nullptr;
    }
    // The entry point most programs call.
    PFN_KVPLG_TRANSITION_DOPAGETRANSITION FindTransition() const
    {
        return Find<PFN_KVPLG_TRANSITION_DOPAGETRANSITION>("kvPlg_Transition_DoPageTransition");
    }

  private:
    HMODULE m_hModule;
};

// A text by the preview host's negotiation; a failure reads as what went wrong, in angle
// brackets, so that a comparison with the expected text shows it.
inline std::string NegotiateText(PFN_KVPLG_GETTEXT pfnGetText)
{
    if (pfnGetText == nullptr)
        return "<entry point not found>";
    std::string strText, strError;
    if (!NegotiateText(pfnGetText, "the text's entry point", strText, strError))
        return "<" + strError + ">";
    return strText;
}
