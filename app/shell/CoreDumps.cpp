#include "app/shell/CoreDumps.h"

#include <QString>

#include <sys/prctl.h>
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
        prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
        return;
    }
    // Both: a core_pattern that pipes to a handler ignores the size limit.
    limit = { 0, 0 };
    setrlimit(RLIMIT_CORE, &limit);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

} // namespace lumavert::CoreDumps
