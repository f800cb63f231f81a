// The maker's house-ad feed. For now it only lives through the whole run;
// the feed download joins it later.
#pragma once
#include "state/SingletonScript.h"

namespace kel {

class MyEscapeAdManager : public SingletonScript<MyEscapeAdManager> {
public:
    const char* typeName() const override { return "MyEscapeAdManager"; }

protected:
    void Init() override;
};

}  // namespace kel
