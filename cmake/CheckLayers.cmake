# The layer rule, checked on every build: the sources of one layer may not include what the rule keeps
# from it. Run as a script:
#   cmake -DLAYER=<name> -DSOURCE_DIR=<folder> -DFORBIDDEN=<regex> [-DSTAMP=<file>] -P CheckLayers.cmake
# Fails with the offending file and line; writes STAMP when every file keeps the rule.
foreach(var LAYER SOURCE_DIR FORBIDDEN)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckLayers.cmake needs -D${var}=...")
  endif()
endforeach()

file(GLOB_RECURSE sources ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(broken "")
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    if(line MATCHES "${FORBIDDEN}")
      file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
      string(STRIP "${line}" line)
      string(APPEND broken "\n  ${name}: ${line}")
    endif()
  endforeach()
endforeach()
if(broken)
  message(FATAL_ERROR "The ${LAYER} layer includes what it may not use:${broken}")
endif()
if(DEFINED STAMP)
  file(TOUCH ${STAMP})
endif()
