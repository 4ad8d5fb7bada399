#pragma once

#include "app/meetings/MeetingController.h"
#include "app/transcribe/TranscribeAudio.h"
#include "app/transcribe/UserLanguages.h"
#include "app/transcribe/VoiceNotePlayer.h"
#include "app/transcribe/VoiceReply.h"
#include "core/dictation/DictationState.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingStore.h"
#include "platform/Clock.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

class MeetingControlling;

// The model of the voice-message panel: the batch of received voice notes it shows, their
// records, playback, each message's translation, the batch's short summary and the reply the
// user speaks or types and pastes back into the chat the notes came from. Translations,
// summaries and replies are stored in the records they were asked for; an answer that arrives
// after its batch or its translation target was replaced is stored but changes nothing shown.
// Main thread; one instance, made at the composition root.
class VoiceMessageController final : public QObject, public VoicePlaybackStop
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made at start-up")

    // Upper-case ids of the batch, in panel order.
    Q_PROPERTY(QStringList ids READ idTexts NOTIFY messagesChanged)
    // Per loaded record: id, title, duration, ready, failed, failure, text, spokenLanguage.
    Q_PROPERTY(QVariantList messages READ messageItems NOTIFY messagesChanged)
    Q_PROPERTY(bool allReady READ allReady NOTIFY messagesChanged)
    // Upper-case id → { state (WorkCase), text, language }; no entry: nothing asked for that
    // message.
    Q_PROPERTY(QVariantMap translations READ translationItems NOTIFY translationsChanged)
    Q_PROPERTY(QString translationTarget READ translationTarget NOTIFY translationTargetChanged)
    Q_PROPERTY(bool showingTranslation READ showingTranslation WRITE setShowingTranslation NOTIFY
            showingTranslationChanged)
    Q_PROPERTY(WorkCase summaryState READ summaryState NOTIFY summaryChanged)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY summaryChanged)
    Q_PROPERTY(QString replyInstruction READ replyInstruction WRITE setReplyInstruction NOTIFY
            replyInstructionChanged)
    Q_PROPERTY(ReplyCase replyState READ replyState NOTIFY replyChanged)
    Q_PROPERTY(QString replyText READ replyText NOTIFY replyChanged)
    // Empty: automatic.
    Q_PROPERTY(QString replyLanguage READ replyLanguageText NOTIFY replyLanguageChanged)
    Q_PROPERTY(QString resolvedReplyLanguage READ resolvedReplyLanguage NOTIFY replyLanguageChanged)
    // Upper-case id of the message playing; empty when none plays.
    Q_PROPERTY(QString playing READ playingText NOTIFY playingChanged)
    // Empty when there is no target or it has quit.
    Q_PROPERTY(QString replyTargetName READ replyTargetNameText NOTIFY replyTargetChanged)
    // The target's desktop-file id, for the application-icon provider; empty as the name is.
    Q_PROPERTY(QString replyTargetIcon READ replyTargetIconText NOTIFY replyTargetChanged)

