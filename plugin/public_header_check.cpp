// The public header's checks again, compiled as C++.
#include "plugin/public_header_check.c"
