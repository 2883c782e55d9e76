// UpdateData: the data asset that lists the three upgrade tracks.
//
// No code reads it (the live tracks come only from the settings store); it exists so the scene
// data can carry the track list. Its track record is a type of its own with the same shape as the
// stored one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct UpdateData {
    struct UpdateStructor {
        std::string fieldName;
        std::int32_t maxLevel = 0;
        std::int32_t currentLevel = 1;
        float step = 0;
        float unitPrice = 0;

        friend bool operator==(const UpdateStructor&, const UpdateStructor&) = default;
    };

    // "FireRate", "TowerHP" and "Rage", each at currentLevel 1 with every other field 0.
    UpdateData();

    std::vector<UpdateStructor> updateInfo;
};
