// Dissolve.tns loaded from beside the test or benchmark program, and its entry points by name.
#pragma once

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

// A text by the host's negotiation: ask with size 0, then offer exactly the length.
inline std::string NegotiateText(PFN_KVPLG_GETTEXT pfnGetText)
{
    int nSize = 0;
    if (pfnGetText(nullptr, &nSize) != -1 || nSize < 0)
        return "<no negotiation>";
    std::string strBuffer(static_cast<size_t>(nSize) + 1, '\x7F');
    int nStated = nSize;
    int nResult = pfnGetText(&strBuffer[0], &nStated);
    if (nResult != nSize || nStated != nSize)
        return "<copy refused>";
    return std::string(strBuffer.c_str());
}
