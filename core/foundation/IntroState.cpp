#include "core/foundation/IntroState.h"

#include "platform/UserDefaults.h"

#include <QSet>
#include <QStringList>

namespace lumavert {
namespace {

const QString kPlayed = QStringLiteral("introPlayed");
const QString kHidden = QStringLiteral("introHidden");

QSet<QString> readSet(const UserDefaults& defaults, const QString& key)
{
    const QStringList stored = defaults.stringArray(key).value_or(QStringList {});
    return QSet<QString>(stored.begin(), stored.end());
}

void writeSet(UserDefaults& defaults, const QString& key, const QSet<QString>& set)
{
    QStringList sorted(set.begin(), set.end());
    sorted.sort();
    defaults.set(key, sorted);
}

void insertInto(UserDefaults& defaults, const QString& key, const QString& page)
{
    QSet<QString> set = readSet(defaults, key);
    set.insert(page);
    writeSet(defaults, key, set);
}

} // namespace

std::shared_ptr<UserDefaults> IntroState::defaults() const
{
    if (suiteName)
        if (auto suite = UserDefaults::suite(*suiteName))
            return suite;
    return UserDefaults::standard();
}

IntroState::Mode IntroState::mode(const QString& page) const
{
    auto d = defaults();
    if (readSet(*d, kHidden).contains(page))
        return Mode::hidden;
    if (readSet(*d, kPlayed).contains(page))
        return Mode::line;
    return Mode::play;
}

void IntroState::recordPlayed(const QString& page) const
{
    insertInto(*defaults(), kPlayed, page);
}

void IntroState::hide(const QString& page) const
{
    auto d = defaults();
    insertInto(*d, kPlayed, page);
    insertInto(*d, kHidden, page);
}

void IntroState::unhide(const QString& page) const
{
    auto d = defaults();
    QSet<QString> hidden = readSet(*d, kHidden);
    hidden.remove(page);
    writeSet(*d, kHidden, hidden);
}

} // namespace lumavert
