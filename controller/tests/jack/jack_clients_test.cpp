// Set-up of the two JACK clients on a real server: ports, metadata, private routing.
#include "main/jack/jack_clients.hpp"

#include <jack/metadata.h>
#include <jack/uuid.h>

#include <algorithm>

#include "jack_world.hpp"
#include "main/startup/setup_error.hpp"

namespace {

// The value of a port property and its type; both stay empty when the port or the property is
// missing.
struct Label {
  std::string value, type;
};

// The property of a port through the test's own client; empty value when unset.
Label property(jack_client_t* client, const std::string& port_name, const char* key) {
  Label label;
  jack_port_t* port = jack_port_by_name(client, port_name.c_str());
  if (!port) return label;
  char* value = nullptr;
  char* type = nullptr;
  // jack_get_property returns 0 only when the key is set; the value and type strings it allocates
  // are released with jack_free.
  if (jack_get_property(jack_port_uuid(port), key, &value, &type) == 0) {
    label.value = value ? value : "";
    label.type = type ? type : "";
    jack_free(value);
    jack_free(type);
  }
  return label;
}

}  // namespace

using JackClientsTest = JackWorld;

TEST_F(JackClientsTest, RegistersThePortsOfBothClients) {
  start();
  struct Case {
    const char* name;
    const char* type;
    unsigned long direction;
  };
  const Case cases[] = {
      {"zorp-control:display", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput},
      {"zorp-control:midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput},
      {"zorp-control:midi_control_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput},
      {"zorp-control:midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput},
      {"zorp-control:reset_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput},
      {"zorp-volume:in1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput},
      {"zorp-volume:in2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput},
      {"zorp-volume:out1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput},
      {"zorp-volume:out2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    jack_port_t* port = jack_port_by_name(device.client(), c.name);
    ASSERT_NE(port, nullptr);
    EXPECT_STREQ(jack_port_type(port), c.type);
    EXPECT_TRUE(jack_port_flags(port) & c.direction);
  }
}

TEST_F(JackClientsTest, MakesTheFixedConnections) {
  start();
  const std::string display = device.port_name(Port::Display);
  const std::string capture = device.port_name(Port::MidiCapture);
  const std::string playback = device.port_name(Port::MidiPlayback);
  using Names = std::vector<std::string>;
  // The device's ports are in force once the activation returns, so that the first messages
  // (the device's reset and status request) reach it.
  EXPECT_EQ(connections("zorp-control:display"), Names{display});
  EXPECT_EQ(connections("zorp-control:midi_control_out"), Names{playback});
  EXPECT_EQ(connections("zorp-control:midi_in"), Names{capture});
  EXPECT_EQ(settled_connections("zorp-volume:out1", {"system:playback_1"}),
            Names{"system:playback_1"});
  EXPECT_EQ(settled_connections("zorp-volume:out2", {"system:playback_2"}),
            Names{"system:playback_2"});
  // These ports get no connection at set-up.
  EXPECT_TRUE(connections("zorp-control:midi_out").empty());
  EXPECT_TRUE(connections("zorp-control:reset_in").empty());
  EXPECT_TRUE(connections("zorp-volume:in1").empty());
}

// Every listed port must carry a text/plain group label. The pretty name's type is checked only
// when a name is expected, because an unset property leaves both the value and the type empty.
TEST_F(JackClientsTest, LabelsPortsForTheRunnersGraph) {
  start();
  constexpr const char* HIDDEN = "vorn-graph-hidden";
  constexpr const char* SRC = "vorn-graph-user-src";
  constexpr const char* SINK = "vorn-graph-user-sink";
  struct Case {
    const char* port;
    const char* group;
    const char* pretty;  // "" when none
  };
  const Case cases[] = {
      {"zorp-control:display", HIDDEN, ""},
      {"zorp-control:midi_out", SRC, "Zorp In MIDI"},
      {"zorp-control:midi_control_out", HIDDEN, ""},
      {"zorp-control:midi_in", HIDDEN, ""},
      {"zorp-control:reset_in", HIDDEN, ""},
      {"system:display", HIDDEN, ""},
      {"system:midi_capture", HIDDEN, ""},
      {"system:capture_1", SRC, "Zorp In Left"},
      {"system:capture_2", SRC, "Zorp In Right"},
      {"system:playback_1", HIDDEN, ""},
      {"system:playback_2", HIDDEN, ""},
      {"system:midi_playback", SINK, "Zorp Out MIDI"},
      {"system:midi_capture_ext", SRC, "External In MIDI"},
      {"system:midi_playback_ext", SINK, "External Out MIDI"},
      {"zorp-volume:in1", SINK, "Zorp Out Left"},
      {"zorp-volume:in2", SINK, "Zorp Out Right"},
      {"zorp-volume:out1", HIDDEN, ""},
      {"zorp-volume:out2", HIDDEN, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    const Label group = property(device.client(), c.port, JACK_METADATA_PORT_GROUP);
    EXPECT_EQ(group.value, c.group);
    EXPECT_EQ(group.type, "text/plain");
    const Label pretty = property(device.client(), c.port, JACK_METADATA_PRETTY_NAME);
    EXPECT_EQ(pretty.value, c.pretty);
    // A non-empty expected string means a pretty name must be set.
    if (*c.pretty) {
      EXPECT_EQ(pretty.type, "text/plain");
    }
  }
}

// Foreign connections made before start() are removed by the set-up, except the one on
// midi_capture_ext.
TEST_F(JackClientsTest, SweepsForeignConnectionsOfPrivatePortsAtStart) {
  // Another client feeds the display and listens to the device's knobs before the start.
  jack_client_t* other = server.open_client("intruder");
  jack_port_t* out = jack_port_register(other, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  jack_port_t* in = jack_port_register(other, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  ASSERT_TRUE(out && in);
  ASSERT_EQ(jack_activate(other), 0);
  ASSERT_EQ(jack_connect(other, "intruder:out", "system:display"), 0);
  ASSERT_EQ(jack_connect(other, "system:midi_capture", "intruder:in"), 0);
  ASSERT_EQ(jack_connect(other, "system:midi_capture_ext", "intruder:in"), 0);

  start();

  // The intruder's output loses its link to the display, so its list settles empty.
  EXPECT_EQ(settled_connections("intruder:out", {}), std::vector<std::string>{});
  // The external MIDI input is not private.
  const std::vector<std::string> external_only = {device.port_name(Port::MidiCaptureExt)};
  EXPECT_EQ(settled_connections("intruder:in", external_only), external_only);
  jack_client_close(other);
}

// After start(), foreign connections are not undone directly. Each one touching a private port is
// queued as a source/destination pair on shared->disconnect_requests, and the link from midi_out
// is not reported.
TEST_F(JackClientsTest, ReportsForeignConnectionsMadeLater) {
  start();
  jack_client_t* other = server.open_client("intruder");
  jack_port_register(other, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  jack_port_register(other, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  ASSERT_EQ(jack_activate(other), 0);
  ASSERT_EQ(jack_connect(other, "intruder:out", "system:display"), 0);
  ASSERT_EQ(jack_connect(other, "zorp-control:display", "intruder:in"), 0);
  ASSERT_EQ(jack_connect(other, "zorp-control:midi_out", "intruder:in"), 0);  // allowed

  std::vector<std::pair<std::string, std::string>> requests;
  testkit::wait_until([&] {
    // The queue is drained on each poll until both requests have arrived, and their order must
    // match the order in which the connections were made.
    while (auto r = shared->disconnect_requests.pop()) {
      requests.emplace_back(r->source_name(), r->destination_name());
    }
    return requests.size() >= 2;
  });
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"intruder:out", device.port_name(Port::Display)}, {"zorp-control:display", "intruder:in"}};
  EXPECT_EQ(requests, expected);
  // Disconnections are not reported.
  jack_disconnect(other, "intruder:out", "system:display");
  // The wait gives a report time to appear before the queue is checked for emptiness.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(shared->disconnect_requests.empty());
  jack_client_close(other);
}

// graphreset_2 is registered first and must not match. Only the exact "graphreset" port gives
// exactly one connect request, and unregistering it adds none.
TEST_F(JackClientsTest, AsksToConnectTheRunnersGraphResetOnceRegistered) {
  start();
  jack_client_t* runner = server.open_client("vorn-control");
  ASSERT_EQ(jack_activate(runner), 0);
  jack_port_register(runner, "graphreset_2", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  jack_port_t* reset =
      jack_port_register(runner, "graphreset", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  ASSERT_NE(reset, nullptr);
  ASSERT_TRUE(testkit::wait_until([&] { return !shared->connect_requests.empty(); }));
  // The pause makes sure no second request follows the first.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(shared->connect_requests.size(), 1u);
  const rt::PortPair pair = *shared->connect_requests.pop();
  EXPECT_EQ(pair.source_name(), "vorn-control:graphreset");
  EXPECT_EQ(pair.destination_name(), "zorp-control:reset_in");
  jack_port_unregister(runner, reset);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(shared->connect_requests.empty());
  jack_client_close(runner);
}

// Nothing here serves connect_requests, so when the runner's port already exists, the link to
// reset_in comes from the set-up itself.
TEST_F(JackClientsTest, ConnectsTheGraphResetWhenTheRunnerIsAlreadyThere) {
  jack_client_t* runner = server.open_client("vorn-control");
  jack_port_register(runner, "graphreset", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  ASSERT_EQ(jack_activate(runner), 0);
  start();
  const std::vector<std::string> reset = {"vorn-control:graphreset"};
  EXPECT_EQ(settled_connections("zorp-control:reset_in", reset), reset);
  jack_client_close(runner);
}

TEST_F(JackClientsTest, ServerLossClearsRunning) {
  start();
  server.crash();
  // Losing the server clears running and sets server_lost.
  EXPECT_TRUE(testkit::wait_until([&] { return !running.load(); }));
  EXPECT_TRUE(shared->server_lost.load());
  clients.reset();  // closing clients of a lost server returns
}

class MissingDevicePort : public ::testing::TestWithParam<testkit::DevicePort> {};

TEST_P(MissingDevicePort, EndsSetUpNamingThePort) {
  testkit::JackServer server;
  std::vector<testkit::DevicePort> ports;
  for (auto p : testkit::ALL_DEVICE_PORTS) {
    if (p != GetParam()) ports.push_back(p);
  }
  testkit::StandInDevice device(server, ports);
  const app::JackApi& api = *app::JackApi::get();
  auto shared = std::make_unique<rt::Shared>();
  jack_client_t* control = nullptr;
  // Opening is retried for up to two seconds, as the fixture does.
  testkit::wait_until(
      [&] { return (control = api.open("zorp-control", JackNoStartServer)) != nullptr; },
      std::chrono::seconds(2));
  ASSERT_NE(control, nullptr);
  try {
    // The constructor must throw SetupError with the alias of the missing port; no running flag is
    // passed.
    app::JackClients clients(api, control, *shared, nullptr);
    FAIL() << "set-up went on";
  } catch (const app::SetupError& e) {
    EXPECT_EQ(e.what(), "error getting " + std::string(testkit::device_alias(GetParam())));
  }
  // "zorp-volume" was never opened.
  EXPECT_EQ(jack_port_by_name(device.client(), "zorp-volume:in1"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(JackClients, MissingDevicePort,
                         ::testing::ValuesIn(testkit::ALL_DEVICE_PORTS));
