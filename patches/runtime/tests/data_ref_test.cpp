// Data references and buffer views: allocation, growth, channel changes, handles, transfer.
#include "runtime/data_ref.hpp"

#include <gtest/gtest.h>

namespace {

using VORN::DataRef;
using VORN::DataType;
using VORN::Float64Buffer;
using VORN::Float64BufferRef;
using VORN::SampleBuffer;

TEST(DataView, NewViewTypesAFreshReference) {
  DataRef ref;
  Float64BufferRef handle;
  // A handle given a new view holds it with a refcount of 1. The view stamps its data type, 0
  // channels and 44100 onto the reference.
  handle = new Float64Buffer(ref);
  EXPECT_EQ(ref.type.type, DataType::Float64);
  EXPECT_EQ(ref.type.channels, 0u);
  EXPECT_EQ(ref.type.samplerate, 44100);
  EXPECT_EQ(handle->frames, 0u);
  EXPECT_EQ(handle->refcount, 1);

  DataRef other;
  SampleBuffer sample(other);
  EXPECT_EQ(other.type.type, DataType::Sample);
}

TEST(DataView, SetSizeGrowsKeepingTheFirstBytes) {
  DataRef ref;
  Float64Buffer view(ref);
  view.requestSize(1, 2);
  view.allocateIfNeeded();
  // 1000 frames x 2 channels x 8 bytes gives 16000 bytes, both requested and in use.
  view.setSize(1000);
  EXPECT_EQ(ref.requestedSize, 16000u);
  EXPECT_EQ(ref.size, 16000u);
  EXPECT_EQ(view.frames, 1000u);
  view.data[1999] = 7;
  // Growing to 2000 frames (32000 bytes) keeps the first 16000 bytes, so sample 1999 keeps its 7
  // and samples 2000..3999 start at 0. Resizing also clears fresh.
  view.setSize(2000);
  EXPECT_EQ(view.frames, 2000u);
  EXPECT_EQ(view.data[1999], 7);
  EXPECT_EQ(view.data[2000], 0);
  EXPECT_EQ(view.data[3999], 0);
  EXPECT_FALSE(ref.fresh);
}

TEST(DataView, ShrinkKeepsTheBlockAndRegrowZeroes) {
  DataRef ref;
  Float64Buffer view(ref);
  view.requestSize(100, 1);
  view.allocateIfNeeded();
  char* block = ref.data;
  for (std::size_t i = 0; i < view.frames; ++i) view.data[i] = 1;
  // Shrinking to 10 frames keeps the same 800-byte block, 100 frames x 8 bytes.
  view.setSize(10);
  EXPECT_EQ(ref.data, block);
  EXPECT_EQ(ref.allocatedSize, 800u);
  EXPECT_EQ(view.frames, 10u);
  // Regrowing inside the block zeros frames 10..99, so the ones written before do not return.
  view.setSize(100);
  EXPECT_EQ(ref.data, block);
  EXPECT_EQ(view.data[9], 1);
  EXPECT_EQ(view.data[10], 0);
  EXPECT_EQ(view.data[99], 0);
}

TEST(DataView, SetChannelsKeepsFramesAndZeroesSamples) {
  DataRef ref;
  Float64Buffer view(ref);
  view.requestSize(64, 1);
  view.allocateIfNeeded();
  view.data[5] = 3;
  // Setting the same channel count leaves the samples as they were.
  view.setChannels(1);
  EXPECT_EQ(view.data[5], 3);
  // A new channel count keeps 64 frames, sizes 64 x 2 x 8 = 1024 bytes, and marks the block fresh
  // and owned with every sample zero.
  view.setChannels(2);
  EXPECT_EQ(view.channels, 2u);
  EXPECT_EQ(view.frames, 64u);
  EXPECT_EQ(ref.size, 64u * 2 * 8);
  EXPECT_TRUE(ref.fresh);
  EXPECT_TRUE(ref.owned);
  for (std::size_t i = 0; i < 128; ++i) ASSERT_EQ(view.data[i], 0);
}

TEST(DataView, AllocateWithAnotherChannelCountClearsFirst) {
  DataRef ref;
  Float64Buffer view(ref);
  view.requestSize(8, 1);
  view.allocateIfNeeded();
  EXPECT_TRUE(ref.fresh);
  view.data[3] = 1;
  view.requestSize(8, 2);
  // Allocating with a different channel count clears even samples inside the old size.
  view.allocateIfNeeded();
  EXPECT_EQ(view.channels, 2u);
  EXPECT_EQ(view.frames, 8u);
  EXPECT_EQ(view.data[3], 0);
}

TEST(DataRef, AllocationCases) {
  DataRef ref;
  ref.allocateIfNeeded();  // nothing requested
  EXPECT_EQ(ref.data, nullptr);

  // A second, smaller request leaves the request at 64.
  ref.requestSize(64);
  ref.requestSize(32);  // a request never lowers it
  EXPECT_EQ(ref.requestedSize, 64u);
  ref.allocateIfNeeded();
  EXPECT_TRUE(ref.owned);
  EXPECT_TRUE(ref.fresh);
  EXPECT_EQ(ref.size, 64u);

  double foreign[4] = {1, 2, 3, 4};
  DataRef borrowed;
  borrowed.data = reinterpret_cast<char*>(foreign);
  borrowed.size = borrowed.allocatedSize = sizeof foreign;
  borrowed.requestedSize = 16;
  // The 32-byte block covers the 16 requested, but it is not owned. A new owned block replaces it,
  // and the foreign array is left untouched.
  borrowed.allocateIfNeeded();  // within the block but not owned: a new block
  EXPECT_NE(borrowed.data, reinterpret_cast<char*>(foreign));
  EXPECT_TRUE(borrowed.owned);
  EXPECT_TRUE(borrowed.fresh);
  EXPECT_EQ(foreign[0], 1);
}

TEST(DataRef, TransferLeavesTheSourceEmpty) {
  DataRef source;
  source.setup("buf", 3);
  source.requestSize(80);
  source.allocateIfNeeded();
  char* block = source.data;
  DataRef target;
  // Assignment moves the block, name, index, tag and ownership. The source is left with index -1,
  // no data and no ownership, so only the target frees the block.
  target = source;
  EXPECT_EQ(target.data, block);
  EXPECT_EQ(target.index, 3);
  EXPECT_STREQ(target.name, "buf");
  EXPECT_STREQ(target.tag, "buffer~");
  EXPECT_TRUE(target.owned);
  EXPECT_EQ(source.index, -1);
  EXPECT_EQ(source.data, nullptr);
  EXPECT_FALSE(source.owned);
  // Self-assignment keeps the block.
  target = target;
  EXPECT_EQ(target.data, block);
}

TEST(DataViewRef, CountsHandlesAndDeletesWithTheLast) {
  DataRef ref;
  ref.requestSize(64);
  ref.allocateIfNeeded();
  char* memory = ref.data;
  {
    Float64BufferRef a;
    a = new Float64Buffer(ref);
    // Assigning a handle to itself leaves the count at 1.
    a = a;
    EXPECT_EQ(a->refcount, 1);
    {
      Float64BufferRef b;
      b = a;
      EXPECT_EQ(a->refcount, 2);
    }
    EXPECT_EQ(a->refcount, 1);
    // Assigning the same raw view again does not count it twice.
    a = a.get();
    EXPECT_EQ(a->refcount, 1);
  }
  EXPECT_EQ(ref.data, memory);  // the view never frees the memory
}

}  // namespace
