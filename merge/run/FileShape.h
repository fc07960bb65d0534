#pragma once

// What a streamed merge must do with a file's bytes to give the lines that
// decoding it and writing them back would give.
enum class FileShape {
    Convert,   // decode and encode again, line by line
    FixBreaks, // copy, making every line break CR LF
    AsIs,      // copy: the bytes already are the lines
};
