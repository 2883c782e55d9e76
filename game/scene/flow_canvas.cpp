// The screen canvas of the flow objects: the HUD, the menu, play, result and shop screens and the
// message box, with the pictures, helpers and small layout components they share.
#include "game/scene/flow_canvas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/feel/upgrade_looks.h"
#include "game/flow/massage_center.h"
#include "game/flow/unit_count_text.h"
#include "game/scene/game_scene.h"
#include "game/scene/screen_layout.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/input/screen.h"
#include "platform/picture/paint.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_rect.h"

namespace {

constexpr ck::Color kHeart{0.85f, 0.2f, 0.2f, 1};
// Translucent enough that the castle keeps its colour behind the menu: it tells the player the
// colour the first shots will have.
constexpr ck::Color kPanelColour{0.08f, 0.09f, 0.14f, 0.8f};
constexpr ck::Color kButtonColour{0.25f, 0.6f, 0.35f, 1};
constexpr ck::Color kButtonRim{0.12f, 0.35f, 0.2f, 1};
constexpr ck::Color kText{1, 1, 1, 1};
// The pause screen dims the frozen field so it reads as stopped, not as a stalled game.
constexpr ck::Color kPauseShade{0, 0, 0, 0.55f};
// A button that cannot be pressed (an upgrade at its maximum) is greyed, not see-through: a
// translucent face let the castle behind the menu show through it.
constexpr ck::Color kDisabled{0.55f, 0.55f, 0.55f, 1};
constexpr ck::Vec2 kTop{0.5f, 0};
constexpr ck::Vec2 kCentre{0.5f, 0.5f};
constexpr ck::Vec2 kBottom{0.5f, 1};

// The button face: a rim and a darker lip along the bottom edge, all inside the sliced border so
// they keep their width on any button size; only the plain middle stretches.
constexpr int kButtonBorder = 40;
ck::TexturePtr buttonFace() {
    constexpr float kSide = 128, kRadius = 36, kRim = 5, kLip = 10;
    return ck::paint::paintLater(
        "Button", static_cast<int>(kSide), static_cast<int>(kSide), [](ck::paint::Painter& p) {
            p.roundedRect(0, 0, kSide, kSide, kRadius, kButtonRim);
            p.roundedRect(kRim, kRim, kSide - 2 * kRim, kSide - 2 * kRim - kLip, kRadius - kRim,
                          kButtonColour);
        });
}

// One picture per kind, shared by every panel and button of the canvas.
struct UiPictures {
    ck::Sprite panel{ck::paint::solid("Panel", kPanelColour)};
    ck::Sprite button{buttonFace(), "Button", kButtonBorder};
};

// Shows a picture only while a label has text: the coin beside an upgrade's price goes when the
// track is at its maximum and the price is empty.
class ShownWithText : public ck::Cloneable<ShownWithText> {
public:
    ck::Ref<ck::TextLabel> text;
    void onFrame() override {
        if (ck::Image* image = object().get<ck::Image>()) {
            const ck::TextLabel* t = text.get();
            image->setEnabled(t && !t->text.empty());
        }
    }
    void remapRefs(const ck::RefRemap& r) override { r(text); }
};

ck::Object& uiObject(ck::Scene& scene, const std::string& name, ck::Object& parent,
                     const ck::UiRect& rect, bool active = true) {
    ck::Object& o = scene.createObject(name, &parent, active);
    o.add<ck::UiRect>(rect);
    return o;
}

ck::Image& panel(ck::Scene& scene, const UiPictures& pic, const std::string& name,
                 ck::Object& parent, bool active) {
    ck::Object& o = uiObject(scene, name, parent, ck::UiRect().stretch(), active);
    return o.add<ck::Image>(pic.panel);
}

// Window height (pixels) of a landscape window whose whole layout still reads.
constexpr float kSmallestReadableHeight = 400;

// Margins far beyond any window's canvas, for pictures that must cover the whole of it.
constexpr float kBeyond = 4000;

// A full screen (menu, result, shop, message). Its rectangle is the 1080 x 1920 layout, centred
// (1920 x 1080 in landscape): ScreenShape keeps the canvas at least that large both ways, so every
// screen's layout is always whole and never stretched apart, in a tall window as in a wide one.
// Child 0, the backdrop, covers the canvas all round, dimming and shielding what lies behind; the
// screen's own image stays clear.
ck::Image& screen(ck::Scene& scene, const UiPictures& pic, const std::string& name,
                  ck::Object& parent, bool active, ck::Color backdropTint = {1, 1, 1, 1}) {
    ck::Object& o =
        uiObject(scene, name, parent, ck::UiRect(kCentre, {0, 0}, kPortraitReference), active);
    placeInLandscape(o, ck::UiRect(kCentre, {0, 0}, kLandscapeReference));
    ck::Object& backdrop = uiObject(scene, name + "Backdrop", o,
                                    ck::UiRect().stretch(-kBeyond, -kBeyond, -kBeyond, -kBeyond));
    backdrop.add<ck::Image>(pic.panel).color = backdropTint;
    ck::Image& image = o.add<ck::Image>(pic.panel);
    image.color = {0, 0, 0, 0};
    return image;
}

ck::TextLabel& label(ck::Scene& scene, const std::string& name, ck::Object& parent,
                     const ck::UiRect& rect, std::string text = {}, float size = 56) {
    return uiObject(scene, name, parent, rect).add<ck::TextLabel>(std::move(text), size, kText);
}

// A button with its caption as child 0, centred on the face above its lip. `captionBand` is the
// part of the face (from the top) the caption is centred in: 1 for a plain button, less when the
// button shows more below it.
ck::Button& button(ck::Scene& scene, const UiPictures& pic, const std::string& name,
                   ck::Object& parent, const ck::UiRect& rect, const std::string& caption,
                   bool active = true, float captionSize = 56, float captionBand = 1) {
    ck::Object& o = uiObject(scene, name, parent, rect, active);
    o.add<ck::Image>(pic.button);
    ck::Button& b = o.add<ck::Button>();
    b.disabledTint = kDisabled;
    const float lip = 8;
    const float below = (rect.size.y - lip) * (1 - captionBand) + lip;
    label(scene, name + "Caption", o, ck::UiRect().stretch(0, 0, 0, below), caption, captionSize)
        .bold = true;
    return b;
}

// An upgrade button: child 0 the caption, child 1 the level text, child 2 the price text (the
// rules write those two), with a coin beside the price so it reads as a cost, what the next level
// gives at the top right and a pip per level beside the level text (UpgradeLooks keeps them).
constexpr ck::Vec2 kUpgradeSize{800, 180};
constexpr int kUpgradePips = 10;
ck::Button& upgradeButton(ck::Scene& scene, const UiPictures& pic, const std::string& name,
                          ck::Object& parent, float y, float landscapeY, const std::string& caption,
                          const ck::TexturePtr& coin, UpgradeLooks::Track track) {
    const ck::UiRect rect({0.5f, 0}, {0, y}, kUpgradeSize);
    ck::Button& b = button(scene, pic, name, parent, rect, caption, true, 48, 0.55f);
    placeInLandscape(b.object(), ck::UiRect({0.5f, 0}, {460, landscapeY}, kUpgradeSize));
    ck::Object& captionObject = b.object().child(0);
    ck::TextLabel& captionText = *captionObject.get<ck::TextLabel>();
    captionText.alignment = ck::TextAlign::Left;
    captionObject.get<ck::UiRect>()->place({0, 0}, {30, 14}, {330, 76}, {0, 0});
    ck::TextLabel& level = label(scene, name + "Level", b.object(),
                                 ck::UiRect({0, 0.72f}, {30, 0}, {140, 70}, {0, 0.5f}), "", 44);
    level.alignment = ck::TextAlign::Left;
    ck::TextLabel& price = label(scene, name + "Price", b.object(),
                                 ck::UiRect({1, 0.72f}, {-30, 0}, {130, 70}, {1, 0.5f}), "", 44);
    price.alignment = ck::TextAlign::Right;
    ck::Object& icon = uiObject(scene, name + "Coin", b.object(),
                                ck::UiRect({1, 0.72f}, {-170, 0}, {56, 56}, {1, 0.5f}));
    icon.add<ck::Image>(ck::Sprite(coin)).raycastTarget = false;
    icon.add<ShownWithText>().text = ck::ref(price);
    ck::TextLabel& effect = label(scene, name + "Effect", b.object(),
                                  ck::UiRect({1, 0}, {-30, 14}, {410, 76}, {1, 0}), "", 36);
    effect.alignment = ck::TextAlign::Right;
    effect.color = {0.9f, 1, 0.85f, 1};
    UpgradeLooks& looks = b.object().add<UpgradeLooks>();
    looks.track = track;
    looks.button = ck::ref(b);
    looks.price = ck::ref(price);
    looks.effect = ck::ref(effect);
    const ck::Sprite pip(ck::paint::roundedRect("UpgradePip", 32, 32, 8, {1, 1, 1, 1}));
    for (int i = 0; i < kUpgradePips; ++i) {
        ck::Object& o = uiObject(scene, name + "Pip" + std::to_string(i), b.object(),
                                 ck::UiRect({0, 0.72f}, {170.0f + 34.0f * static_cast<float>(i), 0},
                                            {28, 28}, {0, 0.5f}));
        ck::Image& image = o.add<ck::Image>(pip);
        image.raycastTarget = false;
        looks.pips.push_back(ck::ref(image));
    }
    return b;
}

// Coins and level at the top of every screen; built after the screens so their panels never
// dim it, and made of labels and pictures that take no taps, so it shields no button.
void buildHud(ck::Scene& scene, ck::Object& canvas, FlowObjects& flow) {
    ck::Object& hud = uiObject(scene, "hud", canvas, ck::UiRect(kTop, {0, 0}, {1080, 140}, kTop));
    // In landscape the coins and the level go to the far sides, over the field's margins.
    placeInLandscape(hud, ck::UiRect(kTop, {0, 0}, {kLandscapeReference.x, 140}, kTop));
    // A dark band under the counters and the level's earnings: upright they sit on the sky, on
    // its side on the field, and white text read at under 3:1 on either. Upright it runs across
    // the top; on its side, where the spawn box reaches up between them, one at each side.
    const ck::Sprite bandPicture(ck::paint::solid("HudBand", {0, 0, 0, 0.45f}));
    const float bandDepth = 166, bandWidth = 600;
    ck::Object& band = uiObject(scene, "hudBand", hud,
                                ck::UiRect().stretch(-kBeyond, -kBeyond, -kBeyond, 140 - bandDepth));
    band.add<ck::Image>(bandPicture).raycastTarget = false;
    placeInLandscape(band, ck::UiRect({0, 0}, {-kBeyond, -kBeyond},
                                      {kBeyond + bandWidth, kBeyond + bandDepth}, {0, 0}));
    // Nothing upright: the band above covers both sides.
    ck::Object& right = uiObject(scene, "hudBandRight", hud, ck::UiRect({1, 0}, {0, 0}, {0, 0}));
    right.add<ck::Image>(bandPicture).raycastTarget = false;
    placeInLandscape(right, ck::UiRect({1, 0}, {kBeyond, -kBeyond},
                                       {kBeyond + bandWidth, kBeyond + bandDepth}, {1, 0}));
    ck::Object& coin =
        uiObject(scene, "coinIcon", hud, ck::UiRect({0, 0.5f}, {40, 0}, {72, 72}, {0, 0.5f}));
    coin.add<ck::Image>(ck::Sprite(ck::paint::icon(ck::paint::Icon::Coin, 64))).raycastTarget =
        false;
    ck::TextLabel& coins =
        label(scene, "coinTXT", hud, ck::UiRect({0, 0.5f}, {132, 0}, {400, 100}, {0, 0.5f}));
    coins.alignment = ck::TextAlign::Left;
    coins.bold = true;
    flow.coinTXT = ck::ref(coins);
    ck::TextLabel& level =
        label(scene, "lvlTXT", hud, ck::UiRect({1, 0.5f}, {-40, 0}, {400, 100}, {1, 0.5f}));
    level.alignment = ck::TextAlign::Right;
    level.bold = true;
    flow.lvlTXT = ck::ref(level);
}

void buildMenu(ck::Scene& scene, const UiPictures& pic, ck::Object& canvas, FlowObjects& flow) {
    ck::Image& menu = screen(scene, pic, "menu", canvas, true);
    ck::Object& m = menu.object();
    flow.menu = m.ref();
    // The title and the one rule a new player cannot guess: the colour flips on every release.
    ck::TextLabel& title =
        label(scene, "Title", m, ck::UiRect(kTop, {0, 220}, {1000, 130}, kTop), "Chroma Keep", 104);
    title.bold = true;
    title.color = {1, 0.85f, 0.3f, 1};
    placeInLandscape(title.object(), ck::UiRect(kTop, {0, 150}, {1000, 130}, kTop));
    ck::TextLabel& howTo = label(
        scene, "HowToPlay", m, ck::UiRect(kTop, {0, 360}, {900, 110}, kTop),
        "Hold to fire. Each release flips the colour: shoot each enemy in its own colour.", 40);
    howTo.color = {0.8f, 0.85f, 0.95f, 1};
    placeInLandscape(howTo.object(), ck::UiRect(kTop, {0, 290}, {1400, 110}, kTop));
    // Landscape: Play and Shop on the left, the upgrades in a column on the right.
    ck::Button& play =
        button(scene, pic, "Play", m, ck::UiRect(kCentre, {0, -300}, {600, 200}), "Play", true, 80);
    placeInLandscape(play.object(), ck::UiRect(kCentre, {-440, 60}, {600, 200}));
    flow.playButton = ck::ref(play);
    const ck::TexturePtr coin = ck::paint::icon(ck::paint::Icon::Coin, 64);
    flow.upgradeFireRate = ck::ref(upgradeButton(scene, pic, "UpgradeFireRate", m, 1000, 480,
                                                 "Fire rate", coin, UpgradeLooks::Track::FireRate));
    flow.upgradeCastle = ck::ref(upgradeButton(scene, pic, "UpgradeCastle", m, 1220, 680, "Castle",
                                               coin, UpgradeLooks::Track::Castle));
    flow.upgradeRage = ck::ref(upgradeButton(scene, pic, "UpgradeRage", m, 1440, 880, "Rage", coin,
                                             UpgradeLooks::Track::Rage));
    ck::Button& shop =
        button(scene, pic, "Shop", m, ck::UiRect(kBottom, {0, -80}, {400, 150}, kBottom), "Shop");
    placeInLandscape(shop.object(), ck::UiRect(kCentre, {-400, 300}, {400, 150}));
    flow.shopButton = ck::ref(shop);
}

void buildPlay(ck::Scene& scene, const UiPictures& pic, ck::Object& canvas, FlowObjects& flow) {
    ck::Image& play = panel(scene, pic, "play", canvas, false);
    play.color = {0, 0, 0, 0};
    play.raycastTarget = false;  // the player aims through the play screen
    ck::Object& p = play.object();
    // The play screen's controls keep to a column of the layout's width in the middle: in a wide
    // window they stay by the field instead of running off to its far edges. The panel itself is
    // clear and takes no taps, so its narrower rectangle changes nothing else.
    ck::UiRect& column = *p.get<ck::UiRect>();
    column.anchorMin = {0.5f, 0};
    column.anchorMax = {0.5f, 1};
    column.pivot = {0.5f, 0};
    column.position = {0, 0};
    column.size = {kPortraitReference.x, 0};
    placeInLandscape(p, ck::UiRect().stretch());
    flow.play = p.ref();
    ck::Object& bar = uiObject(scene, "levelBar", p, ck::UiRect(kTop, {0, 170}, {900, 40}, kTop));
    // Landscape: between the coins and the level, which sit at the sides.
    placeInLandscape(bar, ck::UiRect(kTop, {0, 55}, {760, 40}, kTop));
    flow.levelBar = ck::ref(bar.add<ck::Slider>(0.0f, 1.0f, 0.0f));

    // The castle's health over a dark track, so the part already lost shows.
    const ck::UiRect healthRect(kBottom, {30, -60}, {840, 40}, kBottom);
    ck::Object& track = uiObject(scene, "castleHealthBack", p, healthRect);
    track
        .add<ck::Image>(ck::Sprite(ck::paint::solid("CastleHealthBack", {0.1f, 0.1f, 0.12f, 0.8f})))
        .raycastTarget = false;
    ck::Object& heart =
        uiObject(scene, "castleHealthIcon", p, ck::UiRect(kBottom, {-420, -48}, {64, 64}, kBottom));
    heart.add<ck::Image>(ck::Sprite(ck::paint::icon(ck::paint::Icon::Heart, 64, kHeart)))
        .raycastTarget = false;
    ck::Object& health = uiObject(scene, "castleHealth", p, healthRect);
    // On its side the castle reaches the foot of the screen: the bar goes to the left of it.
    const ck::UiRect healthLandscape({0, 1}, {120, -40}, {560, 40}, {0, 1});
    placeInLandscape(track, healthLandscape);
    placeInLandscape(health, healthLandscape);
    placeInLandscape(heart, ck::UiRect({0, 1}, {40, -28}, {64, 64}, {0, 1}));
    ck::Image& healthFill =
        health.add<ck::Image>(ck::Sprite(ck::paint::solid("CastleHealth", {0.3f, 0.9f, 0.4f, 1})));
    healthFill.raycastTarget = false;
    flow.castleHealth = ck::ref(healthFill);

    ck::Object& ammo =
        uiObject(scene, "nextBullet", p, ck::UiRect({1, 1}, {-60, -140}, {120, 120}, {1, 1}));
    ck::Image& next =
        ammo.add<ck::Image>(ck::Sprite(ck::paint::circle("NextBullet", 64, {1, 1, 1, 1})));
    next.raycastTarget = false;
    flow.nextBullet = ck::ref(next);
    // The pool's running count, after a small caption that says what it counts.
    ck::TextLabel& unitsCaption =
        label(scene, "UnitCountCaption", p, ck::UiRect({0, 0}, {40, 230}, {200, 60}, {0, 0}),
              "Spawned", 36);
    unitsCaption.alignment = ck::TextAlign::Left;
    // Dark and solid: the caption sits on the sky upright and on the field on its side, both light
    // enough that faint white text on them read at under 2:1; this reads at 4.5:1 or more on both.
    constexpr ck::Color kOnSky{0.04f, 0.06f, 0.12f, 1};
    unitsCaption.color = kOnSky;
    ck::TextLabel& units =
        label(scene, "UnitCount", p, ck::UiRect({0, 0}, {250, 230}, {200, 60}, {0, 0}), "0", 40);
    units.alignment = ck::TextAlign::Left;
    units.color = kOnSky;
    units.bold = true;
    flow.unitCount = ck::ref(units);
    units.object().add<UnitCountText>().text = flow.unitCount;
    flow.pauseButton = ck::ref(
        button(scene, pic, "Pause", p, ck::UiRect({1, 0}, {-40, 230}, {160, 150}, {1, 0}), "II"));

    // Paused: the field dimmed under a title, and Resume.
    // Far wider than the column, so it dims the field of any window beside it too.
    ck::Object& shade =
        uiObject(scene, "PauseShade", p, ck::UiRect().stretch(-kBeyond, 0, -kBeyond, 0), false);
    // While paused the field is no place to aim: the shade takes every press on it, so nothing
    // fires and no release flips the colour until Resume.
    ck::Image& dim = shade.add<ck::Image>(ck::Sprite(ck::paint::solid("PauseShade", kPauseShade)));
    dim.takesPresses = true;
    label(scene, "PausedTitle", shade, ck::UiRect(kCentre, {0, -240}, {900, 160}), "Paused", 112)
        .bold = true;
    flow.pauseShade = shade.ref();
    flow.resumeButton = ck::ref(
        button(scene, pic, "Resume", p, ck::UiRect(kCentre, {0, 0}, {500, 200}), "Resume", false));
}

void buildResult(ck::Scene& scene, const UiPictures& pic, ck::Object& canvas, FlowObjects& flow) {
    ck::Image& result = screen(scene, pic, "result", canvas, false);
    ck::Object& r = result.object();
    flow.result = r.ref();
    ck::TextLabel& title = label(scene, "levelStateInResultMenu", r,
                                 ck::UiRect(kTop, {0, 230}, {900, 160}, kTop), "", 120);
    title.bold = true;
    // Landscape: the outcome and the coins on the left, the unlock and the bonus on the right.
    placeInLandscape(title.object(), ck::UiRect(kTop, {-480, 130}, {900, 160}, kTop));
    flow.levelStateInResultMenu = ck::ref(title);
    ck::TextLabel& coins = label(scene, "coinCollectableBTN", r,
                                 ck::UiRect(kTop, {10, 715}, {400, 110}, {0, 0}), "", 80);
    coins.alignment = ck::TextAlign::Left;
    coins.bold = true;
    placeInLandscape(coins.object(), ck::UiRect(kTop, {-470, 590}, {400, 110}, {0, 0}));
    flow.coinCollectableBTN = ck::ref(coins);
    ck::Object& coin = uiObject(scene, "coinCollectableIcon", r,
                                ck::UiRect(kTop, {-10, 770}, {90, 90}, {1, 0.5f}));
    coin.add<ck::Image>(ck::Sprite(ck::paint::icon(ck::paint::Icon::Coin, 64))).raycastTarget =
        false;
    placeInLandscape(coin, ck::UiRect(kTop, {-490, 645}, {90, 90}, {1, 0.5f}));
    ck::Button& next = button(scene, pic, "Continue", r,
                              ck::UiRect(kBottom, {0, -60}, {500, 180}, kBottom), "Continue");
    placeInLandscape(next.object(), ck::UiRect(kBottom, {-480, -80}, {500, 180}, kBottom));
    flow.continueButton = ck::ref(next);
    flow.extraBouns = panel(scene, pic, "extraBouns", r, false).object().ref();
}

}  // namespace

