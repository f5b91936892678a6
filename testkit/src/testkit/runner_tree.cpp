// Reads and changes of the stand-in runner's tree.
#include "testkit/runner_tree.hpp"

#include <algorithm>
#include <cmath>

namespace testkit {

namespace {

constexpr std::string_view INST = "/vorn/inst";
constexpr std::string_view CURRENT_NAME = "/vorn/inst/control/sets/current/name";
constexpr std::string_view SET_LOAD = "/vorn/inst/control/sets/load";
constexpr std::string_view PRESETS = "/vorn/inst/control/sets/presets/";
constexpr std::string_view PRESET_LIST = "/vorn/inst/control/sets/presets/load";
constexpr std::string_view NORMALIZED = "/normalized";

// The node's value as the runner sends it: its OSC type follows "TYPE".
OscArg value_arg(const nlohmann::json& node) {
  // A missing VALUE yields JSON null, which falls through to Nil below.
  const nlohmann::json& value = node.value("VALUE", nlohmann::json());
  const std::string type = node.value("TYPE", "");
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) {
    // Type i truncates toward zero, e.g. 2.7 becomes 2; any type other than i or d, including a
    // missing one, gives a float.
    if (type == "i") return int32_t(value.get<double>());
    if (type == "d") return value.get<double>();
    return float(value.get<double>());
  }
  return Nil{};
}

std::vector<std::string> strings_of(const nlohmann::json& range_node) {
  std::vector<std::string> out;
  if (range_node.contains("RANGE") && range_node["RANGE"].is_array() &&
      !range_node["RANGE"].empty()) {
    // Only the first RANGE entry's VALS is read, and non-string values in it are skipped; no RANGE
    // gives an empty list.
    for (const auto& v : range_node["RANGE"][0].value("VALS", nlohmann::json::array())) {
      if (v.is_string()) out.push_back(v.get<std::string>());
    }
  }
  return out;
}

}  // namespace

void fill_full_paths(nlohmann::json& node, const std::string& path) {
  if (!node.is_object()) return;
  node["FULL_PATH"] = path;
  if (!node.contains("CONTENTS") || !node["CONTENTS"].is_object()) return;
  for (auto& [key, child] : node["CONTENTS"].items()) {
    // The root passes "/" and its child "a" gets "/a" rather than "//a"; a grandchild "b" then
    // gets "/a/b". Non-object nodes get no FULL_PATH.
    fill_full_paths(child, (path == "/" ? "" : path) + "/" + key);
  }
}

RunnerTree::RunnerTree(nlohmann::json root) : root_(std::move(root)) {
  fill_full_paths(root_, "/");
}

const nlohmann::json* RunnerTree::find(std::string_view path) const {
  const nlohmann::json* node = &root_;
  // Index 0 is taken as the leading slash; for "/" the loop never runs and the root is returned.
  // Each segment is looked up under its parent's CONTENTS, e.g. "/vorn/inst" goes root, vorn,
  // inst.
  std::size_t start = 1;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string key(path.substr(start, end - start));
    if (!node->contains("CONTENTS") || !(*node)["CONTENTS"].contains(key)) return nullptr;
    node = &(*node)["CONTENTS"][key];
    start = end + 1;
  }
  return node;
}

nlohmann::json* RunnerTree::find(std::string_view path) {
  return const_cast<nlohmann::json*>(std::as_const(*this).find(path));
}

std::optional<std::string> RunnerTree::answer(std::string_view target) const {
  const std::size_t question = target.find('?');
  const std::string_view path = target.substr(0, question);
  // "/vorn?TYPE" answers {"TYPE": ...} for that node, or {} when it lacks the attribute; without
  // "?" the whole node is dumped, and an empty path before "?" means the root.
  const nlohmann::json* node = find(path.empty() ? "/" : path);
  if (!node) return std::nullopt;
  if (question == std::string_view::npos) return node->dump();
  const std::string attribute(target.substr(question + 1));
  nlohmann::json reply = nlohmann::json::object();
  if (node->contains(attribute)) reply[attribute] = (*node)[attribute];
  return reply.dump();
}

