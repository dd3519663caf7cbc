# Runs a Winelib program under the harness and checks its exit code.
#   cmake -DPROGRAM=<prog.exe.so> -DEXPECTED=<code> -DHARNESS=<scripts dir> -P zan_win_exit_code.cmake
execute_process(COMMAND ${HARNESS}/wine-run ${PROGRAM} "two words" RESULT_VARIABLE result)
if(NOT result EQUAL EXPECTED)
  message(FATAL_ERROR "${PROGRAM} exited with ${result}, expected ${EXPECTED}")
endif()
