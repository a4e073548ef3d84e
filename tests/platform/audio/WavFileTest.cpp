/*
 * Tests rendering an OutputUnit's callback through OfflineDriver into a 32-bit float stereo WAV,
 * and reading such files back with Platform::readWav. Each test gets its own scratch folder from
 * the fixture. A test builds a unit with a render callback and renders a number of frames to a
 * path. It then checks the raw header bytes or the parsed fields, and what is left on disk when a
 * render fails. The last test pins down paths that are not regular files, such as devices, a FIFO
 * and a folder: they are written in place or refused, and never replaced.
 */
#include "platform/audio/OfflineDriver.h"
#include "platform/audio/WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Platform::OfflineDriver;
using Platform::OutputUnit;

namespace {

class WavFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test name together keep each test's folder apart; remove_all
        // first clears whatever an earlier run with the same seed left.
        dir_ = fs::temp_directory_path() /
               ("wav-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file makes the stream fail, so the iterator range is empty and the vector is
    // empty.
    return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
    // The last byte is widened to uint32_t before its shift by 24, since a promoted int would
    // overflow for bytes of 0x80 and up; the caller must keep at + 3 inside the vector.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

} // namespace

TEST_F(WavFileTest, OfflineRenderWritesAStereoFloatFileThatReadsBack) {
    OutputUnit unit;
    // With at most 100 frames per slice, 1001 frames take several callbacks and a short last
    // slice, so sampleTime must carry on across slices for the read-back values to match.
    unit.setMaximumFramesPerSlice(100);
    unit.setRenderCallback([](const OutputUnit::RenderCall& call) {
        for (unsigned i = 0; i < call.frames; ++i) {
            const auto t = static_cast<float>(call.sampleTime + i);
            call.channels[0][i] = std::sin(t * 0.01f) * 0.5f;
            call.channels[1][i] = -t / 1000.0f;
        }
        return true;
    });
    OfflineDriver driver(unit);
    const std::string file = path("out.wav");
    const auto result = driver.renderToWav(file, 1001);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_FALSE(fs::exists(file + ".part"));

    // The header, byte by byte: RIFF size, fmt of IEEE float, fact frames, data size.
    const auto bytes = fileBytes(file);
    // 58 header bytes are 12 for RIFF/WAVE, 26 for the fmt chunk, 12 for fact and 8 for the data
    // chunk header; each frame is 2 channels of 4 bytes.
    ASSERT_EQ(bytes.size(), 58u + 1001u * 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(bytes, 16), 18u);
    // Format tag 3 is IEEE float; the fmt size of 18 includes the extension-size field.
    EXPECT_EQ(bytes[20] | (bytes[21] << 8), 3);
    EXPECT_EQ(std::string(bytes.begin() + 38, bytes.begin() + 42), "fact");
    EXPECT_EQ(le32(bytes, 46), 1001u);
    EXPECT_EQ(std::string(bytes.begin() + 50, bytes.begin() + 54), "data");
    EXPECT_EQ(le32(bytes, 54), 1001u * 8u);

    std::string error;
    const auto wav = Platform::readWav(file, &error);
    ASSERT_TRUE(wav) << error;
    EXPECT_EQ(wav->formatTag, 3);
    EXPECT_EQ(wav->channels, 2);
    EXPECT_EQ(wav->sampleRate, 44100u);
    EXPECT_EQ(wav->byteRate, 44100u * 8u);
    EXPECT_EQ(wav->blockAlign, 8);
    EXPECT_EQ(wav->bitsPerSample, 32);
    ASSERT_EQ(wav->frames, 1001u);
    for (uint64_t i = 0; i < wav->frames; ++i) {
        const auto t = static_cast<float>(i);
        // Exact equality holds because the same float expression as in the callback is recomputed
        // here, and 32-bit samples are stored as they are.
        ASSERT_EQ(wav->sample(i, 0), std::sin(t * 0.01f) * 0.5f) << i;
        ASSERT_EQ(wav->sample(i, 1), -t / 1000.0f) << i;
    }
    // Channel 1 reaches -1000 / 1000 = -1 at frame 1000, while channel 0 stays within 0.5, so the
    // peak is the magnitude 1.0.
    EXPECT_NEAR(result.peak, 1.0f, 1e-6);
}

TEST_F(WavFileTest, TheSampleRateOfTheUnitIsTheFilesRate) {
    OutputUnit unit;
    unit.setSampleRate(48000.0);
    unit.setRenderCallback([](const OutputUnit::RenderCall&) { return true; });
    OfflineDriver driver(unit);
    ASSERT_TRUE(driver.renderToWav(path("48k.wav"), 10).ok);
    const auto wav = Platform::readWav(path("48k.wav"));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->sampleRate, 48000u);
    EXPECT_EQ(wav->frames, 10u);
}

