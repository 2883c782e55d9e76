// Builders of the shortfall note and the level's coins.
#include "game/scene/coin_note_objects.h"

#include <string>
#include <vector>

#include "game/feel/coin_notes.h"
#include "game/flow/massage_center.h"
#include "game/scene/flow_objects.h"
#include "game/scene/weapon_table.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_rect.h"

namespace {

ck::TextLabel& noteLabel(ck::Scene& scene, const std::string& name, ck::Object& parent,
                         const ck::UiRect& rect, float size, ck::Color colour) {
    ck::Object& o = scene.createObject(name, &parent, false);
    o.add<ck::UiRect>(rect);
    return o.add<ck::TextLabel>("", size, colour);
}

}  // namespace

void buildCoinNotes(ck::Scene& scene, const FlowObjects& flow) {
    ck::Object* center = flow.massageCenter ? &flow.massageCenter->object() : nullptr;
    ck::Object* box = flow.message.get();
    if (center && box) {
        ShortfallNote& note = center->add<ShortfallNote>();
        note.box = box->ref();
        note.textBox = flow.textBox;
        // Between the message and OK, inside the card.
        note.note = ck::ref(noteLabel(scene, "MessageShortfall", *box,
                                      ck::UiRect({0.5f, 0.5f}, {0, 60}, {800, 70}), 44,
                                      {1, 0.75f, 0.55f, 1}));
        // The buttons whose press may be refused: the three upgrades and the shop's items for
        // sale, every weapon of the weapon table but the first.
        std::vector<std::string> names{"UpgradeFireRate", "UpgradeCastle", "UpgradeRage"};
        for (int id = 1; id < weaponCount(); ++id)
            names.push_back("ShopWeapon" + std::to_string(id));
        names.insert(names.end(), {"ShopCastle1", "ShopCastle2"});
        for (const std::string& name : names) {
            ck::Object* b = scene.findByName(name);
            ck::Object* price = scene.findByName(name + "Price");
            if (b && price && b->get<ck::Button>() && price->get<ck::TextLabel>())
                note.purchases.push_back({b->getRef<ck::Button>(), price->getRef<ck::TextLabel>()});
        }
        note.bindPurchases();
    }
    // Under the coin counter, so a counter of any length never runs into it.
    ck::Object* hud = scene.findByName("hud");
    ck::Object* canvas = flow.canvas.get();
    if (hud && canvas) {
        LevelCoinsLook& look = canvas->add<LevelCoinsLook>();
        ck::TextLabel& label =
            noteLabel(scene, "LevelCoins", *hud, ck::UiRect({0, 0}, {132, 110}, {300, 56}, {0, 0}),
                      36, {0.75f, 1, 0.6f, 1});
        label.alignment = ck::TextAlign::Left;
        label.bold = true;
        look.label = ck::ref(label);
        look.play = flow.play;
    }
}
