// The steps of shell_main. Each fatal step stops the program itself, with its own report,
// so shell_main reads as the sequence and each step can be exercised alone.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app.h"
#include "platform/url.h"
#include "startup/local_pages.h"
#include "startup/shell_context.h"

namespace quadrivia {

inline constexpr std::size_t CONTEXT_STACK_SIZE = 8 * 1024 * 1024;
// Linux keeps the first 15 bytes of it.
inline constexpr std::string_view CONTEXT_THREAD_NAME = "sto creando il contesto generato";

// base_url from the setting's text; a text that does not parse stops the program.
Url parse_base_url(std::string_view setting_text);

// Builds the context on context_thread and waits for it; a refused thread stops the program.
ShellContext make_context_on_thread(LocalPages local_pages);

// What the framework is built from; suite_host is the host the start page will ask first.
AppConfig app_config_from(ShellContext context, std::optional<std::string> suite_host = {});

// Builds the application; a failed build stops the program.
App build_shell_app(ShellContext context, AppHooks hooks,
                    std::optional<std::string> suite_host = {});

}  // namespace quadrivia
