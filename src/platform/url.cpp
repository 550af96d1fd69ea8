// The basic URL parser (URL Standard §4.4), the URL serializer (§4.5) and origins (§4.7).
//
// The parser runs the Standard's state machine over the UTF-8 bytes of the input. Every
// code point the state machine treats specially is ASCII, and a non-ASCII code point is
// either appended to a buffer or percent-encoded (which encodes its UTF-8 bytes one by
// one), so stepping through bytes gives the same result as stepping through code points.
// Input that is not well-formed UTF-8 is first decoded with U+FFFD replacement.
#include "platform/url.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/url_detail.h"

namespace quadrivia {

using url_detail::append_percent_encoded;
using url_detail::ascii_lower;
using url_detail::EncodeSet;
using url_detail::in_encode_set;
using url_detail::is_ascii_alpha;
using url_detail::is_ascii_alphanumeric;
using url_detail::is_ascii_digit;

namespace {

// at() returns this for any index before the start or past the end. Bytes come back as 0..255, so
// this can never be mistaken for a byte.
constexpr int kEof = -1;

// A special scheme sets special_. That makes '\\' act as '/', makes an empty host a failure, picks
// the special-query encode set and sends "scheme:" straight to the authority states.
bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// "C|" is accepted as well as "C:". The path state rewrites '|' to ':' when the letter becomes the
// first segment of a file path.
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}

// The two characters must be followed by the end or by '/', '\\', '?' or '#'. So "C:/x" and "C:"
// qualify, but "C:x" and "C" do not.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char third = s[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

// Only a is folded, so lower_b must already be lower case. For example, "%2E" matches "%2e".
bool equals_ignoring_ascii_case(std::string_view a, std::string_view lower_b) {
  if (a.size() != lower_b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != lower_b[i]) return false;
  }
  return true;
}

bool is_single_dot_segment(std::string_view s) {
  return s == "." || equals_ignoring_ascii_case(s, "%2e");
}

// Any mix of "." and "%2e" in either case counts, e.g. ".%2E".
bool is_double_dot_segment(std::string_view s) {
  return s == ".." || equals_ignoring_ascii_case(s, ".%2e") ||
         equals_ignoring_ascii_case(s, "%2e.") || equals_ignoring_ascii_case(s, "%2e%2e");
}

// A C0 control or space: the code points the parser strips from both ends of its input.
bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// parse_url removes these everywhere in the input, not only at the ends.
bool is_ascii_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// c is a byte as at() returns it. Bytes from 0x7F up are in every set, so a multi-byte character
// becomes one "%XX" per byte.
void append_encoded_byte(std::string& out, int c, EncodeSet set) {
  const auto byte = static_cast<unsigned char>(c);
  if (in_encode_set(byte, set)) {
    url_detail::append_percent_encoded_byte(out, byte);
  } else {
    out.push_back(static_cast<char>(byte));
  }
}

// fetch_add returns the value before the add, so the first serial is 1 and later ones are
// distinct. Relaxed ordering is enough because only distinctness is used. operator== treats serial
// 0 as matching nothing, so a default-constructed Origin never equals another.
std::uint64_t next_opaque_serial() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Each call gives a new serial, so two calls give origins that compare unequal.
Origin opaque_origin() {
  Origin origin;
  origin.opaque = true;
  origin.opaque_serial = next_opaque_serial();
  return origin;
}

}  // namespace

// input_ is a view, so the bytes must outlive run(). run() moves url_ out, so each parser object
// is run once. base_ may be null; the states that dereference it are reached only when it is not.
class UrlParser {
 public:
  UrlParser(std::string_view input, const Url* base) : input_(input), base_(base) {}

  Result<Url> run();

 private:
  enum class State {
    kSchemeStart,
    kScheme,
    kNoScheme,
    kSpecialRelativeOrAuthority,
    kPathOrAuthority,
    kRelative,
    kRelativeSlash,
    kSpecialAuthoritySlashes,
    kSpecialAuthorityIgnoreSlashes,
    kAuthority,
    kHost,
    kPort,
    kFile,
    kFileSlash,
    kFileHost,
    kPathStart,
    kPath,
    kOpaquePath,
    kQuery,
    kFragment,
  };

