# Diagram view: delegate, layout and painting, interaction.
set(view_libs tarvik_vpl_view tarvik_testsupport)
foreach(name tst_view_delegate tst_view_layout tst_view_interaction tst_view_pictures)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    tarvik_test(NAME ${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp LIBS ${view_libs})
  endif()
endforeach()
