// Base of behaviours that need a one-time set-up which may be asked for
// before the engine would otherwise reach them (a service looked up by
// another script during its own creation, for example).
#pragma once
#include "engine/Component.h"

namespace kel {

class ScriptWithInit : public Component {
public:
    /// Runs Init the first time only; safe to call any number of times.
    void InitIfNeeded() {
        if (_isInitialized) return;
        // Marked after Init, as the contract says; a re-entrant call from
        // inside Init is harmless because services return their cached
        // handle before getting here again.
        Init();
        _isInitialized = true;
    }
    bool isInitialized() const { return _isInitialized; }

protected:
    virtual void Init() {}
    /// Creation hook: runs when the object is created.
    void Awake() override {}

private:
    bool _isInitialized = false;
};

}  // namespace kel
