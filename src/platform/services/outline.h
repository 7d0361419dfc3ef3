#pragma once
// The mesh outline: a coloured edge the renderer draws around an object's mesh.
// Added at run time (`object.addComponent<Outline>()`) or set in a scene; headless runs keep
// it as data only.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/enum_names.h"
#include "platform/core/math.h"

namespace railhop {

enum class OutlineMode {
    All,          ///< the whole silhouette, also where other geometry hides it
    VisibleOnly,  ///< only the parts of the edge that are in view
};
template <>
struct EnumNames<OutlineMode> {
    static constexpr EnumName<OutlineMode> list[] = {{OutlineMode::All, "all"},
                                                     {OutlineMode::VisibleOnly, "visibleOnly"}};
};

class Outline : public Component {
public:
    Color color{1, 1, 1, 1};                   ///< scene field "color"
    float width = 2.0f;                        ///< screen pixels. Scene field "width"
    OutlineMode mode = OutlineMode::VisibleOnly;  ///< scene field "mode": "all" or "visibleOnly"

    static void describe(TypeBuilder<Outline>& t);
};

}  // namespace railhop
