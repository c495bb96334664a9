// The informational texts the built module is expected to hand back, written out as a host
// reads them rather than taken from the module's own sources.
#pragma once

const char kExpectedPluginName[] = "Dissolve";
const char kExpectedPluginVersion[] = "1.0.0.1";
const char kExpectedAuthorInfo[] = "Dissolve Transition Plugin\r\n"
                                   "The Dissolve project\r\n"
                                   "Copyright \xA9 2026 The Dissolve project\r\n"
                                   "https://dissolve.example.org/";