RunnerTree::Effects RunnerTree::apply(const OscMessage& message) {
  const std::string& address = message.address;
  const auto& args = message.args;

  // Checked before the plain-value case, so ".../gain/normalized" with a number rescales its
  // parent instead of setting the child's VALUE; a parameter without RANGE gives no effects.
  if (address.ends_with(NORMALIZED) && args.size() == 1 && as_number(args[0])) {
    const std::string path = address.substr(0, address.size() - NORMALIZED.size());
    nlohmann::json* param = find(path);
    if (param && param->contains("RANGE")) return normalized(*param, path, *as_number(args[0]));
    return {};
  }
  if (address == SET_LOAD && args.size() == 1 && std::holds_alternative<std::string>(args[0])) {
    return load_set(std::get<std::string>(args[0]));
  }
  // Loads again the set named by the load node's own VALUE.
  if (address == std::string(SET_LOAD) + "/initial" && args.empty()) {
    return load_set((*find(SET_LOAD)).value("VALUE", ""));
  }
  if (address == "/vorn/inst/control/unload") return unload();
  if (address == "/vorn/inst/control/load" && args.size() == 2 &&
      std::holds_alternative<std::string>(args[1])) {
    return load_patcher(std::get<std::string>(args[1]));
  }
  // Any address under the presets prefix is handled there, even one that would otherwise match a
  // node.
  if (address.starts_with(PRESETS))
    return presets(std::string_view(address).substr(PRESETS.size()), args);

  nlohmann::json* node = find(address);
  if (!node || !node->contains("VALUE")) return {};
  // No arguments is a query: the reply carries the stored value, typed by the node's TYPE.
  if (args.empty()) return {{{address, {value_arg(*node)}}}, {}};  // a query: report the value
  if (args.size() == 1) {
    (*node)["VALUE"] = to_json(args[0]);
    // A bool also updates TYPE, so later answers report T or F; other types keep their TYPE, and
    // the argument is echoed back as received.
    if (auto* flag = std::get_if<bool>(&args[0])) (*node)["TYPE"] = *flag ? "T" : "F";
    return {{{address, {args[0]}}}, {}};
  }
  return {};
}

RunnerTree::Effects RunnerTree::normalized(nlohmann::json& param, const std::string& path,
                                           double n) {
  n = std::clamp(n, 0.0, 1.0);
  const nlohmann::json& range = param["RANGE"][0];
  OscArg value;
  if (range.contains("VALS")) {
    const auto vals = strings_of(param);
    if (vals.empty()) return {};
    // n is first clamped, e.g. 1.4 acts as 1.0; then the nearest entry is picked: with three
    // values n = 0.5 gives lround(1.0) = 1, with four lround(1.5) = 2, since lround rounds halves
    // away from zero.
    const auto i = std::size_t(std::lround(n * double(vals.size() - 1)));
    param["VALUE"] = vals[i];
    value = vals[i];
  } else {
    const double min = range.value("MIN", 0.0), max = range.value("MAX", 1.0);
    // Linear scaling, e.g. MIN 20, MAX 100 and n 0.25 give 40; the value is reported as a double
    // whatever TYPE says.
    param["VALUE"] = min + n * (max - min);
    value = param["VALUE"].get<double>();
  }
  // The normalized child is created if absent; the reply carries both the value and the clamped n.
  param["CONTENTS"]["normalized"]["VALUE"] = n;
  return {{{path, {value}}, {path + std::string(NORMALIZED), {n}}}, {}};
}

RunnerTree::Effects RunnerTree::load_set(const std::string& name) {
  const auto sets = strings_of(*find(SET_LOAD));
  // A name not in the load node's list changes nothing and sends nothing.
  if (std::find(sets.begin(), sets.end(), name) == sets.end()) return {};
  (*find(CURRENT_NAME))["VALUE"] = name;
  return {{{std::string(CURRENT_NAME), {name}}}, {}};
}

