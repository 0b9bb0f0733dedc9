# Renders one manual page: the scdoc source with the version filled in, to
# troff with scdoc, and that compressed as Debian wants it (gzip -9n: best
# compression, no file name, no time stamp).
#   cmake -DSCDOC=... -DGZIP=... -DVERSION=... -DSOURCE=page.1.scd -DPAGE=out/page.1 -P render.cmake
# writes out/page.1 and out/page.1.gz.
foreach(variable SCDOC GZIP VERSION SOURCE PAGE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "render.cmake needs -D${variable}=...")
  endif()
endforeach()

file(READ "${SOURCE}" text)
set(PROJECT_VERSION "${VERSION}")
string(CONFIGURE "${text}" text @ONLY)
file(WRITE "${PAGE}.scd" "${text}")

execute_process(COMMAND "${SCDOC}" INPUT_FILE "${PAGE}.scd" OUTPUT_FILE "${PAGE}"
                RESULT_VARIABLE status ERROR_VARIABLE errors)
file(REMOVE "${PAGE}.scd")
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  file(REMOVE "${PAGE}")
  message(FATAL_ERROR "scdoc could not render ${SOURCE}: ${errors}")
endif()

execute_process(COMMAND "${GZIP}" -9n -c "${PAGE}" OUTPUT_FILE "${PAGE}.gz" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${PAGE}.gz")
  message(FATAL_ERROR "gzip could not compress ${PAGE}")
endif()
