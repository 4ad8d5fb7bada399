#include "app/library/MyContactCard.h"
#include "platform/fake/FakeContactsSource.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Details = MyContactCard::Details;

ContactAddress parts(QString street, QString locality, QString postalCode, QString country)
{
    ContactAddress address;
    address.street = std::move(street);
    address.locality = std::move(locality);
    address.postalCode = std::move(postalCode);
    address.country = std::move(country);
    return address;
}

ContactAddress labelled(QString label, ContactAddress address = {})
{
    address.label = std::move(label);
    return address;
}

TEST(MyContactCardTest, TakesTheFirstOfEachAndPutsTheAddressOnOneLine)
{
    struct Case
    {
        const char* name;
        ContactCard card;
        Details expected;
    };
    const Case cases[] = {
        { "the printed label wins over the parts, its breaks become commas",
            { { "ana@example.com", "ana@work.example" }, { "+31 6 1234 5678", "020 555" },
                { labelled("12 Canal Street\n1015 AB Amsterdam\nNetherlands",
                      parts("Other street", "Utrecht", "3511", "NL")),
                    parts("Second 2", "Leiden", "2311", "NL") } },
            { "ana@example.com", "+31 6 1234 5678",
                "12 Canal Street, 1015 AB Amsterdam, Netherlands" } },
        { "without a label the parts are joined, empty ones left out",
            { {}, {}, { parts("12 Canal Street", "Amsterdam", "", "Netherlands") } },
            { std::nullopt, std::nullopt, "12 Canal Street, Amsterdam, Netherlands" } },
        { "a label of CR LF lines and a blank line leaves no empty piece",
            { {}, {}, { labelled("Flat 3\r\n\r\n 12 Canal Street \r\nAmsterdam") } },
            { std::nullopt, std::nullopt, "Flat 3, 12 Canal Street, Amsterdam" } },
        { "a blank label falls back to the parts",
            { {}, {}, { labelled(" \n ", parts("Main 1", "Delft", "", "")) } },
            { std::nullopt, std::nullopt, "Main 1, Delft" } },
        { "a phone only, kept exactly as stored", { {}, { " (020) 555-0100 ext. 7" }, {} },
            { std::nullopt, " (020) 555-0100 ext. 7", std::nullopt } },
        { "an address of empty parts is no address", { {}, {}, { ContactAddress {} } },
            { std::nullopt, std::nullopt, std::nullopt } },
    };
    for (const Case& c : cases) {
        const Details details = MyContactCard::detailsOf(c.card);
        EXPECT_EQ(details, c.expected) << c.name;
    }
}

TEST(MyContactCardTest, ACardWithoutTheThreeIsAnEmptyRecordAndNoCardIsAFailure)
{
    auto source = std::make_shared<FakeContactsSource>();
    source->answer = ContactCard {};
    const auto empty = QCoro::waitFor(MyContactCard::details(source));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_FALSE((Details { std::nullopt, "", "Main 1" }.isEmpty()));
    EXPECT_TRUE((Details { "", "", std::nullopt }.isEmpty()));

    for (const auto failure :
        { ContactsSource::Failure::noOwnCard, ContactsSource::Failure::unavailable }) {
        source->answer = tl::unexpected(failure);
        const auto none = QCoro::waitFor(MyContactCard::details(source));
        ASSERT_FALSE(none.has_value());
        EXPECT_EQ(none.error(), failure);
    }
    EXPECT_EQ(source->reads, 3);
}

} // namespace
} // namespace lumavert
