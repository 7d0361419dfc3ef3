// Small files that would write out huge scenes: a long chain of templates, templates that
// multiply, a scene of many big instances. Each is refused with one clear error, by the
// check and by the load alike, before the objects are made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/scene_io/expansion.h"
#include "test_components.h"

namespace railhop::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class BoundedExpansionTest : public SceneFilesTest {
protected:
    // chain0 holds chain1 holds ... chain{n-1}; each is a root and the instance of the next.
    std::string writeChain(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::string name = "chain" + std::to_string(i);
            std::string objects = R"({"id": "r"})";
            if (i + 1 < n)
                objects += R"(, {"id": "next", "template": "chain)" + std::to_string(i + 1) + R"(", "parent": "@r"})";
            write("templates/" + name + ".json", R"({"name": ")" + name + R"(", "objects": [)" + objects + "]}");
        }
        return write("scenes/chain.json", R"({"objects": [{"id": "start", "template": "chain0"}]})");
    }

    // times1 is a root and `copies` children; times{k} a root and `copies` copies of times{k-1}.
    void writeMultiplying(int levels, int copies) {
        for (int k = 1; k <= levels; ++k) {
            std::string objects = R"({"id": "r"})";
            for (int c = 0; c < copies; ++c) {
                objects += R"(, {"id": "c)" + std::to_string(c) + R"(", "parent": "@r")";
                if (k > 1) objects += R"(, "template": "times)" + std::to_string(k - 1) + R"(")";
                objects += "}";
            }
            const std::string name = "times" + std::to_string(k);
            write("templates/" + name + ".json", R"({"name": ")" + name + R"(", "objects": [)" + objects + "]}");
        }
    }

    static std::string copiesOfTimes1(int n) {
        std::string objects;
        for (int i = 0; i < n; ++i)
            objects += std::string(i ? ", " : "") + R"({"id": "b)" + std::to_string(i) + R"(", "template": "times1"})";
        return R"({"objects": [)" + objects + "]}";
    }

    std::vector<std::string> validate(const std::string& path) { return validateFiles(types, {path}, templatesDir()); }
};

TEST_F(BoundedExpansionTest, ChainsUpToTheNestingLimitLoad) {
    const LoadedScene loaded = load(writeChain(scene_io::kMaxTemplateNesting));
    EXPECT_EQ(loaded.objects.size(), scene_io::kMaxTemplateNesting);
}

TEST_F(BoundedExpansionTest, ALongerChainIsRefusedNamingIt) {
    // Thousands deep: before the limit, reading each template read the next on the stack.
    const std::string path = writeChain(5000);
    const std::string expected =
        "chain31.json: object \"next\" (next): templates nested more than 32 deep: chain0 -> chain1 -> ";
    EXPECT_THAT(loadErrors(path), Contains(HasSubstr(expected)));
    EXPECT_THAT(validate(path), Contains(HasSubstr(expected)));
    EXPECT_THAT(validate(templatesDir()), Contains(HasSubstr("chain32 -> chain33 -> ")))
        << "each template checked on its own counts its own chain";
    EXPECT_THAT(scene->rootObjects(), IsEmpty());
}

TEST_F(BoundedExpansionTest, MultiplyingTemplatesStopAtTheCapBeforeWritingOut) {
    // 10^8 objects from a few kilobytes: the count stops it near 200,000 objects.
    writeMultiplying(8, 10);
    const std::string path = write("scenes/bomb.json", R"({"objects": [{"id": "bomb", "template": "times8"}]})");
    const std::string expected = "times6.json: object \"c1\" (c1): writing out its templates would make more than "
                                 "200000 objects: stopped at \"c1\", a copy of template \"times5\" (111111 objects)";
    EXPECT_THAT(loadErrors(path), Contains(HasSubstr(expected)));
    EXPECT_THAT(validate(path), Contains(HasSubstr(expected)));
    EXPECT_THAT(scene->rootObjects(), IsEmpty());
}

TEST_F(BoundedExpansionTest, TheCheckAndTheLoadRefuseTheSameSceneOverTheCap) {
    writeMultiplying(1, 9999);  // 10,000 objects a copy
    const std::string path = write("scenes/many.json", copiesOfTimes1(21));
    const std::string expected = "many.json: object \"b20\" (b20): writing out its templates would make more than "
                                 "200000 objects: stopped at \"b20\"";
    EXPECT_THAT(validate(path), Contains(HasSubstr(expected)));
    EXPECT_THAT(loadErrors(path), Contains(HasSubstr(expected)));

    // A scene that already holds objects has that much less room.
    load(write("scenes/fits.json", copiesOfTimes1(19)));
    EXPECT_THAT(loadErrors(path), Contains(HasSubstr("more than 10000 objects (the scene holds 190000 already): "
                                                     "stopped at \"b1\"")));
}

// A template "file" that is no regular file is never read: neither a FIFO (it would block)
// nor the zero device (it never ends). Each says what it is.
TEST_F(BoundedExpansionTest, ATemplateThatIsNoRegularFileSaysWhatItIs) {
    ASSERT_EQ(::mkfifo((dir / "templates/fifo.json").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "templates/zero.json");
    std::filesystem::create_directories(dir / "templates/folder.json");
    const std::string path = write("scenes/odd.json", R"({"objects": [{"id": "a", "template": "fifo"},
        {"id": "b", "template": "zero"}, {"id": "c", "template": "folder"}]})");
    for (const std::vector<std::string>& errors : {loadErrors(path), validate(path)}) {
        EXPECT_THAT(errors, Contains(HasSubstr("fifo.json: cannot read the file: is not a regular file (a FIFO)")));
        EXPECT_THAT(errors, Contains(HasSubstr("zero.json: cannot read the file: is not a regular file (a device)")));
        EXPECT_THAT(errors, Contains(HasSubstr("folder.json: cannot read the file: is a directory")));
    }
}

}  // namespace
}  // namespace railhop::test
