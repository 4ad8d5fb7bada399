#pragma once

namespace lumavert::CoreDumps {

// LUMAVERT_CORE_DUMPS=1 in the environment: the user asks for core dumps of this process.
bool requestedByEnvironment();

// No core dump unless asked for: a limit of 0, soft and hard, which systemd-coredump honours
// too. The process stays dumpable, since the desktop portal serves only callers whose /proc
// entries it can open; a core handler that ignores the limit still finds no key, which lives
// only in pages marked out of dumps (SecretBytes). When asked for, dumps are written up to the
// hard limit. Only system calls, so a forked child may call it too.
void apply(bool requested);

} // namespace lumavert::CoreDumps
