#pragma once
// The running level number as the analytics services receive it: plain decimal text.
#include <string>

namespace railhop {

class Scene;

std::string levelText(Scene& scene);

}  // namespace railhop
