#pragma once

#include "platform/fake/InMemoryUserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include <pwd.h>
#include <unistd.h>

namespace lumavert::test {

// Fresh in-memory defaults for one test; returns the new backend.
inline std::shared_ptr<InMemoryUserDefaultsBackend> freshDefaults()
{
    auto backend = std::make_shared<InMemoryUserDefaultsBackend>();
    UserDefaultsBackend::install(backend);
    return backend;
}

// Spins the event loop until `done` holds or `timeoutMs` passes; returns `done()`.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Sets an environment variable, or unsets it for nothing, until the end of the scope.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const std::optional<QByteArray>& value)
        : m_name(name)
        , m_was(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~ScopedVariable() { set(m_was); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }

    const char* m_name;
    std::optional<QByteArray> m_was;
};

// A machine where Qt finds no runtime folder: no XDG_RUNTIME_DIR, and the fallback Qt makes in
// the temporary folder taken by something else. The temporary folder is a fresh one, so that a
// test can see what went into it.
class WithoutRuntimeFolder
{
public:
    WithoutRuntimeFolder()
    {
        const passwd* user = getpwuid(geteuid());
        QFile taken(m_temporary.filePath(
            QStringLiteral("runtime-") + QString::fromLocal8Bit(user ? user->pw_name : "")));
        m_taken = taken.open(QIODevice::WriteOnly);
    }
    bool isValid() const
    {
        return m_taken
            && QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).isEmpty();
    }
    QString temporaryFolder() const { return m_temporary.path(); }

private:
    QTemporaryDir m_temporary;
    ScopedVariable m_temporaryFolder { "TMPDIR", m_temporary.path().toLocal8Bit() };
    ScopedVariable m_runtime { "XDG_RUNTIME_DIR", std::nullopt };
    bool m_taken = false;
};

} // namespace lumavert::test
