// The module's application object: it gives the framework an application for this module.
#pragma once

#include "framework/win32/win_app.h"

class CDissolveApp : public CWinApp
{
  public:
    // No name of its own: the framework names it after the module's file.
    CDissolveApp();
    ~CDissolveApp() override;
};
