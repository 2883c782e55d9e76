// Vibration pulses: counted, then passed to the hook.

#include "platform/device/vibration.h"

#include <limits>

namespace ck {

void Vibration::pulse() {
    if (pulses_ < std::numeric_limits<int>::max()) ++pulses_;
    if (onPulse) onPulse();
}

}  // namespace ck
