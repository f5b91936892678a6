// The binary boundary seen from outside: a loaded patcher called only through raw table slots
// and object offsets, with an engine whose table is built by hand in the documented order.
// Deliberately includes none of the runtime's declarations.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each byte, read as unsigned, is added to h*65599 (h<<6 plus h<<16 minus h), wrapping modulo
// 2^32; an empty string gives 0. Worked example: "a" gives 97, and "ab" gives 98 + 97*65599 =
// 6363201. The engine lines checked below embed tags from this hash, so they match only if the
// patcher hashes tag text the same way.
std::uint32_t sdbm(const char* text) {
  std::uint32_t h = 0;
  for (; *text; ++text) h = std::uint8_t(*text) + (h << 6) + (h << 16) - h;
  return h;
}

// Calls slot of the table at the start of object.
template <typename R, typename... Args>
R call(void* object, std::size_t slot, Args... args) {
  // The first pointer-sized word of object is read as a table of function pointers, and the entry
  // at slot is called with object as its first argument. Args are deduced from the call site, so
  // callers cast literals (std::size_t(2), 0L, 0u) to the exact types the slot expects.
  void** table = *static_cast<void***>(object);
  return reinterpret_cast<R (*)(void*, Args...)>(table[slot])(object, args...);
}

// Works both for interface parts, which start with their own table and can be passed to call, and
// for plain pointer fields that are read or written through a cast.
void* part(void* object, std::size_t offset) {
  return static_cast<char*>(object) + offset;
}

// Offsets of the interface parts and the engine link's fields.
constexpr std::size_t EVENT_PART = 8, LINK_PART = 16, ENGINE_FIELD = 24, PARENT_FIELD = 32,
                      PROBING_PART = 40;

// Primary slots.
enum : std::size_t {
  // Only the numeric values matter: they are table indices, listed out of order, and the indices
  // between them are never called here.
  GET_NUM_PARAMETERS = 0,
  GET_PARAMETER_NAME = 1,
  GET_PARAMETER_INFO = 3,
  GET_PARAMETER_VALUE = 4,
  GET_PARAMETER_NORMALIZED = 6,
  SET_PARAMETER_NORMALIZED = 7,
  INITIALIZE = 11,
  DUMP = 21,
  EXTRACT_STATE = 22,
  INITIALIZE_WITH_STATE = 23,
  GET_NUM_INPUT_CHANNELS = 14,
  PREPARE = 16,
  PROCESS = 17,
  DESTROY = 20,
  GET_DATA_REF = 27,
  RESOLVE_TAG = 30,
  GET_NUM_MESSAGES = 31,
  GET_MESSAGE_INFO = 32,
  SEND_PARAMETER = 37
};
// Event slots.
enum : std::size_t {
  // These indices apply to the table at EVENT_PART, and EV_CLOCK also to the clock target the
  // engine is handed in schedule_clock.
  EV_CLOCK = 1,
  EV_PARAMETER = 3,
  EV_NUM = 7,
  EV_BANG = 9,
  EV_PARAMETER_BANG = 15
};

// An engine made of a hand-built table of 22 slots.
struct FakeEngine {
  // First member, so the table sits at the start of the object where a caller reading the table
  // through the engine pointer expects it.
  void** table;
  // Returned by current_time; no test changes it, so the patcher always reads time 0 here.
  double now = 0;
  std::vector<std::string> calls;
  // Recorded by schedule_clock so a test can later invoke the target's EV_CLOCK slot with the same
  // index and time.
  void* clock_target = nullptr;
  long clock_index = 0;
  double clock_time = 0;

  // Every slot receives the engine object as its first argument, the same convention call uses, so
  // each static slot function recovers the FakeEngine from it.
  static FakeEngine& self(void* p) { return *static_cast<FakeEngine*>(p); }
  // Tests match these lines exactly with saw, so the std::to_string format matters: doubles get
  // six decimals, for example 0.25 becomes "0.250000".
  static void log(void* p, std::string line) { self(p).calls.push_back(std::move(line)); }

