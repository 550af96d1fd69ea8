/*
 * Decides whether the web engine should paint on the CPU, and sets the engine's environment switch
 * when it should. read_painting_facts gathers three facts: the user's own switch,
 * LIBGL_ALWAYS_SOFTWARE, and whether any renderD node in the folder can be opened for reading and
 * writing. paint_on_cpu weighs them, and choose_painting_engine sets the switch without
 * overwriting an existing value.
 */
#include "platform/painting.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace quadrivia {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// The GL library's reading of a yes/no variable: these words, in any letter case.
bool reads_as_yes(const std::string& value) {
  std::string lower = value;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  constexpr std::array<std::string_view, 4> YES = {"1", "true", "y", "yes"};
  return std::find(YES.begin(), YES.end(), lower) != YES.end();
}

}  // namespace

PaintingFacts read_painting_facts(const std::filesystem::path& dri_folder) {
  PaintingFacts facts;
  facts.cpu_switch = variable(CPU_PAINTING_VARIABLE);
  facts.always_software = variable("LIBGL_ALWAYS_SOFTWARE");
  std::error_code error;
  // A folder that cannot be opened, or fails midway, ends the scan with render_node_usable still
  // false, so the verdict then falls to CPU painting.
  for (std::filesystem::directory_iterator it(dri_folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with("renderD") && ::access(it->path().c_str(), R_OK | W_OK) == 0) {
      facts.render_node_usable = true;
      break;
    }
  }
  return facts;
}

bool paint_on_cpu(const PaintingFacts& facts) {
  // Any value of the user's switch, even "0" or an empty one, counts as the user's choice and is
  // left untouched.
  if (facts.cpu_switch) return false;
  if (facts.always_software && reads_as_yes(*facts.always_software)) return true;
  // No forcing and no usable node, for example no /dev/dri at all, means the driver would be a
  // software one.
  return !facts.render_node_usable;
}

void choose_painting_engine() {
  if (paint_on_cpu(read_painting_facts())) ::setenv(CPU_PAINTING_VARIABLE, "1", 0);
}

}  // namespace quadrivia