TEST_F(WavFileTest, AFailedRenderLeavesNoFileAndAnUnwritablePathIsReported) {
    OutputUnit unit;
    unit.setMaximumFramesPerSlice(16);
    // Only the slice at sample 0 succeeds, so with 16-frame slices the render of 64 frames fails
    // on its second slice.
    unit.setRenderCallback([](const OutputUnit::RenderCall& call) { return call.sampleTime == 0; });
    OfflineDriver driver(unit);
    const auto failed = driver.renderToWav(path("failed.wav"), 64);
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(fs::exists(path("failed.wav")));
    EXPECT_FALSE(fs::exists(path("failed.wav.part")));

    // A parent folder that doesn't exist makes the file impossible to create.
    const auto unwritable = driver.renderToWav(path("missing/folder/x.wav"), 64);
    EXPECT_FALSE(unwritable.ok);
    EXPECT_NE(unwritable.error.find("cannot create"), std::string::npos);
}

TEST_F(WavFileTest, ReaderRefusesWhatIsNotAFloatWav) {
    const auto write = [&](const std::string& name, const std::vector<unsigned char>& b) {
        std::ofstream(path(name), std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                           static_cast<std::streamsize>(b.size()));
        return path(name);
    };
    std::string error;
    EXPECT_FALSE(Platform::readWav(path("absent.wav"), &error));
    EXPECT_FALSE(Platform::readWav(write("text.wav", {'h', 'e', 'l', 'l', 'o'}), &error));
    EXPECT_EQ(error, "not a RIFF/WAVE file");

    // A 16-bit PCM header with two frames of data.
    std::vector<unsigned char> pcm = {'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E',
                                      'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
                                      0x44, 0xac, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0,
                                      'd', 'a', 't', 'a', 4, 0, 0, 0, 1, 0, 2, 0};
    EXPECT_FALSE(Platform::readWav(write("pcm.wav", pcm), &error));
    EXPECT_EQ(error, "not 32-bit IEEE float samples");

    // A data chunk that claims more bytes than the file holds.
    pcm[20] = 3;
    // With tag 3 already set, 32 bits and a block align of 4 get past the format check, so the
    // data size of 200, with only 4 bytes present, is what gets refused.
    pcm[34] = 32;
    pcm[32] = 4;
    pcm[40] = 200;
    EXPECT_FALSE(Platform::readWav(write("short.wav", pcm), &error));
    EXPECT_EQ(error, "truncated chunk");
}

// A render into a device or a pipe goes into it or is refused: what the path names stays.
TEST_F(WavFileTest, APathThatIsNotAFileIsWrittenInPlaceOrRefusedAndNeverReplaced) {
    OutputUnit unit;
    unit.setMaximumFramesPerSlice(16);
    unit.setRenderCallback([](const OutputUnit::RenderCall&) { return true; });
    OfflineDriver driver(unit);
    const auto isCharacterDevice = [](const char* p) { return fs::is_character_file(fs::symlink_status(p)); };

    // /dev/null takes every write and seek, so the render succeeds and the device stays a
    // character device.
    EXPECT_TRUE(driver.renderToWav("/dev/null", 64).ok);
    EXPECT_TRUE(isCharacterDevice("/dev/null"));

    // Writes to /dev/full fail with ENOSPC, whose message holds "No space left".
    const auto full = driver.renderToWav("/dev/full", 64);
    EXPECT_FALSE(full.ok);
    EXPECT_NE(full.error.find("No space left"), std::string::npos) << full.error;
    EXPECT_TRUE(isCharacterDevice("/dev/full"));

    // A pipe with a reader: it cannot seek back to complete the header.
    const std::string fifo = path("pipe.wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening the read end first, and without blocking, keeps the writer's open of the FIFO from
    // blocking.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const auto piped = driver.renderToWav(fifo, 64);
    ::close(reader);
    EXPECT_FALSE(piped.ok);
    EXPECT_NE(piped.error.find("cannot seek back"), std::string::npos) << piped.error;
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_FALSE(fs::exists(fifo + ".part"));

    // A folder is refused and stays a folder.
    const auto folder = driver.renderToWav(dir_.string(), 64);
    EXPECT_FALSE(folder.ok);
    EXPECT_TRUE(fs::is_directory(dir_));
}
