// Partial results as JSON: every number of a run's accounts as it was, so a merge rebuilds the
// runs exactly (doubles are written in their shortest form that reads back the same).
#include "app/balance/balance_parts.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/options.h"

namespace app {

namespace {

using nlohmann::json;

// mergeParts compares this text whole, so a change to a key, or to the order of values inside an
// attempt row, needs a new text here, or parts of the old layout would be read by the new rules.
constexpr const char* kFormat = "chromakeep balance part 1";

// The keys are the contract with accountFrom, which looks each one up by name. A field added on
// one side alone is either lost in the merge or makes every part unreadable.
json accountJson(const LevelAccount& a) {
    return json{{"level", a.level},
                {"attempts", a.attempts},
                {"won", a.won},
                {"seconds", a.seconds},
                {"kills", a.kills},
                {"earned", a.earned},
                {"spentOnTracks", a.spentOnTracks},
                {"spentOnItems", a.spentOnItems},
                {"spentOther", a.spentOther},
                {"trackLevels", a.trackLevels},
                {"coinsAtEnd", a.coinsAtEnd},
                {"nextUpgradePrice", a.nextUpgradePrice}};
}

// at() throws on a missing key and get() on a value of the wrong kind. Both errors derive from
// json::exception, which mergeParts turns into a UsageError naming the file, so no check is needed
// here.
LevelAccount accountFrom(const json& j) {
    LevelAccount a;
    a.level = j.at("level").get<int>();
    a.attempts = j.at("attempts").get<int>();
    a.won = j.at("won").get<bool>();
    a.seconds = j.at("seconds").get<double>();
    a.kills = j.at("kills").get<int>();
    a.earned = j.at("earned").get<long long>();
    a.spentOnTracks = j.at("spentOnTracks").get<std::array<long long, 3>>();
    a.spentOnItems = j.at("spentOnItems").get<std::array<long long, kShopItems>>();
    a.spentOther = j.at("spentOther").get<long long>();
    a.trackLevels = j.at("trackLevels").get<std::array<int, 3>>();
    a.coinsAtEnd = j.at("coinsAtEnd").get<int>();
    a.nextUpgradePrice = j.at("nextUpgradePrice").get<int>();
    return a;
}

// Rows are bare arrays without keys, so position alone gives a value its meaning. attemptFrom
// reads by the same positions, and two numbers swapped here would be read back without an error.
json attemptsJson(const std::vector<AttemptRow>& attempts) {
    json out = json::array();
    for (const AttemptRow& a : attempts)
        out.push_back({a.level, a.attempt, a.won, a.seconds, a.kills, a.enemiesLeft, a.earned,
                       a.spentBefore, a.boughtBefore, a.hpLost});
    return out;
}

// The size is checked first because operator[] on a const array does not check its index. Throwing
// json's own error type sends a row of the wrong length through the same catch in mergeParts as
// other malformed values.
AttemptRow attemptFrom(const json& j) {
    if (!j.is_array() || j.size() != 10) throw json::type_error::create(302, "attempt", &j);
    AttemptRow a;
    a.level = j[0].get<int>();
    a.attempt = j[1].get<int>();
    a.won = j[2].get<bool>();
    a.seconds = j[3].get<double>();
    a.kills = j[4].get<int>();
    a.enemiesLeft = j[5].get<int>();
    a.earned = j[6].get<long long>();
    a.spentBefore = j[7].get<long long>();
    a.boughtBefore = j[8].get<int>();
    a.hpLost = j[9].get<std::array<double, 3>>();
    return a;
}

// What the parts of one run must agree on: mergeParts compares these fields between files. Threads
// are left out, so shards played with different thread counts still merge, and designs are
// compared by name, not by their values.
json planJson(const BalancePlan& plan, const std::vector<DesignRuns>& runs) {
    json designs = json::array();
    for (const DesignRuns& d : runs) designs.push_back(d.name);
    return json{{"players", plan.players}, {"levels", plan.levels},
                {"seed", plan.seed},       {"strategy", std::string(strategyName(plan.strategy))},
                {"skill", plan.skill},     {"screen", {plan.screenWidth, plan.screenHeight}},
                {"designs", designs}};
}

}  // namespace

// "2/5" gives index 2 and count 5. Whatever fails on the way, be it a missing slash, text that is
// no number or a value out of range, falls through to the one throw at the end.
Shard parseShard(const std::string& text) {
    const auto slash = text.find('/');
    // from_chars skips no leading space and takes no plus sign, and the whole piece must be used
    // up, so "", " 2" and "5x" give nothing, as does a number too large for int. "-1" does parse
    // and is left to the range check.
    auto number = [&](std::string_view s) -> std::optional<int> {
        int v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
        return v;
    };
    // The split is at the first slash, so "1/2/3" leaves "2/3" for the second number, which is
    // refused for its leftover text.
    if (slash != std::string::npos) {
        const auto k = number(std::string_view(text).substr(0, slash));
        const auto n = number(std::string_view(text).substr(slash + 1));
        if (k && n && *n >= 1 && *n <= 100000 && *k >= 1 && *k <= *n) return {*k, *n};
    }
    throw UsageError{"--shard: must be K/N with 1 <= K <= N <= 100000, not \"" + text + "\""};
}

// The shard's fields and the runs are added to the plan's own object, at the same level.
// mergeParts strips these four keys again before it compares plans, so another key that differs
// between shards must join its erase list.
std::string partText(const BalancePlan& plan, const std::vector<DesignRuns>& runs, Shard shard) {
    json part = planJson(plan, runs);
    part["format"] = kFormat;
    part["shard"] = shard.index;
    part["shards"] = shard.count;
    json byDesign = json::array();
    for (const DesignRuns& d : runs) {
        json players = json::array();
        // Each design's runs have a slot for every player, played here or not, so the shard test
        // decides what is written. Shard 2 of 3 with six players writes players 2 and 5, from
        // indices 1 and 4.
        for (std::size_t p = 0; p < d.runs.size(); ++p) {
            if (!shard.plays(static_cast<int>(p) + 1)) continue;
            const PlayerRun& r = d.runs[p];
            json levels = json::array();
            for (const LevelAccount& a : r.levels) levels.push_back(accountJson(a));
            // The player's number is stored because the place in this array does not tell it:
            // player 5 of shard 2 of 3 stands second. The profile goes out as its enum number, so
            // renumbering SkillProfile would change what existing parts mean.
            players.push_back({{"player", p + 1},
                               {"seed", r.seed},
                               {"profile", static_cast<int>(r.profile)},
                               {"closed", r.closed},
                               {"stuck", r.stuck},
                               {"lostInARow", r.lostInARow},
                               {"levels", levels},
                               {"attempts", attemptsJson(r.attempts)}});
        }
        // A design gets its array even when this shard has no player, since mergeParts matches
        // runs to designs by position.
        byDesign.push_back(players);
    }
    part["runs"] = byDesign;
    return part.dump() + "\n";
}

// The first part sets the plan and the size of the result; later ones must match it and fill their
// players' slots, so the order of the directories does not change the runs. The plan is filled
// along the way and may be partly set when this throws. With no directories it stays untouched and
// the result is empty.
std::vector<DesignRuns> mergeParts(const std::vector<std::string>& dirs, BalancePlan& plan) {
    std::optional<json> firstPlan;
    std::vector<DesignRuns> out;
    // Runs beside `out`, by design and then player. An empty run could not show whether its player
    // was given, so that is kept apart.
    std::vector<std::vector<bool>> seen;
    for (const std::string& dir : dirs) {
        const std::filesystem::path file = std::filesystem::path(dir) / kPartFile;
        std::ifstream in(file, std::ios::binary);
        if (!in) throw UsageError{"cannot read " + file.string()};
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        // With exceptions off, broken text gives a discarded value instead of a throw. That value
        // is not an object, so the first check below refuses it.
        const json part = json::parse(text, nullptr, false);
        try {
            if (!part.is_object() || part.value("format", "") != kFormat)
                throw UsageError{file.string() + ": not a balance part"};
            // What is left after the erase is the planJson part, compared as a whole with the
            // first file's.
            json thisPlan = part;
            for (const char* k : {"format", "shard", "shards", "runs"}) thisPlan.erase(k);
            if (!firstPlan) {
                firstPlan = thisPlan;
                plan.players = part.at("players").get<int>();
                plan.levels = part.at("levels").get<int>();
                plan.seed = part.at("seed").get<std::uint32_t>();
                // The limits are checked before plan.players sizes any vector below, so a wrong
                // number in the file cannot ask for a huge or negative size.
                const std::optional<Strategy> s =
                    parseStrategy(part.at("strategy").get<std::string>());
                if (!s || plan.players < 1 || plan.players > 100000 || plan.levels < 1)
                    throw UsageError{file.string() + ": not a balance part"};
                plan.strategy = *s;
                plan.skill = part.at("skill").get<std::string>();
                plan.screenWidth = part.at("screen").at(0).get<int>();
                plan.screenHeight = part.at("screen").at(1).get<int>();
                plan.threads = 0;
                for (const json& name : part.at("designs")) {
                    out.push_back({name.get<std::string>(), {}});
                    out.back().runs.resize(static_cast<std::size_t>(plan.players));
                    seen.emplace_back(static_cast<std::size_t>(plan.players), false);
                }
            } else if (thisPlan != *firstPlan) {
                throw UsageError{file.string() + ": played with other settings or designs than " +
                                 dirs.front()};
            }
            const json& runs = part.at("runs");
            // The loop below indexes `runs` by design, so its length must equal the number of
            // designs first.
            if (!runs.is_array() || runs.size() != out.size())
                throw UsageError{file.string() + ": not a balance part"};
            for (std::size_t d = 0; d < out.size(); ++d)
                for (const json& player : runs[d]) {
                    const int k = player.at("player").get<int>();
                    // Checked before the number becomes an index: player 1 goes to slot 0.
                    if (k < 1 || k > plan.players)
                        throw UsageError{file.string() + ": no player " + std::to_string(k)};
                    const auto p = static_cast<std::size_t>(k - 1);
                    // Giving the same shard's directory twice ends here, at the first player it
                    // holds.
                    if (seen[d][p])
                        throw UsageError{file.string() + ": player " + std::to_string(k) + " of " +
                                         out[d].name + " is in another part too"};
                    seen[d][p] = true;
                    PlayerRun& r = out[d].runs[p];
                    r.seed = player.at("seed").get<std::uint32_t>();
                    // The range is tested on the plain int, before the cast, so no number above
                    // Perfect's becomes a SkillProfile.
                    const int profile = player.at("profile").get<int>();
                    if (profile < 0 || profile > static_cast<int>(SkillProfile::Perfect))
                        throw UsageError{file.string() + ": not a balance part"};
                    r.profile = static_cast<SkillProfile>(profile);
                    r.closed = player.at("closed").get<bool>();
                    r.stuck = player.at("stuck").get<bool>();
                    r.lostInARow = player.at("lostInARow").get<int>();
                    for (const json& a : player.at("levels")) r.levels.push_back(accountFrom(a));
                    for (const json& a : player.at("attempts"))
                        r.attempts.push_back(attemptFrom(a));
                }
        } catch (const json::exception&) {
            throw UsageError{file.string() + ": not a balance part"};
        }
    }
    // Completeness is judged by players, not by the shard numbers in the files. With 3 players in
    // 5 shards, shards 4 and 5 hold nobody, and the merge succeeds without their parts.
    for (std::size_t d = 0; d < out.size(); ++d)
        for (std::size_t p = 0; p < seen[d].size(); ++p)
            if (!seen[d][p])
                throw UsageError{"no part holds player " + std::to_string(p + 1) + " of " +
                                 out[d].name + " (give every shard's directory)"};
    return out;
}

}  // namespace app
