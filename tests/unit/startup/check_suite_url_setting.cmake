# Script mode: configures the project with bad values of QUADRIVIA_SUITE_URL and expects
# each to fail with a message naming the setting. The tree is reused, so only the first
# run pays for the compiler checks; a good value is accepted by every ordinary build.
set(bad_values
  "https://x.example/path"
  "https://x.example/"
  "http://suite.example"
  "ftp://suite.example"
  "not a url"
  "https://"
  "http://127.0.0.1:99999")

file(REMOVE_RECURSE "${WORK_DIR}")
set(failures "")
foreach(value IN LISTS bad_values)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${WORK_DIR}"
            "-DQUADRIVIA_SUITE_URL=${value}" -DQUADRIVIA_TESTS=OFF
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(result EQUAL 0)
    string(APPEND failures "accepted \"${value}\"\n")
  elseif(NOT "${out}${err}" MATCHES "QUADRIVIA_SUITE_URL")
    string(APPEND failures "refused \"${value}\" without naming QUADRIVIA_SUITE_URL:\n${out}${err}\n")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
