# cmake --install: programs, the engine library found through a relative RPATH, the platform
# catalogue and examples, and what a desktop needs (entry, icons, project file type).
include(GNUInstallDirs)

file(RELATIVE_PATH tarvik_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set(tarvik_install_rpath "$ORIGIN/${tarvik_bin_to_lib}")
foreach(program tarvik_editor tarvik_gen)
  set_target_properties(${program} PROPERTIES INSTALL_RPATH "${tarvik_install_rpath}")
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()
install(TARGETS tarvik_engine LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

set(tarvik_data ${CMAKE_INSTALL_DATADIR}/tarvik)
install(FILES ${PROJECT_SOURCE_DIR}/etc/platforms.xml DESTINATION ${tarvik_data})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${tarvik_data}/examples FILES_MATCHING PATTERN "*.xml")

set(tarvik_launcher ${PROJECT_SOURCE_DIR}/launcher)
install(FILES ${tarvik_launcher}/tarvik_editor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${tarvik_launcher}/tarvik-project.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${tarvik_launcher}/icons/tarvik_editor-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tarvik_editor.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/engine/resources/src/icon/app.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME tarvik_editor.svg)