  // Reading past either end gives kEof. This lets look-ahead such as at(p + 1) run off the end,
  // and lets the step at p == size() see the end of input once.
  int at(std::ptrdiff_t k) const {
    return (k >= 0 && k < size()) ? static_cast<unsigned char>(input_[static_cast<std::size_t>(k)])
                                  : kEof;
  }
  std::ptrdiff_t size() const { return static_cast<std::ptrdiff_t>(input_.size()); }
  std::string_view rest_from(std::ptrdiff_t k) const {
    return input_.substr(static_cast<std::size_t>(k));
  }

  // Every scheme change goes through here so that special_ stays in step with scheme_.
  void set_scheme(std::string scheme) {
    url_.scheme_ = std::move(scheme);
    special_ = is_special_scheme(url_.scheme_);
  }
  // Only credentials, host and port are copied. Path and query are copied by the callers that need
  // them.
  void copy_authority_from_base() {
    url_.username_ = base_->username_;
    url_.password_ = base_->password_;
    url_.host_ = base_->host_;
    url_.port_ = base_->port_;
  }
  void shorten_path() {
    auto& path = url_.path_segments_;
    if (url_.scheme_ == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0])) {
      return;
    }
    if (!path.empty()) path.pop_back();
  }
  // Parses buffer_ as the URL's host; returns the failure, if any.
  std::optional<Error> set_host_from_buffer() {
    // A non-special scheme passes is_opaque = true. On failure buffer_ is left as is, but run()
    // returns at once.
    Result<Host> host = url_detail::parse_host(buffer_, !special_);
    if (!host) return host.error();
    url_.host_ = std::move(host).value();
    buffer_.clear();
    return std::nullopt;
  }

  std::string_view input_;
  const Url* base_;
  Url url_;
  bool special_ = false;
  // Collects the text between delimiters for the scheme, authority, host, port and each path
  // segment. It is cleared at every hand-off, except after a drive letter in kFileHost.
  std::string buffer_;
};

