# Reply framing and decoding of the strand station with arbitrary controller bytes.
kelm_add_fuzzer(fuzz_decode ${CMAKE_CURRENT_LIST_DIR}/fuzz_decode.cpp LIBS kelmlinecore)
