// The skill profiles' figures and the draw of one player's skill from its seed.
#include "app/player/skill.h"

#include <algorithm>
#include <cmath>

#include "game/enemies/xorshift32.h"

namespace app {

namespace {

struct ProfileFigures {
    SkillProfile profile;
    std::string_view name;
    float reactionSeconds;
    float aimErrorPx;
    float colourMistakeRate;
    int patience;
};

// Reactions of a person to a target that must be picked among others and then tracked: half a
// second for someone new to the game, a quarter for a practised player. Aim errors on the
// default 1080 x 1920 screen (scaled with the height of another): a walker at the far end of the
// field is about 30 pixels wide, near the castle about 60, so a novice misses the far ones often
// and a skilled player seldom.
constexpr ProfileFigures kProfiles[] = {
    {SkillProfile::Novice, "novice", 0.45f, 30, 0.15f, 3},
    {SkillProfile::Casual, "casual", 0.30f, 15, 0.06f, 6},
    {SkillProfile::Skilled, "skilled", 0.18f, 6, 0.02f, 12},
    {SkillProfile::Perfect, "perfect", 0, 0, 0, 0},
};

// Spreads consecutive seeds over the whole state, so players 1, 2, 3 draw unrelated figures.
std::uint32_t mixBits(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

}  // namespace

std::vector<std::string> skillNames() {
    std::vector<std::string> names;
    for (const ProfileFigures& p : kProfiles) names.emplace_back(p.name);
    names.emplace_back("mix");
    return names;
}

std::string_view skillProfileName(SkillProfile profile) {
    for (const ProfileFigures& p : kProfiles)
        if (p.profile == profile) return p.name;
    return "perfect";
}

std::optional<Skill> drawSkill(std::string_view name, std::uint32_t seed) {
    Xorshift32 rng(mixBits(seed ^ 0x5ca1ab1eU));
    const ProfileFigures* figures = nullptr;
    if (name == "mix") {
        const float u = rng.NextFloat();
        figures = &kProfiles[u < 0.30f ? 0 : u < 0.75f ? 1 : 2];
    } else {
        for (const ProfileFigures& p : kProfiles)
            if (p.name == name) figures = &p;
    }
    if (!figures) return std::nullopt;
    Skill skill;
    skill.profile = figures->profile;
    if (skill.perfect()) return skill;
    // Each person is a quarter quicker or slower, steadier or shakier than the profile's own, half
    // again as careless or half as careless, and half again as patient or half as patient.
    skill.reactionSeconds = figures->reactionSeconds * rng.Range(0.75f, 1.25f);
    skill.aimErrorPx = figures->aimErrorPx * rng.Range(0.75f, 1.25f);
    skill.colourMistakeRate = figures->colourMistakeRate * rng.Range(0.5f, 1.5f);
    skill.patience =
        std::max(1, static_cast<int>(std::lround(figures->patience * rng.Range(0.5f, 1.5f))));
    skill.noiseSeed = rng.Next() | 1u;
    return skill;
}

}  // namespace app
