# Report templates from files: XML, expressions, and laying them out over an order's data.
kelm_add_fuzzer(fuzz_template ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_template.cpp LIBS kelmreport kelmdb)
