#pragma once

#include "platform/ContactsSource.h"

namespace lumavert {

// The user's own card in Evolution Data Server's built-in address book (the one GNOME Contacts
// shows). Which card is the user's is the GSettings key "self-contact-uid" that GNOME Contacts
// writes when the user sets up their own card. Each read asks the service afresh,
// asynchronously on the main thread's GLib loop, and changes nothing: no card is created when
// none is marked, as the service's own "self" call would.
class EdsContactsSource final : public ContactsSource
{
    Q_OBJECT
public:
    QCoro::Task<tl::expected<ContactCard, Failure>> ownCard() override;

    static inline const char* settingsSchema = "org.gnome.evolution-data-server.addressbook";
    static inline const char* ownCardKey = "self-contact-uid";
};

} // namespace lumavert
