// The preview host's report on standard output: one labelled field a line, worked out from what
// the rooms below give after each step.
#pragma once

#include "host/frames/frame_outputs.h"
#include "host/frames/frame_schedule.h"
#include "host/loader/plugin_module.h"
#include "host/pages/page_image.h"
#include "host/recorder/block_tracker.h"
#include "host/recorder/copy_log.h"
#include "host/shell/host_options.h"
#include "settings_text/transition_settings.h"

#include <cstddef>
#include <string>

// The texts, as a host lists the plug-in; all are read before the first of them is printed.
bool PrintModuleTexts(CPluginModule& module, const std::wstring& strModule, std::string& strError);

// The pages the effect plays between: the built-in ones or the two pictures, and their size.
void PrintPages(const HostOptions& options, const CPageImage& newPage);
void PrintSettings(const std::wstring& strSettings, const TransitionSettings& settings);
// The clock the module reads; bServed says whether the host serves it.
void PrintClock(double dTickMs, bool bServed);

// What the call did, as the log and the tracker tell it; bSteps when the host served the clock.
void PrintCall(const CopyLog& log);
void PrintSampling(const FrameSchedule& schedule, int nFramesPerSecond);
void PrintWaits(const CopyLog& log, const CBlockTracker& tracker, bool bSteps);
// The frames are the copies replayed; said when they do not account for the page.
void PrintCopiesMissDrawing();

// The GIF as written: its frames, size, bytes and timing against the schedule's and the call's,
// the pages' colours, and the notes on a large GIF or one that shows nothing of the effect.
void PrintGif(const HostOptions& options, const GifWritten& gif, const FrameSchedule& schedule,
              const CopyLog& log, const CPageImage& newPage, int nBlocks, double dWrittenS);
void PrintFramesWritten(size_t nFrames, const std::wstring& strDir);

// The last line: whether the destination ended as the new page.
void PrintResult(size_t nDifferent, size_t nPixels);

void PrintEditedSettings(const std::wstring& strGiven, const std::string& strReturned);
void PrintVersions(const char* pszHostVersion, const std::wstring& strModule,
                   const std::string& strModuleVersion);
