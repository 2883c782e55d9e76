// chromakeep balance --players N --levels L [--seed S] [--strategy NAME] [--skill NAME] --out DIR:
// N built-in players, each in a game of its own in memory, play L levels side by side on the
// machine's cores; DIR gets balance.csv and balance.html.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/options.h"

namespace app {

struct BalanceOptions {
    int players = 0;
    int levels = 0;
    std::uint32_t seed = 1;
    PlayerOptions player;
    std::vector<std::string> values;  // values files, a design each; none: the game's own
    std::string out;
    int threads = 0;                   // 0: one per hardware thread
    std::string screen = "1080x1920";  // the players' virtual screen, WxH
    std::string shard;                 // "K/N": play only the players k ≡ K (mod N), write a part
    std::vector<std::string> merge;    // directories of parts to join into one report
};

int runBalance(const BalanceOptions& options);

}  // namespace app
