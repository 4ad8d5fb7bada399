#pragma once

#include "app/ask/AskAccount.h"

namespace lumavert::test {

struct FakeAskAccount : AskAccount
{
    QUrl url = QUrl(QStringLiteral("http://127.0.0.1:9/"));
    bool key = true;
    QStringList terms;

    QUrl endpoint() const override { return url; }
    bool hasKey() const override { return key; }
    QStringList vocabulary(int, const QDateTime&) const override { return terms; }
};

} // namespace lumavert::test
