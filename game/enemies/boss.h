// Boss: an enemy with a health bar. Outside rage mode a shot of the wrong colour heals it instead
// of doing nothing (Enemy::Hit checks for this component), every shot that hits it vibrates the
// device, and its bar shows myHealth / hp.
#pragma once

#include "game/enemies/enemy.h"

namespace ck {
class Image;
}

class Boss final : public ck::Cloneable<Boss, Enemy> {
public:
    ck::Ref<ck::Image> healthBar;

    void onActivate() override;
    void Hit(bulletType _type, float damage) override;
    void remapRefs(const ck::RefRemap& r) override;

private:
    // The bar is touched only while it is shown and enabled.
    ck::Image* shownBar() const;
};
