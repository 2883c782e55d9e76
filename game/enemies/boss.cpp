// Boss: the health bar and the vibration on every hit; the heal lives in Enemy::Hit.

#include "game/enemies/boss.h"

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/vibration.h"
#include "platform/ui/image.h"

ck::Image* Boss::shownBar() const {
    ck::Image* bar = healthBar.get();
    return bar && bar->isActive() ? bar : nullptr;
}

void Boss::onActivate() {
    Enemy::onActivate();
    if (ck::Image* bar = shownBar()) bar->setFillAmount(1);
}

void Boss::Hit(bulletType _type, float damage) {
    Enemy::Hit(_type, damage);
    if (ck::Vibration* vibration = scene().system<ck::Vibration>()) vibration->pulse();
    if (ck::Image* bar = shownBar()) bar->setFillAmount(myHealth / hp);
}

void Boss::remapRefs(const ck::RefRemap& r) {
    Enemy::remapRefs(r);
    r(healthBar);
}
