kelm_add_fuzzer(fuzz_template ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_template.cpp LIBS kelmreport)
