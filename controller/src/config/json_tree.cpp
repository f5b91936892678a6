// The strict JSON tree, built from the SAX events of nlohmann's parser.
#include "config/json_tree.hpp"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>

namespace config {
namespace {

// Walks the text for the parser and publishes how many bytes it has consumed.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator() = default;
  CountingIterator(const char* begin, const char* at, std::size_t* consumed)
      : begin_(begin), at_(at), consumed_(consumed) {}

  reference operator*() const { return *at_; }
  // The counter is updated after each step, so when a SAX event fires, consumed holds the bytes
  // read so far. The end iterator is built with a null counter, so stepping it publishes nothing.
  CountingIterator& operator++() {
    ++at_;
    if (consumed_) *consumed_ = static_cast<std::size_t>(at_ - begin_);
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  // Only the position is compared, so the counting start iterator can compare equal to the
  // non-counting end iterator.
  friend bool operator==(const CountingIterator& a, const CountingIterator& b) {
    return a.at_ == b.at_;
  }

 private:
  const char* begin_ = nullptr;
  const char* at_ = nullptr;
  std::size_t* consumed_ = nullptr;
};

// Each SAX callback returns true to continue. A false return stops nlohmann's parse, and result()
// then reports error_ if one was recorded.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  // consumed refers to the same counter that the start CountingIterator writes, so offsets are
  // read live during parsing.
  explicit TreeBuilder(std::string_view text, const std::size_t& consumed)
      : text_(text), consumed_(consumed) {}

  bool null() override { return add(JsonValue{}); }
  bool boolean(bool value) override {
    JsonValue v;
    v.kind = JsonValue::Kind::Bool;
    v.boolean = value;
    return add(std::move(v));
  }
  // Non-negative values reported here are stored as Unsigned, like those from number_unsigned. A
  // reader therefore sees one kind for every whole number from zero up.
  bool number_integer(number_integer_t value) override {
    JsonValue v;
    if (value < 0) {
      v.kind = JsonValue::Kind::Negative;
      v.negative = value;
    } else {
      v.kind = JsonValue::Kind::Unsigned;
      v.unsigned_value = static_cast<uint64_t>(value);
    }
    return add(std::move(v));
  }
  bool number_unsigned(number_unsigned_t value) override {
    JsonValue v;
    v.kind = JsonValue::Kind::Unsigned;
    v.unsigned_value = value;
    return add(std::move(v));
  }
  // The text as written is kept instead of the double, so error texts repeat it exactly, for
  // example "floating point `1.50`".
  bool number_float(number_float_t, const string_t& written) override {
    JsonValue v;
    v.kind = JsonValue::Kind::Float;
    v.text = written;
    return add(std::move(v));
  }
  bool string(string_t& value) override {
    JsonValue v;
    v.kind = JsonValue::Kind::String;
    v.text = std::move(value);
    return add(std::move(v));
  }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override { return open(JsonValue::Kind::Object); }
  // The name waits here until the next add or open moves it into the parent object's member list.
  bool key(string_t& name) override {
    key_ = std::move(name);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(JsonValue::Kind::Array); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    // Keep the parser's own description, without its "[json.exception...] ... column N: "
    // prefix; the position is added in our own form.
    std::string what = ex.what();
    // The search for ": " starts after "column ", so colons earlier in the prefix are not taken.
    // If either piece is missing, the whole text is kept.
    if (auto column = what.find("column "); column != std::string::npos) {
      if (auto colon = what.find(": ", column); colon != std::string::npos) {
        what.erase(0, colon + 2);
      }
    }
    error_ = error_at(text_, position, what);
    return false;
  }

  // A recorded error wins over whatever part of the tree was built before parsing stopped.
  std::variant<JsonValue, JsonError> result() {
    if (error_) return *error_;
    return std::move(root_);
  }

 private:
  // The offset is the byte count when the event fired, which is just after the value's last
  // character or after an opening bracket.
  bool add(JsonValue v) {
    v.offset = consumed_;
    if (stack_.empty()) {
      root_ = std::move(v);
      return true;
    }
    JsonValue& parent = *stack_.back();
    if (parent.kind == JsonValue::Kind::Array) {
      parent.items.push_back(std::move(v));
    } else {
      parent.members.emplace_back(std::move(key_), std::move(v));
    }
    return true;
  }

  bool open(JsonValue::Kind kind) {
    // The check comes before anything is added. 128 nested arrays or objects are accepted, and
    // opening a 129th is refused with beyond_limits set.
    if (stack_.size() == MAX_JSON_DEPTH) {
      error_ = error_at(text_, consumed_, "recursion limit exceeded");
      error_->beyond_limits = true;
      return false;
    }
    JsonValue v;
    v.kind = kind;
    add(std::move(v));
    // The new container's address is taken from root_, or from the back of its parent's items or
    // members. These addresses stay valid because a parent's vector gains no element while one of
    // its children is open above it on the stack.
    JsonValue* added = &root_;
    if (!stack_.empty()) {
      JsonValue& parent = *stack_.back();
      added = parent.kind == JsonValue::Kind::Array ? &parent.items.back()
                                                    : &parent.members.back().second;
    }
    stack_.push_back(added);
    return true;
  }

  bool close() {
    // end_offset is the byte count just after the closing bracket. missing_field and length errors
    // point there.
    stack_.back()->end_offset = consumed_;
    stack_.pop_back();
    return true;
  }

  std::string_view text_;
  const std::size_t& consumed_;
  JsonValue root_;
  std::vector<JsonValue*> stack_;  // open arrays and objects; each points into its parent
  std::string key_;
  std::optional<JsonError> error_;
};

}  // namespace

std::string JsonError::to_string() const {
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

JsonError error_at(std::string_view text, std::size_t offset, std::string message) {
  offset = std::min(offset, text.size());
  JsonError error{std::move(message), 1, 0};
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++error.line;
      line_start = i + 1;
    }
  }
  error.column = offset - line_start;
  if (error.column == 0) error.column = 1;
  return error;
}

std::variant<JsonValue, JsonError> parse_json(std::string_view text) {
  // The size is checked before any parsing, so an oversized text is never walked.
  if (text.size() > MAX_JSON_BYTES) {
    JsonError error{"document of " + std::to_string(text.size()) + " bytes, more than " +
                        std::to_string(MAX_JSON_BYTES),
                    1, 1};
    error.beyond_limits = true;
    return error;
  }
  std::size_t consumed = 0;
  TreeBuilder builder(text, consumed);
  CountingIterator first(text.data(), text.data(), &consumed);
  CountingIterator last(text.data(), text.data() + text.size(), nullptr);
  // The final true is nlohmann's strict flag: anything other than white space after the value is a
  // parse error.
  nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true);
  return builder.result();
}

}  // namespace config
