// The scene contract's object names that scripts and the built-in player address: every named
// button, label and panel. The state object reports each of them.
#pragma once

#include <array>
#include <string_view>

namespace app {

inline constexpr std::array<std::string_view, 29> kButtonNames{"Play",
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
                                                               "ShopWeapon0",
                                                               "ShopWeapon1",
                                                               "ShopWeapon2",
                                                               "ShopWeapon3",
                                                               "ShopCastle0",
                                                               "ShopCastle1",
                                                               "ShopCastle2",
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

inline constexpr std::array<std::string_view, 25> kLabelNames{"coinTXT",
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
                                                              "ShopWeapon1Price",
                                                              "ShopWeapon2Price",
                                                              "ShopWeapon3Price",
                                                              "ShopCastle1Price",
                                                              "ShopCastle2Price",
                                                              "Hint",
                                                              "ResultWhy",
                                                              "ResultPay",
                                                              "ResultAdvice",
                                                              "LevelCoins",
                                                              "MessageShortfall"};

inline constexpr std::array<std::string_view, 7> kPanelNames{
    "menu", "play", "result", "shop", "message", "extraBouns", "settings"};

}  // namespace app