// Each turn reads c = at(p), runs one state step, then advances p. "--p" makes the next state
// re-read the same byte, and "++p" skips one extra byte. The state current at p == size() sees
// kEof once before the loop ends.
Result<Url> UrlParser::run() {
  State state = State::kSchemeStart;
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;
  // p is signed because states move it to -1 or back before the current position.
  std::ptrdiff_t p = 0;

  for (;;) {
    const int c = at(p);
    switch (state) {
      case State::kSchemeStart:
        if (is_ascii_alpha(c)) {
          // Schemes are lower-cased, so "HTTP:" yields "http".
          buffer_.push_back(ascii_lower(static_cast<char>(c)));
          state = State::kScheme;
        } else {
          state = State::kNoScheme;
          --p;
        }
        break;

      case State::kScheme:
        if (is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.') {
          buffer_.push_back(ascii_lower(static_cast<char>(c)));
        } else if (c == ':') {
          // Moving from buffer_ leaves it in an unspecified state, and the clear() after it makes
          // it empty again.
          set_scheme(std::move(buffer_));
          buffer_.clear();
          if (url_.scheme_ == "file") {
            state = State::kFile;
          } else if (special_ && base_ != nullptr && base_->scheme_ == url_.scheme_) {
            state = State::kSpecialRelativeOrAuthority;
          } else if (special_) {
            state = State::kSpecialAuthoritySlashes;
          } else if (at(p + 1) == '/') {
            state = State::kPathOrAuthority;
            ++p;
          } else {
            url_.opaque_path_.emplace();
            state = State::kOpaquePath;
          }
        } else {
          buffer_.clear();
          state = State::kNoScheme;
          // No scheme after all, as in "a b". p = -1 plus the loop's ++p restarts at byte 0 in
          // kNoScheme.
          p = -1;  // start over from the first code point
        }
        break;

      case State::kNoScheme:
        // Without a base, or against an opaque-path base, only a fragment-only input succeeds. For
        // example, "#x" against "mailto:a" gives "mailto:a#x".
        if (base_ == nullptr || (base_->has_opaque_path() && c != '#')) {
          return Error{"missing-scheme-non-relative-URL"};
        } else if (base_->has_opaque_path() && c == '#') {
          set_scheme(base_->scheme_);
          url_.opaque_path_ = base_->opaque_path_;
          url_.query_ = base_->query_;
          url_.fragment_.emplace();
          state = State::kFragment;
        } else if (base_->scheme_ != "file") {
          state = State::kRelative;
          --p;
        } else {
          state = State::kFile;
          --p;
        }
        break;

      case State::kSpecialRelativeOrAuthority:
        // "//h" starts an authority. "/x" or "x" is taken relative to the base.
        if (c == '/' && at(p + 1) == '/') {
          state = State::kSpecialAuthorityIgnoreSlashes;
          ++p;
        } else {
          state = State::kRelative;
          --p;
        }
        break;

      case State::kPathOrAuthority:
        if (c == '/') {
          state = State::kAuthority;
        } else {
          state = State::kPath;
          --p;
        }
        break;

      case State::kRelative:
        set_scheme(base_->scheme_);
        if (c == '/' || (special_ && c == '\\')) {
          state = State::kRelativeSlash;
        } else {
          copy_authority_from_base();
          url_.path_segments_ = base_->path_segments_;
          url_.query_ = base_->query_;
          if (c == '?') {
            url_.query_.emplace();
            state = State::kQuery;
          } else if (c == '#') {
            url_.fragment_.emplace();
            state = State::kFragment;
          } else if (c != kEof) {
            url_.query_.reset();
            shorten_path();
            state = State::kPath;
            --p;
          }
        }
        break;

      // "//h" replaces the authority. "/x" keeps the base authority, but the path starts fresh.
      case State::kRelativeSlash:
        if (special_ && (c == '/' || c == '\\')) {
          state = State::kSpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          state = State::kAuthority;
        } else {
          copy_authority_from_base();
          state = State::kPath;
          --p;
        }
        break;

      case State::kSpecialAuthoritySlashes:
        state = State::kSpecialAuthorityIgnoreSlashes;
        if (c == '/' && at(p + 1) == '/') {
          ++p;
        } else {
          --p;
        }
        break;

      // Any run of '/' and '\\' is skipped, so "http:\\\\\\h" reaches host "h".
      case State::kSpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state = State::kAuthority;
          --p;
        }
        break;

      case State::kAuthority:
        if (c == '@') {
          if (at_sign_seen) (password_token_seen ? url_.password_ : url_.username_) += "%40";
          at_sign_seen = true;
          for (char b : buffer_) {
            if (b == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            append_encoded_byte(password_token_seen ? url_.password_ : url_.username_,
                                static_cast<unsigned char>(b), EncodeSet::kUserinfo);
          }
          buffer_.clear();
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special_ && c == '\\')) {
          if (at_sign_seen && buffer_.empty()) return Error{"host-missing"};
          p -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
          buffer_.clear();
          state = State::kHost;
        } else {
          buffer_.push_back(static_cast<char>(c));
        }
        break;

      case State::kHost:
        if (c == ':' && !inside_brackets) {
          if (buffer_.empty()) return Error{"host-missing"};
          if (auto failure = set_host_from_buffer()) return *failure;
          state = State::kPort;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special_ && c == '\\')) {
          --p;
          // Only special schemes reject an empty host here. For others, the empty buffer still
          // goes to parse_host.
          if (special_ && buffer_.empty()) return Error{"host-missing"};
          if (auto failure = set_host_from_buffer()) return *failure;
          state = State::kPathStart;
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer_.push_back(static_cast<char>(c));
        }
        break;

      case State::kPort:
        if (is_ascii_digit(c)) {
          buffer_.push_back(static_cast<char>(c));
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special_ && c == '\\')) {
          if (!buffer_.empty()) {
            std::uint32_t port = 0;
            for (char digit : buffer_) {
              // Checking after every digit keeps port below 655360, so the uint32 cannot overflow.
              // "65536" fails, and "0080" reads as 80, the http default, so no port is stored.
              port = port * 10 + static_cast<std::uint32_t>(digit - '0');
              if (port > 65535) return Error{"port-out-of-range"};
            }
            const auto value = static_cast<std::uint16_t>(port);
            if (default_port(url_.scheme_) == value) {
              url_.port_.reset();
            } else {
              url_.port_ = value;
            }
            buffer_.clear();
          }
          state = State::kPathStart;
          --p;
        } else {
          return Error{"port-invalid"};
        }
        break;

      // The host starts empty. With a file base, a reference such as "x" or "?q" takes the base
      // host, path and query.
      case State::kFile:
        set_scheme("file");
        url_.host_ = Host{EmptyHost{}};
        if (c == '/' || c == '\\') {
          state = State::kFileSlash;
        } else if (base_ != nullptr && base_->scheme_ == "file") {
          url_.host_ = base_->host_;
          url_.path_segments_ = base_->path_segments_;
          url_.query_ = base_->query_;
          if (c == '?') {
            url_.query_.emplace();
            state = State::kQuery;
          } else if (c == '#') {
            url_.fragment_.emplace();
            state = State::kFragment;
          } else if (c != kEof) {
            url_.query_.reset();
            if (!starts_with_windows_drive_letter(rest_from(p))) {
              shorten_path();
            } else {
              url_.path_segments_.clear();
            }
            state = State::kPath;
            --p;
          }
        } else {
          state = State::kPath;
          --p;
        }
        break;

      case State::kFileSlash:
        if (c == '/' || c == '\\') {
          state = State::kFileHost;
        } else {
          if (base_ != nullptr && base_->scheme_ == "file") {
            url_.host_ = base_->host_;
            if (!starts_with_windows_drive_letter(rest_from(p)) && !base_->path_segments_.empty() &&
                is_normalized_windows_drive_letter(base_->path_segments_[0])) {
              url_.path_segments_.push_back(base_->path_segments_[0]);
            }
          }
          state = State::kPath;
          --p;
        }
        break;

      case State::kFileHost:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --p;
          if (is_windows_drive_letter(buffer_)) {
            // The buffer is kept: the path state takes it as the first segment.
            state = State::kPath;
          } else if (buffer_.empty()) {
            url_.host_ = Host{EmptyHost{}};
            state = State::kPathStart;
          } else {
            if (auto failure = set_host_from_buffer()) return *failure;
            if (const auto* domain = std::get_if<DomainHost>(&*url_.host_);
                domain != nullptr && domain->name == "localhost") {
              url_.host_ = Host{EmptyHost{}};
            }
            state = State::kPathStart;
          }
        } else {
          buffer_.push_back(static_cast<char>(c));
        }
        break;

      case State::kPathStart:
        // Special URLs always enter the path, consuming one leading '/' or '\\'. Non-special URLs
        // can go straight to the query or fragment, or stay with no path at kEof.
        if (special_) {
          state = State::kPath;
          if (c != '/' && c != '\\') --p;
        } else if (c == '?') {
          url_.query_.emplace();
          state = State::kQuery;
        } else if (c == '#') {
          url_.fragment_.emplace();
          state = State::kFragment;
        } else if (c != kEof) {
          state = State::kPath;
          if (c != '/') --p;
        }
        break;

      case State::kPath:
        // A delimiter ends a segment. "/a/b/../c" gives ["a", "c"]. A dot segment at the end, as
        // in "/a/..", appends "" so the path keeps its trailing slash.
        if (c == kEof || c == '/' || (special_ && c == '\\') || c == '?' || c == '#') {
          const bool slash = c == '/' || (special_ && c == '\\');
          if (is_double_dot_segment(buffer_)) {
            shorten_path();
            if (!slash) url_.path_segments_.emplace_back();
          } else if (is_single_dot_segment(buffer_)) {
            if (!slash) url_.path_segments_.emplace_back();
          } else {
            if (url_.scheme_ == "file" && url_.path_segments_.empty() &&
                is_windows_drive_letter(buffer_)) {
              buffer_[1] = ':';
            }
            url_.path_segments_.push_back(buffer_);
          }
          buffer_.clear();
          if (c == '?') {
            url_.query_.emplace();
            state = State::kQuery;
          } else if (c == '#') {
            url_.fragment_.emplace();
            state = State::kFragment;
          }
        } else {
          // '%' is not in the path set, so encoded dot forms like "%2e" reach the dot-segment
          // checks as written.
          append_encoded_byte(buffer_, c, EncodeSet::kPath);
        }
        break;

      case State::kOpaquePath:
        if (c == '?') {
          url_.query_.emplace();
          state = State::kQuery;
        } else if (c == '#') {
          url_.fragment_.emplace();
          state = State::kFragment;
        } else if (c == ' ') {
          // A space right before '?' or '#' becomes "%20"; other spaces stay literal. "a:b ?c"
          // gives opaque path "b%20".
          const int next = at(p + 1);
          *url_.opaque_path_ += (next == '?' || next == '#') ? "%20" : " ";
        } else if (c != kEof) {
          append_encoded_byte(*url_.opaque_path_, c, EncodeSet::kC0Control);
        }
        break;

      case State::kQuery:
        // UTF-8 only, so the query is encoded as it is read rather than buffered.
        if (c == '#') {
          url_.fragment_.emplace();
          state = State::kFragment;
        } else if (c != kEof) {
          // Special and non-special schemes use different encode sets.
          append_encoded_byte(*url_.query_, c,
                              special_ ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
        }
        break;

      case State::kFragment:
        // Everything up to the end goes into the fragment, including any later '#'.
        if (c != kEof) append_encoded_byte(*url_.fragment_, c, EncodeSet::kFragment);
        break;
    }
    // Ends once the kEof step has run. A state that rewound p keeps the loop going.
    if (p >= size()) break;
    ++p;
  }

  // The URL serializer.
  std::string& out = url_.text_;
  // This estimate only sizes the reserve, and a low guess costs a reallocation. 16 covers
  // separators and port digits, and 48 covers IPv4 and bracketed IPv6 text.
  std::size_t estimate = url_.scheme_.size() + url_.username_.size() + url_.password_.size() + 16;
  if (url_.opaque_path_) estimate += url_.opaque_path_->size();
  for (const auto& segment : url_.path_segments_) estimate += segment.size() + 1;
  if (url_.query_) estimate += url_.query_->size() + 1;
  if (url_.fragment_) estimate += url_.fragment_->size() + 1;
  if (url_.host_) {
    if (const auto* domain = std::get_if<DomainHost>(&*url_.host_)) estimate += domain->name.size();
    if (const auto* opaque = std::get_if<OpaqueHost>(&*url_.host_)) estimate += opaque->text.size();
    estimate += 48;
  }
  out.reserve(estimate);
  out += url_.scheme_;
  out.push_back(':');
  if (url_.host_) {
    out += "//";
    // Credentials are written only when one is non-empty. A password with no username gives
    // "//:pw@h".
    if (!url_.username_.empty() || !url_.password_.empty()) {
      out += url_.username_;
      if (!url_.password_.empty()) {
        out.push_back(':');
        out += url_.password_;
      }
      out.push_back('@');
    }
    url_detail::append_host_text(out, *url_.host_);
    if (url_.port_) {
      out.push_back(':');
      out += std::to_string(*url_.port_);
    }
  }
  if (url_.opaque_path_) {
    out += *url_.opaque_path_;
  } else {
    if (!url_.host_ && url_.path_segments_.size() > 1 && url_.path_segments_[0].empty()) {
      out += "/.";
    }
    for (const auto& segment : url_.path_segments_) {
      out.push_back('/');
      out += segment;
    }
  }
  if (url_.query_) {
    out.push_back('?');
    out += *url_.query_;
  }
  if (url_.fragment_) {
    out.push_back('#');
    out += *url_.fragment_;
  }
  // url_ is moved out, so the parser holds nothing usable afterwards.
  return std::move(url_);
}

