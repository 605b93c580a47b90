# cmake -DPROGRAM=... -DSTRIP=... -DOUTPUT=... -DPATHS="dir;dir" -P no_build_paths.cmake
# Strips a copy of PROGRAM as the release does and fails when it holds any of PATHS, as 8-bit or
# UTF-16 text: a program that names the folder it was built in differs between two builds of the same
# commit (and tells the publisher's folders to anyone).
execute_process(COMMAND ${STRIP} -o ${OUTPUT} ${PROGRAM} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Cannot strip ${PROGRAM}")
endif()
file(READ ${OUTPUT} image HEX)
set(found "")
foreach(path ${PATHS})
  string(HEX "${path}" narrow)
  string(REGEX REPLACE "(..)" "\\100" wide "${narrow}")
  foreach(form narrow wide)
    string(FIND "${image}" "${${form}}" at)
    if(NOT at EQUAL -1)
      list(APPEND found "${path} (${form})")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "${PROGRAM} names its build folders: ${found}")
endif()
message(STATUS "${PROGRAM}: no build folder named")
