# Diagram model: items, editing operations, actions, normalisation, byte format.
foreach(name tst_algitem tst_algmodel tst_algactions tst_algnormalize tst_algstream tst_algrandom)
  tarvik_test(NAME ${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp LIBS tarvik_vpl tarvik_testsupport)
endforeach()
tarvik_fuzzer(NAME fuzz_algload SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_algload.cpp
              SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds_algload LIBS tarvik_vpl)
tarvik_fuzzer(NAME fuzz_fragment SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_fragment.cpp
              SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds_fragment LIBS tarvik_vpl)
