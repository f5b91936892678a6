// Reading layers from shared memory that a separate producer writes, and drawing them.
#include "userview/user_view_layer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "recording_canvas.hpp"
#include "testkit/shm_producer.hpp"
#include "userview/user_view.hpp"

namespace userview {
namespace {

using test::RecordingCanvas;
using testkit::ShmProducer;

UserViewLayer layer_on(const std::string& name) {
  UserViewLayer layer;
  layer.key = "0 layer";
  layer.shm_name = name;
  layer.set_type_from_name();
  return layer;
}

TEST(UserViewLayer, ReadsAOneBitImageOnceAndHandsTheFlagBack) {
  ShmProducer producer(ShmProducer::unique_name(), 32 + 1024);
  std::vector<uint8_t> pixels(1024, 0);
  pixels[0] = 0xFF;  // row 0: columns 0 to 7, left of the display
  pixels[1] = 0x81;  // row 0: columns 8 and 15, the display's columns 0 and 7
  producer.write_image(0, 0, 0, -8, 0, pixels);
  UserViewLayer layer = layer_on(producer.name());
  RecordingCanvas canvas;
  layer.refresh();
  layer.draw(canvas);
  EXPECT_EQ(producer.read(0, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  ASSERT_EQ(canvas.drawn.size(), 1u);
  const test::Drawn& d = canvas.drawn[0];
  EXPECT_EQ(d.width, 120u);  // 0 stands for 128 x 64, of which 120 x 64 are on the display
  EXPECT_EQ(d.height, 64u);
  EXPECT_EQ(d.x, 0);
  EXPECT_EQ(d.y, 0);
  EXPECT_EQ(d.blend, Blend::Sum);
  EXPECT_TRUE(d.lit(0, 0) && d.lit(7, 0) && !d.lit(1, 0));
  EXPECT_EQ(canvas.blend(), Blend::Set);  // put back
  EXPECT_TRUE(layer.dirty);               // the header is looked at every frame

  // Without a new flag the picture stays, even when the producer scribbles over the pixels.
  producer.write(32, std::vector<uint8_t>(16, 0xFF));
  layer.refresh();
  EXPECT_EQ(layer.image[1], 0);
}

TEST(UserViewLayer, TurnsEachEightRgbPixelsIntoOneByteByLuma) {
  ShmProducer producer(ShmProducer::unique_name(), 32 + 16 * 3);
  // 16 pixels of a 16 x 1 image: lit, dark grey, white, red, green, blue, mid grey, black.
  const uint8_t colours[8][3] = {{255, 255, 255}, {64, 64, 64}, {255, 255, 255}, {255, 0, 0},
                                 {0, 255, 0},     {0, 0, 255},  {128, 128, 128}, {0, 0, 0}};
  std::vector<uint8_t> rgb;
  for (int repeat = 0; repeat < 2; ++repeat)
    for (const auto& c : colours) rgb.insert(rgb.end(), c, c + 3);
  producer.write_image(1, 16, 1, 3, 4, rgb);
  UserViewLayer layer = layer_on(producer.name());
  layer.xor_ = true;
  RecordingCanvas canvas;
  layer.refresh();
  layer.draw(canvas);
  EXPECT_EQ(layer.image, (std::vector<uint8_t>{0b10101010, 0b10101010}));
  ASSERT_EQ(canvas.drawn.size(), 1u);
  EXPECT_EQ(canvas.drawn[0].blend, Blend::Xnor);
  EXPECT_EQ(canvas.drawn[0].x, 3);
  EXPECT_EQ(canvas.drawn[0].y, 4);
  EXPECT_EQ(producer.read(0, 1)[0], 0);
}

// A picture larger than the display is read only where it falls on the display: from the
// first byte holding a visible column, whole rows of the visible part.
TEST(UserViewLayer, KeepsOnlyThePartOfAHugePictureOnTheDisplay) {
  constexpr uint32_t SIDE = 65535;                // header width and height
  constexpr uint64_t STRIDE = (SIDE + 7) / 8;     // 8192 bytes per 1-bit row
  constexpr uint64_t OBJECT = uint64_t(1) << 30;  // 1 GB, sparse
  struct Case {
    uint8_t format;
    int32_t x, y;
    uint32_t kept_width, kept_height;
    int32_t kept_x, kept_y;
    uint64_t first_row, first_byte;  // picture row and byte at the kept part's top-left
  };
  const Case cases[] = {
      {0, 0, 0, 128, 64, 0, 0, 0, 0},
      {0, -8195, -1000, 131, 64, -3, 0, 1000, 1024},  // the display starts at column 8195
      {0, 100, 60, 28, 4, 100, 60, 0, 0},
      {0, -65530, -65533, 7, 2, -2, 0, 65533, 8191},  // the bottom-right corner
      {0, 128, 0, 0, 0, 0, 0, 0, 0},                  // right of the display
      {0, 0, -65535, 0, 0, 0, 0, 0, 0},               // above it
      {1, -16, 0, 128, 64, 0, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.format) << " at " << c.x << ", " << c.y);
    ShmProducer producer(ShmProducer::unique_name(), std::size_t(OBJECT));
    // A lit top-left pixel of the kept part, and a lit byte just before it in its row.
    const uint64_t at = c.first_row * STRIDE + c.first_byte;
    if (c.format == 0) {
      producer.write(32 + at, {{0x80}});
      if (c.first_byte) producer.write(32 + at - 1, {{0xFF}});
    } else {
      producer.write(32 + 24 * at, {{255, 255, 255}});
    }
    producer.write_image(c.format, SIDE, SIDE, c.x, c.y, {});
    UserViewLayer layer = layer_on(producer.name());
    layer.refresh();
    EXPECT_EQ(producer.read(0, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_LE(layer.image.capacity(), 17u * 64);
    EXPECT_EQ(layer.width, c.kept_width);
    EXPECT_EQ(layer.height, c.kept_height);
    EXPECT_EQ(layer.image.size(), (c.kept_width + 7) / 8 * c.kept_height);
    RecordingCanvas canvas;
    layer.draw(canvas);
    if (c.kept_height == 0) {
      EXPECT_TRUE(canvas.drawn.empty());
      continue;
    }
    ASSERT_EQ(canvas.drawn.size(), 1u);
    const test::Drawn& d = canvas.drawn[0];
    EXPECT_EQ(d.x, c.kept_x);
    EXPECT_EQ(d.y, c.kept_y);
    EXPECT_EQ(d.height, c.kept_height);
    EXPECT_TRUE(d.lit(0, 0));
    EXPECT_FALSE(d.lit(1, 0));
  }
}

// A producer that only sets the new-picture flag again: the header left behind (bytes 0 to 3
// zeroed, so a 1-bit picture) still names a huge picture on a huge object.
TEST(UserViewLayer, ReadsTheDisplaysShareAgainAndAgainWithoutGrowing) {
  ShmProducer producer(ShmProducer::unique_name(), std::size_t(1) << 31);
  producer.write_image(1, 65535, 65535, 0, 0, {});
  UserViewLayer layer = layer_on(producer.name());
  for (int round = 0; round < 100; ++round) {
    producer.write(0, {{1}});
    layer.refresh();
    ASSERT_EQ(producer.read(0, 1)[0], 0);
    ASSERT_EQ(layer.image.size(), 16u * 64);
    ASSERT_LE(layer.image.capacity(), 17u * 64);
  }
}

TEST(UserView, GivesAPicturesMemoryBackWhenTheLayerChangesName) {
  ShmProducer first(ShmProducer::unique_name(), 32 + 1024);
  first.write_image(0, 128, 64, 0, 0, std::vector<uint8_t>(1024, 0xFF));
  UserView view;
  ViewData data;
  data.view = 1;
  data.shm_name = first.name();
  view.update_layers("0 layer", data);
  RecordingCanvas canvas;
  view.render(canvas);
  ASSERT_EQ(view.layers.at(0).image.size(), 1024u);
  data.shm_name = ShmProducer::unique_name();
  view.update_layers("0 layer", data);
  EXPECT_EQ(view.layers.at(0).image.capacity(), 0u);
}

TEST(UserViewLayer, LeavesOtherPixelFormatsAndTheirFlagAlone) {
  ShmProducer producer(ShmProducer::unique_name(), 64);
  producer.write_image(2, 8, 8, 0, 0, std::vector<uint8_t>(8, 0xFF));
  UserViewLayer layer = layer_on(producer.name());
  layer.refresh();
  EXPECT_TRUE(layer.image.empty());
  EXPECT_EQ(producer.read(0, 1)[0], 1);
}

TEST(UserViewLayer, ReadsWithinTheObjectsCurrentSizeWhenTheProducerShrinksIt) {
  ShmProducer producer(ShmProducer::unique_name(), 32 + 1024);
  producer.write_image(0, 128, 64, 0, 0, std::vector<uint8_t>(1024, 0xFF));
  UserViewLayer layer = layer_on(producer.name());
  layer.refresh();
  ASSERT_EQ(layer.image.size(), 1024u);

  // A new image whose header promises 64 rows in an object cut to 4 rows and a bit: 4 rows
  // are read.
  producer.write_image(0, 128, 64, 0, 0, std::vector<uint8_t>(1024, 0x0F));
  producer.resize(32 + 4 * 16 + 5);
  layer.refresh();
  EXPECT_EQ(layer.image.size(), 4u * 16);
  RecordingCanvas canvas;
  layer.draw(canvas);
  EXPECT_EQ(canvas.drawn.at(0).height, 4u);
  EXPECT_EQ(producer.size(), 32u + 4 * 16 + 5);  // handing the flag back did not grow it

  // Cut below the header, then to nothing: the layer keeps its picture and nothing faults.
  for (std::size_t size : {std::size_t(20), std::size_t(0)}) {
    producer.resize(size);
    layer.refresh();
    EXPECT_EQ(layer.image.size(), 4u * 16);
    EXPECT_EQ(producer.size(), size);
  }
  // A waveform object cut between frames draws an empty waveform.
  ShmProducer wave(ShmProducer::unique_name("-f32-128-0"), 4 * 256);
  wave.write_floats(std::vector<float>(256, 1.0f));
  UserViewLayer scope = layer_on(wave.name());
  scope.refresh();
  wave.resize(4 * 100);
  scope.dirty = true;
  scope.refresh();
  EXPECT_EQ(scope.image, std::vector<uint8_t>(1024, 0));
}

TEST(UserViewLayer, DrawsAWaveformOfFullBarsOnRows0To61) {
  ShmProducer producer(ShmProducer::unique_name("-f32-128-1"), 4 * 256);
  producer.write_floats(std::vector<float>(256, 1.0f));
  UserViewLayer layer = layer_on(producer.name());
  RecordingCanvas canvas;
  layer.refresh();
  layer.draw(canvas);
  EXPECT_FALSE(layer.dirty);
  ASSERT_EQ(canvas.drawn.size(), 1u);
  const test::Drawn& d = canvas.drawn[0];
  ASSERT_EQ(d.width, 128u);
  ASSERT_EQ(d.height, 64u);
  for (uint32_t row = 0; row < 64; ++row) {
    SCOPED_TRACE(row);
    for (uint32_t column = 0; column < 128; ++column) ASSERT_EQ(d.lit(column, row), row <= 61);
  }

  // Read again only once marked dirty.
  producer.write_floats(std::vector<float>(256, 0.0f));
  layer.refresh();
  EXPECT_TRUE(d.lit(5, 30));
  EXPECT_NE(layer.image, std::vector<uint8_t>(1024, 0));
  layer.dirty = true;
  layer.refresh();
  EXPECT_EQ(layer.image, std::vector<uint8_t>(1024, 0));
}

TEST(UserViewLayer, ScalesEachColumnsPeakTo31PixelsEachWay) {
  // 256 doubles: two per column; column c peaks at c / 127 (one NaN and one infinity mixed in).
  std::vector<double> samples(256, 0.0);
  for (std::size_t c = 0; c < 128; ++c) samples[2 * c + (c % 2)] = -double(c) / 127;
  samples[2 * 10 + 1] = std::numeric_limits<double>::quiet_NaN();
  samples[2 * 20 + 1] = std::numeric_limits<double>::infinity();
  ShmProducer producer(ShmProducer::unique_name("-f64-200-0"), 8 * samples.size());
  producer.write_doubles(samples);
  UserViewLayer layer = layer_on(producer.name());
  layer.refresh();
  auto lit = [&](uint32_t column, uint32_t row) {
    return (layer.image[row * 16 + column / 8] >> (7 - column % 8)) & 1;
  };
  for (uint32_t c : {0u, 10u, 20u, 64u, 127u}) {
    SCOPED_TRACE(c);
    const uint32_t bar = c == 20 ? 31 : uint32_t(double(c) / 127 * 31);
    uint32_t lit_rows = 0;
    for (uint32_t row = 0; row < 64; ++row) lit_rows += lit(c, row);
    EXPECT_EQ(lit_rows, 2 * bar);
    if (bar) {
      EXPECT_TRUE(lit(c, 30) && lit(c, 31) && lit(c, 31 - bar) && lit(c, 30 + bar));
    }
  }
}

TEST(UserViewLayer, DrawsNothingForShortOrCountlessWaveforms) {
  ShmProducer short_one(ShmProducer::unique_name("-f32-16-0"), 4 * 100);
  short_one.write_floats(std::vector<float>(100, 1.0f));
  UserViewLayer layer = layer_on(short_one.name());
  layer.refresh();
  EXPECT_EQ(layer.image, std::vector<uint8_t>(1024, 0));
  EXPECT_FALSE(layer.dirty);

  ShmProducer too_few(ShmProducer::unique_name("-f32-300-0"), 4 * 256);
  too_few.write_floats(std::vector<float>(256, 1.0f));
  layer = layer_on(too_few.name());
  layer.refresh();
  EXPECT_EQ(layer.image, std::vector<uint8_t>(1024, 0));

  ShmProducer no_count(ShmProducer::unique_name("-f32-0-0"), 4 * 256);
  layer = layer_on(no_count.name());
  layer.refresh();
  EXPECT_TRUE(layer.image.empty());
  EXPECT_TRUE(layer.dirty);
}

// A reader that keeps the reads handed to it until the test finishes them, as a worker thread
// and its hand-back to the drawing thread would.
struct HeldReads final : WaveformReader {
  void start(WaveformRead read) override { reads.push_back(std::move(read)); }
  void finish(std::size_t i) {
    reads[i].out->picture = waveform_picture(reads[i].object, reads[i].kind, reads[i].sample_count);
    reads[i].out->done = true;
  }
  std::vector<WaveformRead> reads;
};

TEST(UserViewLayer, HandsWaveformsToAReaderOneReadAtATime) {
  ShmProducer producer(ShmProducer::unique_name("-f32-128-1"), 4 * 256);
  producer.write_floats(std::vector<float>(256, 1.0f));
  UserViewLayer layer = layer_on(producer.name());
  HeldReads reader;
  layer.refresh(&reader);
  ASSERT_EQ(reader.reads.size(), 1u);
  EXPECT_TRUE(layer.image.empty());  // nothing read on this thread
  EXPECT_FALSE(layer.dirty);

  // Redraw requests while the read is out wait, as one, until it is in.
  for (int request = 0; request < 3; ++request) {
    layer.dirty = true;
    layer.refresh(&reader);
  }
  EXPECT_EQ(reader.reads.size(), 1u);
  reader.finish(0);
  producer.write_floats(std::vector<float>(256, 0.0f));
  layer.refresh(&reader);
  EXPECT_EQ(layer.image[30 * 16], 0xFF);  // full bars of the first read
  EXPECT_EQ(layer.width, 128u);
  ASSERT_EQ(reader.reads.size(), 2u);
  reader.finish(1);
  layer.refresh(&reader);
  EXPECT_EQ(layer.image, std::vector<uint8_t>(1024, 0));
  EXPECT_EQ(reader.reads.size(), 2u);

  // A read of an object the layer no longer names is not taken in.
  ShmProducer renamed(ShmProducer::unique_name("-f32-128-1"), 4 * 256);
  UserView view;
  ViewData data;
  data.shm_name = producer.name();
  view.update_layers("0 wave", data);
  RecordingCanvas canvas;
  view.render(canvas, &reader);
  ASSERT_EQ(reader.reads.size(), 3u);
  data.shm_name = renamed.name();
  view.update_layers("0 wave", data);
  producer.write_floats(std::vector<float>(256, 1.0f));
  reader.finish(2);
  view.layers[0].dirty = false;
  view.layers[0].refresh(&reader);
  EXPECT_TRUE(view.layers[0].image.empty());

  // A stopped read ends with what it has.
  const std::atomic<bool> stop{true};
  EXPECT_EQ(waveform_picture(*SharedMemory::open(producer.name()), LayerKind::F32, 128, &stop),
            std::vector<uint8_t>(1024, 0));
}

TEST(UserViewLayer, OpensOnlySinglePrintablePathComponents) {
  for (const char* name : {"", "/", "a/b", "/a/b", ".", "..", "../x", "tab\tname"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(SharedMemory::valid_name(name));
  }
  EXPECT_TRUE(SharedMemory::valid_name("/scope-f32-1024-2"));
  EXPECT_TRUE(SharedMemory::valid_name("scope f32"));
  EXPECT_FALSE(SharedMemory::valid_name(std::string(300, 'a')));

  UserViewLayer layer = layer_on("../dev/shm-escape");
  layer.refresh();
  EXPECT_FALSE(layer.shm);
  layer = layer_on(ShmProducer::unique_name());  // not there yet: tried again next frame
  layer.refresh();
  EXPECT_FALSE(layer.shm);
  EXPECT_TRUE(layer.dirty);
}

TEST(UserView, RendersVisibleLayersInZOrder) {
  ShmProducer back(ShmProducer::unique_name(), 32 + 1);
  ShmProducer front(ShmProducer::unique_name(), 32 + 1);
  ShmProducer off(ShmProducer::unique_name(), 32 + 1);
  for (ShmProducer* p : {&back, &front, &off}) p->write_image(0, 8, 1, 0, 0, {{0x01}});
  UserView view;
  auto add = [&](const std::string& key, const ShmProducer& p, int8_t z, bool hidden) {
    ViewData data;
    data.view = 1;
    data.z = z;
    data.hidden = hidden;
    data.shm_name = p.name();
    view.update_layers(key, data);
  };
  add("0 front", front, 5, false);
  add("0 back", back, -3, false);
  add("0 off", off, 0, true);
  RecordingCanvas canvas;
  back.write_image(0, 8, 1, 1, 0, {{0x01}});  // tell the two apart by x
  view.render(canvas);
  ASSERT_EQ(canvas.drawn.size(), 2u);
  EXPECT_EQ(canvas.drawn[0].x, 1);
  EXPECT_EQ(canvas.drawn[1].x, 0);
  EXPECT_EQ(off.read(0, 1)[0], 1);  // a hidden layer is not even read
}

}  // namespace
}  // namespace userview
