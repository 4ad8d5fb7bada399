#include "core/foundation/WritingPlace.h"

#include "base/Text.h"

namespace lumavert {

QString rawValue(WritingPlace place)
{
    switch (place) {
    case WritingPlace::chat:
        return QStringLiteral("chat");
    case WritingPlace::email:
        return QStringLiteral("email");
    case WritingPlace::notes:
        return QStringLiteral("notes");
    case WritingPlace::ai:
        return QStringLiteral("ai");
    case WritingPlace::anywhere:
        return QStringLiteral("anywhere");
    }
    return {};
}

std::optional<WritingPlace> writingPlaceFromRaw(const QString& raw)
{
    for (WritingPlace place : kAllWritingPlaces)
        if (rawValue(place) == raw)
            return place;
    return std::nullopt;
}

QString title(WritingPlace place)
{
    switch (place) {
    case WritingPlace::chat:
        return QStringLiteral("Chat");
    case WritingPlace::email:
        return QStringLiteral("Email");
    case WritingPlace::notes:
        return QStringLiteral("Notes");
    case WritingPlace::ai:
        return QStringLiteral("AI chat");
    case WritingPlace::anywhere:
        return QStringLiteral("Anywhere");
    }
    return {};
}

QString symbol(WritingPlace place)
{
    switch (place) {
    case WritingPlace::chat:
        return QStringLiteral("bubble.left.and.bubble.right");
    case WritingPlace::email:
        return QStringLiteral("envelope");
    case WritingPlace::notes:
        return QStringLiteral("note.text");
    case WritingPlace::ai:
        return QStringLiteral("sparkles");
    case WritingPlace::anywhere:
        return QStringLiteral("text.cursor");
    }
    return {};
}

QString example(WritingPlace place)
{
    switch (place) {
    case WritingPlace::chat:
        return QStringLiteral("hey can we push standup to 10, actually no, 10:30");
    case WritingPlace::email:
        return QStringLiteral("hi Sam, let's meet Thursday at 2, actually no, 3. thanks");
    case WritingPlace::notes:
        return QStringLiteral("oat milk, bananas, white chocolate, actually no, dark chocolate");
    case WritingPlace::ai:
        return QStringLiteral(
            "write a toast for my sister's wedding in three lines, actually no, five");
    case WritingPlace::anywhere:
        return QStringLiteral("Let's meet at 1pm — actually no, 2pm.");
    }
    return {};
}

namespace WritingPlaces {
namespace {

bool contains(const QStringList& tokens, const char* phrase)
{
    return containsPhrase(tokens, QString::fromUtf8(phrase).split(QLatin1Char(' ')));
}

} // namespace

const QStringList& workChatApps()
{
    static const QStringList apps { QStringLiteral("com.tinyspeck.slackmacgap"),
        QStringLiteral("com.microsoft.teams2"), QStringLiteral("com.microsoft.teams"),
        QStringLiteral("com.hnc.Discord"),
        // Linux
        QStringLiteral("slack"), QStringLiteral("com.slack.Slack"),
        QStringLiteral("teams-for-linux"),
        QStringLiteral("com.github.IsmaelMartinez.teams_for_linux"), QStringLiteral("discord"),
        QStringLiteral("com.discordapp.Discord") };
    return apps;
}

WritingPlace suggested(const QSet<QString>& installedBundleIDs)
{
    for (const QString& app : workChatApps())
        if (installedBundleIDs.contains(app))
            return WritingPlace::chat;
    return WritingPlace::anywhere;
}

QStringList tokens(const QString& text)
{
    QStringList out;
    QString current;
    for (char32_t c : Text::lowercased(text).toUcs4()) {
        if (c >= 0x06F0 && c <= 0x06F9)
            c = U'0' + (c - 0x06F0);
        else if (c >= 0x0660 && c <= 0x0669)
            c = U'0' + (c - 0x0660);
        if (Text::isAlphanumeric(c)) {
            current.append(QString::fromUcs4(&c, 1));
        } else if (!current.isEmpty()) {
            out << current;
            current.clear();
        }
    }
    if (!current.isEmpty())
        out << current;
    return out;
}

bool containsPhrase(const QStringList& tokens, const QStringList& phrase)
{
    if (phrase.isEmpty() || phrase.size() > tokens.size())
        return false;
    for (qsizetype start = 0; start + phrase.size() <= tokens.size(); ++start) {
        bool all = true;
        for (qsizetype k = 0; k < phrase.size() && all; ++k)
            all = tokens[start + k] == phrase[k];
        if (all)
            return true;
    }
    return false;
}

bool isCorrected(const QString& result, WritingPlace place)
{
    const QStringList t = tokens(result);
    if (t.size() < 2)
        return false;
    switch (place) {
    case WritingPlace::chat:
        return contains(t, "10 30") && !contains(t, "actually");
    case WritingPlace::email:
        return contains(t, "thursday") && (contains(t, "3") || contains(t, "three"))
            && !contains(t, "2") && !contains(t, "two");
    case WritingPlace::notes:
        return contains(t, "dark chocolate") && !contains(t, "white");
    case WritingPlace::ai:
        return (contains(t, "five") || contains(t, "5")) && !contains(t, "three")
            && !contains(t, "3");
    case WritingPlace::anywhere:
        return contains(t, "2pm") || contains(t, "2 pm");
    }
    return false;
}

} // namespace WritingPlaces
} // namespace lumavert
