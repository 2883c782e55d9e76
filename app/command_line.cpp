// Every command's options table and --help text, and the parse of a command line into them.
#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace app {

namespace {

constexpr const char* kScriptCommandsHelp =
    "commands: frames, dt, seconds, until, press, move, release, cancel (a hold taken away, not "
    "released: no colour flip), tap, state, prefs, quit; and for recordings: "
    "{\"do\":\"start\",\"seed\":S,\"screen\":[W,H],\"records\":{KEY:TEXT},"
    "\"ads\":BOOL} begins a new game in memory from those saved settings (nothing kept; run a "
    "frame before tapping), {\"do\":\"screen\",\"size\":[W,H]} resizes the screen, and "
    "{\"do\":\"state\",\"expect\":STATE} answers with an error naming the first difference "
    "when the state is not STATE. Lines of a recording carry a \"check\"; a line changed by "
    "hand is refused with its number, and a replay that does not follow its recording ends with "
    "exit code 1";

// CLI11 keeps references to the fields of `p` and `common` and fills them during the parse, so
// both must live until it ends. Several commands share one `common`, which works because a command
// line names at most one of them.
void addPlayCommand(CLI::App& root, PlayOptions& p, CommonOptions& common) {
    auto& play = *root.add_subcommand(
        "play",
        "the game in a window (the default command); Escape pauses and resumes. Without a "
        "display, the built-in player plays three levels headless instead");
    play.add_option("--screenshot", p.screenshot,
                    "draw offscreen at the --screen size, write the last frame to this PNG file "
                    "and close (after --frames frames, 60 if not given)");
    // Range includes both ends, so 0 fails the parse instead of asking for a window without
    // frames. 600 frames make 10 seconds.
    play.add_option("--frames", p.frames, "close the window after this many frames of 1/60 s")
        ->check(CLI::Range(1, 100000000));
    play.add_option("--script", p.script,
                    "run this JSON-lines scenario in the window first (replies on stdout, as "
                    "chromakeep script); a file written by --record replays that session to watch");
    play.add_option("--record", p.record,
                    "write the session, until the window closes, to this file as a recording "
                    "that `chromakeep script` replays headless to the same end state");
    // The two texts tell the defaults of the data directory and the seed in the help, since here
    // they differ between the window and the headless fallback. They only describe, so a changed
    // default needs its text changed too.
    addCommonOptions(
        play, common,
        {defaultDataDirText() + "; the headless fallback keeps nothing unless --data-dir is given",
         "a new one each run; the headless fallback uses 1"});
    addValuesOption(play, common.valuesFile);
}

void addAutoplayCommand(CLI::App& root, AutoplayOptions& a, CommonOptions& common) {
    auto* cmd = root.add_subcommand(
        "autoplay",
        "the built-in player plays N levels headless, as fast as the machine allows: one line "
        "per level (level, result, seconds of game time, kills, coins earned, coin total), a "
        "progress bar on a terminal and a summary. Without --data-dir nothing is kept, as with "
        "--in-memory");
    // A missing or out-of-range count is a parse error, so the command never starts with 0 levels.
    cmd->add_option("--levels", a.levels, "how many levels to play")
        ->required()
        ->check(CLI::Range(1, 100000));
    cmd->add_option("--report", a.report,
                    "also write the levels as CSV (level,result,seconds,kills,coins_earned,"
                    "coin_total) to this file");
    // The balance command adds its player options by the same call. That keeps the flags of both
    // alike, which its help relies on when it says a player's game can be played again with
    // autoplay.
    addPlayerOptions(*cmd, a.player);
    cmd->add_option("--record", a.record,
                    "also write the run to this file as a recording that `chromakeep script` "
                    "replays to the same end state");
    addCommonOptions(*cmd, common, {"none: nothing is kept, as with --in-memory", "1"});
    addValuesOption(*cmd, common.valuesFile);
}

void addScriptCommand(CLI::App& root, ScriptOptions& s, CommonOptions& common) {
    // The first part is made a std::string because two plain character pointers cannot be joined
    // with +.
    auto* cmd = root.add_subcommand(
        "script",
        std::string("run a JSON-lines scenario headless: one command object per input line, one "
                    "JSON reply line per command. A file written by --record replays the recorded "
                    "session to the same end state. ") +
            kScriptCommandsHelp);
    cmd->add_option("file", s.file, "the scenario file, or - for standard input")->required();
    cmd->add_option("--record", s.record,
                    "write the run to this file as a recording (see above), ending with its "
                    "state");
    addCommonOptions(*cmd, common);
    addValuesOption(*cmd, common.valuesFile);
}

// Each action is a subcommand whose callback notes its name in p.action once it has been parsed.
// The lambdas hold `p` by reference. get, set and delete can share p.key, since one action is
// taken per run.
void addPrefsCommand(CLI::App& root, PrefsOptions& p, CommonOptions& common) {
    auto* cmd = root.add_subcommand(
        "prefs",
        "read and edit the saved settings. It works while a game runs on the same data "
        "directory, but that game keeps its upgrade tracks in memory: a track edited meanwhile "
        "is overwritten by the game's next purchase");
    // Exactly one action: `prefs` alone is a parse error.
    cmd->require_subcommand(1);
    cmd->fallthrough();  // common options may follow the action
    cmd->add_subcommand("list",
                        "every setting, one per line: key<TAB>value, with control characters "
                        "and backslashes escaped as in JSON")
        ->callback([&p] { p.action = "list"; });
    auto* get = cmd->add_subcommand("get", "print one setting's value as stored, then a newline");
    get->add_option("key", p.key, "setting name")->required();
    get->callback([&p] { p.action = "get"; });
    auto* set = cmd->add_subcommand("set", "store a setting");
    // Positionals fill in the order they are added, so key must come before value.
    set->add_option("key", p.key, "setting name")->required();
    set->add_option("value", p.value, "text to store")->required();
    set->callback([&p] { p.action = "set"; });
    auto* del = cmd->add_subcommand("delete", "remove a setting");
    del->add_option("key", p.key, "setting name")->required();
    del->callback([&p] { p.action = "delete"; });
    // With the empty filter, get_subcommands returns all those added; without an argument it
    // returns just those parsed. The loop must therefore follow the last action. In `prefs get KEY
    // --data-dir DIR` the action does not know the option and passes it up to prefs, which holds
    // the common options.
    for (auto* sub : cmd->get_subcommands({})) sub->fallthrough();
    addCommonOptions(*cmd, common);
}

// Takes no CommonOptions: each game is in memory and needs no data directory, and the seed and the
// values files have fields of their own in `b`.
void addBalanceCommand(CLI::App& root, BalanceOptions& b) {
    auto* cmd = root.add_subcommand(
        "balance",
        "N built-in players with the seeds S, S+1, ... play L levels each (attempts, as autoplay "
        "counts them) on each design (--values), each in a game of its own in memory, side by "
        "side on the machine's cores, with a progress bar and the time left on a terminal. "
        "Writes DIR/balance.csv (one row per design, player and level played: the player's "
        "skill profile, attempts, win, game seconds, kills, coins earned, coins spent on each "
        "track and shop item, track levels, coins held at the level's end and the cheapest next "
        "upgrade), DIR/balance-attempts.csv (one row per attempt: its level, number there, result, "
        "game seconds, kills, the enemies left, the castle hit points each enemy kind struck off "
        "and "
        "the second the castle fell, coins earned, and the coins spent and things "
        "bought before it) and DIR/balance.html (plots of the funnel of players who reach each "
        "level by "
        "profile, the win rate, the attempts to pass with their p10/p50/p90, coins held against "
        "the next upgrade's price, the time per level and where players stall, every design "
        "side by side; it opens offline), and prints why each profile's players stopped (their "
        "patience, or the run's budget of attempts). The files change together at the end: a "
        "stopped run leaves the old ones. Player k plays exactly the game `chromakeep autoplay "
        "--seed S+k-1 "
        "--levels L "
        "--strategy NAME --skill K --values FILE` plays (a player whose patience runs out stops "
        "early)");
    // Not marked required, because --merge goes without it. The range refuses an explicit 0, so a
    // 0 in `b` means the option was not given, which runBalance and runMerge test.
    cmd->add_option("--players", b.players, "how many players (required unless --merge)")
        ->check(CLI::Range(1, 100000));
    cmd->add_option("--levels", b.levels, "levels each player plays (required unless --merge)")
        ->check(CLI::Range(1, 100000));
    cmd->add_option("--seed", b.seed, "seed of the first player (default 1)");
    addPlayerOptions(*cmd, b.player);
    // A vector option gathers the files in the order given, and designs() keeps that order.
    cmd->add_option("--values", b.values,
                    "play on the scene's values in this JSON file (see `chromakeep values`); "
                    "given twice or more, the same players play every design and each plot "
                    "draws them side by side (a file of {} is the game's own values)");
    // Required with --merge as well, where it is the place for the joined report.
    cmd->add_option("--out", b.out, "the directory for balance.csv and balance.html")->required();
    // 0 cannot be given by hand; it is the field's start value and asks for one thread per core.
    cmd->add_option("--threads", b.threads, "players played at once (default: one per core)")
        ->check(CLI::Range(1, 1024));
    // Kept as text here and read later by checkScreen. The default stands in BalanceOptions, in
    // this help and in runMerge's test for a given screen, and the three must agree.
    cmd->add_option("--screen", b.screen,
                    "the virtual screen every player's game has, WxH (default 1080x1920); a "
                    "person's aim error scales with its height, as the walkers are drawn, so a "
                    "person aims as well on a phone on its side as upright");
    auto* shard = cmd->add_option(
        "--shard", b.shard,
        "K/N: play only the players k with k = K (mod N) and write what they did to "
        "DIR/balance-part.json instead of the report; run the N shards anywhere, then --merge");
    // Giving --shard too is a parse error. Players, levels, designs or a screen beside --merge
    // pass the parse and are refused in runMerge.
    cmd->add_option("--merge", b.merge,
                    "join the balance-part.json of these directories (one per shard, all N of "
                    "them) into DIR/balance.csv and DIR/balance.html, the same bytes one run of "
                    "every player writes; nothing is played")
        ->excludes(shard);
}

void addValuesCommand(CLI::App& root, ValuesOptions& v) {
    auto* cmd = root.add_subcommand(
        "values",
        "prints the scene's values (enemy templates, the generator, the castle, the audio "
        "channels, the weapons) and the rules' numbers that shape the curve (group sizes, the "
        "interval's steps, the level's length and boss call, the pay, the upgrade tracks, the "
        "shop's prices, the result bar's gains) as the JSON document --values FILE takes on play, "
        "script, "
        "autoplay and balance, each value after a \"// name\" member with its reason and range "
        "(readers skip those). A file may name only the values it changes");
    addValuesOption(*cmd, v.valuesFile);
}

}  // namespace

