// SPDX-License-Identifier: MIT
#include "ThrowTrace.h"

#include "app/ThrowRing.h"

#include <array>
#include <backtrace.h>
#include <boost/stacktrace.hpp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <exception>
#include <memory>
#include <mutex>
#include <typeinfo>

namespace {

ThrowRing<boost::stacktrace::stacktrace>& ring() {
    return ThrowRing<boost::stacktrace::stacktrace>::instance();
}

thread_local bool recording = false;

std::string demangled(const char* name) {
    if (!name)
        return {};
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// Symbols and line tables of the program and its libraries, read on first use.
backtrace_state* debugInfo() {
    static backtrace_state* const state = backtrace_create_state(
        nullptr, /*threaded=*/1, [](void*, const char*, int) {}, nullptr);
    return state;
}

// libbacktrace reports the functions inlined at an address innermost first,
// then the function that holds them.
int addLine(void* data, uintptr_t, const char* file, int line, const char* function) {
    if (file || function) {
        auto* chain = static_cast<std::vector<ThrowTrace::Frame>*>(data);
        chain->push_back({demangled(function), file ? file : "", line > 0 ? std::size_t(line) : 0});
    }
    return 0;
}

void addSymbol(void* data, uintptr_t, const char* symbol, uintptr_t, uintptr_t) {
    *static_cast<std::string*>(data) = demangled(symbol);
}

void ignoreError(void*, const char*, int) {}

// The file name of the program or library that holds an address: what the
// report can say of a call into code that exports no name for it.
std::string moduleName(uintptr_t address) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || !info.dli_fname)
        return "unknown code";
    const std::string path(info.dli_fname);
    return path.substr(path.find_last_of('/') + 1);
}

// The calls active at one address, innermost first: a call inlined by the
// optimiser is an entry of its own, so the report still reaches the line of
// the throw. Code without line tables is named by its symbol.
std::vector<ThrowTrace::Frame> callsAt(uintptr_t address) {
    std::vector<ThrowTrace::Frame> chain;
    backtrace_pcinfo(debugInfo(), address, addLine, ignoreError, &chain);
    if (chain.empty())
        chain.push_back({});
    ThrowTrace::Frame& outer = chain.back();
    if (outer.function.empty())
        backtrace_syminfo(debugInfo(), address, addSymbol, ignoreError, &outer.function);
    if (outer.function.empty())
        outer.function = '[' + moduleName(address) + ']';
    return chain;
}

std::vector<ThrowTrace::Frame> frames(const boost::stacktrace::stacktrace& trace,
                                      std::size_t skip) {
    std::vector<ThrowTrace::Frame> out;
    for (std::size_t i = skip; i < trace.size(); ++i) {
        // Each address is where a call returns to, which often belongs to
        // the next source line already; the call itself ends one byte before.
        const auto returnAddress = reinterpret_cast<uintptr_t>(trace[i].address());
        if (returnAddress == 0)
            continue;
        for (auto& call : callsAt(returnAddress - 1))
            out.push_back(std::move(call));
    }
    // Outermost call first, as a report reads from the entry point down.
    return {out.rbegin(), out.rend()};
}

} // namespace

// The runtime's own declaration: g++ knows the thrown type as void*, clang as
// std::type_info*, and each rejects the other's spelling.
#if defined(__clang__)
using ThrownType = std::type_info;
#else
using ThrownType = void;
#endif
using CxaThrow = void (*)(void*, ThrownType*, void (*)(void*));

// Every C++ throw passes here first: record the stack, then throw as usual.
// The program's definition comes first in the dynamic lookup, so throws from
// the shared libraries (the C++ library's own checks, Qt) arrive here too.
// The next definition is the C++ runtime's, or under AddressSanitizer its
// interceptor, which marks the abandoned stack frames and then calls the
// runtime's in turn.
extern "C" __attribute__((noreturn)) void __cxa_throw(void* object, ThrownType* type,
                                                      void (*destroy)(void*)) {
    static const auto real = reinterpret_cast<CxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    if (!real)
        std::abort(); // no C++ runtime behind this one: nothing can throw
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
    const void* object = currentThrownObject();
    boost::stacktrace::stacktrace trace;
    if (object && ring().find(object, trace))
        return frames(trace, 0);
    return here(1);
}

std::vector<Frame> here(std::size_t skip) {
    return frames(boost::stacktrace::stacktrace(), skip + 1);
}

} // namespace ThrowTrace
