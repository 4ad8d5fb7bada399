#include "app/shell/CoreDumps.h"

#include <QString>

#include <sys/resource.h>

namespace lumavert::CoreDumps {

bool requestedByEnvironment()
{
    return qEnvironmentVariable("LUMAVERT_CORE_DUMPS") == QLatin1String("1");
}

void apply(bool requested)
{
    rlimit limit {};
    if (getrlimit(RLIMIT_CORE, &limit) != 0)
        limit = { 0, 0 };
    if (requested) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_CORE, &limit);
        return;
    }
    // The hard limit too, so nothing started from here can raise it again.
    limit = { 0, 0 };
    setrlimit(RLIMIT_CORE, &limit);
}

} // namespace lumavert::CoreDumps