// Gives either a filled command line with code 0, or no command line and the code to exit with: 0
// after help, 2 after a mistake.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args, std::ostream& out,
                                   std::ostream& err) {
    // Declared before `root`, whose options refer to its fields, so it is destroyed later. Moving
    // it out at the end is fine because the parse is over by then.
    CommandLine line;
    CLI::App root{
        "Chroma Keep: defend the castle against enemies of two colours.\n"
        "Hold the pointer to fire; every release flips the ammunition colour.",
        "chromakeep"};
    // No command at all is allowed too; line.command then keeps its start value.
    root.require_subcommand(0, 1);
    addPlayCommand(root, line.play, line.common);
    addAutoplayCommand(root, line.autoplay, line.common);
    addScriptCommand(root, line.script, line.common);
    addPrefsCommand(root, line.prefs, line.common);
    addBalanceCommand(root, line.balance);
    addValuesCommand(root, line.values);

    std::vector<const char*> argv;
    // The pointers borrow the strings in `args`, which must stay unchanged until the parse ends.
    // The first entry has to be the program's name, since parse does not read it as an argument.
    for (const std::string& a : args) argv.push_back(a.c_str());
    // Help requests arrive as exceptions derived from ParseError, so they must be caught before
    // it; otherwise --help would be printed as a mistake and return 2. For them root.exit writes
    // the help text to `out`.
    try {
        root.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp& e) {
        return {std::nullopt, root.exit(e, out, err)};
    } catch (const CLI::CallForAllHelp& e) {
        return {std::nullopt, root.exit(e, out, err)};
    } catch (const CLI::ParseError& e) {
        // All mistakes share one code, in place of the differing ones that root.exit would return.
        err << "chromakeep: " << e.what() << " (see --help)\n" << std::flush;
        return {std::nullopt, 2};
    }
    // Each name must match the one its add function gives to add_subcommand. play has no entry,
    // being the default command.
    constexpr std::pair<const char*, Command> kNamed[] = {{"autoplay", Command::Autoplay},
                                                          {"script", Command::Script},
                                                          {"prefs", Command::Prefs},
                                                          {"balance", Command::Balance},
                                                          {"values", Command::Values}};
    for (const auto& [name, command] : kNamed)
        if (root.got_subcommand(name)) line.command = command;
    return {std::move(line), 0};
}

}  // namespace app
