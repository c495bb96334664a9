// The built Dissolve.tns over the life of a host: unloaded and loaded again, called from many
// threads at once and from many threads that come and go.
#include "tests/windows/support/expected_texts.h"
#include "tests/windows/support/heap_usage.h"
#include "tests/windows/support/page_pixels.h"
#include "tests/windows/support/plugin_library.h"
#include "tests/windows/support/window_class.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Two 32-bit top-down DIB sections in memory DCs: the new page and the screen it goes to.
class CPagePair
{
  public:
    CPagePair(int nWidth, int nHeight)
    {
        std::string strError;
        m_bValid =
            m_source.Create(nWidth, nHeight, strError) && m_dest.Create(nWidth, nHeight, strError);
        if (m_bValid)
        {
            DWORD* pSource = m_source.GetBits();
            for (size_t i = 0; i < m_source.GetPixelCount(); ++i)
                pSource[i] = 0x00100000u + static_cast<DWORD>(i);
            FillPage(m_dest, 0);
        }
    }

    bool IsValid() const
    {
        return m_bValid;
    }
    HDC Source() const
    {
        return m_source.GetDC();
    }
    HDC Dest() const
    {
        return m_dest.GetDC();
    }
    // Pixels of the destination that do not show the new page yet.
    int CountUncopied() const
    {
        const DWORD* pSource = m_source.GetBits();
        const DWORD* pDest = m_dest.GetBits();
        int cUncopied = 0;
        for (size_t i = 0; i < m_dest.GetPixelCount(); ++i)
            cUncopied += pDest[i] != pSource[i] ? 1 : 0;
        return cUncopied;
    }

  private:
    CPageImage m_source;
    CPageImage m_dest;
    bool m_bValid;
};

// A small transition without pauses: 40 x 30 pixels in blocks of 4, a little over one batch.
// Returns the pixels left uncopied, or -1 when the pages could not be made.
int RunSmallTransition(PFN_KVPLG_TRANSITION_DOPAGETRANSITION pfnTransition)
{
    CPagePair pages(40, 30);
    if (!pages.IsValid())
        return -1;
    char szSettings[] = "4,0";
    pfnTransition(pages.Dest(), pages.Source(), 40, 30, 0, 0, 0xDEADBEEF, szSettings);
    return pages.CountUncopied();
}

// The entry points of one load, found once.
struct EntryPoints
{
    explicit EntryPoints(const CPluginLibrary& library)
        : pfnName(library.Find<PFN_KVPLG_GETTEXT>("kvPlg_GetPluginName")),
          pfnVersion(library.Find<PFN_KVPLG_GETTEXT>("kvPlg_GetPluginVersion")),
          pfnAuthor(library.Find<PFN_KVPLG_GETTEXT>("kvPlg_GetAuthorInfo")),
          pfnHelp(library.Find<PFN_KVPLG_SHOWHELPFORPLUGIN>("kvPlg_ShowHelpForPlugin")),
          pfnTransition(library.Find<PFN_KVPLG_TRANSITION_DOPAGETRANSITION>(
              "kvPlg_Transition_DoPageTransition"))
    {
    }
    bool AllFound() const
    {
        return pfnName && pfnVersion && pfnAuthor && pfnHelp && pfnTransition;
    }
    // The three texts and help, as one line that names what went wrong; empty when all is right.
    std::string CheckInformational() const
    {
        std::string strErrors;
        struct
        {
            const char* pszEntry;
            PFN_KVPLG_GETTEXT pfn;
            const char* pszExpected;
        } texts[] = {
            {"name", pfnName, kExpectedPluginName},
            {"version", pfnVersion, kExpectedPluginVersion},
            {"author", pfnAuthor, kExpectedAuthorInfo},
        };
        for (const auto& t : texts)
        {
            std::string strText = NegotiateText(t.pfn);
            if (strText != t.pszExpected)
                strErrors += std::string(t.pszEntry) + ": got \"" + strText + "\"; ";
        }
        if (!pfnHelp())
            strErrors += "help: got false; ";
        return strErrors;
    }

