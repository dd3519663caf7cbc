# Runs the test driver on a clip and checks its exit code and that "frame K" lines come in
# order on standard error; a wrong --set is refused with the usage.
#   cmake -DDRIVE=<stelvo_drive.exe.so> -DCLIP=<file> -DHARNESS=<scripts dir> -P app_drive.cmake
execute_process(COMMAND ${HARNESS}/wine-run ${DRIVE} --file ${CLIP} --frames 4
                        --set 0:value1=0.25 --set 2:user1=1
                RESULT_VARIABLE result ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "stelvo_drive exited with ${result}:\n${err}")
endif()
string(REGEX MATCHALL "frame [0-9]+" frames "${err}")
if(NOT frames STREQUAL "frame 0;frame 1;frame 2;frame 3")
  message(FATAL_ERROR "frame lines: ${frames}\n${err}")
endif()
execute_process(COMMAND ${HARNESS}/wine-run ${DRIVE} --file ${CLIP} --frames 2 --set 1:user4=1
                RESULT_VARIABLE result ERROR_VARIABLE err)
if(NOT result EQUAL 2 OR NOT err MATCHES "usage: stelvo_drive")
  message(FATAL_ERROR "a wrong --set gave ${result}:\n${err}")
endif()
