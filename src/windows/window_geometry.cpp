/*
 * Reads, checks and writes the main window's placement as one line of five numbers separated by
 * white space: x, y, width and height in logical pixels, then a maximized flag. Parsing takes at
 * most five pieces, accepts only plain decimal numbers read in the C locale, and refuses a width
 * or height outside MIN_WINDOW_SIZE and MAX_SAVED_WINDOW_SIDE. Formatting writes whole numbers in
 * a form that parsing reads back. Saving divides the window's physical position and size by its
 * scale factor. It skips a minimized window, and for a maximized one it rewrites the stored
 * placement with only the flag set, so the saved size stays the one from before maximizing.
 */
#include "windows/window_geometry.h"

#include <locale.h>
#include <stdlib.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/os.h"
#include "platform/text.h"
#include "windows/window_sizes.h"

namespace quadrivia {

namespace {

// The x, y, width and height, then the maximized flag.
constexpr std::size_t GEOMETRY_FIELDS = 5;

// The pieces between runs of white space, at most `limit` of them.
std::vector<std::string_view> split_at_white_space(std::string_view text, std::size_t limit) {
  std::vector<std::string_view> pieces;
  // here keeps the start of each code point before next_code_point moves at past it, so a piece
  // ends just before the white space that closes it.
  std::size_t at = 0;
  std::size_t start = std::string_view::npos;
  // Stopping once limit pieces are found leaves anything after them unread: "1 2 3 4 5 junk" gives
  // five pieces, and the junk is never looked at.
  while (at < text.size() && pieces.size() < limit) {
    const std::size_t here = at;
    const char32_t c = next_code_point(text, at);
    if (is_white_space(c)) {
      if (start != std::string_view::npos) pieces.push_back(text.substr(start, here - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = here;
    }
  }
  // A last piece that runs to the end of the text has no white space after it to close it.
  if (start != std::string_view::npos && pieces.size() < limit) {
    pieces.push_back(text.substr(start));
  }
  return pieces;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Decimal floating-point text: optional sign, digits with an optional fraction (at least
// one digit on either side of the point), optional exponent. The words for infinity and
// not-a-number are left out: they would be refused as not finite anyway.
bool is_decimal_number(std::string_view text) {
  // Examples: "1." and ".5" pass; "." fails with no digits; "1e" fails with no exponent digits;
  // "0x10" and "inf" fail because characters are left over.
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == text.size();
}

// The number's value, read in the C locale whatever locale the toolkit has set; none when
// it is not finite (an overflowing exponent included).
std::optional<double> parse_finite_number(std::string_view piece) {
  if (!is_decimal_number(piece)) return std::nullopt;
  // The locale is made once and kept for the whole process. If newlocale fails, every number is
  // refused rather than read in the toolkit's locale.
  static const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  if (c_locale == static_cast<locale_t>(0)) return std::nullopt;
  // Copied because strtod_l needs text that ends in a null character, and a string_view need not
  // have one.
  const std::string text(piece);
  char* end = nullptr;
  const double value = strtod_l(text.c_str(), &end, c_locale);
  // An exponent too large for a double, such as "1e400", gives an infinite value and is refused
  // here.
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A whole number in its shortest decimal text, without exponent: "1280", "-5", "-0".
std::string whole_number_text(double value) {
  std::array<char, 64> buffer{};
  // Scientific form is shortest round-trip, so 1280 comes out as "1.28e+03": the digits "128" and
  // exponent 3 give 3 - 3 + 1 = 1 zero, so "1280". -0.0 gives "-0e+00" and ends as "-0"; 0.5 gives
  // "5e-01", a negative zero count, and so "0".
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::scientific);
  if (error != std::errc()) return "0";
  std::string_view scientific(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  const std::size_t e = scientific.find('e');
  std::string digits;
  bool negative = false;
  for (char c : scientific.substr(0, e)) {
    if (c == '-') negative = true;
    if (is_digit(c)) digits += c;
  }
  int exponent = 0;
  std::string_view exponent_text = scientific.substr(e + 1);
  // from_chars does not accept a leading '+', so it is stripped before the exponent is read.
  if (!exponent_text.empty() && exponent_text.front() == '+') exponent_text.remove_prefix(1);
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  const int zeros = exponent - static_cast<int>(digits.size()) + 1;
  if (zeros < 0) return "0";  // not a whole number; the caller rounds first
  digits.append(static_cast<std::size_t>(zeros), '0');
  return (negative ? "-" : "") + digits;
}

// Refuses a zero, subnormal, negative, infinite or NaN scale, which could not be used as a
// divisor.
bool is_positive_normal(double value) { return std::isnormal(value) && value > 0; }

}  // namespace

std::optional<std::filesystem::path> window_geometry_path(const App& app) {
  Result<std::filesystem::path> directory = app->app_data_dir();
  if (!directory) return std::nullopt;
  return directory.value() / WINDOW_GEOMETRY_FILE;
}

std::optional<WindowGeometry> parse_window_geometry(std::string_view text) {
  const std::vector<std::string_view> pieces = split_at_white_space(text, GEOMETRY_FIELDS);
  if (pieces.size() < GEOMETRY_FIELDS) return std::nullopt;
  std::array<double, GEOMETRY_FIELDS> values{};
  for (std::size_t i = 0; i < GEOMETRY_FIELDS; ++i) {
    std::optional<double> value = parse_finite_number(pieces[i]);
    if (!value) return std::nullopt;
    values[i] = *value;
  }
  // Any non-zero fifth value counts as maximized. x and y may be any finite value, so a placement
  // beyond every monitor still parses: "100 50 1280 800 0" passes, while a width of 899 fails.
  const WindowGeometry geometry{values[0], values[1], values[2], values[3], values[4] != 0};
  if (geometry.width < MIN_WINDOW_SIZE.width || geometry.width > MAX_SAVED_WINDOW_SIDE) {
    return std::nullopt;
  }
  if (geometry.height < MIN_WINDOW_SIZE.height || geometry.height > MAX_SAVED_WINDOW_SIDE) {
    return std::nullopt;
  }
  return geometry;
}

std::string format_window_geometry(const WindowGeometry& geometry) {
  // std::round rounds halves away from zero and keeps the sign of a value that rounds to 0.
  std::string line;
  for (double value : {geometry.x, geometry.y, geometry.width, geometry.height}) {
    // Example: {10.5, -0.4, 1280, 800, maximized} gives "11 -0 1280 800 1\n", and the "-0" parses
    // back as 0.
    line += whole_number_text(std::round(value));
    line += ' ';
  }
  line += geometry.maximized ? "1\n" : "0\n";
  return line;
}

std::optional<WindowGeometry> read_window_geometry(const App& app) {
  std::optional<std::filesystem::path> path = window_geometry_path(app);
  if (!path) return std::nullopt;
  Result<std::string> text = read_text_file(*path);
  if (!text) return std::nullopt;
  return parse_window_geometry(text.value());
}

void save_window_geometry(const Window& window) {
  const App app = window->app();
  if (!app) return;
  std::optional<std::filesystem::path> path = window_geometry_path(app);
  if (!path) return;

  Result<bool> minimized = window->is_minimized();
  // A failed query is not treated as minimized, so saving goes ahead.
  if (minimized && minimized.value()) return;

  WindowGeometry geometry;
  Result<bool> maximized = window->is_maximized();
  if (maximized && maximized.value()) {
    // A maximized window keeps the placement the user had before maximizing.
    std::optional<WindowGeometry> stored = read_window_geometry(app);
    // With no valid stored placement there is no pre-maximize size to keep, so nothing is written.
    if (!stored) return;
    geometry = *stored;
    geometry.maximized = true;
  } else {
    Result<double> scale = window->scale_factor();
    Result<PhysicalPosition> position = window->outer_position();
    Result<PhysicalSize> size = window->inner_size();
    // Any failed query leaves the file untouched.
    if (!scale || !position || !size || !is_positive_normal(scale.value())) return;
    const double s = scale.value();
    // Example: scale 2, outer position (200, 100) and inner size (2560, 1600) give 100 50 1280
    // 800.
    geometry =
        WindowGeometry{position->x / s, position->y / s, size->width / s, size->height / s, false};
  }

  Status written = write_file_making_folder(*path, format_window_geometry(geometry));
  if (!written) {
    eprint_line("[guscio] non riesco a ricordare la posizione della finestra: " +
                written.error().text);
  }
}

}  // namespace quadrivia
