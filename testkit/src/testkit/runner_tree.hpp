// The stand-in runner's OSCQuery tree: answers reads as the runner does and changes on the OSC
// it receives, reporting back what a runner reports (values, current set, loaded preset) and
// announcing what it adds, removes or changes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "testkit/osc_message.hpp"

namespace testkit {

class RunnerTree {
 public:
  // `root` is the tree below "/" in OSCQuery form (nodes nested under "CONTENTS"); every node
  // gets its "FULL_PATH".
  explicit RunnerTree(nlohmann::json root);

  // The body of the reply to a GET of `target` (a path, optionally with "?VALUE" or
  // "?RANGE"); none when the path names no node.
  std::optional<std::string> answer(std::string_view target) const;

  // What the runner sends after a message: OSC to every client and notifications (text
  // frames) to every client.
  struct Effects {
    std::vector<OscMessage> osc;
    std::vector<nlohmann::json> notifications;
  };
  Effects apply(const OscMessage& message);

  const nlohmann::json& root() const { return root_; }
  // The node at `path` ("/" is the root); none when absent.
  nlohmann::json* find(std::string_view path);
  const nlohmann::json* find(std::string_view path) const;

 private:
  Effects normalized(nlohmann::json& param, const std::string& path, double n);
  Effects load_set(const std::string& name);
  Effects unload();
  Effects load_patcher(const std::string& name);
  Effects presets(std::string_view action, const std::vector<OscArg>& args);

  nlohmann::json root_;
};

// Fills in "FULL_PATH" of `node` (at `path`) and of everything below it.
void fill_full_paths(nlohmann::json& node, const std::string& path);

}  // namespace testkit
