// BossCues: the boss's warning and where it walks. When the boss is placed a banner ("The boss is
// coming!") shows over the field for a few seconds, light text on a dark card whose shade beats
// (it holds still with reduced motion), so it reads whatever field lies behind; then a marker
// floats over the boss for as long as it is on the field, so it is found at the far end. The marker
// at three quarters of the level bar, where the boss comes, is a plain picture on the bar.
// FeelSounds plays the horn.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ck {
class Canvas;
class Image;
class Object;
class TextLabel;
}  // namespace ck

class Enemy;
class SettingsPanel;

class BossCues : public ck::Cloneable<BossCues> {
public:
    static constexpr float kWarningSeconds = 2.5f;
    // The banner's text and the two shades its card beats between.
    static constexpr ck::Color kBannerText{1, 0.93f, 0.62f, 1};
    static constexpr ck::Color kCardLight{0.36f, 0.06f, 0.05f, 0.92f};
    static constexpr ck::Color kCardDark{0.2f, 0.03f, 0.03f, 0.92f};
    // Canvas units across, over the boss's head.
    static constexpr float kMarkerSize = 96;

    ck::Ref<ck::TextLabel> warning;
    ck::Ref<ck::Image> card;
    ck::Ref<ck::Image> marker;
    ck::Ref<ck::Canvas> canvas;
    // The banner and the marker show only over the play screen, and not while it is paused.
    ck::Ref<ck::Object> play;
    ck::Ref<ck::Object> pauseShade;
    ck::Ref<SettingsPanel> settings;

    float warningLeft() const { return left_; }

    void onActivate() override;
    void onDeactivate() override;
    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;

private:
    void Boss();
    void showMarker(bool shown);

    float left_ = 0;
    bool subscribed_ = false;
    ck::Ref<Enemy> boss_;
};
