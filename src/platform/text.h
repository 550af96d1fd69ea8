// UTF-8 and the Unicode character properties that the shell's texts need, in one place:
// file contents, URL parts and what pages send are all checked and decoded here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quadrivia {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Whether text is well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF. Noncharacters such as U+FFFF are well-formed.
bool is_valid_utf8(std::string_view text);

// Decodes the code point that starts at text[at] (at < text.size()) and moves `at` past
// it. A maximal ill-formed subsequence reads as one U+FFFD, and the byte that broke it
// starts the next code point, as the Encoding Standard's UTF-8 decoder reads.
char32_t next_code_point(std::string_view text, std::size_t& at);

// Decodes UTF-8 with next_code_point, so any byte string (a file name from disk, a
// decoded query) gives a usable text.
std::u32string decode_utf8(std::string_view text);

// Encodes code points; a surrogate or a value above U+10FFFF becomes U+FFFD.
std::string encode_utf8(std::u32string_view text);

// The same text with every maximal ill-formed subsequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// A decimal number as std::to_string writes one: ASCII digits only, no sign, no leading
// zero unless the number is "0"; none when it is anything else or exceeds 64 bits.
std::optional<std::uint64_t> parse_decimal(std::string_view text);

// Unicode's White_Space property.
bool is_white_space(char32_t c);

}  // namespace quadrivia
