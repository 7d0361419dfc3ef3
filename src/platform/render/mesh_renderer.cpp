/*
 * Ties mesh renderers and their materials to the scene format: which fields they have, how JSON
 * values are checked, read and written, and how the component and the model file kind are
 * registered. Checking reports problems through a FieldChecker, while reading reports nothing and
 * falls back where a name is unknown. Model files go through modelFileProblem both when a scene
 * names one and when the asset kind checks a file.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/core/types.h"
#include "platform/render/model_file.h"

namespace railhop {

namespace {
// The result points into `fields`, so it lasts only as long as that vector does; null means no
// field has that name.
const FieldInfo* findRecordField(const std::vector<FieldInfo>& fields, std::string_view name) {
    for (const FieldInfo& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}
}  // namespace

void Material::describe(TypeBuilder<Material>& t) {
    t.field("color", &Material::color);
    t.field("emissive", &Material::emissive);
}

void FieldCodec<Material>::check(const Json& v, FieldChecker& c) {
    if (!v.is_object()) {
        c.error("expected a record {\"color\", \"emissive\", \"palette\"} of Material, got " + v.dump());
        return;
    }
    const std::vector<FieldInfo>& fields = recordFields<Material>();
    for (const auto& [key, value] : v.items()) {
        c.push(key);
        // "palette" is not among the fields describe() lists, so without this branch it would be
        // reported as unknown.
        if (key == "palette") {
            const std::string problem = value.is_string() ? c.paletteMaterialProblem(value.get_ref<const std::string&>())
                                                          : "expected a palette material's name, got " + value.dump();
            if (!problem.empty()) c.error(problem);
        } else if (const FieldInfo* field = findRecordField(fields, key)) {
            field->check(value, c);
        } else {
            c.error("unknown field " + inQuotes(key) + " of record Material (it has color, emissive and palette)");
        }
        // Every key reaches this pop, even after an error, so the checker's path stays balanced
        // and the remaining keys are still checked.
        c.pop();
    }
}

// A palette name is not kept in the Material, so one read through a palette is written as plain
// field values.
Json FieldCodec<Material>::write(const Material& v) { return RecordCodec::write(&v, recordFields<Material>()); }

void FieldCodec<Material>::read(const Json& v, Material& out, const FieldReader& r) {
    const std::vector<FieldInfo>& fields = recordFields<Material>();
    // The palette entry goes in first and the record's own fields second, so the record wins: with
    // a palette giving color and emissive and a record giving color, color comes from the record.
    // A missing, non-string or unknown palette name leaves just the record's fields.
    if (v.is_object())
        if (const auto name = v.find("palette"); name != v.end() && name->is_string())
            if (const Json* shared = r.paletteMaterial(name->get_ref<const std::string&>()))
                RecordCodec::read(*shared, &out, r, fields);
    RecordCodec::read(v, &out, r, fields);
}

namespace {

/// A model file is read when the scene is checked, once per file, so a broken one stops the
/// load (and `railhop validate`) instead of leaving a hole in the picture.
void checkModel(const Json& v, FieldChecker& c) {
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) return;  // the type check speaks; empty: no model
    const std::string problem = c.checkAssetFile("model", v.get<std::string>(), [](const std::string& assetsDir,
                                                                                 const std::string& relativePath) {
        return modelFileProblem(assetsDir, relativePath);
    });
    if (!problem.empty()) c.error(problem);
}

}  // namespace

void FieldCodec<MeshShape>::check(const Json& v, FieldChecker& c) {
    if (!v.is_string() || !meshShapeFromName(v.get<std::string>()))
        c.error("expected a mesh name (box, cylinder, sphere, capsule, cone, plane or track), got " + v.dump());
}

void FieldCodec<MeshShape>::read(const Json& v, MeshShape& out, const FieldReader&) {
    // An unknown name becomes a box.
    out = meshShapeFromName(v.get<std::string>()).value_or(MeshShape::Box);
}

Json FieldCodec<MeshShape>::write(const MeshShape& v) { return std::string(meshShapeName(v)); }

void MeshRenderer::setMaterial(const Material& material) {
    material_ = material;
    // Goes up on each call, even when the new material equals the old one.
    ++materialVersion_;
}

void MeshRenderer::setColor(const Color& color) {
    material_.color = color;
    ++materialVersion_;
}

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh);
    t.field("material", &MeshRenderer::material_);
    t.field("castShadow", &MeshRenderer::castShadow);
    t.field("gauge", &MeshRenderer::gauge);
    // checkModel is attached to this field alone, to look at the file behind the name.
    t.field("model", &MeshRenderer::model, &checkModel);
}

void registerRenderTypes(ComponentTypes& types) {
    types.add<MeshRenderer>("MeshRenderer");
    types.addAssetKind({"model", "", {".gltf", ".glb"}, [](const AssetFile& file, std::vector<std::string>& errors) {
                            if (std::string problem = modelFileProblem(file.assetsDir, file.relative); !problem.empty())
                                errors.push_back(std::move(problem));
                        }});
}

}  // namespace railhop
