// A value builder on the SAX interface of nlohmann's parser (which keeps its own stack on the
// heap): it counts the open arrays and objects and stops the parse past the depth limit.
#include "util/outside_json.hpp"

#include <iostream>
#include <string>
#include <vector>

namespace util {

namespace {

using Json = nlohmann::json;

// Builds the same value the DOM parser would, through SAX callbacks; any callback that returns
// false stops the parse, and sax_parse then returns false.
class BoundedBuilder : public nlohmann::json_sax<Json> {
 public:
  BoundedBuilder(std::size_t max_depth, RepeatedKeys keys) : max_depth_(max_depth), keys_(keys) {}

  bool null() override { return add(nullptr); }
  bool boolean(bool value) override { return add(value); }
  bool number_integer(number_integer_t value) override { return add(value); }
  bool number_unsigned(number_unsigned_t value) override { return add(value); }
  bool number_float(number_float_t value, const string_t&) override { return add(value); }
  bool string(string_t& value) override { return add(std::move(value)); }
  // Binary values are refused, so they end the parse.
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(string_t& name) override {
    // With Refused, a key already present in the open object ends the parse; otherwise the later
    // value overwrites the earlier one in place().
    if (keys_ == RepeatedKeys::Refused && stack_.back()->contains(name)) return false;
    key_ = std::move(name);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  bool too_deep() const { return too_deep_; }
  Json root;

 private:
  bool add(Json value) {
    place(std::move(value));
    return true;
  }
  // Stores the value where the parser stands and returns it.
  Json& place(Json value) {
    // With no container open, the value is the whole document.
    if (stack_.empty()) return root = std::move(value);
    Json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      // Returns the element just stored so that open() can keep its address; the pointer stays
      // valid because only the innermost open container grows, and an earlier sibling is closed
      // before the next one is added.
      return parent.back();
    }
    // key_ holds the name from the key() call that comes just before each object member.
    return parent[key_] = std::move(value);
  }
  bool open(Json container) {
    // The limit counts open containers: with max_depth 2, "[[1]]" parses, but the third "[" of
    // "[[[1]]]" finds two open and stops the parse.
    if (stack_.size() == max_depth_) {
      too_deep_ = true;
      return false;
    }
    stack_.push_back(&place(std::move(container)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  std::size_t max_depth_;
  RepeatedKeys keys_;
  bool too_deep_ = false;
  std::vector<Json*> stack_;  // open containers; each points into its parent
  std::string key_;
};

}  // namespace

std::optional<nlohmann::json> read_outside_json(std::string_view text, const JsonLimits& limits,
                                                std::string_view what, RepeatedKeys keys) {
  // The byte limit is checked before any parsing.
  if (text.size() > limits.max_bytes) {
    std::cerr << "refused JSON " << what << ": " << text.size() << " bytes, more than "
              << limits.max_bytes << std::endl;
    return std::nullopt;
  }
  BoundedBuilder builder(limits.max_depth, keys);
  // Strict parsing also refuses text that continues after the first complete value.
  if (Json::sax_parse(text, &builder, Json::input_format_t::json, /*strict=*/true)) {
    return std::move(builder.root);
  }
  // Only the depth failure is logged here; a syntax error, a binary value or a refused repeated
  // key returns none without a message.
  if (builder.too_deep()) {
    std::cerr << "refused JSON " << what << ": nested deeper than " << limits.max_depth << " levels"
              << std::endl;
  }
  return std::nullopt;
}

}  // namespace util
