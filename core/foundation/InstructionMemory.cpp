#include "core/foundation/InstructionMemory.h"

#include "base/Text.h"
#include "platform/UserDefaults.h"

#include <QStringList>

namespace lumavert {
namespace {

const QString kCounts = QStringLiteral("instructionCounts");
const QString kDismissed = QStringLiteral("instructionOffersDismissed");

// White space, line breaks and punctuation.
bool isTrimmed(char32_t c)
{
    return QChar::isSpace(c) || Text::isPunctuation(c);
}

} // namespace

std::shared_ptr<UserDefaults> InstructionMemory::defaults() const
{
    if (suiteName)
        if (auto suite = UserDefaults::suite(*suiteName))
            return suite;
    return UserDefaults::standard();
}

QString InstructionMemory::normalizedKey(const QString& instruction)
{
    const QList<uint> points = Text::lowercased(instruction).toUcs4();
    qsizetype start = 0;
    qsizetype end = points.size();
    while (start < end && isTrimmed(points[start]))
        ++start;
    while (end > start && isTrimmed(points[end - 1]))
        --end;
    const QList<uint> kept = points.mid(start, end - start);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
}

std::optional<QString> InstructionMemory::record(const QString& instruction) const
{
    const QString key = normalizedKey(instruction);
    if (key.isEmpty())
        return std::nullopt;
    auto d = defaults();
    if (d->stringArray(kDismissed).value_or(QStringList {}).contains(key))
        return std::nullopt;

    QVariantMap counts = d->dictionary(kCounts).value_or(QVariantMap {});
    for (const QVariant& value : counts) {
        if (value.typeId() != QMetaType::LongLong) {
            counts.clear();
            break;
        }
    }
    counts.insert(key, counts.value(key).toLongLong() + 1);
    if (counts.size() > maxKeys) {
        for (auto it = counts.begin(); it != counts.end();)
            it = it.value().toLongLong() >= 2 ? std::next(it) : counts.erase(it);
    }
    d->set(kCounts, counts);

    if (counts.value(key).toLongLong() > 2)
        return instruction.trimmed();
    return std::nullopt;
}

void InstructionMemory::dismiss(const QString& instruction) const
{
    auto d = defaults();
    QStringList dismissed = d->stringArray(kDismissed).value_or(QStringList {});
    dismissed << normalizedKey(instruction);
    d->set(kDismissed, dismissed);
}

} // namespace lumavert
