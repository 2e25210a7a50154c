# Reply framing and decoding of the strand station with arbitrary controller bytes.
kelm_add_fuzzer(fuzz_decode ${CMAKE_CURRENT_LIST_DIR}/fuzz_decode.cpp LIBS kelmlinecore)
# Seeds from the real command texts, the simulated controller's replies and prepared reports of
# the shipped templates (not a fuzzer: run by hand to renew tests/fuzz/seeds).
add_executable(kelm_fuzz_seeds ${CMAKE_CURRENT_LIST_DIR}/makeseeds.cpp)
target_include_directories(kelm_fuzz_seeds PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kelm_fuzz_seeds PRIVATE kelmlinecore kelmsimlib kelmreport Qt6::Gui)
