# Help pages and their style sheets come from files beside the program and
# from whatever a page links to.
nembrel_add_fuzzer(html SOURCE HtmlFuzzer.cpp CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/html)
nembrel_add_fuzzer(css SOURCE CssFuzzer.cpp CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/css)
