#include "app/prefs_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "platform/device/log.h"
#include "platform/storage/key_value_store.h"

namespace app {

void addPrefsCommand(CLI::App& root, PrefsOptions& p, CommonOptions& common) {
    auto* cmd = root.add_subcommand("prefs", "read and edit the saved settings");
    cmd->require_subcommand(1);
    cmd->fallthrough();  // common options may follow the action
    cmd->add_subcommand("list", "every setting, one per line: key<TAB>value")->callback([&p] {
        p.action = "list";
    });
    auto* get = cmd->add_subcommand("get", "print one setting's value");
    get->add_option("key", p.key, "setting name")->required();
    get->callback([&p] { p.action = "get"; });
    auto* set = cmd->add_subcommand("set", "store a setting");
    set->add_option("key", p.key, "setting name")->required();
    set->add_option("value", p.value, "text to store")->required();
    set->callback([&p] { p.action = "set"; });
    auto* del = cmd->add_subcommand("delete", "remove a setting");
    del->add_option("key", p.key, "setting name")->required();
    del->callback([&p] { p.action = "delete"; });
    for (auto* sub : cmd->get_subcommands({})) sub->fallthrough();
    addCommonOptions(*cmd, common);
}

int runPrefs(const PrefsOptions& p, const CommonOptions& common) {
    ck::Log log;
    log.setEchoLevel(ck::LogLevel::Warning);
    auto store = openStore(common, log);
    if (p.action == "list") {
        for (auto& [k, v] : store->list()) std::printf("%s\t%s\n", k.c_str(), v.c_str());
        return 0;
    }
    if (p.action == "get") {
        auto v = store->find(p.key);
        if (!v) {
            std::fprintf(stderr, "chromakeep prefs: no setting named \"%s\"\n", p.key.c_str());
            return 1;
        }
        std::printf("%s\n", v->c_str());
        return 0;
    }
    if (p.action == "set") return store->set(p.key, p.value) ? 0 : 1;
    if (p.action == "delete") {
        if (!store->has(p.key)) {
            std::fprintf(stderr, "chromakeep prefs: no setting named \"%s\"\n", p.key.c_str());
            return 1;
        }
        store->remove(p.key);
        return 0;
    }
    return 2;
}

}  // namespace app
