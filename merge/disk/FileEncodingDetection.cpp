#include "merge/disk/FileEncodingDetection.h"

#include "merge/disk/InputFile.h"

#include <QByteArray>

namespace {

// The file's bytes read where detection asks for them, into one buffer.
class BytesOnDisk : public DetectionBytes {
public:
    explicit BytesOnDisk(const InputFile &file)
        : m_file(file)
    {
    }
    QByteArrayView at(qint64 offset, qsizetype size) override
    {
        m_buffer.resize(0);
        // A read may give fewer bytes than asked before the end.
        while (m_buffer.size() < size
               && m_file.readAt(offset + m_buffer.size(), size - m_buffer.size(), m_buffer) > 0) {
        }
        return m_buffer;
    }

private:
    const InputFile &m_file;
    QByteArray m_buffer;
};

} // namespace

DetectedEncoding detectFileEncoding(const InputFile &file, const Codec &outputCodec,
                                    int localeCodePage, std::optional<bool> wellFormedUtf8,
                                    qsizetype pieceBytes)
{
    BytesOnDisk bytes(file);
    return detectEncoding(bytes, pieceBytes, outputCodec, localeCodePage, wellFormedUtf8);
}
