// Plays through the real libcanberra and ALSA: ALSA's file plugin over the null device writes
// whatever is played on "default" into a WAV file, so no sound card is needed.
#include "platform/SoundPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>

using namespace zz;

namespace {

constexpr int ToneRate = 22050;
constexpr int ToneFrames = ToneRate / 5; // 0.2 s
constexpr double ToneFrequency = 440;

struct TWav {
    int Channels = 0;
    int Rate = 0;
    int Bits = 0;
    std::vector<std::int16_t> Samples;
};

void Put(std::string& Out, std::uint32_t Value, int Bytes) {
    for (int i = 0; i < Bytes; ++i)
        Out.push_back(static_cast<char>((Value >> (8 * i)) & 0xFF));
}

std::uint32_t Get(const std::string& In, std::size_t At, int Bytes) {
    std::uint32_t Value = 0;
    for (int i = Bytes - 1; i >= 0; --i)
        Value = (Value << 8) | static_cast<unsigned char>(In.at(At + i));
    return Value;
}

// 0.2 s of a 440 Hz sine at half scale, mono, 16 bit.
void WriteTone(const std::string& FileName) {
    std::string Data;
    for (int i = 0; i < ToneFrames; ++i) {
        const double Value = 0.5 * std::sin(2 * M_PI * ToneFrequency * i / ToneRate);
        Put(Data, static_cast<std::uint16_t>(static_cast<std::int16_t>(Value * 32767)), 2);
    }
    std::string Wav = "RIFF";
    Put(Wav, static_cast<std::uint32_t>(36 + Data.size()), 4);
    Wav += "WAVEfmt ";
    Put(Wav, 16, 4);
    Put(Wav, 1, 2); // PCM
    Put(Wav, 1, 2); // mono
    Put(Wav, ToneRate, 4);
    Put(Wav, ToneRate * 2, 4);
    Put(Wav, 2, 2);
    Put(Wav, 16, 2);
    Wav += "data";
    Put(Wav, static_cast<std::uint32_t>(Data.size()), 4);
    Wav += Data;
    std::ofstream(FileName, std::ios::binary).write(Wav.data(), std::streamsize(Wav.size()));
}

// The format and the 16-bit samples of a WAV file; the data chunk runs to the end of the file,
// whatever its header says.
TWav ReadWav(const std::string& FileName) {
    std::ifstream In(FileName, std::ios::binary);
    const std::string Bytes{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    TWav Wav;
    if (Bytes.size() < 12 || Bytes.compare(0, 4, "RIFF") != 0)
        return Wav;
    for (std::size_t At = 12; At + 8 <= Bytes.size();) {
        const std::string Id = Bytes.substr(At, 4);
        const std::uint32_t Size = Get(Bytes, At + 4, 4);
        if (Id == "fmt ") {
            Wav.Channels = static_cast<int>(Get(Bytes, At + 10, 2));
            Wav.Rate = static_cast<int>(Get(Bytes, At + 12, 4));
            Wav.Bits = static_cast<int>(Get(Bytes, At + 22, 2));
        } else if (Id == "data") {
            for (std::size_t i = At + 8; i + 1 < Bytes.size(); i += 2)
                Wav.Samples.push_back(static_cast<std::int16_t>(Get(Bytes, i, 2)));
            break;
        }
        At += 8 + Size + (Size & 1);
    }
    return Wav;
}

int Peak(const std::vector<std::int16_t>& Samples) {
    int Result = 0;
    for (std::int16_t Sample : Samples)
        Result = std::max(Result, std::abs(int(Sample)));
    return Result;
}

// libcanberra plays through ALSA into a device of the test's own, which writes played.wav of a
// temporary folder. The device has its own name because alsa.conf also loads the system's
// conf.d, where PipeWire's or PulseAudio's plugin takes over "default". The environment is set
// before each player is created, as libcanberra and ALSA read it then.
class CanberraSoundTest : public testing::Test {
protected:
    void SetUp() override {
        std::string Template = (std::filesystem::temp_directory_path() / "zz-sound-XXXXXX");
        ASSERT_NE(mkdtemp(Template.data()), nullptr);
        Dir = Template;
        Played = (Dir / "played.wav").string();
        const std::string Config = (Dir / "asound.conf").string();
        std::ofstream(Config) << "pcm.zz_capture {\n  type file\n  slave.pcm \"null\"\n  file \""
                              << Played << "\"\n  format \"wav\"\n}\n";
        setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + Config).c_str(), 1);
        setenv("CANBERRA_DRIVER", "alsa", 1);
        setenv("CANBERRA_DEVICE", "zz_capture", 1);
    }

    void TearDown() override {
        unsetenv("ALSA_CONFIG_PATH");
        unsetenv("CANBERRA_DRIVER");
        unsetenv("CANBERRA_DEVICE");
        std::error_code Ignored;
        std::filesystem::remove_all(Dir, Ignored);
    }

    // What reached the device from one Play of Sound.
    TWav PlayAndCapture(TCanberraSoundPlayer& Player, const std::string& Sound) {
        std::filesystem::remove(Played);
        Player.Play(Sound);
        return ReadWav(Played);
    }

    std::filesystem::path Dir;
    std::string Played;
};

} // namespace

TEST_F(CanberraSoundTest, AFileIsPlayedWholeBeforePlayReturns) {
    const std::string Tone = (Dir / "tone.wav").string();
    WriteTone(Tone);
    TCanberraSoundPlayer Player;

    const TWav Wav = PlayAndCapture(Player, Tone);

    EXPECT_EQ(Wav.Channels, 1);
    EXPECT_EQ(Wav.Rate, ToneRate);
    EXPECT_EQ(Wav.Bits, 16);
    ASSERT_GE(Wav.Samples.size(), std::size_t(ToneFrames) * 9 / 10) << "the whole tone";
    EXPECT_LE(Wav.Samples.size(), std::size_t(ToneFrames) * 2);
    EXPECT_GT(Peak(Wav.Samples), 32767 * 4 / 10);
    // A 440 Hz tone crosses zero 880 times a second.
    int Crossings = 0;
    for (std::size_t i = 1; i < std::size_t(ToneFrames); ++i)
        Crossings += (Wav.Samples[i - 1] < 0) != (Wav.Samples[i] < 0);
    EXPECT_NEAR(Crossings, 2 * ToneFrequency * ToneFrames / ToneRate, 4);
}

TEST_F(CanberraSoundTest, ThemeEventFirstThenFileThenTheThemesBell) {
    TCanberraSoundPlayer Player;
    const TWav Bell = PlayAndCapture(Player, "bell");
    const TWav Warning = PlayAndCapture(Player, "dialog-warning");
    ASSERT_GT(Peak(Bell.Samples), 0) << "the theme's bell";
    ASSERT_GT(Peak(Warning.Samples), 0) << "another event of the theme";
    EXPECT_NE(Bell.Samples, Warning.Samples);

    for (const std::string& Missing :
         std::vector<std::string>{"no-such-event", (Dir / "missing.wav").string(), ""}) {
        SCOPED_TRACE(Missing);
        EXPECT_NO_THROW(EXPECT_EQ(PlayAndCapture(Player, Missing).Samples, Bell.Samples));
    }
}

TEST_F(CanberraSoundTest, NoSoundSystemMeansSilenceWithoutAnError) {
    const std::string Tone = (Dir / "tone.wav").string();
    WriteTone(Tone);
    setenv("CANBERRA_DRIVER", "no-such-driver", 1);
    TCanberraSoundPlayer Player;
    EXPECT_NO_THROW(Player.Play(Tone));
    EXPECT_FALSE(std::filesystem::exists(Played));
}
