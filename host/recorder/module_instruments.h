// The host's hooks in the module's imports: the module's clock served by a model of the system
// timer, and its copies and waits logged at a constant cost each, for the figures worked out
// after the call.
#pragma once

#include "host/loader/plugin_module.h"
#include "host/recorder/copy_log.h"
#include "host/recorder/tick_model.h"

#include <windows.h>

// The period to serve the clock in by default: 0 (the platform's own) where the platform is
// Windows, Windows' default period under Wine, whose clock moves every millisecond.
double DefaultTickMs();

// One module at a time: the hooks are plain functions in the module's import table.
class CModuleInstruments
{
  public:
    // dTickMs 0 leaves the platform's clock, only counting its readings. A module that does not
    // import the clock or the copy is still played; IsClockServed says whether its clock is
    // the model.
    void Install(CPluginModule& module, double dTickMs);

    // Around one transition call: the log starts empty, with room for about nExpectedCopies;
    // the copies counted are those from hdcSource into hdcDest. nBlocks is for the progress
    // reported on standard error while a long call runs.
    void BeginCall(HDC hdcDest, HDC hdcSource, size_t nExpectedCopies, int nBlocks);
    // Ends the log and hands it over.
    void EndCall(CopyLog& log);

    bool IsClockServed() const
    {
        return m_bClockServed;
    }

  private:
    bool m_bClockServed = false;
};
