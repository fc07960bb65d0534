#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

struct UConverter;

// An open ICU converter for the code-page codecs. Bytes that do not decode
// become U+FFFD; characters the code page cannot hold become the given
// substitute, or ICU's own for the converter when there is none.
class IcuConverter {
public:
    IcuConverter(const char *name, const char *substitute);
    ~IcuConverter();
    IcuConverter(const IcuConverter &) = delete;
    IcuConverter &operator=(const IcuConverter &) = delete;

    QString decode(QByteArrayView bytes);
    // Appends the bytes of one piece; flush after the last piece so that a
    // stateful encoding (UTF-7) closes what it has open.
    void encode(QStringView text, QByteArray &out, bool flush);

private:
    UConverter *m_converter = nullptr;
};
