// Data references and interleaved buffer views.
#include "runtime/data_ref.hpp"

#include <cstdlib>
#include <cstring>

namespace VORN {

DataRef::~DataRef() {
  if (owned) std::free(data);
}

// When both refs share one block it is not freed; fresh stays with this object, and source keeps
// firstFlag, initialized and type while losing its memory.
DataRef& DataRef::operator=(DataRef& source) {
  if (this == &source) return *this;
  if (owned && data != source.data) std::free(data);
  name = source.name;
  second = source.second;
  tag = source.tag;
  size = source.size;
  requestedSize = source.requestedSize;
  allocatedSize = source.allocatedSize;
  data = source.data;
  firstFlag = source.firstFlag;
  owned = source.owned;
  initialized = source.initialized;
  index = source.index;
  type = source.type;

  source.name = nullptr;
  source.second = nullptr;
  source.tag = nullptr;
  source.size = source.requestedSize = source.allocatedSize = 0;
  source.data = nullptr;
  source.owned = false;
  source.index = -1;
  return *this;
}

void DataRef::setup(const char* refName, DataRefIndex refIndex) {
  name = refName;
  second = nullptr;
  tag = "buffer~";
  initialized = true;
  index = refIndex;
}

// A request above the block gets a new zeroed block, with owned bytes copied (fresh false) or not
// (fresh true); an owned block big enough only moves size; an unowned one is replaced. Example:
// owned 16 bytes, request 32, gives 32 bytes whose first 16 are the old ones.
void DataRef::allocateIfNeeded() {
  const std::size_t n = requestedSize;
  // A zero request leaves everything as it is, size included.
  if (n == 0) return;
  if (n > allocatedSize) {
    char* block = static_cast<char*>(std::calloc(n, 1));
    if (!block) return;  // out of memory: the old block stays as it was
    if (data && owned) {
      std::memcpy(block, data, size < n ? size : n);
      std::free(data);
      fresh = false;
    } else {
      fresh = true;
    }
    data = block;
    size = allocatedSize = n;
    owned = true;
  } else if (owned) {
    if (n > size) std::memset(data + size, 0, n - size);
    size = n;
  } else {
    char* block = static_cast<char*>(std::calloc(n, 1));
    if (!block) return;
    data = block;
    fresh = true;
    size = allocatedSize = n;
    owned = true;
  }
}

// Only size bytes are zeroed, not the rest of the block up to allocatedSize.
void DataRef::clear() {
  if (data && size) std::memset(data, 0, size);
}

void DataRef::freeMemory() {
  if (owned) std::free(data);
  data = nullptr;
  size = allocatedSize = 0;
  owned = false;
}

template <typename T, typename RefT>
InterleavedAudioBuffer<T, RefT>::InterleavedAudioBuffer(RefT& r, DataType::Type viewType)
    : DataView<T, RefT>(&r) {
  this->frames = r.size / sizeof(T);
  // An untyped ref is claimed for this view with no channels and a rate of 44100, so frames stays
  // 0 until a channel count is set.
  if (r.type.type == DataType::Untyped) {
    r.type.type = viewType;
    r.type.channels = 0;
    r.type.samplerate = 44100;
    channels = 0;
    this->frames = 0;
    data = reinterpret_cast<T*>(r.data);
  } else {
    updateCachedSize();
  }
}

template <typename T, typename RefT>
void InterleavedAudioBuffer<T, RefT>::updateCachedSize() {
  channels = this->ref->type.channels;
  data = reinterpret_cast<T*>(this->ref->data);
  // Example: 1024 bytes over 2 channels gives 1024 / 8 / 2 = 64 frames.
  this->frames = channels ? this->ref->size / sizeof(T) / channels : 0;
}

template <typename T, typename RefT>
void InterleavedAudioBuffer<T, RefT>::allocateIfNeeded() {
  if (requestedChannels == 0) return;
  // A different channel count interleaves differently, so the old samples are cleared; the size is
  // cached again after allocation because data may have moved.
  if (channels != 0 && channels != requestedChannels) this->ref->clear();
  this->ref->type.channels = requestedChannels;
  updateCachedSize();
  this->ref->allocateIfNeeded();
  updateCachedSize();
}

template <typename T, typename RefT>
void InterleavedAudioBuffer<T, RefT>::setSize(std::size_t newFrames) {
  // Sets the request directly, so unlike requestSize it can shrink; with 0 channels it becomes 0
  // and allocation does nothing.
  this->ref->requestedSize = newFrames * channels * sizeof(T);
  this->ref->allocateIfNeeded();
  updateCachedSize();
}

template <typename T, typename RefT>
void InterleavedAudioBuffer<T, RefT>::setChannels(std::size_t newChannels) {
  // Frames are kept but contents are not: the memory is freed and a zeroed block of oldFrames x
  // newChannels samples is made, e.g. 64 frames at 2 channels gives 1024 bytes; if calloc fails,
  // the ref stays empty.
  if (newChannels == channels) return;
  const std::size_t oldFrames = this->frames;
  this->ref->type.channels = newChannels;
  updateCachedSize();
  this->ref->freeMemory();
  this->ref->requestedSize = oldFrames * newChannels * sizeof(T);
  if (this->ref->requestedSize) {
    char* block = static_cast<char*>(std::calloc(this->ref->requestedSize, 1));
    if (block) {
      this->ref->data = block;
      this->ref->size = this->ref->allocatedSize = this->ref->requestedSize;
      this->ref->fresh = true;
      this->ref->owned = true;
    }
  }
  updateCachedSize();
}

template <typename T, typename RefT>
void InterleavedAudioBuffer<T, RefT>::setSampleRate(double rate) {
  this->ref->type.samplerate = rate;
  updateCachedSize();
}

template class InterleavedAudioBuffer<double, DataRef>;

}  // namespace VORN
