#pragma once

#include "core/meetings/Meeting.h"
#include "core/meetings/MyNotes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumavert {

// The CSV export of the Granola notes application as meeting records and the person's notes.
// Pure text work; never fails.
namespace GranolaImport {

struct Item
{
    Meeting meeting;
    MyNotes notes;
    bool operator==(const Item&) const = default;
};

// Nothing when the text is not such an export (no rows, no title column, or none of the
// summary, notes and transcript columns); otherwise one item per usable row, in row order.
std::optional<std::vector<Item>> items(const QString& text, const QDateTime& now);

// Rows of cells, read per user-perceived character; blank lines are dropped, a byte order mark
// is dropped wherever it stands, and an unbalanced quote ends its field at the end of the text.
std::vector<QStringList> parseCSV(const QString& text);
// RFC 3339 with or without fractions, else "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm" or
// "yyyy-MM-dd" in local time.
std::optional<QDateTime> parseDate(const QString& text);
// Markdown heading, bullet and bold marks removed, runs of blank lines shortened, trimmed.
QString cleanText(const QString& text);
QString cleanLine(const QString& line);

} // namespace GranolaImport
} // namespace lumavert
