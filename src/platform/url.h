// Addresses as the WHATWG URL Standard defines them. Every security decision of the
// shell (which origin a page has, whether a navigation is the suite's) starts here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/result.h"

namespace quadrivia {

// A host as the parser leaves it. Domains are ASCII, lower case, after UTS #46.
struct DomainHost {
  std::string name;
  friend bool operator==(const DomainHost&, const DomainHost&) = default;
};
struct Ipv4Host {
  std::uint32_t address = 0;
  friend bool operator==(const Ipv4Host&, const Ipv4Host&) = default;
};
struct Ipv6Host {
  std::array<std::uint16_t, 8> pieces{};
  friend bool operator==(const Ipv6Host&, const Ipv6Host&) = default;
};
struct OpaqueHost {
  std::string text;  // percent-encoded as the parser left it
  friend bool operator==(const OpaqueHost&, const OpaqueHost&) = default;
};
struct EmptyHost {
  friend bool operator==(const EmptyHost&, const EmptyHost&) = default;
};
using Host = std::variant<DomainHost, Ipv4Host, Ipv6Host, OpaqueHost, EmptyHost>;

// The host serializer: "[...]" around IPv6 with the longest zero run compressed.
std::string host_text(const Host& host);

// A URL record. Construct only through parse_url / join_url.
class Url {
 public:
  const std::string& scheme() const { return scheme_; }
  const std::string& username() const { return username_; }
  const std::string& password() const { return password_; }
  const std::optional<Host>& host() const { return host_; }
  std::optional<std::uint16_t> port() const { return port_; }
  bool has_opaque_path() const { return opaque_path_.has_value(); }
  // The path's segments, percent-encoded; empty when the path is opaque (see url_path).
  const std::vector<std::string>& path_segments() const { return path_segments_; }
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }

  // The URL serializer's output, computed once when the record is made.
  const std::string& text() const { return text_; }

  friend bool operator==(const Url& a, const Url& b) { return a.text_ == b.text_; }

 private:
  friend class UrlParser;
  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<Host> host_;
  std::optional<std::uint16_t> port_;
  std::optional<std::string> opaque_path_;
  std::vector<std::string> path_segments_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
  std::string text_;

  friend std::string url_path(const Url& url);
};

// An origin: a tuple, or opaque. Opaque origins equal nothing, not even a copy made by
// another call of url_origin (each carries a fresh serial number).
struct Origin {
  bool opaque = true;
  std::string scheme;
  Host host = EmptyHost{};
  std::optional<std::uint16_t> port;  // none when the scheme's default applies
  std::uint64_t opaque_serial = 0;

  friend bool operator==(const Origin& a, const Origin& b);
};

// Parses input against an optional base. A failure's text is the name of the failure
// (e.g. "missing-scheme-non-relative-URL", "host-invalid-code-point", "port-out-of-range").
Result<Url> parse_url(std::string_view input, const Url* base = nullptr);

// Resolves a (relative) address text against base.
Result<Url> join_url(std::string_view input, const Url& base);

Origin url_origin(const Url& url);

// The ASCII serialization: "scheme://host[:port]", or "null" for an opaque origin.
std::string origin_text(const Origin& origin);

// The path as serialized ("/a/b", or the opaque path), without query and fragment.
std::string url_path(const Url& url);

// The query without "?", or none.
std::optional<std::string> url_query(const Url& url);

// The serialized host, or none when the URL has no host.
std::optional<std::string> url_host(const Url& url);

// application/x-www-form-urlencoded parsing of a query (without "?"), pairs in order.
// Invalid UTF-8 after percent-decoding becomes U+FFFD.
std::vector<std::pair<std::string, std::string>> parse_query_pairs(std::string_view query);

}  // namespace quadrivia
