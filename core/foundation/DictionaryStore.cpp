#include "core/foundation/DictionaryStore.h"

#include "core/foundation/DefaultsQuarantine.h"

#include "base/Log.h"
#include "base/Text.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace lumavert {
namespace {

QDateTime now()
{
    return Clock::system().now();
}

QString lower(const QString& text)
{
    return Text::lowercased(text);
}

bool sameIgnoringCase(const QString& a, const QString& b)
{
    return lower(a) == lower(b);
}

std::optional<QList<DictionaryEntry>> decode(const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<DictionaryEntry> entries;
    for (const QJsonValue& value : document.array()) {
        if (!value.isObject())
            return std::nullopt;
        auto entry = DictionaryEntry::fromJson(value.toObject());
        if (!entry)
            return std::nullopt;
        entries << *entry;
    }
    return entries;
}

QByteArray encode(const QList<DictionaryEntry>& entries)
{
    QJsonArray array;
    for (const DictionaryEntry& entry : entries)
        array.append(entry.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// One unreadable value would otherwise be lost to the next write: keep its raw form aside first.
void keepAsideIfUndecodable(UserDefaults& defaults)
{
    const auto stored = defaults.storedValues().value(DictionaryStore::key);
    if (!stored.isValid() || decode(stored))
        return;
    const QString aside = DefaultsQuarantine::keepAside(defaults, DictionaryStore::key, stored);
    if (!aside.isEmpty())
        qCWarning(Log::history()).noquote()
            << "Stored dictionary could not be decoded; kept its raw value under" << aside;
}

bool isWordCharacter(char32_t c)
{
    return QChar::isLetter(c) || QChar::isNumber(c) || c == U'_' || c == 0x200C;
}

bool isMark(char32_t c)
{
    const auto category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

char32_t codePointAt(const QString& text, qsizetype index)
{
    const QChar c = text[index];
    if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[index + 1]);
    return c.unicode();
}

// The code point ending just before `index`, and where it starts.
std::pair<char32_t, qsizetype> codePointBefore(const QString& text, qsizetype index)
{
    const QChar c = text[index - 1];
    if (c.isLowSurrogate() && index >= 2 && text[index - 2].isHighSurrogate())
        return { QChar::surrogateToUcs4(text[index - 2], c), index - 2 };
    return { c.unicode(), index - 1 };
}

// The character before a match is judged by its base, not by a combining mark on it.
bool wordCharacterBefore(const QString& text, qsizetype index)
{
    while (index > 0) {
        const auto [c, start] = codePointBefore(text, index);
        if (!isMark(c))
            return isWordCharacter(c);
        index = start;
    }
    return false;
}

bool wordCharacterAfter(const QString& text, qsizetype index)
{
    if (index >= text.size())
        return false;
    const char32_t c = codePointAt(text, index);
    // A mark here means the match ended inside a character.
    return isWordCharacter(c) || isMark(c);
}

QDateTime lastActivity(const DictionaryEntry& entry)
{
    const QDateTime used = entry.lastUsedAt.value_or(entry.createdAt);
    return std::max(entry.createdAt, used);
}

int recencyBucket(const DictionaryEntry& entry, const QDateTime& now)
{
    const double days = double(lastActivity(entry).msecsTo(now)) / 1000.0 / 86400.0;
    if (days < 1)
        return 0;
    if (days < 7)
        return 1;
    if (days < 30)
        return 2;
    return 3;
}

QString importKey(const QString& term, const std::optional<QString>& misspelling)
{
    return lower(term) + QChar(0x1F) + lower(misspelling.value_or(QString()));
}

// Records of a CSV text; quotes stay in the record for the field step.
QStringList csvRecords(const QString& text)
{
    QStringList records;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            current.append(c);
        } else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r'))) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            if (!current.isEmpty())
                records << current;
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        records << current;
    return records;
}

QStringList csvFields(const QString& record)
{
    QStringList fields;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < record.size(); ++i) {
        const QChar c = record[i];
        if (c == QLatin1Char('"')) {
            if (quoted && i + 1 < record.size() && record[i + 1] == QLatin1Char('"')) {
                current.append(c);
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == QLatin1Char(',') && !quoted) {
            fields << Text::trimSpacesAndTabs(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    fields << Text::trimSpacesAndTabs(current);
    return fields;
}

QString csvQuoted(const QString& field)
{
    QString escaped = field;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

QList<DictionaryEntry> DictionaryStore::entries()
{
    const auto stored = UserDefaults::standard()->object(key);
    if (!stored)
        return {};
    return decode(*stored).value_or(QList<DictionaryEntry> {});
}

void DictionaryStore::save(const QList<DictionaryEntry>& entries)
{
    auto defaults = UserDefaults::standard();
    keepAsideIfUndecodable(*defaults);
    defaults->set(key, encode(entries));
}

bool DictionaryStore::add(const QString& term, const std::optional<QString>& misspelling)
{
    const QString trimmed = term.trimmed();
    const int length = Text::graphemeCount(trimmed);
    if (length < 1 || length > maxTermLength)
        return false;
    QList<DictionaryEntry> all = entries();
    for (const DictionaryEntry& entry : all)
        if (sameIgnoringCase(entry.term, trimmed))
            return false;
    std::optional<QString> spelling;
    if (misspelling)
        spelling = misspelling->trimmed();
    all << DictionaryEntry::make(trimmed, spelling, now());
    save(all);
    return true;
}

std::optional<QUuid> DictionaryStore::learn(
    const QString& term, const std::optional<QString>& misspelling)
{
    const QString trimmed = term.trimmed();
    const int length = Text::graphemeCount(trimmed);
    if (length < 2 || length > maxTermLength)
        return std::nullopt;
    QList<DictionaryEntry> all = entries();
    for (DictionaryEntry& entry : all) {
        if (!sameIgnoringCase(entry.term, trimmed))
            continue;
        if (misspelling && entry.isLearned() && !entry.misspelling) {
            entry.misspelling = *misspelling;
            save(all);
            return entry.id;
        }
        return std::nullopt;
    }
    const QDateTime at = now();
    DictionaryEntry entry = DictionaryEntry::make(trimmed, misspelling, at);
    entry.learnedAt = entry.createdAt;
    all << entry;
    save(all);
    return entry.id;
}

void DictionaryStore::remove(const QUuid& id)
{
    remove(QSet<QUuid> { id });
}

void DictionaryStore::remove(const QSet<QUuid>& ids)
{
    QList<DictionaryEntry> all = entries();
    all.removeIf([&](const DictionaryEntry& entry) { return ids.contains(entry.id); });
    save(all);
}

void DictionaryStore::restore(const QList<DictionaryEntry>& deleted)
{
    const QList<DictionaryEntry> before = entries();
    QList<DictionaryEntry> all = before;
    for (const DictionaryEntry& entry : deleted) {
        const bool present = std::any_of(before.begin(), before.end(), [&](const auto& existing) {
            return existing.id == entry.id || sameIgnoringCase(existing.term, entry.term);
        });
        if (!present)
            all << entry;
    }
    save(all);
}

std::optional<DictionaryStore::RenameProblem> DictionaryStore::rename(
    const QSet<QUuid>& ids, const QString& newTerm)
{
    const QString trimmed = newTerm.trimmed();
    if (trimmed.isEmpty())
        return RenameProblem { RenameProblem::Kind::empty, {} };
    if (Text::graphemeCount(trimmed) > maxTermLength)
        return RenameProblem { RenameProblem::Kind::tooLong, {} };
    QList<DictionaryEntry> all = entries();
    for (const DictionaryEntry& entry : all)
        if (!ids.contains(entry.id) && sameIgnoringCase(entry.term, trimmed))
            return RenameProblem { RenameProblem::Kind::duplicate, entry.term };
    for (DictionaryEntry& entry : all)
        if (ids.contains(entry.id))
            entry.term = trimmed;
    save(all);
    return std::nullopt;
}

std::optional<DictionaryStore::ReplacementProblem> DictionaryStore::validateReplacement(
    const std::optional<QUuid>& id, const QString& misspelling, const QString& term,
    const QList<DictionaryEntry>& entries)
{
    const QString wrong = misspelling.trimmed();
    const QString right = term.trimmed();
    if (wrong.isEmpty() || right.isEmpty())
        return ReplacementProblem { ReplacementProblem::Kind::empty, {} };
    if (Text::graphemeCount(wrong) > maxTermLength || Text::graphemeCount(right) > maxTermLength)
        return ReplacementProblem { ReplacementProblem::Kind::tooLong, {} };
    for (const DictionaryEntry& entry : entries) {
        if (id && entry.id == *id)
            continue;
        if (!sameIgnoringCase(entry.misspelling.value_or(QString()), wrong))
            continue;
        if (sameIgnoringCase(entry.term, right))
            return ReplacementProblem { ReplacementProblem::Kind::duplicate, {} };
        return ReplacementProblem { ReplacementProblem::Kind::conflict, entry.term };
    }
    return std::nullopt;
}

std::optional<DictionaryStore::ReplacementProblem> DictionaryStore::saveReplacement(
    const std::optional<QUuid>& id, const QString& misspelling, const QString& term)
{
    QList<DictionaryEntry> all = entries();
    if (auto problem = validateReplacement(id, misspelling, term, all))
        return problem;
    const QString wrong = misspelling.trimmed();
    const QString right = term.trimmed();
    const auto byId = id ? std::find_if(all.begin(), all.end(),
                          [&](const DictionaryEntry& e) { return e.id == *id; })
                         : all.end();
    if (byId != all.end()) {
        byId->misspelling = wrong;
        byId->term = right;
    } else {
        const auto bare = std::find_if(all.begin(), all.end(), [&](const DictionaryEntry& e) {
            return sameIgnoringCase(e.term, right) && !e.hasMisspelling();
        });
        if (bare != all.end())
            bare->misspelling = wrong;
        else
            all << DictionaryEntry::make(right, wrong, now());
    }
    save(all);
    return std::nullopt;
}

void DictionaryStore::recordUse(const QString& text, const QDateTime& date)
{
    QList<DictionaryEntry> all = entries();
    bool changed = false;
    for (DictionaryEntry& entry : all) {
        if (!occurs(entry.term, text))
            continue;
        entry.lastUsedAt = date.toUTC();
        entry.useCount = entry.useCount.value_or(0) + 1;
        changed = true;
    }
    if (changed)
        save(all);
}

void DictionaryStore::noteCorrections(const QList<Pair>& pairs, const QDateTime& date)
{
    QList<DictionaryEntry> all = entries();
    bool changed = false;
    for (const auto& [heard, corrected] : pairs) {
        for (DictionaryEntry& entry : all) {
            const bool inHeard = occurs(entry.term, heard);
            const bool inCorrected = occurs(entry.term, corrected);
            if (inCorrected && !inHeard) {
                entry.lastUsedAt = date.toUTC();
                entry.useCount = entry.useCount.value_or(0) + 1;
                changed = true;
            } else if (inHeard && !inCorrected) {
                entry.lastUsedAt.reset();
                entry.useCount = 0;
                changed = true;
            }
        }
    }
    if (changed)
        save(all);
}

bool DictionaryStore::occurs(const QString& term, const QString& text)
{
    if (term.isEmpty())
        return false;
    const bool ignoreCase = lower(term) == term;
    const IcuRegex literal(
        IcuRegex::escape(term), ignoreCase ? IcuRegex::CaseInsensitive : IcuRegex::NoOptions);
    int from = 0;
    while (from <= text.size()) {
        const auto match = literal.firstMatch(text, from);
        if (!match || match->end() <= match->start())
            return false;
        if (!wordCharacterBefore(text, match->start()) && !wordCharacterAfter(text, match->end()))
            return true;
        from = match->end();
    }
    return false;
}

bool DictionaryStore::isMoreRelevant(
    const DictionaryEntry& a, const DictionaryEntry& b, const QDateTime& now)
{
    if (a.isLearned() != b.isLearned())
        return !a.isLearned();
    const int bucketA = recencyBucket(a, now);
    const int bucketB = recencyBucket(b, now);
    if (bucketA != bucketB)
        return bucketA < bucketB;
    const qint64 countA = a.useCount.value_or(0);
    const qint64 countB = b.useCount.value_or(0);
    if (countA != countB)
        return countA > countB;
    return lastActivity(a) > lastActivity(b);
}

QList<DictionaryEntry> DictionaryStore::sortedByRelevance(
    QList<DictionaryEntry> entries, const QDateTime& now)
{
    std::stable_sort(entries.begin(), entries.end(),
        [&](const auto& a, const auto& b) { return isMoreRelevant(a, b, now); });
    return entries;
}

QStringList DictionaryStore::rankedTerms(const QDateTime& now)
{
    QStringList terms;
    QSet<QString> seen;
    for (const DictionaryEntry& entry : sortedByRelevance(entries(), now)) {
        if (terms.size() >= maxRankedTerms)
            break;
        const QString folded = lower(entry.term);
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        terms << entry.term;
    }
    return terms;
}

QStringList DictionaryStore::vocabularyTerms(int byteBudget, const QDateTime& now)
{
    QStringList terms;
    qsizetype total = 0;
    for (QString term : rankedTerms(now)) {
        term.replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
        term = Text::trimSpacesAndTabs(Text::graphemePrefix(term, maxTermLength));
        if (term.isEmpty())
            continue;
        const qsizetype cost = term.toUtf8().size() + 1;
        if (total + cost > byteBudget)
            break;
        total += cost;
        terms << term;
    }
    return terms;
}

QStringList DictionaryStore::promptVocabulary(const QDateTime& now)
{
    return vocabularyTerms(2048, now).mid(0, promptTermLimit);
}

QStringList DictionaryStore::fullVocabulary()
{
    return vocabularyTerms(4096, now());
}

QList<ReplacementEngine::Rule> DictionaryStore::replacementRules()
{
    QList<ReplacementEngine::Rule> rules;
    for (const DictionaryEntry& entry : entries())
        if (entry.hasMisspelling())
            rules << ReplacementEngine::Rule { *entry.misspelling, entry.term };
    return rules;
}

QList<DictionaryStore::Pair> DictionaryStore::recentCorrections()
{
    QList<Pair> pairs;
    for (const DictionaryEntry& entry : sortedByRelevance(entries(), now())) {
        if (pairs.size() >= maxRecentCorrections)
            break;
        if (entry.hasMisspelling())
            pairs << Pair { *entry.misspelling, entry.term };
    }
    return pairs;
}

QString DictionaryStore::exportCSV()
{
    QStringList lines { QStringLiteral("term,misspelling") };
    for (const DictionaryEntry& entry : entries())
        lines << csvQuoted(entry.term) + QLatin1Char(',')
                + csvQuoted(entry.misspelling.value_or(QString()));
    return lines.join(QLatin1Char('\n'));
}

int DictionaryStore::importCSV(const QString& text)
{
    // Spreadsheets save UTF-8 with a byte-order mark, which would hide the header.
    const QString body = text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    QList<QStringList> records;
    for (const QString& record : csvRecords(body))
        records << csvFields(record);
    if (!records.isEmpty()) {
        const QString first = lower(records.front().front());
        if (first == QLatin1String("term") || first == QLatin1String("word")
            || first == QLatin1String("phrase"))
            records.removeFirst();
    }

    QList<DictionaryEntry> all = entries();
    QSet<QString> keys;
    QSet<QString> terms;
    for (const DictionaryEntry& entry : all) {
        keys.insert(importKey(entry.term, entry.misspelling));
        terms.insert(lower(entry.term));
    }
    int added = 0;
    const QDateTime at = now();
    for (const QStringList& fields : records) {
        if (added >= maxImportedEntries)
            break;
        const QString term = fields.front().trimmed();
        std::optional<QString> misspelling;
        if (fields.size() >= 2 && !fields[1].isEmpty())
            misspelling = fields[1];
        const int length = Text::graphemeCount(term);
        if (length < 1 || length > maxTermLength)
            continue;
        const QString key = importKey(term, misspelling);
        if (keys.contains(key) || (!misspelling && terms.contains(lower(term))))
            continue;
        all << DictionaryEntry::make(term, misspelling, at);
        keys.insert(key);
        terms.insert(lower(term));
        ++added;
    }
    if (added > 0)
        save(all);
    return added;
}

} // namespace lumavert
