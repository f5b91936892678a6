// The vorn-host program: renders a library to WAV and prints what it reported.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "host/audio_file.hpp"
#include "host/preset_state.hpp"

namespace {

struct Outcome {
  int status;
  std::string output;
};

Outcome run(const std::string& args) {
  const std::string command = std::string(VORN_HOST_PATH) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

class VornHostCli : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir_template[] = "/tmp/vorn-host-cli-XXXXXX";
    dir = mkdtemp(dir_template);
  }
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
  std::string dir;
};

TEST_F(VornHostCli, RendersAndPrintsWhatTheLibraryReported) {
  const std::string out = dir + "/out.wav";
  const Outcome r =
      run(std::string("render ") + TESTPATCH_A + " --signal sine:440 --seconds 0.5 --out " + out +
          " --bang hello@10 --set gain=0.25@20 --tempo 90@30 --transport 1@40 --preset-out " + dir +
          "/p.json");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("log [INFO] hello from the test patch"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("number  valout  number_obj-1  0.25"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("list    listout  Meter~/loadmess_obj-1  [1 2 3]"), std::string::npos);
  EXPECT_NE(r.output.find("30.000 ms  number  tempo  0  90"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("40.000 ms  number  transport  0  1"), std::string::npos);

  vornhost::Audio audio;
  std::string error;
  ASSERT_TRUE(vornhost::read_audio(out, audio, error)) << error;
  EXPECT_EQ(audio.channels.size(), 2u);
  EXPECT_EQ(audio.frames(), 24000u);
  EXPECT_EQ(audio.sample_rate, 48000);

  // The same render again gives the same file, and the saved preset holds the last gain.
  const std::string again = dir + "/again.wav";
  const Outcome r2 =
      run(std::string("render ") + TESTPATCH_A + " --signal sine:440 --seconds 0.5 --out " + again +
          " --bang hello@10 --set gain=0.25@20");
  ASSERT_EQ(r2.status, 0) << r2.output;
  vornhost::Audio second;
  ASSERT_TRUE(vornhost::read_audio(again, second, error)) << error;
  EXPECT_EQ(second.channels, audio.channels);
  std::ifstream preset_file(dir + "/p.json");
  std::stringstream preset_text;
  preset_text << preset_file.rdbuf();
  vornhost::PresetState preset;
  ASSERT_TRUE(preset.fromJson(preset_text.str(), error)) << error;
  ASSERT_NE(preset.child("gain"), nullptr);
  EXPECT_EQ(preset.child("gain")->number("value"), 0.25);

  // A WAV file as input: its rate and length carry over.
  const std::string from_file = dir + "/from-file.wav";
  const Outcome r3 = run(std::string("render ") + TESTPATCH_A + " --in " + out + " --out " +
                         from_file + " --set gain=1");
  ASSERT_EQ(r3.status, 0) << r3.output;
  vornhost::Audio third;
  ASSERT_TRUE(vornhost::read_audio(from_file, third, error)) << error;
  ASSERT_EQ(third.frames(), 24000u);
  EXPECT_EQ(third.channels[0][12000], audio.channels[0][12000]);
}

TEST_F(VornHostCli, RefusesWhatIsNotAPatchLibrary) {
  const Outcome r = run("render libm.so.6 --out " + dir + "/x.wav");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("does not export GetPatcherFactoryFunction"), std::string::npos)
      << r.output;
  const Outcome unknown =
      run(std::string("render ") + TESTPATCH_A + " --set nope=1 --out " + dir + "/x.wav");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.output.find("no parameter 'nope'"), std::string::npos) << unknown.output;
}

}  // namespace
