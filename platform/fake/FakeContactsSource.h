#pragma once

#include "platform/ContactsSource.h"

#include <qcoro/qcorosignal.h>

namespace lumavert {

// Answers with the card or failure the test sets. While `held`, a read waits until the test
// calls release(), so that reads can overlap or outlive their caller.
class FakeContactsSource final : public ContactsSource
{
    Q_OBJECT
public:
    tl::expected<ContactCard, Failure> answer = tl::unexpected(Failure::noOwnCard);
    bool held = false;
    int reads = 0;

    QCoro::Task<tl::expected<ContactCard, Failure>> ownCard() override
    {
        ++reads;
        if (held)
            co_await qCoro(this, &FakeContactsSource::released);
        co_return answer;
    }
    void release() { emit released(); }

signals:
    void released();
};

} // namespace lumavert
