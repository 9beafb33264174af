# Shared build rules: warnings as errors everywhere, and the one place that says what makes a
# program one of ours on Windows.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

add_compile_options(-Wall -Wextra -Werror)

if(WIN32)
  # Narrow (A) entry points are the ones the programs call by name; wide texts go through W calls
  # explicitly. Keep <windows.h> lean.
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
endif()

# velmora_windows_program(<target> OUTPUT_NAME <file name> SOURCES ... [RESOURCES ...] [LIBS ...])
# A GUI program with the C and C++ runtimes linked in statically, so that a bare Windows needs no
# DLL of ours, written under the given file name (for instance "Velmora.scr" or "Velmora.dll":
# both are ordinary executables).
function(velmora_windows_program target)
  cmake_parse_arguments(P "" "OUTPUT_NAME" "SOURCES;RESOURCES;LIBS" ${ARGN})
  add_executable(${target} WIN32 ${P_SOURCES} ${P_RESOURCES})
  target_link_libraries(${target} PRIVATE ${P_LIBS})
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  get_filename_component(stem "${P_OUTPUT_NAME}" NAME_WE)
  get_filename_component(ext "${P_OUTPUT_NAME}" EXT)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME "${stem}" SUFFIX "${ext}"
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
endfunction()

# velmora_windows_tool(<target> SOURCES ... [LIBS ...]): a test-side Windows program (driver,
# probes), built beside the product programs.
function(velmora_windows_tool target)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${P_SOURCES})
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
