// The two pages the preview host draws itself when no BMP files are given.
#pragma once

#include "host/pages/page_image.h"

// Draws page 1 (the old page) or page 2 (the new one) over the whole of the page. The two share
// no colour, so every block the plug-in copies changes what the destination shows.
void DrawBuiltInPage(int nPage, CPageImage& page);