  static void schedule_clock(void* p, void* target, long index, double time) {
    self(p).clock_target = target;
    self(p).clock_index = index;
    self(p).clock_time = time;
    log(p, "clock");
  }
  // Only the value is logged; the target, index and time are discarded.
  static void schedule_clock_value(void* p, void*, long, double, double value) {
    log(p, "clock-value " + std::to_string(value));
  }
  static void data_ref_updated(void* p, long index) { log(p, "dataref " + std::to_string(index)); }
  // The trailing double is not logged, so two sends that differ only in it produce the same line.
  static void send_num(void* p, std::uint32_t tag, std::uint32_t object, double value, double) {
    log(p,
        "num " + std::to_string(tag) + " " + std::to_string(object) + " " + std::to_string(value));
  }
  static void send_list(void* p, std::uint32_t tag, std::uint32_t, const void* list, double) {
    // list: length at 0, values pointer at 16
    const auto length = *static_cast<const std::size_t*>(list);
    // The values pointer is read from byte 16 of the list object; a length of 0 leaves just "list
    // <tag>".
    const auto* values =
        *reinterpret_cast<const double* const*>(static_cast<const char*>(list) + 16);
    std::string line = "list " + std::to_string(tag);
    for (std::size_t i = 0; i < length; ++i) line += " " + std::to_string(values[i]);
    log(p, line);
  }
  static void send_bang(void* p, std::uint32_t, std::uint32_t, double) { log(p, "bang"); }
  // With the flag set, " ignore " replaces the single space, as in "param 0 ignore 0.000000".
  static void notify_parameter(void* p, std::size_t index, bool ignore, double value) {
    log(p, "param " + std::to_string(index) + (ignore ? " ignore " : " ") + std::to_string(value));
  }
  static void schedule_bang(void* p, std::size_t index, double time) {
    log(p, "bang-at " + std::to_string(index) + " " + std::to_string(time));
  }
  static double current_time(void* p) { return self(p).now; }
  static void state_changed(void* p) { log(p, "state"); }
  static void unexpected(void* p) { log(p, "unexpected slot"); }

  // The slot array is static, so every FakeEngine shares it and each constructor refills it with
  // the same entries. All 22 slots first point to unexpected, which logs "unexpected slot", so any
  // call into a slot not modelled here shows up in calls.
  FakeEngine() {
    static void* slots[22];
    for (auto& s : slots) s = reinterpret_cast<void*>(&unexpected);
    slots[0] = reinterpret_cast<void*>(&schedule_clock);
    slots[1] = reinterpret_cast<void*>(&schedule_clock_value);
    slots[7] = reinterpret_cast<void*>(&data_ref_updated);
    slots[12] = reinterpret_cast<void*>(&send_num);
    slots[13] = reinterpret_cast<void*>(&send_list);
    slots[14] = reinterpret_cast<void*>(&send_bang);
    slots[15] = reinterpret_cast<void*>(&notify_parameter);
    slots[17] = reinterpret_cast<void*>(&schedule_bang);
    slots[20] = reinterpret_cast<void*>(&current_time);
    slots[21] = reinterpret_cast<void*>(&state_changed);
    table = slots;
  }
  // A linear search for an exact line; the order and number of matching entries are ignored.
  bool saw(const std::string& line) const {
    for (const auto& c : calls)
      if (c == line) return true;
    return false;
  }
};

class RawSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves every symbol at load time, and RTLD_LOCAL keeps the library's symbols out
    // of the global namespace.
    handle_ = dlopen(TESTPATCH_A, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    auto get_factory = reinterpret_cast<void* (*)()>(dlsym(handle_, "GetPatcherFactoryFunction"));
    ASSERT_NE(get_factory, nullptr);
    auto factory = reinterpret_cast<void* (*)()>(get_factory());
    // A second call of the exported function must hand back the same factory pointer.
    EXPECT_EQ(reinterpret_cast<void*>(factory), get_factory());  // same factory every time
    // The new patcher's engine field is left null here; the first test checks that it still is.
    patcher_ = factory();
    ASSERT_NE(patcher_, nullptr);
  }
  void TearDown() override {
    // DESTROY runs before dlclose because its code lives in the library. patcher_ is null when a
    // test has already destroyed it itself.
    if (patcher_) call<void>(patcher_, DESTROY);
    if (handle_) dlclose(handle_);
  }
  // The engine pointer must be stored before INITIALIZE, because initialization already calls into
  // the engine's slots.
  void link_and_initialize() {
    *static_cast<void**>(part(patcher_, ENGINE_FIELD)) = &engine_;
    call<void>(patcher_, INITIALIZE);
  }

  void* handle_ = nullptr;
  void* patcher_ = nullptr;
  FakeEngine engine_;
};

// Index 3 is one past the count of 3, and the name slot still answers, with "bogus".
TEST_F(RawSlots, ParameterSlotsAnswerBeforeInitialization) {
  EXPECT_EQ(call<std::size_t>(patcher_, GET_NUM_PARAMETERS), 3u);
  EXPECT_STREQ(call<const char*>(patcher_, GET_PARAMETER_NAME, std::size_t(2)), "mode");
  EXPECT_STREQ(call<const char*>(patcher_, GET_PARAMETER_NAME, std::size_t(3)), "bogus");
  EXPECT_EQ(call<std::size_t>(patcher_, GET_NUM_INPUT_CHANNELS), 2u);

  unsigned char info[88];
  // The 0xEE fill tells bytes the slot wrote apart from bytes it left. The fields read below sit
  // at byte offsets 16, 32, 44, 48, 72 and 80 of the 88-byte record.
  std::memset(info, 0xEE, sizeof info);
  call<void>(patcher_, GET_PARAMETER_INFO, std::size_t(1), static_cast<void*>(info));
  double max, exponent;
  std::memcpy(&max, info + 16, 8);
  std::memcpy(&exponent, info + 32, 8);
  const char* unit;
  std::memcpy(&unit, info + 72, 8);
  std::int64_t signal_index;
  std::memcpy(&signal_index, info + 80, 8);
  EXPECT_EQ(max, 100);
  EXPECT_EQ(exponent, 2);
  EXPECT_STREQ(unit, "%");
  EXPECT_EQ(signal_index, -1);
  EXPECT_EQ(info[44], 0);
  EXPECT_EQ(info[48], 1);

  unsigned char untouched[88];
  // For out-of-range index 9, every one of the 88 bytes must keep its fill.
  std::memset(untouched, 0xEE, sizeof untouched);
  std::memcpy(info, untouched, sizeof info);
  call<void>(patcher_, GET_PARAMETER_INFO, std::size_t(9), static_cast<void*>(info));
  EXPECT_EQ(std::memcmp(info, untouched, sizeof info), 0);

  // Before INITIALIZE, the engine and parent fields are still null.
  EXPECT_EQ(*static_cast<void**>(part(patcher_, ENGINE_FIELD)), nullptr);
  EXPECT_EQ(*static_cast<void**>(part(patcher_, PARENT_FIELD)), nullptr);
}

TEST_F(RawSlots, InitializeReachesTheEngineSlots) {
  link_and_initialize();
  // Initialization sends tag sdbm("setup") to object sdbm("number_obj-1") with value 1. It also
  // reports data reference 0, schedules a clock and bangs at time 0 for indices 0 and 2, and
  // touches no unmodelled slot.
  EXPECT_TRUE(engine_.saw("num " + std::to_string(sdbm("setup")) + " " +
                          std::to_string(sdbm("number_obj-1")) + " 1.000000"));
  EXPECT_TRUE(engine_.saw("dataref 0"));
  EXPECT_TRUE(engine_.saw("clock"));
  EXPECT_TRUE(engine_.saw("bang-at 0 0.000000"));
  EXPECT_TRUE(engine_.saw("bang-at 2 0.000000"));
  EXPECT_FALSE(engine_.saw("unexpected slot"));

  // The engine link's own slot returns the field.
  EXPECT_EQ(call<void*>(part(patcher_, LINK_PART), 0), &engine_);
  // Slot 0 of the probing part, given 0u, answers 0.
  EXPECT_EQ(call<std::size_t>(part(patcher_, PROBING_PART), 0, 0u), 0u);
}

