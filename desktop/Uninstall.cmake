# Uninstall: removes what an install listed in its manifest and brings the
# desktop's caches up to date.
#
#   cmake -DMANIFEST=<build>/install_manifest.txt -P Uninstall.cmake
#
# Every file and link the manifest lists goes (one already gone is only
# reported). The MIME and desktop caches the install refreshed are listed too:
# where other types or entries remain in their folder they are written again
# without this program's (update-mime-database, update-desktop-database, where
# they exist); with none left they go with the rest. The program folder
# (lib/vigitrax) goes when nothing else is left in it; folders shared with
# other programs (bin/, share/applications/ ...) stay.
function(remove_installed file)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Uninstalling: ${file}")
    file(REMOVE "${file}")
  else()
    message(STATUS "Not there: ${file}")
  endif()
endfunction()

if(NOT MANIFEST)
  message(FATAL_ERROR "Uninstall.cmake needs -DMANIFEST=<path of install_manifest.txt>")
endif()
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} does not exist")
endif()

file(STRINGS "${MANIFEST}" installed)
set(mime_folders)
set(entry_folders)
set(program_folders)
set(caches)
foreach(file IN LISTS installed)
  if(file MATCHES "^(.*/share/mime)/([^/]+)$")
    # The MIME database's index files.
    list(APPEND mime_folders "${CMAKE_MATCH_1}")
    list(APPEND caches "${file}")
    continue()
  elseif(file MATCHES "^(.*/share/applications)/mimeinfo.cache$")
    list(APPEND entry_folders "${CMAKE_MATCH_1}")
    list(APPEND caches "${file}")
    continue()
  elseif(file MATCHES "^(.*/lib/vigitrax)/")
    list(APPEND program_folders "${CMAKE_MATCH_1}")
  endif()
  remove_installed("${file}")
endforeach()
list(REMOVE_DUPLICATES program_folders)
list(REMOVE_DUPLICATES mime_folders)
list(REMOVE_DUPLICATES entry_folders)

# A cache that still serves other programs is written anew without this one;
# one that serves nothing more goes. Without the tool a cache that serves
# others stays as it is, which is better than taking it from them.
find_program(update_mime update-mime-database)
find_program(update_desktop update-desktop-database)
foreach(cache IN LISTS caches)
  if(cache MATCHES "^(.*/share/mime)/")
    file(GLOB others "${CMAKE_MATCH_1}/packages/*.xml")
  else()
    get_filename_component(folder "${cache}" DIRECTORY)
    file(GLOB others "${folder}/*.desktop")
  endif()
  if(NOT others)
    remove_installed("${cache}")
  endif()
endforeach()
foreach(folder IN LISTS mime_folders)
  file(GLOB others "${folder}/packages/*.xml")
  if(others AND update_mime)
    message(STATUS "Refreshing: ${folder}")
    execute_process(COMMAND "${update_mime}" "${folder}" OUTPUT_QUIET ERROR_QUIET)
  elseif(others)
    message(WARNING "update-mime-database is missing: ${folder} still names the study type")
  endif()
endforeach()
foreach(folder IN LISTS entry_folders)
  file(GLOB others "${folder}/*.desktop")
  if(others AND update_desktop)
    message(STATUS "Refreshing: ${folder}")
    execute_process(COMMAND "${update_desktop}" "${folder}" OUTPUT_QUIET ERROR_QUIET)
  elseif(others)
    message(WARNING "update-desktop-database is missing: ${folder}/mimeinfo.cache still names Vigitrax")
  endif()
endforeach()

# The program folder and its subfolders, when emptied.
foreach(folder IN LISTS program_folders)
  if(IS_DIRECTORY "${folder}")
    file(GLOB_RECURSE left LIST_DIRECTORIES false "${folder}/*")
    if(NOT left)
      message(STATUS "Uninstalling: ${folder}")
      file(REMOVE_RECURSE "${folder}")
    endif()
  endif()
endforeach()
