# Undo states of the image view.
nembrel_add_fuzzer(undostream SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/UndoStreamFuzzer.cpp
                   CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/undostream)
