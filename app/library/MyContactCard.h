#pragma once

#include "platform/ContactsSource.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <tl/expected.hpp>

#include <memory>
#include <optional>

namespace lumavert {

// The three details the snippets page takes from the user's own contact card: the card's first
// e-mail address, first phone number and first postal address, on one line.
struct MyContactCard
{
    struct Details
    {
        std::optional<QString> email;
        std::optional<QString> phone;
        std::optional<QString> address;
        bool operator==(const Details&) const = default;
        // Each of the three missing or empty.
        bool isEmpty() const;
    };

    // Reads the card once; the failure says why there is none.
    static QCoro::Task<tl::expected<Details, ContactsSource::Failure>> details(
        std::shared_ptr<ContactsSource> source);

    static Details detailsOf(const ContactCard& card);
    // The address's printed label with its line breaks turned into ", ", else its parts joined
    // by ", "; none when both are empty.
    static std::optional<QString> oneLine(const ContactAddress& address);
};

} // namespace lumavert
