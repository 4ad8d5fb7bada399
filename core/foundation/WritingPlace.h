#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace lumavert {

// Where the first-run guide lets the user try dictation, with a practice sentence that holds a
// spoken self-correction.
enum class WritingPlace { chat, email, notes, ai, anywhere };

inline constexpr std::array<WritingPlace, 5> kAllWritingPlaces { WritingPlace::chat,
    WritingPlace::email, WritingPlace::notes, WritingPlace::ai, WritingPlace::anywhere };

QString rawValue(WritingPlace place);
// Exact, case-sensitive.
std::optional<WritingPlace> writingPlaceFromRaw(const QString& raw);
QString title(WritingPlace place);
// A symbol-library name; the application maps it to its icon.
QString symbol(WritingPlace place);
QString example(WritingPlace place);

namespace WritingPlaces {

// Work chat applications: macOS bundle ids, then the Linux desktop-file ids of the same ones.
const QStringList& workChatApps();
// `chat` when any installed application is a work chat, otherwise `anywhere`.
WritingPlace suggested(const QSet<QString>& installedBundleIDs);
// Whether the dictated practice sentence applied its correction.
bool isCorrected(const QString& result, WritingPlace place);
QStringList tokens(const QString& text);
bool containsPhrase(const QStringList& tokens, const QStringList& phrase);

} // namespace WritingPlaces
} // namespace lumavert
