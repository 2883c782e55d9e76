// The player's settings: the "Settings" record in the store, and the settings screen reached from
// the menu and from the pause screen, through a headless GameSession as a player taps it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <tuple>
#include <string>

#include "game/feel/settings.h"
#include "game/feel/settings_panel.h"
#include "game/scene/game_session.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_input.h"
#include "tests/game/scene/session_player.h"

namespace {

using session_test::quietSession;
using session_test::shown;

constexpr float kFrame = 1.0f / 60;

std::string caption(GameSession& s, const char* button) {
    ck::Object* o = s.scene().findByName(std::string(button) + "Caption");
    const ck::TextLabel* t = o ? o->get<ck::TextLabel>() : nullptr;
    return t ? t->text : "<none>";
}

std::string text(GameSession& s, const char* label) {
    ck::Object* o = s.scene().findByName(label);
    const ck::TextLabel* t = o ? o->get<ck::TextLabel>() : nullptr;
    return t ? t->text : "<none>";
}

// The frame after the tap lets the screens react before the caller looks at them. A failed
// ASSERT_EQ returns from this helper only: the calling test goes on, without that frame.
void tap(GameSession& s, const char* button) {
    ASSERT_EQ(s.tap(button), "") << button;
    s.advance(kFrame);
}

TEST(SettingsRecord, ReadsBackWhatItWrites) {
    // Every member is set away from its default, so one that is dropped on writing or ignored on
    // reading can't pass unnoticed.
    Settings s;
    s.sound = false;
    s.volume = 30;
    s.colourCue = false;
    s.damageNumbers = true;
    s.hints = false;
    s.hintStep = 3;
    s.reducedMotion = true;
    s.vibration = false;
    s.difficulty = kGentleDifficulty;
    // The whole text is compared, which fixes the order of the members and the form of the
    // switches: 0 or 1, not true or false.
    EXPECT_EQ(toJson(s), R"({"sound":0,"volume":30,"colourCue":0,"damageNumbers":1,"hints":0,)"
                         R"("hintStep":3,"reducedMotion":1,"vibration":0,"difficulty":1})");
    EXPECT_EQ(settingsFromJson(toJson(s)), s);
    EXPECT_EQ(toJson(Settings{}),
              R"({"sound":1,"volume":80,"colourCue":1,"damageNumbers":0,)"
              R"("hints":1,"hintStep":0,"reducedMotion":0,"vibration":1,"difficulty":0})");
}

TEST(SettingsRecord, MissingMembersKeepTheirDefaults) {
    std::optional<Settings> s = settingsFromJson(R"({"volume":50})");
    ASSERT_TRUE(s);
    Settings want;
    want.volume = 50;
    EXPECT_EQ(*s, want);
    // An empty object is a valid record with everything missing, unlike the empty text, which is
    // refused.
    EXPECT_EQ(settingsFromJson("{}"), Settings{});
}

TEST(SettingsRecord, UnreadableRecordsAreRefused) {
    // One bad member refuses the whole record; nothing is clamped or converted. The numbers sit
    // just outside the ranges (volume 101 and -1, hintStep 6 and -1, difficulty 2), 50.5 is not
    // whole, and 1e40 is a valid JSON number far too large for an integer member.
    for (const char* bad : {"",
                            "not json",
                            "[1,2]",
                            R"({"sound":true})",
                            R"({"sound":2})",
                            R"({"volume":101})",
                            R"({"volume":-1})",
                            R"({"volume":"80"})",
                            R"({"volume":50.5})",
                            R"({"damageNumbers":-1})",
                            R"({"colourCue":null})",
                            R"({"volume":1e40})",
                            R"({"hintStep":6})",
                            R"({"hintStep":-1})",
                            R"({"hints":2})",
                            R"({"reducedMotion":"yes"})",
                            R"({"vibration":2})",
                            R"({"difficulty":2})",
                            R"({"difficulty":-1})",
                            R"({"difficulty":true})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(settingsFromJson(bad));
    }
}

TEST(SettingsRecord, LoadGivesDefaultsForAMissingOrBadRecordAndKeepsTheBadText) {
    ck::Log log;
    log.setEcho(false);
    auto store = ck::KeyValueStore::openInMemory(log);
    EXPECT_EQ(loadSettings(*store, log), Settings{});
    EXPECT_FALSE(store->has(kSettingsKey));  // reading writes nothing

    // Well-formed JSON, but 500 is above the limit of 100, so loading falls back to the defaults
    // and copies the text to a second key.
    store->set(kSettingsKey, R"({"volume":500})");
    EXPECT_EQ(loadSettings(*store, log), Settings{});
    EXPECT_EQ(store->find("Settings.unreadable"), R"({"volume":500})");
    EXPECT_EQ(store->find(kSettingsKey), R"({"volume":500})");  // left as it was
}

TEST(SettingsRecord, MasterVolumeFollowsSoundAndVolume) {
    Settings s;
    // The default volume of 80 becomes 80 / 100 = 0.8.
    EXPECT_FLOAT_EQ(masterVolume(s), 0.8f);
    s.volume = 0;
    EXPECT_FLOAT_EQ(masterVolume(s), 0.0f);
    s.volume = 100;
    // Sound off wins over any volume: even 100 gives 0.
    s.sound = false;
    EXPECT_FLOAT_EQ(masterVolume(s), 0.0f);
}

TEST(SettingsScreen, OpensFromTheMenuAndStoresEachChangeAtOnce) {
    GameSession s(quietSession());
    s.advance(kFrame);
    // The names differ only in case: "Settings" is the button that opens the screen, "settings" is
    // the screen itself.
    EXPECT_TRUE(shown(s, "Settings"));
    EXPECT_FALSE(shown(s, "settings"));
    EXPECT_FALSE(s.store().has(kSettingsKey));
    // With no record in the store, the mixer already follows the defaults.
    EXPECT_FLOAT_EQ(s.mixer().masterVolume(), 0.8f);

    tap(s, "Settings");
    EXPECT_TRUE(shown(s, "settings"));
    EXPECT_TRUE(shown(s, "menu"));  // the menu stays under it
    EXPECT_FALSE(shown(s, "Settings"));
    EXPECT_EQ(caption(s, "SoundToggle"), "Sound: On");
    EXPECT_EQ(text(s, "SettingsVolume"), "Volume 80%");
    EXPECT_EQ(caption(s, "ColourCueToggle"), "Colour-blind cue: On");
    EXPECT_EQ(caption(s, "DamageNumbersToggle"), "Damage numbers: Off");
    EXPECT_EQ(caption(s, "VibrationToggle"), "Vibration: On");
    EXPECT_FALSE(s.store().has(kSettingsKey));  // opening changes nothing

    tap(s, "SoundToggle");
    EXPECT_EQ(caption(s, "SoundToggle"), "Sound: Off");
    EXPECT_FLOAT_EQ(s.mixer().masterVolume(), 0.0f);
    // Muting changes only the switch: the stored volume stays 80 while the mixer is at 0, so the
    // player's level isn't lost.
    EXPECT_EQ(s.store().find(kSettingsKey),
              R"({"sound":0,"volume":80,"colourCue":1,"damageNumbers":0,"hints":1,"hintStep":0,)"
              R"("reducedMotion":0,"vibration":1,"difficulty":0})");
    // One tap moves the volume by 10, here from 80 to 70, and works while the sound is off.
    tap(s, "VolumeDown");
    tap(s, "DamageNumbersToggle");
    tap(s, "ColourCueToggle");
    tap(s, "VibrationToggle");
    EXPECT_EQ(caption(s, "VibrationToggle"), "Vibration: Off");
    EXPECT_EQ(s.store().find(kSettingsKey),
              R"({"sound":0,"volume":70,"colourCue":0,"damageNumbers":1,"hints":1,"hintStep":0,)"
              R"("reducedMotion":0,"vibration":0,"difficulty":0})");
    // Turning the sound back on brings in the volume chosen while muted: 70 gives 0.7.
    tap(s, "SoundToggle");
    EXPECT_FLOAT_EQ(s.mixer().masterVolume(), 0.7f);

    tap(s, "SettingsBack");
    EXPECT_FALSE(shown(s, "settings"));
    EXPECT_TRUE(shown(s, "menu"));
    EXPECT_TRUE(shown(s, "Settings"));
}

TEST(SettingsScreen, VolumeStaysWithinNoneAndFull) {
    GameSession s(quietSession());
    s.advance(kFrame);
    tap(s, "Settings");
    // From 80, two taps reach 100 and the other two must change nothing. On the way down, ten of
    // the 14 taps reach 0 and the last four must leave it there.
    for (int i = 0; i < 4; ++i) tap(s, "VolumeUp");
    EXPECT_EQ(text(s, "SettingsVolume"), "Volume 100%");
    for (int i = 0; i < 14; ++i) tap(s, "VolumeDown");
    EXPECT_EQ(text(s, "SettingsVolume"), "Volume 0%");
    EXPECT_FLOAT_EQ(s.mixer().masterVolume(), 0.0f);
    // The stored number has to stay in range as well, since a record with a volume such as -10
    // would be refused on reading.
    EXPECT_EQ(settingsFromJson(*s.store().find(kSettingsKey))->volume, 0);
}

TEST(SettingsScreen, OpensFromThePauseScreenAndGoesBackToIt) {
    GameSession s(quietSession());
    s.advance(kFrame);
    tap(s, "Play");
    for (int i = 0; i < 30; ++i) s.advance(kFrame);
    EXPECT_FALSE(shown(s, "Settings"));  // not while playing
    tap(s, "Pause");
    EXPECT_TRUE(shown(s, "Settings"));
    // The button keeps clear of the field, where a paused player's presses go to the shade.
    const ck::Button* settings = s.objects().feel.settingsButton.get();
    // Samples the ground on a grid of 7 by 18 points, projects each to the screen and checks that
    // a press there would not land on the settings button.
    for (float x = -6; x <= 6; x += 2)
        for (float z = 6; z <= 40; z += 2) {
            std::optional<ck::Vec2> at = s.worldToScreen({x, 0, z});
            ASSERT_TRUE(at.has_value());
            EXPECT_NE(s.ui().hitTest(*at), settings) << x << " " << z;
        }
    // Each tap below also advances a frame, so an exactly equal time afterwards shows that
    // opening, changing and closing the settings never let the scene's clock run.
    const double frozen = s.scene().clock().time;
    tap(s, "Settings");
    EXPECT_TRUE(shown(s, "settings"));
    tap(s, "VolumeUp");
    tap(s, "SettingsBack");
    EXPECT_FALSE(shown(s, "settings"));
    EXPECT_TRUE(shown(s, "Resume"));
    EXPECT_EQ(s.scene().clock().time, frozen);  // still paused all along
    tap(s, "Resume");
    EXPECT_FALSE(shown(s, "Settings"));
    EXPECT_EQ(settingsFromJson(*s.store().find(kSettingsKey))->volume, 90);
}

TEST(SettingsScreen, HidesTheSettingsButtonUnderOtherScreens) {
    GameSession s(quietSession());
    s.advance(kFrame);
    tap(s, "Shop");
    EXPECT_FALSE(shown(s, "Settings"));
    tap(s, "ShopBack");
    EXPECT_TRUE(shown(s, "Settings"));
}

TEST(SettingsScreen, ANewRunShowsTheStoredSettingsAndABadRecordGivesDefaults) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // store.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ck_settings_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The first record mutes a volume of 40, the second lacks "sound" and takes its default, and
    // the third is refused whole, so its volume is the default 80.
    for (auto [stored, sound, volume, master] :
         {std::tuple{R"({"sound":0,"volume":40})", "Sound: Off", "Volume 40%", 0.0f},
          std::tuple{R"({"volume":40})", "Sound: On", "Volume 40%", 0.4f},
          std::tuple{R"({"sound":"loud"})", "Sound: On", "Volume 80%", 0.8f}}) {
        SCOPED_TRACE(stored);
        SessionOptions o = quietSession();
        // The store has to be a file here, because the record must outlive the session that writes
        // it.
        o.inMemory = false;
        o.storeFile = dir / "store.sqlite";
        // Each case starts without the previous case's store; on the first pass there is no file,
        // which remove accepts.
        std::filesystem::remove(o.storeFile);
        {
            // The inner scope ends this session before the next one opens the same file, so the
            // second session starts with the record already in place.
            GameSession first(o);
            first.store().set(kSettingsKey, stored);
        }
        GameSession s(o);
        s.advance(kFrame);
        // The settings screen is never opened in this session: its captions must match the record
        // after one frame even while hidden.
        EXPECT_EQ(caption(s, "SoundToggle"), sound);
        EXPECT_EQ(text(s, "SettingsVolume"), volume);
        EXPECT_FLOAT_EQ(s.mixer().masterVolume(), master);
        EXPECT_EQ(s.store().find(kSettingsKey), stored);  // read, never rewritten unasked
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
