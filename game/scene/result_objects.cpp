// The result screen's contents: outcome picture, unlock bar, item name, and the bonus panel.
#include "game/scene/result_objects.h"

#include <vector>

#include "game/castle/extra_gift.h"
#include "game/castle/result_manager.h"
#include "game/feel/result_explanation.h"
#include "game/feel/result_looks.h"
#include "game/scene/economy_ui.h"
#include "game/scene/screen_layout.h"
#include "game/scene/shop_objects.h"
#include "platform/picture/paint.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"

namespace {

using economy_ui::button;
using economy_ui::column;
using economy_ui::label;
using economy_ui::object;
using economy_ui::picture;

constexpr ck::Color kWinColour{1, 0.85f, 0.25f, 1};
constexpr ck::Color kLoseColour{0.9f, 0.25f, 0.25f, 1};
constexpr ck::Color kFrame{0.2f, 0.2f, 0.28f, 1};
constexpr ck::Color kGhost{0.3f, 0.3f, 0.38f, 1};
constexpr ck::Color kRibbonText{0.12f, 0.1f, 0.05f, 1};
constexpr ck::Color kHintBack{0.1f, 0.1f, 0.16f, 0.92f};
constexpr ck::Color kExplainText{0.85f, 0.88f, 0.95f, 1};
constexpr ck::Color kAdviceText{1, 0.9f, 0.55f, 1};

// In landscape the unlock and the bonus make a column right of the centre, its top at `top`.
ck::UiRect rightColumn(float top, ck::Vec2 size) {
    return ck::UiRect({0.5f, 0}, {480, top}, size, {0.5f, 0});
}

// A ribbon (a rounded strip with a line of text on it), built hidden.
ck::TextLabel& ribbon(ck::Scene& scene, const std::string& name, ck::Object& parent,
                      const ck::UiRect& rect, ck::Color back, const std::string& text, float size) {
    ck::Image& strip =
        picture(scene, name, parent, rect, ck::paint::roundedRect(name, 64, 32, 12, back), false);
    strip.sprite.border = 12;  // round ends at any width
    ck::TextLabel& label =
        economy_ui::label(scene, name + "Text", strip.object(), ck::UiRect().stretch(), text, size);
    label.wrap = false;  // wider than the strip rather than on two lines over the picture
    return label;
}

// The item being unlocked, drawn whole and dark under the bar: the bar fills the picture up, so
// before this the player saw an empty frame with a sliver of an unknown item. It follows whatever
// picture the result screen gives the bar.
class UnlockGhost : public ck::Cloneable<UnlockGhost> {
public:
    ck::Ref<ck::Image> bar;
    void onFrame() override {
        ck::Image* self = object().get<ck::Image>();
        const ck::Image* source = bar.get();
        if (self && source) self->sprite = source->sprite;
    }
    void remapRefs(const ck::RefRemap& r) override { r(bar); }
};

}  // namespace

