#include "startup/page_policy.h"

#include "build_settings.h"
#include "startup/shell_context.h"

namespace quadrivia {

namespace {

constexpr std::string_view CONNECT_SELF = "connect-src 'self'";

}  // namespace

std::string policy_text(const PagePolicy& policy) {
  if (const auto* text = std::get_if<std::string>(&policy)) return *text;
  std::string text;
  for (const auto& [name, sources] : std::get<PolicyDirectives>(policy)) {
    if (!text.empty()) text += "; ";
    text += name;
    for (const std::string& source : sources) text += " " + source;
  }
  return text;
}

std::string widen_connect_src(std::string_view policy, std::string_view suite_url) {
  // A plain, case-sensitive text search: a match inside a longer word counts too.
  const std::size_t found = policy.find(CONNECT_SELF);
  if (found != std::string_view::npos) {
    const std::size_t after = found + CONNECT_SELF.size();
    std::string widened(policy.substr(0, after));
    widened += ' ';
    widened += suite_url;
    widened += policy.substr(after);
    return widened;
  }
  // Only ';' and plain spaces are trimmed; a tab or a line feed ends the trimming.
  std::string_view trimmed = policy;
  while (!trimmed.empty() && (trimmed.back() == ';' || trimmed.back() == ' ')) {
    trimmed.remove_suffix(1);
  }
  std::string widened(trimmed);
  widened += "; ";
  widened += CONNECT_SELF;
  widened += ' ';
  widened += suite_url;
  return widened;
}

void extend_connect_src(ShellContext& context) {
  if (!context.config.page_policy) return;
  context.config.page_policy =
      PagePolicy(widen_connect_src(policy_text(*context.config.page_policy), QUADRIVIA_SUITE_URL));
}

}  // namespace quadrivia
