/*
 * Tests build_menu_bar, which asks the toolkit to create plain items, standard items, five
 * submenus and the bar, and parse_accelerator, which turns shortcut text into a single key.
 * describe flattens a submenu into one text line per entry, so whole submenus compare as vectors
 * of strings. Standard items appear in those lines by the integer value of their kind. The failure
 * cases switch on refusals in the fake toolkit and check both the error returned and, through the
 * toolkit's created list, that building stopped at the first refusal.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "build_settings.h"
#include "fake/fake_platform.h"
#include "platform/menu.h"
#include "unit/windows/windows_test_support.h"
#include "windows/hooks.h"

namespace quadrivia {
namespace {

// Pixel data for a 1 x 1 icon; the About test checks that the About icon carries this same data.
const unsigned char ICON_PIXELS[4] = {1, 2, 3, 4};

// One line per entry: "item <id> <label> [<key>]", "std <kind> <label>" or "---".
std::vector<std::string> describe(const Submenu& submenu) {
  std::vector<std::string> lines;
  for (const MenuEntry& entry : submenu.entries) {
    // A plain item shows its id, label, accelerator key in brackets and a disabled mark; any other
    // entry is read as a standard item.
    if (const auto* item = std::get_if<MenuItem>(&entry)) {
      std::string line = "item " + item->id + " " + item->label;
      if (item->accelerator) line += " [" + item->accelerator->key + "]";
      if (!item->enabled) line += " (disabled)";
      lines.push_back(line);
    } else {
      const auto& standard = std::get<StandardItem>(entry);
      // Separators print as --- whatever their label, so the expected lists give them no label.
      if (standard.kind == StandardMenuItem::Separator) {
        lines.push_back("---");
      } else {
        lines.push_back("std " + std::to_string(static_cast<int>(standard.kind)) + " " +
                        standard.label);
      }
    }
  }
  return lines;
}

// Formats a kind exactly as describe does, so the expected lines follow whatever values the enum
// has.
std::string kind(StandardMenuItem k) { return std::to_string(static_cast<int>(k)); }

// The expected lines pin the order of every entry and separator in all five submenus, together
// with the submenu labels and their enabled state.
TEST(MenuBar, HasTheFiveSubmenusWithTheirEntriesInOrder) {
  auto app = test::make_fake_app();
  Result<MenuBar> bar = build_menu_bar(app);
  ASSERT_TRUE(bar.ok()) << bar.error().text;
  ASSERT_EQ(bar->submenus.size(), 5u);

  using S = StandardMenuItem;
  const std::vector<std::vector<std::string>> expected{
      {"std " + kind(S::About) + " Informazioni su Quadrivia Suite", "---",
       "item menu-impostazioni Impostazioni\u2026 [,]",
       "item menu-aggiornamenti Cerca aggiornamenti\u2026", "---",
       "std " + kind(S::Services) + " Servizi", "---",
       "std " + kind(S::Hide) + " Nascondi Quadrivia Suite",
       "std " + kind(S::HideOthers) + " Nascondi altre",
       "std " + kind(S::ShowAll) + " Mostra tutte", "---",
       "std " + kind(S::Quit) + " Esci da Quadrivia Suite"},
      {"std " + kind(S::Undo) + " Annulla", "std " + kind(S::Redo) + " Ripeti", "---",
       "std " + kind(S::Cut) + " Taglia", "std " + kind(S::Copy) + " Copia",
       "std " + kind(S::Paste) + " Incolla", "std " + kind(S::SelectAll) + " Seleziona tutto"},
      {"item vai-indietro Indietro [[]", "item vai-avanti Avanti []]",
       "item vai-ricarica Ricarica la pagina [R]", "---", "item zoom-piu Ingrandisci [=]",
       "item zoom-meno Riduci [-]", "item zoom-reale Dimensioni reali [0]", "---",
       "std " + kind(S::Fullscreen) + " Schermo intero"},
      {"item menu-nuova-finestra Nuova finestra [N]", "---",
       "std " + kind(S::Minimize) + " Contrai", "std " + kind(S::Maximize) + " Zoom",
       "std " + kind(S::CloseWindow) + " Chiudi finestra", "---",
       "std " + kind(S::BringAllToFront) + " Porta tutto in primo piano"},
      {"item aiuto-browser Apri Quadrivia Suite nel browser",
       "item aiuto-sito Pagina dell'app e novit\u00E0"},
  };
  const std::vector<std::string> labels{"Quadrivia Suite", "Modifica", "Vista", "Finestra",
                                        "Aiuto"};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(labels[i]);
    EXPECT_EQ(bar->submenus[i].label, labels[i]);
    EXPECT_TRUE(bar->submenus[i].enabled);
    EXPECT_EQ(describe(bar->submenus[i]), expected[i]);
  }
  // Only the fourth and fifth submenus may carry WINDOW_MENU_ID and HELP_MENU_ID; the loop below
  // checks that the first three reuse neither.
  EXPECT_EQ(bar->submenus[3].id, WINDOW_MENU_ID);
  EXPECT_EQ(bar->submenus[4].id, HELP_MENU_ID);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NE(bar->submenus[i].id, WINDOW_MENU_ID);
    EXPECT_NE(bar->submenus[i].id, HELP_MENU_ID);
  }
}

// Only plain items are counted. The 11 ids must all differ, so the set size equals the item count.
// Eight of the items have a shortcut; menu-aggiornamenti and the two help items have none.
TEST(MenuBar, HasElevenDistinctIdsAndExactlyEightShortcuts) {
  auto app = test::make_fake_app();
  Result<MenuBar> bar = build_menu_bar(app);
  ASSERT_TRUE(bar.ok());
  std::set<std::string> ids;
  int items = 0;
  int shortcuts = 0;
  for (const Submenu& submenu : bar->submenus) {
    for (const MenuEntry& entry : submenu.entries) {
      if (const auto* item = std::get_if<MenuItem>(&entry)) {
        ++items;
        ids.insert(item->id);
        if (item->accelerator) ++shortcuts;
      }
    }
  }
  EXPECT_EQ(items, 11);
  EXPECT_EQ(ids.size(), 11u);
  EXPECT_EQ(shortcuts, 8);
}

// Entries 2 and 3 of the first submenu are the settings and updates items, because entry 1 is a
// separator. Both labels must end in the single ellipsis character, and the settings label must
// not contain three dots.
TEST(MenuBar, EllipsisIsTheSingleCharacter) {
  auto app = test::make_fake_app();
  Result<MenuBar> bar = build_menu_bar(app);
  ASSERT_TRUE(bar.ok());
  const auto& settings = std::get<MenuItem>(bar->submenus[0].entries[2]);
  const auto& updates = std::get<MenuItem>(bar->submenus[0].entries[3]);
  EXPECT_EQ(settings.label, "Impostazioni\xE2\x80\xA6");
  EXPECT_EQ(updates.label, "Cerca aggiornamenti\xE2\x80\xA6");
  EXPECT_EQ(settings.label.find("..."), std::string::npos);
}

// The comment joins a fixed text, a separating character and QUADRIVIA_SUITE_URL, which must not
// end in a slash. The icon comes from the app's default window icon, set here before the bar is
// built.
TEST(MenuBar, AboutCarriesNameVersionCommentAndIcon) {
  auto app = test::make_fake_app();
  app->config_.default_window_icon = IconImage{1, 1, ICON_PIXELS};
  Result<MenuBar> bar = build_menu_bar(app);
  ASSERT_TRUE(bar.ok());
  const auto& about_item = std::get<StandardItem>(bar->submenus[0].entries[0]);
  ASSERT_TRUE(about_item.about.has_value());
  const AboutInfo& about = *about_item.about;
  EXPECT_EQ(about.name, "Quadrivia Suite");
  EXPECT_EQ(about.version, "0.1.0");
  EXPECT_EQ(about.comment, "Ambiente app \xC2\xB7 " + std::string(QUADRIVIA_SUITE_URL));
  EXPECT_NE(about.comment.back(), '/');
  ASSERT_TRUE(about.icon.has_value());
  EXPECT_EQ(about.icon->rgba, ICON_PIXELS);
  // No other entry carries the About information.
  for (const Submenu& submenu : bar->submenus) {
    for (const MenuEntry& entry : submenu.entries) {
      if (const auto* standard = std::get_if<StandardItem>(&entry);
          standard && standard->kind != StandardMenuItem::About) {
        EXPECT_FALSE(standard->about.has_value()) << standard->label;
      }
    }
  }
}

// Without a default window icon the About information is still attached, only with no icon.
TEST(MenuBar, WithoutIconTheAboutItemHasNone) {
  auto app = test::make_fake_app();
  Result<MenuBar> bar = build_menu_bar(app);
  ASSERT_TRUE(bar.ok());
  const auto& about_item = std::get<StandardItem>(bar->submenus[0].entries[0]);
  ASSERT_TRUE(about_item.about.has_value());
  EXPECT_FALSE(about_item.about->icon.has_value());
}

// One refusal scenario for the fake toolkit: items are named by id, standard items and submenus by
// label, and bar refuses the bar itself. expected is the error text that build_menu_bar must
// return.
struct FailureCase {
  const char* name;
  std::set<std::string> items;
  std::set<std::string> standards;
  std::set<std::string> submenus;
  bool bar;
  const char* expected;
  const char* not_created;  // nothing from here on may have been created
};

// Lets gtest name a case by its name field when printing a parameter in a failure message.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class MenuBarFailure : public testing::TestWithParam<FailureCase> {};

// An empty not_created skips the check; this is for the bar case, where everything else has
// already been created.
TEST_P(MenuBarFailure, ReturnsTheFirstFailure) {
  const FailureCase& c = GetParam();
  auto app = test::make_fake_app();
  app->toolkit.fail_items = c.items;
  app->toolkit.fail_standard_labels = c.standards;
  app->toolkit.fail_submenus = c.submenus;
  app->toolkit.fail_bar = c.bar;
  Result<MenuBar> bar = build_menu_bar(app);
  ASSERT_FALSE(bar.ok());
  EXPECT_EQ(bar.error().text, c.expected);
  // Checks that the created list never reached not_created, proving building stopped at the first
  // refusal.
  if (c.not_created[0] != '\0') {
    for (const std::string& created : app->toolkit.created) EXPECT_NE(created, c.not_created);
  }
}

// The rows fix the order of failures. Across submenus, any refusal in an earlier submenu wins.
// Within a submenu, a plain item's refusal beats a standard item's, and the submenu's own refusal
// beats its standard items'. The separator row refuses the empty label the first separator
// carries, which gives an error text with two spaces. Each test instance is named from its case's
// name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuBarFailure,
    testing::Values(
        FailureCase{
            "plain", {"zoom-meno"}, {}, {}, false, "item zoom-meno refused", "submenu:Finestra"},
        FailureCase{"last_plain", {"aiuto-sito"}, {}, {}, false, "item aiuto-sito refused", "bar"},
        FailureCase{
            "standard", {}, {"Copia"}, {}, false, "standard item Copia refused", "submenu:Vista"},
        FailureCase{"separator", {}, {""}, {}, false, "standard item  refused", "submenu:Modifica"},
        FailureCase{"about",
                    {},
                    {"Informazioni su Quadrivia Suite"},
                    {},
                    false,
                    "standard item Informazioni su Quadrivia Suite refused",
                    "submenu:Modifica"},
        // A plain item is created before its submenu is built, so it wins over an earlier
        // standard item of the same submenu.
        FailureCase{"plain_after_standard",
                    {"menu-aggiornamenti"},
                    {"Informazioni su Quadrivia Suite"},
                    {},
                    false,
                    "item menu-aggiornamenti refused",
                    "submenu:Modifica"},
        // A standard item of an earlier submenu wins over a plain item of a later one.
        FailureCase{"standard_before_later_plain",
                    {"vai-avanti"},
                    {"Taglia"},
                    {},
                    false,
                    "standard item Taglia refused",
                    "submenu:Vista"},
        // First standard failure in entry order.
        FailureCase{"two_standards",
                    {},
                    {"Chiudi finestra", "Contrai"},
                    {},
                    false,
                    "standard item Contrai refused",
                    "submenu:Aiuto"},
        // The submenu's own failure comes before its entries'.
        FailureCase{"submenu_first",
                    {},
                    {"Annulla"},
                    {"Modifica"},
                    false,
                    "submenu Modifica refused",
                    "submenu:Vista"},
        FailureCase{"window_submenu",
                    {},
                    {},
                    {"Finestra"},
                    false,
                    "submenu Finestra refused",
                    "submenu:Aiuto"},
        FailureCase{"bar", {}, {}, {}, true, "menu bar refused", ""}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// key is the key the parse must give, or nullopt when the text must be rejected.
struct AcceleratorCase {
  const char* text;
  std::optional<std::string> key;
};

// Only the exact, case-sensitive prefix CmdOrCtrl+ followed by exactly one code point is accepted.
// Other modifiers, extra keys, a leading space, whitespace or control keys, and bytes that are not
// valid UTF-8 all give nothing. A multi-byte key is kept whole, and two code points are refused
// even when short.
TEST(ParseAccelerator, ReadsOnlyThePrimaryModifierWithOneKey) {
  const std::vector<AcceleratorCase> cases{
      {"CmdOrCtrl+,", ","},
      {"CmdOrCtrl+[", "["},
      {"CmdOrCtrl+]", "]"},
      {"CmdOrCtrl+R", "R"},
      {"CmdOrCtrl+=", "="},
      {"CmdOrCtrl+-", "-"},
      {"CmdOrCtrl+0", "0"},
      {"CmdOrCtrl+N", "N"},
      {"CmdOrCtrl+\xC3\xA0", "\xC3\xA0"},
      {"CmdOrCtrl+", std::nullopt},
      {"CmdOrCtrl+RR", std::nullopt},
      {"CmdOrCtrl+Shift+R", std::nullopt},
      {"Ctrl+R", std::nullopt},
      {"cmdorctrl+R", std::nullopt},
      {"R", std::nullopt},
      {"", std::nullopt},
      {"CmdOrCtrl+ ", std::nullopt},
      {"CmdOrCtrl+\t", std::nullopt},
      {"CmdOrCtrl+\xC3", std::nullopt},
      {"CmdOrCtrl+\x80", std::nullopt},
      {"CmdOrCtrl+\xF0\x9F\x93\x8E", "\xF0\x9F\x93\x8E"},
      {"CmdOrCtrl+\xED\xA0\x80", std::nullopt},      // a surrogate
      {"CmdOrCtrl+\xE0\x80\x80", std::nullopt},      // an overlong form
      {"CmdOrCtrl+\xF4\x90\x80\x80", std::nullopt},  // above U+10FFFF
      {"CmdOrCtrl+e\xCC\x81", std::nullopt},         // two code points
      {"CmdOrCtrl+\x7F", std::nullopt},
      {" CmdOrCtrl+R", std::nullopt},
  };
  for (const AcceleratorCase& c : cases) {
    std::optional<Accelerator> parsed = parse_accelerator(c.text);
    // ASSERT leaves the test on the first mismatch, so *c.key below is read only when a key is
    // expected.
    ASSERT_EQ(parsed.has_value(), c.key.has_value()) << c.text;
    if (parsed) {
      EXPECT_EQ(parsed->key, *c.key) << c.text;
    }
  }
}

}  // namespace
}  // namespace quadrivia
