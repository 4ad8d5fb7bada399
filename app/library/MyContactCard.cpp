#include "app/library/MyContactCard.h"

#include <QRegularExpression>

namespace lumavert {
namespace {

const QString separator = QStringLiteral(", ");

// Trimmed pieces, empty ones left out, joined by ", ".
std::optional<QString> joined(const QStringList& pieces)
{
    QStringList kept;
    for (const QString& piece : pieces) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            kept << trimmed;
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(separator);
}

std::optional<QString> firstOf(const QStringList& values)
{
    if (values.isEmpty() || values.first().isEmpty())
        return std::nullopt;
    return values.first();
}

} // namespace

bool MyContactCard::Details::isEmpty() const
{
    const auto empty
        = [](const std::optional<QString>& value) { return !value || value->isEmpty(); };
    return empty(email) && empty(phone) && empty(address);
}

std::optional<QString> MyContactCard::oneLine(const ContactAddress& address)
{
    if (address.label) {
        // A CR LF pair is one break; blank lines leave no empty piece between commas.
        static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\r\\x{2028}]"));
        if (auto label = joined(address.label->split(lineBreak)))
            return label;
    }
    return joined({ address.poBox, address.extended, address.street, address.locality,
        address.region, address.postalCode, address.country });
}

MyContactCard::Details MyContactCard::detailsOf(const ContactCard& card)
{
    Details details;
    details.email = firstOf(card.emails);
    details.phone = firstOf(card.phones);
    if (!card.addresses.isEmpty())
        details.address = oneLine(card.addresses.first());
    return details;
}

QCoro::Task<tl::expected<MyContactCard::Details, ContactsSource::Failure>> MyContactCard::details(
    std::shared_ptr<ContactsSource> source)
{
    if (!source)
        co_return tl::unexpected(ContactsSource::Failure::unavailable);
    const auto card = co_await source->ownCard();
    if (!card)
        co_return tl::unexpected(card.error());
    co_return detailsOf(*card);
}

} // namespace lumavert
