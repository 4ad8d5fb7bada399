#pragma once

#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <optional>

// What the whole-application tests of the Ask panel share: the model's web answer, the panel's
// window and its elements as a screen reader finds them.
namespace lumavert::test {

inline QByteArray webAnswer()
{
    const QJsonObject chunk { { "web",
        QJsonObject { { "uri", "https://www.sncf-connect.com" }, { "title", "SNCF Connect" } } } };
    const QJsonObject grounding { { "groundingChunks", QJsonArray { chunk } },
        { "webSearchQueries", QJsonArray { "last train Paris Lyon" } } };
    const QJsonObject candidate { { "finishReason", "STOP" }, { "groundingMetadata", grounding },
        { "content",
            QJsonObject { { "parts",
                QJsonArray { QJsonObject { { "text",
                    "The last **TGV** leaves Paris Gare de Lyon at 21:59 and arrives at "
                    "23:56." } } } } } } };
    return QJsonDocument(QJsonObject { { "candidates", QJsonArray { candidate } } })
        .toJson(QJsonDocument::Compact);
}

inline QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The mapped window titled `title`: its id, or nothing.
inline std::optional<QString> mappedWindow(const QString& title)
{
    const QString tree = run(QStringLiteral("xwininfo"), { "-root", "-tree" });
    const QRegularExpression line(
        QStringLiteral("(0x[0-9a-f]+) \"") + QRegularExpression::escape(title) + u'"');
    const auto match = line.match(tree);
    if (!match.hasMatch())
        return std::nullopt;
    const QString info = run(QStringLiteral("xwininfo"), { "-id", match.captured(1) });
    if (!info.contains(QStringLiteral("IsViewable")))
        return std::nullopt;
    return match.captured(1);
}

// The agent's decision on a typed follow-up: text to write at the user's cursor.
inline QByteArray writtenAnswer()
{
    const QJsonObject candidate { { "finishReason", "STOP" },
        { "content",
            QJsonObject { { "parts",
                QJsonArray { QJsonObject {
                    { "text", "<write>Last TGV at 21:59, in Lyon at 23:56.</write>" } } } } } } };
    return QJsonDocument(QJsonObject { { "candidates", QJsonArray { candidate } } })
        .toJson(QJsonDocument::Compact);
}

// The panel's element of this name, as a screen reader finds it.
inline std::optional<AccessibleNode> element(AppAccessibleTree& tree, const QString& name)
{
    std::optional<AccessibleNode> found;
    spinUntil(
        [&] {
            for (const AccessibleNode& node : tree.walk(QStringLiteral("Ask Lumavert"))) {
                if (node.name == name) {
                    found = node;
                    return true;
                }
            }
            return false;
        },
        10000);
    return found;
}

} // namespace lumavert::test
