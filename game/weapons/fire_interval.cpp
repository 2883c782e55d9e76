// The interval in use of a weapon, from its base interval and the fire-rate upgrade track.
#include "game/core/update_structor.h"
#include "game/weapons/weapon.h"

float fireIntervalFor(float FireRate, const UpdateStructor& fireRateTrack) {
    // The level converts to float exactly for every level a track can reach; the product stays a
    // float, so even a damaged save's level gives a (possibly odd) float, never undefined
    // behaviour.
    return FireRate -
           FireRate * (fireRateTrack.step * static_cast<float>(fireRateTrack.currentLevel));
}
