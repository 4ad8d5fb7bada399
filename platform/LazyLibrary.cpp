#include "platform/LazyLibrary.h"

#include <QLoggingCategory>

#include <dlfcn.h>

namespace lumavert {
namespace {

Q_LOGGING_CATEGORY(lcLazyLibrary, "ai.lumavert.mac.libraries")

} // namespace

LazyLibrary::LazyLibrary(std::vector<const char*> names)
    : m_names(std::move(names))
{
}

void* LazyLibrary::symbol(const char* name)
{
    std::call_once(m_opened, [this] {
        for (const char* candidate : m_names) {
            m_handle = dlopen(candidate, RTLD_NOW | RTLD_LOCAL);
            if (m_handle) {
                qCDebug(lcLazyLibrary) << "opened" << candidate;
                return;
            }
            qCDebug(lcLazyLibrary) << "could not open" << candidate << dlerror();
        }
    });
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

bool LazyLibrary::isLoaded(const char* name)
{
    void* handle = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

} // namespace lumavert
