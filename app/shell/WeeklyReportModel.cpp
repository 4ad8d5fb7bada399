#include "app/shell/WeeklyReportModel.h"
#include "base/SaveFile.h"

#include "base/Log.h"

#include <QDir>
#include <QImage>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextDocument>

#include <sys/stat.h>
#include <unistd.h>

namespace lumavert {

namespace {

// Our own page only: images, style sheets and links to files are never fetched.
class ClosedDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    // An image left out is drawn as nothing rather than as a broken picture.
    QVariant loadResource(int type, const QUrl&) override
    {
        if (type != QTextDocument::ImageResource)
            return {};
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
};

bool ownedAndPrivate(const QString& path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

} // namespace

WeeklyReportModel::WeeklyReportModel(QObject* parent)
    : QObject(parent)
{
}

WeeklyReportModel::~WeeklyReportModel() = default;

QString WeeklyReportModel::fileName(const QString& reportKey, const QString& extension)
{
    QString day = reportKey;
    day.remove(QStringLiteral("report-"));
    return QStringLiteral("Lumavert week of ") + day + QLatin1Char('.') + extension;
}

QString WeeklyReportModel::firstName(const QString& fullName)
{
    const QStringList words = fullName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.front();
}

std::optional<QString> WeeklyReportModel::privateFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        return std::nullopt;
    const QString folder = QDir(base).filePath(QStringLiteral("Lumavert Report"));
    if (!QDir().mkpath(folder))
        return std::nullopt;
    // A link, or a folder made by someone else, is not ours to write into; one left open to
    // others is closed first.
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::geteuid())
        return std::nullopt;
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    if (!ownedAndPrivate(folder))
        return std::nullopt;
    return folder;
}

std::unique_ptr<QTextDocument> WeeklyReportModel::makeDocument(const QString& html)
{
    auto document = std::make_unique<ClosedDocument>();
    // A text document ignores the body's margin; give the page room of its own.
    document->setDocumentMargin(32);
    document->setHtml(html);
    return document;
}

void WeeklyReportModel::show(
    const QString& reportKey, const QString& html, const QString& printable)
{
    m_key = reportKey;
    m_html = html;
    m_printable = printable;
    setError({});
    emit pageChanged();
}

bool WeeklyReportModel::writePdf(const QString& path)
{
    QSaveFile file(path);
    if (!openToSave(file)) {
        fail(QStringLiteral("Couldn't save the report as PDF."), file.errorString());
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setTitle(QStringLiteral("Your week with Lumavert"));
        writer.setCreator(QStringLiteral("Lumavert"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(144);
        makeDocument(page())->print(&writer);
    }
    if (!file.commit()) {
        fail(QStringLiteral("Couldn't save the report as PDF."), file.errorString());
        return false;
    }
    return true;
}

bool WeeklyReportModel::writeHtml(const QString& path)
{
    QSaveFile file(path);
    if (!openToSave(file) || file.write(m_html.toUtf8()) < 0 || !file.commit()) {
        fail(QStringLiteral("Couldn't save the report."), file.errorString());
        return false;
    }
    return true;
}

std::optional<QString> WeeklyReportModel::writeShareFile()
{
    const auto folder = privateFolder();
    if (!folder) {
        fail(QStringLiteral("Couldn't prepare the report to share."),
            QStringLiteral("no private folder"));
        return std::nullopt;
    }
    const QString path = QDir(*folder).filePath(fileName(m_key, QStringLiteral("html")));
    if (!writeHtml(path))
        return std::nullopt;
    return path;
}

void WeeklyReportModel::savePdf()
{
    if (!m_actions.chooseSavePath)
        return;
    if (const auto path = m_actions.chooseSavePath(fileName(m_key, QStringLiteral("pdf"))))
        writePdf(*path);
}

void WeeklyReportModel::saveHtml()
{
    if (!m_actions.chooseSavePath)
        return;
    if (const auto path = m_actions.chooseSavePath(fileName(m_key, QStringLiteral("html"))))
        writeHtml(*path);
}

void WeeklyReportModel::share()
{
    if (const auto path = writeShareFile())
        emit shareRequested(*path);
}

void WeeklyReportModel::dismissError()
{
    setError({});
}

void WeeklyReportModel::fail(const QString& message, const QString& reason)
{
    qCWarning(Log::ui()).noquote() << "Weekly report: save failed:" << reason;
    setError(message);
}

void WeeklyReportModel::setError(const QString& error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

} // namespace lumavert
