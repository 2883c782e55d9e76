// The physics tests' fixture: a scene with a physics world, and a component that logs
// every contact report it gets.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/time/frame_loop.h"

namespace physics_test {

using Trace = std::vector<std::string>;

// Logs every report as "<own object>><other object>" and may act on it.
class TouchLog : public ck::Cloneable<TouchLog> {
public:
    TouchLog(Trace* t, std::function<void(ck::Collider&)> act = {})
        : trace(t), action(std::move(act)) {}
    // Not owned. Several logs usually share one trace, which is how a test sees the order of
    // reports across objects.
    Trace* trace;
    std::function<void(ck::Collider&)> action;
    void onTouch(ck::Collider& other) override {
        // Logged before the action runs, so a report whose action disables a collider or
        // deactivates an object still appears.
        trace->push_back(object().name() + ">" + other.object().name());
        // Calling an empty std::function would throw, and most logs have no action.
        if (action) action(other);
    }
};

struct PhysicsTest : ::testing::Test {
    // Must stay the first member: the loop and the world are initialised from it, in declaration
    // order.
    ck::Scene scene;
    ck::FrameLoop loop{scene};
    ck::PhysicsWorld& world = scene.addSystem<ck::PhysicsWorld>();
    Trace trace;

    ck::Object& make(const std::string& name, ck::Vec3 at, ck::Object* parent = nullptr) {
        ck::Object& o = scene.createObject(name, parent);
        // Set after the parent is given, and in world space, so the position means the same with
        // or without a parent.
        o.setPosition(at);
        return o;
    }
    ck::Object& box(const std::string& name, ck::Vec3 at, ck::Vec3 size = {1, 1, 1},
                    bool trigger = false) {
        ck::Object& o = make(name, at);
        // The object is already in place when its collider joins, so tests can query it without a
        // step; later moves need a step or syncTransforms() to show.
        o.add<ck::BoxCollider>(size).setTrigger(trigger);
        return o;
    }
    // One fixed physics step.
    void step() { loop.advance(ck::Clock::kFixedStep); }

    static std::vector<std::string> names(const std::vector<ck::Collider*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->object().name());
        return out;
    }
    static std::vector<std::string> names(const std::vector<ck::RayHit>& hs) {
        std::vector<std::string> out;
        for (auto& h : hs) out.push_back(h.collider->object().name());
        return out;
    }
};

}  // namespace physics_test
