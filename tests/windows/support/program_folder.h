// Paths of the files beside the running test or benchmark program.
#pragma once

#include <string>

// The full path of a file in the running program's own folder.
std::string PathBesideProgram(const std::string& strFileName);
