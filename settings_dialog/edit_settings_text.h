// The settings call's work: the host's settings text edited in the dialog and handed back.
#pragma once

// Runs the dialog on the values of pszSettings and hands back the accepted values, or the given
// ones on Cancel, as a settings text. Too small a stated size: the text's length in *pnSize and
// -1. Otherwise only the text and its NUL are written, and the stated size is returned.
int EditSettingsText(const char* pszSettings, char* pszBuffer, int* pnSize);
