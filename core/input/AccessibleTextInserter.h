#pragma once

#include "platform/Accessibility.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace lumavert {

// One accessibility insertion into the focused element of the target: it counts only once the
// field is seen to hold the text, and keeps a receipt for the correction watcher. Used on the
// main thread only.
class AccessibleTextInserter
{
public:
    enum class Result {
        // The field was seen to hold the text; a receipt was stored.
        landed,
        // The field took the set and can't be read back: counted as in, never written again.
        unseen,
        // The route does not apply or did not take effect; the caller may paste.
        notPossible,
        // The focused element belongs to another process than the target: type nothing.
        focusElsewhere,
        // A password field: type nothing.
        secure,
    };

    struct Receipt
    {
        Accessibility::Element element;
        // As read from the element; 0 when it cannot be read.
        qint32 pid = 0;
        QString before;
        QString after;
        QDateTime at;
        bool operator==(const Receipt&) const = default;
    };

    // The text on either side of a field's selection (or caret).
    struct Surroundings
    {
        QString before;
        QString after;
        bool operator==(const Surroundings&) const = default;
    };

    // What a set that did not land took from the field: the selection it deleted, with
    // nothing in its place. The next road writes there, or it is put back.
    struct Removed
    {
        Accessibility::Element element;
        // The field's text before the set, and the selection the set deleted.
        QString before;
        Accessibility::Range range;
    };

    // The applications whose accessible set was seen not to land, within the run: their text
    // goes by paste at once. Shared by the inserters of one insertion road.
    class IgnoredSets
    {
    public:
        bool contains(qint32 pid) const;
        void add(qint32 pid);

    private:
        mutable std::mutex m_mutex;
        std::set<qint32> m_pids;
    };

    static constexpr std::chrono::milliseconds insertTimeout { 1500 };

    // Without `ignored` nothing is remembered between insertions.
    explicit AccessibleTextInserter(Accessibility& accessibility, Clock& clock = Clock::system(),
        std::shared_ptr<IgnoredSets> ignored = nullptr);

    // Set by the last insert() that deleted and wrote nothing.
    const std::optional<Removed>& removed() const { return m_removed; }

    // Into the focused element as `read` found it, else as it is read now.
    QCoro::Task<Result> insert(QString text, std::optional<qint32> targetPID,
        std::optional<QString> bundleID, bool forcePaste,
        std::optional<Accessibility::FocusedText> read = std::nullopt);
    // The focused element, read once for both the surroundings and the insertion.
    std::optional<Accessibility::FocusedText> read();
    // Those of the focused element when it belongs to `targetPID` and its text and selection
    // can be read; never of a password field or a terminal.
    std::optional<Surroundings> surroundings(std::optional<qint32> targetPID);
    static std::optional<Surroundings> surroundings(
        const std::optional<Accessibility::FocusedText>& read, std::optional<qint32> targetPID);
    // Whether the focused element belongs to `pid` and accepts text.
    bool hasFocusedTextElement(qint32 pid, Accessibility::Timeout timeout);

    static bool isSecure(const std::optional<Accessibility::Role>& role);
    static bool isEditableRole(Accessibility::Role role);

    // The last receipt when it is at most `maxAge` old at `now`.
    static std::optional<Receipt> takeReceipt(
        std::chrono::milliseconds maxAge, const QDateTime& now);
    static std::optional<Receipt>& lastReceipt();

private:
    void storeReceipt(const Accessibility::FocusedText& read, const QString& after);

    Accessibility& m_accessibility;
    Clock& m_clock;
    std::shared_ptr<IgnoredSets> m_ignored;
    std::optional<Removed> m_removed;
};

} // namespace lumavert
