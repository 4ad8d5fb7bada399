#include "core/agent/TerminalCommand.h"

#include "base/Text.h"

#include <QStringList>

namespace lumavert::TerminalCommand {

namespace {

bool isLineBreak(char32_t c)
{
    return c == 0x0A || c == 0x0D || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028
        || c == 0x2029;
}

const QString fence = QStringLiteral("```");

} // namespace

const QSet<QString>& shells()
{
    static const QSet<QString> set { QStringLiteral("zsh"), QStringLiteral("fish") };
    return set;
}

const QSet<QString>& programs()
{
    static const QSet<QString> set { QStringLiteral("ssh"), QStringLiteral("mosh"),
        QStringLiteral("telnet"), QStringLiteral("python"), QStringLiteral("python3"),
        QStringLiteral("node"), QStringLiteral("irb"), QStringLiteral("mysql"),
        QStringLiteral("psql"), QStringLiteral("sqlite3"), QStringLiteral("bash"),
        QStringLiteral("sh"), QStringLiteral("lua"), QStringLiteral("ghci") };
    return set;
}

bool isTerminalField(
    const std::optional<Accessibility::Role>& role, const std::optional<QString>& label)
{
    if (!role)
        return false;
    // A terminal emulator's screen is one whatever it is called.
    if (*role == Accessibility::Role::terminal)
        return true;
    if (!label)
        return false;
    if (*role != Accessibility::Role::textArea && *role != Accessibility::Role::textField)
        return false;
    const QString lower = label->toLower();
    return lower == QLatin1String("terminal") || lower.startsWith(QLatin1String("terminal "));
}

bool isAtShellPrompt(const std::optional<QString>& title)
{
    if (!title)
        return false;
    QSet<QString> words;
    QString word;
    for (char32_t c : title->toLower().toUcs4()) {
        if (Text::isAlphanumeric(c)) {
            word += QString::fromUcs4(&c, 1);
        } else if (!word.isEmpty()) {
            words.insert(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.insert(word);
    if (!words.intersects(shells()))
        return false;
    return !words.intersects(programs());
}

QString normalize(const QString& text)
{
    QString result;
    result.reserve(text.size());
    char32_t previous = 0;
    for (char32_t c : text.toUcs4()) {
        if (isLineBreak(c)) {
            if (!(c == 0x0A && previous == 0x0D))
                result += QLatin1Char('\n');
        } else if (c == 0x09) {
            result += QLatin1Char(' ');
        } else {
            const auto category = QChar::category(c);
            if (category != QChar::Other_Control && category != QChar::Other_Format)
                result += QString::fromUcs4(&c, 1);
        }
        previous = c;
    }
    return result;
}

Plan plan(const QString& reply, bool atShellPrompt)
{
    QString command = normalize(reply).trimmed();
    if (command.startsWith(fence)) {
        QStringList lines = command.split(QLatin1Char('\n'));
        lines.removeFirst();
        if (!lines.isEmpty() && Text::trimSpacesAndTabs(lines.last()).startsWith(fence))
            lines.removeLast();
        command = lines.join(QLatin1Char('\n')).trimmed();
    } else if (command.size() > 1 && command.startsWith(QLatin1Char('`'))
        && command.endsWith(QLatin1Char('`'))) {
        const QString inner = command.mid(1, command.size() - 2);
        if (!inner.contains(QLatin1Char('`')))
            command = inner;
    }
    const QStringList lines = command.split(QLatin1Char('\n'));
    command = lines.join(QLatin1Char('\n'));
    if (lines.size() > 1)
        return atShellPrompt ? Plan::paste(command) : Plan::window(command);
    return Plan::type(command);
}

} // namespace lumavert::TerminalCommand