Result<Url> parse_url(std::string_view input, const Url* base) {
  // Read ill-formed UTF-8 as U+FFFD, strip leading and trailing C0 controls and spaces,
  // and remove ASCII tabs and newlines. Input that needs none of it is not copied.
  std::string decoded;
  // decoded and cleaned live in this scope, so the views input points into stay valid until run()
  // returns.
  if (!is_valid_utf8(input)) {
    decoded = lossy_utf8(input);
    input = decoded;
  }
  while (!input.empty() && is_c0_control_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_control_or_space(input.back())) input.remove_suffix(1);
  std::string cleaned;
  bool has_tab_or_newline = false;
  for (char c : input) {
    if (is_ascii_tab_or_newline(c)) {
      has_tab_or_newline = true;
      break;
    }
  }
  if (has_tab_or_newline) {
    cleaned.reserve(input.size());
    for (char c : input) {
      if (!is_ascii_tab_or_newline(c)) cleaned.push_back(c);
    }
    input = cleaned;
  }
  return UrlParser(input, base).run();
}

Result<Url> join_url(std::string_view input, const Url& base) { return parse_url(input, &base); }

std::string url_path(const Url& url) {
  // An opaque path is returned as stored. Otherwise "/" is written before each segment, so no
  // segments give "" and [""] gives "/".
  if (url.opaque_path_) return *url.opaque_path_;
  std::size_t length = 0;
  for (const auto& segment : url.path_segments_) length += segment.size() + 1;
  std::string output;
  output.reserve(length);
  for (const auto& segment : url.path_segments_) {
    output.push_back('/');
    output += segment;
  }
  return output;
}

