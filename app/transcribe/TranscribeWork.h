#pragma once

#include "app/meetings/MeetingController.h"
#include "app/transcribe/UserLanguages.h"
#include "core/meetings/MeetingStore.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>

namespace lumavert {

// The translate and summarize jobs of a Transcribe item's page: which items have one running,
// the last problem of each item, and the result saved into the item's record. One job of each
// kind per item at a time; a job goes on when its page closes. Main thread; one instance, made
// at the composition root.
class TranscribeWork final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made at start-up")

    // Upper-case item ids.
    Q_PROPERTY(QStringList translating READ translatingTexts NOTIFY changed)
    Q_PROPERTY(QStringList summarizing READ summarizingTexts NOTIFY changed)
    // Upper-case item id → the problem text.
    Q_PROPERTY(QVariantMap problems READ problemTexts NOTIFY changed)

public:
    struct Services
    {
        MeetingStore store;
        // Required.
        std::shared_ptr<MeetingController::NotesClients> notesClients;
        std::shared_ptr<UserLanguages> languages;
    };

    static constexpr double requestSeconds = 90;
    static inline const QString translateKeyText
        = QStringLiteral("Add your Gemini key in Settings to translate.");
    static inline const QString summarizeKeyText
        = QStringLiteral("Add your Gemini key in Settings to summarize.");
    static inline const QString emptyAnswerText
        = QStringLiteral("Gemini came back empty. Try again.");
    static inline const QString unreachableText
        = QStringLiteral("Couldn't reach Gemini. Try again.");

    explicit TranscribeWork(Services services, QObject* parent = nullptr);

    Q_INVOKABLE void translate(const QString& id, const QString& tag);
    void translate(const QUuid& id, const QString& tag);
    Q_INVOKABLE void summarize(const QString& id);
    void summarize(const QUuid& id);
    // The language a summary of the item is written in.
    QString summaryLanguage(const Meeting& meeting) const;
    // The target languages a page offers first: the user's own, then the recent ones.
    QStringList suggestedLanguages() const { return m_services.languages->suggested(); }

    const QSet<QUuid>& translating() const { return m_translating; }
    const QSet<QUuid>& summarizing() const { return m_summarizing; }
    const QHash<QUuid, QString>& problems() const { return m_problems; }

signals:
    void changed();

private:
    enum class Job { translate, summarize };
    QCoro::Task<void> run(Job job, QUuid id, QString prompt, QString tag);
    void setProblem(const QUuid& id, const std::optional<QString>& problem);

    QStringList translatingTexts() const;
    QStringList summarizingTexts() const;
    QVariantMap problemTexts() const;

    Services m_services;
    QSet<QUuid> m_translating;
    QSet<QUuid> m_summarizing;
    QHash<QUuid, QString> m_problems;
};

} // namespace lumavert
