#pragma once

#include "core/meetings/Meeting.h"
#include "core/meetings/TranscriptFiles.h"
#include "platform/FileDialogs.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace lumavert {

class MeetingStore;

// Saves a transcription item as plain text, subtitles or a Word document where the user
// chooses. Failures end silently for the user; the "session" log tells why.
class TranscriptExportFiles : public QObject
{
    Q_OBJECT

public:
    TranscriptExportFiles(std::shared_ptr<FileDialogs> dialogs,
        std::shared_ptr<MeetingStore> store = nullptr, QObject* parent = nullptr);

    // The save dialog's proposed name: the record's export name and the format's extension.
    static QString suggestedName(const Meeting& meeting, TranscriptFiles::Format format);
    // The one file type the dialog offers for a format.
    static std::vector<FileDialogs::Filter> filters(TranscriptFiles::Format format);

    // The item's file in `format`, made first (nothing is asked when it cannot be made), then
    // saved where the dialog says; true once written.
    QCoro::Task<bool> exportItem(Meeting meeting, TranscriptFiles::Format format);
    // By stored id and the format's raw value ("text", "subtitles", "word").
    Q_INVOKABLE void exportById(const QString& id, const QString& format);

    // The packer, replaceable by tests.
    void setZipProgram(const QString& zip) { m_zip = zip; }

signals:
    void exported(bool written);

private:
    QCoro::Task<> run(QUuid id, TranscriptFiles::Format format);

    std::shared_ptr<FileDialogs> m_dialogs;
    std::shared_ptr<MeetingStore> m_store;
    QString m_zip = TranscriptFiles::zipProgram;
};

} // namespace lumavert
