#pragma once

#include "app/transcribe/VoiceMessagePanelState.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace lumavert {

class KeyedListModel;

// What the voice-message panel's views read, worked out from one state of the batch, and what
// their controls ask for, as signals the panel controller hands on to the voice-message
// controller. The views hold no rules of their own: every text and every shown-or-hidden is here.
class VoiceMessagePanelModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(int messageCount READ messageCount NOTIFY changed)
    // The message cards as rows, one a place in the batch, each with the role "card" (one of
    // cards()): a card that did not change keeps its delegate untouched, and a changed one updates
    // its own row alone.
    Q_PROPERTY(QObject* cardRows READ cardRows CONSTANT)
    Q_PROPERTY(bool allReady READ allReady NOTIFY changed)
    // {state: "idle" | "working" | "done" | "failed", text}
    Q_PROPERTY(QVariantMap summary READ summary NOTIFY changed)
    Q_PROPERTY(bool translateAllShown READ translateAllShown NOTIFY changed)
    Q_PROPERTY(QString translateAllTitle READ translateAllTitle NOTIFY changed)
    Q_PROPERTY(bool translationToggleShown READ translationToggleShown NOTIFY changed)
    Q_PROPERTY(QString translationToggleTitle READ translationToggleTitle NOTIFY changed)
    // [{tag, name}], the same list for "Translate to" and "Reply in".
    Q_PROPERTY(QVariantList languageChoices READ languageChoices NOTIFY changed)
    Q_PROPERTY(bool offerShown READ offerShown NOTIFY changed)
    Q_PROPERTY(bool composerShown READ composerShown NOTIFY changed)
    // {state: "idle" | "listening" | "writing" | "done" | "failed", text}
    Q_PROPERTY(QVariantMap reply READ reply NOTIFY changed)
    Q_PROPERTY(QString replyInstruction READ replyInstruction WRITE editInstruction NOTIFY changed)
    Q_PROPERTY(bool instructionRightToLeft READ instructionRightToLeft NOTIFY changed)
    Q_PROPERTY(QString replyHint READ replyHint NOTIFY changed)
    Q_PROPERTY(QString replyHeader READ replyHeader NOTIFY changed)
    Q_PROPERTY(QString replyTargetName READ replyTargetName NOTIFY changed)
    Q_PROPERTY(QString replyTargetIcon READ replyTargetIcon NOTIFY changed)

public:
    explicit VoiceMessagePanelModel(QObject* parent = nullptr);

    void setState(const VoiceMessagePanelState& state);
    const VoiceMessagePanelState& state() const { return m_state; }

    QString title() const;
    int messageCount() const { return int(m_state.messages.size()); }
    // One map per message card (see cardOf in the source for its keys).
    QVariantList cards() const;
    QObject* cardRows() const;
    bool allReady() const;
    QVariantMap summary() const;
    bool translateAllShown() const;
    QString translateAllTitle() const;
    bool translationToggleShown() const;
    QString translationToggleTitle() const;
    QVariantList languageChoices() const;
    bool offerShown() const;
    bool composerShown() const;
    QVariantMap reply() const;
    QString replyInstruction() const { return m_state.replyInstruction; }
    bool instructionRightToLeft() const;
    QString replyHint() const;
    QString replyHeader() const;
    QString replyTargetName() const { return m_state.replyTargetName.value_or(QString()); }
    QString replyTargetIcon() const { return m_state.replyTargetIcon; }

    // The controls. An empty id means every message (translate) or the Transcribe list (open).
    Q_INVOKABLE void play(const QString& id);
    Q_INVOKABLE void translate(const QString& id, const QString& tag);
    Q_INVOKABLE void toggleTranslation();
    Q_INVOKABLE void summarize();
    Q_INVOKABLE void setReplyLanguage(const QString& tag);
    Q_INVOKABLE void retryTranscription(const QString& id);
    Q_INVOKABLE void copyTranscript();
    Q_INVOKABLE void copyAll();
    Q_INVOKABLE void openInTranscribe(const QString& id);
    // "Open" of the saved note: the one message, or the list for several.
    Q_INVOKABLE void openSaved();
    Q_INVOKABLE void openFirst();
    Q_INVOKABLE void toggleReplyVoice();
    Q_INVOKABLE void editInstruction(const QString& text);
    Q_INVOKABLE void writeReply(bool rewrite);
    Q_INVOKABLE void paste();
    Q_INVOKABLE void copyReply();
    Q_INVOKABLE void changeReply();
    Q_INVOKABLE void declineOffer();
    Q_INVOKABLE void acceptOffer();
    Q_INVOKABLE void close();
    Q_INVOKABLE void focusWindow();
    // The measured heights of the list and the footer.
    Q_INVOKABLE void reportHeights(double scrollHeight, double footerHeight);

signals:
    void changed();

    void playRequested(const QUuid& id);
    void translateRequested(const std::optional<QUuid>& id, const std::optional<QString>& tag);
    void showingTranslationToggled();
    void summarizeRequested();
    void replyLanguageChosen(const std::optional<QString>& tag);
    void transcriptionRetryRequested(const QUuid& id);
    void openInTranscribeRequested(const std::optional<QUuid>& id);
    void replyVoiceToggled();
    void instructionEdited(const QString& text);
    void writeReplyRequested(bool rewrite);
    void pasteRequested(const QString& reply);
    void replyChangeRequested();
    void offerDeclined();
    void offerAccepted();
    void closeRequested();
    void focusWindowRequested();
    void noticeRequested(const QString& text);
    void heightsReported(double scrollHeight, double footerHeight);

private:
    QVariantMap cardOf(int index) const;
    void copy(const QString& text);

    VoiceMessagePanelState m_state;
    KeyedListModel* m_cardRows = nullptr;
};

} // namespace lumavert
