#include "platform/linux/BwrapMediaSandbox.h"

#include "base/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace lumavert {
namespace {

// The probe's whole answer is read into memory; a file that makes the decoder print more than
// this is no media file we can use.
constexpr qsizetype probeOutputLimit = 4 * 1024 * 1024;

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

class SpawnedProcess final : public MediaProcess
{
public:
    SpawnedProcess(pid_t pid, int input, int output, int error, bool sandboxed)
        : m_pid(pid)
        , m_input(input)
        , m_output(output)
        , m_error(error)
        , m_sandboxed(sandboxed)
    {
    }

    ~SpawnedProcess() override
    {
        if (!reaped()) {
            terminate();
            reap();
        }
        closeFd(m_input);
        closeFd(m_output);
        closeFd(m_error);
    }

    bool write(std::span<const char> bytes) override
    {
        size_t sent = 0;
        while (sent < bytes.size() && m_input >= 0) {
            // Standard error is drained meanwhile, so a talkative encoder never blocks us both.
            pollfd fds[2] = { { m_input, POLLOUT, 0 }, { m_error, POLLIN, 0 } };
            const nfds_t count = m_error >= 0 ? 2 : 1;
            if (::poll(fds, count, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (count == 2 && fds[1].revents != 0)
                drainError();
            if (fds[0].revents == 0)
                continue;
            // A socket, not a pipe: an encoder that died answers an error, never SIGPIPE.
            const ssize_t put
                = ::send(m_input, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            sent += size_t(put);
        }
        return sent == bytes.size();
    }

    void closeInput() override
    {
        if (m_input >= 0)
            ::shutdown(m_input, SHUT_WR);
        closeFd(m_input);
    }

    qint64 read(std::span<char> buffer) override
    {
        for (;;) {
            if (m_output < 0)
                return 0;
            pollfd fds[2] = { { m_output, POLLIN, 0 }, { m_error, POLLIN, 0 } };
            const nfds_t count = m_error >= 0 ? 2 : 1;
            if (::poll(fds, count, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return -1;
            }
            if (count == 2 && fds[1].revents != 0)
                drainError();
            if (fds[0].revents == 0)
                continue;
            const ssize_t got = ::read(m_output, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                closeFd(m_output);
            return got < 0 ? -1 : qint64(got);
        }
    }

    std::optional<QByteArray> readErrorToEnd(std::chrono::milliseconds limit) override
    {
        QByteArray all;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        char chunk[8192];
        while (m_error >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                terminate();
                return std::nullopt;
            }
            pollfd fd { m_error, POLLIN, 0 };
            const int ready = ::poll(&fd, 1, int(std::min<qint64>(left.count(), 60'000)));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                continue;
            const ssize_t got = ::read(m_error, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                closeFd(m_error);
                break;
            }
            m_tail.append(chunk, got);
            if (all.size() < probeOutputLimit)
                all.append(chunk, std::min<qsizetype>(got, probeOutputLimit - all.size()));
        }
        return all;
    }

    QByteArray errorTail() override { return m_tail.data(); }

    void terminate() override
    {
        std::lock_guard lock(m_mutex);
        // Never a signal to a reaped pid: it may be another process's by now.
        if (m_reaped)
            return;
        // A sandbox waits for bwrap's word before it ties its life to ours, in a session of its
        // own: a bwrap killed before that word leaves it waiting for ever, holding our pipes. So
        // bwrap is stopped (it starts nothing more), its children go, then bwrap and its group.
        ::kill(m_pid, SIGSTOP);
        siginfo_t info {};
        while (::waitid(P_PID, id_t(m_pid), &info, WSTOPPED | WEXITED | WNOWAIT) < 0
            && errno == EINTR) { }
        killChildrenOf(m_pid);
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
    }

    int wait() override
    {
        // Nobody reads the output any more: a child still writing it gets EPIPE, not a full pipe.
        closeFd(m_output);
        // Drained while the child runs, so a talkative one never blocks on a full pipe. Once it
        // has gone only what is there is read: a sandboxed child that outlived a kill of bwrap
        // (it can, before bwrap ties its life to ours) would hold the pipe open for ever.
        while (m_error >= 0 && !exited()) {
            pollfd fd { m_error, POLLIN, 0 };
            if (::poll(&fd, 1, 50) > 0)
                drainError();
        }
        while (m_error >= 0) {
            pollfd fd { m_error, POLLIN, 0 };
            if (::poll(&fd, 1, 0) <= 0) {
                closeFd(m_error);
                break;
            }
            drainError();
        }
        if (!reaped())
            reap();
        const int status = m_status;
        if (status != 0 && m_sandboxed && m_tail.data().startsWith("bwrap: "))
            reportSandboxFailure();
        if (WIFEXITED(status))
            return WEXITSTATUS(status);
        return -1;
    }

private:
    bool exited()
    {
        if (reaped())
            return true;
        siginfo_t info {};
        if (::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0)
            return errno != EINTR;
        return info.si_pid != 0;
    }

    bool reaped()
    {
        std::lock_guard lock(m_mutex);
        return m_reaped;
    }

    // Waits for the exit without reaping, then reaps under the lock: terminate() on another
    // thread never signals a pid that may already be reused.
    void reap()
    {
        siginfo_t info {};
        while (::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) { }
        std::lock_guard lock(m_mutex);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
        m_reaped = true;
        m_status = status;
    }

    // A stopped or dead parent's children keep their pids until it reaps them, so none of these
    // can be another process's.
    static void killChildrenOf(pid_t parent)
    {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(parent));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile list(tasks.filePath(task + QStringLiteral("/children")));
            if (!list.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& child : list.readAll().split(' ')) {
                bool ok = false;
                const int pid = child.trimmed().toInt(&ok);
                if (ok && pid > 0)
                    ::kill(pid_t(pid), SIGKILL);
            }
        }
    }

    // One read of whatever standard error holds; closes it at its end.
    void drainError()
    {
        char chunk[8192];
        const ssize_t got = ::read(m_error, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            return;
        if (got <= 0) {
            closeFd(m_error);
            return;
        }
        m_tail.append(chunk, got);
    }

    void reportSandboxFailure()
    {
        static std::atomic_bool reported { false };
        if (reported.exchange(true))
            return;
        qCCritical(Log::session()).noquote()
            << QStringLiteral("ffmpeg: bwrap could not set up its sandbox; files it cannot read "
                              "stay unread: %1")
                   .arg(QString::fromUtf8(m_tail.data()).trimmed());
    }

    static void closeFd(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    const pid_t m_pid;
    int m_input;
    int m_output;
    int m_error;
    const bool m_sandboxed;
    MediaErrorTail m_tail;
    std::mutex m_mutex;
    bool m_reaped = false;
    int m_status = 0;
};

} // namespace

std::vector<BwrapMediaSandbox::Entry> BwrapMediaSandbox::readTopEntries()
{
    std::vector<Entry> entries;
    for (const char* path : { "/lib", "/lib64", "/bin" }) {
        Entry entry { QString::fromLatin1(path), Entry::Type::missing, {} };
        const QFileInfo info(entry.path);
        if (info.isSymLink()) {
            entry.type = Entry::Type::link;
            entry.target = info.symLinkTarget();
        } else if (info.isDir()) {
            entry.type = Entry::Type::folder;
        }
        entries.push_back(entry);
    }
    return entries;
}

QStringList BwrapMediaSandbox::sandboxArguments(
    const QString& decoder, const QStringList& arguments, const std::vector<Entry>& topEntries)
{
    QStringList list { QStringLiteral("--unshare-all"), QStringLiteral("--die-with-parent"),
        QStringLiteral("--new-session"), QStringLiteral("--clearenv"), QStringLiteral("--cap-drop"),
        QStringLiteral("ALL"), QStringLiteral("--ro-bind"), QStringLiteral("/usr"),
        QStringLiteral("/usr") };
    for (const Entry& entry : topEntries) {
        if (entry.type == Entry::Type::link)
            list << QStringLiteral("--symlink") << entry.target << entry.path;
        else if (entry.type == Entry::Type::folder)
            list << QStringLiteral("--ro-bind") << entry.path << entry.path;
    }
    // libblas of the decoder's filters is found through the alternatives links.
    list << QStringLiteral("--ro-bind") << QStringLiteral("/etc/ld.so.cache")
         << QStringLiteral("/etc/ld.so.cache") << QStringLiteral("--ro-bind-try")
         << QStringLiteral("/etc/alternatives") << QStringLiteral("/etc/alternatives")
         << QStringLiteral("--proc") << QStringLiteral("/proc") << QStringLiteral("--dev")
         << QStringLiteral("/dev");
    // A decoder beside our executable is the one file outside /usr the sandbox may read.
    if (!decoder.startsWith(QLatin1String("/usr/")))
        list << QStringLiteral("--ro-bind") << decoder << decoder;
    list << QStringLiteral("--chdir") << QStringLiteral("/") << QStringLiteral("--") << decoder;
    return list + arguments;
}

BwrapMediaSandbox::BwrapMediaSandbox(QString applicationFolder)
    : m_applicationFolder(std::move(applicationFolder))
{
    if (m_applicationFolder.isEmpty())
        m_applicationFolder
            = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
                  .absolutePath();
}

std::optional<QString> BwrapMediaSandbox::decoderPath()
{
    // Never a search path: the decoder beside the executable, else the system's.
    const QString beside = QDir(m_applicationFolder).filePath(QStringLiteral("ffmpeg"));
    if (isExecutableFile(beside))
        return beside;
    if (isExecutableFile(QString::fromLatin1(systemDecoder)))
        return QString::fromLatin1(systemDecoder);
    return std::nullopt;
}

MediaCommand BwrapMediaSandbox::launchCommand(const QString& decoder, const QStringList& arguments)
{
    QString resolved = QFileInfo(decoder).canonicalFilePath();
    if (resolved.isEmpty())
        resolved = decoder;
    if (isExecutableFile(QString::fromLatin1(bwrapPath)))
        return { QString::fromLatin1(bwrapPath),
            sandboxArguments(resolved, arguments, readTopEntries()) };
    qCCritical(Log::session()).noquote()
        << QStringLiteral("ffmpeg: bwrap is missing; running the helper without its sandbox");
    return { resolved, arguments };
}

namespace {

// Starts `command` with `input` as standard input (an encoder's socket when `encoderInput` is
// set), standard output on `output` (a pipe when it is -1 and `outputPipe` is set, else the null
// device) and standard error on a pipe.
std::unique_ptr<MediaProcess> spawn(
    const MediaCommand& command, int input, bool encoderInput, int output, bool outputPipe)
{
    int inputPair[2] = { -1, -1 };
    int outputEnds[2] = { -1, -1 };
    int errorEnds[2] = { -1, -1 };
    auto closeAll = [&] {
        for (int fd : { inputPair[0], inputPair[1], outputEnds[0], outputEnds[1], errorEnds[0],
                 errorEnds[1] })
            if (fd >= 0)
                ::close(fd);
    };
    if (::pipe2(errorEnds, O_CLOEXEC) != 0 || (outputPipe && ::pipe2(outputEnds, O_CLOEXEC) != 0)
        || (encoderInput && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inputPair) != 0)) {
        closeAll();
        return nullptr;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, encoderInput ? inputPair[1] : input, 0);
    if (outputPipe)
        posix_spawn_file_actions_adddup2(&actions, outputEnds[1], 1);
    else if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errorEnds[1], 2);
    // Nothing else of ours reaches the child, whatever lacks close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    // A group of its own, which terminate() ends whole.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    const QByteArray program = QFile::encodeName(command.program);
    std::vector<QByteArray> storage { program };
    for (const QString& argument : command.arguments)
        storage.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);
    char* environment[] = { nullptr };

    pid_t pid = 0;
    const int spawned
        = ::posix_spawn(&pid, program.constData(), &actions, &attributes, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child's ends are the child's alone.
    for (int* fd : { &inputPair[1], &outputEnds[1], &errorEnds[1] }) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    if (spawned != 0) {
        closeAll();
        return nullptr;
    }
    return std::make_unique<SpawnedProcess>(pid, inputPair[0], outputEnds[0], errorEnds[0],
        command.program == QLatin1String(BwrapMediaSandbox::bwrapPath));
}

} // namespace

std::unique_ptr<MediaProcess> BwrapMediaSandbox::start(
    const MediaCommand& command, int input, MediaOutput output)
{
    return spawn(command, input, false, -1, output == MediaOutput::pipe);
}

std::unique_ptr<MediaProcess> BwrapMediaSandbox::startEncoder(
    const MediaCommand& command, int output)
{
    return spawn(command, -1, true, output, false);
}

} // namespace lumavert
