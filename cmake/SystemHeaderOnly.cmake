# A header-only library that Debian installs as a folder of /usr/include,
# offered as an INTERFACE target whose include path holds that folder alone.
# The Windows cross-build uses it: putting /usr/include itself on its path
# would let Linux's C library headers stand in for MinGW's.
#
#   kt7_system_header_only(<target> <folder>)
#     e.g. kt7_system_header_only(nlohmann_json::nlohmann_json nlohmann)
#     makes <build>/system-headers/nlohmann/nlohmann -> /usr/include/nlohmann
function(kt7_system_header_only target folder)
  set(source /usr/include/${folder})
  if(NOT IS_DIRECTORY ${source})
    message(FATAL_ERROR "${source} not found (scripts/deps installs it)")
  endif()
  set(stage ${CMAKE_BINARY_DIR}/system-headers/${folder})
  file(MAKE_DIRECTORY ${stage})
  file(CREATE_LINK ${source} ${stage}/${folder} SYMBOLIC)
  # Imported: its headers are SYSTEM, so their warnings are not ours.
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} INTERFACE ${stage})
endfunction()
