// The framework's load and unload processing, seen from inside probe modules built on it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<std::string> g_events;

} // namespace

// Called by the probe modules at each step of their application's life.
extern "C" __declspec(dllexport) void __cdecl RecordProbeEvent(const char* pszEvent)
{
    g_events.push_back(pszEvent);
}

namespace
{

typedef const char*(__cdecl* PFN_PROBEAPPNAME)();

std::string Join(const std::vector<std::string>& events)
{
    std::string str;
    for (const std::string& strEvent : events)
        str += "  " + strEvent + "\n";
    return str;
}

struct LifecycleCase
{
    const char* pszModule;
    bool bLoads;
    const char* pszCaption; // while loaded; null when the load fails
    std::vector<std::string> events;
};

// module file, load succeeds, caption while loaded, the steps of one load and unload in order
const LifecycleCase kCases[] = {
    {"Lifecycle.Probe.tns",
     true,
     "Lifecycle.Probe",
     {
         "before: app null",
         "construct: registered yes, resources null",
         "start: name \"Lifecycle.Probe\", caption \"Lifecycle.Probe\", instance module, "
         "resources module, command line \"\"",
         "shut down: app this, resources module",
         "destroy",
         "after: app null, resources null",
     }},
    {"probe_given_name.tns",
     true,
     "Given Name",
     {
         "before: app null",
         "construct: registered yes, resources null",
         "start: name \"Given Name\", caption \"Given Name\", instance module, "
         "resources module, command line \"\"",
         "shut down: app this, resources module",
         "destroy",
         "after: app null, resources null",
     }},
    // A start-up that fails is shut down once, and the load fails.
    {"probe_failing_start.tns",
     false,
     nullptr,
     {
         "before: app null",
         "construct: registered yes, resources null",
         "start: name \"probe_failing_start\", caption \"probe_failing_start\", instance module, "
         "resources module, command line \"\"",
         "shut down: app this, resources module",
         "destroy",
         "after: app null, resources null",
     }},
};

TEST(AppLifecycleTest, LoadAndUnloadRunInOrder)
{
    for (const LifecycleCase& c : kCases)
    {
        // The second round shows that a new load starts from the initial state again.
        for (int nRound = 1; nRound <= 2; ++nRound)
        {
            SCOPED_TRACE(std::string(c.pszModule) + ", load " + std::to_string(nRound));
            g_events.clear();
            HMODULE hModule = LoadLibraryA(c.pszModule);
            EXPECT_EQ(c.bLoads, hModule != nullptr) << "error " << GetLastError();
            if (hModule != nullptr)
            {
                PFN_PROBEAPPNAME pfnAppName = reinterpret_cast<PFN_PROBEAPPNAME>(
                    reinterpret_cast<void*>(GetProcAddress(hModule, "ProbeAppName")));
                ASSERT_NE(nullptr, pfnAppName);
                EXPECT_STREQ(c.pszCaption, pfnAppName());
                EXPECT_TRUE(FreeLibrary(hModule));
                EXPECT_EQ(nullptr, GetModuleHandleA(c.pszModule)) << "still loaded";
            }
            EXPECT_EQ(c.events, g_events) << "expected:\n"
                                          << Join(c.events) << "got:\n"
                                          << Join(g_events);
        }
    }
}

} // namespace
