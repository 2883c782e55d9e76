// The track list of the UpdateData asset.

#include "game/core/update_data.h"

UpdateData::UpdateData() {
    for (const char* name : {"FireRate", "TowerHP", "Rage"}) {
        UpdateStructor track;
        track.fieldName = name;
        updateInfo.push_back(track);
    }
}