    PFN_KVPLG_GETTEXT pfnName;
    PFN_KVPLG_GETTEXT pfnVersion;
    PFN_KVPLG_GETTEXT pfnAuthor;
    PFN_KVPLG_SHOWHELPFORPLUGIN pfnHelp;
    PFN_KVPLG_TRANSITION_DOPAGETRANSITION pfnTransition;
};

TEST(ModuleLifetimeTest, UnloadAndReloadGiveTheSameModuleAgain)
{
    ASSERT_EQ(nullptr, GetModuleHandleA("Dissolve.tns")) << "loaded already";
    for (int nLoad = 1; nLoad <= 3; ++nLoad)
    {
        SCOPED_TRACE("load " + std::to_string(nLoad));
        CPluginLibrary library;
        ASSERT_NE(nullptr, library.Handle()) << "error " << GetLastError();
        EntryPoints entries(library);
        ASSERT_TRUE(entries.AllFound());
        EXPECT_EQ("", entries.CheckInformational());
        EXPECT_EQ(0, RunSmallTransition(entries.pfnTransition)) << "pixels left uncopied";
        library.Free();
        EXPECT_EQ(nullptr, GetModuleHandleA("Dissolve.tns")) << "still loaded after the unload";
    }
}

// The window procedure of a host window that asks for the texts while a transition waits.
struct NestedCalls
{
    const EntryPoints* pEntries = nullptr;
    int cCalls = 0;
    std::string strErrors;
};
NestedCalls g_nested;

LRESULT CALLBACK NestedHostProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_APP)
    {
        ++g_nested.cCalls;
        g_nested.strErrors += g_nested.pEntries->CheckInformational();
        return 0;
    }
    return DefWindowProcA(hwnd, uMsg, wParam, lParam);
}

TEST(ModuleLifetimeTest, InformationalCallsFromInsideATransitionOnTheSameThread)
{
    CPluginLibrary library;
    EntryPoints entries(library);
    ASSERT_TRUE(entries.AllFound());
    g_nested = NestedCalls();
    g_nested.pEntries = &entries;

    const char szClass[] = "DissolveNestedHost";
    ASSERT_EQ(0u, RegisterProgramWindowClass(szClass, NestedHostProc))
        << "the window class was refused";
    HWND hwnd = CreateWindowA(szClass, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, hwnd);
    PostMessageA(hwnd, WM_APP, 0, 0);

    // One batch, then a wait of 20 ms that dispatches the host's message.
    CPagePair pages(40, 30);
    ASSERT_TRUE(pages.IsValid());
    char szSettings[] = "4,20";
    entries.pfnTransition(pages.Dest(), pages.Source(), 40, 30, 0, 0, 0, szSettings);

    DestroyWindow(hwnd);
    UnregisterClassA(szClass, GetModuleHandleA(nullptr));
    EXPECT_EQ(1, g_nested.cCalls) << "expected the wait to dispatch the host's message once";
    EXPECT_EQ("", g_nested.strErrors);
    EXPECT_EQ(0, pages.CountUncopied());
}

// Shared by the threads of one run; they only read it, apart from their own error slot.
struct ThreadJob
{
    const EntryPoints* pEntries;
    HANDLE hStart;
    int cRounds;
    bool bTransition;
    std::string strErrors;
};

DWORD WINAPI RunJob(LPVOID pvJob)
{
    ThreadJob* pJob = static_cast<ThreadJob*>(pvJob);
    if (pJob->hStart != nullptr)
        WaitForSingleObject(pJob->hStart, 10000);
    for (int i = 0; i < pJob->cRounds && pJob->strErrors.empty(); ++i)
    {
        pJob->strErrors = pJob->pEntries->CheckInformational();
        if (pJob->bTransition)
        {
            int cUncopied = RunSmallTransition(pJob->pEntries->pfnTransition);
            if (cUncopied != 0)
                pJob->strErrors += "transition: " + std::to_string(cUncopied) + " pixels left";
        }
    }
    return 0;
}

