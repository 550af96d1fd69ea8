// The page policy of the built-in pages, held either as one text or as a map from
// directive names to source lists, and its widening to the suite's address.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quadrivia {

struct ShellContext;

using PolicyDirectives = std::map<std::string, std::vector<std::string>>;
using PagePolicy = std::variant<std::string, PolicyDirectives>;

// The text form: a map becomes "name source source; name source ...".
std::string policy_text(const PagePolicy& policy);

// Inserts one space and suite_url right after the first "connect-src 'self'" of the text;
// without one, trims the trailing ';' and spaces and appends a connect-src directive.
std::string widen_connect_src(std::string_view policy, std::string_view suite_url);

// Rewrites the context's page policy, when it has one, as plain text widened to the raw
// text of QUADRIVIA_SUITE_URL. Done once, before the application is built.
void extend_connect_src(ShellContext& context);

}  // namespace quadrivia
