// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <exception>
#include <mutex>
#include <utility>

// A small ring of the latest throws of all threads, each with the stack of
// its throw point: a handler looks its exception up by the address of the
// thrown object. Trace is the platform's stack (ThrowTrace.cpp,
// ThrowTrace_win.cpp).
template <typename Trace> class ThrowRing {
public:
    void add(const void* object, Trace trace) {
        std::lock_guard lock(mutex_);
        slots_[next_ % slots_.size()] = Recorded{object, std::move(trace)};
        ++next_;
    }

    bool find(const void* object, Trace& out) {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            const auto& slot = slots_[(next_ + slots_.size() - 1 - i) % slots_.size()];
            if (slot.object == object) {
                out = slot.trace;
                return true;
            }
        }
        return false;
    }

    // Never destroyed: a throw during the program's exit (a static's
    // destructor, a thread still running) must not find the ring gone.
    static ThrowRing& instance() {
        static ThrowRing* const ring = new ThrowRing;
        return *ring;
    }

private:
    struct Recorded {
        const void* object = nullptr;
        Trace trace;
    };
    std::mutex mutex_;
    std::array<Recorded, 32> slots_{};
    std::size_t next_ = 0;
};

// The complete thrown object of the exception being handled, whatever its
// type, as the throw saw it: the C++ ABI's exception pointer holds its address.
inline const void* currentThrownObject() {
    const std::exception_ptr current = std::current_exception();
    static_assert(sizeof current == sizeof(void*), "the C++ ABI's exception pointer");
    const void* object = nullptr;
    std::memcpy(&object, &current, sizeof object);
    return object;
}
