#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <initializer_list>

namespace lumavert {

// A secret's bytes (the user's key) in pages of their own, marked so that no core dump holds
// them, kept out of swap where the memory lock allows, and wiped when the holder lets them go.
// Only moved: a second holder is made on purpose with copy(). What leaves as a Qt type
// (toByteArray, toString) is an ordinary heap copy, for an interface that must keep its own (a
// request's header): keep it short-lived and wipe it with SecretMemory::wipe.
class SecretBytes
{
public:
    SecretBytes() = default;
    explicit SecretBytes(QByteArrayView bytes);
    // The UTF-8 of `text`, encoded straight into the holder's pages.
    static SecretBytes fromUtf16(QStringView text);
    // The parts one after another in one holder, for a text made around a secret (a request's
    // head) that no growing buffer may leave a stale copy of.
    static SecretBytes joined(std::initializer_list<QByteArrayView> parts);

    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes();

    SecretBytes copy() const { return SecretBytes(view()); }
    QByteArrayView view() const { return { m_data, m_size }; }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    bool isValidUtf8() const { return view().isValidUtf8(); }
    // Without ASCII white space at either end.
    SecretBytes trimmed() const;

    QByteArray toByteArray() const { return view().toByteArray(); }
    QString toString() const { return QString::fromUtf8(view()); }

    // Wipes the bytes and gives the pages back.
    void clear();

    friend bool operator==(const SecretBytes& secret, QByteArrayView bytes)
    {
        return secret.view() == bytes;
    }
    // Compared as text, without a copy.
    friend bool operator==(const SecretBytes& secret, QStringView text)
    {
        return QAnyStringView::equal(QUtf8StringView(secret.view()), text);
    }

    // The pages that hold the bytes (none while empty), for checks of where a secret lives.
    const void* pages() const { return m_data; }
    std::size_t pageBytes() const { return m_mapped; }

private:
    void allocate(qsizetype size);

    char* m_data = nullptr;
    qsizetype m_size = 0;
    std::size_t m_mapped = 0;
};

} // namespace lumavert
