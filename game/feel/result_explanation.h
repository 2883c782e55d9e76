// ResultExplanation: the result screen says why the level ended and what would help, in looks
// only (the rules' result step, reward and records stay as they are):
//
//   ResultWhy     how the level ended: "The castle fell at 38 s of 62: 14 enemies still to come"
//                 or "Level 6 won in 55 s";
//   ResultPay     what the coins were for: "23 kills × 4 + level 6 × 20 = 212";
//   ResultAdvice  after a loss only: the upgrade whose next level adds the most strength per coin
//                 and whether the coins reach it ("Buy Fire rate Lvl 4: +0.5 shots/s for 465 —
//                 you have 520" / "Fire rate Lvl 4 costs 465: 245 more to go"); after three
//                 losses in a row at one level, on the standard difficulty, it also points to the
//                 gentle one in Settings.
//
// It runs when the result panel opens, inside the level end, before the reward is paid: so it
// reads the level's clock, counters and record as the level left them, and works the reward out
// by the same rule. The losses in a row are counted for as long as the game runs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "game/core/level_state.h"
#include "game/core/rule_values.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ck {
class TextLabel;
}

struct UpdateStructor;

// The three upgrade tracks in their ids' order: fire rate, castle, rage.
using UpgradeTracks = std::array<const UpdateStructor*, 3>;

// The strength the next level of track `id` adds, as a fraction of the base: shots a second gained
// for the fire rate, 1/(1 - s(L+1)) - 1/(1 - s L); the step of the base hit points for the castle;
// half the step for rage, which is on only part of the time. 0 at the maximum or for a bad track.
double upgradeStrengthGain(int id, const UpdateStructor& track);
// The track whose next level adds the most strength per coin of its price; nullopt when every
// track is at its maximum.
std::optional<int> bestValueUpgrade(const UpgradeTracks& tracks,
                                    const RuleValues& rules = kStandardRules);

std::string resultWhyText(LevelState state, std::int32_t level, float elapsed, float length,
                          std::int32_t stillToCome, std::int32_t onField);
// The reward as the rules pay it: coins per kill, and per level number after a win.
std::string resultPayText(LevelState state, std::int32_t level, std::int32_t kills,
                          const RuleValues& rules = kStandardRules);
// `gain`: what the next level adds, as the card writes it ("+0.5 shots/s").
std::string resultAdviceText(int id, std::int32_t nextLevel, const std::string& gain,
                             std::int32_t price, std::int32_t coins);

inline constexpr const char* kGentleAdvice =
    "Three losses in a row: Settings has a gentle difficulty";
// The track's name as its button says it.
const char* upgradeName(int id);

class ResultExplanation : public ck::Cloneable<ResultExplanation> {
public:
    ck::Ref<ck::TextLabel> why;
    ck::Ref<ck::TextLabel> pay;
    ck::Ref<ck::TextLabel> advice;

    void onActivate() override;
    void remapRefs(const ck::RefRemap& r) override;

    // Losses in a row at one level, this one included (0 after a win).
    std::int32_t lossesInARow() const { return losses_; }

private:
    std::int32_t lossLevel_ = 0;
    std::int32_t losses_ = 0;
};
