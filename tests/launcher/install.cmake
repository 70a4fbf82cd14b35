# cmake -DBUILD=<build tree> -DPREFIX=<empty folder> -DCHECKER=<tst_installed> -P install.cmake
# Installs into the prefix, validates the desktop entry and the file type with the desktop's own
# tools, then runs the checker on the installed tree.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${PREFIX}/share/applications/tarvik_editor.desktop
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${result}\n${out}")
endif()

# Builds the type cache from share/mime/packages; a malformed package fails here.
find_program(UPDATE_MIME_DATABASE update-mime-database REQUIRED)
execute_process(COMMAND ${UPDATE_MIME_DATABASE} ${PREFIX}/share/mime
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0 OR out MATCHES "[Ee]rror|[Ww]arning")
  message(FATAL_ERROR "update-mime-database: ${result}\n${out}")
endif()

# The checker looks types up in one database holding the system's types and ours, as after an
# install into /usr: Qt 5 lets the last of several databases win a content match whatever its
# priority, which would hide the root element test behind the system's "<?xml" rule.
set(types ${PREFIX}-types/mime)
file(REMOVE_RECURSE ${PREFIX}-types)
file(MAKE_DIRECTORY ${types}/packages)
file(COPY /usr/share/mime/packages/freedesktop.org.xml ${PREFIX}/share/mime/packages/tarvik-project.xml
     DESTINATION ${types}/packages)
execute_process(COMMAND ${UPDATE_MIME_DATABASE} ${types} RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "update-mime-database on the combined types: ${result}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env TARVIK_PREFIX=${PREFIX} XDG_DATA_DIRS=${PREFIX}-types
                        ${CHECKER}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tst_installed failed: ${result}")
endif()
