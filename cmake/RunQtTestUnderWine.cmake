# Runs a Qt Test program under Wine and prints its log: there, what Qt Test writes to its output
# reaches no console, so the log goes to a file first. Called by ctest with -DPROGRAM, -DLOG and
# -DEMULATOR.
file(REMOVE "${LOG}")
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" -o "Z:${LOG},txt" RESULT_VARIABLE status)
if(EXISTS "${LOG}")
    file(READ "${LOG}" log)
    message("${log}")
endif()
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ended with ${status}")
endif()
