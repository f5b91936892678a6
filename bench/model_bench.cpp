// Cost of reading the runner's instance tree (16 instances, 1,000 parameters) and of
// rebuilding the controller's lists from it, both done under the controller lock during an
// instance reload. Goal: well below one 23 ms display frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "controller/instance_reload.hpp"
#include "controller/state_controller.hpp"
#include "oscquery/reads.hpp"
#include "temp_dir.hpp"

namespace {

using nlohmann::json;

constexpr int INSTANCES = 16;
constexpr int PARAMETERS = 1000;

// A "/vorn/inst" reply: numbers, enumerations and groups, as the runner serves them.
std::string instance_tree() {
  json contents = json::object();
  for (int i = 0; i < INSTANCES; ++i) {
    const std::string base = "/vorn/inst/" + std::to_string(i) + "/params";
    json params = json::object();
    const int count = PARAMETERS / INSTANCES + (i < PARAMETERS % INSTANCES ? 1 : 0);
    for (int k = 0; k < count; ++k) {
      const std::string name = (k % 4 == 0 ? "group/p" : "p") + std::to_string(k);
      json entry = {
          {"FULL_PATH", base + "/" + name},
          {"CONTENTS",
           {{"normalized", {{"FULL_PATH", base + "/" + name + "/normalized"}, {"VALUE", 0.25}}},
            {"index", {{"VALUE", k}}},
            {"meta", {{"VALUE", k % 10 == 0 ? R"({"hidden":true})" : R"({"delta":0.02})"}}}}}};
      if (k % 3 == 0) {
        entry["TYPE"] = "s";
        entry["VALUE"] = "b";
        entry["RANGE"] = json::array({{{"VALS", {"a", "b", "c"}}}});
      } else {
        entry["TYPE"] = "f";
        entry["VALUE"] = 0.5 * k;
        entry["RANGE"] = json::array({{{"MIN", 0.0}, {"MAX", 100.0}}});
      }
      if (k % 4 == 0) {
        params["group"]["FULL_PATH"] = base + "/group";
        params["group"]["CONTENTS"]["p" + std::to_string(k)] = std::move(entry);
      } else {
        params[name] = std::move(entry);
      }
    }
    contents[std::to_string(i)] = {
        {"FULL_PATH", "/vorn/inst/" + std::to_string(i)},
        {"CONTENTS",
         {{"name", {{"VALUE", "patch" + std::to_string(i)}}},
          {"params", {{"FULL_PATH", base}, {"CONTENTS", std::move(params)}}},
          {"data_refs",
           {{"CONTENTS", {{"table", {{"VALUE", "file.wav"}, {"CONTENTS", json::object()}}}}}}}}}};
  }
  contents["control"] = {{"CONTENTS", json::object()}};
  return json{{"FULL_PATH", "/vorn/inst"}, {"CONTENTS", std::move(contents)}}.dump();
}

void BM_ParseInstances(benchmark::State& bench) {
  const oscquery::Reply body = instance_tree();
  std::size_t params = 0;
  for (auto _ : bench) {
    auto instances = oscquery::instances_from_reply(body);
    params = 0;
    for (const auto& [index, inst] : *instances) params += inst.params.size();
    benchmark::DoNotOptimize(instances);
  }
  bench.counters["params"] = static_cast<double>(params);
}
BENCHMARK(BM_ParseInstances)->Unit(benchmark::kMillisecond);

// The JSON library's share: the body parsed into a value, nothing read from it.
void BM_JsonValueOnly(benchmark::State& bench) {
  const std::string body = instance_tree();
  for (auto _ : bench) {
    auto value = json::parse(body);
    benchmark::DoNotOptimize(value);
  }
  bench.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_JsonValueOnly)->Unit(benchmark::kMillisecond);

// Parse, then the instance reload's rebuild (instance and parameter lists, menus, address
// tables) and the views' lists.
void BM_ParseAndRebuild(benchmark::State& bench) {
  const oscquery::Reply body = instance_tree();
  testkit::TempDir dir;
  auto shared = std::make_unique<rt::Shared>();
  controller::StateController state(*shared, std::nullopt, dir.file("control.json"), true);
  for (auto _ : bench) {
    controller::rebuild_instances(state, *oscquery::instances_from_reply(body));
    state.update_common([&](controller::CommonContext& context) { state.update_views(context); });
    while (shared->to_device.pop()) {
    }
    while (state.machines().cmd_rx.try_recv()) {
    }
    benchmark::DoNotOptimize(state.views().view_params);
  }
}
BENCHMARK(BM_ParseAndRebuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
