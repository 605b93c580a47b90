# cmake -DPROGRAM=... -DSTRIP=... -DLIMIT=... -DOUTPUT=... -P CheckProgramSize.cmake
# Strips a copy of PROGRAM to OUTPUT and fails when the copy is larger than LIMIT bytes.
execute_process(COMMAND ${STRIP} -o ${OUTPUT} ${PROGRAM} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Cannot strip ${PROGRAM}")
endif()
file(SIZE ${OUTPUT} size)
math(EXPR kib "${size} / 1024")
math(EXPR limit_kib "${LIMIT} / 1024")
if(size GREATER LIMIT)
  message(FATAL_ERROR "${PROGRAM}: ${size} bytes stripped (${kib} KiB), over the limit of ${LIMIT} bytes (${limit_kib} KiB)")
endif()
message(STATUS "${PROGRAM}: ${size} bytes stripped (${kib} KiB), limit ${LIMIT} bytes (${limit_kib} KiB)")
