// SPDX-License-Identifier: MIT
// Windows: MinGW-w64's x86_64 runtime throws every C++ exception as a
// first-chance SEH exception (libgcc's code 0x20474343, "GCC" in the user
// range). A vectored handler sees it before any frame unwinds and walks the
// stack from the context of the throw. Each address is named by its module
// and offset, and by function (and line) where DbgHelp has symbols for it.
#include "ThrowTrace.h"
#include "app/ThrowRing.h"

// windows.h first: DbgHelp needs its types.
// clang-format off
#include <windows.h>
#include <dbghelp.h>
// clang-format on

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unwind.h>

namespace {

constexpr DWORD gccThrow = 0x20474343;
constexpr std::size_t maxFrames = 64;

// libsupc++'s class of a thrown C++ object ("GNUCC++\0"); a rethrown
// std::exception_ptr travels as a dependent exception ("GNUCC++\1").
constexpr _Unwind_Exception_Class primaryClass = 0x474e5543432b2b00ull;

struct Trace {
    std::array<DWORD64, maxFrames> pc{};
    std::size_t size = 0;
};

ThrowRing<Trace>& ring() {
    return ThrowRing<Trace>::instance();
}

thread_local bool recording = false;

// The start of the function that holds `pc`, by the image's unwind table.
DWORD64 functionStart(DWORD64 pc) {
    DWORD64 imageBase = 0;
    const PRUNTIME_FUNCTION entry = RtlLookupFunctionEntry(pc, &imageBase, nullptr);
    return entry ? imageBase + entry->BeginAddress : 0;
}

// The C++ runtime's __cxa_throw. Its address taken here is the program's
// import stub (jmp through the import table) when the runtime is a DLL.
DWORD64 cxaThrowStart() {
    static const DWORD64 start = [] {
        const auto* code = reinterpret_cast<const unsigned char*>(&__cxxabiv1::__cxa_throw);
        if (code[0] == 0xff && code[1] == 0x25) {
            std::int32_t offset = 0;
            std::memcpy(&offset, code + 2, sizeof offset);
            DWORD64 target = 0;
            std::memcpy(&target, code + 6 + offset, sizeof target);
            return functionStart(target);
        }
        return functionStart(reinterpret_cast<DWORD64>(code));
    }();
    return start;
}

// Up the stack from `context`, by the unwind tables of each image. A walk
// that leaves this thread's stack ends there.
// The thread's information block; g++ 12 at -O2 takes MinGW's gs-relative read
// in NtCurrentTeb() for an access to a zero-length array (-Warray-bounds).
const NT_TIB* threadInformation() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    return reinterpret_cast<const NT_TIB*>(NtCurrentTeb());
#pragma GCC diagnostic pop
}

Trace walk(CONTEXT context) {
    const auto* tib = threadInformation();
    const auto stackTop = reinterpret_cast<DWORD64>(tib->StackBase);
    Trace trace;
    while (trace.size < trace.pc.size() && context.Rip != 0) {
        const DWORD64 pc = context.Rip;
        trace.pc[trace.size++] = pc;
        DWORD64 imageBase = 0;
        const PRUNTIME_FUNCTION entry = RtlLookupFunctionEntry(pc, &imageBase, nullptr);
        if (entry) {
            void* handlerData = nullptr;
            DWORD64 establisherFrame = 0;
            RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, pc, entry, &context, &handlerData,
                             &establisherFrame, nullptr);
        } else {
            // A leaf function: its return address is on top of the stack.
            if (context.Rsp + sizeof(DWORD64) > stackTop)
                break;
            std::memcpy(&context.Rip, reinterpret_cast<const void*>(context.Rsp), sizeof(DWORD64));
            context.Rsp += sizeof(DWORD64);
        }
        if (context.Rsp >= stackTop)
            break;
    }
    return trace;
}

// The frames of the raise and of libgcc's unwinder come before the call to
// __cxa_throw; the report starts at its caller.
Trace fromThrower(const Trace& raw) {
    const DWORD64 thrower = cxaThrowStart();
    for (std::size_t i = 0; thrower != 0 && i < raw.size; ++i) {
        if (functionStart(raw.pc[i] - 1) == thrower) {
            Trace trace;
            for (std::size_t j = i + 1; j < raw.size; ++j)
                trace.pc[trace.size++] = raw.pc[j];
            return trace;
        }
    }
    return raw;
}

// `throw;` raises the object being handled once more: its first throw's
// stack is the one to keep.
bool isBeingHandled(const void* object) {
    const std::exception_ptr current = std::current_exception();
    const void* handled = nullptr;
    std::memcpy(&handled, &current, sizeof handled);
    return handled == object;
}

