#include "core/meetings/TranscriptImport.h"

#include "base/Text.h"

#include <QFile>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace lumavert::TranscriptImport {
namespace {

// Steps of ICU's engine one match on the imported text may take (some tens of milliseconds): a
// line built to make a pattern backtrack finds nothing instead of holding the import.
constexpr int timeLimit = 100;

const IcuRegex& compiled(const IcuRegex& regex)
{
    if (!regex.isValid())
        std::abort(); // a fixed pattern that does not compile is a programming error
    return regex;
}

const IcuRegex& cueTiming()
{
    static const IcuRegex regex(
        QStringLiteral("^\\s*((?:\\d{1,2}:)?\\d{1,2}:\\d{2}[.,]\\d{1,3})\\s*-->\\s*((?:\\d{1,2}:)?"
                       "\\d{1,2}:\\d{2}[.,]\\d{1,3})"),
        IcuRegex::NoOptions, timeLimit);
    return compiled(regex);
}

const IcuRegex& speakerHeader()
{
    static const IcuRegex regex(
        QStringLiteral("^(.{1,60}?)\\s+((?:\\d{1,2}:)?\\d{1,2}:\\d{2})\\s*$"), IcuRegex::NoOptions,
        timeLimit);
    return compiled(regex);
}

const IcuRegex& voiceTag()
{
    static const IcuRegex regex(
        QStringLiteral("<v(?:\\.[^ >]*)?\\s+([^>]+)>"), IcuRegex::NoOptions, timeLimit);
    return compiled(regex);
}

const IcuRegex& voiceTagOpening()
{
    static const IcuRegex regex(
        QStringLiteral("^<v(?:\\.[^ >]*)?\\s+"), IcuRegex::NoOptions, timeLimit);
    return compiled(regex);
}

const IcuRegex& anyTag()
{
    static const IcuRegex regex(QStringLiteral("<[^>]+>"), IcuRegex::NoOptions, timeLimit);
    return compiled(regex);
}

const IcuRegex& soundOnly()
{
    static const IcuRegex regex(
        QStringLiteral("^[\\[(][^\\])]*[\\])]$"), IcuRegex::NoOptions, timeLimit);
    return compiled(regex);
}

const IcuRegex& lineTimestamp()
{
    static const IcuRegex regex(QStringLiteral("^\\[?((?:\\d{1,2}:)?\\d{1,2}:\\d{2})\\]?\\s*"),
        IcuRegex::NoOptions, timeLimit);
    return compiled(regex);
}

const IcuRegex& bullet()
{
    static const IcuRegex regex(
        QString::fromUtf16(u"^[-*\u2022]\\s+"), IcuRegex::NoOptions, timeLimit);
    return compiled(regex);
}

const QString kSpeaker = QStringLiteral("Speaker");

// What each pattern cannot match without: most lines of a long text then never reach the regex
// engine, whose matchers cost more than these scans.
bool mayHoldCueTiming(const QString& line)
{
    return line.contains(QLatin1String("-->"));
}

bool mayHoldTime(const QString& line)
{
    return line.contains(u':');
}

bool mayStartWithBullet(const QString& line)
{
    return line.startsWith(u'-') || line.startsWith(u'*') || line.startsWith(QChar(0x2022));
}

QString trim(const QString& text)
{
    return Text::trimSpacesAndTabs(text);
}

QStringList nonEmptyLines(const QString& text)
{
    return text.split(u'\n', Qt::SkipEmptyParts);
}

struct NameColon
{
    QString name;
    QString text;
};

std::optional<NameColon> nameColon(const QString& line)
{
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const QString name = trim(line.left(colon));
    const QString text = trim(line.mid(colon + 1));
    // No character is shorter than a code unit; past that, the cut reads at most 41 characters of
    // a name that runs the whole line.
    const bool tooLong = name.size() > 40 && Text::graphemePrefix(name, 40).size() < name.size();
    if (name.isEmpty() || text.isEmpty() || tooLong
        || name.split(u' ', Qt::SkipEmptyParts).size() > 4 || text.startsWith(QStringLiteral("//")))
        return std::nullopt;
    static const QString forbidden = QStringLiteral(".?!,;\"()[]{}/\\0123456789");
    for (QChar c : name) {
        if (forbidden.contains(c))
            return std::nullopt;
    }
    return NameColon { name, text };
}

std::vector<Meeting::Segment> cues(const QString& text)
{
    std::vector<Meeting::Segment> out;
    for (const QString& block : text.split(QStringLiteral("\n\n"))) {
        const QStringList lines = nonEmptyLines(block);
        qsizetype timing = -1;
        std::optional<IcuRegex::Match> match;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!mayHoldCueTiming(lines[i]))
                continue;
            match = cueTiming().firstMatch(lines[i]);
            if (match && match->start() == 0) {
                timing = i;
                break;
            }
        }
        if (timing < 0)
            continue;
        const std::optional<double> start = parseTime(match->captured(1));
        const QString raw = lines.mid(timing + 1).join(u' ');
        QString speaker = kSpeaker;
        if (auto tag
            = raw.contains(QLatin1String("<v")) ? voiceTag().firstMatch(raw) : std::nullopt) {
            QString name = voiceTagOpening().replaceAll(tag->captured(0), QString());
            speaker = trim(name.remove(u'>'));
        }
        QString body = raw.contains(u'<') ? anyTag().replaceAll(raw, QString()) : raw;
        body.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        body.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        body.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        body.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
        body = trim(body);
        if (speaker == kSpeaker) {
            if (auto split = nameColon(body)) {
                speaker = split->name;
                body = split->text;
            }
        }
        const bool bracketed = body.startsWith(u'[') || body.startsWith(u'(');
        if (bracketed ? soundOnly().replaceAll(body, QString()).isEmpty() : body.isEmpty())
            continue;
        out.push_back({ speaker, body, start });
    }
    return out;
}

