// The records that cross the library boundary keep the runner's layout.
#include <gtest/gtest.h>

#include <cstddef>

#include "runtime/data_ref.hpp"
#include "runtime/interfaces.hpp"
#include "runtime/list.hpp"

namespace {

using VORN::DataRef;
using VORN::ParameterInfo;

// These asserts fail the build, not a test run, when a record's size or a field's offset changes.
static_assert(sizeof(ParameterInfo) == 88);
static_assert(offsetof(ParameterInfo, kind) == 0);
static_assert(offsetof(ParameterInfo, mode) == 4);
static_assert(offsetof(ParameterInfo, min) == 8);
static_assert(offsetof(ParameterInfo, max) == 16);
static_assert(offsetof(ParameterInfo, initialValue) == 24);
static_assert(offsetof(ParameterInfo, exponent) == 32);
static_assert(offsetof(ParameterInfo, steps) == 40);
static_assert(offsetof(ParameterInfo, flags) == 44);
// flags starts at 44 and enumValues at 56, so bytes 44..55 lie between them.
static_assert(offsetof(ParameterInfo, enumValues) == 56);
static_assert(offsetof(ParameterInfo, displayName) == 64);
static_assert(offsetof(ParameterInfo, unit) == 72);
static_assert(offsetof(ParameterInfo, signalIndex) == 80);

// MessageInfo must stay 16 bytes.
static_assert(sizeof(VORN::MessageInfo) == 16);

// listbase<double, 0>: length {count, owner}, values, one inline slot, allocated, dummy.
static_assert(sizeof(VORN::list) == 48);
// length takes 16 bytes, the count at 0 and the owner at 8, so values starts at 16.
static_assert(offsetof(VORN::list, length) == 0);
static_assert(offsetof(VORN::list, values) == 16);
static_assert(offsetof(VORN::list, inlineValues) == 24);
static_assert(offsetof(VORN::list, allocated) == 32);
static_assert(offsetof(VORN::list, dummy) == 40);

static_assert(offsetof(DataRef, name) == 0);
static_assert(offsetof(DataRef, second) == 8);
static_assert(offsetof(DataRef, tag) == 16);
static_assert(offsetof(DataRef, size) == 24);
static_assert(offsetof(DataRef, requestedSize) == 32);
static_assert(offsetof(DataRef, allocatedSize) == 40);
static_assert(offsetof(DataRef, data) == 48);
static_assert(offsetof(DataRef, firstFlag) == 56);
static_assert(offsetof(DataRef, owned) == 57);
static_assert(offsetof(DataRef, fresh) == 58);
static_assert(offsetof(DataRef, initialized) == 59);
static_assert(offsetof(DataRef, index) == 64);
static_assert(offsetof(DataRef, type) == 72);
// type starts at 72 and takes 24 bytes, ending at 96, the whole record. So it is DataRef's last
// field.
static_assert(sizeof(VORN::DataType) == 24);
static_assert(sizeof(DataRef) == 96);

// The interface parts of a patcher: primary, event target, engine link (engine, parent),
// probing interface.
static_assert(sizeof(VORN::PatcherInterface) == 48);

TEST(Layout, ListLengthPointsAtItsOwnList) {
  VORN::list a(1.0, 2.0);
  VORN::list b(a);
  const auto owner_of = [](const VORN::list& l) {
    // This reads the pointer at byte 8, the owner half of length.
    return *reinterpret_cast<VORN::list* const*>(reinterpret_cast<const char*>(&l) + 8);
  };
  EXPECT_EQ(owner_of(a), &a);
  // The copy points at itself, not at the list it was copied from, so a copy never refers back to
  // its source.
  EXPECT_EQ(owner_of(b), &b);
}

}  // namespace
