// Shared named materials: a material starts from the palette's entry of its name, values
// beside the name win, and a name the palette lacks is an error that lists what it has.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/render/mesh_renderer.h"
#include "test_components.h"

namespace railhop::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Writes a palette file next to the scenes and templates folders, then checks how materials that
// name its entries come out after loading, or which errors loading and validation report. Values
// are read from the finished MeshRenderer, so the tests see the palette entry already merged with
// the material's own keys. A test that wants a palette has to write it before it loads or
// validates a scene.
class PaletteTest : public SceneFilesTest {
protected:
    PaletteTest() {
        // The render types have to be in the registry before the scene is made from it, or the
        // files could not use MeshRenderer. The journal is taken from the new scene because that
        // scene owns it.
        registerRenderTypes(types);
        scene = std::make_unique<Scene>(types);
        journal = &scene->addService(std::make_unique<Journal>());
    }
    void writePalette() {
        // The two entries use both ways to write a colour, hex text and a list of numbers. Only
        // the lamp sets emissive, so the brick shows what an omitted value becomes.
        write("palette.json", R"({"materials": {"brick": {"color": "#ff0000"},
                                                "lamp": {"color": [1, 1, 0.5], "emissive": true}}})");
    }
};

TEST_F(PaletteTest, MaterialsStartFromTheirPaletteEntry) {
    writePalette();
    write("templates/post.json", R"({"name": "post", "objects": [
        {"id": "p", "components": [{"type": "MeshRenderer", "material": {"palette": "lamp"}}]}]})");
    const LoadedScene loaded = load(write("scenes/town.json", R"({"objects": [
        {"id": "wall", "components": [{"type": "MeshRenderer", "material": {"palette": "brick"}}]},
        {"id": "dark", "components": [{"type": "MeshRenderer", "material": {"palette": "lamp", "color": "#000000"}}]},
        {"id": "post1", "template": "post"}]})"));
    const Material& wall = loaded.objects.at("wall")->getComponent<MeshRenderer>()->material();
    // "#ff0000" gives red 1, green 0 and blue 0, with alpha 1 filled in because the text has none.
    EXPECT_EQ(wall.color, (Color{1, 0, 0, 1}));
    EXPECT_FALSE(wall.emissive);
    const Material& dark = loaded.objects.at("dark")->getComponent<MeshRenderer>()->material();
    EXPECT_EQ(dark.color, (Color{0, 0, 0, 1})) << "a colour beside the name wins";
    EXPECT_TRUE(dark.emissive) << "what it leaves out comes from the palette";
    const Material& lamp = loaded.objects.at("post1")->getComponent<MeshRenderer>()->material();
    // The list has three numbers, so alpha is again 1.
    EXPECT_EQ(lamp.color, (Color{1, 1, 0.5f, 1})) << "templates take palette names too";
    EXPECT_TRUE(scene->instantiate(*scene->findTemplate("post")).getComponent<MeshRenderer>()->material().emissive)
        << "copies made by code carry the palette's values";
}

TEST_F(PaletteTest, AnUnknownNameListsThePalette) {
    writePalette();
    const std::string scenePath = write("scenes/typo.json", R"({"objects": [
        {"id": "wall", "components": [{"type": "MeshRenderer", "material": {"palette": "brik"}}]}]})");
    // The same file goes through validation here and through a real load below, since both must
    // find the misspelt name.
    const auto errors = validateFiles(types, {scenePath}, templatesDir());
    EXPECT_THAT(errors, Contains(HasSubstr("typo.json: object \"wall\" (wall): component MeshRenderer: field "
                                           "\"material\".palette: unknown palette material \"brik\" (" +
                                           (dir / "palette.json").string() + " has brick, lamp)")));
    EXPECT_THAT(loadErrors(scenePath), Contains(HasSubstr("unknown palette material \"brik\"")));
    EXPECT_THAT(scene->rootObjects(), IsEmpty());
}

TEST_F(PaletteTest, ABrokenOrMissingPaletteSaysWhere) {
    const std::string scenePath = write("scenes/uses.json", R"({"objects": [
        {"id": "wall", "components": [{"type": "MeshRenderer", "material": {"palette": "brick"}}]}]})");
    // No palette has been written yet in this test, so the message must say that the file is
    // missing instead of listing names.
    EXPECT_THAT(validateFiles(types, {scenePath}, templatesDir()),
                Contains(HasSubstr("unknown palette material \"brick\" (there is no palette file")));
    // Each value is wrong in its own way: "red" is not an accepted colour form, 1 is a number
    // where true or false is needed, and "shine" is no material key. Both faults of "glow" must be
    // reported, so checking cannot stop at the first.
    const std::string palettePath =
        write("palette.json", R"({"materials": {"brick": {"color": "red"}, "glow": {"emissive": 1, "shine": 2}}})");
    const auto errors = validateFiles(types, {palettePath}, templatesDir());
    EXPECT_THAT(errors, Contains(HasSubstr("palette.json: material \"brick\": color: expected a colour")));
    EXPECT_THAT(errors, Contains(HasSubstr("palette.json: material \"glow\": emissive: expected true or false")));
    EXPECT_THAT(errors, Contains(HasSubstr("palette.json: material \"glow\": shine: unknown key")));
    // Contains would also pass if the error appeared twice, so the matches are counted.
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& e) { return e.find("\"brick\": color") != std::string::npos; }),
              1)
        << "the palette is reported once";
}

}  // namespace
}  // namespace railhop::test
