#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumavert::GoThere {

// Which row of a chat list is the person the user named.
struct Pick
{
    enum class Kind { one, ambiguous, none };

    Kind kind = Kind::none;
    int index = -1; // one
    QStringList labels; // ambiguous

    static Pick one(int index) { return { Kind::one, index, {} }; }
    static Pick ambiguous(QStringList labels) { return { Kind::ambiguous, -1, std::move(labels) }; }
    static Pick none() { return {}; }

    bool operator==(const Pick&) const = default;
};

constexpr int maxChatText = 2000;

QString stripDirectionMarks(const QString& text);
QString key(const QString& text);
QString spacedKey(const QString& text);
QStringList words(const QString& text);
QString dropMaybePrefix(const QString& name);
QString baseName(const QString& label);
QString displayName(const QString& label);
QString chatName(const QString& label);
std::optional<QString> rowKind(const QString& label);

Pick pick(const QStringList& labels, const QString& spoken);
QList<int> sameNameRows(const QStringList& labels, const QString& spoken);
std::optional<QString> titleMatch(const QString& title, const QString& name);
bool titleMatches(const QString& title, const QString& name);
QStringList appBundleIDs(const QString& spokenApp);

std::optional<QString> cleanChatText(const QString& text);
std::optional<QString> oneLine(const QString& text);
QString messagePrompt(const QString& said, const QString& draft, const QString& person,
    const QString& app, const std::optional<QString>& chat, const std::optional<QString>& sender);
std::optional<QString> stripTags(const QString& reply);
bool isRisky(const QString& text);

} // namespace lumavert::GoThere
