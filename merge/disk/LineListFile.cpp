/*
 * Encodes a LineList into an AtomicFile a chunk at a time and commits only after the encoder's
 * tail is written. Returning false before commit() leaves the temporary file to the AtomicFile
 * destructor, so the target stays as it was.
 */
#include "merge/disk/LineListFile.h"

#include "merge/base/Exceptions.h"
#include "merge/base/OutOfMemory.h"
#include "merge/base/PhaseWatch.h"
#include "merge/disk/AtomicFile.h"
#include "merge/text/Codec.h"
#include "merge/text/LineList.h"
#include "merge/text/TextEncoder.h"

#include <algorithm>

bool SaveToFile(const LineList &lines, const OutputTarget &target, const Codec &codec,
                PhaseWatch *watch)
{
    return translateOutOfMemory([&]() {
        AtomicFile file(target);
        // The mark goes out before any encoded bytes.
        file.write(codec.bom());
        TextEncoder encoder(codec);
        QString chunk;
        chunk.reserve(kSaveChunkChars);
        QByteArray bytes;
        const auto flush = [&]() {
            // Encoding errors name the target path.
            namingFileInEncodingErrors(target.path, [&]() { encoder.encode(chunk, bytes); });
            file.write(bytes);
            bytes.resize(0);
            chunk.resize(0);
            // Each flush counts a full kSaveChunkChars, even the last one with fewer characters.
            return !watch || !watch->advance(std::size_t(kSaveChunkChars));
        };
        // False once told to stop.
        const auto put = [&](QStringView text) {
            while (!text.isEmpty()) {
                // With 1048570 characters gathered and a 10-character line, 6 are taken, the chunk
                // is flushed, and the other 4 start the next chunk.
                const qsizetype room = kSaveChunkChars - chunk.size();
                const qsizetype taken = std::min(room, text.size());
                chunk.append(text.first(taken));
                text = text.sliced(taken);
                if (chunk.size() == kSaveChunkChars && !flush())
                    return false;
            }
            return true;
        };
        for (const QStringView line : lines) {
            // A line or its CR LF may be split across two chunks.
            if (!put(line) || !put(u"\r\n"))
                return false;
        }
        // The rest is flushed, even an empty chunk when lines is empty.
        if (!flush())
            return false;
        // Bytes the encoder still holds after the last chunk are written before commit().
        namingFileInEncodingErrors(target.path, [&]() { encoder.finish(bytes); });
        file.write(bytes);
        file.commit();
        return true;
    });
}
