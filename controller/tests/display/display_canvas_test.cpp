// User views composed over the text frame, read from shared memory a separate producer writes.
#include "display/display_canvas.hpp"

#include <gtest/gtest.h>

#include "frame_art.hpp"
#include "testkit/shm_producer.hpp"
#include "userview/user_view.hpp"

namespace display {
namespace {

using display_test::art;
using testkit::ShmProducer;

// One image layer of view 1 on the producer's object.
userview::UserView view_of(const ShmProducer& producer, bool xor_) {
  userview::ViewData data;
  data.view = 1;
  data.xor_ = xor_;
  data.shm_name = producer.name();
  userview::UserView view;
  view.update_layers("0 picture", data);
  return view;
}

class DisplayCanvasTest : public ::testing::Test {
 protected:
  // "Text": the left half of a 16 x 2 area lit.
  void SetUp() override { screen.fill_solid({0, 0, 8, 2}, true); }
  RodeRizalay screen;
  ShmProducer producer{ShmProducer::unique_name(), 32 + 4};
};

TEST_F(DisplayCanvasTest, AddsTheLayerOverTheTextOrInvertsItWithXor) {
  struct Case {
    bool xor_;
    const char* frame;
  };
  const Case cases[] = {
      {false,
       "############....\n"
       "#########......#\n"},
      {true,
       "####....####....\n"
       "#########......#\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xor_);
    RodeRizalay text;
    text.fill_solid({0, 0, 8, 2}, true);
    producer.write_image(0, 16, 2, 0, 0, {{0x0F, 0xF0, 0x00, 0x81}});
    userview::UserView view = view_of(producer, c.xor_);
    DisplayCanvas canvas(text);
    view.render(canvas);
    EXPECT_EQ(art(text, {0, 0, 16, 2}), c.frame);
    EXPECT_EQ(text.render_mode(), RenderMode::Set);
  }
}

TEST_F(DisplayCanvasTest, ClipsALayerPlacedOffTheLeftEdge) {
  producer.write_image(0, 16, 2, -8, 0, {{0xFF, 0x81, 0x00, 0x18}});
  userview::UserView view = view_of(producer, true);
  DisplayCanvas canvas(screen);
  view.render(canvas);
  EXPECT_EQ(art(screen, {0, 0, 16, 2}),
            ".######.........\n"
            "###..###........\n");
  // Seen again next frame without a new image: the same picture, drawn again.
  RodeRizalay next;
  DisplayCanvas next_canvas(next);
  view.render(next_canvas);
  EXPECT_EQ(art(next, {0, 0, 16, 2}),
            "#......#........\n"
            "...##...........\n");
}

}  // namespace
}  // namespace display
