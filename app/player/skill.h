// How well the built-in player plays: named skill profiles, and one player's own skill drawn from a
// seed, so that many players of one profile (or of a mix of them) are as many different people.
//
// A person sees a target and presses on it a moment later (the reaction time), presses near its
// point rather than on it (the aim error, in screen pixels), sometimes goes on firing the wrong
// colour instead of flipping (the colour-mistake rate), and closes the game for good after losing
// a level too many times in a row (the session habit). The `perfect` player is the machine: it
// does all of it at once and never gives up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class SkillProfile { Novice, Casual, Skilled, Perfect };

// The screen height the aim errors are given for (the default screen, 1080 x 1920).
inline constexpr float kSkillScreenHeight = 1920;

inline constexpr const char* kSkillHelp =
    "how well the built-in player plays: novice, casual or skilled (a person: a reaction time "
    "from seeing a target to pressing on it, an aim error in pixels of a 1920-pixel-high screen "
    "(scaled to the screen played, as the walkers are drawn), a share of choices "
    "made with the wrong colour, and a number of lost attempts in a row at one level after which "
    "it closes the game), perfect (default: aims at once, never misses, never gives up), or mix: "
    "novice, casual or skilled drawn from the seed (30, 45, 25 %); each person's own figures are "
    "drawn from the seed about the profile's";

// One player's skill.
struct Skill {
    SkillProfile profile = SkillProfile::Perfect;
    // Seconds from a decision (taken on what the field shows) to the pointer acting on it.
    float reactionSeconds = 0;
    // The spread of a press about its point: the standard deviation of each screen axis, in
    // pixels of a screen kSkillScreenHeight high (a press scales it to its own screen's height,
    // which the walkers' drawn size follows).
    float aimErrorPx = 0;
    // The share of decisions at a target of the other colour taken without flipping: the player
    // holds on and fires the wrong colour at it.
    float colourMistakeRate = 0;
    // Lost attempts in a row at one level after which the player closes the game; 0: never.
    int patience = 0;
    // The player's own random draws (reactions, presses, mistakes) start from here; they never
    // touch the game's random source.
    std::uint32_t noiseSeed = 1;

    bool perfect() const { return profile == SkillProfile::Perfect; }
    // Whether the player closes the game after `lostInARow` lost attempts at one level.
    bool givesUp(int lostInARow) const { return patience > 0 && lostInARow >= patience; }
};

// The names --skill takes: the profiles and "mix".
std::vector<std::string> skillNames();
std::string_view skillProfileName(SkillProfile profile);

// The skill of the player with seed `seed`: of the named profile (or, for "mix", of a profile
// drawn from the seed: novice 30 %, casual 45 %, skilled 25 %), each figure drawn about the
// profile's own. `perfect` draws nothing. nullopt for a name that is no profile.
std::optional<Skill> drawSkill(std::string_view name, std::uint32_t seed);

}  // namespace app
