#pragma once
// The check-time rules of an Animator entry that uses clips: its clip set is a sound file,
// every clip its states name is in it, the parameters that pick and add clips are declared,
// and every object the clips move is below the animator's object in the same file.
#include "platform/core/describe.h"

namespace railhop {

/// The assets subfolder of clip-set files.
inline constexpr const char* kClipFolder = "animations";

/// ComponentType::checkAssets of "Animator".
void checkAnimatorClips(const ComponentAssetCheck& check);

}  // namespace railhop