TEST_F(RawSlots, EventPartReachesTheClassThroughThunks) {
  link_and_initialize();
  void* events = part(patcher_, EVENT_PART);
  // A parameter event both stores the value and notifies the engine. Index 7 is out of range and
  // reads 0.0.
  call<void>(events, EV_PARAMETER, std::size_t(0), 0.25, 0.0);
  EXPECT_TRUE(engine_.saw("param 0 0.250000"));
  EXPECT_EQ(call<double>(patcher_, GET_PARAMETER_VALUE, std::size_t(0)), 0.25);
  EXPECT_EQ(call<double>(patcher_, GET_PARAMETER_VALUE, std::size_t(7)), 0.0);
  EXPECT_EQ(call<double>(patcher_, GET_PARAMETER_NORMALIZED, std::size_t(0)), 0.25);

  // Cleared so the checks below see only the lines sent by the following calls.
  engine_.calls.clear();
  // The parameter bang sends the stored 0.25 to the engine again.
  call<void>(events, EV_PARAMETER_BANG, std::size_t(0), 0.0);
  EXPECT_TRUE(engine_.saw("param 0 0.250000"));
  call<void>(patcher_, SEND_PARAMETER, std::size_t(0), true);
  EXPECT_TRUE(engine_.saw("param 0 ignore 0.000000"));

  // Parameter 1's maximum of 100 and exponent of 2 are the values read from its info record in the
  // first test.
  call<void>(patcher_, SET_PARAMETER_NORMALIZED, std::size_t(1), 0.5, 0.0);
  EXPECT_EQ(call<double>(patcher_, GET_PARAMETER_VALUE, std::size_t(1)), 25.0);  // 100 * 0.5^2

  // The 3.0 is the value echoed back on tag sdbm("valout") to the same object.
  call<void>(events, EV_NUM, sdbm("valin"), sdbm("number_obj-1"), 0.0, 3.0);
  EXPECT_TRUE(engine_.saw("num " + std::to_string(sdbm("valout")) + " " +
                          std::to_string(sdbm("number_obj-1")) + " 3.000000"));

  // The start-up clock event goes back to the target the section gave.
  ASSERT_NE(engine_.clock_target, nullptr);
  // Calling the clock target back with the recorded time and index makes the patcher send the list
  // 1, 2, 3 on sdbm("listout").
  call<void>(engine_.clock_target, EV_CLOCK, engine_.clock_time, engine_.clock_index, false, 0.0);
  EXPECT_TRUE(
      engine_.saw("list " + std::to_string(sdbm("listout")) + " 1.000000 2.000000 3.000000"));
}

TEST_F(RawSlots, ProcessRunsABlock) {
  link_and_initialize();
  call<void>(part(patcher_, EVENT_PART), EV_PARAMETER, std::size_t(0), 0.25, 0.0);
  // The patcher is prepared for 48000 Hz and blocks of 64 frames before PROCESS is called.
  call<void>(patcher_, PREPARE, 48000.0, std::size_t(64), false);
  std::vector<double> in_l(64, 1.0), in_r(64, 1.0), out_l(64), out_r(64);
  const double* ins[] = {in_l.data(), in_r.data()};
  double* outs[] = {out_l.data(), out_r.data()};
  // The explicit casts make call deduce exactly const double* const* and double* const*. Otherwise
  // the arrays would decay to const double** and double**.
  call<void>(patcher_, PROCESS, static_cast<const double* const*>(ins), std::size_t(2),
             static_cast<double* const*>(outs), std::size_t(2), std::size_t(64));
  // With a constant input of 1.0, both ends of the block equal the 0.25 just set.
  EXPECT_EQ(out_l[0], 0.25);
  EXPECT_EQ(out_l[63], 0.25);
  EXPECT_TRUE(engine_.saw("clock-value 0.250000"));
}

