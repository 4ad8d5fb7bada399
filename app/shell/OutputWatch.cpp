#include "app/shell/OutputWatch.h"

#include "app/dictation/MusicQuieter.h"
#include "base/Log.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/linux/JsonFileUserDefaults.h"
#include "platform/linux/PulseAudioOutputs.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace lumavert::OutputWatch {

void start()
{
    int ends[2];
    // The writing end stays with this process alone: a program it starts must not keep the
    // watcher waiting after this process has gone.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        qCWarning(Log::audio(), "quiet music: no watcher (%s)", strerror(errno));
        return;
    }
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Out of the terminal's process group: a Ctrl+C there ends the application, which then
    // restores the output itself, and must not end the watcher before it has looked.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    char* arguments[]
        = { const_cast<char*>(program.constData()), const_cast<char*>(argument), nullptr };
    pid_t pid = 0;
    const int failed
        = posix_spawn(&pid, program.constData(), &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[0]);
    if (failed != 0) {
        ::close(ends[1]);
        qCWarning(Log::audio(), "quiet music: no watcher (%s)", strerror(failed));
        return;
    }
    // Kept open for the life of the process; its end is the watcher's signal.
    qCInfo(Log::audio(), "quiet music: watcher %d started", int(pid));
}

int run(int argc, char* argv[])
{
    struct stat input
    {
    };
    if (::fstat(STDIN_FILENO, &input) != 0 || !S_ISFIFO(input.st_mode))
        return 2;
    char buffer[64];
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count == 0 || (count < 0 && errno != EINTR))
            break;
    }
    QCoreApplication application(argc, argv);
    UserDefaultsBackend::install(std::make_shared<JsonFileUserDefaultsBackend>());
    MusicQuieter quieter({ std::make_shared<PulseAudioOutputs>(), nullptr, UserDefaults::standard(),
        &Clock::system(), 0 });
    quieter.recoverUnfinished();
    quieter.waitForDone();
    return 0;
}

} // namespace lumavert::OutputWatch
