# Saved prepared reports loaded back into the preview and drawn.
kelm_add_fuzzer(fuzz_prepared ${CMAKE_CURRENT_LIST_DIR}/fuzz_prepared.cpp LIBS kelmreportchart)
