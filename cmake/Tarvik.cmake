# tarvik_subsystem(NAME SOURCES files... [PUBLIC libs...] [PRIVATE libs...])
# One static library per engine folder. Its users name the folder in every include
# ("vpl/cAlgModel.h"), so engine/ is the only include folder; PUBLIC lists what the library's
# headers include, PRIVATE what only its sources do.
function(tarvik_subsystem name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/engine)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()
