// The weapon table: ids without gaps, one name and one price per sold weapon, each row built as
// the kind its values say, and the scene's values reaching what is built.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "game/castle/unlock_progress.h"
#include "game/core/rule_values.h"
#include "game/scene/game_session.h"
#include "game/scene/scene_values.h"
#include "game/scene/weapon_table.h"
#include "game/weapons/bullet.h"
#include "game/weapons/laser.h"
#include "game/weapons/tir_bar.h"
#include "game/weapons/weapons_name.h"
#include "platform/core/object.h"
#include "tests/game/scene/session_player.h"

namespace {

using session_test::quietSession;

TEST(WeaponTable, IdsRunFromZeroWithOneNameAndOnePricePerSoldWeapon) {
    std::set<int> ids;
    std::set<std::string_view> groups;
    for (const WeaponRow& row : weaponTable()) {
        ids.insert(row.id);
        groups.insert(row.group);
        EXPECT_EQ(weaponRow(row.id), &row);
        ASSERT_NE(row.build, nullptr) << row.group;
        ASSERT_NE(row.special, nullptr) << row.group;
        // The weapon owned from the start has no price; each sold one its own, named by its id.
        EXPECT_EQ(row.priceName, row.id == 0 ? "" : "weapon" + std::to_string(row.id));
        EXPECT_EQ(row.priceReason.empty(), row.id == 0) << row.group;
    }
    const int count = weaponCount();
    EXPECT_EQ(static_cast<int>(ids.size()), count);
    EXPECT_EQ(groups.size(), ids.size());
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), count - 1);
    EXPECT_EQ(weaponRow(count), nullptr);
    EXPECT_EQ(weaponRow(-1), nullptr);
    EXPECT_EQ(std::size(kWeaponNames), ids.size());
    EXPECT_EQ(rule_values::ShopValues{}.weaponPrices.size() + 1, ids.size());
    EXPECT_EQ(kUnlockableWeapons, count - 1);
}

TEST(WeaponTable, TheSceneBuildsEachRowAtItsIdAsTheKindItsValuesSayWithTheScenesValues) {
    SessionOptions options = quietSession();
    // Values of the scene's own, unlike every default, so the built weapon shows where they went.
    for (WeaponValues& own : options.values.weapons.byId) {
        own.damage += 0.25f;
        own.interval += 0.125f;
    }
    GameSession s(options);
    const GameSceneObjects& o = s.objects();
    ASSERT_EQ(static_cast<int>(o.weapons.size()), weaponCount());
    for (const WeaponRow& row : weaponTable()) {
        const WeaponValues& own = options.values.weapons.byId.at(static_cast<std::size_t>(row.id));
        Weapon* weapon = o.weapons.at(static_cast<std::size_t>(row.id)).get();
        ASSERT_NE(weapon, nullptr) << row.group;
        EXPECT_EQ(weapon->FireRate, own.interval) << row.group;
        // The document lists speed and radius for exactly the weapons that fire projectiles.
        if (row.projectiles) {
            auto* gun = dynamic_cast<TirBar*>(weapon);
            ASSERT_NE(gun, nullptr) << row.group << " fires projectiles";
            ck::Object* shot = gun->bullet.at(TirBar::kRedTemplate).get();
            ASSERT_NE(shot, nullptr);
            EXPECT_EQ(shot->get<Bullet>()->damage, own.damage) << row.group;
            EXPECT_EQ(shot->get<Bullet>()->radios, own.radius) << row.group;
        } else {
            auto* beam = dynamic_cast<Laser*>(weapon);
            ASSERT_NE(beam, nullptr) << row.group << " is a beam";
            EXPECT_EQ(beam->damage, own.damage);
        }
    }
    // The ids WeaponsName names are the table's.
    EXPECT_NE(dynamic_cast<Laser*>(o.weapons.at(static_cast<int>(WeaponsName::Laser)).get()),
              nullptr);
    EXPECT_TRUE(weaponRow(static_cast<int>(WeaponsName::Bomb))->projectiles);
}

}  // namespace
