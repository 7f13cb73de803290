# Builds the default opening book with the program's own -buildbook tool.
# Run as: cmake -DPROGRAM=... -DPGN=... -DBOOK=... -DDEPTH=... -DCOUNT=... -P buildbook.cmake
# The tool ends with status 1 after a normal run; the book is written to a
# temporary name first so that a failed run never leaves a partial book.
set(temporary "${BOOK}.part")
file(REMOVE "${temporary}")
execute_process(COMMAND "${PROGRAM}" -buildbook "${PGN}" "${temporary}" ${DEPTH} ${COUNT}
                RESULT_VARIABLE status)
if(NOT status EQUAL 1 OR NOT EXISTS "${temporary}")
  file(REMOVE "${temporary}")
  message(FATAL_ERROR "Opening book not built (${PROGRAM} -buildbook ended with status ${status})")
endif()
file(RENAME "${temporary}" "${BOOK}")
