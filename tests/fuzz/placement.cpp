// The main window's placement file is read at every start and may hold anything (a crash
// mid-write elsewhere, a hand edit). What it yields is a usable placement or nothing: finite
// values, a size no smaller than the windows' minimum nor larger than the saved maximum, and
// a placement written back reads the same.
#include <cmath>
#include <string>

#include "fake/fake_platform.h"
#include "fuzz_support.h"
#include "platform/text.h"
#include "windows/window_geometry.h"
#include "windows/window_sizes.h"

namespace quadrivia {
namespace {

void check_usable(const WindowGeometry& g, const std::string& shown) {
  for (double value : {g.x, g.y, g.width, g.height}) FUZZ_CHECK(std::isfinite(value), shown);
  FUZZ_CHECK(g.width >= MIN_WINDOW_SIZE.width && g.width <= MAX_SAVED_WINDOW_SIDE, shown);
  FUZZ_CHECK(g.height >= MIN_WINDOW_SIZE.height && g.height <= MAX_SAVED_WINDOW_SIDE, shown);
}

}  // namespace
}  // namespace quadrivia

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quadrivia;
  static const fuzz::ScratchFolder folder("placement");
  static const std::shared_ptr<fake::FakeApp> app = [] {
    auto made = fake::FakeApp::make();
    made->data_dir = folder.path();
    return made;
  }();
  const std::string_view text = fuzz::as_text(data, size);
  const std::string shown = fuzz::quoted(text);

  const std::optional<WindowGeometry> parsed = parse_window_geometry(text);
  if (parsed) {
    check_usable(*parsed, shown);
    // What the shell writes for this placement reads back as the same placement, rounded.
    const std::string line = format_window_geometry(*parsed);
    const std::optional<WindowGeometry> again = parse_window_geometry(line);
    FUZZ_CHECK(again.has_value(), shown + " written as " + line);
    check_usable(*again, shown + " written as " + line);
    const WindowGeometry rounded{std::round(parsed->x), std::round(parsed->y),
                                 std::round(parsed->width), std::round(parsed->height),
                                 parsed->maximized};
    FUZZ_CHECK(*again == rounded, shown + " written as " + line);
    FUZZ_CHECK(format_window_geometry(*again) == line, shown + " written as " + line);
  }

  // The same bytes as the file the shell reads at start.
  const std::filesystem::path path = folder.path() / WINDOW_GEOMETRY_FILE;
  fuzz::write_plain(path, text);
  // A file that is not UTF-8 is not read at all.
  const bool utf8 = is_valid_utf8(text);
  FUZZ_CHECK(read_window_geometry(app) == (utf8 ? parsed : std::nullopt), shown);
  return 0;
}
