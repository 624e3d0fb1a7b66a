# Removes every file listed in MANIFEST (written by the last cmake --install,
# below $DESTDIR when that is set),
# then the directories of Orelune's own that this left empty, and refreshes the
# desktop's caches when the files were installed without DESTDIR.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST} not found: nothing was installed from this build")
endif()
file(STRINGS "${MANIFEST}" listed)
# The manifest names the files without DESTDIR: a staged install is removed from its stage.
set(files "")
foreach(f ${listed})
  list(APPEND files "$ENV{DESTDIR}${f}")
endforeach()
set(dirs "")
foreach(f ${files})
  if(EXISTS "${f}" OR IS_SYMLINK "${f}")
    message(STATUS "Removing ${f}")
    file(REMOVE "${f}")
  endif()
  get_filename_component(d "${f}" DIRECTORY)
  list(APPEND dirs "${d}")
endforeach()

# Directories named after Orelune (share/orelune/..., share/doc/orelune) go when
# empty, deepest first; rmdir refuses any that still hold something.
list(REMOVE_DUPLICATES dirs)
list(SORT dirs ORDER DESCENDING)
foreach(d ${dirs})
  while(d MATCHES "/orelune(/|$)" AND IS_DIRECTORY "${d}")
    execute_process(COMMAND rmdir "${d}" RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0)
      break()  # not empty: something else lives there
    endif()
    get_filename_component(d "${d}" DIRECTORY)
  endwhile()
endforeach()

if("$ENV{DESTDIR}" STREQUAL "" AND files)
  # The prefix is what stands before /bin/orelune in the manifest.
  foreach(f ${files})
    if(f MATCHES "^(.*)/[^/]+/orelune$")
      set(PREFIX "${CMAKE_MATCH_1}")
      include("${REFRESH}")
      break()
    endif()
  endforeach()
endif()
