// Addresses from pages and from the build: every security decision starts with the parser,
// so what it makes must be a fixed point (its text parses back to the same record) and
// the origin must not shift on the way.
#include <array>

#include "fuzz_support.h"
#include "platform/url.h"

namespace quadrivia {
namespace {

std::string describe(std::string_view input, const Url& url) {
  return "input \"" + std::string(input) + "\" gave \"" + url.text() + "\"";
}

void check_same_record(const Url& a, const Url& b, const std::string& detail) {
  FUZZ_CHECK(a.text() == b.text(), detail + " / \"" + b.text() + "\"");
  FUZZ_CHECK(a.scheme() == b.scheme(), detail);
  FUZZ_CHECK(a.username() == b.username(), detail);
  FUZZ_CHECK(a.password() == b.password(), detail);
  FUZZ_CHECK(a.host() == b.host(), detail);
  FUZZ_CHECK(a.port() == b.port(), detail);
  FUZZ_CHECK(a.has_opaque_path() == b.has_opaque_path(), detail);
  FUZZ_CHECK(a.path_segments() == b.path_segments(), detail);
  FUZZ_CHECK(url_path(a) == url_path(b), detail);
  FUZZ_CHECK(a.query() == b.query(), detail);
  FUZZ_CHECK(a.fragment() == b.fragment(), detail);
}

void check_same_origin(const Origin& a, const Origin& b, const std::string& detail) {
  FUZZ_CHECK(a.opaque == b.opaque, detail);
  FUZZ_CHECK(origin_text(a) == origin_text(b), detail);
  if (!a.opaque) FUZZ_CHECK(a == b, detail);
}

void check_url(std::string_view input, const Url& url) {
  const std::string detail = describe(input, url);
  const std::string& text = url.text();

  // The serialization is printable ASCII; a space can only stand in an opaque path.
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    FUZZ_CHECK(byte >= 0x20 && byte < 0x7F, detail);
    FUZZ_CHECK(byte != ' ' || url.has_opaque_path(), detail);
  }
  FUZZ_CHECK(text.compare(0, url.scheme().size() + 1, url.scheme() + ":") == 0, detail);
  FUZZ_CHECK(url_host(url) == (url.host() ? std::optional(host_text(*url.host())) : std::nullopt),
             detail);
  if (const auto* domain = url.host() ? std::get_if<DomainHost>(&*url.host()) : nullptr) {
    FUZZ_CHECK(!domain->name.empty(), detail);
    for (char c : domain->name) FUZZ_CHECK(!(c >= 'A' && c <= 'Z'), detail);
  }

  Result<Url> again = parse_url(text);
  FUZZ_CHECK(again.ok(), detail + " does not parse back: " + (again ? "" : again.error().text));
  check_same_record(url, again.value(), detail);

  // An absolute address ignores its base.
  Result<Url> against_base = parse_url(text, &again.value());
  FUZZ_CHECK(against_base.ok(), detail);
  check_same_record(url, against_base.value(), detail);

  const Origin origin = url_origin(url);
  check_same_origin(origin, url_origin(again.value()), detail);
  if (!origin.opaque) {
    // A tuple origin's text is itself an address with that origin.
    Result<Url> origin_url = parse_url(origin_text(origin));
    FUZZ_CHECK(origin_url.ok(), detail + " origin " + origin_text(origin));
    check_same_origin(origin, url_origin(origin_url.value()), detail + " origin");
  } else {
    FUZZ_CHECK(origin_text(origin) == "null", detail);
    FUZZ_CHECK(!(origin == url_origin(url)), detail);
  }
}

// Bases of every kind the parser treats differently.
const std::array<Url, 7>& bases() {
  static const std::array<Url, 7> made = [] {
    const char* texts[] = {
        "https://suite.example.it/app/pagina?x=1#frammento",
        "http://127.0.0.1:8765/",
        "quadrivia://localhost/index.html",
        "file:///home/utente/documento.txt",
        "data:text/plain,testo",
        "ws://[::1]:9/a/b/c",
        "web+demo://utente:segreto@host/percorso/",
    };
    std::array<Url, 7> urls;
    for (std::size_t i = 0; i < urls.size(); ++i) urls[i] = parse_url(texts[i]).value();
    return urls;
  }();
  return made;
}

}  // namespace
}  // namespace quadrivia

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quadrivia;
  const std::string_view input = fuzz::as_text(data, size);

  if (Result<Url> url = parse_url(input)) check_url(input, url.value());
  // Against one of the fixed bases, picked by the first byte so the fuzzer can steer it.
  if (size > 0) {
    const Url& base = bases()[data[0] % bases().size()];
    if (Result<Url> url = parse_url(input, &base)) check_url(input, url.value());
  }
  // "base NUL input": a base the fuzzer makes up as well.
  const std::size_t split = input.find('\0');
  if (split != std::string_view::npos) {
    if (Result<Url> base = parse_url(input.substr(0, split))) {
      const std::string_view relative = input.substr(split + 1);
      if (Result<Url> url = parse_url(relative, &base.value())) check_url(relative, url.value());
    }
  }
  return 0;
}
