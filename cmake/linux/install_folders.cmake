# Run by `cmake --install` before it puts any file in place: adds to the record
# VELMORA_INSTALL_FOLDERS every folder that the install is about to make for the destinations
# VELMORA_INSTALL_DESTINATIONS below the prefix. Like install_manifest.txt it names them without
# $DESTDIR, which the uninstall puts in front again. Folders of an earlier record that are still
# there stay in it, so that after installing twice the uninstall still removes them.
set(destdir "$ENV{DESTDIR}")
set(made "")
if(EXISTS "${VELMORA_INSTALL_FOLDERS}")
  file(STRINGS "${VELMORA_INSTALL_FOLDERS}" earlier)
  foreach(folder IN LISTS earlier)
    if(IS_DIRECTORY "${destdir}${folder}")
      list(APPEND made "${folder}")
    endif()
  endforeach()
endif()
foreach(destination IN LISTS VELMORA_INSTALL_DESTINATIONS)
  cmake_path(ABSOLUTE_PATH destination BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
    OUTPUT_VARIABLE folder)
  string(REGEX REPLACE "(.)/$" "\\1" folder "${folder}")
  while(NOT folder STREQUAL "/" AND NOT EXISTS "${destdir}${folder}")
    list(APPEND made "${folder}")
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES made)
list(SORT made ORDER DESCENDING)  # a folder before the folder that holds it
list(JOIN made "\n" text)
file(WRITE "${VELMORA_INSTALL_FOLDERS}" "${text}\n")
