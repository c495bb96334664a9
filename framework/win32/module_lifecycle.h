// The framework's load and unload processing of the module, in the order the module needs it.
#pragma once

#include <windows.h>

// Process attach, after the run-time has constructed the static objects: binds the framework to
// the module and runs the application's start-up. FALSE fails the load.
BOOL AttachFrameworkProcess(HINSTANCE hModule);
// Process detach, before the run-time destroys the static objects: runs the application's
// shut-down and unbinds the framework. Does nothing unless the attach succeeded.
void DetachFrameworkProcess();

// The module entry point's work for each notification: attach and detach as above, nothing for a
// thread's start or end. The result is the entry point's.
BOOL HandleModuleNotification(HINSTANCE hModule, DWORD dwReason);
