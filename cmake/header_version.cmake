# The version is written once, in the public header: the module's version block and texts read
# its macros, and the project takes its numbers from here for the package and the preview host.
# Sets dissolve_version; a text that is not the four numbers stops the configuration.
set(dissolve_public_header ${CMAKE_CURRENT_LIST_DIR}/../include/dissolve_plugin.h)
cmake_path(NORMAL_PATH dissolve_public_header)
file(STRINGS ${dissolve_public_header} dissolve_version_lines REGEX "^#define DISSOLVE_VERSION_")
set(dissolve_version_numbers)
foreach(part MAJOR MINOR PATCH BUILD)
  if(NOT dissolve_version_lines MATCHES "#define DISSOLVE_VERSION_${part} ([0-9]+)")
    message(FATAL_ERROR "${dissolve_public_header}: DISSOLVE_VERSION_${part} is not a number")
  endif()
  list(APPEND dissolve_version_numbers ${CMAKE_MATCH_1})
endforeach()
list(JOIN dissolve_version_numbers "." dissolve_version)
string(REPLACE "." "\\." dissolve_version_pattern "${dissolve_version}")
if(NOT dissolve_version_lines MATCHES "#define DISSOLVE_VERSION_TEXT \"${dissolve_version_pattern}\"")
  message(FATAL_ERROR "${dissolve_public_header}: DISSOLVE_VERSION_TEXT is not "
                      "\"${dissolve_version}\", the version its numbers give")
endif()
# A new version in the header configures the build again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dissolve_public_header})
