#pragma once

#include "core/history/AgentActivity.h"
#include "core/history/DictationRecord.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace lumavert {

// One agent request of the history: what was said, where, what came of it and, expanded, the
// texts it worked from and produced. The texts are worked out here; the QML row draws them.
// Main thread.
class AgentHistoryRow final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY changed)
    Q_PROPERTY(bool copied READ copied NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString preview READ preview NOTIFY changed)
    Q_PROPERTY(QString failureLine READ failureLine NOTIFY changed)
    Q_PROPERTY(QString meta READ meta NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString time READ time NOTIFY changed)
    Q_PROPERTY(QString appName READ appName NOTIFY changed)
    Q_PROPERTY(QString bundleID READ bundleID NOTIFY changed)
    Q_PROPERTY(QVariantList sections READ sectionList NOTIFY changed)
    Q_PROPERTY(bool keptNote READ keptNote NOTIFY changed)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)

public:
    // One box of the details.
    struct Section
    {
        QString label;
        QString text;
        bool copyable = false;
        bool operator==(const Section&) const = default;
    };

    static constexpr int clipLength = 60;
    static constexpr int copiedMs = 1200;

    explicit AgentHistoryRow(QObject* parent = nullptr);

    // The record, and its "agent.json" read anew.
    void setRecord(const DictationRecord& record);
    // Reads the record's "agent.json" again.
    void load();
    const DictationRecord& record() const { return m_record; }
    const std::optional<AgentActivity>& activity() const { return m_loaded; }

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    bool copied() const { return m_copied; }
    QString headline() const { return spokenText(m_record, m_loaded); }
    QString preview() const;
    QString failureLine() const;
    QString meta() const;
    bool failed() const { return isFailed(m_record, m_loaded); }
    QString time() const;
    QString appName() const;
    QString bundleID() const { return m_record.targetAppBundleID.value_or(QString()); }
    QVariantList sectionList() const;
    bool keptNote() const { return !m_loaded.has_value(); }
    bool hasResult() const { return result(m_loaded).has_value(); }

    // Copies with feedback: "Copied" for a moment.
    Q_INVOKABLE void copy(const QString& text);
    Q_INVOKABLE void copyResult();
    Q_INVOKABLE void copyWhatYouSaid();

    // The row's texts.
    static QString spokenText(
        const DictationRecord& record, const std::optional<AgentActivity>& activity);
    // `after`, unless it is blank.
    static std::optional<QString> result(const std::optional<AgentActivity>& activity);
    static bool isFailed(
        const DictationRecord& record, const std::optional<AgentActivity>& activity);
    static QString failureText(const std::optional<AgentActivity>& activity);
    static std::optional<QString> contextPhrase(const std::optional<AgentActivity>& activity);
    // One line, at most 60 characters and an ellipsis.
    static QString clip(const QString& text);
    static std::optional<QString> wordChange(
        const std::optional<AgentActivity>& activity, const QLocale& locale = QLocale());
    static std::optional<QString> metaLine(const DictationRecord& record,
        const std::optional<AgentActivity>& activity, bool expanded,
        const QLocale& locale = QLocale());
    static QString resultLabel(AgentActivity::Kind kind);
    static std::vector<Section> sections(
        const DictationRecord& record, const std::optional<AgentActivity>& activity);
    // Markdown marks gone, one line.
    static QString plainPreview(const QString& text);

signals:
    void changed();
    // The row's context menu asked to delete its record.
    void deleteRequested();
    // A text to put on the clipboard.
    void copyRequested(const QString& text);

private:
    DictationRecord m_record;
    std::optional<AgentActivity> m_loaded;
    bool m_expanded = false;
    bool m_copied = false;
};

} // namespace lumavert
