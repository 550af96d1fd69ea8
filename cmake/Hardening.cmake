# Debian's default hardening of optimised builds, as dpkg-buildflags gives it: stack
# protector, checked string and memory functions, format-string checks, and a read-only
# relocation table resolved at start. _FORTIFY_SOURCE needs optimisation (it only warns at
# -O0), so Debug builds go without all of it. The sanitizer builds do too: the checked
# library functions would stand between the sanitizers and the calls they watch.
if(QUADRIVIA_SANITIZE OR CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  return()
endif()
set(_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
add_compile_options("$<${_optimised}:-fstack-protector-strong;-Wformat;-Werror=format-security>")
add_compile_definitions("$<${_optimised}:_FORTIFY_SOURCE=2>")
add_link_options("$<${_optimised}:-Wl,-z,relro;-Wl,-z,now>")
