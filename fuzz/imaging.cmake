# Undo states of the image view.
nembrel_add_fuzzer(undostream SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/UndoStreamFuzzer.cpp
                   CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/undostream)
# What a picture file carries besides its pixels (EXIF, XMP, IPTC, profile, JPEG and PNG coding).
nembrel_add_fuzzer(picturemetadata SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/PictureMetadataFuzzer.cpp
                   CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/picturemetadata)