RunnerTree::Effects RunnerTree::unload() {
  Effects effects;
  auto& instances = (*find(INST))["CONTENTS"];
  // erase returns the next element, so the loop advances by hand only when it skips "control";
  // each removed instance yields one PATH_REMOVED notification.
  for (auto it = instances.begin(); it != instances.end();) {
    if (it.key() == "control") {
      ++it;
      continue;
    }
    effects.notifications.push_back(
        {{"COMMAND", "PATH_REMOVED"}, {"DATA", std::string(INST) + "/" + it.key()}});
    it = instances.erase(it);
  }
  (*find(CURRENT_NAME))["VALUE"] = nullptr;
  effects.osc.push_back({std::string(CURRENT_NAME), {Nil{}}});
  return effects;
}

RunnerTree::Effects RunnerTree::load_patcher(const std::string& name) {
  if (!find("/vorn/patchers/" + name)) return {};
  auto& instances = (*find(INST))["CONTENTS"];
  // The loop below takes the lowest free number, e.g. instances "0" and "2" give "1".
  std::size_t index = 0;
  while (instances.contains(std::to_string(index))) ++index;
  nlohmann::json instance;
  // A patcher loaded again gets the parameters of a running instance of it; a new one gets
  // one gain parameter.
  for (const auto& [key, existing] : instances.items()) {
    // Copies a running instance of the same name with its current values; with several, the last
    // in key order wins.
    if (key != "control" && existing["CONTENTS"]["name"]["VALUE"] == name) instance = existing;
  }
  if (instance.is_null()) {
    instance = {{"CONTENTS",
                 {{"name", {{"TYPE", "s"}, {"VALUE", name}}},
                  {"params",
                   {{"CONTENTS",
                     {{"gain",
                       {{"TYPE", "f"},
                        {"VALUE", 0.5},
                        {"RANGE", {{{"MIN", 0.0}, {"MAX", 1.0}}}},
                        {"CONTENTS",
                         {{"normalized", {{"TYPE", "d"}, {"VALUE", 0.5}}},
                          {"index", {{"TYPE", "i"}, {"VALUE", 0}}}}}}}}}}}}}};
  }
  const std::string path = std::string(INST) + "/" + std::to_string(index);
  // The copy's FULL_PATH values still name the old instance until they are rewritten here.
  fill_full_paths(instance, path);
  instances[std::to_string(index)] = instance;
  return {{}, {{{"COMMAND", "PATH_ADDED"}, {"DATA", path}}}};
}

RunnerTree::Effects RunnerTree::presets(std::string_view action, const std::vector<OscArg>& args) {
  nlohmann::json& list = *find(PRESET_LIST);
  auto names = strings_of(list);
  // text(i) is argument i when it is a string, none when missing or of another type.
  auto text = [&](std::size_t i) -> std::optional<std::string> {
    if (i < args.size()) {
      if (auto* s = std::get_if<std::string>(&args[i])) return *s;
    }
    return std::nullopt;
  };
  auto erase = [&](const std::string& name) { std::erase(names, name); };
  // load only records the chosen name; the list stays as is.
  if (action == "load" && text(0)) {
    (*find("/vorn/inst/control/sets/presets/loaded"))["VALUE"] = *text(0);
    return {{{"/vorn/inst/control/sets/presets/loaded", {*text(0)}}}, {}};
  }
  if (action == "save" && text(0)) {
    // Saving an existing name leaves the list unchanged but still sends the notification below.
    if (std::find(names.begin(), names.end(), *text(0)) == names.end()) names.push_back(*text(0));
  } else if (action == "destroy" && text(0)) {
    erase(*text(0));
  } else if (action == "rename" && text(0) && text(1)) {
    if (std::find(names.begin(), names.end(), *text(0)) == names.end()) return {};
    // The target is removed first so the rename leaves no duplicate: with [a, b], renaming a to b
    // gives [a], then [b]. A missing source changes nothing.
    erase(*text(1));
    std::replace(names.begin(), names.end(), *text(0), *text(1));
  } else {
    return {};
  }
  // RANGE is replaced by one entry holding only VALS, so any other keys of the old entry are
  // dropped.
  list["RANGE"] = {{{"VALS", names}}};
  return {{},
          {{{"COMMAND", "ATTRIBUTES_CHANGED"},
            {"DATA", {{"FULL_PATH", PRESET_LIST}, {"RANGE", list["RANGE"]}}}}}};
}

}  // namespace testkit
