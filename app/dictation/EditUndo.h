#pragma once

#include "core/input/UserActivity.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/KeySynthesizer.h"
#include "platform/Workspace.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace lumavert {

// The memory of the last insertion that a pill button may take back: the text typed into a
// field (put back through accessibility, else with Ctrl+Z), or a paste into an application
// (undone with its own Ctrl+Z while it stays in front and the user has not typed or clicked
// there since: the Ctrl+Z would take back the user's own edit). Never Ctrl+Z into a terminal.
// Each lasts 10 s. Main thread.
class EditUndo
{
public:
    static constexpr qint64 lifetimeMs = 10'000;
    static constexpr Accessibility::Timeout readTimeout { 300 };

    struct Record
    {
        Accessibility::Element element;
        // In UTF-16 units.
        int location = 0;
        int insertedLength = 0;
        QString inserted;
        QString original;
        // The field's whole text right after the insertion.
        std::optional<QString> valueAfter;
        QDateTime expires;
        bool operator==(const Record&) const = default;
    };

    struct Pasted
    {
        qint32 pid = 0;
        QDateTime expires;
        bool operator==(const Pasted&) const = default;
    };

    // `activity` tells whether the user typed or clicked since a paste; none: never.
    EditUndo(std::shared_ptr<Accessibility> accessibility, std::shared_ptr<Workspace> workspace,
        std::shared_ptr<KeySynthesizer> keys, Clock& clock,
        std::shared_ptr<UserActivity> activity = {});
    ~EditUndo();

    const std::optional<Record>& record() const { return m_record; }
    const std::optional<Pasted>& pasted() const { return m_pasted; }

    // Remembers typed text; `valueAfter` is read from the field now. Forgets any paste.
    void remember(const Accessibility::Element& element, int location, const QString& inserted,
        const QString& original);
    void forget();
    // Forgets the typed record and remembers a paste into `pid` (none clears both).
    void notePasted(std::optional<qint32> pid);
    void clearPasted() { m_pasted.reset(); }

    bool canUndo();
    // Puts the original back, or undoes the paste; false when nothing valid is remembered or
    // the text has changed since.
    QCoro::Task<bool> undo();
    std::optional<QString> readValue(const Accessibility::Element& element);

    // Where `inserted` begins in `after`, judged against the text before the insertion.
    static std::optional<int> insertionLocation(
        const QString& before, const QString& after, const QString& inserted);

private:
    bool pasteValid();
    bool recordValid();
    // Ctrl+Z to the front application, unless it is a terminal.
    bool sendUndoKey();

    std::shared_ptr<Accessibility> m_accessibility;
    std::shared_ptr<Workspace> m_workspace;
    std::shared_ptr<KeySynthesizer> m_keys;
    Clock& m_clock;
    std::optional<Record> m_record;
    std::optional<Pasted> m_pasted;
    std::shared_ptr<UserActivity> m_activity;
    UserActivity::Count m_pastedAt;
};

} // namespace lumavert
