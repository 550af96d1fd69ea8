#include "platform/painting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "unit/startup/temp_dir.h"

namespace quadrivia {
namespace {

using test::spit;
using test::TempDir;

struct PaintingCase {
  const char* what;
  std::optional<std::string> cpu_switch;
  std::optional<std::string> always_software;
  bool render_node_usable;
  bool expected;
};

TEST(PaintingEngine, CpuOnlyWhereTheGpuIsSoftwareAndTheUserHasNotChosen) {
  const PaintingCase cases[] = {
      {"no render node: the GL driver is a software one", {}, {}, false, true},
      {"a render node: a real GPU paints", {}, {}, true, false},
      {"software forced beside a GPU", {}, "1", true, true},
      {"software forced, other spelling", {}, "TRUE", true, true},
      {"software forced, short word", {}, "y", true, true},
      {"forcing turned off beside a GPU", {}, "0", true, false},
      {"forcing turned off without a GPU", {}, "no", false, true},
      {"an unreadable forcing value is not a yes", {}, "maybe", true, false},
      {"the user asked for GPU painting", "0", {}, false, false},
      {"the user's switch is kept as set, even empty", "", "1", false, false},
      {"already on CPU: nothing to change", "1", {}, false, false},
  };
  for (const auto& c : cases) {
    PaintingFacts facts{c.cpu_switch, c.always_software, c.render_node_usable};
    EXPECT_EQ(paint_on_cpu(facts), c.expected) << c.what;
  }
}

TEST(PaintingEngine, OnlyARenderNodeCountsAsAGpu) {
  TempDir dri;
  EXPECT_FALSE(read_painting_facts(dri / "missing").render_node_usable);
  EXPECT_FALSE(read_painting_facts(dri.path()).render_node_usable);
  // A display card alone does not count: the web processes render through a render node.
  spit(dri / "card0", "");
  EXPECT_FALSE(read_painting_facts(dri.path()).render_node_usable);
  // A render node that cannot be opened is no GPU. The tests may run as root, which opens
  // any file whatever its mode; a link to nothing is refused to root as well.
  std::filesystem::create_symlink(dri / "gone", dri / "renderD129");
  PaintingFacts unusable = read_painting_facts(dri.path());
  EXPECT_FALSE(unusable.render_node_usable);
  unusable.cpu_switch.reset();
  unusable.always_software.reset();
  EXPECT_TRUE(paint_on_cpu(unusable));
  spit(dri / "renderD128", "");
  EXPECT_TRUE(read_painting_facts(dri.path()).render_node_usable);
}

}  // namespace
}  // namespace quadrivia