// Counts only as far as it needs: a segment far over the limit is not counted whole per cue.
bool atMostCharacters(const QString& text, int limit)
{
    if (text.size() <= limit)
        return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    for (qsizetype next = finder.toNextBoundary(); next >= 0; next = finder.toNextBoundary()) {
        if (++count > limit)
            return false;
    }
    return true;
}

std::vector<Meeting::Segment> merged(const std::vector<Meeting::Segment>& cues)
{
    std::vector<Meeting::Segment> out;
    for (const Meeting::Segment& cue : cues) {
        if (!out.empty()) {
            Meeting::Segment& last = out.back();
            if (last.speaker == cue.speaker && atMostCharacters(last.text, 399)
                && !last.text.endsWith(u'?')
                && cue.start.value_or(0) - last.start.value_or(0) < 20) {
                last.text += u' ' + cue.text;
                continue;
            }
        }
        out.push_back(cue);
    }
    return out;
}

std::optional<std::vector<Meeting::Segment>> timestamped(const QString& text)
{
    std::vector<Meeting::Segment> out;
    std::optional<QString> speaker;
    std::optional<double> start;
    QStringList body;
    int headers = 0;
    auto flushSegment = [&] {
        if (speaker && !body.isEmpty())
            out.push_back({ *speaker, body.join(u' '), start });
    };
    for (const QString& rawLine : text.split(u'\n')) {
        const QString line = trim(rawLine);
        if (line.isEmpty())
            continue;
        auto header = mayHoldTime(line) ? speakerHeader().firstMatch(line) : std::nullopt;
        if (header && header->start() == 0 && header->end() == line.size() && header->hasGroup(1)
            && header->hasGroup(2)
            && header->captured(1).split(u' ', Qt::SkipEmptyParts).size() < 6) {
            flushSegment();
            speaker = trim(header->captured(1));
            start = parseTime(header->captured(2));
            body.clear();
            ++headers;
            continue;
        }
        if (speaker)
            body << line;
    }
    flushSegment();
    if (headers < 2 || out.empty())
        return std::nullopt;
    return out;
}

