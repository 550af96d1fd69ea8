// The remembered notification consent is read from a file that may hold anything. Only the
// word the shell writes, "si", alone but for surrounding white space, counts as consent;
// anything else leaves the question open, and nothing reads as a refusal.
#include <string>

#include "bridge/code_points.h"
#include "bridge/notification_permission.h"
#include "fake/fake_platform.h"
#include "fuzz_support.h"

namespace quadrivia {
namespace {

bool says_yes(std::string_view bytes) {
  const std::u32string text = decode_utf8(bytes);
  std::size_t first = 0;
  while (first < text.size() && is_white_space(text[first])) ++first;
  std::size_t last = text.size();
  while (last > first && is_white_space(text[last - 1])) --last;
  return text.substr(first, last - first) == U"si";
}

}  // namespace
}  // namespace quadrivia

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quadrivia;
  static const fuzz::ScratchFolder folder("permission");
  static const std::shared_ptr<fake::FakeApp> app = [] {
    auto made = fake::FakeApp::make();
    made->data_dir = folder.path();
    return made;
  }();
  const std::string_view bytes = fuzz::as_text(data, size);
  const std::string shown = fuzz::quoted(bytes);

  const std::optional<std::filesystem::path> path = permission_file_path(app);
  FUZZ_CHECK(path && path->parent_path() == folder.path(), shown);
  fuzz::write_plain(*path, bytes);

  const NotificationPermission read = load_permission(app);
  FUZZ_CHECK(read == NotificationPermission::Granted || read == NotificationPermission::Default,
             shown);
  FUZZ_CHECK((read == NotificationPermission::Granted) == says_yes(bytes), shown);
  return 0;
}
