# Flags of what we ship (Dissolve.tns and PreviewHost.exe): reproducible bytes and hardening.
# Included at the end of the top CMakeLists.txt, once the targets exist.
# The tests' build names copies of the shipped files after them; it compiles nothing shipped.
if(NOT DISSOLVE_BUILD_PRODUCT)
  return()
endif()

# The targets defined in dir and in the folders below it.
function(dissolve_targets_under dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    dissolve_targets_under(${subdir} subdir_targets)
    list(APPEND targets ${subdir_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# dissolve_core's objects, the settings text and the framework's window layer are linked into the
# module (the settings text into the host too), so they get the module's compile flags. Every
# library under host/ is linked into the preview host, whichever rooms it is split into, and gets
# the same.
dissolve_targets_under(${CMAKE_SOURCE_DIR}/host dissolve_host_targets)
set(DISSOLVE_SHIPPED_COMPILED dissolve_core dissolve_settings_text dissolve_framework_win32 Dissolve
                              ${dissolve_host_targets})
set(DISSOLVE_SHIPPED_LINKED Dissolve PreviewHost)

foreach(target IN LISTS DISSOLVE_SHIPPED_COMPILED)
  if(NOT TARGET ${target})
    continue()
  endif()
  target_compile_options(${target} PRIVATE
    # Debug information for the separate debug file; it does not change the code.
    $<$<COMPILE_LANGUAGE:C,CXX>:-g>
    # No path of the machine in the objects: __FILE__, debug information. The build tree often
    # lies inside the source tree; GCC tries the last map first, so the build tree comes last.
    $<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>
    $<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=build>
    # Canaries in functions with arrays or address-taken locals. The module brings its own guard
    # and failure handlers (plugin/stack_guard.cpp) and takes nothing from libssp; the preview
    # host takes libssp's guard and checked copies, statically.
    $<$<COMPILE_LANGUAGE:C,CXX>:-fstack-protector-strong>
    # mingw-w64's checked memcpy, strcpy, sprintf...; they need optimisation, which Release has.
    $<$<COMPILE_LANGUAGE:C,CXX>:-D_FORTIFY_SOURCE=2>)
endforeach()

# The test and benchmark programs that link the core's objects or a room of the preview host need
# the guard's symbols: libssp.
foreach(target dissolve_core dissolve_settings_text ${dissolve_host_targets})
  if(NOT TARGET ${target})
    continue()
  endif()
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "EXECUTABLE")
    target_link_options(${target} INTERFACE -fstack-protector-strong)
  endif()
endforeach()

foreach(target IN LISTS DISSOLVE_SHIPPED_LINKED)
  if(NOT TARGET ${target})
    continue()
  endif()
  target_link_options(${target} PRIVATE
    # The driver adds libssp only when it sees the flag at link time too; the module's own
    # definitions leave it nothing to resolve there.
    -fstack-protector-strong
    # A file time of 0 instead of the link's time, in the PE header and the export directory.
    -Wl,--no-insert-timestamp
    # ASLR and DEP; binutils 2.40 sets both by default for PE, said here so it stays so.
    -Wl,--dynamicbase,--nxcompat)
endforeach()

# A library linked into the module or the preview host without these flags would ship code
# without the canaries and with the machine's paths: each one they link must be in the list above.
foreach(shipped IN LISTS DISSOLVE_SHIPPED_LINKED)
  get_target_property(dissolve_shipped_links ${shipped} LINK_LIBRARIES)
  foreach(target IN LISTS dissolve_shipped_links)
    if(NOT TARGET ${target} OR target IN_LIST DISSOLVE_SHIPPED_COMPILED)
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY")
      message(FATAL_ERROR "${target} is linked into ${shipped} but not compiled with the shipped "
                          "flags: add it to DISSOLVE_SHIPPED_COMPILED in ${CMAKE_CURRENT_LIST_FILE}")
    endif()
  endforeach()
endforeach()
