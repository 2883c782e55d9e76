// The feel's objects: the settings screen, the cue layer, the boss marker, the feel sounds and
// the interstitial card, with the pictures and sounds they are made of.
#include "game/scene/feel_objects.h"

#include <string>
#include <utility>

#include "game/feel/boss_cues.h"
#include "game/feel/castle_cues.h"
#include "game/feel/feel_sounds.h"
#include "game/feel/first_play_hints.h"
#include "game/feel/hit_cues.h"
#include "game/feel/interstitial_card.h"
#include "game/feel/rage_cues.h"
#include "game/feel/settings_panel.h"
#include "game/flow/massage_center.h"
#include "game/scene/flow_canvas.h"
#include "game/scene/flow_objects.h"
#include "game/scene/screen_layout.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/synth.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/picture/paint.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_rect.h"

namespace {

// Anchors are fractions of the parent with y growing downward, so a piece hung from kTop takes a
// positive y offset and one hung from kBottom a negative one.
constexpr ck::Vec2 kTop{0.5f, 0};
constexpr ck::Vec2 kCentre{0.5f, 0.5f};
constexpr ck::Vec2 kBottom{0.5f, 1};
// The two borders differ in shape (the castle's has no top edge), in motion (rage's pulses) and in
// brightness, so they stay apart in every colour vision, not only by hue.
constexpr ck::Color kCastleHitEdge{0.8f, 0.04f, 0.04f, 0.9f};
constexpr ck::Color kRageBorder{1, 0.85f, 0.25f, 0.95f};
// Enough cue pictures for a busy moment: a fast gun lands about ten hits a second.
constexpr int kHitSlots = 24;
constexpr int kSoundChannels = 6;

// Starts a UI piece: an object under `parent` that has only its rectangle, to which the caller
// adds a picture or a label. Creation order matters, because a later sibling is drawn over an
// earlier one.
ck::Object& uiObject(ck::Scene& scene, const std::string& name, ck::Object& parent,
                     const ck::UiRect& rect) {
    ck::Object& o = scene.createObject(name, &parent);
    o.add<ck::UiRect>(rect);
    return o;
}

// A picture that starts hidden. The Image component is switched off, not its object, so a cue is
// shown by enabling the image.
ck::Image& cueImage(ck::Scene& scene, const std::string& name, ck::Object& parent,
                    const ck::UiRect& rect, const ck::Sprite& sprite) {
    ck::Image& image = uiObject(scene, name, parent, rect).add<ck::Image>(sprite);
    // Several cue pictures stretch over the whole screen; as tap targets they would swallow the
    // taps meant for the game and the buttons below them.
    image.raycastTarget = false;
    image.setEnabled(false);
    return image;
}

// A glow along the edges fading toward the middle; sliced, it keeps its width on any window.
// Without `top` it runs up the sides from the foot only, like a glow rising from the castle.
constexpr int kGlowBorder = 56;
// Paints the glow as 48 nested one-pixel frames, the outermost being the strongest. The lambda
// holds copies of `c` and `top`, so the painter does not depend on this call's locals.
ck::Sprite edgeGlow(const std::string& name, ck::Color c, bool top = true) {
    constexpr int kSide = 128, kDepth = 48;
    auto draw = [c, top](ck::paint::Painter& p) {
        for (int i = 0; i < kDepth; ++i) {
            // Squaring f makes the glow drop quickly and end without a visible line. For an alpha
            // of 0.95, frame 0 keeps 0.95, frame 24 has f = 0.5 and about 0.24, and frame 47 is
            // almost clear.
            const float f = 1.0f - static_cast<float>(i) / kDepth;
            const ck::Color k{c.r, c.g, c.b, c.a * f * f};
            // Frame i is inset by i pixels on both sides, so frame 10 is 128 - 20 = 108 pixels
            // wide.
            const auto fi = static_cast<float>(i), inner = static_cast<float>(kSide - 2 * i);
            if (top) p.rect(fi, fi, inner, 1, k);
            p.rect(fi, kSide - fi - 1, inner, 1, k);
            // The side columns leave out the rows already painted, or the translucent corners
            // would be painted twice and look darker. With a top, frame 10 has rows at 10 and 117
            // and its columns cover 11 to 116; without one the columns start at 0 and run to the
            // picture's upper edge.
            const float from = top ? fi + 1 : 0;
            p.rect(fi, from, 1, kSide - fi - 1 - from, k);
            p.rect(kSide - fi - 1, from, 1, kSide - fi - 1 - from, k);
        }
    };
    // The sliced border of 56 must stay wider than the 48 pixels of glow, so that the whole glow
    // lies in the part that keeps its width. Only the 16 clear pixels in the middle stretch across
    // the window.
    return ck::Sprite(ck::paint::paintLater(name, kSide, kSide, draw), name, kGlowBorder);
}

// Eight white circles are stacked with radii from 60 down to 11 and alphas from 0.2 up to 0.9. The
// overlaps add up toward the middle, which gives a soft edge without a gradient.
ck::Sprite softDisc() {
    return ck::Sprite(ck::paint::paintLater("CueFlash", 128, 128, [](ck::paint::Painter& p) {
        for (int i = 0; i < 8; ++i)
            p.circle(64, 64, 60.0f - 7.0f * static_cast<float>(i), {1, 1, 1, 0.2f + 0.1f * i});
    }));
}

ck::Sprite ring() {
    return ck::Sprite(ck::paint::paintLater("CueRing", 128, 128, [](ck::paint::Painter& p) {
        p.ring(64, 64, 56, 10, {1, 1, 1, 1});
    }));
}

// Unlike cueImage this leaves the label enabled, so a caller that wants it hidden at first has to
// switch it off.
ck::TextLabel& text(ck::Scene& scene, const std::string& name, ck::Object& parent,
                    const ck::UiRect& rect, std::string t, float size) {
    ck::TextLabel& l = uiObject(scene, name, parent, rect).add<ck::TextLabel>(std::move(t), size);
    l.bold = true;
    return l;
}

// Puts the rage, castle, hit and boss cues on `feel` and gives each its pictures. The canvas in
// `flow` must exist, while the rage meter, the castle's health bar and the level bar may be empty,
// which only leaves out the extra picture on them. The cues get their settings reference later, in
// buildSettings.
void buildLayer(ck::Scene& scene, const FlowObjects& flow, const ck::Ref<ck::Image>& rageMeter,
                FeelObjects& out, ck::Object& feel) {
    ck::Object& canvas = *flow.canvas;
    // One parent for the cue pictures fixes their depth as a group. buildSettings later moves the
    // result and shop screens, the heads-up display and the message box behind it in the child
    // order, so those are drawn over the cues.
    ck::Object& layer = uiObject(scene, "FeelLayer", canvas, ck::UiRect().stretch());
    out.layer = layer.ref();

    RageCues& rage = feel.add<RageCues>();
    rage.tint = ck::ref(cueImage(scene, "RageTint", layer, ck::UiRect().stretch(),
                                 ck::Sprite(ck::paint::solid("RageTint", {1, 0.45f, 0.1f, 0.18f}))));
    rage.border = ck::ref(cueImage(scene, "RageBorder", layer, ck::UiRect().stretch(),
                                   edgeGlow("RageBorder", kRageBorder)));
    rage.meter = rageMeter;
    // Without a meter, meterGlow stays empty. The glow is a stretched child of the meter, so it
    // follows the meter's place and size in either screen layout.
    if (ck::Image* m = rageMeter.get()) {
        ck::Object& glow = uiObject(scene, "RageMeterGlow", m->object(), ck::UiRect().stretch());
        ck::Image& g = glow.add<ck::Image>(ck::Sprite(ck::paint::solid("RageMeterGlow", {1, 1, 0.8f, 1})));
        // With the same fill method, equal fill amounts cover the same part of both pictures;
        // otherwise the glow could light up the empty part of the meter.
        g.fillMethod = m->fillMethod;
        g.raycastTarget = false;
        g.setEnabled(false);
        rage.meterGlow = ck::ref(g);
    }
    rage.play = flow.play;
    rage.pauseShade = flow.pauseShade;
    out.rage = ck::ref(rage);

    CastleCues& castle = feel.add<CastleCues>();
    castle.edge = ck::ref(cueImage(scene, "CastleHitEdge", layer, ck::UiRect().stretch(),
                                   edgeGlow("CastleHitEdge", kCastleHitEdge, false)));
    castle.healthBar = flow.castleHealth;
    castle.play = flow.play;
    // The same arrangement as the rage meter's glow: a hidden, stretched child with the bar's own
    // fill method, left out when there is no bar.
    if (ck::Image* bar = flow.castleHealth.get()) {
        ck::Object& glow = uiObject(scene, "CastleHealthWarning", bar->object(), ck::UiRect().stretch());
        ck::Image& g =
            glow.add<ck::Image>(ck::Sprite(ck::paint::solid("CastleHealthWarning", {1, 0.12f, 0.1f, 1})));
        g.fillMethod = bar->fillMethod;
        g.raycastTarget = false;
        g.setEnabled(false);
        castle.warningGlow = ck::ref(g);
    }
    out.castle = ck::ref(castle);

    HitCues& hits = feel.add<HitCues>();
    hits.disc = softDisc();
    hits.spark = ck::Sprite(ck::paint::icon(ck::paint::Icon::Star, 96));
    // The ring is painted once and its sprite is shared by all the slots.
    const ck::Sprite burst = ring();
    // Each slot is a ring, a flash and a number, created in that order so the number is drawn over
    // its own flash. At about ten hits a second, 24 slots last for roughly 2.4 seconds of hits
    // before one has to be used again.
    for (int i = 0; i < kHitSlots; ++i) {
        const std::string n = std::to_string(i);
        HitCues::Slot slot;
        // Anchored to the layer's top left corner, so an offset reads directly as a position
        // measured from there. The zero offset is only a starting value.
        const ck::UiRect at({0, 0}, {0, 0}, {100, 100});
        slot.ring = ck::ref(cueImage(scene, "HitRing" + n, layer, at, burst));
        slot.flash = ck::ref(cueImage(scene, "HitFlash" + n, layer, at, hits.disc));
        ck::TextLabel& number = text(scene, "HitNumber" + n, layer, at, "", 52);
        number.setEnabled(false);
        slot.number = ck::ref(number);
        hits.slots.push_back(slot);
    }
    hits.canvas = canvas.getRef<ck::Canvas>();
    hits.play = flow.play;
    out.hits = ck::ref(hits);

    BossCues& boss = feel.add<BossCues>();
    ck::Object& bannerCard =
        uiObject(scene, "BossWarningCard", layer, ck::UiRect(kTop, {0, 420}, {1000, 150}, kTop));
    // On its side the field fills the middle of the screen: the banner goes to the right margin,
    // between Pause and the ammunition (the colour queue runs down the left).
    placeInLandscape(bannerCard, ck::UiRect({1, 0}, {-40, 400}, {620, 220}, {1, 0}));
    ck::Image& cardFace = bannerCard.add<ck::Image>(
        ck::Sprite(ck::paint::roundedRect("BossWarningCard", 96, 64, 24, {1, 1, 1, 1}),
                   "BossWarningCard", 24));
    cardFace.raycastTarget = false;
    // The face and the text are hidden as two separate components while the card's object stays
    // active, so both have to be enabled to show the warning.
    cardFace.setEnabled(false);
    boss.card = ck::ref(cardFace);
    ck::TextLabel& warning =
        text(scene, "BossWarning", bannerCard, ck::UiRect().stretch(), "The boss is coming!", 80);
    warning.setEnabled(false);
    boss.warning = ck::ref(warning);
    boss.marker = ck::ref(cueImage(
        scene, "BossWalkMarker", layer,
        ck::UiRect({0, 0}, {0, 0}, {BossCues::kMarkerSize, BossCues::kMarkerSize}),
        ck::Sprite(ck::paint::paintLater("BossWalkMarker", 64, 64, [](ck::paint::Painter& p) {
            // A downward arrow, dark-rimmed to read on any ground.
            p.polygon({{4, 8}, {60, 8}, {32, 60}}, {0.1f, 0.05f, 0, 1});
            p.polygon({{14, 14}, {50, 14}, {32, 48}}, {1, 0.85f, 0.2f, 1});
        }))));
    boss.canvas = canvas.getRef<ck::Canvas>();
    boss.play = flow.play;
    boss.pauseShade = flow.pauseShade;
    out.boss = ck::ref(boss);

    // Where the boss comes: the level manager asks for it at three quarters of the bar.
    if (const ck::Slider* bar = flow.levelBar.get()) {
        // The anchor is a fraction of the bar, so the crown keeps its place at any width: on a bar
        // 600 wide it sits at 450. It has to change together with the point at which the level
        // manager asks for the boss.
        ck::Object& marker = uiObject(scene, "BossMarker", bar->object(),
                                      ck::UiRect({0.75f, 0.5f}, {0, 0}, {64, 64}));
        marker.add<ck::Image>(ck::Sprite(ck::paint::crown("BossMarker", 64, {0.75f, 0.1f, 0.1f, 1})))
            .raycastTarget = false;
    }
}

// The settings screen and the one Settings button of the menu and the pause screen.
void buildSettings(ck::Scene& scene, const FlowObjects& flow, FeelObjects& out,
                   ck::Object& feel) {
    ck::Object& canvas = *flow.canvas;
    SettingsPanel& panel = feel.add<SettingsPanel>();
    // The slot has the fixed reference size and is centred, so the button's corner offset counts
    // from that frame and not from the window's edge.
    ck::Object& slot =
        uiObject(scene, "SettingsSlot", canvas, ck::UiRect(kCentre, {0, 0}, kPortraitReference));
    placeInLandscape(slot, ck::UiRect(kCentre, {0, 0}, kLandscapeReference));
    // Beside Shop on the menu; paused, below the field and above the castle's health bar.
    ck::Button& open = buildCanvasButton(scene, "Settings", slot,
                                         ck::UiRect({0, 1}, {40, -120}, {260, 140}, {0, 1}),
                                         "Settings", 48);
    open.bindPress(panel, &SettingsPanel::Open);
    out.settingsButton = ck::ref(open);

    // The screens built after the slot are drawn over it.
    for (const ck::Ref<ck::Object>& o : {flow.result, flow.shop})
        if (ck::Object* p = o.get()) p->attachTo(&canvas);

    // Created after the result and shop screens were moved to the end, so the settings screen is
    // drawn over both of them.
    ck::Object& screen = buildCanvasScreen(scene, "settings", canvas);
    out.settingsPanel = screen.ref();
    // Opaque, unlike the other screens' veil: the menu's own buttons and title, right under this
    // screen's, must not read through it.
    ck::Object& shade =
        uiObject(scene, "SettingsShade", screen, ck::UiRect().stretch(-4000, -4000, -4000, -4000));
    // The negative margins push the shade 4000 units past the screen on every side, so no strip of
    // the menu shows at the edges of an unusually wide or tall window.
    shade.add<ck::Image>(ck::Sprite(ck::paint::solid("SettingsShade", {0.05f, 0.06f, 0.1f, 1})))
        .raycastTarget = false;
    ck::TextLabel& title = text(scene, "SettingsTitle", screen,
                                ck::UiRect(kTop, {0, 220}, {1000, 130}, kTop), "Settings", 104);
    title.color = {1, 0.85f, 0.3f, 1};
    placeInLandscape(title.object(), ck::UiRect(kTop, {0, 150}, {1000, 130}, kTop));
    // One column of rows in portrait, between the title and Back; in landscape the rows go into
    // two columns of four, with Back under the right one.
    constexpr float kRowY[] = {-525, -370, -215, -60, 95, 250, 405, 560};
    // Entries 0 to 3 serve the rows of both columns and entry 4 is Back's. A ninth row would need
    // a new entry in kRowY, and in landscape it would land on Back's place.
    constexpr float kLandscapeRowY[] = {-200, -50, 100, 250, 400};
    constexpr float kRowHeight = 140;
    constexpr int kLeftRows = 4;
    // Where a row's item `x` from its middle sits, in portrait and in landscape.
    auto at = [&](int row, float x, float dy = 0) {
        // Row 1 at x = -320 sits at (-320, -370) in portrait and at (-780, -50) in landscape. Row
        // 5 at x = 0 is the second row of the right column, so it goes to (0, 250) and (460, -50).
        const bool left = row < kLeftRows;
        const float lx = left ? -460.0f : 460.0f;
        return std::pair{ck::Vec2{x, kRowY[row] + dy},
                         ck::Vec2{lx + x, kLandscapeRowY[left ? row : row - kLeftRows] + dy}};
    };
    // Builds one button of a row for both layouts and binds its press to a method of the panel. If
    // `label` is given, it receives the button's caption label, so the panel can rewrite the text
    // later.
    auto control = [&](const char* name, int row, float x, ck::Vec2 size, const char* caption,
                       void (SettingsPanel::*press)(), ck::TextLabel** label = nullptr) {
        auto [portrait, landscape] = at(row, x);
        ck::Button& b = buildCanvasButton(scene, name, screen, ck::UiRect(kCentre, portrait, size),
                                          caption, 52, label);
        placeInLandscape(b.object(), ck::UiRect(kCentre, landscape, size));
        b.bindPress(panel, press);
        return ck::ref(b);
    };
    // One pointer is reused for all the captions, so each must be stored in the panel before the
    // next call that passes it. The volume buttons pass none and leave it alone.
    ck::TextLabel* caption = nullptr;
    out.soundToggle = control("SoundToggle", 0, 0, {820, kRowHeight}, "Sound",
                              &SettingsPanel::ToggleSound, &caption);
    panel.soundCaption = ck::ref(*caption);
    // The three parts of the volume row together are as wide as a toggle: minus covers -410 to
    // -230, the text -210 to 210 and plus 230 to 410, which makes 820.
    out.volumeDown =
        control("VolumeDown", 1, -320, {180, kRowHeight}, "-", &SettingsPanel::VolumeDown);
    {
        auto [portrait, landscape] = at(1, 0, -5);
        ck::TextLabel& volume = text(scene, "SettingsVolume", screen,
                                     ck::UiRect(kCentre, portrait, {420, 120}), "", 56);
        placeInLandscape(volume.object(), ck::UiRect(kCentre, landscape, {420, 120}));
        panel.volumeText = ck::ref(volume);
    }
    out.volumeUp = control("VolumeUp", 1, 320, {180, kRowHeight}, "+", &SettingsPanel::VolumeUp);
    out.colourCueToggle = control("ColourCueToggle", 2, 0, {820, kRowHeight}, "Colour-blind cue",
                                  &SettingsPanel::ToggleColourCue, &caption);
    panel.colourCueCaption = ck::ref(*caption);
    out.damageNumbersToggle =
        control("DamageNumbersToggle", 3, 0, {820, kRowHeight}, "Damage numbers",
                &SettingsPanel::ToggleDamageNumbers, &caption);
    panel.damageNumbersCaption = ck::ref(*caption);
    out.hintsToggle = control("HintsToggle", 4, 0, {820, kRowHeight}, "Hints",
                              &SettingsPanel::ToggleHints, &caption);
    panel.hintsCaption = ck::ref(*caption);
    out.reducedMotionToggle =
        control("ReducedMotionToggle", 5, 0, {820, kRowHeight}, "Reduced motion",
                &SettingsPanel::ToggleReducedMotion, &caption);
    panel.reducedMotionCaption = ck::ref(*caption);
    out.vibrationToggle = control("VibrationToggle", 6, 0, {820, kRowHeight}, "Vibration",
                                  &SettingsPanel::ToggleVibration, &caption);
    panel.vibrationCaption = ck::ref(*caption);
    out.difficultyToggle = control("DifficultyToggle", 7, 0, {820, kRowHeight}, "Difficulty",
                                   &SettingsPanel::ToggleDifficulty, &caption);
    panel.difficultyCaption = ck::ref(*caption);
    ck::Button& back = buildCanvasButton(scene, "SettingsBack", screen,
                                         ck::UiRect(kBottom, {0, -120}, {500, 180}, kBottom), "Back");
    // In portrait Back hangs from the foot of the screen. In landscape it joins the grid under
    // Difficulty, whose row is at 250 while Back is at 400.
    placeInLandscape(back.object(),
                     ck::UiRect(kCentre, {460, kLandscapeRowY[4]}, {500, kRowHeight}));
    back.bindPress(panel, &SettingsPanel::Back);
    out.settingsBack = ck::ref(back);

    // The heads-up display and the message box stay over every screen.
    if (ck::Object* hud = canvas.findChild("hud")) hud->attachTo(&canvas);
    // Moved last, so the message box is drawn over the heads-up display too.
    if (MassageCenter* box = flow.massageCenter.get()) box->object().attachTo(&canvas);

    panel.panel = screen.ref();
    panel.settingsButton = open.object().ref();
    panel.menu = flow.menu;
    panel.pauseShade = flow.pauseShade;
    panel.covering = {flow.result, flow.shop, flow.message};
    out.settings = ck::ref(panel);
    // The cues were built before the settings existed, so they are connected here. buildLayer must
    // have run first: with empty references these checks would skip the cues without a word.
    if (HitCues* hits = out.hits.get()) hits->settings = out.settings;
    if (CastleCues* c = out.castle.get()) c->settings = out.settings;
    if (RageCues* r = out.rage.get()) r->settings = out.settings;
    if (BossCues* b = out.boss.get()) b->settings = out.settings;
}

// The first-play hint: a line on a card at the foot of the field, clear of the castle's health
// and the ammunition indicator; on a screen on its side, at the bottom left, clear of the castle.
// Neither takes taps, so the player aims through it.
void buildHints(ck::Scene& scene, const FlowObjects& flow, FeelObjects& out, ck::Object& feel) {
    ck::Object* play = flow.play.get();
    // Without a play screen there is nothing to hang the card on, and `out.hints` stays empty.
    if (!play) return;
    ck::Object& card =
        uiObject(scene, "HintCard", *play, ck::UiRect(kBottom, {0, -140}, {700, 130}, kBottom));
    placeInLandscape(card, ck::UiRect({0, 1}, {40, -130}, {620, 130}, {0, 1}));
    ck::Image& face = card.add<ck::Image>(
        ck::Sprite(ck::paint::roundedRect("HintCard", 96, 64, 24, {0.08f, 0.09f, 0.14f, 0.85f}),
                   "HintCard", 24));
    face.raycastTarget = false;
    ck::TextLabel& label = text(scene, "Hint", card, ck::UiRect().stretch(24, 8, 24, 8), "", 44);
    label.color = {1, 0.95f, 0.75f, 1};
    // Here the whole object is switched off, which hides the face and the text in one step, unlike
    // the boss's card.
    card.deactivate();
    FirstPlayHints& hints = feel.add<FirstPlayHints>();
    hints.hint = ck::ref(label);
    hints.card = card.ref();
    hints.play = flow.play;
    // Copied from `out`, so buildSettings has to run before this or the hints get an empty
    // reference.
    hints.settings = out.settings;
    out.hints = ck::ref(hints);
}

void buildSounds(ck::Scene& scene, FeelObjects& out) {
    using namespace ck::synth;
    // The holder starts inactive and is activated only at the end, so FeelSounds does not come to
    // life before its channels and sounds are in place.
    ck::Object& holder = scene.createObject("FeelSounds", nullptr, false);
    for (int i = 0; i < kSoundChannels; ++i)
        scene.createObject("FeelChannel" + std::to_string(i), &holder).add<ck::AudioSource>();
    FeelSounds& s = holder.add<FeelSounds>();
    s.tap = tone("Tap", Wave::Square, 1500, 0.02f, {0.001f, 0.015f}, 0.3f);
    // The two tones follow each other, 0.07 s and then 0.2 s, and the rise in pitch sets the sound
    // apart from the low buzz of a refusal.
    s.purchaseMade = concat("PurchaseMade", {tone("PurchaseMade1", Wave::Sine, 988, 0.07f),
                                             tone("PurchaseMade2", Wave::Sine, 1319, 0.2f)});
    s.purchaseRefused = mix("PurchaseRefused",
                            {{tone("RefusedLow", Wave::Square, 140, 0.25f, {0.005f, 0.1f}, 0.35f)},
                             {tone("RefusedLow2", Wave::Square, 110, 0.25f, {0.005f, 0.1f}, 0.3f), 0.12f}});
    // The notes climb from 3 to 15 and the last one is held, for 3 × 0.12 + 0.45 = 0.81 s in all.
    // Lose steps down from -2 to -9 instead, so the two differ in direction as well as in tone.
    s.win = concat("Win", {tone("Win1", Wave::Triangle, noteHz(3), 0.12f),
                           tone("Win2", Wave::Triangle, noteHz(7), 0.12f),
                           tone("Win3", Wave::Triangle, noteHz(10), 0.12f),
                           tone("Win4", Wave::Triangle, noteHz(15), 0.45f, {0.005f, 0.3f})});
    s.lose = concat("Lose", {tone("Lose1", Wave::Saw, noteHz(-2), 0.25f, {0.01f, 0.1f}, 0.35f),
                             tone("Lose2", Wave::Saw, noteHz(-5), 0.25f, {0.01f, 0.1f}, 0.35f),
                             tone("Lose3", Wave::Saw, noteHz(-9), 0.6f, {0.01f, 0.45f}, 0.35f)});
    // Kept to 0.08 s, since a fast gun repeats it about ten times a second and longer shots would
    // run into each other.
    s.shot = sweep("Shot", Wave::Square, 900, 200, 0.08f, {0.002f, 0.06f}, 0.3f);
    s.hit = mix("Hit", {{noise("HitNoise", 0.06f, {0.001f, 0.05f, true}, 0.5f)},
                        {tone("HitTone", Wave::Sine, 320, 0.08f)}});
    // Dull and low: the shot bounced off.
    s.deflected = mix("Deflected", {{noise("DeflectedNoise", 0.1f, {0.002f, 0.08f, true}, 0.35f, 500)},
                                    {tone("DeflectedTone", Wave::Sine, 110, 0.12f)}});
    s.castleHit = mix("CastleHit", {{noise("CastleHitNoise", 0.3f, {0.002f, 0.25f, true}, 0.5f, 300)},
                                    {sweep("CastleHitFall", Wave::Sine, 160, 50, 0.3f)}});
    s.rageEnd = sweep("RageEnd", Wave::Saw, 440, 110, 0.5f, {0.02f, 0.3f}, 0.3f);
    // 147 Hz is one and a half times 98 Hz, a musical fifth, so the two saw waves blend into one
    // horn call.
    s.boss = mix("BossHorn", {{tone("BossHorn1", Wave::Saw, 98, 0.9f, {0.08f, 0.4f}, 0.35f)},
                              {tone("BossHorn2", Wave::Saw, 147, 0.9f, {0.08f, 0.4f}, 0.25f)}});
    out.sounds = ck::ref(s);
    holder.activate();
}

// Builds the card on a canvas of its own, so its depth does not depend on the order of the
// children on the game's canvas.
void buildInterstitialCard(ck::Scene& scene, FeelObjects& out, ck::Object& feel) {
    ck::Object& root = scene.createObject("AdCanvas");
    ck::Canvas& canvas = root.add<ck::Canvas>();
    // Over everything the game draws, and first to take taps.
    canvas.sortOrder = 100;
    ck::Object& card = uiObject(scene, "interstitial", root, ck::UiRect().stretch());
    card.add<ck::Image>(ck::Sprite(ck::paint::gradient("Interstitial", 8, 64, {0.15f, 0.1f, 0.35f, 1},
                                                       {0.05f, 0.3f, 0.4f, 1})));
    text(scene, "InterstitialKind", card, ck::UiRect(kTop, {0, 160}, {1000, 80}, kTop),
         "Advertisement", 48)
        .color = {1, 1, 1, 0.7f};
    text(scene, "InterstitialTitle", card, ck::UiRect(kCentre, {0, -120}, {1000, 300}),
         "A simulated interstitial", 88)
        .color = {1, 0.9f, 0.4f, 1};
    ck::TextLabel& countdown =
        text(scene, "InterstitialCountdown", card, ck::UiRect(kCentre, {0, 160}, {900, 100}), "", 56);
    ck::Button& close = buildCanvasButton(scene, "InterstitialClose", card,
                                          ck::UiRect({1, 0}, {-40, 40}, {150, 150}, {1, 0}), "X", 80);
    // The component goes on `feel` and not on the card, because the card is switched off while it
    // is not shown and a component on it would be inactive too.
    InterstitialCard& c = feel.add<InterstitialCard>();
    c.card = card.ref();
    c.countdown = ck::ref(countdown);
    close.bindPress(c, &InterstitialCard::Close);
    card.deactivate();
    out.interstitial = ck::ref(c);
    out.interstitialCard = card.ref();
    out.interstitialClose = ck::ref(close);
}

}  // namespace

// Builds everything in the order the parts depend on: buildSettings connects the cues that
// buildLayer made, and buildHints copies the settings reference that buildSettings stores. The
// interstitial card and the sounds need nothing from the other steps. The returned references stay
// empty for parts that were left out.
FeelObjects buildFeelObjects(ck::Scene& scene, const FlowObjects& flow,
                             const ck::Ref<ck::Image>& rageMeter) {
    FeelObjects out;
    // Created inactive, so that no cue component starts while its references are still being
    // filled in.
    ck::Object& feel = scene.createObject("Feel", nullptr, false);
    buildLayer(scene, flow, rageMeter, out, feel);
    buildSettings(scene, flow, out, feel);
    buildHints(scene, flow, out, feel);
    buildInterstitialCard(scene, out, feel);
    // By now the components on `feel` have all their references. The sounds come after this
    // because they have their own root, which buildSounds activates itself.
    feel.activate();
    buildSounds(scene, out);
    return out;
}
