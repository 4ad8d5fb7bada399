#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <tl/expected.hpp>

#include <memory>
#include <optional>

namespace lumavert {

// One postal address of a contact card: the text written to be printed on an envelope when the
// card has one, and the address's parts.
struct ContactAddress
{
    std::optional<QString> label {};
    QString poBox {};
    QString extended {};
    QString street {};
    QString locality {};
    QString region {};
    QString postalCode {};
    QString country {};
    bool operator==(const ContactAddress&) const = default;
};

// The parts of a contact card the application reads, each list in the card's own order.
struct ContactCard
{
    QStringList emails {};
    QStringList phones {};
    QList<ContactAddress> addresses {};
    bool operator==(const ContactCard&) const = default;
};

// The user's address book, read only: the application never writes to it.
class ContactsSource : public QObject
{
    Q_OBJECT
public:
    enum class Failure {
        // No address-book service answered.
        unavailable,
        // No card is marked as the user's own, or the card so marked is gone.
        noOwnCard,
    };

    // The card the user marked as their own. Never creates one. Main thread; the service's
    // answer is awaited without blocking it.
    virtual QCoro::Task<tl::expected<ContactCard, Failure>> ownCard() = 0;

    // The process's backend; until one is installed, a stand-in with no address book.
    static std::shared_ptr<ContactsSource> current();
    static void install(std::shared_ptr<ContactsSource> source);
};

} // namespace lumavert
