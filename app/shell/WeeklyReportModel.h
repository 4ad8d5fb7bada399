#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTextDocument;

namespace lumavert {

// The weekly report window's page: the report's HTML, drawn by a text document (no web engine,
// no remote or local resources), saved as PDF or HTML, or written to a private folder to share.
class WeeklyReportModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString html READ html NOTIFY pageChanged)
    // What the window draws and prints: the printable page when there is one, else the page.
    Q_PROPERTY(QString page READ page NOTIFY pageChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    struct Actions
    {
        // Asks where to save a file of that name; none when the user cancels.
        std::function<std::optional<QString>(const QString& fileName)> chooseSavePath;
    };

    explicit WeeklyReportModel(QObject* parent = nullptr);
    ~WeeklyReportModel() override;

    // "Lumavert week of 2026-12-14.pdf" from the key "report-2026-12-14".
    static QString fileName(const QString& reportKey, const QString& extension);
    // The first word of the full name; empty for an empty name.
    static QString firstName(const QString& fullName);
    // The folder shared files go to: the user's runtime folder (else cache) plus "Lumavert Report",
    // made 0700 and refused when another user owns it or others may enter it.
    static std::optional<QString> privateFolder();
    // A document that renders the page and never loads a resource.
    static std::unique_ptr<QTextDocument> makeDocument(const QString& html);

    // `printable` lays the same escaped pieces out for a text document; the saved HTML is `html`.
    void show(const QString& reportKey, const QString& html, const QString& printable = {});
    void setActions(Actions actions) { m_actions = std::move(actions); }

    QString reportKey() const { return m_key; }
    QString html() const { return m_html; }
    QString page() const { return m_printable.isEmpty() ? m_html : m_printable; }
    QString error() const { return m_error; }

    // Write straight to a path; false after logging and showing the failure.
    bool writePdf(const QString& path);
    bool writeHtml(const QString& path);
    // The shared file's path, or none after logging and showing the failure.
    std::optional<QString> writeShareFile();

    Q_INVOKABLE void savePdf();
    Q_INVOKABLE void saveHtml();
    Q_INVOKABLE void share();
    Q_INVOKABLE void dismissError();

signals:
    void pageChanged();
    void errorChanged();
    // A file written to share, for the desktop to hand on (its folder in the file manager).
    void shareRequested(const QString& path);

private:
    void fail(const QString& message, const QString& reason);
    void setError(const QString& error);

    QString m_key;
    QString m_html;
    QString m_printable;
    QString m_error;
    Actions m_actions;
};

} // namespace lumavert
