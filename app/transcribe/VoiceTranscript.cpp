#include "app/transcribe/VoiceTranscript.h"

#include "core/agent/MixedDirection.h"

#include <QSet>
#include <QVariantMap>

#include <limits>

namespace lumavert {

VoiceTranscript::VoiceTranscript(QObject* parent)
    : QObject(parent)
{
}

void VoiceTranscript::setContent(
    std::vector<Meeting::Segment> transcript, std::vector<TranscriptTiming::TimedSentence> timed)
{
    if (transcript == m_transcript && timed == m_timed)
        return;
    m_transcript = std::move(transcript);
    m_timed = std::move(timed);
    m_showsSpeakers = showsSpeakerNames(m_transcript);
    emit contentChanged();
    emit currentChanged();
}

void VoiceTranscript::setPlayer(TranscriptPlayer* player)
{
    if (player == m_player)
        return;
    for (const auto& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_player = player;
    if (player) {
        const auto changed = [this] {
            emit playerStateChanged();
            emit currentChanged();
        };
        m_connections.push_back(
            connect(player, &TranscriptPlayback::availableChanged, this, changed));
        m_connections.push_back(
            connect(player, &TranscriptPlayback::playingChanged, this, changed));
        TranscriptCursor* cursor = player->cursor();
        m_connections.push_back(
            connect(cursor, &TranscriptCursor::indexChanged, this, [this, cursor] {
                emit currentChanged();
                follow(cursor->index());
            }));
    }
    emit playerStateChanged();
    emit currentChanged();
}

bool VoiceTranscript::showsSpeakerNames(const std::vector<Meeting::Segment>& transcript)
{
    QSet<QString> names;
    for (const auto& segment : transcript) {
        names.insert(segment.speaker);
        if (names.size() > 1)
            return true;
    }
    return false;
}

bool VoiceTranscript::available() const
{
    return m_player && m_player->available();
}

QString VoiceTranscript::hint() const
{
    return QStringLiteral("Click a sentence to play from there. Space plays and pauses.");
}

std::vector<VoiceTranscript::Run> VoiceTranscript::runsOf(int segment) const
{
    std::vector<Run> runs;
    int at = 0;
    for (size_t i = 0; i < m_timed.size(); ++i) {
        if (m_timed[i].segment != segment)
            continue;
        const int length = int(m_timed[i].text.size());
        runs.push_back({ int(i), at, length });
        at += length + 1;
    }
    return runs;
}

QString VoiceTranscript::paragraphText(int segment) const
{
    QString text;
    for (const auto& sentence : m_timed)
        if (sentence.segment == segment)
            text += sentence.text + u' ';
    return text;
}

QVariantList VoiceTranscript::paragraphs() const
{
    QVariantList list;
    list.reserve(qsizetype(m_transcript.size()));
    for (size_t i = 0; i < m_transcript.size(); ++i)
        list << QVariantMap { { QStringLiteral("speaker"), m_transcript[i].speaker },
            { QStringLiteral("text"), paragraphText(int(i)) },
            { QStringLiteral("rightToLeft"),
                MixedDirection::isRightToLeft(m_transcript[i].text) } };
    return list;
}

std::optional<int> VoiceTranscript::highlighted() const
{
    if (!available())
        return std::nullopt;
    const std::optional<int> index = m_player->cursor()->index();
    if (!index || *index < 0 || size_t(*index) >= m_timed.size())
        return std::nullopt;
    return index;
}

int VoiceTranscript::currentParagraph() const
{
    const auto index = highlighted();
    return index ? m_timed[size_t(*index)].segment : -1;
}

int VoiceTranscript::currentFrom() const
{
    const auto index = highlighted();
    if (!index)
        return 0;
    for (const Run& run : runsOf(m_timed[size_t(*index)].segment))
        if (run.sentence == *index)
            return run.from;
    return 0;
}

int VoiceTranscript::currentTo() const
{
    const auto index = highlighted();
    if (!index)
        return 0;
    for (const Run& run : runsOf(m_timed[size_t(*index)].segment))
        if (run.sentence == *index)
            return run.from + run.length;
    return 0;
}

std::optional<int> VoiceTranscript::sentenceAt(int segment, int position) const
{
    if (position < 0)
        return std::nullopt;
    const std::vector<Run> runs = runsOf(segment);
    for (const Run& run : runs)
        if (position <= run.from + run.length)
            return run.sentence;
    // Past the last sentence's space: the end of the text.
    if (!runs.empty() && position == runs.back().from + runs.back().length + 1)
        return runs.back().sentence;
    return std::nullopt;
}

QString VoiceTranscript::seekLink(int sentence)
{
    return scheme + QStringLiteral("://") + QString::number(sentence);
}

QString VoiceTranscript::linkAt(int segment, int position) const
{
    if (!available())
        return {};
    const auto sentence = sentenceAt(segment, position);
    return sentence ? seekLink(*sentence) : QString();
}

QString VoiceTranscript::hostOf(const QString& url, const QString& scheme)
{
    const qsizetype colon = url.indexOf(u':');
    if (colon <= 0 || url.left(colon) != scheme)
        return {};
    const QStringView rest = QStringView(url).mid(colon + 1);
    if (!rest.startsWith(u"//"))
        return {};
    QStringView authority = rest.mid(2);
    for (qsizetype i = 0; i < authority.size(); ++i) {
        const QChar c = authority[i];
        if (c == u'/' || c == u'?' || c == u'#') {
            authority = authority.left(i);
            break;
        }
    }
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.mid(at + 1);
    if (const qsizetype port = authority.indexOf(u':'); port >= 0)
        authority = authority.left(port);
    return authority.toString();
}

std::optional<qint64> VoiceTranscript::decimal(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Gathered negatively, so that the lowest value fits as well.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    if (value == lowest)
        return std::nullopt;
    return -value;
}

bool VoiceTranscript::openSeekLink(const QString& url)
{
    const QString host = hostOf(url, scheme);
    if (host.isEmpty())
        return false;
    const auto number = decimal(host);
    if (!number || *number < 0 || *number >= qint64(m_timed.size()) || !m_player)
        return false;
    m_player->play(std::optional<double>(m_timed[size_t(*number)].start));
    return true;
}

void VoiceTranscript::follow(std::optional<int> index)
{
    if (!index || *index < 0 || size_t(*index) >= m_timed.size())
        return;
    if (!m_player || !m_player->playing())
        return;
    emit followRequested(m_timed[size_t(*index)].segment);
}

} // namespace lumavert
