#pragma once

#include <mutex>
#include <vector>

namespace lumavert {

// A shared library opened when one of its functions is first wanted, so that a feature nobody
// uses costs neither memory nor start-up time. The names are tried in order. A library once opened
// stays for the life of the process: the engines behind it keep state that outlives their calls.
class LazyLibrary
{
public:
    explicit LazyLibrary(std::vector<const char*> names);
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // Null when the library or the function is missing. Safe from any thread.
    void* symbol(const char* name);

    // Whether a library of one of these names is in the process now, without opening it.
    static bool isLoaded(const char* name);

private:
    std::vector<const char*> m_names;
    std::once_flag m_opened;
    void* m_handle = nullptr;
};

// Fills an api struct: the listed functions' pointers, typed from the library's own header.
// Gives false when any of them is missing, so a library too old or absent reads as none.
// The argument names a declaration, so it cannot be parenthesised.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define LUMAVERT_LAZY_FIELD(function) decltype(&::function) function = nullptr;
#define LUMAVERT_LAZY_RESOLVE(function)                                                            \
    api.function = reinterpret_cast<decltype(&::function)>(library.symbol(#function));             \
    complete = complete && api.function != nullptr;

} // namespace lumavert
