// Download names come from the page (or the server). Against a real folder that already
// holds files, folders and links, and with other downloads still running, every name the
// shell picks lies directly inside the folder and is free: never "/" or NUL, never "." or
// "..", never a name on disk, never one handed to a download that has not finished.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "bridge/bridge_state_reset.h"
#include "bridge/code_points.h"
#include "bridge/download_naming.h"
#include "bridge/download_reservations.h"
#include "bridge/downloads.h"
#include "fake/fake_platform.h"
#include "fuzz_support.h"
#include "platform/url.h"

namespace quadrivia {
namespace {

constexpr std::string_view SUITE = "https://suite.example.it";

bool on_disk(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// A name that can stand for one entry of the folder.
bool single_name(std::string_view name) {
  return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

void check_clean_name(std::string_view proposed, const std::string& name) {
  const std::string shown = fuzz::quoted(proposed) + " -> " + fuzz::quoted(name);
  // "." and ".." may come out of the cleaning; the final choice never takes them.
  FUZZ_CHECK(name.find('/') == std::string::npos && name.find('\0') == std::string::npos, shown);
  const std::u32string text = decode_utf8(name);
  FUZZ_CHECK(encode_utf8(text) == name, shown);
  FUZZ_CHECK(!text.empty(), shown);
  FUZZ_CHECK(!is_white_space(text.front()) && !is_white_space(text.back()), shown);
  for (char32_t c : text) {
    FUZZ_CHECK(!is_control(c) && !is_bidi_control(c) && c != 0x200E && c != 0x200F, shown);
    FUZZ_CHECK(c != U'/' && c != U'\\' && c != U':', shown);
  }
}

void check_destination(const std::filesystem::path& folder, std::string_view proposed,
                       const std::filesystem::path& chosen,
                       const std::set<std::filesystem::path>& running) {
  const std::string name = chosen.filename().native();
  const std::string shown = fuzz::quoted(proposed) + " -> " + fuzz::quoted(chosen.native());
  FUZZ_CHECK(chosen.parent_path() == folder, shown);
  FUZZ_CHECK(chosen.lexically_normal() == chosen, shown);
  FUZZ_CHECK(!name.empty() && name != "." && name != "..", shown);
  FUZZ_CHECK(!on_disk(chosen), shown + " is on disk");
  FUZZ_CHECK(running.count(chosen) == 0, shown + " is given to a running download");
  check_clean_name(proposed, name);
}

}  // namespace
}  // namespace quadrivia

// The input is lines; each line's first byte says what it is, the rest is a name:
//   0 a file on disk, 1 a folder on disk, 2 a link to nothing,
//   3 a download that keeps running, 4 a download that finishes with its file written,
//   5 a download that fails (nothing written).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quadrivia;
  static const fuzz::ScratchFolder folder("downloads");
  static const std::shared_ptr<fake::FakeApp> app = [] {
    auto made = fake::FakeApp::make();
    made->downloads = folder.path();
    return made;
  }();
  static const std::shared_ptr<fake::FakeWindow> window = app->add_window("suite");
  static const Url base_url = parse_url(SUITE).value();
  static const Url address = parse_url(std::string(SUITE) + "/file/scarica").value();

  folder.empty();
  reset_bridge_state_for_tests();
  std::set<std::filesystem::path> running;

  std::string_view input = fuzz::as_text(data, size);
  while (!input.empty()) {
    const std::size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
    if (line.empty()) continue;
    const auto kind = static_cast<unsigned char>(line.front()) % 6;
    const std::string_view name = line.substr(1);

    if (kind <= 2) {
      if (!single_name(name)) continue;
      const std::filesystem::path path = folder.path() / std::string(name);
      if (kind == 0) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) ::close(fd);
      } else if (kind == 1) {
        ::mkdir(path.c_str(), 0700);
      } else {
        [[maybe_unused]] const int ignored = ::symlink("nessun-file", path.c_str());
      }
      continue;
    }

    check_clean_name(name, clean_file_name(name));

    DownloadEvent event = DownloadRequested{address, std::filesystem::path(std::string(name))};
    FUZZ_CHECK(handle_download(base_url, window, event), std::string(name));
    const std::filesystem::path chosen = std::get<DownloadRequested>(event).destination;
    const std::string last = std::filesystem::path(std::string(name)).filename().native();
    check_destination(folder.path(), last, chosen, running);
    FUZZ_CHECK(download_reservations().holds(chosen), chosen.native());

    if (kind == 3) {
      running.insert(chosen);
    } else {
      if (kind == 4) {
        const int fd = ::open(chosen.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) ::close(fd);
      }
      download_reservations().release(chosen);
    }
  }
  return 0;
}
