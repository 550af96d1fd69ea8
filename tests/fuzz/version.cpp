// Version text (the program's own, and what an update check may bring): a semantic version
// has exactly one text, so a parsed version prints back as the text it came from and parses
// again to the same value.
#include <string>

#include "fuzz_support.h"
#include "platform/version.h"

namespace {

bool identifiers_valid(std::string_view text) {
  if (text.empty()) return true;
  if (text.front() == '.' || text.back() == '.' || text.find("..") != std::string_view::npos) {
    return false;
  }
  for (char c : text) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quadrivia;
  const std::string_view text = fuzz::as_text(data, size);
  const std::string shown = fuzz::quoted(text);

  const Result<Version> version = parse_version(text);
  if (!version) {
    FUZZ_CHECK(!version.error().text.empty(), shown);
    return 0;
  }
  FUZZ_CHECK(version_text(*version) == text, shown + " printed as " + version_text(*version));
  FUZZ_CHECK(identifiers_valid(version->pre_release), shown);
  FUZZ_CHECK(identifiers_valid(version->build_metadata), shown);
  const Result<Version> again = parse_version(version_text(*version));
  FUZZ_CHECK(again.ok() && *again == *version, shown);
  return 0;
}
