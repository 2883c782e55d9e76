// RoutineFrames: kept frame blocks by size, and the frame allocation of routines (routine.h).
#include "platform/core/routine_frames.h"

#include <cassert>
#include <new>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"

namespace ck {

RoutineFrames::~RoutineFrames() {
    assert(outstanding_ == 0 && "a routine outlived its scene");
    for (SizeClass& c : classes_) {
        while (Kept* k = c.head) {
            c.head = k->next;
            ::operator delete(static_cast<void*>(k), c.bytes);
        }
    }
}

RoutineFrames::SizeClass* RoutineFrames::classOf(std::size_t bytes) {
    for (SizeClass& c : classes_)
        if (c.bytes == bytes) return &c;
    return nullptr;
}

void* RoutineFrames::take(std::size_t bytes) {
    ++outstanding_;
    if (SizeClass* c = classOf(bytes); c && c->head) {
        Kept* k = c->head;
        c->head = k->next;
        return k;
    }
    return ::operator new(bytes);
}

void RoutineFrames::give(void* block, std::size_t bytes) noexcept {
    --outstanding_;
    SizeClass* c = classOf(bytes);
    if (!c) {
        classes_.push_back({bytes, nullptr});
        c = &classes_.back();
    }
    Kept* k = ::new (block) Kept{c->head};
    c->head = k;
}

namespace {

// Each frame is preceded by a header naming the store it came from (none: the heap), padded to
// the alignment operator new gives, so the frame keeps that alignment.
struct FrameHeader {
    RoutineFrames* frames;
};
constexpr std::size_t kHeaderBytes = alignof(std::max_align_t);
static_assert(sizeof(FrameHeader) <= kHeaderBytes);

}  // namespace

RoutineFrames* routineFramesOf(const Component& owner) {
    return owner.object_ ? &owner.object_->scene().routines().frames() : nullptr;
}

void* allocateRoutineFrame(std::size_t bytes, RoutineFrames* frames) {
    const std::size_t total = bytes + kHeaderBytes;
    void* block = frames ? frames->take(total) : ::operator new(total);
    ::new (block) FrameHeader{frames};
    return static_cast<unsigned char*>(block) + kHeaderBytes;
}

void freeRoutineFrame(void* frame, std::size_t bytes) noexcept {
    void* block = static_cast<unsigned char*>(frame) - kHeaderBytes;
    const std::size_t total = bytes + kHeaderBytes;
    if (RoutineFrames* frames = static_cast<FrameHeader*>(block)->frames)
        frames->give(block, total);
    else
        ::operator delete(block, total);
}

}  // namespace ck
