# Runs a Qt Test program under Wine and prints its log: there, what Qt Test writes to its output
# reaches no console, so the log goes to a file first. Called by ctest with -DPROGRAM, -DLOG and
# -DEMULATOR.
#
# On a busy machine Wine at times kills a program as it exits, after its last test: the log's
# verdict then stands, and the kill is said. Any other end without a clean log fails.
file(REMOVE "${LOG}")
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" -o "Z:${LOG},txt" RESULT_VARIABLE status)
set(log "")
if(EXISTS "${LOG}")
    file(READ "${LOG}" log)
    message("${log}")
endif()
if(status EQUAL 0)
    return()
endif()
if(status STREQUAL "Subprocess killed"
   AND log MATCHES "Totals: [0-9]+ passed, 0 failed[^\n]*\n\\*+ Finished testing of ")
    message("${PROGRAM} was killed as it exited, after every test had passed")
    return()
endif()
message(FATAL_ERROR "${PROGRAM} ended with ${status}")
