#pragma once

// What must hold for any text read as a decoder's probe output or as a notes-app CSV export:
// shared by the fuzz target and the seeded fuzz tests.

#include "core/meetings/FFmpeg.h"
#include "core/meetings/GranolaImport.h"

#include <QString>
#include <QStringList>

#include <cmath>

namespace lumavert::fuzz {

inline QStringList probeViolations(const QString& text)
{
    QStringList violations;
    auto check = [&](bool holds, const char* what) {
        if (!holds)
            violations.append(QString::fromLatin1(what));
    };
    const FFmpeg::Info info = FFmpeg::parseProbe(text);
    check(!info.duration || (std::isfinite(*info.duration) && *info.duration >= 0),
        "a duration is finite and not negative");
    for (const auto& stream : info.audio)
        check(!stream.language
                || (!stream.language->isEmpty() && *stream.language != QLatin1String("und")),
            "a language is named");
    check(FFmpeg::parseProbe(QStringLiteral("Output #0\n") + text) == FFmpeg::Info {},
        "nothing after the output line is read");
    return violations;
}

inline QStringList csvViolations(const QString& text)
{
    QStringList violations;
    auto check = [&](bool holds, const char* what) {
        if (!holds)
            violations.append(QString::fromLatin1(what));
    };
    const std::vector<QStringList> rows = GranolaImport::parseCSV(text);
    for (const QStringList& row : rows) {
        check(row != QStringList { QString() }, "a blank line is dropped");
        for (const QString& cell : row)
            check(!cell.contains(QChar(0xFEFF)), "a byte order mark is dropped");
    }
    check(GranolaImport::parseCSV(QChar(0xFEFF) + text) == rows, "a leading mark changes nothing");
    QString lf = text;
    lf.remove(u'\r');
    QString crlf = lf;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    check(GranolaImport::parseCSV(crlf) == GranolaImport::parseCSV(lf),
        "CR LF line ends read as line feeds");
    // Never fails, whatever the header.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    if (const auto items
        = GranolaImport::items(QStringLiteral("document_title,notes\n") + text, now))
        for (const auto& item : *items)
            check(!item.meeting.title.isEmpty()
                    && item.meeting.sourceName == QStringLiteral("Granola"),
                "an item has a title and its source");
    (void)GranolaImport::items(text, now);
    return violations;
}

} // namespace lumavert::fuzz
