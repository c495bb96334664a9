// Console output of the preview host; every text is UTF-8.
#pragma once

#include <string>

// Writes the text and a line break to standard output.
void PrintLine(const std::string& strText);

// Writes "PreviewHost: " and the text as one line to standard error.
void PrintError(const std::string& strText);
