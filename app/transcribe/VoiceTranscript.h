#pragma once

#include "app/transcribe/TranscriptPlayer.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/TranscriptTiming.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace lumavert {

// The timed transcript of a detail page: one paragraph per segment made of its timed
// sentences, the sentence being heard, and the seek link a click on a sentence follows. The
// view keeps each paragraph plain text and asks here which sentence a character belongs to.
// Main thread.
class VoiceTranscript : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(VoiceTranscriptModel)
    QML_UNCREATABLE("made by its detail page")
    // One map per segment: speaker, text, rightToLeft.
    Q_PROPERTY(QVariantList paragraphs READ paragraphs NOTIFY contentChanged)
    Q_PROPERTY(bool showsSpeakers READ showsSpeakers NOTIFY contentChanged)
    Q_PROPERTY(bool available READ available NOTIFY playerStateChanged)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    // The highlighted sentence: its paragraph (-1: none) and its characters there.
    Q_PROPERTY(int currentParagraph READ currentParagraph NOTIFY currentChanged)
    Q_PROPERTY(int currentFrom READ currentFrom NOTIFY currentChanged)
    Q_PROPERTY(int currentTo READ currentTo NOTIFY currentChanged)

public:
    static inline const QString scheme = QStringLiteral("lumavert-seek");
    // Seconds the scroll to the sentence being heard takes.
    static constexpr double followSeconds = 0.25;

    explicit VoiceTranscript(QObject* parent = nullptr);

    void setContent(std::vector<Meeting::Segment> transcript,
        std::vector<TranscriptTiming::TimedSentence> timed);
    void setPlayer(TranscriptPlayer* player);
    const std::vector<TranscriptTiming::TimedSentence>& timed() const { return m_timed; }

    QVariantList paragraphs() const;
    bool showsSpeakers() const { return m_showsSpeakers; }
    bool available() const;
    QString hint() const;
    int currentParagraph() const;
    int currentFrom() const;
    int currentTo() const;

    // A paragraph's text: each of its sentences followed by one space.
    QString paragraphText(int segment) const;
    // The sentence the character at `position` of a paragraph belongs to; its trailing space
    // and the end of the text count as its own.
    std::optional<int> sentenceAt(int segment, int position) const;
    static QString seekLink(int sentence);

    // The link of the sentence under that character; empty without audio or sentence.
    Q_INVOKABLE QString linkAt(int segment, int position) const;
    // A clicked link: plays from its sentence and answers true, or leaves it and answers false.
    Q_INVOKABLE bool openSeekLink(const QString& url);
    // The sentence being heard changed; while playing, its paragraph is brought to the middle.
    void follow(std::optional<int> index);

    // The host of a URL as written, without parsing that would fold its case: empty when the
    // text has no scheme `scheme` or no host.
    static QString hostOf(const QString& url, const QString& scheme);
    // An optional sign and decimal digits, within 64 bits; nothing else.
    static std::optional<qint64> decimal(const QString& text);
    // Names show only when two or more distinct ones (the empty one counts) speak.
    static bool showsSpeakerNames(const std::vector<Meeting::Segment>& transcript);

signals:
    void contentChanged();
    void playerStateChanged();
    void currentChanged();
    // The view scrolls this paragraph to the middle of its page.
    void followRequested(int segment);

private:
    // The sentences of one segment, with where each begins in its paragraph's text.
    struct Run
    {
        int sentence = 0;
        int from = 0;
        int length = 0;
    };
    std::vector<Run> runsOf(int segment) const;
    std::optional<int> highlighted() const;

    std::vector<Meeting::Segment> m_transcript;
    std::vector<TranscriptTiming::TimedSentence> m_timed;
    bool m_showsSpeakers = false;
    QPointer<TranscriptPlayer> m_player;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace lumavert
