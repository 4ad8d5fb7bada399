#include "app/shell/UrlCommand.h"

#include <QStringList>
#include <QUrl>

namespace lumavert {
namespace {

QString decoded(QStringView part)
{
    return QUrl::fromPercentEncoding(part.toUtf8());
}

// Path components as the platform's file URLs count them: a leading "/" is a component of its
// own, empty components are dropped.
QStringList pathComponents(QStringView path)
{
    QStringList components;
    if (path.startsWith(u'/'))
        components << QStringLiteral("/");
    for (QStringView piece : path.split(u'/', Qt::SkipEmptyParts))
        components << decoded(piece);
    return components;
}

QString hostOf(QStringView authority)
{
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.mid(at + 1);
    if (!authority.startsWith(u'[')) {
        if (const qsizetype colon = authority.lastIndexOf(u':'); colon >= 0)
            authority = authority.left(colon);
    }
    return decoded(authority);
}

} // namespace

std::optional<UrlCommand> UrlCommand::parse(const QString& raw)
{
    const QUrl url(raw, QUrl::StrictMode);
    if (raw.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return std::nullopt;

    QStringView rest = QStringView(raw).mid(raw.indexOf(u':') + 1);
    if (const qsizetype end = rest.indexOf(u'#'); end >= 0)
        rest = rest.left(end);
    if (const qsizetype end = rest.indexOf(u'?'); end >= 0)
        rest = rest.left(end);

    QString host;
    QStringView path = rest;
    if (rest.startsWith(u"//")) {
        const QStringView afterSlashes = rest.mid(2);
        const qsizetype slash = afterSlashes.indexOf(u'/');
        host = hostOf(slash < 0 ? afterSlashes : afterSlashes.left(slash));
        path = slash < 0 ? QStringView() : afterSlashes.mid(slash);
    }

    UrlCommand result;
    result.absoluteString = url.toString(QUrl::FullyEncoded);
    if (!host.isEmpty()) {
        result.command = host;
    } else {
        QStringView trimmed = path;
        while (trimmed.startsWith(u'/'))
            trimmed = trimmed.mid(1);
        while (trimmed.endsWith(u'/'))
            trimmed.chop(1);
        result.command = decoded(trimmed);
    }
    const QStringList components = pathComponents(path);
    if (components.size() >= 2)
        result.argument = components.at(1);
    return result;
}

} // namespace lumavert
