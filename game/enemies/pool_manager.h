// PoolManager: recycles objects cloned from templates (enemies, bosses, projectiles, effects).
// A user gives an object back instead of destroying it; the pool deactivates it and files it in a
// first-in, first-out queue under its name. A request for a template is served from the queue
// under the template's name followed by "(Clone)" (the name its clones get) before a new clone is
// made. The pool never destroys an object it has queued and never shrinks.
//
// An object that its user leaves without giving it back (an enemy still on the field when a level
// ends) is dropped: it would stay in the scene inactive and in no queue, never seen again, so it is
// destroyed instead and its memory goes. As it was in no queue, nothing that is handed out
// afterwards changes: the same requests get the same queued objects and the same new clones.
//
// Disabler: a component that, each time its object becomes active, waits `time` seconds of game
// time and then gives the object the active state `active`. It does not touch the pool.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

// A first-in, first-out queue of pooled objects that reuses its storage: objects go back and come
// out again all game long, and a queue of linked blocks would take a new block every few dozen.
class PoolQueue {
public:
    bool empty() const { return head_ == items_.size(); }
    std::size_t size() const { return items_.size() - head_; }
    const ck::Ref<ck::Object>& front() const { return items_[head_]; }
    void pop_front() {
        items_[head_++].reset();
        if (head_ == items_.size()) {
            items_.clear();
            head_ = 0;
        }
    }
    void push_back(ck::Ref<ck::Object> o) {
        // Full with taken ones at the front: moved up rather than grown.
        if (head_ > 0 && items_.size() == items_.capacity()) {
            items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
        items_.push_back(std::move(o));
    }
    auto begin() const { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
    auto end() const { return items_.end(); }

private:
    std::vector<ck::Ref<ck::Object>> items_;
    std::size_t head_ = 0;  // the first not yet taken
};

class PoolManager : public ck::Cloneable<PoolManager> {
public:
    // The pool of the scene: set on creation, cleared when this one is destroyed.
    static thread_local PoolManager* instance;

    // Objects handed out by Get since the pool was created (new clones and reused ones alike).
    int spawnedUnits = 0;
    // Returned, inactive objects, one queue per object name.
    std::map<std::string, PoolQueue> disabledPool;
    // Tests only: dropped objects are kept, inactive and in no queue, instead of destroyed, to
    // show that destroying them changes no game.
    bool keepDropped = false;

    // An object made from `tmpl`: the head of its queue, activated, or else a new clone (with the
    // template's pose and active state, no parent). nullptr for a missing or destroyed template,
    // and then nothing is counted. Valid for the current frame phase; keep a Ref beyond that.
    ck::Object* Get(const ck::Ref<ck::Object>& tmpl);
    ck::Object* Get(ck::Object& tmpl) { return Get(tmpl.ref()); }
    // Get without counting in spawnedUnits: for the flight effect and trail a shot carries, which
    // the count has never included.
    ck::Object* GetUncounted(const ck::Ref<ck::Object>& tmpl);
    // Deactivates `obj` at once and files it under its current name.
    void AddToDisablePool(ck::Object& obj);
    // Deactivates `obj` at once and destroys it (at the end of the frame) without filing it: its
    // user is done with it and does not give it back.
    void Drop(ck::Object& obj);
    // Gives `obj` back to the pool after `time` seconds of game time (the wait runs on the pool's
    // own object, so deactivating `obj` does not cancel it; a pause freezes it).
    void StartDiabler(ck::Object& obj, float time);

    void onCreate() override;
    ~PoolManager() override;

private:
    ck::Routine Disabler(ck::Ref<ck::Object> obj, float time);
    ck::Object* take(ck::Object& source);
    std::string _key;  // the queue key of the request in progress
};

class Disabler : public ck::Cloneable<Disabler> {
public:
    // Delay in seconds of game time after each activation, and the state given afterwards.
    float time = 0;
    bool active = false;

    void onActivate() override;

private:
    ck::Routine waiter();
};
