#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lumavert::Intent {

// The model's answer to a spoken command over an existing text.
struct Verdict
{
    enum class Kind { edit, insert };

    Kind kind = Kind::insert;
    QString text; // edit: the replacement

    static Verdict edit(QString text) { return { Kind::edit, std::move(text) }; }
    static Verdict insert() { return {}; }

    bool operator==(const Verdict&) const = default;
};

// Longest existing text (characters) over which spoken words may be a command.
constexpr int maxExisting = 4000;
// Utterances up to this many words may always be a command; longer ones must start like one.
constexpr int maxCommandWords = 20;

// The reply trimmed, without a leading assistant preamble line ("Sure, here it is:") unless the
// source itself starts that way, and without one pair of enclosing double quotes.
QString cleanReply(const QString& reply, const QString& source);
Verdict parseVerdict(const QString& reply);
bool isEditCommand(const QString& spoken, const std::optional<QString>& existing);
bool startsLikeEditCommand(const QString& spoken);
bool isLongDictation(const QString& spoken);
// Runs of letters (with their combining marks) and decimal digits; case kept.
QStringList words(const QString& text);
bool mostlySameWords(const QString& first, const QString& second);

} // namespace lumavert::Intent
