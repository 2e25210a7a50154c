# Language files of the administration program: loading and quoted-literal decoding.
kelm_add_fuzzer(fuzz_lang ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_lang.cpp LIBS kelmlang)
