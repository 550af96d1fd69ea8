# Checked builds for the sanitizer tier (tools/test-sanitizers.sh). Each one lives in a
# build folder of its own; the flags apply to every target so that the tests, the fake
# platform and the code under test are instrumented alike.
#
#   QUADRIVIA_SANITIZE=address  AddressSanitizer + UndefinedBehaviorSanitizer, leak checking
#                               on, every finding fatal; the standard library's assertions
#   QUADRIVIA_SANITIZE=thread   ThreadSanitizer (the unit tests only: the GTK stack is not
#                               instrumented, so its locking would be invisible)
#   QUADRIVIA_ODR_CHECK=ON      link-time optimisation with One Definition Rule warnings as
#                               errors: two different types of one name in the same namespace
#                               fail the link instead of sharing one layout by accident
set(QUADRIVIA_SANITIZE "" CACHE STRING "Sanitizer build: address, thread or empty for none")
set_property(CACHE QUADRIVIA_SANITIZE PROPERTY STRINGS "" address thread)
option(QUADRIVIA_ODR_CHECK "Link with LTO and fail on One Definition Rule violations" OFF)

if(QUADRIVIA_SANITIZE STREQUAL "address")
  set(_quadrivia_sanitize -fsanitize=address,undefined -fno-sanitize-recover=all)
  # Bounds checks in the standard library: a read one past a string_view that still lands
  # inside its string's buffer (the terminating NUL) is invisible to AddressSanitizer.
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
elseif(QUADRIVIA_SANITIZE STREQUAL "thread")
  set(_quadrivia_sanitize -fsanitize=thread)
elseif(NOT QUADRIVIA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "QUADRIVIA_SANITIZE must be address, thread or empty, not \"${QUADRIVIA_SANITIZE}\"")
endif()
if(_quadrivia_sanitize)
  # Frame pointers give the reports (and LSan's leak stacks) whole call chains.
  add_compile_options(${_quadrivia_sanitize} -fno-omit-frame-pointer)
  add_link_options(${_quadrivia_sanitize})
  # The instrumentation hides from GCC's flow analysis that a variant alternative was
  # constructed, so it warns about reads of uninitialised members that the ordinary build
  # (which keeps this warning) proves fine.
  list(APPEND QUADRIVIA_WARNINGS -Wno-maybe-uninitialized)
endif()

if(QUADRIVIA_ODR_CHECK)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "QUADRIVIA_ODR_CHECK needs GCC (its LTO reports -Wodr)")
  endif()
  # -Wodr names two classes of one name with different members; -Wlto-type-mismatch names
  # two inline functions of one name whose classes differ (e.g. two test helpers).
  add_compile_options(-flto=auto)
  add_link_options(-flto=auto -Werror=odr -Werror=lto-type-mismatch)
endif()
