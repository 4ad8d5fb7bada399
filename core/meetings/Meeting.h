#pragma once

#include "base/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace lumavert {

struct MyNotes;

// The stored document of one item of the meetings library, kept as "meeting.json" in its own
// folder by MeetingStore, the only code that reads or writes that file.
struct Meeting
{
    struct Status
    {
        enum class Case { recording, processing, ready, failed };
        Case value = Case::recording;
        // Only for `failed`: the reason shown to the user.
        QString reason;

        static Status recording() { return { Case::recording, {} }; }
        static Status processing() { return { Case::processing, {} }; }
        static Status ready() { return { Case::ready, {} }; }
        static Status failed(const QString& reason) { return { Case::failed, reason }; }
        bool isFailed() const { return value == Case::failed; }
        // "recording", "processing", "ready" or "failed", as the views compare it.
        QString name() const;
        bool operator==(const Status& other) const
        {
            return value == other.value && (value != Case::failed || reason == other.reason);
        }
    };

    struct Segment
    {
        QString speaker;
        QString text;
        std::optional<double> start;
        bool operator==(const Segment&) const = default;
    };

    struct Topic
    {
        QString title;
        std::optional<double> start;
        QStringList points;
        bool operator==(const Topic&) const = default;
    };

    struct SavedTranslation
    {
        QString language;
        QString text;
        bool operator==(const SavedTranslation&) const = default;
    };

    struct SavedReply
    {
        QString text;
        QString language;
        QString instruction;
        QDateTime date;
        bool operator==(const SavedReply&) const = default;
    };

    enum class Kind { meeting, voiceMessage, recording, transcript };
    static std::optional<Kind> kindFromRaw(const QString& raw);
    static QString rawValue(Kind kind);

    static constexpr int maxReplies = 20;

    Meeting() = default;
    Meeting(const QUuid& id, const QDateTime& startedAt, bool includesSystemAudio);

    QUuid id;
    QString title;
    QDateTime startedAt;
    double duration = 0;
    Status status;
    QString summary;
    QStringList actionItems;
    std::optional<QStringList> keyPoints;
    std::optional<QStringList> decisions;
    std::optional<QStringList> openQuestions;
    std::optional<std::vector<Topic>> topics;
    std::vector<Segment> transcript;
    bool includesSystemAudio = false;
    std::optional<double> systemOffset;
    std::optional<bool> systemAudioHeard;
    std::optional<qint64> pieceCount;
    std::optional<bool> notesOutdated;
    std::optional<QString> notesLanguage;
    std::optional<QString> calendarTitle;
    std::optional<bool> titleIsUser;
    std::optional<QStringList> attendees;
    std::optional<QStringList> attendeeEmails;
    std::optional<QString> kindRaw;
    std::optional<QString> sourceName;
    std::optional<QString> sourcePath;
    std::optional<bool> hasVideo;
    std::optional<QString> spokenLanguage;
    std::optional<std::vector<SavedTranslation>> translations;
    std::optional<QString> gist;
    std::optional<QString> gistLanguage;
    std::optional<std::vector<SavedReply>> replies;
    std::optional<bool> audioRemoved;
    std::optional<bool> isDemo;
    std::optional<QString> folder;
    std::optional<QStringList> namesFound;
    std::optional<QMap<QString, QString>> nameGuesses;

    bool operator==(const Meeting&) const = default;

    // `meeting` for an absent or unknown `kindRaw`; setting `meeting` removes `kindRaw`.
    Kind kind() const;
    void setKind(Kind kind);
    bool isTranscription() const;
    // A transcript read from a text file (SRT, TXT, a Word document…), as a meeting or not: it
    // never had audio.
    bool cameAsText() const;

    // Matched by base language; the latest saved wins.
    std::optional<SavedTranslation> savedTranslation(const QString& language) const;
    // At most one entry per base language, the newest last.
    void saveTranslation(const QString& text, const QString& language);
    // Drops the reply dated `replacing` and any with the same text; keeps the last 20.
    void saveReply(const SavedReply& reply, const std::optional<QDateTime>& replacing = {});
    // The short summary and the tag of the language it is written in.
    void setGist(const QString& text, const QString& language);
    // Drops every saved translation tagged exactly `language`.
    void removeTranslation(const QString& language);
    // The transcript as one text for a model, the clipboard or sharing: "speaker: text" lines
    // when two or more speakers (an empty one counts) talk, else the texts joined by spaces.
    QString messageText() const;

    // Texts shown and exported for the record (titles, durations, notes).
    QString durationText() const;
    QString kindWord() const;
    QString defaultTitle() const;
    QString displayTitle() const;
    // The notes as Markdown, ending in one line break; headed in the notes' language.
    QString markdown(const MyNotes& notes, bool includeTranscript) const;
    QString markdown() const;
    // Plain text for copying, English section words, no final line break.
    QString plainNotes() const;
    // A file name without extension, safe on every file system.
    QString exportFileName() const;

    static QString baseLanguage(const QString& code);
    // Shortened at a word boundary with "…"; `limit` counts user-perceived characters.
    static QString clippedText(const QString& text, int limit);
};

// The JSON form of "meeting.json". Encoding fails only on a non-finite `duration`; a non-finite
// optional number is left out (logged). Decoding fails as a whole on a missing required field,
// a wrong type, a date that is not whole-second UTC, a bad id or status.
namespace MeetingJson {

Json::Result<QJsonObject> encode(const Meeting& meeting);
Json::Result<Meeting> decode(const QJsonObject& object);
// Pretty-printed with sorted keys, as the store writes it.
Json::Result<QByteArray> toBytes(const Meeting& meeting);
Json::Result<Meeting> fromBytes(const QByteArray& bytes);

// "2025-03-04T09:30:00Z"; fractions of a second are dropped.
QString dateText(const QDateTime& time);
// Only that exact form (no fraction, no offset other than "Z").
std::optional<QDateTime> parseDate(const QString& text);

QJsonObject encodeSegment(const Meeting::Segment& segment);
Json::Result<Meeting::Segment> decodeSegment(const QJsonValue& value);

} // namespace MeetingJson
} // namespace lumavert
