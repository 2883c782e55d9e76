// Timed routines: C++20 coroutines that run on a component across frames.
//
//   ck::Routine Blink(Light& l) {
//       for (;;) { l.toggle(); co_await ck::waitSeconds(0.5f); }
//   }
//   startRoutine(Blink(light));
//
// A routine runs at once, when started, up to its first wait. The frame loop resumes it:
//   waitSeconds(s)  in the routine phase of the first frame whose scaled time has reached the
//                   start of the wait + s (never in the frame in which it started waiting);
//                   at time scale 0 it never comes due.
//   nextFrame()     in the routine phase of the next frame.
//   endOfFrame()    in the end-of-frame phase of the current frame.
// A routine stops when its component's object is deactivated or destroyed, or on stopRoutine.
#pragma once

#include <coroutine>
#include <cstdint>
#include <cstddef>
#include <exception>
#include <type_traits>
#include <utility>

namespace ck {

class Component;
class RoutineFrames;

// The frame store of the scene `owner` belongs to, or nullptr while it belongs to none.
RoutineFrames* routineFramesOf(const Component& owner);
// A routine's frame of `bytes`, from `frames` (nullptr: the heap), and its return.
void* allocateRoutineFrame(std::size_t bytes, RoutineFrames* frames);
void freeRoutineFrame(void* frame, std::size_t bytes) noexcept;

enum class WaitKind : std::uint8_t { None, Seconds, NextFrame, EndOfFrame };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        float seconds = 0;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // Exceptions never cross the frame loop.
        void unhandled_exception() { std::terminate(); }

        // A routine that is a member function of a component keeps its frame in the store of
        // the component's scene, which reuses the frames of routines that have ended; any other
        // routine takes its frame from the heap.
        template <class Owner, class... Rest>
            requires std::is_base_of_v<Component, Owner>
        static void* operator new(std::size_t bytes, Owner& owner, Rest&...) {
            return allocateRoutineFrame(bytes, routineFramesOf(owner));
        }
        static void* operator new(std::size_t bytes) {
            return allocateRoutineFrame(bytes, nullptr);
        }
        static void operator delete(void* frame, std::size_t bytes) noexcept {
            freeRoutineFrame(frame, bytes);
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

struct RoutineWait {
    WaitKind kind;
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = kind;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

inline RoutineWait waitSeconds(float s) { return {WaitKind::Seconds, s}; }
inline RoutineWait nextFrame() { return {WaitKind::NextFrame, 0}; }
inline RoutineWait endOfFrame() { return {WaitKind::EndOfFrame, 0}; }

}  // namespace ck
