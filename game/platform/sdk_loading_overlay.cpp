#include "engine/core/log.h"
#include "game/platform/sdk_util.h"

void SDKUtil::showLoadingOverlay() {}

void SDKUtil::removeLoadingOverlay() {}
