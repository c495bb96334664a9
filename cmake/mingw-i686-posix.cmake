# The Windows test programs: the posix threading variant, because GoogleTest needs std::mutex.
set(DISSOLVE_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
