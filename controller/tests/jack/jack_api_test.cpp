// Loading the JACK client library at run time.
#include "main/jack/jack_api.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(JackApi, LoadsTheLibraryAndItsMetadataKeys) {
  const app::JackApi* api = app::JackApi::get();
  ASSERT_NE(api, nullptr);
  // get() hands out one shared instance, so every call returns the same pointer.
  EXPECT_EQ(api, app::JackApi::get());
  EXPECT_EQ(std::string(api->metadata_port_group), "http://jackaudio.org/metadata/port-group");
  EXPECT_EQ(std::string(api->metadata_pretty_name), "http://jackaudio.org/metadata/pretty-name");
}

TEST(JackApi, OpeningWithoutAServerFailsQuietly) {
  const app::JackApi* api = app::JackApi::get();
  ASSERT_NE(api, nullptr);
  jack_status_t status{};
  // JackNoStartServer keeps open from launching a server, and JackServerName points it at a name
  // with no server, so it returns null with JackFailure set in status instead of throwing.
  jack_client_t* client =
      api->open("zorp-control", jack_options_t(JackNoStartServer | JackServerName), &status,
                "vorn-no-such-server");
  EXPECT_EQ(client, nullptr);
  EXPECT_TRUE(status & JackFailure);
}