std::vector<Meeting::Segment> markdown(const QString& text)
{
    std::vector<Meeting::Segment> out;
    int content = 0;
    int speakers = 0;
    for (const QString& rawLine : nonEmptyLines(text)) {
        QString line = trim(rawLine);
        if (line.startsWith(u'#') || line == u"---" || line.isEmpty())
            continue;
        ++content;
        if (mayStartWithBullet(line))
            line = bullet().replaceAll(line, QString());
        std::optional<double> start;
        QString lineText = line;
        if (auto stamp = mayHoldTime(line) ? lineTimestamp().firstMatch(line) : std::nullopt;
            stamp && stamp->start() == 0) {
            QString matched = stamp->captured(0);
            qsizetype a = 0;
            qsizetype b = matched.size();
            auto strip = [](QChar c) { return c == u'[' || c == u']' || c == u' '; };
            while (a < b && strip(matched.at(a)))
                ++a;
            while (b > a && strip(matched.at(b - 1)))
                --b;
            start = parseTime(matched.mid(a, b - a));
            lineText = line.mid(stamp->end());
        }
        lineText.remove(QStringLiteral("**"));
        if (auto split = nameColon(lineText)) {
            ++speakers;
            out.push_back({ split->name, split->text, start });
        } else if (!out.empty() && !start) {
            out.back().text += u' ' + lineText;
        } else {
            out.push_back({ kSpeaker, lineText, start });
        }
    }
    if (content > 0 && double(speakers) / double(content) < 0.3) {
        out.clear();
        for (const QString& paragraph : text.split(QStringLiteral("\n\n"))) {
            QStringList kept;
            for (const QString& rawLine : nonEmptyLines(paragraph)) {
                const QString line = trim(rawLine);
                if (!line.isEmpty() && !line.startsWith(u'#'))
                    kept << line;
            }
            const QString joined = kept.join(u' ');
            if (!joined.isEmpty())
                out.push_back({ kSpeaker, joined, std::nullopt });
        }
    }
    return out;
}

} // namespace

std::optional<double> parseTime(const QString& text)
{
    QString cleaned = trim(text);
    cleaned.replace(u',', u'.');
    const QStringList pieces = cleaned.split(u':', Qt::SkipEmptyParts);
    if (pieces.size() != 2 && pieces.size() != 3)
        return std::nullopt;
    double seconds = 0;
    for (const QString& piece : pieces) {
        bool ok = false;
        const double value = piece.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        seconds = seconds * 60 + value;
    }
    return seconds;
}

std::optional<QString> readFile(const QString& path)
{
    // Non-blocking open and a check on the open descriptor: a FIFO or device is never waited on.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info
    {
    };
    QFile file;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxBytes
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // The file may have grown since the check.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

Result parse(const QString& input, const QString& extension)
{
    if (input.size() > maxBytes)
        return {};
    QString text = input;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.remove(QChar(0xFEFF));
    const QString ext = extension.toLower();

    bool subtitles = ext == u"vtt" || text.startsWith(QStringLiteral("WEBVTT")) || ext == u"srt";
    // Only the first six lines decide: a long text is not split whole to read them.
    for (qsizetype from = 0, seen = 0; !subtitles && seen < 6 && from <= text.size();) {
        qsizetype end = text.indexOf(u'\n', from);
        if (end < 0)
            end = text.size();
        const QString line = text.mid(from, end - from);
        from = end + 1;
        if (line.isEmpty())
            continue;
        ++seen;
        if (!mayHoldCueTiming(line))
            continue;
        auto match = cueTiming().firstMatch(line);
        subtitles = match && match->start() == 0;
    }
    std::vector<Meeting::Segment> segments;
    if (subtitles)
        segments = merged(cues(text));
    else if (auto stamped = timestamped(text))
        segments = std::move(*stamped);
    else
        segments = markdown(text);

    Result result;
    for (Meeting::Segment& segment : segments) {
        if (!segment.text.isEmpty())
            result.segments.push_back(std::move(segment));
    }
    std::optional<double> latest;
    for (const Meeting::Segment& segment : result.segments) {
        if (segment.start && (!latest || *segment.start > *latest))
            latest = segment.start;
    }
    if (latest && *latest > 0)
        result.duration
            = *latest + double(Text::whitespaceWordCount(result.segments.back().text)) / 2.5;
    return result;
}

} // namespace lumavert::TranscriptImport
