#pragma once

namespace lumavert::CoreDumps {

// LUMAVERT_CORE_DUMPS=1 in the environment: the user asks for core dumps of this process.
bool requestedByEnvironment();

// A dump of this process would hold the user's key, so dumps are off unless asked for: no core
// file and no attaching debugger of the same user, as key agents do. When asked for, dumps are
// written up to the hard limit. Only system calls, so a forked child may call it too.
void apply(bool requested);

} // namespace lumavert::CoreDumps
