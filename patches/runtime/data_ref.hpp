// Data references (named memory blocks of a patcher that the runner can read) and the
// interleaved buffer views through which generated code uses them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/types.hpp"

namespace VORN {

struct DataType {
  enum Type : std::int32_t { Untyped = 0, Float64 = 2, Sample = 3 };
  Type type = Untyped;
  std::size_t channels = 0;
  double samplerate = 0;
};

// A named block of bytes owned by a patcher. Crosses the library boundary: the field order
// and widths are fixed.
class DataRef {
 public:
  DataRef() = default;
  DataRef(const DataRef&) = delete;
  ~DataRef();

  // Transfer: takes every field of source except fresh and leaves source empty (index -1, no
  // memory), so that only one of the two frees the block.
  DataRef& operator=(DataRef& source);

  // Names and tags the reference ("buffer~") as the patcher's reference number index.
  void setup(const char* refName, DataRefIndex refIndex);

  // Raises the requested size to at least bytes (a request never lowers it).
  void requestSize(std::size_t bytes) {
    if (bytes > requestedSize) requestedSize = bytes;
  }

  // Makes the memory match the requested size: grows into a new zeroed block (keeping the old
  // bytes when they are owned), or zeroes the part between size and the request.
  void allocateIfNeeded();

  // Zeroes the current size bytes.
  void clear();

  // Releases owned memory and clears sizes and data (not name, index or type).
  void freeMemory();

  const char* name = nullptr;
  void* second = nullptr;  // always null in these patches
  const char* tag = nullptr;
  std::size_t size = 0;           // bytes in use
  std::size_t requestedSize = 0;  // bytes asked for by the next allocation
  std::size_t allocatedSize = 0;  // bytes of the block
  char* data = nullptr;
  bool firstFlag = false;
  bool owned = false;        // the runtime allocated data and frees it
  bool fresh = false;        // the last allocation made a new zeroed block without copying
  bool initialized = false;  // named by the patcher's initialize()
  std::int64_t index = -1;
  DataType type;
};

static_assert(sizeof(void*) != 8 ||
                  (sizeof(DataRef) == 96 && offsetof(DataRef, data) == 48 &&
                   offsetof(DataRef, index) == 64 && offsetof(DataRef, type) == 72),
              "DataRef must keep the runner's layout");

// Abstract view over a data reference, counted by DataViewRef handles.
template <typename T, typename RefT>
class DataView {
 public:
  virtual ~DataView() = default;
  virtual void updateCachedSize() = 0;
  virtual void allocateIfNeeded() = 0;
  virtual void reInit() { updateCachedSize(); }
  virtual void setSize(std::size_t frames) = 0;
  virtual void setChannels(std::size_t channels) = 0;

  std::int32_t refcount = 0;
  std::size_t frames = 0;  // size / 8 / channels, 0 without channels
  RefT* ref;

 protected:
  explicit DataView(RefT* r) : ref(r) {}
};

// Interleaved doubles: sample of frame f and channel c at data[f * channels + c].
template <typename T, typename RefT>
class InterleavedAudioBuffer : public DataView<T, RefT> {
 public:
  InterleavedAudioBuffer(RefT& r, DataType::Type viewType);

  void updateCachedSize() override;
  void allocateIfNeeded() override;
  void setSize(std::size_t newFrames) override;
  void setChannels(std::size_t newChannels) override;

  // Asks for at least frames x channelCount samples and that channel layout at the next
  // allocateIfNeeded().
  void requestSize(std::size_t wantFrames, std::size_t channelCount) {
    this->ref->requestSize(wantFrames * channelCount * sizeof(T));
    requestedChannels = channelCount;
  }
  void setSampleRate(double rate);
  double getSampleRate() const { return this->ref->type.samplerate; }

  std::size_t requestedChannels = 0;  // layout of the next allocateIfNeeded; 0 keeps the ref's
  std::size_t channels = 0;
  T* data = nullptr;
};

class Float64Buffer : public InterleavedAudioBuffer<double, DataRef> {
 public:
  explicit Float64Buffer(DataRef& r) : InterleavedAudioBuffer(r, DataType::Float64) {}
};

class SampleBuffer : public InterleavedAudioBuffer<double, DataRef> {
 public:
  explicit SampleBuffer(DataRef& r) : InterleavedAudioBuffer(r, DataType::Sample) {}
};

// Counted handle on a heap view; the last handle deletes the view (never the memory).
template <typename T, typename ViewT>
class DataViewRef {
 public:
  DataViewRef() = default;
  DataViewRef(const DataViewRef& other) { hold(other.view); }
  virtual ~DataViewRef() { release(); }

  DataViewRef& operator=(const DataViewRef& other) {
    if (this != &other && other.view != view) {
      hold(other.view);
    }
    return *this;
  }
  // Takes a reference on a new (or shared) view and drops the old one.
  DataViewRef& operator=(ViewT* other) {
    if (other != view) hold(other);
    return *this;
  }

  ViewT* operator->() const { return view; }
  ViewT* get() const { return view; }
  explicit operator bool() const { return view != nullptr; }

 private:
  void hold(ViewT* next) {
    if (next) ++next->refcount;
    release();
    view = next;
  }
  void release() {
    if (view && --view->refcount == 0) delete view;
    view = nullptr;
  }

  ViewT* view = nullptr;
};

using Float64BufferRef = DataViewRef<double, Float64Buffer>;
using SampleBufferRef = DataViewRef<double, SampleBuffer>;

extern template class InterleavedAudioBuffer<double, DataRef>;

}  // namespace VORN
