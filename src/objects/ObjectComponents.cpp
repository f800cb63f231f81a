/*
 * Registers the escape object script and the three device piece types with the engine, each under
 * a string spelled like its class.
 */
#include "objects/ObjectComponents.h"

#include "engine/Registry.h"
#include "objects/EscapeObjManager.h"
#include "objects/gimic16.h"
#include "objects/gimic4.h"
#include "objects/gimicbar.h"

namespace kel {

void registerObjectComponents() {
    registerComponent<EscapeObjManager>("EscapeObjManager");
    registerComponent<gimic4>("gimic4");
    registerComponent<gimic16>("gimic16");
    registerComponent<gimicbar>("gimicbar");
}

}  // namespace kel
