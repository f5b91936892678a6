// Reading the runner's patcher instances from the "/vorn/inst" tree.
#include "patcher/patcher_inst.hpp"

#include "util/contents_meta.hpp"
#include "util/parse_index.hpp"

namespace patcher {

namespace {

using Json = nlohmann::json;

// object[key] when object is an object holding key; else null.
const Json* member(const Json* object, std::string_view key) {
  // A null object is accepted, so lookups can chain without checks in between, as in
  // member(member(contents, "shm"), "VALUE").
  if (!object || !object->is_object()) return nullptr;
  const auto found = object->find(key);
  return found == object->end() ? nullptr : &*found;
}

// An empty object counts as absent at every step that uses this.
bool non_empty_object(const Json* value) {
  return value && value->is_object() && !value->empty();
}

// C["presets"]["CONTENTS"]["entries"]["VALUE"] when every step holds; else empty.
std::vector<std::string> read_presets(const Json& c) {
  const Json* step = &c;
  for (std::string_view key : {"presets", "CONTENTS", "entries"}) {
    step = member(step, key);
    // Each of "presets", "CONTENTS" and "entries" must be a non-empty object; any miss gives no
    // presets rather than an error.
    if (!non_empty_object(step)) return {};
  }
  const Json* entries = member(step, "VALUE");
  if (!entries || !entries->is_array()) return {};
  std::vector<std::string> presets;
  for (const Json& entry : *entries) {
    // A single non-string entry drops all presets.
    if (!entry.is_string()) return {};
    presets.push_back(entry.get<std::string>());
  }
  return presets;
}

// The entries of C["data_refs"]["CONTENTS"]; none at all when one has no string "VALUE".
std::map<std::string, Dataref> read_data_refs(const Json& c) {
  const Json* data_refs = member(&c, "data_refs");
  if (!non_empty_object(data_refs)) return {};
  const Json* entries = member(data_refs, "CONTENTS");
  if (!entries || !entries->is_object()) return {};
  std::map<std::string, Dataref> refs;
  for (const auto& [name, entry] : entries->items()) {
    const Json* value = member(&entry, "VALUE");
    // One entry without a string "VALUE" drops every data reference of the instance; an empty
    // string leaves ref.value unset.
    if (!value || !value->is_string()) return {};
    Dataref ref;
    if (!value->get_ref<const std::string&>().empty()) ref.value = value->get<std::string>();
    const Json* contents = member(&entry, "CONTENTS");
    // Metadata is read only when the entry has "CONTENTS"; otherwise meta keeps its default.
    if (contents) ref.meta = util::parse_contents_meta(*contents).value_or(Json());
    // "shm" is optional, and a non-string value is ignored.
    if (const Json* shm = member(member(contents, "shm"), "VALUE"); shm && shm->is_string()) {
      ref.shm = shm->get<std::string>();
    }
    refs.emplace(name, std::move(ref));
  }
  return refs;
}

// C["config"]["CONTENTS"]["name_alias"]["VALUE"] when a non-empty string.
std::optional<std::string> read_alias(const Json& c) {
  const Json* step = &c;
  for (std::string_view key : {"config", "CONTENTS", "name_alias"}) {
    step = member(step, key);
    if (!non_empty_object(step)) return std::nullopt;
  }
  const Json* alias = member(step, "VALUE");
  // An empty alias counts as none, so alias_or_index_name falls back to the index and name.
  if (!alias || !alias->is_string() || alias->get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  return alias->get<std::string>();
}

}  // namespace

std::optional<InstanceMap> PatcherInst::parse_all(const Json& tree) {
  const Json* entries = member(&tree, "CONTENTS");
  if (!entries || !entries->is_object()) return std::nullopt;
  InstanceMap instances;
  for (const auto& [key, entry] : entries->items()) {
    const auto index = util::parse_index(key);
    // Keys that are not instance indices, such as "control", are skipped, as are entries with
    // empty contents.
    if (!index) continue;
    const Json* c = member(&entry, "CONTENTS");
    if (!non_empty_object(c)) continue;

    PatcherInst inst;
    inst.index = static_cast<std::size_t>(*index);
    const Json* name_entry = member(c, "name");
    const Json* name = member(name_entry, "VALUE");
    // A missing or non-string name fails the whole tree, not just this instance.
    if (!non_empty_object(name_entry) || !name || !name->is_string()) return std::nullopt;
    inst.name = name->get<std::string>();

    const Json* params = member(c, "params");
    if (!params) return std::nullopt;
    // A "params" entry is required, but malformed parameters leave the instance with an empty list
    // instead of failing the tree.
    inst.params =
        param::Param::parse_all(inst.index, *params).value_or(std::vector<param::Param>{});
    inst.presets = read_presets(*c);
    inst.data_refs = read_data_refs(*c);
    inst.name_alias = read_alias(*c);
    // This must follow read_data_refs, since it filters the map that call fills.
    inst.update_visible_datarefs();
    const std::size_t key_index = inst.index;
    // If two keys give the same index, the later entry replaces the earlier one.
    instances.insert_or_assign(key_index, std::move(inst));
  }
  return instances;
}

std::string PatcherInst::alias_or_index_name() const {
  if (name_alias) return *name_alias;
  // Example: index 2 with name "synth" gives "2: synth".
  return std::to_string(index) + ": " + name;
}

void PatcherInst::update_visible_datarefs() {
  // The list is rebuilt from scratch in the map's ascending name order.
  visible_datarefs.clear();
  for (const auto& [name, ref] : data_refs) {
    if (!ref.hidden()) visible_datarefs.push_back(name);
  }
}

}  // namespace patcher
