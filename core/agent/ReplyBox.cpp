#include "core/agent/ReplyBox.h"

#include "base/Text.h"

#include <algorithm>

namespace lumavert::ReplyBox {
namespace {

QStringList utf8List(std::initializer_list<const char*> words)
{
    QStringList list;
    for (const char* word : words)
        list << QString::fromUtf8(word);
    return list;
}

bool containsAny(const QString& text, const QStringList& words)
{
    return std::any_of(
        words.begin(), words.end(), [&](const QString& word) { return text.contains(word); });
}

} // namespace

bool isFieldRole(Accessibility::Role role)
{
    using Role = Accessibility::Role;
    return role == Role::textArea || role == Role::textField || role == Role::comboBox;
}

const QStringList& skipWords()
{
    static const QStringList words = utf8List(
        { "search", "find", "filter", "address", "url", "password", "username", "email address",
            "zoeken", "suche", "rechercher", "buscar", "cerca", "جستجو", "پسورد", "رمز" });
    return words;
}

const QStringList& replyWords()
{
    static const QStringList words = utf8List({ "message", "reply", "write", "type", "compose",
        "comment", "respond", "chat", "body", "bericht", "antwoord", "nachricht", "antworten",
        "réponse", "répondre", "mensaje", "responder", "messaggio", "rispondi", "پیام", "پاسخ",
        "بنویس", "رسالة", "сообщение", "ответ", "mesaj" });
    return words;
}

bool isCandidate(const std::optional<Field>& field)
{
    if (!field || !isFieldRole(field->role))
        return false;
    return !containsAny(Text::lowercased(field->label), skipWords());
}

std::pair<int, double> fieldScore(int index, const Field& field)
{
    double score = containsAny(Text::lowercased(field.label), replyWords()) ? 100 : 0;
    if (field.role == Accessibility::Role::textArea)
        score += 10;
    score += field.frame.top() / 40;
    score += std::min(30.0, field.frame.width() * field.frame.height() / 10000);
    return { index, score };
}

std::optional<int> bestField(const std::vector<Field>& fields)
{
    std::optional<std::pair<int, double>> best;
    for (int i = 0; i < int(fields.size()); ++i) {
        if (!isCandidate(fields[size_t(i)]))
            continue;
        const auto scored = fieldScore(i, fields[size_t(i)]);
        if (!best || scored.second > best->second)
            best = scored;
    }
    if (!best)
        return std::nullopt;
    return best->first;
}

} // namespace lumavert::ReplyBox