LONG CALLBACK onFirstChance(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    if (record->ExceptionCode != gccThrow || record->NumberParameters < 1 || recording)
        return EXCEPTION_CONTINUE_SEARCH;
    const auto* header =
        reinterpret_cast<const _Unwind_Exception*>(record->ExceptionInformation[0]);
    if (!header || header->exception_class != primaryClass)
        return EXCEPTION_CONTINUE_SEARCH;
    // libsupc++ keeps the thrown object right behind its unwind header.
    const void* object = header + 1;
    recording = true; // naming nothing here, but a throw must not recurse
    if (!isBeingHandled(object))
        ring().add(object, fromThrower(walk(*exception->ContextRecord)));
    recording = false;
    return EXCEPTION_CONTINUE_SEARCH;
}

// First in the chain, for the whole life of the process.
const PVOID handlerInstalled = AddVectoredExceptionHandler(1, onFirstChance);

std::string utf8(const wchar_t* text, int length) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

// "fpp-main.exe+0x1a2b3": the file name of the module that holds `address`
// and the offset into it.
std::string moduleAndOffset(DWORD64 address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(address), &module))
        return "unknown code";
    std::array<wchar_t, 1024> path{};
    const DWORD length = GetModuleFileNameW(module, path.data(), DWORD(path.size()));
    std::string name = utf8(path.data(), int(length));
    name = name.substr(name.find_last_of("\\/") + 1);
    std::array<char, 24> offset{};
    std::snprintf(offset.data(), offset.size(), "+0x%llx",
                  static_cast<unsigned long long>(address - reinterpret_cast<DWORD64>(module)));
    return name + offset.data();
}

std::string demangled(const char* name) {
    if (!std::string_view(name).starts_with("_Z"))
        return name;
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// DbgHelp is not thread-safe: every call goes through this.
class Symbols {
public:
    static Symbols& instance() {
        static Symbols* const s = new Symbols;
        return *s;
    }

    // Modules loaded since the last look (Qt's plugins, say) become known.
    void refresh() {
        std::lock_guard lock(mutex_);
        if (ready_)
            SymRefreshModuleList(process_);
    }

    ThrowTrace::Frame name(DWORD64 address) {
        std::lock_guard lock(mutex_);
        ThrowTrace::Frame frame;
        const std::string where = '[' + moduleAndOffset(address) + ']';
        if (ready_) {
            alignas(SYMBOL_INFO) std::array<char, sizeof(SYMBOL_INFO) + 1024> buffer{};
            auto* symbol = reinterpret_cast<SYMBOL_INFO*>(buffer.data());
            symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
            symbol->MaxNameLen = 1024;
            DWORD64 displacement = 0;
            if (SymFromAddr(process_, address, &displacement, symbol) && symbol->Name[0] != '\0')
                frame.function = demangled(symbol->Name) + ' ';
            IMAGEHLP_LINE64 line{};
            line.SizeOfStruct = sizeof line;
            DWORD column = 0;
            if (SymGetLineFromAddr64(process_, address, &column, &line) && line.FileName) {
                frame.file = line.FileName;
                frame.line = line.LineNumber;
            }
        }
        frame.function += where;
        return frame;
    }

private:
    Symbols() : process_(GetCurrentProcess()) {
        SymSetOptions(SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES);
        ready_ = SymInitialize(process_, nullptr, TRUE) != FALSE;
    }

    std::mutex mutex_;
    HANDLE process_;
    bool ready_ = false;
};

std::vector<ThrowTrace::Frame> frames(const Trace& trace) {
    std::vector<ThrowTrace::Frame> out;
    Symbols::instance().refresh();
    // Outermost call first. Each address is where a call returns to; the
    // call itself ends one byte before.
    for (std::size_t i = trace.size; i-- > 0;)
        out.push_back(Symbols::instance().name(trace.pc[i] - 1));
    return out;
}

} // namespace

namespace ThrowTrace {

std::vector<Frame> ofCurrentException() {
    const void* object = currentThrownObject();
    Trace trace;
    if (handlerInstalled && object && ring().find(object, trace))
        return frames(trace);
    return here(1);
}

std::vector<Frame> here(std::size_t skip) {
    std::array<void*, maxFrames> pcs{};
    const USHORT count =
        RtlCaptureStackBackTrace(DWORD(skip + 1), DWORD(pcs.size()), pcs.data(), nullptr);
    Trace trace;
    for (USHORT i = 0; i < count; ++i)
        trace.pc[trace.size++] = reinterpret_cast<DWORD64>(pcs[i]);
    return frames(trace);
}

} // namespace ThrowTrace
