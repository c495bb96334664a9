// The public header's checks again, compiled as C++98: hosts built with an old compiler or
// standard include the header too.
#include "plugin/public_header_check.c"