public:
    enum class WorkCase { done, failed, idle, working };
    Q_ENUM(WorkCase)
    enum class ReplyCase { done, failed, idle, listening, writing };
    Q_ENUM(ReplyCase)

    // A translation or the summary.
    struct Work
    {
        WorkCase kind = WorkCase::idle;
        // The text for `done`, the sentence for `failed`.
        QString text;
        // A done translation's own language, for its label and its copy: the target may move
        // on while it is shown.
        QString language;
        // Same case, same text.
        bool operator==(const Work& other) const
        {
            return kind == other.kind && text == other.text;
        }

        static Work done(QString text, QString language = {})
        {
            return { WorkCase::done, std::move(text), std::move(language) };
        }
        static Work failed(QString sentence)
        {
            return { WorkCase::failed, std::move(sentence), {} };
        }
        static Work idle() { return {}; }
        static Work working() { return { WorkCase::working, {}, {} }; }
    };

    struct ReplyState
    {
        ReplyCase kind = ReplyCase::idle;
        QString text;
        bool operator==(const ReplyState&) const = default;

        static ReplyState done(QString text) { return { ReplyCase::done, std::move(text) }; }
        static ReplyState failed(QString sentence)
        {
            return { ReplyCase::failed, std::move(sentence) };
        }
        static ReplyState idle() { return {}; }
        // `heard`: the words so far, where the dictation transcribes as the user speaks.
        static ReplyState listening(QString heard = {})
        {
            return { ReplyCase::listening, std::move(heard) };
        }
        static ReplyState writing() { return { ReplyCase::writing, {} }; }
    };

    // The floating panel, made and owned by its own controller.
    class Panel
    {
    public:
        virtual ~Panel() = default;
        virtual bool isVisible() const = 0;
        // Shown without taking the focus from the chat.
        virtual void show() = 0;
        virtual void orderOut() = 0;
        // Takes the keyboard, for a spoken or typed reply.
        virtual void makeKey() = 0;
    };

    // The dictation that hears a spoken reply instruction; its transcript comes back through
    // finishReplyInstruction().
    class ReplyVoice
    {
    public:
        virtual ~ReplyVoice() = default;
        // False when no dictation could start.
        // `target`: the application the reply is for, when known.
        virtual bool start(const std::optional<VoiceReplyTarget>& target) = 0;
        // Finalises the reply dictation, so that its transcript is delivered.
        virtual void stop() = 0;
    };

    struct Services
    {
        MeetingStore store;
        // Required.
        std::shared_ptr<MeetingController::NotesClients> notesClients;
        std::shared_ptr<UserLanguages> languages;
        // None: nothing plays.
        std::shared_ptr<VoiceNotePlayer> player;
        // Required.
        std::shared_ptr<VoiceReplyDesktop> desktop;
        // Which kept or source file plays; none: the kept copy, else the source file.
        const TranscribeAudio* audio = nullptr;
        // Playback is off while it records; none: never.
        MeetingControlling* meetings = nullptr;
        Clock* clock = nullptr;
    };

    static constexpr double requestSeconds = 90;
    static constexpr double replySeconds = 60;
    static constexpr int idleListeningMs = 600;
    static constexpr double summaryAfterSeconds = 120;
    static constexpr int summaryAfterMessages = 3;

    static inline const QString emptyAnswerText
        = QStringLiteral("Gemini came back empty. Try again.");
    static inline const QString unreachableText
        = QStringLiteral("Couldn't reach Gemini. Try again.");
    static inline const QString recordingText
        = QStringLiteral("Playback is off while meeting notes are recording");
    static inline const QString noAudioText
        = QStringLiteral("The audio isn't on this computer any more");
    static inline const QString microphoneText
        = QStringLiteral("The microphone isn't ready — type your reply instead");

    explicit VoiceMessageController(Services services, QObject* parent = nullptr);
    ~VoiceMessageController() override;

    void setPanel(Panel* panel) { m_panel = panel; }
    void setReplyVoice(ReplyVoice* voice) { m_replyVoice = voice; }

    // Puts a batch into the panel and shows it: a visible panel whose reply is not done grows
    // by the new ids, any other starts afresh. A missing target keeps the current one.
    void show(const QList<QUuid>& ids, const std::optional<VoiceReplyTarget>& target);
    // Stops playback, ends a listening reply, hides the panel; the state stays.
    Q_INVOKABLE void close();
    // Reads every record of the batch again.
    void reload();
    bool allReady() const;

    Q_INVOKABLE void play(const QString& id);
    void play(const QUuid& id);
    // Called by every other player before it plays.
    Q_INVOKABLE void stopPlayback() override;
    // From now on a dictation that starts stops playback.
    void watchDictation();
    void dictationStateChanged(DictationState::Kind state);
    // The message's next transcription makes its automatic translation decision again.
    Q_INVOKABLE void forgetAutoStart(const QString& id);
    // Closes the panel and asks for the Transcribe page at the item (empty: its list).
    Q_INVOKABLE void openInTranscribe(const QString& id);

    // Empty id: every message; empty target: the current one.
    Q_INVOKABLE void translate(const QString& id, const QString& target = {});
    void translate(const std::optional<QUuid>& id, const std::optional<QString>& target);
    Q_INVOKABLE void summarize();
    QString summaryLanguage() const;

    Q_INVOKABLE void toggleReplyVoice();
    // The words of the reply dictation so far.
    void hearReply(const QString& words);
    void finishReplyInstruction(const std::optional<QString>& text);
    // A second write while one runs is refused; while listening, the reply is written from
    // what the user said once they are heard to the end.
    Q_INVOKABLE void writeReply(bool rewrite);
    // Empty: automatic.
    Q_INVOKABLE void setReplyLanguage(const QString& tag);
    void setReplyLanguage(const std::optional<QString>& tag);
    QString resolvedReplyLanguage() const;
    Q_INVOKABLE void paste(const QString& text);
    // "Change" on a finished reply: back to the editor, the instruction as it was.
    Q_INVOKABLE void changeReply();
    std::optional<QString> replyTargetName() const;
    std::optional<QString> replyTargetIcon() const;

    // The first tag of the translation languages with the same base code; the tag itself
    // when none has it.
    static QString supportedTag(const QString& spoken);
    // A client failure's sentence for the panel.
    static QString failureSentence(const MeetingNotesClient::Error& error);

    const QList<QUuid>& ids() const { return m_ids; }
    const std::vector<Meeting>& messages() const { return m_messages; }
    const QHash<QUuid, Work>& translations() const { return m_translations; }
    const QString& translationTarget() const { return m_translationTarget; }
    bool showingTranslation() const { return m_showingTranslation; }
    void setShowingTranslation(bool showing);
    const Work& summary() const { return m_summary; }
    const QString& replyInstruction() const { return m_replyInstruction; }
    void setReplyInstruction(const QString& instruction);
    const ReplyState& reply() const { return m_reply; }
    const std::optional<QString>& replyLanguage() const { return m_replyLanguage; }
    const std::optional<QUuid>& playing() const { return m_playing; }
    const std::optional<VoiceReplyTarget>& replyTarget() const { return m_replyTarget; }
    const std::optional<QDateTime>& lastSavedReply() const { return m_lastSavedReply; }
    const QSet<QUuid>& autoStarted() const { return m_autoStarted; }
    bool isDelivering() const { return m_delivery.isDelivering(); }

