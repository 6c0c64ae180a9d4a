# The search box's query language.
nembrel_add_fuzzer(wordsquery SOURCE WordsQueryFuzzer.cpp CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/wordsquery)
