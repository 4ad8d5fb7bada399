#include "platform/SeamRegistry.h"

namespace lumavert {

Q_LOGGING_CATEGORY(lcSeams, "ai.lumavert.mac.platform")

} // namespace lumavert
