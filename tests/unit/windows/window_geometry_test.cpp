/*
 * Checks the one-line window geometry file: "x y width height maximized". Parsing accepts exactly
 * five finite numbers, with width from 900 to 20000 and height from 600 to 20000, and ignores any
 * later words. Formatting rounds each number half away from zero. Saving divides the physical
 * measures by the scale factor. It skips minimized windows. When maximized, it keeps the stored
 * placement and sets the flag. It writes nothing if any measure fails. Reading gives nothing when
 * the file is missing, is not UTF-8, is a directory or fails the parse.
 */
#include "windows/window_geometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fake/fake_platform.h"
#include "unit/startup/temp_dir.h"
#include "unit/windows/windows_test_support.h"

namespace quadrivia {
namespace {

// Pairs an input line with its expected result, where std::nullopt means the line is refused.
struct ParseCase {
  const char* text;
  std::optional<WindowGeometry> expected;
};

TEST(ParseWindowGeometry, AcceptsOnlyFiveFiniteNumbersWithinTheBounds) {
  // Bounds are checked on the unrounded value: a width of 899 or 899.999 is refused and 900 is
  // accepted, a height of 599 is refused and 600 is accepted, and 20000 passes for either while
  // 20001 does not. Any non-zero fifth number, such as 1 or 0.5, means maximized; -0 and 1e-999,
  // which underflows to 0, do not.
  const std::vector<ParseCase> cases{
      {"120 45 1280 800 0\n", WindowGeometry{120, 45, 1280, 800, false}},
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"10 20 1280 800", std::nullopt},
      {"10 20 899 700 0", std::nullopt},
      {"10 20 1280 20001 0", std::nullopt},
      {"10 20 20001 800 0", std::nullopt},
      {"10 20 1280 599 0", std::nullopt},
      {"10 20 899.999 600 0", std::nullopt},
      {"10 20 900 600 0", WindowGeometry{10, 20, 900, 600, false}},
      {"10 20 20000 20000 0", WindowGeometry{10, 20, 20000, 20000, false}},
      // Tabs, line feeds and any run of white space separate; later words are ignored.
      {"10\t20\n1280 800 1 and further words", WindowGeometry{10, 20, 1280, 800, true}},
      {"  \t 10   20\r\n1280\v800\f0", WindowGeometry{10, 20, 1280, 800, false}},
      // U+00A0, U+2003 and U+3000 are white space too.
      {"10\xC2\xA0"
       "20\xE2\x80\x83"
       "1280\xE3\x80\x80"
       "800 0",
       WindowGeometry{10, 20, 1280, 800, false}},
      {"inf 20 1280 800 0", std::nullopt},
      {"NaN 20 1280 800 0", std::nullopt},
      {"1e999 20 1280 800 0", std::nullopt},
      {"10 20 1280 800 inf", std::nullopt},
      {"10 20 1280 800 -1e400", std::nullopt},
      {"-3000 -200 1280 800 0.5", WindowGeometry{-3000, -200, 1280, 800, true}},
      {"10.4 20.6 960.5 700 0", WindowGeometry{10.4, 20.6, 960.5, 700, false}},
      {"+12 .5 1.28e3 8E2 -0", WindowGeometry{12, 0.5, 1280, 800, false}},
      {"1e-999 5. 1280 800 1e-999", WindowGeometry{0, 5, 1280, 800, false}},
      {"10 20 1280 800 0 garbage", WindowGeometry{10, 20, 1280, 800, false}},
      {"10 20 1280px 800 0", std::nullopt},
      {"10 20 0x500 800 0", std::nullopt},
      {"10 20 1280 800 e", std::nullopt},
      {"10 20 1280 800 1e", std::nullopt},
      {"10,5 20 1280 800 0", std::nullopt},
      {"10 20 1280 800 .", std::nullopt},
  };
  // Together the cases show that a leading "+", ".5", "5." and exponents are accepted. Hex, unit
  // suffixes, decimal commas, a bare "e", "1e", a lone "." and overflow to infinity are refused.
  // The text is streamed into the failure message so that the failing case can be identified.
  for (const ParseCase& c : cases) {
    EXPECT_EQ(parse_window_geometry(c.text), c.expected) << "text: " << c.text;
  }
}

// 640.5 becomes 641, -0.5 becomes -1 and -2.5 becomes -3. -0.4 keeps its sign as "-0". 20001 is
// written although parsing would refuse it, and 1e21 is written in full digits rather than with an
// exponent.
TEST(FormatWindowGeometry, RoundsHalfAwayFromZeroInShortestWholeText) {
  const std::vector<std::pair<WindowGeometry, std::string>> cases{
      {{120, 45, 1280, 800, false}, "120 45 1280 800 0\n"},
      {{640.5, -0.5, 1280.4, 800.6, true}, "641 -1 1280 801 1\n"},
      {{-0.4, 0.4, 20001, 800, false}, "-0 0 20001 800 0\n"},
      {{-5, -2.5, 1e21, 900, false}, "-5 -3 1000000000000000000000 900 0\n"},
  };
  for (const auto& [geometry, line] : cases) {
    EXPECT_EQ(format_window_geometry(geometry), line);
  }
}

class SaveWindowGeometry : public testing::Test {
 protected:
  SaveWindowGeometry() {
    app->data_dir = dir.path() / "data";
    window = app->add_window("suite");
  }
  std::filesystem::path file() const { return dir.path() / "data" / "finestra.txt"; }
  std::string saved() {
    save_window_geometry(window);
    return std::filesystem::exists(file()) ? test::slurp(file()) : "<none>";
  }

