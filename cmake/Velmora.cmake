# Shared build rules: warnings as errors everywhere, and the one place that says what makes a
# program one of ours on Windows.

set(VELMORA_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

add_compile_options(-Wall -Wextra -Werror)

# The version as people read it: "1.0" for 1.0.0, "1.0.2" for 1.0.2. Both trees see it through
# velmora_version.h (the dialog's version line); the Windows programs' version records take the
# numbers below.
set(VELMORA_VERSION "${PROJECT_VERSION}")
set(VELMORA_VERSION_SHOWN "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
if(PROJECT_VERSION_PATCH)
  string(APPEND VELMORA_VERSION_SHOWN ".${PROJECT_VERSION_PATCH}")
endif()
# The maker as the Windows programs' version records, Setup and its uninstall entry name it.
set(VELMORA_COMPANY_NAME "The Velmora developers")
set(VELMORA_COPYRIGHT "Copyright (C) 2026 the Velmora developers")
configure_file(${CMAKE_CURRENT_LIST_DIR}/velmora_version.h.in
  ${CMAKE_BINARY_DIR}/generated/velmora_version.h @ONLY)
include_directories(${CMAKE_BINARY_DIR}/generated)

if(WIN32)
  # Narrow (A) entry points are the ones the programs call by name; wide texts go through W calls
  # explicitly. Keep <windows.h> lean.
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

  # One section per function and datum, so that the link drops whatever no program calls.
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffunction-sections;-fdata-sections>")
endif()

# Same sources, same bytes: no build folder in any object, and one time for everything a release
# holds (PE time stamps, zip, installer and Debian package file times, the manual page's date): the
# last commit's, unless SOURCE_DATE_EPOCH says otherwise.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}/=>"
                    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=>")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(VELMORA_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE VELMORA_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT VELMORA_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    set(VELMORA_SOURCE_DATE_EPOCH 315532800)  # 1980-01-01, the earliest time a zip entry holds
  endif()
endif()

# velmora_resource_dependencies(<resource script>): a change to any file the script embeds (an
# ICON, CURSOR, BITMAP or RCDATA "file" line, in it or in a script it #includes) rebuilds it. The
# compiler reports the #included files to the build itself; the embedded ones only this scan
# knows. The scripts are configure dependencies, so that a file named anew is found.
function(velmora_resource_dependencies script)
  get_filename_component(script "${script}" ABSOLUTE)
  set(pending "${script}")
  set(scanned "")
  set(embedded "")
  while(pending)
    list(POP_FRONT pending rc)
    list(APPEND scanned "${rc}")
    get_filename_component(rc_dir "${rc}" DIRECTORY)
    file(STRINGS "${rc}" lines REGEX "^[ \t]*(#include|[A-Za-z0-9_]+[ \t]+[A-Za-z0-9_]+)[ \t]+\"")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "^[ \t]*(#include|[A-Za-z0-9_]+[ \t]+[A-Za-z0-9_]+)[ \t]+\"([^\"]+)\"[ \t]*(//.*)?$")
        continue()
      endif()
      set(name "${CMAKE_MATCH_2}")
      set(found "")
      foreach(base IN ITEMS "${rc_dir}" "${CMAKE_SOURCE_DIR}")
        if(NOT found AND EXISTS "${base}/${name}")
          get_filename_component(found "${base}/${name}" ABSOLUTE)
        endif()
      endforeach()
      if(IS_ABSOLUTE "${name}" AND EXISTS "${name}")
        set(found "${name}")
      endif()
      if(NOT found)
        continue()  # made by the build (a banner pack): its own rule says so
      elseif(CMAKE_MATCH_1 STREQUAL "#include")
        if(found MATCHES "\\.rc$" AND NOT found IN_LIST scanned AND NOT found IN_LIST pending)
          list(APPEND pending "${found}")
        endif()
      else()
        list(APPEND embedded "${found}")
      endif()
    endforeach()
  endwhile()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${scanned})
  if(embedded)
    list(REMOVE_DUPLICATES embedded)
    set_property(SOURCE "${script}" APPEND PROPERTY OBJECT_DEPENDS ${embedded})
  endif()
endfunction()

# velmora_scan_resources(<source> ...): velmora_resource_dependencies for each resource script.
function(velmora_scan_resources)
  foreach(source IN LISTS ARGN)
    if(source MATCHES "\\.rc$")
      velmora_resource_dependencies("${source}")
    endif()
  endforeach()
endfunction()