TEST_F(RawSlots, QueriesGiveNeutralAnswersOutOfRange) {
  // A known tag hash resolves back to its text, and an unknown one resolves to the empty string.
  EXPECT_STREQ(call<const char*>(patcher_, RESOLVE_TAG, sdbm("Meter~/number_obj-3")),
               "Meter~/number_obj-3");
  EXPECT_STREQ(call<const char*>(patcher_, RESOLVE_TAG, sdbm("nothing")), "");
  EXPECT_EQ(call<std::size_t>(patcher_, GET_NUM_MESSAGES), 8u);
  // Mirrors the message record read below: a text pointer at byte 0 and a 64-bit kind at byte 8.
  struct Info {
    const char* tag;
    std::int64_t kind;
  };
  const auto* first = call<const Info*>(patcher_, GET_MESSAGE_INFO, std::size_t(0));
  EXPECT_STREQ(first->tag, "hello");
  EXPECT_EQ(first->kind, 0);
  // An out-of-range index still gives a record, not null, with an empty tag and kind 2.
  const auto* past = call<const Info*>(patcher_, GET_MESSAGE_INFO, std::size_t(99));
  EXPECT_STREQ(past->tag, "");
  EXPECT_EQ(past->kind, 2);

  link_and_initialize();
  // The data reference is read only after initialization. Its first word points to the name and
  // the 64-bit field at byte 64 is 0; indices 1 and -1 give null.
  void* ref = call<void*>(patcher_, GET_DATA_REF, 0L);
  ASSERT_NE(ref, nullptr);
  EXPECT_STREQ(*static_cast<const char**>(ref), "testpatch_delay_bufferobj");
  EXPECT_EQ(*static_cast<std::int64_t*>(part(ref, 64)), 0);
  EXPECT_EQ(call<void*>(patcher_, GET_DATA_REF, 1L), nullptr);
  EXPECT_EQ(call<void*>(patcher_, GET_DATA_REF, -1L), nullptr);
}

TEST_F(RawSlots, InitializeWithAStateDoesWhatInitializeDoes) {
  link_and_initialize();
  // Copied so it can be compared with a second engine's log below.
  const auto plain = engine_.calls;

  void* second = reinterpret_cast<void* (*)()>(
      reinterpret_cast<void* (*)()>(dlsym(handle_, "GetPatcherFactoryFunction"))())();
  FakeEngine other;
  *static_cast<void**>(part(second, ENGINE_FIELD)) = &other;
  char ignored_state[64] = {};
  call<void>(second, INITIALIZE_WITH_STATE, static_cast<void*>(ignored_state));
  call<void>(second, DUMP);
  call<void>(second, EXTRACT_STATE, static_cast<void*>(ignored_state));
  // Vector equality checks order and count, so INITIALIZE_WITH_STATE, DUMP and EXTRACT_STATE
  // together must produce exactly the lines that INITIALIZE alone did.
  EXPECT_EQ(other.calls, plain);
  // TearDown only destroys patcher_, so this second patcher is destroyed here.
  call<void>(second, DESTROY);
}

TEST_F(RawSlots, DestroyWithoutInitializeCallsNoEngine) {
  *static_cast<void**>(part(patcher_, ENGINE_FIELD)) = &engine_;
  call<void>(patcher_, DESTROY);
  // Nulled so TearDown does not call DESTROY a second time.
  patcher_ = nullptr;
  EXPECT_TRUE(engine_.calls.empty());
}

}  // namespace
