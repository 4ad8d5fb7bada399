#pragma once

#include "core/history/DictationReceipt.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace lumavert::PrivacyReceipt {

// What became of the session's recording.
struct AudioKept
{
    // `untilDeleted` is kept until the user deletes it (Qt claims the word "forever").
    enum class Case { forDays, untilDeleted, notKept, deleted };

    Case kind = Case::notKept;
    int days = 0; // only for forDays

    static AudioKept forDays(int days) { return { Case::forDays, days }; }
    static AudioKept untilDeleted() { return { Case::untilDeleted, 0 }; }
    static AudioKept notKept() { return { Case::notKept, 0 }; }
    static AudioKept deleted() { return { Case::deleted, 0 }; }

    bool operator==(const AudioKept& other) const
    {
        return kind == other.kind && (kind != Case::forDays || days == other.days);
    }
};

struct Lines
{
    // Lines beginning with two spaces are details of the line above them.
    QStringList sent;
    QStringList kept;

    bool operator==(const Lines&) const = default;
};

// The plain sentences of what a session sent where, and of what stayed on the computer.
// `locale` groups the digits of the character count and joins several purposes.
Lines lines(const std::optional<DictationReceipt>& receipt, const AudioKept& audio,
    const QLocale& locale = QLocale());

QString serviceName(const QString& host);
QString wordCount(int count);
QString purposeText(const QString& purpose, const QLocale& locale = QLocale());
QString purposePhrase(const QString& purpose);
QString hintsPhrase(const QStringList& hints, const std::optional<QStringList>& sources);
QString audioLine(const AudioKept& audio);
Lines offlineLines(const std::vector<SentItem>& items, const AudioKept& audio);

} // namespace lumavert::PrivacyReceipt
