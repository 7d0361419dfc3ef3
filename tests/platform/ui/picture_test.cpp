// UI pictures: PNG files under the assets folder decode to RGBA; a bad path, a missing file or
// a file that is not a whole PNG is refused with the reason.
#include "platform/ui/ui_picture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace railhop {
namespace {

using ::testing::HasSubstr;

// Row 0: opaque red, half-clear green, clear blue; row 1: four-channel ramps.
const std::vector<unsigned char> kRgba3x2{
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d, 0x74, 0x66, 0x1a, 0x00, 0x00, 0x00,
    0x1e, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x08, 0x1b, 0x40, 0x14, 0x03,
    0x97, 0x88, 0x9c, 0x86, 0x91, 0x8d, 0x5b, 0x40, 0x54, 0x4a, 0x5e, 0x05, 0x00, 0x69, 0x00, 0x07, 0x89, 0x8d,
    0xeb, 0xe0, 0x4d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
// Three channels, no alpha: (200, 100, 50), (1, 2, 3).
const std::vector<unsigned char> kRgb2x1{
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7b, 0x40, 0xe8, 0xdd, 0x00, 0x00, 0x00,
    0x0f, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x38, 0x91, 0x62, 0xc4, 0xc8, 0xc4, 0x0c, 0x00, 0x07, 0x7d,
    0x01, 0x65, 0x0b, 0x26, 0xc3, 0xdd, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// A whole decoded buffer is compared, four bytes per pixel: 3 x 2 pixels make 24 bytes and 2 x 1
// make 8, so extra bytes at the end fail as well.
TEST(DecodePng, GivesRgbaRowsFromTheTop) {
    struct Case {
        const std::vector<unsigned char>* file;
        int width, height;
        std::vector<std::uint8_t> rgba;
    };
    // Colour stays unmultiplied: the half-clear green is still 0, 255, 0 beside alpha 128, and the
    // clear blue keeps its 255 under alpha 0. The three-channel file gains an alpha of 255 for
    // each pixel.
    for (const Case& c : {Case{&kRgba3x2, 3, 2, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,  //
                                                  10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}},
                          Case{&kRgb2x1, 2, 1, {200, 100, 50, 255, 1, 2, 3, 255}}}) {
        Picture picture;
        std::string error;
        ASSERT_TRUE(decodePng(*c.file, picture, error)) << error;
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_EQ(picture.rgba, c.rgba);
    }
}

TEST(PicturePath, OnlyPlainPathsInsideTheAssetsFolder) {
    struct Case {
        const char* path;
        const char* problem;  // empty: accepted
    };
    // images/../../coin.png goes one folder down and two up, so it ends above the assets folder; a
    // check of the first characters alone would accept it.
    for (const Case& c : {Case{"images/coin.png", ""}, Case{"coin.png", ""}, Case{"images/hud/fuel-2.png", ""},
                          Case{"", "no picture path"},
                          Case{"/usr/share/coin.png", "is an absolute path; write it relative to the assets folder"},
                          Case{"file:coin.png", "names a URI scheme"},
                          Case{"../coin.png", "may not leave the assets folder"},
                          Case{"images/../../coin.png", "may not leave the assets folder"},
                          Case{"images\\coin.png", "separate folders with '/'"},
                          Case{"images/coin.jpg", "is not a .png file"}}) {
        const std::string problem = picturePathProblem(c.path);
        // An accepted path is compared outright, because HasSubstr of an empty string matches any
        // text and would let a refusal pass.
        if (*c.problem == '\0')
            EXPECT_EQ(problem, "") << c.path;
        else
            EXPECT_THAT(problem, HasSubstr(c.problem)) << c.path;
    }
}

// Gives each test a folder tree on disk to use as the assets folder. The process id in the name
// keeps test processes that run side by side apart; tests within one process reuse the name in
// turn, which works because the destructor clears the tree.
class LoadPictureTest : public ::testing::Test {
protected:
    LoadPictureTest()
        : dir_(std::filesystem::temp_directory_path() / ("railhop_pictures_" + std::to_string(getpid()))) {
        std::filesystem::create_directories(dir_ / "images");
    }
    ~LoadPictureTest() override { std::filesystem::remove_all(dir_); }
    // The folder part of the path has to exist already, since ofstream creates none. The stream is
    // a temporary that closes at the end of the statement, so the bytes are written out before
    // loadPicture opens the file.
    void write(const std::string& relative, const std::vector<unsigned char>& bytes) {
        std::ofstream(dir_ / relative, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path dir_;
};

TEST_F(LoadPictureTest, SaysWhatIsWrongWithTheFile) {
    write("images/good.png", kRgba3x2);
    write("images/text.png", {'h', 'e', 'l', 'l', 'o'});
    // Byte 50 lies inside the IDAT chunk, which spans bytes 33 to 75, so the header stays whole
    // and the pixel data falls short.
    write("images/cut.png", std::vector<unsigned char>(kRgba3x2.begin(), kRgba3x2.begin() + 50));
    std::vector<unsigned char> garbled = kRgba3x2;  // the IDAT's deflate data from its third byte on
    // Only bytes 43 to 59 change. The chunk's length field still fits the file, so the failure has
    // to come from decompressing the data and not from walking the chunks.
    std::fill(garbled.begin() + 43, garbled.begin() + 60, 0xff);
    write("images/garbled.png", garbled);
    // An IEND chunk takes 12 bytes: 4 for its length, 4 for its type, no data, and 4 for its
    // checksum. Without them the file ends right after IDAT, at byte 75.
    std::vector<unsigned char> noEnd(kRgba3x2.begin(), kRgba3x2.end() - 12);
    write("images/noend.png", noEnd);
    // Files that are not pictures at all: none may hang the check or be read whole.
    ASSERT_EQ(::mkfifo((dir_ / "images/fifo.png").c_str(), 0600), 0);
    // Reading /dev/zero gives bytes without end, and a plain open of a FIFO for reading blocks
    // until a writer comes, so the kind of file has to be known before its content is read. The
    // link is judged by what it points to: the error names a device.
    std::filesystem::create_symlink("/dev/zero", dir_ / "images/zero.png");
    std::filesystem::create_directories(dir_ / "images/folder.png");
    write("images/huge.png", {'x'});
    std::filesystem::resize_file(dir_ / "images/huge.png", 300'000'000);  // sparse: no disk is used
    struct Case {
        const char* path;
        const char* error;  // empty: loads
    };
    for (const Case& c : {Case{"images/good.png", ""}, Case{"images/missing.png", "images/missing.png: no such file"},
                          Case{"images/text.png", "images/text.png: not a PNG file"},
                          Case{"images/cut.png", "images/cut.png: broken PNG: the file ends inside its IDAT chunk "
                                                 "(bytes 33 to 75; it has 50)"},
                          Case{"images/noend.png", "broken PNG: the file ends at byte 75 without its IEND chunk"},
                          Case{"images/garbled.png", "broken PNG: its compressed pixels (IDAT, bytes 33 to 75) do not decode: "},
                          Case{"images/fifo.png", "images/fifo.png: is not a regular file (a FIFO)"},
                          Case{"images/zero.png", "images/zero.png: is not a regular file (a device)"},
                          Case{"images/folder.png", "images/folder.png: is a directory"},
                          Case{"images/huge.png", "images/huge.png: is 300000000 bytes, more than the 33554432"},
                          Case{"../images/good.png", "may not leave the assets folder"}}) {
        Picture picture;
        std::string error;
        const bool loaded = loadPicture(dir_.string(), c.path, picture, error);
        if (*c.error == '\0') {
            EXPECT_TRUE(loaded) << error;
            EXPECT_EQ(picture.width, 3);
        } else {
            EXPECT_FALSE(loaded) << c.path;
            EXPECT_THAT(error, HasSubstr(c.error)) << c.path;
        }
    }
}

TEST_F(LoadPictureTest, RefusesAPictureTooLargeForTheAtlasBeforeDecodingIt) {
    // A header claiming 5000 x 10 pixels is enough: nothing is decoded.
    std::vector<unsigned char> wide = kRgb2x1;
    // Bytes 16 to 19 of a PNG hold the width, high byte first: 0x1388 = 19 x 256 + 136 = 5000. The
    // height after them stays 1, hence 5000 x 1 in the message. The header's checksum isn't
    // recomputed, so the size has to be reported ahead of any checksum error.
    wide[16] = 0x00, wide[17] = 0x00, wide[18] = 0x13, wide[19] = 0x88;
    write("images/wide.png", wide);
    Picture picture;
    std::string error;
    EXPECT_FALSE(loadPicture(dir_.string(), "images/wide.png", picture, error));
    EXPECT_THAT(error, HasSubstr("too large: 5000 x 1 pixels"));
}

}  // namespace
}  // namespace railhop