std::optional<std::string> url_query(const Url& url) { return url.query(); }

std::optional<std::string> url_host(const Url& url) {
  if (!url.host()) return std::nullopt;
  return host_text(*url.host());
}

Origin url_origin(const Url& url) {
  const std::string& scheme = url.scheme();
  if (scheme == "blob") {
    // No blob URL store here: the blob URL entry is always null.
    Result<Url> path_url = parse_url(url_path(url));
    if (path_url && (path_url->scheme() == "http" || path_url->scheme() == "https" ||
                     path_url->scheme() == "file")) {
      return url_origin(path_url.value());
    }
    return opaque_origin();
  }
  if (scheme == "ftp" || scheme == "http" || scheme == "https" || scheme == "ws" ||
      scheme == "wss") {
    if (!url.host()) return opaque_origin();  // not produced by the parser
    Origin origin;
    origin.opaque = false;
    origin.scheme = scheme;
    origin.host = *url.host();
    origin.port = url.port();
    return origin;
  }
  // "file" is left to the implementation by the Standard ("when in doubt, return a new
  // opaque origin"); every other scheme has an opaque origin.
  return opaque_origin();
}

std::string origin_text(const Origin& origin) {
  // Every opaque origin serializes as "null", whatever its serial.
  if (origin.opaque) return "null";
  std::string out = origin.scheme;
  out += "://";
  url_detail::append_host_text(out, origin.host);
  if (origin.port) {
    out.push_back(':');
    out += std::to_string(*origin.port);
  }
  return out;
}

bool operator==(const Origin& a, const Origin& b) {
  if (a.opaque || b.opaque) {
    // An opaque origin is the same as itself only: copies of one url_origin result.
    return a.opaque && b.opaque && a.opaque_serial != 0 && a.opaque_serial == b.opaque_serial;
  }
  // Hosts compare as variants, so a DomainHost never equals an Ipv4Host, even when both print the
  // same.
  return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

}  // namespace quadrivia