ck::Vec2 smallestWholeLayoutScreen() {
    // ScreenShape scales the layout of the screen's orientation (1080 x 1920, or 1920 x 1080 on
    // its side) by the smaller of its two fits, and the canvas never goes below
    // kSmallestReadableHeight / 1920 pixels per unit: so the whole layout shows on a screen of at
    // least the reference resolution times that floor, both ways.
    const float floor = kSmallestReadableHeight / ck::Canvas::kReferenceResolution.y;
    return {std::ceil(kPortraitReference.x * floor), std::ceil(kPortraitReference.y * floor)};
}

bool holdsWholeLayout(ck::Vec2 screen) {
    // Portrait up to a square, landscape beyond: the same minimum on its side.
    const ck::Vec2 least = smallestWholeLayoutScreen();
    const float shortSide = std::min(screen.x, screen.y), longSide = std::max(screen.x, screen.y);
    return shortSide >= least.x && longSide >= least.y;
}

void buildFlowCanvas(ck::Scene& scene, FlowObjects& flow) {
    const UiPictures pic;
    ck::Object& canvas = scene.createObject("Canvas", nullptr, false);
    // Below the scale of a landscape window 400 px high, the smallest at which the layout's
    // texts and controls still read, the screens keep that scale and are cut at the edges.
    canvas.add<ck::Canvas>().minScale =
        kSmallestReadableHeight / ck::Canvas::kReferenceResolution.y;
    canvas.add<ScreenShape>();
    flow.canvas = canvas.ref();

    buildMenu(scene, pic, canvas, flow);
    buildPlay(scene, pic, canvas, flow);
    buildResult(scene, pic, canvas, flow);

    ck::Image& shop = screen(scene, pic, "shop", canvas, false);
    flow.shop = shop.object().ref();
    // At the left of the layout's column, beside the shop's own centred contents.
    ck::Button& back = button(scene, pic, "ShopBack", shop.object(),
                              ck::UiRect(kTop, {-500, 160}, {260, 150}, {0, 0}), "Back");
    placeInLandscape(back.object(), ck::UiRect({0, 0}, {40, 160}, {260, 150}, {0, 0}));
    flow.shopBack = ck::ref(back);

    buildHud(scene, canvas, flow);

    // The message box is drawn last so it covers the screens behind it and takes their taps.
    ck::Object& center = uiObject(scene, "MessageCenter", canvas, ck::UiRect().stretch());
    MassageCenter& massage = center.add<MassageCenter>();
    // A card on a dim veil: the screen behind stays recognisable but no longer competes with
    // the message.
    ck::Image& box = screen(scene, pic, "message", center, false, {0, 0, 0, 0.75f});
    flow.message = box.object().ref();
    ck::Object& card =
        uiObject(scene, "messageCard", box.object(), ck::UiRect(kCentre, {0, 30}, {900, 540}));
    ck::Image& cardFace = card.add<ck::Image>(
        ck::Sprite(ck::paint::roundedRect("MessageCard", 96, 96, 32, {0.14f, 0.16f, 0.24f, 1},
                                          {0.45f, 0.5f, 0.65f, 1}, 4),
                   "MessageCard", 40));
    cardFace.raycastTarget = false;
    flow.textBox = ck::ref(
        label(scene, "textBox", box.object(), ck::UiRect(kCentre, {0, -100}, {900, 300}), "", 64));
    massage.textBox = flow.textBox;
    flow.messageOk = ck::ref(button(scene, pic, "MessageOk", box.object(),
                                    ck::UiRect(kCentre, {0, 200}, {400, 160}), "OK"));
    flow.massageCenter = ck::ref(massage);
}

ck::Object& buildCanvasScreen(ck::Scene& scene, const std::string& name, ck::Object& parent) {
    const UiPictures pic;
    return screen(scene, pic, name, parent, false).object();
}

ck::Button& buildCanvasButton(ck::Scene& scene, const std::string& name, ck::Object& parent,
                              const ck::UiRect& rect, const std::string& caption,
                              float captionSize, ck::TextLabel** captionLabel) {
    const UiPictures pic;
    ck::Button& b = button(scene, pic, name, parent, rect, caption, true, captionSize);
    if (captionLabel) *captionLabel = b.object().child(0).get<ck::TextLabel>();
    return b;
}
