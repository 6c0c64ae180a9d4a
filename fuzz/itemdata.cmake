# Fuzz targets of the item data store.
nembrel_add_fuzzer(itemdata_notefile SOURCE NoteFileFuzzer.cpp CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/notes)