ResultObjects buildResultContents(ck::Scene& scene, ck::Object& resultPanel, ck::Object& extraBouns,
                                  const EconomyValues& values) {
    ResultObjects out;
    const ck::TexturePtr win = ck::paint::icon(ck::paint::Icon::Star, 128, kWinColour);
    const ck::TexturePtr lose = ck::paint::icon(ck::paint::Icon::Cross, 128, kLoseColour);
    std::vector<ck::Sprite> towers, weapons;
    for (int id = 1; id <= static_cast<int>(values.castlePrices.size()); ++id) {
        towers.emplace_back(shopCastlePicture(id));
    }
    for (int id = 1; id <= static_cast<int>(values.weaponPrices.size()); ++id) {
        weapons.emplace_back(shopWeaponPicture(id));
    }
    ck::Image& outcome = picture(scene, "ResultPicture", resultPanel, column(510, {200, 200}), win);
    placeInLandscape(outcome.object(), ck::UiRect({0.5f, 0}, {-480, 405}, {180, 180}, {0.5f, 0}));
    out.gameResult = ck::ref(outcome);

    // The unlock reads top down, nothing over anything: the "Unlocked!" ribbon, the item's
    // picture filling up with its percentage, the "in the Shop now" ribbon, the item's name.
    const ck::UiRect barRect = column(978, {230, 230});
    const ck::UiRect barLandscape = rightColumn(226, {260, 260});
    placeInLandscape(picture(scene, "UnlockBarBack", resultPanel, barRect,
                             ck::paint::roundedRect("UnlockBarBack", 64, 64, 10, kFrame))
                         .object(),
                     barLandscape);
    const ck::TexturePtr first = towers.empty() ? nullptr : towers.front().texture;
    ck::Image& ghost = picture(scene, "UnlockBarGhost", resultPanel, barRect, first);
    ghost.color = kGhost;
    placeInLandscape(ghost.object(), barLandscape);
    ghost.preserveAspect = true;
    ck::Image& bar = picture(scene, "UnlockBar", resultPanel, barRect, first);
    bar.preserveAspect = true;
    placeInLandscape(bar.object(), barLandscape);
    ghost.object().add<UnlockGhost>().bar = ck::ref(bar);
    bar.fillMethod = ck::FillMethod::Vertical;
    bar.setFillAmount(0);
    out.fillAmounting = ck::ref(bar);
    out.percent = ck::ref(label(scene, "percent", bar.object(), ck::UiRect().stretch(), "", 72));
    out.unlockStaffName =
        ck::ref(label(scene, "unlockStaffName", resultPanel, column(1280, {900, 80}), "", 64));
    placeInLandscape(out.unlockStaffName->object(), rightColumn(558, {900, 80}));

    // Between the item's name and Continue, so the shown panel never covers Continue.
    const ck::UiRect bonusRect = column(1370, {900, 280});
    // A card like the message box's rather than a flat dark slab.
    if (ck::Image* face = extraBouns.get<ck::Image>()) {
        face->sprite =
            ck::Sprite(ck::paint::roundedRect("ExtraBonusCard", 96, 96, 32,
                                              {0.14f, 0.16f, 0.24f, 1}, {0.45f, 0.5f, 0.65f, 1}, 4),
                       "ExtraBonusCard", 40);
        face->color = {1, 1, 1, 1};
    }
    ck::UiRect* rect = extraBouns.get<ck::UiRect>();
    if (!rect) rect = &extraBouns.add<ck::UiRect>();
    rect->anchorMin = bonusRect.anchorMin;
    rect->anchorMax = bonusRect.anchorMax;
    rect->pivot = bonusRect.pivot;
    rect->position = bonusRect.position;
    rect->size = bonusRect.size;
    placeInLandscape(extraBouns, rightColumn(660, {900, 280}));
    ck::Object& sliderObject = object(scene, "ExtraBonusBar", extraBouns,
                                      ck::UiRect({0.5f, 0}, {0, 40}, {800, 60}, {0.5f, 0}));
    ck::Slider& liner = sliderObject.add<ck::Slider>(0.0f, 1.0f, 0.0f);
    out.liner = ck::ref(liner);
    ck::TextLabel& money =
        label(scene, "ExtraBonusText", extraBouns,
              ck::UiRect({0.5f, 0}, {0, 120}, {800, 60}, {0.5f, 0}), "Bonus", 48);
    ck::Button& bonusButton = button(
        scene, "extraBounsBTN", extraBouns, ck::UiRect({0.5f, 1}, {0, -10}, {300, 80}, {0.5f, 1}),
        ck::paint::roundedRect("ExtraBonusButton", 96, 32, 12, kWinColour), false);
    out.extraBounsBTN = bonusButton.object().ref();
    out.extraBouns = extraBouns.ref();

    ExtraGift& gift = extraBouns.add<ExtraGift>();
    gift.liner = out.liner;
    gift.speedCounter = values.extraGiftSpeed;
    gift.money = ck::ref(money);
    out.extraGift = ck::ref(gift);

    // The bonus panel says when there is nothing to collect (see BonusPanelLook).
    ck::TextLabel& note =
        label(scene, "ExtraBonusNote", extraBouns,
              ck::UiRect({0.5f, 0}, {0, 182}, {860, 56}, {0.5f, 0}), kNothingToCollect, 36);
    note.color = {0.8f, 0.82f, 0.9f, 0.8f};
    BonusPanelLook& look = extraBouns.add<BonusPanelLook>();
    look.button = out.extraBounsBTN;
    look.card = extraBouns.getRef<ck::Image>();
    look.note = note.object().ref();

    // An unlock reads as one: ribbons above and below the item's picture. Before
    // ResultManager, so the notice sees the record as it was before the result step.
    UnlockNotice& notice = resultPanel.add<UnlockNotice>();
    ck::TextLabel& banner = ribbon(scene, "UnlockedBanner", resultPanel, column(900, {420, 68}),
                                   kWinColour, kUnlockedBanner, 48);
    banner.bold = true;
    placeInLandscape(*banner.object().parent(), rightColumn(150, {420, 68}));
    banner.color = kRibbonText;
    ck::TextLabel& hint =
        ribbon(scene, "UnlockedHint", resultPanel, column(1214, {700, 60}), kHintBack, "", 36);
    placeInLandscape(*hint.object().parent(), rightColumn(492, {700, 60}));
    notice.banner = banner.object().parent()->ref();
    notice.hint = hint.object().parent()->ref();
    notice.hintText = ck::ref(hint);

    // Why the level ended under the title, what the coins were for under them, and after a loss
    // what would help, where the bonus panel shows after a win.
    ResultExplanation& explain = resultPanel.add<ResultExplanation>();
    ck::TextLabel& why =
        label(scene, "ResultWhy", resultPanel, column(395, {1000, 110}), "", 40);
    placeInLandscape(why.object(), ck::UiRect({0.5f, 0}, {-480, 290}, {860, 110}, {0.5f, 0}));
    why.color = kExplainText;
    ck::TextLabel& pay = label(scene, "ResultPay", resultPanel, column(830, {1000, 60}), "", 36);
    placeInLandscape(pay.object(), ck::UiRect({0.5f, 0}, {-480, 705}, {860, 60}, {0.5f, 0}));
    pay.color = kExplainText;
    ck::TextLabel& advice =
        label(scene, "ResultAdvice", resultPanel, column(1390, {960, 250}), "", 40);
    placeInLandscape(advice.object(), rightColumn(670, {860, 260}));
    advice.color = kAdviceText;
    advice.object().setActivation(false);
    explain.why = ck::ref(why);
    explain.pay = ck::ref(pay);
    explain.advice = ck::ref(advice);
    out.resultWhy = explain.why;
    out.resultPay = explain.pay;
    out.resultAdvice = explain.advice;

    ResultManager& result = resultPanel.add<ResultManager>();
    result.gameResult = out.gameResult;
    result.fillAmounting = out.fillAmounting;
    result.unlockStaffName = out.unlockStaffName;
    result.percent = out.percent;
    result.extraBouns = out.extraBouns;
    result.extraBounsBTN = out.extraBounsBTN;
    result.newTowers = std::move(towers);
    result.newWeapons = std::move(weapons);
    result.resultPngs = {ck::Sprite(win), ck::Sprite(lose)};
    out.resultManager = ck::ref(result);
    return out;
}
