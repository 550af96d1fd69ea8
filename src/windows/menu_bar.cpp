// The Italian menu bar: five submenus, built once before any window exists.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "build_settings.h"
#include "platform/menu.h"
#include "startup/product.h"
#include "windows/hooks.h"
#include "windows/menu_command.h"

namespace quadrivia {

namespace {

// One entry of the layout. Plain items carry a command; standard items a kind.
struct EntryLayout {
  // Separator is the default kind, so a default-built entry, as separator() returns, is a
  // separator; command and standard keep defaults that the other kinds ignore.
  enum class Kind { Plain, Standard, Separator };
  Kind kind = Kind::Separator;
  std::string label;
  MenuCommand command = MenuCommand::Settings;
  std::optional<std::string_view> accelerator;
  StandardMenuItem standard = StandardMenuItem::Separator;
};

EntryLayout plain(MenuCommand command, std::string label,
                  std::optional<std::string_view> accelerator = std::nullopt) {
  EntryLayout entry;
  entry.kind = EntryLayout::Kind::Plain;
  entry.label = std::move(label);
  entry.command = command;
  entry.accelerator = accelerator;
  return entry;
}

EntryLayout standard(StandardMenuItem kind, std::string label) {
  EntryLayout entry;
  entry.kind = EntryLayout::Kind::Standard;
  entry.label = std::move(label);
  entry.standard = kind;
  return entry;
}

EntryLayout separator() { return {}; }

// Puts the product name between before and after; after stays empty for labels that end with the
// name.
std::string with_product(std::string_view before, std::string_view after = {}) {
  return std::string(before) + std::string(PRODUCT_NAME) + std::string(after);
}

// The data for the About item: the version comes from the app configuration, and the comment joins
// the build environment with the suite address.
AboutInfo about_info(const App& app) {
  AboutInfo about;
  about.name = std::string(PRODUCT_NAME);
  about.version = version_text(app->config().version);
  about.comment =
      "Ambiente " + std::string(BUILD_ENVIRONMENT) + " \u00B7 " + std::string(QUADRIVIA_SUITE_URL);
  about.icon = app->config().default_window_icon;
  return about;
}

// A plain item is created before its submenu is built, so its failure comes back at once,
// ahead of any failure recorded for a standard item of the same submenu.
Result<Submenu> build_entries(MenuToolkit& toolkit, SubmenuBuilder builder,
                              const std::vector<EntryLayout>& entries, const AboutInfo& about) {
  for (const EntryLayout& entry : entries) {
    switch (entry.kind) {
      case EntryLayout::Kind::Plain: {
        // The item's id is the command's text id, which handle_menu_event maps back to the command
        // with menu_command_from_id.
        Result<MenuItem> item = toolkit.menu_item(std::string(menu_command_id(entry.command)),
                                                  entry.label, true, entry.accelerator);
        if (!item) return item.error();
        builder.add_menu_entry(std::move(item).value());
        break;
      }
      case EntryLayout::Kind::Standard:
        // Only the About kind receives the about data; every other standard kind gets none.
        builder.add_standard(entry.standard, entry.label,
                             entry.standard == StandardMenuItem::About
                                 ? std::optional<AboutInfo>(about)
                                 : std::nullopt);
        break;
      case EntryLayout::Kind::Separator:
        builder.add_menu_separator();
        break;
    }
  }
  return std::move(builder).build_submenu();
}

}  // namespace

// Builds the submenus in layout order and stops at the first one that fails, returning its error
// without building the bar.
Result<MenuBar> build_menu_bar(const App& app) {
  MenuToolkit& toolkit = app->menu_toolkit();
  const AboutInfo about = about_info(app);
  using Std = StandardMenuItem;
  using Cmd = MenuCommand;

  // A submenu with an id is created through submenu_builder_with_id; here only the Finestra and
  // Aiuto menus carry one.
  struct SubmenuLayout {
    std::optional<std::string_view> id;
    std::string label;
    std::vector<EntryLayout> entries;
  };
  // Every plain item here needs an entry in the command id table; otherwise its id is empty and
  // handle_menu_event ignores it.
  const std::vector<SubmenuLayout> layout{
      {std::nullopt,
       std::string(PRODUCT_NAME),
       {standard(Std::About, with_product("Informazioni su ")), separator(),
        plain(Cmd::Settings, "Impostazioni\u2026", "CmdOrCtrl+,"),
        plain(Cmd::CheckUpdates, "Cerca aggiornamenti\u2026"), separator(),
        standard(Std::Services, "Servizi"), separator(),
        standard(Std::Hide, with_product("Nascondi ")), standard(Std::HideOthers, "Nascondi altre"),
        standard(Std::ShowAll, "Mostra tutte"), separator(),
        standard(Std::Quit, with_product("Esci da "))}},
      {std::nullopt,
       "Modifica",
       {standard(Std::Undo, "Annulla"), standard(Std::Redo, "Ripeti"), separator(),
        standard(Std::Cut, "Taglia"), standard(Std::Copy, "Copia"), standard(Std::Paste, "Incolla"),
        standard(Std::SelectAll, "Seleziona tutto")}},
      {std::nullopt,
       "Vista",
       {plain(Cmd::Back, "Indietro", "CmdOrCtrl+["), plain(Cmd::Forward, "Avanti", "CmdOrCtrl+]"),
        plain(Cmd::Reload, "Ricarica la pagina", "CmdOrCtrl+R"), separator(),
        plain(Cmd::ZoomIn, "Ingrandisci", "CmdOrCtrl+="),
        plain(Cmd::ZoomOut, "Riduci", "CmdOrCtrl+-"),
        plain(Cmd::ZoomReset, "Dimensioni reali", "CmdOrCtrl+0"), separator(),
        standard(Std::Fullscreen, "Schermo intero")}},
      {WINDOW_MENU_ID,
       "Finestra",
       {plain(Cmd::NewWindow, "Nuova finestra", "CmdOrCtrl+N"), separator(),
        standard(Std::Minimize, "Contrai"), standard(Std::Maximize, "Zoom"),
        standard(Std::CloseWindow, "Chiudi finestra"), separator(),
        standard(Std::BringAllToFront, "Porta tutto in primo piano")}},
      {HELP_MENU_ID,
       "Aiuto",
       {plain(Cmd::OpenInBrowser, with_product("Apri ", " nel browser")),
        plain(Cmd::ProductPage, "Pagina dell'app e novit\u00E0")}},
  };

  std::vector<Submenu> submenus;
  for (const SubmenuLayout& submenu_layout : layout) {
    // Example: the Finestra layout carries WINDOW_MENU_ID and takes the first branch, while the
    // product submenu has no id and takes the second.
    SubmenuBuilder builder =
        submenu_layout.id
            ? submenu_builder_with_id(toolkit, std::string(*submenu_layout.id), submenu_layout.label)
            : submenu_builder(toolkit, submenu_layout.label);
    Result<Submenu> submenu =
        build_entries(toolkit, std::move(builder), submenu_layout.entries, about);
    if (!submenu) return submenu.error();
    submenus.push_back(std::move(submenu).value());
  }
  // Reached only after all five submenus were built without error.
  return toolkit.menu_bar(std::move(submenus));
}

}  // namespace quadrivia
