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
  // The 2>&1 merges the program's standard error into the captured output, so error messages can
  // be matched as well.
  const std::string command = std::string(VORN_HOST_PATH) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = pclose(pipe);
  // This is the exit code when the program exited normally, and -1 otherwise, for example when it
  // was ended by a signal.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

class VornHostCli : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir_template[] = "/tmp/vorn-host-cli-XXXXXX";
    // mkdtemp replaces the XXXXXX in dir_template in place, and dir keeps a copy of the resulting
    // path.
    dir = mkdtemp(dir_template);
  }
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
  std::string dir;
};

TEST_F(VornHostCli, RendersAndPrintsWhatTheLibraryReported) {
  const std::string out = dir + "/out.wav";
  const Outcome r = run(
      std::string("render ") + TESTPATCH_A + " --signal sine:440 --seconds 0.5 --out " + out +
      " --bang hello@10 --set gain=0.25@20 --tempo 90@30 --transport 1@40 --trace --preset-out " +
      dir + "/p.json");
  // Each @ sets the time in ms at which an action happens. Half a second at 48000 Hz gives the
  // 24000 frames checked below.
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
  // A second render with fewer options must reproduce the first file's samples exactly.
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
  ASSERT_TRUE(preset.from_json(preset_text.str(), error)) << error;
  ASSERT_NE(preset.child("gain"), nullptr);
  // The preset saved by the first run keeps 0.25, the gain last set.
  EXPECT_EQ(preset.child("gain")->number("value"), 0.25);

  // A WAV file as input: its rate and length carry over.
  const std::string from_file = dir + "/from-file.wav";
  const Outcome r3 = run(std::string("render ") + TESTPATCH_A + " --in " + out + " --out " +
                         from_file + " --set gain=1");
  ASSERT_EQ(r3.status, 0) << r3.output;
  vornhost::Audio third;
  ASSERT_TRUE(vornhost::read_audio(from_file, third, error)) << error;
  ASSERT_EQ(third.frames(), 24000u);
  // Only frame count and the channel 0 sample at frame 12000 are compared with the first render.
  EXPECT_EQ(third.channels[0][12000], audio.channels[0][12000]);
}

TEST_F(VornHostCli, ReportsParametersOutportsAndLevelsInShort) {
  const std::string trace = dir + "/trace.log";
  const Outcome r =
      run(std::string("render ") + TESTPATCH_A + " --signal sine:440:0.5 --seconds 0.5 --out " +
          dir + "/out.wav" + " --set gain=0.25@0 --set mode=2 --bang hello@10 --tempo 90@30" +
          " --tempo 90@40 --tempo 120@50 --transport 1@60 --outport tempo" +
          " --outport transport --trace-file " + trace);
  ASSERT_EQ(r.status, 0) << r.output;
  // The level line follows from a 0.5 sine scaled by a 0.25 gain. Its peak of 0.125 gives about
  // -18.06 dBFS, and its rms of 0.125/sqrt(2) gives about -21.07. The two tempo 90 changes
  // collapse into "(and 1 times more)".
  const std::string expected[] = {
      "parameters  gain 0.25, drive 0 %, mode full\n",
      "outports   tempo transport\n",
      "     8.000 ms  log [INFO] hello from the test patch\n",
      "    30.000 ms  tempo  90  (and 1 times more)\n",
      "    50.000 ms  tempo  120\n",
      "    60.000 ms  transport  1\n",
      "output 1  peak -18.1 dBFS, rms -21.1 dBFS\n",  // 0.5 x 0.25: -18.06 and -21.07
      "rendered 0.5 s (2 in, 2 out at 48000 Hz) to " + dir + "/out.wav\n",
  };
  std::size_t at = 0;
  for (const std::string& line : expected) {
    SCOPED_TRACE(line);
    const std::size_t found = r.output.find(line, at);
    ASSERT_NE(found, std::string::npos) << r.output;
    // Each search starts just after the previous match, so the lines must appear in this order.
    at = found + line.size();
  }
  // Internal boxes, unlisted outports and start-up traffic stay out of the short report but
  // are all in the trace file.
  for (const char* absent : {"valout", "setup", "peak  ", "param "}) {
    SCOPED_TRACE(absent);
    EXPECT_EQ(r.output.find(absent), std::string::npos) << r.output;
  }
  std::ifstream file(trace);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("number  valout  number_obj-1  0.25"), std::string::npos);
  EXPECT_NE(text.str().find("40.000 ms  number  tempo  0  90"), std::string::npos);
}

TEST_F(VornHostCli, ListsOnlyNumbersThatSettled) {
  const Outcome r =
      run(std::string("render ") + TESTPATCH_A + " --seconds 0.2 --out " + dir +
          "/out.wav --tempo 90@30 --tempo 100@31 --tempo 120@100 --settle 10" + " --outport tempo");
  ASSERT_EQ(r.status, 0) << r.output;
  // With --settle 10, tempo 90 at 30 ms is replaced after 1 ms and is left out. Tempo 100 holds 69
  // ms and 120 holds until the end at 200 ms, so both are listed.
  EXPECT_EQ(r.output.find("tempo  90"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("    31.000 ms  tempo  100\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("   100.000 ms  tempo  120\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("(1 numbers that held less than 10 ms not listed)"), std::string::npos);
}

TEST_F(VornHostCli, RefusesWhatIsNotAPatchLibrary) {
  // libm.so.6 loads by its library name but exports no patcher factory, so the program exits with
  // status 1.
  const Outcome r = run("render libm.so.6 --out " + dir + "/x.wav");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("does not export GetPatcherFactoryFunction"), std::string::npos)
      << r.output;
  const Outcome unknown =
      run(std::string("render ") + TESTPATCH_A + " --set nope=1 --out " + dir + "/x.wav");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.output.find("no parameter 'nope'"), std::string::npos) << unknown.output;
}

TEST_F(VornHostCli, DoubleKeepsEveryBitOfTheRender) {
  const std::string render =
      std::string("render ") + TESTPATCH_A + " --signal sine:441 --seconds 0.1";
  ASSERT_EQ(run(render + " --out " + dir + "/single.wav").status, 0);
  const Outcome r = run(render + " --double --out " + dir + "/double.wav");
  ASSERT_EQ(r.status, 0) << r.output;
  vornhost::Audio single, full;
  std::string error;
  ASSERT_TRUE(vornhost::read_audio(dir + "/single.wav", single, error)) << error;
  ASSERT_TRUE(vornhost::read_audio(dir + "/double.wav", full, error)) << error;
  ASSERT_EQ(full.channels.size(), single.channels.size());
  ASSERT_EQ(full.frames(), single.frames());
  bool finer = false;  // some sample needs more than 32 bits
  for (std::size_t c = 0; c < full.channels.size(); ++c)
    for (std::size_t f = 0; f < full.frames(); ++f) {
      const double v = full.channels[c][f];
      // Every double sample rounded to float must equal the single-precision render exactly. finer
      // then requires at least one sample that float cannot hold exactly.
      ASSERT_EQ(double(float(v)), single.channels[c][f]) << "channel " << c << " frame " << f;
      finer = finer || double(float(v)) != v;
    }
  EXPECT_TRUE(finer);
}

}  // namespace
