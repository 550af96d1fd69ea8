// The scripts that a web view's documents get at their start, in the engine's content
// manager. The engine builds a view for a page's request from its opener's configuration,
// content manager included, so such a view shares its opener's UserContent.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "platform/gtk/gobject_ptr.h"

namespace quadrivia {

class UserContent {
 public:
  // Main frame only, at document start, in this order. GTK thread only, like every member.
  explicit UserContent(std::vector<std::string> scripts);

  WebKitUserContentManager* manager() const { return manager_.get(); }

  // Replaces each script equal to current; documents started from now on get the new set.
  void replace(const std::string& current, const std::string& replacement);

 private:
  void install();

  GObjectPtr<WebKitUserContentManager> manager_;
  std::vector<std::string> scripts_;
};

}  // namespace quadrivia
