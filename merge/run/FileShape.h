#pragma once

#include <QByteArrayView>

// What a streamed merge must do with a file's bytes to give the lines that
// decoding it and writing them back would give.
enum class FileShape {
    Convert,   // decode and encode again, line by line
    FixBreaks, // copy, making every line break CR LF
    AsIs,      // copy: the bytes already are the lines
    Written,   // the bytes are the lines' bytes, written out from the file's
};

// What a file needs, and where its lines' bytes lie in it for AsIs.
struct FilePlan {
    FileShape shape = FileShape::Convert;
    QByteArrayView body = {}; // for AsIs: a part of the file's bytes
};
