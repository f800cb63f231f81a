/*
 * Makes the service components known to the registry, each under the name of its class. The
 * strings must agree with whatever looks the types up, and a new component needs its own line
 * here.
 */
#include "services/ServiceComponents.h"

#include "engine/Registry.h"
#include "services/AdManager.h"
#include "services/IconAdScript.h"
#include "services/LeaveDialog.h"
#include "services/MyEscapeAdManager.h"
#include "services/MyUtility.h"

namespace kel {

void registerServiceComponents() {
    registerComponent<AdManager>("AdManager");
    registerComponent<MyEscapeAdManager>("MyEscapeAdManager");
    registerComponent<IconAdScript>("IconAdScript");
    registerComponent<IconAdTitleScript>("IconAdTitleScript");
    registerComponent<MyUtility>("MyUtility");
    registerComponent<MessageDialog>("MessageDialog");
    registerComponent<LeaveDialog>("LeaveDialog");
}

}  // namespace kel
