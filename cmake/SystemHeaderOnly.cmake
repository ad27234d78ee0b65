# A header-only library installed by a Debian package under /usr/include.
#
# kt7_header_only_library(<target> <dir-under-/usr/include>) makes an
# INTERFACE target whose include directory holds a copy of that one folder
# and nothing else: the MinGW cross-build then finds the library without
# /usr/include, whose Linux headers would shadow the Windows ones, on its
# include path. The copy is made at configure time and again whenever the
# installed headers change.
function(kt7_header_only_library target dir)
  set(source /usr/include/${dir})
  if(NOT IS_DIRECTORY ${source})
    message(FATAL_ERROR "${source} not found: install the package that provides it (scripts/deps)")
  endif()
  set(stage ${CMAKE_BINARY_DIR}/system-headers/${dir})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${source}/*)
  file(REMOVE_RECURSE ${stage}/${dir})
  file(COPY ${source} DESTINATION ${stage})
  add_library(${target} INTERFACE)
  # SYSTEM: our warnings-as-errors stay on our own code.
  target_include_directories(${target} SYSTEM INTERFACE ${stage})
endfunction()
