# Script mode: configures and builds the project with each value of QUADRIVIA_SUITE_URL.
# A bad value must stop the build, at configure time or when the URL parser checks it,
# before the policy library (and so the program) is built, with a message naming the
# setting; a good value must pass the check. The tree is reused, so only the first run
# pays for the compiler checks and the URL module.
set(bad_values
  # Refused by the pattern at configure time.
  "https://x.example/path"
  "https://x.example/"
  "http://suite.example"
  "ftp://suite.example"
  "not a url"
  "https://"
  "http://127.0.0.1:99999"
  # The page policy cannot name an IPv6 host, so the start page could not probe it.
  "http://[::1]:8765"
  # The program's parser refuses them at start.
  "https://999.1.1.1"
  "https://suite.123"
  "https://1.2.3.4.5"
  # They parse, but to another origin than the text the page policy and start page use.
  "https://0x7f.1"
  "https://Suite.example"
  "https://suite.example:443"
  "http://127.0.0.1:08765")
set(good_values
  "https://suite.example"
  "https://suite.example:8443"
  "https://1.2.3.4"
  "http://127.0.0.1:8765"
  "http://localhost:8765")

file(REMOVE_RECURSE "${WORK_DIR}")
set(failures "")

# Configures with the value, then builds `target`; gives the first failing step's result
# and its output.
function(configure_and_build value target result_var output_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${WORK_DIR}"
            "-DQUADRIVIA_SUITE_URL=${value}" -DQUADRIVIA_TESTS=OFF
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(result EQUAL 0)
    execute_process(
      COMMAND ${CMAKE_COMMAND} --build "${WORK_DIR}" --target ${target} --parallel 2
      RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  endif()
  set(${result_var} "${result}" PARENT_SCOPE)
  set(${output_var} "${out}${err}" PARENT_SCOPE)
endfunction()

foreach(value IN LISTS bad_values)
  configure_and_build("${value}" quadrivia_policy result output)
  if(result EQUAL 0)
    string(APPEND failures "accepted \"${value}\"\n")
  elseif(NOT output MATCHES "QUADRIVIA_SUITE_URL = \"")
    string(APPEND failures "refused \"${value}\" without naming QUADRIVIA_SUITE_URL:\n${output}\n")
  elseif(output MATCHES "quadrivia_policy\\.dir/[^ \n]*\\.o")
    string(APPEND failures "refused \"${value}\" only after compiling the policy:\n${output}\n")
  endif()
endforeach()

foreach(value IN LISTS good_values)
  configure_and_build("${value}" quadrivia_check_suite_url_run result output)
  if(NOT result EQUAL 0)
    string(APPEND failures "refused \"${value}\":\n${output}\n")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
