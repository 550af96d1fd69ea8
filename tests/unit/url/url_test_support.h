// Table helpers for the URL tests: one row is an input, an optional base, and either the
// serialization the parser must produce or "!name" for the failure it must report.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/url.h"

namespace quadrivia::url_test {

struct Row {
  std::string_view input;
  const char* base;         // nullptr: no base
  std::string_view expect;  // the URL serializer's output, or "!" + failure name
};

inline std::string describe(const Result<Url>& result) {
  return result ? result->text() : "!" + result.error().text;
}

inline void check_row(const Row& row) {
  SCOPED_TRACE(::testing::Message() << "input \"" << row.input << "\" base \""
                                    << (row.base ? row.base : "(none)") << "\"");
  std::optional<Url> base;
  if (row.base != nullptr) {
    Result<Url> parsed_base = parse_url(row.base);
    ASSERT_TRUE(parsed_base.ok()) << "base does not parse: " << parsed_base.error().text;
    base = parsed_base.value();
  }
  const Result<Url> result = base ? join_url(row.input, *base) : parse_url(row.input);
  EXPECT_EQ(describe(result), row.expect);
  if (result) {
    // The serialization parses back to itself.
    const Result<Url> again = parse_url(result->text());
    ASSERT_TRUE(again.ok()) << again.error().text;
    EXPECT_EQ(again->text(), result->text());
  }
}

template <std::size_t N>
void check_rows(const Row (&rows)[N]) {
  for (const Row& row : rows) check_row(row);
}

inline Url must_parse(std::string_view input) {
  Result<Url> result = parse_url(input);
  EXPECT_TRUE(result.ok()) << input << ": " << (result ? "" : result.error().text);
  return result ? std::move(result).value() : Url{};
}

}  // namespace quadrivia::url_test
