// Laser: the beam each physics step, its animation, aim and damage ticks.
#include "game/weapons/laser.h"

#include "game/enemies/enemy.h"
#include "game/flow/game_manager.h"
#include "game/flow/ui_manager.h"
#include "game/weapons/aim.h"
#include "game/weapons/cadence.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/input/camera.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"

void Laser::onFirstFrame() {
    Weapon::onFirstFrame();
    myLineRenderer = object().getRef<ck::LineRenderer>();
}

void Laser::Shoot() {
    if (muzzelEffect) muzzelEffect->activate();
    shooting = true;
    timer = 0;
    if (_audioSource) _audioSource->play();
}

void Laser::endHold(bool flipColour) {
    if (hitEffect) hitEffect->deactivate();
    if (muzzelEffect) muzzelEffect->deactivate();
    Weapon::endHold(flipColour);
    if (_audioSource) _audioSource->stop();
}

void Laser::onPhysicsStep() {
    ck::LineRenderer* beam = myLineRenderer.get();
    ck::Object* end = pos2.get();
    const float step = scene().clock().deltaTime;

    if (!shooting) {
        // Idle: the beam folds back between the weapon and its muzzle.
        if (end && shootPos) end->setPosition(shootPos->position());
        if (beam) {
            beam->setPoint(0, object().position());
            if (end) beam->setPoint(1, end->position());
        }
        return;
    }

    fpsCounter += step;
    if (fpsCounter >= 1.0f / fps) {
        ++animationStep;
        // Scene data may have shrunk the frame list under a running animation: start over.
        if (animationStep < 0 || static_cast<std::size_t>(animationStep) >= _textures.size())
            animationStep = 0;
        if (beam && !_textures.empty()) {
            beam->ownMaterial().setTexture(ck::Material::kMainTexture,
                                           _textures[static_cast<std::size_t>(animationStep)]);
        }
        fpsCounter = 0;
    }

    // A pointer over empty space leaves the beam's end where it was.
    if (std::optional<ck::Vec3> ground = groundPointUnderPointer(scene(), mainCam.get(), _aimHits)) {
        target = aimPointFor(*ground, kAimAhead);
        if (end) end->setPosition(target);
        if (hitEffect) {
            hitEffect->setPosition(target);
            hitEffect->activate();
        }
    }

    if (beam) {
        beam->setPoint(0, object().position());
        if (end) beam->setPoint(1, end->position());
    }

    // Every tick due within the step; the time beyond the interval counts toward the next one.
    // No interval the tracks reach is shorter than a step, so that is one tick at most.
    const int ticks = advanceCadence(timer, step, fireRate, mostActionsIn(step, fireRate));
    for (int i = 0; i < ticks; ++i) Hit();
}

void Laser::Hit() {
    ck::PhysicsWorld* physics = scene().system<ck::PhysicsWorld>();
    GameManager* gm = GameManager::instance;
    ck::Object* end = pos2.get();
    if (!physics || !gm || !end) return;
    UIManager* ui = gm->uiManager.get();
    bulletType colour = ui ? ui->currentBullet : bulletType::Red;
    physics->overlapSphere(end->position(), kHitRadius, _inReach);
    for (ck::Collider* c : _inReach) {
        if (Enemy* enemy = c->object().get<Enemy>()) {
            enemy->Hit(colour, damage);
            return;  // one enemy per tick
        }
    }
}

void Laser::remapRefs(const ck::RefRemap& r) {
    Weapon::remapRefs(r);
    r(myLineRenderer);
    r(pos2);
    r(_audioSource);
    r(hitEffect);
    r(muzzelEffect);
}
