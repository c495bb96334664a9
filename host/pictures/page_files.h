// The two pages read from picture files through the imaging component.
#pragma once

#include "host/pages/page_image.h"

#include <wincodec.h>

#include <string>

// Reads the old and the new page (PNG, JPEG, BMP, GIF's first frame, TIFF, or any format the
// imaging component reads). Both sizes are checked, against the host's limits and against each
// other, and both pixel formats against what the imaging component converts, before either
// page is allocated; strError names the file and the fault.
bool LoadPagePair(IWICImagingFactory* pFactory, const std::wstring& strOld,
                  const std::wstring& strNew, CPageImage& oldPage, CPageImage& newPage,
                  std::string& strError);
