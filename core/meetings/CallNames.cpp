#include "core/meetings/CallNames.h"
#include "base/Text.h"
#include "core/meetings/MeetingRoster.h"

#include <QRegularExpression>
#include <QStringList>

namespace lumavert::CallNames {
namespace {

const QString persianYou = QStringLiteral("شما");

QRegularExpression pattern(const QString& text, bool caseInsensitive = false)
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (caseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(text, options);
}

bool isSelfWord(const QString& word)
{
    return word == QLatin1String("you") || word == QLatin1String("me") || word == persianYou
        || word == QStringLiteral("من");
}

QString stripped(const QString& text, const QString& characters)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && characters.contains(text.at(first)))
        ++first;
    while (last > first && characters.contains(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

QStringList folded(const QString& text)
{
    return Text::splitAtWhitespace(Text::foldCaseAndDiacritics(text));
}

} // namespace

std::optional<Cleaned> clean(const QString& label)
{
    const auto line = MeetingRoster::cleanName(label);
    if (!line)
        return std::nullopt;
    QString text = *line;

    // Bracketed suffixes, the last first: "(Host) (You)" loses both, noting the user.
    static const QRegularExpression suffix
        = pattern(QStringLiteral("\\s*[(（][^()（）]*[)）]\\s*$"));
    bool self = false;
    for (auto found = suffix.match(text); found.hasMatch(); found = suffix.match(text)) {
        const QString word
            = Text::lowercased(stripped(found.captured(), QStringLiteral(" ()（）")));
        self = self || isSelfWord(word);
        text.remove(found.capturedStart(), found.capturedLength());
    }
    if (const qsizetype comma = text.indexOf(QLatin1Char(',')); comma >= 0)
        text.truncate(comma);

    const QString name = text.trimmed();
    const QString key = Text::lowercased(name);
    if (key == QLatin1String("you") || key == persianYou)
        return Cleaned { name, true };
    if (name.isEmpty())
        return std::nullopt;

    static const QRegularExpression overflow
        = pattern(QStringLiteral("^\\+?\\d+\\s+(more|others?|participants?|people)$"), true);
    static const QRegularExpression page = pattern(QStringLiteral("^\\d+\\s*/\\s*\\d+$"));
    static const QRegularExpression number = pattern(QStringLiteral("^\\d+$"));
    for (const auto* rejected : { &overflow, &page, &number }) {
        if (rejected->match(name).hasMatch())
            return std::nullopt;
    }
    if (key.startsWith(QLatin1String("you are ")) || key == QLatin1String("presentation"))
        return std::nullopt;
    return Cleaned { name, self };
}

std::optional<QString> me(const std::vector<CallTile>& tiles, const QString& userName)
{
    const QStringList user = folded(userName);
    for (const auto& tile : tiles) {
        const QStringList shown = folded(tile.name);
        if (user.isEmpty() || shown.isEmpty())
            continue;
        if (shown == user || (shown.size() == 1 && shown.first() == user.first()))
            return MeetingRoster::cleanName(tile.name);
    }
    const CallTile* self = nullptr;
    for (const auto& tile : tiles) {
        if (!tile.isSelf)
            continue;
        if (self)
            return std::nullopt;
        self = &tile;
    }
    return self ? MeetingRoster::cleanName(self->name) : std::nullopt;
}

} // namespace lumavert::CallNames