signals:
    void messagesChanged();
    void translationsChanged();
    void translationTargetChanged();
    void showingTranslationChanged();
    void summaryChanged();
    void replyInstructionChanged();
    void replyChanged();
    void replyLanguageChanged();
    void playingChanged();
    void replyTargetChanged();
    // Shown in the pill for 2.5 s.
    void noticeRequested(const QString& text);
    // The Ask panel and the writing tools make room for the panel.
    void otherPanelsHideRequested();
    // The Transcribe page at an upper-case item id; empty: its list.
    void transcribeRequested(const QString& item);

private:
    struct Answer
    {
        std::optional<QString> text;
        QString failure;
    };

    void resetPanel();
    bool panelVisible() const;
    // The batch's records: those held are kept (the store's change notices keep them current),
    // the others read; `everything` reads them all.
    void load(bool everything);
    void applyAutomaticRules();
    void setTranslation(const QUuid& id, const Work& work);
    void setSummary(const Work& work);
    void setReply(const ReplyState& reply);
    void startListeningWatch();
    QCoro::Task<Answer> ask(QString prompt, double timeout);
    QCoro::Task<void> runTranslation(QUuid id, QString prompt, QString tag, int batch, int round);
    QCoro::Task<void> runSummary(
        QString prompt, std::optional<QUuid> single, QString tag, int batch);
    QCoro::Task<void> runReply(QString prompt, Meeting::SavedReply prepared,
        std::optional<QDateTime> replacing, QList<QUuid> ids, int batch);
    QCoro::Task<void> runPaste(QString text, VoiceReplyTarget target);
    const Meeting* message(const QUuid& id) const;
    QStringList messageTexts() const;
    QStringList playableFiles(const QUuid& id) const;

    QStringList idTexts() const;
    QVariantList messageItems() const;
    QVariantMap translationItems() const;
    WorkCase summaryState() const { return m_summary.kind; }
    QString summaryText() const { return m_summary.text; }
    ReplyCase replyState() const { return m_reply.kind; }
    QString replyText() const { return m_reply.text; }
    QString replyLanguageText() const { return m_replyLanguage.value_or(QString()); }
    QString playingText() const;
    QString replyTargetNameText() const { return replyTargetName().value_or(QString()); }
    QString replyTargetIconText() const { return replyTargetIcon().value_or(QString()); }

    Services m_services;
    Clock& m_clock;
    VoiceReply m_delivery;
    Panel* m_panel = nullptr;
    ReplyVoice* m_replyVoice = nullptr;

    QList<QUuid> m_ids;
    std::vector<Meeting> m_messages;
    QHash<QUuid, Work> m_translations;
    QString m_translationTarget = QStringLiteral("en-US");
    bool m_showingTranslation = true;
    Work m_summary;
    QString m_replyInstruction;
    ReplyState m_reply;
    std::optional<QString> m_replyLanguage;
    std::optional<QUuid> m_playing;
    std::optional<VoiceReplyTarget> m_replyTarget;
    QSet<QUuid> m_autoStarted;
    std::optional<QDateTime> m_lastSavedReply;

    bool m_watchingDictation = false;
    bool m_listeningWatch = false;
    // Which batch, and which set of translations within it, an answer belongs to.
    int m_batch = 0;
    int m_translationRound = 0;
    int m_listeningRound = 0;
};

} // namespace lumavert
