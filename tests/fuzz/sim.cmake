kelm_add_fuzzer(fuzz_simcommands ${CMAKE_CURRENT_LIST_DIR}/fuzz_simcommands.cpp LIBS kelmsimlib)
