// Paths of the files beside the running test or benchmark program.
#include "tests/windows/support/program_folder.h"

#include <windows.h>

std::string PathBesideProgram(const std::string& strFileName)
{
    char szPath[MAX_PATH + 1] = "";
    DWORD cch = GetModuleFileNameA(nullptr, szPath, MAX_PATH);
    std::string strPath(szPath, cch);
    std::string::size_type nSlash = strPath.find_last_of("\\/");
    return strPath.substr(0, nSlash + 1) + strFileName;
}
