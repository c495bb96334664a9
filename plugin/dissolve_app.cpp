// The one application object of the module, constructed by the run-time before the module's
// attach processing and destroyed after its detach processing.
#include "plugin/dissolve_app.h"

CDissolveApp::CDissolveApp() : CWinApp(nullptr) {}

CDissolveApp::~CDissolveApp() {}

CDissolveApp g_theApp;
