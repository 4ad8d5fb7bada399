#include "app/transcribe/TranscriptExportFiles.h"

#include "app/meetings/MeetingPageTexts.h"
#include "app/meetings/NotesShare.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "core/meetings/MeetingStore.h"

#include <QFuture>
#include <QPointer>
#include <qcoro/qcorofuture.h>

namespace lumavert {
namespace {

// Room for the extension and a dialog's own suffix within a file name's 255 bytes.
constexpr qsizetype nameBytes = 240;

} // namespace

TranscriptExportFiles::TranscriptExportFiles(
    std::shared_ptr<FileDialogs> dialogs, std::shared_ptr<MeetingStore> store, QObject* parent)
    : QObject(parent)
    , m_dialogs(std::move(dialogs))
    , m_store(std::move(store))
{
}

QString TranscriptExportFiles::suggestedName(const Meeting& meeting, TranscriptFiles::Format format)
{
    return MeetingPageTexts::cutToBytes(meeting.exportFileName(), nameBytes) + QLatin1Char('.')
        + TranscriptFiles::fileExtension(format);
}

std::vector<FileDialogs::Filter> TranscriptExportFiles::filters(TranscriptFiles::Format format)
{
    using TranscriptFiles::Format;
    FileDialogs::Filter filter;
    switch (format) {
    case Format::text:
        filter = { QStringLiteral("Plain Text"), {}, { QStringLiteral("text/plain") } };
        break;
    case Format::subtitles:
        filter = { QStringLiteral("SubRip Subtitles"), {},
            { QStringLiteral("application/x-subrip") } };
        break;
    case Format::word:
        filter = { QStringLiteral("Word Document"), {},
            { QStringLiteral(
                "application/vnd.openxmlformats-officedocument.wordprocessingml.document") } };
        break;
    }
    filter.patterns = { QStringLiteral("*.") + TranscriptFiles::fileExtension(format) };
    return { filter };
}

QCoro::Task<bool> TranscriptExportFiles::exportItem(Meeting meeting, TranscriptFiles::Format format)
{
    const std::shared_ptr<FileDialogs> dialogs = m_dialogs;
    if (!dialogs)
        co_return false;
    std::optional<QByteArray> bytes;
    if (format == TranscriptFiles::Format::word) {
        // Packing waits on a tool: the window stays responsive meanwhile.
        const QString zip = m_zip;
        // Made in a statement of its own: a lambda temporary inside a co_await expression is
        // destroyed twice by GCC 12.
        QFuture<std::optional<QByteArray>> making = runInPool(
            [meeting, format, zip] { return TranscriptFiles::data(meeting, format, zip); });
        bytes = co_await making;
    } else {
        bytes = TranscriptFiles::data(meeting, format);
    }
    if (!bytes) {
        qCWarning(Log::session(), "transcript export: the %s file could not be made",
            qUtf8Printable(TranscriptFiles::rawValue(format)));
        co_return false;
    }
    const auto path = co_await dialogs->saveFile(
        QStringLiteral("Save"), suggestedName(meeting, format), filters(format));
    if (!path)
        co_return false;
    const auto written = NotesShare::writeFile(*path, *bytes);
    if (!written) {
        qCWarning(
            Log::session(), "transcript export: not written: %s", qUtf8Printable(written.error()));
        co_return false;
    }
    co_return true;
}

void TranscriptExportFiles::exportById(const QString& id, const QString& format)
{
    const auto chosen = TranscriptFiles::formatFromRaw(format);
    const QUuid uuid = QUuid::fromString(id);
    if (!chosen || uuid.isNull())
        return;
    run(uuid, *chosen);
}

QCoro::Task<> TranscriptExportFiles::run(QUuid id, TranscriptFiles::Format format)
{
    if (!m_store)
        co_return;
    const auto meeting = m_store->load(id);
    if (!meeting)
        co_return;
    const QPointer<TranscriptExportFiles> self(this);
    auto exporting = exportItem(*meeting, format);
    const bool written = co_await exporting;
    if (self)
        emit self->exported(written);
}

} // namespace lumavert
