#pragma once

#include "base/CancelToken.h"
#include "core/finishing/ScreenNames.h"
#include "core/foundation/SerialQueue.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/WindowTree.h"
#include "platform/Workspace.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace lumavert {

// Reads ahead of time the focused window of the frontmost application: its title and the short
// texts around the field being typed in, from which people's names are taken as hints for the
// speech model. Reads run on their own queue within budgets of elements, text and time; the
// names are kept per process, keyed by the window title. A dictation only looks them up.
class WindowNames final : public QObject
{
    Q_OBJECT

public:
    using Names = ContextHints::WindowHints;

    struct Read
    {
        std::optional<QString> title;
        std::vector<ContextHints::WindowFragment> fragments;
        int elements = 0;
        int milliseconds = 0;
    };

    struct Dependencies
    {
        std::shared_ptr<WindowTree> tree;
        std::shared_ptr<Workspace> workspace;
        std::shared_ptr<UserDefaults> defaults;
        Clock* clock = nullptr;
        // Empty: the user's login and full names with the ordinary-word lists.
        std::function<Names(const std::vector<ContextHints::WindowFragment>&)> namesFromWindow;
        // Empty: this process.
        std::optional<qint32> ownPid;
    };

    static constexpr std::chrono::milliseconds messagingTimeout { 50 };
    static constexpr std::chrono::milliseconds readDelay { 400 };
    static constexpr int elementBudget = 1500;
    static constexpr int characterBudget = 30000;
    static constexpr qint64 timeBudgetMs = 300;
    static constexpr int ancestorLimit = 40;
    static constexpr int keptTextLimit = 4000;
    static constexpr qint64 cacheLifeSeconds = 600;
    static constexpr int cacheSize = 20;

    explicit WindowNames(Dependencies dependencies, QObject* parent = nullptr);
    ~WindowNames() override;

    static WindowNames& shared();

    // Begins following the frontmost application; a second call does nothing.
    void start();
    // Ends the following and any read not yet begun, and waits for a read under way; start()
    // may begin it again.
    void stop();
    bool isFollowing() const { return bool(m_follow); }
    // The names stored for the process while its window still has `title` and the read is young.
    std::optional<Names> cached(qint32 pid, const QString& title) const;
    // Asks for a read of the process after `delay`; replaces a read not yet begun.
    void schedule(qint32 pid, std::chrono::milliseconds delay);

    // Whether an application may be read at all: never this process, one without an
    // identifier, a private application, a terminal or one of the maker's own.
    bool isReadable(const std::optional<Workspace::RunningApplication>& application) const;
    // One walk of the process's focused window, on the calling thread.
    Read read(qint32 pid) const;

signals:
    // A read of the process was stored (also when it found a private window); told on the
    // object's own thread.
    void stored(qint32 pid);

private:
    struct Entry
    {
        QString title;
        Names names;
        QDateTime at;
    };
    struct Walk;

    QCoro::Task<> runSchedule(qint32 pid, std::chrono::milliseconds delay, CancelToken token);
    // Looks at the frontmost application again, as the workspace tells of a change.
    void follow();
    void observe(qint32 pid);
    void enqueue(qint32 pid);
    void work(qint32 pid, quint64 generation);
    void walk(const WindowTree::Element& root, Walk& state) const;
    void store(qint32 pid, const QString& title, const Names& names);
    bool isEnabled() const;

    Dependencies m_dependencies;
    Clock& m_clock;
    SerialQueue m_queue { QStringLiteral("ai.lumavert.hints.window") };

    mutable std::mutex m_lock;
    QHash<qint32, Entry> m_entries;
    QSet<qint32> m_waiting;
    // Bumped by stop(): reads queued before it are dropped.
    quint64 m_generation = 0;

    std::optional<CancelToken> m_pending;
    QMetaObject::Connection m_follow;
    qint32 m_observedPID = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lumavert
