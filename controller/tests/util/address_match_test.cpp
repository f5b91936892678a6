// The runner's address and path patterns, including addresses far longer than any datagram.
#include "util/address_match.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using util::ParamAddress;

// One address with the expected results of both matchers: meta for match_param_meta and delta for
// match_param_delta, each an (index, name) pair or nullopt where that matcher must reject the
// address.
struct ParamCase {
  std::string address;
  std::optional<std::pair<std::string, std::string>> meta;  // (index, name)
  std::optional<std::pair<std::string, std::string>> delta;
};

// Copies index and name into std::string so a match compares directly with the expected pairs; no
// match gives nullopt.
std::optional<std::pair<std::string, std::string>> parts(const std::optional<ParamAddress>& match) {
  if (!match) return std::nullopt;
  return std::pair{std::string(match->index), std::string(match->name)};
}

// The cases show the name runs from after "/params/" to the final "/meta" and may itself hold
// slashes or "meta" ("a/meta/b", "x/"). The index is digits or empty. An address ending in
// "/meta/delta" is only a delta. An empty name, a newline in the name, or any change to the fixed
// segments matches neither.
TEST(AddressMatch, SplitsParameterMetaAndStepAddresses) {
  using P = std::pair<std::string, std::string>;
  const ParamCase cases[] = {
      {"/vorn/inst/0/params/x/meta", P{"0", "x"}, std::nullopt},
      {"/vorn/inst/12/params/osc/freq/meta", P{"12", "osc/freq"}, std::nullopt},
      {"/vorn/inst//params/x/meta", P{"", "x"}, std::nullopt},
      {"/vorn/inst/0/params/x/meta/delta", std::nullopt, P{"0", "x"}},
      {"/vorn/inst/0/params/meta/meta", P{"0", "meta"}, std::nullopt},
      {"/vorn/inst/0/params/a/meta/b/meta", P{"0", "a/meta/b"}, std::nullopt},
      // The name is not empty, and "/params/" lends it no slash.
      {"/vorn/inst/0/params//meta", std::nullopt, std::nullopt},
      {"/vorn/inst/0/params/meta", std::nullopt, std::nullopt},
      {"/vorn/inst/0/params/meta/delta", std::nullopt, std::nullopt},
      {"/vorn/inst/0/params/x//meta", P{"0", "x/"}, std::nullopt},
      {"/vorn/inst/0/params/x\ny/meta", std::nullopt, std::nullopt},
      {"/vorn/inst/0a/params/x/meta", std::nullopt, std::nullopt},
      {"/vorn/inst/0/param/x/meta", std::nullopt, std::nullopt},
      {"/vorn/inst/0/params/x/metax", std::nullopt, std::nullopt},
      {"vorn/inst/0/params/x/meta", std::nullopt, std::nullopt},
  };
  // Each address goes through both matchers, so every case also states which one must turn it
  // down.
  for (const ParamCase& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(parts(util::match_param_meta(c.address)), c.meta);
    EXPECT_EQ(parts(util::match_param_delta(c.address)), c.delta);
  }
}

// match_inst_alias yields what sits between "/vorn/inst/" and "/config/name_alias" when it is all
// digits or empty. A missing index segment, a letter in it, or text after "name_alias" gives no
// match.
TEST(AddressMatch, TakesTheDigitsOfAnAliasAddress) {
  struct Case {
    std::string address;
    std::optional<std::string> digits;
  };
  const Case cases[] = {
      {"/vorn/inst/3/config/name_alias", "3"},
      {"/vorn/inst//config/name_alias", ""},
      {"/vorn/inst/config/name_alias", std::nullopt},
      {"/vorn/inst/3x/config/name_alias", std::nullopt},
      {"/vorn/inst/3/config/name_aliasx", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const auto digits = util::match_inst_alias(c.address);
    // Converting to an optional std::string keeps an empty match ("") apart from no match at all.
    EXPECT_EQ(digits ? std::optional<std::string>(*digits) : std::nullopt, c.digits);
  }
}

// Only the "/vornctl/" prefix with its trailing slash counts; "/vornctl" alone does not.
TEST(AddressMatch, TellsTheControllersAddressesFromTheRunners) {
  EXPECT_TRUE(util::is_control_address("/vornctl/param/delta"));
  EXPECT_TRUE(util::is_control_address("/vornctl/"));
  EXPECT_FALSE(util::is_control_address("/vornctl"));
  EXPECT_FALSE(util::is_control_address("/vorn/jack/transport/bpm"));
}

// Every path is checked against all three predicates. Instance and view-list paths need a
// non-empty last segment and nothing after it. A patcher name may hold slashes and spaces ("a/b
// c") but not a backslash.
TEST(AddressMatch, KnowsTheAnnouncedPathsOfInstancesPatchersAndViews) {
  struct Case {
    std::string path;
    bool instance, patcher, view_list;
  };
  const Case cases[] = {
      {"/vorn/inst/3", true, false, false},
      {"/vorn/inst/", false, false, false},
      {"/vorn/inst/3/params/x", false, false, false},
      {"/vorn/patchers/abc", false, true, false},
      {"/vorn/patchers/a/b c", false, true, false},
      {"/vorn/patchers/", false, false, false},
      {"/vorn/patchers/a\\b", false, false, false},
      {"/vorn/inst/control/sets/views/list/2", false, false, true},
      {"/vorn/inst/control/sets/views/list/", false, false, false},
      {"/vorn/inst/control/sets/views/list/2/params", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(util::is_instance_path(c.path), c.instance);
    EXPECT_EQ(util::is_patcher_path(c.path), c.patcher);
    EXPECT_EQ(util::is_view_list_path(c.path), c.view_list);
  }
}

// Segments of 100000 bytes check that the matchers still return the full digits and name for very
// long input.
TEST(AddressMatch, MatchesAddressesOfAHundredThousandBytes) {
  const std::string digits(100000, '7');
  const std::string name(100000, 'n');
  EXPECT_EQ(util::match_inst_alias("/vorn/inst/" + digits + "/config/name_alias"), digits);
  EXPECT_EQ(parts(util::match_param_meta("/vorn/inst/" + digits + "/params/" + name + "/meta")),
            (std::pair{digits, name}));
  EXPECT_EQ(parts(util::match_param_delta("/vorn/inst/0/params/" + name + "/meta/delta")),
            (std::pair{std::string("0"), name}));
  // A long name without the "/meta" ending still gives no match.
  EXPECT_FALSE(util::match_param_meta("/vorn/inst/0/params/" + name));
  EXPECT_TRUE(util::is_instance_path("/vorn/inst/" + digits));
  EXPECT_TRUE(util::is_patcher_path("/vorn/patchers/" + name));
}

}  // namespace
