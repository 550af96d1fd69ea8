/*
 * Checks how a download's file name is chosen: strip_copy_number may undo a trailing " (N)" by
 * looking at the raw proposed name against the folder, clean_file_name then rewrites the name into
 * one usable on disk, and unique_download_path adds the lowest free " (N)" before the last
 * extension. saved_name runs the three steps in that order. DownloadReservations.reserve hands its
 * chooser a NameTaken test, so that names held by unfinished downloads count as taken alongside
 * files on disk. release gives a name back.
 */
#include "bridge/download_naming.h"

#include <gtest/gtest.h>

#include <vector>

#include "bridge/download_reservations.h"
#include "unit/startup/temp_dir.h"

namespace quadrivia {
namespace {

// One proposed name and the exact text clean_file_name must return for it.
struct CleanCase {
  std::string proposed;
  std::string cleaned;
};

TEST(CleanFileName, Table) {
  // Names made only of dots, or only of invisible characters, become "download". Surrounding
  // spaces and a leading dot go ("profile"). Separators and ':' turn into '_'. Control, format and
  // bidi characters are dropped, invalid bytes become U+FFFD, and accented letters and emoji stay.
  const CleanCase cases[] = {
      {"...", "download"},
      {"", "download"},
      {" .profile ", "profile"},
      {". .x", ".x"},
      {". .", "."},
      {". ..", ".."},
      {"a:b\\c.txt", "a_b_c.txt"},
      {"../../etc/passwd", "_.._etc_passwd"},
      {"/etc/passwd", "_etc_passwd"},
      {"re\u0007po\u200Ert\u200F\u202A\u202B\u202C\u202D\u202E.pdf\u2066\u2067\u2068\u2069",
       "report.pdf"},
      {"a\tb\nc\u0085d\u009Fe.txt", "abcde.txt"},
      {"fattura\u202Efdp.exe", "fatturafdp.exe"},
      {"\u00A0\u3000nome.txt\u2028", "nome.txt"},
      {"caff\u00E8 \U0001F600.txt", "caff\u00E8 \U0001F600.txt"},
      {"bad\xFFname", "bad\uFFFDname"},
      {"\u200E\u200F", "download"},
  };
  // The proposed name is printed with a failure, so a broken row can be told apart from the
  // others.
  for (const CleanCase& c : cases) EXPECT_EQ(clean_file_name(c.proposed), c.cleaned) << c.proposed;
}

struct NamingCase {
  std::string proposed;
  std::vector<std::string> present;  // files already in the folder
  std::string saved;
};

// The whole naming, as the download handler runs it, against a real folder.
std::string saved_name(const std::filesystem::path& folder, const std::string& proposed) {
  // The copy number is judged on the raw proposal before cleaning. With "a:b.txt" present, "a:b
  // (2).txt" is stripped and then cleaned to the free "a_b.txt". With only "a_b.txt" present,
  // nothing is stripped and "a_b (2).txt" is kept.
  const std::string name = clean_file_name(strip_copy_number(folder, proposed));
  // Only the file name of the returned path is compared.
  return unique_download_path(folder, name).filename().string();
}

TEST(DownloadNaming, AgainstARealFolder) {
  // The number goes before the last extension only, as in "archive.tar (1).gz". "(a)", "()" and
  // "(2)" with no space before it are not taken as copy numbers. A copy number too large for an
  // integer is still undone.
  const NamingCase cases[] = {
      {"report.pdf", {}, "report.pdf"},
      {"report.pdf", {"report.pdf"}, "report (1).pdf"},
      {"report.pdf", {"report.pdf", "report (1).pdf"}, "report (2).pdf"},
      {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (1).gz"},
      {"README", {"README"}, "README (1)"},
      {"name.", {"name."}, "name (1)."},
      {"report (2).pdf", {"report.pdf"}, "report (1).pdf"},
      {"report (2).pdf", {}, "report (2).pdf"},
      {"report (2).pdf", {"report (2).pdf"}, "report (2) (1).pdf"},
      {"archive (3).tar.gz", {"archive.tar.gz"}, "archive.tar (1).gz"},
      {"Budget (2024) (2).xlsx", {"Budget (2024).xlsx"}, "Budget (2024) (1).xlsx"},
      {"plan 1.2 (2).txt", {"plan 1.2.txt"}, "plan 1.2 (2).txt"},
      {"photo (a).jpg", {"photo.jpg"}, "photo (a).jpg"},
      {"photo ().jpg", {"photo.jpg"}, "photo ().jpg"},
      {"report(2).pdf", {"report.pdf"}, "report(2).pdf"},
      {"a:b (2).txt", {"a:b.txt"}, "a_b.txt"},
      {"a:b (2).txt", {"a_b.txt"}, "a_b (2).txt"},
      {". .", {}, ". (1)"},
      {". ..", {}, ".. (1)"},
      {".profile", {"profile"}, "profile (1)"},
      {"x (12345678901234567890).pdf", {"x.pdf"}, "x (1).pdf"},
  };
  for (const NamingCase& c : cases) {
    // Each row gets a fresh folder holding only its own empty files.
    test::TempDir folder;
    for (const std::string& name : c.present) test::spit(folder / name, "");
    EXPECT_EQ(saved_name(folder.path(), c.proposed), c.saved) << c.proposed;
  }
}

TEST(DownloadNaming, ChosenPathsStayInTheFolderEvenWhenItIsMissing) {
  test::TempDir home;
  const std::filesystem::path folder = home / "Downloads";  // not created
  // These names clean to "." or ".." or to a plain name, and each must still land directly inside
  // the folder.
  for (const char* proposed : {". .", ". ..", "..", ".", "x"}) {
    const std::filesystem::path chosen =
        unique_download_path(folder, clean_file_name(strip_copy_number(folder, proposed)));
    EXPECT_EQ(chosen.parent_path(), folder) << proposed;
    EXPECT_NE(chosen.filename(), "..") << proposed;
    EXPECT_NE(chosen.filename(), ".") << proposed;
  }
}

// A link whose target is missing is still a name in the folder: writing the download there
// would follow the link out of the folder.
TEST(DownloadNaming, ALinkToNothingIsATakenName) {
  test::TempDir folder;
  // Neither link's target exists: one points into a missing subfolder, the other at a missing
  // absolute directory.
  std::filesystem::create_symlink(folder / "altrove" / "report.pdf", folder / "report.pdf");
  std::filesystem::create_directory_symlink("/nessuna-cartella", folder / "report (1).pdf");
  EXPECT_TRUE(taken_on_disk(folder / "report.pdf"));
  // Both "report.pdf" and "report (1).pdf" are dangling links, so the first free number is 2.
  EXPECT_EQ(saved_name(folder.path(), "report.pdf"), "report (2).pdf");
  // The engine numbered the copy because of the link: the number is undone, then a free one
  // chosen.
  EXPECT_EQ(saved_name(folder.path(), "report (3).pdf"), "report (2).pdf");
}

TEST(DownloadReservations, TwoDownloadsOfOneNameGetDifferentPaths) {
  test::TempDir folder;
  test::spit(folder / "report.pdf", "");
  DownloadReservations reservations;
  // reserve supplies taken, and the chooser uses it both when undoing a copy number and when
  // picking a free path.
  auto choose = [&](const NameTaken& taken) {
    return unique_download_path(
        folder.path(), clean_file_name(strip_copy_number(folder.path(), "report.pdf", taken)),
        taken);
  };
  // "report.pdf" exists on disk, so the first reservation gets (1). The second finds (1) reserved
  // and gets (2).
  const std::filesystem::path first = reservations.reserve(choose);
  const std::filesystem::path second = reservations.reserve(choose);
  EXPECT_EQ(first.filename(), "report (1).pdf");
  EXPECT_EQ(second.filename(), "report (2).pdf");

  // A finished download frees its path; its file, if any, then holds the name on disk.
  reservations.release(first);
  EXPECT_FALSE(reservations.holds(first));
  EXPECT_TRUE(reservations.holds(second));
  // No file was written for the released (1), so it is free again.
  EXPECT_EQ(reservations.reserve(choose).filename(), "report (1).pdf");
}

TEST(DownloadReservations, AReservedNameCountsAsTakenWhenUndoingACopyNumber) {
  test::TempDir folder;
  DownloadReservations reservations;
  auto choose_for = [&](const std::string& proposed) {
    return [&folder, proposed](const NameTaken& taken) {
      return unique_download_path(
          folder.path(), clean_file_name(strip_copy_number(folder.path(), proposed, taken)), taken);
    };
  };
  // In an empty folder the first reservation keeps "report.pdf". "report (1).pdf" is stripped
  // because "report.pdf" is reserved, then renumbered to (1). "report (5).pdf" is stripped the
  // same way and gets the lowest free number, 2.
  EXPECT_EQ(reservations.reserve(choose_for("report.pdf")).filename(), "report.pdf");
  EXPECT_EQ(reservations.reserve(choose_for("report (1).pdf")).filename(), "report (1).pdf");
  EXPECT_EQ(reservations.reserve(choose_for("report (5).pdf")).filename(), "report (2).pdf");
}

}  // namespace
}  // namespace quadrivia
