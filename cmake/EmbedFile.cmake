# Script mode: turns INPUT into a C++ source that defines quadrivia::embedded::SYMBOL,
# a std::string_view over the file's bytes.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.
#include <string_view>
namespace quadrivia::embedded {
namespace {
const unsigned char bytes[${size} + 1] = {
${bytes}0};
}  // namespace
extern const std::string_view ${SYMBOL};
const std::string_view ${SYMBOL}(reinterpret_cast<const char*>(bytes), ${size});
}  // namespace quadrivia::embedded
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
