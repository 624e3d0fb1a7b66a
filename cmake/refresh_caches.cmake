# Refreshes the desktop's caches below PREFIX/DATADIR after files were added or
# removed: the shared MIME database, the desktop entries' MIME cache and the
# icon cache. A missing tool is skipped with a note; a failing one is reported.
foreach(step
    "update-mime-database;${PREFIX}/${DATADIR}/mime"
    "update-desktop-database;-q;${PREFIX}/${DATADIR}/applications"
    "gtk-update-icon-cache;-q;-t;-f;${PREFIX}/${DATADIR}/icons/hicolor")
  list(GET step 0 tool)
  list(GET step -1 dir)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message(STATUS "${tool} not found: its cache is not refreshed")
  elseif(IS_DIRECTORY "${dir}")
    list(SUBLIST step 1 -1 args)
    execute_process(COMMAND ${found_${tool}} ${args} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(WARNING "${tool} ${dir} failed: ${status}")
    else()
      message(STATUS "Refreshed: ${tool} ${dir}")
    endif()
  endif()
endforeach()
