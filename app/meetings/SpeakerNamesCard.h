#pragma once

#include "app/meetings/TranscriptPlayback.h"
#include "base/CancelToken.h"
#include "core/meetings/Meeting.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace lumavert {

class Clock;

// Renames a speaker of a stored meeting.
class SpeakerRenaming
{
public:
    virtual ~SpeakerRenaming() = default;
    virtual void renameSpeaker(const QUuid& meeting, const QString& label, const QString& name) = 0;
};

// "Who's speaking?": puts names on a meeting's voices after the call. Each voice can be heard
// as a short clip, named by typing, picked from the people of the meeting, or confirmed where
// the naming after the call only guessed. Editing mode renames every speaker.
class SpeakerNamesCard final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(bool audioAvailable READ audioAvailable NOTIFY rowsChanged)
    // False for a transcript that came as text: its voices have no clips to hear.
    Q_PROPERTY(bool hasAudio READ hasAudio CONSTANT)
    Q_PROPERTY(QString focused READ focused NOTIFY focusedChanged)
public:
    static constexpr double clipSeconds = 5;
    static constexpr double shortestClip = 0.5;

    SpeakerNamesCard(Meeting meeting, bool editing, QStringList people, TranscriptPlayback& player,
        SpeakerRenaming& renaming, Clock& clock, QObject* parent = nullptr);
    ~SpeakerNamesCard() override;

    // The labels offered, in order of first appearance.
    QStringList speakers() const;
    std::optional<QString> guess(const QString& label) const;
    // The row shows a name field (else the guess prompt).
    bool needsTypedName(const QString& label) const;
    QStringList candidates(const QString& label) const;
    QString name(const QString& label) const { return m_names.value(label); }
    std::optional<bool> answer(const QString& label) const;
    std::optional<QString> hearing() const { return m_hearing; }

    QVariantList rows() const;
    bool editing() const { return m_editing; }
    bool audioAvailable() const { return m_player.available(); }
    bool hasAudio() const { return !m_meeting.cameAsText(); }
    QString focused() const { return m_focused.value_or(QString()); }

    Q_INVOKABLE void prepare();
    Q_INVOKABLE void hear(const QString& label);
    Q_INVOKABLE void stopClip();
    Q_INVOKABLE void answerYes(const QString& label);
    Q_INVOKABLE void answerNo(const QString& label);
    Q_INVOKABLE void setName(const QString& label, const QString& text);
    Q_INVOKABLE void pick(const QString& label, const QString& person);
    Q_INVOKABLE void advance(const QString& label);
    // The user put the caret in this row's field.
    Q_INVOKABLE void focusOn(const QString& label);
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void finish();

    // A speaker's share of the conversation's characters, in whole percent.
    static qint64 share(const Meeting& meeting, const QString& label);

signals:
    void rowsChanged();
    void focusedChanged();
    // Save, the last field submitted, or Cancel.
    void closeRequested();
    // Not now.
    void laterRequested();

private:
    void setFocused(std::optional<QString> label);
    void save();

    Meeting m_meeting;
    bool m_editing = false;
    QStringList m_people;
    TranscriptPlayback& m_player;
    SpeakerRenaming& m_renaming;
    Clock& m_clock;
    QMap<QString, QString> m_names;
    QMap<QString, bool> m_answers;
    std::optional<QString> m_hearing;
    std::optional<CancelToken> m_clip;
    std::optional<QString> m_focused;
};

} // namespace lumavert
