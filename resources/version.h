// The version numbers, defined once for the version block and the code.
#pragma once
