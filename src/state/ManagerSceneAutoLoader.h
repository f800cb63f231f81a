// Brings in the scene of the four services once, before the first scene of
// the game asks for any of them.
#pragma once

namespace kel {

class ManagerSceneAutoLoader {
public:
    /// Loads "ManagerScene" beside what is loaded, unless it already is.
    static void LoadManagerScene();
};

}  // namespace kel
