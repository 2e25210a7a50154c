# Number, stamp and format texts from the tables and the configuration, and fault plans.
kelm_add_fuzzer(fuzz_texts ${CMAKE_CURRENT_LIST_DIR}/fuzz_texts.cpp LIBS kelmcore kelmreport kelmsimlib)
