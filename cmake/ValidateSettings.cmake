# Refuses build-time settings that the program could not use, naming the setting.

function(quadrivia_fail setting why)
  message(FATAL_ERROR "${setting} = \"${${setting}}\": ${why}")
endfunction()

# The suite's address: https with nothing after the host; plain http only on loopback,
# for development and tests.
set(_host_port "(:[0-9]+)?")
# The address goes into the built-in pages' Content-Security-Policy, where a host is
# letters, digits, hyphens and dots: the engine drops a bracketed IPv6 host there, and
# the start page's probe of the suite is then refused.
if(QUADRIVIA_SUITE_URL MATCHES "^[A-Za-z]+://\\[")
  quadrivia_fail(QUADRIVIA_SUITE_URL
    "an IPv6 address cannot be named in the built-in pages' Content-Security-Policy, so the start page could not reach the suite; use a host name, or 127.0.0.1 or localhost for a suite on this computer")
endif()
if(QUADRIVIA_SUITE_URL MATCHES "^https://([A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?\\.)*[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?${_host_port}$")
elseif(QUADRIVIA_SUITE_URL MATCHES "^http://(127\\.0\\.0\\.1|localhost)${_host_port}$")
else()
  quadrivia_fail(QUADRIVIA_SUITE_URL
    "must be an https address with nothing after the host (no path, no trailing \"/\"); http is accepted only for 127.0.0.1 or localhost")
endif()
if(QUADRIVIA_SUITE_URL MATCHES ":([0-9]+)$")
  if(CMAKE_MATCH_1 GREATER 65535)
    quadrivia_fail(QUADRIVIA_SUITE_URL "port out of range")
  endif()
endif()

# What the pattern cannot see (numeric hosts such as "999.1.1.1" or "0x7f.1", a last label
# that is a number) is judged by the program's own URL parser, which exists only once it is
# built: `tool` is built with the settings compiled in and runs before `targets`, which
# compile them in. It refuses what the program would refuse at start, and an address whose
# origin reads otherwise than the text that the page policy and the start page use.
function(quadrivia_check_suite_url_before tool)
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${tool}.stamp")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${tool}
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS ${tool}
    COMMENT "Checking QUADRIVIA_SUITE_URL with the program's URL parser"
    VERBATIM)
  add_custom_target(${tool}_run DEPENDS "${stamp}")
  foreach(target IN LISTS ARGN)
    add_dependencies(${target} ${tool}_run)
  endforeach()
endfunction()

if(NOT DOWNLOAD_PAGE_URL MATCHES "^https://[A-Za-z0-9.-]+(:[0-9]+)?/desktop/$")
  quadrivia_fail(DOWNLOAD_PAGE_URL "must be an https address whose path is \"/desktop/\"")
endif()

string(LENGTH "${BUNDLE_IDENTIFIER}" _id_length)
if(NOT _id_length EQUAL 25 OR NOT BUNDLE_IDENTIFIER MATCHES "^[a-z0-9]+(\\.[a-z0-9-]+)+$")
  quadrivia_fail(BUNDLE_IDENTIFIER "must be a reverse-domain identifier of 25 characters")
endif()

if(NOT BUILD_ENVIRONMENT MATCHES "^[A-Za-z0-9._-]+$")
  quadrivia_fail(BUILD_ENVIRONMENT "must be a short label such as \"app\"")
endif()

if(NOT IS_ABSOLUTE "${SYSTEM_OPENER}")
  quadrivia_fail(SYSTEM_OPENER "must be an absolute path")
endif()
