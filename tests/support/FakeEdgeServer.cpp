#include "tests/support/FakeEdgeServer.h"

#include <QRegularExpression>

namespace lumavert::test {
namespace {

bool isAuthorizedPath(const QByteArray& path)
{
    return path != FakeEdgeServer::signInPath && path != FakeEdgeServer::logoutPath
        && path != FakeEdgeServer::refreshPath;
}

} // namespace

FakeHttpServer::Answer FakeEdgeServer::ok(const QJsonObject& data)
{
    return Answer::json(
        200, QJsonObject { { QStringLiteral("success"), true }, { QStringLiteral("data"), data } });
}

FakeHttpServer::Answer FakeEdgeServer::refusal(
    int status, const std::optional<QString>& code, const std::optional<QString>& message)
{
    QJsonObject error;
    if (code)
        error.insert(QStringLiteral("code"), *code);
    if (message)
        error.insert(QStringLiteral("message"), *message);
    return Answer::json(status,
        QJsonObject { { QStringLiteral("success"), false }, { QStringLiteral("error"), error } });
}

QJsonObject FakeEdgeServer::tokens(
    const QString& access, const QString& refresh, const std::optional<QString>& userID)
{
    QJsonObject data { { QStringLiteral("access_token"), access },
        { QStringLiteral("refresh_token"), refresh } };
    if (userID)
        data.insert(QStringLiteral("user_hashed_id"), *userID);
    return data;
}

void FakeEdgeServer::acceptOnly(const std::optional<QString>& access)
{
    m_accepted = access;
    setRule([this](const Request& request) -> std::optional<Answer> {
        if (!m_accepted || !isAuthorizedPath(request.path) || bearer(request) == *m_accepted)
            return std::nullopt;
        return refusal(401, QStringLiteral("token_expired"));
    });
}

QString FakeEdgeServer::bearer(const Request& request)
{
    const QByteArray header = request.header("Authorization");
    if (!header.startsWith("Bearer "))
        return {};
    return QString::fromUtf8(header.mid(7));
}

QList<FakeEdgeServer::Part> FakeEdgeServer::parts(const Request& request)
{
    const QByteArray type = request.header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0)
        return {};
    const QByteArray delimiter = "--" + type.mid(at + 9);
    QList<Part> found;
    qsizetype position = request.body.indexOf(delimiter);
    while (position >= 0) {
        const qsizetype start = position + delimiter.size();
        if (request.body.mid(start, 2) == "--")
            break;
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            break;
        const QByteArray chunk = request.body.mid(start + 2, next - start - 2);
        const qsizetype headEnd = chunk.indexOf("\r\n\r\n");
        Part part;
        const QByteArray head = chunk.left(headEnd);
        part.bytes = chunk.mid(headEnd + 4);
        static const QRegularExpression name(QStringLiteral("name=\"([^\"]*)\""));
        static const QRegularExpression file(QStringLiteral("filename=\"([^\"]*)\""));
        static const QRegularExpression contentType(QStringLiteral("Content-Type: ([^\r\n]*)"));
        const QString text = QString::fromUtf8(head);
        part.name = name.match(text).captured(1).toUtf8();
        part.fileName = file.match(text).captured(1).toUtf8();
        part.contentType = contentType.match(text).captured(1).toUtf8();
        found.append(part);
        position = next + 2;
    }
    return found;
}

} // namespace lumavert::test
