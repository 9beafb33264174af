# velmora_wayland_protocols(<target> <protocol.xml>...): a static library of the client code
# wayland-scanner generates from each protocol description, its headers (<stem>-client.h) on the
# target's include path.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VELMORA_WAYLAND REQUIRED IMPORTED_TARGET wayland-client wayland-egl xkbcommon)
pkg_get_variable(VELMORA_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(VELMORA_WAYLAND_SCANNER wayland-scanner wayland_scanner)
if(NOT VELMORA_WAYLAND_PROTOCOLS_DIR OR NOT VELMORA_WAYLAND_SCANNER)
  message(FATAL_ERROR "the Wayland program needs wayland-protocols and wayland-scanner "
    "(Debian: wayland-protocols libwayland-bin)")
endif()

function(velmora_wayland_protocols target)
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  file(MAKE_DIRECTORY "${generated}")
  set(sources)
  foreach(protocol IN LISTS ARGN)
    get_filename_component(stem "${protocol}" NAME_WE)
    add_custom_command(
      OUTPUT "${generated}/${stem}-client.h" "${generated}/${stem}.c"
      COMMAND "${VELMORA_WAYLAND_SCANNER}" --strict client-header "${protocol}"
        "${generated}/${stem}-client.h"
      COMMAND "${VELMORA_WAYLAND_SCANNER}" --strict private-code "${protocol}"
        "${generated}/${stem}.c"
      DEPENDS "${protocol}"
      COMMENT "Generating the client code of ${stem}")
    list(APPEND sources "${generated}/${stem}.c" "${generated}/${stem}-client.h")
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${generated}")
  target_link_libraries(${target} PUBLIC PkgConfig::VELMORA_WAYLAND)
endfunction()