TEST(ModuleLifetimeTest, InformationalCallsFromManyThreadsAtOnceAgree)
{
    CPluginLibrary library;
    EntryPoints entries(library);
    ASSERT_TRUE(entries.AllFound());

    const int kThreads = 8;
    HANDLE hStart = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(nullptr, hStart);
    std::vector<ThreadJob> jobs(kThreads, ThreadJob{&entries, hStart, 2000, false, ""});
    std::vector<HANDLE> threads;
    for (ThreadJob& job : jobs)
    {
        HANDLE hThread = CreateThread(nullptr, 0, RunJob, &job, 0, nullptr);
        ASSERT_NE(nullptr, hThread);
        threads.push_back(hThread);
    }
    SetEvent(hStart);
    DWORD dwWait = WaitForMultipleObjects(kThreads, threads.data(), TRUE, 60000);
    ASSERT_EQ(WAIT_OBJECT_0, dwWait) << "the threads did not finish within 60 s";
    for (HANDLE hThread : threads)
        CloseHandle(hThread);
    CloseHandle(hStart);
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ("", jobs[i].strErrors) << "thread " << i;
}

// The platform's count where it keeps one; otherwise the handles that name a live object.
// Probing by the low word relies on wine's handle table, which accepts a handle without its
// generation bits.
DWORD CountGdiObjects()
{
    DWORD cObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (cObjects != 0)
        return cObjects;
    for (UINT_PTR uHandle = 1; uHandle <= 0xFFFF; ++uHandle)
        cObjects += GetObjectType(reinterpret_cast<HGDIOBJ>(uHandle)) != 0 ? 1 : 0;
    return cObjects;
}

TEST(ModuleLifetimeTest, GdiObjectCountSeesOneBrush)
{
    // The count the next test relies on must see a single object come and go.
    DWORD cBefore = CountGdiObjects();
    HBRUSH hBrush = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_NE(nullptr, hBrush);
    DWORD cWith = CountGdiObjects();
    DeleteObject(hBrush);
    DWORD cAfter = CountGdiObjects();
    EXPECT_EQ(cBefore + 1, cWith);
    EXPECT_EQ(cBefore, cAfter);
}

TEST(ModuleLifetimeTest, ShortLivedThreadsLeaveNothingBehind)
{
    CPluginLibrary library;
    EntryPoints entries(library);
    ASSERT_TRUE(entries.AllFound());

    const int kThreads = 200;
    const int kFirstFew = 10;
    HeapUsage heapsAfterFew;
    DWORD cGdiAfterFew = 0;
    for (int i = 1; i <= kThreads; ++i)
    {
        ThreadJob job{&entries, nullptr, 1, true, ""};
        HANDLE hThread = CreateThread(nullptr, 0, RunJob, &job, 0, nullptr);
        ASSERT_NE(nullptr, hThread) << "thread " << i;
        DWORD dwWait = WaitForSingleObject(hThread, 10000);
        CloseHandle(hThread);
        ASSERT_EQ(WAIT_OBJECT_0, dwWait) << "thread " << i << " did not end within 10 s";
        ASSERT_EQ("", job.strErrors) << "thread " << i;
        if (i == kFirstFew)
        {
            heapsAfterFew = MeasureHeapUsage();
            cGdiAfterFew = CountGdiObjects();
        }
    }
    HeapUsage heapsAfterAll = MeasureHeapUsage();
    DWORD cGdiAfterAll = CountGdiObjects();

    std::printf("after %d threads: %lu bytes in use, %lu committed, %lu GDI objects\n", kFirstFew,
                static_cast<unsigned long>(heapsAfterFew.cbBusy),
                static_cast<unsigned long>(heapsAfterFew.cbCommitted),
                static_cast<unsigned long>(cGdiAfterFew));
    std::printf("after %d threads: %lu bytes in use, %lu committed, %lu GDI objects\n", kThreads,
                static_cast<unsigned long>(heapsAfterAll.cbBusy),
                static_cast<unsigned long>(heapsAfterAll.cbCommitted),
                static_cast<unsigned long>(cGdiAfterAll));
    EXPECT_GT(heapsAfterFew.cbCommitted, 0u) << "the heaps could not be walked";
    EXPECT_LE(heapsAfterAll.cbCommitted, heapsAfterFew.cbCommitted) << "committed heap grew";
    EXPECT_LE(heapsAfterAll.cbBusy, heapsAfterFew.cbBusy) << "heap in use grew";
    EXPECT_LE(cGdiAfterAll, cGdiAfterFew) << "GDI objects grew";
}

} // namespace
