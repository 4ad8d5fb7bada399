#include "core/agent/AgentSelection.h"

#include <QStringList>

namespace lumavert::AgentSelection {

namespace {

bool isBlank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

std::optional<bool> sharedRules(const std::optional<QString>& selection,
    std::optional<qint64> selectedLength, const std::optional<Accessibility::Role>& role,
    const std::optional<QString>& bundleID, const std::optional<QString>& description)
{
    if (!isBlank(selection))
        return false;
    if (!selectedLength && !role)
        return std::nullopt;
    if (role == Accessibility::Role::textArea && description
        && description->toLower().contains(QLatin1String("not accessible")))
        return true;
    if (selectedLength)
        return *selectedLength > 0;
    if (role && isTextRole(*role))
        return !isCodeEditor(bundleID);
    return false;
}

QString comparable(const QString& text)
{
    QString result = text;
    result.replace(QChar(0x00A0), QLatin1Char(' '));
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return result.trimmed();
}

} // namespace

bool isTextRole(Accessibility::Role role)
{
    using Role = Accessibility::Role;
    return role == Role::textArea || role == Role::textField || role == Role::scrollArea
        || role == Role::webArea;
}

bool shouldCopy(const std::optional<QString>& selection, std::optional<qint64> selectedLength,
    const std::optional<Accessibility::Role>& role, const std::optional<QString>& bundleID,
    const std::optional<QString>& description)
{
    return sharedRules(selection, selectedLength, role, bundleID, description).value_or(true);
}

bool shouldCopyForAgent(const std::optional<QString>& selection,
    std::optional<qint64> selectedLength, const std::optional<Accessibility::Role>& role,
    const std::optional<QString>& bundleID, const std::optional<QString>& description)
{
    return sharedRules(selection, selectedLength, role, bundleID, description).value_or(false);
}

bool isCodeEditor(const std::optional<QString>& bundleID)
{
    static const QStringList prefixes { QStringLiteral("com.microsoft.VSCode"),
        QStringLiteral("com.todesktop.230313mzl4w4u92"), QStringLiteral("com.jetbrains."),
        QStringLiteral("com.google.android.studio"), QStringLiteral("com.sublimetext."),
        QStringLiteral("dev.zed.Zed"), QStringLiteral("com.vscodium"),
        QStringLiteral("com.exafunction.windsurf"),
        // The same editors by their desktop-file ids here.
        QStringLiteral("code"), QStringLiteral("com.visualstudio.code"), QStringLiteral("codium"),
        QStringLiteral("jetbrains-"), QStringLiteral("sublime_text") };
    if (!bundleID)
        return true;
    for (const QString& prefix : prefixes)
        if (bundleID->startsWith(prefix))
            return true;
    return false;
}

bool isFromEmptySelection(const std::optional<QString>& editorData)
{
    if (!editorData)
        return false;
    QString squeezed = *editorData;
    squeezed.remove(QLatin1Char(' '));
    return squeezed.contains(QLatin1String("\"isFromEmptySelection\":true"));
}

std::optional<QString> firstNonBlank(
    const std::optional<QString>& first, const std::optional<QString>& second)
{
    return isBlank(first) ? second : first;
}

bool sameText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (!a || !b)
        return false;
    return comparable(*a) == comparable(*b);
}

} // namespace lumavert::AgentSelection
