// Where the web engine paints page content on this computer.
//
// WebKit paints with Skia on the GPU by default. Where the GL driver is a software one
// (no usable render node, or software forced), that "GPU" is the CPU: every shader is
// first compiled with LLVM, the first paints of a fresh start take a few hundred
// milliseconds, and a page committed meanwhile waits for them. Skia's own CPU painting
// has no such cost, so there it is chosen. A GPU, or the user's own choice, is left as is.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quadrivia {

struct PaintingFacts {
  // The engine's switch as the environment already holds it (the user's choice).
  std::optional<std::string> cpu_switch;
  // LIBGL_ALWAYS_SOFTWARE as the GL library reads it.
  std::optional<std::string> always_software;
  // A DRM render node that this process may open for reading and writing.
  bool render_node_usable = false;
};

// What this process would hand to its web processes; dri_folder is /dev/dri but for tests.
PaintingFacts read_painting_facts(const std::filesystem::path& dri_folder = "/dev/dri");

// Whether to switch the engine to CPU painting.
bool paint_on_cpu(const PaintingFacts& facts);

// The engine's switch, read by every web process it starts.
inline constexpr const char* CPU_PAINTING_VARIABLE = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// Sets the switch in this process's environment, for the web processes to inherit.
// setenv races with a getenv on any other thread: call it before a thread that reads the
// environment starts. One thread exists before main, the heap scavenger that the engine's
// library starts while it loads; under a debugger it never calls getenv in a whole run.
// The threads that do (font loading, locale) start with GTK and the web context.
void choose_painting_engine();

}  // namespace quadrivia