# velmora_windows_program(<target> OUTPUT_NAME <file name> SOURCES ... [RESOURCES ...] [LIBS ...]
#                          [DESCRIPTION <text> DESCRIPTION_JA <text> INTERNAL_NAME <name>
#                          [PER_MONITOR_DPI]])
# A GUI program with the C and C++ runtimes linked in statically (less the runtime's name
# demangler: common/win32/unmangled_terminate.cpp), so that a bare Windows needs no DLL of ours,
# written under the given file name (for instance "Velmora.scr" or "Velmora.dll": both are
# ordinary executables). Builds other than Debug are stripped. With a DESCRIPTION it is
# one we ship: it carries the version record (that description, the product name and version) and
# the application manifest (run as the invoker, Windows 7 to 11, aware of the system DPI; with
# PER_MONITOR_DPI of each monitor's own DPI where Windows offers it, 8.1 on, and of the system's
# before).
function(velmora_windows_program target)
  cmake_parse_arguments(P "PER_MONITOR_DPI" "OUTPUT_NAME;DESCRIPTION;DESCRIPTION_JA;INTERNAL_NAME"
    "SOURCES;RESOURCES;LIBS" ${ARGN})
  if(P_PER_MONITOR_DPI)
    set(P_DPI_AWARE "true/pm")
    set(P_DPI_AWARENESS "PerMonitorV2, PerMonitor")
  else()
    set(P_DPI_AWARE "true")
    set(P_DPI_AWARENESS "System")
  endif()
  add_executable(${target} WIN32 ${P_SOURCES} ${P_RESOURCES}
    ${VELMORA_CMAKE_DIR}/../common/win32/unmangled_terminate.cpp)
  velmora_scan_resources(${P_SOURCES} ${P_RESOURCES})
  target_link_libraries(${target} PRIVATE ${P_LIBS})
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++
    -Wl,--gc-sections "$<$<NOT:$<CONFIG:Debug>>:-s>" -Wl,--wrap=__cxa_demangle)
  # ld stamps the PE header with SOURCE_DATE_EPOCH.
  set_target_properties(${target} PROPERTIES
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;SOURCE_DATE_EPOCH=${VELMORA_SOURCE_DATE_EPOCH}")
  get_filename_component(stem "${P_OUTPUT_NAME}" NAME_WE)
  get_filename_component(ext "${P_OUTPUT_NAME}" EXT)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME "${stem}" SUFFIX "${ext}"
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
  if(P_DESCRIPTION)
    set(version_numbers "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
    set(manifest "${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest")
    configure_file(${VELMORA_CMAKE_DIR}/win32/program.manifest.in ${manifest} @ONLY)
    configure_file(${VELMORA_CMAKE_DIR}/win32/program.rc.in
      ${CMAKE_CURRENT_BINARY_DIR}/${target}_program.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_program.rc)
    velmora_resource_dependencies(${CMAKE_CURRENT_BINARY_DIR}/${target}_program.rc)
  endif()
endfunction()

# velmora_windows_tool(<target> SOURCES ... [LIBS ...]): a test-side Windows program (driver,
# probes), built beside the product programs.
function(velmora_windows_tool target)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${P_SOURCES})
  velmora_scan_resources(${P_SOURCES})
  target_link_libraries(${target} PRIVATE ${P_LIBS})
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
endfunction()

# velmora_add_present_subdirectories(<dir> ...): adds each listed folder that has a
# CMakeLists.txt, so that a part of the tree can grow its own folder without touching its parent.
function(velmora_add_present_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Where a Linux install puts velmora's files (the X screensaver framework's folders), and what
# undoes it: each install first notes the folders below the prefix that it is about to make, and
# `cmake -P <build>/uninstall.cmake` removes the installed files and then those folders, when empty.
if(NOT WIN32)
  include(GNUInstallDirs)
  set(VELMORA_PROGRAM_DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver")
  set(VELMORA_WAYLAND_PROGRAM_DESTINATION "${CMAKE_INSTALL_BINDIR}")  # people start it by name
  set(VELMORA_DESCRIPTION_DESTINATION "${CMAKE_INSTALL_DATADIR}/xscreensaver/config")
  set(VELMORA_MANUAL_DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
  set(VELMORA_INSTALL_FOLDERS "${CMAKE_BINARY_DIR}/install_folders.txt")
  install(CODE "set(VELMORA_INSTALL_FOLDERS \"${VELMORA_INSTALL_FOLDERS}\")
set(VELMORA_INSTALL_DESTINATIONS \"${VELMORA_PROGRAM_DESTINATION};${VELMORA_WAYLAND_PROGRAM_DESTINATION};${VELMORA_DESCRIPTION_DESTINATION};${VELMORA_MANUAL_DESTINATION}\")
include(\"${CMAKE_CURRENT_LIST_DIR}/linux/install_folders.cmake\")")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/linux/uninstall.cmake.in
    ${CMAKE_BINARY_DIR}/uninstall.cmake @ONLY)
endif()
