// The scene contract's object names that scripts and the built-in player address: every named
// button, label and panel. The state object reports each of them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/castle/unlock_progress.h"

namespace app {

// The names that stand still whatever the shop sells; the shop's items are numbered from the
// counts of weapons and castles the game has, so a weapon added to the game is reported here
// without a line of its own.
inline constexpr std::array<std::string_view, 25> kFixedButtonNames{"Play",
                                                                    "Continue",
                                                                    "Pause",
                                                                    "Resume",
                                                                    "MessageOk",
                                                                    "UpgradeFireRate",
                                                                    "UpgradeCastle",
                                                                    "UpgradeRage",
                                                                    "Shop",
                                                                    "ShopBack",
                                                                    "Wepons",
                                                                    "Guns",
                                                                    "Settings",
                                                                    "SettingsBack",
                                                                    "SoundToggle",
                                                                    "VolumeDown",
                                                                    "VolumeUp",
                                                                    "ColourCueToggle",
                                                                    "DamageNumbersToggle",
                                                                    "HintsToggle",
                                                                    "ReducedMotionToggle",
                                                                    "VibrationToggle"};

// The labels whose names carry no item number. The three upgrades have a level and a price label
// each, listed here by hand, while the shop's price labels are added by labelNames. The array's
// size is written out, so a new name needs the 20 raised with it, or the list does not compile.
inline constexpr std::array<std::string_view, 20> kFixedLabelNames{"coinTXT",
                                                                   "lvlTXT",
                                                                   "levelStateInResultMenu",
                                                                   "coinCollectableBTN",
                                                                   "textBox",
                                                                   "percent",
                                                                   "unlockStaffName",
                                                                   "UnitCount",
                                                                   "UpgradeFireRateLevel",
                                                                   "UpgradeFireRatePrice",
                                                                   "UpgradeCastleLevel",
                                                                   "UpgradeCastlePrice",
                                                                   "UpgradeRageLevel",
                                                                   "UpgradeRagePrice",
                                                                   "Hint",
                                                                   "ResultWhy",
                                                                   "ResultPay",
                                                                   "ResultAdvice",
                                                                   "LevelCoins",
                                                                   "MessageShortfall"};

// Every button and label the state object reports: the fixed ones, then the shop's items
// ("ShopWeapon0".."ShopWeaponN", "ShopCastle0".."ShopCastleM") and the prices of those sold
// ("ShopWeapon1Price".., "ShopCastle1Price"..).
inline void addNumberedNames(std::vector<std::string>& out, std::string_view prefix, int first,
                             int last, std::string_view suffix = {}) {
    // Both ends are included: prefix "ShopWeapon" with first 1, last 3 and suffix "Price" appends
    // ShopWeapon1Price, ShopWeapon2Price and ShopWeapon3Price. When first is above last nothing is
    // added. The names go behind whatever `out` already holds, so the order of the calls is the
    // order of the list.
    for (int id = first; id <= last; ++id)
        out.push_back(std::string(prefix) + std::to_string(id) + std::string(suffix));
}

// The list is built on the first call and kept until the program ends, so callers may hold on to
// the reference and to views of its strings. Being a local static of an inline function, it is one
// list for the whole program, and its first use is guarded by the language against two threads
// building it at once.
inline const std::vector<std::string>& buttonNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out(kFixedButtonNames.begin(), kFixedButtonNames.end());
        // The ids start at 0 and the constant is the last id, not the number of buttons: were
        // kUnlockableWeapons 3, there would be four, ShopWeapon0 to ShopWeapon3. The castles below
        // follow the same rule.
        addNumberedNames(out, "ShopWeapon", 0, kUnlockableWeapons);
        addNumberedNames(out, "ShopCastle", 0, kUnlockableTowers);
        return out;
    }();
    return names;
}

// Built once and shared in the same way as buttonNames, with the fixed labels first, then the
// weapon prices, then the castle prices.
inline const std::vector<std::string>& labelNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out(kFixedLabelNames.begin(), kFixedLabelNames.end());
        // Prices start at 1, where the buttons start at 0: item 0 has a button but no price label,
        // so starting at 0 here would add a name the shop does not use.
        addNumberedNames(out, "ShopWeapon", 1, kUnlockableWeapons, "Price");
        addNumberedNames(out, "ShopCastle", 1, kUnlockableTowers, "Price");
        return out;
    }();
    return names;
}

// The only names the `until` command accepts. They are compared exactly, case included, so "play"
// is the panel and "Play" the button. The same text is then looked up among the scene's objects,
// so a spelling here, "extraBouns" too, can only change together with the object's own name.
inline constexpr std::array<std::string_view, 7> kPanelNames{
    "menu", "play", "result", "shop", "message", "extraBouns", "settings"};

}  // namespace app
