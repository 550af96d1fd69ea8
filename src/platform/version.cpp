/*
 * Parses and prints semantic versions. parse_version cuts build metadata at the first '+', then
 * the pre-release at the first '-' of what is left, and checks each with valid_identifiers. The
 * rest must be exactly three dot-separated numbers read through parse_decimal. version_text joins
 * the parts back, leaving out an empty pre-release or build part, which parse_version never
 * produces.
 */
#include "platform/version.h"

#include <optional>

#include "platform/text.h"

namespace quadrivia {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

bool all_digits(std::string_view text) {
  for (char c : text) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// Dot-separated, non-empty identifiers of [0-9A-Za-z-]. Pre-release numeric identifiers
// must not have leading zeros; build metadata identifiers may.
bool valid_identifiers(std::string_view text, bool numeric_without_leading_zero) {
  // An empty part fails, as in "1.0.0-" or "1.0.0-a..b".
  if (text.empty()) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    const std::string_view part =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (part.empty()) return false;
    for (char c : part) {
      if (!is_identifier_char(c)) return false;
    }
    // A part such as "01" fails in a pre-release, while "0" and "0a" pass.
    if (numeric_without_leading_zero && all_digits(part) && part.size() > 1 && part[0] == '0') {
      return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

Result<Version> parse_version(std::string_view text) {
  // The message quotes the whole input, whichever step fails.
  const Error invalid{"invalid semantic version: \"" + std::string(text) + "\""};
  std::string_view rest = text;

  Version version;
  if (const std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
    const std::string_view build = rest.substr(plus + 1);
    if (!valid_identifiers(build, false)) return invalid;
    version.build_metadata = std::string(build);
    rest = rest.substr(0, plus);
  }
  // The search runs after the build was cut, so a '-' inside build metadata is never taken.
  // "1.0.0-rc-1" keeps "rc-1" as its pre-release.
  if (const std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
    const std::string_view pre = rest.substr(dash + 1);
    if (!valid_identifiers(pre, true)) return invalid;
    version.pre_release = std::string(pre);
    rest = rest.substr(0, dash);
  }

  std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t dot = rest.find('.');
    const bool last = i == 2;
    if (last != (dot == std::string_view::npos)) return invalid;
    const auto number = parse_decimal(rest.substr(0, dot));
    if (!number) return invalid;
    *fields[i] = *number;
    if (!last) rest = rest.substr(dot + 1);
  }
  return version;
}

std::string version_text(const Version& version) {
  std::string text = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                     std::to_string(version.patch);
  if (!version.pre_release.empty()) text += "-" + version.pre_release;
  if (!version.build_metadata.empty()) text += "+" + version.build_metadata;
  return text;
}

}  // namespace quadrivia
