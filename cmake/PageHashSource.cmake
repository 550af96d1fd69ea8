# Script mode: writes a C++ source defining quadrivia::embedded::SYMBOL, the Content
# Security Policy hash source of INPUT: 'sha256-' and the Base64 form of its digest.
file(SHA256 "${INPUT}" hex)
set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
string(LENGTH "${hex}" hex_length)
set(base64 "")
set(offset 0)
while(offset LESS hex_length)
  math(EXPR left "${hex_length} - ${offset}")
  if(left GREATER_EQUAL 6)
    set(take 6)
  else()
    set(take ${left})
  endif()
  string(SUBSTRING "${hex}" ${offset} ${take} group)
  # Pad the group to 24 bits; a short last group gives 2 or 3 characters and '=' padding.
  math(EXPR value "0x${group} << (4 * (6 - ${take}))")
  math(EXPR chars "(${take} / 2) + 1")
  foreach(shift 18 12 6 0)
    if(chars GREATER 0)
      math(EXPR index "(${value} >> ${shift}) & 63")
      string(SUBSTRING "${alphabet}" ${index} 1 char)
      string(APPEND base64 "${char}")
      math(EXPR chars "${chars} - 1")
    else()
      string(APPEND base64 "=")
    endif()
  endforeach()
  math(EXPR offset "${offset} + ${take}")
endwhile()
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.
#include <string_view>
namespace quadrivia::embedded {
extern const std::string_view ${SYMBOL};
const std::string_view ${SYMBOL} = \"'sha256-${base64}'\";
}  // namespace quadrivia::embedded
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