  test::TempDir dir;
  std::shared_ptr<fake::FakeApp> app = test::make_fake_app();
  std::shared_ptr<fake::FakeWindow> window;
};

// 101/2 = 50.5 rounds to 51, 51/2 = 25.5 to 26, 2561/2 = 1280.5 to 1281 and 1601/2 = 800.5 to 801.
TEST_F(SaveWindowGeometry, DividesByTheScaleFactorAndRounds) {
  window->scale = 2.0;
  window->position = PhysicalPosition{101, 51};
  window->size = PhysicalSize{2561, 1601};
  EXPECT_EQ(saved(), "51 26 1281 801 0\n");
}

// -1/3 is about -0.33, which rounds toward zero but keeps its sign as "-0"; 30/3 = 10, 2700/3 =
// 900 and 1800/3 = 600.
TEST_F(SaveWindowGeometry, NegativeFractionBelowHalfIsMinusZero) {
  window->scale = 3.0;
  window->position = PhysicalPosition{-1, 30};
  window->size = PhysicalSize{2700, 1800};
  EXPECT_EQ(saved(), "-0 10 900 600 0\n");
}

// The width of 20001 is over the 20000 bound that parsing enforces.
TEST_F(SaveWindowGeometry, WritesWithoutCheckingBoundsAndTheNextReadRefusesIt) {
  window->size = PhysicalSize{20001, 800};
  EXPECT_EQ(saved(), "0 0 20001 800 0\n");
  EXPECT_EQ(read_window_geometry(app), std::nullopt);
}

// The current 0,0 position and the 1920x1080 size are ignored. The stored line is rewritten with
// only the flag changed to 1.
TEST_F(SaveWindowGeometry, MaximizedKeepsTheStoredPlacement) {
  std::filesystem::create_directories(file().parent_path());
  test::spit(file(), "100 80 1280 800 0\n");
  window->maximized = true;
  window->position = PhysicalPosition{0, 0};
  window->size = PhysicalSize{1920, 1080};
  EXPECT_EQ(saved(), "100 80 1280 800 1\n");
}

TEST_F(SaveWindowGeometry, MaximizedRoundsAStoredFraction) {
  std::filesystem::create_directories(file().parent_path());
  test::spit(file(), "10.4 20.6 960.5 700 0");
  window->maximized = true;
  EXPECT_EQ(saved(), "10 21 961 700 1\n");
}

// With no file, or with a stored width of 899 that parsing refuses, there is no placement to keep,
// so the file stays as it was.
TEST_F(SaveWindowGeometry, MaximizedWithoutAValidStoredPlacementWritesNothing) {
  window->maximized = true;
  EXPECT_EQ(saved(), "<none>");
  std::filesystem::create_directories(file().parent_path());
  test::spit(file(), "10 20 899 700 0\n");
  save_window_geometry(window);
  EXPECT_EQ(test::slurp(file()), "10 20 899 700 0\n");
}

// Being minimized wins even over maximized with a valid stored line.
TEST_F(SaveWindowGeometry, MinimizedWritesNothingWhateverTheFileHolds) {
  window->minimized = true;
  EXPECT_EQ(saved(), "<none>");
  std::filesystem::create_directories(file().parent_path());
  test::spit(file(), "100 80 1280 800 0\n");
  window->maximized = true;
  save_window_geometry(window);
  EXPECT_EQ(test::slurp(file()), "100 80 1280 800 0\n");
}

// Both queries fail, so the window counts as neither minimized nor maximized and its own measures
// are saved.
TEST_F(SaveWindowGeometry, FailedStateQueriesCountAsNo) {
  window->minimized = Error{"gone"};
  window->maximized = Error{"gone"};
  window->position = PhysicalPosition{10, 20};
  EXPECT_EQ(saved(), "10 20 1280 800 0\n");
}

// Scale, position and size each fail in turn. Each failure leaves the file untouched and prints
// nothing.
TEST_F(SaveWindowGeometry, AnyFailedMeasureWritesNothing) {
  std::filesystem::create_directories(file().parent_path());
  for (int failing = 0; failing < 3; ++failing) {
    SCOPED_TRACE(failing);
    test::spit(file(), "1 2 1280 800 0\n");
    window->scale = failing == 0 ? Result<double>(Error{"x"}) : Result<double>(1.0);
    window->position = failing == 1 ? Result<PhysicalPosition>(Error{"x"})
                                    : Result<PhysicalPosition>(PhysicalPosition{5, 5});
    window->size = failing == 2 ? Result<PhysicalSize>(Error{"x"})
                                : Result<PhysicalSize>(PhysicalSize{1000, 700});
    test::CapturedStderr err;
    save_window_geometry(window);
    EXPECT_EQ(err.take(), "");
    EXPECT_EQ(test::slurp(file()), "1 2 1280 800 0\n");
  }
}

// A missing data directory is silent, unlike a failed write.
TEST_F(SaveWindowGeometry, WithoutDataDirectoryNothingIsWrittenOrSaid) {
  app->data_dir = Error{"no home"};
  test::CapturedStderr err;
  save_window_geometry(window);
  EXPECT_EQ(err.take(), "");
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(SaveWindowGeometry, CreatesTheMissingDirectory) {
  app->data_dir = dir.path() / "a" / "b";
  save_window_geometry(window);
  EXPECT_EQ(test::slurp(dir.path() / "a" / "b" / "finestra.txt"), "0 0 1280 800 0\n");
}

// The data directory path names an ordinary file, so the save cannot create its directory or write
// inside it.
TEST_F(SaveWindowGeometry, AFailedWriteIsReportedAndLeavesNoFile) {
  test::spit(dir.path() / "blocker", "a file where the directory should be");
  app->data_dir = dir.path() / "blocker";
  test::CapturedStderr err;
  save_window_geometry(window);
  const std::string line = err.take();
  // rfind with a start position of 0 can only match at the front, so this checks that the message
  // begins with that prefix.
  EXPECT_EQ(line.rfind("[guscio] non riesco a ricordare la posizione della finestra: ", 0), 0u)
      << line;
  EXPECT_EQ(line.back(), '\n');
  // The report is exactly one line.
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
}

// After the replacement, the directory must hold only finestra.txt.
TEST_F(SaveWindowGeometry, ReplacingAGoodFileLeavesNoTemporaryBehind) {
  std::filesystem::create_directories(file().parent_path());
  test::spit(file(), "1 2 1280 800 0\n");
  window->position = PhysicalPosition{7, 8};
  EXPECT_EQ(saved(), "7 8 1280 800 0\n");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(file().parent_path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

// -600/2 = -300, 40/2 = 20, 2000/2 = 1000 and 1400/2 = 700 come back unchanged through the file.
TEST_F(SaveWindowGeometry, ReadGivesWhatSaveWrote) {
  window->scale = 2.0;
  window->position = PhysicalPosition{-600, 40};
  window->size = PhysicalSize{2000, 1400};
  save_window_geometry(window);
  EXPECT_EQ(read_window_geometry(app), (WindowGeometry{-300, 20, 1000, 700, false}));
}

TEST(ReadWindowGeometry, MissingUnreadableOrInvalidFilesGiveNone) {
  test::TempDir dir;
  auto app = test::make_fake_app();
  EXPECT_EQ(read_window_geometry(app), std::nullopt);  // no data directory
  app->data_dir = dir.path();
  EXPECT_EQ(read_window_geometry(app), std::nullopt);  // no file
  test::spit(dir / "finestra.txt", "\xFF\xFE 10 20 1280 800 0");
  EXPECT_EQ(read_window_geometry(app), std::nullopt);  // not UTF-8
  std::filesystem::remove(dir / "finestra.txt");
  std::filesystem::create_directory(dir / "finestra.txt");
  EXPECT_EQ(read_window_geometry(app), std::nullopt);  // a directory
}

}  // namespace
}  // namespace quadrivia
