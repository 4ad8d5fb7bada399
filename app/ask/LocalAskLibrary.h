#pragma once

#include "app/ask/AskAccount.h"
#include "app/ask/LocalAskAnswering.h"
#include "core/history/DictationRecord.h"
#include "core/history/Draft.h"
#include "core/meetings/Meeting.h"
#include "platform/Clock.h"
#include "platform/LanguageIdentifier.h"

#include <QDateTime>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

class HistoryStore;
class MeetingStore;

// Answers questions about the user's own drafts, meetings, transcriptions and dictations: reads
// them into documents, plans the search when no plan came with the question, and asks the model
// over the hits, whose citations become links into the library.
class LocalAskLibrary final : public LocalAskAnswering
{
public:
    struct Services
    {
        // The drafts folder; empty: the data root's.
        QString draftsFolder;
        // The meetings folder; empty: the data root's.
        QString meetingsFolder;
        // The application's own store; null: no dictations are searched.
        std::shared_ptr<HistoryStore> history;
        std::shared_ptr<GeminiClient> gemini;
        // The endpoint and the dictionary's terms; null: the default endpoint, no terms.
        std::shared_ptr<const AskAccount> account;
        std::shared_ptr<LanguageIdentifier> languages;
        Clock* clock = &Clock::system();
    };

    static inline const QString planModel = QStringLiteral("gemini-3.5-flash-lite");
    static inline const QString answerModel = QStringLiteral("gemini-3.5-flash");
    static constexpr double planTimeoutSeconds = 15;
    static constexpr double answerTimeoutSeconds = 40;
    static constexpr int hitLimit = 8;
    static constexpr int dictationLimit = 3000;
    static constexpr int languageSampleDocuments = 300;
    static constexpr int languageSampleLength = 400;
    static constexpr int nameLimit = 80;
    static constexpr int vocabularyBudget = 1024;
    static constexpr int draftTitleLength = 50;

    explicit LocalAskLibrary(Services services);

    QCoro::Task<Result> answer(QString question, QSet<LocalAsk::Kind> kinds,
        std::optional<LocalAsk::Plan> plan, bool answerWhenEmpty,
        std::optional<QString> conversation, SendScope send, CancelToken cancel) override;

    // The documents of the chosen sources, drafts first; a source that does not read gives none.
    std::vector<LocalAsk::Document> loadDocuments(const QSet<LocalAsk::Kind>& kinds) const;
    static std::optional<LocalAsk::Document> draftDocument(const Draft& draft);
    static std::optional<LocalAsk::Document> dictationDocument(const DictationRecord& record);
    // A meeting, voice message, recording or imported transcript with its notes, its own notes
    // and its people, read from `store`.
    static LocalAsk::Document meetingDocument(const Meeting& meeting, const MeetingStore& store);
    // "Heading:\n- item\n- item"; nothing for no non-empty item.
    static void appendSection(
        const QString& heading, const std::optional<QStringList>& items, QStringList& sections);
    // Up to three English language names, each of at least a tenth of the counted documents.
    QStringList noteLanguages(const std::vector<LocalAsk::Document>& documents) const;
    static bool inArabicBlock(const QString& text);
    // "lumavert-local://kind/id".
    static QString link(const LocalAsk::Document& document);

private:
    Services m_services;
};

} // namespace lumavert
