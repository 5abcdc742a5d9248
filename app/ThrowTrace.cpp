// SPDX-License-Identifier: MIT
#include "ThrowTrace.h"

#include <array>
#include <boost/stacktrace.hpp>
#include <dlfcn.h>
#include <mutex>
#include <typeinfo>

namespace {

struct Recorded {
    const void* object = nullptr;
    boost::stacktrace::stacktrace trace;
};

// A small ring of the latest throws of all threads: a handler looks its
// exception up by the address of the thrown object.
class Ring {
public:
    void add(const void* object, boost::stacktrace::stacktrace trace) {
        std::lock_guard lock(mutex_);
        slots_[next_ % slots_.size()] = Recorded{object, std::move(trace)};
        ++next_;
    }
    bool find(const void* object, boost::stacktrace::stacktrace& out) {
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

private:
    std::mutex mutex_;
    std::array<Recorded, 32> slots_{};
    std::size_t next_ = 0;
};

Ring& ring() {
    static Ring r;
    return r;
}

thread_local bool recording = false;

std::vector<ThrowTrace::Frame> frames(const boost::stacktrace::stacktrace& trace,
                                      std::size_t skip) {
    std::vector<ThrowTrace::Frame> out;
    for (std::size_t i = skip; i < trace.size(); ++i) {
        // Each address is where a call returns to, which often belongs to
        // the next source line already; the call itself ends one byte before.
        const auto* returnAddress = static_cast<const char*>(trace[i].address());
        const boost::stacktrace::frame call(returnAddress ? returnAddress - 1 : returnAddress);
        out.push_back({call.name(), call.source_file(), call.source_line()});
    }
    // Outermost call first, as a report reads from the entry point down.
    return {out.rbegin(), out.rend()};
}

} // namespace

using CxaThrow = void (*)(void*, void*, void (*)(void*));

// Every C++ throw passes here first: record the stack, then throw as usual.
extern "C" [[noreturn]] void __cxa_throw(void* object, void* type, void (*destroy)(void*)) {
    static const auto real = reinterpret_cast<CxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    if (!recording) {
        recording = true; // capturing a trace must not recurse into itself
        try {
            ring().add(object, boost::stacktrace::stacktrace(1, 64));
        } catch (...) {
        }
        recording = false;
    }
    real(object, type, destroy);
    __builtin_unreachable();
}

namespace ThrowTrace {

std::vector<Frame> ofCurrentException() {
    const void* object = nullptr;
    try {
        throw;
    } catch (const std::exception& e) {
        object = &e;
    } catch (...) {
    }
    boost::stacktrace::stacktrace trace;
    if (object && ring().find(object, trace))
        return frames(trace, 0);
    return here(1);
}

std::vector<Frame> here(std::size_t skip) {
    return frames(boost::stacktrace::stacktrace(), skip + 1);
}

} // namespace ThrowTrace
