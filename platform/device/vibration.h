// Vibration: the device's vibration motor as the game sees it.
//
// Headless runs have no motor, so a pulse is counted (tests and the script runner read the count)
// and handed to an optional hook; the window backend uses the hook to shake the camera instead.
#pragma once

#include <functional>

namespace ck {

class Vibration {
public:
    // One pulse with the default pattern.
    void pulse();
    // Pulses so far (stops counting at the largest int).
    int pulses() const { return pulses_; }

    // Called once per pulse when set.
    std::function<void()> onPulse;

private:
    int pulses_ = 0;
};

}  // namespace ck
