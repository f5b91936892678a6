// The fixture of the JACK tests: a private server, the stand-in device and the controller's
// two clients set up in this process on the shared real-time state.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "main/jack/jack_api.hpp"
#include "main/jack/jack_clients.hpp"
#include "rt/shared.hpp"
#include "testkit/jack_server.hpp"
#include "testkit/stand_in_device.hpp"

class JackWorld : public ::testing::Test {
 protected:
  using Port = testkit::DevicePort;

  // Opens "zorp-control" and runs the whole client set-up.
  void start() {
    clients = std::make_unique<app::JackClients>(api, open_control(), *shared, &running);
    clients->activate_control();
  }

  // The program retries too: opening now and then fails while other servers come and go.
  jack_client_t* open_control() {
    jack_client_t* client = nullptr;
    testkit::wait_until(
        [&] { return (client = api.open("zorp-control", JackNoStartServer)) != nullptr; },
        std::chrono::seconds(2));
    EXPECT_NE(client, nullptr);
    return client;
  }

  // The full names of the ports connected to a port, as JACK lists them.
  std::vector<std::string> connections(const std::string& port_name) {
    std::vector<std::string> names;
    jack_port_t* port = jack_port_by_name(device.client(), port_name.c_str());
    if (!port) return names;
    if (const char** list = jack_port_get_all_connections(device.client(), port)) {
      for (const char** p = list; *p; ++p) names.emplace_back(*p);
      jack_free(list);
    }
    return names;
  }

  // The connections of a port once the graph has settled on the expected ones (other clients
  // see a change a cycle or two after it was made), or as they are after two seconds.
  std::vector<std::string> settled_connections(const std::string& port_name,
                                               const std::vector<std::string>& expected) {
    std::vector<std::string> names;
    testkit::wait_until(
        [&] {
          names = connections(port_name);
          std::sort(names.begin(), names.end());
          return names == expected;
        },
        std::chrono::seconds(2));
    return names;
  }

  std::vector<midi::Midi> drain_from_device() {
    std::vector<midi::Midi> out;
    while (auto m = shared->from_device.pop()) out.push_back(*m);
    return out;
  }

  testkit::JackServer server;
  testkit::StandInDevice device{server};
  const app::JackApi& api = *app::JackApi::get();
  std::unique_ptr<rt::Shared> shared = std::make_unique<rt::Shared>();
  std::atomic<bool> running{true};
  std::unique_ptr<app::JackClients> clients;
};
